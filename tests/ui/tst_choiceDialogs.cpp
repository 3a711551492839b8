/*
 * Drives two modal choosers, one for a record and one for an object or form, and checks what they
 * ask for, show and report. Most picker tests attach a FakeHub, which holds prepared answers and
 * records requests; one test connects the picker to the window's own request handling instead.
 * Choices are made while exec() runs, by an action given to DialogAnswerer beforehand, and a
 * QSignalSpy counts the Select signals. The project is shared, so fields are changed before a
 * dialog is built and cleanup() calls restore() afterwards.
 */
#include "DialogAnswerer.h"
#include "ExampleProject.h"
#include "FakeHub.h"
#include "testMain.h"

#include "OM/field/omObjField.h"
#include "OM/field/omStringField.h"
#include "OM/omObject.h"
#include "aFilter/areaFilter.h"
#include "aList/areaList.h"
#include "control/ctrlFilterStringTags.h"
#include "control/ctrlObjSet.h"
#include "form/formSelect.h"
#include "form/selectObjForm.h"
#include "mainWindow/MainWindow.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>

using namespace Enums;

// The record picker and the object-or-form chooser of the request protocol's example project:
// the picker's requests byte for byte with a stand-in hub, the answers it takes, and how both
// dialogs report a choice.
class TestChoiceDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void pickerRequests_data();
    void pickerRequests();
    void pickerTakesItsAnswersOnly();
    void pickerSelects_data();
    void pickerSelects();
    void emptyListSelectsNothing();
    void pickerOnTheRequestEngine();
    void chooserListsTheStructure();
    void chooserSelects_data();
    void chooserSelects();

private:
    formSelect *makePicker(int objectId, int recordId, FakeHub *hub);
    // Clients listed by Name, Born and City alone.
    void narrowClients();

    ExampleProject m_project;
    // Null until initTestCase() succeeds. It is taken from m_project and not deleted here.
    MainWindow *m_window = nullptr;
};

// Lets addColumn() and QFETCH carry this list type. It has to stand before the first use of the
// type with them.
Q_DECLARE_METATYPE(QList<QByteArray>)

void TestChoiceDialogs::initTestCase()
{
    QString problem;
    QVERIFY2(m_project.open(&problem), qPrintable(problem));
    m_window = m_project.window;
}

// Runs after each data row too. Without it a filter set for one row, such as City with its initial
// value, would still be there for the next picker.
void TestChoiceDialogs::cleanup()
{
    m_project.restore();
}

// The picker is created on the heap and the caller has to see to its end. The 77 comes back as the
// first argument of Select, which is how a receiver can tell which control asked. Pass a null hub
// to connect the picker in another way.
formSelect *TestChoiceDialogs::makePicker(int objectId, int recordId, FakeHub *hub)
{
    auto picker = new formSelect(m_window, 77, m_window->getObject(objectId), recordId, filterParams());
    if (hub)
        hub->attach(picker);
    return picker;
}

void TestChoiceDialogs::narrowClients()
{
    for (omField *field : m_window->getObject(3)->fields) {
        // Leaves three columns, which match the three cells after the id in the Clients answers of
        // these tests. It changes the shared project's fields, so it has to run before the picker
        // is built.
        if (field->id != 5 && field->id != 6 && field->id != 7)
            field->display = DM_Hidden;
    }
}

