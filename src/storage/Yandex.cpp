/*
 * Sends WebDAV requests for one storage root and turns the replies into Finished signals. A
 * request is built by send and then watched by follow while its bytes arrive; its end comes back
 * through the manager's finished signal to replyFinished, which reads verb and path from the
 * request itself. A download differs by its entry in m_targets: with one, bytes go into a
 * WholeFile that is committed at the end, without one they wait in the reply's buffer. Abort sets
 * m_stopped, and the next getFile or sendRequest clears it.
 */
#include "Yandex.h"

#include "classes/WholeFile.h"
#include "classes/storageInfo.h"
#include "network/FileFrame.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

namespace {

const char fileNameHeader[] = "custom_filename";
// What an answer kept in memory may hold, and whether it went past that.
const char boundProperty[] = "vexaBound";
const char overBoundProperty[] = "vexaOverBound";

bool successful(QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() && status.toInt() >= 200 && status.toInt() < 300;
}

QString propertyRequest()
{
    return QStringLiteral("<propfind xmlns='DAV:'>%1</propfind>")
        .arg(QStringLiteral("<prop>%1</prop>").arg(QStringLiteral("<getlastmodified/>")));
}

} // namespace

Yandex::Yandex(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
    connect(m_manager, &QNetworkAccessManager::finished, this, &Yandex::replyFinished);
}

Yandex::Yandex(const QString &serverUrl, const QString &authorization, const QString &root, QObject *parent)
    : Yandex(parent)
{
    setParams(serverUrl, authorization, root);
}

Yandex::~Yandex()
{
    // Requests still in flight end without a signal; the files they were writing go.
    disconnect(m_manager, nullptr, this, nullptr);
    // The manager owns the replies, and their readyRead handlers write into the files in
    // m_targets, so it goes before those files do.
    delete m_manager;
    qDeleteAll(m_targets);
}

// Gives the root a slash at both ends without doubling one: docs becomes /docs/, and an empty root
// becomes a single slash, since the one put in front also serves as the end.
QString Yandex::normalisedRoot(const QString &root)
{
    QString result = root;
    if (!result.startsWith(QLatin1Char('/')))
        result.prepend(QLatin1Char('/'));
    if (!result.endsWith(QLatin1Char('/')))
        result.append(QLatin1Char('/'));
    return result;
}

void Yandex::setParams(const QString &serverUrl, const QString &authorization, const QString &root)
{
    m_server = serverUrl;
    m_authorization = authorization;
    if (!m_authorization.isEmpty() && !m_server.isEmpty() && !storageUrlMayCarryCredentials(m_server)) {
        qWarning() << "cloud storage" << QUrl(m_server).toDisplayString(QUrl::RemoveUserInfo)
                   << "is neither https nor this machine: no credentials are sent to it";
        m_authorization.clear();
    }
    m_root = normalisedRoot(root);
}

void Yandex::getFile(const QString &path, const QString &target)
{
    m_stopped = false;
    if (m_server.isEmpty())
        return;
    auto file = std::make_unique<WholeFile>(target);
    if (!file->open()) {
        qWarning() << "Yandex::getFile cannot write" << target << file->errorString();
        // The owner hears of it as of any answer, after this call.
        QMetaObject::invokeMethod(
            this, [this, path]() { emit Finished(0, QStringLiteral("GET"), path); }, Qt::QueuedConnection);
        return;
    }
    QNetworkReply *reply = send(QStringLiteral("GET"), path, QByteArray(), false);
    // From here m_targets owns the file until replyFinished takes it out. The entry has to be
    // there before bytes come, because it alone tells a download from an answer kept in memory.
    m_targets.insert(reply, file.release());
    // The largest file taken from the storage is the largest the file port takes.
    follow(reply, path, FileFrame::maxSize);
}

void Yandex::getThumbnail(const QString &path)
{
    sendRequest(QStringLiteral("GET"), path, QByteArray(), true);
}

void Yandex::getFileInfo(const QString &path)
{
    sendRequest(QStringLiteral("PROPFIND"), path, QByteArray(), false);
}

void Yandex::getFilesInfo(const QStringList &paths)
{
    for (const QString &path : paths)
        getFileInfo(path);
}

// The stored name is the bare file name, so a file from any local folder lands directly below the
// root. True says only that the file was read; the outcome of the PUT comes through Finished.
bool Yandex::uploadFile(const QString &localPath)
{
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    file.close();
    sendRequest(QStringLiteral("PUT"), QFileInfo(localPath).fileName(), data, false);
    return true;
}

void Yandex::prepareRequest(QNetworkRequest *request, qint64 contentLength, bool depth) const
{
    request->setRawHeader("Accept", "*/*");
    request->setRawHeader("Authorization", m_authorization.toLocal8Bit());
    if (contentLength > 0) {
        request->setRawHeader("Content-Type", "application/binary");
        request->setRawHeader("Expect", "100-continue");
        request->setHeader(QNetworkRequest::ContentLengthHeader, contentLength);
    }
    if (depth)
        request->setRawHeader("Depth", "1");
}

void Yandex::sendRequest(const QString &verb, const QString &path, const QByteArray &data, bool preview)
{
    m_stopped = false;
    if (m_server.isEmpty())
        return;
    QNetworkReply *reply = send(verb, path, data, preview);
    follow(reply, path, verb == QLatin1String("GET") && preview ? thumbnailBound : answerBound);
}

