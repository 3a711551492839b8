/*
 * Checks two functions that inflate data only up to a given bound, and the wording of their
 * refusals. Both run through one table, whose raw column chooses between the form qCompress()
 * gives, with four length bytes in front, and a bare deflate stream. The helpers build inputs that
 * qCompress() would not give, such as one with a false length. A row expects the bytes and the
 * reason together, and each refusal comes with an empty result.
 */
#include "testMain.h"

#include "classes/compressedData.h"

// QTest columns carry their values as QVariant, so the enum has to be a known metatype for
// addColumn and QFETCH.
Q_DECLARE_METATYPE(InflateRefusal)

namespace {

// 65536 bytes, given to both functions in every row: a value of that size still passes and one of
// 65537 does not.
constexpr int Bound = 64 * 1024;

// The toolkit's form with another stated length in front of the same stream.
QByteArray stating(quint32 length, const QByteArray &compressed)
{
    // The length stands in the first four bytes, highest byte first: 16 becomes 00 00 00 10. The
    // input must have these four bytes already; the stream behind them stays as it is.
    QByteArray out = compressed;
    out[0] = char(length >> 24);
    out[1] = char(length >> 16);
    out[2] = char(length >> 8);
    out[3] = char(length);
    return out;
}

// A raw deflate stream, as a zip entry holds it: the toolkit's form without its length, the zlib
// header and the checksum at its end.
QByteArray rawDeflate(const QByteArray &data)
{
    // Cuts four length bytes and two header bytes in front and four checksum bytes at the end. The
    // data must not be empty: qCompress() then gives the four length bytes alone, and chopped(4)
    // has nothing to cut.
    return qCompress(data, 9).mid(4 + 2).chopped(4);
}

} // namespace

// The one inflation of data from outside: a value inflates only within its bound, and a refusal
// says whether the value was too large or damaged.
class TestCompressedData : public QObject
{
    Q_OBJECT
private slots:
    void boundedInflation_data();
    void boundedInflation();
    void refusalTexts_data();
    void refusalTexts();
};

void TestCompressedData::boundedInflation_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("raw");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<InflateRefusal>("refusal");
    const QByteArray text = "a short text, a short text, a short text";
    const QByteArray atBound(Bound, 'b');
    const QByteArray beyond(Bound + 1, 'b');
    const QByteArray big(8 * 1024 * 1024, 'c');
    const QByteArray packedBig = qCompress(big, 9);
    QTest::newRow("a text within the bound") << qCompress(text) << false << text << InflateRefusal::None;
    QTest::newRow("exactly the bound") << qCompress(atBound) << false << atBound << InflateRefusal::None;
    QTest::newRow("one byte beyond, said by its length")
        << qCompress(beyond) << false << QByteArray() << InflateRefusal::TooLarge;
    // The length says 16, but the stream holds 65537 bytes, so the limit has to be kept while
    // inflating and not only by the number in front.
    QTest::newRow("one byte beyond, its length saying less")
        << stating(16, qCompress(beyond)) << false << QByteArray() << InflateRefusal::TooLarge;
    QTest::newRow("8 MB in a few kilobytes, stating 16 bytes")
        << stating(16, packedBig) << false << QByteArray() << InflateRefusal::TooLarge;
    // The text itself would fit, yet the stated 4294967295 is enough for a refusal. Read into a
    // signed 32-bit int it would be -1 and seem to lie within the bound.
    QTest::newRow("a length of 4 GB in front of a short text")
        << stating(0xffffffffu, qCompress(text)) << false << QByteArray() << InflateRefusal::TooLarge;
    // Four zero bytes are what qCompress() gives for empty data, so this succeeds. The next row
    // states 16 bytes with no stream behind and counts as damaged.
    QTest::newRow("an empty original: its length alone") << QByteArray(4, '\0') << false << QByteArray()
                                                          << InflateRefusal::None;
    QTest::newRow("a length alone that states bytes")
        << QByteArray::fromHex("00000010") << false << QByteArray() << InflateRefusal::Damaged;
    QTest::newRow("shorter than a length") << QByteArray("ab") << false << QByteArray() << InflateRefusal::Damaged;
    QTest::newRow("no zlib stream after the length")
        << QByteArray::fromHex("00000010") + "not a zlib stream" << false << QByteArray() << InflateRefusal::Damaged;
    // The stated 65536 lies within the bound, so the missing end is what decides: Damaged, not
    // TooLarge.
    QTest::newRow("a stream cut short") << qCompress(atBound).left(40) << false << QByteArray()
                                        << InflateRefusal::Damaged;
    QTest::newRow("raw: within the bound") << rawDeflate(text) << true << text << InflateRefusal::None;
    QTest::newRow("raw: exactly the bound") << rawDeflate(atBound) << true << atBound << InflateRefusal::None;
    // A raw stream states no length, so the size can only be noticed while inflating.
    QTest::newRow("raw: 8 MB") << rawDeflate(big) << true << QByteArray() << InflateRefusal::TooLarge;
    QTest::newRow("raw: cut short") << rawDeflate(atBound).left(20) << true << QByteArray()
                                    << InflateRefusal::Damaged;
    // mid(4) takes off the length but leaves the zlib header, which the raw reading must not
    // accept.
    QTest::newRow("raw: a zlib stream is no raw one")
        << qCompress(text).mid(4) << true << QByteArray() << InflateRefusal::Damaged;
}

void TestCompressedData::boundedInflation()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, raw);
    QFETCH(QByteArray, expected);
    QFETCH(InflateRefusal, refusal);
    // No row expects -1, so a function that leaves the reason unset, on success too, fails the
    // comparison.
    InflateRefusal why = InflateRefusal(-1);
    const QByteArray out = raw ? inflateRawBounded(input, Bound, &why) : uncompressBounded(input, Bound, &why);
    QCOMPARE(out, expected);
    QCOMPARE(int(why), int(refusal));
}

void TestCompressedData::refusalTexts_data()
{
    QTest::addColumn<InflateRefusal>("refusal");
    QTest::addColumn<int>("bound");
    QTest::addColumn<QString>("text");
    // The bound is worded in the unit that fits: 2097152 as 2 MB, 65536 as 64 KB, and 1000, less
    // than one KB, in bytes.
    QTest::newRow("megabytes") << InflateRefusal::TooLarge << 2 * 1024 * 1024 << "it inflates to more than 2 MB";
    QTest::newRow("kilobytes") << InflateRefusal::TooLarge << 64 * 1024 << "it inflates to more than 64 KB";
    QTest::newRow("bytes") << InflateRefusal::TooLarge << 1000 << "it inflates to more than 1000 bytes";
    // The bound plays no part in this text, nor in the empty one for None.
    QTest::newRow("damaged") << InflateRefusal::Damaged << 1000 << "it is damaged or cut short";
    QTest::newRow("inflated") << InflateRefusal::None << 1000 << "";
}

void TestCompressedData::refusalTexts()
{
    QFETCH(InflateRefusal, refusal);
    QFETCH(int, bound);
    QFETCH(QString, text);
    QCOMPARE(inflateRefusalText(refusal, bound), text);
}

VEXA_TEST_MAIN(TestCompressedData)
#include "tst_compressedData.moc"
