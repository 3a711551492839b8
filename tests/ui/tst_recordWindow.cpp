/*
 * Drives the record window, formSdi, over the example project and checks what it asks for and what
 * it then shows. Typically a test opens the window through openWindow(), scripts answers on a
 * FakeHub, calls LoadData() or acts on a widget, and compares the recorded payloads or the widget
 * contents. An answer has to be scripted before the action that asks for it, since the hub may
 * reply within the call. The tests share one project and its m_window; a test that reopens the
 * project takes that pointer again. The composite and end-to-end tests use no hub and check the
 * base itself with SQL.
 */
#include "DialogAnswerer.h"
#include "ExampleProject.h"
#include "FakeHub.h"
#include "GermTestHost.h"
#include "MessageCatcher.h"
#include "ProjectFixture.h"
#include "externalTool.h"
#include "testMain.h"

#include "OM/field/omCompositeField.h"
#include "OM/field/omObjField.h"
#include "OM/field/omStringField.h"
#include "OM/omObject.h"
#include "aDetail/areaDetail.h"
#include "aFilter/areaFilter.h"
#include "aList/areaList.h"
#include "classes/Settings.h"
#include "classes/iniFile.h"
#include "classes/usefulFunctions.h"
#include "control/ctrlFilterStringTags.h"
#include "control/ctrlObjSet.h"
#include "form/formSdi.h"
#include "mainWindow/MainWindow.h"

#include <QLabel>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Enums;

// The record window of the request protocol's example project: its requests byte for byte with
// a stand-in hub answering at once or later, its answers, and one run on the real request engine.
class TestRecordWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void requests_data();
    void requests();
    void answersOfAHiddenWindowAreDropped();
    void detailWithoutAnswerIsCleared_data();
    void detailWithoutAnswerIsCleared();
    void answersInEitherOrderFillBothPanes();
    void deletionAnswers();
    void nothingIsDeletedWithoutARecord();
    void remoteWindowAsksForTemplatesOnce();
    void changedFileOfARemoteProjectGoesBack();
    void splitterStateIsKeptPerObject();
    void compositeTextsReadingADeletedRecord_data();
    void compositeTextsReadingADeletedRecord();
    // Has to stay last: Qt Test runs the slots in the order of declaration, and this one leaves
    // m_window null.
    void endToEndOnTheRequestEngine();

private:
    // The value travels through the data table as an int and requests() switches on it, so a new
    // scenario needs both a row in requests_data() and a case there.
    enum Scenario {
        FirstLoadWithFilter,
        ReopenOnAnotherPage,
        NextPage,
        ApplyTags,
        FilterValues,
        TagList,
        SelectRow,
        DeleteKey,
        DeleteAll,
        AfterSave,
    };
    formSdi *openWindow(FakeHub *hub);
    void settle(FakeHub *hub);
    omObject *clients() const;

    ExampleProject m_project;
    // Copy of m_project.window, taken anew after each reopen(); a test that closes the project
    // must not use it in between.
    MainWindow *m_window = nullptr;
};

// The column of expected payloads is kept by Qt's meta-type system, which has to know the list
// type for addColumn() and QFETCH.
Q_DECLARE_METATYPE(QList<QByteArray>)

void TestRecordWindow::initTestCase()
{
    QString problem;
    QVERIFY2(m_project.open(&problem), qPrintable(problem));
    m_window = m_project.window;
}

void TestRecordWindow::cleanup()
{
    // The default locale belongs to the whole process, so a change made during one test would
    // otherwise reach the number and date texts of the next.
    QLocale::setDefault(QLocale::c());
    m_project.restore();
}

omObject *TestRecordWindow::clients() const
{
    // Object 3 is table t3 in the requests and in the base. The pointer leads to the project's own
    // object, so a field changed through it before openWindow() shows up in the window's requests.
    return m_window->getObject(3);
}

