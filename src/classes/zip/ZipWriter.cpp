/*
 * Builds a zip archive on a QIODevice, one entry after another, and keeps each entry's central
 * record in memory until the archive is closed. Small data is packed whole, so its sizes and CRC
 * are known before its local header is written; large data is streamed behind a placeholder header
 * that is filled in afterwards. Both paths start in beginEntry and pass through finishEntry, and
 * they share startOfDirectory, the offset where the next entry or the central directory goes. That
 * offset advances only when an entry is complete, so a failed one is overwritten by whatever
 * follows. Closing writes the directory, without which the entries cannot be found.
 */
#include "ZipWriter.h"

#include "zipFormat.h"

#include <QBuffer>
#include <QDebug>
#include <QTextCodec>
#include <QVector>

#include <zlib.h>

#include <functional>

namespace MyZip {

namespace {

// Data of up to this size is packed in one piece; larger data is streamed.
const qint64 kWholeEntryLimit = 4 * 1024 * 1024;
// Serves both as the size of each read from a streamed source and as the size of the deflate
// output buffer.
const int kChunkSize = 256 * 1024;
// The end-of-directory record holds the entry count in 16 bits.
const int kMaxEntries = 0xffff;
// The header field for the name length is 16 bits wide and counts encoded bytes, not characters.
const int kMaxNameLength = 0xffff;

using Sink = std::function<bool(const char *, int)>;

// Raw deflate (zlib default level, window bits 15, memory level 8, default strategy) fed in
// pieces; every piece of output goes to the sink as soon as it is made. One deflater serves
// every entry of an archive, reset between them.
class Deflater
{
public:
    Deflater()
        : m_out(kChunkSize, Qt::Uninitialized)
    {
        // Negative window bits leave out the zlib header and trailer, as zip expects; the CRC is
        // kept in the entry's headers instead.
        m_ok = deflateInit2(&m_stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                            Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater() { deflateEnd(&m_stream); }

    bool isReady() const { return m_ok; }

    // Ready for the next entry's data.
    bool restart()
    {
        // A failed initialization or reset sticks: deflateReset is not tried again on a stream
        // that is not ready.
        m_ok = m_ok && deflateReset(&m_stream) == Z_OK;
        return m_ok;
    }

    // Consumes all of the input before returning true. Without finish, zlib may hold back output
    // until a later call, so the last piece of an entry must come with finish set, even if it is
    // empty. False means that zlib or the sink failed.
    bool feed(const char *data, int size, bool finish, const Sink &sink)
    {
        m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        m_stream.avail_in = uInt(size);
        const int flush = finish ? Z_FINISH : Z_NO_FLUSH;
        for (;;) {
            m_stream.next_out = reinterpret_cast<Bytef *>(m_out.data());
            m_stream.avail_out = uInt(m_out.size());
            const int result = deflate(&m_stream, flush);
            // Z_BUF_ERROR only says that no progress was possible in this round, which zlib does
            // not treat as fatal.
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                return false;
            const int produced = m_out.size() - int(m_stream.avail_out);
            if (produced > 0 && !sink(m_out.constData(), produced))
                return false;
            // When finishing, used-up input is not enough: output may still be pending, so the
            // loop goes on with an emptied buffer until zlib reports the end of the stream.
            if (finish ? result == Z_STREAM_END : m_stream.avail_in == 0)
                return true;
        }
    }

private:
    // zlib's internal state points back to this struct, so a Deflater has to stay at the address
    // where it was initialized.
    z_stream m_stream = {};
    QByteArray m_out;
    bool m_ok = false;
};

} // namespace

class ZipWriterPrivate
{
public:
    // The values index typeBits in beginEntry, so the two orders must match.
    enum EntryType { Directory = 0, File = 1, Symlink = 2 };

    ZipWriterPrivate(QIODevice *device, bool ownDevice)
        : device(device)
        , ownDevice(ownDevice)
    {
    }

    bool beginEntry(EntryType type, const QString &name, bool compress, CentralFileHeader *header);
    // The deflater for the next entry; null, with a diagnostic line, when zlib has no memory.
    Deflater *deflater();
    void addEntry(EntryType type, const QString &name, const QByteArray &data);
    void addStreamedEntry(const QString &name, QIODevice *source);
    bool finishEntry(CentralFileHeader &header, qint64 dataSize, quint32 crc, qint64 uncompressed);
    void writeDirectory();

