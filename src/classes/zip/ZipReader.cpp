/*
 * Reads a zip archive from a file or any QIODevice and unpacks it into a folder. The central
 * directory is read once, on the first question about the contents, into a list of headers whose
 * order gives the entry indexes used throughout. An entry's bytes then flow from the device
 * through readEntry(), which checks length and CRC-32, into a sink: a byte array for fileData(), a
 * file for extractAll(). The device's position is shared, so readEntry() seeks before it reads.
 * extractAll() goes through the entries in three passes, folders, links, then files, and undoes
 * what it made when it fails.
 */
#include "ZipReader.h"

#include "archivePaths.h"
#include "zipFormat.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTextCodec>

#include <zlib.h>

#include <algorithm>
#include <functional>

namespace MyZip {

namespace {

const int kChunkSize = 256 * 1024;
// The largest entry fileData() holds in memory; extractAll() streams entries of any size.
const qint64 kMaxInMemoryEntry = qint64(1) << 30;
// The comment's length is a 16-bit field, so the end record begins at most 22 + 65535 = 65557
// bytes before the end of the archive.
const int kMaxCommentLength = 0xffff;
// What deflated data can inflate to at most: a match of 258 bytes costs at least two bits, and a
// stream has a little overhead besides.
const qint64 kMaxDeflateRatio = 1032;
const qint64 kDeflateSlack = 1024;

using Sink = std::function<bool(const char *, int)>;

// Cuts the name at its first NUL, so "a.txt" followed by NUL and more gives "a.txt". The listing
// and the lookup by name both come through here, so a name taken from fileInfoList() compares
// equal in fileData().
QString decodeName(const QByteArray &name)
{
    const int zero = name.indexOf('\0');
    return QTextCodec::codecForLocale()->toUnicode(zero < 0 ? name : name.left(zero));
}

// A path that begins at a root of its own: a separator or a drive letter.
bool isRooted(const QString &path)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    return path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')) || drive.match(path).hasMatch();
}

// An entry name that stays below the folder it is written into: not rooted, no ".." between
// its separators.
bool staysInside(const QString &path)
{
    // A backslash separates too, because localPath() turns it into a slash: "..\x" is refused like
    // "../x". Parts are compared whole, so "a..b" passes.
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    return !isRooted(path) && !path.split(separators).contains(QLatin1String(".."));
}

QString localPath(const QString &destination, const QString &entryName)
{
    return destination + QLatin1Char('/') + QString(entryName).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

// The index and the device behind a ZipReader. The public methods are const and reach this through
// a pointer, which is how they can still build the index on demand.
class ZipReaderPrivate
{
public:
    ZipReaderPrivate(QIODevice *device, bool ownDevice)
        : device(device)
        , ownDevice(ownDevice)
    {
    }

    void scanFiles();
    bool dataLaidOutSoundly();
    void fillFileInfo(int index, ZipReader::FileInfo &info) const;
    bool readEntry(const CentralFileHeader &header, const Sink &sink);
    // Reads on from where the device stands; readEntry() must have placed it at the start of the
    // entry's data. The same holds for inflateBytes().
    bool readBytes(qint64 count, const Sink &sink);
    bool inflateBytes(qint64 count, quint32 limit, const Sink &sink);

    QIODevice *device;
    // Whether the reader deletes the device; a device handed in by the caller stays the caller's
    // and must outlive the reader.
    bool ownDevice;
    bool dirtyFileTree = true;
    // True only when as many headers were read as the end record announces; a list cut short keeps
    // the entries read so far and leaves this false.
    bool indexComplete = false;
    QVector<CentralFileHeader> fileHeaders;
    QByteArray comment;
    quint32 startOfDirectory = 0;
    int status = ZipReader::NoError;
};

void ZipReaderPrivate::scanFiles()
{
    if (!dirtyFileTree)
        return;
    if (!device->isOpen() && !device->open(QIODevice::ReadOnly)) {
        status = ZipReader::FileOpenError;
        return;
    }
    if (!(device->openMode() & QIODevice::ReadOnly)) {
        status = ZipReader::FileReadError;
        return;
    }
    // Cleared before parsing, so a damaged archive is parsed and warned about once and keeps its
    // empty or partial index. The two failures above leave it set, and the next call tries again.
    dirtyFileTree = false;

    uchar start[kEndOfDirectorySize];
    const qint64 startSize = device->seek(0) ? device->read(reinterpret_cast<char *>(start), kEndOfDirectorySize) : -1;
    if (startSize < 4 || readUInt(start) != kLocalHeaderSignature) {
        qWarning() << "QZip: not a zip file!";
        // An archive without entries is its end record alone.
        indexComplete = startSize == kEndOfDirectorySize && device->size() == kEndOfDirectorySize
                        && readUInt(start) == kEndOfDirectorySignature && readUShort(start + 10) == 0;
        return;
    }

    // The end record sits 22 bytes before the end, or further back by its comment.
    const qint64 size = device->size();
    const qint64 tailSize = qMin<qint64>(size, kEndOfDirectorySize + kMaxCommentLength);
    if (!device->seek(size - tailSize)) {
        qWarning() << "QZip: EndOfDirectory not found";
        return;
    }
    const QByteArray tail = device->read(tailSize);
    const uchar *t = reinterpret_cast<const uchar *>(tail.constData());
    int behind = -1;
    // Searches backwards from the last place the record fits; i is the number of bytes behind it,
    // 0 for an archive without a comment. The record nearest the end wins, and the loop stops
    // before it would read ahead of the buffer.
    for (int i = 0; i <= kMaxCommentLength && tail.size() - kEndOfDirectorySize - i >= 0; ++i) {
        if (readUInt(t + tail.size() - kEndOfDirectorySize - i) == kEndOfDirectorySignature) {
            behind = i;
            break;
        }
    }
    if (behind < 0) {
        qWarning() << "QZip: EndOfDirectory not found";
        return;
    }
    const uchar *end = t + tail.size() - kEndOfDirectorySize - behind;
    // Offsets in the end record: 10 the number of entries, 16 where the central directory starts,
    // 20 the comment's length.
    const int entries = readUShort(end + 10);
    startOfDirectory = readUInt(end + 16);
    const int commentLength = readUShort(end + 20);
    if (commentLength != behind)
        qWarning() << "QZip: failed to parse zip file.";
    // When the recorded length and the bytes really there differ, the shorter counts, so the copy
    // stays within the buffer.
    comment = QByteArray(reinterpret_cast<const char *>(end + kEndOfDirectorySize), qMin(commentLength, behind));

    if (!device->seek(startOfDirectory)) {
        qWarning() << "QZip: Failed to read complete header, index may be incomplete";
        return;
    }
    for (int i = 0; i < entries; ++i) {
        CentralFileHeader header;
        if (device->read(reinterpret_cast<char *>(header.fixed), kCentralHeaderSize) != kCentralHeaderSize) {
            qWarning() << "QZip: Failed to read complete header, index may be incomplete";
            break;
        }
        if (readUInt(header.fixed) != kCentralHeaderSignature) {
            qWarning() << "QZip: invalid header signature, index may be incomplete";
            break;
        }
        // Name, extra field and comment follow the fixed part in this order and have variable
        // lengths. All three must be read, even if unused, for the device to stand at the next
        // header.
        header.fileName = device->read(header.fileNameLength());
        if (header.fileName.size() != header.fileNameLength()) {
            qWarning() << "QZip: Failed to read filename from zip index, index may be incomplete";
            break;
        }
        header.extraField = device->read(header.extraFieldLength());
        if (header.extraField.size() != header.extraFieldLength()) {
            qWarning() << "QZip: Failed to read extra field in zip file, skipping file, index may be incomplete";
            break;
        }
        header.comment = device->read(header.commentLength());
        if (header.comment.size() != header.commentLength()) {
            qWarning() << "QZip: Failed to read read file comment, index may be incomplete";
            break;
        }
        fileHeaders.append(header);
    }
    indexComplete = fileHeaders.size() == entries;
}

// Whether the data of the entries lie one after another before the central directory, none over
// another, and each declares no more than its data can give. A directory that points several
// entries at the same data, or declares sizes beyond what the data hold, would unpack an archive
// to many times its own size.
bool ZipReaderPrivate::dataLaidOutSoundly()
{
    // The bytes of one entry from its local header to behind its data; end is the first byte that
    // no longer belongs to it.
    struct Span
    {
        qint64 begin;
        qint64 end;
    };
    QVector<Span> spans;
    spans.reserve(fileHeaders.size());
    const qint64 directory = qMin<qint64>(startOfDirectory, device->size());
    for (const CentralFileHeader &header : qAsConst(fileHeaders)) {
        const QString name = decodeName(header.fileName);
        uchar local[kLocalHeaderSize];
        const qint64 begin = header.localHeaderOffset();
        if (!device->seek(begin) || device->read(reinterpret_cast<char *>(local), kLocalHeaderSize) != kLocalHeaderSize
            || readUInt(local) != kLocalHeaderSignature) {
            qWarning() << "QZip: invalid local header of" << name;
            return false;
        }
        // The name and extra field lengths come from the local header, as in readEntry(), since
        // they may differ from those in the central directory. A header at 0 with a 5-byte name,
        // no extra field and 100 bytes of data ends at 30 + 5 + 100 = 135.
        const qint64 end = begin + kLocalHeaderSize + readUShort(local + 26) + readUShort(local + 28)
                           + qint64(header.compressedSize());
        if (end > directory) {
            qWarning() << "QZip: the data of" << name << "lie outside the archive's data";
            return false;
        }
        const quint16 method = readUShort(local + 8);
        const qint64 size = header.uncompressedSize();
        const qint64 compressed = header.compressedSize();
        // Stored data cannot declare more than they hold; 10 deflated bytes may declare up to 10 *
        // 1032 + 1024 = 11344. Other methods pass here and are refused by readEntry().
        if ((method == kMethodStored && size > compressed)
            || (method == kMethodDeflated && size > compressed * kMaxDeflateRatio + kDeflateSlack)) {
            qWarning() << "QZip:" << name << "declares" << size << "bytes, more than its" << compressed
                       << "bytes of data give";
            return false;
        }
        spans.append({begin, end});
    }
    // The directory may list entries in another order than their data lie. Once sorted by
    // beginning, comparing neighbours is enough to find an overlap; an entry may begin exactly
    // where the one before ends.
    std::sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) { return a.begin < b.begin; });
    for (int i = 1; i < spans.size(); ++i) {
        if (spans.at(i).begin < spans.at(i - 1).end) {
            qWarning() << "QZip: the data of two entries overlap at" << spans.at(i).begin;
            return false;
        }
    }
    return true;
}