void TestChoiceDialogs::pickerRequests_data()
{
    QTest::addColumn<int>("objectId");
    QTest::addColumn<int>("recordId");
    QTest::addColumn<bool>("preset");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QList<QByteArray>>("expected");
    // A link column also names the object and field its text comes from: 4||.8||,3||.5 is field 8
    // of Cities, shown through field 5 of Clients.
    QTest::newRow("cities") << 4 << -1 << false << QList<int>{RC_ReadSelect}
                            << QList<QByteArray>{"4||;L||;t4||;4||.0||:4||.2||:4||.8||,3||.5||;||;1000||,0||;0:2:ASC"};
    // Only the filter part differs from the row above: it now carries an entry with the record 11
    // to be selected.
    QTest::newRow("cities on a record")
        << 4 << 11 << false << QList<int>{RC_ReadSelect}
        << QList<QByteArray>{"4||;L||;t4||;4||.0||:4||.2||:4||.8||,3||.5||;100||,11||.-1||;1000||,0||;0:2:ASC"};
    // The table and its columns are those of the link between objects 3 and 5, not a table of
    // object 7, and the sort part stays empty.
    QTest::newRow("equal-link object lists its link table")
        << 7 << -1 << false << QList<int>{RC_ReadSelect}
        << QList<QByteArray>{"7||;L||;t3_5||;7||.0||:3_5||.1||,3||.5||:3_5||.2||,5||.4||:3_5||.3||;||;1000||,0||;"};
    // The filter is preset with the text Minsk, but the list request needs a record id. So the id
    // is asked for first, and the answer 9 then appears in the list request as 10||,7||.9.
    QTest::newRow("filter values first, then the list")
        << 3 << 42 << true << QList<int>{RC_FilterData, RC_ReadSelect}
        << QList<QByteArray>{"7;4;2;Minsk",
                             "3||;L||;t3||;3||.0||:3||.5||:3||.6||:3||.7||,4||.2||;10||,7||.9||:100||,42||.-1||;1000||,0||;0:5:ASC"};
}

void TestChoiceDialogs::pickerRequests()
{
    QFETCH(int, objectId);
    QFETCH(int, recordId);
    QFETCH(bool, preset);
    QFETCH(QList<int>, codes);
    QFETCH(QList<QByteArray>, expected);
    narrowClients();
    if (preset) {
        auto city = static_cast<omObjField *>(m_window->getObject(3)->fieldById(7));
        city->filterInitial = "Minsk";
        // Both settings have to be made before makePicker(), as the picker gets the object only
        // when it is built.
        city->inFilter = true;
    }
    // The same requests in the same order must come out whether the hub works in its Sync or its
    // Deferred mode, so the order may not depend on an answer arriving inside the call.
    for (const int mode : {int(FakeHub::Sync), int(FakeHub::Deferred)}) {
        FakeHub hub{FakeHub::Mode(mode)};
        // Field 7 resolves to record 9. Only the preset row sends the request this answers.
        hub.answer(RC_FilterData, "7||:9");
        QPointer<formSelect> picker = makePicker(objectId, recordId, &hub);
        picker->LoadData(recordId);
        // Requests are compared after the flush, because the list request of the preset row
        // follows from the answer to the first one.
        hub.flush();
        QCOMPARE(hub.codes(), codes);
        QList<QByteArray> sent;
        for (const FakeHub::Request &request : hub.requests)
            sent << request.payload;
        QCOMPARE(sent, expected);
        delete picker;
    }
}

void TestChoiceDialogs::pickerTakesItsAnswersOnly()
{
    auto tags = static_cast<omStringField *>(m_window->getObject(3)->fieldById(8));
    tags->inFilter = true;
    narrowClients();
    FakeHub hub;
    // This picker is never run with exec(), so the test can own it. Answers are handed to it
    // directly and the hub serves only to show that no request goes out.
    std::unique_ptr<formSelect> picker(makePicker(3, -1, &hub));
    auto select = picker->findChild<QPushButton *>("ctrl_Select");
    // A record window's batch with a detail: the list is taken, the detail is no picker's.
    picker->HandleAnswer(RC_ReadSelect, "L||;3||;2||;1||;42||,Anna||,2451545||,Minsk||:57||,Ivan||,0||,|||D||;Anna");
    QCOMPARE(picker->list()->table()->rowCount(), 2);
    // No record was asked for (-1), so the first of the list is selected.
    QCOMPARE(picker->list()->selectedId(), 42);
    QVERIFY(select->isEnabled());
    picker->HandleAnswer(RC_FilterTags, "8||;vip||:new");
    // This answer holds no records and would empty the list if it were taken. The same text under
    // RC_ReadSelect, further down, does exactly that.
    picker->HandleAnswer(RC_ReadList, "L||;3||;0||;1||;");
    picker->HandleAnswer(RC_TemplatesList, "3||;");
    QCOMPARE(picker->list()->table()->rowCount(), 2);
    // Nothing an answer brings makes the picker ask for a detail or templates.
    QVERIFY(hub.requests.isEmpty());
    picker->HandleAnswer(RC_ReadSelect, "L||;3||;0||;1||;");
    QVERIFY(picker->list()->isEmpty());
    QVERIFY(!select->isEnabled());
}

