/*
 * Serves the attached files of a record: builds the list entries with their icons, offers a
 * context menu, and opens files directly or after a download. Entries and opening both depend on
 * where the project's files live, which filesLocal() and fetched() work out from the storage type
 * and the base. Opening a file that has to be fetched takes two steps: open() or openWith() notes
 * the name and emits DownloadFiles, then openFetched() goes on from the noted name once the copy
 * is there. Only one name is kept, so a later request replaces an earlier one. Copies opened this
 * way are watched, and their changes leave through FileChanged.
 */
#include "attachedFiles.h"

#include "classes/Translator.h"
#include "classes/fileOpener.h"
#include "classes/makeWritable.h"
#include "classes/usefulFunctions.h"
#include "data/requestText.h"
#include "host/ProjectContext.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "modal/modalOpenWith.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QListWidget>
#include <QMenu>

// The watcher belongs to this object, the menu to the owner widget. Both menu actions work on the
// list that showMenu() noted last and take its first selected item.
attachedFiles::attachedFiles(const WindowHost &host, QWidget *owner, bool anyFileBase)
    : QObject(owner)
    , m_host(host)
    , m_anyFileBase(anyFileBase)
    , m_watcher(new QFileSystemWatcher(this))
    , m_menu(new QMenu(owner))
{
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &attachedFiles::watchedFileChanged);
    QAction *open = m_menu->addAction(trc(QStringLiteral("Open")));
    // The local action named open hides the method of that name, hence the explicit this-> in the
    // slot.
    connect(open, &QAction::triggered, this, [this] {
        if (m_menuList && !m_menuList->selectedItems().isEmpty())
            this->open(m_menuList->selectedItems().first()->text());
    });
    m_menu->setDefaultAction(open);
    QAction *with = m_menu->addAction(trc(QStringLiteral("Open with...")));
    connect(with, &QAction::triggered, this, [this] {
        if (m_menuList && !m_menuList->selectedItems().isEmpty())
            openWith(m_menuList->selectedItems().first()->text());
    });
}

bool attachedFiles::localBase() const
{
    return m_host.project->isLocalBase(m_anyFileBase);
}

QString attachedFiles::filesFolder() const
{
    return m_host.project->projectSubDir(m_host.project->projectName, true).filePath(QStringLiteral("_files"));
}

// Creates the folder on the way, with any missing parents, so callers can write a thumbnail there
// at once.
QString attachedFiles::thumbsFolder() const
{
    QDir project = m_host.project->projectSubDir(m_host.project->projectName, true);
    project.mkpath(QStringLiteral("_cache/_thumbs"));
    return project.filePath(QStringLiteral("_cache/_thumbs"));
}

// The suffix is what follows the last dot, compared in lower case: "Photo.JPG" is looked up as
// "jpg". A gif, or any name while usefulFunctions has no instance, counts as no picture and gets a
// file-type icon.
bool attachedFiles::isPicture(const QString &name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    return suffix != QLatin1String("gif") && usefulFunctions::instance
           && usefulFunctions::instance->imageFormats().contains(suffix);
}

bool attachedFiles::filesLocal() const
{
    return m_host.project->storage.type == 1 && localBase();
}

// Never true together with filesLocal(): storage type 1 falls to one or the other by its base,
// type 2 always comes here. For any other type both are false.
bool attachedFiles::fetched() const
{
    return (m_host.project->storage.type == 1 && !localBase()) || m_host.project->storage.type == 2;
}

QIcon attachedFiles::thumbnailIcon(const QString &name) const
{
    const QString thumb = QDir(thumbsFolder()).filePath(name);
    const QIcon icon = Req::isPlainName(name) && QFileInfo::exists(thumb) ? thumbIcon(thumb) : QIcon();
    return icon.isNull() ? QIcon(QStringLiteral(":/img/img/nofile.png")) : icon;
}

QIcon attachedFiles::thumbIcon(const QString &thumb)
{
    return usefulFunctions::pictureIcon(thumb, ThumbnailSide);
}

QIcon attachedFiles::plainIcon(const QString &name)
{
    const QIcon icon = usefulFunctions::instance
                           ? usefulFunctions::instance->fileTypeIcon(QFileInfo(name).suffix().toLower())
                           : QIcon();
    return icon.isNull() ? QIcon(QStringLiteral(":/img/img/unknown_file.png")) : icon;
}

// An empty name gives a blank item. The result is null for a picture whose storage is neither
// local nor fetched, so callers must check it. toFetch must be a real list when files are fetched,
// as names of missing thumbnails are appended to it.
QListWidgetItem *attachedFiles::entry(const QString &name, const QString &tooltip, const QString &missingIcon,
                                      QStringList *toFetch) const
{
    if (name.isEmpty())
        return new QListWidgetItem();
    // A value that is not one plain file name names nothing in the project's folders.
    if (!Req::isPlainName(name)) {
        auto item = new QListWidgetItem(QIcon(QStringLiteral(":/img/img/unknown_file.png")), name);
        item->setToolTip(tooltip);
        return item;
    }
    const QString thumb = QDir(thumbsFolder()).filePath(name);
    const QFileInfo thumbInfo(thumb);
    // An empty thumbnail would otherwise count as present for good. Once removed, it is made again
    // or fetched below. Those checks ask the disk anew, because thumbInfo may still hold its
    // earlier answer.
    if (thumbInfo.exists() && thumbInfo.size() == 0) {
        qDebug() << "remove 0 size thumb" << thumb;
        makeWritable(thumb);
        QFile::remove(thumb);
    }
    // Stays in place for a local picture with no source file, or whose thumbnail could not be made
    // or read.
    QIcon icon(QStringLiteral(":/img/img/nofile.png"));
    if (!isPicture(name)) {
        icon = plainIcon(name);
    } else if (filesLocal()) {
        const QString source = QDir(filesFolder()).filePath(name);
        bool tooLarge = false;
        // The thumbnail is made only once, on first need; a picture too large for that shows its
        // file-type icon instead.
        if (!QFileInfo::exists(thumb) && QFileInfo::exists(source))
            tooLarge = usefulFunctions::makeThumbnail(source, thumb, QFileInfo(name).suffix().toLatin1())
                       == usefulFunctions::Picture::TooLarge;
        const QIcon shown = tooLarge || !QFileInfo::exists(thumb) ? QIcon() : thumbIcon(thumb);
        if (tooLarge)
            icon = plainIcon(name);
        else if (!shown.isNull())
            icon = shown;
    } else if (fetched()) {
        if (QFileInfo::exists(thumb)) {
            const QIcon shown = thumbIcon(thumb);
            // A thumbnail that is there but unreadable falls back to the file-type icon and is not
            // requested again.
            icon = shown.isNull() ? plainIcon(name) : shown;
        } else {
            icon = QIcon(missingIcon);
            toFetch->append(name);
        }
    } else {
        return nullptr;
    }
    auto item = new QListWidgetItem(icon, name);
    item->setToolTip(tooltip);
    return item;
}

