/*
 * Drives the link-form view through loading, selecting, deleting, saving, cancelling and file
 * transfer, and compares the requests it sends as text. In the request tests a FakeHub attached to
 * the view records them and gives prepared answers, either inside the call or on flush. Forms 40
 * and 41 are stored once in initTestCase and then fetched from the main window; smaller tests
 * build a filter, list or card pane alone. The last test works through the main window on the real
 * engine and reads the database with sqlite3. m_window belongs to the open project, so it has to
 * be fetched again after a reopen.
 */
#include "DialogAnswerer.h"
#include "ExampleProject.h"
#include "FakeHub.h"
#include "ProjectFixture.h"
#include "externalTool.h"
#include "testMain.h"

#include "OM/field/omField.h"
#include "OM/form/omFormLink.h"
#include "OM/omObject.h"
#include "OM/omXmlElement.h"
#include "aDetail/attachedFiles.h"
#include "aDetail/avDetail.h"
#include "aFilter/avFilterLink.h"
#include "aList/avListLink.h"
#include "aList/avSublist.h"
#include "classes/iniFile.h"
#include "control/ctrlObjSet.h"
#include "mainWindow/MainWindow.h"
#include "structure/StructureOwner.h"
#include "view/viewFormLink.h"
#include "widgets/fileTransfer.h"

#include <QDate>
#include <QDomDocument>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>
#include <QToolButton>

using namespace Enums;

// The link-form view of the request protocol's example project: a form on Clients with its list,
// card and filter, the orders (relation 1) and projects (relation 2, through the equal-link object
// 7) as child lists, and two summed fields. Requests byte for byte with a stand-in hub answering
// at once or later, and one run on the real request engine checked with the sqlite3 shell.
class TestViewFormLink : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void loadingChain_data();
    void loadingChain();
    void recordActions_data();
    void recordActions();
    void equalLinkCancelledAndSums();
    void nothingHappensWithoutARecord();
    void badAnswersAreDropped();
    void filterEntries();
    void listPaneAnswers_data();
    void listPaneAnswers();
    void cardButtons_data();
    void cardButtons();
    void cardThumbnails();
    void splittersAndPanes();
    void changedCopyGoesBackOnceAndSurvivesAFailure();
    void endToEndOnTheRequestEngine();

private:
    viewFormLink *openView(FakeHub *hub, int formId = 40);
    void addForms();

    ExampleProject m_project;
    MainWindow *m_window = nullptr;
};

namespace {

// The list, the card and the child lists of Clients; City is filtered from the preset "Minsk".
const char *const formText =
    "<FR t=\"1\" id=\"40\" n=\"Client card\" oid=\"3\" btn=\"1,3,4\" etabs=\"1\" tabs=\"1\" >"
    "<FF><F id=\"5\" t=\"1\" l=\"1\" f=\"1\" /><F id=\"6\" t=\"3\" l=\"1\" /><F id=\"7\" t=\"10\" l=\"1\" f=\"1\" fini=\"Minsk\" />"
    "<F id=\"9\" t=\"2\" l=\"1\" tot=\"1\" /><F id=\"15\" t=\"2\" c_oid=\"12\" c_fid=\"14\" />"
    "<F id=\"16\" t=\"2\" c_oid=\"5\" c_fid=\"6\" /></FF>"
    "<CC><C n=\"Orders\" c_oid=\"12\" rel=\"1\" ctrl=\"1\" /><C n=\"Projects\" c_oid=\"5\" rel=\"2\" ctrl=\"1\" /></CC></FR>";
// A second form on Clients that sums the same fields, without filter and card.
const char *const secondFormText =
    "<FR t=\"1\" id=\"41\" n=\"Client sums\" oid=\"3\" btn=\"1,3\" etabs=\"1\" >"
    "<FF><F id=\"5\" t=\"1\" l=\"1\" /><F id=\"15\" t=\"2\" c_oid=\"12\" c_fid=\"14\" /><F id=\"16\" t=\"2\" c_oid=\"5\" c_fid=\"6\" /></FF>"
    "<CC><C n=\"Projects\" c_oid=\"5\" rel=\"2\" ctrl=\"1\" /></CC></FR>";

// Builds a form straight from XML text without storing it in the project. The caller either hands
// the result to storeChanges or holds it in a unique_ptr.
omForm *readForm(const char *text)
{
    QDomDocument document;
    document.setContent(QString::fromUtf8(text));
    QDomElement element = document.documentElement();
    omForm *form = omForm::createForm(1, element.attribute("id").toInt(), element.attribute("n"),
                                      element.attribute("oid").toInt());
    form->Load(omXmlElement::fromDom(element));
    return form;
}

// Columns are split by ||: and a direct field reads 3||.5, object and field. City is a link, so
// 3||.7||,4||.2 goes through field 7 to field 2 of object 4.
const QString listColumns = "3||.0||:3||.5||:3||.6||:3||.7||,4||.2||:3||.9";
// Ten columns, in the order of the ten values in cardAnswer. City is asked for twice, so Minsk is
// both the third value and the last.
const QString cardColumns =
    "3||.5||:3||.6||:3||.7||,4||.2||:3||.8||:3||.9||:3||.10||:3||.11||:3||.15||:3||.16||:3||.7||,4||.2||:";
const QString ordersRequest = "12||;SL.12||;t12||;12||.0||:12||.5||:12||.6||:12||.9||:12||.14||:12||.7||,20||.1"
                                 "||;10||,3||.42||;1000||,0||;0:5:ASC";
// Parts are split by ||; rows by ||: and cells by ||, with the record id as the first cell of a
// row. The 3 after the tag is the count that the list shows as 1 of 3, and the last part holds the
// totals.
const QByteArray listAnswer = "L||;3||;1||;1||;42||,Anna||,2451545||,Minsk||,1234.5||;1234.50";
const QByteArray cardAnswer = "D||;Anna||,2451545||,Minsk||,vip, new||,1234.5||,Open||,#red##blue#||,0||,0||,Minsk";
const QByteArray ordersAnswer = "SL.12||;300||;2||;1||;71||,A-17||,1||,2457055||,150||,||:72||,A-18||,3||,2457060||,99.9||,";

const QByteArray projectsAnswer = "SL.7||;12||;2||;1||;5||,Bridge||,100||,||,lead||:8||,Tunnel||,250.5||,Anna||,";

// Answers every request of the view as the engine would for client 42 (or 57 when asked).
void answerAsTheEngine(FakeHub *hub)
{
    // The responder looks only at code and payload and keeps no state, so the same rows come back
    // after a deletion or an insert. A test that needs something else scripts it with hub.answer,
    // which is used ahead of this function.
    hub->responder = [](const FakeHub::Request &request, QByteArray *payload) {
        const QByteArray &asked = request.payload;
        switch (request.code) {
        case RC_FilterData:
            *payload = "7||:9";
            return true;
        case RC_ReadList:
            // A list request may carry the card request behind |||, and the answer then has to
            // hold both parts in the same order.
            if (asked.startsWith("3||;L"))
                *payload = asked.contains("|||") ? listAnswer + "|||" + cardAnswer : listAnswer;
            else if (asked.startsWith("3||;D"))
                *payload = cardAnswer;
            else if (asked.contains("SL.12"))
                *payload = ordersAnswer;
            else if (asked.contains("SL.7"))
                *payload = projectsAnswer;
            return true;
        case RC_Del:
        case RC_RecalcSums:
            *payload = QByteArray();
            return true;
        case RC_TemplatesList:
            *payload = "40||;";
            return true;
        default:
            return false;
        }
    };
}

QStringList texts(const FakeHub &hub)
{
    QStringList list;
    for (const FakeHub::Request &request : hub.requests)
        list << QString::number(request.code) + ": " + QString::fromUtf8(request.payload);
    return list;
}

} // namespace

