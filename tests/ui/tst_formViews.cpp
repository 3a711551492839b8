/*
 * Qt Test cases that drive result and balance views and compare what they send and show with
 * expected values. The request tests build a view on a form, attach a FakeHub whose responder
 * plays the server, call LoadData, let the hub deliver its answers and compare the recorded codes
 * and payloads in order. The engine tests let the window serve the requests itself and compare the
 * table with figures the sqlite3 shell takes from the same base. All but one test work on one
 * shared ExampleProject and its window. A test that needs the shell closes that project first and
 * sets m_window to null, and cleanup, which runs after each test, reopens the project when it
 * finds null there.
 */
#include "DialogAnswerer.h"
#include "ExampleProject.h"
#include "FakeHub.h"
#include "MessageCatcher.h"
#include "ProjectFixture.h"
#include "RecordingOfficeBackend.h"
#include "TestWindows.h"
#include "externalTool.h"
#include "testMain.h"

#include "OM/field/omObjField.h"
#include "OM/form/omFormBal.h"
#include "OM/form/omFormRes.h"
#include "OM/form/omFormResResField.h"
#include "OM/form/omFormResResFieldCalc.h"
#include "OM/formBalField/omFormBalField.h"
#include "OM/omObject.h"
#include "aDetail/avCardBal.h"
#include "aFilter/avFilterBal.h"
#include "aFilter/avFilterResult.h"
#include "aList/avListBal.h"
#include "aList/avListResult.h"
#include "classes/iniFile.h"
#include "classes/usefulFunctions.h"
#include "control/ctrlTotal.h"
#include "data/requestText.h"
#include "documents/templateCache.h"
#include "mainWindow/MainWindow.h"
#include "view/viewFormBal.h"
#include "view/viewFormResult.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>

#include <memory>

using namespace Enums;

// The result and balance views of the request protocol's example project: the requests they send
// with a stand-in hub answering at once or later, and runs on the real request engine checked
// against the base through the sqlite3 shell. Form 31 lists Clients (3) with their orders of a
// period; the balance form is built on Accounts (2) with incomes (8) and expenses (9).
class TestFormViews : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void resultRequests_data();
    void resultRequests();
    void balanceRequests_data();
    void balanceRequests();
    void answersOfAHiddenViewAreDropped();
    void failedRequestLetsTheNextLoadStartAgain();
    void wrongConditionsAreToldOnceAndNothingIsSent();
    void recordDialogOfTheResultView();
    void resultViewOnTheRequestEngine();
    void periodIsReadAsTypedWhenApplied();
    void emptyObjectReloadsWithoutError();
    void balanceViewOnTheRequestEngine();
    void splitterIsKeptPerForm();
    void templatesOfARemoteProject();
    void templateRequestOfTheSelectedRecord_data();
    void templateRequestOfTheSelectedRecord();
    void filterRecordsOfADocument_data();
    void filterRecordsOfADocument();

private:
    // Shared by the data tables of resultRequests and balanceRequests, which pass it through an
    // int column. Neither table uses the full set: HiddenObjectFilter belongs to the balance view,
    // while PostCondition, RecordToSelect, NextPage and Deletion belong to the result view.
    enum Scenario { FirstLoad, PostCondition, RecordToSelect, NextPage, Remote, HiddenObjectFilter, Deletion };
    std::unique_ptr<omFormRes> resultForm(int id) const;
    std::unique_ptr<omFormBal> balanceForm() const;
    // Accounts gets a hidden Object field Parent (2) naming another account, and the form a filter
    // on it with the initial text "Main" in the given mode.
    void addParentFilter(omFormBal *form, int mode) const;
    void settle(FakeHub *hub) const;
    // Answers a balance view's loads: the list page given, the card of account 42, its filter
    // value and an empty template list.
    static std::function<bool(const FakeHub::Request &, QByteArray *)> balanceResponder(const QByteArray &list);
    QString shell(const QString &sql) const;
    // Each client's orders from 27 January to 6 February 2015 as the shell sums them
    // ("name|sum" lines by name), while the window has let go of the base.
    QString periodRows() const;
    // The rows the result list shows, "name|sum" lines by name, those without a sum left out.
    static QString shownRows(viewFormResult *view);

    ExampleProject m_project;
    // The window of m_project, not owned here. Set it to null right after m_project.close() and
    // take it again from m_project.window after reopen(): cleanup reads null as the sign that the
    // project has to be opened again.
    MainWindow *m_window = nullptr;
};

// QTest::addColumn and QFETCH carry their values in the meta-type system, so the list type of the
// "expected" columns has to be declared to it.
Q_DECLARE_METATYPE(QList<QByteArray>)

void TestFormViews::initTestCase()
{
    // When this check fails, Qt Test runs none of the test functions, so they can rely on m_window
    // being set at their start.
    QString problem;
    QVERIFY2(m_project.open(&problem), qPrintable(problem));
    m_window = m_project.window;
}

// Runs after a failed test as well. A failed QVERIFY or QCOMPARE returns from the test function at
// once, so a test may end between closing the project and reopening it; the null m_window left
// behind leads to the reopening here. restore() comes after that, on an open project.
void TestFormViews::cleanup()
{
    // The default locale belongs to the whole process, so a change made during one test would
    // otherwise reach the number and date texts compared in the next.
    QLocale::setDefault(QLocale::c());
    if (!m_window && m_project.reopen())
        m_window = m_project.window;
    m_project.restore();
}

