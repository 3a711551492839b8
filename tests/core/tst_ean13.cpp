/*
 * Tests the EAN-13 class from its digits to its picture. First the check digit, the digit groups
 * and the string of light and dark modules are compared with known values, then single pixels of a
 * drawing, and last the external zbarimg program reads a saved drawing back. Images start out red,
 * a colour the symbol does not use, so untouched pixels can be told from the white background.
 * draw() ends the painter it is given, so the image can be read right after it.
 */
#include "externalTool.h"
#include "testMain.h"

#include "classes/Ean13.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// An image of the symbol's nominal proportions, 4 pixels per module.
QImage drawn(Ean13 &ean, bool antialias = false)
{
    const int width = Ean13::kModules * 4;
    QImage image(width, int(width * ean.nominalHeight() / ean.nominalWidth()), QImage::Format_RGB32);
    image.fill(Qt::red);
    // The nominal width is in millimetres, so dividing by 25.4 gives inches; the next lines turn
    // dots per inch into the dots per metre that QImage takes.
    const double dpi = width / (ean.nominalWidth() / 25.4);
    image.setDotsPerMeterX(int(dpi / 0.0254));
    image.setDotsPerMeterY(int(dpi / 0.0254));
    QPainter painter(&image);
    ean.draw(QRectF(0, 0, image.width(), image.height()), &painter, antialias);
    return image;
}

} // namespace

class TestEan13 : public QObject
{
    Q_OBJECT
private slots:
    void codes_data();
    void codes();
    void barPatternFollowsTheStandard();
    void drawingFillsAndEndsThePainter();
    void emptyCodeDrawsNothing();
    void zbarDecodesTheDrawing_data();
    void zbarDecodesTheDrawing();
};

void TestEan13::codes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("check");
    QTest::addColumn<QString>("leading");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("modules");

    // The check digit weighs the digits 1 and 3 in turn: 17 + 3 * 22 = 83, and 7 more reach 90.
    // The 113 modules are 9 + 3 + 42 + 5 + 42 + 3 + 9.
    QTest::newRow("twelve digits get their check digit") << "590123412345" << 7 << "5" << "901234" << "123457" << 113;
    // With the thirteenth digit given, checkDigit() is 0 and the 7 comes from the code itself.
    QTest::newRow("thirteen digits are drawn as given") << "5901234123457" << 0 << "5" << "901234" << "123457" << 113;
    QTest::newRow("longer codes are cut to thirteen") << "59012341234579999" << 0 << "5" << "901234" << "123457" << 113;
    QTest::newRow("another leading digit") << "400638133393" << 1 << "4" << "006381" << "333931" << 113;
    // With X as 0 the sum is 17 + 3 * 17 = 68, so the check digit is 2.
    QTest::newRow("a letter counts as 0 but shows as typed") << "59012341234X" << 2 << "5" << "901234" << "1234X2" << 113;
    // The sum 1 + 3 * 2 + 3 = 10 gives check digit 0, which is appended: 1 leads and 230 forms the
    // left group. The centre and end guards are still there without a right group.
    QTest::newRow("short code gives a short pattern") << "123" << 0 << "1" << "230" << "" << 9 + 3 + 21 + 5 + 3 + 9;
}

void TestEan13::codes()
{
    QFETCH(QString, code);
    QFETCH(int, check);
    QFETCH(QString, leading);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, modules);

    Ean13 ean(code);
    QCOMPARE(ean.checkDigit(), check);
    QCOMPARE(ean.leadingDigit(), leading);
    QCOMPARE(ean.leftGroup(), left);
    QCOMPARE(ean.rightGroup(), right.left(6));
    QCOMPARE(ean.barPattern().size(), modules);
}

