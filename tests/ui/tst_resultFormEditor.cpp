/*
 * Drives the result-form editor and its part dialogs the way a user would, in one real designer
 * window opened on the worked example, and checks what ends up in the structure and in the
 * container on disk. An answer for a modal dialog is queued first, then the action or button that
 * opens the dialog is triggered; the answer fills in the widgets and posts the closing click.
 * Other tests build a dialog directly and look at its working copy or its save signal. The project
 * is shared by all tests, so forms and fields saved by one are still there for the next, and
 * expected counts and ids depend on the order in which the tests run.
 */
#include "CurrentLanguage.h"
#include "DesignerWindow.h"
#include "DialogAnswerer.h"
#include "FormEditorWidgets.h"
#include "externalTool.h"
#include "testMain.h"

#include "OM/field/omFLinkField.h"
#include "OM/form/omFormRes.h"
#include "OM/form/omFormResPostCalc.h"
#include "OM/form/omFormResResField.h"
#include "OM/form/omFormResResFieldCalc.h"
#include "OM/formResField/omFormResFLinkField.h"
#include "OM/formResField/omFormResNumberField.h"
#include "OM/formResField/omFormResObjField.h"
#include "OM/omObject.h"
#include "classes/Str.h"
#include "classes/usefulFunctions.h"
#include "classes/zizip/zizip.h"
#include "mainWindow/MainWindow.h"
#include "structure/StructureOwner.h"
#include "view/formFieldLists.h"
#include "view/modalRecalcToday.h"
#include "view/modalResultForm.h"
#include "view/modalResultFormCalc.h"
#include "view/modalResultFormField.h"
#include "view/modalResultFormPostCalc.h"

#include <QAction>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>

#include <memory>

using namespace FormEditorWidgets;

namespace {

// Goes through the double click a user would make, so the editor's own handling adds the field and
// opens its settings page.
void addField(QWidget *editor, const QString &text)
{
    doubleClickRow(child<QListWidget>(editor, "listFields"), text);
}

// A text that is not in the list leaves the current row as it was, and the steps after it then act
// on that row.
void selectRow(QWidget *editor, const QString &text)
{
    auto fields = child<QListWidget>(editor, "listUsedFields");
    const QList<QListWidgetItem *> rows = fields->findItems(text, Qt::MatchExactly);
    if (!rows.isEmpty())
        fields->setCurrentItem(rows.first());
}

// A text that is not offered gives index -1, which clears the choice; the checks after the call
// are what notice it.
void choose(QComboBox *box, const QString &text)
{
    box->setCurrentIndex(box->findText(text));
}

// Identifies the settings page by its object name, so the checks do not depend on the order of the
// pages in the stacked widget.
QString currentPage(QWidget *editor)
{
    return child<QStackedWidget>(editor, "stackedWidget")->currentWidget()->objectName();
}

// A zero timer fires when control is back in the event loop, so the answer that calls this
// finishes its checks before the dialog reacts to Save or Cancel. The button is also the timer's
// context object: if it is destroyed first, the click is dropped.
void clickLater(QWidget *dialog, const char *button)
{
    QTimer::singleShot(0, child<QPushButton>(dialog, button), &QPushButton::click);
}

// Selects the table row whose first cell reads text.
bool selectTableRow(QTableWidget *table, const QString &text)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        // item() returns null for a cell that was not filled, so the pointer is tested before its
        // text is read.
        if (table->item(row, 0) && table->item(row, 0)->text() == text) {
            table->selectRow(row);
            return true;
        }
    }
    // Callers wrap the result in QVERIFY, because a pane button pressed without the intended row
    // would act on another selection or on none.
    return false;
}

} // namespace

// The result-form editor, its pane and the part dialogs on the worked example, in the real
// designer and structure owner; what is saved is read back from the container by Python.
class TestResultFormEditor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    // Qt Test runs the slots in the order they are declared here, whatever the order of the
    // definitions below. This one has to come before any test that selects a form, because it
    // expects the tables of the pane to have no rows.
    void emptyTablesShowTheirTitles();
    void newFormThroughTheConstructor();
    void storedFormShowsAndCancels();
    void unsavableForms_data();
    void unsavableForms();
    void oddStoredValuesSaveAsDefaults();
    void paneKeepsWhatIsWritten();
    void linkToAnObjectFieldGoesWhereItsTargetGoes();
    void formulaInputs_data();
    void formulaInputs();
    void resultFieldsThroughTheConstructor();
    void calculationSourceThroughTheConstructor();
    void sourcesWithPartsGone_data();
    void sourcesWithPartsGone();
    void postCalculationThroughTheConstructor();
    void recalculationForADate();
    void everyTextIsTranslated_data();
    void everyTextIsTranslated();

private:
    // Fetched at each call; a pointer kept across the closeProject and reopen in
    // recalculationForADate could be stale.
    StructureOwner *owner() const { return m_designer->window->structure(); }
    sdiObjects *panel() const { return m_designer->designer(); }
    // The cast is unchecked, so form 5 of the worked example has to be a result form. The
    // structure owns the form; tests that need a changed one alter a copy.
    const omFormRes *form5() const { return static_cast<const omFormRes *>(owner()->getForm(5)); }
    bool selectForm5() const
    {
        // The list is searched by text, so this relies on form 5 keeping the name "Sales by
        // client"; storedForm is called with the same name.
        return DesignerWindow::select(m_designer->find<QListWidget>("listObjForm"), "Sales by client");
    }
    // The stored result form of that name as Python reads the container: its attributes, its
    // fields, its result fields with their sources and its post-calculations, the Base64 texts
    // decoded.
    QJsonObject storedForm(const QString &name);

    DesignerWindow *m_designer = nullptr;
    DialogAnswerer *m_answerer = nullptr;
    usefulFunctions *m_useful = nullptr;
};

void TestResultFormEditor::initTestCase()
{
    // The date of a recalculation is shown in the program's date format.
    m_useful = new usefulFunctions;
    // QSignalSpy keeps signal arguments as QVariants, which requires the pointer types carried by
    // the dialogs' save signals to be registered as metatypes.
    qRegisterMetaType<omFormResResField *>();
    qRegisterMetaType<omFormResResFieldCalc *>();
    qRegisterMetaType<omFormResPostCalc *>();
    m_designer = new DesignerWindow;
    QVERIFY(m_designer->open(ProjectFixture::workedExample()));
}

void TestResultFormEditor::cleanupTestCase()
{
    // Reverse order of creation: the date-format helper outlives the designer window.
    delete m_designer;
    delete m_useful;
}

void TestResultFormEditor::init()
{
    // A new answerer for every test function and every data row, so queued answers, the count of
    // answered dialogs and the count of unexpected ones start from nothing.
    m_answerer = new DialogAnswerer;
}

void TestResultFormEditor::cleanup()
{
    delete m_answerer;
}

