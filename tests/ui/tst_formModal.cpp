#include "DialogAnswerer.h"
#include "ExampleProject.h"
#include "FakeHub.h"
#include "ProjectFixture.h"
#include "TestWindows.h"
#include "externalTool.h"
#include "testMain.h"

#include "OM/field/omCompositeField.h"
#include "OM/field/omField.h"
#include "OM/field/omObjField.h"
#include "OM/field/omRadioField.h"
#include "OM/form/omFormLink.h"
#include "OM/formLinkField/omFormLinkObjField.h"
#include "OM/formLinkField/omFormLinkStringField.h"
#include "OM/omObject.h"
#include "aFilter/areaFilter.h"
#include "aList/areaList.h"
#include "control/ctrlDateEdit.h"
#include "control/ctrlObjSet.h"
#include "form/formModal.h"
#include "form/formSelect.h"
#include "mainWindow/MainWindow.h"
#include "structure/StructureOwner.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

using namespace Enums;
using UserData = QHash<QString, QString>;

// The record dialog on the request protocol's example project: the texts it sends while it
// loads, links and saves, with a stand-in hub that answers later as a server does, the record
// lock of remote edits, and new, edited and copied orders on the real request engine.
class TestFormModal : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void loadingAndSavingAnEdit();
    void storedHalvesShowRoundedAwayFromZero();
    void newRecordNumberedPerLinkedRecord();
    void choosingAndClearingALink();
    void recordLock_data();
    void recordLock();
    void callingOrders();
    void malformedAnswers();
    void linkFormPresets_data();
    void linkFormPresets();
    void mainRecordWithAnObjectKey();
    void recordPickerOfALinkButton();
    void endToEndOnTheRequestEngine();
    void returnSavesAfterARecordIsPicked();
    void emptyCalendarDates_data();
    void emptyCalendarDates();
    void duplicateValueSaysWhy();

private:
    formModal *makeDialog(int objectId, bool returnValues = false);
    void connectEngine(formModal *dialog);
    QString shell(const QString &sql);

    ExampleProject m_project;
    MainWindow *m_window = nullptr;
};

namespace {

// Stands in for the structure designer: it asks for an initial record and takes the values.
class DesignerStandIn : public QObject, public RecordValuesTaker
{
    Q_OBJECT
public:
    DesignerStandIn() { setObjectName("sdiObjects"); }
    QList<QPair<int, QStringList>> results;
    void objInitialRecord_ModalResult(int idx, QStringList fieldsList) override { results.append({idx, fieldsList}); }
signals:
    void OpenModal(int objectId, QHash<int, QString> values, int row);
};

const QList<int> AllTabs{1, 2, 3, 4, 5, 6, 7, 8};

// A hub that answers each request text with the answer given for it, later.
void answerFromTable(FakeHub *hub, const QHash<QByteArray, QByteArray> &answers)
{
    hub->responder = [answers](const FakeHub::Request &request, QByteArray *payload) {
        if (!answers.contains(request.payload))
            return false;
        *payload = answers.value(request.payload);
        return true;
    };
}

template <typename T>
T *child(QWidget *dialog, const QString &name)
{
    return dialog->findChild<T *>(name);
}

void typeInto(QWidget *dialog, const QString &name, const QString &text)
{
    auto line = child<QLineEdit>(dialog, name);
    QVERIFY2(line, qPrintable(name));
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Delete);
    QTest::keyClicks(line, text);
}

} // namespace

void TestFormModal::initTestCase()
{
    QString problem;
    QVERIFY2(m_project.open(&problem), qPrintable(problem));
    m_window = m_project.window;
}

void TestFormModal::cleanup()
{
    m_project.restore();
}

formModal *TestFormModal::makeDialog(int objectId, bool returnValues)
{
    return new formModal(m_window, -1, objectId, AllTabs, 1, false, returnValues);
}

void TestFormModal::connectEngine(formModal *dialog)
{
    m_window->connectRequests(dialog);
}

QString TestFormModal::shell(const QString &sql)
{
    return m_project.fixture->shell(sql).output.trimmed();
}

