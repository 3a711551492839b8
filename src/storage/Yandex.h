#pragma once

#include <QByteArray>
#include <QHash>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;
class QNetworkRequest;
class WholeFile;

// The WebDAV client of the cloud storage that can keep a project's attached files. The server
// address, the complete value of the Authorization header and the root folder are its owner's;
// the client never builds credentials and never chooses a server.
//
// Every operation only sends its request; each answer comes later through Finished, carrying its
// own verb and storage path (the name of a file below the root folder), so owners match answers
// by them, never by order. The client keeps no queue and no time-outs of its own; Progress tells
// its owner every time bytes of an answer come, so that a wait can count from the last of them.
//
// No answer is kept whole in memory past a bound fit for it: a file goes to disk as it comes, a
// thumbnail may be as large as a picture, any other answer as large as a description. An answer
// past its bound is given up (status 0, no body).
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

    // GET of the stored file into the local file target: its bytes are written as they come and
    // the file at target is replaced only once the answer is whole and written, so an older copy
    // stays as it was when the answer fails or is given up. Finished then carries no body; a
    // whole answer that could not be written comes with status 0, and writeFailure says why.
    void getFile(const QString &path, const QString &target);
    // Why the last file that came whole could not be written, for the user; empty when it was.
    QString writeFailure() const { return m_writeFailure; }
    // The service's 94 x 94 preview of a stored picture.
    void getThumbnail(const QString &path);
    void getFileInfo(const QString &path);
    // One PROPFIND per path, all sent at once.
    void getFilesInfo(const QStringList &paths);
    // PUT of the local file under its file name; false, with nothing sent, when it cannot be read.
    bool uploadFile(const QString &localPath);
    void sendRequest(const QString &verb, const QString &path, const QByteArray &data, bool preview);
    // Requests under way are given up, and answers that finish from now until the next request
    // are dropped.
    void Abort();

    // The most an answer kept in memory may hold: a thumbnail, and any other answer but a file.
    static constexpr qint64 thumbnailBound = qint64(16) << 20;
    static constexpr qint64 answerBound = qint64(1) << 20;

signals:
    // The HTTP status (0 without an HTTP answer), the verb, the storage path and, for a status
    // below 300, the body.
    void Finished(int status, QString verb, QString path = QString(), QByteArray body = QByteArray());
    // Bytes of the answer for this storage path came: so many so far, of total (-1 unknown).
    void Progress(QString path, qint64 received, qint64 total);

private slots:
    void replyFinished(QNetworkReply *reply);
    void replyError(QNetworkReply::NetworkError error);

private:
    void prepareRequest(QNetworkRequest *request, qint64 contentLength, bool depth) const;
    QNetworkReply *send(const QString &verb, const QString &path, const QByteArray &data, bool preview);
    // Watches the bytes of an answer: into its file, or in memory up to the bound.
    void follow(QNetworkReply *reply, const QString &path, qint64 bound);
    void giveUpPastBound(QNetworkReply *reply, qint64 received, qint64 total);
    static QString normalisedRoot(const QString &root);

    QString m_server;
    QString m_authorization;
    QString m_root = QStringLiteral("/");
    QNetworkAccessManager *m_manager = nullptr;
    bool m_stopped = false;
    // The file each download is written into until it is whole.
    QHash<QNetworkReply *, WholeFile *> m_targets;
    QString m_writeFailure;
};
