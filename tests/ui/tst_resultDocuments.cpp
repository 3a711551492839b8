/*
 * Runs result-form exports from the template text to the finished document and compares what was
 * sent and what was written with values computed straight from the project's base. A test usually
 * opens a view through openView, which wires a FakeHub to the project's own engine, then puts a
 * template into the recording office with writeTemplate and starts the export with run. The hub
 * keeps the requests for payload checks, and the office keeps the texts, sheets and calls that
 * tell whether a document was shown or closed. Window, project and office are shared by the tests,
 * so cleanup empties the office and restores the project after each data row, and a test that
 * alters the base or a form takes its change back itself.
 */
#include "DialogAnswerer.h"
#include "ExampleProject.h"
#include "FakeHub.h"
#include "FileOpenerRecorder.h"
#include "OverlayCanceller.h"
#include "RecordingOfficeBackend.h"
#include "externalTool.h"
#include "testMain.h"

#include "OM/field/omField.h"
#include "OM/form/omFormRes.h"
#include "OM/form/omFormResPostCalc.h"
#include "OM/formResField/omFormResField.h"
#include "OM/formResField/omFormResNumberField.h"
#include "OM/omLinkTree.h"
#include "OM/omObject.h"
#include "aFilter/avFilterResult.h"
#include "aList/avListResult.h"
#include "classes/usefulFunctions.h"
#include "mainWindow/MainWindow.h"
#include "office/OfficeClipboard.h"
#include "view/viewFormResult.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

using namespace Enums;

namespace {

// A program built without an office back end.
class NoOfficeBackend : public RecordingOfficeBackend
{
public:
    bool canStart() const override { return false; }
};

// A project served here (the answer comes inside the request) and one served elsewhere.
void addHubModes()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("served here") << int(FakeHub::Sync);
    QTest::newRow("served elsewhere") << int(FakeHub::Deferred);
}

// Julian day numbers. The same two numbers are written out in the SQL of the expected values and
// in the expected payloads, so a change here has to be made there too.
const int period1 = 2457050;
const int period2 = 2457060;

} // namespace

// A result form's documents on the office in memory: the requests they send (in a project
// served here and in one served elsewhere), the rows, totals and period they fill in, and the
// ways an export stops with its document closed.
class TestResultDocuments : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void requestsAndRows_data();
    void requestsAndRows();
    void postConditionFormAsksWithItsOperands();
    void postCalculationsPerDocumentRow_data();
    void postCalculationsPerDocumentRow();
    void totalsOfEveryRow_data();
    void totalsOfEveryRow();
    void noRecordMakesNoCopyAndNoRequest();
    void malformedRowAnswers_data();
    void malformedRowAnswers();
    void templateOfAProjectServedElsewhereIsFetched();
    void objectFiltersAskForTheirRecords_data();
    void objectFiltersAskForTheirRecords();
    void stoppedExportsLeaveNoDocument_data();
    void stoppedExportsLeaveNoDocument();
    void cancelledDocumentLeavesNothing_data();
    void cancelledDocumentLeavesNothing();
    void documentsButton_data();
    void documentsButton();

private:
    // The view of a form, its requests answered by the engine through the hub; the period set.
    viewFormResult *openView(int formId, FakeHub *hub);
    // Makes the template exist twice under one path: as an empty file in the project folder and as
    // text in the office in memory. Returns that path, which is also the key to the finished
    // document.
    QString writeTemplate(const QString &name, const QString &text);
    // The document the export showed, as the office in memory holds it.
    QString run(viewFormResult *view, FakeHub *hub, const QString &path);

    ExampleProject m_project;
    MainWindow *m_window = nullptr;
    // The current back end is a pointer to this member, so a test that sets another one has to put
    // this one back before its own goes out of scope.
    RecordingOfficeBackend m_office;
    // The views made by openView. They are deleted in cleanup, after the locals of the test, its
    // hub among them, are gone.
    QList<viewFormResult *> m_views;
    // The expected lines of form 31, such as "Name: 12.00 (City)", with the line end after the
    // last one kept, because the tests append text directly after it.
    QString m_rows;
    // The total of the clients' orders in the period.
    QString m_total;
};