// Orders: Code (unique) edit_0, Client ctrlObjSet_1, No (numbered per client) dspin_2, Date
// date_3, Amount dspin_4, Delivery (back-link 3 in Deliveries) ctrlObjSet_5.
void TestFormModal::loadingAndSavingAnEdit()
{
    FakeHub hub(FakeHub::Deferred);
    const QByteArray load = "12||;t12||;1||;40||:0||+5||:1||+3||:2||+6||:3||+9||:4||+14||:5||+7|||12||;t12||;4||;40";
    const QByteArray texts = "12||;t12||;12||;1||:3||+5||:42|||12||;t12||;12||;5||:20||+1||:9";
    const QByteArray unique = "12||;t12||;7||;40||:0||,5||,B\"\"1";
    const QByteArray write = "12||;t12||;3||,42||:5||,B\"\"1||:6||,2||:7||,9||:9||,2457055||:14||,150.00"
                             "||:9_d||,1||:9_m||,2||;20:3:9:0||;B\"1||;40";
    answerFromTable(&hub, {{load, "||m;1||;0||+A-17||:1||+42||:2||+2||:3||+2457055||:4||+150||:5||+9|||||m;4||;"},
                           {texts, "||m;12||;1||;Anna|||||m;12||;5||;Truck"},
                           {unique, "||m;7||;"},
                           {write, "40"}});
    QPointer<formModal> dialog = makeDialog(12);
    hub.attach(dialog);
    QSignalSpy updated(dialog.data(), SIGNAL(UpdateCaller(bool, int, int, int)));
    dialog->initForm(40, false, true, true);
    dialog->LoadData();
    QCOMPARE(hub.requests.size(), 1);
    hub.flush();
    QCOMPARE(hub.payloads(RC_ReadModal), (QList<QByteArray>{load, texts}));
    QCOMPARE(child<QLineEdit>(dialog, "edit_0")->text(), QString("A-17"));
    QCOMPARE(child<ctrlObjSet>(dialog, "ctrlObjSet_1")->text(), QString("Anna"));
    QCOMPARE(child<ctrlObjSet>(dialog, "ctrlObjSet_1")->recordId, 42);
    QCOMPARE(child<QDoubleSpinBox>(dialog, "dspin_2")->value(), 2.0);
    QCOMPARE(child<QDateEdit>(dialog, "date_3")->date().toJulianDay(), 2457055);
    QCOMPARE(child<QDoubleSpinBox>(dialog, "dspin_4")->value(), 150.0);
    QCOMPARE(child<ctrlObjSet>(dialog, "ctrlObjSet_5")->text(), QString("Truck"));

    // A typed "||" and a trailing "|" never travel; a double quote is doubled on the wire only.
    typeInto(dialog, "edit_0", "B||\"1|");
    auto save = child<QPushButton>(dialog, "ctrl_Save");
    save->click();
    QVERIFY(!save->isEnabled());
    QVERIFY(dialog->isSaving());
    save->click();
    QCOMPARE(hub.requests.size(), 3);
    hub.flush();
    QCOMPARE(hub.payloads(RC_ReadModal).last(), unique);
    QCOMPARE(hub.payloads(RC_Edit), QList<QByteArray>{write});
    QCOMPARE(updated.size(), 1);
    QCOMPARE(updated.first(), (QVariantList{false, 12, 40, -1}));
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
}

// An amount stored with more decimals than the field shows (imported, or stored before its
// decimals were cut) shows rounded as it reads: 1.005 as 1.01, though its double lies below.
void TestFormModal::storedHalvesShowRoundedAwayFromZero()
{
    FakeHub hub(FakeHub::Deferred);
    const QByteArray load = "12||;t12||;1||;40||:0||+5||:1||+3||:2||+6||:3||+9||:4||+14||:5||+7|||12||;t12||;4||;40";
    const QByteArray texts = "12||;t12||;12||;1||:3||+5||:42|||12||;t12||;12||;5||:20||+1||:9";
    answerFromTable(&hub, {{load, "||m;1||;0||+A-17||:1||+42||:2||+2||:3||+2457055||:4||+1.005||:5||+9|||||m;4||;"},
                           {texts, "||m;12||;1||;Anna|||||m;12||;5||;Truck"}});
    QPointer<formModal> dialog = makeDialog(12);
    hub.attach(dialog);
    dialog->initForm(40, false, true, true);
    dialog->LoadData();
    hub.flush();
    QCOMPARE(child<QDoubleSpinBox>(dialog, "dspin_4")->text(), QString("1.01"));
    delete dialog;
}

// A new order numbers itself per client: without a client the engine is asked with -1, after a
// client is chosen with that client's id, after clearing with -1 again.
void TestFormModal::newRecordNumberedPerLinkedRecord()
{
    FakeHub hub(FakeHub::Deferred);
    answerFromTable(&hub, {{"12||;t12||;2||;6||,1||,3||,-1", "||m;2||;6||;1"},
                           {"12||;t12||;2||;6||,1||,3||,42", "||m;2||;6||;4"}});
    QPointer<formModal> dialog = makeDialog(12);
    hub.attach(dialog);
    dialog->initForm(-1, false, true, true);
    dialog->LoadData();
    hub.flush();
    QCOMPARE(dialog->currentMode(), int(FM_New));
    QCOMPARE(child<QDoubleSpinBox>(dialog, "dspin_2")->value(), 1.0);
    QVERIFY(QMetaObject::invokeMethod(dialog, "linkObjSelect", Q_ARG(int, 1), Q_ARG(int, 42), Q_ARG(QString, "Anna")));
    hub.flush();
    QCOMPARE(child<QDoubleSpinBox>(dialog, "dspin_2")->value(), 4.0);
    child<ctrlObjSet>(dialog, "ctrlObjSet_1")->Clear();
    hub.flush();
    QCOMPARE(hub.payloads(RC_ReadModal),
             (QList<QByteArray>{"12||;t12||;2||;6||,1||,3||,-1", "12||;t12||;2||;6||,1||,3||,42",
                                "12||;t12||;2||;6||,1||,3||,-1"}));
    QCOMPARE(child<QDoubleSpinBox>(dialog, "dspin_2")->value(), 1.0);
    delete dialog;
}