QJsonObject TestResultFormEditor::storedForm(const QString &name)
{
    // With -c the script's arguments start at argv[1]: container, password, form name and the path
    // for the extracted XML. The zero bytes at the end of the entry are cut off, since an XML
    // parser rejects them. Attributes that were not written stay absent from the result, so
    // comparing whole objects also shows what was left out. json.dumps escapes non-ASCII
    // characters, so Cyrillic text survives any console encoding.
    const ToolResult python = runTool(
        "python3",
        {"-c",
         "import base64, json, sys, zipfile, xml.etree.ElementTree as ET\n"
         "text = zipfile.ZipFile(sys.argv[1]).read('v4', pwd=sys.argv[2].encode()).rstrip(b'\\0')\n"
         "open(sys.argv[4], 'wb').write(text)\n"
         "def decoded(element, names):\n"
         "    a = dict(element.attrib)\n"
         "    for n in names:\n"
         "        if n in a: a[n] = base64.b64decode(a[n]).decode('utf-8')\n"
         "    return a\n"
         "for form in ET.fromstring(text).find('VF'):\n"
         "    if form.get('t') == '2' and form.get('n') == sys.argv[3]:\n"
         "        rf = form.find('RF')\n"
         "        pcc = form.find('PCC')\n"
         "        print(json.dumps({'form': decoded(form, ['pcf']),\n"
         "            'fields': [f.attrib for f in form.find('FF')],\n"
         "            'results': [dict(c.attrib, sources=[decoded(s, ['cond', 'date_f']) for s in c])\n"
         "                        for c in (rf if rf is not None else [])],\n"
         "            'post': [decoded(p, ['fla']) for p in (pcc if pcc is not None else [])]}))\n",
         m_designer->fixture().folder() + "/Vexa4_5.vst", QString::fromLatin1(zizip::defaultCurrentPassword()), name,
         m_designer->fixture().folder() + "/structure.xml"});
    if (python.exitCode != 0)
        qWarning() << python.err;
    // A second, independent parser checks that the text the script extracted is well-formed.
    const ToolResult lint = runTool("xmllint", {"--noout", m_designer->fixture().folder() + "/structure.xml"});
    if (lint.exitCode != 0)
        return QJsonObject();
    // No form of that name prints nothing, and two of them print two objects; neither parses as
    // one document, so in both cases the caller gets an empty object, as it does when xmllint
    // objects.
    return QJsonDocument::fromJson(python.out).object();
}

// Creates a form from the menu, first provoking the refusals of Save, then reads the saved form
// back from the container.
void TestResultFormEditor::newFormThroughTheConstructor()
{
    VEXA_REQUIRE_TOOL("python3");
    VEXA_REQUIRE_TOOL("xmllint");
    // Read before the dialog opens: the new form must be stored under this id, and the counter
    // must then have moved by exactly one.
    const int nextId = owner()->nextId();
    QAction *ofResults = nullptr;
    for (QAction *action : panel()->findChildren<QAction *>())
        if (action->text() == "of results")
            ofResults = action;
    QVERIFY(ofResults && ofResults->isEnabled());

    // The answer has to be queued before trigger() opens the dialog below.
    m_answerer->answerWith([](QWidget *window) {
        auto editor = qobject_cast<modalResultForm *>(window);
        QVERIFY(editor);
        auto save = child<QPushButton>(editor, "ctrl_Save");
        auto used = child<QListWidget>(editor, "listUsedFields");
        // Nothing chosen yet: the buttons offer no choice and Save marks the object box.
        child<QPushButton>(editor, "obj_Combi_Btns")->click();
        QVERIFY(editor->findChildren<QDialog *>().isEmpty());
        // With the name filled in, the unchosen object is what is left for Save to complain about
        // first.
        child<QLineEdit>(editor, "editName")->setText("Sales");
        save->click();
        QCOMPARE(child<QComboBox>(editor, "boxObj")->styleSheet(), Str::styleInvalid());
        child<QLineEdit>(editor, "editName")->clear();

        // The name was emptied just before, so "Clients" can only come from choosing the object.
        // The choice also removes the red mark and fills in the prefix, the buttons and the tabs.
        choose(child<QComboBox>(editor, "boxObj"), "Clients");
        QCOMPARE(child<QComboBox>(editor, "boxObj")->styleSheet(), QString());
        QCOMPARE(child<QLineEdit>(editor, "editName")->text(), QString("Clients"));
        QCOMPARE(child<QLineEdit>(editor, "editPrefix")->text(), QString("_"));
        QCOMPARE(child<QLineEdit>(editor, "editControlBtns")->text(), QString("Create, Edit, Delete"));
        QCOMPARE(child<QLineEdit>(editor, "editEditableTabs")->text(), QString("Main,Extra,3,4,5,6,7,8"));
        // Now the object is set but no field is used, so the mark moves to the list of used
        // fields; adding the first field clears it.
        save->click();
        QCOMPARE(used->styleSheet(), Str::styleInvalid());
        // Label and Paint fields are not offered.
        QVERIFY(child<QListWidget>(editor, "listFields")->findItems("Debtor", Qt::MatchExactly).isEmpty());

        addField(editor, "Name");
        QCOMPARE(used->styleSheet(), QString());
        addField(editor, "Discount");
        QCOMPARE(currentPage(editor), QString("pageNumber"));
        child<QToolButton>(editor, "radio_NumberTotalAddRow")->click();
        child<QToolButton>(editor, "radio_NumberInFilterVisible")->click();
        auto first = child<QComboBox>(editor, "boxNumberCondFirst");
        auto value = child<QSpinBox>(editor, "spinNumberFirst");
        // A comparison sign enables its value, and going back to the first entry disables it
        // again. The 5 entered in between must leave no trace in the stored field.
        choose(first, ">=");
        QVERIFY(value->isEnabled());
        value->setValue(5);
        first->setCurrentIndex(0);
        QVERIFY(!value->isEnabled());
        addField(editor, "Status");
        // Name is in the list already. Adding it again must not make a second entry, so the count
        // stays at three: Name, Discount and Status.
        addField(editor, "Name");
        QCOMPARE(used->count(), 3);
        child<QToolButton>(editor, "radio_ResultPeriod")->click();
        // The blanks around the condition are there to be trimmed; the container must hold
        // "[Turnover]>0".
        child<QLineEdit>(editor, "editCondition")->setText("  [Turnover]>0 ");
        selectRow(editor, "Discount");
        clickLater(editor, "ctrl_Save");
    });
    ofResults->trigger();
    QCOMPARE(m_answerer->unexpected(), 0);
    // One id used up shows that the two refused saves did not consume any.
    QCOMPARE(owner()->nextId(), nextId + 1);

    // The form was given no name after the field was cleared, so it is stored under the name taken
    // from its object.
    const QJsonObject stored = storedForm("Clients");
    QVERIFY2(!stored.isEmpty(), "the container reads back as XML with the new form");
    const QJsonObject form = stored.value("form").toObject();
    QCOMPARE(form.value("id").toString(), QString::number(nextId));
    QCOMPARE(form.value("oid").toString(), QString("1"));
    QCOMPARE(form.value("rt").toString(), QString("3"));
    QCOMPARE(form.value("pcf").toString(), QString("[Turnover]>0"));
    // The editor shows words, the container holds numbers: "Create, Edit, Delete" is written as
    // 1,3,4 and the eight tabs as 1 to 8.
    QCOMPARE(form.value("btn").toString(), QString("1,3,4"));
    QCOMPARE(form.value("etabs").toString(), QString("1,2,3,4,5,6,7,8"));
    const QJsonArray fields = stored.value("fields").toArray();
    QCOMPARE(fields.size(), 3);
    // The whole object is compared, so an extra attribute, for instance from the withdrawn
    // condition, would fail here.
    QCOMPARE(fields.at(1).toObject(),
             QJsonObject({{"id", "2"}, {"t", "2"}, {"l", "1"}, {"f", "1"}, {"tot", "2"}}));
    QCOMPARE(fields.at(2).toObject().value("t").toString(), QString("8"));
}