void TestResultDocuments::initTestCase()
{
    // The expected values come from the sqlite3 shell, not from the engine under test, so an error
    // in the engine cannot hide in both sides of a comparison.
    VEXA_REQUIRE_TOOL("sqlite3");
    QString problem;
    QVERIFY2(m_project.open(&problem), qPrintable(problem));
    // The rows of form 31 in its period as the base has them, in the list's sort.
    bool reopened = false;
    // The join with t12 leaves out clients without an order in the period, while the left join
    // keeps a client without a city and gives it empty brackets. Two decimals and the order by f5
    // match what the document is expected to hold, so the text can be compared as it is.
    m_rows = m_project.shellWhileClosed(
        "SELECT t3.f5 || ': ' || printf('%.2f', SUM(t12.f14)) || ' (' || IFNULL(t4.f2, '') || ')' "
        "FROM t3 JOIN t12 ON t12.f3 = t3.f0 LEFT JOIN t4 ON t4.f0 = t3.f7 "
        "WHERE t12.f9 BETWEEN 2457050 AND 2457060 GROUP BY t3.f0 ORDER BY t3.f5;",
        &reopened);
    QVERIFY(!m_rows.isEmpty());
    QVERIFY(reopened);
    // Trimmed because the total stands in the middle of an expected text, where the shell's line
    // end would break the line.
    m_total = m_project.shellWhileClosed("SELECT printf('%.2f', SUM(t12.f14)) FROM t12 JOIN t3 ON t12.f3 = t3.f0 "
                                         "WHERE t12.f9 BETWEEN 2457050 AND 2457060;",
                                         &reopened)
                  .trimmed();
    QVERIFY(reopened);
    m_window = m_project.window;
    m_window->resize(1000, 600);
    m_window->show();
    OfficeBackend::setCurrent(&m_office);
}

// Qt Test calls this after each data row, so the "show" calls that run looks for are those of one
// row only.
void TestResultDocuments::cleanup()
{
    qDeleteAll(m_views);
    m_views.clear();
    m_office.texts.clear();
    m_office.sheets.clear();
    m_office.calls.clear();
    m_project.restore();
}

viewFormResult *TestResultDocuments::openView(int formId, FakeHub *hub)
{
    // The list of templates gets one fixed answer, whatever form is open. The other requests go to
    // the project's engine, so their answers are real ones. A test that needs other answers
    // replaces the responder after openView returns.
    hub->responder = [this](const FakeHub::Request &request, QByteArray *payload) {
        if (request.code == RC_TemplatesList) {
            *payload = "31||;";
            return true;
        }
        return m_project.serve(request.code, request.payload, payload);
    };
    auto view = new viewFormResult(m_window, m_window->getForm(formId));
    view->setObjectName(QString("viewForm_%1").arg(formId));
    m_views << view;
    // Attached before the view is shown and loaded, so that the requests of both steps reach the
    // hub.
    hub->attach(view);
    view->show();
    // A form need not have a period: the request of form 32 leaves that place empty. The edits are
    // therefore tested for null first.
    if (view->filterPane()->periodStartEdit()) {
        view->filterPane()->periodStartEdit()->setDate(QDate::fromJulianDay(period1));
        view->filterPane()->periodEndEdit()->setDate(QDate::fromJulianDay(period2));
    }
    // The period is set before the load, so the list is filtered by it. In deferred mode the
    // answers arrive only with the flush, and without it the caller would get a view with no rows.
    view->LoadData();
    hub->flush();
    return view;
}

QString TestResultDocuments::writeTemplate(const QString &name, const QString &text)
{
    const QString folder = QDir(m_window->projectFolder(m_window->projectName)).filePath("Client orders");
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    // Opening for writing creates the file with no content. The text that the export works on is
    // the one inserted into the office below.
    file.open(QIODevice::WriteOnly);
    file.close();
    m_office.texts.insert(path, text);
    return path;
}

// Returns a null string when no document was shown. The calls are not cleared here, so in a test
// that exports twice a "show" of the first export would count for the second.
QString TestResultDocuments::run(viewFormResult *view, FakeHub *hub, const QString &path)
{
    FileOpenerRecorder desktop;
    view->openTemplate(path);
    hub->flush();
    return m_office.calls.filter("show").isEmpty() ? QString() : m_office.textOf(path);
}

void TestResultDocuments::requestsAndRows_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("version");
    QTest::newRow("served here, Word 16") << int(FakeHub::Sync) << 16;
    QTest::newRow("served elsewhere, Word 11") << int(FakeHub::Deferred) << 11;
}