// The window of Clients as the protocol's examples see it: Name, Born and City in the list, Sum
// also in the detail, Name, City and Tags in the filter, and the Lead project field (3) linking
// Projects through their field 12.
formSdi *TestRecordWindow::openWindow(FakeHub *hub)
{
    omObject *object = clients();
    for (omField *field : object->fields) {
        // Fields above 18 keep what a test gave them, such as field 19 of the FilterValues
        // scenario, which has to stay in the filter.
        if (field->id > 18)
            continue;
        // Fields 5, 6, 7 and 17 keep their display, so a test may change it beforehand: with 6 and
        // 7 set to DM_Tab the expected list columns shrink to 3||.0 and 3||.5, while the detail
        // still asks for both. Field 9 gets DM_Tab here and is likewise asked for in the detail
        // alone.
        if (field->id != 5 && field->id != 6 && field->id != 7 && field->id != 17)
            field->display = field->id == 9 ? DM_Tab : DM_Hidden;
        // Assigned for all fields up to 18, false included, so that no other of them adds a filter
        // control.
        field->inFilter = field->id == 5 || field->id == 7 || field->id == 8;
    }
    // With this back-link cleared the deletion payload names a single link, that of the field
    // created below.
    static_cast<omObjField *>(object->fieldById(7))->backLinkFieldId = -1;
    auto lead = static_cast<omObjField *>(omField::createField(FFT_Object, 3, "Lead project"));
    // These ids come back in the deletion payload 5:12:3:1: the linked object 5, its field 12,
    // then this field's own id 3.
    lead->linkedObjectId = 5;
    lead->backLinkFieldId = 12;
    // Hidden, the field stays out of the list and detail columns that requests_data() expects.
    lead->display = DM_Hidden;
    object->fields.append(lead);
    auto window = new formSdi(m_window, object);
    // The hub records the sender of a request by this name, and requests() compares it.
    window->setObjectName("formSdi_3");
    // Attached before any LoadData(), so that the first request is recorded as well.
    hub->attach(window);
    window->show();
    return window;
}

void TestRecordWindow::settle(FakeHub *hub)
{
    // Delivers the answers held back in Deferred mode. Steps that build on an answer, such as the
    // click on btn_Next, have to come after it; in Sync mode the answer is already in.
    hub->flush();
}

void TestRecordWindow::requests_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("scenario");
    QTest::addColumn<QList<QByteArray>>("expected");
    // Separators nest: ||| parts the list request from the detail request, ||; the sections, ||:
    // the items, ||, the members of an item, and ||. an object from its field or a field from its
    // value. So 3||.7||,4||.2 is field 7 of object 3 followed by field 2 of the linked object 4.
    // The record section is empty here; a detail request sent alone carries the id, like the 63 of
    // the row for another row selected.
    const QByteArray detail = "|||3||;D||;||;3||.5||:3||.6||:3||.7||,4||.2||:3||.9||:3||.7";
    // The list columns with three fields on display. The first, 3||.0, brings the record id that
    // stands in front of each row of an answer.
    const QByteArray columns = "3||.0||:3||.5||:3||.6||:3||.7||,4||.2";
    // Payloads stand in the order of sending. The two deletion rows hold one each, because
    // requests() clears the hub's log after the first load.
    const QList<QPair<const char *, QPair<int, QList<QByteArray>>>> rows = {
        {"first load with a filter, on record 42",
         {FirstLoadWithFilter,
          {"3||;L||;t3||;" + columns + "||;1||,5||.AN||:100||,42||.-1||;1000||,0||;0:5:ASC" + detail}}},
        {"reopening on a record of page 2",
         {ReopenOnAnotherPage,
          {"3||;L||;t3||;3||.0||:3||.5||;||;2||,0||;0:5:ASC" + detail,
           "3||;L||;t3||;3||.0||:3||.5||;100||,57||.-1||;2||,0||;0:5:ASC" + detail}}},
        {"next page",
         {NextPage,
          {"3||;L||;t3||;3||.0||:3||.5||;||;2||,0||;0:5:ASC" + detail,
           "3||;L||;t3||;3||.0||:3||.5||;||;2||,2||;0:5:ASC" + detail}}},
        {"tags applied",
         {ApplyTags,
          {"3||;L||;t3||;" + columns + "||;||;1000||,0||;0:5:ASC" + detail,
           "3||;L||;t3||;" + columns + "||;1||,8||.RED||:1||,8||.GREEN||;1000||,0||;0:5:ASC" + detail}}},
        {"filter values first",
         {FilterValues,
          {"7;4;2;Minsk||;19;3;5;Smith; John \"\"Jr\"\"",
           "3||;L||;t3||;" + columns + "||;10||,7||.9||;1000||,0||;0:5:ASC" + detail}}},
        {"tag list", {TagList, {"3||;L||;t3||;" + columns + "||;||;1000||,0||;0:5:ASC" + detail, "8;3;8"}}},
        {"another row selected",
         {SelectRow,
          {"3||;L||;t3||;" + columns + "||;||;1000||,0||;0:5:ASC" + detail,
           "3||;D||;63||;3||.5||:3||.6||:3||.7||,4||.2||:3||.9||:3||.7"}}},
        {"Delete key", {DeleteKey, {"3||;t3||;42||;5:12:3:1||;Anna||;"}}},
        {"Delete all", {DeleteAll, {"3||;t3||;42, 57, 63||;5:12:3:1||;Anna||;"}}},
        {"saved record selected",
         {AfterSave,
          {"3||;L||;t3||;" + columns + "||;||;1000||,0||;0:5:ASC" + detail,
           "3||;L||;t3||;" + columns + "||;100||,63||.-1||;1000||,0||;0:5:ASC" + detail}}},
    };
    // Ten scenarios in two modes give twenty rows: the same payloads have to go out whether an
    // answer arrives within the request or after it.
    for (const int mode : {int(FakeHub::Sync), int(FakeHub::Deferred)}) {
        for (const auto &row : rows)
            QTest::addRow("%s, %s", row.first, mode == FakeHub::Sync ? "answered at once" : "answered later")
                << mode << row.second.first << row.second.second;
    }
}

