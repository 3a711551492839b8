/*
 * Enciphers and deciphers byte arrays in place by XOR with a key stream that depends on the
 * password and on every plain byte so far. The constructor stirs in the password; after that each
 * call continues where the last one ended. One object therefore serves one stream in one
 * direction, starting with the 12-byte header.
 */
#include "pkwareCipher.h"

#include <QRandomGenerator>

#include <zlib.h>

namespace {

quint32 crcByte(quint32 crc, quint8 byte)
{
    static const z_crc_t *table = get_crc_table();
    return quint32(table[(crc ^ byte) & 0xff]) ^ (crc >> 8);
}

} // namespace

pkwareCipher::pkwareCipher(const QByteArray &password)
    : m_keys{0x12345678, 0x23456789, 0x34567890}
{
    for (const char c : password)
        update(quint8(c));
}

quint8 pkwareCipher::streamByte() const
{
    const quint32 temp = (m_keys[2] | 2) & 0xffff;
    return quint8((temp * (temp ^ 1)) >> 8);
}

void pkwareCipher::update(quint8 plain)
{
    m_keys[0] = crcByte(m_keys[0], plain);
    m_keys[1] = (m_keys[1] + (m_keys[0] & 0xff)) * 134775813 + 1;
    m_keys[2] = crcByte(m_keys[2], quint8(m_keys[1] >> 24));
}

void pkwareCipher::encrypt(QByteArray &data)
{
    for (char &c : data) {
        const quint8 plain = quint8(c);
        // The stream byte must be taken before the keys are updated, and the update needs the
        // plain byte, since c already holds the cipher byte. Decryption keeps the same order, so
        // both sides pass through equal key states.
        c = char(plain ^ streamByte());
        update(plain);
    }
}

void pkwareCipher::decrypt(QByteArray &data)
{
    for (char &c : data) {
        const quint8 plain = quint8(c) ^ streamByte();
        c = char(plain);
        update(plain);
    }
}

QByteArray pkwareCipher::plainHeader(quint8 secondToLast, quint8 last)
{
    QByteArray header(12, Qt::Uninitialized);
    for (int i = 0; i < 10; ++i)
        header[i] = char(QRandomGenerator::global()->bounded(256));
    header[10] = char(secondToLast);
    header[11] = char(last);
    return header;
}
