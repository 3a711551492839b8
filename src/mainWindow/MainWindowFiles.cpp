// Attached files of a project served elsewhere: downloads, uploads and existence checks over the
// server's file port (storage kind 1), and downloads and re-uploads through the cloud storage
// (kind 2). One transfer runs at a time; the window that asked is told when it ends: a record
// window or form view by DownloadFilesReady, a record dialog by UploadFileReady,
// CheckFilesExistReady, or fileTransferFailed when the file link is lost during an upload or an
// existence check.
#include "MainWindow.h"

#include "classes/TemplateFolder.h"
#include "classes/Translator.h"
#include "classes/makeWritable.h"
#include "network/netDefaults.h"
#include "network/netThread.h"
#include "storage/Yandex.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

namespace {

// The largest frame taken from the file port; beyond it the link cannot be trusted any more.
constexpr qint64 maxFileFrame = qint64(1) << 30;
constexpr int frameHeader = 12;

// The window that asked for the transfer, as it hears the end.
FileTransferClient *transferClient(QObject *requester)
{
    return dynamic_cast<FileTransferClient *>(requester);
}

} // namespace

void MainWindow::ensureFileTransfers()
{
    if (m_fileSocket)
        return;
    m_fileSocket = new QTcpSocket(this);
    connect(m_fileSocket, &QTcpSocket::readyRead, this, &MainWindow::socketFilesReadyRead);
    connect(m_fileSocket, &QTcpSocket::bytesWritten, this, &MainWindow::fileBytesWritten);
    m_fileTimer = new QTimer(this);
    m_fileTimer->setSingleShot(true);
    connect(m_fileTimer, &QTimer::timeout, this, &MainWindow::timerFileTimeout);
    m_cloud = new Yandex(this);
    connect(m_cloud, &Yandex::Finished, this, &MainWindow::yandexReady);
    m_cloudTimer = new QTimer(this);
    connect(m_cloudTimer, &QTimer::timeout, this, &MainWindow::yandexTimeout);
}

void MainWindow::applyStorageParams()
{
    ensureFileTransfers();
    if (storage.type == 2)
        m_cloud->setParams(storage.url, storage.authorization, storage.folder);
    else
        m_cloud->setParams(QString(), QString(), QString());
}

void MainWindow::setFileRequester(QObject *requester, int kind)
{
    m_fileRequester = requester;
    m_fileRequesterKind = kind;
}

int MainWindow::setDownloadRequester(QObject *requester)
{
    // Only record windows and form views download; they are called back when it ends.
    int kind = requester ? requesterKindOf(requester->objectName()) : RK_None;
    if (kind != RK_RecordWindow && kind != RK_FormView)
        kind = RK_None;
    setFileRequester(requester, kind);
    return kind;
}

bool MainWindow::connectFileSocket()
{
    ensureFileTransfers();
    m_fileSocket->abort();
    m_fileBuffer.clear();
    if (!m_net)
        return false;
    const QString address = m_net->lanAddress();
    qDebug() << "file connection to" << address << m_net->filePort();
    if (address.isEmpty())
        return false;
    m_fileSocket->connectToHost(address, m_net->filePort());
    if (!m_fileSocket->waitForConnected(netDefaults::current().fileConnect))
        return false;
    // A small send buffer: the bytes the link has taken are the bytes told as sent, and no
    // silence longer than the link needs for the buffer follows the last of them.
    m_fileSocket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 64 * 1024);
    return true;
}

