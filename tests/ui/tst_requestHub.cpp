/*
 * Checks which window gets an answer and what the user sees when a request fails. A fresh project
 * and MainWindow are built for every test run. A TestWindow is connected to the hub and sends a
 * request, which makes it the remembered requester. Answers then come either from the engine,
 * through ask(), or straight from the test, through Response(), and the TestWindow's answers and
 * failures lists show what reached it. Replies to message boxes are queued in DialogAnswerer
 * before the call that opens the box.
 */
#include "DialogAnswerer.h"
#include "MessageCatcher.h"
#include "ProjectFixture.h"
#include "TestWindows.h"
#include "testMain.h"

#include "mainWindow/MainWindow.h"
#include "sdi/sdiPromo.h"

#include <QTemporaryDir>
#include <QToolButton>

using namespace Enums;

// The hub on a real local project: the windows' requests go to the request engine over the
// fixture's base, and the answers come back by the routing table.
class TestRequestHub : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void localRequestIsAnsweredBeforeTheEmissionReturns();
    void routing_data();
    void routing();
    void otherSendersLeaveTheRequester_data();
    void otherSendersLeaveTheRequester();
    void errorAnswers_data();
    void errorAnswers();
    void refusalLeavesTheWorkArea_data();
    void refusalLeavesTheWorkArea();
    void malformedRequestEndsWithTheOverlayHidden();
    void unansweredRequestEndsWithTheOverlayHidden();
    void closedWindowGetsNothing();
    void changeNotices();
    void answersOfAServerConnectionAreDropped();
    void requestsWithoutProjectAreDropped();

private:
    // The window becomes the hub's requester through a real request.
    void makeRequester(TestWindow *window);

    // One folder for the whole run, removed together with the test object.
    QTemporaryDir m_base;
    // Both objects are created in init() and deleted in cleanup(), so no project or requester
    // carries over between data rows.
    ProjectFixture *m_fixture = nullptr;
    MainWindow *m_window = nullptr;
};

// Both settings have to be in place before init() creates the first MainWindow. The language
// matters because the tests compare the English message texts.
void TestRequestHub::initTestCase()
{
    QVERIFY(m_base.isValid());
    qputenv("VEXA_BASE_DIR", m_base.path().toUtf8());
    Settings::writeIniValue(MainWindow::appIniPath(), QStringLiteral("Lg"), QStringLiteral("en"));
}

// The single row "Anna" is what the filter requests in the tests look for. The fixture closes its
// base before the window loads the same project.
void TestRequestHub::init()
{
    m_fixture = new ProjectFixture;
    QVERIFY(m_fixture->createProject(ProjectFixture::workedExample()));
    QVERIFY(m_fixture->insertRow("t1", {{"f1", "Anna"}}) > 0);
    m_fixture->closeBase();
    m_window = new MainWindow;
    m_window->projectsRoot = m_fixture->projectsRoot();
    m_window->LoadProject(m_fixture->projectName());
    QVERIFY(m_window->isLocal());
}

// The window goes first, because it may still have the fixture's project open.
void TestRequestHub::cleanup()
{
    delete m_window;
    delete m_fixture;
}

// The filter request is answered inside ask(), so its answer is already in the list and is cleared
// for the caller to start from empty. A failed QCOMPARE leaves only this helper, and the calling
// test runs on.
void TestRequestHub::makeRequester(TestWindow *window)
{
    m_window->connectRequests(window);
    window->ask(RC_FilterData, "7;1;1;Anna");
    QCOMPARE(m_window->requester(), window);
    window->answers.clear();
}

