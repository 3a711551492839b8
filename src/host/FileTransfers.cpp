/*
 * Empty defaults for the transfer callbacks, so a window overrides just those it needs; progress
 * display is off unless overridden.
 */
#include "FileTransfers.h"

void FileTransferClient::DownloadFilesReady(bool, bool)
{
}

void FileTransferClient::CheckFilesExistReady(QStringList)
{
}

void FileTransferClient::UploadFileReady(QStringList, QStringList)
{
}

void FileTransferClient::fileTransferFailed()
{
}

bool FileTransferClient::showsTransferProgress() const
{
    return false;
}

void FileTransferClient::setTransferProgress(const QString &)
{
}
