#pragma once

#include "ArchiveSkip.h"

#include <QDateTime>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

namespace MyZip {

class ZipReaderPrivate;

// Reads a zip archive through its central directory. Entry data is inflated in pieces and
// checked against the CRC-32 and size the directory records, so a damaged entry is refused
// rather than returned cut short, and no entry can inflate beyond its declared size.
class ZipReader
{
public:
    enum Status {
        NoError = 0,
        FileReadError = 1,
        FileOpenError = 2,
        FilePermissionsError = 3,
        FileError = 4,
    };

    struct FileInfo
    {
        QString filePath;
        bool isDir = false;
        bool isFile = false;
        bool isSymLink = false;
        QFile::Permissions permissions;
        // False when the archive records no Unix kind for the entry (archives made on Windows,
        // Python's writestr): its kind then comes from the name and the DOS attributes, and it
        // is written with the user's default modes (permissions stays empty).
        bool recordsMode = true;
        uint crc32 = 0;
        qint64 size = 0;
        QDateTime lastModified;

        bool isValid() const { return isDir || isFile || isSymLink; }
    };

    // Opens the file in the given mode; the reader owns it.
    explicit ZipReader(const QString &fileName, QIODevice::OpenMode mode = QIODevice::ReadOnly);
    // Reads from a device that the caller keeps.
    explicit ZipReader(QIODevice *device);
    ~ZipReader();

    bool exists() const;
    int status() const;
    void close();

    // True when the central directory was found and read whole (an archive without entries
    // included); false for a file that is no zip archive or whose index is damaged.
    bool isIndexComplete() const;

    QVector<FileInfo> fileInfoList() const;
    int count() const;
    // An empty FileInfo outside the range.
    FileInfo entryInfoAt(int index) const;

    // The data of the first entry of exactly that name; empty when there is none, or when it
    // is damaged or too large to hold in memory.
    QByteArray fileData(const QString &fileName) const;
    // The data of the entry at index, of whatever name; empty as above, or outside the range.
    QByteArray fileData(int index) const;

    // Told the bytes written so far and the bytes the archive declares, while it is unpacked;
    // false stops the unpacking as a failure.
    using Progress = std::function<bool(qint64 written, qint64 total)>;

    // Writes the archive below the destination folder (made when missing): folders first,
    // then symbolic links, then files, each with the folders above it. Nothing is written
    // outside the destination: entries whose names lead out of it (absolute names, ".." parts,
    // paths through links) and links that lead out of it, in a circle, or out and back in by
    // the destination's own name are passed over and put into *skipped, as are entries that are
    // neither files, folders nor links. False, before anything is written, when the data of two
    // entries overlap or lie outside the archive's data, when an entry declares more than its
    // data can inflate to (so no archive unpacks to more than about a thousand times its own
    // size) or when the destination lacks the room the archive declares; false too at the
    // first entry that cannot be written whole, or when progress says stop. What this call
    // created is then removed again.
    bool extractAll(const QString &destinationDir, ArchiveSkips *skipped = nullptr,
                    const Progress &progress = Progress()) const;

private:
    std::unique_ptr<ZipReaderPrivate> d;

    Q_DISABLE_COPY(ZipReader)
};

} // namespace MyZip
