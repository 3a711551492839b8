#pragma once

#include <QString>
#include <QVector>

namespace MyZip {

// An entry that packing a folder into an archive, or unpacking one, left out, and why. The
// callers hand the list on: a log writes it, a window may show it.
struct ArchiveSkip
{
    enum Reason {
        UnsafeName,  // its name leads outside the folder (absolute, "..", through a link) or cannot be stored
        LinkOutside, // a link that leads outside the folder, or round in a circle
        NotAFile,    // neither a file, a folder nor a link: a device, a socket, a pipe
        Unreadable,  // the file cannot be read
        PlaceTaken,  // a link stands where the file would be written
    };

    QString name;
    Reason reason = UnsafeName;

    // The reason in words, for diagnostic lines.
    QString reasonText() const;
};

using ArchiveSkips = QVector<ArchiveSkip>;

} // namespace MyZip
