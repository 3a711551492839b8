// Attached files of a project served elsewhere: downloads, uploads and existence checks over the
// server's file port (storage kind 1), and downloads and re-uploads through the cloud storage
// (kind 2). One transfer runs at a time; the window that asked is told when it ends: a record
// window or form view by DownloadFilesReady, a record dialog by UploadFileReady,
// CheckFilesExistReady, or fileTransferFailed when the file link is lost during an upload or an
// existence check.
#include "MainWindow.h"

#include "classes/TemplateFolder.h"
#include "classes/Translator.h"
#include "classes/WholeFile.h"
#include "classes/makeWritable.h"
#include "control/panelProgress.h"
#include "network/FileFrame.h"
#include "network/netDefaults.h"
#include "network/netThread.h"
#include "storage/Yandex.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QShortcut>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

#include <memory>

namespace {

QString notReceivedText(const QString &name)
{
    return trc(QStringLiteral("The file %1 was not received.")).arg(name);
}

// What the file socket holds before it is read; the rest waits on the link.
constexpr qint64 socketBuffer = qint64(4) << 20;

// The window that asked for the transfer, as it hears the end.
FileTransferClient *transferClient(QObject *requester)
{
    return dynamic_cast<FileTransferClient *>(requester);
}

QString kilobytes(qint64 bytes)
{
    return QString::number((bytes + 1023) / 1024);
}

} // namespace

void MainWindow::ensureFileTransfers()
{
    if (m_fileSocket)
        return;
    m_fileSocket = new QTcpSocket(this);
    m_fileSocket->setReadBufferSize(socketBuffer);
    // Read outside the socket's own signal: what comes while a handler or the overlay runs the
    // event loop raises a signal of its own, so no bytes wait unseen.
    connect(m_fileSocket, &QTcpSocket::readyRead, this, &MainWindow::socketFilesReadyRead, Qt::QueuedConnection);
    connect(m_fileSocket, &QTcpSocket::bytesWritten, this, &MainWindow::fileBytesWritten);
    m_fileTimer = new QTimer(this);
    m_fileTimer->setSingleShot(true);
    connect(m_fileTimer, &QTimer::timeout, this, &MainWindow::timerFileTimeout);
    m_cloud = new Yandex(this);
    connect(m_cloud, &Yandex::Finished, this, &MainWindow::yandexReady);
    connect(m_cloud, &Yandex::Progress, this, &MainWindow::yandexProgress);
    m_cloudTimer = new QTimer(this);
    connect(m_cloudTimer, &QTimer::timeout, this, &MainWindow::yandexTimeout);
    // A download shows Cancel; Escape does the same while it runs.
    connect(m_progress, &panelProgress::Cancel, this, &MainWindow::cancelDownload);
    m_cancelShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_cancelShortcut->setContext(Qt::WindowShortcut);
    m_cancelShortcut->setEnabled(false);
    connect(m_cancelShortcut, &QShortcut::activated, this, &MainWindow::cancelDownload);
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
    m_unwrittenDownloads.clear();
    return kind;
}

