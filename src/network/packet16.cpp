/*
 * Builds and parses discovery datagrams in memory. Writing goes through the stream operator into a
 * private buffer, while reading checks the length prefix by hand before the operator parses the
 * rest. Both directions share the payload compression of packet32, and the two sides must set the
 * same stream version.
 */
#include "packet16.h"

#include "packet32.h"

#include <QBuffer>
#include <QDataStream>

namespace {

const char marker[] = "VXA";
// Marker, code and the payload's length.
constexpr int minimumBody = 3 + 1 + 4;

} // namespace

packet16::packet16(QObject *parent)
    : QObject(parent)
{
}

packet16::packet16(qint8 code, const QByteArray &payload, QObject *parent)
    : QObject(parent)
    , code(code)
    , payload(payload)
{
}

packet16::~packet16() = default;

QByteArray packet16::datagram(qint8 code, const QByteArray &payload)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    stream.setVersion(QDataStream::Qt_5_2);
    const packet16 packet(code, payload);
    stream << packet;
    return bytes;
}

bool packet16::readDatagram(const QByteArray &datagram)
{
    if (datagram.size() < 2)
        return false;
    const auto *head = reinterpret_cast<const uchar *>(datagram.constData());
    const int length = (int(head[0]) << 8) | head[1];
    // The smallest datagram that passes is 10 bytes: the 2-byte length field and a body of 8.
    if (datagram.size() - 2 < length || length < minimumBody)
        return false;
    // Only the stated bytes reach the stream, so a payload length pointing past them fails the
    // status check below.
    QDataStream stream(datagram.mid(2, length));
    stream.setVersion(QDataStream::Qt_5_2);
    stream >> *this;
    return stream.status() == QDataStream::Ok;
}

QDataStream &writePacket16(QDataStream &stream, const packet16 &packet)
{
    QIODevice *device = stream.device();
    stream << quint16(0);
    stream.writeRawData(marker, 3);
    stream << packet.code;
    stream << compressPayload(packet.payload);
    // The length is known only now, so the placeholder is overwritten: 20 compressed bytes give a
    // 30-byte buffer and a length of 28. This needs a seekable device that holds nothing before
    // the packet.
    device->seek(0);
    stream << quint16(device->size() - 2);
    device->seek(device->size());
    return stream;
}

QDataStream &readPacket16(QDataStream &stream, packet16 &packet)
{
    packet.magic.resize(3);
    if (stream.readRawData(packet.magic.data(), 3) != 3)
        packet.magic.fill('\0');
    packet.code = 0;
    stream >> packet.code;
    QByteArray compressed;
    stream >> compressed;
    packet.payload = inflatePayload(compressed);
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const packet16 &packet)
{
    return writePacket16(stream, packet);
}

QDataStream &operator>>(QDataStream &stream, packet16 &packet)
{
    return readPacket16(stream, packet);
}