// Two filters go out in one request and come back in one answer. "Anna" exists, so filter 7 yields
// 1; "Nobody" does not, so filter 8 yields -1. The checks follow ask() with no event loop in
// between, which is what proves the answer is synchronous.
void TestRequestHub::localRequestIsAnsweredBeforeTheEmissionReturns()
{
    TestWindow window("formSdi_1");
    m_window->connectRequests(&window);
    window.ask(RC_FilterData, "7;1;1;Anna||;8;1;1;Nobody");
    QCOMPARE(window.answers.size(), 1);
    QCOMPARE(window.answers.first().first, int(RC_FilterData));
    QCOMPARE(window.answers.first().second, QByteArray("7||:1||;8||:-1"));
    QCOMPARE(m_window->requester(), &window);
    QCOMPARE(m_window->requesterKind(), int(MainWindow::RK_RecordWindow));
}

// The name given to the TestWindow decides its kind, and the kind and the code together decide
// delivery. Code 4, for example, reaches formSdi_1, viewForm_4 and formSelect_1 but not
// formModal_1.
void TestRequestHub::routing_data()
{
    QTest::addColumn<QString>("requester");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("delivered");
    QTest::newRow("list to a record window") << "formSdi_1" << 4 << true;
    QTest::newRow("list to a form view") << "viewForm_4" << 4 << true;
    QTest::newRow("list to a picker") << "formSelect_1" << 4 << true;
    QTest::newRow("list not to a record dialog") << "formModal_1" << 4 << false;
    QTest::newRow("tags to a record window") << "formSdi_1" << 30 << true;
    QTest::newRow("deleted child row to a view") << "viewForm_4" << 24 << true;
    QTest::newRow("picker list to a picker") << "formSelect_1" << 5 << true;
    QTest::newRow("picker list not to a record window") << "formSdi_1" << 5 << false;
    QTest::newRow("dialog data to a dialog") << "formModal_1" << 6 << true;
    QTest::newRow("dialog data to a form view") << "viewForm_4" << 6 << true;
    QTest::newRow("dialog data not to a record window") << "formSdi_1" << 6 << false;
    QTest::newRow("saved record to a dialog") << "formModal_1" << 9 << true;
    QTest::newRow("lock answer not to a picker") << "formSelect_1" << 21 << false;
    QTest::newRow("code 25 to a dialog") << "formModal_1" << 25 << true;
    QTest::newRow("code 25 not to a view") << "viewForm_4" << 25 << false;
    QTest::newRow("result rows to a view") << "viewForm_5" << 27 << true;
    QTest::newRow("result rows not to a record window") << "formSdi_1" << 27 << false;
    QTest::newRow("sums not to a dialog") << "formModal_1" << 26 << false;
}

// An answer that does not suit the requester's kind is dropped without counting as a failure, so
// failures stays empty in both cases.
void TestRequestHub::routing()
{
    QFETCH(QString, requester);
    QFETCH(int, code);
    QFETCH(bool, delivered);
    TestWindow window(requester);
    makeRequester(&window);
    MessageCatcher catcher;
    m_window->Response(code, QByteArray("payload"));
    QCOMPARE(window.answerCodes(), delivered ? QList<int>{code} : QList<int>{});
    QVERIFY(window.failures.isEmpty());
}

void TestRequestHub::otherSendersLeaveTheRequester_data()
{
    QTest::addColumn<QString>("otherName");
    QTest::newRow("the chat window") << "modalChat";
    QTest::newRow("a window of no kind") << "sdiObjects";
}

// The other window's request is still served, but it does not replace the remembered requester.
// The list was emptied by makeRequester(), so the one RC_FilterData found in it can only come from
// the other window's request.
void TestRequestHub::otherSendersLeaveTheRequester()
{
    QFETCH(QString, otherName);
    TestWindow records("formSdi_1");
    makeRequester(&records);
    TestWindow other(otherName);
    m_window->connectRequests(&other);
    other.ask(RC_FilterData, "7;1;1;Anna");
    QCOMPARE(m_window->requester(), &records);
    QCOMPARE(m_window->requesterKind(), int(MainWindow::RK_RecordWindow));
    // The engine's answer to the other sender went to the remembered window.
    QCOMPARE(records.answerCodes(), QList<int>{RC_FilterData});
    QVERIFY(other.answers.isEmpty());
    m_window->Response(RC_ReadList, QByteArray("L||;1"));
    QCOMPARE(records.answerCodes(), (QList<int>{RC_FilterData, RC_ReadList}));
}