// The tables of the result-form pane show their column titles whole before any row is in them.
void TestResultFormEditor::emptyTablesShowTheirTitles()
{
    for (const char *name : {"tbl_FormResultFieldsRes", "tbl_FormResultFieldsCalc", "tbl_FormResultPostCalcs"}) {
        auto table = m_designer->find<QTableWidget>(name);
        QVERIFY2(table, name);
        QCOMPARE(table->rowCount(), 0);
        for (int column = 0; column < table->columnCount(); ++column) {
            const QString title = table->horizontalHeaderItem(column)->text();
            // sectionSizeHint is the width the header needs for the title; a narrower column would
            // cut it off.
            QVERIFY2(table->columnWidth(column) >= table->horizontalHeader()->sectionSizeHint(column),
                     qPrintable(QString("%1: \"%2\" is %3 wide, needs %4").arg(name, title).arg(table->columnWidth(column))
                                    .arg(table->horizontalHeader()->sectionSizeHint(column))));
        }
    }
    // With VEXA_GRAB_DIR set, the pane is also saved as a picture. This comes after the checks
    // because selecting form 5 fills the tables.
    const QString grabs = qEnvironmentVariable("VEXA_GRAB_DIR");
    if (!grabs.isEmpty()) {
        QVERIFY(selectForm5());
        m_designer->find<QTabWidget>("tabWidget_FormResultData")->setCurrentIndex(1);
        // Lets the pending layout and paint events run, so the picture shows the selected form and
        // tab.
        QCoreApplication::processEvents();
        QVERIFY(m_designer->window->grab().save(QDir(grabs).filePath("resultFormPane.png")));
    }
}

// Opens the stored form on a given field, changes something of every sort in it and cancels; the
// structure must then serialize to the same text as before.
void TestResultFormEditor::storedFormShowsAndCancels()
{
    // Serializes a copy that is freed at the end of the statement; the returned text is what is
    // compared at the end of the test.
    const QString before = std::unique_ptr<omForm>(form5()->clone())->Serialize();
    QVERIFY(selectForm5());
    // The field current in the pane decides which one the editor opens on; the answer below
    // expects Status to be selected there with its radio page shown.
    QVERIFY(DesignerWindow::select(m_designer->find<QListWidget>("listFormResult_FieldsList"), "Status"));
    m_answerer->answerWith([](QWidget *window) {
        auto editor = qobject_cast<modalResultForm *>(window);
        QVERIFY(editor);
        // A stored form is shown in two steps. Its fields and settings appear after a pass through
        // the event loop, so without this call the checks below would see a half-filled editor.
        QCoreApplication::processEvents();
        // The object of a stored form is shown but cannot be changed.
        QVERIFY(!child<QComboBox>(editor, "boxObj")->isEnabled());
        QCOMPARE(child<QComboBox>(editor, "boxObj")->currentText(), QString("Clients"));
        QVERIFY(child<QToolButton>(editor, "radio_ResultDate")->isChecked());
        QCOMPARE(child<QLineEdit>(editor, "editCondition")->text(), QString("[Turnover]>0"));
        const QList<QListWidgetItem *> selected = child<QListWidget>(editor, "listUsedFields")->selectedItems();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first()->text(), QString("Status"));
        QCOMPARE(currentPage(editor), QString("pageRadio"));
        QVERIFY(child<QToolButton>(editor, "radio_RadioInFilterHidden")->isChecked());
        QCOMPARE(child<QLineEdit>(editor, "editRadioInitialFilter")->text(), QString("VIP"));

        // From here on the changes touch two fields' settings, the result kind, the name and the
        // list of fields. A change written straight into the stored form instead of the working
        // copy would show up after Cancel.
        child<QToolButton>(editor, "radio_RadioInFilterNo")->click();
        QVERIFY(!child<QLineEdit>(editor, "editRadioInitialFilter")->isEnabled());
        child<QToolButton>(editor, "radio_RadioInListHide")->click();
        selectRow(editor, "Discount");
        child<QToolButton>(editor, "radio_NumberTotalNo")->click();
        child<QToolButton>(editor, "radio_ResultTotal")->click();
        child<QLineEdit>(editor, "editName")->setText("Renamed");
        addField(editor, "Tags");
        clickLater(editor, "ctrl_Cancel");
    });
    m_designer->find<QToolButton>("btn_FormResult_Edit")->click();
    QCOMPARE(m_answerer->unexpected(), 0);
    // Saving after Cancel makes sure that nothing of the abandoned edit was left waiting for the
    // next save.
    QVERIFY(owner()->saveStructure());
    QCOMPARE(std::unique_ptr<omForm>(form5()->clone())->Serialize(), before);
}

void TestResultFormEditor::unsavableForms_data()
{
    QTest::addColumn<int>("objectId");
    QTest::addColumn<bool>("waitForTheRest");

    // Object 1 is the form's real object, so this refusal comes purely from pressing Save before
    // the second step of showing the form has run.
    QTest::newRow("saved before the rest is shown") << 1 << false;
    // No object has the id 77, so the form cannot be shown completely even after the event loop
    // has run.
    QTest::newRow("object deleted") << 77 << true;
    QTest::newRow("system object") << 0 << true;
}

// Save must refuse and mark the object box both when the form has not been shown completely yet
// and when it cannot be, since saving then would write empty lists over the stored fields.
void TestResultFormEditor::unsavableForms()
{
    QFETCH(int, objectId);
    QFETCH(bool, waitForTheRest);

    // A copy, so that the foreign object id does not reach the structure.
    omFormRes form(*form5());
    form.objectId = objectId;
    auto editor = new modalResultForm(panel(), owner()->takenNames(), true);
    editor->SetForm(&form, "Status");
    QSignalSpy saves(editor, &modalResultForm::SaveForm);
    if (waitForTheRest)
        QCoreApplication::processEvents();
    // A direct click is enough here: the editor is not running modally and the signal is counted
    // by the spy.
    child<QPushButton>(editor, "ctrl_Save")->click();
    QCOMPARE(saves.count(), 0);
    QCOMPARE(child<QComboBox>(editor, "boxObj")->styleSheet(), Str::styleInvalid());
    if (waitForTheRest) {
        // The rest stays as built: kind "total", empty lists; nothing stored is lost.
        QVERIFY(child<QToolButton>(editor, "radio_ResultTotal")->isChecked());
        QCOMPARE(child<QListWidget>(editor, "listUsedFields")->count(), 0);
        // The widgets are empty, but the working form still carries its four fields and its
        // condition.
        QCOMPARE(editor->workingForm().fields.size(), 4);
        QCOMPARE(editor->workingForm().postCondition, QString("[Turnover]>0"));
    }
    delete editor;
}