// Clients with a composite "[Name] ([City.Title])": choosing a city asks for the title shown by
// the Link-to-field editor (sub-code 9) and for the linked value the composite reads (sub-code
// 8); clearing empties both and asks for nothing.
void TestFormModal::choosingAndClearingALink()
{
    omObject *clients = m_window->getObject(3);
    auto composite = static_cast<omCompositeField *>(omField::createField(FFT_Composite, 30, "Label"));
    composite->formula = "[Name] ([City.Title])";
    clients->fields.append(composite);

    FakeHub hub(FakeHub::Deferred);
    QPointer<formModal> dialog = makeDialog(3);
    hub.attach(dialog);
    dialog->initForm(-1, false, true, true);
    dialog->LoadData();
    hub.flush();
    hub.requests.clear();
    auto composed = child<QLineEdit>(dialog, "composite_10");
    auto title = child<QLineEdit>(dialog, "edit_9");
    QVERIFY(composed && title);
    typeInto(dialog, "edit_0", "Ann");
    QCOMPARE(composed->text(), QString("Ann ()"));

    hub.responder = [](const FakeHub::Request &request, QByteArray *payload) {
        const QString text = QString::fromUtf8(request.payload);
        if (text.contains("||;9||;"))
            *payload = "||m;9||;1||:2||:18||,Minsk";
        else
            *payload = "||m;8||;1||:2||:" + text.section("||:", 3, 3).section("||,", 0, 0).toUtf8() + "||,Minsk";
        return true;
    };
    QVERIFY(QMetaObject::invokeMethod(dialog, "linkObjSelect", Q_ARG(int, 2), Q_ARG(int, 9), Q_ARG(QString, "Minsk")));
    const QList<QByteArray> sent = hub.payloads(RC_ReadModal);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(0), QByteArray("4||;t4||;9||;1||:2||:9||:18||,4||+2"));
    QVERIFY2(QRegularExpression("^4\\|\\|;t4\\|\\|;8\\|\\|;1\\|\\|:2\\|\\|:9\\|\\|:\\d+\\|\\|,4\\|\\|\\+2$")
                 .match(QString::fromUtf8(sent.at(1)))
                 .hasMatch(),
             sent.at(1).constData());
    hub.flush();
    QCOMPARE(title->text(), QString("Minsk"));
    QCOMPARE(composed->text(), QString("Ann (Minsk)"));

    hub.requests.clear();
    child<ctrlObjSet>(dialog, "ctrlObjSet_2")->Clear();
    QVERIFY(hub.requests.isEmpty());
    QCOMPARE(title->text(), QString());
    QCOMPARE(composed->text(), QString("Ann ()"));
    delete dialog;
}

void TestFormModal::recordLock_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("closing");
    QTest::newRow("granted, then Cancel unlocks") << QByteArray() << "Cancel";
    QTest::newRow("granted, then Esc unlocks") << QByteArray() << "Esc";
    QTest::newRow("granted, then the close box unlocks") << QByteArray() << "close box";
    QTest::newRow("refused: the reason is shown and nothing loads")
        << QByteArray("Record is edited by ivan") << "Cancel";
}

void TestFormModal::recordLock()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, closing);
    m_window->setProjectKind(PT_Remote, false);
    FakeHub hub(FakeHub::Deferred);
    hub.answer(RC_LockRecord, answer);
    QPointer<formModal> dialog = makeDialog(12);
    hub.attach(dialog);
    QSignalSpy cancelled(dialog.data(), SIGNAL(Cancel(int, int)));
    dialog->initForm(40, false, true, true);
    dialog->lockRecord();
    QCOMPARE(dialog->windowOpacity(), 0.0);
    QCOMPARE(hub.payloads(RC_LockRecord), QList<QByteArray>{"12||;40"});
    DialogAnswerer answerer;
    if (!answer.isEmpty())
        answerer.clickButton("OK");
    hub.flush();
    if (!answer.isEmpty()) {
        QCOMPARE(answerer.seenTexts(), QStringList{QString::fromUtf8(answer)});
        QVERIFY(hub.payloads(RC_ReadModal).isEmpty());
        QVERIFY(!dialog || dialog->result() == QDialog::Rejected);
        QVERIFY(hub.payloads(RC_UnlockRecord).isEmpty());
        return;
    }
    QCOMPARE(dialog->windowOpacity(), 1.0);
    QCOMPARE(hub.payloads(RC_ReadModal).size(), 1);
    if (closing == "Cancel") {
        child<QPushButton>(dialog, "ctrl_Cancel")->click();
    } else if (closing == "Esc") {
        QTest::keyClick(dialog.data(), Qt::Key_Escape);
    } else {
        dialog->show();
        dialog->close();
    }
    QCOMPARE(hub.payloads(RC_UnlockRecord), QList<QByteArray>{"12||;40"});
    QCOMPARE(cancelled.size(), 1);
    QCOMPARE(cancelled.first(), (QVariantList{12, 40}));
}