void TestViewFormLink::initTestCase()
{
    QString problem;
    QVERIFY2(m_project.open(&problem), qPrintable(problem));
    m_window = m_project.window;
    addForms();
}

void TestViewFormLink::addForms()
{
    QVERIFY(m_window->structure()->storeChanges({}, {readForm(formText), readForm(secondFormText)}));
    QVERIFY(m_window->getForm(40) && m_window->getForm(41));
}

void TestViewFormLink::cleanup()
{
    // Views a failed test left behind.
    qDeleteAll(m_window->findChildren<viewFormLink *>(QString(), Qt::FindDirectChildrenOnly));
    // The handler set by the test for changed copies refers to a local list of that test, so it
    // has to be removed before a later transfer could call it.
    fileTransfer::setHandler(nullptr);
    m_project.restore();
}

// The hub is attached before the view is shown, and loading is left to the test, which can script
// answers first. The object name follows the pattern by which endToEndOnTheRequestEngine finds the
// view that the main window makes.
viewFormLink *TestViewFormLink::openView(FakeHub *hub, int formId)
{
    auto view = new viewFormLink(m_window, m_window->getForm(formId));
    view->setObjectName(QStringLiteral("viewForm_%1").arg(formId));
    hub->attach(view);
    view->show();
    return view;
}

// Lets the enum travel through QVariant, on which addColumn and QFETCH rely; it has to stand
// before their first use with this type.
Q_DECLARE_METATYPE(FakeHub::Mode)

void TestViewFormLink::loadingChain_data()
{
    QTest::addColumn<FakeHub::Mode>("mode");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<QStringList>("expected");
    // Field 7, object 4, field 2 and the preset text. The answer gives record 9 for Minsk, and
    // only then can the list request carry the condition 7||.9.
    const QString lookup = "8: 7;4;2;Minsk";
    // List and card go out in one request, split by |||. The card part has an empty place where
    // the request for a single card, as in recordActions, has the record id.
    const QString batch = "4: 3||;L||;t3||;" + listColumns + "||;10||,7||.9||;1000||,0||;0:5:ASC||;9:2|||3||;D||;||;"
                          + cardColumns;
    QTest::newRow("local, answered at once") << FakeHub::Sync << false
                                             << QStringList{lookup, batch, "4: " + ordersRequest};
    QTest::newRow("local, answered later") << FakeHub::Deferred << false
                                           << QStringList{lookup, batch, "4: " + ordersRequest};
    QTest::newRow("remote asks for the template list once")
        << FakeHub::Deferred << true << QStringList{lookup, batch, "19: 40", "4: " + ordersRequest};
}