// Two regions, each asking for its own columns when its turn comes: the same document whether
// the answers come at once or later.
void TestResultDocuments::requestsAndRows()
{
    QFETCH(int, mode);
    QFETCH(int, version);
    m_window->wordVersion = version;
    FakeHub hub{FakeHub::Mode(mode)};
    viewFormResult *view = openView(31, &hub);
    QCOMPARE(view->listPane()->filteredCount(), 3);
    // Drops the requests of the list's own loading, so that only those of the export are compared.
    hub.requests.clear();
    // The first region needs the name, the orders and the city, the second only the name.
    // Upper(Name) gives capitals and 3(Name) the third letter: Anna becomes "ANNA n", Bob "BOB b"
    // and Ivan "IVAN a".
    const QString path = writeTemplate("orders.dotx", "Orders [Start] - [End]\n"
                                                      "[Client orders...]\n"
                                                      "[Name]: [Orders] ([City.Title])\n"
                                                      "[...Client orders]\n"
                                                      "Total [total.Orders]\n"
                                                      "[Client orders...]\n"
                                                      "[Upper(Name)] [3(Name)]\n"
                                                      "[...Client orders]\n");
    const QString shown = run(view, &hub, path);
    QList<QByteArray> sent;
    for (const FakeHub::Request &request : hub.requests)
        sent << QByteArray::number(request.code) + ' ' + request.payload;
    // The part that the three requests share: the result columns, the sort by field 5 and the
    // period. Before it stand the columns asked for, such as 2||,3||+7||.4||+2 for City.Title,
    // which goes through field 7 of object 3 to field 2 of object 4. The last request, for the
    // totals, asks for no name at all.
    const QByteArray tail = "||;11,12||;||;0:5:ASC||;||;2457050:2457060";
    // Each region's rows, then the rows' totals.
    QCOMPARE(sent, (QList<QByteArray>{"29 31||;-1||,3||+0||:0||,3||+5||:2||,3||+7||.4||+2" + tail,
                                      "29 31||;-1||,3||+0||:0||,3||+5" + tail, "29 31||;-1||,3||+0" + tail}));
    // The program's own date format is used, so the expected text does not depend on the settings
    // of the machine.
    const QString format = usefulFunctions::instance->dateFormat();
    const QString start = QDate::fromJulianDay(period1).toString(format);
    const QString end = QDate::fromJulianDay(period2).toString(format);
    QCOMPARE(shown, QString("Orders " + start + " - " + end + "\n" + m_rows + "Total " + m_total + "\nANNA n\nBOB b\nIVAN a\n"));
    QVERIFY(!view->exporting());
    // The export is over at this point, but the progress may be taken down a little later, so this
    // check waits for it.
    QTRY_VERIFY(!m_window->isProgressShown());
}

// A form with a post-condition sends a request of its own kind. Field 9 is asked for under the
// name Sum although the template does not show it, and Sum is named again at the end of the
// payload. Anna, whom form 31 lists, is not among the expected rows.
void TestResultDocuments::postConditionFormAsksWithItsOperands()
{
    FakeHub hub;
    viewFormResult *view = openView(32, &hub);
    hub.requests.clear();
    const QString path = writeTemplate("large.dotx", "[Large orders...]\n[Name] [Orders]\n[...Large orders]\n");
    const QString shown = run(view, &hub, path);
    QCOMPARE(hub.payloads(RC_ExportOfficeListResultPostCond),
             QList<QByteArray>{"32||;-1||,3||+0||:0||,3||+5||:Sum||,3||+9||;11||;||;0:5:ASC||;||;||;Sum"});
    QCOMPARE(shown, QString("Bob 22617.00\nIvan 22365.00\n"));
}

void TestResultDocuments::postCalculationsPerDocumentRow_data()
{
    addHubModes();
}

