#include "Yandex.h"

#include "classes/storageInfo.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

namespace {

const char fileNameHeader[] = "custom_filename";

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
    // Requests still in flight end without a signal.
    disconnect(m_manager, nullptr, this, nullptr);
    delete m_manager;
}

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

void Yandex::getFile(const QString &path)
{
    sendRequest(QStringLiteral("GET"), path, QByteArray(), false);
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
}

void Yandex::Abort()
{
    qDebug() << "Abort";
    m_stopped = true;
}

void Yandex::replyFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (m_stopped) {
        qDebug() << "Yandex::replyFinished while stopped";
        return;
    }
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    const QString verb = QString::fromLocal8Bit(reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray());
    const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(reply->request().rawHeader(fileNameHeader)));
    if (status < 300)
        emit Finished(status, verb, path, reply->readAll());
    else
        emit Finished(status, verb, path, QByteArray());
}

void Yandex::replyError(QNetworkReply::NetworkError error)
{
    qDebug() << "Yandex::replyError" << int(error);
}