// The main window's four ways of opening the dialog, each answered by a hub that answers later:
// a child row of client 42, an invisible child created from an initial record, and the
// designer's initial-record editor that only returns what was entered.
void TestFormModal::callingOrders()
{
    FakeHub hub(FakeHub::Deferred);
    hub.responder = [](const FakeHub::Request &request, QByteArray *payload) {
        const QString text = QString::fromUtf8(request.payload);
        if (request.code == RC_Add_Copy)
            *payload = "73";
        else if (text.startsWith("3||;t3||;5||;"))
            *payload = "||m;5||;3||:Anna||:0";
        else if (text.contains("||;2||;6||,1||,3||,42"))
            *payload = "||m;2||;6||;4";
        else if (text.contains("||;7||;"))
            *payload = "||m;7||;";
        else if (text.contains("||;14||;"))
            *payload = "||m;14||;6||,4";
        else
            return false;
        return true;
    };
    const auto maker = m_window->makers.recordDialog;
    m_window->makers.recordDialog = [&hub, maker](MainWindow *window, int form, int object, const QList<int> &tabs,
                                                  int tab, bool autoSave, bool values) {
        RecordDialog *dialog = maker(window, form, object, tabs, tab, autoSave, values);
        hub.attach(dialog);
        return dialog;
    };
    // Requests reach only the stand-in hub: the window drops those of a remote project it is
    // not connected to.
    m_window->setProjectKind(PT_Remote, false);

    TestWindow view("viewForm_31");
    view.connectWorkArea(m_window, m_window);
    {
        DialogAnswerer answerer;
        answerer.answerWith([&](QWidget *window) {
            hub.flush();
            auto client = window->findChild<ctrlObjSet *>("ctrlObjSet_1");
            QVERIFY(client);
            QCOMPARE(client->text(), QString("Anna"));
            QCOMPARE(client->recordId, 42);
            QCOMPARE(window->findChild<QDoubleSpinBox *>("dspin_2")->value(), 4.0);
            typeInto(window, "edit_0", "Z-2");
            window->findChild<QPushButton *>("ctrl_Save")->click();
            hub.flush();
        });
        emit view.OpenModalSub(-1, 12, -1, AllTabs, 1, false, 3, 42);
        QCOMPARE(answerer.answered(), 1);
    }
    QCOMPARE(hub.payloads(RC_ReadModal).mid(0, 2),
             (QList<QByteArray>{"3||;t3||;5||;3||:3||:5||:0||:42||:0", "12||;t12||;2||;6||,1||,3||,42"}));
    QVERIFY(hub.payloads(RC_Add_Copy).value(0).startsWith("12||;t12||;3||,42||:5||,Z-2||:6||,4||:"));
    QCOMPARE(view.calls, QStringList{"AfterAddEdit(false,12,-1,73)"});

    hub.requests.clear();
    view.calls.clear();
    m_window->getObject(12)->initialRecords = {{{5, "Z-\"1"}}};
    emit view.OpenModalSubBatch({12}, 3, 42);
    hub.flush();
    QCOMPARE(hub.payloads(RC_ReadModal).value(1), QByteArray("12||;t12||;2||;6||,1||,3||,42"));
    QCOMPARE(hub.payloads(RC_ReadModal).value(2), QByteArray("12||;t12||;7||;-1||:0||,5||,Z-\"\"1"));
    const QByteArray written = hub.payloads(RC_Add_Copy).value(0);
    QVERIFY2(written.startsWith("12||;t12||;3||,42||:5||,Z-\"\"1||:6||,4||:"), written.constData());
    QCOMPARE(view.calls, QStringList{"AfterAddEdit(false,12,-1)"});

    hub.requests.clear();
    DesignerStandIn designer;
    connect(&designer, &DesignerStandIn::OpenModal, m_window, &MainWindow::openModalConstructor);
    {
        DialogAnswerer answerer;
        answerer.answerWith([&](QWidget *window) {
            QCOMPARE(window->findChild<QLineEdit *>("edit_0")->text(), QString("a\"b"));
            window->findChild<QPushButton *>("ctrl_Save")->click();
            hub.flush();
        });
        emit designer.OpenModal(12, {{5, "a\"b"}}, 0);
        QCOMPARE(answerer.answered(), 1);
    }
    QVERIFY(hub.payloads(RC_Add_Copy).isEmpty() && hub.payloads(RC_Edit).isEmpty());
    QCOMPARE(designer.results.size(), 1);
    QCOMPARE(designer.results.first().first, 0);
    QVERIFY2(designer.results.first().second.contains("5||,a\"b"), qPrintable(designer.results.first().second.join(" ")));
    m_window->makers.recordDialog = maker;
}