// 120 clients, more than a page of the list: each document row gets the post-calculation of its
// own operands, a field of the client the region does not show and a result field.
void TestResultDocuments::postCalculationsPerDocumentRow()
{
    QFETCH(int, mode);
    QSqlDatabase *base = m_window->getDB(false);
    // The added clients are never committed. The guard rolls them back also when a failing check
    // leaves the function early.
    QVERIFY(base->transaction());
    const auto rollback = qScopeGuard([base] { base->rollback(); });
    QSqlQuery query(*base);
    // 117 clients join the three of the project. They have no orders, and the form lists them all
    // the same. Extra 001 has 1.25 in f9, so its expected line ends in 2.50.
    QVERIFY(query.exec("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 117) "
                       "INSERT INTO t3 (f5, f9) SELECT printf('Extra %03d', x), x * 1.25 FROM n"));
    QVERIFY(query.exec("SELECT f5, 2 * IFNULL(f9, 0) + IFNULL((SELECT SUM(f14) FROM t12 WHERE t12.f3 = t3.f0 "
                       "AND t12.f9 BETWEEN 2457050 AND 2457060), 0) FROM t3 ORDER BY f5"));
    QString expected;
    while (query.next()) {
        const double value = query.value(1).toDouble();
        // A result of zero is expected as empty text, not as 0.00, so such a line ends right after
        // the equals sign.
        expected += query.value(0).toString() + " = " + (value == 0 ? QString() : QString::number(value, 'f', 2)) + "\n";
    }
    QCOMPARE(expected.count('\n'), 120);

    auto form = static_cast<omFormRes *>(m_window->getForm(31));
    omFormResPostCalc twice;
    twice.name = "Twice";
    twice.decimals = 2;
    twice.formula = "[Sum]*2+[Orders]";
    // The form keeps a pointer to a local object. The guard is declared after that object and so
    // runs before it is destroyed, which leaves no dangling pointer in the form that later tests
    // use.
    form->postCalcs << &twice;
    const auto removeTwice = qScopeGuard([form, &twice] { form->postCalcs.removeAll(&twice); });
    m_window->wordVersion = 16;
    FakeHub hub{FakeHub::Mode(mode)};
    viewFormResult *view = openView(31, &hub);
    QCOMPARE(view->listPane()->filteredCount(), 120);
    hub.requests.clear();
    const QString path = writeTemplate("twice.dotx", "[Client orders...]\n[Name] = [Twice]\n[...Client orders]\n");
    DialogAnswerer answerer;
    // 120 rows are over the limit of 100, so the export asks first. The answer has to be prepared
    // before run, because the question comes up inside it.
    answerer.clickButton("Yes");
    const QString shown = run(view, &hub, path);
    QCOMPARE(answerer.answered(), 1);
    // One request brings the rows of the whole filter. Column 4 is field 9, the operand [Sum],
    // which the template itself does not mention.
    QCOMPARE(hub.payloads(RC_ExportOfficeListResult),
             QList<QByteArray>{"31||;-1||,3||+0||:0||,3||+5||:4||,3||+9||;11,12||;||;0:5:ASC||;||;2457050:2457060"});
    QCOMPARE(shown, expected);
}

void TestResultDocuments::totalsOfEveryRow_data()
{
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<int>("clients");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("mode");
    // The list shows a page of them; the document holds them all.
    QTest::newRow("a page of two of three, served here") << 2 << 3 << "dotx" << int(FakeHub::Sync);
    QTest::newRow("a page of two of three, served elsewhere") << 2 << 3 << "ott" << int(FakeHub::Deferred);
    QTest::newRow("a page of 1000 of 2500, workbook") << 1000 << 2500 << "xltx" << int(FakeHub::Sync);
    QTest::newRow("a page of 1000 of 2500, spreadsheet served elsewhere") << 1000 << 2500 << "ots" << int(FakeHub::Deferred);
}