void TestResultFormEditor::oddStoredValuesSaveAsDefaults()
{
    // A result kind no button stands for shows "total" and is saved as 1.
    omFormRes form(*form5());
    // The form's own value is replaced in the copy by one that matches none of the buttons.
    form.resultKind = 4;
    auto editor = std::unique_ptr<modalResultForm>(new modalResultForm(panel(), owner()->takenNames(), true));
    editor->SetForm(&form, QString());
    QCoreApplication::processEvents();
    QVERIFY(child<QToolButton>(editor.get(), "radio_ResultTotal")->isChecked());
    QSignalSpy saves(editor.get(), &modalResultForm::SaveForm);
    child<QPushButton>(editor.get(), "ctrl_Save")->click();
    QCOMPARE(saves.count(), 1);
    QCOMPARE(editor->workingForm().resultKind, 1);

    // A date condition no entry stands for opens on the first one; the stored field is not
    // touched, the one handed over carries the chosen code.
    omFormResResField field(*form5()->resultFields.first());
    field.dateCondition = 9;
    auto dialog = new modalResultFormField(panel(), form5()->operandNames(owner()->getObject(1)), 2, true);
    dialog->SetData(&field);
    QCOMPARE(child<QComboBox>(dialog, "boxDate")->currentIndex(), 0);
    omFormResResField *handed = nullptr;
    connect(dialog, &modalResultFormField::SaveResultField, [&handed](omFormResResField *saved) { handed = saved; });
    child<QPushButton>(dialog, "ctrl_Save")->click();
    // The signal hands over a newly made object and its receiver owns it, so it is freed here.
    // Were nothing emitted, the pointer would be null and the next check would fail.
    std::unique_ptr<omFormResResField> owned(handed);
    QVERIFY(owned && owned.get() != &field);
    QCOMPARE(owned->dateCondition, 1);
    QCOMPARE(owned->name, QString("Turnover"));
    // The dialog worked on its own object: the one handed over has 1, the original still has 9.
    QCOMPARE(field.dateCondition, 9);
}

// Checks that the editor keeps what it cannot show: a field whose object field is gone, a target
// that no longer exists, and filter values while the filter is switched off.
void TestResultFormEditor::paneKeepsWhatIsWritten()
{
    omFormRes form(*form5());
    // The copied form has field objects of its own, which have to be freed before its list is
    // replaced.
    qDeleteAll(form.fields);
    // Orders' No, a field whose object field is gone (it keeps its place and is saved again) and
    // Orders' Client.
    form.fields = {omFormResField::createField(2, 1), omFormResField::createField(2, 42)};
    // Kind 10 is the Object field, which is what makes the cast to omFormResObjField valid.
    auto objectField = static_cast<omFormResObjField *>(omFormResField::createField(10, 2));
    objectField->filterInitial = "first";
    objectField->filterUserField = "client";
    objectField->setFilterMode(1);
    // No form or object matches 77, so the box below shows its empty entry while the field keeps
    // the number.
    objectField->gotoId = 77;
    form.fields << objectField;
    // Orders' Client points at Clients, which has forms 5 and 6.
    form.objectId = 2;
    auto editor = std::unique_ptr<modalResultForm>(new modalResultForm(panel(), owner()->takenNames(), true));
    editor->SetForm(&form, "Client");
    QCoreApplication::processEvents();
    QCOMPARE(currentPage(editor.get()), QString("pageObjLink"));
    auto gotoBox = child<QComboBox>(editor.get(), "boxObjGoto");
    const QStringList targets = itemTexts(gotoBox);
    QCOMPARE(targets.mid(0, 3), QStringList({"", "Sales by client", "Client balance"}));
    // The targets are an empty entry, the forms of Clients and Clients itself at the end, hence
    // two more than there are forms. The number of forms is asked for because an earlier test has
    // added one.
    QCOMPARE(targets.size(), 2 + owner()->getObjectForms(1).size());
    QCOMPARE(gotoBox->itemData(targets.size() - 1).toInt(), 1);
    QCOMPARE(gotoBox->currentIndex(), 0);
    auto value = child<QLineEdit>(editor.get(), "editObjFilterInitValue");
    auto userField = child<QLineEdit>(editor.get(), "editObjFilterInitField");
    QCOMPARE(value->text(), QString("first"));
    // Switching the filter off disables the edits and empties them on screen, but the field keeps
    // its values, as switching it on again shows.
    child<QToolButton>(editor.get(), "radio_ObjInFilterNo")->click();
    QVERIFY(!value->isEnabled());
    QCOMPARE(value->text(), QString());
    // Switched on again, the edits show what is still written and applied.
    child<QToolButton>(editor.get(), "radio_ObjInFilterHidden")->click();
    QVERIFY(value->isEnabled());
    QCOMPARE(value->text(), QString("first"));
    QCOMPARE(userField->text(), QString("client"));
    const omFormRes &working = editor->workingForm();
    // A pointer into the working form, so the choices made below can be read from it directly.
    auto stored = static_cast<omFormResObjField *>(working.fieldById(2));
    // Showing the field and toggling its filter must not overwrite the unknown target; it changes
    // once the user picks another.
    QCOMPARE(stored->gotoId, 77);
    choose(gotoBox, "Clients");
    QCOMPARE(stored->gotoId, 1);
    QCOMPARE(stored->filterMode(), 2);

    // Two rows for three fields: the one with id 42 has nothing to be listed under.
    QCOMPARE(child<QListWidget>(editor.get(), "listUsedFields")->count(), 2);
    // Moved below Client, No goes right after Client's entry; the gone field stays before it.
    auto used = child<QListWidget>(editor.get(), "listUsedFields");
    used->setCurrentRow(0);
    auto lists = editor->findChild<formFieldLists *>();
    QVERIFY(lists);
    // The working order is 1, 42, 2 while the list shows 1 and 2. Moving the first row to the end
    // must give 42, 2, 1, so rows cannot be used as positions in the form's field list.
    lists->moveToEnd();
    QCOMPARE(working.fields.size(), 3);
    QCOMPARE(working.fields.at(0)->id, 42);
    QCOMPARE(working.fields.at(2)->id, 1);
}

