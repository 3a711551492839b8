// Result-form rows (codes 27 and 28) and the conditions of calculation sources, over a fixture
// project (data/germResult) whose result forms cover the three result kinds, post-conditions and
// damaged settings; the sums of a large generated base are checked against the sqlite3 shell.

#include "GermTestHost.h"
#include "MessageCatcher.h"
#include "ProjectFixture.h"
#include "externalTool.h"
#include "testMain.h"

#include "OM/form/omFormResResField.h"
#include "OM/form/omFormResResFieldCalc.h"
#include "OM/omObject.h"
#include "classes/usefulFunctions.h"
#include "data/Germ.h"
#include "data/GermCalcCondition.h"
#include "data/requestText.h"
#include "sqldriver/SQLiteDriver.h"

#include <sqlite3.h>

#include <QFile>

namespace {

// The root comes from the environment at each call; with VEXA_TEST_SOURCE_DIR unset the path
// starts at "/core", so opening the fixture files is what fails.
QString dataFolder()
{
    return qEnvironmentVariable("VEXA_TEST_SOURCE_DIR") + QStringLiteral("/core/data/germResult");
}

// Record id to the second column of every line "id|value" of shell output.
QHash<QString, QString> shellMap(const ProjectFixture &fixture, const QString &sql)
{
    QHash<QString, QString> values;
    const ProjectFixture::ShellResult result = fixture.shell(sql + QLatin1Char('\n'));
    for (const QString &line : result.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Splits at the first bar, so a value may itself contain bars. A line without a bar gives
        // -1 here, and then both left() and mid() return the whole line. When an id occurs twice,
        // the later line wins.
        const int bar = line.indexOf(QLatin1Char('|'));
        values.insert(line.left(bar), line.mid(bar + 1));
    }
    return values;
}

// 1200 accounts in two regions and 20000 payments on them, for tests that hold many rows
// against the sqlite3 shell; empty when made, else what failed.
QString fillBig(ProjectFixture *fixture)
{
    ProjectFixture &big = *fixture;
    QFile structure(dataFolder() + QStringLiteral("/structure.xml"));
    if (!structure.open(QIODevice::ReadOnly))
        return structure.errorString();
    if (!big.createProject(QString::fromUtf8(structure.readAll())))
        return QStringLiteral("the project was not made");
    // Amounts are quarters, so every sum is exact and both sides round the same number.
    if (!big.runScript(QStringLiteral(
        "INSERT INTO t4 (f0, f1, f2) VALUES (1, 'North', -1), (2, 'South', -1);\n"
        "INSERT INTO t3 (f0, f1, f2) VALUES (1, 'Anna', 'Minsk'), (2, 'Bob', 'Vilnius');\n"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200)\n"
        "INSERT INTO t1 (f0, f1, f2, f3) SELECT i, 'A' || i, i % 100, CASE i % 3 WHEN 0 THEN -1 ELSE i % 3 END FROM n;\n"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)\n"
        "INSERT INTO t2 (f0, f1, f2, f3, f4, f5, f7)\n"
        "  SELECT i, CASE WHEN i % 50 = 0 THEN -1 ELSE (i * 7) % 1200 + 1 END, ((i * 37) % 4001 - 1000) / 4.0,\n"
        "         2457000 + i % 120, CASE i % 3 WHEN 0 THEN 'card' ELSE 'cash' END, i % 3, -1 FROM n;\n")))
        return QStringLiteral("the records were not made");
    // The base is closed here, as in serve() and the statement count, before another reader opens
    // the file by its path.
    big.closeBase();
    return QString();
}

// The parts of a result request, joined.
QString request(const QStringList &parts)
{
    // Empty parts must be passed as "", because the number of parts is checked. Code 27 takes
    // nine: object, form, columns, filter, paging, sort, totals, date, period. Code 28 takes ten,
    // with the operand names of the post-condition after the columns. One part fewer is answered
    // with -117.
    return parts.join(Req::Part);
}

// Callback for sqlite3_trace_v2. For a statement event the last argument is the SQL text, and
// SQLite reports statements run by triggers as comments beginning with "--", so a leading '-' is
// not counted. The context is the int counter given at registration.
int countStatement(unsigned type, void *context, void *, void *sql)
{
    if (type == SQLITE_TRACE_STMT && static_cast<const char *>(sql)[0] != '-')
        ++*static_cast<int *>(context);
    return 0;
}

// Columns are separated by "||:", and each step is object||.field. The last column takes two
// steps: field 3 of object 1 links to object 4, whose field 1 is read, which gives the region
// title. Field 0 is the record id.
const QString Columns = QStringLiteral("1||.0||:1||.1||:1||.2||:1||.3||,4||.1");

// Rows of form 10 (Balance, Cash, Card twice, Nothing, Minsk, Unset) with the columns above.
const QString Row1 = QStringLiteral("1||,Alpha||,100||,North||,15.00||,15||,4||,||,11.20||,");
const QString Row2 = QStringLiteral("2||,Beta||,50||,South||,-13.40||,20||,-6||,||,-3.40||,");
const QString Row3 = QStringLiteral("3||,Gamma||,0||,||,7.00||,7||,||,||,||,");
// Delta's cells are empty where O'Hara's below read 0.00 and 0, so the rows tell a missing sum
// from a sum of zero. The trailing separator is part of the expected text: it stands for an empty
// last cell.
const QString Row4 = QStringLiteral("4||,Delta||,10||,North||,||,||,||,||,||,");
const QString Row5 = QStringLiteral("5||,O'Hara||,-5||,South||,0.00||,0||,||,||,||,");

} // namespace