void TestViewFormLink::loadingChain()
{
    QFETCH(FakeHub::Mode, mode);
    QFETCH(bool, remote);
    QFETCH(QStringList, expected);
    if (remote)
        m_window->setProjectKind(PT_Remote, false);
    FakeHub hub(mode);
    answerAsTheEngine(&hub);
    viewFormLink *view = openView(&hub);
    view->LoadData(42, false);
    // With deferred answers, the next request is sent while the previous answer is handled, so one
    // flush has to go on until the whole chain is through.
    hub.flush();
    QCOMPARE(texts(hub), expected);
    QCOMPARE(view->currentRecordId, 42);
    QCOMPARE(view->listPane->table()->rowCount(), 1);
    // Only the first child list is filled here; the second is asked for when its tab is chosen.
    QCOMPARE(view->sublists.value(0)->table()->rowCount(), 2);
    QCOMPARE(qobject_cast<QLineEdit *>(view->cardPane->findControl(0))->text(), QString("Anna"));
    QVERIFY(!m_window->isProgressShown());
    // The lookups are asked for once: a reload goes straight to the list.
    hub.requests.clear();
    view->LoadData();
    QCOMPARE(hub.requests.value(0).code, int(RC_ReadList));
    delete view;
}

void TestViewFormLink::recordActions_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("choosing a row asks for its card alone")
        << "select" << QStringList{"4: 3||;D||;57||;" + cardColumns, "4: " + QString(ordersRequest).replace("42", "57")};
    // 4:8:-1 names field 8 of object 4 and the value -1 it is to get. The children follow with the
    // field that holds the client: field 3 in t12, field 1 in t3_5. The test on the real engine
    // finds the same effects in the database.
    QTest::newRow("deleting the main record names its children")
        << "delete" << QStringList{"11: 3||;t3||;42||;4:8:-1||;Anna||;t12||,3||,42||:t3_5||,1||,42"};
    // The sum request reads: relation 1, field 14 of t12 where field 3 is the client, into field
    // 15 of object 3 for record 42. It has to follow the deletion, or the deleted order would
    // still be counted.
    QTest::newRow("deleting an order recomputes the sums, then reloads")
        << "deleteChild"
        << QStringList{"24: 12||;t12||;71||;A-17", "26: 1||;t12||;14||;3||;3||;15||;42||;2"};
    QTest::newRow("saving an order recomputes its sum once for both forms")
        << "saveChild" << QStringList{"26: 1||;t12||;14||;3||;3||;15||;42||;2"};
    // Relation 2 needs more parts: field 6 of t5 is summed through t3_5, whose field 2 holds the
    // project and field 1 the client, into field 16 of client 42.
    QTest::newRow("saving a link row sums the projects through the link table")
        << "saveLink" << QStringList{"26: 2||;t5||;6||;t3_5||;2||;1||;3||;16||;42||;2"};
}

void TestViewFormLink::recordActions()
{
    QFETCH(QString, action);
    QFETCH(QStringList, expected);
    FakeHub hub(FakeHub::Sync);
    answerAsTheEngine(&hub);
    viewFormLink *view = openView(&hub);
    view->LoadData(42, false);
    hub.requests.clear();
    DialogAnswerer answerer;
    if (action == "select") {
        QMetaObject::invokeMethod(view, "listRecordChanged", Q_ARG(int, 57), Q_ARG(bool, true));
    } else if (action == "delete") {
        // The question is modal, so its answer has to be set up before the key is sent: keyRelease
        // returns only after the dialog has closed.
        answerer.clickButton("Yes");
        QTest::keyRelease(view->listPane, Qt::Key_Delete);
        QCOMPARE(answerer.answered(), 1);
    } else if (action == "deleteChild") {
        // A child deletion is answered with the id of the child object, here 12. The responder has
        // no case for this code, so the answer is scripted.
        hub.answer(RC_DelSublistRecord, "12");
        answerer.clickButton("Yes");
        avSublist *orders = view->sublists.value(0);
        QCOMPARE(orders->selectedRecordId, 71);
        QTest::keyRelease(orders, Qt::Key_Delete);
        QCOMPARE(answerer.answered(), 1);
        expected << "4: 3||;L||;t3||;" + listColumns + "||;10||,7||.9||:100||,42||.-1||;1000||,0||;0:5:ASC||;9:2|||3||;D||;||;"
                        + cardColumns;
    } else if (action == "saveChild") {
        view->AfterAddEdit(true, 12, -1, 73);
        QCOMPARE(view->sublistSelectId, 73);
    } else if (action == "saveLink") {
        view->AfterAddEdit(false, 7, -1, 5);
    }
    QStringList seen = texts(hub);
    // Checked first so that a list that is too short prints the requests seen. Only the leading
    // ones are compared, because a reload goes on to ask for the children.
    QVERIFY2(seen.size() >= expected.size(), qPrintable(seen.join('\n')));
    QCOMPARE(seen.mid(0, expected.size()), expected);
    QVERIFY(!m_window->isProgressShown());
    delete view;
}