// A document holds every row of the filter, and its totals are those of its rows, whatever
// page the list shows: the result field's total, the total of a field of the object and that of
// a post-calculation.
void TestResultDocuments::totalsOfEveryRow()
{
    QFETCH(int, pageSize);
    QFETCH(int, clients);
    QFETCH(QString, suffix);
    QFETCH(int, mode);
    QSqlDatabase *base = m_window->getDB(false);
    QVERIFY(base->transaction());
    const auto rollback = qScopeGuard([base] { base->rollback(); });
    // Each further client with an order in the period and a sum of its own.
    QVERIFY(ExampleProject::addClients(base, clients - 3, true));
    QSqlQuery query(*base);
    // TOTAL gives 0.0 where SUM would give NULL. The result is the value expected for [total.Sum].
    QVERIFY(query.exec("SELECT COUNT(*), printf('%.2f', TOTAL(f9)) FROM t3") && query.next());
    QCOMPARE(query.value(0).toInt(), clients);
    const QString sums = query.value(1).toString();

    auto form = static_cast<omFormRes *>(m_window->getForm(31));
    omFormResPostCalc twice;
    twice.name = "Twice";
    twice.decimals = 2;
    twice.formula = "[Orders]*2";
    twice.totalMode = 1;
    form->postCalcs << &twice;
    const auto removeTwice = qScopeGuard([form, &twice] { form->postCalcs.removeAll(&twice); });
    // The clients' sums totalled under the list.
    omFormResNumberField sum(9);
    sum.totalMode = 1;
    form->fields << &sum;
    const auto removeSum = qScopeGuard([form, &sum] { form->fields.removeAll(&sum); });

    // Set before the view is opened, since the list takes its page from it: the table shows 2 of 3
    // rows, or 1000 of 2500, while the filter counts them all.
    m_window->pageSize = pageSize;
    m_window->wordVersion = 16;
    FakeHub hub{FakeHub::Mode(mode)};
    viewFormResult *view = openView(31, &hub);
    QCOMPARE(view->listPane()->filteredCount(), clients);
    QCOMPARE(view->listPane()->table()->rowCount(), qMin(pageSize, clients));
    const bool sheet = suffix.startsWith("xlt") || suffix == "ots";
    const QString path = writeTemplate("all." + suffix, "[Client orders...]\n[Name]: [Orders]\n[...Client orders]\n"
                                                        "Totals: [total.Orders] [total.Twice] [total.Sum]\n");
    // A workbook is read from cells, so the template is given again as one sheet, a list of rows
    // that are lists of cells.
    if (sheet)
        m_office.sheets.insert(path, {{{"[Client orders...]"}, {"[Name]:", "[Orders]"}, {"[...Client orders]"},
                                       {"Totals:", "[total.Orders] [total.Twice] [total.Sum]"}}});
    DialogAnswerer answerer;
    // The question before a document of more than 100 rows.
    if (clients > 100)
        answerer.clickButton("Yes");
    // The text returned is not used, because a workbook's result is in the sheets. Both kinds are
    // read below.
    run(view, &hub, path);
    QCOMPARE(answerer.answered(), clients > 100 ? 1 : 0);
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(m_office.calls.filter("show").size(), 1);
    QStringList lines;
    // Joining the cells with a space turns "Name:" and "12.00" into "Name: 12.00", the same line a
    // text document has, so one set of checks serves both. Trimming removes what empty cells add
    // at the ends.
    if (sheet) {
        for (const QStringList &row : m_office.sheetsOf(path).value(0))
            lines << row.join(' ').trimmed();
    } else {
        lines = m_office.textOf(path).split('\n', Qt::SkipEmptyParts);
    }
    // One line for each client and one for the totals; the region's marker lines must be gone.
    QCOMPARE(lines.size(), clients + 1);
    // The total is added up from the printed rows, so the totals line is checked against the
    // document itself. The query at the end then ties that sum to the base.
    double orders = 0;
    for (int i = 0; i < clients; ++i)
        orders += lines.at(i).section(": ", 1).toDouble();
    const QString total = QString::number(orders, 'f', 2);
    QCOMPARE(lines.last(), "Totals: " + total + ' ' + QString::number(2 * orders, 'f', 2) + ' ' + sums);
    // The rows are those of the base.
    QVERIFY(query.exec("SELECT printf('%.2f', TOTAL(t12.f14)) FROM t12 JOIN t3 ON t12.f3 = t3.f0 "
                       "WHERE t12.f9 BETWEEN 2457050 AND 2457060")
            && query.next());
    QCOMPARE(total, query.value(0).toString());
}

void TestResultDocuments::noRecordMakesNoCopyAndNoRequest()
{
    // For the while of the test the form's object has no record.
    QSqlDatabase *base = m_window->getDB(false);
    QVERIFY(base->transaction());
    QSqlQuery(*base).exec("DELETE FROM t3");
    FakeHub hub;
    viewFormResult *view = openView(31, &hub);
    // The count and the shown text are kept in locals and compared only after the rollback, so a
    // failed check cannot leave the base without its clients.
    const int records = view->listPane()->filteredCount();
    hub.requests.clear();
    const QString path = writeTemplate("none.dotx", "Head\n[Client orders...]\n[Name]\n[...Client orders]\nTail\n");
    const QString shown = run(view, &hub, path);
    QVERIFY(base->rollback());
    QCOMPARE(records, 0);
    // The region disappears with its marker lines, and the text around it stays.
    QCOMPARE(shown, QString("Head\nTail\n"));
    QVERIFY(hub.payloads(RC_ExportOfficeListResult).isEmpty());
}

