#pragma once

#include <QString>

#include <functional>

// Files that take the place of others survive a power loss whole: the new file's data reaches
// the disk before it takes the old name, and the folder's entries right after, so that after a
// crash the name holds either the old file or the complete new one. A step that fails leaves
// the system's reason in errno.
class FileSync
{
public:
    // Flushes a file's data to the disk; false when it cannot be opened or flushed.
    static bool syncFile(const QString &path);
    // Flushes a folder's entries (new, renamed and removed names) to the disk.
    static bool syncFolder(const QString &path);
    // Puts the file or folder from in the place of to in one step: flushes from (a file's data,
    // or a folder's entries), renames, and flushes the folder of to. With noReplace an existing
    // to is kept and the rename fails. True when the rename was done.
    static bool replace(const QString &from, const QString &to, bool noReplace = false);
    // The same for a file whose data is flushed already (one that replace gave its name).
    static bool rename(const QString &from, const QString &to, bool noReplace = false);

    // Sees every flush and rename in order, as "sync <path>" and "rename <from> <to>"; a test
    // seam, empty to stop.
    static void setObserver(const std::function<void(const QString &)> &observer);
};