void TestResultFormEditor::linkToAnObjectFieldGoesWhereItsTargetGoes()
{
    // Items gets a Link to field that shows its order's Client, an Object field on Clients.
    omObject *items = owner()->getObject(3);
    // Kind 26 is the Link to field. It is added to the live object with the next free id, so it
    // has to be removed again at the end.
    auto link = static_cast<omFLinkField *>(omField::createField(26, items->nextFieldId++, "Client of order"));
    // Field 3 of Items leads to its order, and field 2 of Orders is the Client shown through it.
    link->linkFieldId = 3;
    link->linkedFieldId = 2;
    items->fields << link;
    auto editor = std::unique_ptr<modalResultForm>(new modalResultForm(panel(), owner()->takenNames(), false));
    choose(child<QComboBox>(editor.get(), "boxObj"), "Items");
    addField(editor.get(), "Client of order");
    // The form field for a link wraps a second one of the target's kind, here 10, and it is the
    // wrapped one that holds the object settings.
    auto wrapper = static_cast<omFormResFLinkField *>(editor->workingForm().fieldById(link->id));
    QVERIFY(wrapper && wrapper->wrapped);
    QCOMPARE(wrapper->wrapped->kind, 10);
    QCOMPARE(currentPage(editor.get()), QString("pageObjLink"));
    auto gotoBox = child<QComboBox>(editor.get(), "boxObjGoto");
    QCOMPARE(gotoBox->count(), 2 + owner()->getObjectForms(1).size());
    QCOMPARE(gotoBox->itemText(gotoBox->count() - 1), QString("Clients"));
    gotoBox->setCurrentIndex(1);
    // The chosen target must land in the wrapped field, the one that stands for the Client.
    QCOMPARE(static_cast<omFormResObjField *>(wrapper->wrapped)->gotoId, gotoBox->itemData(1).toInt());
    // The editor goes first, while the link field its working form refers to still exists.
    editor.reset();
    // Items gets its original fields back for the tests that follow.
    delete items->fields.takeLast();
}

void TestResultFormEditor::formulaInputs_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("text");
    // Character positions with the end exclusive; equal numbers mean a cursor without a selection.
    QTest::addColumn<int>("selectFrom");
    QTest::addColumn<int>("selectTo");
    QTest::addColumn<QString>("clipboardBefore");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<QString>("clipboardAfter");

    // QTextCursor gives line breaks in a selection as U+2029, so a plain copy of its text would
    // put that character on the clipboard.
    QTest::newRow("copy of two lines gives a line feed")
        << "editConditionByValue" << "a\nb" << 0 << 3 << "x" << "Copy" << "a\nb" << "a\nb";
    // The old content "x" must go, so that a later paste does not insert something unrelated.
    QTest::newRow("copy without selection empties the clipboard")
        << "editDate" << "[Date]" << 2 << 2 << "x" << "Copy" << "[Date]" << "";
    // Characters 1 to 2 are the ">", so pasting an empty clipboard turns "a>b" into "ab".
    QTest::newRow("paste of nothing removes the selection")
        << "editConditionByValue" << "a>b" << 1 << 2 << "" << "Paste" << "ab" << "";
    // A line edit holds one line, so the line break becomes a blank; the clipboard keeps its two
    // lines.
    QTest::newRow("paste of two lines into one line")
        << "editDate" << "" << 0 << 0 << "[Order.\nDate]" << "Paste" << "[Order. Date]" << "[Order.\nDate]";
    QTest::newRow("brackets without selection")
        << "editDate" << "ab" << 1 << 1 << "" << "Square brackets [ ]" << "a[]b" << "";
    // The first six characters are "Sum", the line break and "No", so the closing bracket lands
    // before ">1".
    QTest::newRow("brackets around two lines")
        << "editConditionByValue" << "Sum\nNo>1" << 0 << 6 << "" << "Square brackets [ ]" << "[Sum\nNo]>1" << "";
    QTest::newRow("select all")
        << "editConditionByValue" << "a\nb" << 0 << 0 << "" << "Select all" << "a\nb" << "";
    QTest::newRow("brackets in the form's condition")
        << "editCondition" << "Turnover>0" << 0 << 8 << "" << "Square brackets [ ]" << "[Turnover]>0" << "";
    QTest::newRow("paste into a post-calculation's formula")
        << "textFormula" << "[Sum]" << 5 << 5 << "*2\n" << "Paste" << "[Sum]*2\n" << "*2\n";
}

// Runs one context-menu entry on one input and checks the menu's place and entries, then the text,
// the clipboard and the cursor.
void TestResultFormEditor::formulaInputs()
{
    QFETCH(QString, input);
    QFETCH(QString, text);
    QFETCH(int, selectFrom);
    QFETCH(int, selectTo);
    QFETCH(QString, clipboardBefore);
    QFETCH(QString, entry);
    QFETCH(QString, textAfter);
    QFETCH(QString, clipboardAfter);

    // Three dialogs hold these inputs, so the input's name decides which one is built; the two
    // remaining names both belong to the calculation source.
    std::unique_ptr<QDialog> dialog;
    if (input == "editCondition")
        dialog.reset(new modalResultForm(panel(), owner()->takenNames(), false));
    else if (input == "textFormula")
        dialog.reset(new modalResultFormPostCalc(panel(), {}));
    else
        dialog.reset(new modalResultFormCalc(panel(), 1, 1, true));
    // Set after the dialog is built and right before the menu is asked for, so the entry meets
    // exactly this content.
    QGuiApplication::clipboard()->setText(clipboardBefore);
    QWidget *edit = child<QWidget>(dialog.get(), input);
    auto line = qobject_cast<QLineEdit *>(edit);
    auto plain = qobject_cast<QPlainTextEdit *>(edit);
    if (line) {
        line->setText(text);
        // A line edit takes a start and a length, the text cursor below an anchor and an end; both
        // select the same characters.
        line->setSelection(selectFrom, selectTo - selectFrom);
    } else {
        plain->setPlainText(text);
        QTextCursor cursor = plain->textCursor();
        cursor.setPosition(selectFrom);
        cursor.setPosition(selectTo, QTextCursor::KeepAnchor);
        plain->setTextCursor(cursor);
    }
    // The menu the input asks for is the one shown, half a line (or half the line edit) below
    // the point.
    emit edit->customContextMenuRequested(QPoint(2, 2));
    QMenu *menu = nullptr;
    // The dialog may own more than one menu, so the one on screen is looked for.
    for (QMenu *candidate : dialog->findChildren<QMenu *>())
        if (candidate->isVisible())
            menu = candidate;
    QVERIFY(menu);
    const int below = line ? line->height() / 2 : plain->cursorRect().height() / 2;
    QCOMPARE(menu->pos(), edit->mapToGlobal(QPoint(2, 2 + below)));
    QStringList entries;
    QAction *chosen = nullptr;
    for (QAction *action : menu->actions()) {
        entries << action->text();
        if (action->text() == entry)
            chosen = action;
    }
    // A separator shows up as an action with an empty text. The date condition's menu has no
    // "Select all", the other inputs' menus have it.
    QCOMPARE(entries, input == "editDate" ? QStringList({"Copy", "Paste", "", "Square brackets [ ]"})
                                          : QStringList({"Copy", "Paste", "Select all", "", "Square brackets [ ]"}));
    // The popup is closed first; triggering the action does not need it open.
    menu->hide();
    QVERIFY(chosen);
    chosen->trigger();
    QCOMPARE(line ? line->text() : plain->toPlainText(), textAfter);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboardAfter);
    if (entry == "Select all")
        QCOMPARE(plain->textCursor().selectedText().size(), text.size());
    // The cursor ends behind the closing bracket: with "ab" and the cursor at 1, the text becomes
    // "a[]b" and the cursor stands at 3.
    if (entry.startsWith("Square"))
        QCOMPARE(line ? line->cursorPosition() : plain->textCursor().position(), textAfter.indexOf(']') + 1);
}