void TestChoiceDialogs::pickerSelects_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("Select") << "select" << true;
    QTest::newRow("double click") << "double click" << true;
    QTest::newRow("Enter twice in the filter") << "enter" << true;
    QTest::newRow("Cancel") << "cancel" << false;
    QTest::newRow("Escape") << "escape" << false;
    QTest::newRow("closed") << "close" << false;
}

void TestChoiceDialogs::pickerSelects()
{
    QFETCH(QString, how);
    QFETCH(bool, chosen);
    m_window->getObject(3)->fieldById(5)->inFilter = true;
    narrowClients();
    FakeHub hub;
    // A guarded pointer and not a unique_ptr, because the dialog deletes itself after closing and
    // a second owner would delete it again.
    QPointer<formSelect> picker = makePicker(3, 57, &hub);
    QCOMPARE(picker->objectName(), QString("formSelect_3"));
    QCOMPARE(picker->windowTitle(), QString("Clients"));
    QSignalSpy choices(picker.data(), &formSelect::Select);
    hub.answer(RC_ReadSelect, "L||;3||;2||;1||;42||,Anna||,2451545||,Minsk||:57||,Ivan||,0||,");
    picker->LoadData(57);
    // Record 57 is the second row, so this shows that the requested record is selected and not
    // simply the first.
    QCOMPARE(picker->list()->selectedId(), 57);
    DialogAnswerer answerer;
    // Has to be set before exec(), which does not return until the dialog is closed. The lambda
    // may capture locals by reference because it runs inside that call.
    answerer.answerWith([&](QWidget *dialog) {
        if (how == "select") {
            dialog->findChild<QPushButton *>("ctrl_Select")->click();
        } else if (how == "double click") {
            QTableWidget *table = picker->list()->table();
            // The signal is sent directly for row 1, so no mouse position is needed.
            emit table->itemDoubleClicked(table->item(1, 0));
        } else if (how == "enter") {
            // The first Enter applies the unchanged filter; the second, with nothing changed, chooses.
            auto name = qobject_cast<QLineEdit *>(picker->filter()->control(5));
            // The same two records are prepared again before the first Enter, so Ivan is still
            // there to be chosen by the second.
            hub.answer(RC_ReadSelect, "L||;3||;2||;1||;42||,Anna||,2451545||,Minsk||:57||,Ivan||,0||,");
            QTest::keyClick(name, Qt::Key_Return);
            QTest::keyClick(name, Qt::Key_Return);
        } else if (how == "cancel") {
            dialog->findChild<QPushButton *>("ctrl_Cancel")->click();
        } else if (how == "escape") {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            dialog->close();
        }
    });
    picker->exec();
    // Shows that the action really ran, so that a count of no choices below means the dialog was
    // refused and not that nothing happened.
    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(choices.count(), chosen ? 1 : 0);
    if (chosen)
        QCOMPARE(choices.first(), (QList<QVariant>{77, 57, QString("Ivan")}));
    // The dialog goes once it is closed.
    QTRY_VERIFY(picker.isNull());
}

void TestChoiceDialogs::emptyListSelectsNothing()
{
    m_window->getObject(3)->fieldById(5)->inFilter = true;
    FakeHub hub;
    std::unique_ptr<formSelect> picker(makePicker(3, -1, &hub));
    QSignalSpy choices(picker.get(), &formSelect::Select);
    hub.answer(RC_ReadSelect, "L||;3||;0||;1||;");
    picker->LoadData(-1);
    QVERIFY(!picker->findChild<QPushButton *>("ctrl_Select")->isEnabled());
    // The disabled button does not guard the other ways to choose. The direct call, a double click
    // without a record and the double Enter of the filter each have to check for an empty
    // selection themselves.
    picker->selectCurrent();
    picker->listRecordDoubleClicked(-1);
    emit picker->filter()->DblEnter();
    QCOMPARE(choices.count(), 0);
}