void MainWindow::sendFileCommand(const QByteArray &payload)
{
    QByteArray frame;
    QDataStream stream(&frame, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    stream << qint64(payload.size()) << payload;
    m_fileSent = 0;
    m_fileToSend = frame.size();
    // The frame goes out as fast as the link takes it; the wait counts from the last bytes moved.
    m_fileSocket->write(frame);
    m_fileTimer->start(netDefaults::current().fileAnswer);
}

void MainWindow::fileBytesWritten(qint64 bytes)
{
    if (m_fileJob == 0)
        return;
    m_fileTimer->start(netDefaults::current().fileAnswer);
    m_fileSent += bytes;
    if (m_fileJob == 3)
        showTransferProgress(trc(QStringLiteral("Sending file %1: %2 of %3 KB")), QFileInfo(m_currentUpload).fileName(),
                             m_fileSent, m_fileToSend);
}

void MainWindow::showTransferProgress(const QString &text, const QString &name, qint64 done, qint64 total)
{
    // Small files go by too fast to read; the overlay says nothing of them.
    if (total < 64 * 1024)
        return;
    const auto kilobytes = [](qint64 bytes) { return QString::number((bytes + 1023) / 1024); };
    setProgressText(text.arg(name, kilobytes(qMin(done, total)), kilobytes(total)));
}

void MainWindow::cancelFileTransfer(QObject *requester)
{
    if (m_fileJob == 0 || requester != m_fileRequester)
        return;
    qDebug() << "file transfer cancelled" << m_fileJob;
    m_fileTimer->stop();
    m_fileSocket->abort();
    m_fileBuffer.clear();
    m_fileJob = 0;
    m_uploads.clear();
    m_downloads.clear();
    hideProgress();
}

QByteArray MainWindow::fileCommand(int job, const QString &tail) const
{
    return (QString::number(job) + QLatin1Char('|') + projectName + QLatin1Char('|') + tail).toUtf8();
}

void MainWindow::socketFilesReadyRead()
{
    const QByteArray bytes = m_fileSocket->readAll();
    if (m_fileJob == 0)
        return;
    m_fileBuffer.append(bytes);
    m_fileTimer->start(netDefaults::current().fileAnswer);
    if (m_fileBuffer.size() < frameHeader)
        return;
    const qint64 size = qFromBigEndian<qint64>(m_fileBuffer.constData());
    const quint32 length = qFromBigEndian<quint32>(m_fileBuffer.constData() + 8);
    if (size < 0 || size > maxFileFrame || quint32(size) != length) {
        qWarning() << "a file frame of" << size << "bytes (array" << length << "): the file link is given up";
        fileLinkLost();
        return;
    }
    if (m_fileBuffer.size() - frameHeader < size) {
        if (m_fileJob == 1)
            showTransferProgress(trc(QStringLiteral("Receiving file %1: %2 of %3 KB")), m_currentDownload,
                                 m_fileBuffer.size() - frameHeader, size);
        return;
    }
    m_fileTimer->stop();
    const QByteArray payload = m_fileBuffer.mid(frameHeader, int(size));
    m_fileBuffer.remove(0, frameHeader + int(size));
    switch (m_fileJob) {
    case 1:
        socketFilesReadyDownload(payload);
        break;
    case 2:
        socketFilesReadyCheckExistence(payload);
        break;
    case 3:
        socketFilesReadyUpload(payload);
        break;
    default:
        break;
    }
}

void MainWindow::timerFileTimeout()
{
    qDebug() << "socketFiles response timeout";
    fileLinkLost();
}

void MainWindow::fileLinkLost()
{
    const int job = m_fileJob;
    // The box of the loss names the file that did not get through.
    if (job == 1)
        m_fileLossText = trc(QStringLiteral("The file %1 was not received.")).arg(m_currentDownload);
    else if (job == 3)
        m_fileLossText = trc(QStringLiteral("The file %1 was not sent: the record was not saved."))
                             .arg(QFileInfo(m_currentUpload).fileName());
    m_fileTimer->stop();
    m_fileSocket->abort();
    m_fileBuffer.clear();
    m_fileJob = 0;
    hideProgress();
    // A record dialog waiting for an existence check or an upload ends its save pass before the
    // link loss is reported, so that Save works again and no overlay stays up.
    if (FileTransferClient *dialog = transferClient(m_fileRequester); dialog && (job == 2 || job == 3))
        dialog->fileTransferFailed();
    setNetStatus(Enums::NS_Disconnected, true);
}

QString MainWindow::receivedFilePath(const QString &name, bool thumbnail) const
{
    // A name from a server or a cloud storage is used only when it is one plain file name.
    if (!TemplateFolder::isPlainComponent(name))
        return QString();
    QDir folder = projectSubDir(projectName, false);
    if (thumbnail) {
        if (!folder.mkpath(QStringLiteral("_cache/_thumbs")))
            return QString();
        folder.cd(QStringLiteral("_cache/_thumbs"));
    } else {
        if (!folder.mkpath(QStringLiteral("_files")))
            return QString();
        folder.cd(QStringLiteral("_files"));
    }
    return folder.filePath(name);
}

bool MainWindow::writeReceivedFile(const QString &name, bool thumbnail, const QByteArray &bytes) const
{
    const QString path = receivedFilePath(name, thumbnail);
    if (path.isEmpty()) {
        qWarning() << "received file" << name << "not stored: no plain file name";
        return false;
    }
    // An older copy may have been made read-only.
    if (QFileInfo::exists(path))
        makeWritable(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning() << "Cannot write" << path;
        return false;
    }
    file.write(bytes);
    file.close();
    makeWritable(path);
    return true;
}

void MainWindow::DownloadFiles(QWidget *requester, const QStringList &names, bool thumbnails, bool forTemplate)
{
    setDownloadRequester(requester);
    m_thumbnails = thumbnails;
    m_forTemplate = forTemplate;
    ensureFileTransfers();
    if (!m_net) {
        downloadFileFinish();
        return;
    }
    m_fileJob = 1;
    m_downloads = names;
    showProgress(false, false);
    qDebug() << "MainWindow DownloadFiles" << m_net->lanAddress() << m_net->filePort();
    if (!connectFileSocket()) {
        downloadFileFinish();
        return;
    }
    downloadNextFile();
}

void MainWindow::downloadNextFile()
{
    if (m_downloads.isEmpty()) {
        downloadFileFinish();
        return;
    }
    m_currentDownload = m_downloads.takeFirst();
    qDebug() << "downloadNextFile" << m_currentDownload;
    sendFileCommand(fileCommand(1, m_currentDownload + (m_thumbnails ? QStringLiteral("|1") : QStringLiteral("|0"))));
}

void MainWindow::socketFilesReadyDownload(const QByteArray &payload)
{
    qDebug() << "received file" << m_currentDownload << payload.size();
    // Three bytes or fewer are a status number: nothing to store.
    if (payload.size() > 3)
        writeReceivedFile(m_currentDownload, m_thumbnails, payload);
    downloadNextFile();
}

void MainWindow::downloadFileFinish()
{
    qDebug() << "MainWindow::downloadFileFinish, download4Template:" << (m_forTemplate ? "true" : "false");
    m_fileJob = 0;
    if (storage.type == 1 && m_fileSocket)
        m_fileSocket->disconnectFromHost();
    hideProgress();
    FileTransferClient *window = transferClient(m_fileRequester);
    if (window && (m_fileRequesterKind == RK_RecordWindow || m_fileRequesterKind == RK_FormView))
        window->DownloadFilesReady(m_thumbnails, m_forTemplate);
    else
        qDebug() << "!!! downloadNextFile finished - unknown curFormType" << m_fileRequesterKind;
}

void MainWindow::UploadFiles(QWidget *requester, const QStringList &paths)
{
    setFileRequester(requester, RK_RecordDialog);
    m_fileJob = 3;
    m_uploaded.clear();
    m_failed.clear();
    m_uploads = paths;
    showProgress(false, false);
    qDebug() << "MainWindow UploadFiles" << (m_net ? m_net->lanAddress() : QString());
    if (!connectFileSocket()) {
        // Nothing can reach the server: every file counts as failed, and the dialog hears so.
        m_failed = m_uploads;
        m_uploads.clear();
    }
    uploadNextFile();
}

void MainWindow::uploadNextFile()
{
    while (!m_uploads.isEmpty()) {
        m_currentUpload = m_uploads.takeFirst();
        qDebug() << "uploadNextFile" << m_currentUpload;
        QFile file(m_currentUpload);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        sendFileCommand(fileCommand(3, QFileInfo(m_currentUpload).fileName() + QLatin1Char('|')) + file.readAll());
        return;
    }
    m_fileJob = 0;
    m_fileSocket->disconnectFromHost();
    hideProgress();
    FileTransferClient *dialog = transferClient(m_fileRequester);
    if (dialog && m_fileRequester->objectName().startsWith(QLatin1String("formModal")))
        dialog->UploadFileReady(m_uploaded, m_failed);
}

void MainWindow::socketFilesReadyUpload(const QByteArray &payload)
{
    if (payload.size() > 3) {
        m_uploaded.append(m_currentUpload);
    } else {
        QString reason;
        switch (payload.toInt()) {
        case -1:
            reason = QStringLiteral("File not found");
            break;
        case -2:
            reason = QStringLiteral("Create thumb failed");
            break;
        case -3:
            reason = QStringLiteral("Access denied");
            break;
        default:
            reason = QString::fromUtf8(payload);
        }
        qDebug() << "upload file error:" << reason << m_currentUpload;
        m_failed.append(m_currentUpload);
    }
    uploadNextFile();
}

void MainWindow::checkFilesExistence(QWidget *requester, const QStringList &names)
{
    setFileRequester(requester, RK_RecordDialog);
    m_fileJob = 2;
    if (!connectFileSocket()) {
        // No server to ask: no name exists there.
        m_fileJob = 0;
        if (FileTransferClient *dialog = transferClient(m_fileRequester))
            dialog->CheckFilesExistReady(QStringList());
        return;
    }
    sendFileCommand(fileCommand(2, names.join(QLatin1Char(':'))));
}

void MainWindow::socketFilesReadyCheckExistence(const QByteArray &payload)
{
    m_fileJob = 0;
    m_fileSocket->disconnectFromHost();
    const QStringList existing = QString::fromUtf8(payload).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (FileTransferClient *dialog = transferClient(m_fileRequester))
        dialog->CheckFilesExistReady(existing);
}

void MainWindow::YandexDownloadFiles(QWidget *requester, const QStringList &files, bool thumbnails, bool forTemplate)
{
    const int kind = setDownloadRequester(requester);
    if (kind != RK_None) {
        m_requester = requester;
        m_requesterKind = kind;
    }
    ensureFileTransfers();
    m_downloads = files;
    m_thumbnails = thumbnails;
    m_forTemplate = forTemplate;
    showProgress(false, false);
    qDebug() << "MainWindow DownloadFilesYandex";
    yandexDownloadNextFile();
}

void MainWindow::yandexDownloadNextFile()
{
    if (m_downloads.isEmpty()) {
        downloadFileFinish();
        return;
    }
    m_currentDownload = m_downloads.takeFirst();
    setProgressText(trc(QStringLiteral("Check file existence %1")).arg(m_currentDownload));
    // A thumbnail is asked for at once; it gets the wait of an existence check.
    m_cloudTimer->start(netDefaults::current().cloudCheck);
    if (m_thumbnails)
        m_cloud->getThumbnail(m_currentDownload);
    else
        m_cloud->getFilesInfo({m_currentDownload});
}

void MainWindow::yandexReady(int status, const QString &verb, const QString &path, const QByteArray &body)
{
    const bool success = status >= 200 && status < 300;
    if (verb == QLatin1String("PROPFIND")) {
        m_cloudTimer->stop();
        if (path != m_currentDownload)
            return;
        if (success) {
            setProgressText(trc(QStringLiteral("Downloading file %1")).arg(m_currentDownload));
            m_cloud->getFile(m_currentDownload);
            m_cloudTimer->start(netDefaults::current().cloudDownload);
        } else if (m_forTemplate) {
            yandexDownloadNextFile();
        } else {
            hideProgress();
            showMessage(trc(QStringLiteral("File not found")), 0);
        }
        return;
    }
    if (verb == QLatin1String("GET")) {
        m_cloudTimer->stop();
        if (path != m_currentDownload)
            return;
        if (success)
            writeReceivedFile(path, m_thumbnails, body);
        else
            qDebug() << "download file error, statusCode:" << status;
        yandexDownloadNextFile();
        return;
    }
    if (verb == QLatin1String("PUT")) {
        if (!success)
            showMessage(trc(QStringLiteral("Failed to update file %1")).arg(path), 0);
        hideProgress();
        return;
    }
    qDebug() << "unhandled verb: " << verb;
}

void MainWindow::yandexUploadFile(const QString &localPath)
{
    ensureFileTransfers();
    if (m_cloud->uploadFile(localPath))
        return;
    hideProgress();
    showMessage(trc(QStringLiteral("Failed to update file %1")).arg(QFileInfo(localPath).fileName()), 0);
}

void MainWindow::yandexTimeout()
{
    qDebug() << "yandexTimeout";
    m_cloudTimer->stop();
    m_cloud->Abort();
    hideProgress();
    showMessage(trc(QStringLiteral("Request timeout")), 0);
    QGuiApplication::restoreOverrideCursor();
}
