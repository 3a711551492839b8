/*
 * Checks two wire formats byte by byte: packet32, a length-prefixed message cut out of a byte
 * stream, and packet16, a single datagram. Fixed bytes pin the layout, round trips show that
 * writing and reading agree, and broken input shows which stage refuses it: takeFrame() judges the
 * length, readBody() and readDatagram() the fields, inflatePayload() the compressed payload. No
 * network is needed, as streams come from an in-memory device that the tests feed by hand.
 */
#include "MessageCatcher.h"
#include "testMain.h"

#include "network/packet16.h"
#include "network/packet32.h"

#include <QBuffer>
#include <QDataStream>

// A byte stream that arrives piece by piece, as a socket's does.
class TrickleDevice : public QIODevice
{
public:
    TrickleDevice() { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    // Adds what QIODevice has already read ahead into its own buffer; counting m_data alone would
    // hide those bytes from a reader that waits for a whole message.
    qint64 bytesAvailable() const override { return m_data.size() - m_at + QIODevice::bytesAvailable(); }
    void feed(const QByteArray &bytes) { m_data.append(bytes); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // With nothing left the count is 0, not -1: for a sequential device that means no data
        // yet, so a later feed() can carry on.
        const qint64 count = qMin<qint64>(maxSize, m_data.size() - m_at);
        if (count > 0)
            memcpy(data, m_data.constData() + m_at, size_t(count));
        m_at += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    // Counts the bytes handed to QIODevice, which may be ahead of what the reader has taken. It
    // cannot pass m_data.size(), as readData() clips each read.
    qint64 m_at = 0;
};

// Qt Test runs the private slots as tests and fills the table of a test from the slot of the same
// name plus _data, so the two names must change together.
class TestNetPackets : public QObject
{
    Q_OBJECT
private slots:
    void goldenBytes_data();
    void goldenBytes();
    void roundTrips_data();
    void roundTrips();
    void textIsCutAtItsZeroByte();
    void streamIsCutIntoMessages();
    void badMessages_data();
    void badMessages();
    void refusedPayloadsSayWhy_data();
    void refusedPayloadsSayWhy();
    void badDatagrams_data();
    void badDatagrams();
};

void TestNetPackets::goldenBytes_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QByteArray>("expected");
    // Layout: length 4 bytes, marker 3, code 1, sub-code 1, text length 4, payload length 4,
    // payload. The length leaves itself out: 21 - 4 = 17 = 0x11. A null text is written as
    // ffffffff, and an empty payload still takes the 4 zero bytes that qCompress() makes of no
    // data.
    QTest::newRow("packet32 keep-alive, empty payload: 21 bytes, length 17")
        << packet32(107, QByteArray()).message() << QByteArray::fromHex("00000011" "565841" "6b" "00" "ffffffff" "00000004" "00000000");
    // A datagram has a 2-byte length and neither sub-code nor text: 2 + 3 + 1 + 4 + 4 = 14 bytes,
    // of which 12 = 0x0c follow the length.
    QTest::newRow("packet16 discovery question, empty payload: 14 bytes, length 12")
        << packet16::datagram(102, QByteArray()) << QByteArray::fromHex("000c" "565841" "66" "00000004" "00000000");
    QTest::newRow("wrapped request: code 106, sub-code 10")
        << packet32(106, 10, QString(), QByteArray()).message().left(9) << QByteArray::fromHex("00000011" "565841" "6a" "0a");
    // The code sits at offset 7, behind 4 bytes of length and 3 of marker. As a signed byte, -100
    // is stored as 256 - 100 = 156 = 0x9c.
    QTest::newRow("error answer -100 travels as the byte 0x9c")
        << packet32(-100, QByteArray()).message().mid(7, 1) << QByteArray::fromHex("9c");
    const QByteArray payload("hello");
    const QByteArray compressed = qCompress(payload, 9);
    QByteArray length(4, '\0');
    qToBigEndian<quint32>(quint32(compressed.size()), length.data());
    // With a null text the payload array starts at offset 4 + 3 + 1 + 1 + 4 = 13, first its
    // big-endian length, then the output of qCompress().
    QTest::newRow("payload in the toolkit's compressed form, level 9")
        << packet32(4, payload).message().mid(13) << length + compressed;
}

void TestNetPackets::goldenBytes()
{
    QFETCH(QByteArray, written);
    QFETCH(QByteArray, expected);
    QCOMPARE(written.toHex(), expected.toHex());
}

void TestNetPackets::roundTrips_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("subCode");
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("answer -100 comes back as -100, not 156") << -100 << 0 << QByteArray();
    QTest::newRow("relayed answer with sub-code 0x9c") << 105 << -100 << QByteArray("refused");
    QTest::newRow("empty payload stays empty") << 4 << 0 << QByteArray();
    QTest::newRow("text with separators and UTF-8") << 4 << 0 << QString("L||;Анна||:1").toUtf8();
    QTest::newRow("one megabyte") << 4 << 0 << QByteArray(1 << 20, 'x');
}