std::unique_ptr<omFormRes> TestFormViews::resultForm(int id) const
{
    // The test gets an omFormRes object of its own, made from the window's form, and must keep it
    // alive as long as the view, which is given only a raw pointer.
    return std::make_unique<omFormRes>(*static_cast<omFormRes *>(m_window->getForm(id)));
}

std::unique_ptr<omFormBal> TestFormViews::balanceForm() const
{
    return ExampleProject::accountBalanceForm();
}

// Only the form filter stays with the caller's form. The Parent field is added to the window's own
// object 2, which outlives the test body. The filter finds its field by the number 2, given to
// both createField calls.
void TestFormViews::addParentFilter(omFormBal *form, int mode) const
{
    auto parent = static_cast<omObjField *>(omField::createField(FFT_Object, 2, "Parent"));
    // The field links object 2 to itself: an account names another account, so the initial text
    // "Main" is looked up among the accounts too.
    parent->linkedObjectId = 2;
    parent->display = DM_Hidden;
    m_window->getObject(2)->fields << parent;
    omFormBalField *filter = omFormBalField::createField(FFT_Object, 2);
    filter->filterInitial = "Main";
    filter->filterMode = mode;
    form->filterFields << filter;
}

// The list is captured by value, so the returned function may outlive the argument. A false result
// leaves the request unanswered by this responder, as with RC_GetTemplate.
std::function<bool(const FakeHub::Request &, QByteArray *)> TestFormViews::balanceResponder(const QByteArray &list)
{
    return [list](const FakeHub::Request &request, QByteArray *payload) {
        // List and card arrive under the same code and differ only in the L or C part of the
        // payload, so this test has to come before the plain RC_ReadList branch.
        if (request.code == RC_ReadList && request.payload.contains("||;L||;"))
            *payload = list;
        else if (request.code == RC_ReadList)
            *payload = "C||;8||,11||.2457085||.1500||:9||,12||.2457090||.200";
        else if (request.code == RC_FilterData)
            *payload = "2||:42";
        else if (request.code == RC_TemplatesList)
            *payload = "60||;";
        else
            return false;
        return true;
    };
}

void TestFormViews::settle(FakeHub *hub) const
{
    hub->flush();
}

QString TestFormViews::periodRows() const
{
    // The inner join leaves out orders whose f3 matches no client, and BETWEEN takes in both end
    // days. The sums are printed with two decimals, as they are compared as text with the cells of
    // the list.
    return shell("SELECT t3.f5 || '|' || printf('%.2f', SUM(t12.f14)) FROM t12 JOIN t3 ON t3.f0 = t12.f3 "
                 "WHERE t12.f9 BETWEEN 2457050 AND 2457060 GROUP BY t12.f3 ORDER BY t3.f5;");
}

QString TestFormViews::shownRows(viewFormResult *view)
{
    QTableWidget *table = view->listPane()->table();
    QStringList shown;
    for (int row = 0; row < table->rowCount(); ++row) {
        // periodRows has no line for a client without orders in the period, while the list shows
        // such a client with an empty sum. Leaving these rows out makes the two texts comparable.
        if (!table->item(row, 1)->text().isEmpty())
            shown << table->item(row, 0)->text() + "|" + table->item(row, 1)->text();
    }
    // The table follows the sort order of the view, so the lines are brought into name order
    // before the comparison as one text.
    shown.sort();
    return shown.join("\n");
}

QString TestFormViews::shell(const QString &sql) const
{
    return m_project.fixture->shell(sql).output.trimmed();
}

void TestFormViews::resultRequests_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("scenario");
    QTest::addColumn<QList<QByteArray>>("expected");
    // The tests leave the period editors alone, and the view then sends today as both start and
    // end, written as Julian days.
    const QByteArray today = QByteArray::number(QDate::currentDate().toJulianDay());
    const QByteArray period = today + ":" + today;
    // Each expected entry is the request code in decimal, a space and the payload. Here the parts
    // split at "||;" are the object 3, the form 31, the columns 3.0 and 3.5, an empty filter, the
    // page size 1000 with offset 0, the sorting, two empty parts and the period.
    const QByteArray first = "27 3||;31||;3||.0||:3||.5||;||;1000||,0||;0:5:ASC||;||;||;" + period;
    // In the select row the typed "an" travels as "AN" and the record to select as a second
    // condition with 42. In the page rows the second number of "10||,10" is the offset: page 2 of
    // ten records starts after the first ten. In the deletion row "4:8:-1" names field 8 of object
    // 4, which is set to -1 because it may point at the deleted client; the list is then read
    // again.
    const QList<QPair<const char *, QPair<int, QList<QByteArray>>>> rows = {
        {"first load: 9 parts", {FirstLoad, {first}}},
        {"a post-condition: 10 parts, its operand columns and names",
         {PostCondition, {"28 3||;32||;3||.0||:3||.5||:3||.9||;Sum||;||;1000||,0||;0:5:ASC||;||;||;"}}},
        {"a record to select and a filter",
         {RecordToSelect,
          {"27 3||;31||;3||.0||:3||.5||;1||,5||.AN||:100||,42||.-1||;1000||,0||;0:5:ASC||;||;||;" + period}}},
        {"the next page", {NextPage, {"27 3||;31||;3||.0||:3||.5||;||;10||,0||;0:5:ASC||;||;||;" + period,
                                      "27 3||;31||;3||.0||:3||.5||;||;10||,10||;0:5:ASC||;||;||;" + period}}},
        {"a remote project asks for the templates once", {Remote, {first, "19 31", first}}},
        {"a deletion after Yes", {Deletion, {first, "11 3||;t3||;42||;4:8:-1||;Anna||;", first}}},
    };
    for (const auto &row : rows) {
        // Each scenario runs with answers given inside the call and with answers held back until
        // flush. The expected requests are the same, so their order must not depend on when an
        // answer comes.
        for (int mode : {int(FakeHub::Sync), int(FakeHub::Deferred)}) {
            QTest::newRow(qPrintable(QString("%1, %2").arg(row.first, mode == FakeHub::Sync ? "at once" : "later")))
                << mode << row.second.first << row.second.second;
        }
    }
}

