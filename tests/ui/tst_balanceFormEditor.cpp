/*
 * Drives the balance-form editor and the source dialog through their named child widgets, then
 * checks what reached the structure owner. Tests that need the whole path queue an answer, click a
 * button in the designer window, and read form 6 back from the owner. The other tests build the
 * dialogs directly and inspect them without running them modally. One designer with one open
 * project serves the whole run, so a saved change is still there for later tests and the order of
 * the test slots matters.
 */
#include "CurrentLanguage.h"
#include "DesignerWindow.h"
#include "DialogAnswerer.h"
#include "FormEditorWidgets.h"
#include "externalTool.h"
#include "testMain.h"

#include "OM/form/omFormBal.h"
#include "OM/form/omFormBalExtraField.h"
#include "OM/form/omFormBalObj.h"
#include "OM/formBalField/omFormBalField.h"
#include "OM/omObject.h"
#include "classes/Str.h"
#include "mainWindow/MainWindow.h"
#include "structure/StructureOwner.h"
#include "view/modalBalanceForm.h"
#include "view/modalBalanceFormObj.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include <memory>

using namespace FormEditorWidgets;

namespace {

// Keeps the list order, so comparing with {1, 3} checks the sequence of the fields as well as
// which ones are present. It is a template because extra columns and filter fields are different
// types that both have an id.
template <class Part> QList<int> idsOf(const QList<Part *> &parts)
{
    QList<int> ids;
    for (const Part *part : parts)
        ids << part->id;
    return ids;
}

} // namespace

// The balance-form editor, its filter-field pane and the source dialog on the worked example, in
// the real designer and structure owner.
class TestBalanceFormEditor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    // Qt Test runs the slots in declaration order. This one must stay ahead of sourceDialog, which
    // looks for box_3, the box of the extra column with id 3 that is added and saved here.
    void extraColumnsAndFilters();
    void cancelKeepsTheStoredForm();
    void sourceDialog();
    void formsOnObjectsNotOfferedOpenUnsavable_data();
    void formsOnObjectsNotOfferedOpenUnsavable();
    void newFormAndItsChecks();
    void everyTextIsTranslated_data();
    void everyTextIsTranslated();

private:
    // Goes through m_designer on each call, so it works only after initTestCase, and after a
    // reopen it gives the structure the window holds then.
    StructureOwner *owner() const { return m_designer->window->structure(); }
    sdiObjects *panel() const { return m_designer->designer(); }
    bool select(const QString &text) const
    {
        return DesignerWindow::select(m_designer->find<QListWidget>("listObjForm"), text);
    }

    DesignerWindow *m_designer = nullptr;
    // Made in init and deleted in cleanup, so each test function, and each data row of one, gets a
    // new answerer.
    DialogAnswerer *m_answerer = nullptr;
};

void TestBalanceFormEditor::initTestCase()
{
    m_designer = new DesignerWindow;
    QVERIFY(m_designer->open(ProjectFixture::workedExample()));
}

void TestBalanceFormEditor::cleanupTestCase()
{
    delete m_designer;
}

void TestBalanceFormEditor::init()
{
    m_answerer = new DialogAnswerer;
}

void TestBalanceFormEditor::cleanup()
{
    delete m_answerer;
}

