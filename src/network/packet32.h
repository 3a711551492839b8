#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QDataStream;
class QIODevice;

// One message on the TCP connection to a project server or a middler, in both directions.
//
// On the wire (data stream version 15, big-endian): a 32-bit length of what follows, the marker
// "VXA", the code and the sub-code as signed bytes, a text as a byte array of UTF-8 (no text:
// the length 0xFFFFFFFF), then the payload in the toolkit's compressed form (level 9) written as
// a byte array. Codes travel as one signed byte: -100 is the byte 0x9C.
class packet32 : public QObject
{
    Q_OBJECT
public:
    explicit packet32(QObject *parent = nullptr);
    packet32(qint8 code, const QByteArray &payload, QObject *parent = nullptr);
    packet32(qint8 code, qint8 subCode, const QString &text, const QByteArray &payload, QObject *parent = nullptr);
    packet32(const packet32 &other);
    ~packet32() override;

    QByteArray magic;
    qint8 code = 0;
    qint8 subCode = 0;
    QString text; // none in what this program sends; read and not used
    QByteArray payload; // uncompressed

    // The largest message taken from a peer, on the wire and inflated; beyond it the connection
    // cannot be trusted any more.
    static constexpr quint32 maxSize = 256u * 1024u * 1024u;

    // The whole message, length field first.
    QByteArray message() const;

    // Cutting the byte stream into messages. pending holds the length of a message whose body has
    // not fully arrived (0 when none) from one call to the next; nothing is read from the device
    // until the whole message is there.
    enum class Frame { NeedMore, Complete, TooLong };
    static Frame takeFrame(QIODevice *device, quint32 *pending, QByteArray *body);
    // Reads one message from its own bytes (those after the length field): false when its fields
    // do not fit inside them. A damaged compressed payload reads as an empty payload.
    bool readBody(const QByteArray &body);

    // Reads the fields before the payload: marker, code, sub-code and text.
    static void readHead(QDataStream &stream, packet32 &packet);

private:
    void copyFrom(const packet32 &other);
};

// The payload forms both packets share: level 9 on the way out, bounded by maxSize on the way in
// (damaged or oversized data reads as empty, and the reason is logged).
QByteArray compressPayload(const QByteArray &payload);
QByteArray inflatePayload(const QByteArray &compressed);

QDataStream &writePacket32(QDataStream &stream, const packet32 &packet);
QDataStream &operator<<(QDataStream &stream, const packet32 &packet);
