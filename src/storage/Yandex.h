#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;
class QNetworkRequest;

// The WebDAV client of the cloud storage that can keep a project's attached files. The server
// address, the complete value of the Authorization header and the root folder are its owner's;
// the client never builds credentials and never chooses a server.
//
// Every operation only sends its request; each answer comes later through Finished, carrying its
// own verb and storage path (the name of a file below the root folder), so owners match answers
// by them, never by order. The client keeps no queue and no time-outs of its own.
//
// Credentials travel only over https or to this machine itself, and certificate errors end the
// request: a server whose certificate is not trusted gets no file and gives none.
class Yandex : public QObject
{
    Q_OBJECT
public:
    explicit Yandex(QObject *parent = nullptr);
    Yandex(const QString &serverUrl, const QString &authorization, const QString &root, QObject *parent = nullptr);
    ~Yandex() override;

    // An empty address means no cloud storage: nothing is sent.
    void setParams(const QString &serverUrl, const QString &authorization, const QString &root);
    QString serverUrl() const { return m_server; }
    QString authorization() const { return m_authorization; }
    QString root() const { return m_root; }

    void getFile(const QString &path);
    // The service's 94 x 94 preview of a stored picture.
    void getThumbnail(const QString &path);
    void getFileInfo(const QString &path);
    // One PROPFIND per path, all sent at once.
    void getFilesInfo(const QStringList &paths);
    // PUT of the local file under its file name; false, with nothing sent, when it cannot be read.
    bool uploadFile(const QString &localPath);
    void sendRequest(const QString &verb, const QString &path, const QByteArray &data, bool preview);
    // Answers that finish from now until the next request are dropped.
    void Abort();

signals:
    // The HTTP status (0 without an HTTP answer), the verb, the storage path and, for a status
    // below 300, the body.
    void Finished(int status, QString verb, QString path = QString(), QByteArray body = QByteArray());

private slots:
    void replyFinished(QNetworkReply *reply);
    void replyError(QNetworkReply::NetworkError error);

private:
    void prepareRequest(QNetworkRequest *request, qint64 contentLength, bool depth) const;
    static QString normalisedRoot(const QString &root);

    QString m_server;
    QString m_authorization;
    QString m_root = QStringLiteral("/");
    QNetworkAccessManager *m_manager = nullptr;
    bool m_stopped = false;
};
