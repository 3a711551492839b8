#include "DialogAnswerer.h"
#include "ProjectFixture.h"
#include "TestWindows.h"
#include "testMain.h"

#include "OM/form/omForm.h"
#include "mainWindow/MainWindow.h"
#include "sdi/sdiPromo.h"
#include "structure/StructureOwner.h"

#include <QLayout>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

using namespace Enums;

namespace {

// The structure designer as far as the main window sees it.
class DesignerStandIn : public QObject, public RecordValuesTaker
{
    Q_OBJECT
public:
    // One entry per answer, the index, a colon and the fields joined by commas: index 1 with the
    // single field "1||,Box" becomes "1:1||,Box". A comma inside a field looks the same as a
    // separator.
    QStringList results;
    void objInitialRecord_ModalResult(int idx, QStringList fields) override
    {
        results << QString::number(idx) + ":" + fields.join(",");
    }
signals:
    // Connected to MainWindow::openModalConstructor in the designer's test; the answer comes back
    // through objInitialRecord_ModalResult with the same idx.
    void OpenModal(int objId, QHash<int, QString> values, int idx);
};

} // namespace

// The tool bar of a loaded project and the windows and dialogs of the work area, with small
// stand-ins for the record windows, form views and record dialogs.
class TestWorkArea : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void toolBarHasOneButtonPerObjectAndForm();
    void toolButtonShowsTheRecordWindowOnce();
    void checkedButtonClickedAgainShowsNothingNew();
    void formsGetTheirViews();
    void groupMenuListsItsFormsAndObjects();
    void windowAsksForAnotherWindowAtARecord();
    void idsOfNothingShowNothing();
    void savedStructureRebuildsEveryWindow();
    void recordDialogForARecordWindow_data();
    void recordDialogForARecordWindow();
    void recordDialogForALinkView();
    void autoSavingDialogIsNeitherRegisteredNorRun();
    void childRecordDialog();
    void initialChildRecords();
    void initialChildRecordsOnlyForViews();
    void initialRecordDialogOfTheDesigner();
    void lossOfTheServerEmptiesTheWindows();

private:
    // Null when no tool bar widget has the name, or when the one that has it is no QToolButton.
    QToolButton *toolButton(const QString &name) const;
    TestWindow *made(const QString &name) const;
    // Shows the window of an id as the tool bar does and returns it.
    TestWindow *show(int id);

    QTemporaryDir m_base;
    ProjectFixture *m_fixture = nullptr;
    MainWindow *m_window = nullptr;
    // Guarded pointers: an entry turns null when its window is deleted but stays in the list, so
    // the size counts the windows made during the test, not those still alive.
    QList<QPointer<TestWindow>> m_made;
    QList<QPointer<TestDialog>> m_dialogs;
    // The type of each form view in the order they were made, noted by the maker that was called.
    QList<int> m_viewTypes;
};

void TestWorkArea::initTestCase()
{
    QVERIFY(m_base.isValid());
    // Set before the ini path is asked for and before init() makes the first MainWindow, so both
    // find the temporary folder in the environment.
    qputenv("VEXA_BASE_DIR", m_base.path().toUtf8());
    Settings::writeIniValue(MainWindow::appIniPath(), QStringLiteral("Lg"), QStringLiteral("en"));
}

void TestWorkArea::init()
{
    m_fixture = new ProjectFixture;
    QVERIFY(m_fixture->createProject(ProjectFixture::workedExample()));
    m_fixture->closeBase();
    m_window = new MainWindow;
    m_window->projectsRoot = m_fixture->projectsRoot();
    // Tests compare sizes and take entries by position, so nothing may remain from the test
    // before.
    m_made.clear();
    m_dialogs.clear();
    m_viewTypes.clear();
    // The window is handed over without a parent, and cleanup() does not delete it; the test keeps
    // just a guarded pointer.
    m_window->makers.recordWindow = [this](MainWindow *, omObject *) {
        auto window = new TestWindow;
        m_made.append(window);
        return window;
    };
    // The type is captured by value, so each of the three makers notes its own number; the loop
    // variable is gone by the time a maker runs.
    for (int type : {1, 2, 3}) {
        m_window->makers.formViews.insert(type, [this, type](MainWindow *, omForm *) {
            auto window = new TestWindow;
            m_made.append(window);
            m_viewTypes.append(type);
            return window;
        });
    }
    m_window->makers.recordDialog = [this](MainWindow *parent, int formId, int objId, const QList<int> &tabs,
                                           int activeTab, bool autoSave, bool returnValuesOnly) {
        auto dialog = new TestDialog(formId, objId, tabs, activeTab, autoSave, returnValuesOnly, parent);
        m_dialogs.append(dialog);
        return dialog;
    };
    m_window->LoadProject(m_fixture->projectName());
    // Type 1 shows that the project is loaded before the test begins; without a project the type
    // is -1, as the last test checks.
    QCOMPARE(m_window->projectType(), 1);
    m_window->show();
}

