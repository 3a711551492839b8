// The program's ini files: every text it writes reads back identical, through its own reader and
// through Python's configparser, which also sees the same UTF-8 text; files in the toolkit's ini
// format read the same; every key listed is one the settings find; a serialized value ends nothing
// and reads as its key's default; a compressed key is inflated within the limit of compressed
// settings data; a lock that a killed writer left without its name stands in the way of no later
// write.

#include "CraftedFiles.h"
#include "MessageCatcher.h"
#include "externalTool.h"
#include "testMain.h"

#include "classes/Settings.h"
#include "classes/compressedData.h"
#include "classes/iniFile.h"
#include "classes/projectIni.h"
#include "data/ProjectStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>

namespace {

struct Text
{
    const char *name;
    QString text;
    bool plain; // written as it is, without quotes or escapes
};

QList<Text> texts()
{
    return {
        {"accents and a character beyond the basic plane", QString::fromUtf8("Café ☕ 😀"), true},
        {"Cyrillic", QString::fromUtf8("Склад №1"), true},
        {"blanks at both ends", QStringLiteral("  two blanks  "), false},
        {"semicolon", QStringLiteral("a;b"), false},
        {"hash first", QStringLiteral("#not a comment"), true},
        {"equals sign", QStringLiteral("a=b"), false},
        {"quotes", QStringLiteral("say \"hi\""), false},
        {"backslashes", QStringLiteral("C:\\dir\\"), false},
        {"comma", QStringLiteral("Shop, main"), false},
        {"at sign first", QStringLiteral("@Variant(x)"), false},
        {"percent", QStringLiteral("100% sure"), true},
        {"line break and tab", QStringLiteral("one\ntwo\tthree"), false},
        {"control character before hex digits", QString(QChar(1)) + QStringLiteral("ab12"), false},
        {"half of a character", QStringLiteral("x") + QChar(0xD83D) + QStringLiteral("1"), false},
        {"empty", QString(), true},
        {"brackets of a section", QStringLiteral("[Properties]"), true},
    };
}

QString keyOf(int i)
{
    return QStringLiteral("Properties/t%1").arg(i);
}

void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A value the toolkit's reader deserializes into a list of 2^31 - 1 entries.
const QByteArray Serialized = QByteArrayLiteral("@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)");

} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT
private slots:
    void textsReadBackIdentical_data();
    void textsReadBackIdentical();
    void pythonReadsAndRewritesTheTexts();
    void toolkitFilesReadTheSame();
    void keysReadAsTheSettingsFindThem_data();
    void keysReadAsTheSettingsFindThem();
    void serializedValueInAProjectIni();
    void serializedValueInTheApplicationIni();
    void compressedKeyIsInflatedWithinTheLimit();
    void lockOfAnInterruptedWrite_data();
    void lockOfAnInterruptedWrite();
    void fileOfAbsurdSizeIsRefused();
    void whatIsNoRegularFileIsNotWaitedFor_data();
    void whatIsNoRegularFileIsNotWaitedFor();
    void neverWrittenPastWhatItReads_data();
    void neverWrittenPastWhatItReads();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

void TestIniFile::textsReadBackIdentical_data()
{
    QTest::addColumn<QString>("text");
    for (const Text &text : texts())
        QTest::newRow(text.name) << text.text;
}

void TestIniFile::textsReadBackIdentical()
{
    QFETCH(QString, text);
    const QString file = path(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + ".ini");
    // The last project, written as the main window writes it, and a key of a group.
    Settings::writeIniValue(file, "DB", text);
    {
        const auto ini = openIniFile(file);
        ini->setValue("Properties/Login", text);
    }
    const auto ini = openIniFile(file);
    QCOMPARE(ini->value("DB").toString(), text);
    QCOMPARE(ini->value("Properties/Login").toString(), text);
    Settings settings;
    settings.load(file);
    QCOMPARE(settings.lastProject, text);
}

void TestIniFile::pythonReadsAndRewritesTheTexts()
{
    VEXA_REQUIRE_TOOL("python3");
    const QString file = path("python.ini");
    const QList<Text> all = texts();
    {
        const auto ini = openIniFile(file);
        for (int i = 0; i < all.size(); ++i)
            ini->setValue(keyOf(i), all.at(i).text);
        ini->setValue("DB", all.first().text);
    }
    // configparser reads the file, hands the values over, and writes the file anew in its own way.
    const ToolResult python = runTool("python3", {"-c", R"(
import configparser, json, sys
c = configparser.RawConfigParser(strict=True)
c.optionxform = str
with open(sys.argv[1], encoding='utf-8') as f:
    c.read_file(f)
values = {s + '/' + k: v for s in c.sections() for k, v in c[s].items()}
with open(sys.argv[1], 'w', encoding='utf-8') as f:
    c.write(f)
print(json.dumps(values))
)",
                                              file});
    QVERIFY2(python.exitCode == 0, python.err.constData());
    const QJsonObject seen = QJsonDocument::fromJson(python.out).object();
    QCOMPARE(seen.size(), all.size() + 1);
    QCOMPARE(seen.value("General/DB").toString(), all.first().text);
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i).plain)
            QCOMPARE(seen.value(keyOf(i)).toString(), all.at(i).text);
    }
    // What configparser wrote reads back identical.
    const auto ini = openIniFile(file);
    QCOMPARE(ini->value("DB").toString(), all.first().text);
    for (int i = 0; i < all.size(); ++i)
        QCOMPARE(ini->value(keyOf(i)).toString(), all.at(i).text);
}

