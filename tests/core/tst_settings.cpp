/*
 * Checks how the program's settings move between a Settings object and its ini file, and what is
 * derived from them: the application proxy, the storage list, the middler hosts and the style
 * sheet. Most tests write an ini by hand, call load or save, and then look at the members or at
 * the raw stored keys. The init slot removes the ini and resets the default locale before each
 * test row, so rows do not depend on each other's file. The date format is the exception: it lives
 * in the shared usefulFunctions object, not in Settings.
 */
#include "MessageCatcher.h"
#include "externalTool.h"
#include "testMain.h"

#include "classes/SecretProtector.h"
#include "classes/Settings.h"
#include "classes/Str.h"
#include "classes/textUtils.h"
#include "classes/usefulFunctions.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Writes an ini file by hand, as a user or an older version would have left it.
void writeRawIni(const QString &path, const QByteArray &lines)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // QSettings maps the [General] section to keys without a prefix, so a line Lg=en is found
    // under plain Lg.
    file.write("[General]\n" + lines);
}

// Reads a key through QSettings alone, so a test sees what is stored and not what Settings makes
// of it.
QVariant rawValue(const QString &path, const QString &key)
{
    QSettings ini(path, QSettings::IniFormat);
    return ini.value(key);
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void newObject();
    void missingFile();
    void readRules_data();
    void readRules();
    void absentKeysKeepOrReset();
    void dateFormatTravelsThroughDF();
    void plainPasswordIsReadAndStoredProtected();
    void undecryptablePasswordReadsEmpty();
    void saveRules_data();
    void saveRules();
    void saveAndLoadRoundTrip();
    void copyFromCopiesEverything();
    void writeIniValueKeepsOtherKeys();
    void appProxy_data();
    void appProxy();
    void storages();
    void middlerHosts_data();
    void middlerHosts();
    void pythonReadsTheIni();
    void styleSheetPlaceholders_data();
    void styleSheetPlaceholders();
    void styleSheetTemplate();

private:
    QTemporaryDir m_dir;
    QString m_ini;
    // Never handed to Settings, although load and save read and change its date format. It must
    // therefore exist before the first test and live until the last one.
    usefulFunctions *m_useful = nullptr;
};

void TestSettings::initTestCase()
{
    m_useful = new usefulFunctions;
}