void TestRecordWindow::requests()
{
    QFETCH(int, mode);
    QFETCH(int, scenario);
    QFETCH(QList<QByteArray>, expected);
    FakeHub hub{FakeHub::Mode(mode)};
    // One answer serves both panes. After L come the object, the total, the page and the rows,
    // here 3 records on page 1; after D come the detail values, closed by the city's id 9 because
    // the detail request ends with the bare link 3||.7.
    const QByteArray threeRows = "L||;3||;3||;1||;42||,Anna||,2451545||,Minsk||:57||,Ivan||,0||,||:63||,Bob||,2451910||,Vilnius"
                                 "|||D||;Anna||,2451545||,Minsk||,1234.5||,9";
    // Two rows to a page let a total of 3 fill a second page. The display changes come before
    // openWindow(), which leaves fields 6 and 7 as they are.
    if (scenario == ReopenOnAnotherPage || scenario == NextPage) {
        clients()->fieldById(6)->display = DM_Tab;
        clients()->fieldById(7)->display = DM_Tab;
        m_window->pageSize = 2;
    }
    // Both link fields start with a text and not an id, so the window first asks which records the
    // texts mean: 7;4;2;Minsk is field 7, object 4, its field 2 and the text. Quotes inside a text
    // are doubled on the way out, as the expected payload shows for Jr.
    if (scenario == FilterValues) {
        auto city = static_cast<omObjField *>(clients()->fieldById(7));
        city->filterInitial = "Minsk";
        auto client = static_cast<omObjField *>(omField::createField(FFT_Object, 19, "Referred by"));
        client->linkedObjectId = 3;
        client->inFilter = true;
        client->filterInitial = "Smith; John \"Jr\"";
        client->display = DM_Hidden;
        clients()->fields.append(client);
    }
    formSdi *window = openWindow(&hub);
    QList<QByteArray> sent;
    DialogAnswerer answerer;
    switch (scenario) {
    case FirstLoadWithFilter:
        qobject_cast<QLineEdit *>(window->filter()->control(5))->setText("an");
        // No Apply button is pressed here, so the typed text is collected by a direct call before
        // the load. It reaches the payload in capitals, as 5||.AN, and the record to select
        // follows it as 42.
        window->filter()->collectFilters(false);
        window->LoadData(42, true);
        break;
    case ReopenOnAnotherPage:
        hub.answer(RC_ReadList, "L||;3||;3||;1||;42||,Anna||:63||,Bob|||D||;Anna||,2451545||,Minsk||,1234.5||,9");
        window->LoadData(-1, false);
        settle(&hub);
        // The request still names offset 0; the page comes from the answer, whose fourth section
        // says 2.
        hub.answer(RC_ReadList, "L||;3||;3||;2||;57||,Ivan|||D||;Ivan||,0||,||,0||,-1");
        window->LoadData(57, true);
        settle(&hub);
        QCOMPARE(window->list()->currentPage(), 2);
        QCOMPARE(window->list()->selectedId(), 57);
        break;
    case NextPage:
        hub.answer(RC_ReadList, "L||;3||;3||;1||;42||,Anna||:63||,Bob|||D||;Anna||,2451545||,Minsk||,1234.5||,9");
        window->LoadData(-1, false);
        settle(&hub);
        // Enabled because the first page of two rows leaves one of the three records over; the
        // click then asks for 2||,2, two rows from offset 2.
        QVERIFY(window->list()->findChild<QPushButton *>("btn_Next")->isEnabled());
        window->list()->findChild<QPushButton *>("btn_Next")->click();
        break;
    case ApplyTags: {
        hub.answer(RC_ReadList, threeRows);
        window->LoadData(-1, false);
        settle(&hub);
        auto tags = qobject_cast<ctrlFilterStringTags *>(window->filter()->control(8));
        QVERIFY(tags);
        // Blanks are trimmed, the words put in capitals and the empty piece after the last comma
        // dropped, which leaves RED and GREEN as two conditions on field 8.
        tags->findChild<QLineEdit *>()->setText(" red, green ,");
        window->filter()->findChild<QToolButton *>("btn_Apply")->click();
        break;
    }
    case FilterValues:
        // The city text is found as record 9 and the client text gives -1, so the list request
        // that follows filters by 7||.9 alone.
        hub.answer(RC_FilterData, "7||:9||;19||:-1");
        window->LoadData(-1, false);
        settle(&hub);
        QCOMPARE(qobject_cast<ctrlObjSet *>(window->filter()->control(7))->recordId, 9);
        break;
    case TagList: {
        hub.answer(RC_ReadList, threeRows);
        window->LoadData(-1, false);
        settle(&hub);
        hub.answer(RC_FilterTags, "8||;vip||:new||:gold");
        // Arranged beforehand, since a modal dialog holds up the code after the call that opens
        // it.
        answerer.clickButton("ctrl_Cancel");
        window->filter()->control(8)->findChild<QPushButton *>("obj_Tags")->click();
        settle(&hub);
        break;
    }
    case SelectRow:
        hub.answer(RC_ReadList, threeRows);
        window->LoadData(-1, false);
        settle(&hub);
        // The first load selected the first row, 42. Row 2 is the third record, 63, and moving to
        // it asks for the detail without the list.
        QCOMPARE(window->selectedRecordId(), 42);
        window->list()->table()->selectRow(2);
        QCOMPARE(window->selectedRecordId(), 63);
        break;
    case DeleteKey:
        hub.answer(RC_ReadList, threeRows);
        window->LoadData(42, false);
        settle(&hub);
        // Forgets the first load, so that the deletion is the only payload left to compare.
        hub.requests.clear();
        answerer.clickButton("Yes");
        window->list()->table()->setFocus();
        QTest::keyClick(window->list()->table(), Qt::Key_Delete);
        QCOMPARE(answerer.seenTitles(), QStringList{"Record deletion"});
        break;
    case DeleteAll:
        hub.answer(RC_ReadList, threeRows);
        window->LoadData(42, false);
        settle(&hub);
        hub.requests.clear();
        // Deleting all is confirmed twice, hence two answers. The payload lists the three ids, but
        // the one name in it is still Anna's, the record loaded as 42.
        answerer.clickButton("Yes");
        answerer.clickButton("Yes");
        QMetaObject::invokeMethod(window->list(), "deleteAll");
        QCOMPARE(answerer.seenTitles(), (QStringList{"Records deletion", "Records deletion"}));
        break;
    case AfterSave:
        hub.answer(RC_ReadList, threeRows);
        window->LoadData(-1, false);
        settle(&hub);
        // The list is loaded again for the saved record, whose id goes into the filter section as
        // 100||,63||.-1.
        window->AfterAddEdit(true, 3, 63);
        break;
    }
    // The last action may have left an answer pending in Deferred mode. Once it is delivered, a
    // surplus request set off by it would show up in the comparison.
    settle(&hub);
    for (const FakeHub::Request &request : hub.requests) {
        QCOMPARE(request.from, QString("formSdi_3"));
        sent << request.payload;
    }
    QCOMPARE(sent, expected);
    QCOMPARE(answerer.unexpected(), 0);
    delete window;
}

