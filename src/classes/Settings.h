#pragma once

#include "storageInfo.h"

#include <QByteArray>
#include <QFont>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

// The user's program-wide choices, kept in the application ini file: interface language
// and font, CSV separator, date format, map services, network proxy, the project opened
// last, the main window's geometry and state, and the list of file storages. The main
// window holds one for its whole life; the options dialog edits a copy.
class Settings : public QObject
{
    Q_OBJECT
public:
    // Map services offered for map links; the list stores the codes.
    enum MapService { Google = 1, Bing = 2, Yahoo = 3, MapQuest = 4, Yandex = 5 };

    Settings();
    ~Settings() override;

    QString language;         // "Lg": dictionary code of the interface language
    QString languageName;     // the language's own name, always that of language
    QString fontFamily;       // "FF"
    uint fontSize;            // "FS": points, 6 to 24 once loaded
    int proxyType;            // "ProxyType": the toolkit's proxy kind; 2 is no proxy
    QString proxyHost;        // "ProxyHost"
    quint16 proxyPort;        // "ProxyPort"
    QString proxyLogin;       // "ProxyLogin"
    QString proxyPassword;    // "ProxyPwd": clear in memory only, protected in the file
    QString lastProject;      // "DB"
    QByteArray windowGeometry; // "Si"
    QByteArray windowState;   // "St"
    QString lpText;           // "LP": carried for the main window
    QString csvSeparator;     // "Se"
    QList<int> mapServices;   // "MT": MapService codes in menu order, no repeats
    QHash<int, QString> mapHosts; // "MapHost<code>": the host of a map service, when not the built-in one
    QList<storageInfo> storages; // "SF"
    QString cloudStorageUrl;  // "StorageUrl": WebDAV address of the cloud storage service
    // The maker's addresses: read from the file, never written, empty unless set there. An empty
    // one means no link and no request.
    QString helpSite;         // "HelpSite": the web site
    QString helpSiteRu;       // "HelpSiteRu": the web site in Russian
    QString catalogSite;      // "CatalogSite": the catalogue of finished programs
    QString feedbackMail;     // "FeedbackMail": the address of feedback letters
    QString startPage;        // "StartPage": the start page, %1 the language code

    // Reads the file into the members; writes "Lg" and "Se" back when they are missing.
    void load(const QString &iniPath);
    // Writes the user's choices (language, font, date format, proxy, map services).
    void save(const QString &iniPath) const;
    Settings &copyFrom(const Settings &other);
    // One key at the top level of the ini file, on disk when the call returns.
    static void writeIniValue(const QString &iniPath, const QString &key, const QVariant &value);

    // The web site for the interface language: "HelpSiteRu" for "ru", "HelpSite" for "en", else
    // "HelpSite" followed by "/" and the code; empty when that key is.
    QString siteAddress() const;

    // Makes the proxy members the application-wide network proxy.
    void SetAppProxy() const;

    // The application style sheet for this object's font.
    QString styleSheet() const;
    // The interface font (family and point size) that the style sheet gives every widget, and
    // the width of a text in it, by which controls are sized to their contents.
    QFont interfaceFont() const;
    int interfaceTextWidth(const QString &text) const;

    // Office suites: the major version of Word and Excel automation (-1: none), and
    // whether LibreOffice opens OpenDocument text templates.
    static int wordVersion();
    static int excelVersion();
    static bool ottIsLibreOffice();
    // Starts officeCheckTask on the global thread pool and returns at once; the result
    // comes as OpenOfficeCheckFinished.
    void checkOpenOffice();
    void officeCheckTask();

    // The middler hosts of the application ini, each once: the plain key "MiddlerHosts" (names or
    // addresses separated by "," or ";"), then the enciphered entries of "MH" (joined by ";"),
    // deciphered with the program's text cipher. An enciphered entry too long to hold a host
    // name, or one that does not decipher to one, is left out with its reason logged.
    static QStringList readMiddlerHosts(const QString &iniPath);

    // Replaces storages by the list of the ini file ("SF").
    void loadStorages(const QString &iniPath);
    // The first storage with exactly this name, else the default record.
    storageInfo storageFor(const QString &name) const;

signals:
    void OpenOfficeCheckFinished(bool installed);

private:
    QFuture<void> m_officeCheck;

    Q_DISABLE_COPY(Settings)
};
