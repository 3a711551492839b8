/*
 * Checks two text helpers against tables of expected results. pieces runs splitKeepRefs on a slice
 * of a longer string and splitKeep on the bare text, and both must give the same list, empty
 * pieces included. fixedNumbers compares a double written with a given number of decimals to the
 * expected text.
 */
#include "testMain.h"

#include "data/requestText.h"

using Pieces = QStringList;

// The cells of a list answer's rows are read as pieces of the answer, without copying it: the
// pieces are those the plain split gives.
class TestRequestText : public QObject
{
    Q_OBJECT
private slots:
    void pieces_data();
    void pieces();
    void fixedNumbers_data();
    void fixedNumbers();
};

void TestRequestText::pieces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<Pieces>("pieces");
    QTest::newRow("cells of a row") << "42||,Anna||,||,1.5" << "||," << Pieces{"42", "Anna", "", "1.5"};
    QTest::newRow("empty pieces at both ends") << "||:a||:||:" << "||:" << Pieces{"", "a", "", ""};
    // In c|||,d the separator is matched at the second bar, so the first one stays with the piece:
    // c| and d.
    QTest::newRow("single bars are text") << "a|b||,c|||,d" << "||," << Pieces{"a|b", "c|", "d"};
    QTest::newRow("another separator is text") << "a||:b||,c" << "||," << Pieces{"a||:b", "c"};
    QTest::newRow("a separator cut off at the end") << "a||" << "||," << Pieces{"a||"};
    QTest::newRow("no separator") << "plain" << "||;" << Pieces{"plain"};
    QTest::newRow("empty text") << "" << "||;" << Pieces{""};
    QTest::newRow("separators only") << "||;||;" << "||;" << Pieces{"", "", ""};
}

void TestRequestText::pieces()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(Pieces, pieces);
    // A row in the middle of a longer answer.
    const QString around = "||," + text + "||,";
    // Position 3 skips the leading separator. Separators stand on both sides of the slice, so a
    // scan that ran past its bounds would yield extra pieces. The references point into around,
    // which must outlive them.
    const QStringRef row = around.midRef(3, text.size());
    QStringList found;
    for (const QStringRef &piece : Req::splitKeepRefs(row, separator, 4))
        found << piece.toString();
    QCOMPARE(found, pieces);
    QCOMPARE(Req::splitKeep(text, separator), pieces);
}

void TestRequestText::fixedNumbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    // Rounded as the number reads, halves away from zero, whatever the double below or above it.
    QTest::newRow("an average's half") << 238.82 / 4 << 2 << "59.71";
    QTest::newRow("a half below its double") << 93.33 / 2 << 2 << "46.67";
    QTest::newRow("a negative half") << -93.33 / 2 << 2 << "-46.67";
    // The nearest double to 1.005 lies slightly below it, so rounding the binary value would give
    // 1.00.
    QTest::newRow("a half cent") << 1.005 << 2 << "1.01";
    // 0.125 is exact in binary, so this row tells rounding away from zero (0.13) from rounding to
    // even (0.12).
    QTest::newRow("an exact half") << 0.125 << 2 << "0.13";
    QTest::newRow("an exact half of a unit") << 2.5 << 0 << "3";
    QTest::newRow("below the half") << 2.6749 << 2 << "2.67";
    QTest::newRow("a carry into a new digit") << 999.995 << 2 << "1000.00";
    // The sign is dropped when the rounded digits are all zero.
    QTest::newRow("no sign before a zero") << -0.004 << 2 << "0.00";
    QTest::newRow("a half up to one") << -0.5 << 0 << "-1";
    QTest::newRow("far below the last decimal") << 4e-9 << 2 << "0.00";
    QTest::newRow("more decimals than the number has") << 1.1 << 5 << "1.10000";
    // 1e21 is beyond the 64-bit integer range, so the digits cannot come from a scaled 64-bit
    // integer.
    QTest::newRow("a large number") << 1e21 << 2 << "1000000000000000000000.00";
    // A negative count of decimals acts as 0.
    QTest::newRow("no decimals below zero") << 7.25 << -1 << "7";
}

void TestRequestText::fixedNumbers()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(Req::fixedNumber(value, decimals), text);
}

VEXA_TEST_MAIN(TestRequestText)
#include "tst_requestText.moc"