// Local files are opened in place rather than as copies, so they need no watching.
void attachedFiles::watch(const QString &path)
{
    if (filesLocal())
        return;
    qDebug() << "fileWatcher add path" << path;
    if (!m_watcher->files().contains(path))
        m_watcher->addPath(path);
}

void attachedFiles::watchedFileChanged(const QString &path)
{
    // A program that saves by writing a new file and renaming it over the old one leaves the
    // watcher without the file: it is watched again.
    if (QFileInfo::exists(path) && !m_watcher->files().contains(path))
        m_watcher->addPath(path);
    // Emitted even when the file is gone, so receivers can't count on it existing.
    emit FileChanged(path);
}

void attachedFiles::open(const QString &name)
{
    if (!Req::isPlainName(name))
        return;
    m_pendingName = name;
    m_openNormally = true;
    const QString path = QDir(filesFolder()).filePath(name);
    if (QFileInfo::exists(path)) {
        // Here the file is the original, not a copy, so it is opened without a download.
        if (m_host.project->storage.type == 1 && m_host.project->isLocalBase(true)) {
            openOrTell(path);
            return;
        }
        // A copy whose changes have not reached the store yet is kept: it is opened again and
        // sent once more when saved.
        if (m_unsent.contains(QFileInfo(path).absoluteFilePath())) {
            openOrTell(path);
            return;
        }
        // The older copy stays until a whole fresh one takes its place: a download that fails
        // leaves it as it was. Unwatched meanwhile, its replacement is no change of the user's.
        qDebug() << "fileWatcher removePath" << (m_watcher->removePath(path) ? "true" : "false");
        // openFetched() compares this time to tell a fresh copy from the old one: if the copy
        // noted at 10:00 still says 10:00, nothing new came. With no older copy the time is
        // invalid and the comparison is skipped.
        m_olderCopyTime = QFileInfo(path).lastModified();
    } else {
        m_olderCopyTime = QDateTime();
    }
    emit DownloadFiles({name}, false);
}

void attachedFiles::openOrTell(const QString &path)
{
    // Without a program for its kind the user learns where the file is, and may open its folder.
    if (!fileOpener::open(path))
        m_host.messages->showUnshownFile(path);
}

// Unlike open(), an existing copy is used as it is, with no fresh download.
void attachedFiles::openWith(const QString &name)
{
    if (!Req::isPlainName(name))
        return;
    m_pendingName = name;
    const QString path = QDir(filesFolder()).filePath(name);
    if (QFileInfo::exists(path)) {
        modalOpenWith::openFile(qobject_cast<QWidget *>(parent()), path);
        watch(path);
        return;
    }
    m_openNormally = false;
    // Clears a time left by an earlier open(), which belongs to another request.
    m_olderCopyTime = QDateTime();
    emit DownloadFiles({name}, false);
}

void attachedFiles::openFetched()
{
    if (!Req::isPlainName(m_pendingName))
        return;
    const QString path = QDir(filesFolder()).filePath(m_pendingName);
    if (!QFileInfo::exists(path)) {
        qDebug() << "!fileDir.exists(openFileName)" << m_pendingName;
        return;
    }
    // Only a fresh copy is opened: the older one was kept because none came.
    if (m_olderCopyTime.isValid() && QFileInfo(path).lastModified() == m_olderCopyTime) {
        qDebug() << "no fresh copy of" << m_pendingName << "came";
        return;
    }
    if (m_openNormally)
        openOrTell(path);
    else
        modalOpenWith::openFile(qobject_cast<QWidget *>(parent()), path);
    watch(path);
}

void attachedFiles::setUnsent(const QString &path, bool unsent)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Removed first in either case, so a path is held at most once. The absolute form matches the
    // lookup in open().
    m_unsent.removeAll(absolute);
    if (unsent)
        m_unsent << absolute;
}

void attachedFiles::showMenu(QListWidget *list, const QPoint &point)
{
    if (list)
        m_menuList = list;
    QListWidgetItem *item = list ? list->itemAt(point) : nullptr;
    if (!item)
        return;
    // With a local base there is nowhere to download from, so a file not in the folder gets no
    // menu. Elsewhere the menu appears even without a copy, since opening can fetch one.
    if (localBase() && (!Req::isPlainName(item->text()) || !QFileInfo::exists(QDir(filesFolder()).filePath(item->text()))))
        return;
    m_menu->exec(list->viewport()->mapToGlobal(point));
}