// Runs as a Qt Test class: initTestCase() builds one small project that the table-driven tests
// share, and each *_data() slot feeds the slot of the same name. conditions() checks the SQL text
// of GermCalcCondition alone, while rows() and selectedRecord() send whole requests through
// serve(). The last two tests build their own large project with fillBig() and compare answers
// with the sqlite3 shell.
class TestGermResult : public QObject
{
    Q_OBJECT

private:
    // Filled once by initTestCase() and then shared by the tests, so a test that changed its
    // records would alter the expected rows of those after it. Tests needing other data create
    // their own fixture.
    ProjectFixture m_fixture;
    usefulFunctions m_useful;

    struct Served
    {
        // The code of the single answer, or -1000 minus the number of answers when there was not
        // exactly one.
        int code = 0;
        QString payload;
        QStringList messages;
        // Starts at -2 because -1 is a real outcome, the one expected for an empty page.
        int selected = -2;
    };
    Served serve(ProjectFixture &fixture, int code, const QString &payload);

private slots:
    void initTestCase();
    void conditions_data();
    void conditions();
    void rows_data();
    void rows();
    void selectedRecord_data();
    void selectedRecord();
    void statementsDoNotGrowWithRows();
    void cellsEqualShellSums();
    void exportOfManyRecordsEqualsShellJoin();
};

// Sends one request through a Germ of its own and gathers what the host received. The selected
// record is a member of the frame, so it is copied while the frame lives. The answers are read
// after the inner block has destroyed it, so anything sent up to that point is counted.
TestGermResult::Served TestGermResult::serve(ProjectFixture &fixture, int code, const QString &payload)
{
    fixture.closeBase();
    GermTestHost host(fixture.objects(), fixture.basePath(), fixture.forms());
    Served served;
    {
        // The payload is cut into sub-requests at the batch separator, so one call can carry
        // several and still has to yield a single answer.
        Germ frame(&host, static_cast<Enums::RCode>(code), Req::splitDrop(payload, Req::Batch), {}, -1);
        served.selected = frame.selectedRecordId;
    }
    if (host.answers.size() != 1) {
        // No answer gives -1000 and two give -1002, values that cannot match the codes 27, 28 or
        // -117 the rows expect, so the failure shows the number of answers. Payload and messages
        // stay empty in this case.
        served.code = -1000 - host.answers.size();
        return served;
    }
    served.code = host.answers.first().code;
    served.payload = QString::fromUtf8(host.answers.first().payload);
    served.messages = host.messages;
    return served;
}

void TestGermResult::initTestCase()
{
    // Typed dates in conditions are read in this format: 01.02.2015 becomes day 2457055, while
    // 2015-02-01 and 2/1/2015 have to be refused. The rows of conditions_data() depend on it.
    m_useful.assignDateFormat(QStringLiteral("dd.MM.yyyy"));
    const QString error = buildGermFixture(&m_fixture, dataFolder());
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The rows below use form ids 10 to 21, which makes twelve. A failure in this slot keeps Qt
    // Test from running the other tests, so a form lost in loading does not show up as many wrong
    // answers.
    QCOMPARE(m_fixture.forms().size(), 12);
}

