#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real WebDAV server for one test: apache2 with mod_dav_fs and Basic authentication, on free
// loopback ports (plain http and https with a self-signed certificate made for it), from a
// private configuration in a temporary folder. Started by start(), stopped with the object.
// When the tests run as root the server works as www-data, as an installed one does.
class WebDavServer
{
public:
    WebDavServer();
    ~WebDavServer();

    // False with the reason in error.
    bool start(QString *error);

    static QString login() { return QStringLiteral("cloud"); }
    static QString password() { return QStringLiteral("s3cret:pass"); }
    // "http://127.0.0.1:<port>" and "https://127.0.0.1:<port>", without a final "/".
    QString httpUrl() const;
    QString httpsUrl() const;
    // The collection under which the files lie, and its folder on disk.
    static QString root() { return QStringLiteral("/dav/"); }
    QString folder() const;
    // The server's certificate (PEM).
    QByteArray certificate() const;
    QString errorLog() const;

private:
    bool writeConfiguration(quint16 httpPort, quint16 httpsPort, QString *error);
    bool makeCertificate(QString *error);
    void stop();

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_httpPort = 0;
    quint16 m_httpsPort = 0;
};