// Answers the dialog cannot use leave it as it was: nothing half-set, loading goes on where it
// can, a save answer that is no record id keeps the dialog open.
void TestFormModal::malformedAnswers()
{
    FakeHub hub(FakeHub::Deferred);
    QPointer<formModal> dialog = makeDialog(12);
    hub.attach(dialog);
    dialog->initForm(40, false, true, true);
    QSignalSpy updated(dialog.data(), SIGNAL(UpdateCaller(bool, int, int, int)));
    // No "||m;", too few pieces, an unknown sub-code, a next number without its value, an
    // editor value without its value: each is passed over, the good part is used.
    dialog->HandleAnswer(RC_ReadModal, "1||;0||+A|||||m;1|||||m;99||;x|||||m;2||;6|||||m;12||;1|||||m;1||;0||+B-1");
    QCOMPARE(dialog->findChild<QLineEdit *>("edit_0")->text(), QString("B-1"));
    QCOMPARE(dialog->findChild<QDoubleSpinBox *>("dspin_2")->value(), 0.0);
    for (const QByteArray &answer : {QByteArray("-1"), QByteArray("x"), QByteArray()})
        dialog->HandleAnswer(RC_Edit, answer);
    QVERIFY(updated.isEmpty());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    // An error text is shown and stops loading.
    {
        DialogAnswerer answerer;
        answerer.clickButton("OK");
        dialog->HandleAnswer(RC_ReadModal, "Data read error||m;1||;|||||m;1||;0||+C");
        QCOMPARE(answerer.seenTexts(), QStringList{"Data read error"});
    }
    QCOMPARE(dialog->findChild<QLineEdit *>("edit_0")->text(), QString("B-1"));
    QVERIFY(hub.requests.isEmpty());
    // A save pass that got an error answer, or none, may be started again.
    typeInto(dialog, "edit_0", "D-1");
    dialog->findChild<QPushButton *>("ctrl_Save")->click();
    QVERIFY(!dialog->findChild<QPushButton *>("ctrl_Save")->isEnabled());
    dialog->requestFailed(RC_Err_Request);
    QVERIFY(dialog->findChild<QPushButton *>("ctrl_Save")->isEnabled());
    delete dialog;
}

void TestFormModal::linkFormPresets_data()
{
    QTest::addColumn<UserData>("userData");
    QTest::addColumn<QString>("client");
    QTest::newRow("the form's own texts") << UserData() << "Anna";
    QTest::newRow("the user's value replaces the form's") << UserData{{"client", "Bo \"B\""}}
                                                          << "Bo \"B\"";
    QTest::newRow("a value the user lacks keeps the form's") << UserData{{"other", "Ivan"}} << "Anna";
}

// A new order opened through a link form of orders starts with the form's presets: the code as
// text, the client as its key text, shown at once and looked up by a sub-code 5 request whose
// answer sets the record.
void TestFormModal::linkFormPresets()
{
    QFETCH(UserData, userData);
    QFETCH(QString, client);
    const int formId = 90;
    if (!m_window->getForm(formId)) {
        omFormLink form(formId, "Order entry", 12);
        auto code = static_cast<omFormLinkStringField *>(omFormLinkField::createField(FFT_String, 5));
        code->initialText = "Q-\"1\"";
        auto link = static_cast<omFormLinkObjField *>(omFormLinkField::createField(FFT_Object, 3));
        link->initialValue = "Anna";
        link->initialUserField = "client";
        form.fields << code << link;
        QVERIFY(m_window->structure()->storeNewForm(form));
    }
    m_window->userData = userData;
    FakeHub hub(FakeHub::Deferred);
    const QByteArray lookup = "3||;t3||;5||;3||:3||:0||:5||:" + QString(client).replace("\"", "\"\"").toUtf8() + "||:1";
    answerFromTable(&hub, {{lookup, "||m;5||;3||:42||:1"}});
    QPointer<formModal> dialog = new formModal(m_window, formId, 12, AllTabs, 1, false, false);
    hub.attach(dialog);
    dialog->initForm(-1, false, true, true);
    QCOMPARE(child<QLineEdit>(dialog, "edit_0")->text(), QString("Q-\"1\""));
    QCOMPARE(child<ctrlObjSet>(dialog, "ctrlObjSet_1")->text(), client);
    dialog->LoadData();
    QVERIFY2(hub.payloads(RC_ReadModal).contains(lookup), hub.payloads(RC_ReadModal).value(0).constData());
    hub.flush();
    QCOMPARE(child<ctrlObjSet>(dialog, "ctrlObjSet_1")->recordId, 42);
    QCOMPARE(child<ctrlObjSet>(dialog, "ctrlObjSet_1")->text(), client);
    m_window->userData.clear();
    delete dialog;
}

