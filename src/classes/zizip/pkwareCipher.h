#pragma once

#include <QByteArray>

// The traditional PKWARE zip encryption: three keys stirred by every plain byte. Weak by
// today's measure; it keeps the structure container readable by standard zip tools that
// are given the password.
class pkwareCipher
{
public:
    explicit pkwareCipher(const QByteArray &password);

    void encrypt(QByteArray &data);
    void decrypt(QByteArray &data);

    // The 12-byte encryption header before it is enciphered: ten random bytes, then the
    // two bytes that readers check the password with (the high bytes of the CRC-32, or
    // the check byte alone in the last place).
    static QByteArray plainHeader(quint8 secondToLast, quint8 last);

private:
    quint8 streamByte() const;
    void update(quint8 plain);

    quint32 m_keys[3];
};