// A payload is shown up to its first zero byte; with an empty payload the text is chosen by the
// code. The explicit length 13 counts 8 characters, the zero and 4 more, since a plain string
// literal would end at the zero.
void TestRequestHub::errorAnswers_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("shown");
    QTest::newRow("connection limit, fallback") << -102 << QByteArray() << "Connection limit exceeded";
    QTest::newRow("connection limit, the server's text") << -102 << QByteArray("Zu viele\0rest", 13) << "Zu viele";
    QTest::newRow("user access") << -101 << QByteArray() << "User access not set";
    QTest::newRow("delete") << -106 << QByteArray() << "Delete record error";
    QTest::newRow("import") << -107 << QByteArray() << "Import data error";
    QTest::newRow("office export") << -112 << QByteArray() << "Office export error";
    QTest::newRow("CSV export") << -115 << QByteArray() << "CSV export error";
    QTest::newRow("sums") << -116 << QByteArray() << "Unknown error";
    QTest::newRow("unlock answer") << 22 << QByteArray() << "Unknown error";
    QTest::newRow("unused code") << 7 << QByteArray("text") << "text";
}

// The requester learns of the failure by its code, while the text goes to the message box only.
// Hiding the overlay takes time, hence the wait of up to 3 seconds.
void TestRequestHub::errorAnswers()
{
    QFETCH(int, code);
    QFETCH(QByteArray, payload);
    QFETCH(QString, shown);
    TestWindow window("formModal_1");
    makeRequester(&window);
    m_window->show();
    m_window->showProgress(false, false);
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    m_window->Response(code, payload);
    QCOMPARE(answerer.seenTexts(), QStringList{shown});
    QCOMPARE(answerer.seenTitles(), QStringList{"Vexa 4.5.23"});
    QVERIFY(window.answers.isEmpty());
    QCOMPARE(window.failures, QList<int>{code});
    QVERIFY(m_window->promoPage()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isProgressShown(), 3000);
}

void TestRequestHub::refusalLeavesTheWorkArea_data()
{
    QTest::addColumn<bool>("projectOpen");
    QTest::newRow("a project is open: its record window stays in front") << true;
    QTest::newRow("no project is open: the start page") << false;
}

void TestRequestHub::refusalLeavesTheWorkArea()
{
    QFETCH(bool, projectOpen);
    m_window->show();
    m_window->findChild<QToolButton *>("tool_1")->click();
    // Looked up before the TestWindow of the same name exists. The pointer is read again after
    // closeProject(), so the test relies on closing to hide this window and not to delete it.
    QWidget *records = m_window->findChild<QWidget *>("formSdi_1");
    QVERIFY(records && records->isVisible());
    TestWindow window("formSdi_1");
    makeRequester(&window);
    if (!projectOpen)
        m_window->closeProject();
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    m_window->Response(RC_Err_CSVExport, QByteArray());
    QCOMPARE(answerer.seenTexts(), QStringList{"CSV export error"});
    QCOMPARE(records->isVisible(), projectOpen);
    // A null start page counts as not visible.
    QCOMPARE(m_window->promoPage() && m_window->promoPage()->isVisible(), !projectOpen);
}

// Here the error comes from the engine itself: the ReadList request is answered with
// RC_Err_Request, which takes the same path as the errors passed to Response() directly.
void TestRequestHub::malformedRequestEndsWithTheOverlayHidden()
{
    TestWindow window("formSdi_1");
    makeRequester(&window);
    m_window->show();
    m_window->showProgress(false, false);
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    window.ask(RC_ReadList, "1||;D||;5");
    QCOMPARE(answerer.seenTexts(), QStringList{"Wrong request format"});
    QCOMPARE(window.failures, QList<int>{RC_Err_Request});
    QVERIFY(window.answers.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isProgressShown(), 3000);
}

