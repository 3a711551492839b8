#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

class QIODevice;

// The byte layout of the zip archives the program writes and reads: little-endian numbers,
// MS-DOS time stamps and the Unix mode kept in the high half of the external attributes.
namespace MyZip {

const quint32 kLocalHeaderSignature = 0x04034b50;
const quint32 kCentralHeaderSignature = 0x02014b50;
const quint32 kEndOfDirectorySignature = 0x06054b50;
const int kLocalHeaderSize = 30;
const int kCentralHeaderSize = 46;
const int kEndOfDirectorySize = 22;

const quint16 kVersionNeeded = 20;
const quint16 kVersionMadeByUnix = 0x0300;

const quint16 kMethodStored = 0;
const quint16 kMethodDeflated = 8;

// Kinds of entries as the type bits of the Unix mode tell them.
const quint32 kModeDirectory = 0x4000;
const quint32 kModeFile = 0x8000;
const quint32 kModeSymLink = 0x2000;
// The kind bits of a mode, and the link kind as other tools write it.
const quint32 kModeKindMask = 0xf000;
const quint32 kModeOtherSymLink = 0xa000;
// The folder bit of the DOS attributes, the low byte of the external attributes.
const quint32 kDosDirectory = 0x10;

// The folder separator of entry names in the program's archives, on every platform.
const QChar kEntrySeparator = QLatin1Char('\\');

inline quint16 readUShort(const uchar *data)
{
    return quint16(data[0] | (data[1] << 8));
}

inline quint32 readUInt(const uchar *data)
{
    return quint32(data[0]) | (quint32(data[1]) << 8) | (quint32(data[2]) << 16) | (quint32(data[3]) << 24);
}

inline void writeUShort(uchar *data, quint16 value)
{
    data[0] = uchar(value & 0xff);
    data[1] = uchar(value >> 8);
}

inline void writeUInt(uchar *data, quint32 value)
{
    data[0] = uchar(value & 0xff);
    data[1] = uchar((value >> 8) & 0xff);
    data[2] = uchar((value >> 16) & 0xff);
    data[3] = uchar(value >> 24);
}

// One central directory record: the 46 fixed bytes and the variable parts after them.
struct CentralFileHeader
{
    uchar fixed[kCentralHeaderSize] = {};
    QByteArray fileName;
    QByteArray extraField;
    QByteArray comment;

    quint16 flags() const { return readUShort(fixed + 8); }
    quint16 method() const { return readUShort(fixed + 10); }
    quint16 dosTime() const { return readUShort(fixed + 12); }
    quint16 dosDate() const { return readUShort(fixed + 14); }
    quint32 crc32() const { return readUInt(fixed + 16); }
    quint32 compressedSize() const { return readUInt(fixed + 20); }
    quint32 uncompressedSize() const { return readUInt(fixed + 24); }
    quint16 fileNameLength() const { return readUShort(fixed + 28); }
    quint16 extraFieldLength() const { return readUShort(fixed + 30); }
    quint16 commentLength() const { return readUShort(fixed + 32); }
    quint32 externalAttributes() const { return readUInt(fixed + 38); }
    quint32 localHeaderOffset() const { return readUInt(fixed + 42); }
    quint32 mode() const { return externalAttributes() >> 16; }
};

// MS-DOS time and date of a moment; both 0 for an invalid moment or one before 1980.
void toDosTime(const QDateTime &moment, quint16 *time, quint16 *date);
QDateTime fromDosTime(quint16 time, quint16 date);

// Permission bits of a Unix mode and back: "owner" and "user" are one on the way out.
quint32 permissionsToMode(QFile::Permissions permissions);
QFile::Permissions modeToPermissions(quint32 mode);

// The file error of a device as the status code of a reader or writer: 0 none, 1 read or
// write error, 2 open error, 3 permission error, 4 any other.
int statusFromFileError(QFileDevice::FileError error);

// Writes all of data, or fails.
bool writeAll(QIODevice *device, const char *data, qint64 size);

} // namespace MyZip