void TestResultFormEditor::resultFieldsThroughTheConstructor()
{
    VEXA_REQUIRE_TOOL("python3");
    VEXA_REQUIRE_TOOL("xmllint");
    QVERIFY(selectForm5());
    // A new field: taken names are refused, a free one gets the next id.
    m_answerer->answerWith([](QWidget *window) {
        auto dialog = qobject_cast<modalResultFormField *>(window);
        QVERIFY(dialog);
        auto name = child<QLineEdit>(dialog, "editName");
        // The form computes for a date: its date conditions are offered, the period modes not.
        QVERIFY(child<QComboBox>(dialog, "boxDate")->isEnabled());
        QCOMPARE(child<QComboBox>(dialog, "boxDate")->count(), 5);
        QVERIFY(!child<QComboBox>(dialog, "boxPeriod")->isEnabled());
        QSignalSpy saves(dialog, &modalResultFormField::SaveResultField);
        // One name belongs to another result field, the other to an ordinary field; a formula
        // could not tell such operands apart, so both are refused.
        for (const QString &taken : QStringList{"Turnover", "Name"}) {
            name->setText(taken);
            child<QPushButton>(dialog, "ctrl_Save")->click();
            QCOMPARE(saves.count(), 0);
            QCOMPARE(name->styleSheet(), Str::styleInvalid());
        }
        name->clear();
        // Typed key by key: "|", "(" and ")" are dropped on the way, which leaves "Margin". The
        // first accepted change also takes the red mark away.
        QTest::keyClicks(name, "Ma|rg(in)");
        QCOMPARE(name->text(), QString("Margin"));
        QCOMPARE(name->styleSheet(), QString());
        choose(child<QComboBox>(dialog, "boxDate"), "after date");
        child<QRadioButton>(dialog, "radio_TotalAtBottom")->click();
        clickLater(dialog, "ctrl_Save");
    });
    m_designer->find<QToolButton>("btn_FormResultFieldAdd")->click();
    QCOMPARE(m_answerer->unexpected(), 0);
    // Margin got id 3 and the counter moved on to 4.
    QCOMPARE(form5()->nextResultFieldId, 4);
    QCOMPARE(form5()->resultFieldById(3)->name, QString("Margin"));

    // Turnover changed keeps its name; Cancel of another change leaves it as saved.
    QVERIFY(selectTableRow(m_designer->find<QTableWidget>("tbl_FormResultFieldsRes"), "Turnover"));
    // Two answers are queued and used up in this order: the first Edit below saves three decimals,
    // the second one cancels.
    m_answerer->answerWith([](QWidget *window) {
        auto dialog = qobject_cast<modalResultFormField *>(window);
        QVERIFY(dialog);
        QCOMPARE(child<QComboBox>(dialog, "boxDate")->currentText(), QString("by date"));
        child<QSpinBox>(dialog, "spinDecimals")->setValue(3);
        clickLater(dialog, "ctrl_Save");
    });
    m_answerer->answerWith([](QWidget *window) {
        child<QSpinBox>(window, "spinDecimals")->setValue(0);
        child<QLineEdit>(window, "editName")->setText("Other");
        clickLater(window, "ctrl_Cancel");
    });
    m_designer->find<QToolButton>("btn_FormResultFieldEdit")->click();
    QVERIFY(selectTableRow(m_designer->find<QTableWidget>("tbl_FormResultFieldsRes"), "Turnover"));
    m_designer->find<QToolButton>("btn_FormResultFieldEdit")->click();
    QCOMPARE(m_answerer->unexpected(), 0);

    const QJsonArray results = storedForm("Sales by client").value("results").toArray();
    QCOMPARE(results.size(), 3);
    const QJsonObject turnover = results.at(0).toObject();
    QCOMPARE(turnover.value("n").toString(), QString("Turnover"));
    // Three decimals from the saved dialog, not the 0 of the cancelled one. The source of Turnover
    // must also survive the change of the field around it.
    QCOMPARE(turnover.value("dec").toString(), QString("3"));
    QCOMPARE(turnover.value("sources").toArray().size(), 1);
    const QJsonObject margin = results.at(2).toObject();
    // "after date" is stored as cd 4. The decimals were not touched and do not appear among the
    // attributes.
    QCOMPARE(margin, QJsonObject({{"id", "3"}, {"n", "Margin"}, {"tot", "1"}, {"cd", "4"}, {"cp", "1"},
                                  {"sources", QJsonArray()}}));
}

