/*
 * Checks how a date format is derived from the system's and how typed dates and times are turned
 * into their normal form. A system short format is widened to full day, month and year, and its
 * separator is then read from the result; normalizeDate reads typed text by the assigned format
 * and writes it back in the same format. init() makes a new usefulFunctions for each test and row,
 * so a format assigned in one does not reach the next.
 */
#include "testMain.h"

#include "classes/usefulFunctions.h"

#include <QDate>

class TestUsefulDates : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void formatFromSystemShortFormat_data();
    void formatFromSystemShortFormat();
    void formatOfLocale_data();
    void formatOfLocale();
    void settingsFormUsesThisMachinesSeparator();
    void normalizeDate_data();
    void normalizeDate();
    void normalizeTime_data();
    void normalizeTime();
    void storedTimeReadsAsQtReadsIt_data();
    void storedTimeReadsAsQtReadsIt();
    void instancePointerFollowsLifetime();

private:
    usefulFunctions *m_useful = nullptr;
};

void TestUsefulDates::init()
{
    m_useful = new usefulFunctions;
}

void TestUsefulDates::cleanup()
{
    // Deleting null does nothing, so a test may delete the object itself, provided that it sets
    // the pointer to null, as instancePointerFollowsLifetime does.
    delete m_useful;
    m_useful = nullptr;
}

void TestUsefulDates::formatFromSystemShortFormat_data()
{
    QTest::addColumn<QString>("shortFormat");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("separator");

    // Each part is widened and the separator kept: "d" to "dd", "M" to "MM", "yy" to "yyyy".
    QTest::newRow("one-letter parts, two-digit year") << "d.M.yy" << "dd.MM.yyyy" << ".";
    QTest::newRow("month first with slashes") << "M/d/yy" << "MM/dd/yyyy" << "/";
    QTest::newRow("year first with dashes") << "yyyy-MM-dd" << "yyyy-MM-dd" << "-";
    QTest::newRow("upper-case year kept") << "dd.MM.YYYY" << "dd.MM.YYYY" << ".";
    // Without a day or a month the whole format is given up for the default, its slash included.
    QTest::newRow("no day letters") << "MM/yyyy" << "dd.MM.yyyy" << ".";
    QTest::newRow("no month letters") << "dd yyyy" << "dd.MM.yyyy" << ".";
    // The apostrophe stays in the format, but separatorOfFormat does not know it and answers with
    // a dot, so the two can differ.
    QTest::newRow("unknown separator falls back to a dot") << "dd'MM'yyyy" << "dd'MM'yyyy" << ".";
    QTest::newRow("blank separator") << "d M yyyy" << "dd MM yyyy" << " ";
}

void TestUsefulDates::formatFromSystemShortFormat()
{
    QFETCH(QString, shortFormat);
    QFETCH(QString, format);
    QFETCH(QString, separator);
    const QString made = usefulFunctions::dateFormatFromShortFormat(shortFormat);
    QCOMPARE(made, format);
    // Read from the finished format, not from the short one: "MM/yyyy" has a slash, yet the answer
    // is the dot of the default.
    QCOMPARE(usefulFunctions::separatorOfFormat(made), separator);
}

void TestUsefulDates::formatOfLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("format");
    QTest::newRow("C reads as the default") << QLocale::c() << "dd.MM.yyyy";
    QTest::newRow("polish") << QLocale(QLocale::Polish, QLocale::Poland) << "dd.MM.yyyy";
    QTest::newRow("american") << QLocale(QLocale::English, QLocale::UnitedStates) << "MM/dd/yyyy";
    QTest::newRow("lithuanian") << QLocale(QLocale::Lithuanian, QLocale::Lithuania) << "yyyy-MM-dd";
}

void TestUsefulDates::formatOfLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, format);
    QCOMPARE(usefulFunctions::dateFormatOfLocale(locale), format);
}

void TestUsefulDates::settingsFormUsesThisMachinesSeparator()
{
    // The test locale is C, which reads as "dd.MM.yyyy".
    QCOMPARE(m_useful->dateSeparator(), QString("."));
    const QString separator = m_useful->dateSeparator();
    // arg() replaces both places of %1, so the assigned format is "dd.MM.yyyy".
    m_useful->assignDateFormat(QString("dd%1MM%1yyyy").arg(separator));
    // The settings form works with blanks in place of the separator. setDateFormat goes the other
    // way and turns "yyyy MM dd" into "yyyy.MM.dd".
    QCOMPARE(m_useful->dateFormatForSettings(), QString("dd MM yyyy"));
    m_useful->setDateFormat("yyyy MM dd");
    QCOMPARE(m_useful->dateFormat(), QString("yyyy%1MM%1dd").arg(separator));
}