// Each row gives the stored condition, the date field, the result kind, the date mode (cd), the
// period mode (cp) and the period, then the two expected SQL pieces and the error. For rows
// expecting an error the SQL columns are left empty, since conditions() does not compare them.
void TestGermResult::conditions_data()
{
    QTest::addColumn<QString>("cond");
    QTest::addColumn<QString>("dateField");
    QTest::addColumn<int>("resultKind");
    QTest::addColumn<int>("cd");
    QTest::addColumn<int>("cp");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("error");

    const int ok = GermCalcCondition::NoError;
    const int wrong = GermCalcCondition::WrongConditions;
    const int malformed = GermCalcCondition::MalformedPeriod;
    // Stands for "not given" among the inputs and for "no restriction" among the expected SQL.
    const QString none;
    const QString period = QStringLiteral("2457000:2457030");
    // Terms on the source object Payments (Account 1, Amount 2, Paid 3, Kind 4, Client 5, Note 6,
    // Payer 7) and on Clients (Name 1, City 2, Limit 3, Region 4, Home region 5, Born 6), Regions
    // (Title 1, Country 2), Countries (Name 1).
    QTest::newRow("own Switch field") << "[Kind]=2" << none << 1 << 1 << 1 << none << "f4 == '2'" << none << ok;
    QTest::newRow("a repeated term once") << "[Kind]=2,[Kind]=2" << none << 1 << 1 << 1 << none << "f4 == '2'" << none << ok;
    QTest::newRow("terms joined")
        << "[Kind]!=cash,[Paid]<01.02.2015" << none << 1 << 1 << 1 << none << "f4 != 'cash' AND f3 < '2457055'" << none << ok;
    QTest::newRow("typed date as day number")
        << "[Paid]>=01.02.2015" << none << 1 << 1 << 1 << none << "f3 >= '2457055'" << none << ok;
    QTest::newRow("date in another format is wrong")
        << "[Paid]>=2015-02-01" << none << 1 << 1 << 1 << none << none << none << wrong;
    QTest::newRow("no date at all is wrong") << "[Paid]>=soon" << none << 1 << 1 << 1 << none << none << none << wrong;
    QTest::newRow("impossible date is wrong")
        << "[Paid]>=31.02.2015" << none << 1 << 1 << 1 << none << none << none << wrong;
    QTest::newRow("linked date in another format is wrong")
        << "[Client.Born]<2/1/2015" << none << 1 << 1 << 1 << none << none << none << wrong;
    // The apostrophe is doubled, as an SQL literal needs. The %1 has to come through unchanged,
    // which would fail if a later QString::arg() ran over text that already held the value.
    QTest::newRow("quotes and placeholders stay literal")
        << "[Kind]=O'Brien \"%1\"" << none << 1 << 1 << 1 << none << "f4 == 'O''Brien \"%1\"'" << none << ok;
    QTest::newRow("linked field")
        << "[Client.City]=Minsk" << none << 1 << 1 << 1 << none << "f5 IN (SELECT f0 FROM t3 WHERE f2 == 'Minsk')" << none << ok;
    // Client (f5) and Payer (f7) both link to t3, so the outer column must follow the link field
    // named in the term and not the first field that leads to the object.
    QTest::newRow("second link field to the same object")
        << "[Payer.City]=Minsk" << none << 1 << 1 << 1 << none << "f7 IN (SELECT f0 FROM t3 WHERE f2 == 'Minsk')" << none << ok;
    QTest::newRow("linked Number field")
        << "[Client.Limit]>100" << none << 1 << 1 << 1 << none << "f5 IN (SELECT f0 FROM t3 WHERE f3 > '100')" << none << ok;
    QTest::newRow("linked Date field typed")
        << "[Client.Born]<01.02.2015" << none << 1 << 1 << 1 << none << "f5 IN (SELECT f0 FROM t3 WHERE f6 < '2457055')" << none << ok;
    QTest::newRow("two links")
        << "[Client.Region.Title]=x" << none << 1 << 1 << 1 << none
        << "f5 IN (SELECT f0 FROM t3 WHERE f4 IN (SELECT f0 FROM t4 WHERE f1 == 'x'))" << none << ok;
    // The same rule one link deeper: Region (f4) and Home region (f5) of a client both lead to t4,
    // and the inner condition has to use f5.
    QTest::newRow("two links through the field the name goes through")
        << "[Client.Home region.Title]=x" << none << 1 << 1 << 1 << none
        << "f5 IN (SELECT f0 FROM t3 WHERE f5 IN (SELECT f0 FROM t4 WHERE f1 == 'x'))" << none << ok;
    // Two links are the limit; a third gives an error instead of a deeper nested query.
    QTest::newRow("three links") << "[Client.Region.Country.Name]=Land" << none << 1 << 1 << 1 << none << none << none << wrong;
    // A Number field of the source object itself is refused, although the linked one in
    // [Client.Limit]>100 above is accepted.
    QTest::newRow("own Number field") << "[Amount]>100" << none << 1 << 1 << 1 << none << none << none << wrong;
    QTest::newRow("unknown name") << "[Nobody]=1" << none << 1 << 1 << 1 << none << none << none << wrong;
    QTest::newRow("Object field itself") << "[Client]=1" << none << 1 << 1 << 1 << none << none << none << wrong;

    // With cd 1 no date restriction is built, so the unknown name does no harm. The same name with
    // cd 2 further down is an error, because there it has to be resolved.
    QTest::newRow("date: cd 1 with an unknown field") << none << "[Nowhere]" << 2 << 1 << 1 << none << none << none << ok;
    // The modes 2 to 5 stand for <, <=, > and >= against the request's date, which conditions()
    // fixes at day 2457055.
    QTest::newRow("date: cd 2") << none << "[Paid]" << 2 << 2 << 1 << none << none << "f3 < '2457055'" << ok;
    QTest::newRow("date: cd 3") << none << "[Paid]" << 2 << 3 << 1 << none << none << "f3 <= '2457055'" << ok;
    QTest::newRow("date: cd 4") << none << "[Paid]" << 2 << 4 << 1 << none << none << "f3 > '2457055'" << ok;
    QTest::newRow("date: cd 5") << none << "[Paid]" << 2 << 5 << 1 << none << none << "f3 >= '2457055'" << ok;
    QTest::newRow("date: cd outside 1-5 counts all") << none << "[Paid]" << 2 << 7 << 1 << none << none << none << ok;
    QTest::newRow("date: cd 0 counts all") << none << "[Paid]" << 2 << 0 << 1 << none << none << none << ok;
    QTest::newRow("date: linked date field")
        << none << "[Client.Born]" << 2 << 3 << 1 << none << none << "f5 IN (SELECT f0 FROM t3 WHERE f6 <= '2457055')" << ok;
    QTest::newRow("date: unknown field") << none << "[Nowhere]" << 2 << 2 << 1 << none << none << none << wrong;
    QTest::newRow("date: with a value condition")
        << "[Kind]=cash" << "[Paid]" << 2 << 2 << 1 << none << "f4 == 'cash'" << "f3 < '2457055'" << ok;
    // With kind 1 neither the date mode nor the period has an effect, even though a date field and
    // a valid period are given.
    QTest::newRow("total form ignores the date field") << none << "[Paid]" << 1 << 2 << 3 << period << none << none << ok;
    QTest::newRow("unknown result kind counts as total") << none << "[Paid]" << 9 << 2 << 3 << period << none << none << ok;

    // cp 1 takes what lies before the first day of the period, cp 2 what lies up to and including
    // the last day, and cp 3 what lies between them with both ends included.
    QTest::newRow("period: cp 1") << none << "[Paid]" << 3 << 1 << 1 << period << none << "f3 < '2457000'" << ok;
    QTest::newRow("period: cp 2") << none << "[Paid]" << 3 << 1 << 2 << period << none << "f3 <= '2457030'" << ok;
    QTest::newRow("period: cp 3")
        << none << "[Paid]" << 3 << 1 << 3 << period << none << "f3 >= '2457000' AND f3 <= '2457030'" << ok;
    QTest::newRow("period: cp 4 counts all") << none << "[Paid]" << 3 << 1 << 4 << period << none << none << ok;
    QTest::newRow("period: linked date field")
        << none << "[Client.Born]" << 3 << 1 << 3 << period << none
        << "f5 IN (SELECT f0 FROM t3 WHERE f6 >= '2457000' AND f6 <= '2457030')" << ok;
    // The text is cut at the colon into "1" and "2' OR '1'='1". The second piece has its
    // apostrophes doubled and stays one literal, so it cannot add a condition of its own.
    QTest::newRow("period: values are literals")
        << none << "[Paid]" << 3 << 1 << 2 << "1:2' OR '1'='1" << none << "f3 <= '2'' OR ''1''=''1'" << ok;
    // A period needs exactly two values and neither may be empty; the two rows after this one try
    // an empty second value and a third value.
    QTest::newRow("period: one value") << none << "[Paid]" << 3 << 1 << 3 << "2457000" << none << none << malformed;
    QTest::newRow("period: one value and an empty one") << none << "[Paid]" << 3 << 1 << 3 << "2457000:" << none << none << malformed;
    QTest::newRow("period: three values") << none << "[Paid]" << 3 << 1 << 3 << "1:2:3" << none << none << malformed;
    // cp 4 uses neither bound, yet an empty period is still an error, so the period is checked
    // before the mode is looked at.
    QTest::newRow("period: empty") << none << "[Paid]" << 3 << 1 << 4 << none << none << none << malformed;
    // Both the period and the name are wrong here. The expected error is the malformed period,
    // which fixes the order of the two checks.
    QTest::newRow("period: read before the name") << none << "[Nowhere]" << 3 << 1 << 3 << "1" << none << none << malformed;
    QTest::newRow("period: unknown field") << none << "[Nowhere]" << 3 << 1 << 3 << period << none << none << wrong;
    // Without a date field the period is not read, so even "x" passes.
    QTest::newRow("period: none without a date field") << none << none << 3 << 1 << 3 << "x" << none << none << ok;
}