void TestIniFile::toolkitFilesReadTheSame()
{
    const QString file = path("toolkit.ini");
    const QByteArray bytes("\x00\x01\x7f\xff[x]=;%\"\\", 12);
    const QString text = QString::fromUtf8("Ёлка; \"x\" \\ end ");
    {
        QSettings ini(file, QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        ini.setValue("DB", text);
        ini.setValue("Si", bytes);
        ini.setValue("General/x", 5);
        ini.setValue("Geometry/formSelect_3", QSize(300, 480));
        ini.setValue("Splitters/my key%", QStringList{"a", "b, c"});
        ini.setValue("Properties/Name", "@home");
    }
    const auto ini = openIniFile(file);
    QCOMPARE(ini->value("DB").toString(), text);
    QCOMPARE(ini->value("Si").toByteArray(), bytes);
    QCOMPARE(ini->value("General/x").toInt(), 5);
    QCOMPARE(ini->value("Geometry/formSelect_3").toSize(), QSize(300, 480));
    QCOMPARE(ini->value("Splitters/my key%").toStringList(), (QStringList{"a", "b, c"}));
    QCOMPARE(ini->value("Properties/Name").toString(), QString("@home"));
}

// Every key the reader lists is one the settings find: a key of the section "[]", or with
// separators at the ends of its section or doubled in its name, is listed as the settings look it
// up; a name of separators alone is no key.
void TestIniFile::keysReadAsTheSettingsFindThem_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("the section []") << QByteArray("[]\nx=1\n") << QStringList{"x"} << QStringList{"1"};
    QTest::newRow("separators at the ends of a section")
        << QByteArray("[\\Properties\\]\nType=2\n") << QStringList{"Properties/Type"} << QStringList{"2"};
    QTest::newRow("doubled separators in a name")
        << QByteArray("[Properties]\na\\\\b=3\n") << QStringList{"Properties/a/b"} << QStringList{"3"};
    QTest::newRow("a name of separators alone")
        << QByteArray("[Properties]\n\\=4\nType=1\n") << QStringList{"Properties/Type"} << QStringList{"1"};
}

void TestIniFile::keysReadAsTheSettingsFindThem()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, values);
    const QString name = path(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + ".ini");
    writeRaw(name, file);
    const auto ini = openIniFile(name);
    QCOMPARE(ini->allKeys(), keys);
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(ini->value(keys.at(i)).toString(), values.at(i));
}

void TestIniFile::serializedValueInAProjectIni()
{
    const QString root = path("Project");
    QVERIFY(QDir().mkpath(root + "/Variant"));
    QVERIFY(QDir().mkpath(root + "/Plain"));
    writeRaw(root + "/Variant/Vexa4_5.vdb", QByteArray());
    writeRaw(root + "/Plain/Vexa4_5.vdb", QByteArray());
    writeRaw(root + "/Variant/Vexa4_5.ini",
             "[Properties]\nType=1\nPageSize=" + Serialized + "\nAutoArchive=true\nUsersObj=" + Serialized + "\n");
    QHash<QString, dbOwn> own;
    QHash<QString, dbRemote> remote;
    const QList<ProjectStore::Entry> listed = ProjectStore(root).listProjects(&own, &remote);
    QCOMPARE(listed.size(), 2);
    QCOMPARE(own.value("Variant").pageSize, 1000);
    QCOMPARE(own.value("Variant").usersObj, -1);
    QVERIFY(own.value("Variant").autoArchive);
    QCOMPARE(projectIni::readType(root + "/Variant"), 1);
    QVERIFY(projectIni::readProperties(root + "/Variant").value("PageSize").startsWith("@Variant("));
}

void TestIniFile::serializedValueInTheApplicationIni()
{
    const QString file = path("application.ini");
    writeRaw(file, "[General]\nLg=en\nSi=" + Serialized + "\nSt=" + Serialized + "\nDB=" + Serialized
                       + "\nSF=" + Serialized + "\n");
    Settings settings;
    settings.load(file);
    QCOMPARE(settings.language, QString("en"));
    QVERIFY(settings.windowGeometry.isEmpty());
    QVERIFY(settings.windowState.isEmpty());
    QVERIFY(settings.storages.isEmpty());
}

