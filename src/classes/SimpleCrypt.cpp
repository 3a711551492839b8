/*
 * Turns plain bytes into a keyed cipher text and back. A text consists of the version byte, the
 * flag byte and a chained body: one random byte, the integrity value and the payload. Enciphering
 * compresses first, takes the checksum or hash of the result and chains last; deciphering goes the
 * opposite way, so the integrity value is compared before anything is inflated. The flags stay
 * outside the chain and steer the deciphering, whatever modes the object itself has. The Base64
 * and text calls wrap the two byte-array calls.
 */
#include "SimpleCrypt.h"

#include "compressedData.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QRandomGenerator>

namespace {

const char kVersion = 3;

enum Flag : char {
    FlagCompression = 0x01,
    FlagChecksum = 0x02,
    FlagHash = 0x04,
};

const int kHashSize = 20;

quint16 checksumOf(const QByteArray &data)
{
    return qChecksum(data.constData(), uint(data.size()), Qt::ChecksumIso3309);
}

} // namespace

SimpleCrypt::SimpleCrypt() = default;

SimpleCrypt::SimpleCrypt(quint64 key)
    : m_key(key)
{
    spreadKeyBytes();
}

// Splits the key lowest byte first: 0x0102 gives 2, 1 and six zeros. hasKey looks at whether this
// list is filled, so an object built without a key refuses to work in both directions.
void SimpleCrypt::spreadKeyBytes()
{
    m_keyParts.clear();
    for (int i = 0; i < 8; ++i)
        m_keyParts.append(char((m_key >> (8 * i)) & 0xff));
}

void SimpleCrypt::report(Error value, Error *error)
{
    m_lastError.store(value);
    if (error)
        *error = value;
}

// Each byte is XORed with its key byte and with the cipher byte before it, zero for the first.
// Enciphering 0x41, 0x42 under the key bytes 0x10, 0x20 gives 0x51, then 0x42 ^ 0x20 ^ 0x51 =
// 0x33; deciphering 0x33 ^ 0x20 ^ 0x51 gives 0x42 again. So last must follow the output one way
// and the input the other.
void SimpleCrypt::chain(QByteArray &body, bool encipher) const
{
    char last = 0;
    for (int i = 0; i < body.size(); ++i) {
        const char in = body.at(i);
        const char out = char(in ^ m_keyParts.at(i % 8) ^ last);
        body[i] = out;
        last = encipher ? out : in;
    }
}

QByteArray SimpleCrypt::encryptToByteArray(const QByteArray &plain, Error *error)
{
    if (!hasKey()) {
        qWarning() << "No key set.";
        report(ErrorNoKeySet, error);
        return QByteArray();
    }

    QByteArray payload = plain;
    char flags = 0;
    if (m_compressionMode == CompressionAlways) {
        payload = qCompress(payload, 9);
        flags |= FlagCompression;
    } else if (m_compressionMode == CompressionAuto) {
        const QByteArray compressed = qCompress(payload, 9);
        if (compressed.size() < payload.size()) {
            payload = compressed;
            flags |= FlagCompression;
        }
    }

    QByteArray integrity;
    if (m_protectionMode == ProtectionChecksum) {
        flags |= FlagChecksum;
        const quint16 sum = checksumOf(payload);
        integrity.append(char(sum >> 8)).append(char(sum & 0xff));
    } else if (m_protectionMode == ProtectionHash) {
        flags |= FlagHash;
        integrity = QCryptographicHash::hash(payload, QCryptographicHash::Sha1);
    }

    QByteArray body;
    body.reserve(1 + integrity.size() + payload.size());
    // The chain carries this byte into every later one, so the same text under the same key can
    // come out in 256 forms.
    body.append(char(QRandomGenerator::global()->generate() & 0xff));
    body.append(integrity).append(payload);
    chain(body, true);

    QByteArray result;
    result.reserve(2 + body.size());
    result.append(kVersion).append(flags).append(body);
    report(ErrorNoError, error);
    return result;
}

QString SimpleCrypt::encryptToBase64(const QString &plain, Error *error)
{
    return QString::fromLatin1(encryptToByteArray(plain.toUtf8(), error).toBase64());
}

QByteArray SimpleCrypt::decryptToByteArray(const QByteArray &cipher, Error *error)
{
    if (!hasKey()) {
        qWarning() << "No key set.";
        report(ErrorNoKeySet, error);
        return QByteArray();
    }
    if (cipher.size() < 3) {
        if (error)
            *error = lastError();
        return QByteArray();
    }
    if (cipher.at(0) != kVersion) {
        report(ErrorUnknownVersion, error);
        qWarning() << "Invalid version or not a cyphertext.";
        return QByteArray();
    }

    const char flags = cipher.at(1);
    QByteArray body = cipher.mid(2);
    chain(body, false);
    body.remove(0, 1);

    bool intact = true;
    if (flags & FlagChecksum) {
        if (body.size() < 2) {
            report(ErrorIntegrityFailed, error);
            return QByteArray();
        }
        // The quint8 casts keep a byte of 0x80 or more from being widened as a negative number:
        // 0x12 and 0x9a give 0x129a.
        const quint16 stored = quint16((quint8(body.at(0)) << 8) | quint8(body.at(1)));
        body.remove(0, 2);
        intact = checksumOf(body) == stored;
    } else if (flags & FlagHash) {
        if (body.size() < kHashSize) {
            report(ErrorIntegrityFailed, error);
            return QByteArray();
        }
        const QByteArray stored = body.left(kHashSize);
        body.remove(0, kHashSize);
        intact = QCryptographicHash::hash(body, QCryptographicHash::Sha1) == stored;
    }
    if (!intact) {
        report(ErrorIntegrityFailed, error);
        return QByteArray();
    }

    if (flags & FlagCompression) {
        InflateRefusal refusal = InflateRefusal::None;
        QByteArray plain = uncompressBounded(body, inflateBound::secret, &refusal);
        // A payload over the bound gets its own error, so that a caller can tell it from a damaged
        // one.
        if (refusal == InflateRefusal::TooLarge) {
            qWarning() << "A cipher text is refused:" << qPrintable(inflateRefusalText(refusal, inflateBound::secret));
            report(ErrorTooLarge, error);
            return QByteArray();
        }
        if (refusal != InflateRefusal::None) {
            report(ErrorIntegrityFailed, error);
            return QByteArray();
        }
        body = plain;
    }
    report(ErrorNoError, error);
    return body;
}

QString SimpleCrypt::decryptText(const QString &base64Text, Error *error)
{
    return decryptBytesToText(QByteArray::fromBase64(base64Text.toUtf8()), error);
}

QString SimpleCrypt::decryptBytesToText(const QByteArray &cipher, Error *error)
{
    return QString::fromUtf8(decryptToByteArray(cipher, error));
}
