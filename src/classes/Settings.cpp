/*
 * Holds the program's preferences in memory, reads them from the ini and writes part of them back.
 * load fills the fields, stores a few missing or outdated values at once and then reads the
 * storage list, which needs the storage address read before it. SetAppProxy, styleSheet and
 * siteAddress work from whatever load or copyFrom left in the fields. The office questions go to
 * the current OfficePlatform instead; the slow one runs on a pool thread and answers with a
 * signal, and the destructor waits for it.
 */
#include "Settings.h"

#include "OfficePlatform.h"
#include "SecretProtector.h"
#include "Str.h"
#include "iniFile.h"
#include "textUtils.h"
#include "usefulFunctions.h"

#include <QDebug>
#include <QFontMetrics>
#include <QLocale>
#include <QNetworkProxy>
#include <QtConcurrent>

namespace {

const QString keyFont = QStringLiteral("FF");
const QString keyFontSize = QStringLiteral("FS");
const QString keyLanguage = QStringLiteral("Lg");
const QString keySeparator = QStringLiteral("Se");
const QString keyDateFormat = QStringLiteral("DF");
const QString keyMapServices = QStringLiteral("MT");
const QString keyProxyType = QStringLiteral("ProxyType");
const QString keyProxyHost = QStringLiteral("ProxyHost");
const QString keyProxyPort = QStringLiteral("ProxyPort");
const QString keyProxyLogin = QStringLiteral("ProxyLogin");
const QString keyProxyPassword = QStringLiteral("ProxyPwd");
const QString keyLastProject = QStringLiteral("DB");
const QString keyGeometry = QStringLiteral("Si");
const QString keyState = QStringLiteral("St");
const QString keyLp = QStringLiteral("LP");
const QString keyStorages = QStringLiteral("SF");
const QString keyStorageUrl = QStringLiteral("StorageUrl");
const QString keyHelpSite = QStringLiteral("HelpSite");
const QString keyHelpSiteRu = QStringLiteral("HelpSiteRu");
const QString keyCatalogSite = QStringLiteral("CatalogSite");
const QString keyFeedbackMail = QStringLiteral("FeedbackMail");
const QString keyStartPage = QStringLiteral("StartPage");
const QString keyMiddlerHosts = QStringLiteral("MiddlerHosts");
const QString keyMiddlerCiphers = QStringLiteral("MH");

constexpr int noProxy = QNetworkProxy::NoProxy;

// A value as the text the file holds. The ini reader turns a value with unquoted commas
// into a list; the commas belong to the text.
QString iniText(const QSettings &ini, const QString &key)
{
    // An unquoted a,b arrives as the list a and b and leaves here as a,b again.
    const QVariant value = ini.value(key);
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

// Bytes of the file ("@ByteArray(...)"); empty for a value of another form.
QByteArray iniBytes(const QSettings &ini, const QString &key)
{
    const QVariant value = ini.value(key);
    return value.userType() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

// Keeps the size from 6 to 24. A text that is no number arrives as 0 and gives 6; a negative one
// has wrapped to a huge uint and gives 24.
uint limitedFontSize(uint size)
{
    if (size <= 5)
        return 6;
    return size > 24 ? 24 : size;
}

// Order is kept and repeats are dropped: 3;1;3 gives 3 and 1. A part that is no number counts as
// code 0.
QList<int> mapServicesFromText(const QString &text)
{
    QList<int> codes;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int code = part.toInt();
        if (!codes.contains(code))
            codes.append(code);
    }
    return codes;
}

// A port outside 0 to 65535 (or no number at all) reads as no port.
quint16 portFromText(const QString &text)
{
    bool ok = false;
    const int port = text.toInt(&ok);
    return ok && port >= 0 && port <= 65535 ? quint16(port) : 0;
}

} // namespace

Settings::Settings()
    : language(QStringLiteral("ru"))
    , languageName(languageDisplayName(language))
    , fontFamily(QStringLiteral("Tahoma"))
    , fontSize(9)
    , proxyType(noProxy)
    , proxyPort(0)
    , csvSeparator(QStringLiteral(";"))
    , cloudStorageUrl(defaultCloudStorageUrl())
{
}

Settings::~Settings()
{
    // The office check reports through this object: it must not outlive it.
    m_officeCheck.waitForFinished();
}

void Settings::load(const QString &iniPath)
{
    {
        auto ini = openIniFile(iniPath);
        if (ini->contains(keyFont))
            fontFamily = iniText(*ini, keyFont);
        if (ini->contains(keyFontSize))
            fontSize = uint(iniText(*ini, keyFontSize).toInt());
        fontSize = limitedFontSize(fontSize);

        if (ini->contains(keyLanguage)) {
            language = iniText(*ini, keyLanguage);
        } else {
            // The language of the system is taken once and stored, so a later change of the
            // system's locale no longer alters it.
            language = langCodeFromLocale(QLocale().language());
            ini->setValue(keyLanguage, language);
        }
        // Also covers an empty entry in the file; languageName is derived after this so that the
        // two agree.
        if (language.isEmpty())
            language = QStringLiteral("ru");
        languageName = languageDisplayName(language);

        if (ini->contains(keySeparator)) {
            csvSeparator = iniText(*ini, keySeparator);
        } else {
            csvSeparator = QStringLiteral(";");
            ini->setValue(keySeparator, csvSeparator);
        }

        if (ini->contains(keyDateFormat) && usefulFunctions::instance)
            usefulFunctions::instance->setDateFormat(iniText(*ini, keyDateFormat));

        mapServices.clear();
        // A missing key means the default service, but a key with an empty value means none: save
        // writes such a value for an empty list.
        if (ini->contains(keyMapServices))
            mapServices = mapServicesFromText(iniText(*ini, keyMapServices));
        else
            mapServices = {Google};
        mapHosts.clear();
        for (const int code : {Google, Bing, Yahoo, MapQuest, Yandex}) {
            const QString host = iniText(*ini, QStringLiteral("MapHost%1").arg(code)).trimmed();
            if (!host.isEmpty())
                mapHosts.insert(code, host);
        }

        // A kind that is no number reads as 0, QNetworkProxy::DefaultProxy; the range is not
        // checked until SetAppProxy.
        proxyType = ini->contains(keyProxyType) ? iniText(*ini, keyProxyType).toInt() : noProxy;
        proxyHost = iniText(*ini, keyProxyHost);
        proxyPort = portFromText(iniText(*ini, keyProxyPort));
        proxyLogin = iniText(*ini, keyProxyLogin);
        const QString storedPassword = iniText(*ini, keyProxyPassword);
        const SecretProtector protector;
        proxyPassword = protector.unprotect(storedPassword);
        // An empty entry is left alone; a null result from protect leaves the old entry in the
        // file, so the password is not lost.
        if (!storedPassword.isEmpty() && !SecretProtector::isProtected(storedPassword)) {
            // A password kept in the clear by an older version is stored protected now.
            const QString protectedForm = protector.protect(proxyPassword);
            if (!protectedForm.isNull())
                ini->setValue(keyProxyPassword, protectedForm);
        }

        if (ini->contains(keyLastProject))
            lastProject = iniText(*ini, keyLastProject);
        if (ini->contains(keyGeometry))
            windowGeometry = iniBytes(*ini, keyGeometry);
        if (ini->contains(keyState))
            windowState = iniBytes(*ini, keyState);
        if (ini->contains(keyLp))
            lpText = iniText(*ini, keyLp);
        if (ini->contains(keyStorageUrl))
            cloudStorageUrl = iniText(*ini, keyStorageUrl);
        helpSite = iniText(*ini, keyHelpSite).trimmed();
        helpSiteRu = iniText(*ini, keyHelpSiteRu).trimmed();
        catalogSite = iniText(*ini, keyCatalogSite).trimmed();
        feedbackMail = iniText(*ini, keyFeedbackMail).trimmed();
        startPage = iniText(*ini, keyStartPage).trimmed();
        // Writes out the values set above before loadStorages opens the file a second time.
        ini->sync();
    }
    loadStorages(iniPath);
}

// Writes only what is set here: the separator, last project, window layout, storages and site
// addresses are left as they stand in the ini.
void Settings::save(const QString &iniPath) const
{
    auto ini = openIniFile(iniPath);
    ini->setValue(keyLanguage, language);
    ini->setValue(keyFont, fontFamily);
    ini->setValue(keyFontSize, fontSize);
    if (usefulFunctions::instance)
        ini->setValue(keyDateFormat, usefulFunctions::instance->dateFormatForSettings());
    ini->setValue(keyProxyType, proxyType);
    // Without a proxy the host, login and password already in the file stay, so a later switch
    // back finds them.
    if (proxyType != noProxy) {
        ini->setValue(keyProxyHost, proxyHost);
        ini->setValue(keyProxyPort, uint(proxyPort));
        ini->setValue(keyProxyLogin, proxyLogin);
        const QString protectedForm = SecretProtector().protect(proxyPassword);
        // On null the entry in the file keeps its earlier value. An empty password does not give
        // null, so it overwrites the entry.
        if (protectedForm.isNull())
            qWarning() << "Settings::save: the proxy password cannot be protected and is not stored";
        else
            ini->setValue(keyProxyPassword, protectedForm);
    }
    QStringList codes;
    for (const int code : mapServices)
        codes << QString::number(code);
    ini->setValue(keyMapServices, codes.join(QLatin1Char(';')));
    ini->sync();
}

// Copies field by field, so a new setting must be added here too. m_officeCheck is left out: a
// running check belongs to the object that started it.
Settings &Settings::copyFrom(const Settings &other)
{
    language = other.language;
    languageName = other.languageName;
    fontFamily = other.fontFamily;
    fontSize = other.fontSize;
    proxyType = other.proxyType;
    proxyHost = other.proxyHost;
    proxyPort = other.proxyPort;
    proxyLogin = other.proxyLogin;
    proxyPassword = other.proxyPassword;
    lastProject = other.lastProject;
    windowGeometry = other.windowGeometry;
    windowState = other.windowState;
    lpText = other.lpText;
    csvSeparator = other.csvSeparator;
    mapServices = other.mapServices;
    mapHosts = other.mapHosts;
    storages = other.storages;
    cloudStorageUrl = other.cloudStorageUrl;
    helpSite = other.helpSite;
    helpSiteRu = other.helpSiteRu;
    catalogSite = other.catalogSite;
    feedbackMail = other.feedbackMail;
    startPage = other.startPage;
    return *this;
}

// Writes a single entry and syncs before it returns; the matching field in memory is not touched.
void Settings::writeIniValue(const QString &iniPath, const QString &key, const QVariant &value)
{
    auto ini = openIniFile(iniPath);
    ini->setValue(key, value);
    ini->sync();
}

// With helpSite H, en gives H, de gives H/de and ru the separate helpSiteRu. An empty helpSite
// stays empty instead of becoming a bare /de.
QString Settings::siteAddress() const
{
    if (language == QLatin1String("ru"))
        return helpSiteRu;
    if (language == QLatin1String("en") || helpSite.isEmpty())
        return helpSite;
    return helpSite + QLatin1Char('/') + language;
}

void Settings::SetAppProxy() const
{
    if (proxyType == noProxy) {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        return;
    }
    qDebug() << "Settings::setProxy" << proxyType << proxyHost << proxyPort << proxyLogin;
    // The number comes from the ini as it stands, and the cast below has a meaning only for 0 to
    // 5; a 7, say, falls back to no proxy.
    if (proxyType < QNetworkProxy::DefaultProxy || proxyType > QNetworkProxy::FtpCachingProxy) {
        qWarning() << "Settings::setProxy: unknown proxy kind" << proxyType << "; no proxy is used";
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        return;
    }
    QNetworkProxy proxy(QNetworkProxy::ProxyType(proxyType), proxyHost, proxyPort);
    if (!proxyLogin.isEmpty()) {
        proxy.setUser(proxyLogin);
        proxy.setPassword(proxyPassword);
    }
    QNetworkProxy::setApplicationProxy(proxy);
}

QFont Settings::interfaceFont() const
{
    return QFont(fontFamily, int(fontSize));
}

int Settings::interfaceTextWidth(const QString &text) const
{
    return QFontMetrics(interfaceFont()).horizontalAdvance(text);
}

// Fills the placeholders of the common sheet. Size 9 gives 9, 8 for FONT_P1 and, by whole
// division, 2 for FONT_P4. The size is unsigned, so FONT_P1 relies on its being at least 1, which
// load ensures.
QString Settings::styleSheet() const
{
    QString sheet = Str::styleSheet();
    sheet.replace(QLatin1String("FONT_NAME"), fontFamily);
    sheet.replace(QLatin1String("FONT_SIZE"), QString::number(fontSize));
    sheet.replace(QLatin1String("FONT_P1"), QString::number(fontSize - 1));
    sheet.replace(QLatin1String("FONT_P4"), QString::number(fontSize / 4));
    return sheet;
}

int Settings::wordVersion()
{
    QString curVer;
    if (!OfficePlatform::current()->automationCurVer(QStringLiteral("Word.Application"), &curVer))
        return -1;
    return officeMajorVersion(curVer);
}

int Settings::excelVersion()
{
    QString curVer;
    if (!OfficePlatform::current()->automationCurVer(QStringLiteral("Excel.Application"), &curVer))
        return -1;
    return officeMajorVersion(curVer);
}

// The comparison minds the case: LibreOffice 7.4 matches, an empty name does not.
bool Settings::ottIsLibreOffice()
{
    return OfficePlatform::current()->ottHandlerName().contains(QLatin1String("Libre"));
}

void Settings::checkOpenOffice()
{
    // A request during a check starts no second one; the signal of the running check answers both.
    if (m_officeCheck.isRunning())
        return;
    m_officeCheck = QtConcurrent::run(this, &Settings::officeCheckTask);
}

void Settings::officeCheckTask()
{
    // Runs on a pool thread. installedOfficeRuns is asked first, as the argument, because the
    // probe may itself start an office process.
    emit OpenOfficeCheckFinished(OfficePlatform::current()->officeSuiteAnswers(installedOfficeRuns()));
}

QStringList Settings::readMiddlerHosts(const QString &iniPath)
{
    // A host name has at most 253 characters; its cipher text, in Base64, never a thousand.
    constexpr int longestHost = 253;
    constexpr int longestEntry = 1024;
    const auto ini = openIniFile(iniPath);
    QStringList hosts;
    // Both keys go through here, so a host named in each is listed once, at its first place.
    const auto add = [&hosts](const QString &host) {
        const QString trimmed = host.trimmed();
        if (!trimmed.isEmpty() && !hosts.contains(trimmed))
            hosts.append(trimmed);
    };
    // The plain key: host names or addresses, separated by commas or semicolons (an unquoted
    // comma makes the ini hand over a list).
    for (const QString &part : ini->value(keyMiddlerHosts).toStringList()) {
        // a;b,c comes as the parts a;b and c and gives a, b and c.
        for (const QString &host : part.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            add(host);
    }
    // The enciphered key of earlier set-ups.
    for (const QString &entry : ini->value(keyMiddlerCiphers).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!usefulFunctions::instance)
            break;
        if (entry.size() > longestEntry) {
            qWarning() << "An enciphered middler host is refused: it is longer than a host name can be";
            continue;
        }
        const QString host = usefulFunctions::instance->textCipher().decryptText(entry);
        if (host.trimmed().size() > longestHost)
            qWarning() << "An enciphered middler host is refused: it deciphers to more than a host name";
        else
            add(host);
    }
    return hosts;
}

void Settings::loadStorages(const QString &iniPath)
{
    // Cleared first, so that an ini without the key leaves no storages from an earlier load.
    storages.clear();
    auto ini = openIniFile(iniPath);
    if (!ini->contains(keyStorages))
        return;
    storages = parseStorageList(ini->value(keyStorages).toByteArray(), cloudStorageUrl);
}

// The first storage of exactly that name, as a copy; without one a default storageInfo, which the
// caller must tell apart.
storageInfo Settings::storageFor(const QString &name) const
{
    for (const storageInfo &storage : storages) {
        if (storage.name == name)
            return storage;
    }
    return storageInfo();
}
