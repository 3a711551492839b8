#pragma once

#include <QString>
#include <QStringList>

// Packing a folder into a zip archive and unpacking one, as the project archive, the daily
// backup and the archive import do. Entry names are UTF-8 with "\" between folder names on
// every platform; unpacking maps "\" and "/" both to folders.

// Packs the folder into a new archive (an existing one is replaced). The folder's direct
// entries are taken sorted by name, without hidden ones and without those named in
// skipNames; below them everything is taken, hidden entries included, except Office lock
// files ("~$...") and "*.tmp". With withFolderName every entry lies under an entry named
// after the folder. Symbolic links are stored as links, never followed. False, with no
// archive left behind, when the archive cannot be written or a file cannot be read.
bool zipDir(const QString &folder, const QString &archive, bool withFolderName,
            const QStringList &skipNames = QStringList());

// Unpacks the archive below the folder. False when the archive is missing, is no zip
// archive, is damaged or an entry cannot be written; what was unpacked is then removed.
bool unzipToDir(const QString &archive, const QString &folder);