// The project kind and the page size are set before the view is built. The form and the hub are
// declared before the view, so they are destroyed after it and its pointer to the form stays
// valid.
void TestFormViews::resultRequests()
{
    QFETCH(int, mode);
    QFETCH(int, scenario);
    QFETCH(QList<QByteArray>, expected);
    std::unique_ptr<omFormRes> form = resultForm(scenario == PostCondition ? 32 : 31);
    if (scenario == RecordToSelect)
        form->fields.first()->setFilterMode(1);
    if (scenario == Remote)
        m_window->setProjectKind(PT_Remote, false);
    if (scenario == NextPage)
        m_window->pageSize = 10;
    // The braces matter: with parentheses this line would declare a function taking a parameter
    // named mode.
    FakeHub hub{FakeHub::Mode(mode)};
    // Form 32 has one result field; form 31 two.
    const QByteArray rows = scenario == PostCondition ? "42||,Anna||,399.90||:57||,Ivan||," : "42||,Anna||,399.90||,150.00||:57||,Ivan||,||,";
    hub.responder = [&](const FakeHub::Request &request, QByteArray *payload) {
        if (request.code == RC_ReadResult || request.code == RC_ReadResultPostCond)
            *payload = (scenario == NextPage ? "30||;25||;1||;" : "3||;2||;1||;") + rows + "||;||;399.90";
        else if (request.code == RC_TemplatesList)
            *payload = "31||;";
        else if (request.code == RC_Del)
            *payload = QByteArray();
        else
            return false;
        return true;
    };
    viewFormResult view(m_window, form.get());
    view.setObjectName("viewForm_31");
    hub.attach(&view);
    view.show();
    if (scenario == RecordToSelect) {
        // The text has to be in the editor before collectFilters reads it, and the load comes last
        // so that it sends both this filter and the wish for record 42.
        view.filterPane()->findChild<QLineEdit *>()->setText("an");
        view.filterPane()->collectFilters(false);
        view.LoadData(42, false);
    } else {
        view.LoadData();
    }
    settle(&hub);
    if (scenario == NextPage) {
        // The click has to wait for the first answer, since the view learns from it how many
        // records there are.
        view.findChild<QPushButton *>("btn_Next")->click();
        settle(&hub);
    } else if (scenario == Remote) {
        // On the second load of a remote project the list is asked for again but the templates are
        // not, hence the single "19 31" between two equal list requests.
        view.LoadData();
        settle(&hub);
    } else if (scenario == Deletion) {
        // Row 0 is Anna, record 42, whose number and name appear in the expected deletion request.
        // The answer "Yes" is set up before the key press, because the question appears while the
        // press is being handled.
        view.listPane()->table()->selectRow(0);
        DialogAnswerer answerer;
        answerer.clickButton("Yes");
        QTest::keyClick(view.listPane()->table(), Qt::Key_Delete);
        settle(&hub);
        QCOMPARE(answerer.answered(), 1);
    }
    QList<QByteArray> sent;
    for (const FakeHub::Request &request : hub.requests)
        sent << QByteArray::number(request.code) + ' ' + request.payload;
    // Comparing the whole list also catches a request that is sent twice, left out or sent in the
    // wrong order.
    QCOMPARE(sent, expected);
    QCOMPARE(view.loadStage() >= 4, true);
    QVERIFY(!m_window->isProgressShown());
    QVERIFY(view.listPane()->table()->item(0, 0));
    QCOMPARE(view.listPane()->table()->item(0, 0)->text(), QString("Anna"));
}

void TestFormViews::balanceRequests_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("scenario");
    QTest::addColumn<QList<QByteArray>>("expected");
    const QByteArray list = "4 2||;L||;t2||;2||.0||:2||.1||;||;1000||,0||;0:1:ASC";
    // The card request names, for each source, the field that holds the account and the fields to
    // read: object 8 has the account in field 3 with date 4 and sum 6, object 9 has it in field 5
    // with date 2 and sum 3. The query in balanceViewOnTheRequestEngine uses the same fields.
    const QByteArray card = "4 2||;C||;42||;8||,3||,8||+0||,8||+4||,8||+6||:9||,5||,9||+0||,9||+2||,9||+3";
    const QList<QPair<const char *, QPair<int, QList<QByteArray>>>> rows = {
        {"a page and the card of its first row", {FirstLoad, {list, card}}},
        {"a remote project: the templates between list and card", {Remote, {list, "19 60", card}}},
        {"a hidden Object filter asks for its record first",
         {HiddenObjectFilter, {"8 2;2;1;Main", "4 2||;L||;t2||;2||.0||:2||.1||;10||,2||.42||;1000||,0||;0:1:ASC", card}}},
    };
    for (const auto &row : rows) {
        for (int mode : {int(FakeHub::Sync), int(FakeHub::Deferred)}) {
            QTest::newRow(qPrintable(QString("%1, %2").arg(row.first, mode == FakeHub::Sync ? "at once" : "later")))
                << mode << row.second.first << row.second.second;
        }
    }
}