void TestSettings::cleanupTestCase()
{
    delete m_useful;
    // The application proxy is global to the process, so the one left by the appProxy rows is
    // taken away.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

void TestSettings::init()
{
    QVERIFY(m_dir.isValid());
    m_ini = m_dir.filePath("Vexa4_5.ini");
    QFile::remove(m_ini);
    // missingFile switches the default locale to Polish, and load picks the language from the
    // locale when Lg is absent. Without this reset, later tests would depend on the order they run
    // in.
    QLocale::setDefault(QLocale::c());
}

void TestSettings::newObject()
{
    const Settings s;
    QCOMPARE(s.language, QString("ru"));
    QCOMPARE(s.languageName, languageDisplayName("ru"));
    QCOMPARE(s.fontFamily, QString("Tahoma"));
    QCOMPARE(s.fontSize, 9u);
    QCOMPARE(s.proxyType, 2);
    QCOMPARE(s.proxyPort, quint16(0));
    QCOMPARE(s.csvSeparator, QString(";"));
    QVERIFY(s.mapServices.isEmpty());
    QVERIFY(s.storages.isEmpty());
    QVERIFY(s.lastProject.isEmpty() && s.windowGeometry.isEmpty() && s.windowState.isEmpty());
}

void TestSettings::missingFile()
{
    // With no Lg to read, the language comes from the default locale, here pl.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    Settings s;
    s.load(m_ini);
    QCOMPARE(s.fontFamily, QString("Tahoma"));
    QCOMPARE(s.fontSize, 9u);
    QCOMPARE(s.language, QString("pl"));
    QCOMPARE(s.languageName, QString("Polski"));
    QCOMPARE(s.csvSeparator, QString(";"));
    // A new object has no map services, but a load without MT sets the list to service 1.
    QCOMPARE(s.mapServices, QList<int>{1});
    QCOMPARE(s.proxyType, 2);
    QVERIFY(s.storages.isEmpty());
    // An unknown storage name is answered with a fallback of type 1, not with an error.
    QCOMPARE(s.storageFor("anything").type, 1);
    // The file now exists and holds "Lg" and "Se", and nothing else.
    QVERIFY(QFile::exists(m_ini));
    QSettings ini(m_ini, QSettings::IniFormat);
    // load writes back just the two values it had to choose itself, the language and the
    // separator. Other defaults stay out of the file.
    QCOMPARE(ini.allKeys(), (QStringList{"Lg", "Se"}));
    QCOMPARE(ini.value("Lg").toString(), QString("pl"));
    QCOMPARE(ini.value("Se").toString(), QString(";"));
}

void TestSettings::readRules_data()
{
    QTest::addColumn<QByteArray>("lines");
    // The member is passed by name, and readRules picks the field to compare from it.
    QTest::addColumn<QString>("member");
    QTest::addColumn<QVariant>("expected");

    // Sizes are held within 6 to 24: 3 and 5 are raised to 6, and 30 is lowered to 24.
    QTest::newRow("FS 3 gives 6") << QByteArray("FS=3\n") << "fontSize" << QVariant(6u);
    QTest::newRow("FS 5 gives 6") << QByteArray("FS=5\n") << "fontSize" << QVariant(6u);
    QTest::newRow("FS 6 stays") << QByteArray("FS=6\n") << "fontSize" << QVariant(6u);
    QTest::newRow("FS 12 stays") << QByteArray("FS=12\n") << "fontSize" << QVariant(12u);
    QTest::newRow("FS 24 stays") << QByteArray("FS=24\n") << "fontSize" << QVariant(24u);
    QTest::newRow("FS 30 gives 24") << QByteArray("FS=30\n") << "fontSize" << QVariant(24u);
    // A negative size ends at the upper limit, while text that is no number ends at the lower one.
    QTest::newRow("FS -1 gives 24") << QByteArray("FS=-1\n") << "fontSize" << QVariant(24u);
    QTest::newRow("FS text gives 6") << QByteArray("FS=big\n") << "fontSize" << QVariant(6u);
    QTest::newRow("FS missing keeps 9") << QByteArray("") << "fontSize" << QVariant(9u);
    QTest::newRow("FF with blanks") << QByteArray("FF=Times New Roman\n") << "fontFamily"
                                    << QVariant("Times New Roman");
    QTest::newRow("Lg en") << QByteArray("Lg=en\n") << "language" << QVariant("en");
    // An empty Lg is not the same as a missing one: it gives ru, whereas a missing key takes the
    // language of the locale.
    QTest::newRow("Lg empty gives ru") << QByteArray("Lg=\n") << "language" << QVariant("ru");
    QTest::newRow("Lg unknown code kept") << QByteArray("Lg=de\n") << "language" << QVariant("de");
    // The file holds a backslash and a t, which QSettings turns into a tab while reading.
    QTest::newRow("Se tab") << QByteArray("Se=\\t\n") << "csvSeparator" << QVariant("\t");
    QTest::newRow("Se comma") << QByteArray("Se=\",\"\n") << "csvSeparator" << QVariant(",");
    // QSettings takes an unquoted comma as a list separator and returns a list of two empty
    // strings, so load has to turn that back into the single comma.
    QTest::newRow("Se bare comma") << QByteArray("Se=,\n") << "csvSeparator" << QVariant(",");
    // The order is kept and the repeated 3 is dropped. The empty piece and the x leave one 0
    // between them, giving 3, 1, 0.
    QTest::newRow("MT 3;1;3;;x") << QByteArray("MT=\"3;1;3;;x\"\n") << "mapServices"
                                 << QVariant::fromValue(QList<int>{3, 1, 0});
    // A present but empty MT means that no service is chosen, while a missing MT gives service 1.
    QTest::newRow("MT present but empty") << QByteArray("MT=\n") << "mapServices"
                                          << QVariant::fromValue(QList<int>{});
    QTest::newRow("MT missing") << QByteArray("") << "mapServices" << QVariant::fromValue(QList<int>{1});
    QTest::newRow("ProxyType missing gives none") << QByteArray("") << "proxyType" << QVariant(2);
    // A missing type means no proxy (2), but a type that is no number becomes 0.
    QTest::newRow("ProxyType text gives 0") << QByteArray("ProxyType=http\n") << "proxyType" << QVariant(0);
    QTest::newRow("ProxyType 3") << QByteArray("ProxyType=3\n") << "proxyType" << QVariant(3);
    QTest::newRow("ProxyPort 8080") << QByteArray("ProxyPort=8080\n") << "proxyPort" << QVariant(8080);
    QTest::newRow("ProxyPort 65535") << QByteArray("ProxyPort=65535\n") << "proxyPort" << QVariant(65535);
    // The port is a 16-bit number. Plain truncation would turn 70000 into 4464 and -1 into 65535,
    // so values out of range become 0 instead.
    QTest::newRow("ProxyPort 70000 is no port") << QByteArray("ProxyPort=70000\n") << "proxyPort" << QVariant(0);
    QTest::newRow("ProxyPort -1 is no port") << QByteArray("ProxyPort=-1\n") << "proxyPort" << QVariant(0);
    QTest::newRow("ProxyPort text") << QByteArray("ProxyPort=x\n") << "proxyPort" << QVariant(0);
    QTest::newRow("ProxyHost") << QByteArray("ProxyHost=proxy.local\n") << "proxyHost" << QVariant("proxy.local");
    QTest::newRow("ProxyLogin") << QByteArray("ProxyLogin=me\n") << "proxyLogin" << QVariant("me");
    // The quotes keep the comma inside one string; without them QSettings would return a list.
    QTest::newRow("DB") << QByteArray("DB=\"Shop, 2024\"\n") << "lastProject" << QVariant("Shop, 2024");
    QTest::newRow("LP") << QByteArray("LP=/home/me/docs\n") << "lpText" << QVariant("/home/me/docs");
    // The value ends in a zero byte, so the expected array is built with an explicit length of 5.
    QTest::newRow("Si bytes") << QByteArray("Si=@ByteArray(\\x1\\xd9\\xd0\\xcb\\0)\n") << "windowGeometry"
                              << QVariant(QByteArray("\x01\xd9\xd0\xcb\x00", 5));
    // Text is stored as raw UTF-8. The row after this one shows that the \x escapes QSettings
    // writes for such characters are read as well.
    QTest::newRow("UTF-8 text") << QByteArray("FF=\xd0\x90\xd1\x80\xd0\xb8\xd0\xb0\xd0\xbb\n") << "fontFamily"
                                << QVariant(QString::fromUtf8("Ариал"));
    QTest::newRow("escaped text of older files") << QByteArray("FF=\\x410\\x440\n") << "fontFamily"
                                                 << QVariant(QString::fromUtf8("Ар"));
}

void TestSettings::readRules()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, member);
    QFETCH(QVariant, expected);
    writeRawIni(m_ini, lines);
    Settings s;
    s.load(m_ini);
    QVariant got;
    // A name that matches no branch leaves the variant invalid, and the comparison then fails. A
    // new member in the data table therefore needs a branch here.
    if (member == "fontSize")
        got = s.fontSize;
    else if (member == "fontFamily")
        got = s.fontFamily;
    else if (member == "language")
        got = s.language;
    else if (member == "csvSeparator")
        got = s.csvSeparator;
    else if (member == "mapServices")
        got = QVariant::fromValue(s.mapServices);
    else if (member == "proxyType")
        got = s.proxyType;
    else if (member == "proxyPort")
        got = int(s.proxyPort);
    else if (member == "proxyHost")
        got = s.proxyHost;
    else if (member == "proxyLogin")
        got = s.proxyLogin;
    else if (member == "lastProject")
        got = s.lastProject;
    else if (member == "lpText")
        got = s.lpText;
    else if (member == "windowGeometry")
        got = s.windowGeometry;
    // The lists are unwrapped first, because QVariant has no built-in comparison for the contents
    // of a QList<int>.
    if (member == "mapServices")
        QCOMPARE(got.value<QList<int>>(), expected.value<QList<int>>());
    else
        QCOMPARE(got, expected);
    // The display name is not stored in the ini; load derives it from the language code.
    QCOMPARE(s.languageName, languageDisplayName(s.language));
}

