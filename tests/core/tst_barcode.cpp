/*
 * Checks barcode drawing and the encoding of Interleaved 2 of 5 and Code 128 at three levels: the
 * string of 0 and 1 modules, the pixels painted from it, and what an external reader makes of the
 * picture. The Barcode tests call Draw before looking at encodedValue and rawData, since drawing
 * also encodes and pads; the Code128 tests call Encode, which fills formattedData. Refused input
 * is recognised by the result together with the messages a MessageCatcher collects.
 */
#include "MessageCatcher.h"
#include "externalTool.h"
#include "testMain.h"

#include "classes/barcode/Barcode.h"
#include "classes/barcode/symbologies/Code128.h"

#include <QPainter>
#include <QTemporaryDir>

namespace {

QString joined(const QString &spaced)
{
    return QString(spaced).remove(QLatin1Char(' '));
}

// The check symbol's value, read back from the pattern Encode put before the stop.
int checkValue(Code128 &code, const QString &modules)
{
    // The string ends with the 11 modules of the check symbol and the 13 of the stop, so the check
    // starts 24 from the end. The string must be at least that long.
    const QString pattern = modules.mid(modules.size() - 24, 11);
    return code.findRows(Code128::PatternColumn, pattern).value(0).value(Code128::ValueColumn).toInt();
}

// zbarimg's reading of a picture with white quiet zones around it.
QString decoded(const QImage &image)
{
    QImage framed(image.width() + 80, image.height() + 40, QImage::Format_RGB32);
    framed.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so nothing is painting on framed
    // any more when it is saved. The offset is half of the added size, which centres the picture.
    QPainter(&framed).drawImage(40, 20, image);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("code.png"));
    framed.save(path);
    const ToolResult r = runTool(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
    QString text = QString::fromUtf8(r.out);
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace

class TestBarcode : public QObject
{
    Q_OBJECT
private slots:
    void interleaved_data();
    void interleaved();
    void refusals_data();
    void refusals();
    void drawingSharesTheWidth_data();
    void drawingSharesTheWidth();
    void code128Elements_data();
    void code128Elements();
    void code128Failures_data();
    void code128Failures();
    void fnc4InSetBIsCheckedByItsOwnValue();
    void zbarReadsThePictures_data();
    void zbarReadsThePictures();
};

void TestBarcode::interleaved_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("modules");
    QTest::addColumn<QString>("rawAfter");

    // A pair takes 14 modules: bars carry the first digit, spaces the second, narrow ones 1 module
    // wide and wide ones 2. Start and stop take 4 each, so "12" gives 4 + 14 + 4 = 22.
    QTest::newRow("one pair between start and stop") << "12" << "1010 11010010101100 1101" << "12";
    QTest::newRow("odd length gets a leading zero")
        << "123" << "1010 10010110110100 10011001010110 1101" << "0123";
}

void TestBarcode::interleaved()
{
    QFETCH(QString, data);
    QFETCH(QString, modules);
    QFETCH(QString, rawAfter);
    Barcode code(Barcode::Interleaved2of5Type, data, 180, 60, Qt::black, Qt::white);
    const QImage image = code.Draw();
    QCOMPARE(code.encodedValue, joined(modules));
    QCOMPARE(code.rawData, rawAfter);
    QCOMPARE(image.size(), QSize(180, 60));
}

void TestBarcode::refusals_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QStringList>("lines");

    const QString i25 = QStringLiteral("EI25-2: Numeric Data Only");
    // Follows the encoder's own message when the data is refused, because drawing then finds
    // nothing encoded.
    const QString notEncoded = QStringLiteral("EGENERATE_IMAGE-1: Must be encoded first.");
    QTest::newRow("empty") << 7 << "" << QStringList{"EENCODE-1"};
    QTest::newRow("blanks only, any type") << 27 << " \t " << QStringList{"EENCODE-1"};
    QTest::newRow("type unspecified") << 0 << "12" << QStringList{"EENCODE-2"};
    QTest::newRow("unsupported type") << 5 << "12" << QStringList{"Unsupported encoding type specified."};
    QTest::newRow("letter in I25") << 7 << "12a4" << QStringList{i25, notEncoded};
    QTest::newRow("plus sign in I25") << 7 << "+12" << QStringList{i25, notEncoded};
    QTest::newRow("minus sign in I25") << 7 << "-1" << QStringList{i25, notEncoded};
    // Digits alone are not enough: this value exceeds 18446744073709551615, the largest in 64
    // bits, and gets the same message as letters. The nineteen digits in
    // drawingSharesTheWidth_data still fit.
    QTest::newRow("twenty digits above 64 bits") << 7 << "99999999999999999999" << QStringList{i25, notEncoded};
    QTest::newRow("Cyrillic in I25") << 7 << QStringLiteral("чп") << QStringList{i25, notEncoded};
    QTest::newRow("Cyrillic in Code 128") << 27 << QStringLiteral("Жук")
                                          << QStringList{"EC128-2", "EC128-5: Could not find encoding of a value( Ж )",
                                                         notEncoded};
}