// The request ends as a failure under its own code and without a message box, yet the overlay
// still has to go.
void TestRequestHub::unansweredRequestEndsWithTheOverlayHidden()
{
    TestWindow window("formSdi_1");
    makeRequester(&window);
    m_window->show();
    m_window->showProgress(false, false);
    DialogAnswerer answerer;
    window.ask(RC_UnlockRecord, "1||;5");
    QCOMPARE(window.failures, QList<int>{RC_UnlockRecord});
    QCOMPARE(answerer.seenTitles(), QStringList{});
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isProgressShown(), 3000);
}

// The window lives on the heap so that it can be deleted while the hub remembers it. An ordinary
// answer is then dropped with a logged message, but an error is still shown to the user.
void TestRequestHub::closedWindowGetsNothing()
{
    auto window = new TestWindow("formModal_1");
    makeRequester(window);
    delete window;
    QCOMPARE(m_window->requester(), nullptr);
    MessageCatcher catcher;
    m_window->Response(RC_ReadModal, QByteArray("answer"));
    QVERIFY(catcher.contains("the window that asked is gone"));
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    m_window->Response(RC_Err_Request, QByteArray("Wrong request format"));
    QCOMPARE(answerer.seenTexts(), QStringList{"Wrong request format"});
}

void TestRequestHub::changeNotices()
{
    TestWindow records("formSdi_1");
    makeRequester(&records);
    const QByteArray notice("10||;Anna||;bob");
    m_window->Response(RC_Notify, notice);
    QCOMPARE(records.answers.size(), 1);
    QCOMPARE(records.answers.first(), qMakePair(int(RC_Notify), notice));

    // Not three parts: ignored.
    m_window->Response(RC_Notify, QByteArray("10||;Anna"));
    QCOMPARE(records.answers.size(), 1);

    // While the overlay is shown the notice is neither shown nor acted upon.
    m_window->show();
    m_window->showProgress(false, false);
    m_window->Response(RC_Notify, notice);
    QCOMPARE(records.answers.size(), 1);
    // The overlay must be gone before the last check. Otherwise the notice would be ignored
    // because of the overlay, and the dialog's empty list would prove nothing.
    m_window->hideProgress();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isProgressShown(), 3000);

    // A record dialog that asked last gets no reload.
    TestWindow dialog("formModal_1");
    makeRequester(&dialog);
    m_window->Response(RC_Notify, notice);
    QVERIFY(dialog.answers.isEmpty());
}

// These codes cause no answer, no failure and no box. That includes -100, although its neighbour
// -101 does raise a box in errorAnswers().
void TestRequestHub::answersOfAServerConnectionAreDropped()
{
    TestWindow window("formSdi_1");
    makeRequester(&window);
    DialogAnswerer answerer;
    for (int code : {2, 3, 12, 35, 36, 37, 38, 105, -100})
        m_window->Response(code, QByteArray("x"));
    QVERIFY(window.answers.isEmpty());
    QVERIFY(window.failures.isEmpty());
    QCOMPARE(answerer.seenTitles(), QStringList{});
}

// A viewForm_4 window becomes the requester while a project is open, as routing() shows. Without a
// project its request is skipped before that happens, so the earlier window stays remembered.
void TestRequestHub::requestsWithoutProjectAreDropped()
{
    TestWindow records("formSdi_1");
    makeRequester(&records);
    m_window->closeProject();
    TestWindow other("viewForm_4");
    m_window->connectRequests(&other);
    MessageCatcher catcher;
    other.ask(RC_FilterData, "7;1;1;Anna");
    QVERIFY(catcher.contains("skip request"));
    QVERIFY(other.answers.isEmpty());
    QCOMPARE(m_window->requester(), &records);
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
VEXA_TEST_MAIN(TestRequestHub)
#include "tst_requestHub.moc"
