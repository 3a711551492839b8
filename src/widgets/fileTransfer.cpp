#include "fileTransfer.h"

#include "mainWindow/MainWindow.h"

#include <QDebug>
#include <QMetaObject>

namespace {

fileTransfer::Handler &installed()
{
    static fileTransfer::Handler handler;
    return handler;
}

bool invoke(MainWindow *mainWindow, const char *name, QGenericArgument a1, QGenericArgument a2 = QGenericArgument(),
            QGenericArgument a3 = QGenericArgument(), QGenericArgument a4 = QGenericArgument())
{
    if (QMetaObject::invokeMethod(mainWindow, name, Qt::DirectConnection, a1, a2, a3, a4))
        return true;
    qWarning() << "fileTransfer: the main window has no file transfer" << name;
    return false;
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
    return invoke(mainWindow, storage == 1 ? "DownloadFiles" : "YandexDownloadFiles", Q_ARG(QWidget *, requester),
                  Q_ARG(QStringList, names), Q_ARG(bool, thumbnails), Q_ARG(bool, forTemplate));
}

bool fileTransfer::upload(MainWindow *mainWindow, QWidget *requester, const QString &path)
{
    const int storage = mainWindow->storage.type;
    if ((storage != 1 || mainWindow->isLocal()) && storage != 2)
        return false;
    if (installed())
        return installed()({Upload, storage, requester, {path}, false, false});
    if (storage == 1)
        return invoke(mainWindow, "UploadFiles", Q_ARG(QWidget *, requester), Q_ARG(QStringList, QStringList{path}));
    return invoke(mainWindow, "yandexUploadFile", Q_ARG(QString, path));
}

fileTransfer::Handler fileTransfer::setHandler(Handler handler)
{
    Handler before = installed();
    installed() = std::move(handler);
    return before;
}