void TestResultDocuments::malformedRowAnswers_data()
{
    // In an answer, ||: separates columns, ||, a column's number from its values, and ||. the
    // values of successive rows. 0||,Anna||.Bob thus gives two rows with the names Anna and Bob.
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("rows");
    QTest::newRow("empty: no row") << QByteArray() << "";
    QTest::newRow("items without a pair") << QByteArray("nonsense||:more") << "";
    // A placeholder without a value stays.
    QTest::newRow("an unknown column") << QByteArray("0||,Anna||.Bob||:99||,x||.y") << "Anna ([Orders])\nBob ([Orders])\n";
    // Qt turns "x" into the number 0, which is the column of the name, so Anna still gets in.
    // Column 11 is [Orders], and its 5 is printed with two decimals.
    QTest::newRow("a column not a number") << QByteArray("x||,Anna||:11||,5") << "Anna (5.00)\n";
    // Characters that mean something special in an office search must come out unchanged, and so
    // must a value of 300 letters that take two bytes each in UTF-8.
    QTest::newRow("values with escapes and wildcards")
        << QByteArray("0||,a^c~*?||.") + QString(300, QChar(0x44F)).toUtf8()
        << "a^c~*? ([Orders])\n" + QString(300, QChar(0x44F)) + " ([Orders])\n";
}

// Whatever the rows' answer holds, the document is made from what can be read.
void TestResultDocuments::malformedRowAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, rows);
    FakeHub hub;
    viewFormResult *view = openView(31, &hub);
    // Replaced only after the view has loaded, so the list is sound and has its three rows while
    // the export gets the bad answer. The rows written follow the answer, not the list: an empty
    // answer gives none.
    hub.responder = [answer](const FakeHub::Request &, QByteArray *payload) {
        *payload = answer;
        return true;
    };
    const QString path = writeTemplate("bad.dotx", "Head\n[Client orders...]\n[Name] ([Orders])\n[...Client orders]\n");
    QCOMPARE(run(view, &hub, path), "Head\n" + rows);
    QVERIFY(!view->exporting());
}

void TestResultDocuments::templateOfAProjectServedElsewhereIsFetched()
{
    FakeHub hub;
    viewFormResult *view = openView(31, &hub);
    view->listPane()->table()->selectRow(0);
    QCOMPARE(view->selectedRecordId(), 42);
    // Switched only now, so the list and its selection come from the normal loading. No template
    // is written to the project folder in this test; what counts is the request for it.
    m_window->setProjectKind(PT_Remote, false);
    hub.requests.clear();
    view->exportToOfficeClicked("Invoice.dotx");
    // The list is loaded again first, then the template asked for by the selected record.
    QCOMPARE(hub.codes().last(), int(RC_GetTemplate));
    // The payload names the form, the template and the selected record, 42.
    QCOMPARE(hub.payloads(RC_GetTemplate), QList<QByteArray>{"31||;||;Invoice.dotx||;42"});
}

void TestResultDocuments::objectFiltersAskForTheirRecords_data()
{
    addHubModes();
}

// A form of orders filtered by client and by delivery: both chosen records' values come in one
// request, numbered apart, and fill the document; a filter of numbers gives its two bounds.
void TestResultDocuments::objectFiltersAskForTheirRecords()
{
    QFETCH(int, mode);
    // This form lives on the stack, so the view on it does too and does not go through openView.
    // Declared after the form and the hub, the view is destroyed before them; a view kept in
    // m_views would outlive its form.
    omFormRes form(90, "Orders by client", 12);
    // Fields 3 and 7 link to the client and the delivery, and field 6 is the number with two
    // bounds. The kind is taken from the object, so the created field fits it.
    for (const int fieldId : {3, 7, 6}) {
        omFormResField *field = omFormResField::createField(m_window->getObject(12)->fieldById(fieldId)->kind, fieldId);
        field->setFilterMode(1);
        form.fields << field;
    }
    FakeHub hub{FakeHub::Mode(mode)};
    hub.responder = [this](const FakeHub::Request &request, QByteArray *payload) {
        return m_project.serve(request.code, request.payload, payload);
    };
    viewFormResult view(m_window, &form);
    view.setObjectName("viewForm_90");
    hub.attach(&view);
    view.show();
    // Only the two links get a value. The number filter is left empty, so its bounds come out as
    // empty text, while [Code], which is no filter of the form, stays as a placeholder.
    view.filterPane()->setFilterControlValue(3, "42");
    view.filterPane()->setFilterControlValue(7, "9");
    view.LoadData();
    hub.flush();
    hub.requests.clear();
    const QString path = writeTemplate("client.dotx", "[Client.Name] of [Client.City.Title], [Delivery.Name]; "
                                                      "No [No.1] to [No.2]; [Code]\n");
    const QString shown = run(&view, &hub, path);
    const QList<QByteArray> sent = hub.payloads(RC_ExportOfficeFilters);
    QCOMPARE(sent.size(), 1);
    // One sub-request per filter, in the filters' order; the linked objects' fields numbered
    // apart: the first sub-request's from 0, the second's after them.
    const QStringList requests = QString::fromUtf8(sent.first()).split("|||");
    QCOMPARE(requests.size(), 2);
    // %10 to %18 stand for column numbers that depend on which sub-request comes first. They have
    // two digits so that replacing one cannot hit the beginning of another, as %1 would hit %10.
    const QString clients = "3||;42||;%10||,3||+5||:%11||,3||+6||:%12||,3||+7||.4||+2||:%13||,3||+8||:%14||,3||+9||:"
                            "%15||,3||+10||:%16||,3||+11||:%17||,3||+15||:%18||,3||+16";
    const QString deliveries = "20||;9||;%10||,20||+1||:%11||,20||+3||.12||+5";
    const bool clientsFirst = requests.at(0).startsWith("3||;");
    const QString &clientsRequest = requests.at(clientsFirst ? 0 : 1);
    const QString &deliveriesRequest = requests.at(clientsFirst ? 1 : 0);
    // The numbering runs on from one sub-request to the next. With the clients first, their nine
    // fields take 0 to 8 and the deliveries start at 9. With the deliveries first, the clients
    // start at the number of the deliveries' columns, which is one more than the separators
    // between them.
    const int first = clientsFirst ? 0 : int(deliveriesRequest.count("||:")) + 1;
    const int second = clientsFirst ? 9 : 0;
    QString expectedClients = clients;
    QString expectedDeliveries = deliveries;
    for (int i = 0; i < 9; ++i)
        expectedClients.replace(QString("%1%2").arg('%').arg(10 + i), QString::number(first + i));
    for (int i = 0; i < 2; ++i)
        expectedDeliveries.replace(QString("%1%2").arg('%').arg(10 + i), QString::number(second + i));
    QCOMPARE(clientsRequest, expectedClients);
    // Only the beginning is compared, so further delivery fields may follow the two listed.
    QVERIFY2(deliveriesRequest.startsWith(expectedDeliveries), qPrintable(requests.join('\n')));
    QCOMPARE(shown, QString("Anna of Minsk, Truck; No  to ; [Code]\n"));
}

