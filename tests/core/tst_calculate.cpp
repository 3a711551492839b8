/*
 * Checks how usefulFunctions evaluates formulas, period expressions and date arithmetic given as
 * text. Table rows carry an input and the text expected for it, and the test functions pass them
 * to calculate, calculateFlat or calculatePeriod on one evaluator shared by the whole run. The
 * results depend on state outside the call, namely the evaluator's date format, Qt's default
 * locale and the translator's language, so these are put back before each test. Date arithmetic is
 * also compared with the answers of the sqlite3 program, as a second opinion that shares no code
 * with the evaluator.
 */
#include "externalTool.h"
#include "testMain.h"

#include "classes/usefulFunctions.h"

#include <QDate>
#include <QProcess>
#include <QStandardPaths>

class TestCalculate : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this slot once before all tests and cleanupTestCase once after them, while
    // init runs before every test function and every data row. A slot whose name ends in _data
    // fills the table for the test of the same name.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void formulas_data();
    void formulas();
    void contextFollowsEveryMessage();
    void messagesAreTranslated();
    void localeDecimalComma();
    void flatExpressionIsOneStep_data();
    void flatExpressionIsOneStep();
    void datesAreOneOperandInEveryFormat_data();
    void datesAreOneOperandInEveryFormat();
    void dateArithmeticAgreesWithSqlite_data();
    void dateArithmeticAgreesWithSqlite();
    void periods_data();
    void periods();
    void periodWordsFollowTheLanguage();

private:
    // Owned by this class: created in initTestCase, deleted in cleanupTestCase. What one test sets
    // on it is still there for the next one unless init resets it.
    usefulFunctions *m_useful = nullptr;
};

void TestCalculate::initTestCase()
{
    m_useful = new usefulFunctions;
}

void TestCalculate::cleanupTestCase()
{
    delete m_useful;
}

// Undoes what other tests change: the date tests assign other formats, localeDecimalComma sets a
// German locale and messagesAreTranslated switches to Russian. A test that changes further shared
// state needs its reset here, otherwise results depend on the order of the tests.
void TestCalculate::init()
{
    m_useful->assignDateFormat("dd.MM.yyyy");
    QLocale::setDefault(QLocale::c());
    Translator::instance->setCurrentLanguage("en");
}