void TestBalanceFormEditor::extraColumnsAndFilters()
{
    QVERIFY(select("Client balance"));
    // The answer is set before the click that opens the editor, because the checks after that
    // click expect the dialog to be finished. A failing QVERIFY or QCOMPARE in here returns from
    // the lambda only, not from the test function.
    m_answerer->answerWith([](QWidget *window) {
        auto editor = qobject_cast<modalBalanceForm *>(window);
        QVERIFY(editor);
        // The object of a stored form is fixed: its box is locked here, while newFormAndItsChecks
        // can change it freely.
        QVERIFY(!child<QComboBox>(editor, "boxObj")->isEnabled());
        // The stored filter field of the designer's last choice is selected and shown.
        auto filters = child<QListWidget>(editor, "listFilterFields");
        QCOMPARE(filters->count(), 2);
        auto palette = child<QListWidget>(editor, "listToolbox");
        auto extras = child<QListWidget>(editor, "listExtraFields");
        doubleClickRow(palette, "Number");
        // The item's user data is the id of the extra column. The form already has column 1, so
        // Number gets 2.
        QCOMPARE(extras->currentItem()->data(Qt::UserRole).toInt(), 2);
        // The list removes its current row on the release of Delete, so sending that event alone
        // is enough. Id 2 is not handed out again: the Date column added next gets 3.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(extras, &release);
        doubleClickRow(palette, "Date");
        QCOMPARE(extras->currentItem()->data(Qt::UserRole).toInt(), 3);
        // Retyped in place, untrimmed.
        extras->currentItem()->setText(" Paid <on> ");

        auto fields = child<QListWidget>(editor, "listFieldsInList");
        // These two double-clicks add nothing and the count stays at 2; Card then raises it to 3.
        doubleClickRow(fields, "Discount");
        doubleClickRow(fields, "Status");
        QCOMPARE(filters->count(), 2);
        doubleClickRow(fields, "Card");
        QCOMPARE(filters->count(), 3);
        // The field just added becomes the current one and its page comes to the front, so the
        // initial value and the hidden mode set below go to Card.
        QCOMPARE(child<QStackedWidget>(editor, "stackedWidget")->currentWidget()->objectName(), QString("pageComposite"));
        QTest::keyClicks(child<QLineEdit>(editor, "editCompositeFilterInitValue"), "A\"&");
        child<QToolButton>(editor, "radio_CompositeInFilterHidden")->click();
        child<QLineEdit>(editor, "editIncome")->setText("  In  ");
        child<QLineEdit>(editor, "editExpense")->clear();
        child<QToolButton>(editor, "radio_DateSortDesc")->click();
        // The zero timer lets the click run from the event loop once this lambda has returned, not
        // from inside it.
        QTimer::singleShot(0, child<QPushButton>(editor, "ctrl_Save"), &QPushButton::click);
    });
    m_designer->find<QToolButton>("btn_FormBalance_Edit")->click();
    QCOMPARE(m_answerer->unexpected(), 0);

    // Form 6 is "Client balance". Columns 1 and 3 remain after the deletion of 2, and the next
    // free id is 4. The income title is stored trimmed, "  In  " becoming "In", while the column
    // title keeps its outer spaces.
    const auto form = static_cast<const omFormBal *>(owner()->getForm(6));
    QCOMPARE(idsOf(form->extraFields), QList<int>({1, 3}));
    QCOMPARE(form->extraFields.last()->title, QString(" Paid <on> "));
    QCOMPARE(form->nextExtraId, 4);
    QCOMPARE(idsOf(form->filterFields), QList<int>({1, 5, 10}));
    QCOMPARE(form->filterFields.last()->filterMode, 2);
    QCOMPARE(form->filterFields.last()->filterInitial, QString("A\"&"));
    QCOMPARE(form->incomeTitle, QString("In"));
    QVERIFY(form->expenseTitle.isEmpty());
    QVERIFY(!form->dateAscending);
    // What is stored reads back.
    m_designer->closeProject();
    QVERIFY(m_designer->reopen());
    // Looked up again instead of reusing form, so the values come from the reread project. The
    // quote, ampersand and angle brackets typed above show that special characters survive writing
    // and reading.
    const auto reread = static_cast<const omFormBal *>(owner()->getForm(6));
    QCOMPARE(reread->extraFields.last()->title, QString(" Paid <on> "));
    QCOMPARE(reread->filterFields.last()->filterInitial, QString("A\"&"));
    QVERIFY(reread->expenseTitle.isEmpty());
}

void TestBalanceFormEditor::cancelKeepsTheStoredForm()
{
    // The clone is owned by the temporary unique_ptr and freed at the end of the statement; only
    // the text is kept for comparison.
    const QString before = std::unique_ptr<omForm>(owner()->getForm(6)->clone())->Serialize();
    QVERIFY(select("Client balance"));
    m_answerer->answerWith([](QWidget *window) {
        auto editor = qobject_cast<modalBalanceForm *>(window);
        QVERIFY(editor);
        child<QLineEdit>(editor, "editOperation")->setText("Changed");
        auto extras = child<QListWidget>(editor, "listExtraFields");
        extras->item(0)->setText("Retitled");
        auto filters = child<QListWidget>(editor, "listFilterFields");
        filters->setCurrentRow(1);
        QCOMPARE(child<QStackedWidget>(editor, "stackedWidget")->currentWidget()->objectName(), QString("pageRadio"));
        QVERIFY(child<QToolButton>(editor, "radio_RadioInFilterHidden")->isChecked());
        child<QToolButton>(editor, "radio_RadioInFilterVisible")->click();
        QTest::keyClicks(child<QLineEdit>(editor, "editRadioFilterInitValue"), "x");
        QTimer::singleShot(0, child<QPushButton>(editor, "ctrl_Cancel"), &QPushButton::click);
    });
    m_designer->find<QToolButton>("btn_FormBalance_Edit")->click();
    QCOMPARE(m_answerer->unexpected(), 0);
    // Saving before the comparison shows that the cancelled edits do not get into the form through
    // a later save either.
    QVERIFY(owner()->saveStructure());
    QCOMPARE(std::unique_ptr<omForm>(owner()->getForm(6)->clone())->Serialize(), before);
}