void TestEan13::barPatternFollowsTheStandard()
{
    const QString pattern = Ean13("590123412345").barPattern();
    QCOMPARE(pattern.left(12), QString("000000000101"));
    // The left six start at 12, after 9 quiet and 3 guard modules, and take 6 * 7 = 42, so the
    // centre guard starts at 54 and the right six at 59.
    QCOMPARE(pattern.mid(54, 5), QString("01010"));
    QCOMPARE(pattern.right(12), QString("101000000000"));
    // Leading 5 picks L G G L L G for the left six: 9 in L, 0 in G, 1 in G.
    QCOMPARE(pattern.mid(12, 21), QString("0001011" "0100111" "0110011"));
    // The right six in the R set: 1 and the check digit 7.
    QCOMPARE(pattern.mid(59, 7), QString("1100110"));
    QCOMPARE(pattern.mid(94, 7), QString("1000100"));
}

void TestEan13::drawingFillsAndEndsThePainter()
{
    Ean13 ean("590123412345");
    QImage image(452, 314, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    // The fractions are cut off, giving 10, 20, 300 and 200. Rounding to 11 and 301 would move the
    // start guard from pixel 65 to 66 and fail the checks below.
    ean.draw(QRectF(10.7, 20.2, 300.9, 200.5), &painter, true);
    QVERIFY(!painter.isActive());
    QCOMPARE(image.pixelColor(11, 21), QColor(Qt::white));   // quiet zone
    QCOMPARE(image.pixelColor(10 + 300 - 1, 220 - 1), QColor(Qt::white));
    QCOMPARE(image.pixelColor(9, 21), QColor(Qt::red));      // outside the rectangle
    QCOMPARE(image.pixelColor(10 + 310, 100), QColor(Qt::red));
    // Modules of 2 whole pixels, the 74 left over shared by the quiet zones. The start guard
    // reaches to the bottom, the digit bars stop above the digits.
    const int left = 10 + (300 - 113 * 2) / 2;
    QCOMPARE(image.pixelColor(left + 9 * 2 - 1, 215), QColor(Qt::white));
    QCOMPARE(image.pixelColor(left + 9 * 2, 215), QColor(Qt::black));
    QCOMPARE(image.pixelColor(left + 9 * 2 + 1, 215), QColor(Qt::black));
    QCOMPARE(image.pixelColor(left + 10 * 2, 215), QColor(Qt::white));
    // Module 15 is the first dark one of the digit 9, whose pattern 0001011 starts at module 12.
    const int digitBarX = left + 15 * 2 + 1;
    QCOMPARE(image.pixelColor(digitBarX, 100), QColor(Qt::black));
}

void TestEan13::emptyCodeDrawsNothing()
{
    Ean13 ean("");
    const QImage image = drawn(ean);
    // Comparing with a plain red image shows that not even the white background is painted for an
    // empty code.
    QImage red(image.size(), QImage::Format_RGB32);
    red.fill(Qt::red);
    QCOMPARE(image, red);
    QVERIFY(ean.barPattern().isEmpty());
}

void TestEan13::zbarDecodesTheDrawing_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("antialias");
    QTest::newRow("twelve digits") << "590123412345" << false;
    QTest::newRow("thirteen digits, antialiased") << "5901234123457" << true;
    // The leading digit has no bars of its own and is read from the choice of L and G sets in the
    // left six. The sum is 20 + 3 * 30 = 110, so zbarimg must return 0123456789050.
    QTest::newRow("leading zero") << "012345678905" << false;
}

void TestEan13::zbarDecodesTheDrawing()
{
    QFETCH(QString, code);
    QFETCH(bool, antialias);
    VEXA_REQUIRE_TOOL("zbarimg");
    Ean13 ean(code);
    QTemporaryDir dir;
    const QString file = dir.filePath("barcode.png");
    QVERIFY(drawn(ean, antialias).save(file));
    // --raw prints the bare digits without the name of the symbology, and -q keeps the statistics
    // out.
    const ToolResult zbar = runTool("zbarimg", {"--raw", "-q", file});
    QCOMPARE(zbar.exitCode, 0);
    QCOMPARE(QString::fromLatin1(zbar.out).trimmed(), ean.digits().left(13));
}

VEXA_TEST_MAIN(TestEan13)
#include "tst_ean13.moc"