void ZipReaderPrivate::fillFileInfo(int index, ZipReader::FileInfo &info) const
{
    const CentralFileHeader &header = fileHeaders.at(index);
    const quint32 mode = header.mode();
    const quint32 kind = mode & kModeKindMask;
    info.filePath = decodeName(header.fileName);
    // Without a kind in the mode, the entry is a folder by a trailing separator or the DOS
    // attribute and otherwise a file. It is then never taken for a link, and no permissions are
    // set here.
    info.recordsMode = kind != 0;
    if (info.recordsMode) {
        info.isDir = kind == kModeDirectory;
        info.isFile = kind == kModeFile;
        info.isSymLink = kind == kModeSymLink || kind == kModeOtherSymLink;
        info.permissions = modeToPermissions(mode);
    } else {
        info.isDir = info.filePath.endsWith(QLatin1Char('/')) || info.filePath.endsWith(QLatin1Char('\\'))
                     || (header.externalAttributes() & kDosDirectory);
        info.isFile = !info.isDir;
    }
    info.crc32 = header.crc32();
    info.size = header.uncompressedSize();
    info.lastModified = fromDosTime(header.dosTime(), header.dosDate());
}

// Hands on exactly count bytes in pieces of at most kChunkSize. A device may return fewer than
// asked, so what came is subtracted, not what was wanted. A count of 0 succeeds without calling
// the sink.
bool ZipReaderPrivate::readBytes(qint64 count, const Sink &sink)
{
    QByteArray chunk(int(qMin<qint64>(count, kChunkSize)), Qt::Uninitialized);
    while (count > 0) {
        const qint64 n = device->read(chunk.data(), qMin<qint64>(count, chunk.size()));
        if (n <= 0) {
            qWarning() << "QZip: the archive ends before the entry's data";
            return false;
        }
        if (!sink(chunk.constData(), int(n)))
            return false;
        count -= n;
    }
    return true;
}

