#pragma once

#include "host/WindowHost.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

class QFileSystemWatcher;
class QIcon;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPoint;
class QWidget;

// The attached files a pane shows in its file lists: where they and their thumbnails live in the
// project folder, the list entry of one stored file name, and opening a file ("Open", "Open
// with...") with the copy fetched through the owner's view when the files are not on this
// machine. An opened copy of a file kept elsewhere is watched; FileChanged tells the owner that
// the user saved it.
//
// A stored name is used as a path only when it is one plain path component; any other value
// names nothing in the project's folders.
class attachedFiles : public QObject
{
    Q_OBJECT
public:
    // anyFileBase: the files count as local in a shared project hosted elsewhere too (the card),
    // or only where this program serves the base (the child lists).
    attachedFiles(const WindowHost &host, QWidget *owner, bool anyFileBase);

    QFileSystemWatcher *watcher() const { return m_watcher; }
    QMenu *menu() const { return m_menu; }

    QString filesFolder() const;
    QString thumbsFolder() const;
    static bool isPicture(const QString &name);
    // The files themselves are in the project's "_files" folder.
    bool filesLocal() const;
    // Thumbnails and files come from the project server or the cloud storage.
    bool fetched() const;

    // The entry of one stored file name: the name, the tool tip, and a thumbnail (made here when
    // the files are local), a file-type icon or, for a picture whose thumbnail has still to be
    // fetched, missingIcon (the name is then added to toFetch). Null for a picture the storage
    // serves no thumbnail for; an empty entry for an empty name.
    QListWidgetItem *entry(const QString &name, const QString &tooltip, const QString &missingIcon,
                           QStringList *toFetch) const;
    // The thumbnail of a picture, or the "no file" picture while there is none.
    QIcon thumbnailIcon(const QString &name) const;

    // Double click and "Open": a local file opens at once; a copy of a file kept elsewhere is
    // fetched anew, the older copy kept until the fresh one has come whole.
    void open(const QString &name);
    // "Open with...": an existing copy is offered to the application chooser, else fetched first.
    void openWith(const QString &name);
    // The fetch asked for by open or openWith has ended.
    void openFetched();
    // An upload of a saved copy failed (true) or went through (false): a copy whose changes have
    // not reached the store is kept and opened as it is, never dropped for a fresh one.
    void setUnsent(const QString &path, bool unsent);
    // Shows the file menu for the entry under the point: for local files only when the file is
    // there.
    void showMenu(QListWidget *list, const QPoint &point);

signals:
    void DownloadFiles(QStringList names, bool thumbnails);
    void FileChanged(QString path);

private:
    // Thumbnails are read at their size, whatever the file holds.
    static const int ThumbnailSide = 94;
    static QIcon thumbIcon(const QString &thumb);
    // The icon of the file's type, for a file that is no picture or a picture too large to show.
    static QIcon plainIcon(const QString &name);
    void watch(const QString &path);
    // Hands the file to the desktop; where nothing can show it, says where it is.
    void openOrTell(const QString &path);
    void watchedFileChanged(const QString &path);
    bool localBase() const;

    WindowHost m_host;
    bool m_anyFileBase;
    QFileSystemWatcher *m_watcher;
    QMenu *m_menu;
    QString m_pendingName;
    // The time of the older copy that a fetch asked for by open is to replace; none without one.
    QDateTime m_olderCopyTime;
    bool m_openNormally = true;
    QStringList m_unsent;
    // The file list the menu was last shown for; null before.
    QListWidget *m_menuList = nullptr;
};
