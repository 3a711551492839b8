#pragma once

#include <QFile>
#include <QIODevice>
#include <QString>

#include <memory>

namespace MyZip {

class ZipWriterPrivate;

// Writes a zip archive: per entry a local header, the name and the data (stored or raw
// deflate), then on closing the central directory and its end record. No data descriptors,
// no ZIP64, no encryption, no UTF-8 flag: names are 8-bit text of the locale codec, and each
// entry records a Unix mode (kind and permissions) in its external attributes.
class ZipWriter
{
public:
    enum Status {
        NoError = 0,
        FileWriteError = 1,
        FileOpenError = 2,
        FilePermissionsError = 3,
        FileError = 4,
    };
    enum CompressionPolicy {
        AlwaysCompress = 0,
        NeverCompress = 1,
        AutoCompress = 2, // less than 64 bytes stored, the rest deflated
    };

    // Opens the file in the given mode; the writer owns it.
    explicit ZipWriter(const QString &fileName,
                       QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Truncate);
    // Writes into a device that the caller keeps.
    explicit ZipWriter(QIODevice *device);
    ~ZipWriter();

    int status() const;

    void setCompressionPolicy(int policy);
    void setCreationPermissions(QFile::Permissions permissions);

    void addFile(const QString &name, const QByteArray &data);
    // The entry's data is read from the device, a large one in pieces, so a file of any size
    // is packed without holding it in memory. The device is opened read-only for the call
    // when it is not open for reading.
    void addFile(const QString &name, QIODevice *device);
    // Appends "\" when the name does not end with it.
    void addDirectory(const QString &name);
    void addSymLink(const QString &name, const QString &target);

    // Writes the central directory when the device is open for writing, then closes it.
    // A failure to write it shows in status().
    void close();

private:
    std::unique_ptr<ZipWriterPrivate> d;

    Q_DISABLE_COPY(ZipWriter)
};

} // namespace MyZip