void TestResultDocuments::stoppedExportsLeaveNoDocument_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("error answer to 29") << "error";
    QTest::newRow("view hidden before the answer") << "hidden";
    QTest::newRow("clipboard taken") << "clipboard";
    QTest::newRow("No to 101 records") << "question";
}

void TestResultDocuments::stoppedExportsLeaveNoDocument()
{
    QFETCH(QString, how);
    QSqlQuery query(*m_window->getDB(false));
    if (how == "question") {
        // 101 more clients bring the list over the 100 rows from which the export asks. They are
        // removed again by name at the end of the test.
        QVERIFY(query.exec("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 101) "
                           "INSERT INTO t3 (f5) SELECT 'Extra ' || x FROM n"));
    }
    // Error and hiding have to strike while the export still waits for its answer. Deferred mode
    // holds the answer back; in the other mode it would come inside openTemplate.
    FakeHub hub{how == "hidden" || how == "error" ? FakeHub::Deferred : FakeHub::Sync};
    viewFormResult *view = openView(31, &hub);
    QCOMPARE(view->listPane()->filteredCount() > 100, how == "question");
    const QString path = writeTemplate("stop.dotx", "[Client orders...]\n[Name]\n[...Client orders]\n");
    DialogAnswerer answerer;
    answerer.clickButton("No");
    // Another program copies as soon as the region is on the clipboard.
    QMetaObject::Connection taking;
    if (how == "clipboard") {
        // The handler disconnects itself at the first change, otherwise its own setText would set
        // it off again. The zero timer lets the export finish its copying step before the text is
        // replaced.
        taking = connect(OfficeClipboard::instance(), &OfficeClipboard::changed, this, [&taking] {
            QObject::disconnect(taking);
            QTimer::singleShot(0, [] { OfficeClipboard::setText("another program's text"); });
        });
    }
    FileOpenerRecorder desktop;
    view->openTemplate(path);
    if (how == "error") {
        QVERIFY(view->exporting());
        view->requestFailed(RC_Err_OfficeExport);
    } else if (how == "hidden") {
        QVERIFY(view->exporting());
        view->hide();
        // The answer arrives after the view was hidden and must not bring the export back to life.
        hub.flush();
    }
    // The handler refers to a local variable, so the connection is cut before the function ends,
    // whether it fired or not.
    QObject::disconnect(taking);
    // The question, or the message that the export was broken off.
    QCOMPARE(answerer.answered(), how == "question" || how == "clipboard" ? 1 : 0);
    QVERIFY(!view->exporting());
    QVERIFY(desktop.opened.isEmpty());
    QVERIFY(m_office.calls.filter("show").isEmpty());
    QTRY_VERIFY(!m_window->isProgressShown());
    if (how == "question")
        QVERIFY(query.exec("DELETE FROM t3 WHERE f5 LIKE 'Extra %'"));
}