void TestBarcode::refusals()
{
    QFETCH(int, type);
    QFETCH(QString, data);
    QFETCH(QStringList, lines);
    // Set up before the Barcode so that messages from both its constructor and Draw are caught.
    // The loop below checks that each listed line is present, not their order or the absence of
    // others.
    MessageCatcher catcher;
    Barcode code(type, data, 250, 80, Qt::black, Qt::white);
    QVERIFY(code.Draw().isNull());
    for (const QString &line : lines)
        QVERIFY2(catcher.contains(line), qPrintable(catcher.messages().join('\n')));
}

void TestBarcode::drawingSharesTheWidth_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("width");
    // The module width is the whole quotient and the offset half of the rest: 180 / 22 = 8 leaves
    // 4, so offset 2; 180 / 148 = 1 leaves 32, so offset 16.
    QTest::addColumn<int>("moduleWidth");
    QTest::addColumn<int>("offset");

    // "12" has 22 modules; 19 digits pad to 20 and give 148.
    QTest::newRow("22 modules in 180 pixels") << "12" << 180 << 8 << 2;
    QTest::newRow("exactly as wide as the modules") << "12" << 22 << 1 << 0;
    QTest::newRow("nineteen digits fit with module 1") << "1234567890123456789" << 180 << 1 << 16;
}

void TestBarcode::drawingSharesTheWidth()
{
    QFETCH(QString, data);
    QFETCH(int, width);
    QFETCH(int, moduleWidth);
    QFETCH(int, offset);
    Barcode code(Barcode::Interleaved2of5Type, data, width, 10, Qt::black, Qt::white);
    const QImage image = code.Draw();
    QCOMPARE(image.format(), QImage::Format_Mono);
    // Every pixel column shows the module it belongs to; the edges stay background.
    for (int x = 0; x < width; ++x) {
        // Left of the offset the division rounds toward zero, as in (0 - 2) / 8 = 0, and would
        // name module 0, which is a bar; hence the separate test of x. The upper bound keeps at()
        // within encodedValue.
        const int module = (x - offset) / moduleWidth;
        const bool inside = x >= offset && module < code.encodedValue.size();
        const bool dark = inside && code.encodedValue.at(module) == QLatin1Char('1');
        for (int y : {0, 9})
            QCOMPARE(QColor(image.pixel(x, y)) == QColor(Qt::black), dark);
    }
}

void TestBarcode::code128Elements_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("elements");
    // The start value plus each symbol's value times its position, modulo 103. For "12" in set C
    // that is (105 + 12 * 1) % 103 = 14.
    QTest::addColumn<int>("check");

    QTest::newRow("digit pair in set C") << "12" << 0 << QStringList{"START_C", "12"} << 14;
    QTest::newRow("lone digit in set A") << "1" << 0 << QStringList{"START_A", "1"} << 17;
    // CODE_A takes a position of its own, so the 3, with value 19, counts three times: 105 + 12 *
    // 1 + 101 * 2 + 19 * 3 = 376, and 376 % 103 = 67.
    QTest::newRow("odd digits end in set A") << "123" << 0 << QStringList{"START_C", "12", "CODE_A", "3"} << 67;
    QTest::newRow("capitals in set A") << "ABC" << 0 << QStringList{"START_A", "A", "B", "C"} << 0;
    QTest::newRow("lower case switches to B")
        << "Hello" << 0 << QStringList{"START_A", "H", "CODE_B", "e", "l", "l", "o"} << 60;
    // The apostrophe exists in sets A and B. Mode 0 returns to A for it instead of staying in B,
    // so the b needs another CODE_B.
    QTest::newRow("shared characters go back to A")
        << "a'b" << 0 << QStringList{"START_B", "a", "CODE_A", "'", "CODE_B", "b"} << 92;
    QTest::newRow("set C pads an odd count") << "123" << 3 << QStringList{"START_C", "01", "23"} << 49;
}