bool ZipReaderPrivate::inflateBytes(qint64 count, quint32 limit, const Sink &sink)
{
    z_stream stream = {};
    // Negative window bits select raw deflate data, the form zip entries have, without the zlib
    // header and checksum.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        qWarning() << "QZip: Z_MEM_ERROR: Not enough memory";
        return false;
    }
    QByteArray in(kChunkSize, Qt::Uninitialized);
    QByteArray out(kChunkSize, Qt::Uninitialized);
    qint64 produced = 0;
    int result = Z_OK;
    bool ok = true;
    while (ok && result != Z_STREAM_END) {
        if (stream.avail_in == 0) {
            const qint64 n = count > 0 ? device->read(in.data(), qMin<qint64>(count, in.size())) : 0;
            if (n <= 0)
                break; // the stream ended before its end mark
            count -= n;
            stream.next_in = reinterpret_cast<Bytef *>(in.data());
            stream.avail_in = uInt(n);
        }
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = uInt(out.size());
        result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_MEM_ERROR) {
            qWarning() << "QZip: Z_MEM_ERROR: Not enough memory";
            ok = false;
            break;
        }
        // Z_BUF_ERROR only says that no progress was possible in this round. Any other result
        // leaves the loop with ok still true, and the check behind it reports the missing
        // Z_STREAM_END.
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            break;
        const int n = out.size() - int(stream.avail_out);
        produced += n;
        // Tested before the sink is called, so nothing beyond the declared size is handed on. With
        // a limit of 300000, a first full buffer of 262144 bytes passes; a second one makes 524288
        // and ends the entry.
        if (produced > limit) {
            qWarning() << "QZip: entry inflates beyond its declared size";
            ok = false;
            break;
        }
        if (n > 0)
            ok = sink(out.constData(), n);
    }
    // The failures in the loop break instead of returning, so that zlib's memory is released here.
    inflateEnd(&stream);
    if (ok && result != Z_STREAM_END) {
        qWarning() << "QZip: Z_DATA_ERROR: Input data is corrupted";
        return false;
    }
    return ok;
}