void TestSettings::absentKeysKeepOrReset()
{
    // The members are filled before the load, so the test can tell the keys that leave a member
    // alone when absent from those that reset it.
    Settings s;
    s.fontFamily = "Kept";
    s.lastProject = "Kept project";
    s.windowState = "state";
    s.proxyHost = "reset.example";
    s.proxyLogin = "reset";
    s.proxyPassword = "reset";
    s.proxyPort = 3128;
    s.proxyType = 3;
    writeRawIni(m_ini, "Lg=en\n");
    s.load(m_ini);
    QCOMPARE(s.fontFamily, QString("Kept"));
    QCOMPARE(s.lastProject, QString("Kept project"));
    QCOMPARE(s.windowState, QByteArray("state"));
    // The proxy keys are read with their defaults whether present or not.
    QCOMPARE(s.proxyType, 2);
    QVERIFY(s.proxyHost.isEmpty() && s.proxyLogin.isEmpty() && s.proxyPassword.isEmpty());
    QCOMPARE(s.proxyPort, quint16(0));
    // "Lg" present: nothing written back; "Se" missing: written.
    QCOMPARE(rawValue(m_ini, "Lg").toString(), QString("en"));
    QCOMPARE(rawValue(m_ini, "Se").toString(), QString(";"));
}

void TestSettings::dateFormatTravelsThroughDF()
{
    const QString sep = m_useful->dateSeparator();
    // The file holds blanks where the separator belongs, and load puts the current one in. With a
    // dot as separator, yyyy MM dd becomes yyyy.MM.dd.
    writeRawIni(m_ini, "DF=yyyy MM dd\n");
    Settings s;
    s.load(m_ini);
    QCOMPARE(m_useful->dateFormat(), QString("yyyy%1MM%1dd").arg(sep));
    m_useful->assignDateFormat(QString("MM%1dd%1yyyy").arg(sep));
    s.save(m_ini);
    // save writes the form from dateFormatForSettings, not the format as it is used in memory.
    QCOMPARE(rawValue(m_ini, "DF").toString(), m_useful->dateFormatForSettings());
    writeRawIni(m_ini, "Lg=ru\n");
    s.load(m_ini); // no "DF": the format stays as it is
    QCOMPARE(m_useful->dateFormat(), QString("MM%1dd%1yyyy").arg(sep));
    // The format outlives this test in the shared object, so it is set to day, month, year for the
    // tests that follow.
    m_useful->assignDateFormat(QString("dd%1MM%1yyyy").arg(sep));
}

void TestSettings::plainPasswordIsReadAndStoredProtected()
{
    writeRawIni(m_ini, "ProxyType=3\nProxyHost=proxy\nProxyPort=3128\nProxyLogin=me\nProxyPwd=plain secret\n");
    Settings s;
    s.load(m_ini);
    QCOMPARE(s.proxyPassword, QString("plain secret"));
    // No save has been called: load itself replaces the plain password in the file with its
    // protected form.
    const QString stored = rawValue(m_ini, "ProxyPwd").toString();
    QVERIFY(SecretProtector::isProtected(stored));
    QFile file(m_ini);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The whole file is searched, so a plain copy under some other key would be found too.
    QVERIFY(!file.readAll().contains("plain secret"));
    file.close();

    Settings again;
    again.load(m_ini);
    // The protected form written by the first load must give the same password in a second one.
    QCOMPARE(again.proxyPassword, QString("plain secret"));
    again.proxyPassword = "new secret";
    again.save(m_ini);
    QVERIFY(SecretProtector::isProtected(rawValue(m_ini, "ProxyPwd").toString()));
    Settings third;
    third.load(m_ini);
    QCOMPARE(third.proxyPassword, QString("new secret"));
}