// An empty message column means that the error flag must stay false and the list empty. Many rows
// expect an empty result without a message: a formula that cannot be evaluated is not necessarily
// a reported error.
void TestCalculate::formulas_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("message");

    const QString none;
    QTest::newRow("product before sum") << "2+3*4" << "14" << none;
    QTest::newRow("group first") << "(2+3)*4" << "20" << none;
    QTest::newRow("left to right subtraction") << "10-2-3" << "5" << none;
    QTest::newRow("decimal quotient") << "10/4" << "2.5" << none;
    QTest::newRow("six decimals") << "1/3" << "0.333333" << none;
    // The double of the half lies below it: rounded as it reads, away from zero.
    QTest::newRow("a half at the seventh decimal") << "4.0000005*1" << "4.000001" << none;
    QTest::newRow("a negative half at the seventh decimal") << "-4.0000005*1" << "-4.000001" << none;
    // A minus right after an operator is the sign of the next operand: 2*-3 multiplies 2 by -3. In
    // the next rows the product is still taken first, so 1-2*-3 is 1-(-6), which is 7.
    QTest::newRow("negative factor") << "2*-3" << "-6" << none;
    QTest::newRow("negative product in a sum") << "1+2*-3" << "-5" << none;
    QTest::newRow("minus a negative product") << "1-2*-3" << "7" << none;
    QTest::newRow("lone negative number") << "-5" << "-5" << none;
    QTest::newRow("leading negative operand") << "-5+3" << "-2" << none;
    // The value of a group keeps its sign when it becomes an operand: 1-3 is -2, so this row gives
    // 2*(-2) = -4 and the next one 2-(-2) = 4.
    QTest::newRow("negative group value") << "2*(1-3)" << "-4" << none;
    QTest::newRow("minus a negative group") << "2-(1-3)" << "4" << none;
    QTest::newRow("nested groups") << "((1+2)*(3+4))/7" << "3" << none;
    QTest::newRow("blanks around operands") << " 2 * 3 + 1 " << "7" << none;
    QTest::newRow("whole number keeps no point") << "1.5*4" << "6" << none;
    // In floating point 0*-1 is a negative zero, which would print as "-0" if its sign were not
    // dropped.
    QTest::newRow("negative zero is zero") << "0*-1" << "0" << none;
    QTest::newRow("division by zero") << "5/0" << "" << none;
    // The failure of an inner group has to reach the whole formula. Were the failed group taken as
    // nothing or as zero, this row would give 2.
    QTest::newRow("division by zero in a group fails the formula") << "(1/0)+2" << "" << none;
    QTest::newRow("unreadable factor fails") << "abc*2" << "" << none;
    QTest::newRow("unreadable addend") << "abc+2" << "" << none;
    QTest::newRow("empty formula") << "" << "" << none;
    QTest::newRow("empty group") << "()+1" << "" << none;
    // 2020 is a leap year, so the day before 1 March is 29 February.
    QTest::newRow("date minus days") << "01.03.2020-1" << "29.02.2020" << none;
    // The fraction of a day count is cut off, not rounded: 1.9 moves the date by one day.
    // Subtracting -1.9 two rows below also moves it one day forward.
    QTest::newRow("date plus fraction of days") << "01.03.2020+1.9" << "02.03.2020" << none;
    QTest::newRow("days plus date") << "2+30.12.2019" << "01.01.2020" << none;
    QTest::newRow("date minus negative fraction") << "01.03.2020-(0-1.9)" << "02.03.2020" << none;
    // Two dates subtract to a plain number of days: 31 in January and 29 in February make 60.
    // Being a number, such a result can be calculated with further, as in -60+5 = -55 below.
    QTest::newRow("days between dates") << "01.03.2020-01.01.2020" << "60" << none;
    QTest::newRow("negative days") << "01.01.2020-01.03.2020" << "-60" << none;
    QTest::newRow("days then more") << "01.01.2020-01.03.2020+5" << "-55" << none;
    // Times subtract to minutes: from 10:15 to 12:30 is 2 hours 15 minutes, or 135. A time
    // combines only with another time here; with a number or a date the result is empty.
    QTest::newRow("minutes between times") << "12:30-10:15" << "135" << none;
    QTest::newRow("negative minutes") << "10:00-12:30" << "-150" << none;
    QTest::newRow("time plus number") << "12:30+1" << "" << none;
    QTest::newRow("number plus time") << "1+12:30" << "" << none;
    QTest::newRow("date minus time") << "01.03.2020-10:00" << "" << none;
    QTest::newRow("time alone is no result") << "12:30" << "" << none;
    QTest::newRow("date alone") << "01.03.2020" << "01.03.2020" << none;
    QTest::newRow("one-digit day is no date in dd") << "1.03.2020+1" << "" << none;
    QTest::newRow("31 February is no date") << "31.02.2020-1" << "" << none;
    QTest::newRow("hour 24 is no time") << "24:00-10:00" << "" << none;
    // The count fits a 64-bit integer but not a 32-bit one, and moves the date by hundreds of
    // millions of years. The forty sevens in the rows below fit neither, so the evaluator has to
    // refuse them before converting to an integer.
    QTest::newRow("date moved out of range") << "01.03.2020+99999999999" << "" << none;
    QTest::newRow("date moved by more days than a count holds")
        << "01.03.2020-" + QString(40, '7') << "" << none;
    QTest::newRow("more days than a count holds plus a date") << QString(40, '7') + "+01.03.2020" << "" << none;
    QTest::newRow("addition of dates")
        << "01.03.2020+01.01.2020" << "" << "Addition of dates: \"01.03.2020+01.01.2020\"";
    QTest::newRow("addition of times") << "10:00+02:00" << "" << "Addition of dates: \"10:00+02:00\"";
    // The message quotes the expression as it stands when the addition fails, not as it was typed:
    // 2*3 has become 6, and 6 days added to 01.03.2020 have made it 07.03.2020.
    QTest::newRow("addition of dates names the text of that moment")
        << "2*3+01.03.2020+01.01.2020" << "" << "Addition of dates: \"07.03.2020+01.01.2020\"";
    QTest::newRow("date from number")
        << "5-01.01.2020" << "" << "Substract date/time from number: \"5-01.01.2020\"";
    // The inner group is replaced by its value before the lack of a bracket is noticed, so the
    // message shows (3*3 instead of ((1+2)*3.
    QTest::newRow("missing bracket after inner group")
        << "((1+2)*3" << "" << "Missed round bracket: \"(3*3\"";
    QTest::newRow("unreplaced reference") << "[12]+1" << "" << "Superfluous square brackets: \"[12]+1\"";
    // Unlike a missing closing bracket, a superfluous one gives an empty result with no message.
    QTest::newRow("closing bracket alone") << "1+2)" << "" << none;
}

