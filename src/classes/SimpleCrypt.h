#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <atomic>

// A small keyed cipher for texts built into the program (the about texts, the start page
// address, the middler hosts). A byte-wise XOR chain over the eight key bytes, behind a
// version byte and a flag byte, with a random first byte, an optional CRC-16 or SHA-1 of
// the payload and optional zlib compression.
//
// One instance is shared by the GUI thread and the network thread: the key never changes
// after construction, and each call can report its own error besides the shared last error.
class SimpleCrypt
{
public:
    enum CompressionMode {
        CompressionAuto = 0,   // keep the compressed form only when it is shorter
        CompressionAlways = 1,
        CompressionNever = 2,
    };
    enum IntegrityProtectionMode {
        ProtectionNone = 0,
        ProtectionChecksum = 1, // CRC-16 (ISO 3309)
        ProtectionHash = 2,     // SHA-1
    };
    enum Error {
        ErrorNoError = 0,
        ErrorNoKeySet = 1,
        ErrorUnknownVersion = 2,
        ErrorIntegrityFailed = 3,
        ErrorTooLarge = 4, // the payload inflates beyond what the short texts of this cipher hold
    };

    SimpleCrypt();
    explicit SimpleCrypt(quint64 key);

    bool hasKey() const { return !m_keyParts.isEmpty(); }

    void setCompressionMode(CompressionMode mode) { m_compressionMode = mode; }
    void setIntegrityProtectionMode(IntegrityProtectionMode mode) { m_protectionMode = mode; }

    // The error of the last call that set one, in any thread.
    Error lastError() const { return static_cast<Error>(m_lastError.load()); }

    QByteArray encryptToByteArray(const QByteArray &plain, Error *error = nullptr);
    // The Base64 text of the enciphered UTF-8 bytes: the form in which texts are built in.
    QString encryptToBase64(const QString &plain, Error *error = nullptr);

    // The plain bytes, or an empty array on failure (the error tells why).
    QByteArray decryptToByteArray(const QByteArray &cipher, Error *error = nullptr);
    // Base64 text (blanks and line breaks skipped) in, UTF-8 text out.
    QString decryptText(const QString &base64Text, Error *error = nullptr);
    QString decryptBytesToText(const QByteArray &cipher, Error *error = nullptr);

private:
    void spreadKeyBytes();
    void report(Error value, Error *error);
    void chain(QByteArray &body, bool encipher) const;

    quint64 m_key = 0;
    QVector<char> m_keyParts;
    CompressionMode m_compressionMode = CompressionAuto;
    IntegrityProtectionMode m_protectionMode = ProtectionChecksum;
    std::atomic<int> m_lastError{ErrorNoError};
};
