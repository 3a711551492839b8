/*
 * Compares two ways of showing a rounded decimal number: localizedPlain(), which works on the
 * text, and localized(), which works on a double. One table feeds texts that must be accepted, and
 * there both results have to agree in each listed locale, with and without digit groups. The other
 * table feeds texts that must be refused with the output arguments left alone.
 */
#include "testMain.h"

#include "classes/DecimalRound.h"

#include <QLocale>

// A number a base stores as plain text is rounded from its digits as they stand, to what the
// rounding of the double it reads as gives, in every locale; any other text is left to the double.
class TestDecimalRound : public QObject
{
    Q_OBJECT
private slots:
    void plainTexts_data();
    void plainTexts();
    void otherTexts_data();
    void otherTexts();
};

void TestDecimalRound::plainTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("english"); // en_US with digit groups
    // 59.705 has no exact double, so the expected result follows the decimal digits: the 5 in the
    // third place lifts 59.70 to 59.71.
    QTest::newRow("a half away from zero") << "59.705" << 2 << "59.71";
    QTest::newRow("a negative half") << "-46.665" << 2 << "-46.67";
    QTest::newRow("a half that carries") << "999.995" << 2 << "1,000.00";
    QTest::newRow("rounded to zero loses its sign") << "-0.004" << 2 << "0.00";
    QTest::newRow("a half of the last place") << "0.5" << 0 << "1";
    QTest::newRow("zeros around the digits") << "007.50" << 3 << "7.500";
    QTest::newRow("a whole number") << "1200" << 2 << "1,200.00";
    // A negative count of decimals gives the same as 0, so 12.5 becomes 13.
    QTest::newRow("fewer decimals than none") << "12.5" << -1 << "13";
    QTest::newRow("negative zero") << "-0" << 1 << "0.0";
    QTest::newRow("fifteen digits") << "123456789012.345" << 2 << "123,456,789,012.35";
    // "0." and thirty decimals make 32 characters, which is still accepted; otherTexts_data() has
    // a text of 33 that is refused.
    QTest::newRow("a small number") << "0.000000000000000000000000000125" << 30 << "0.000000000000000000000000000125";
    // The expected text has no commas, although it is compared with the result that asks for
    // groups.
    QTest::newRow("a large number") << "12345678901234500000000000000000" << 0 << "12345678901234500000000000000000";
}

void TestDecimalRound::plainTexts()
{
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QFETCH(QString, english);
    bool read = false;
    const double value = text.toDouble(&read);
    QVERIFY(read);
    // en_US has to stay first, because the english column is compared with the first locale alone.
    const QList<QLocale> locales{QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c(), QLocale(QLocale::Russian),
                                 QLocale(QLocale::German), QLocale(QLocale::Arabic, QLocale::Egypt),
                                 QLocale(QLocale::Hindi, QLocale::India)};
    for (const QLocale &locale : locales) {
        for (const bool withoutGroups : {false, true}) {
            QString shown;
            bool zero = false;
            QVERIFY(DecimalRound::localizedPlain(locale, text, decimals, withoutGroups, &shown, &zero));
            QCOMPARE(shown, DecimalRound::localized(locale, value, decimals, withoutGroups));
            // The flag tells about the number before rounding: -0.004 is shown as 0.00 but does
            // not count as zero, while -0 does.
            QCOMPARE(zero, value == 0);
            if (locale == locales.first() && !withoutGroups)
                QCOMPARE(shown, english);
        }
    }
}

void TestDecimalRound::otherTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("a sign alone") << "-";
    QTest::newRow("an exponent") << "1e5";
    QTest::newRow("a plus sign") << "+1";
    QTest::newRow("blanks") << " 12";
    QTest::newRow("a point without digits after it") << "1.";
    QTest::newRow("a point without digits before it") << ".5";
    QTest::newRow("a comma") << "1,5";
    QTest::newRow("two points") << "1.2.3";
    QTest::newRow("sixteen significant digits") << "0.1234567890123456";
    QTest::newRow("thirty-three characters") << "123456789012345000000000000000000";
    QTest::newRow("not a number") << "nan";
}

void TestDecimalRound::otherTexts()
{
    QFETCH(QString, text);
    // Both outputs start with values that a refusal must leave in place; zero starts as true so
    // that a reset to false is noticed.
    QString shown = "unchanged";
    bool zero = true;
    QVERIFY(!DecimalRound::localizedPlain(QLocale::c(), text, 2, false, &shown, &zero));
    QCOMPARE(shown, QString("unchanged"));
    QVERIFY(zero);
}

VEXA_TEST_MAIN(TestDecimalRound)
#include "tst_decimalRound.moc"