void TestFormViews::balanceRequests()
{
    QFETCH(int, mode);
    QFETCH(int, scenario);
    QFETCH(QList<QByteArray>, expected);
    std::unique_ptr<omFormBal> form = balanceForm();
    if (scenario == HiddenObjectFilter)
        addParentFilter(form.get(), 2);
    if (scenario == Remote)
        m_window->setProjectKind(PT_Remote, false);
    FakeHub hub{FakeHub::Mode(mode)};
    // One account, 42, is listed. The view asks for the card of the first row without a selection
    // by the test, which is why the card request carries 42.
    hub.responder = balanceResponder("L||;1||;1||;1||;42||,Main");
    viewFormBal view(m_window, form.get());
    view.setObjectName("viewForm_60");
    hub.attach(&view);
    view.show();
    view.LoadData();
    settle(&hub);
    QList<QByteArray> sent;
    for (const FakeHub::Request &request : hub.requests)
        sent << QByteArray::number(request.code) + ' ' + request.payload;
    QCOMPARE(sent, expected);
    QCOMPARE(view.cardPane()->table()->rowCount(), 2);
    // Column 4 holds the running balance: the 1500 of the first row less the 200 of the second.
    QCOMPARE(view.cardPane()->table()->item(1, 4)->text(), QString("1300.00"));
    QVERIFY(!m_window->isProgressShown());
}

void TestFormViews::answersOfAHiddenViewAreDropped()
{
    std::unique_ptr<omFormRes> form = resultForm(31);
    viewFormResult view(m_window, form.get());
    view.hide();
    // The answer is well formed and holds one row, so an empty table shows that it was dropped
    // because the view is hidden. Tests that feed answers to a view therefore show it first.
    view.HandleAnswer(RC_ReadResult, "1||;1||;1||;42||,Anna||,1||,2||;||;1");
    view.HandleAnswer(RC_Notify, QByteArray());
    QCOMPARE(view.listPane()->table()->rowCount(), 0);
}

void TestFormViews::failedRequestLetsTheNextLoadStartAgain()
{
    std::unique_ptr<omFormBal> form = balanceForm();
    addParentFilter(form.get(), 1);
    // The hub is never flushed here, so the request for the filter values stays open until
    // requestFailed is called in place of an answer.
    FakeHub hub(FakeHub::Deferred);
    viewFormBal view(m_window, form.get());
    hub.attach(&view);
    view.show();
    view.LoadData();
    QCOMPARE(hub.codes(), QList<int>{RC_FilterData});
    // The filter values never came: the next load asks for them again instead of listing unfiltered.
    view.requestFailed(RC_Err_Request);
    // Stage 0 means that the next LoadData begins with the filter values again and does not go on
    // from where the failure came.
    QCOMPARE(view.loadStage(), 0);
    view.LoadData();
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(hub.codes(), (QList<int>{RC_FilterData, RC_FilterData}));
}

void TestFormViews::wrongConditionsAreToldOnceAndNothingIsSent()
{
    // One main window at a time holds a project base.
    m_project.close();
    m_window = nullptr;
    ProjectFixture fixture("Worked");
    QVERIFY(fixture.createProject(ProjectFixture::workedExample()));
    // The fixture has to let go of the base it has just filled before the window loads it.
    fixture.closeBase();
    MainWindow window;
    window.projectsRoot = fixture.projectsRoot();
    window.LoadProject(fixture.projectName());
    omForm *form = window.getForm(5);
    QVERIFY(form);
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    FakeHub hub;
    viewFormResult view(&window, form);
    hub.attach(&view);
    view.LoadData();
    // The second load, with a record to select, must bring no further message: the lists of seen
    // titles and texts below hold one entry each.
    view.LoadData(3, true);
    QCOMPARE(answerer.seenTitles(), QStringList{"Wrong conditions"});
    QCOMPARE(answerer.seenTexts(), QStringList{"Calculations not set for field \"Orders\""});
    QVERIFY(!view.calculationsValid());
    QVERIFY(hub.requests.isEmpty());
    QVERIFY(!window.isProgressShown());

    // With a source of its own the field passes; the post-condition names a result field.
    auto result = static_cast<omFormRes *>(form);
    // Field 1 gets its own copy of the source of field 0. The check is then made on a second view
    // built after this change, and the number of messages stays at one.
    result->resultFields.at(1)->sources << new omFormResResFieldCalc(*result->resultFields.at(0)->sources.first());
    viewFormResult valid(&window, form);
    QVERIFY(valid.calculationsValid());
    QCOMPARE(answerer.seenTitles().size(), 1);
    window.closeProject();
}