void TestIniFile::compressedKeyIsInflatedWithinTheLimit()
{
    // A key that inflates past what a secret can be: its stored length says so, and it is
    // refused at once, with its reason.
    const QByteArray huge(inflateBound::secret + 1, 'k');
    const QByteArray honest = qCompress(huge, 9);
    QVERIFY(honest.size() < 1000);
    MessageCatcher catcher;
    QCOMPARE(projectIni::textFromCompressed(honest), QString());
    QVERIFY(catcher.contains("A compressed value of a project ini is refused: it inflates to more than 64 KB"));
    // The same stream claiming to be small is stopped at the limit.
    QByteArray lying = honest;
    lying[0] = 0;
    lying[1] = 0;
    lying[2] = 0;
    lying[3] = 16;
    QCOMPARE(projectIni::textFromCompressed(lying), QString());
    // So is a password of the earlier form.
    QCOMPARE(projectIni::passwordFromStored(lying), QString());
    QCOMPARE(projectIni::passwordFromStored(qCompress(QByteArray(inflateBound::secret, 'p'))),
             QString(inflateBound::secret, 'p'));
    // A key within the limit, through a project ini.
    const QString root = path("Keys");
    QVERIFY(QDir().mkpath(root + "/Shared"));
    writeRaw(root + "/Shared/Vexa4_5.vdb", QByteArray());
    {
        const auto ini = openIniFile(root + "/Shared/Vexa4_5.ini");
        ini->setValue("Properties/Type", 2);
        ini->setValue("Properties/Key", projectIni::compressedText(QString::fromUtf8("ключ 😀")));
    }
    QHash<QString, dbOwn> own;
    QHash<QString, dbRemote> remote;
    ProjectStore(root).listProjects(&own, &remote);
    QCOMPARE(own.value("Shared").key, QString::fromUtf8("ключ 😀"));
    {
        const auto ini = openIniFile(root + "/Shared/Vexa4_5.ini");
        ini->setValue("Properties/Key", honest);
    }
    ProjectStore(root).listProjects(&own, &remote);
    QCOMPARE(own.value("Shared").key, QString());
}

void TestIniFile::lockOfAnInterruptedWrite_data()
{
    QTest::addColumn<bool>("writerKilled");
    QTest::newRow("writer killed before it named itself in the lock") << true;
    QTest::newRow("writer about to name itself in the lock") << false;
}

// A writer of the ini that made its lock file and locked it, as the toolkit does before it writes
// its name into it.
void TestIniFile::lockOfAnInterruptedWrite()
{
    VEXA_REQUIRE_TOOL("python3");
    QFETCH(bool, writerKilled);
    const QString file = path(QStringLiteral("interrupted%1.ini").arg(writerKilled));
    Settings::writeIniValue(file, "Lg", "en");
    const QString lock = file + ".lock";
    QProcess writer;
    writer.start("python3", {"-c",
                             "import fcntl, os, sys\n"
                             "fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT | os.O_EXCL, 0o644)\n"
                             "fcntl.flock(fd, fcntl.LOCK_EX)\n"
                             "print('locked', flush=True)\n"
                             "sys.stdin.read()\n",
                             lock});
    QTRY_VERIFY_WITH_TIMEOUT(writer.canReadLine() || writer.state() == QProcess::NotRunning, 30000);
    QVERIFY2(writer.readLine() == "locked\n", writer.readAllStandardError().constData());
    if (writerKilled) {
        writer.kill();
        QVERIFY(writer.waitForFinished(30000));
    }
    const auto ini = openIniFile(file);
    QCOMPARE(ini->value("Lg").toString(), QString("en"));
    // A living writer's lock stays; the one the killed writer left is gone, and the toolkit
    // writes without waiting for it to age.
    QCOMPARE(QFile::exists(lock), !writerKilled);
    if (writerKilled) {
        ini->setValue("Lg", "ru");
        ini->sync();
        QCOMPARE(ini->status(), QSettings::NoError);
        QCOMPARE(openIniFile(file)->value("Lg").toString(), QString("ru"));
    } else {
        writer.closeWriteChannel();
        QVERIFY(writer.waitForFinished(30000));
        QVERIFY(QFile::remove(lock));
    }
}