void TestChoiceDialogs::pickerOnTheRequestEngine()
{
    // The page that holds the record to select comes, with the record selected.
    m_window->pageSize = 1;
    narrowClients();
    QPointer<formSelect> picker = makePicker(3, 57, nullptr);
    // Takes the place of the hub and has to come before LoadData(), which sends the requests.
    m_window->connectRequests(picker.data());
    m_window->registerDialog(picker);
    picker->LoadData(57);
    QCOMPARE(picker->list()->currentPage(), 3);
    QCOMPARE(picker->list()->selectedId(), 57);
    QCOMPARE(picker->list()->table()->item(0, 0)->text(), QString("Ivan"));
    delete picker;
}

void TestChoiceDialogs::chooserListsTheStructure()
{
    std::unique_ptr<selectObjForm> chooser(new selectObjForm(m_window, 5));
    QCOMPARE(chooser->objectName(), QString("selectObjForm_5"));
    QTableWidget *table = chooser->table();
    QStringList rows;
    QList<int> ids;
    for (int row = 0; row < table->rowCount(); ++row) {
        rows << table->item(row, 0)->text();
        // The id is kept in the item's user data. Objects come first and the forms 30 to 32 after
        // them in the same table.
        ids << table->item(row, 0)->data(Qt::UserRole).toInt();
    }
    // "Client projects" (7) links Clients and Projects equally: it is no choice.
    QCOMPARE(ids, (QList<int>{2, 3, 4, 5, 8, 9, 12, 20, 21, 22, 30, 31, 32}));
    QCOMPARE(rows, (QStringList{"Accounts", "Clients", "Cities", "Projects", "Incomes", "Expenses", "Orders",
                                "Deliveries", "Archive", "Notes", "Account balance", "Client orders", "Large orders"}));
    // A null QIcon has the cache key 0, so this checks that an icon was set.
    QVERIFY(table->item(0, 0)->icon().cacheKey() != 0);
    // No row is selected at first, so there is nothing to save until selectRow() below.
    QVERIFY(!chooser->findChild<QPushButton *>("ctrl_Save")->isEnabled());
    table->selectRow(2);
    QVERIFY(chooser->findChild<QPushButton *>("ctrl_Save")->isEnabled());
}

void TestChoiceDialogs::chooserSelects_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("Save") << "save" << true;
    QTest::newRow("double click") << "double click" << true;
    QTest::newRow("Cancel") << "cancel" << false;
    QTest::newRow("Escape") << "escape" << false;
}

void TestChoiceDialogs::chooserSelects()
{
    QFETCH(QString, how);
    QFETCH(bool, chosen);
    QPointer<selectObjForm> chooser = new selectObjForm(m_window, 5);
    QSignalSpy choices(chooser.data(), &selectObjForm::Select);
    DialogAnswerer answerer;
    answerer.answerWith([&](QWidget *dialog) {
        QTableWidget *table = chooser->table();
        // Row 2 is Cities, object 4. It is selected for Cancel and Escape as well, so these show
        // that a selection alone reports nothing.
        table->selectRow(2);
        if (how == "save")
            dialog->findChild<QPushButton *>("ctrl_Save")->click();
        else if (how == "double click")
            emit table->itemDoubleClicked(table->item(2, 0));
        else if (how == "cancel")
            dialog->findChild<QPushButton *>("ctrl_Cancel")->click();
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
    });
    chooser->exec();
    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(choices.count(), chosen ? 1 : 0);
    // The 5 is the number given to the constructor, 4 is the chosen object's id, and the text is
    // its name in the list.
    if (chosen)
        QCOMPARE(choices.first(), (QList<QVariant>{5, 4, QString("Cities")}));
    // The deletion happens a little after exec() returns, so the check waits with the event loop
    // running.
    QTRY_VERIFY(chooser.isNull());
}

// As the class is declared in this source file, moc's code for it has to be included below it.
VEXA_TEST_MAIN(TestChoiceDialogs)
#include "tst_choiceDialogs.moc"