void TestGermResult::conditions()
{
    QFETCH(QString, cond);
    QFETCH(QString, dateField);
    QFETCH(int, resultKind);
    QFETCH(int, cd);
    QFETCH(int, cp);
    QFETCH(QString, period);
    QFETCH(QString, value);
    QFETCH(QString, date);
    QFETCH(int, error);

    // The source is Payments (object 2), linked to the account by field 1 and summing Amount,
    // field 2. These ids stay fixed, and just the conditions and modes vary from row to row.
    omFormResResFieldCalc calc;
    calc.objectId = 2;
    calc.linkFieldId = 1;
    calc.sumFieldId = 2;
    calc.condition = cond;
    calc.dateCondition = dateField;
    omFormResResField field;
    field.dateCondition = cd;
    field.periodMode = cp;
    GermTestHost host(m_fixture.objects(), m_fixture.basePath());
    GermCalcCondition builder(&host);
    const GermCalcCondition::Conditions built =
        builder.build(*m_fixture.object(2), calc, field, resultKind, QStringLiteral("2457055"), period);
    QCOMPARE(static_cast<int>(built.error), error);
    // After an error the SQL pieces are not part of what is checked, so the rows leave them empty.
    if (error != GermCalcCondition::NoError)
        return;
    QCOMPARE(built.value, value);
    QCOMPARE(built.date, date);
}

