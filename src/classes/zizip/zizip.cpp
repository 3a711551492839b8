/*
 * Writes and reads a zip container with a single enciphered entry. Compression, encryption and
 * checking happen here, while minizip is used in raw mode and handles only the archive structure.
 * Writing ends the text with a zero, deflates it, puts the encryption header in front, enciphers
 * both and swaps the finished file into place. Reading reverses this and tries the current
 * password, then the older one, until the size and CRC-32 match. The password pair is shared by
 * the whole process and guarded by a mutex, under which it is copied before use.
 */
#include "zizip.h"

#include "pkwareCipher.h"

#include "classes/FileSync.h"
#include "classes/compressedData.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const char kEntryName[] = "v4";
// A structure far beyond any real project; an entry declaring more is refused unread.
const uLong kMaxEntrySize = 512ul * 1024 * 1024;
const uLong kFlagEncrypted = 1;
const uLong kFlagDataDescriptor = 8;

// The built-in passwords are put together when first asked for.
QByteArray joined(std::initializer_list<const char *> pieces)
{
    QByteArray out;
    for (const char *piece : pieces)
        out += piece;
    return out;
}

struct Passwords
{
    QMutex lock;
    QByteArray current = zizip::defaultCurrentPassword();
    QByteArray older = zizip::defaultOlderPassword();
};

// The pair is built with its defaults on the first call, so nothing depends on the order in which
// static objects start.
Passwords &passwords()
{
    static Passwords instance;
    return instance;
}

void setResult(zizip::Result *result, zizip::Result value)
{
    if (result)
        *result = value;
}

QByteArray deflateRaw(const QByteArray &data, bool *ok)
{
    // The negative window size leaves out the zlib header and trailer, as zip entries require. The
    // buffer has the size deflateBound gives, so a single call with Z_FINISH can complete the
    // stream.
    z_stream stream = {};
    *ok = deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    if (!*ok)
        return QByteArray();
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    *ok = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    out.truncate(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

bool hasCrc(const QByteArray &data, uLong size, uLong crc)
{
    // The size is compared first, so the CRC never runs past the bytes held.
    return uLong(data.size()) == size
           && crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(data.constData()), uInt(size)) == crc;
}

// Inflates a raw deflate stream to exactly `size` bytes whose CRC-32 is `crc`; room grows with
// what the stream gives, not with what the entry declares.
bool inflateChecked(const QByteArray &compressed, uLong size, uLong crc, QByteArray *out)
{
    InflateRefusal refusal = InflateRefusal::None;
    *out = inflateRawBounded(compressed, int(size), &refusal);
    return refusal == InflateRefusal::None && hasCrc(*out, size, crc);
}

zip_fileinfo stampOfNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    zip_fileinfo info = {};
    info.tmz_date.tm_sec = uInt(now.time().second());
    info.tmz_date.tm_min = uInt(now.time().minute());
    info.tmz_date.tm_hour = uInt(now.time().hour());
    info.tmz_date.tm_mday = uInt(now.date().day());
    // minizip counts months from 0, Qt from 1: December goes in as 11.
    info.tmz_date.tm_mon = uInt(now.date().month() - 1);
    info.tmz_date.tm_year = uInt(now.date().year());
    return info;
}

} // namespace

QByteArray zizip::defaultCurrentPassword()
{
    return joined({"Vx", "45~", "st", "Ru", "C", "t#", "9k"});
}

QByteArray zizip::defaultOlderPassword()
{
    return joined({"vx", "4", "-s", "tr"});
}

void zizip::setPasswords(const QByteArray &current, const QByteArray &older)
{
    Passwords &p = passwords();
    // Both passwords change under one lock, so a concurrent read or write never sees a mixed pair.
    QMutexLocker lock(&p.lock);
    p.current = current;
    p.older = older;
}

void zizip::resetPasswords()
{
    setPasswords(defaultCurrentPassword(), defaultOlderPassword());
}