    QIODevice *device;
    bool ownDevice;
    QVector<CentralFileHeader> fileHeaders;
    // Offset just past the last complete entry. finishEntry keeps it within 32 bits, which the
    // casts to quint32 rely on.
    qint64 startOfDirectory = 0;
    // Holds the latest error; a later entry that succeeds does not reset it.
    int status = ZipWriter::NoError;
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    int compressionPolicy = ZipWriter::AlwaysCompress;
    std::unique_ptr<Deflater> entryDeflater;
    // The time of every entry, taken when the first one is written.
    quint16 dosTime = 0;
    quint16 dosDate = 0;
    bool timeTaken = false;
    // The output of one entry, kept for the next one.
    QByteArray stored;
};

// Creates the deflater on first use and resets it afterwards. One that fails is dropped, so the
// next entry starts with a new one.
Deflater *ZipWriterPrivate::deflater()
{
    if (!entryDeflater)
        entryDeflater = std::make_unique<Deflater>();
    else
        entryDeflater->restart();
    if (entryDeflater->isReady())
        return entryDeflater.get();
    qWarning() << "QZip: Z_MEM_ERROR: Not enough memory to compress file, skipping";
    entryDeflater.reset();
    return nullptr;
}

// Opens the device if needed, moves it to startOfDirectory and fills in the parts of the central
// record known before the data is packed. Sizes and CRC are left to finishEntry. On false the
// entry must be abandoned; no bytes of it have been written.
bool ZipWriterPrivate::beginEntry(EntryType type, const QString &name, bool compress,
                                  CentralFileHeader *header)
{
    if (!device->isOpen() && !device->open(QIODevice::WriteOnly)) {
        status = ZipWriter::FileOpenError;
        return false;
    }
    if (fileHeaders.size() >= kMaxEntries) {
        qWarning() << "QZip: too many entries for a zip archive, skipping" << name;
        status = ZipWriter::FileWriteError;
        return false;
    }
    // A seek flushes the device's buffer: only when the last entry did not end where this one goes.
    if (device->pos() != startOfDirectory && !device->seek(startOfDirectory)) {
        status = ZipWriter::FileWriteError;
        return false;
    }

    QByteArray fileName = QTextCodec::codecForLocale()->fromUnicode(name);
    if (fileName.size() > kMaxNameLength) {
        qWarning() << "QZip: Filename too long, chopping it to 65535 characters";
        fileName.truncate(kMaxNameLength);
    }

    // Indexed by EntryType: Directory is 0, File is 1, Symlink is 2.
    static const quint32 typeBits[] = {kModeDirectory, kModeFile, kModeSymLink};
    uchar *h = header->fixed;
    writeUInt(h, kCentralHeaderSignature);
    writeUShort(h + 4, kVersionMadeByUnix);
    writeUShort(h + 6, kVersionNeeded);
    writeUShort(h + 10, compress ? kMethodDeflated : kMethodStored);
    if (!timeTaken) {
        toDosTime(QDateTime::currentDateTime(), &dosTime, &dosDate);
        timeTaken = true;
    }
    writeUShort(h + 12, dosTime);
    writeUShort(h + 14, dosDate);
    writeUShort(h + 28, quint16(fileName.size()));
    // The Unix mode, permissions and kind together, goes in the upper 16 bits of the external
    // attributes.
    writeUInt(h + 38, (permissionsToMode(permissions) | typeBits[type]) << 16);
    // The local header will start here, which is how a reader gets from the directory to the
    // entry.
    writeUInt(h + 42, quint32(startOfDirectory));
    header->fileName = fileName;
    return true;
}

// The local header repeats the central record from "version needed" to "extra field length".
static QByteArray localHeader(const CentralFileHeader &header)
{
    QByteArray local(kLocalHeaderSize, '\0');
    uchar *l = reinterpret_cast<uchar *>(local.data());
    writeUInt(l, kLocalHeaderSignature);
    // The central record has two more bytes ahead of the shared fields, hence 6 against 4. The
    // CRC, for example, sits at 16 in the central record and at 14 in the local header.
    memcpy(l + 4, header.fixed + 6, kLocalHeaderSize - 4);
    return local;
}

// Checks that the entry fits the 32-bit fields of the format and then records its CRC and sizes.
// It must run before the header is appended to fileHeaders; for data packed whole it also runs
// before localHeader copies the fields.
bool ZipWriterPrivate::finishEntry(CentralFileHeader &header, qint64 dataSize, quint32 crc,
                                   qint64 uncompressed)
{
    // The end of the entry is checked as well as its sizes, because the next local header or the
    // directory starts there and its offset is stored in 32 bits.
    const qint64 end = header.localHeaderOffset() + kLocalHeaderSize + header.fileName.size() + dataSize;
    if (dataSize > 0xffffffffLL || uncompressed > 0xffffffffLL || end > 0xffffffffLL) {
        qWarning() << "QZip: the archive would exceed 4 GiB, skipping" << header.fileName;
        status = ZipWriter::FileWriteError;
        return false;
    }
    writeUInt(header.fixed + 16, crc);
    writeUInt(header.fixed + 20, quint32(dataSize));
    writeUInt(header.fixed + 24, quint32(uncompressed));
    return true;
}

// Packs data held in memory. Nothing reaches the device until packing and the size checks have
// succeeded.
void ZipWriterPrivate::addEntry(EntryType type, const QString &name, const QByteArray &data)
{
    // Under AutoCompress, 63 bytes are stored as they are and 64 are deflated. Under
    // AlwaysCompress even empty data is deflated, which takes two bytes.
    const bool compress = compressionPolicy == ZipWriter::AlwaysCompress
                          || (compressionPolicy == ZipWriter::AutoCompress && data.size() >= 64);
    CentralFileHeader header;
    if (!beginEntry(type, name, compress, &header))
        return;

    const QByteArray *written = &data;
    if (compress) {
        Deflater *deflater = this->deflater();
        if (!deflater)
            return;
        stored.clear();
        // Leaves a little room for data that does not shrink: 1048576 bytes reserve 1048576 + 256
        // + 64 + 11 = 1048907. The sink appends, so a larger result still fits.
        stored.reserve(data.size() + data.size() / 4096 + data.size() / 16384 + 11);
        if (!deflater->feed(data.constData(), data.size(), true, [&](const char *out, int n) {
                stored.append(out, n);
                return true;
            })) {
            qWarning() << "QZip: Z_MEM_ERROR: Not enough memory to compress file, skipping";
            return;
        }
        written = &stored;
    }
    // The CRC covers the original data, not the deflated output.
    const quint32 crc = quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(data.constData()),
                                      uInt(data.size())));
    if (!finishEntry(header, written->size(), crc, data.size()))
        return;