// An answer has six parts: records of the object, records after the filter, page number, rows,
// column totals, and totals of the calculated fields. A refused request keeps its code, has an
// empty payload and leaves its text in the host's messages; a wrong number of parts answers -117
// with the text as payload.
void TestGermResult::rows_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("answerCode");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("messages");

    const QStringList none;
    const QStringList wrongFormat{QStringLiteral("Wrong request format")};
    const QStringList readError{QStringLiteral("Data read error")};
    const QStringList wrongConditions{QStringLiteral("Wrong conditions")};
    const QString rows = QStringList{Row1, Row2, Row3, Row4, Row5}.join(Req::Item);

    // The calculated totals are not added up from the rounded cells: 15 + 20 + 7 + 0 is 42, but 43
    // is expected. There are five totals for six fields, as the one showing 11.20 and -3.40 has
    // none. In "2:2" the first number is the column position, counted from 0, here the limits: 100
    // + 50 + 0 + 10 - 5 = 155.
    QTest::newRow("every row, sums rounded per source, negatives, raw object total")
        << 27 << request({"1", "10", Columns, "", "", "", "2:2", "", ""}) << 27
        << "5||;5||;1||;" + rows + "||;155||;8.60,43,-2,0.00,0.0" << none;
    // Size 2 and offset 2 give page 2. The column total stays at 155, taken over the whole
    // filtered set, while the calculated totals cover just the two rows shown.
    QTest::newRow("second page, totals over its records")
        << 27 << request({"1", "10", Columns, "", "2||,2", "", "2:2", "", ""}) << 27
        << "5||;5||;2||;" + Row3 + "||:" + Row4 + "||;155||;7.00,7,0,0.00,0.0" << none;
    // The page number is offset / size + 1, so 40 / 20 + 1 = 3, even though no record lies that
    // far.
    QTest::newRow("page number of 20||,40") << 27 << request({"1", "10", Columns, "", "20||,40", "", "", "", ""}) << 27
                                            << "5||;5||;3||;||;||;0.00,0,0,0.00,0.0" << none;
    QTest::newRow("filter") << 27 << request({"1", "10", Columns, "2||,2||.>=50", "", "", "2:2", "", ""}) << 27
                            << "5||;2||;1||;" + Row1 + "||:" + Row2 + "||;150||;1.60,35,-2,0.00,0.0" << none;
    QTest::newRow("filter without match")
        << 27 << request({"1", "10", Columns, "2||,2||.>1000", "", "", "2:2", "", ""}) << 27
        << "5||;0||;1||;||;||;0.00,0,0,0.00,0.0" << none;
    QTest::newRow("sort") << 27 << request({"1", "10", Columns, "", "2||,0", "0:1:DESC", "", "", ""}) << 27
                          << "5||;5||;1||;" + Row5 + "||:" + Row3 + "||;||;7.00,7,0,0.00,0.0" << none;
    // The first six cells of a record are <, <=, >, >= and twice the whole. For record 1, 10.00
    // before the date and 7.65 from it on make 17.65, and so do 15.25 up to it and 2.40 after it.
    // The total 30.00 belongs to the first field: 10.00 + 20.00.
    QTest::newRow("for date")
        << 27 << request({"1", "11", "1||.0", "", "", "", "", "2457055", ""}) << 27
        << "5||;5||;1||;1||,10.00||,15.25||,2.40||,7.65||,17.65||,17.65||:2||,20.00||,20.00||,-3.40||,-3.40||,16.60||,16.60"
           "||:3||,||,||,7.00||,7.00||,7.00||,7.00||:4||,||,||,||,||,||,||:5||,||,0.30||,||,0.30||,0.30||,0.30||;||;30.00"
        << none;
    // The cells are before the period, up to its end, within it, and the whole. Record 2 has 20.00
    // before it and nothing within, so 20.00 stands in the first two cells and the third is empty.
    // The totals belong to the first and third fields; 16.45 + 0.30 = 16.75.
    QTest::newRow("for period")
        << 27 << request({"1", "12", "1||.0", "", "", "", "", "", "2457050:2457060"}) << 27
        << "5||;5||;1||;1||,||,16.45||,16.45||,17.65||:2||,20.00||,20.00||,||,16.60||:3||,||,||,||,7.00||:4||,||,||,||,"
           "||:5||,||,0.30||,0.30||,0.30||;||;20.00,16.75"
        << none;
    // "Limit" names the last column, which serves as operand and is left out of the rows. Alpha
    // (15.00 against 100) and Beta (-13.40 against 50) stay, as does Delta with an empty balance
    // against 10, while Gamma (7.00 against 0) and O'Hara (0.00 against -5) drop out. Totals cover
    // the kept rows: 100 + 50 + 10 = 160.00, here with the requested decimals.
    QTest::newRow("post-condition against an extra column")
        << 28 << request({"1", "13", "1||.0||:1||.1||:1||.2", "Limit", "", "", "", "2:2", "", ""}) << 28
        << "5||;3||;1||;1||,Alpha||,15.00||:2||,Beta||,-13.40||:4||,Delta||,||;160.00||;1.60" << none;
    // The paging still sets the page number, 3, but does not cut the rows: offset 40 would
    // otherwise leave none of them.
    QTest::newRow("post-condition answers every row, page from the paging")
        << 28 << request({"1", "13", "1||.0||:1||.1||:1||.2", "Limit", "", "20||,40", "", "", "", ""}) << 28
        << "5||;3||;3||;1||,Alpha||,15.00||:2||,Beta||,-13.40||:4||,Delta||,||;||;1.60" << none;
    // The request has columns 0 and 1, so the totals entries for positions 9 and 2 each give 0
    // instead of an error.
    QTest::newRow("post-condition against a number, totals without a column")
        << 28 << request({"1", "14", "1||.0||:1||.1", "", "", "", "", "9:2||:2:1", "", ""}) << 28
        << "5||;2||;1||;1||,Alpha||,15.00||:3||,Gamma||,7.00||;0,0||;22.00" << none;
    QTest::newRow("post-condition on post-calculations only")
        << 28 << request({"1", "20", "1||.0", "", "", "", "", "", "", ""}) << 28
        << "5||;5||;1||;1||,15.00||:2||,-13.40||:3||,7.00||:4||,||:5||,0.00||;||;8.60" << none;
    // With no records in the object the broken columns, filter, sort and totals are not looked at.
    // The paging still is, as the row "paging read without records" shows.
    QTest::newRow("object without records, other parts not read")
        << 27 << request({"7", "21", "x||,", "1||,x", "", "bad", "bad", "", ""}) << 27 << "0||;0||;0||;||;||;" << none;
    // The failed sub-request leaves an empty piece before the batch separator, so the answers keep
    // their positions. Form 14 also shows that code 27 does not apply the post-condition: record 2
    // with -13.40 is listed here but dropped under code 28 above.
    QTest::newRow("failed sub-request leaves the batch going")
        << 27 << request({"1", "999", "1||.0", "", "", "", "", "", ""}) + "|||" + request({"1", "14", "1||.0", "", "2||,0", "", "", "", ""})
        << 27 << "|||5||;5||;1||;1||,15.00||:2||,-13.40||;||;1.60" << wrongFormat;

    QTest::newRow("form missing") << 27 << request({"1", "999", "1||.0", "", "", "", "", "", ""}) << 27 << "" << wrongFormat;
    QTest::newRow("form id no number") << 27 << request({"1", "x", "1||.0", "", "", "", "", "", ""}) << 27 << "" << wrongFormat;
    QTest::newRow("link form") << 27 << request({"1", "19", "1||.0", "", "", "", "", "", ""}) << 27 << "" << wrongFormat;
    QTest::newRow("form of another object") << 27 << request({"3", "10", "3||.0", "", "", "", "", "", ""}) << 27 << ""
                                            << wrongFormat;
    QTest::newRow("page size 0") << 27 << request({"1", "10", "1||.0", "", "0||,0", "", "", "", ""}) << 27 << "" << wrongFormat;
    QTest::newRow("paging of one piece") << 27 << request({"1", "10", "1||.0", "", "10", "", "", "", ""}) << 27 << ""
                                         << wrongFormat;
    QTest::newRow("negative offset") << 27 << request({"1", "10", "1||.0", "", "10||,-5", "", "", "", ""}) << 27 << ""
                                     << wrongFormat;
    QTest::newRow("paging read without records") << 27 << request({"7", "21", "7||.0", "", "x", "", "", "", ""}) << 27
                                                 << "" << wrongFormat;
    QTest::newRow("totals entry without decimals") << 27 << request({"1", "10", "1||.0", "", "", "", "2", "", ""}) << 27
                                                   << "" << wrongFormat;
    QTest::newRow("malformed sort") << 27 << request({"1", "10", "1||.0", "", "", "0:1:UP", "", "", ""}) << 27 << ""
                                    << wrongFormat;
    QTest::newRow("no columns") << 27 << request({"1", "10", "", "", "", "", "", "", ""}) << 27 << "" << wrongFormat;
    // A column that does not parse is a read error, whereas an empty column list is a wrong
    // format. The next two rows cover the other broken shapes.
    QTest::newRow("column step without field") << 27 << request({"1", "10", "1||.0||:1||.x", "", "", "", "", "", ""}) << 27
                                               << "" << readError;
    QTest::newRow("hop without field") << 27 << request({"1", "10", "1||.0||:1||.3||,4", "", "", "", "", "", ""}) << 27
                                       << "" << readError;
    QTest::newRow("column of separators only") << 27 << request({"1", "10", "1||.0||:||,", "", "", "", "", "", ""}) << 27
                                               << "" << readError;
    QTest::newRow("source object missing") << 27 << request({"1", "15", "1||.0", "", "", "", "", "", ""}) << 27 << ""
                                           << wrongConditions;
    QTest::newRow("condition on an own Number field") << 27 << request({"1", "16", "1||.0", "", "", "", "", "", ""})
                                                      << 27 << "" << wrongConditions;
    QTest::newRow("period of one value") << 27 << request({"1", "12", "1||.0", "", "", "", "", "", "2457050"}) << 27 << ""
                                         << wrongFormat;
    QTest::newRow("post-condition names nothing of the form")
        << 28 << request({"1", "17", "1||.0", "", "", "", "", "", "", ""}) << 28 << "" << wrongConditions;
    QTest::newRow("post-condition operand not among the names")
        << 28 << request({"1", "18", "1||.0||:1||.2", "Limit", "", "", "", "", "", ""}) << 28 << "" << wrongConditions;
    // Operand names are matched to columns at the end of the list, so there cannot be more names
    // than columns.
    QTest::newRow("more operand names than columns")
        << 28 << request({"1", "13", "1||.0", "Limit||:Other", "", "", "", "", "", ""}) << 28 << "" << wrongFormat;
    QTest::newRow("code 27 with 8 parts") << 27 << request({"1", "10", "1||.0", "", "", "", "", ""}) << -117
                                          << "Wrong request format" << none;
    QTest::newRow("code 28 with 9 parts") << 28 << request({"1", "13", "1||.0", "", "", "", "", "", ""}) << -117
                                          << "Wrong request format" << none;
}

