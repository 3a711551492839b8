/*
 * Chooses the transfer by the project's storage type, giving an installed handler precedence over
 * the main window's transfers. Both directions turn down other types before the handler is asked,
 * so a handler sees storage types 1 and 2 and no others.
 */
#include "fileTransfer.h"

#include "host/FileTransfers.h"
#include "host/ProjectContext.h"
#include "host/WindowHost.h"

namespace {

fileTransfer::Handler &installed()
{
    static fileTransfer::Handler handler;
    return handler;
}

} // namespace

bool fileTransfer::download(const WindowHost &host, QWidget *requester, const QStringList &names, bool thumbnails,
                            bool forTemplate)
{
    const int storage = host.project->storage.type;
    if (storage != 1 && storage != 2)
        return false;
    if (installed())
        return installed()({Download, storage, requester, names, thumbnails, forTemplate});
    if (storage == 1)
        host.files->DownloadFiles(requester, names, thumbnails, forTemplate);
    else
        host.files->YandexDownloadFiles(requester, names, thumbnails, forTemplate);
    return true;
}

bool fileTransfer::upload(const WindowHost &host, QWidget *requester, const QString &path)
{
    const int storage = host.project->storage.type;
    // Type 1 uploads only for a project that is not local, while type 2 uploads either way: a
    // local project of type 1 gets false here.
    if ((storage != 1 || host.project->isLocal()) && storage != 2)
        return false;
    if (installed())
        return installed()({Upload, storage, requester, {path}, false, false});
    if (storage == 1)
        host.files->UploadFiles(requester, {path});
    else
        host.files->yandexUploadFile(path);
    return true;
}

fileTransfer::Handler fileTransfer::setHandler(Handler handler)
{
    Handler before = installed();
    installed() = std::move(handler);
    return before;
}