// A child order of client 42 whose key field is the City link: the client's text is the city's
// title, asked for with a sub-code 13 request, and shown in the client editor.
void TestFormModal::mainRecordWithAnObjectKey()
{
    omObject *clients = m_window->getObject(3);
    clients->fields.move(clients->fields.indexOf(clients->fieldById(7)), 0);
    FakeHub hub(FakeHub::Deferred);
    const QByteArray request = "3||;t3||;13||;3||+7||,4||+2||:42||:3||:0";
    answerFromTable(&hub, {{request, "||m;13||;3||:Minsk||:0"}});
    QPointer<formModal> dialog = makeDialog(12);
    hub.attach(dialog);
    dialog->initForm(-1, false, true, true);
    dialog->setMainRecord(3, 42);
    dialog->LoadData();
    QVERIFY2(hub.payloads(RC_ReadModal).contains(request), hub.payloads(RC_ReadModal).value(0).constData());
    hub.flush();
    auto link = child<ctrlObjSet>(dialog, "ctrlObjSet_1");
    QCOMPARE(link->recordId, 42);
    QCOMPARE(link->text(), QString("Minsk"));
    QCOMPARE(dialog->values().value(3), QString("42"));
    delete dialog;
}

// The client button opens the record picker of clients on the chosen client, its filter preset
// by the order's named switch value; the record picked there becomes the order's client and
// numbers the order for it.
void TestFormModal::recordPickerOfALinkButton()
{
    auto status = static_cast<omRadioField *>(m_window->getObject(3)->fieldById(10));
    status->inFilter = true;
    status->paramIn = "state";
    auto state = static_cast<omRadioField *>(omField::createField(FFT_Switch, 16, "State"));
    state->variants = QStringList{"Open", "Closed"};
    state->view = 1;
    state->paramOut = "state";
    m_window->getObject(12)->fields.append(state);
    // The order's switch names client 42's status; another client with it is picked.
    QSqlQuery query(*m_window->getDB(false));
    QVERIFY(query.exec("SELECT f10 FROM t3 WHERE f0 = 42") && query.next());
    const QString status42 = query.value(0).toString();
    QVERIFY(query.exec("SELECT f0, f5 FROM t3 WHERE f0 <> 42 AND f10 = '" + status42 + "' ORDER BY f0 LIMIT 1")
            && query.next());
    const QStringList other{query.value(0).toString(), query.value(1).toString()};

    FakeHub hub(FakeHub::Deferred);
    QPointer<formModal> dialog = makeDialog(12);
    hub.attach(dialog);
    dialog->initForm(-1, false, true, true);
    dialog->LoadData();
    QVERIFY(QMetaObject::invokeMethod(dialog, "linkObjSelect", Q_ARG(int, 1), Q_ARG(int, 42), Q_ARG(QString, "Anna")));
    dialog->findControlSetValue(6, status42, false);
    hub.flush();
    hub.requests.clear();
    QString filterPart;
    int preselected = -1;
    {
        DialogAnswerer answerer;
        answerer.answerWith([&](QWidget *window) {
            auto picker = qobject_cast<formSelect *>(window);
            QVERIFY2(picker, qPrintable(window->objectName()));
            filterPart = picker->filter()->filterPart();
            preselected = picker->list()->selectedId();
            QTableWidget *table = picker->list()->table();
            const QList<QTableWidgetItem *> found = table->findItems(other.at(1), Qt::MatchExactly);
            QVERIFY(!found.isEmpty());
            const QPoint centre = table->visualItemRect(found.first()).center();
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centre);
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, centre);
        });
        child<ctrlObjSet>(dialog, "ctrlObjSet_1")->findChild<QPushButton *>("obj_Btn")->click();
        QCOMPARE(answerer.answered(), 1);
    }
    QCOMPARE(filterPart, "8||,10||." + status42);
    QCOMPARE(preselected, 42);
    auto link = child<ctrlObjSet>(dialog, "ctrlObjSet_1");
    QCOMPARE(link->recordId, other.at(0).toInt());
    QCOMPARE(link->text(), other.at(1));
    QCOMPARE(hub.payloads(RC_ReadModal), QList<QByteArray>{"12||;t12||;2||;6||,1||,3||," + other.at(0).toUtf8()});
    delete dialog;
}