// A "settings file" of a million lines is no ini of the program: it is not read (every key
// reads as its default) and a write leaves it as it was.
void TestIniFile::fileOfAbsurdSizeIsRefused()
{
    const QString file = path("huge.ini");
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("[Properties]\nType=3\n");
        const QByteArray line = "KeyNumber000000=some value of the line\n";
        for (int n = 0; n < 1000000 && out.size() <= MaxIniFileSize; ++n)
            out.write(line);
    }
    QVERIFY(iniFileTooLarge(file));
    const QByteArray before = [&file] {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }();
    MessageCatcher catcher;
    {
        const auto ini = openIniFile(file);
        QCOMPARE(ini->value("Properties/Type", 1).toInt(), 1);
        QVERIFY(ini->allKeys().isEmpty());
        ini->setValue("Properties/Type", 1);
        ini->sync();
        QVERIFY(ini->status() != QSettings::NoError);
    }
    QVERIFY(catcher.contains("huge.ini"));
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QVERIFY(in.readAll() == before);
    QVERIFY(!iniFileTooLarge(path("missing.ini")));
}

void TestIniFile::whatIsNoRegularFileIsNotWaitedFor_data()
{
    QTest::addColumn<QString>("special");
    // The values read, before and after a write of "ru"; empty: the default.
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("readAfterWrite");
    QTest::newRow("the ini is a pipe") << "ini pipe" << "" << "";
    QTest::newRow("its lock is a pipe") << "lock pipe" << "en" << "ru";
    QTest::newRow("its lock is a folder that holds a file") << "lock folder" << "" << "";
}

// Opening a pipe for reading waits for a writer for ever: a settings file, or its lock, that is no
// regular file is not opened, and a pipe where the lock goes is removed.
void TestIniFile::whatIsNoRegularFileIsNotWaitedFor()
{
    QFETCH(QString, special);
    QFETCH(QString, read);
    QFETCH(QString, readAfterWrite);
    const QString file = path(QStringLiteral("special-%1.ini").arg(QTest::currentDataTag()).replace(' ', '-'));
    const QString lock = file + ".lock";
    QString pipe;
    if (special == "ini pipe") {
        pipe = file;
        QVERIFY(CraftedFiles::makePipe(pipe));
    } else {
        Settings::writeIniValue(file, "Lg", "en");
        if (special == "lock pipe") {
            pipe = lock;
            QVERIFY(CraftedFiles::makePipe(pipe));
        } else {
            QVERIFY(QDir().mkpath(lock));
            writeRaw(lock + "/inside", "x");
        }
    }
    QString before;
    QString after;
    QSettings::Status status = QSettings::NoError;
    QVERIFY(CraftedFiles::endsWithoutAWriter(
        [&] {
            {
                const auto ini = openIniFile(file);
                before = ini->value("Lg").toString();
                ini->setValue("Lg", "ru");
                ini->sync();
                status = ini->status();
            }
            after = openIniFile(file)->value("Lg").toString();
        },
        pipe.isEmpty() ? QStringList() : QStringList{pipe}));
    QCOMPARE(before, read);
    QCOMPARE(after, readAfterWrite);
    QCOMPARE(status == QSettings::NoError, !readAfterWrite.isEmpty());
    if (special == "ini pipe")
        QVERIFY(!QFileInfo(file).isFile() && QFileInfo::exists(file));
    else if (special == "lock pipe")
        QVERIFY(!QFileInfo::exists(lock));
    else
        QVERIFY(QFileInfo(lock + "/inside").isFile());
}

void TestIniFile::neverWrittenPastWhatItReads_data()
{
    QTest::addColumn<QByteArray>("before"); // the file as it lies there
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("a value that would take the file past the limit")
        << QByteArray("[General]\nLg=en\n") << "PC" << QByteArray(3 * 1024 * 1024, '\x01');
    // One-letter items read as a list and are written back with a blank after each comma.
    QByteArray list = "[General]\nLg=en\nMT=a";
    while (list.size() < MaxIniFileSize - 16)
        list += ",a";
    QTest::newRow("a list that grows when it is written again") << list + "\n" << "Si" << QByteArray("x");
}

// A write that would make the ini larger than its reader takes is refused: the file keeps what it
// held, every key of it still reads, and the next start finds its settings.
void TestIniFile::neverWrittenPastWhatItReads()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, key);
    QFETCH(QByteArray, value);
    const QString file = path(QStringLiteral("limit-%1.ini").arg(QTest::currentDataTag()).replace(' ', '-'));
    writeRaw(file, before);
    QVERIFY(!iniFileTooLarge(file));
    MessageCatcher catcher;
    {
        const auto ini = openIniFile(file);
        ini->setValue(key, value);
        ini->sync();
        QCOMPARE(ini->status(), QSettings::AccessError);
    }
    QVERIFY(catcher.contains("they are not written"));
    QVERIFY(!iniFileTooLarge(file));
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(in.readAll(), before);
    QCOMPARE(openIniFile(file)->value("Lg").toString(), QString("en"));
}

VEXA_TEST_MAIN(TestIniFile)
#include "tst_iniFile.moc"