void TestResultDocuments::cancelledDocumentLeavesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Excel workbook") << "long.xltx";
    QTest::newRow("Word document") << "long.dotx";
}

void TestResultDocuments::cancelledDocumentLeavesNothing()
{
    QFETCH(QString, name);
    m_window->wordVersion = 16;
    FakeHub hub;
    viewFormResult *view = openView(31, &hub);
    const QString path = writeTemplate(name, "[Client orders...]\n[Name]\n[...Client orders]\n");
    // Both forms of the template are stored under the path, so the same steps serve the workbook
    // and the document.
    m_office.sheets.insert(path, {{{"Head"}, {"[Client orders...]"}, {"[Name]", "[Orders]"}, {"[...Client orders]"}}});
    DialogAnswerer answerer;
    {
        // The overlay's Cancel is pressed as soon as the overlay tells how many rows are done.
        OverlayCanceller user(m_window->progressOverlay(), "Creating document");
        view->openTemplate(path);
        hub.flush();
        QVERIFY(user.cancelShown());
        QVERIFY2(user.told().startsWith("Creating document (Client orders: record 1 of 3)"), qPrintable(user.told()));
    }
    // No half-made document stays open, none is shown, no box is shown.
    QVERIFY(!view->exporting());
    QVERIFY(m_office.calls.contains("close"));
    QVERIFY(m_office.calls.filter("show").isEmpty());
    QCOMPARE(answerer.seenTexts(), QStringList());
    QTRY_VERIFY(!m_window->isProgressShown());
    // The next document is made whole.
    view->openTemplate(path);
    hub.flush();
    // The calls of both exports are counted together, so one "show" means that only the second
    // document was shown.
    QCOMPARE(m_office.calls.filter("show").size(), 1);
}

void TestResultDocuments::documentsButton_data()
{
    QTest::addColumn<bool>("office");
    QTest::newRow("office in the program: a chosen template makes the document") << true;
    QTest::newRow("no office back end: disabled, the tooltip says why") << false;
}

void TestResultDocuments::documentsButton()
{
    QFETCH(bool, office);
    m_window->wordVersion = 16;
    NoOfficeBackend absent;
    // The missing back end is current only while the view is opened, which is when the button gets
    // its state. The recording one is put back straight after, before the local object is
    // destroyed.
    if (!office)
        OfficeBackend::setCurrent(&absent);
    const QString path = writeTemplate("chosen.dotx", "[Client orders...]\n[Name]\n[...Client orders]\n");
    FakeHub hub;
    viewFormResult *view = openView(31, &hub);
    OfficeBackend::setCurrent(&m_office);
    auto button = view->findChild<QToolButton *>("btn_Documents");
    QVERIFY(button && button->isVisible());
    QCOMPARE(button->isEnabled(), office);
    QCOMPARE(button->toolTip(),
             office ? QString() : QString("Documents cannot be made: this program has no office support"));
    if (!office)
        return;
    DialogAnswerer answerer;
    // Prepared before the click, because the dialog is answered while the click is still running.
    // The list shows the template without its suffix, so "chosen" finds chosen.dotx.
    answerer.answerWith([](QWidget *dialog) {
        auto list = dialog->findChild<QListWidget *>("listDocuments");
        const QList<QListWidgetItem *> found = list->findItems("chosen", Qt::MatchExactly);
        if (!found.isEmpty())
            list->setCurrentItem(found.first());
        dialog->findChild<QPushButton *>("ctrl_OpenClose")->click();
    });
    FileOpenerRecorder desktop;
    button->click();
    hub.flush();
    QCOMPARE(answerer.answered(), 1);
    // The dialog offers the form's documents and says so.
    QCOMPARE(answerer.seenTitles(), QStringList{"Documents - " + m_window->getForm(31)->name});
    QVERIFY(!m_office.calls.filter("show").isEmpty());
    QCOMPARE(m_office.textOf(path), QString("Anna\nBob\nIvan\n"));
}

// The class with Q_OBJECT is declared in a source file and not in a header, so its moc code has to
// be included here, after the class.
VEXA_TEST_MAIN(TestResultDocuments)
#include "tst_resultDocuments.moc"