// The client picked with the mouse in the record picker; back in the record dialog Return saves
// the record, as the dialog's default button, and the picker does not open again.
void TestFormModal::returnSavesAfterARecordIsPicked()
{
    QPointer<formModal> dialog = makeDialog(12);
    connectEngine(dialog);
    QSignalSpy updated(dialog.data(), SIGNAL(UpdateCaller(bool, int, int, int)));
    dialog->initForm(-1, false, true, true);
    dialog->LoadData();
    dialog->show();
    QApplication::setActiveWindow(dialog);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    typeInto(dialog, "edit_0", "R-1");
    auto button = child<ctrlObjSet>(dialog, "ctrlObjSet_1")->findChild<QPushButton *>("obj_Btn");
    int pickers = 0;
    {
        DialogAnswerer answerer;
        answerer.answerWith([&pickers](QWidget *window) {
            auto picker = qobject_cast<formSelect *>(window);
            QVERIFY2(picker, qPrintable(window->objectName()));
            ++pickers;
            QTableWidget *table = picker->list()->table();
            const QList<QTableWidgetItem *> found = table->findItems("Anna", Qt::MatchExactly);
            QVERIFY(!found.isEmpty());
            const QPoint centre = table->visualItemRect(found.first()).center();
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centre);
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, centre);
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(pickers, 1);
    }
    QCOMPARE(child<ctrlObjSet>(dialog, "ctrlObjSet_1")->text(), QString("Anna"));
    // Back in the record dialog the focus is where the user left it, on the client's button,
    // and Return there saves the record: the picker does not open again.
    QApplication::setActiveWindow(dialog);
    QTRY_VERIFY(dialog && dialog->isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), button);
    QTest::keyClick(button, Qt::Key_Return);
    QCOMPARE(pickers, 1);
    QCOMPARE(updated.size(), 1);
    QVERIFY(updated.first().at(0).toBool());
    delete dialog;
}

// New, edited and copied orders on the real engine; the sqlite3 shell reads what was stored.
void TestFormModal::endToEndOnTheRequestEngine()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    int created = -1;
    {
        QPointer<formModal> dialog = makeDialog(12);
        connectEngine(dialog);
        QSignalSpy updated(dialog.data(), SIGNAL(UpdateCaller(bool, int, int, int)));
        dialog->initForm(-1, false, true, true);
        dialog->LoadData();
        QVERIFY(QMetaObject::invokeMethod(dialog, "linkObjSelect", Q_ARG(int, 1), Q_ARG(int, 42),
                                          Q_ARG(QString, "Anna")));
        QVERIFY(QMetaObject::invokeMethod(dialog, "linkObjSelect", Q_ARG(int, 5), Q_ARG(int, 8),
                                          Q_ARG(QString, "Van")));
        QCOMPARE(child<QDoubleSpinBox>(dialog, "dspin_2")->value(), 4.0);
        child<QDateEdit>(dialog, "date_3")->setDate(QDate(2026, 12, 13));
        child<QDoubleSpinBox>(dialog, "dspin_4")->setValue(12.5);

        // A code another order has: the editor turns red and nothing is written.
        typeInto(dialog, "edit_0", "A-17");
        child<QPushButton>(dialog, "ctrl_Save")->click();
        QVERIFY(dialog);
        QCOMPARE(child<QLineEdit>(dialog, "edit_0")->styleSheet(),
                 QString("QWidget { background: rgb(255, 170, 170);}"));
        QVERIFY(updated.isEmpty());
        QVERIFY(child<QPushButton>(dialog, "ctrl_Save")->isEnabled());

        typeInto(dialog, "edit_0", "say \"hi\"");
        child<QPushButton>(dialog, "ctrl_Save")->click();
        QCOMPARE(updated.size(), 1);
        created = updated.first().at(2).toInt();
        QCOMPARE(updated.first(), (QVariantList{true, 12, created, -1}));
    }
    {
        // The copy takes the values and a new number for the same client.
        QPointer<formModal> dialog = makeDialog(12);
        connectEngine(dialog);
        QSignalSpy updated(dialog.data(), SIGNAL(UpdateCaller(bool, int, int, int)));
        dialog->initForm(created, true, true, true);
        dialog->LoadData();
        QCOMPARE(child<QLineEdit>(dialog, "edit_0")->text(), QString("say \"hi\""));
        QCOMPARE(child<QDoubleSpinBox>(dialog, "dspin_2")->value(), 5.0);
        typeInto(dialog, "edit_0", "C-1");
        child<QPushButton>(dialog, "ctrl_Save")->click();
        QCOMPARE(updated.size(), 1);
    }
    {
        QPointer<formModal> dialog = makeDialog(12);
        connectEngine(dialog);
        QSignalSpy updated(dialog.data(), SIGNAL(UpdateCaller(bool, int, int, int)));
        dialog->initForm(created, false, true, true);
        dialog->LoadData();
        QCOMPARE(child<ctrlObjSet>(dialog, "ctrlObjSet_5")->text(), QString("Van"));
        child<QDoubleSpinBox>(dialog, "dspin_4")->setValue(99.25);
        child<QPushButton>(dialog, "ctrl_Save")->click();
        QCOMPARE(updated.size(), 1);
        QCOMPARE(updated.first(), (QVariantList{false, 12, created, -1}));
    }
    m_project.close();
    const QDate day(2026, 12, 13);
    QCOMPARE(shell(QStringLiteral("SELECT f5, f3, f6, f9, f9_d, f9_m, f14, f7 FROM t12 WHERE f0 = %1;").arg(created)),
             QStringLiteral("say \"hi\"|42|4.0|%1|13|12|99.25|8").arg(day.toJulianDay()));
    QCOMPARE(shell("SELECT f5, f6, f14 FROM t12 WHERE f3 = 42 AND f6 = 5;"), QString("C-1|5.0|12.5"));
    QCOMPARE(shell("SELECT f3 FROM t20 WHERE f0 = 8;"), QString::number(created));
    QVERIFY(m_project.reopen());
    m_window = m_project.window;
}