void TestGermResult::rows()
{
    QFETCH(int, code);
    QFETCH(QString, payload);
    QFETCH(int, answerCode);
    QFETCH(QString, answer);
    QFETCH(QStringList, messages);

    MessageCatcher catcher;
    const Served served = serve(m_fixture, code, payload);
    QCOMPARE(served.code, answerCode);
    QCOMPARE(served.payload, answer);
    QCOMPARE(served.messages, messages);
}

void TestGermResult::selectedRecord_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("selected");

    // The filter entry "100||,4||.-1" names record 4 as the one to select and does not narrow the
    // rows. Size 2 at offset 2 shows records 3 and 4, so 4 is found on the page.
    QTest::newRow("named record on the page")
        << 27 << request({"1", "10", "1||.0", "100||,4||.-1", "2||,2", "", "", "", ""}) << 4;
    QTest::newRow("named record off the page: first row")
        << 27 << request({"1", "10", "1||.0", "100||,4||.-1", "2||,0", "", "", "", ""}) << 1;
    QTest::newRow("no record named: first row") << 27 << request({"1", "10", "1||.0", "", "2||,2", "", "", "", ""}) << 3;
    // The first filter entry removes all records, so the named record 4 has no page to be on and
    // the result is -1.
    QTest::newRow("empty page") << 27 << request({"1", "10", "1||.0", "2||,2||.>1000||:100||,4||.-1", "", "", "", "", ""})
                                << -1;
    QTest::newRow("object without records") << 27 << request({"7", "21", "7||.0", "100||,4||.-1", "", "", "", "", ""}) << -1;
    // Under code 28 form 14 keeps records 1 and 3 only. Record 2 is still the selected one, so the
    // choice is made on the rows before the post-condition drops any.
    QTest::newRow("chosen before the post-condition")
        << 28 << request({"1", "14", "1||.0", "", "100||,2||.-1", "", "", "", "", ""}) << 2;
}

