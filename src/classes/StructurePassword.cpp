/*
 * Makes and checks the protection value of a structure. The one-argument digest draws a random
 * salt and hands it to the other overload, which derives the hash and joins marker, iteration
 * count, salt and hash into one text. matches takes such a text apart and derives the hash again
 * with the same parameters; a value without the marker is unpacked by earlierFormPassword and
 * compared as plain text. No state is kept between calls, and a failure shows as an empty result
 * or as false.
 */
#include "StructurePassword.h"

#include "compressedData.h"

#include <QDebug>
#include <QStringList>
#include <QtEndian>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

const QString Marker = QStringLiteral("$pbkdf2-sha256$");
constexpr int SaltSize = 16;
constexpr int DigestSize = 32;
// The earlier form appended five characters to the password.
constexpr int EarlierFormTail = 5;

QByteArray pbkdf2(const QByteArray &password, const QByteArray &salt, int iterations)
{
    // The buffer may start uninitialized because the derivation fills all 32 bytes; when it fails,
    // the buffer is dropped and an empty array returned.
    QByteArray out(DigestSize, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.constData(), password.size(),
                          reinterpret_cast<const unsigned char *>(salt.constData()), salt.size(), iterations,
                          EVP_sha256(), out.size(), reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        return QByteArray();
    return out;
}

// Text that breaks the Base64 rules gives an empty array, just like empty text, so callers test
// the size of the result and need no separate flag.
QByteArray strictBase64(const QString &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? decoded.decoded : QByteArray();
}

} // namespace

QString StructurePassword::digest(const QString &password)
{
    QByteArray salt(SaltSize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), salt.size()) != 1)
        return QString();
    return digest(password, salt, Iterations);
}

QString StructurePassword::digest(const QString &password, const QByteArray &salt, int iterations)
{
    if (password.isEmpty() || salt.isEmpty() || iterations < 1 || iterations > MaxIterations)
        return QString();
    const QByteArray hash = pbkdf2(password.toUtf8(), salt, iterations);
    if (hash.isEmpty())
        return QString();
    return Marker + QString::number(iterations) + QLatin1Char('$') + QString::fromLatin1(salt.toBase64())
           + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

bool StructurePassword::isDigestForm(const QString &stored)
{
    return stored.startsWith(Marker);
}

bool StructurePassword::matches(const QString &stored, const QString &typed)
{
    if (typed.isEmpty() || stored.isEmpty())
        return false;
    if (isDigestForm(stored)) {
        // The marker ends in "$", so "600000$salt$hash" remains and splits into three parts.
        // Base64 has no "$", and empty parts are kept, so a missing salt still gives three parts
        // and is refused below.
        const QStringList parts = stored.mid(Marker.size()).split(QLatin1Char('$'));
        if (parts.size() != 3)
            return false;
        bool ok = false;
        const int iterations = parts.at(0).toInt(&ok);
        const QByteArray salt = strictBase64(parts.at(1));
        const QByteArray expected = strictBase64(parts.at(2));
        // The iteration count is checked before any hashing, since the work grows with it.
        if (!ok || iterations < 1 || iterations > MaxIterations || salt.isEmpty() || expected.size() != DigestSize)
            return false;
        const QByteArray actual = pbkdf2(typed.toUtf8(), salt, iterations);
        // A failed derivation is empty, so the size is tested before 32 bytes are compared.
        // CRYPTO_memcmp takes the same time wherever the first difference lies.
        return actual.size() == DigestSize && CRYPTO_memcmp(actual.constData(), expected.constData(), DigestSize) == 0;
    }
    bool ok = false;
    const QString password = earlierFormPassword(stored, &ok);
    return ok && password == typed;
}

QString StructurePassword::earlierFormPassword(const QString &stored, bool *ok)
{
    *ok = false;
    const QByteArray compressed = strictBase64(stored);
    // A length in front and at least the zlib header after it.
    if (compressed.size() < 6)
        return QString();
    if (qFromBigEndian<quint32>(compressed.constData()) == 0)
        return QString();
    // Empty also when it is refused.
    QByteArray plain = uncompressBounded(compressed, inflateBound::secret, "A structure password of the earlier form");
    if (plain.isEmpty())
        return QString();
    // Text ends at the first zero byte; this cut comes first so that the five extra characters are
    // counted from the real end.
    const int zero = plain.indexOf('\0');
    if (zero >= 0)
        plain.truncate(zero);
    const QString text = QString::fromUtf8(plain);
    *ok = true;
    // Eleven characters "secretABCDE" give "secret".
    return text.size() < EarlierFormTail ? text : text.left(text.size() - EarlierFormTail);
}
