/*
 * Checks how Recalculator picks, orders and evaluates computed fields. The first tests build a
 * small project with a real base from structure text and call prepare(), which reports errors in
 * two texts and fills the order, the records and the period expressions. The value tests skip
 * prepare(): they fill formulas, values and kinds by hand and ask for the result of one field. The
 * last pair checks the static test for fields that depend on today.
 */
#include "OM/field/omPeriodField.h"
#include "OM/omObject.h"
#include "OM/omStructureLookup.h"
#include "OM/omXml.h"
#include "ProjectFixture.h"
#include "classes/usefulFunctions.h"
#include "structure/Recalculator.h"
#include "structureText.h"
#include "testMain.h"

#include <QDomDocument>
#include <QSqlQuery>

// Which computed fields are recalculated in which order, and what one record's values give.
class TestRecalculator : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void order_data();
    void order();
    void objectWithoutRecordsIsPrepared();
    void unreadableTableIsAnError();
    void circleOfLinks();
    void periodExpressions_data();
    void periodExpressions();
    void calcValues_data();
    void calcValues();
    void periodValues();
    void todayFields_data();
    void todayFields();

private:
    // Lives from initTestCase() to cleanupTestCase(), so the date format is set before any test
    // runs.
    usefulFunctions *m_useful = nullptr;
};

using namespace structureText;

namespace {

// A project whose base holds the objects of a structure, with one record in object 1.
class Project : public omStructureLookup
{
public:
    // Tables are named "t" and the object id, so "t1" belongs to object 1. The row has no values,
    // as prepare() only needs a record to exist. A QVERIFY that fails here returns from the
    // constructor alone.
    explicit Project(const QStringList &objects, bool withRecord = true)
    {
        QVERIFY(fixture.createProject(structure(objects)));
        if (withRecord)
            fixture.insertRow("t1", {});
    }
    // The way Recalculator reaches objects by id, including the ones a link points to.
    omObject *getObject(int id) const override { return fixture.object(id); }

    ProjectFixture fixture;
};

} // namespace

void TestRecalculator::initTestCase()
{
    m_useful = new usefulFunctions;
    // The dates in the data rows are written this way, such as 01.03.2024 for the first of March.
    m_useful->assignDateFormat("dd.MM.yyyy");
}

void TestRecalculator::cleanupTestCase()
{
    delete m_useful;
}

void TestRecalculator::order_data()
{
    // In the rows, field() takes id, type and name, where type 1 is a String and 2 a number;
    // calc() takes a formula, and link() the id of the linked object. A row with a message expects
    // prepare() to fail, and its order is then not compared.
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QString>("message");

    const QString number = field(1, 2, "Price");
    const QString circle = "Recalculation failed: formula contains circular reference";
    // X has the lower id but needs Y, so the order has to follow the use and not the ids.
    QTest::newRow("a field after the calculation it uses")
        << QStringList{number, calc(2, "X", "[Y]+1"), calc(3, "Y", "[Price]*2")} << QStringList{"Y", "X"} << "";
    QTest::newRow("a field that uses itself") << QStringList{number, calc(2, "X", "[X]+1")} << QStringList() << circle;
    // C takes no part in the circle, yet the whole recalculation fails with it.
    QTest::newRow("two fields that use each other")
        << QStringList{number, calc(2, "A", "[B]+1"), calc(3, "B", "[A]+1"), calc(4, "C", "[Price]")}
        << QStringList() << circle;
    QTest::newRow("only today") << QStringList{number, calc(2, "Age", "[~today]-01.01.2000")} << QStringList{"Age"}
                                << "";
    // Two formulas are wrong; the message names the first in field order, Bad with Total.
    QTest::newRow("an operand the object does not have")
        << QStringList{number, calc(2, "Bad", "[Total]*2"), calc(3, "Also", "[Gone]")} << QStringList()
        << "Recalculation failed: formula in field Bad contains unknown argument Total";
    QTest::newRow("a String field is no operand")
        << QStringList{field(1, 1, "Name"), calc(2, "Len", "[Name]+1")} << QStringList()
        << "Recalculation failed: formula in field Len contains unknown argument Name";
    QTest::newRow("an Object field itself is no operand")
        << QStringList{number, link(3, "Client", 2),
                       calc(4, "C", "[Client]")}
        << QStringList() << "Recalculation failed: formula in field C contains unknown argument Client";
    // Rate is computed too, but in object 2. Only C may appear in the order, as Client.Rate is
    // taken from the linked record.
    QTest::newRow("a calculation of a linked object is read as stored")
        << QStringList{number, link(3, "Client", 2),
                       calc(4, "C", "[Client.Rate]*2")}
        << QStringList{"C"} << "";
    QTest::newRow("a linked String field is an operand")
        << QStringList{number, link(3, "Client", 2),
                       calc(4, "C", "[Client.Name]")}
        << QStringList{"C"} << "";

    // A chain longer than any fixed number of passes: each field uses the one before it.
    QStringList chain{number, calc(2, "C0", "[Price]")};
    QStringList chainOrder{"C0"};
    for (int k = 1; k <= 110; ++k) {
        // Inserting at 2 puts each new field before the previous one, which gives Price, C0, C110,
        // C109 down to C1. A pass in field order would settle just one more of them each time, so
        // C110 would need 110 passes.
        chain.insert(2, calc(2 + k, QStringLiteral("C%1").arg(k), QStringLiteral("[C%1]+1").arg(k - 1)));
        chainOrder << QStringLiteral("C%1").arg(k);
    }
    QTest::newRow("a chain of 111 calculations, last first in field order") << chain << chainOrder << "";
}