// Adds a source to one result field and changes the source of another, then compares both as
// stored.
void TestResultFormEditor::calculationSourceThroughTheConstructor()
{
    VEXA_REQUIRE_TOOL("python3");
    VEXA_REQUIRE_TOOL("xmllint");
    QVERIFY(selectForm5());
    auto results = m_designer->find<QTableWidget>("tbl_FormResultFieldsRes");
    // Orders (cd 1) of a form for a date: no date condition.
    QVERIFY(selectTableRow(results, "Orders"));
    m_answerer->answerWith([](QWidget *window) {
        auto dialog = qobject_cast<modalResultFormCalc *>(window);
        QVERIFY(dialog);
        QVERIFY(!child<QLineEdit>(dialog, "editDate")->isEnabled());
        QCOMPARE(itemTexts(child<QComboBox>(dialog, "boxObject")), QStringList({"", "Orders"}));
        QSignalSpy saves(dialog, &modalResultFormCalc::SaveResultCalc);
        // Nothing is chosen yet, so Save must refuse. The mark goes to the summed field, not to
        // the object, and choosing an object clears it.
        child<QPushButton>(dialog, "ctrl_Save")->click();
        QCOMPARE(saves.count(), 0);
        QCOMPARE(child<QComboBox>(dialog, "boxSumField")->styleSheet(), Str::styleInvalid());
        QCOMPARE(child<QComboBox>(dialog, "boxObject")->styleSheet(), QString());
        choose(child<QComboBox>(dialog, "boxObject"), "Orders");
        QCOMPARE(child<QComboBox>(dialog, "boxSumField")->styleSheet(), QString());
        // Client is the field of Orders that points at the form's object, so it is the one link
        // offered.
        QCOMPARE(itemTexts(child<QComboBox>(dialog, "boxField")), QStringList({"Client"}));
        // The first, empty entry means that no field is summed; it is stored as sfid -1.
        QCOMPARE(itemTexts(child<QComboBox>(dialog, "boxSumField")), QStringList({"", "No", "Sum", "Length"}));
        // Quotes, angle brackets and the ampersand are special in XML, and %1 is a placeholder of
        // QString::arg; all must come back as plain text. Blanks and line breaks are trimmed at
        // the ends but kept inside.
        child<QPlainTextEdit>(dialog, "editConditionByValue")
            ->setPlainText("\n [Sum]>=\"<>&\" || %1,\n[Client.Name]=Пётр \n\n");
        clickLater(dialog, "ctrl_Save");
    });
    m_designer->find<QToolButton>("btn_FormResultCalcAdd")->click();
    QCOMPARE(m_answerer->unexpected(), 0);

    // Turnover (cd 3): the date condition applies; its source is changed.
    QVERIFY(selectTableRow(results, "Turnover"));
    QVERIFY(selectTableRow(m_designer->find<QTableWidget>("tbl_FormResultFieldsCalc"), "Orders.Client"));
    m_answerer->answerWith([](QWidget *window) {
        QVERIFY(child<QLineEdit>(window, "editDate")->isEnabled());
        QCOMPARE(child<QComboBox>(window, "boxSumField")->currentText(), QString("Sum"));
        QVERIFY(child<QToolButton>(window, "radio_OperationPlus")->isChecked());
        // The switch to minus shows in the container as the absence of the plus attribute, which
        // the new source of Orders does have.
        child<QToolButton>(window, "radio_OperationMinus")->click();
        child<QComboBox>(window, "boxSumField")->setCurrentIndex(0);
        child<QLineEdit>(window, "editDate")->setText(" [Date] ");
        clickLater(window, "ctrl_Save");
    });
    m_designer->find<QToolButton>("btn_FormResultCalcEdit")->click();
    QCOMPARE(m_answerer->unexpected(), 0);

    const QJsonArray stored = storedForm("Sales by client").value("results").toArray();
    // The condition by value was not touched in the dialog and must come back unchanged beside the
    // trimmed date condition.
    QCOMPARE(stored.at(0).toObject().value("sources").toArray().at(0).toObject(),
             QJsonObject({{"oid", "2"}, {"lfid", "2"}, {"sfid", "-1"}, {"cond", "[Date]>=01.01.2015"},
                          {"date_f", "[Date]"}}));
    // No date_f here: the date condition was disabled and empty for this result field.
    QCOMPARE(stored.at(1).toObject().value("sources").toArray().at(0).toObject(),
             QJsonObject({{"oid", "2"}, {"lfid", "2"}, {"sfid", "-1"}, {"plus", "1"},
                          {"cond", "[Sum]>=\"<>&\" || %1,\n[Client.Name]=Пётр"}}));
}

void TestResultFormEditor::sourcesWithPartsGone_data()
{
    QTest::addColumn<int>("objectId");
    QTest::addColumn<int>("linkFieldId");
    QTest::addColumn<int>("sumFieldId");
    QTest::addColumn<QString>("saved");

    // saved: the ids written by Save ("oid lfid sfid"), or "refused".
    QTest::newRow("object gone") << 77 << 2 << 4 << "refused";
    // Items points at orders, not at clients, so it cannot be a source for a form on Clients.
    QTest::newRow("object no longer linked") << 3 << 3 << 2 << "refused";
    QTest::newRow("summed field gone") << 2 << 2 << 99 << "2 2 -1";
    // Field 3 of Orders holds its date, so it is not offered for summing and falls back to -1 like
    // a deleted field.
    QTest::newRow("summed field not a number") << 2 << 2 << 3 << "2 2 -1";
    // Orders has a single field that points at Clients, the one with id 2, so the lost link is
    // replaced by it.
    QTest::newRow("link field gone") << 2 << 99 << 4 << "2 2 4";
}

// Opens a stored source whose ids no longer fit the structure and checks whether Save refuses it
// or which ids it writes instead.
void TestResultFormEditor::sourcesWithPartsGone()
{
    QFETCH(int, objectId);
    QFETCH(int, linkFieldId);
    QFETCH(int, sumFieldId);
    QFETCH(QString, saved);

    omFormResResFieldCalc stored;
    stored.objectId = objectId;
    stored.linkFieldId = linkFieldId;
    stored.sumFieldId = sumFieldId;
    stored.dateCondition = " [Date] ";
    // The dialog of form 5 (on Clients), whose result field 2 has no date condition.
    auto dialog = std::unique_ptr<modalResultFormCalc>(new modalResultFormCalc(panel(), 1, 2, false));
    // The second argument is the source's row; it comes back with the save signal, so the receiver
    // knows which entry to replace.
    dialog->SetData(&stored, 0);
    QCOMPARE(child<QLineEdit>(dialog.get(), "editDate")->text(), QString(" [Date] "));
    // What the receiver copies at the emission.
    std::unique_ptr<omFormResResFieldCalc> copy;
    int index = -1;
    connect(dialog.get(), &modalResultFormCalc::SaveResultCalc, [&](int, omFormResResFieldCalc *calc, int row) {
        // Copied while the signal is being handled, so the check does not depend on how long the
        // dialog keeps its object.
        copy.reset(new omFormResResFieldCalc(*calc));
        index = row;
    });
    child<QPushButton>(dialog.get(), "ctrl_Save")->click();
    if (saved == "refused") {
        QVERIFY(!copy);
        QCOMPARE(child<QComboBox>(dialog.get(), "boxSumField")->styleSheet(), Str::styleInvalid());
        return;
    }
    QVERIFY(copy);
    QCOMPARE(QString("%1 %2 %3").arg(copy->objectId).arg(copy->linkFieldId).arg(copy->sumFieldId), saved);
    // A disabled date condition is kept as it was stored, trimmed.
    QCOMPARE(copy->dateCondition, QString("[Date]"));
    QCOMPARE(index, 0);
    // The ids were replaced in the emitted object; the one passed to SetData still has the old
    // number.
    QCOMPARE(stored.sumFieldId, sumFieldId);
}