void TestRecordWindow::answersOfAHiddenWindowAreDropped()
{
    FakeHub hub;
    formSdi *window = openWindow(&hub);
    window->hide();
    // An empty RC_Del answer makes a visible window reload, as deletionAnswers() checks, so the
    // empty request log shows that the hidden one ignored it.
    for (const int code : {int(RC_ReadList), int(RC_Notify), int(RC_Del)})
        window->HandleAnswer(code, code == RC_ReadList ? "L||;3||;3||;1||;42||,Anna||,0||," : "");
    QVERIFY(window->list()->isEmpty());
    QVERIFY(hub.requests.isEmpty());
    delete window;
}

void TestRecordWindow::detailWithoutAnswerIsCleared_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("no detail piece") << QByteArray("L||;3||;0||;1||;|||");
    QTest::newRow("a detail piece without values") << QByteArray("L||;3||;0||;1||;|||D");
}

void TestRecordWindow::detailWithoutAnswerIsCleared()
{
    QFETCH(QByteArray, answer);
    FakeHub hub;
    formSdi *window = openWindow(&hub);
    // Anna is loaded first, so that there are values to clear and an enabled button to disable.
    hub.answer(RC_ReadList, "L||;3||;3||;1||;42||,Anna||,2451545||,Minsk|||D||;Anna||,2451545||,Minsk||,1234.5||,9");
    window->LoadData(-1, false);
    QCOMPARE(qobject_cast<QLineEdit *>(window->detail()->findControl(0))->text(), QString("Anna"));
    QVERIFY(window->detail()->findChild<QPushButton *>("btn_Edit")->isEnabled());
    hub.answer(RC_ReadList, answer);
    window->LoadData(-1, false);
    QCOMPARE(qobject_cast<QLineEdit *>(window->detail()->findControl(0))->text(), QString());
    QVERIFY(!window->detail()->findChild<QPushButton *>("btn_Edit")->isEnabled());
    QCOMPARE(window->list()->findChild<QLabel *>("labelRecCount")->text(), QString("0 of 0"));
    delete window;
}

