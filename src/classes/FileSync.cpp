/*
 * Replaces files durably by ordering three steps: flush the source, rename it, flush the folder
 * that holds the new name. replace runs all three, while rename leaves out the first and relies on
 * the caller having done it. Both flushes go through syncPath, and each step is reported to the
 * observer before it is tried, so failed attempts are seen too.
 */
#include "FileSync.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::function<void(const QString &)> &observer()
{
    static std::function<void(const QString &)> seen;
    return seen;
}

void observe(const QString &line)
{
    if (observer())
        observer()(line);
}

bool syncPath(const QString &path, int flags)
{
    observe(QLatin1String("sync ") + path);
    const int descriptor = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (descriptor < 0) {
        // Saved at once and put back before returning, since writing the warning may itself change
        // errno.
        const int error = errno;
        qWarning().noquote() << "Cannot open" << path << "to flush it:" << std::strerror(error);
        errno = error;
        return false;
    }
    const bool flushed = ::fsync(descriptor) == 0;
    const int error = errno;
    if (!flushed)
        qWarning().noquote() << "Cannot flush" << path << std::strerror(error);
    ::close(descriptor);
    errno = error;
    return flushed;
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

bool FileSync::syncFile(const QString &path)
{
    return syncPath(path, O_RDONLY);
}

bool FileSync::syncFolder(const QString &path)
{
    // O_DIRECTORY makes the open fail when the path is not a folder.
    return syncPath(path, O_RDONLY | O_DIRECTORY);
}

bool FileSync::replace(const QString &from, const QString &to, bool noReplace)
{
    const bool folder = QFileInfo(from).isDir();
    // The && matters: if the flush fails nothing is renamed, and the old target stays.
    return (folder ? syncFolder(from) : syncFile(from)) && rename(from, to, noReplace);
}

bool FileSync::rename(const QString &from, const QString &to, bool noReplace)
{
    observe(QLatin1String("rename ") + from + QLatin1Char(' ') + to);
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // RENAME_NOREPLACE checks and renames in one kernel step, so no file can appear at the target
    // in between; std::rename would overwrite it.
    const int renamed = noReplace ? ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE)
                                  : std::rename(source.constData(), target.constData());
    if (renamed != 0) {
        const int error = errno;
        qWarning().noquote() << "Cannot rename" << from << "to" << to << std::strerror(error);
        errno = error;
        return false;
    }
    // The new file has its name now, whatever the flush says.
    syncFolder(folderOf(to));
    return true;
}

void FileSync::setObserver(const std::function<void(const QString &)> &seen)
{
    observer() = seen;
}