void TestFormViews::recordDialogOfTheResultView()
{
    QList<TestDialog *> dialogs;
    // The maker replaces the window's record dialog by a TestDialog and keeps the arguments it was
    // called with. It captures the local list by reference while the window lives on, so it is
    // taken out again at the end of the test.
    m_window->makers.recordDialog = [&dialogs](MainWindow *parent, int formId, int objId, const QList<int> &tabs,
                                               int activeTab, bool autoSave, bool returnValuesOnly) {
        dialogs << new TestDialog(formId, objId, tabs, activeTab, autoSave, returnValuesOnly, parent);
        return dialogs.last();
    };
    m_window->openSdi(31, -1);
    auto view = m_window->findChild<viewFormResult *>("viewForm_31");
    QVERIFY(view);
    // The dialog stores Ivan (57): the view reloads on him.
    DialogAnswerer answerer;
    // The dialog reports object 3 and record 57 through the signal and then closes with reject, so
    // the reload comes from the signal and not from an accepted result.
    answerer.answerWith([](QWidget *dialog) {
        emit static_cast<TestDialog *>(dialog)->UpdateCaller(true, 3, 57);
        static_cast<QDialog *>(dialog)->reject();
    });
    view->findChild<QPushButton *>("btn_Create")->click();
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs.first()->formId, 31);
    QCOMPARE(dialogs.first()->objId, 3);
    QCOMPARE(dialogs.first()->tabs, QList<int>{1});
    QCOMPARE(view->selectedRecordId(), 57);
    m_window->makers.recordDialog = nullptr;
}

void TestFormViews::resultViewOnTheRequestEngine()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    m_project.close();
    m_window = nullptr;
    // The expected rows are read while the project is closed, before reopen() hands out a new
    // window.
    const QString expected = periodRows();
    QVERIFY(!expected.isEmpty());
    // Orders with -1 in f3 have no client and appear in no row of the list, so they are left out
    // of the expected total as well.
    const QString total =
        shell("SELECT printf('%.2f', SUM(f14)) FROM t12 WHERE f3 != -1 AND f9 BETWEEN 2457050 AND 2457060;");
    QVERIFY(m_project.reopen());
    m_window = m_project.window;
    m_window->resize(1000, 600);
    // The window is shown before the view is opened, because a view that is not visible drops the
    // answers to its requests.
    m_window->show();
    m_window->openSdi(31, -1);
    auto view = m_window->findChild<viewFormResult *>("viewForm_31");
    QVERIFY(view && view->isVisible());
    for (const char *name : {"tbl_List", "labelRecCount", "btn_Next"})
        QVERIFY2(view->findChild<QWidget *>(name), name);
    view->filterPane()->periodStartEdit()->setDate(QDate::fromJulianDay(2457050));
    view->filterPane()->periodEndEdit()->setDate(QDate::fromJulianDay(2457060));
    view->filterPane()->btnApplyClicked();
    QTableWidget *table = view->listPane()->table();
    QCOMPARE(shownRows(view), expected);
    QCOMPARE(view->listPane()->totalControls().first()->value, total);

    // Anna goes with the Delete key and Yes; her city no longer names her.
    table->selectRow(0);
    // The list is sorted by name, which puts Anna, record 42, in row 0. After the deletion and the
    // reload Bob moves up to that row.
    QCOMPARE(view->selectedRecordId(), 42);
    DialogAnswerer answerer;
    answerer.clickButton("Yes");
    QTest::keyClick(table, Qt::Key_Delete);
    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(table->item(0, 0)->text(), QString("Bob"));
    // The base is closed again so that the shell can read what the deletion wrote. The city's f8,
    // which pointed at the client, now holds -1, the value for no record.
    m_project.close();
    m_window = nullptr;
    QCOMPARE(shell("SELECT count(*) FROM t3 WHERE f0 = 42;"), QString("0"));
    QCOMPARE(shell("SELECT f8 FROM t4 WHERE f0 = 9;"), QString("-1"));
}

// The period typed into the editors, the focus still in the end's editor, and Apply clicked
// (a button that takes no focus): the rows are those of the dates as typed, not of the dates
// the editors showed before.
void TestFormViews::periodIsReadAsTypedWhenApplied()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    m_project.close();
    m_window = nullptr;
    const QString expected = periodRows();
    QVERIFY(!expected.isEmpty());
    QVERIFY(m_project.reopen());
    m_window = m_project.window;
    m_window->resize(1000, 600);
    m_window->show();
    QApplication::setActiveWindow(m_window);
    // Keyboard focus needs an active window; without it the hasFocus checks below could not
    // succeed.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    m_window->openSdi(31, -1);
    auto view = m_window->findChild<viewFormResult *>("viewForm_31");
    QVERIFY(view && view->isVisible());
    avFilterResult *filter = view->filterPane();
    // The form shown first for a wider period.
    filter->periodStartEdit()->setDate(QDate::fromJulianDay(2457000));
    filter->periodEndEdit()->setDate(QDate::fromJulianDay(2457100));
    filter->btnApplyClicked();
    // The wider period has to give other rows than the expected ones, or the last comparison would
    // also pass if the typed dates were never read.
    QVERIFY(shownRows(view) != expected);

    // The dates are typed in the format of the application, the one the editors are expected to
    // read.
    const QString format = usefulFunctions::instance->dateFormat();
    for (QDateEdit *edit : {filter->periodStartEdit(), filter->periodEndEdit()}) {
        edit->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(edit->hasFocus());
        const int day = edit == filter->periodStartEdit() ? 2457050 : 2457060;
        QTest::keyClicks(edit, QDate::fromJulianDay(day).toString(format));
    }
    auto apply = filter->findChild<QToolButton *>("btn_Apply");
    QVERIFY(apply);
    QTest::mouseClick(apply, Qt::LeftButton);
    // This guards the premise of the test: had the click moved the focus, the end date would have
    // been taken over by leaving the editor and not by Apply.
    QVERIFY(filter->periodEndEdit()->hasFocus());
    QCOMPARE(filter->periodText(), QString("2457050:2457060"));
    QCOMPARE(shownRows(view), expected);
    m_project.close();
    m_window = nullptr;
}