void TestSettings::undecryptablePasswordReadsEmpty()
{
    // The text carries the marker and valid base64, but its 48 bytes were not made with this
    // user's key.
    const QString foreign = "vxs1:" + QString::fromLatin1(QByteArray(48, 'z').toBase64());
    writeRawIni(m_ini, "ProxyType=3\nProxyPwd=" + foreign.toLatin1() + "\n");
    Settings s;
    s.load(m_ini);
    QVERIFY(s.proxyPassword.isEmpty());
    // Only plain passwords are rewritten on load. A protected one that cannot be read stays as it
    // is, so the user whose key made it can still use it.
    QCOMPARE(rawValue(m_ini, "ProxyPwd").toString(), foreign); // left for its owner
}

void TestSettings::saveRules_data()
{
    QTest::addColumn<int>("kind");
    // Kind 2 means no proxy. Saving then leaves the stored host, port, login and password alone,
    // so they are still there when a proxy is switched on again.
    QTest::newRow("kind 2 keeps the earlier proxy keys") << 2;
    QTest::newRow("kind 3 writes all four") << 3;
    QTest::newRow("kind 1 writes all four") << 1;
}

void TestSettings::saveRules()
{
    QFETCH(int, kind);
    // The ini is filled but not loaded, so the old password stays in plain text and the kind 2 row
    // can expect exactly oldpw afterwards.
    writeRawIni(m_ini, "ProxyHost=old.example\nProxyPort=1080\nProxyLogin=old\nProxyPwd=oldpw\n"
                       "Se=|\nDB=Project A\nLP=lp\nSi=@ByteArray(geo)\nSt=@ByteArray(sta)\n");
    Settings s;
    s.language = "lt";
    s.fontFamily = "DejaVu Sans";
    s.fontSize = 11;
    s.proxyType = kind;
    s.proxyHost = "new.example";
    // 65535 is the top of the port range and would come out negative if it passed through a signed
    // 16-bit number.
    s.proxyPort = 65535;
    s.proxyLogin = "new";
    s.proxyPassword = "newpw";
    s.mapServices = {5, 2};
    // These two members are changed to show that save ignores them: the file must keep the bar and
    // Project A.
    s.csvSeparator = "changed";
    s.lastProject = "changed";
    s.save(m_ini);

    QSettings ini(m_ini, QSettings::IniFormat);
    QCOMPARE(ini.value("Lg").toString(), QString("lt"));
    QCOMPARE(ini.value("FF").toString(), QString("DejaVu Sans"));
    QCOMPARE(ini.value("FS").toString(), QString("11"));
    QCOMPARE(ini.value("ProxyType").toString(), QString::number(kind));
    QCOMPARE(ini.value("MT").toString(), QString("5;2"));
    QCOMPARE(ini.value("DF").toString(), m_useful->dateFormatForSettings());
    if (kind == 2) {
        QCOMPARE(ini.value("ProxyHost").toString(), QString("old.example"));
        QCOMPARE(ini.value("ProxyPort").toString(), QString("1080"));
        QCOMPARE(ini.value("ProxyLogin").toString(), QString("old"));
        QCOMPARE(ini.value("ProxyPwd").toString(), QString("oldpw"));
    } else {
        QCOMPARE(ini.value("ProxyHost").toString(), QString("new.example"));
        QCOMPARE(ini.value("ProxyPort").toString(), QString("65535"));
        QCOMPARE(ini.value("ProxyLogin").toString(), QString("new"));
        QVERIFY(SecretProtector::isProtected(ini.value("ProxyPwd").toString()));
        // A protector built without a path reads the password, so it uses the same key as
        // Settings.
        QCOMPARE(SecretProtector().unprotect(ini.value("ProxyPwd").toString()), QString("newpw"));
    }
    // Never written by save.
    QCOMPARE(ini.value("Se").toString(), QString("|"));
    QCOMPARE(ini.value("DB").toString(), QString("Project A"));
    QCOMPARE(ini.value("LP").toString(), QString("lp"));
    QCOMPARE(ini.value("Si").toByteArray(), QByteArray("geo"));
    QCOMPARE(ini.value("St").toByteArray(), QByteArray("sta"));
    QVERIFY(!ini.contains("SF"));

    // An emptied list must be written as an empty MT and not removed, because a missing MT would
    // come back as service 1 on the next load.
    s.mapServices.clear();
    s.save(m_ini);
    // This QSettings object has already read the file, so it has to sync before it sees the second
    // save.
    ini.sync();
    QVERIFY(ini.contains("MT"));
    QCOMPARE(ini.value("MT").toString(), QString(""));
}

