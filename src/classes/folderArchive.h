#pragma once

#include "zip/ArchiveSkip.h"
#include "zip/ZipReader.h"

#include <QHash>
#include <QString>
#include <QStringList>

class QIODevice;

// Packing a folder into a zip archive and unpacking one, as the project archive, the daily
// backup and the archive import do. Entry names are UTF-8 with "\" between folder names on
// every platform; unpacking maps "\" and "/" both to folders.

// Packs the folder into a new archive (an existing one is replaced). The folder's direct
// entries are taken sorted by name, without hidden ones and without those named in
// skipNames; below them everything is taken, hidden entries included, except Office lock
// files ("~$...") and "*.tmp". With withFolderName every entry lies under an entry named
// after the folder.
//
// A symbolic link is stored as a link when what it leads to lies inside the folder; a link
// to a file outside is stored as that file's content; a link to a folder outside, or to
// nothing outside, is left out. Left out too are names that would read back as other paths
// (holding "\") and entries that are neither files, folders nor links. Whatever is left out
// is put into *skipped with its name and reason.
//
// standIns maps direct entries to devices read in their place (opened here when they are not
// open yet): the entry keeps its name and mode, and the entry of the folder itself is never
// opened (the live base of a project is packed through SQLite's own handle so).
//
// False, with no archive left behind, when the archive cannot be written or a file cannot be
// read (that file is also in *skipped).
bool zipDir(const QString &folder, const QString &archive, bool withFolderName,
            const QStringList &skipNames = QStringList(), MyZip::ArchiveSkips *skipped = nullptr,
            const QHash<QString, QIODevice *> &standIns = QHash<QString, QIODevice *>());

// Unpacks the archive below the folder. Entries whose names or links would lead outside it
// are not written; they are put into *skipped with their names and reasons. False when the
// archive is missing, is no zip archive, is damaged or hostile (MyZip::ZipReader::extractAll),
// an entry cannot be written or progress says stop; what was unpacked is then removed.
bool unzipToDir(const QString &archive, const QString &folder, MyZip::ArchiveSkips *skipped = nullptr,
                const MyZip::ZipReader::Progress &progress = MyZip::ZipReader::Progress());