void TestFormViews::emptyObjectReloadsWithoutError()
{
    // Form 30 moved onto Archive (21), which has no records: the engine answers page 0, and the
    // next load still asks for page 1.
    auto form = static_cast<omFormRes *>(m_window->getForm(30));
    form->objectId = 21;
    // The list holds plain pointers, so the fields are deleted first and the list is cleared at
    // once; otherwise the view would meet dangling pointers. This works on the window's own form,
    // not on a copy.
    qDeleteAll(form->fields);
    form->fields.clear();
    DialogAnswerer answerer;
    {
        viewFormResult view(m_window, form);
        view.setObjectName("viewForm_30");
        m_window->connectRequests(&view);
        view.show();
        view.LoadData();
        QCOMPARE(view.listPane()->page(), 1);
        // Page 1 is sent as offset 0. The page 0 from the answer must not find its way into the
        // paging part of the next request.
        QCOMPARE(view.listPane()->pagingRequestPart(), QString("1000||,0"));
        // Reports record 5 of object 21 as stored although the object has no records, so the
        // reload looks for a record that it cannot find.
        view.AfterAddEdit(true, 21, 5);
        view.LoadData();
        QCOMPARE(answerer.seenTitles() + answerer.seenTexts(), QStringList());
        QVERIFY(!m_window->isProgressShown());
        QCOMPARE(view.listPane()->findChild<QLabel *>("labelRecCount")->text(), QString("0 of 0"));
    }
    form->objectId = 2;
}

void TestFormViews::balanceViewOnTheRequestEngine()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    VEXA_REQUIRE_TOOL("python3");
    m_project.close();
    m_window = nullptr;
    // Incomes count as positive and expenses as negative, both in date order. The Python step adds
    // them up one after another, so 1500 and -200 would become "1500.00 1300.00", which is the
    // form of the balance column.
    const ToolResult csv = runTool("sqlite3", {"-csv", m_project.fixture->basePath(),
                                               "SELECT f4, f6 FROM t8 WHERE f3 = 42 UNION ALL "
                                               "SELECT f2, -f3 FROM t9 WHERE f5 = 42 ORDER BY 1;"});
    QCOMPARE(csv.exitCode, 0);
    const ToolResult sums = runTool("python3", {"-c", "import csv,sys,itertools\n"
                                                      "rows=[float(r[1]) for r in csv.reader(sys.stdin)]\n"
                                                      "print(' '.join('%.2f' % s for s in itertools.accumulate(rows)))"},
                                    QString(), csv.out);
    QCOMPARE(sums.exitCode, 0);
    QVERIFY(m_project.reopen());
    m_window = m_project.window;
    std::unique_ptr<omFormBal> form = balanceForm();
    viewFormBal view(m_window, form.get());
    view.setObjectName("viewForm_60");
    m_window->connectRequests(&view);
    view.show();
    view.LoadData();
    QStringList balances;
    // The first row of the table data is skipped because it is no movement; column 4 of the others
    // is the running balance.
    for (const QStringList &row : view.cardPane()->getTableData().mid(1))
        balances << row.at(4);
    QCOMPARE(balances.join(' '), QString::fromUtf8(sums.out).trimmed());
    QCOMPARE(view.currentRecord(), 42);
    QVERIFY(!m_window->isProgressShown());
}

void TestFormViews::splitterIsKeptPerForm()
{
    VEXA_REQUIRE_TOOL("python3");
    std::unique_ptr<omFormBal> form = balanceForm();
    QByteArray state;
    {
        viewFormBal view(m_window, form.get());
        view.resize(800, 400);
        view.show();
        view.splitter()->setSizes({500, 300});
        state = view.splitter()->saveState();
    }
    // The ini is read after the first view is destroyed, so the state has to be stored by then.
    // Python reads the file independently of Qt; interpolation is off so that a percent sign in
    // the value does no harm, and the 11 characters kept are the length of "@ByteArray(".
    const QString ini = m_window->projectIniPath();
    const ToolResult read = runTool("python3", {"-c", "import configparser,sys\n"
                                                      "c=configparser.ConfigParser(interpolation=None)\n"
                                                      "c.read(sys.argv[1])\n"
                                                      "print(c['Splitters']['viewFormBal_60_splitterHor'].strip('\"')[:11])",
                                                ini});
    QCOMPARE(QString::fromUtf8(read.out).trimmed(), QString("@ByteArray("));
    viewFormBal again(m_window, form.get());
    // The second view is neither resized nor shown, so it has to take up the stored state while it
    // is being built.
    QCOMPARE(again.splitter()->saveState(), state);
}