void TestFormModal::emptyCalendarDates_data()
{
    QTest::addColumn<QString>("stored"); // Born of Anna (42) before the edit
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("saved"); // "0" for no date, as a record saved with an empty text date holds it
    QTest::newRow("an empty date shows none and stays empty") << "0" << "" << "" << "0";
    QTest::newRow("a date erased is saved empty") << "2451545" << "erase" << "" << "0";
    QTest::newRow("a day picked on an empty date") << "0" << "pick today" << "today" << "today";
    QTest::newRow("a stored date stays") << "2451545" << "" << "stored" << "2451545";
}

// A Date field shown as a calendar holds no date as long as the record has none: an edit that
// changes another field leaves it empty, and so does a date the user erases; a day picked in the
// calendar (also the one it opens at) is saved.
void TestFormModal::emptyCalendarDates()
{
    QFETCH(QString, stored);
    QFETCH(QString, action);
    QFETCH(QString, shown);
    QFETCH(QString, saved);
    const QString today = QString::number(QDate::currentDate().toJulianDay());
    QVERIFY(QSqlQuery(*m_window->getDB(false)).exec("UPDATE t3 SET f5 = 'Anna', f6 = " + stored + " WHERE f0 = 42"));
    QPointer<formModal> dialog = makeDialog(3);
    connectEngine(dialog);
    dialog->initForm(42, false, true, true);
    dialog->LoadData();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    auto editor = child<ctrlDateEdit>(dialog, "date_1");
    QVERIFY(editor);
    if (action == "erase") {
        auto line = editor->findChild<QLineEdit *>();
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() / 2, line->height() / 2));
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClick(editor, Qt::Key_Tab);
    } else if (action == "pick today") {
        emit editor->calendarWidget()->clicked(QDate::currentDate());
    }
    QCOMPARE(editor->text(), shown == "today"    ? formModal::dateText(today.toLongLong())
                             : shown == "stored" ? formModal::dateText(stored.toLongLong())
                                                 : shown);
    typeInto(dialog, "edit_0", "Anna B");
    QSignalSpy updated(dialog.data(), SIGNAL(UpdateCaller(bool, int, int, int)));
    child<QPushButton>(dialog, "ctrl_Save")->click();
    QCOMPARE(updated.size(), 1);
    QSqlQuery query(*m_window->getDB(false));
    QVERIFY(query.exec("SELECT f6, f6_d FROM t3 WHERE f0 = 42") && query.next());
    const QString expected = saved == "today" ? today : saved;
    QCOMPARE(query.value(0).toString(), expected);
    QCOMPARE(query.value(1).toInt() != 0, expected != "0");
}

// Save held back by a value a unique field takes once (a copy keeps its original's) says why.
void TestFormModal::duplicateValueSaysWhy()
{
    QVERIFY(QSqlQuery(*m_window->getDB(false)).exec("UPDATE t3 SET f5 = 'Anna' WHERE f0 = 42"));
    QPointer<formModal> dialog = makeDialog(3);
    connectEngine(dialog);
    QSignalSpy updated(dialog.data(), SIGNAL(UpdateCaller(bool, int, int, int)));
    dialog->initForm(42, true, true, true);
    dialog->LoadData();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    child<QPushButton>(dialog, "ctrl_Save")->click();
    QCOMPARE(answerer.seenTexts(),
             QStringList{"The field Name takes each value once: another record already holds \"Anna\"."});
    QVERIFY(updated.isEmpty());
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(child<QLineEdit>(dialog, "edit_0")->styleSheet(), QString("QWidget { background: rgb(255, 170, 170);}"));
    QCOMPARE(dialog->focusWidget(), child<QLineEdit>(dialog, "edit_0"));
    typeInto(dialog, "edit_0", "Anna 2");
    child<QPushButton>(dialog, "ctrl_Save")->click();
    QCOMPARE(updated.size(), 1);
    QCOMPARE(answerer.unexpected(), 0);
}

VEXA_TEST_MAIN(TestFormModal)
#include "tst_formModal.moc"