void TestRecalculator::order()
{
    QFETCH(QStringList, fields);
    QFETCH(QStringList, order);
    QFETCH(QString, message);

    const QStringList client{field(1, 1, "Name"), calc(2, "Rate", "[Days]"), field(3, 2, "Days")};
    Project project({object(1, "Orders", fields), object(2, "Clients", client)});
    Recalculator recalc(&project);
    QString shown;
    QString linkError;
    // prepare() succeeds exactly when the row expects no message. Faults in formulas belong in the
    // first text and faults in links in the second, which has to stay empty.
    QCOMPARE(recalc.prepare(project.fixture.base(), 1, &shown, &linkError), message.isEmpty());
    QCOMPARE(shown, message);
    QVERIFY(linkError.isEmpty());
    if (!message.isEmpty())
        return;
    QStringList names;
    // The order holds field ids; names make a failing comparison readable.
    for (int id : qAsConst(recalc.order))
        names << project.getObject(1)->fieldById(id)->fullName();
    QCOMPARE(names, order);
    QCOMPARE(recalc.records.size(), 1);
}

// The formula uses the unknown field Total, which is an error when there is a record. Without
// records there is nothing to compute, so prepare() succeeds and does not report it.
void TestRecalculator::objectWithoutRecordsIsPrepared()
{
    Project project({object(1, "Orders", {field(1, 2, "Price"), calc(2, "Bad", "[Total]")})}, false);
    Recalculator recalc(&project);
    QString message;
    QString linkError;
    QVERIFY(recalc.prepare(project.fixture.base(), 1, &message, &linkError));
    QVERIFY(message.isEmpty());
    QVERIFY(recalc.records.isEmpty());
    QVERIFY(recalc.order.isEmpty());
}

void TestRecalculator::unreadableTableIsAnError()
{
    Project project({object(1, "Orders", {field(1, 2, "Price"), calc(2, "Twice", "[Price]*2")})}, false);
    // Sets a table that cannot be read apart from an empty one: the empty table is a success, the
    // missing one must fail with a message.
    QVERIFY(QSqlQuery(*project.fixture.base()).exec("DROP TABLE t1"));
    Recalculator recalc(&project);
    QString message;
    QString linkError;
    QVERIFY(!recalc.prepare(project.fixture.base(), 1, &message, &linkError));
    QCOMPARE(message, "Database operation failed");
}

// A links to B, B to C and C back to A. The formula in A is sound, so the fault goes to the link
// text alone, which names the link that closes the circle.
void TestRecalculator::circleOfLinks()
{
    Project project({object(1, "A", {field(1, 2, "N"), link(2, "B", 2), calc(3, "C", "[N]")}),
                     object(2, "B", {field(1, 2, "N"), link(2, "C", 3)}),
                     object(3, "C", {field(1, 2, "N"), link(2, "A", 1)})});
    Recalculator recalc(&project);
    QString message;
    QString linkError;
    QVERIFY(!recalc.prepare(project.fixture.base(), 1, &message, &linkError));
    QVERIFY(message.isEmpty());
    QCOMPARE(linkError, "Structure contains circular reference: object C has reference to object A");
}

void TestRecalculator::periodExpressions_data()
{
    // A bound is either "~today" or a field id as text: 2 is Start, 3 is End and 4 the String
    // field Note. The expression is the first bound minus the second, so "3" and "2" give
    // "[End]-[Start]". Today is not listed among the operands.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QStringList>("operands");

    QTest::newRow("from a date to today") << "~today" << "2" << "[~today]-[Start]" << QStringList{"Start"};
    QTest::newRow("from today to a date") << "2" << "~today" << "[Start]-[~today]" << QStringList{"Start"};
    QTest::newRow("between two dates, as the record dialog reads them")
        << "3" << "2" << "[End]-[Start]" << QStringList{"Start", "End"};
    QTest::newRow("today in other letter case is no today") << "~Today" << "2" << "" << QStringList();
    QTest::newRow("the other bound names a String field") << "~today" << "4" << "" << QStringList();
    QTest::newRow("both bounds today") << "~today" << "~today" << "" << QStringList();
    QTest::newRow("both bounds one date") << "2" << "2" << "" << QStringList();
}