void TestRecordWindow::answersInEitherOrderFillBothPanes()
{
    FakeHub hub;
    formSdi *window = openWindow(&hub);
    // The detail piece stands ahead of the list piece here, the reverse of the other answers.
    hub.answer(RC_ReadList, "D||;Bob||,2451910||,Vilnius||,10||,11|||L||;3||;1||;1||;63||,Bob||,2451910||,Vilnius");
    window->LoadData(63, false);
    QCOMPARE(window->list()->table()->item(0, 0)->text(), QString("Bob"));
    QCOMPARE(window->selectedRecordId(), 63);
    QCOMPARE(qobject_cast<QLineEdit *>(window->detail()->findControl(0))->text(), QString("Bob"));
    QVERIFY(window->detail()->findChild<QPushButton *>("btn_Copy")->isEnabled());
    delete window;
}

void TestRecordWindow::deletionAnswers()
{
    FakeHub hub;
    formSdi *window = openWindow(&hub);
    hub.answer(RC_ReadList, "L||;3||;1||;1||;63||,Bob||,2451910||,Vilnius|||D||;Bob||,2451910||,Vilnius||,10||,11");
    window->LoadData(63, false);
    hub.requests.clear();
    // A refusal changes nothing; success reloads without a record to select.
    window->HandleAnswer(RC_Del, "not deleted");
    QVERIFY(hub.requests.isEmpty());
    QCOMPARE(window->selectedRecordId(), 63);
    window->HandleAnswer(RC_Del, "");
    QCOMPARE(hub.payloads(RC_ReadList).size(), 1);
    // The empty filter section ahead of page size 1000 and offset 0 means that no record id was
    // passed; with one it would hold something like 100||,63||.-1.
    QVERIFY(hub.payloads(RC_ReadList).first().contains("||;||;1000||,0||;"));
    delete window;
}

void TestRecordWindow::nothingIsDeletedWithoutARecord()
{
    FakeHub hub;
    formSdi *window = openWindow(&hub);
    hub.answer(RC_ReadList, "L||;3||;0||;1||;");
    window->LoadData(-1, false);
    hub.requests.clear();
    DialogAnswerer answerer;
    // Three ways to ask for a deletion while the list is empty: the key, the id -1 and the list's
    // own slot. None may send a request or open a confirmation box.
    QTest::keyClick(window->list()->table(), Qt::Key_Delete);
    window->deleteRecord(-1);
    QMetaObject::invokeMethod(window->list(), "deleteOne");
    QVERIFY(hub.requests.isEmpty());
    QCOMPARE(answerer.unexpected(), 0);
    delete window;
}

void TestRecordWindow::remoteWindowAsksForTemplatesOnce()
{
    m_window->setProjectKind(PT_Remote, false);
    // Deferred mode makes the order visible: the templates are asked for once the list answer is
    // in, not along with the list request.
    FakeHub hub(FakeHub::Deferred);
    formSdi *window = openWindow(&hub);
    hub.answer(RC_ReadList, "L||;3||;1||;1||;63||,Bob||,2451910||,Vilnius|||D||;Bob||,2451910||,Vilnius||,10||,11");
    hub.answer(RC_TemplatesList, "3||;");
    window->LoadData(-1, false);
    QCOMPARE(hub.codes(), QList<int>{RC_ReadList});
    hub.flush();
    QCOMPARE(hub.codes(), (QList<int>{RC_ReadList, RC_TemplatesList}));
    QCOMPARE(hub.payloads(RC_TemplatesList).first(), QByteArray("3"));
    hub.answer(RC_ReadList, "L||;3||;1||;1||;63||,Bob||,2451910||,Vilnius|||D||;Bob||,2451910||,Vilnius||,10||,11");
    window->LoadData(63, false);
    settle(&hub);
    // A second load of the same window adds a list request but no second templates request.
    QCOMPARE(hub.codes(), (QList<int>{RC_ReadList, RC_TemplatesList, RC_ReadList}));
    delete window;
}