void TestViewFormLink::equalLinkCancelledAndSums()
{
    FakeHub hub(FakeHub::Sync);
    answerAsTheEngine(&hub);
    viewFormLink *view = openView(&hub);
    view->LoadData(42, false);
    // Choosing the tab is what asks for the projects. Columns of the project are reached through
    // field 2 of t3_5, and the condition is that its field 1 equals 42.
    view->sublistTabs()->setCurrentIndex(1);
    QCOMPARE(texts(hub).last(), QString("4: 7||;SL.7||;t3_5||;7||.0||:3_5||.2||,5||.4||:3_5||.2||,5||.6||:"
                                        "3_5||.2||,5||.12||,3||.5||:3_5||.3||;10||,1||.42||;1000||,0||;"));
    QCOMPARE(view->sublists.value(1)->table()->rowCount(), 2);
    hub.requests.clear();
    // Picking project 17: the new row has a field of its own (Role), so its dialog opens.
    QSignalSpy dialogs(view, SIGNAL(OpenModal(int, int, int, QList<int>, int, bool, int, int, bool)));
    // 13 is the id given to the new link row, and the dialog has to open on it. The picked name
    // loses its bars, Project||X| becoming ProjectX, since they would act as separators inside the
    // request.
    hub.answer(RC_Add_Copy, "13");
    QMetaObject::invokeMethod(view, "equalLinkSelect", Q_ARG(int, 5), Q_ARG(int, 17), Q_ARG(QString, "Project||X|"));
    QCOMPARE(texts(hub), QStringList{"9: 7||;t3_5||;1||,42||:2||,17||;||;ProjectX"});
    QCOMPARE(dialogs.count(), 1);
    QCOMPARE(dialogs.first().at(1).toInt(), 7);
    QCOMPARE(dialogs.first().at(2).toInt(), 13);
    QCOMPARE(dialogs.first().at(7).toInt(), 42);
    // Cancelling another dialog deletes nothing; cancelling the row's dialog deletes the row.
    hub.requests.clear();
    QMetaObject::invokeMethod(view, "cancelModal", Q_ARG(int, 3), Q_ARG(int, 42));
    QVERIFY(hub.requests.isEmpty());
    hub.answer(RC_DelSublistRecord, "7");
    QMetaObject::invokeMethod(view, "cancelModal", Q_ARG(int, 7), Q_ARG(int, 13));
    QCOMPARE(texts(hub).mid(0, 2), (QStringList{"24: 7||;t3_5||;13||;Bridge",
                                                "26: 2||;t5||;6||;t3_5||;2||;1||;3||;16||;42||;2"}));
    hub.requests.clear();
    // The new row is open to a cancel only once; a second cancel with the same ids must not send
    // another deletion.
    QMetaObject::invokeMethod(view, "cancelModal", Q_ARG(int, 7), Q_ARG(int, 13));
    QVERIFY(hub.requests.isEmpty());
    QVERIFY(!m_window->isProgressShown());
    delete view;
}

void TestViewFormLink::nothingHappensWithoutARecord()
{
    FakeHub hub(FakeHub::Sync);
    answerAsTheEngine(&hub);
    // An answer without rows, used instead of the responder's, leaves the view without a current
    // record.
    hub.answer(RC_ReadList, "L||;3||;0||;1||;");
    viewFormLink *view = openView(&hub);
    view->LoadData(-1, false);
    QCOMPARE(view->currentRecordId, -1);
    hub.requests.clear();
    QSignalSpy dialogs(view, SIGNAL(OpenModal(int, int, int, QList<int>, int, bool, int, int, bool)));
    QSignalSpy subDialogs(view, SIGNAL(OpenModalSub(int, int, int, QList<int>, int, bool, int, int)));
    DialogAnswerer answerer;
    QTest::keyRelease(view->listPane, Qt::Key_Delete);
    QTest::keyRelease(view->sublists.value(0), Qt::Key_Delete);
    view->listPane->findChild<QToolButton *>("btn_Copy")->click();
    view->cardPane->btnEditClicked();
    view->cardPane->btnCopyClicked();
    view->sublists.value(0)->btnCreateClicked();
    QVERIFY(hub.requests.isEmpty());
    QCOMPARE(answerer.answered(), 0);
    QCOMPARE(dialogs.count(), 0);
    QCOMPARE(subDialogs.count(), 0);
    // An empty page empties the child lists instead of asking for children of no record.
    QCOMPARE(view->sublists.value(0)->table()->rowCount(), 0);
    delete view;
}

void TestViewFormLink::badAnswersAreDropped()
{
    FakeHub hub(FakeHub::Sync);
    answerAsTheEngine(&hub);
    viewFormLink *view = openView(&hub);
    view->LoadData(42, false);
    const auto name = [view] { return qobject_cast<QLineEdit *>(view->cardPane->findControl(0))->text(); };
    QCOMPARE(name(), QString("Anna"));
    // "SL" tags without one "." or naming no pane, a "D" without values and unknown tags pass by.
    view->HandleAnswer(RC_ReadList, "SL||;1||;1||;1||;9||,x|||SL.12.3||;1||;1||;1||;9||,x|||SL.99||;1||;1||;1||;9||,x|||D|||Q||;1");
    // The list parts above carry one row each, so a wrongly accepted one would leave 1 row here
    // instead of 2.
    QCOMPARE(view->sublists.value(0)->table()->rowCount(), 2);
    // A batch that asked for the card and brought none clears it.
    hub.answer(RC_ReadList, listAnswer);
    view->LoadData(42, false);
    QCOMPARE(name(), QString());
    QVERIFY(!view->cardPane->findChild<QPushButton *>("btn_Edit")->isEnabled());
    // A refused deletion, an unknown code and a negative child deletion change nothing.
    hub.requests.clear();
    // A successful deletion is answered with an empty payload, so a text marks a refusal. For a
    // child row success brings an object id, and a negative number marks the failure.
    view->HandleAnswer(RC_Del, "Database operation failed");
    view->HandleAnswer(RC_DelSublistRecord, "-106");
    view->HandleAnswer(77, "x");
    QVERIFY(hub.requests.isEmpty());
    // A hidden view drops answers.
    view->hide();
    view->HandleAnswer(RC_ReadList, "L||;0||;0||;1||;");
    QCOMPARE(view->listPane->table()->rowCount(), 1);
    // An error answer ends the chain with the overlay down.
    m_window->showProgress(false, false);
    view->requestFailed(-117);
    QVERIFY(!m_window->isProgressShown());
    QCOMPARE(view->loadStep, 0);
    delete view;
}