void TestBarcode::code128Elements()
{
    QFETCH(QString, data);
    QFETCH(int, mode);
    QFETCH(QStringList, elements);
    QFETCH(int, check);
    Code128 code(data, mode);
    const QString modules = code.Encode();
    QCOMPARE(code.formattedData, elements);
    QCOMPARE(checkValue(code, modules), check);
    // The elements include the start; the check adds one more symbol of 11 modules and the stop
    // adds 13, so two elements give 46.
    QCOMPARE(modules.size(), 11 * (elements.size() + 1) + 13);
    QVERIFY(modules.endsWith(QLatin1String("1100011101011")));
}

void TestBarcode::code128Failures_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("modules");
    QTest::addColumn<QString>("line");

    // The letters leave no data symbols, yet a code is still returned: start C, the pattern for
    // the check 105 % 103 = 2, and the stop with its closing 11.
    QTest::newRow("set C with letters has no data")
        << "abc" << 3 << "11010011100 11001100110 11000111010 11" << "EC128-6";
    QTest::newRow("lower case in set A") << "a" << 1 << "" << "EC128-5: Could not find encoding of a value( a ) in C128 type 1";
    // Built from a QChar because a C string literal would end at the NUL and give empty data.
    QTest::newRow("NUL is in no set") << QString(QChar(0)) << 0 << "" << "EC128-2";
}

void TestBarcode::code128Failures()
{
    QFETCH(QString, data);
    QFETCH(int, mode);
    QFETCH(QString, modules);
    QFETCH(QString, line);
    MessageCatcher catcher;
    Code128 code(data, mode);
    QCOMPARE(code.Encode(), joined(modules));
    QVERIFY2(catcher.contains(line), qPrintable(catcher.messages().join('\n')));
}

void TestBarcode::fnc4InSetBIsCheckedByItsOwnValue()
{
    // Set B encodes FNC4 as 100; set A's 101 for the same character would break the check.
    Code128 code(QString(QChar(0x00CB)) + QLatin1Char('a'), 2);
    const QString modules = code.Encode();
    QCOMPARE(code.formattedData, (QStringList{"START_B", QString(QChar(0x00CB)), "a"}));
    // This is 334 % 103 = 25; with 101 in place of 100 it would be 26.
    QCOMPARE(checkValue(code, modules), (104 + 100 * 1 + 65 * 2) % 103);
}

void TestBarcode::zbarReadsThePictures_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("width");

    QString printable;
    for (ushort c = 0x20; c < 0x7F; ++c)
        printable += QChar(c);
    QString pairs;
    for (int v = 0; v < 100; ++v)
        pairs += QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));

    QTest::newRow("I25 at the template size") << 7 << "123456" << 180;
    QTest::newRow("Code 128 at the template size") << 27 << "Hello" << 250;
    QTest::newRow("Code 128 switching sets") << 27 << "a'b12345Z" << 250;
    // Three pixels for each module: 95 characters plus start and check make 97 symbols, and with
    // the stop 1080 modules, so 3240 pixels. In the next row two digits share a symbol, hence half
    // the length: 1135 modules, 3405 pixels.
    QTest::newRow("every set B symbol") << 29 << printable << 3 * (11 * (printable.size() + 2) + 13);
    QTest::newRow("every set C symbol") << 27 << pairs << 3 * (11 * (pairs.size() / 2 + 2) + 13);
}

void TestBarcode::zbarReadsThePictures()
{
    VEXA_REQUIRE_TOOL("zbarimg");
    QFETCH(int, type);
    QFETCH(QString, data);
    QFETCH(int, width);
    Barcode code(type, data, width, 80, Qt::black, Qt::white);
    const QImage image = code.Draw();
    QVERIFY(!image.isNull());
    QCOMPARE(decoded(image), data);
}

VEXA_TEST_MAIN(TestBarcode)
#include "tst_barcode.moc"
