/*
 * Turns messages into bytes and cuts a received byte stream back into messages. On the way in,
 * takeFrame yields one body without its length field, and readBody then parses that body into the
 * object; on the way out, message runs the stream operator over a private buffer. The only state
 * between reads is the pending length, which the caller keeps, one for each connection.
 */
#include "packet32.h"

#include "classes/compressedData.h"

#include <QBuffer>
#include <QDataStream>
#include <QDebug>
#include <QIODevice>

namespace {

const char marker[] = "VXA";
// Marker, code, sub-code, the text's length and the payload's length.
constexpr int minimumBody = 3 + 1 + 1 + 4 + 4;
// The length of a byte array that is not there.
constexpr quint32 noBytes = 0xFFFFFFFFu;

} // namespace

QByteArray compressPayload(const QByteArray &payload)
{
    return qCompress(payload, 9);
}

QByteArray inflatePayload(const QByteArray &compressed)
{
    return uncompressBounded(compressed, int(packet32::maxSize), "A packet's payload");
}

packet32::packet32(QObject *parent)
    : QObject(parent)
{
}

packet32::packet32(qint8 code, const QByteArray &payload, QObject *parent)
    : QObject(parent)
    , code(code)
    , payload(payload)
{
}

packet32::packet32(qint8 code, qint8 subCode, const QString &text, const QByteArray &payload, QObject *parent)
    : QObject(parent)
    , code(code)
    , subCode(subCode)
    , text(text)
    , payload(payload)
{
}

// A QObject cannot be copied, so the base is built afresh without a parent and only the message
// fields are taken over.
packet32::packet32(const packet32 &other)
    : QObject(nullptr)
{
    copyFrom(other);
}

packet32::~packet32() = default;

// The marker stays out of the copy: it is filled only by reading, and the writer puts in its own.
void packet32::copyFrom(const packet32 &other)
{
    code = other.code;
    subCode = other.subCode;
    text = other.text;
    payload = other.payload;
}

QByteArray packet32::message() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    stream.setVersion(QDataStream::Qt_5_2);
    stream << *this;
    return bytes;
}

packet32::Frame packet32::takeFrame(QIODevice *device, quint32 *pending, QByteArray *body)
{
    // The length field is consumed once; a later call with a nonzero pending goes straight to
    // waiting for the body.
    if (*pending == 0) {
        if (device->bytesAvailable() < 4)
            return Frame::NeedMore;
        uchar head[4];
        if (device->read(reinterpret_cast<char *>(head), 4) != 4)
            return Frame::NeedMore;
        const quint32 length = (quint32(head[0]) << 24) | (quint32(head[1]) << 16) | (quint32(head[2]) << 8) | head[3];
        // The limit also keeps the length within int for the allocation below. The four bytes are
        // already consumed and pending is still 0, so another call would take body bytes for a
        // length.
        if (length > maxSize)
            return Frame::TooLong;
        // Zero cannot be stored in pending, where it means that no length has been read, so the
        // empty body is handed over at once; readBody turns it down as too short.
        if (length == 0) {
            body->clear();
            return Frame::Complete;
        }
        *pending = length;
    }
    // The body stays in the device until it is whole, so the device must be able to buffer that
    // many bytes.
    if (device->bytesAvailable() < qint64(*pending))
        return Frame::NeedMore;
    // Sized once from the declared length, and advised before the body is written into it.
    *body = QByteArray(int(*pending), Qt::Uninitialized);
    adviseHugePages(*body);
    // A failed read returns -1 and leaves an empty body; a short one leaves just the bytes that
    // came, not uninitialized memory.
    body->truncate(int(qMax<qint64>(device->read(body->data(), *pending), 0)));
    *pending = 0;
    return Frame::Complete;
}

bool packet32::readBody(const QByteArray &body)
{
    if (body.size() < minimumBody)
        return false;
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    stream.setVersion(QDataStream::Qt_5_2);
    readHead(stream, *this);
    quint32 length = 0;
    stream >> length;
    // This one check covers the code, the sub-code, the text and the payload's length, since a
    // stream keeps its first error.
    if (stream.status() != QDataStream::Ok)
        return false;
    // The compressed payload is inflated where it lies in the body, not copied out first.
    if (length == noBytes) {
        payload.clear();
        return true;
    }
    // With no text the payload starts at offset 13, so a 33-byte body has room for 20 bytes and a
    // length of 21 is refused.
    if (length > quint64(body.size() - buffer.pos()))
        return false;
    // The raw array borrows the body's memory, so body must stay alive and unchanged during the
    // call.
    payload = inflatePayload(QByteArray::fromRawData(body.constData() + buffer.pos(), int(length)));
    return true;
}

QDataStream &writePacket32(QDataStream &stream, const packet32 &packet)
{
    QIODevice *device = stream.device();
    stream << quint32(0);
    stream.writeRawData(marker, 3);
    stream << packet.code << packet.subCode;
    stream << packet.text.toUtf8();
    stream << compressPayload(packet.payload);
    // Seeking back to 0 requires the message to be alone in the device; 37 bytes written give a
    // length field of 33.
    device->seek(0);
    stream << quint32(device->size() - 4);
    device->seek(device->size());
    return stream;
}

void packet32::readHead(QDataStream &stream, packet32 &packet)
{
    packet.magic.resize(3);
    if (stream.readRawData(packet.magic.data(), 3) != 3)
        packet.magic.fill('\0');
    packet.code = 0;
    packet.subCode = 0;
    stream >> packet.code >> packet.subCode;
    QByteArray text;
    stream >> text;
    if (text.isNull()) {
        packet.text = QString();
    } else {
        // The text ends at its first zero byte, so "ab\0cd" is read as "ab".
        const int zero = text.indexOf('\0');
        packet.text = QString::fromUtf8(zero < 0 ? text : text.left(zero));
    }
}

QDataStream &operator<<(QDataStream &stream, const packet32 &packet)
{
    return writePacket32(stream, packet);
}