void TestViewFormLink::filterEntries()
{
    const char *text =
        "<FR t=\"1\" id=\"42\" n=\"Filters\" oid=\"3\" btn=\"1\" etabs=\"1\" ><FF>"
        "<F id=\"6\" t=\"3\" f=\"1\" f_l=\"-7\" f_u=\"0\" dm=\"1\" d=\"1\" m=\"1\" />"
        "<F id=\"9\" t=\"2\" f=\"1\" fini1_t=\"2\" fini1_v=\"5\" />"
        "<F id=\"10\" t=\"8\" f=\"2\" fini=\"Open\" />"
        "<F id=\"11\" t=\"21\" f=\"1\" fini=\"red, blue\" />"
        "<F id=\"18\" t=\"26\" it=\"1\" f=\"1\" />"
        "<F id=\"15\" t=\"2\" /><F id=\"8\" t=\"1\" f=\"1\" /></FF></FR>";
    // The pane gets a plain pointer to the form, so the form is declared first and is therefore
    // destroyed last.
    std::unique_ptr<omForm> form(readForm(text));
    avFilterLink pane(m_window, static_cast<omFormLink *>(form.get()));
    const auto entries = [&pane] {
        QStringList list;
        for (auto it = pane.filters.constBegin(); it != pane.filters.constEnd(); ++it)
            list << QString::number(it.key()) + "||," + it.value();
        list.sort();
        return list;
    };
    // f_l and f_u are offsets in days from today, and dates are sent as Julian days: with today at
    // 2451545, the range is 2451538;2451545. The day and the month of today follow because d and m
    // are set.
    const QDate today = QDate::currentDate();
    const QString dates = QString("3||,6||.%1;%2;%3;%4")
                              .arg(today.addDays(-7).toJulianDay())
                              .arg(today.toJulianDay())
                              .arg(today.day())
                              .arg(today.month());
    // Fields 18 and 8 have a filter row but no preset, and field 15 has no filter row, so none of
    // the three gives an entry.
    QStringList expected{"2||,9||.>=5;", "21||,11||.1||+#red##blue#", "8||,10||.Open", dates};
    expected.sort();
    QCOMPARE(entries(), expected);
    QVERIFY(!pane.isEmpty());
    // Typed texts lose the separators; a Link-to-field row filters through its chain; tags
    // become one entry each.
    auto title = qobject_cast<QLineEdit *>(pane.control(18));
    QVERIFY(title);
    // The bars are dropped and the rest is put in upper case, so mi||n| becomes MIN. The parts
    // before it lead through field 7 to field 2 of object 4.
    title->setText("mi||n|");
    pane.btnApplyClicked();
    QVERIFY(entries().contains("26||,18||.7||^4||^2||^1||^MIN"));
    // Clear keeps the hidden row; a bad date marks its edit and keeps the last entries.
    pane.btnClearClicked();
    // Field 10 has f="2", the hidden row. The user has no edit for it, so its preset has to stay
    // in force after Clear.
    expected = QStringList{"8||,10||.Open"};
    QCOMPARE(entries(), expected);
    auto begin = pane.findChild<QLineEdit *>("begin_6");
    // This text is no date. Applying it must leave the previous entries whole, so that the list is
    // not filtered by half of a new filter.
    begin->setText("99.99");
    pane.btnApplyClicked();
    QVERIFY(!begin->styleSheet().isEmpty());
    QCOMPARE(entries(), expected);
}

void TestViewFormLink::listPaneAnswers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<bool>("paging");
    QTest::newRow("with totals") << QString(listAnswer) << 1 << "1,234.50" << "1 of 3" << false;
    QTest::newRow("without totals part, totals stay") << "L||;3||;1||;1||;42||,Anna||,2451545||,Minsk||,1234.5" << 1
                                                      << "" << "1 of 3" << false;
    // The answer has a tag and three parts but no part for rows, so it is passed over as a whole:
    // the counter stays at 0 of 0 although the answer says 3.
    QTest::newRow("four parts leave the table empty") << "L||;3||;1||;1" << 0 << "" << "0 of 0" << false;
    // Row 43 has two cells where five are needed, the id and four columns. It still takes a table
    // row and is counted, but gives no record id. 1001 records do not fit on one page of 1000, so
    // the Next button appears.
    QTest::newRow("a row with a wrong cell count stays blank")
        << "L||;1001||;1001||;1||;42||,Anna||,0||,||,5||:43||,x||;5.00" << 2 << "5.00" << "2 of 1001" << true;
}