void TestFormViews::templatesOfARemoteProject()
{
    VEXA_REQUIRE_TOOL("touch");
    VEXA_REQUIRE_TOOL("stat");
    m_window->setProjectKind(PT_Remote, false);
    m_window->wordVersion = 14;
    m_window->excelVersion = 14;
    std::unique_ptr<omFormBal> form = balanceForm();
    const QDir project(m_window->projectFolder(m_window->projectName));
    QVERIFY(project.mkpath(form->fullName()));
    const QDir folder(project.filePath(form->fullName()));
    const QDateTime stamp(QDate(2026, 1, 5), QTime(10, 0, 0));
    const QString text = stamp.toString("yyyyMMddHHmmss");
    // The server will report the plain stamp for its templates. A file one hour off is kept, one
    // two hours off is removed, and old.dot is removed although its time equals the stamp, because
    // the server does not list it.
    for (const auto &file : QList<QPair<QString, int>>{{"hour.dotx", 3600}, {"twohours.dotx", 7200}, {"old.dot", 0}}) {
        QFile out(folder.filePath(file.first));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.close();
        const QString when = stamp.addSecs(file.second).toString("yyyy-MM-dd HH:mm:ss");
        QCOMPARE(runTool("touch", {"-d", when, out.fileName()}).exitCode, 0);
    }
    // Templates without a list region are shown as they are.
    RecordingOfficeBackend office;
    office.texts.insert(folder.filePath("hour.dotx"), "hour\n");
    office.texts.insert(folder.filePath("twohours.dotx"), "two hours\n");
    // The current backend is a global pointer to a local object, so it has to be set back to null
    // before the function ends.
    OfficeBackend::setCurrent(&office);
    FakeHub hub;
    viewFormBal view(m_window, form.get());
    hub.attach(&view);
    view.show();
    // Four names are reported but only two are offered: sheet.xltm and the name with a path are
    // left out. twohours.dotx stays on offer although its stale file is gone, since it can be
    // fetched again.
    view.HandleAnswer(RC_TemplatesList, "60||;hour.dotx:" + text.toUtf8() + "||:twohours.dotx:" + text.toUtf8()
                                            + "||:sheet.xltm:" + text.toUtf8() + "||:../x.dot:" + text.toUtf8());
    QVERIFY(folder.exists("hour.dotx"));
    QVERIFY(!folder.exists("twohours.dotx"));
    QVERIFY(!folder.exists("old.dot"));
    QCOMPARE(view.cardPane()->availableTemplates, (QStringList{"hour.dotx", "twohours.dotx"}));

    // A cached template is ready at once; another is fetched and gets the server's time.
    QSignalSpy ready(&view, &viewFormBal::TemplateReady);
    view.exportToOfficeClicked("hour.dotx");
    QCOMPARE(ready.count(), 1);
    QVERIFY(hub.requests.isEmpty());
    QCOMPARE(office.calls.filter("show").size(), 1);
    view.exportToOfficeClicked("twohours.dotx");
    QCOMPARE(hub.codes(), QList<int>{RC_GetTemplate});
    // The last part is empty because no list was loaded and so no record is selected.
    QCOMPARE(hub.requests.first().payload, QByteArray("60||;||;twohours.dotx||;"));
    view.HandleAnswer(RC_GetTemplate, "twohours.dotx:1|||" + text.toUtf8() + "|||bytes");
    QCOMPARE(ready.count(), 2);
    const ToolResult mtime = runTool("stat", {"-c", "%Y", folder.filePath("twohours.dotx")});
    // The stored file carries the server's time and not that of the fetch, so that a later
    // comparison with the server's list finds it current.
    QCOMPARE(QString::fromUtf8(mtime.out).trimmed().toLongLong(), stamp.toSecsSinceEpoch());
    QCOMPARE(office.calls.filter("show").size(), 2);

    // Names that are no plain file name change nothing outside the folder; the user is told.
    DialogAnswerer answers;
    answers.clickButton("OK");
    view.exportToOfficeClicked("../escape.dotx");
    QCOMPARE(answers.seenTexts(), QStringList{"The template \"../escape.dotx\" was not found."});
    QCOMPARE(hub.codes().size(), 1);
    view.HandleAnswer(RC_GetTemplate, "../escape.dotx:1|||" + text.toUtf8() + "|||bytes");
    QVERIFY(!project.exists("escape.dotx"));
    QCOMPARE(ready.count(), 2);
    QVERIFY(!m_window->isProgressShown());
    OfficeBackend::setCurrent(nullptr);
}

void TestFormViews::templateRequestOfTheSelectedRecord_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<QByteArray>("expected");
    for (const int mode : {int(FakeHub::Sync), int(FakeHub::Deferred)}) {
        const QByteArray name = mode == FakeHub::Sync ? "sync" : "deferred";
        // The last part of the expected payload is the selected record, 42, or empty when the list
        // came back without records.
        QTest::newRow(QByteArray(name + ", nothing selected").constData()) << mode << false << false << QByteArray("60||;||;Stock.xltx||;");
        QTest::newRow(QByteArray(name + ", a selected record").constData()) << mode << true << false << QByteArray("60||;||;Stock.xltx||;42");
        QTest::newRow(QByteArray(name + ", after the filtered reload").constData()) << mode << true << true
                                                            << QByteArray("60||;||;Stock.xltx||;42");
    }
}