// The main window's file transfers (FileTransfers); this one records what it was asked.
class TransferRecorder : public MainWindow
{
    Q_OBJECT
public:
    QStringList calls;
    void UploadFiles(QWidget *, const QStringList &paths) override { calls << "UploadFiles " + paths.join(","); }
    void DownloadFiles(QWidget *, const QStringList &names, bool thumbnails, bool forTemplate) override
    {
        // The flags turn into 1 and 0, so thumbnails asked for outside a template read
        // DownloadFiles b.png 1 0.
        calls << QString("DownloadFiles %1 %2 %3").arg(names.join(",")).arg(thumbnails).arg(forTemplate);
    }
    void yandexUploadFile(const QString &path) override { calls << "yandexUploadFile " + path; }
};

void TestRecordWindow::changedFileOfARemoteProjectGoesBack()
{
    // The project's base is held by one window at a time.
    m_project.close();
    // A main window of the test's own stands in for m_window, because recording the transfers
    // takes a subclass.
    TransferRecorder main;
    main.projectsRoot = m_project.fixture->projectsRoot();
    main.LoadProject(m_project.fixture->projectName());
    main.setProjectKind(PT_Remote, false);
    auto window = new formSdi(&main, main.getObject(3));
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    window->fileChanged(path);
    window->downloadFiles({"b.png"}, true);
    // The storage type picks the way: the initial value leads to UploadFiles and DownloadFiles, 2
    // to yandexUploadFile, and with 3 neither an upload nor a download reaches the recorder.
    main.storage.type = 2;
    window->fileChanged(path);
    main.storage.type = 3;
    window->fileChanged(path);
    window->downloadFiles({"b.png"}, false);
    window->fileChanged(dir.filePath("gone.txt"));
    QCOMPARE(main.calls, (QStringList{"UploadFiles " + path, "DownloadFiles b.png 1 0", "yandexUploadFile " + path}));
    QVERIFY(!main.isProgressShown());
    // The window goes before the project it shows is closed, and main lets go of the base before
    // m_project opens it again.
    delete window;
    main.closeProject();
    QVERIFY(m_project.reopen());
    m_window = m_project.window;
}

void TestRecordWindow::splitterStateIsKeptPerObject()
{
    VEXA_REQUIRE_TOOL("python3");
    FakeHub hub;
    auto first = new formSdi(m_window, m_window->getObject(3));
    auto second = new formSdi(m_window, m_window->getObject(4));
    for (formSdi *window : {first, second}) {
        window->resize(800, 400);
        window->show();
    }
    // Opposite sizes tell the two entries apart: with one shared entry the second window, deleted
    // last, would overwrite the state of the first.
    first->findChild<QSplitter *>("splitter")->setSizes({600, 200});
    second->findChild<QSplitter *>("splitter")->setSizes({200, 600});
    const QByteArray firstState = first->findChild<QSplitter *>("splitter")->saveState();
    delete first;
    delete second;
    const QString ini = m_window->projectIniPath();
    // Python reads the ini as a second parser, without interpolation, so that a % in a value is
    // taken literally. The first 11 characters are exactly the opening @ByteArray( with which
    // QSettings writes a byte array.
    const ToolResult read = runTool("python3", {"-c",
                                                "import configparser,sys\n"
                                                "c=configparser.ConfigParser(interpolation=None)\n"
                                                "c.read(sys.argv[1])\n"
                                                "print(c['Splitters']['formSdi_3_splitter'][:11])\n"
                                                "print(c['Splitters']['formSdi_4_splitter'][:11])\n",
                                                ini});
    QCOMPARE(read.exitCode, 0);
    QCOMPARE(read.out, QByteArray("@ByteArray(\n@ByteArray(\n"));
    auto again = new formSdi(m_window, m_window->getObject(3));
    QCOMPARE(again->findChild<QSplitter *>("splitter")->saveState(), firstState);
    delete again;
}