void TestSettings::saveAndLoadRoundTrip()
{
    Settings s;
    s.language = "kz";
    s.fontFamily = "Liberation Sans";
    s.fontSize = 14;
    // Any kind but 2 would do here; with 2 the proxy keys would not be written and could not come
    // back.
    s.proxyType = 1;
    s.proxyHost = "socks.example";
    s.proxyPort = 1080;
    s.proxyLogin = QString::fromUtf8("пользователь");
    // The semicolon, comma, equals sign and quotes all have a meaning in an ini file, so they test
    // that the password survives storage unchanged.
    s.proxyPassword = QString::fromUtf8("пароль; with, commas = and \"quotes\"");
    s.mapServices = {2, 4, 1};
    s.save(m_ini);
    // save does not write Si or DB, so they are stored one by one. The length of 11 counts the
    // leading zero byte, the 0x01, the eight letters and the final 0xff.
    Settings::writeIniValue(m_ini, "Si", QByteArray("\x00\x01geometry\xff", 11));
    Settings::writeIniValue(m_ini, "DB", QString::fromUtf8("Склад, основной"));

    Settings loaded;
    loaded.load(m_ini);
    QCOMPARE(loaded.language, s.language);
    QCOMPARE(loaded.languageName, languageDisplayName("kz"));
    QCOMPARE(loaded.fontFamily, s.fontFamily);
    QCOMPARE(loaded.fontSize, s.fontSize);
    QCOMPARE(loaded.proxyType, s.proxyType);
    QCOMPARE(loaded.proxyHost, s.proxyHost);
    QCOMPARE(loaded.proxyPort, s.proxyPort);
    QCOMPARE(loaded.proxyLogin, s.proxyLogin);
    QCOMPARE(loaded.proxyPassword, s.proxyPassword);
    QCOMPARE(loaded.mapServices, s.mapServices);
    QCOMPARE(loaded.windowGeometry, QByteArray("\x00\x01geometry\xff", 11));
    QCOMPARE(loaded.lastProject, QString::fromUtf8("Склад, основной"));
}

void TestSettings::copyFromCopiesEverything()
{
    Settings source;
    // The values differ from those of a new object, such as size 13 against 9 and a comma against
    // a semicolon, so a member left out of the copy shows up. A new member of Settings needs a
    // line here and a comparison below.
    source.language = "ua";
    source.languageName = languageDisplayName("ua");
    source.fontFamily = "F";
    source.fontSize = 13;
    source.proxyType = 3;
    source.proxyHost = "h";
    source.proxyPort = 81;
    source.proxyLogin = "l";
    source.proxyPassword = "p";
    source.lastProject = "db";
    source.windowGeometry = "g";
    source.windowState = "s";
    source.lpText = "lp";
    source.csvSeparator = ",";
    source.mapServices = {3, 5};
    storageInfo cloud;
    cloud.name = "C";
    cloud.type = 2;
    source.storages = {cloud};
    source.cloudStorageUrl = "https://other.example";

    Settings copy;
    // copyFrom returns the object it was called on, so calls can be chained.
    QCOMPARE(&copy.copyFrom(source), &copy);
    QCOMPARE(copy.language, source.language);
    QCOMPARE(copy.languageName, source.languageName);
    QCOMPARE(copy.fontFamily, source.fontFamily);
    QCOMPARE(copy.fontSize, source.fontSize);
    QCOMPARE(copy.proxyType, source.proxyType);
    QCOMPARE(copy.proxyHost, source.proxyHost);
    QCOMPARE(copy.proxyPort, source.proxyPort);
    QCOMPARE(copy.proxyLogin, source.proxyLogin);
    QCOMPARE(copy.proxyPassword, source.proxyPassword);
    QCOMPARE(copy.lastProject, source.lastProject);
    QCOMPARE(copy.windowGeometry, source.windowGeometry);
    QCOMPARE(copy.windowState, source.windowState);
    QCOMPARE(copy.lpText, source.lpText);
    QCOMPARE(copy.csvSeparator, source.csvSeparator);
    QCOMPARE(copy.mapServices, source.mapServices);
    QCOMPARE(copy.storages.size(), 1);
    QCOMPARE(copy.storageFor("C").type, 2);
    QCOMPARE(copy.cloudStorageUrl, source.cloudStorageUrl);
    // The sheet is built from the font members, so equal sheets confirm that these arrived.
    QCOMPARE(copy.styleSheet(), source.styleSheet());
    // Copying stays in memory and does not create the ini.
    QVERIFY(!QFile::exists(m_ini));
}

void TestSettings::writeIniValueKeepsOtherKeys()
{
    writeRawIni(m_ini, "Lg=by\nFF=Arial\n");
    Settings::writeIniValue(m_ini, "DB", "Shop");
    // The array starts with a zero byte, so the length of 6 is needed to keep the five letters
    // after it.
    Settings::writeIniValue(m_ini, "St", QByteArray("\x00state", 6));
    QSettings ini(m_ini, QSettings::IniFormat);
    QCOMPARE(ini.value("DB").toString(), QString("Shop"));
    QCOMPARE(ini.value("St").toByteArray(), QByteArray("\x00state", 6));
    QCOMPARE(ini.value("Lg").toString(), QString("by"));
    QCOMPARE(ini.value("FF").toString(), QString("Arial"));
    Settings::writeIniValue(m_ini, "DB", "");
    // The object above has its own view of the file and must sync to see the value just written.
    ini.sync();
    QCOMPARE(ini.value("DB").toString(), QString(""));
}

void TestSettings::appProxy_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("login");
    QTest::addColumn<int>("expectedType");
    // Tells whether SetAppProxy is expected to leave a message. Kind 2 is silent, while the
    // unknown kind 9 is logged although it also ends without a proxy.
    QTest::addColumn<bool>("logged");
    QTest::newRow("none") << 2 << "me" << int(QNetworkProxy::NoProxy) << false;
    // A password is set in this row too, but without a login neither of the two reaches the proxy.
    QTest::newRow("HTTP without login sets no credentials") << 3 << "" << int(QNetworkProxy::HttpProxy) << true;
    QTest::newRow("SOCKS5 with login") << 1 << "me" << int(QNetworkProxy::Socks5Proxy) << true;
    QTest::newRow("unknown kind: no proxy") << 9 << "me" << int(QNetworkProxy::NoProxy) << true;
}