// Streams one entry into the sink. The length and CRC-32 are known only at the end, when the sink
// already has the bytes, so a caller must discard them when this returns false: fileData() returns
// an empty array, extractAll() removes the file.
bool ZipReaderPrivate::readEntry(const CentralFileHeader &header, const Sink &sink)
{
    uchar local[kLocalHeaderSize];
    if (!device->seek(header.localHeaderOffset())
        || device->read(reinterpret_cast<char *>(local), kLocalHeaderSize) != kLocalHeaderSize
        || readUInt(local) != kLocalHeaderSignature
        || !device->seek(header.localHeaderOffset() + kLocalHeaderSize + readUShort(local + 26)
                         + readUShort(local + 28))) {
        qWarning() << "QZip: invalid local header of" << decodeName(header.fileName);
        return false;
    }

    const quint32 expected = header.uncompressedSize();
    uLong crc = crc32(0, nullptr, 0);
    qint64 produced = 0;
    const Sink checked = [&](const char *data, int n) {
        crc = crc32(crc, reinterpret_cast<const Bytef *>(data), uInt(n));
        produced += n;
        return sink(data, n);
    };

    const quint16 method = readUShort(local + 8);
    bool ok = false;
    // Stored data longer than the declared size are read only up to it; shorter data fail the
    // comparison of produced and expected below.
    if (method == kMethodStored)
        ok = readBytes(qMin<qint64>(header.compressedSize(), expected), checked);
    else if (method == kMethodDeflated)
        ok = inflateBytes(header.compressedSize(), expected, checked);
    else
        qWarning() << "QZip: Unknown compression method";
    if (!ok)
        return false;
    // zlib keeps the checksum in an uLong, which may have 64 bits; the cast brings it to the width
    // of the header's field.
    if (produced != expected || quint32(crc) != header.crc32()) {
        qWarning() << "QZip: CRC-32 or size mismatch, the entry is damaged:" << decodeName(header.fileName);
        return false;
    }
    return true;
}

