#pragma once

#include <QString>
#include <QStringList>

#include <functional>

struct WindowHost;
class QWidget;

// The one road of attached files between a window and the project's file store: the main
// window's transfer for the project's storage type (1: the project server's file connection, 2:
// the cloud storage; any other type moves nothing). The main window reports the end to the
// requester (DownloadFilesReady, UploadFilesReady). Tests put a transfer of their own in place.
class fileTransfer
{
public:
    enum Direction { Download, Upload };
    struct Call
    {
        Direction direction = Download;
        int storageType = 0;
        QWidget *requester = nullptr;
        QStringList items;
        bool thumbnails = false;
        bool forTemplate = false;
    };
    // True when the transfer was started.
    using Handler = std::function<bool(const Call &call)>;

    // Fetches files (or their thumbnails) into the project's folders.
    static bool download(const WindowHost &host, QWidget *requester, const QStringList &names, bool thumbnails,
                         bool forTemplate);
    // Sends a saved copy back to the store it came from.
    static bool upload(const WindowHost &host, QWidget *requester, const QString &path);

    // Replaces the main window's transfers; an empty handler brings them back. Returns the
    // handler installed before.
    static Handler setHandler(Handler handler);
};