void TestUsefulDates::normalizeDate_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");

    // A date typed without a year gets the current one, so this expected text has to come from the
    // clock.
    const QString year = QString::number(QDate::currentDate().year());
    QTest::newRow("two-digit year below 50 is 20yy") << "dd.MM.yyyy" << "5.3.07" << "05.03.2007";
    QTest::newRow("slashes, four-digit year") << "dd.MM.yyyy" << "05/03/2071" << "05.03.2071";
    // This row and the next stand on either side of the limit for two-digit years: 49 gives 2049
    // and 50 gives 1950. Moving the limit by one would fail one of them.
    QTest::newRow("blanks, 49 is 2049") << "dd.MM.yyyy" << "5 3 49" << "05.03.2049";
    QTest::newRow("dashes, 50 is 1950") << "dd.MM.yyyy" << "5-3-50" << "05.03.1950";
    QTest::newRow("71 is 1971") << "dd.MM.yyyy" << "5.3.71" << "05.03.1971";
    QTest::newRow("commas") << "dd.MM.yyyy" << "31,12,1999" << "31.12.1999";
    QTest::newRow("no year is this year") << "dd.MM.yyyy" << "5.3" << "05.03." + year;
    QTest::newRow("day 32") << "dd.MM.yyyy" << "32.1.2020" << "?";
    QTest::newRow("letters") << "dd.MM.yyyy" << "abc" << "?";
    // Refused even when the current year is a leap year, so the answer does not change with the
    // clock.
    QTest::newRow("29 February without year never matches") << "dd.MM.yyyy" << "29.2" << "?";
    QTest::newRow("29 February of a leap year") << "dd.MM.yyyy" << "29.2.2024" << "29.02.2024";
    // The separator may be any of several characters, but has to be the same throughout one date.
    QTest::newRow("mixed separators") << "dd.MM.yyyy" << "5.3/2020" << "?";
    // Empty input stays empty; "?" marks text that was typed but cannot be read as a date.
    QTest::newRow("empty") << "dd.MM.yyyy" << "" << "";
    QTest::newRow("month first reads month first") << "MM/dd/yyyy" << "3.5.2020" << "03/05/2020";
    // A month of 13 is refused; day and month are not swapped to make the date fit.
    QTest::newRow("month first, day 13 in month place") << "MM/dd/yyyy" << "13.5.2020" << "?";
    // A missing day becomes 1, unlike a missing year, which becomes the current one.
    QTest::newRow("year first, no day is the first") << "yyyy-MM-dd" << "2020.3" << "2020-03-01";
    QTest::newRow("year first, two-digit year") << "yyyy-MM-dd" << "07/3/5" << "2007-03-05";
    QTest::newRow("written in the configured format") << "dd/MM/yyyy" << "1-2-2003" << "01/02/2003";
    // Four digits at the start are read as the year whatever the configured format; the output
    // still follows that format.
    QTest::newRow("the ISO form, day first") << "dd.MM.yyyy" << "2026-03-01" << "01.03.2026";
    QTest::newRow("the ISO form, month first") << "MM/dd/yyyy" << "2026-03-01" << "03/01/2026";
    QTest::newRow("year first with four digits, one-digit parts") << "dd.MM.yyyy" << "2026.3.1" << "01.03.2026";
    QTest::newRow("the ISO form of no such day") << "dd.MM.yyyy" << "2026-02-31" << "?";
    // Only a four-digit start counts as a year. Here 26 is the day, 03 the month and 01 the year,
    // which gives 2001.
    QTest::newRow("a two-digit year first is a day") << "dd.MM.yyyy" << "26-03-01" << "26.03.2001";
}

void TestUsefulDates::normalizeDate()
{
    QFETCH(QString, format);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    m_useful->assignDateFormat(format);
    QCOMPARE(m_useful->normalizeDate(typed), result);
}

void TestUsefulDates::normalizeTime_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("compact");
    QTest::addColumn<QString>("full");

    QTest::newRow("one-digit hour and minute") << "9:5" << "0905" << "09:05";
    QTest::newRow("blank separator") << "09 30" << "0930" << "09:30";
    QTest::newRow("last minute of the day") << "23:59" << "2359" << "23:59";
    QTest::newRow("hour 25") << "25:00" << "?" << "?";
    QTest::newRow("no separator") << "1230" << "?" << "?";
    // Unlike normalizeDate, normalizeTime answers "?" for empty input too.
    QTest::newRow("empty") << "" << "?" << "?";
    QTest::newRow("seconds are not read") << "12:30:15" << "?" << "?";
}

void TestUsefulDates::normalizeTime()
{
    QFETCH(QString, typed);
    QFETCH(QString, compact);
    QFETCH(QString, full);
    QCOMPARE(m_useful->normalizeTime(typed, true), compact);
    QCOMPARE(m_useful->normalizeTime(typed, false), full);
}

void TestUsefulDates::storedTimeReadsAsQtReadsIt_data()
{
    QTest::addColumn<QString>("text");
    // Beside valid times stand an hour and a minute just past their range, wrong lengths, a
    // separator, a letter and a leading blank. The text itself names the row.
    for (const char *text : {"0930", "2359", "0000", "2400", "1260", "", "930", "09:30", "x930", "09305", " 930"})
        QTest::newRow(text) << QString::fromLatin1(text);
}

// The stored form of a time reads as Qt's parser reads it with the format "HHmm".
void TestUsefulDates::storedTimeReadsAsQtReadsIt()
{
    QFETCH(QString, text);
    // Qt's own answer is the expected value, so a text that Qt refuses must give an invalid time
    // here as well.
    QCOMPARE(usefulFunctions::storedTime(text), QTime::fromString(text, "HHmm"));
}

void TestUsefulDates::instancePointerFollowsLifetime()
{
    QCOMPARE(usefulFunctions::instance, m_useful);
    delete m_useful;
    // Without this, cleanup() would delete the same object a second time.
    m_useful = nullptr;
    QCOMPARE(usefulFunctions::instance, static_cast<usefulFunctions *>(nullptr));
}

VEXA_TEST_MAIN(TestUsefulDates)
#include "tst_usefulDates.moc"