ZipReader::ZipReader(const QString &fileName, QIODevice::OpenMode mode)
{
    auto *file = new QFile(fileName);
    // Only a regular file is opened: opening a pipe would wait for a writer for ever.
    const QFileInfo info(fileName);
    const bool special = info.exists() && !info.isFile();
    if (special)
        qWarning().noquote() << "ZipReader: not a regular file:" << fileName;
    else
        file->open(mode);
    d.reset(new ZipReaderPrivate(file, true));
    d->status = special ? FileOpenError : statusFromFileError(file->error());
}

ZipReader::ZipReader(QIODevice *device)
    : d(new ZipReaderPrivate(device, false))
{
}

ZipReader::~ZipReader()
{
    // Closes the caller's device as well; only one made by the reader is deleted.
    close();
    if (d->ownDevice)
        delete d->device;
}

bool ZipReader::exists() const
{
    // A device that is no QFile, such as a QBuffer, counts as existing.
    auto *file = qobject_cast<QFile *>(d->device);
    return !file || file->exists();
}

int ZipReader::status() const
{
    return d->status;
}

void ZipReader::close()
{
    d->device->close();
}

bool ZipReader::isIndexComplete() const
{
    d->scanFiles();
    return d->indexComplete;
}

QVector<ZipReader::FileInfo> ZipReader::fileInfoList() const
{
    d->scanFiles();
    // Same length and order as fileHeaders: extractAll() uses an index into this list for
    // fileData() and the headers too.
    QVector<FileInfo> list(d->fileHeaders.size());
    for (int i = 0; i < list.size(); ++i)
        d->fillFileInfo(i, list[i]);
    return list;
}

int ZipReader::count() const
{
    d->scanFiles();
    return d->fileHeaders.size();
}

ZipReader::FileInfo ZipReader::entryInfoAt(int index) const
{
    d->scanFiles();
    FileInfo info;
    if (index >= 0 && index < d->fileHeaders.size())
        d->fillFileInfo(index, info);
    return info;
}

// The name must match exactly, case included. Where several entries share a name, the first in the
// directory is returned.
QByteArray ZipReader::fileData(const QString &fileName) const
{
    d->scanFiles();
    for (int i = 0; i < d->fileHeaders.size(); ++i) {
        if (decodeName(d->fileHeaders.at(i).fileName) == fileName)
            return fileData(i);
    }
    return QByteArray();
}

// An empty array stands for a wrong index, an entry that is too large or damaged, and also for an
// entry of no bytes; the result alone does not tell them apart.
QByteArray ZipReader::fileData(int index) const
{
    d->scanFiles();
    if (index < 0 || index >= d->fileHeaders.size())
        return QByteArray();
    const CentralFileHeader &header = d->fileHeaders.at(index);
    if (header.uncompressedSize() > kMaxInMemoryEntry) {
        qWarning() << "QZip: entry too large to read into memory:" << decodeName(header.fileName);
        return QByteArray();
    }
    QByteArray data;
    // The limit above makes the cast to int fit: 1 GiB is 1073741824, below the largest int,
    // 2147483647.
    data.reserve(int(header.uncompressedSize()));
    const bool ok = d->readEntry(header, [&](const char *bytes, int n) {
        data.append(bytes, n);
        return true;
    });
    return ok ? data : QByteArray();
}

