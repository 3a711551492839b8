#pragma once

#include <QString>
#include <QStringList>

class QObject;
class QWidget;

// The attached files of a project served elsewhere, moved between the project's folders and the
// server's file port (storage kind 1) or the cloud storage (kind 2). One transfer runs at a time;
// the window that asked hears the end as a FileTransferClient. MainWindow implements it.
class FileTransfers
{
public:
    virtual ~FileTransfers() = default;

    // Over the file port: a record window's or form view's downloads into "_files" (thumbnails
    // into "_cache/_thumbs"), a record dialog's uploads and its question which names exist.
    virtual void DownloadFiles(QWidget *requester, const QStringList &names, bool thumbnails, bool forTemplate) = 0;
    virtual void UploadFiles(QWidget *requester, const QStringList &paths) = 0;
    virtual void checkFilesExistence(QWidget *requester, const QStringList &names) = 0;
    // The same downloads from the cloud storage, and the re-upload of a changed copy.
    virtual void YandexDownloadFiles(QWidget *requester, const QStringList &files, bool thumbnails,
                                     bool forTemplate) = 0;
    virtual void yandexUploadFile(const QString &localPath) = 0;
    // Stops the transfer under way for that window, when there is one: nothing is called back,
    // the overlay goes and the connection to the server stays.
    virtual void cancelFileTransfer(QObject *requester) = 0;
};

// What the window that asked for a transfer hears at its end: a record window or form view the
// end of its downloads; a record dialog which of the names exist on the server, which files were
// stored and which not, or that the file link gave up. What a window does not ask for it need
// not hear.
class FileTransferClient
{
public:
    virtual ~FileTransferClient() = default;
    virtual void DownloadFilesReady(bool thumbnails, bool forTemplate);
    virtual void CheckFilesExistReady(QStringList existing);
    virtual void UploadFileReady(QStringList uploaded, QStringList failed);
    virtual void fileTransferFailed();
    // A window that shows the progress of its uploads over itself (a record dialog) says so, and
    // is given each text; the main window shows it otherwise.
    virtual bool showsTransferProgress() const;
    virtual void setTransferProgress(const QString &text);
};