void TestGermResult::selectedRecord()
{
    QFETCH(int, code);
    QFETCH(QString, payload);
    QFETCH(int, selected);
    QCOMPARE(serve(m_fixture, code, payload).selected, selected);
}

void TestGermResult::statementsDoNotGrowWithRows()
{
    // One statement for the count, one for the page, one for the linked step and one per
    // distinct calculation source statement (form 10: two, one, two, none, one, and a source
    // skipped; the Card field twice runs its statement once), whether the page has one row or
    // every row.
    for (const QString &paging : {QStringLiteral("1||,0"), QString()}) {
        // Each pass starts with the base closed and a new host, so the two counts are taken under
        // the same conditions.
        m_fixture.closeBase();
        GermTestHost host(m_fixture.objects(), m_fixture.basePath(), m_fixture.forms());
        QSqlDatabase *db = host.getDB(false);
        QVERIFY(db);
        int statements = 0;
        // The trace belongs to one SQLite connection, so it is set on the one the host hands out,
        // before the request runs. Statements run while that connection was being opened are not
        // counted.
        sqlite3_trace_v2(static_cast<SQLiteDriver *>(db->driver())->connection(), SQLITE_TRACE_STMT, countStatement,
                         &statements);
        Germ::Serve(&host, Enums::RC_ReadResult, request({"1", "10", Columns, "", paging, "", "", "", ""}).toUtf8());
        // The same number is expected for one row and for five; a query per row or per cell would
        // make the second pass larger.
        QCOMPARE(statements, 8);
    }
}