// A passed-over entry is reported through skipped and does not make the call fail. A damaged
// entry, a write error or a progress callback returning false does, and fail() then clears away
// what was recorded as made.
bool ZipReader::extractAll(const QString &destinationDir, ArchiveSkips *skipped, const Progress &progress) const
{
    const QVector<FileInfo> entries = fileInfoList();
    const QString root = QDir::cleanPath(QFileInfo(destinationDir).absoluteFilePath());
    // Folders, links and files this call made, removed again when it fails. Each is kept by
    // where it lies, links resolved: a path through a link made here no longer leads there once
    // that link is gone.
    QStringList createdFolders;
    QStringList createdFiles;
    const auto madeAt = [](const QString &path) -> QString {
        const QFileInfo at(path);
        return resolvedPath(at.absolutePath()) + QLatin1Char('/') + at.fileName();
    };
    const auto makePath = [&](const QString &path) {
        // Climbs to the nearest existing folder or link, noting the missing names from the top
        // down. With "/x" present, "/x/a/b" gives "a" and "b", recorded after mkpath() as "/x/a"
        // and "/x/a/b".
        QStringList missing;
        QFileInfo at(QDir::cleanPath(path));
        for (; !at.exists() && !at.isSymLink(); at = QFileInfo(at.absolutePath()))
            missing.prepend(at.fileName());
        if (!QDir().mkpath(path))
            return false;
        QString made = resolvedPath(at.absoluteFilePath());
        for (const QString &name : qAsConst(missing)) {
            made += QLatin1Char('/') + name;
            createdFolders += made;
        }
        return true;
    };
    // Files and links go before folders, and folders in reverse order, inner before outer, because
    // rmdir() removes only an empty folder. One that has received something else meanwhile
    // therefore stays.
    const auto fail = [&]() {
        for (const QString &file : qAsConst(createdFiles))
            QFile::remove(file);
        for (int i = createdFolders.size() - 1; i >= 0; --i)
            QDir().rmdir(createdFolders.at(i));
        return false;
    };
    const auto skip = [&](const QString &name, ArchiveSkip::Reason reason) {
        const ArchiveSkip passed{name, reason};
        qWarning().noquote() << "QZip: passed over" << passed.name << "-" << passed.reasonText();
        if (skipped)
            skipped->append(passed);
    };

    // The destination must exist before its links can be resolved and the room on its disk asked
    // for.
    if (!makePath(root))
        return fail();
    const QString physicalRoot = resolvedPath(root);
    // Every entry of the archive must fit, and come from data of its own, or nothing is written.
    qint64 declared = 0;
    for (const FileInfo &info : entries) {
        if (info.isFile)
            declared += info.size;
    }
    const qint64 room = QStorageInfo(root).bytesAvailable();
    // bytesAvailable() gives -1 when the disk is not known; the comparison is then left out.
    if (room >= 0 && declared > room) {
        qWarning() << "QZip: the archive declares" << declared << "bytes, the destination has room for" << room;
        return fail();
    }
    if (!d->dataLaidOutSoundly())
        return fail();

    // The path of an entry below the destination, when it and the folder it goes into stay
    // inside the destination, links resolved (a folder's own path included). A folder entry of
    // the destination itself ("./") has nothing to make.
    const auto placeFor = [&](const FileInfo &info, QString *path) {
        *path = localPath(root, info.filePath);
        const bool isRoot = QDir::cleanPath(*path) == root;
        if (isRoot && info.isDir)
            return false;
        // For a file or link it is the folder that must lie inside, not the path itself, whose
        // last part may be a link standing there already; the later passes deal with that.
        const QString within = info.isDir ? *path : QFileInfo(*path).absolutePath();
        if (staysInside(info.filePath) && !isRoot && liesWithin(within, physicalRoot))
            return true;
        skip(info.filePath, ArchiveSkip::UnsafeName);
        return false;
    };

    QString path;
    for (const FileInfo &info : entries) {
        // Reported in this first pass only, so that the passes for links and files do not list the
        // entry again.
        if (!info.isValid())
            skip(info.filePath, ArchiveSkip::NotAFile);
        if (!info.isDir || !placeFor(info, &path))
            continue;
        if (!makePath(path))
            return fail();
        // Whatever mode an archive recorded (one made on Windows may have no execute bits),
        // its owner must be able to enter and fill a folder that is unpacked.
        const QFile::Permissions usable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                          | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
        // A recorded mode of 0555 becomes 0755 on disk. Without a recorded mode the folder keeps
        // what mkpath() gave it.
        if (info.recordsMode && !QFile::setPermissions(path, info.permissions | usable))
            return fail();
    }

    // Each link made: its entry, its path and the path it leads to as the archive wrote it.
    struct MadeLink
    {
        QString name;
        QString path;
        QString target;
    };
    QVector<MadeLink> links;
    // A link target may climb with "..", as long as every step, links resolved, stays inside.
    const auto leadsInside = [&](const QString &link, const QString &target) {
        return !isRooted(target) && leadsWithin(QFileInfo(link).absolutePath(), target, physicalRoot);
    };
    for (int i = 0; i < entries.size(); ++i) {
        const FileInfo &info = entries.at(i);
        if (!info.isSymLink || !placeFor(info, &path))
            continue;
        // A link entry's data are the path it leads to. A damaged entry also comes back empty, so
        // it ends the whole call just below.
        const QString target = QTextCodec::codecForLocale()->toUnicode(fileData(i));
        qDebug() << "fi.isSymLink, destination: " << target;
        if (target.isEmpty())
            return fail();
        const QString native = QString(target).replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!leadsInside(path, native)) {
            skip(info.filePath, ArchiveSkip::LinkOutside);
            continue;
        }
        const QFileInfo link(path);
        // An archive need not have an entry for the folder its link lies in.
        if (!makePath(link.absolutePath()))
            return fail();
        if (link.isSymLink())
            QFile::remove(path);
        // A link already standing there was removed above, but an ordinary file is not: link()
        // does not overwrite it, and the call fails.
        if (!QFile::link(native, path))
            return fail();
        // Kept by where it lies, for a link on its way may go again below.
        const QString made = madeAt(path);
        createdFiles.append(made);
        links.append({info.filePath, made, native});
    }
    // A link checked before the links it leads through were made may lead out after all
    // ("b" to "a/.." before "a" to "."); those go again, until every link that is left leads
    // inside.
    for (bool removed = true; removed;) {
        // Removing one link can change where another leads, so rounds repeat until one removes
        // nothing. Each further round needs a removal in the one before, so this ends.
        removed = false;
        // Runs backwards so that removing an element does not shift those still to be looked at.
        // The reference into the list is last used before links.remove().
        for (int i = links.size() - 1; i >= 0; --i) {
            const MadeLink &link = links.at(i);
            if (leadsInside(link.path, link.target))
                continue;
            QFile::remove(link.path);
            createdFiles.removeOne(link.path);
            skip(link.name, ArchiveSkip::LinkOutside);
            links.remove(i);
            removed = true;
        }
    }

    qint64 written = 0;
    // Called once with 0 bytes written, so the caller can show the total or stop before any file
    // is written. Files come last, when the links their paths may pass through are settled.
    if (progress && !progress(written, declared))
        return fail();
    for (int i = 0; i < entries.size(); ++i) {
        const FileInfo &info = entries.at(i);
        if (!info.isFile || !placeFor(info, &path))
            continue;
        // Opening the path would write through the link into whatever it leads to.
        if (QFileInfo(path).isSymLink()) {
            skip(info.filePath, ArchiveSkip::PlaceTaken);
            continue;
        }
        QFile file(path);
        // Asked before open(), which creates the file; only a file that was not there before is
        // recorded for fail() to remove.
        const bool existed = file.exists();
        if (!makePath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            qWarning() << "QZip: cannot write" << file.fileName() << file.errorString();
            return fail();
        }
        if (!existed)
            createdFiles.append(madeAt(path));
        const bool ok = d->readEntry(d->fileHeaders.at(i), [&](const char *bytes, int n) {
            written += n;
            return writeAll(&file, bytes, n) && (!progress || progress(written, declared));
        });
        // QFile buffers what is written, so a full disk may show only when the buffer is flushed.
        if (!ok || !file.flush()) {
            file.remove();
            return fail();
        }
        // Set after the data are written, since a recorded mode may lack the write bit.
        if (info.recordsMode)
            file.setPermissions(info.permissions);
        file.close();
    }
    return true;
}

} // namespace MyZip
