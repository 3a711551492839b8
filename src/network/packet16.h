#pragma once

#include <QByteArray>
#include <QObject>

class QDataStream;

// One UDP datagram of the discovery exchange with a middler: the question where a project's
// server is (code 102) and the middler's answer (code 1).
//
// On the wire (data stream version 15, big-endian): a 16-bit length of what follows, the marker
// "VXA", the code as one signed byte, then the payload in the toolkit's compressed form (level 9)
// written as a byte array (its 32-bit length first).
class packet16 : public QObject
{
    Q_OBJECT
public:
    explicit packet16(QObject *parent = nullptr);
    packet16(qint8 code, const QByteArray &payload, QObject *parent = nullptr);
    ~packet16() override;

    QByteArray magic; // the marker as read; the writer writes its own
    qint8 code = 0;
    QByteArray payload; // uncompressed

    // The whole datagram of a packet with this code and payload.
    static QByteArray datagram(qint8 code, const QByteArray &payload);
    // Reads one datagram: false when it is shorter than its length field says, or its fields do
    // not fit inside it. Bytes beyond the stated length are not looked at.
    bool readDatagram(const QByteArray &datagram);

private:
    Q_DISABLE_COPY(packet16)
};

// The data-stream operators; the stream writes into a buffer of its own (the length is filled in
// last) and reads from the marker on (the caller has read the length). Version 15 is the
// caller's to set.
QDataStream &writePacket16(QDataStream &stream, const packet16 &packet);
QDataStream &readPacket16(QDataStream &stream, packet16 &packet);
QDataStream &operator<<(QDataStream &stream, const packet16 &packet);
QDataStream &operator>>(QDataStream &stream, packet16 &packet);