void TestFormViews::templateRequestOfTheSelectedRecord()
{
    QFETCH(int, mode);
    QFETCH(bool, selected);
    QFETCH(bool, filtered);
    QFETCH(QByteArray, expected);
    m_window->setProjectKind(PT_Remote, false);
    std::unique_ptr<omFormBal> form = balanceForm();
    if (filtered)
        addParentFilter(form.get(), 0);
    FakeHub hub{FakeHub::Mode(mode)};
    hub.responder = balanceResponder(selected ? "L||;1||;1||;1||;42||,Main" : "L||;0||;1||;1||;");
    viewFormBal view(m_window, form.get());
    hub.attach(&view);
    view.show();
    view.LoadData();
    settle(&hub);
    // The requests of the first load are forgotten, so the counts below cover only what the export
    // sends.
    hub.requests.clear();
    view.exportToOfficeClicked("Stock.xltx");
    // With filter rows the list and the card are read again first; the template is asked for
    // once, when the reload has ended.
    QCOMPARE(hub.payloads(RC_GetTemplate).size(), filtered && mode == FakeHub::Deferred ? 0 : 1);
    settle(&hub);
    QCOMPARE(hub.payloads(RC_GetTemplate), QList<QByteArray>{expected});
    QVERIFY(view.pendingTemplateName.isEmpty());
    // The responder declines the template request, so no answer ends the progress display; it is
    // put away by hand for the tests that follow.
    m_window->hideProgress();
}

void TestFormViews::filterRecordsOfADocument_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("sync") << int(FakeHub::Sync);
    QTest::newRow("deferred") << int(FakeHub::Deferred);
}

void TestFormViews::filterRecordsOfADocument()
{
    QFETCH(int, mode);
    // Two object filters with chosen records: Parent (2) to Accounts, Owner (3) to Clients.
    std::unique_ptr<omFormBal> form = balanceForm();
    addParentFilter(form.get(), 1);
    auto owner = static_cast<omObjField *>(omField::createField(FFT_Object, 3, "Owner"));
    owner->linkedObjectId = 3;
    m_window->getObject(2)->fields << owner;
    omFormBalField *ownerFilter = omFormBalField::createField(FFT_Object, 3);
    ownerFilter->filterMode = 1;
    form->filterFields << ownerFilter;
    const QDir project(m_window->projectFolder(m_window->projectName));
    QVERIFY(project.mkpath(form->fullName()));
    const QString path = QDir(project.filePath(form->fullName())).filePath("Statement.dotx");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    RecordingOfficeBackend office;
    office.texts.insert(path, "Parent [Parent.Name], owner [Owner.Name]\n[Account balance...]\nA [Date] [Balance]\n"
                              "[...Account balance]\nEnd\n");
    OfficeBackend::setCurrent(&office);
    FakeHub hub{FakeHub::Mode(mode)};
    // Only the filter values differ from the usual responder, as there are now two filters with
    // records 42 and 57. The other requests are passed on to it.
    hub.responder = [](const FakeHub::Request &request, QByteArray *payload) {
        if (request.code != RC_FilterData)
            return balanceResponder("L||;1||;1||;1||;42||,Main")(request, payload);
        *payload = "2||:42||;3||:57";
        return true;
    };
    // The numbers are the indexes given out in the request: 0 is the name of the parent account
    // and 10 the name of the owner. The entry "x" matches no index, and the document must still be
    // filled from the others.
    hub.answer(RC_ExportOfficeFilters, "0||,Main|||10||,Ivan||:x||,1");
    viewFormBal view(m_window, form.get());
    hub.attach(&view);
    view.show();
    view.LoadData();
    settle(&hub);
    view.exportToOfficeClicked("Statement.dotx");
    settle(&hub);
    // Reset before the comparisons, because a failing one returns at once and would leave the
    // global pointer on the destroyed backend.
    OfficeBackend::setCurrent(nullptr);
    // The indexes of the second filter go on after the first one's.
    QCOMPARE(hub.payloads(RC_ExportOfficeFilters),
             QList<QByteArray>{"2||;42||;0||,2||+1||:1||,2||+3||.3||+5||:2||,2||+3||.3||+6||:3||,2||+3||.3||+7||.4||+2"
                               "||:4||,2||+3||.3||+8||:5||,2||+3||.3||+9||:6||,2||+3||.3||+10||:7||,2||+3||.3||+11||:8||,"
                               "2||+3||.3||+15||:9||,2||+3||.3||+16|||3||;57||;10||,3||+5||:11||,3||+6||:12||,3||+7||.4||+2"
                               "||:13||,3||+8||:14||,3||+9||:15||,3||+10||:16||,3||+11||:17||,3||+15||:18||,3||+16"});
    QCOMPARE(office.calls.filter("show").size(), 1);
    const QString text = office.textOf(path);
    QVERIFY2(text.startsWith("Parent Main, owner Ivan\n"), qPrintable(text));
    // The line between the two region markers is repeated for each movement of the card, which has
    // two, and the markers themselves are gone from the result.
    QCOMPARE(text.count("\nA "), 2);
    QVERIFY2(text.contains("1300.00") && !text.contains("Account balance"), qPrintable(text));
}

// The class with Q_OBJECT is declared in a source file, so the moc output has to be included after
// it.
VEXA_TEST_MAIN(TestFormViews)
#include "tst_formViews.moc"