    const QByteArray local = localHeader(header);
    if (!writeAll(device, local.constData(), local.size())
        || !writeAll(device, header.fileName.constData(), header.fileName.size())
        || !writeAll(device, written->constData(), written->size())) {
        status = ZipWriter::FileWriteError;
        return;
    }
    // Reached only after all three writes succeeded, so the directory lists whole entries only.
    fileHeaders.append(header);
    startOfDirectory = device->pos();
}

// Writes an entry while reading it, so the data never has to be in memory at once. The device must
// be able to seek, since the local header is patched at the end.
void ZipWriterPrivate::addStreamedEntry(const QString &name, QIODevice *source)
{
    CentralFileHeader header;
    if (!beginEntry(File, name, compressionPolicy != ZipWriter::NeverCompress, &header))
        return;
    const bool compress = header.method() == kMethodDeflated;

    // The header goes first with the sizes and CRC still zero; they are put in afterwards.
    const QByteArray placeholder = localHeader(header);
    if (!writeAll(device, placeholder.constData(), placeholder.size())
        || !writeAll(device, header.fileName.constData(), header.fileName.size())) {
        status = ZipWriter::FileWriteError;
        return;
    }

    qint64 written = 0;
    // Counts the bytes that go to the archive, which become the compressed size; total counts the
    // bytes read.
    const Sink sink = [&](const char *out, int n) {
        written += n;
        return writeAll(device, out, n);
    };
    Deflater *deflater = compress ? this->deflater() : nullptr;
    if (compress && !deflater)
        return;
    uLong crc = crc32(0, nullptr, 0);
    qint64 total = 0;
    QByteArray chunk(kChunkSize, Qt::Uninitialized);
    bool ok = true;
    for (;;) {
        const qint64 n = source->read(chunk.data(), chunk.size());
        if (n < 0) {
            qWarning() << "QZip: failed to read the data of" << name;
            ok = false;
            break;
        }
        crc = crc32(crc, reinterpret_cast<const Bytef *>(chunk.constData()), uInt(n));
        total += n;
        // An empty read also ends the data, for sources whose atEnd does not announce it in time.
        // The deflater is then finished with no further input.
        const bool last = n == 0 || source->atEnd();
        if (compress)
            ok = deflater->feed(chunk.constData(), int(n), last, sink);
        else
            ok = sink(chunk.constData(), int(n));
        if (!ok || last)
            break;
    }
    if (!ok) {
        status = ZipWriter::FileWriteError;
        return;
    }
    if (!finishEntry(header, written, quint32(crc), total))
        return;

    const qint64 end = device->pos();
    // CRC, compressed size and uncompressed size are adjacent 4-byte fields, so 12 bytes from
    // offset 16 of the central record replace those at offset 14 of the local header. Seeking back
    // to the end puts the device where the next entry goes.
    if (!device->seek(header.localHeaderOffset() + 14)
        || !writeAll(device, reinterpret_cast<const char *>(header.fixed + 16), 12) || !device->seek(end)) {
        status = ZipWriter::FileWriteError;
        return;
    }
    fileHeaders.append(header);
    startOfDirectory = end;
}

// Writes the central records in the order the entries were added, then the end-of-directory record
// that points to them.
void ZipWriterPrivate::writeDirectory()
{
    // After a failed entry the device may stand past the last complete one, so the position is set
    // explicitly.
    if (!device->seek(startOfDirectory)) {
        status = ZipWriter::FileWriteError;
        return;
    }
    bool ok = true;
    for (const CentralFileHeader &header : qAsConst(fileHeaders)) {
        ok = ok && writeAll(device, reinterpret_cast<const char *>(header.fixed), kCentralHeaderSize)
             && writeAll(device, header.fileName.constData(), header.fileName.size());
    }
    const qint64 directorySize = device->pos() - startOfDirectory;
    uchar end[kEndOfDirectorySize] = {};
    writeUInt(end, kEndOfDirectorySignature);
    // The count fits 16 bits because beginEntry refuses entries beyond kMaxEntries. It is written
    // twice: entries on this disk and entries in total.
    writeUShort(end + 8, quint16(fileHeaders.size()));
    writeUShort(end + 10, quint16(fileHeaders.size()));
    writeUInt(end + 12, quint32(directorySize));
    writeUInt(end + 16, quint32(startOfDirectory));
    ok = ok && writeAll(device, reinterpret_cast<const char *>(end), kEndOfDirectorySize);
    if (auto *file = qobject_cast<QFileDevice *>(device))
        ok = file->flush() && ok;
    if (!ok)
        status = ZipWriter::FileWriteError;
}

ZipWriter::ZipWriter(const QString &fileName, QIODevice::OpenMode mode)
{
    auto *file = new QFile(fileName);
    if (!file->open(mode))
        qWarning() << "QZip: cannot open" << fileName << "for writing:" << file->errorString();
    d.reset(new ZipWriterPrivate(file, true));
    d->status = statusFromFileError(file->error());
}

// The device may still be closed; the first entry opens it. The archive starts at offset 0,
// whatever the device's position.
ZipWriter::ZipWriter(QIODevice *device)
    : d(new ZipWriterPrivate(device, false))
{
}

// Closing comes before the delete because it still writes the directory to the device.
ZipWriter::~ZipWriter()
{
    close();
    if (d->ownDevice)
        delete d->device;
}

int ZipWriter::status() const
{
    return d->status;
}

void ZipWriter::setCompressionPolicy(int policy)
{
    d->compressionPolicy = policy;
}

// Applies to entries added from now on, folders and links included.
void ZipWriter::setCreationPermissions(QFile::Permissions permissions)
{
    d->permissions = permissions;
}

void ZipWriter::addFile(const QString &name, const QByteArray &data)
{
    d->addEntry(ZipWriterPrivate::File, name, data);
}

// Adds what the device holds from its current position on. A device that was not readable is
// opened here and closed again; one that was already open stays open.
void ZipWriter::addFile(const QString &name, QIODevice *device)
{
    const bool opened = !device->isReadable();
    if (opened && !device->open(QIODevice::ReadOnly)) {
        d->status = FileOpenError;
        return;
    }
    // A sequential device cannot tell its size in advance, so it is read whole whatever its
    // length. For others, exactly 4 MiB remaining is still packed in one piece.
    if (device->isSequential() || device->size() - device->pos() <= kWholeEntryLimit) {
        const QByteArray data = device->readAll();
        d->addEntry(ZipWriterPrivate::File, name, data);
    } else {
        d->addStreamedEntry(name, device);
    }
    if (opened)
        device->close();
}

void ZipWriter::addDirectory(const QString &name)
{
    QString directory = name;
    // The trailing separator marks a folder by name, for readers that ignore the Unix mode: "a"
    // becomes "a/".
    if (!directory.endsWith(kEntrySeparator))
        directory += kEntrySeparator;
    d->addEntry(ZipWriterPrivate::Directory, directory, QByteArray());
}

void ZipWriter::addSymLink(const QString &name, const QString &target)
{
    // A link is stored as an entry whose data is the path it points to.
    d->addEntry(ZipWriterPrivate::Symlink, name, QTextCodec::codecForLocale()->fromUnicode(target));
}

void ZipWriter::close()
{
    // A device that is not open for writing gets no directory. This also makes a second call
    // harmless, such as the destructor's after an explicit close: the device is closed by then,
    // and the directory is not written twice.
    if (!(d->device->openMode() & QIODevice::WriteOnly)) {
        d->device->close();
        return;
    }
    d->writeDirectory();
    d->device->close();
}

} // namespace MyZip
