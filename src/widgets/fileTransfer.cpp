#include "fileTransfer.h"

#include "mainWindow/MainWindow.h"

namespace {

fileTransfer::Handler &installed()
{
    static fileTransfer::Handler handler;
    return handler;
}

} // namespace

bool fileTransfer::download(MainWindow *mainWindow, QWidget *requester, const QStringList &names, bool thumbnails,
                            bool forTemplate)
{
    const int storage = mainWindow->storage.type;
    if (storage != 1 && storage != 2)
        return false;
    if (installed())
        return installed()({Download, storage, requester, names, thumbnails, forTemplate});
    if (storage == 1)
        mainWindow->DownloadFiles(requester, names, thumbnails, forTemplate);
    else
        mainWindow->YandexDownloadFiles(requester, names, thumbnails, forTemplate);
    return true;
}

bool fileTransfer::upload(MainWindow *mainWindow, QWidget *requester, const QString &path)
{
    const int storage = mainWindow->storage.type;
    if ((storage != 1 || mainWindow->isLocal()) && storage != 2)
        return false;
    if (installed())
        return installed()({Upload, storage, requester, {path}, false, false});
    if (storage == 1)
        mainWindow->UploadFiles(requester, {path});
    else
        mainWindow->yandexUploadFile(path);
    return true;
}

fileTransfer::Handler fileTransfer::setHandler(Handler handler)
{
    Handler before = installed();
    installed() = std::move(handler);
    return before;
}