void TestSettings::appProxy()
{
    QFETCH(int, kind);
    QFETCH(QString, login);
    QFETCH(int, expectedType);
    QFETCH(bool, logged);
    Settings s;
    s.proxyType = kind;
    s.proxyHost = "proxy.example";
    s.proxyPort = 3128;
    s.proxyLogin = login;
    s.proxyPassword = "do-not-log-me";
    // The catcher has to exist before SetAppProxy runs, since it is what the message checks below
    // ask.
    MessageCatcher catcher;
    s.SetAppProxy();
    const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    QCOMPARE(int(proxy.type()), expectedType);
    // The message may show host, port and login, but not the password.
    QVERIFY(!catcher.contains("do-not-log-me"));
    QCOMPARE(catcher.contains("Settings::setProxy"), logged);
    if (expectedType == QNetworkProxy::NoProxy) {
        QVERIFY(proxy.hostName().isEmpty());
        QCOMPARE(proxy.port(), quint16(0));
        QVERIFY(proxy.user().isEmpty());
        return;
    }
    // For kind 3 without a login the text is Settings::setProxy 3 "proxy.example" 3128 "", so an
    // empty login still appears as a pair of quotes.
    QVERIFY(catcher.contains(QString("Settings::setProxy %1 \"proxy.example\" 3128 \"%2\"").arg(kind).arg(login)));
    QCOMPARE(proxy.hostName(), QString("proxy.example"));
    QCOMPARE(proxy.port(), quint16(3128));
    QCOMPARE(proxy.user(), login);
    QCOMPARE(proxy.password(), login.isEmpty() ? QString() : QString("do-not-log-me"));
}

void TestSettings::storages()
{
    // Three of the four entries are kept. NoFolder has no d attribute and is skipped, while Disk
    // has an empty one and stays. The two entries named Cloud both remain in the list.
    const QString xml = R"(<r><s n="Cloud" t="2" l="user" p="pass" d="/a"/>)"
                        R"(<s n="NoFolder" t="2" l="user" p="pass"/>)"
                        R"(<s n="Cloud" t="2" l="other" p="x" d="/b"/>)"
                        R"(<s n="Disk" t="1" l="" p="" d=""/></r>)";
    {
        // The inner block ends the life of this QSettings object, whose destructor writes the
        // file, so load finds the compressed list there.
        QSettings ini(m_ini, QSettings::IniFormat);
        ini.setValue("SF", qCompress(xml.toUtf8()));
    }
    Settings s;
    s.load(m_ini);
    QCOMPARE(s.storages.size(), 3);
    const storageInfo cloud = s.storageFor("Cloud");
    QCOMPARE(cloud.type, 2);
    QCOMPARE(cloud.folder, QString("/a")); // the first of two with one name
    // The header is the word Basic followed by the base64 of user:pass.
    QCOMPARE(cloud.authorization, QString("Basic dXNlcjpwYXNz"));
    // The entries carry no address. Without a StorageUrl key the default one is used.
    QCOMPARE(cloud.url, defaultCloudStorageUrl());
    QCOMPARE(s.storageFor("Disk").type, 1);
    // Names are compared with their case, so cloud finds nothing and gets the fallback: type 1
    // with its text fields empty.
    const storageInfo wrongCase = s.storageFor("cloud");
    QCOMPARE(wrongCase.type, 1);
    QVERIFY(wrongCase.name.isEmpty() && wrongCase.url.isEmpty() && wrongCase.authorization.isEmpty()
            && wrongCase.folder.isEmpty());
    QCOMPARE(s.storageFor("NoFolder").type, 1);

    // The address of the cloud service is a setting of its own.
    Settings::writeIniValue(m_ini, "StorageUrl", "https://dav.example.test/");
    s.load(m_ini);
    QCOMPARE(s.storageFor("Cloud").url, QString("https://dav.example.test/"));

    // A reload replaces the list; without "SF" it is empty.
    writeRawIni(m_ini, "Lg=ru\n");
    // This reads the storage list alone and clears the old one first; otherwise the three earlier
    // entries would remain.
    s.loadStorages(m_ini);
    QVERIFY(s.storages.isEmpty());
}

void TestSettings::middlerHosts_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QStringList>("enciphered");
    QTest::addColumn<QStringList>("hosts");
    QTest::addColumn<QString>("reason");
    // The entries are enciphered with the shared object's cipher, and Settings must be able to
    // decipher them. initTestCase has already run when Qt Test calls this data function.
    SimpleCrypt &cipher = m_useful->textCipher();
    const QString host = cipher.encryptToBase64("middler.example.org");
    QTest::newRow("plain hosts first, each once, then the enciphered ones")
        << "a.example, b.example,a.example" << QStringList{host, host}
        << QStringList{"a.example", "b.example", "middler.example.org"} << "";
    // Forced compression shrinks the 307200 equal characters to a short entry, so only a limit on
    // the inflated size can stop it. The cipher is shared, so the automatic mode is set again
    // right after.
    cipher.setCompressionMode(SimpleCrypt::CompressionAlways);
    const QString packed = cipher.encryptToBase64(QString(300 * 1024, 'h'));
    cipher.setCompressionMode(SimpleCrypt::CompressionAuto);
    QTest::newRow("an entry of a few hundred characters that inflates to 300 KB")
        << "" << QStringList{packed, host}
        << QStringList{"middler.example.org"} << "A cipher text is refused: it inflates to more than 64 KB";
    // This entry is refused for its length alone, and the good host after it is still read.
    QTest::newRow("an entry of 1.1 MB") << "" << QStringList{QString(1100 * 1024, 'A'), host}
                                        << QStringList{"middler.example.org"}
                                        << "An enciphered middler host is refused: it is longer than a host name can be";
    // 300 characters are well under the 64 KB limit for inflated text but more than the 253 a DNS
    // name may have, so this entry reaches the check on the deciphered length.
    QTest::newRow("an entry that deciphers to more than a host name")
        << "" << QStringList{host, cipher.encryptToBase64(QString(300, 'n'))} << QStringList{"middler.example.org"}
        << "An enciphered middler host is refused: it deciphers to more than a host name";
}

