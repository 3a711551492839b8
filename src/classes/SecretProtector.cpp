/*
 * Encrypts short texts under a key kept in a file and turns them into marked text that can stand
 * in an ini. protect gets the key, making the file on first use, seals the UTF-8 bytes and adds
 * marker and Base64; unprotect takes the steps backwards but only reads the key. Failures travel
 * up as empty byte arrays or false. The object holds only the path, so the key is read from disk
 * on each call that needs it.
 */
#include "SecretProtector.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

const QString marker = QStringLiteral("vxs1:");
// Authenticated with each value but not stored: encrypt and decrypt must pass the same bytes, so a
// change here makes the values stored before unreadable.
const QByteArray associatedData = QByteArrayLiteral("Vexa stored secret v1");
constexpr int keySize = 32;
constexpr int nonceSize = 12;
constexpr int tagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext()
{
    return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

unsigned char *bytes(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

QByteArray randomBytes(int count)
{
    QByteArray out(count, '\0');
    if (RAND_bytes(bytes(out), count) != 1)
        return QByteArray();
    return out;
}

// nonce | cipher text | tag, or empty on failure.
QByteArray encrypt(const QByteArray &key, const QByteArray &plain)
{
    // A fresh nonce for each call, since GCM must not see one twice under the same key; the same
    // password therefore gives another stored text each time.
    const QByteArray nonce = randomBytes(nonceSize);
    CipherContext ctx = newContext();
    if (nonce.isEmpty() || !ctx)
        return QByteArray();
    QByteArray cipher(plain.size(), '\0');
    QByteArray tag(tagSize, '\0');
    int len = 0;
    int finalLen = 0;
    // The order is fixed: cipher, nonce length, key and nonce, then the associated data (no output
    // buffer), the text, and the tag once Final has run. The key pointer carries no length, so the
    // caller must pass exactly 32 bytes.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1
        || EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes(associatedData), associatedData.size()) != 1
        || EVP_EncryptUpdate(ctx.get(), bytes(cipher), &len, bytes(plain), plain.size()) != 1
        || EVP_EncryptFinal_ex(ctx.get(), bytes(cipher) + len, &finalLen) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagSize, tag.data()) != 1)
        return QByteArray();
    // A 10-byte password makes 12 + 10 + 16 = 38 bytes, which protect turns into 52 Base64
    // characters after the 5 of the marker.
    return nonce + cipher + tag;
}

// The plain bytes, or false when the data is not ours or was changed.
bool decrypt(const QByteArray &key, const QByteArray &sealed, QByteArray *plain)
{
    // Fewer than 28 bytes cannot hold nonce and tag, and the length of the cipher text below would
    // be negative.
    if (sealed.size() < nonceSize + tagSize)
        return false;
    const QByteArray nonce = sealed.left(nonceSize);
    const QByteArray cipher = sealed.mid(nonceSize, sealed.size() - nonceSize - tagSize);
    QByteArray tag = sealed.right(tagSize);
    CipherContext ctx = newContext();
    if (!ctx)
        return false;
    QByteArray out(cipher.size(), '\0');
    int len = 0;
    int finalLen = 0;
    // DecryptUpdate hands out bytes before they are authenticated; only Final compares the tag, so
    // the tag is set before it and the caller's buffer is filled after it.
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1
        || EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes(associatedData), associatedData.size()) != 1
        || EVP_DecryptUpdate(ctx.get(), bytes(out), &len, bytes(cipher), cipher.size()) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), bytes(out) + len, &finalLen) != 1)
        return false;
    out.truncate(len + finalLen);
    *plain = out;
    return true;
}

bool writeAll(int fd, const QByteArray &data)
{
    qint64 done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n <= 0)
            return false;
        done += n;
    }
    // The bytes must reach the disk before the key file gets its name.
    return ::fsync(fd) == 0;
}

} // namespace

SecretProtector::SecretProtector(const QString &keyFilePath)
    : m_keyFilePath(keyFilePath)
{
}

QString SecretProtector::defaultKeyFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Vexa/secret.key");
}

bool SecretProtector::isProtected(const QString &stored)
{
    return stored.startsWith(marker);
}

QString SecretProtector::protect(const QString &plain) const
{
    // No key is needed here, so an empty password does not create the key file.
    if (plain.isEmpty())
        return QString(QLatin1String(""));
    const QByteArray key = readOrCreateKey();
    if (key.isEmpty())
        return QString();
    const QByteArray sealed = encrypt(key, plain.toUtf8());
    if (sealed.isEmpty()) {
        qWarning() << "SecretProtector::protect: encryption failed";
        return QString();
    }
    return marker + QString::fromLatin1(sealed.toBase64());
}

QString SecretProtector::unprotect(const QString &stored) const
{
    if (!isProtected(stored))
        return stored;
    // Not readOrCreateKey: a new key could not open a value sealed with another.
    const QByteArray key = readKey();
    QByteArray plain;
    if (key.isEmpty()
        || !decrypt(key, QByteArray::fromBase64(stored.mid(marker.size()).toLatin1()), &plain)) {
        qWarning() << "SecretProtector::unprotect: a protected value could not be decrypted; read as empty";
        return QString(QLatin1String(""));
    }
    // All of it: a password may hold a zero character, where the plain overload would stop.
    return QString::fromUtf8(plain.constData(), plain.size());
}

QByteArray SecretProtector::readKey() const
{
    QFile file(m_keyFilePath);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // One byte more than a key is asked for, so that a file that is too long is told from a good
    // one.
    const QByteArray key = file.read(keySize + 1);
    if (key.size() != keySize) {
        qWarning() << "SecretProtector: the key file" << m_keyFilePath << "is damaged";
        return QByteArray();
    }
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther;
    if (file.permissions() & others)
        ::chmod(QFile::encodeName(m_keyFilePath).constData(), S_IRUSR | S_IWUSR);
    return key;
}

QByteArray SecretProtector::readOrCreateKey() const
{
    // An existing file is not replaced, even when damaged: the result is then empty and protect
    // fails.
    if (QFileInfo::exists(m_keyFilePath))
        return readKey();

    const QString folder = QFileInfo(m_keyFilePath).absolutePath();
    if (!QDir(folder).exists()) {
        if (!QDir().mkpath(folder)) {
            qWarning() << "SecretProtector: cannot make the folder of the key file" << folder;
            return QByteArray();
        }
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QByteArray key = randomBytes(keySize);
    if (key.isEmpty())
        return QByteArray();

    // Written whole under a temporary name, then linked into place: a second process
    // never sees half a key, and of two that race the first one's key wins.
    const QByteArray target = QFile::encodeName(m_keyFilePath);
    const QByteArray temporary = target + ".tmp" + QByteArray::number(qint64(::getpid()));
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        qWarning() << "SecretProtector: cannot write the key file" << m_keyFilePath;
        return QByteArray();
    }
    const bool written = writeAll(fd, key);
    ::close(fd);
    // link fails when the target exists, where rename would replace the key another process has
    // just made.
    const bool linked = written && ::link(temporary.constData(), target.constData()) == 0;
    ::unlink(temporary.constData());
    // The process that lost the race goes on with the winner's key.
    if (!linked) {
        if (QFileInfo::exists(m_keyFilePath))
            return readKey();
        qWarning() << "SecretProtector: cannot write the key file" << m_keyFilePath;
        return QByteArray();
    }
    return key;
}