void TestCalculate::formulas()
{
    QFETCH(QString, formula);
    QFETCH(QString, result);
    QFETCH(QString, message);

    bool error = false;
    QStringList errors;
    const QString value = m_useful->calculate(formula, &error, &errors, QString());
    QCOMPARE(value, result);
    // The flag and the list must agree: the flag is set exactly when a message is expected, and
    // then the list holds that one message and nothing else.
    QCOMPARE(error, !message.isEmpty());
    QCOMPARE(errors, message.isEmpty() ? QStringList() : QStringList{message});
}

void TestCalculate::contextFollowsEveryMessage()
{
    bool error = false;
    // The list starts with an entry to show that messages are appended and earlier ones kept. The
    // last argument of calculate is put unchanged after the message, so it brings its own leading
    // blank.
    QStringList errors{"earlier"};
    m_useful->calculate("[3]", &error, &errors, " (record 7, object \"Stock\")");
    QCOMPARE(errors, (QStringList{"earlier", "Superfluous square brackets: \"[3]\" (record 7, object \"Stock\")"}));

    // The flag is never cleared by the evaluator: the caller owns it.
    m_useful->calculate("1+1", &error, &errors, QString());
    QVERIFY(error);
    // Both output pointers may be null when the caller wants only the value.
    QCOMPARE(m_useful->calculate("1+1", nullptr, nullptr, QString()), QString("2"));
}

void TestCalculate::messagesAreTranslated()
{
    Translator::instance->setCurrentLanguage("ru");
    bool error = false;
    QStringList errors;
    m_useful->calculate("(1", &error, &errors, QString());
    // The count is checked first because first() must not be called on an empty list. The quoted
    // expression stays as it is in every language, so only the words before it are expected to
    // differ from English.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().endsWith("\"(1\"") && !errors.first().startsWith("Missed"),
             qPrintable(errors.first()));
}

// With a comma as the locale's decimal separator, operands are read with either a comma or a
// point, while the result is written with a point: 1,5+1 gives 2.5.
void TestCalculate::localeDecimalComma()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(m_useful->calculate("1,5+1", nullptr, nullptr, QString()), QString("2.5"));
    QCOMPARE(m_useful->calculate("2.5*2", nullptr, nullptr, QString()), QString("5"));
}

// calculateFlat handles an expression without groups. Brackets are resolved by calculate, so here
// (2+3) is an unreadable operand and yields nothing.
void TestCalculate::flatExpressionIsOneStep_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("result");
    QTest::newRow("sign at the start is the operand's") << "-2*-2" << "4";
    QTest::newRow("a bracket is an unreadable operand") << "(2+3)" << "";
    // A plus after the minus is not accepted as a sign of the operand, while in -2*-2 above both
    // minuses are.
    QTest::newRow("additive minus does not join the right operand") << "5-+3" << "";
}

void TestCalculate::flatExpressionIsOneStep()
{
    QFETCH(QString, expression);
    QFETCH(QString, result);
    QCOMPARE(m_useful->calculateFlat(expression, nullptr, nullptr, QString()), result);
}

void TestCalculate::datesAreOneOperandInEveryFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("period");

    // A date in the format is read before any operator, also when its separator is one.
    QTest::newRow("month first, slashes: minus days") << "MM/dd/yyyy" << "03/01/2020-1" << "02/29/2020" << "";
    // The first two slashes belong to the first date and the last two to the second; only the dash
    // between them is an operator. Read as divisions, they would give a small fraction instead of
    // 60 days.
    QTest::newRow("month first, slashes: days between")
        << "MM/dd/yyyy" << "03/01/2020-01/01/2020" << "60" << "2 months";
    QTest::newRow("month first, slashes: a quotient stays a quotient") << "MM/dd/yyyy" << "10/4" << "2.5" << "";
    // The group yields 02/03/2020, again a text with slashes, which must be read as one date when
    // the outer subtraction runs. The difference is one day.
    QTest::newRow("day first, slashes: a group's date is one operand")
        << "dd/MM/yyyy" << "(01/03/2020+1)-01/03/2020" << "1" << "";
    QTest::newRow("day first, slashes: date plus product") << "dd/MM/yyyy" << "01/03/2020+2*3" << "07/03/2020" << "";
    QTest::newRow("day first, slashes: days between")
        << "dd/MM/yyyy" << "15/01/2019-01/03/2020" << "-411" << "(negative)";
    QTest::newRow("year first, dashes: plus a day") << "yyyy-MM-dd" << "2020-03-01+1" << "2020-03-02" << "";
    QTest::newRow("year first, dashes: minus days") << "yyyy-MM-dd" << "2020-03-01-1" << "2020-02-29" << "";
    // Of the five dashes only the third is a subtraction. From 15 January 2019 to 15 January 2020
    // is 365 days, and 46 more lead to 1 March, 411 in all.
    QTest::newRow("year first, dashes: days between")
        << "yyyy-MM-dd" << "2020-03-01-2019-01-15" << "411" << "1 year 1 month 17 days";
    // Without the leading zeros this does not match the format, so its dashes subtract: 2020-3-1
    // is 2016.
    QTest::newRow("year first, dashes: not a date in the format is arithmetic")
        << "yyyy-MM-dd" << "2020-3-1" << "2016" << "";
    QTest::newRow("year first, dashes: addition of dates names them as written")
        << "yyyy-MM-dd" << "2020-03-01+2020-01-01" << "" << "";
    // The digits 01.03.2020 inside 101.03.2020 must not be picked out as a date, which would leave
    // a stray 1 in front of it.
    QTest::newRow("dots: a date inside a longer number is none") << "dd.MM.yyyy" << "101.03.2020+1" << "" << "";
}