// The middler hosts of the application ini: what cannot be a host's cipher text is refused with
// its reason, before it takes time or memory at start.
void TestSettings::middlerHosts()
{
    QFETCH(QString, plain);
    QFETCH(QStringList, enciphered);
    QFETCH(QStringList, hosts);
    QFETCH(QString, reason);
    if (!plain.isEmpty())
        writeRawIni(m_ini, "MiddlerHosts=" + plain.toUtf8() + "\n");
    // The enciphered entries share one key, joined with semicolons, a character that base64 does
    // not use.
    Settings::writeIniValue(m_ini, "MH", enciphered.join(';'));
    // Created only now, so it sees the messages of the read and not those of the preparation.
    MessageCatcher catcher;
    QCOMPARE(Settings::readMiddlerHosts(m_ini), hosts);
    // Without an expected reason the read must be silent, so a warning about a good entry also
    // fails the row.
    if (reason.isEmpty())
        QVERIFY2(catcher.messages().isEmpty(), qPrintable(catcher.messages().join('\n')));
    else
        QVERIFY2(catcher.contains(reason), qPrintable(catcher.messages().join('\n')));
}

void TestSettings::pythonReadsTheIni()
{
    const QString python = QStandardPaths::findExecutable("python3");
    VEXA_REQUIRE_TOOL("python3");
    Settings s;
    // The file does not exist yet. This load, under the C locale set by init, gives the en and the
    // default separator that the script reads back.
    s.load(m_ini);
    s.fontFamily = QString::fromUtf8("Times New Roman Ё");
    s.proxyType = 3;
    s.proxyHost = "proxy.example";
    s.proxyPort = 8080;
    s.proxyLogin = "me";
    s.proxyPassword = "%secret%";
    s.mapServices = {1, 3, 5};
    s.save(m_ini);
    // The bytes include a line break and something that looks like a section header. If they were
    // not escaped onto one line, the Python parser would see a third section or fail.
    Settings::writeIniValue(m_ini, "Si", QByteArray("\x01\x02\x03\n[x]=;%", 10));
    Settings::writeIniValue(m_ini, "DB", "Shop, main");
    // The part before the slash becomes a section of its own, [Geometry], with modalOptions as its
    // key.
    Settings::writeIniValue(m_ini, "Geometry/modalOptions", QSize(300, 480));

    // strict=True makes the parser fail on a repeated key or section, and interpolation=None
    // leaves percent signs as they are. A missing key raises an error and so a nonzero exit code.
    // Joining two dictionaries with a bar needs Python 3.9 or later.
    const QString script = R"(
import configparser, json, sys
p = configparser.ConfigParser(interpolation=None, strict=True)
with open(sys.argv[1], encoding='utf-8') as f:
    p.read_file(f)
g = p['General']
print(json.dumps({k: g[k] for k in ('Lg', 'FF', 'FS', 'MT', 'Se', 'ProxyType', 'ProxyHost', 'ProxyPort',
                                     'ProxyLogin', 'ProxyPwd', 'DB', 'DF')} |
                 {'geometry': p['Geometry']['modalOptions'], 'sections': p.sections()}))
)";
    QProcess py;
    py.start(python, {"-c", script, m_ini});
    QVERIFY(py.waitForFinished(30000));
    // The script's own error text becomes the failure message.
    QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
    const QJsonObject v = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
    QCOMPARE(v["Lg"].toString(), QString("en"));
    QCOMPARE(v["FF"].toString(), QString::fromUtf8("Times New Roman Ё"));
    QCOMPARE(v["FS"].toString(), QString("9"));
    // QSettings puts quotes round a value that holds a semicolon or comma, and the Python parser
    // leaves them in, so they are removed before comparing.
    QCOMPARE(v["MT"].toString().remove('"'), QString("1;3;5"));
    QCOMPARE(v["Se"].toString().remove('"'), QString(";"));
    QCOMPARE(v["ProxyType"].toString(), QString("3"));
    QCOMPARE(v["ProxyHost"].toString(), QString("proxy.example"));
    QCOMPARE(v["ProxyPort"].toString(), QString("8080"));
    QCOMPARE(v["ProxyLogin"].toString(), QString("me"));
    QVERIFY(v["ProxyPwd"].toString().startsWith("vxs1:"));
    QVERIFY(!v["ProxyPwd"].toString().contains("secret"));
    QCOMPARE(v["DB"].toString().remove('"'), QString("Shop, main"));
    QCOMPARE(v["DF"].toString(), m_useful->dateFormatForSettings());
    QCOMPARE(v["geometry"].toString(), QString("@Size(300 480)"));
    QCOMPARE(v["sections"].toVariant().toStringList(), (QStringList{"General", "Geometry"}));
}

