#pragma once

#include "classes/projectInfo.h"
#include "classes/zip/ArchiveSkip.h"
#include "classes/zip/ZipReader.h"

#include <QLockFile>
#include <QString>

class DataHost;
class DBImporter;

// The disk work of importing a project archive as a new project under the projects root. The
// archive is unpacked into the work folder "_import" of the root, files of earlier project
// generations get their current names (a structure of the oldest generation is converted), and
// the structure and the base are checked (unpack); the caller asks the user for the new
// project's name and then turns the work folder into the project (finish) or throws it away
// (cancel). A work folder left by an import that stopped is removed by the next one; it is never
// listed as a project, and it takes the project's name only when nothing is left to do in it.
// Nothing is written outside the projects root: hostile entries of an archive are left out
// (skipped), and the new name passes the project name rule.
class ArchiveImport
{
public:
    static const QString WorkFolder;

    ArchiveImport(DataHost *host, DBImporter *importer, const QString &projectsRoot);

    enum class Outcome {
        Done,
        WorkFolderError, // the work folder cannot be removed, made or renamed
        ImportError,     // the archive is missing, no zip, damaged, or its structure unreadable
        LaterVersion,     // no current structure in it, or one of a later version
        ConversionFailed, // a project of the oldest generation that cannot be converted
        NoBase,           // no project base in it, or its base was left out
        Cancelled         // stopped while unpacking: the work folder is gone
    };

    // What an unpacked archive describes: its structure version ("ver" as written, possibly
    // empty), its project description, and the name proposed when the description has none.
    struct Found
    {
        QString version;
        projectInfo info;
        QString suggestedName;
    };

    // progress is told the bytes unpacked and the bytes the archive holds; false stops.
    Outcome unpack(const QString &archivePath, Found *found,
                   const MyZip::ZipReader::Progress &progress = MyZip::ZipReader::Progress());
    // The work folder is brought to the current layout and then becomes the project destName: a
    // step that fails, or a stop at any point, leaves no project of that name.
    Outcome finish(const QString &destName);
    // Removes the work folder; true when it is gone.
    bool cancel();

    // Why the conversion of the oldest generation failed, translated (ConversionFailed).
    const QString &conversionError() const { return m_conversionError; }
    // The entries of the archive left out while unpacking, with their reasons.
    const MyZip::ArchiveSkips &skipped() const { return m_skipped; }

    // Whether a structure version read from an archive is later than the current one: compared
    // as a number, a text that is no number counting as 0.
    static bool isLaterVersion(const QString &version);

private:
    QString workPath() const;
    // Gives files of earlier generations at the top of the work folder their current names;
    // true when it held a structure of the oldest generation.
    bool renameEarlierGenerations() const;

    DataHost *m_host;
    DBImporter *m_importer;
    QString m_root;
    MyZip::ArchiveSkips m_skipped;
    QString m_conversionError;
    std::unique_ptr<QLockFile> m_lock;
};