bool zizip::write(const char *path, const QByteArray &text, Result *result)
{
    // Set in advance, so each early return below reports the failure; only the end of the method
    // changes it to Ok.
    setResult(result, CannotWrite);
    // memchr: far quicker over a long text than the byte array's own search.
    const char *end = static_cast<const char *>(std::memchr(text.constData(), 0, size_t(text.size())));
    // The text "ab\0cd" becomes the three bytes a, b, 0, and an empty text becomes a single zero.
    // The CRC and the size recorded for the entry include that zero.
    const QByteArray data = (end ? text.left(int(end - text.constData())) : text) + QByteArray(1, '\0');
    const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size()));

    bool deflated = false;
    QByteArray stored = deflateRaw(data, &deflated);
    if (!deflated) {
        // A zlib failure has no system reason, so an errno left from an earlier call must not be
        // taken for one.
        errno = 0;
        return false;
    }
    QByteArray password;
    {
        Passwords &p = passwords();
        QMutexLocker lock(&p.lock);
        password = p.current;
    }
    pkwareCipher cipher(password);
    // The header goes in before encryption because its bytes advance the keys as well. It ends
    // with the two high bytes of the CRC: for 0xA1B2C3D4 these are 0xB2, then 0xA1, the byte a
    // reader checks.
    stored.prepend(pkwareCipher::plainHeader(quint8(crc >> 16), quint8(crc >> 24)));
    cipher.encrypt(stored);

    // The new container is written beside the old one and takes its place when complete.
    const QByteArray partial = QByteArray(path) + ".part";
    zipFile archive = zipOpen(partial.constData(), APPEND_STATUS_CREATE);
    if (!archive)
        return false;
    const zip_fileinfo stamp = stampOfNow();
    // The raw argument 1 makes minizip store the bytes as given. No password is passed, as the
    // data is already enciphered, so the encrypted flag has to be set by hand.
    bool ok = zipOpenNewFileInZip4(archive, kEntryName, &stamp, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_DEFAULT_COMPRESSION, 1, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                                   kFlagEncrypted)
              == ZIP_OK;
    ok = ok && zipWriteInFileInZip(archive, stored.constData(), unsigned(stored.size())) == ZIP_OK;
    // In raw mode minizip cannot work out the plain size and CRC, so they are handed over here.
    // With ok placed last, both closing calls run even after an earlier failure, and the archive
    // handle is released.
    ok = zipCloseFileInZipRaw(archive, uLong(data.size()), crc) == ZIP_OK && ok;
    ok = zipClose(archive, nullptr) == ZIP_OK && ok;
    if (!ok || !FileSync::replace(QFile::decodeName(partial), QFile::decodeName(path))) {
        // Removing the partial file may change errno, so the reason for the failure is kept across
        // the call.
        const int error = errno;
        std::remove(partial.constData());
        errno = error;
        return false;
    }
    setResult(result, Ok);
    return true;
}

QByteArray zizip::read(const char *path, Result *result)
{
    unzFile archive = unzOpen(path);
    if (!archive) {
        setResult(result, CannotOpen);
        return QByteArray();
    }
    QByteArray data;
    // The argument 1 asks for a case-sensitive match of the name.
    if (unzLocateFile(archive, kEntryName, 1) != UNZ_OK)
        setResult(result, NoEntry);
    else
        data = readEntry(archive, result);
    unzClose(archive);
    return data;
}

// Expects the wanted entry to be selected already, and leaves closing the archive to the caller.
QByteArray zizip::readEntry(void *archive, Result *result)
{
    unz_file_info info = {};
    // Checked before anything is allocated: the entry must be encrypted, stored or deflated, and
    // long enough for the 12-byte header. The size limit also keeps the later casts to int in
    // range.
    if (unzGetCurrentFileInfo(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK
        || (info.compression_method != Z_DEFLATED && info.compression_method != 0)
        || !(info.flag & kFlagEncrypted) || info.compressed_size < 12
        || info.uncompressed_size > kMaxEntrySize || info.compressed_size > kMaxEntrySize) {
        setResult(result, Damaged);
        return QByteArray();
    }

    int method = 0;
    int level = 0;
    // The last argument opens the entry raw, so the read gives the bytes still enciphered and
    // compressed, header included.
    if (unzOpenCurrentFile2(archive, &method, &level, 1) != UNZ_OK) {
        setResult(result, Damaged);
        return QByteArray();
    }
    QByteArray raw(int(info.compressed_size), Qt::Uninitialized);
    const int read = unzReadCurrentFile(archive, raw.data(), unsigned(raw.size()));
    unzCloseCurrentFile(archive);
    if (read != raw.size()) {
        setResult(result, Damaged);
        return QByteArray();
    }

    // The last header byte checks the password: the CRC's high byte, or with a data
    // descriptor (as Info-ZIP's zip -P writes) the high byte of the file time.
    const quint8 check = quint8((info.flag & kFlagDataDescriptor) ? (info.dosDate >> 8) : (info.crc >> 24));
    QByteArray candidates[2];
    {
        Passwords &p = passwords();
        QMutexLocker lock(&p.lock);
        candidates[0] = p.current;
        candidates[1] = p.older;
    }
    bool passwordMatched = false;
    for (int i = 0; i < 2; ++i) {
        // Decryption works in place, so each password starts from a fresh copy.
        QByteArray plain = raw;
        pkwareCipher(candidates[i]).decrypt(plain);
        // One byte matches a wrong password about once in 256 tries. A match is therefore only a
        // first filter, and when the data then fails its check the loop still goes on to the next
        // password.
        if (quint8(plain.at(11)) != check)
            continue;
        passwordMatched = true;
        QByteArray data = plain.mid(12);
        // For a stored entry the deciphered bytes after the header are already the data; for a
        // deflated one inflateChecked replaces them.
        const bool intact = info.compression_method == Z_DEFLATED
                                ? inflateChecked(plain.mid(12), info.uncompressed_size, info.crc, &data)
                                : hasCrc(data, info.uncompressed_size, info.crc);
        if (intact) {
            if (i == 1)
                qDebug() << "unz with old algoritm";
            setResult(result, Ok);
            return data;
        }
    }
    setResult(result, passwordMatched ? Damaged : WrongPassword);
    return QByteArray();
}