void TestCalculate::datesAreOneOperandInEveryFormat()
{
    QFETCH(QString, format);
    QFETCH(QString, formula);
    QFETCH(QString, result);
    QFETCH(QString, period);
    m_useful->assignDateFormat(format);

    bool error = false;
    QStringList errors;
    QCOMPARE(m_useful->calculate(formula, &error, &errors, QString()), result);
    if (error) {
        // The only error of the table: the dates show as they were written.
        QCOMPARE(errors, QStringList{"Addition of dates: \"" + formula + "\""});
    }
    // Rows with a period also go through calculatePeriod with format 1, years, months and days, so
    // both functions must split the same text at the same minus.
    if (!period.isEmpty())
        QCOMPARE(m_useful->calculatePeriod("en", formula, 1, "(negative)", nullptr, nullptr, QString()), period);
}

// The two columns describe one format in two notations: Qt's for the evaluator and strftime's for
// SQLite. They must match, since the dates are compared as text.
void TestCalculate::dateArithmeticAgreesWithSqlite_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("strftime");
    QTest::newRow("dd.MM.yyyy") << "dd.MM.yyyy" << "%d.%m.%Y";
    QTest::newRow("MM/dd/yyyy") << "MM/dd/yyyy" << "%m/%d/%Y";
    QTest::newRow("dd/MM/yyyy") << "dd/MM/yyyy" << "%d/%m/%Y";
    QTest::newRow("yyyy-MM-dd") << "yyyy-MM-dd" << "%Y-%m-%d";
}

void TestCalculate::dateArithmeticAgreesWithSqlite()
{
    QFETCH(QString, format);
    QFETCH(QString, strftime);
    const QString sqlite = QStandardPaths::findExecutable("sqlite3");
    VEXA_REQUIRE_TOOL("sqlite3");
    m_useful->assignDateFormat(format);

    // The pairs cover a leap day, dates before 1970, a second date later than the first for a
    // negative count, and equal dates for zero. 2100 is not a leap year, so 28 February and 1
    // March lie one day apart.
    const QList<QPair<QDate, QDate>> pairs{
        {QDate(2020, 3, 1), QDate(2020, 1, 1)},   {QDate(2000, 2, 29), QDate(1999, 3, 1)},
        {QDate(1970, 1, 1), QDate(2038, 1, 19)},  {QDate(2024, 12, 31), QDate(1900, 1, 1)},
        {QDate(2100, 3, 1), QDate(2100, 2, 28)},  {QDate(1950, 6, 15), QDate(1950, 6, 15)},
    };
    QString sql;
    QStringList ours;
    for (const auto &p : pairs) {
        const QString a = p.first.toString(Qt::ISODate);
        const QString b = p.second.toString(Qt::ISODate);
        // Each pair adds four statements, and SQLite prints one line for each. The order must
        // match the four calculations appended to ours below, because the lists are compared
        // position by position. The cast turns a real such as 60.0 into 60, the way the evaluator
        // writes it.
        sql += QString("SELECT CAST(julianday('%1') - julianday('%2') AS INTEGER);"
                       "SELECT strftime('%3', '%1', '-45 days');"
                       "SELECT strftime('%3', '%2', '+400 days');"
                       "SELECT CAST(julianday('%1', '-45 days') - julianday('%2') AS INTEGER);")
                   .arg(a, b, strftime);
        // SQLite gets the dates in ISO form, the evaluator gets them in the format under test.
        const QString first = p.first.toString(format);
        const QString second = p.second.toString(format);
        ours << m_useful->calculate(first + "-" + second, nullptr, nullptr, QString())
             << m_useful->calculate(first + "-45", nullptr, nullptr, QString())
             << m_useful->calculate("400+" + second, nullptr, nullptr, QString())
             << m_useful->calculate("(" + first + "-45)-" + second, nullptr, nullptr, QString());
    }
    QProcess process;
    process.start(sqlite, {":memory:", sql});
    // This is also false when the program could not be started, or still runs after 30 seconds.
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    // The output ends with a line break, which would otherwise leave an empty last element and
    // make the lists differ in length.
    const QStringList theirs = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(ours, theirs);
}

