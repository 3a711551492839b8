#pragma once

#include "classes/projectInfo.h"
#include "classes/zip/ArchiveSkip.h"

#include <QString>
#include <QStringList>

class DataHost;
class QSqlDatabase;

// The archive of a whole project folder, as the daily backup and the project archive export
// make it: the folder's content without what belongs to the machine it lies on ("_cache",
// "_files", the log and the base's journal, write-ahead log and its index), entries named
// relative to the folder. Of the project ini only the project's own settings travel
// (ProjectStore::copyTravellingSettings), in an ini of the same name.
//
// The base is never opened as a file of its own: a program holds its base locked through
// SQLite, and closing any other handle on the file would drop that lock. While a read
// transaction holds the base, its file is read through SQLite's own handle instead and packed
// under the base's own name and mode; a base whose file alone is not its state (a write-ahead
// log beside it) is packed from a consistent copy made through SQLite's online backup.
class ProjectArchive
{
public:
    // The direct entries of a project folder that no archive of it takes as they are (the
    // project ini goes in only as the ini of the project's own settings).
    static QStringList leftOutNames();

    // The attached files that an archive of the project leaves out: the files below its "_files"
    // folder, hidden ones included and links not followed, and their bytes together.
    struct AttachedFiles
    {
        int files = 0;
        qint64 bytes = 0;
    };
    static AttachedFiles attachedFiles(const QString &projectFolder);

    // Packs the project folder into the archive. The archive is written under its name with
    // ".part" added and takes its own name only when complete, so a file of that name survives
    // a failure; an archive inside the project folder is refused. The copies it may need go into
    // a folder beside the archive that is locked while it is made; such folders that archives
    // stopped midway left there (their lock held by nobody) are removed first.
    //
    // openBase is the connection that holds the project's base open (the open project's "db",
    // which keeps its lock), or null when the project is not open: the base is then read on a
    // read-only connection of this call. Writers of other connections wait while the base is
    // packed. A copy, when one is needed, is made in a private temporary folder beside the
    // archive (outside the project folder) and removed afterwards.
    //
    // False, with the reason in *error and no archive left behind, when the base cannot be
    // read (no SQLite base, damaged, held by another program, a connection on another file or
    // inside a transaction)
    // or the archive cannot be written, or a file of the project cannot be read. Entries left
    // out are appended to *skipped.
    //
    // structureText, when given, is packed as the structure container in place of the
    // project's own, which is never touched: the container is written into that temporary folder.
    static bool pack(QSqlDatabase *openBase, const QString &projectFolder, const QString &archive,
                     MyZip::ArchiveSkips *skipped = nullptr, QString *error = nullptr,
                     const QString &structureText = QString());

    // Whether the project's structure is of the current version: its root's "ver" is "4.5".
    static bool isCurrentVersion(DataHost *host, const QString &project);
    // Exports the project into info's archive path with info as its description ("pname",
    // "pauth", "psite", "pemail", "pcode", "ppass", "prem" of the structure's root). Only the
    // root's start tag of the packed structure differs from the project's; the project's own
    // files stay as they are. False, with the reason in *error, as pack.
    static bool exportProject(DataHost *host, QSqlDatabase *openBase, const QString &project, const projectInfo &info,
                              QString *error = nullptr);
};