void TestWorkArea::cleanup()
{
    // The window goes first because it still works on the project that the fixture made.
    delete m_window;
    delete m_fixture;
}

QToolButton *TestWorkArea::toolButton(const QString &name) const
{
    for (QWidget *widget : m_window->toolBarWidgets()) {
        if (widget->objectName() == name)
            return qobject_cast<QToolButton *>(widget);
    }
    return nullptr;
}

// Skips entries whose window has been deleted and returns the first living match in the order of
// making, or null.
TestWindow *TestWorkArea::made(const QString &name) const
{
    for (const auto &window : m_made) {
        if (window && window->objectName() == name)
            return window;
    }
    return nullptr;
}

// Works just for ids with a button of their own. Form 4 sits in the group's menu, so this returns
// null for it and the tests call showForm(4, ...) instead.
TestWindow *TestWorkArea::show(int id)
{
    QToolButton *button = toolButton(QStringLiteral("tool_%1").arg(id));
    if (!button)
        return nullptr;
    button->click();
    return qobject_cast<TestWindow *>(m_window->windowFor(id));
}

void TestWorkArea::toolBarHasOneButtonPerObjectAndForm()
{
    QLayout *toolbar = m_window->centralWidget()->findChild<QLayout *>("layoutToolbar");
    QStringList names;
    QStringList texts;
    for (int i = 0; i < toolbar->count(); ++i) {
        // A spacer item has no widget and is passed over; the one at the end is checked separately
        // below.
        if (QWidget *widget = toolbar->itemAt(i)->widget()) {
            names << widget->objectName();
            texts << qobject_cast<QToolButton *>(widget)->text();
        }
    }
    // "tool_" without an id is the group's button. Id 4 is absent because that form is listed in
    // the group's menu.
    QCOMPARE(names, (QStringList{"tool_", "tool_1", "tool_2", "tool_3", "tool_5", "tool_6"}));
    QCOMPARE(texts, (QStringList{"Sales", "Clients", "Orders", "Items", "Sales by client", "Client balance"}));
    QVERIFY(toolbar->itemAt(toolbar->count() - 1)->spacerItem());
    QVERIFY(!toolButton("tool_")->isCheckable());
    QVERIFY(toolButton("tool_1")->isCheckable());
    QCOMPARE(toolButton("tool_1")->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QCOMPARE(toolButton("tool_")->contextMenuPolicy(), Qt::CustomContextMenu);
    // QIcon has no comparison of its own, so both icons are rendered at 16 pixels and compared as
    // images.
    const QImage listIcon = QIcon(":/om/img/om/obj_list.png").pixmap(16).toImage();
    const QImage formIcon = QIcon(":/om/img/om/form.png").pixmap(16).toImage();
    QCOMPARE(toolButton("tool_1")->icon().pixmap(16).toImage(), listIcon);
    QCOMPARE(toolButton("tool_5")->icon().pixmap(16).toImage(), formIcon);
    QVERIFY(m_window->constructorMenu()->isEnabled());
    QCOMPARE(m_window->windowTitle(), m_fixture->projectName());
}

void TestWorkArea::toolButtonShowsTheRecordWindowOnce()
{
    TestWindow *clients = show(1);
    QVERIFY(clients);
    QCOMPARE(clients->objectName(), QStringLiteral("formSdi_1"));
    QVERIFY(clients->isVisible());
    QVERIFY(!m_window->promoPage()->isVisible());
    QCOMPARE(clients->calls, QStringList{"LoadData(-1,false)"});
    QVERIFY(toolButton("tool_1")->isChecked());

    // Read when the window is shown again: the first showing loads with -1, the second with 7, so
    // the selection survives the visit to window 2.
    clients->selectedRecord = 7;
    QVERIFY(show(2));
    QVERIFY(!clients->isVisible());
    QVERIFY(!toolButton("tool_1")->isChecked());
    QCOMPARE(show(1), clients);
    // Two windows for three showings: the first one was hidden and used again, not made anew.
    QCOMPARE(m_made.size(), 2);
    QCOMPARE(clients->calls, (QStringList{"LoadData(-1,false)", "LoadData(7,false)"}));
    QVERIFY(clients->isVisible());
}

void TestWorkArea::checkedButtonClickedAgainShowsNothingNew()
{
    TestWindow *clients = show(1);
    // A click on a checked, checkable button would normally uncheck it, so the test looks at the
    // button's state as well as at the number of loads.
    toolButton("tool_1")->click();
    QVERIFY(toolButton("tool_1")->isChecked());
    QCOMPARE(clients->calls.size(), 1);
}

void TestWorkArea::formsGetTheirViews()
{
    TestWindow *result = show(5);
    QVERIFY(result);
    QCOMPARE(result->objectName(), QStringLiteral("viewForm_5"));
    TestWindow *balance = show(6);
    QCOMPARE(balance->objectName(), QStringLiteral("viewForm_6"));
    // Form 5 is shown first and gets view type 2, then form 6 gets type 3.
    QCOMPARE(m_viewTypes, (QList<int>{2, 3}));
    QCOMPARE(balance->calls, QStringList{"LoadData(-1,false)"});
}

void TestWorkArea::groupMenuListsItsFormsAndObjects()
{
    QStringList entries;
    // Has to be queued before the click: the menu holds the click until it closes, and the timer
    // fires while it is open. The entries are therefore complete when click() returns.
    QTimer::singleShot(0, this, [this, &entries] {
        QMenu *menu = m_window->groupMenu();
        for (QAction *action : menu->actions())
            entries << action->objectName() + "=" + action->text();
        menu->actions().first()->trigger();
        // Triggering an action from code leaves the menu open; closing it lets the click below
        // return.
        menu->close();
    });
    toolButton("tool_")->click();
    QCOMPARE(entries, QStringList{"tool_4=Order book"});
    TestWindow *book = made("viewForm_4");
    QVERIFY(book);
    QCOMPARE(m_viewTypes, QList<int>{1});
    QVERIFY(book->isVisible());
    QVERIFY(m_window->groupMenu()->actions().first()->isChecked());
}

void TestWorkArea::windowAsksForAnotherWindowAtARecord()
{
    TestWindow *clients = show(1);
    emit clients->OpenSdi(2, 42);
    TestWindow *orders = made("formSdi_2");
    QVERIFY(orders);
    // The second argument is true when another window asks for the record, but false when the tool
    // bar shows the window.
    QCOMPARE(orders->calls, QStringList{"LoadData(42,true)"});
    QVERIFY(toolButton("tool_2")->isChecked());
    QVERIFY(!toolButton("tool_1")->isChecked());
    // Id 99 belongs to nothing, so the window that asked stays visible and no third one is made.
    emit orders->OpenSdi(99, 1);
    QVERIFY(orders->isVisible());
    QCOMPARE(m_made.size(), 2);
}

void TestWorkArea::idsOfNothingShowNothing()
{
    m_window->showForm(99, -1, false);
    m_window->openSdi(99, 3);
    QVERIFY(m_made.isEmpty());
}

void TestWorkArea::savedStructureRebuildsEveryWindow()
{
    // Saving deletes the window, so a plain pointer would dangle; the guarded one is already null
    // when saveStructure() returns.
    QPointer<TestWindow> clients = show(1);
    QVERIFY(m_window->structure()->saveStructure());
    QVERIFY(!clients);
    QVERIFY(toolButton("tool_1"));
    TestWindow *again = show(1);
    QVERIFY(again);
    QCOMPARE(again->calls, QStringList{"LoadData(-1,false)"});
}

// The expected calls hold initForm's record, its copy flag and two more flags. The first of those
// two is true in the rows for object 1, the asking window's own, and false for object 2.
void TestWorkArea::recordDialogForARecordWindow_data()
{
    QTest::addColumn<int>("objId");
    QTest::addColumn<int>("recId");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("new record of its own object") << 1 << -1 << false
                                                  << QStringList{"initForm(-1,false,true,true)", "LoadData"};
    QTest::newRow("edit of another object's record") << 2 << 5 << false
                                                     << QStringList{"initForm(5,false,false,true)", "LoadData"};
    QTest::newRow("copy") << 1 << 5 << true << QStringList{"initForm(5,true,true,true)", "LoadData"};
}

void TestWorkArea::recordDialogForARecordWindow()
{
    QFETCH(int, objId);
    QFETCH(int, recId);
    QFETCH(bool, copy);
    QFETCH(QStringList, calls);
    TestWindow *clients = show(1);
    DialogAnswerer answerer;
    int openWhileRunning = -1;
    // Set before the signal, because the emit returns after the dialog has finished. The counter
    // starts at -1, so a callback that never ran cannot pass for an open dialog.
    answerer.answerWith([this, &openWhileRunning](QWidget *dialog) {
        openWhileRunning = m_window->openDialogCount();
        emit static_cast<TestDialog *>(dialog)->UpdateCaller(true, 1, 8);
        static_cast<QDialog *>(dialog)->accept();
    });
    emit clients->OpenModal(-1, objId, recId, QList<int>{1, 2}, 2, copy, -1);
    QCOMPARE(m_dialogs.size(), 1);
    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(openWhileRunning, 1);
    QCOMPARE(m_window->openDialogCount(), 0);
    QCOMPARE(clients->calls.last(), QStringLiteral("AfterAddEdit(true,1,8)"));
    // The dialog is deleted by way of the event loop, so the check retries while events are
    // processed.
    QTRY_VERIFY(!m_dialogs.first());
}

void TestWorkArea::recordDialogForALinkView()
{
    m_window->showForm(4, -1, false);
    TestWindow *view = made("viewForm_4");
    QVERIFY(view);
    DialogAnswerer answerer;
    QStringList dialogCalls;
    answerer.answerWith([&dialogCalls](QWidget *widget) {
        auto dialog = static_cast<TestDialog *>(widget);
        // Copied while the dialog runs, since it may be deleted once it is closed.
        dialogCalls = dialog->calls;
        emit dialog->Cancel(2, 5);
        emit dialog->UpdateCaller(false, 2, 5);
        dialog->reject();
    });
    emit view->OpenModal(4, 2, 5, QList<int>{1}, 1, false, 1, 9, false);
    QCOMPARE(dialogCalls, (QStringList{"setMainRecord(1,9)", "initForm(5,false,true,true)", "LoadData"}));
    QVERIFY(view->calls.contains("cancelModal(2,5)"));
    QVERIFY(view->calls.contains("AfterAddEdit(false,2,5)"));
}

void TestWorkArea::autoSavingDialogIsNeitherRegisteredNorRun()
{
    m_window->showForm(4, -1, false);
    TestWindow *view = made("viewForm_4");
    DialogAnswerer answerer;
    emit view->OpenModal(4, 3, -1, QList<int>{1}, 1, false, 2, 11, true);
    // No answer is prepared, so a dialog that did run would be counted as unexpected.
    QCOMPARE(answerer.answered() + answerer.unexpected(), 0);
    QCOMPARE(m_window->openDialogCount(), 0);
    QCOMPARE(m_dialogs.size(), 1);
    TestDialog *dialog = m_dialogs.first();
    QVERIFY(dialog->autoSave);
    QCOMPARE(dialog->calls, (QStringList{"setMainRecord(2,11)", "initForm(-1,false,false,true)", "LoadData"}));
    // The dialog outlives the signal that asked for it, and its later report still reaches the
    // view.
    emit dialog->UpdateCaller(true, 3, 12);
    QCOMPARE(view->calls.last(), QStringLiteral("AfterAddEdit(true,3,12)"));
}

void TestWorkArea::childRecordDialog()
{
    m_window->showForm(4, -1, false);
    TestWindow *view = made("viewForm_4");
    DialogAnswerer answerer;
    QStringList dialogCalls;
    answerer.answerWith([&dialogCalls](QWidget *widget) {
        auto dialog = static_cast<TestDialog *>(widget);
        dialogCalls = dialog->calls;
        emit dialog->UpdateCaller(true, 3, 2, 14);
        dialog->accept();
    });
    emit view->OpenModalSub(4, 3, -1, QList<int>{1}, 1, false, 2, 11);
    // Here initForm comes before setMainRecord, the reverse of the dialogs opened through
    // OpenModal.
    QCOMPARE(dialogCalls, (QStringList{"initForm(-1,false,true,true)", "setMainRecord(2,11)", "LoadData"}));
    QCOMPARE(view->calls.last(), QStringLiteral("AfterAddEdit(true,3,2,14)"));
}

void TestWorkArea::initialChildRecords()
{
    m_window->showForm(4, -1, false);
    TestWindow *view = made("viewForm_4");
    DialogAnswerer answerer;
    // Items (3) have two initial records, Clients (1) none.
    emit view->OpenModalSubBatch(QList<int>{3, 1, 77}, 2, 11);
    QCOMPARE(answerer.answered() + answerer.unexpected(), 0);
    QCOMPARE(m_dialogs.size(), 2);
    QCOMPARE(m_window->openDialogCount(), 0);
    for (const auto &dialog : m_dialogs) {
        QVERIFY(dialog->autoSave);
        QCOMPARE(dialog->tabs, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
        // The presets are set and applied between initForm and LoadData, and initForm's last flag
        // is false, unlike in the other dialogs.
        QCOMPARE(dialog->calls, (QStringList{"setMainRecord(2,11)", "initForm(-1,false,false,false)",
                                             "setPresetValues", "applyFormPresets(true)", "LoadData"}));
    }
    QCOMPARE(m_dialogs.at(0)->presets.value(1), QStringLiteral("Delivery"));
    QCOMPARE(m_dialogs.at(1)->presets.value(1), QStringLiteral("Gift \"box\""));
    // Only the last dialog of the object reports back to the view.
    emit m_dialogs.at(0)->UpdateCaller(true, 3, 20);
    QVERIFY(!view->calls.contains("AfterAddEdit(true,3,20)"));
    emit m_dialogs.at(1)->UpdateCaller(true, 3, 21);
    QCOMPARE(view->calls.last(), QStringLiteral("AfterAddEdit(true,3,21)"));
}

void TestWorkArea::initialChildRecordsOnlyForViews()
{
    TestWindow *clients = show(1);
    emit clients->OpenModalSubBatch(QList<int>{3}, 2, 11);
    // One dialog is made although object 3 has two initial records: a record window as the asker
    // ends the batch there, and the dialog is deleted through the event loop.
    QCOMPARE(m_dialogs.size(), 1);
    QTRY_VERIFY(!m_dialogs.first());
}

void TestWorkArea::initialRecordDialogOfTheDesigner()
{
    DesignerStandIn designer;
    connect(&designer, &DesignerStandIn::OpenModal, m_window, &MainWindow::openModalConstructor);
    DialogAnswerer answerer;
    int openWhileRunning = -1;
    answerer.answerWith([this, &openWhileRunning](QWidget *widget) {
        auto dialog = static_cast<TestDialog *>(widget);
        openWhileRunning = m_window->openDialogCount();
        emit dialog->ReturnValues(1, {"1||,Box"});
        dialog->accept();
    });
    // Only the structure designer may ask.
    designer.setObjectName("other");
    emit designer.OpenModal(3, {{1, "Box"}}, 1);
    QVERIFY(m_dialogs.isEmpty());
    designer.setObjectName("sdiObjects");
    // The name is now accepted, but id 77 has no object, so again no dialog is made.
    emit designer.OpenModal(77, {{1, "Box"}}, 1);
    QVERIFY(m_dialogs.isEmpty());

    emit designer.OpenModal(3, {{1, "Box"}}, 1);
    QCOMPARE(m_dialogs.size(), 1);
    QCOMPARE(openWhileRunning, 1);
    QCOMPARE(designer.results, QStringList{"1:1||,Box"});
    QCOMPARE(answerer.unexpected(), 0);
}

void TestWorkArea::lossOfTheServerEmptiesTheWindows()
{
    TestWindow *clients = show(1);
    m_window->showForm(5, -1, false);
    TestWindow *view = made("viewForm_5");
    m_window->clearOpenForms();
    // Window 1 is hidden behind form 5 by now and is emptied all the same. A record window gets
    // clearPanes, a form view Clear.
    QCOMPARE(clients->calls.last(), QStringLiteral("clearPanes"));
    QCOMPARE(view->calls.last(), QStringLiteral("Clear"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Vexa 4.5.23"));
    QCOMPARE(m_window->projectType(), -1);
    QVERIFY(m_window->promoPage()->isVisible());
    QVERIFY(m_window->toolBarWidgets().isEmpty());
    // The windows are emptied, not deleted, so id 1 still leads to the same one although its tool
    // button is gone.
    QCOMPARE(m_window->windowFor(1), clients);
}

VEXA_TEST_MAIN(TestWorkArea)
#include "tst_workArea.moc"