bool MainWindow::connectFileSocket()
{
    ensureFileTransfers();
    m_fileSocket->abort();
    resetFileFrame();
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

void MainWindow::resetFileFrame()
{
    m_fileBuffer.clear();
    m_frameSize = -1;
    m_frameReceived = 0;
    // Not committed, a file half received goes; the copy it was to replace stays.
    delete m_fileTarget;
    m_fileTarget = nullptr;
}

void MainWindow::sendFileCommand(const QByteArray &payload)
{
    QByteArray frame;
    QDataStream stream(&frame, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    stream << qint64(payload.size()) << payload;
    m_fileSent = 0;
    m_fileToSend = frame.size();
    resetFileFrame();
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
    m_progressText = text.arg(name, kilobytes(qMin(done, total)), kilobytes(total));
    // Drawn once the bytes in hand are taken: drawing runs the event loop, which must not happen
    // inside a socket's own signal.
    if (m_progressDue)
        return;
    m_progressDue = true;
    QMetaObject::invokeMethod(this, &MainWindow::drawTransferProgress, Qt::QueuedConnection);
}

void MainWindow::drawTransferProgress()
{
    m_progressDue = false;
    if (m_progressText.isEmpty() || (m_fileJob == 0 && !m_cloudDownloading))
        return;
    const QString text = m_progressText;
    m_progressText.clear();
    // A record dialog shows the progress of its own files over itself.
    FileTransferClient *client = transferClient(m_fileRequester);
    if (m_fileJob == 3 && client && client->showsTransferProgress())
        client->setTransferProgress(text);
    else
        setProgressText(text);
}

QString MainWindow::endFileTransfer()
{
    const int job = m_fileJob;
    // What the end left undone, for the box that tells of it.
    QString undone;
    if (job == 1)
        undone = notReceivedText(m_currentDownload);
    else if (job == 3)
        undone = trc(QStringLiteral("The file %1 was not sent: the record was not saved."))
                     .arg(QFileInfo(m_currentUpload).fileName());
    uncoverAfterTransfer();
    if (!m_fileSocket)
        return undone;
    m_fileTimer->stop();
    m_fileSocket->abort();
    resetFileFrame();
    m_fileJob = 0;
    m_uploads.clear();
    m_downloads.clear();
    m_progressText.clear();
    m_cancelShortcut->setEnabled(false);
    return undone;
}

void MainWindow::cancelFileTransfer(QObject *requester)
{
    if (m_fileJob == 0 || requester != m_fileRequester)
        return;
    qDebug() << "file transfer cancelled" << m_fileJob;
    endFileTransfer();
    hideProgress();
}

void MainWindow::cancelDownload()
{
    // The user gave the download up: nothing more is fetched, nothing half received stays, the
    // window that asked is not called back and the connection to the server stays.
    if (m_fileJob == 1) {
        qDebug() << "download cancelled" << m_currentDownload;
        endFileTransfer();
        hideProgress();
        return;
    }
    if (m_cloudDownloading) {
        qDebug() << "cloud download cancelled" << m_currentDownload;
        endCloudDownload();
        hideProgress();
    }
}

QByteArray MainWindow::fileCommand(int job, const QString &tail) const
{
    return (QString::number(job) + QLatin1Char('|') + projectName + QLatin1Char('|') + tail).toUtf8();
}

void MainWindow::socketFilesReadyRead()
{
    // A handler that runs the event loop comes back here, and the loop below takes what came.
    if (m_fileReading)
        return;
    m_fileReading = true;
    while (m_fileSocket->bytesAvailable() > 0) {
        if (m_fileJob == 0) {
            m_fileSocket->readAll();
            break;
        }
        if (!takeFileBytes())
            break;
    }
    m_fileReading = false;
}

bool MainWindow::takeFileBytes()
{
    if (m_frameSize < 0) {
        m_fileBuffer.append(m_fileSocket->read(FileFrame::headerSize - m_fileBuffer.size()));
        m_fileTimer->start(netDefaults::current().fileAnswer);
        if (m_fileBuffer.size() < FileFrame::headerSize)
            return true;
        const qint64 size = FileFrame::size(m_fileBuffer);
        if (size < 0) {
            qWarning() << "a file frame of" << qFromBigEndian<qint64>(m_fileBuffer.constData()) << "bytes (array"
                       << qFromBigEndian<quint32>(m_fileBuffer.constData() + 8) << "): the file link is given up";
            m_fileBuffer.clear();
            fileLinkLost();
            return false;
        }
        m_fileBuffer.clear();
        // A thumbnail is kept only when it is no larger than one from the cloud storage may be.
        if (m_fileJob == 1 && m_thumbnails && size > Yandex::thumbnailBound) {
            qWarning() << "a thumbnail of" << size << "bytes for" << m_currentDownload << "is not kept";
            skipOversizedThumbnail();
            return false;
        }
        m_frameSize = size;
        m_frameReceived = 0;
        // A file goes to disk as it comes, beside the copy it replaces once it is whole.
        if (m_fileJob == 1 && !m_thumbnails && size > 3)
            m_fileTarget = openReceivedFile(m_currentDownload, false);
    }
    const QByteArray bytes = m_fileSocket->read(m_frameSize - m_frameReceived);
    m_frameReceived += bytes.size();
    m_fileTimer->start(netDefaults::current().fileAnswer);
    if (m_fileTarget)
        m_fileTarget->write(bytes);
    else if (!(m_fileJob == 1 && !m_thumbnails && m_frameSize > 3))
        m_fileBuffer.append(bytes);
    if (m_frameReceived < m_frameSize) {
        if (m_fileJob == 1)
            showTransferProgress(trc(QStringLiteral("Receiving file %1: %2 of %3 KB")), m_currentDownload,
                                 m_frameReceived, m_frameSize);
        return true;
    }
    m_fileTimer->stop();
    const QByteArray payload = m_fileBuffer;
    const qint64 size = m_frameSize;
    m_fileBuffer.clear();
    m_frameSize = -1;
    switch (m_fileJob) {
    case 1:
        socketFilesReadyDownload(payload, size);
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
    return true;
}

void MainWindow::skipOversizedThumbnail()
{
    // Its bytes are not read: the link starts again for the names after it.
    m_fileTimer->stop();
    resetFileFrame();
    if (connectFileSocket())
        downloadNextFile();
    else
        downloadFileFinish();
}

void MainWindow::timerFileTimeout()
{
    qDebug() << "socketFiles response timeout";
    fileLinkLost();
}

void MainWindow::fileLinkLost()
{
    const int job = m_fileJob;
    m_fileLossText = endFileTransfer();
    hideProgress();
    // A record dialog waiting for an existence check or an upload ends its save pass before the
    // link loss is reported, so that Save works again and no overlay stays up.
    if (FileTransferClient *dialog = transferClient(m_fileRequester); dialog && (job == 2 || job == 3))
        dialog->fileTransferFailed();
    setNetStatus(Enums::NS_Disconnected, true);
}

void MainWindow::endTransfersOfTheConnection()
{
    // Nothing of a transfer outlives the connection that carried it: its wait would end the next.
    const int job = m_fileJob;
    if (job != 0) {
        qDebug() << "file transfer ends with its connection" << job;
        if (m_fileLossText.isEmpty())
            m_fileLossText = endFileTransfer();
        else
            endFileTransfer();
        if (FileTransferClient *dialog = transferClient(m_fileRequester); dialog && (job == 2 || job == 3))
            dialog->fileTransferFailed();
    }
    if (m_cloudDownloading)
        endCloudDownload();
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

WholeFile *MainWindow::openReceivedFile(const QString &name, bool thumbnail) const
{
    const QString path = receivedFilePath(name, thumbnail);
    if (path.isEmpty()) {
        qWarning() << "received file" << name << "not stored: no plain file name";
        return nullptr;
    }
    auto file = new WholeFile(path);
    if (!file->open()) {
        qWarning() << "Cannot write" << path << file->errorString();
        delete file;
        return nullptr;
    }
    return file;
}

bool MainWindow::commitReceivedFile(WholeFile *file) const
{
    if (!file)
        return false;
    const QString path = file->fileName();
    // The whole file takes the place of the older copy, which may have been made read-only.
    if (!file->commit()) {
        qWarning() << "Cannot write" << path << file->errorString();
        return false;
    }
    makeWritable(path);
    return true;
}

bool MainWindow::writeReceivedFile(const QString &name, bool thumbnail, const QByteArray &bytes) const
{
    const std::unique_ptr<WholeFile> file(openReceivedFile(name, thumbnail));
    if (!file)
        return false;
    file->write(bytes);
    return commitReceivedFile(file.get());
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
    m_cancelShortcut->setEnabled(true);
    coverForTransfer(true);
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

void MainWindow::socketFilesReadyDownload(const QByteArray &payload, qint64 size)
{
    qDebug() << "received file" << m_currentDownload << size;
    // Three bytes or fewer are a status number: nothing to store.
    if (m_fileTarget) {
        if (!commitReceivedFile(m_fileTarget))
            noteUnwrittenDownload(m_currentDownload, m_fileTarget->failureText());
        delete m_fileTarget;
        m_fileTarget = nullptr;
    } else if (m_thumbnails && size > 3) {
        writeReceivedFile(m_currentDownload, true, payload);
    }
    downloadNextFile();
}

void MainWindow::downloadFileFinish()
{
    qDebug() << "MainWindow::downloadFileFinish, download4Template:" << (m_forTemplate ? "true" : "false");
    m_fileJob = 0;
    m_cloudDownloading = false;
    if (m_cancelShortcut)
        m_cancelShortcut->setEnabled(false);
    if (storage.type == 1 && m_fileSocket)
        m_fileSocket->disconnectFromHost();
    uncoverAfterTransfer();
    hideProgress();
    FileTransferClient *window = transferClient(m_fileRequester);
    if (window && (m_fileRequesterKind == RK_RecordWindow || m_fileRequesterKind == RK_FormView))
        window->DownloadFilesReady(m_thumbnails, m_forTemplate);
    else
        qDebug() << "!!! downloadNextFile finished - unknown curFormType" << m_fileRequesterKind;
    if (m_unwrittenDownloads.isEmpty())
        return;
    // Told once the answer that ended the downloads has been handled, not inside it.
    const QString text = m_unwrittenDownloads.join(QStringLiteral("\n\n"));
    m_unwrittenDownloads.clear();
    QMetaObject::invokeMethod(this, [this, text]() { showMessage(text, 0); }, Qt::QueuedConnection);
}

void MainWindow::noteUnwrittenDownload(const QString &name, const QString &failure)
{
    m_unwrittenDownloads << notReceivedText(name) + QLatin1Char('\n') + failure;
}

void MainWindow::UploadFiles(QWidget *requester, const QStringList &paths)
{
    setFileRequester(requester, RK_RecordDialog);
    m_fileJob = 3;
    m_uploaded.clear();
    m_failed.clear();
    m_uploads = paths;
    // A record dialog shows its uploads over itself, where the user looks.
    FileTransferClient *client = transferClient(requester);
    if (!client || !client->showsTransferProgress())
        coverForTransfer(false);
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
    uncoverAfterTransfer();
    hideProgress();
    FileTransferClient *dialog = transferClient(m_fileRequester);
    if (dialog && m_fileRequester->objectName().startsWith(QLatin1String("formModal")))
        dialog->UploadFileReady(m_uploaded, m_failed);
}

void MainWindow::socketFilesReadyUpload(const QByteArray &payload)
{
    const QString failure = FileFrame::uploadFailure(payload);
    if (failure.isEmpty()) {
        m_uploaded.append(m_currentUpload);
    } else {
        qDebug() << "upload file error:" << failure << m_currentUpload;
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
    const QStringList existing = FileFrame::existingNames(payload);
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
    m_cloudDownloading = true;
    m_cancelShortcut->setEnabled(true);
    coverForTransfer(true);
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

void MainWindow::endCloudDownload()
{
    // The request under way is given up; the file it was writing goes, the older copy stays.
    m_cloudDownloading = false;
    uncoverAfterTransfer();
    m_cloudTimer->stop();
    m_cloud->Abort();
    m_downloads.clear();
    m_progressText.clear();
    m_cancelShortcut->setEnabled(false);
}

void MainWindow::yandexProgress(const QString &path, qint64 received, qint64 total)
{
    if (!m_cloudDownloading || path != m_currentDownload)
        return;
    // The wait for a silent storage counts from the last bytes that came.
    if (m_cloudTimer->isActive())
        m_cloudTimer->start();
    if (!m_thumbnails && total > 0)
        showTransferProgress(trc(QStringLiteral("Receiving file %1: %2 of %3 KB")), path, received, total);
}

void MainWindow::yandexReady(int status, const QString &verb, const QString &path, const QByteArray &body)
{
    const bool success = status >= 200 && status < 300;
    if (verb == QLatin1String("PROPFIND")) {
        if (!m_cloudDownloading || path != m_currentDownload)
            return;
        m_cloudTimer->stop();
        if (success) {
            setProgressText(trc(QStringLiteral("Downloading file %1")).arg(m_currentDownload));
            const QString target = receivedFilePath(m_currentDownload, false);
            if (target.isEmpty()) {
                qWarning() << "received file" << m_currentDownload << "not stored: no plain file name";
                yandexDownloadNextFile();
                return;
            }
            m_cloud->getFile(m_currentDownload, target);
            m_cloudTimer->start(netDefaults::current().cloudDownload);
        } else if (m_forTemplate) {
            yandexDownloadNextFile();
        } else {
            endCloudDownload();
            hideProgress();
            showMessage(trc(QStringLiteral("File not found")), 0);
        }
        return;
    }
    if (verb == QLatin1String("GET")) {
        if (!m_cloudDownloading || path != m_currentDownload)
            return;
        m_cloudTimer->stop();
        // A file is on disk already; a thumbnail came in memory, within its bound.
        if (success && m_thumbnails)
            writeReceivedFile(path, true, body);
        else if (!success && !m_cloud->writeFailure().isEmpty())
            noteUnwrittenDownload(path, m_cloud->writeFailure());
        else if (!success)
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
    const QString name = m_currentDownload;
    endCloudDownload();
    hideProgress();
    // The box names the file the storage left without an answer.
    showMessage(trc(QStringLiteral("Request timeout")) + QLatin1Char('\n')
                    + notReceivedText(name),
                0);
    QGuiApplication::restoreOverrideCursor();
}