void TestViewFormLink::listPaneAnswers()
{
    QFETCH(QString, answer);
    QFETCH(int, rows);
    QFETCH(QString, total);
    QFETCH(QString, counter);
    QFETCH(bool, paging);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto form = static_cast<omFormLink *>(m_window->getForm(40));
    avListLink pane(m_window, form, m_window->getObject(3), true);
    QCOMPARE(pane.sortRequestPart(), QString("0:5:ASC"));
    QCOMPARE(pane.totalsRequestPart(), QString("9:2"));
    // The offset counts the records on the pages before: page 3 starts at (3 - 1) * 1000 = 2000.
    pane.page = 3;
    QCOMPARE(pane.pageRequestPart(), QString("1000||,2000"));
    pane.page = 1;
    pane.FillData(answer, -1, false);
    QCOMPARE(pane.table()->rowCount(), rows);
    QCOMPARE(pane.findChild<QLineEdit *>("editValue")->text(), total);
    QCOMPARE(pane.findChild<QLabel *>("labelRecCount")->text(), counter);
    // isHidden reads the button's own flag. isVisible would be false in any case, as the pane
    // itself is not shown.
    QCOMPARE(!pane.findChild<QPushButton *>("btn_Next")->isHidden(), paging);
    QCOMPARE(pane.recordIds(), rows ? QStringList{"42"} : QStringList());
    QLocale::setDefault(QLocale::c());
}