void TestCalculate::periods_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("message");

    const QString none;
    // The format number selects the units: 1 gives years, months and days, 2 only years, 3 the
    // total of days, 4 years and months. Units left out are dropped, not rounded: 411 days are "1
    // year" in format 2.
    QTest::newRow("years, months and days") << "01.03.2020-15.01.2019" << 1 << "1 year 1 month 17 days" << none;
    QTest::newRow("days") << "01.03.2020-15.01.2019" << 3 << "411 days" << none;
    QTest::newRow("years") << "01.03.2020-15.01.2019" << 2 << "1 year" << none;
    QTest::newRow("years and months") << "01.03.2020-15.01.2019" << 4 << "1 year 1 month" << none;
    // The days give 10-20 = -10, so a month is borrowed. February 2020, the month of the second
    // date, has 29 days, which leaves 19; the one month of difference is used up, and zero months
    // are not written.
    QTest::newRow("day borrow takes the month of the second date")
        << "10.03.2021-20.02.2020" << 1 << "1 year 19 days" << none;
    // The days give 10-25 = -15, and the 31 days of March make 16. The borrowed month turns 0
    // months into -1, so a year is taken as well: 11 months and no years.
    QTest::newRow("month borrow below zero takes a year")
        << "10.03.2020-25.03.2019" << 1 << "11 months 16 days" << none;
    QTest::newRow("blanks around the dates") << " 02.01.2020 - 01.01.2020 " << 1 << "1 day" << none;
    QTest::newRow("same day counts nothing") << "01.01.2020-01.01.2020" << 1 << "" << none;
    // When the second date is the later one, the caller's own text is returned in place of a
    // period, without an error.
    QTest::newRow("negative period") << "15.01.2019-01.03.2020" << 1 << "(negative)" << none;
    QTest::newRow("a date that does not read") << "31.02.2020-01.01.2020" << 1 << "" << none;
    QTest::newRow("one date only") << "01.03.2020" << 1 << "" << "Invalid expression: \"01.03.2020\"";
    // A minus in first place does not separate two dates, so this counts as an expression with one
    // date and is reported like the row above.
    QTest::newRow("minus at the start only") << "-01.03.2020" << 1 << "" << "Invalid expression: \"-01.03.2020\"";
    QTest::newRow("unreplaced reference")
        << "[5]-01.01.2020" << 1 << "" << "Superfluous square brackets: \"[5]-01.01.2020\"";
}

void TestCalculate::periods()
{
    QFETCH(QString, expression);
    QFETCH(int, format);
    QFETCH(QString, result);
    QFETCH(QString, message);

    bool error = false;
    QStringList errors;
    QCOMPARE(m_useful->calculatePeriod("en", expression, format, "(negative)", &error, &errors, QString()), result);
    QCOMPARE(error, !message.isEmpty());
    QCOMPARE(errors, message.isEmpty() ? QStringList() : QStringList{message});
}

// The language is an argument of calculatePeriod: the translator is still set to English by init,
// yet the words must not be English. Only the numbers are checked exactly, 1 year and 17 days as
// in the first row of periods.
void TestCalculate::periodWordsFollowTheLanguage()
{
    const QString russian = m_useful->calculatePeriod("ru", "01.03.2020-15.01.2019", 1, QString(), nullptr,
                                                      nullptr, QString());
    QVERIFY2(russian.startsWith("1 ") && russian.contains("17 ") && !russian.contains("year"), qPrintable(russian));
}

VEXA_TEST_MAIN(TestCalculate)
#include "tst_calculate.moc"
