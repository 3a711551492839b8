#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Where a project's attached files live: the project's own drive (kind 1), a cloud
// storage over WebDAV (kind 2) or FTP (kind 3, named in the connection information only).
// The default record, used wherever none is found, is kind 1 with empty texts.
struct storageInfo
{
    QString name;
    int type = 1;
    QString url;           // WebDAV address of the cloud storage
    QString authorization; // complete value of the HTTP Authorization header
    QString folder;        // folder of the cloud storage that holds the project's files
};

// The WebDAV address of the cloud storage service, unless the application ini names another.
QString defaultCloudStorageUrl();

// "Basic " and the Base64 of the UTF-8 text "login:password".
QString basicAuthorization(const QString &login, const QString &password);

// Credentials go over https only, or to this machine itself.
bool storageUrlMayCarryCredentials(const QString &url);

// The records of the application ini's storage list (key "SF", compressed XML whose
// elements carry n, t, l, p and d), in file order; cloudUrl becomes every record's url.
// Bytes that are not such a list give no records.
QList<storageInfo> parseStorageList(const QByteArray &compressed, const QString &cloudUrl);

// The storage named by the server's login answer (Base64 of compressed XML whose elements
// carry n, t and for kind 2 yu, ya, yd); the default record when there is none.
storageInfo parseStorageXml(const QString &description);