void TestViewFormLink::cardThumbnails()
{
    VEXA_REQUIRE_TOOL("file");
    omObject *clients = m_window->getObject(3);
    // Form 40 does not list field 19; it reaches the card through the object, by its tab and
    // display settings.
    omField *photo = omField::createField(FFT_File, 19, "Photo");
    photo->tab = 1;
    photo->display = DM_ListAndTab;
    // Has to come before the card is built, because the card has its columns and file positions
    // ready after construction.
    clients->fields.append(photo);
    QDir project = m_window->projectSubDir(m_window->projectName, true);
    QVERIFY(project.mkpath("_files") && project.mkpath("_cache/_thumbs"));
    // Twice as wide as high, so the width sets the scale: 400 becomes 94 and 200 becomes 47.
    QImage wide(400, 200, QImage::Format_RGB32);
    wide.fill(Qt::red);
    QVERIFY(wide.save(project.filePath("_files/wide.png")));
    const QString thumb = project.filePath("_cache/_thumbs/wide.png");
    {
        QFile empty(thumb);
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    avDetail card(m_window, static_cast<omFormLink *>(m_window->getForm(40)), clients);
    const int position = card.fileIndexes.value(0, -1);
    QVERIFY(position >= 0);
    const auto show = [&card, position](const QString &name) {
        QStringList values;
        for (int i = 0; i < card.columns.size(); ++i)
            values << (i == position ? name : QString());
        card.FillData(values.join("||,"));
    };
    // A thumbnail of 0 bytes is made again, scaled to fit 94 x 94.
    show("wide.png");
    QCOMPARE(QImage(thumb).size(), QSize(94, 47));
    QProcess file;
    file.start("file", {thumb});
    QVERIFY(file.waitForFinished(30000));
    QVERIFY(QString::fromUtf8(file.readAllStandardOutput()).contains("94 x 47"));
    QListWidget *list = card.fileList(0);
    QVERIFY(list && list->count() == 1);
    QCOMPARE(list->item(0)->text(), QString("wide.png"));
    // A value that is no plain file name touches nothing outside the project's folders.
    const QStringList before = QDir(project.filePath("..")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    show("../x.png");
    QCOMPARE(QDir(project.filePath("..")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QVERIFY(!QFile::exists(project.filePath("_cache/x.png")));
}

void TestViewFormLink::cardButtons_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("cityGoto");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<int>("gotoButtons");
    QTest::newRow("edit, create and a go-to target") << "btn=\"1,3\" etabs=\"1\"" << " goto=\"4\"" << true << true << 1;
    QTest::newRow("edit without create") << "btn=\"3\" etabs=\"1\"" << "" << true << false << 0;
    QTest::newRow("create without edit") << "btn=\"1\" etabs=\"1\"" << "" << false << true << 0;
    // etabs names tab 2 only, so both buttons of the first tab are hidden although btn allows edit
    // and create.
    QTest::newRow("the first tab not editable") << "btn=\"1,3\" etabs=\"2\"" << "" << false << false << 0;
}

void TestViewFormLink::cardButtons()
{
    QFETCH(QString, attributes);
    QFETCH(QString, cityGoto);
    QFETCH(bool, edit);
    QFETCH(bool, copy);
    QFETCH(int, gotoButtons);
    const QString text = "<FR t=\"1\" id=\"43\" n=\"Buttons\" oid=\"3\" " + attributes
                         + " tabs=\"1\" ><FF><F id=\"5\" t=\"1\" l=\"1\" /><F id=\"7\" t=\"10\" l=\"1\"" + cityGoto
                         + " /></FF></FR>";
    std::unique_ptr<omForm> form(readForm(text.toUtf8().constData()));
    avDetail card(m_window, static_cast<omFormLink *>(form.get()), m_window->getObject(3));
    card.setRecordId(42);
    const auto editButton = card.findChild<QPushButton *>("btn_Edit");
    const auto copyButton = card.findChild<QPushButton *>("btn_Copy");
    QVERIFY(editButton && copyButton);
    QCOMPARE(!editButton->isHidden(), edit);
    QCOMPARE(!copyButton->isHidden(), copy);
    QCOMPARE(card.findChildren<QPushButton *>(QRegularExpression("^goto_")).size(), gotoButtons);
}

void TestViewFormLink::splittersAndPanes()
{
    VEXA_REQUIRE_TOOL("python3");
    FakeHub hub;
    // Form 40 has a card, a filter and two child lists; form 41 has one child list and neither
    // card nor filter fields. No data is loaded, as only the arrangement is looked at.
    auto full = openView(&hub, 40);
    auto plain = openView(&hub, 41);
    QVERIFY(full->cardPane && full->childSplitterActive);
    QVERIFY(!plain->cardPane && !plain->childSplitterActive);
    QCOMPARE(full->sublistTabs()->count(), 2);
    QCOMPARE(full->sublistTabs()->tabText(1), QString("Projects"));
    QVERIFY(full->filterPane && !full->filterPane->isHidden());
    QVERIFY(plain->filterPane->isHidden());
    // The card keeps the record buttons: the list hides Edit and Copy.
    QVERIFY(full->listPane->findChild<QToolButton *>("btn_Edit")->isHidden());
    QVERIFY(!plain->listPane->findChild<QToolButton *>("btn_Edit")->isHidden());
    full->resize(900, 500);
    full->findChild<QSplitter *>("splitterVer")->setSizes({600, 300});
    // The ini file is read right after this, so the views have to have written their splitter
    // positions by the time they are destroyed.
    delete full;
    delete plain;
    const QString ini = QDir(m_project.fixture->folder()).filePath("Vexa4_5.ini");
    QProcess python;
    // Python reads the ini file independently of the program. optionxform=str keeps the case of
    // the keys, which configparser would otherwise put in lower case, so that the prefix would not
    // match.
    python.start("python3", {"-c",
                             "import configparser,sys\n"
                             "c=configparser.RawConfigParser(); c.optionxform=str; c.read(sys.argv[1], encoding='utf-8')\n"
                             "print(' '.join(sorted(k for k in c['Splitters'] if k.startswith('viewFormLink'))))",
                             ini});
    QVERIFY(python.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
             QString("viewFormLink_40_splitterHor viewFormLink_40_splitterVer viewFormLink_41_splitterVer"));
}

void TestViewFormLink::changedCopyGoesBackOnceAndSurvivesAFailure()
{
    m_window->setProjectKind(PT_Remote, false);
    QList<fileTransfer::Call> calls;
    // Records each transfer and returns true without moving a file. The test itself writes the
    // copy and reports the results through UploadFilesReady.
    fileTransfer::setHandler([&calls](const fileTransfer::Call &call) {
        calls << call;
        return true;
    });
    FakeHub hub(FakeHub::Deferred);
    viewFormLink *view = openView(&hub);
    avSublist *orders = view->sublists.value(0);
    QDir files(m_window->projectSubDir(m_window->projectName, true).filePath("_files"));
    QVERIFY(files.mkpath("."));
    const QString path = files.filePath("plan.txt");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("one");
    }
    // The fetched copy opens and is watched; a save by rename sends it back once.
    orders->files()->open("plan.txt");
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.last().direction, fileTransfer::Download);
    QCOMPARE(calls.last().items, QStringList{"plan.txt"});
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("one");
    }
    // The fetch was only recorded and not reported as finished, so the test puts the path under
    // watch itself.
    orders->files()->watcher()->addPath(path);
    const QString temporary = files.filePath("plan.txt.new");
    {
        QFile file(temporary);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("two");
    }
    // mv replaces the existing file in one step, which QFile::rename would refuse. The watched
    // file is gone after that, and QFileSystemWatcher drops its path.
    QVERIFY(QProcess::execute("mv", {temporary, path}) == 0);
    QTRY_COMPARE(calls.size(), 2);
    QCOMPARE(calls.last().direction, fileTransfer::Upload);
    QCOMPARE(calls.last().items, QStringList{path});
    // The path has to come back under watch after the replacement, or the next save would go
    // unnoticed.
    QTRY_VERIFY(orders->files()->watcher()->files().contains(path));
    // A failed upload is told and the copy stays: opening it again does not fetch a fresh one.
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    view->UploadFilesReady({path}, false);
    QCOMPARE(answerer.answered(), 1);
    QVERIFY(answerer.seenTexts().join(' ').contains("Failed to update file plan.txt"));
    orders->files()->open("plan.txt");
    QVERIFY(QFile::exists(path));
    // Still two calls: after a failed upload the changes exist only in the local copy, and a
    // download would overwrite them.
    QCOMPARE(calls.size(), 2);
    view->UploadFilesReady({path}, true);
    // Once the upload is reported as done, the changes are on the other side too, so opening may
    // fetch again.
    orders->files()->open("plan.txt");
    QCOMPARE(calls.size(), 3);
    // The copy stays until the fresh one has come whole.
    QVERIFY(QFile::exists(path));
    // A name that is not one plain file name touches nothing.
    orders->files()->open("../x");
    QCOMPARE(calls.size(), 3);
    delete view;
}