void TestSettings::styleSheetPlaceholders_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<uint>("size");
    // The columns p1 and p4 are sizes derived from the font size: one less than it, and a quarter
    // of it rounded down. For 10 that gives 9 and 2, for 6 it gives 5 and 1.
    QTest::addColumn<QString>("p1");
    QTest::addColumn<QString>("p4");
    QTest::newRow("defaults") << "Tahoma" << 9u << "8" << "2";
    QTest::newRow("6") << "Tahoma" << 6u << "5" << "1";
    QTest::newRow("10") << "Tahoma" << 10u << "9" << "2";
    QTest::newRow("12") << "Tahoma" << 12u << "11" << "3";
    QTest::newRow("24") << "Tahoma" << 24u << "23" << "6";
    QTest::newRow("family with blanks") << "Times New Roman" << 9u << "8" << "2";
}

void TestSettings::styleSheetPlaceholders()
{
    QFETCH(QString, family);
    QFETCH(uint, size);
    QFETCH(QString, p1);
    QFETCH(QString, p4);
    Settings s;
    s.fontFamily = family;
    s.fontSize = size;
    const QString sheet = s.styleSheet();
    QVERIFY(sheet.startsWith(QString("QWidget { font: %1pt \"%2\";}").arg(size).arg(family)));
    QVERIFY(sheet.contains(QString("QGroupBox::title { top: -%1px; margin-top: %2px;").arg(p1, p4)));
    QVERIFY(sheet.contains(QString("QLabel[objectName^=\"ll_\"] { font-size: %1pt;").arg(p1)));
    QVERIFY(sheet.contains(QString("margin: %1 0 0 2px; padding: %1 1 1 0px;").arg(p1)));
    // All placeholders begin with FONT_, so no trace of that may be left in the finished sheet.
    QVERIFY(!sheet.contains("FONT_"));
    const QString tmpl = Str::styleSheet();
    // The expected length follows from the placeholders: two of 9 characters, and six of 7, five
    // of them for p1. With the defaults the change is -3 for Tahoma, -8 for the 9, -30 for p1 and
    // -6 for p4, 47 characters less in all. Anything else altered in length would show here.
    const int expectedLength = tmpl.size() + (family.size() - 9) + (QString::number(size).size() - 9)
                               + 5 * (p1.size() - 7) + (p4.size() - 7);
    QCOMPARE(sheet.size(), expectedLength);
}

void TestSettings::styleSheetTemplate()
{
    const QString tmpl = Str::styleSheet();
    // These four counts are the ones the length formula in styleSheetPlaceholders relies on. A
    // placeholder added to the template changes both places.
    QCOMPARE(tmpl.count("FONT_NAME"), 1);
    QCOMPARE(tmpl.count("FONT_SIZE"), 1);
    QCOMPARE(tmpl.count("FONT_P1"), 5);
    QCOMPARE(tmpl.count("FONT_P4"), 1);
    // Equal counts of opening and closing braces mean that no rule is left open, which could make
    // Qt reject the sheet.
    QCOMPARE(tmpl.count('{'), 115);
    QCOMPARE(tmpl.count('}'), 115);
    QVERIFY(!tmpl.contains('\n') && !tmpl.contains('\r'));
    for (const QChar c : tmpl)
        QVERIFY2(c.unicode() >= 0x20 && c.unicode() < 0x7f, "the template is printable ASCII");
    // Selectors in their order: first, a few landmarks, last.
    const QStringList selectors = [&] {
        // The text is cut at the closing braces, and what stands before the opening brace of each
        // part is its selector. The order counts, because of two equally specific rules the later
        // one wins.
        QStringList out;
        for (const QString &rule : tmpl.split('}', Qt::SkipEmptyParts))
            out << rule.left(rule.indexOf('{')).trimmed();
        return out;
    }();
    QCOMPARE(selectors.size(), 115);
    QCOMPARE(selectors.first(), QString("QWidget"));
    // Positions start at 0, so this is the 23rd rule. A rule inserted or removed earlier in the
    // sheet moves these landmarks.
    QCOMPARE(selectors.at(22), QString("QLabel[objectName^=\"ll_\"]"));
    QCOMPARE(selectors.at(36), QString("QPushButton[objectName^=\"ctrl_\"]"));
    QCOMPARE(selectors.at(79), QString("QTabWidget::pane"));
    QCOMPARE(selectors.at(110), QString("QGroupBox"));
    QCOMPARE(selectors.last(), QString("QWidget[objectName^=\"mm_\"]"));
    // Every picture the sheet names is a resource of the program.
    const QRegularExpression url(R"(url\(([^)]+)\))");
    int pictures = 0;
    // The loop step only counts; it is the call to next in the body that moves the iterator on.
    for (auto it = url.globalMatch(tmpl); it.hasNext(); ++pictures) {
        const QString path = it.next().captured(1);
        QVERIFY2(QFile::exists(path), qPrintable(path));
    }
    // The fixed total also guards the loop itself: if the pattern matched nothing, no path would
    // be checked and the test would otherwise pass.
    QCOMPARE(pictures, 30);
}

VEXA_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