void TestRecordWindow::compositeTextsReadingADeletedRecord_data()
{
    QTest::addColumn<int>("objectId");
    QTest::addColumn<QString>("record");
    // Each text is the record id, a blank and the stored Composite text, for objects 3, 4 and 5 in
    // turn. With Minsk deleted, Anna (42) is rewritten because she links to it and Tunnel (8)
    // because its lead client is Anna; record 9 itself is gone.
    QTest::addColumn<QStringList>("texts");
    // Every stored text starts marked with "*"; a text rewritten after the deletion loses it.
    QTest::newRow("a city read directly and through two links")
        << 4 << "Minsk"
        << QStringList{"42 Anna / ", "57 Ivan /  *", "63 Bob / Vilnius *", "11 Vilnius:  *", "5 Bridge () *",
                       "8 Tunnel ()", "17 Project X (Vilnius) *"};
    // Minsk has Anna as its main client and loses her name. Tunnel reached the city through her
    // and ends with empty brackets. Her own text, 42, is missing along with her row.
    QTest::newRow("a client whose city names her through a back-link")
        << 3 << "Anna"
        << QStringList{"57 Ivan /  *", "63 Bob / Vilnius *", "9 Minsk: ", "11 Vilnius:  *", "5 Bridge () *",
                       "8 Tunnel ()", "17 Project X (Vilnius) *"};
}