void TestBalanceFormEditor::sourceDialog()
{
    QVERIFY(select("Client balance"));
    auto sources = m_designer->find<QListWidget>("listFormBal_ObjList");
    sources->setCurrentRow(0);
    m_answerer->answerWith([](QWidget *window) {
        auto dialog = qobject_cast<modalBalanceFormObj *>(window);
        QVERIFY(dialog);
        QVERIFY(!child<QComboBox>(dialog, "boxObject")->isEnabled());
        QCOMPARE(itemTexts(child<QComboBox>(dialog, "boxDate")), QStringList({"", "Date"}));
        QCOMPARE(child<QComboBox>(dialog, "boxIncome")->currentText(), QString("Sum"));
        // A Link to field to a Switch is no amount.
        QCOMPARE(itemTexts(child<QComboBox>(dialog, "boxIncome")), QStringList({"", "No", "Sum", "Length"}));
        // Income and expense exclude each other: while one has a field chosen, the other is
        // disabled. Setting income to its blank first entry frees expense, and choosing an expense
        // then locks income.
        QVERIFY(!child<QComboBox>(dialog, "boxExpense")->isEnabled());
        QCOMPARE(child<QComboBox>(dialog, "box_1")->currentText(), QString("Client status"));
        // The second extra column is a Date: it takes Orders' Date.
        QCOMPARE(itemTexts(child<QComboBox>(dialog, "box_3")), QStringList({"", "Date"}));
        child<QComboBox>(dialog, "boxIncome")->setCurrentIndex(0);
        QVERIFY(child<QComboBox>(dialog, "boxExpense")->isEnabled());
        // With both boxes blank the save is refused and both are marked. The dialog stays open,
        // which is why this click can be made directly and the work continues below.
        child<QPushButton>(dialog, "ctrl_Save")->click();
        QCOMPARE(child<QComboBox>(dialog, "boxIncome")->styleSheet(), Str::styleInvalid());
        QCOMPARE(child<QComboBox>(dialog, "boxExpense")->styleSheet(), Str::styleInvalid());
        child<QComboBox>(dialog, "boxExpense")->setCurrentIndex(2);
        QVERIFY(!child<QComboBox>(dialog, "boxIncome")->isEnabled());
        QTimer::singleShot(0, child<QPushButton>(dialog, "ctrl_Save"), &QPushButton::click);
    });
    m_designer->find<QToolButton>("btn_FormBalanceObjectEdit")->click();
    QCOMPARE(m_answerer->unexpected(), 0);
    const omFormBalObj *source = static_cast<const omFormBal *>(owner()->getForm(6))->balanceObject(2);
    QVERIFY(source);
    // The blank income is written as -1 and the chosen expense as field 4. The pair 1:7 ties extra
    // column 1 to field 7; column 3, whose box is left alone, has no pair. On failure the whole
    // serialized text is printed.
    QVERIFY2(source->serialize().contains("ofid_i=\"-1\" ofid_e=\"4\" ofid_ex=\"1:7\""), qPrintable(source->serialize()));

    // Every object that links to Clients is a source already.
    m_answerer->answerWith([](QWidget *window) {
        auto dialog = qobject_cast<modalBalanceFormObj *>(window);
        QVERIFY(dialog);
        // Only the blank entry is left to choose, so the save is refused and the dialog has to be
        // closed with reject.
        QCOMPARE(itemTexts(child<QComboBox>(dialog, "boxObject")), QStringList{""});
        child<QPushButton>(dialog, "ctrl_Save")->click();
        QCOMPARE(child<QComboBox>(dialog, "boxObject")->styleSheet(), Str::styleInvalid());
        dialog->reject();
    });
    m_designer->find<QToolButton>("btn_FormBalanceObjectAdd")->click();
    QCOMPARE(m_answerer->unexpected(), 0);
}

void TestBalanceFormEditor::formsOnObjectsNotOfferedOpenUnsavable_data()
{
    QTest::addColumn<int>("objectId");
    QTest::newRow("the system object") << 0;
    QTest::newRow("a deleted object") << 99;
}