void TestNetPackets::roundTrips()
{
    QFETCH(int, code);
    QFETCH(int, subCode);
    QFETCH(QByteArray, payload);
    const QByteArray message = packet32(qint8(code), qint8(subCode), QString(), payload).message();
    packet32 read;
    // readBody() takes the message without its 4-byte length, just as takeFrame() delivers it.
    QVERIFY(read.readBody(message.mid(4)));
    QCOMPARE(read.magic, QByteArray("VXA"));
    QCOMPARE(int(read.code), code);
    QCOMPARE(int(read.subCode), subCode);
    QVERIFY(read.text.isNull());
    QCOMPARE(read.payload, payload);

    packet16 datagram;
    // The payload is cut to 1000 bytes because a datagram's 16-bit length cannot go beyond 65535.
    QVERIFY(datagram.readDatagram(packet16::datagram(qint8(code), payload.left(1000))));
    QCOMPARE(int(datagram.code), code);
    QCOMPARE(datagram.payload, payload.left(1000));
}

void TestNetPackets::textIsCutAtItsZeroByte()
{
    // The explicit size 5 keeps the zero byte and the two letters after it in the string. The
    // payload must still be found, so reading has to step over the whole stored text, not just up
    // to the zero.
    const packet32 withText(3, 0, QString::fromUtf8("ab\0cd", 5), QByteArray("x"));
    packet32 read;
    QVERIFY(read.readBody(withText.message().mid(4)));
    QCOMPARE(read.text, QString("ab"));
    QCOMPARE(read.payload, QByteArray("x"));
}

void TestNetPackets::streamIsCutIntoMessages()
{
    // Two messages, the second arriving one byte at a time: nothing is taken before it is whole,
    // and the length read first stays pending meanwhile.
    const QByteArray first = packet32(4, QByteArray("one")).message();
    const QByteArray second = packet32(8, QByteArray("two")).message();
    TrickleDevice device;
    device.feed(first + second.left(3));
    quint32 pending = 0;
    QByteArray body;
    QCOMPARE(packet32::takeFrame(&device, &pending, &body), packet32::Frame::Complete);
    QCOMPARE(body, first.mid(4));
    QCOMPARE(packet32::takeFrame(&device, &pending, &body), packet32::Frame::NeedMore);
    // Begins with the last byte of the 4-byte length and stops before the last byte of the
    // message, so no step completes it.
    for (int i = 3; i < second.size() - 1; ++i) {
        device.feed(second.mid(i, 1));
        QCOMPARE(packet32::takeFrame(&device, &pending, &body), packet32::Frame::NeedMore);
    }
    QCOMPARE(pending, quint32(second.size() - 4));
    device.feed(second.right(1));
    QCOMPARE(packet32::takeFrame(&device, &pending, &body), packet32::Frame::Complete);
    packet32 read;
    QVERIFY(read.readBody(body));
    QCOMPARE(read.payload, QByteArray("two"));
    // Back at 0, the caller's variable says that no length is pending and the next call starts
    // with a new one.
    QCOMPARE(pending, quint32(0));
}

void TestNetPackets::badMessages_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("frame");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QByteArray>("payload");
    const int complete = int(packet32::Frame::Complete);
    const QByteArray good = packet32(4, QByteArray("data")).message();
    QByteArray damaged = good;
    // A zlib stream ends in a 4-byte checksum. Changing the third byte from the end breaks only
    // that, so the frame and the other fields stay readable.
    damaged[damaged.size() - 3] = char(damaged.at(damaged.size() - 3) ^ 0x5a);
    QTest::newRow("length 0") << QByteArray(4, '\0') << complete << false << QByteArray();
    // A body needs at least 3 + 1 + 1 + 4 + 4 = 13 bytes; here the text length is cut after 3 of
    // its 4. The frame still counts as Complete, and it is readBody() that refuses.
    QTest::newRow("length 8: too short for a packet") << QByteArray::fromHex("00000008" "5658410400ffffff") << complete
                                                      << false << QByteArray();
    // 0x10000001 is one byte more than 256 MiB, and only 16 bytes follow: the verdict must come
    // from the length alone, or it would be NeedMore.
    QTest::newRow("length over the cap: the connection is given up")
        << QByteArray::fromHex("10000001") + QByteArray(16, 'x') << int(packet32::Frame::TooLong) << false
        << QByteArray();
    QTest::newRow("text longer than the message")
        << QByteArray::fromHex("0000000d" "565841" "04" "00" "00001000" "00000000") << complete << false
        << QByteArray();
    QTest::newRow("payload longer than the message")
        << QByteArray::fromHex("0000000d" "565841" "04" "00" "ffffffff" "00010000") << complete << false
        << QByteArray();
    QTest::newRow("no payload array reads as an empty payload")
        << QByteArray::fromHex("0000000d" "565841" "04" "00" "ffffffff" "ffffffff") << complete << true << QByteArray();
    QTest::newRow("damaged zlib reads as an empty payload") << damaged << complete << true << QByteArray();
    // The first 4 of the 10 payload bytes are the size field of qCompress(), here 4294967295. The
    // body has 13 + 10 = 23 = 0x17 bytes.
    QTest::newRow("4 GiB declared in 10 bytes reads as an empty payload")
        << QByteArray::fromHex("00000017" "565841" "04" "00" "ffffffff" "0000000a" "ffffffff789c63000000")
        << complete << true << QByteArray();
}