void TestRecalculator::periodExpressions()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, expression);
    QFETCH(QStringList, operands);

    Project project({object(1, "Tasks", {field(1, 2, "No"), field(2, 3, "Start", omXml::attr("v", 0)),
                                         field(3, 3, "End", omXml::attr("v", 0)), field(4, 1, "Note"),
                                         period(5, "Age", first, second)})});
    Recalculator recalc(&project);
    QString message;
    QString linkError;
    QVERIFY(recalc.prepare(project.fixture.base(), 1, &message, &linkError));
    // A period with unusable bounds is left out and gets no expression, but prepare() still
    // succeeds.
    QCOMPARE(recalc.periods.size(), expression.isEmpty() ? 0 : 1);
    QCOMPARE(recalc.periodExpressions.value(5), expression);
    QStringList paths = recalc.periodOperandPaths.value(5);
    // Both lists are sorted because the order of the operands does not matter.
    paths.sort();
    operands.sort();
    QCOMPARE(paths, operands);
}

void TestRecalculator::calcValues_data()
{
    // The values come in threes: path, value and kind, where 2 is a number, 3 a date and 5 a time.
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("error");

    QTest::newRow("numbers") << "[Price]*[Qty]" << QStringList{"Price", "2", "2", "Qty", "3", "2"} << "6" << false;
    QTest::newRow("an empty date gives no value without evaluating")
        << "[Due]+1" << QStringList{"Due", "", "3"} << "" << false;
    QTest::newRow("an empty time gives no value") << "[At]-[At]" << QStringList{"At", "", "5"} << "" << false;
    // 20 February to 1 March 2024 is 10 days, as that February has 29.
    QTest::newRow("today and a date") << "[~today]-[Due]" << QStringList{"Due", "20.02.2024", "3"} << "10" << false;
    // Adding two dates makes no sense to the evaluator. Unlike an empty operand, this has to be
    // reported as an error.
    QTest::newRow("an evaluator error") << "[Due]+[Due]" << QStringList{"Due", "20.02.2024", "3"} << "" << true;
    QTest::newRow("no formula") << "" << QStringList{"Due", "20.02.2024", "3"} << "" << false;
}

void TestRecalculator::calcValues()
{
    QFETCH(QString, formula);
    QFETCH(QStringList, values);
    QFETCH(QString, result);
    QFETCH(bool, error);

    // No structure is needed, since the formula, values and kinds are all put in by hand.
    Recalculator recalc(nullptr);
    recalc.recalcDate = QDate(2024, 3, 1);
    recalc.formulas.insert(7, formula);
    // Today is given twice, as a date above and as text here, and the two have to agree.
    recalc.values.insert("~today", "01.03.2024");
    // The condition k + 2 keeps all three reads inside the list.
    for (int k = 0; k + 2 < values.size(); k += 3) {
        recalc.values.insert(values.at(k), values.at(k + 1));
        recalc.kinds.insert(values.at(k), values.at(k + 2).toInt());
    }
    bool failed = false;
    // The last argument is added to the end of an error text, so the reader can tell where it
    // happened.
    QCOMPARE(recalc.calcFieldValue(7, &failed, " (here)"), result);
    QCOMPARE(failed, error);
    QCOMPARE(recalc.errors.isEmpty(), !error);
    if (error)
        QVERIFY(recalc.errors.first().endsWith(" (here)"));
}

void TestRecalculator::periodValues()
{
    Recalculator recalc(nullptr);
    recalc.recalcDate = QDate(2024, 3, 1);
    omPeriodField age(5, "Age");
    age.format = 3;
    recalc.periodExpressions.insert(5, "[~today]-[Start]");
    bool error = false;

    // The empty value "Unused" is not named in the expression and must not blank the result; only
    // the operands count.
    recalc.values = {{"Start", "20.02.2024"}, {"Unused", ""}};
    QCOMPARE(recalc.periodFieldValue(&age, &error, QString()), "10 days");
    QVERIFY(!error);

    // Assigning replaces all the values, so Start is now the only one and it is empty: no text and
    // no error.
    recalc.values = {{"Start", ""}};
    QCOMPARE(recalc.periodFieldValue(&age, &error, QString()), "");
    QVERIFY(!error);
}

void TestRecalculator::todayFields_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<bool>("today");

    // A period bound must be exactly "~today". In a formula the text counts wherever it appears,
    // so "[x~todayish]" is taken as depending on today too.
    QTest::newRow("a period bound today") << period(2, "Age", "1", "~today") << true;
    QTest::newRow("a period bound in other letter case") << period(2, "Age", "1", "~Today") << false;
    QTest::newRow("today inside a longer word of a formula") << calc(2, "C", "[x~todayish]") << true;
    QTest::newRow("a formula without today") << calc(2, "C", "[N]+1") << false;
}

void TestRecalculator::todayFields()
{
    QFETCH(QString, fields);
    QFETCH(bool, today);
    QDomDocument document;
    // Loads the object straight from its XML, since the check reads only the field definitions and
    // needs no base.
    QVERIFY(document.setContent(object(1, "A", {field(1, 2, "N"), fields})));
    QDomElement element = document.documentElement();
    omObject loaded;
    loaded.Load(omXmlElement::fromDom(element));
    QCOMPARE(Recalculator::hasTodayFields(&loaded), today);
    // No object at all counts as having no such fields.
    QVERIFY(!Recalculator::hasTodayFields(nullptr));
}

VEXA_TEST_MAIN(TestRecalculator)
#include "tst_recalculator.moc"