void TestGermResult::cellsEqualShellSums()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    ProjectFixture big(QStringLiteral("Big"));
    const QString error = fillBig(&big);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // A page of 300 rows, more than the room first reserved for rows.
    const Served dated =
        serve(big, 27, request({"1", "11", "1||.0||:1||.3||,4||.1", "", "300||,600", "", "", "2457055", ""}));
    // Empty parts have to be kept, since the totals are read by position: the column totals in
    // part 4 are empty here and dropping them would move part 5.
    const QStringList parts = Req::splitKeep(dated.payload, Req::Part);
    QCOMPARE(parts.size(), 6);
    QCOMPARE(parts.mid(0, 3), (QStringList{"1200", "1200", "3"}));
    const QStringList rows = Req::splitDrop(parts.at(3), Req::Item);
    QCOMPARE(rows.size(), 300);

    // QString::arg() replaces %1 and leaves the "%.2f" of printf alone, because no digit follows
    // its percent sign. Payments with account -1 belong to no row and are excluded.
    const QString sums = QStringLiteral("SELECT f1, printf('%.2f', SUM(f2)) FROM t2 WHERE f1 != -1 %1 GROUP BY f1;");
    // The order must match the calculated fields of form 11, since the loop below compares them by
    // position.
    const QVector<QHash<QString, QString>> expected{
        shellMap(big, sums.arg(QStringLiteral("AND f3 < 2457055"))),
        shellMap(big, sums.arg(QStringLiteral("AND f3 <= 2457055"))),
        shellMap(big, sums.arg(QStringLiteral("AND f3 > 2457055"))),
        shellMap(big, sums.arg(QStringLiteral("AND f3 >= 2457055"))),
        shellMap(big, sums.arg(QString())),
        shellMap(big, sums.arg(QString())),
    };
    // Without this check an empty shell result would agree with empty cells and the comparison
    // would prove little.
    QVERIFY(!expected.first().isEmpty());
    const QHash<QString, QString> regions =
        shellMap(big, QStringLiteral("SELECT t1.f0, t4.f1 FROM t1 LEFT JOIN t4 ON t4.f0 = t1.f3;"));
    const QStringList pageIds = ProjectFixture::firstColumn(
        big.base(), QStringLiteral("SELECT f0 FROM t1 ORDER BY f0 LIMIT 300 OFFSET 600"));
    big.closeBase();
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cells = Req::splitKeep(rows.at(r), Req::Pair);
        QCOMPARE(cells.size(), 2 + expected.size());
        QCOMPARE(cells.at(0), pageIds.at(r));
        QCOMPARE(cells.at(1), regions.value(cells.at(0)));
        // An account without payments is missing from the map, and value() then gives an empty
        // string, which is what its cell must hold. Such accounts exist on this page: every 50th
        // payment has account -1, which leaves 601, 651 and so on up to 851 without any.
        for (int k = 0; k < expected.size(); ++k)
            QCOMPARE(cells.at(2 + k), expected.at(k).value(cells.at(0)));
    }
    // Ids run from 1 without gaps, so 300 rows at offset 600 are the accounts 601 to 900. The
    // constant 0 is there to give shellMap() a key.
    const QHash<QString, QString> beforeTotal = shellMap(
        big, QStringLiteral("SELECT 0, printf('%.2f', SUM(f2)) FROM t2 WHERE f3 < 2457055 AND f1 BETWEEN 601 AND 900;"));
    QCOMPARE(parts.at(5), beforeTotal.value(QStringLiteral("0")));

    // A condition through a link, on a filtered page.
    const Served minsk = serve(big, 27, request({"1", "10", "1||.0", "2||,2||.>=50", "100||,0", "", "", "", ""}));
    const QHash<QString, QString> linked = shellMap(
        big, sums.arg(QStringLiteral("AND f5 IN (SELECT f0 FROM t3 WHERE f2 = 'Minsk')")));
    // value(3) gives an empty string if the answer has too few parts, so the size check below
    // reports the failure instead of at() asserting.
    const QStringList minskRows = Req::splitDrop(Req::splitKeep(minsk.payload, Req::Part).value(3), Req::Item);
    QCOMPARE(minskRows.size(), 100);
    for (const QString &row : minskRows) {
        const QStringList cells = Req::splitKeep(row, Req::Pair);
        QCOMPARE(cells.size(), 7);
        // fillBig() sets the limit of account i to i % 100, so the filter on the limit can be
        // checked from the id alone.
        QVERIFY(cells.at(0).toInt() % 100 >= 50);
        // One column comes first, then the six calculated fields of form 10, so index 5 is the
        // fifth of them, Minsk.
        QCOMPARE(cells.at(5), linked.value(cells.at(0)));
    }
}

void TestGermResult::exportOfManyRecordsEqualsShellJoin()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    ProjectFixture big(QStringLiteral("Big"));
    const QString error = fillBig(&big);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Every payment with its account, amount, date and kind, the account's title through the link
    // and its region two links away: the values as stored, in record order, as a join reads them
    // (a whole amount has no fraction; a link to no record gives empty values).
    big.closeBase();
    GermTestHost host(big.objects(), big.basePath(), big.forms());
    Germ::Serve(&host, Enums::RC_ExportCSV,
                request({"/tmp/payments.csv", "t2", ";", "Account;Amount;Paid;Kind;Title;Region",
                         "2||.1||:2||.2||:2||.3||:2||.4||:2||.1||,1||.1||:2||.1||,1||.3||,4||.1", "", ""})
                    .toUtf8());
    QCOMPARE(host.answers.size(), 1);
    QCOMPARE(host.answers.first().code, int(Enums::RC_ExportCSV));
    const QString exported = QString::fromUtf8(host.answers.first().payload);
    // The left joins keep payments whose account is -1 and accounts without a region, so the shell
    // also gives one line per payment. Payment 1 has the amount (37 - 1000) / 4 = -240.75 and
    // keeps its fraction; payment 8 has (296 - 1000) / 4 = -176 and is cast to a whole number.
    const ProjectFixture::ShellResult joined = big.shell(QStringLiteral(
        ".separator ;\n"
        "SELECT t2.f1, CASE WHEN t2.f2 = CAST(t2.f2 AS INTEGER) THEN CAST(t2.f2 AS INTEGER) ELSE t2.f2 END, t2.f3, "
        "t2.f4, a.f1, r.f1 FROM t2 LEFT JOIN t1 a ON a.f0 = t2.f1 LEFT JOIN t4 r ON r.f0 = a.f3 ORDER BY t2.f0;\n"));
    const QStringList lines = joined.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 20000);
    // The second part of the answer holds the records, joined by single line breaks. The equal
    // sizes below also fix that it has neither a heading line nor a trailing line break.
    const QStringList answered = Req::splitKeep(exported, Req::Part).value(1).split(QLatin1Char('\n'));
    QCOMPARE(answered.size(), lines.size());
    for (int r = 0; r < lines.size(); ++r)
        QCOMPARE(answered.at(r), lines.at(r));
}

// The class is declared in a source file, so the output of moc has to be included below it;
// without that include the Q_OBJECT members would have no definition at link time.
VEXA_TEST_MAIN(TestGermResult)
#include "tst_germResult.moc"