// Deleting a record rewrites the Composite texts of the records that read a value through it,
// directly or along a chain of links, and leaves every other text as it was.
void TestRecordWindow::compositeTextsReadingADeletedRecord()
{
    QFETCH(int, objectId);
    QFETCH(QString, record);
    QFETCH(QStringList, texts);
    const QString base = m_project.fixture->basePath();
    QTemporaryDir saved;
    m_project.close();
    // Copied while no window holds the base.
    QVERIFY(QFile::copy(base, saved.filePath("base")));
    // The next tests find the base as it was.
    const auto restoring = qScopeGuard([this, &base, &saved] {
        // Runs after a failed check too, as the guard is set before the first change. saved is
        // declared earlier and so outlives it, which keeps the copy on disk until it is needed.
        m_project.close();
        // QFile::copy() does not overwrite an existing file, so the changed base is removed first.
        QFile::remove(base);
        QFile::copy(saved.filePath("base"), base);
        m_project.reopen();
        m_window = m_project.window;
    });
    QVERIFY(m_project.reopen());
    m_window = m_project.window;

    // Objects 3 and 4 read a value one link away, object 5 two links away, from the lead client on
    // to the city.
    const struct
    {
        int objectId;
        int fieldId;
        const char *formula;
    } composites[] = {{3, 19, "[Name] / [City.Title]"}, {4, 9, "[Title]: [Main client.Name]"},
                      {5, 13, "[Title] ([Lead client.City.Title])"}};
    QSqlQuery sql(*m_window->getDB(false));
    for (const auto &composite : composites) {
        auto field = static_cast<omCompositeField *>(omField::createField(FFT_Composite, composite.fieldId, "Card"));
        field->formula = composite.formula;
        // The field goes into the object in memory and its column into the table; the deletion
        // needs both to find the formula and to store the text.
        m_window->getObject(composite.objectId)->fields.append(field);
        QVERIFY(sql.exec(QString("ALTER TABLE t%1 ADD COLUMN f%2 TEXT").arg(composite.objectId).arg(composite.fieldId)));
    }
    // coalesce() turns the NULL of a missing link into an empty text; without it the whole
    // concatenation would be NULL. Ivan has no city and gets "Ivan /  *".
    QVERIFY(sql.exec("UPDATE t3 SET f19 = f5 || ' / ' || coalesce((SELECT f2 FROM t4 WHERE t4.f0 = t3.f7), '') || ' *'"));
    QVERIFY(sql.exec("UPDATE t4 SET f9 = f2 || ': ' || coalesce((SELECT f5 FROM t3 WHERE t3.f0 = t4.f8), '') || ' *'"));
    QVERIFY(sql.exec("UPDATE t5 SET f13 = f4 || ' (' || coalesce((SELECT t4.f2 FROM t3 JOIN t4 ON t4.f0 = t3.f7 "
                     "WHERE t3.f0 = t5.f12), '') || ') *'"));

    m_window->resize(1000, 600);
    m_window->show();
    m_window->findChild<QToolButton *>(QString("tool_%1").arg(objectId))->click();
    auto window = m_window->findChild<formSdi *>(QString("formSdi_%1").arg(objectId));
    QVERIFY(window && window->isVisible());
    QTableWidget *table = window->list()->table();
    const QList<QTableWidgetItem *> found = table->findItems(record, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    table->selectRow(found.first()->row());
    DialogAnswerer answerer;
    answerer.clickButton("Yes");
    QTest::keyClick(table, Qt::Key_Delete);
    QCOMPARE(answerer.answered(), 1);

    QStringList stored;
    for (const auto &composite : composites) {
        // Ordered by id, so that the result does not depend on the order in which the rows were
        // rewritten.
        QVERIFY(sql.exec(QString("SELECT f0, f%1 FROM t%2 ORDER BY f0").arg(composite.fieldId).arg(composite.objectId)));
        while (sql.next())
            stored << sql.value(0).toString() + ' ' + sql.value(1).toString();
    }
    QCOMPARE(stored, texts);
    // Gives up the statement before the guard closes the project.
    sql = QSqlQuery();
}

void TestRecordWindow::endToEndOnTheRequestEngine()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    // The shell reads the base while no window holds it.
    m_project.close();
    const auto shell = [this](const QString &sql) { return m_project.fixture->shell(sql).output.trimmed(); };
    // The expected counts and names are read by the shell, so the window is checked against a
    // second reader of the same base.
    const QString total = shell("SELECT count(*) FROM t3;");
    const QStringList byName = shell("SELECT f5 FROM t3 ORDER BY f5;").split('\n');
    const QString withAn = shell("SELECT count(*) FROM t3 WHERE upper(f5) LIKE '%AN%';");
    QCOMPARE(total, QString("3"));
    QCOMPARE(shell("SELECT f8 FROM t4 WHERE f0 = 9;"), QString("42"));
    {
        // With two rows to a page the three clients take two pages. The value has to be in the ini
        // before the project is reopened.
        const auto ini = openIniFile(QDir(m_project.fixture->folder()).filePath("Vexa4_5.ini"));
        ini->setValue("Properties/PageSize", 2);
    }
    QVERIFY(m_project.reopen());
    m_window = m_project.window;
    // Set before the window is opened, so that the filter has the control for field 5 that is
    // fetched below.
    m_window->getObject(3)->fieldById(5)->inFilter = true;
    m_window->resize(1000, 600);
    m_window->show();
    auto tool = m_window->findChild<QToolButton *>("tool_3");
    QVERIFY(tool);
    tool->click();
    auto window = m_window->findChild<formSdi *>("formSdi_3");
    QVERIFY(window && window->isVisible());
    auto counter = window->findChild<QLabel *>("labelRecCount");
    auto next = window->findChild<QPushButton *>("btn_Next");
    QVERIFY(counter && next);
    QCOMPARE(counter->text(), "2 of " + total);
    QCOMPARE(window->list()->table()->item(0, 0)->text(), byName.at(0));
    QCOMPARE(window->list()->table()->item(1, 0)->text(), byName.at(1));

    // Page 2 holds the third name alone, so the counter goes from 2 of 3 to 1 of 3 and btn_Next
    // has nowhere left to go.
    next->click();
    QCOMPARE(window->list()->currentPage(), 2);
    QCOMPARE(counter->text(), "1 of " + total);
    QCOMPARE(window->list()->table()->item(0, 0)->text(), byName.at(2));
    QVERIFY(!next->isEnabled());

    // Name containing "an": Anna and Ivan.
    auto filter = window->findChild<areaFilter *>("areaFilter");
    QVERIFY(filter && filter->isVisible());
    auto name = qobject_cast<QLineEdit *>(filter->control(5));
    QVERIFY(name);
    name->setText("an");
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(counter->text(), "2 of " + withAn);
    QCOMPARE(window->list()->table()->item(1, 0)->text(), QString("Ivan"));

    // Anna goes with the Delete key; the list and the detail move on to Ivan.
    window->list()->table()->selectRow(0);
    QCOMPARE(window->selectedRecordId(), 42);
    DialogAnswerer answerer;
    answerer.clickButton("Yes");
    QTest::keyClick(window->list()->table(), Qt::Key_Delete);
    QCOMPARE(answerer.answered(), 1);
    // It is 1 of 1 and not 1 of 2: the name filter still holds after the deletion and leaves Bob
    // out.
    QCOMPARE(counter->text(), QString("1 of 1"));
    QCOMPARE(window->list()->table()->item(0, 0)->text(), QString("Ivan"));
    QCOMPARE(qobject_cast<QLineEdit *>(window->detail()->findControl(0))->text(), QString("Ivan"));

    // In the base the row is gone and Minsk no longer names her as its main client.
    m_project.close();
    // The pointer from the closed project is not kept; cleanup() works with m_project alone.
    m_window = nullptr;
    QCOMPARE(shell("SELECT count(*) FROM t3 WHERE f0 = 42;"), QString("0"));
    QCOMPARE(shell("SELECT count(*) FROM t3;"), QString("2"));
    // Minsk held 42 here before the deletion; -1 stands for no link.
    QCOMPARE(shell("SELECT f8 FROM t4 WHERE f0 = 9;"), QString("-1"));
}

// The .moc file included after this line holds the meta-object code for the Q_OBJECT classes
// declared in this .cpp, TestRecordWindow and TransferRecorder.
VEXA_TEST_MAIN(TestRecordWindow)
#include "tst_recordWindow.moc"