void TestBalanceFormEditor::formsOnObjectsNotOfferedOpenUnsavable()
{
    QFETCH(int, objectId);
    // Works on a local copy, so the object id can be changed without touching the stored form.
    omFormBal form(*static_cast<const omFormBal *>(owner()->getForm(6)));
    form.objectId = objectId;
    modalBalanceForm editor(panel(), owner()->takenNames(), true);
    editor.SetForm(&form, QString());
    QSignalSpy saves(&editor, &modalBalanceForm::SaveForm);
    QCOMPARE(child<QLineEdit>(&editor, "editName")->text(), QString("Client balance"));
    // An object id without an entry falls back to the first row, and the extra columns are not
    // listed even though the stored form has some. Saving then marks the object box and emits no
    // SaveForm.
    QCOMPARE(child<QComboBox>(&editor, "boxObj")->currentIndex(), 0);
    QCOMPARE(child<QListWidget>(&editor, "listExtraFields")->count(), 0);
    child<QPushButton>(&editor, "ctrl_Save")->click();
    QCOMPARE(saves.count(), 0);
    QCOMPARE(child<QComboBox>(&editor, "boxObj")->styleSheet(), Str::styleInvalid());
}

void TestBalanceFormEditor::newFormAndItsChecks()
{
    const int nextId = owner()->nextId();
    modalBalanceForm editor(panel(), owner()->takenNames(), false);
    QSignalSpy saves(&editor, &modalBalanceForm::SaveForm);
    auto box = child<QComboBox>(&editor, "boxObj");
    // Id 0, the system object, is not among the choices, so findData gives -1.
    QCOMPARE(box->findData(0), -1);
    // The checks come one at a time: an empty name is marked first, and the missing object only
    // once a name is there. Choosing an object clears its mark and leaves the typed name alone.
    child<QPushButton>(&editor, "ctrl_Save")->click();
    QCOMPARE(child<QLineEdit>(&editor, "editName")->styleSheet(), Str::styleInvalid());
    child<QLineEdit>(&editor, "editName")->setText("Sheet");
    child<QPushButton>(&editor, "ctrl_Save")->click();
    QCOMPARE(box->styleSheet(), Str::styleInvalid());
    box->setCurrentIndex(box->findText("Clients"));
    QVERIFY(box->styleSheet().isEmpty());
    QCOMPARE(child<QLineEdit>(&editor, "editName")->text(), QString("Sheet"));
    auto fields = child<QListWidget>(&editor, "listFieldsInList");
    doubleClickRow(fields, "Name");
    box->setCurrentIndex(box->findText("Items"));
    // Another object empties the filter fields; the extra columns stay.
    QCOMPARE(child<QListWidget>(&editor, "listFilterFields")->count(), 0);
    QVERIFY(editor.workingForm().filterFields.isEmpty());
    doubleClickRow(child<QListWidget>(&editor, "listToolbox"), "Switch");
    child<QPushButton>(&editor, "ctrl_Save")->click();
    QCOMPARE(saves.count(), 1);
    QCOMPARE(saves.first().at(1).toString(), QString());
    // Only the successful save takes an id. If nextId were 20, the form would get 20 and the owner
    // would move on to 21, the two refused saves having used none.
    QCOMPARE(editor.workingForm().id, nextId);
    QCOMPARE(owner()->nextId(), nextId + 1);
    QCOMPARE(editor.workingForm().extraFields.first()->title, QString("Switch"));
}

void TestBalanceFormEditor::everyTextIsTranslated_data()
{
    QTest::addColumn<QString>("language");
    for (const char *code : {"ru", "by", "ua", "kz"})
        QTest::newRow(code) << QString(code);
}

void TestBalanceFormEditor::everyTextIsTranslated()
{
    QFETCH(QString, language);
    // Set before the windows are built, so that they take their texts in this language.
    CurrentLanguage current(language);
    modalBalanceForm editor(panel(), owner()->takenNames(), false);
    modalBalanceFormObj dialog(panel(), MainWindow::appIniPath(), static_cast<const omFormBal *>(owner()->getForm(6)),
                               false);
    for (QWidget *window : QList<QWidget *>{&editor, &dialog}) {
        QStringList texts{window->windowTitle()};
        for (QLabel *label : window->findChildren<QLabel *>())
            texts << label->text();
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
            texts << button->text();
        for (QLineEdit *edit : window->findChildren<QLineEdit *>())
            texts << edit->placeholderText() << edit->toolTip() << edit->text();
        for (QTabWidget *tabs : window->findChildren<QTabWidget *>())
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
        for (int row = 0; row < child<QListWidget>(&editor, "listToolbox")->count(); ++row)
            texts << child<QListWidget>(&editor, "listToolbox")->item(row)->text();
        // Keeps the texts that still contain a Latin letter, so a leftover "Save" fails the test
        // and is shown in the output, while digits, punctuation and empty texts pass.
        QCOMPARE(texts.filter(QRegularExpression("[A-Za-z]")), QStringList());
    }
}

// The class with Q_OBJECT is declared in a .cpp file, so its generated moc source has to be
// included at the end of that same file.
VEXA_TEST_MAIN(TestBalanceFormEditor)
#include "tst_balanceFormEditor.moc"