void TestNetPackets::badMessages()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, frame);
    QFETCH(bool, readable);
    QFETCH(QByteArray, payload);
    TrickleDevice device;
    device.feed(stream);
    quint32 pending = 0;
    QByteArray body;
    QCOMPARE(int(packet32::takeFrame(&device, &pending, &body)), frame);
    if (frame != int(packet32::Frame::Complete))
        return;
    packet32 read;
    QCOMPARE(read.readBody(body), readable);
    if (readable)
        QCOMPARE(read.payload, payload);
}

void TestNetPackets::refusedPayloadsSayWhy_data()
{
    QTest::addColumn<QByteArray>("compressed");
    QTest::addColumn<QString>("reason");
    QByteArray damaged = qCompress(QByteArray("payload of a request"));
    damaged[damaged.size() - 3] = char(damaged.at(damaged.size() - 3) ^ 0x5a);
    QTest::newRow("a sound payload") << qCompress(QByteArray("payload of a request")) << "";
    QTest::newRow("an empty payload") << QByteArray(4, '\0') << "";
    QTest::newRow("damaged") << damaged << "A packet's payload is refused: it is damaged or cut short";
    QTest::newRow("4 GiB declared")
        << QByteArray::fromHex("ffffffff789c63000000") << "A packet's payload is refused: it inflates to more than 256 MB";
}

// A payload that is not taken is not taken in silence.
void TestNetPackets::refusedPayloadsSayWhy()
{
    QFETCH(QByteArray, compressed);
    QFETCH(QString, reason);
    MessageCatcher catcher;
    const QByteArray payload = inflatePayload(compressed);
    // An empty result is right in two cases: the payload was refused, or its input was the 4-byte
    // form of no data.
    QCOMPARE(payload.isEmpty(), !reason.isEmpty() || compressed.size() == 4);
    if (reason.isEmpty())
        QVERIFY(catcher.messages().isEmpty());
    else
        QCOMPARE(catcher.messages(), QStringList{reason});
}

void TestNetPackets::badDatagrams_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QByteArray>("magic");
    QTest::addColumn<int>("code");
    const QByteArray good = packet16::datagram(1, QByteArray("<r/>"));
    QByteArray marker = good;
    marker[2] = 'W';
    QByteArray code = good;
    code[5] = char(11);
    QByteArray longer = good;
    // Adds one to the low byte of the big-endian length; the datagram is far shorter than 255
    // bytes, so there is no carry.
    longer[1] = char(uchar(longer.at(1)) + 1);
    QTest::newRow("one byte") << QByteArray("\x01") << false << QByteArray() << 0;
    QTest::newRow("fewer bytes than the length says") << longer << false << QByteArray() << 0;
    QTest::newRow("cut inside the payload") << good.left(good.size() - 2) << false << QByteArray() << 0;
    QTest::newRow("bytes beyond the length are not looked at") << good + "junk" << true << QByteArray("VXA") << 1;
    // readDatagram() does not judge marker or code, so a caller has to check both before it uses
    // the packet.
    QTest::newRow("wrong marker is read for the caller to refuse") << marker << true << QByteArray("WXA") << 1;
    QTest::newRow("code above 10 is read for the caller to refuse") << code << true << QByteArray("VXA") << 11;
}

void TestNetPackets::badDatagrams()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, readable);
    QFETCH(QByteArray, magic);
    QFETCH(int, code);
    packet16 read;
    QCOMPARE(read.readDatagram(datagram), readable);
    if (!readable)
        return;
    QCOMPARE(read.magic, magic);
    QCOMPARE(int(read.code), code);
}

VEXA_TEST_MAIN(TestNetPackets)
#include "tst_netPackets.moc"