// No hub is attached here: the main window makes the view and the engine changes the project's
// database. The test runs in two rounds, and after each the project is closed and the stored rows
// are read with sqlite3.
void TestViewFormLink::endToEndOnTheRequestEngine()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    m_window->resize(1100, 700);
    m_window->show();
    m_window->showForm(40, -1, false);
    auto view = m_window->findChild<viewFormLink *>("viewForm_40");
    QVERIFY(view && view->isVisible());
    auto list = view->listPane->findChild<QTableWidget *>("tbl_List");
    QVERIFY(list);
    // The preset city leaves Anna alone; the filter is applied from its Apply button as well.
    QCOMPARE(list->rowCount(), 1);
    view->findChild<QToolButton *>("btn_Apply")->click();
    QCOMPARE(list->item(0, 0)->text(), QString("Anna"));
    QCOMPARE(view->currentRecordId, 42);
    auto tabs = view->findChild<QTabWidget *>("tabs_Sublist");
    avSublist *orders = view->sublists.value(0);
    QCOMPARE(orders->table()->rowCount(), 3);
    QVERIFY(view->grab().save(QDir::home().filePath("viewFormLink.png")));

    // Order 71 goes by the Delete key; Anna's orders total follows.
    orders->table()->selectRow(1);
    // Row 1 is the second of the three orders. The id is checked before the key is sent, so that
    // no other order is deleted.
    QCOMPARE(orders->selectedRecordId, 71);
    DialogAnswerer answerer;
    answerer.clickButton("Yes");
    QTest::keyRelease(orders, Qt::Key_Delete);
    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(orders->table()->rowCount(), 2);

    // Adding project 17 makes a link row and opens the record dialog on it for its Role; Cancel
    // in that dialog deletes the row again without a question.
    tabs->setCurrentIndex(1);
    avSublist *projects = view->sublists.value(1);
    QCOMPARE(projects->table()->rowCount(), 2);
    QSignalSpy dialogs(view, SIGNAL(OpenModal(int, int, int, QList<int>, int, bool, int, int, bool)));
    answerer.clickButton("ctrl_Cancel");
    QMetaObject::invokeMethod(view, "equalLinkSelect", Q_ARG(int, 5), Q_ARG(int, 17), Q_ARG(QString, "Project X"));
    QCOMPARE(dialogs.count(), 1);
    QCOMPARE(dialogs.first().at(2).toInt(), 13);
    // The count runs over the whole test: Yes for the order, then Cancel for the dialog. A
    // question about deleting the link row would show up here or as unexpected.
    QCOMPARE(answerer.answered(), 2);
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(projects->table()->rowCount(), 2);
    // Every chain ends with the overlay fading out.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isProgressShown(), 3000);

    const auto shell = [this](const QString &sql) { return m_project.fixture->shell(sql).output.trimmed(); };
    // Closed first, so that sqlite3 reads the database when the program has finished with it.
    m_project.close();
    // The first query gives 1 when the stored sum equals the sum over the remaining orders. The
    // second fixes the figure itself, so a wrong set of orders with a matching sum would still be
    // noticed.
    QCOMPARE(shell("SELECT f15 = (SELECT SUM(f14) FROM t12 WHERE f3 = 42) FROM t3 WHERE f0 = 42;"), QString("1"));
    QCOMPARE(shell("SELECT f15 FROM t3 WHERE f0 = 42;"), QString("249.9"));
    QCOMPARE(shell("SELECT count(*) FROM t3_5 WHERE f1 = 42 AND f2 = 17;"), QString("0"));
    QCOMPARE(shell("SELECT count(*) FROM t12 WHERE f0 = 71;"), QString("0"));

    // Anna goes with her orders and her links.
    QVERIFY(m_project.reopen());
    m_window = m_project.window;
    m_window->show();
    m_window->showForm(40, 42, false);
    view = m_window->findChild<viewFormLink *>("viewForm_40");
    QVERIFY(view);
    QCOMPARE(view->currentRecordId, 42);
    answerer.clickButton("Yes");
    QTest::keyRelease(view->listPane, Qt::Key_Delete);
    QCOMPARE(answerer.answered(), 3);
    QCOMPARE(view->listPane->table()->rowCount(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isProgressShown(), 3000);
    QCOMPARE(answerer.unexpected(), 0);

    m_project.close();
    QCOMPARE(shell("SELECT count(*) FROM t3 WHERE f0 = 42;"), QString("0"));
    QCOMPARE(shell("SELECT count(*) FROM t12 WHERE f3 = 42;"), QString("0"));
    QCOMPARE(shell("SELECT count(*) FROM t3_5 WHERE f1 = 42;"), QString("0"));
    // The t4 record itself is kept; only its field 8 is set to -1, which is the 4:8:-1 part of the
    // delete request.
    QCOMPARE(shell("SELECT f8 FROM t4 WHERE f0 = 9;"), QString("-1"));
    // cleanup still works on m_window, so the project has to be open again, with the new window
    // fetched, when the test ends.
    QVERIFY(m_project.reopen());
    m_window = m_project.window;
}

VEXA_TEST_MAIN(TestViewFormLink)
#include "tst_viewFormLink.moc"