QNetworkReply *Yandex::send(const QString &verb, const QString &path, const QByteArray &data, bool preview)
{
    // The root brings both slashes: root /docs/ and path a.pdf add /docs/a.pdf to the server
    // address.
    QString address = m_server + m_root + path;
    QByteArray body = data;
    if (verb == QLatin1String("GET") && preview)
        address += QStringLiteral("?preview&size=94x94");
    QNetworkRequest request(QUrl(address, QUrl::TolerantMode));
    request.setRawHeader(fileNameHeader, path.toUtf8());
    if (verb == QLatin1String("PUT") || verb == QLatin1String("DELETE")) {
        prepareRequest(&request, data.size(), false);
    } else if (verb == QLatin1String("GET")) {
        prepareRequest(&request, 0, false);
    } else if (verb == QLatin1String("PROPFIND")) {
        body = propertyRequest().toLocal8Bit();
        prepareRequest(&request, 0, true);
    } else {
        qDebug() << "not allowed verb" << verb;
    }
    // No body, no body headers: an empty file goes without a length.
    QNetworkReply *reply = body.isEmpty()
        ? m_manager->sendCustomRequest(request, verb.toLocal8Bit(), static_cast<QIODevice *>(nullptr))
        : m_manager->sendCustomRequest(request, verb.toLocal8Bit(), body);
    connect(reply, &QNetworkReply::errorOccurred, this, &Yandex::replyError);
    return reply;
}

void Yandex::follow(QNetworkReply *reply, const QString &path, qint64 bound)
{
    reply->setProperty(boundProperty, bound);
    // The headers come ahead of the body, so an announced length past the bound ends the request
    // before its bytes are taken in.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply]() {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            giveUpPastBound(reply, 0, length.toLongLong());
    });
    // Every piece that comes is told, so that a wait can count from the last of them.
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, path]() {
        WholeFile *target = m_targets.value(reply);
        // Without a file nothing is read before the end, so the buffered bytes are all that have
        // come so far; once readAll empties the buffer, the file's size gives that sum instead.
        qint64 received = reply->bytesAvailable();
        // An error page must not end up in the file, so only the bytes of a 2xx answer are
        // written; others stay in the reply.
        if (target && successful(reply)) {
            target->write(reply->readAll());
            received = target->size();
        }
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        const qint64 total = length.isValid() ? length.toLongLong() : -1;
        emit Progress(path, received, total);
        giveUpPastBound(reply, received, total);
    });
}

void Yandex::giveUpPastBound(QNetworkReply *reply, qint64 received, qint64 total)
{
    // A file's bytes go to disk; an error page, a thumbnail or a description stays in memory
    // until the answer ends, and is given up once it is, or says it will be, past its bound.
    const qint64 limit = successful(reply) ? reply->property(boundProperty).toLongLong() : answerBound;
    // Exactly the bound still passes: a thumbnail of 16777216 bytes is kept, one more byte ends
    // it. An unknown total is -1 and never past the limit, and isRunning keeps an aborted reply
    // from being aborted again.
    if ((received > limit || total > limit) && reply->isRunning()) {
        // Set before abort, which can run replyFinished before it returns; that slot reads the
        // mark to report status 0.
        reply->setProperty(overBoundProperty, true);
        reply->abort();
    }
}

void Yandex::Abort()
{
    qDebug() << "Abort";
    // Set ahead of the aborts, so that the replyFinished calls they cause find it and emit
    // nothing.
    m_stopped = true;
    // A request given up goes on no longer.
    for (QNetworkReply *reply : m_manager->findChildren<QNetworkReply *>()) {
        if (reply->isRunning())
            reply->abort();
    }
}

void Yandex::replyFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    // Not committed, the file being written goes and an older copy stays.
    const std::unique_ptr<WholeFile> target(m_targets.take(reply));
    if (m_stopped) {
        qDebug() << "Yandex::replyFinished while stopped";
        return;
    }
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    const QString verb = QString::fromLocal8Bit(reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray());
    const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(reply->request().rawHeader(fileNameHeader)));
    // Tested ahead of the file branch, so a download past its bound is never committed.
    if (reply->property(overBoundProperty).toBool()) {
        qWarning() << "the answer for" << path << "is larger than" << reply->property(boundProperty).toLongLong()
                   << "bytes: given up";
        emit Finished(0, verb, path);
        return;
    }
    if (target) {
        // Bytes that came after the last readyRead may still be in the buffer and belong in the
        // file before the commit.
        if (successful(reply))
            target->write(reply->readAll());
        // The status alone is not enough: a connection lost midway leaves 200 together with an
        // error. That case reports 0, while a 404 is reported as 404.
        const bool whole = successful(reply) && reply->error() == QNetworkReply::NoError;
        m_writeFailure.clear();
        if (whole && !target->commit()) {
            qWarning() << "Yandex::getFile cannot write" << target->fileName() << target->errorString();
            m_writeFailure = target->failureText();
            status = 0;
        } else if (!whole && successful(reply)) {
            // The answer broke off: what came is no file.
            status = 0;
        }
        emit Finished(status, verb, path);
        return;
    }
    if (status < 300)
        emit Finished(status, verb, path, reply->readAll());
    else
        emit Finished(status, verb, path, QByteArray());
}

// Only logged: finished follows the error, and replyFinished reports the outcome.
void Yandex::replyError(QNetworkReply::NetworkError error)
{
    qDebug() << "Yandex::replyError" << int(error);
}