void TestResultFormEditor::postCalculationThroughTheConstructor()
{
    VEXA_REQUIRE_TOOL("python3");
    VEXA_REQUIRE_TOOL("xmllint");
    // What a hand-edited structure may hold: more decimals and a total mode no dialog offers.
    omFormRes changed(*form5());
    changed.postCalcs.first()->decimals = 9;
    changed.postCalcs.first()->totalMode = 3;
    // Puts the altered copy into the structure, so the dialog opened from the pane meets these
    // values.
    QVERIFY(owner()->storeEditedForm(changed));
    QVERIFY(selectForm5());
    auto table = m_designer->find<QTableWidget>("tbl_FormResultPostCalcs");
    QVERIFY(selectTableRow(table, "Average"));
    m_answerer->answerWith([](QWidget *window) {
        auto dialog = qobject_cast<modalResultFormPostCalc *>(window);
        QVERIFY(dialog);
        // The spin box stops at 8, so the stored 9 is shown, and later saved, as 8.
        QCOMPARE(child<QSpinBox>(dialog, "spinDecimals")->value(), 8);
        // Total mode 3 matches none of the buttons and is shown as no total; the saved entry
        // accordingly has no total attribute.
        QVERIFY(child<QToolButton>(dialog, "radio_TotalNo")->isChecked());
        // Another operand's name is refused; its own passes.
        child<QLineEdit>(dialog, "editName")->setText("Turnover");
        QSignalSpy saves(dialog, &modalResultFormPostCalc::SaveResultPostCalc);
        child<QPushButton>(dialog, "ctrl_Save")->click();
        QCOMPARE(saves.count(), 0);
        child<QLineEdit>(dialog, "editName")->setText("Average");
        child<QPlainTextEdit>(dialog, "textFormula")->setPlainText("  [Turnover]/2 \"<&>\" ||\n%1 Пётр\n");
        clickLater(dialog, "ctrl_Save");
    });
    m_designer->find<QToolButton>("btn_FormResultPostCalcEdit")->click();
    QCOMPARE(m_answerer->unexpected(), 0);

    const QJsonArray post = storedForm("Sales by client").value("post").toArray();
    QCOMPARE(post.size(), 1);
    // The blanks in front and the line break at the end are trimmed; the line break inside the
    // formula, the XML characters and %1 stay.
    QCOMPARE(post.at(0).toObject(), QJsonObject({{"id", "-1"}, {"n", "Average"}, {"dec", "8"},
                                                 {"fla", "[Turnover]/2 \"<&>\" ||\n%1 Пётр"}}));
}

void TestResultFormEditor::recalculationForADate()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    QVERIFY(DesignerWindow::select(m_designer->find<QListWidget>("listObjForm"), "Orders"));
    QAction *today = nullptr;
    for (QAction *action : panel()->findChildren<QAction *>())
        if (action->text() == "fields with ~today")
            today = action;
    QVERIFY(today && today->isEnabled());

    QSqlQuery insert(*m_designer->window->getDB(false));
    // Dates are stored as Julian day numbers, so the order's date is converted before it is
    // written.
    QVERIFY(insert.exec(QString("INSERT INTO t2 (f1, f3) VALUES (7, %1)").arg(QDate(2024, 4, 1).toJulianDay())));
    // The key of the new row is kept to find the same order again after the project has been
    // closed.
    const int order = insert.lastInsertId().toInt();
    // Cancel: the date goes nowhere, so nothing is asked.
    m_answerer->answerWith([](QWidget *window) {
        auto dialog = qobject_cast<modalRecalcToday *>(window);
        QVERIFY(dialog);
        QCOMPARE(child<QCalendarWidget>(dialog, "calendarWidget")->selectedDate(), QDate::currentDate());
        clickLater(dialog, "ctrl_Cancel");
    });
    today->trigger();
    // One answered dialog means that Cancel was not followed by the question.
    QCOMPARE(m_answerer->answered(), 1);
    QCOMPARE(m_answerer->unexpected(), 0);

    m_answerer->answerWith([](QWidget *window) {
        auto calendar = child<QCalendarWidget>(window, "calendarWidget");
        // A day before the calendar's earliest date is pulled up to it, 1 August 1900.
        calendar->setSelectedDate(QDate(1900, 7, 31));
        QCOMPARE(calendar->selectedDate(), QDate(1900, 8, 1));
        calendar->setSelectedDate(QDate(2024, 3, 1));
        clickLater(window, "ctrl_Recalc");
    });
    // Answers the question that follows Recalc.
    m_answerer->clickButton("Yes");
    // The date dialog, still open while the question is asked, closes itself after it.
    m_answerer->answerWith([](QWidget *window) { QVERIFY(qobject_cast<modalRecalcToday *>(window)); });
    // Created before the trigger, so a recalculation that ends within it is counted as well.
    QSignalSpy finished(owner(), &StructureOwner::recalculationFinished);
    today->trigger();
    // wait() looks for a further emission and would time out if the signal had already come, so
    // the count is looked at first.
    QVERIFY(finished.count() == 1 || finished.wait(10000));
    QCOMPARE(m_answerer->unexpected(), 0);
    QVERIFY2(m_answerer->seenTexts().join(QString()).contains("recalculated on 01.03.2024"), qPrintable(m_answerer->seenTexts().join('|')));

    // The project is closed while the separate sqlite3 process reads its database. It is opened
    // again before the result is compared, so a failed comparison still leaves an open project to
    // the tests that follow.
    m_designer->closeProject();
    const ProjectFixture::ShellResult shell =
        m_designer->fixture().shell(QString("SELECT f6 FROM t2 WHERE f0 = %1;").arg(order));
    QVERIFY(m_designer->reopen());
    // From 1 March 2024 to the order's 1 April; counted from today the order would be overdue.
    QCOMPARE(shell.output.trimmed(), QString("31 days"));
}

void TestResultFormEditor::everyTextIsTranslated_data()
{
    QTest::addColumn<QString>("language");
    for (const char *code : {"ru", "by", "ua", "kz", "en", "lt", "pl"})
        QTest::newRow(code) << QString(code);
}

// Cyrillic interfaces show no Latin words, the others no Cyrillic ones.
void TestResultFormEditor::everyTextIsTranslated()
{
    QFETCH(QString, language);
    // Set before the dialogs are built, so they are created with their texts in this language.
    CurrentLanguage current(language);
    const bool cyrillicScript = QStringList{"ru", "by", "ua", "kz"}.contains(language);
    // Field names in brackets and the system field stand as they are.
    const QStringList allowed{"[Result field]", "~today"};
    // The script of the language decides what counts as wrong. The allowed Latin words matter just
    // for the Cyrillic languages.
    const auto wrongTexts = [cyrillicScript, &allowed](QWidget *dialog) {
        return cyrillicScript ? untranslated(dialog, allowed) : cyrillic(dialog);
    };
    modalResultForm editor(panel(), owner()->takenNames(), false);
    QCOMPARE(wrongTexts(&editor), QStringList());
    modalResultFormCalc calc(panel(), 1, 1, true);
    QCOMPARE(wrongTexts(&calc), QStringList());
    for (QDialog *dialog : QList<QDialog *>{new modalResultFormField(panel(), {}, 2, false),
                                            new modalResultFormPostCalc(panel(), {})}) {
        QCOMPARE(wrongTexts(dialog), QStringList());
        delete dialog;
    }
    if (!cyrillicScript)
        return;
    // The calendar names months and days in the system's language.
    std::unique_ptr<QDialog> recalc(new modalRecalcToday(panel()));
    // The title, the hint and the buttons are collected one by one, so the calendar's own texts
    // stay out of the check. The system field's name is Latin by design and is cut from the hint.
    QStringList texts{recalc->windowTitle(), child<QLabel>(recalc.get(), "label_Hint")->text().remove("~today")};
    for (QPushButton *button : recalc->findChildren<QPushButton *>())
        texts << button->text();
    // One Latin letter is enough to list a text here, and the comparison then prints the text that
    // was not translated.
    QCOMPARE(texts.filter(QRegularExpression("[A-Za-z]")), QStringList());
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included at the end, after the definition.
VEXA_TEST_MAIN(TestResultFormEditor)
#include "tst_resultFormEditor.moc"
