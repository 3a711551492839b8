/*
 * Drives the link-form editor and the child-object dialog through their real widgets and checks
 * what ends up in the form and in the saved project. One designer with the worked example open
 * serves the whole run, while each test function or data row gets its own dialog answerer. A test
 * either opens a dialog from the designer, with its answer registered beforehand because the
 * dialog runs inside the triggering call, or builds the editor itself and looks at its working
 * form. Stored results are read back from the structure, through Python and xmllint for the XML
 * and through the SQLite shell for tables. Functions run in the order the slots are declared and
 * share the project, so what one stores is there for the next.
 */
#include "CurrentLanguage.h"
#include "DesignerWindow.h"
#include "DialogAnswerer.h"
#include "FormEditorWidgets.h"
#include "externalTool.h"
#include "testMain.h"

#include "OM/field/omFLinkField.h"
#include "OM/form/omFormLink.h"
#include "OM/form/omFormLinkChild.h"
#include "OM/formLinkField/omFormLinkDateField.h"
#include "OM/formLinkField/omFormLinkFLinkField.h"
#include "OM/formLinkField/omFormLinkNumberField.h"
#include "OM/formLinkField/omFormLinkObjField.h"
#include "OM/formLinkField/omFormLinkRadioField.h"
#include "OM/omObject.h"
#include "classes/Settings.h"
#include "classes/Str.h"
#include "classes/zizip/zizip.h"
#include "control/ctrlPopupCombiEx.h"
#include "mainWindow/MainWindow.h"
#include "structure/StructureOwner.h"
#include "view/formFieldLists.h"
#include "view/modalLinkForm.h"
#include "view/modalLinkFormChild.h"

#include <QAction>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QToolButton>

using namespace FormEditorWidgets;

namespace {

// Double-clicks the tool row of that text, as the user adds a field.
void addField(QWidget *editor, const QString &text)
{
    doubleClickRow(child<QListWidget>(editor, "listFields"), text);
}

// Only an exact text match counts, and the first one wins if two rows read the same. With no match
// the current row stays as it was, so the caller goes on with the field shown before.
void selectRow(QWidget *editor, const QString &text)
{
    auto fields = child<QListWidget>(editor, "listUsedFields");
    const QList<QListWidgetItem *> rows = fields->findItems(text, Qt::MatchExactly);
    if (!rows.isEmpty())
        fields->setCurrentItem(rows.first());
}

// findText() gives -1 for a text that is not offered, and setCurrentIndex(-1) then leaves the box
// with nothing selected. A misspelt entry therefore shows up in the checks that follow, not here.
void choose(QComboBox *box, const QString &text)
{
    box->setCurrentIndex(box->findText(text));
}

QStringList rowTexts(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

} // namespace

// The link-form editor and its properties pane on the worked example, in the real designer and
// structure owner; the stored structure is read back by Python and xmllint.
class TestLinkFormEditor : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs initTestCase() and cleanupTestCase() once around everything, but init() and
    // cleanup() around each test function and each row of a _data function. A slot ending in _data
    // is not a test; it fills the table for the slot of the same name without the suffix.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void newFormThroughTheConstructor();
    void cancelKeepsTheStoredForm();
    void paneShowsWhatIsStored_data();
    void paneShowsWhatIsStored();
    void systemObjectForm();
    void tabChoiceThroughThePopup();
    void checkListsShowTheirMarks_data();
    void checkListsShowTheirMarks();
    void fieldsWithoutObjectFieldKeepTheirPlace();
    void childObjectDialog();
    void everyTextIsTranslated_data();
    void everyTextIsTranslated();

private:
    // Both accessors ask the designer anew on each call, so nothing is cached across the closing
    // and reopening of the project in childObjectDialog().
    StructureOwner *owner() const { return m_designer->window->structure(); }
    sdiObjects *panel() const { return m_designer->designer(); }
    // The editor of a stored form, not run: the test works it directly.
    modalLinkForm *editorOf(const omFormLink &form, const QString &fieldText = QString());
    // The stored structure's link form of that name, as Python's xml.etree reads the container:
    // the attributes of FR and of each F of its FF.
    QJsonObject storedForm(const QString &name);

    // Lives from initTestCase() to cleanupTestCase(), so changes to the project carry over between
    // tests.
    DesignerWindow *m_designer = nullptr;
    DialogAnswerer *m_answerer = nullptr;
};

void TestLinkFormEditor::initTestCase()
{
    m_designer = new DesignerWindow;
    QVERIFY(m_designer->open(ProjectFixture::workedExample()));
}

void TestLinkFormEditor::cleanupTestCase()
{
    delete m_designer;
}

void TestLinkFormEditor::init()
{
    // A new answerer for each run starts with no registered answers and its own count of
    // unexpected windows, so the checks for unexpected() being 0 speak about the current run
    // alone.
    m_answerer = new DialogAnswerer;
}

void TestLinkFormEditor::cleanup()
{
    delete m_answerer;
}

// The caller owns the returned editor and has to delete it; the tests here use delete or a
// unique_ptr. The last constructor argument is true for a form that is already stored, while the
// tests that begin a new form pass false. A non-empty fieldText names the row that is selected
// once the form is loaded.
modalLinkForm *TestLinkFormEditor::editorOf(const omFormLink &form, const QString &fieldText)
{
    auto editor = new modalLinkForm(panel(), owner()->takenNames(), true);
    editor->SetForm(&form, fieldText);
    return editor;
}

QJsonObject TestLinkFormEditor::storedForm(const QString &name)
{
    // Under "-c" the script's own arguments start at argv[1]: container, password, form name,
    // output file. Trailing zero bytes are cut from the entry because an XML parser rejects them.
    // The text is written to structure.xml before it is parsed, so xmllint below judges the very
    // same bytes even if ElementTree gives up on them.
    const ToolResult python = runTool(
        "python3",
        {"-c",
         "import json, sys, zipfile, xml.etree.ElementTree as ET\n"
         "text = zipfile.ZipFile(sys.argv[1]).read('v4', pwd=sys.argv[2].encode()).rstrip(b'\\0')\n"
         "open(sys.argv[4], 'wb').write(text)\n"
         "root = ET.fromstring(text)\n"
         "for form in root.find('VF'):\n"
         "    if form.get('t') == '1' and form.get('n') == sys.argv[3]:\n"
         "        print(json.dumps({'form': form.attrib, 'fields': [f.attrib for f in form.find('FF')]}))\n",
         m_designer->fixture().folder() + "/Vexa4_5.vst", QString::fromLatin1(zizip::defaultCurrentPassword()), name,
         m_designer->fixture().folder() + "/structure.xml"});
    // A failing script is only logged here. It has then printed no usable JSON, so the result
    // still comes out as an empty object and the caller's check for emptiness catches it.
    if (python.exitCode != 0)
        qWarning() << python.err;
    const ToolResult lint = runTool("xmllint", {"--noout", m_designer->fixture().folder() + "/structure.xml"});
    if (lint.exitCode != 0)
        return QJsonObject();
    // Empty output, when no form has that name, parses to a null document and so to an empty
    // object. Two forms of the same name would print two JSON texts, which is no valid document
    // and gives an empty object as well.
    return QJsonDocument::fromJson(python.out).object();
}

void TestLinkFormEditor::newFormThroughTheConstructor()
{
    VEXA_REQUIRE_TOOL("python3");
    VEXA_REQUIRE_TOOL("xmllint");
    // Read before the editor opens, because the new form is expected to get exactly this id.
    // Comparing with the counter and not with a fixed number keeps the test independent of ids
    // used earlier.
    const int nextId = owner()->nextId();
    QAction *ofLinks = nullptr;
    for (QAction *action : panel()->findChildren<QAction *>())
        if (action->text() == "of links")
            ofLinks = action;
    QVERIFY(ofLinks && ofLinks->isEnabled());

    // Registered before trigger(), which returns only after the dialog is done. A failing QVERIFY
    // or QCOMPARE in here leaves just the lambda; the outer function goes on after trigger() with
    // its own checks.
    m_answerer->answerWith([](QWidget *window) {
        auto editor = qobject_cast<modalLinkForm *>(window);
        QVERIFY(editor);
        // Choosing the object is what fills in the defaults compared below: the name, the prefix,
        // the buttons and all eight tabs.
        choose(child<QComboBox>(editor, "boxObj"), "Orders");
        QCOMPARE(child<QLineEdit>(editor, "editName")->text(), QString("Orders"));
        QCOMPARE(child<QLineEdit>(editor, "editPrefix")->text(), QString("_"));
        QCOMPARE(child<QLineEdit>(editor, "editControlBtns")->text(), QString("Create, Edit, Delete"));
        QCOMPARE(child<QLineEdit>(editor, "editTabs")->text(), QString("1,2,3,4,5,6,7,8"));
        auto used = child<QListWidget>(editor, "listUsedFields");
        // A Reminder is listed but no form shows it.
        addField(editor, "Call back");
        QCOMPARE(used->count(), 0);

        addField(editor, "No");
        auto pages = child<QStackedWidget>(editor, "stackedWidget");
        QCOMPARE(pages->currentWidget()->objectName(), QString("pageNumber"));
        child<QToolButton>(editor, "radio_NumberInFilterVisible")->click();
        choose(child<QComboBox>(editor, "boxNumberCondFirst"), ">=");
        child<QSpinBox>(editor, "spinNumberFirst")->setValue(100);
        auto second = child<QComboBox>(editor, "boxNumberCondSecond");
        // Setting a second operator and taking it back must leave no trace. The exact comparison
        // of the stored field further down holds only fini1_t and fini1_v, so a leftover second
        // condition would make it fail.
        choose(second, "<");
        QVERIFY(child<QSpinBox>(editor, "spinNumberSecond")->isEnabled());
        second->setCurrentIndex(0);
        QVERIFY(!child<QSpinBox>(editor, "spinNumberSecond")->isEnabled());

        addField(editor, "Client status");
        QCOMPARE(pages->currentWidget()->objectName(), QString("pageRadio"));
        child<QToolButton>(editor, "radio_RadioInFilterVisible")->click();
        // Key events make the line edit report the text as user input; setText() would not emit
        // textEdited().
        QTest::keyClicks(child<QLineEdit>(editor, "editRadioInitialFilter"), "VIP");
        QCOMPARE(rowTexts(used), QStringList({"No", "Client status"}));
        // The spaces at both ends are trimmed on saving, while the line break inside has to
        // survive. An XML parser turns a raw line break in an attribute into a space, so the
        // comparison below holds only if it was written as a character reference.
        child<QLineEdit>(editor, "editGroup")->setText(" Sales \"<&>\" %1\n2 ");
        child<QLineEdit>(editor, "editFolder")->setText("[Client.Name] <&>");
        // Queued with a zero timer so that the click comes after this lambda has returned, when
        // the dialog's event loop is running again. Save then closes the dialog and trigger()
        // returns.
        QTimer::singleShot(0, child<QPushButton>(editor, "ctrl_Save"), &QPushButton::click);
    });
    ofLinks->trigger();
    QCOMPARE(m_answerer->unexpected(), 0);
    QCOMPARE(owner()->nextId(), nextId + 1);
    QVERIFY(owner()->getForm(nextId));

    const QJsonObject stored = storedForm("Orders");
    QVERIFY2(!stored.isEmpty(), "the container reads back as XML with the new form");
    const QJsonObject form = stored.value("form").toObject();
    QCOMPARE(form.value("id").toString(), QString::number(nextId));
    QCOMPARE(form.value("oid").toString(), QString("2"));
    QCOMPARE(form.value("pr").toString(), QString("_"));
    // The line edit showed the captions "Create, Edit, Delete", but the structure keeps the keys,
    // here 1, 3 and 4.
    QCOMPARE(form.value("btn").toString(), QString("1,3,4"));
    QCOMPARE(form.value("tabs").toString(), QString("1,2,3,4,5,6,7,8"));
    QCOMPARE(form.value("etabs").toString(), QString("1,2,3,4,5,6,7,8"));
    QVERIFY(!form.contains("hrc"));
    // Texts with quotes, brackets, ampersands, placeholders and line breaks come back as typed.
    QCOMPARE(form.value("g").toString(), QString("Sales \"<&>\" %1\n2"));
    QCOMPARE(form.value("tsd").toString(), QString("[Client.Name] <&>"));
    const QJsonArray fields = stored.value("fields").toArray();
    QCOMPARE(fields.size(), 2);
    // Whole objects are compared, so an attribute too many fails just like a missing one. The
    // operator ">=" is stored as "2" and the bound as "100".
    QCOMPARE(fields.at(0).toObject(), QJsonObject({{"id", "1"}, {"t", "2"}, {"l", "1"}, {"f", "1"},
                                                    {"fini1_t", "2"}, {"fini1_v", "100"}}));
    QCOMPARE(fields.at(1).toObject(),
             QJsonObject({{"id", "7"}, {"t", "26"}, {"it", "8"}, {"l", "1"}, {"f", "1"}, {"fini", "VIP"}}));
}

void TestLinkFormEditor::cancelKeepsTheStoredForm()
{
    const omForm *stored = owner()->getForm(4);
    QVERIFY(stored);
    // The snapshot is a string made from a clone, so nothing the editor does later to the stored
    // form can alter it.
    const QString before = std::unique_ptr<omForm>(stored->clone())->Serialize();
    QVERIFY(DesignerWindow::select(m_designer->find<QListWidget>("listObjForm"), "Order book"));
    m_answerer->answerWith([](QWidget *window) {
        auto editor = qobject_cast<modalLinkForm *>(window);
        QVERIFY(editor);
        QVERIFY(!child<QComboBox>(editor, "boxObj")->isEnabled());
        // The edits cover the form's own name, a number field, an object field and an added field,
        // so a change that reached the stored form directly at one of these levels would show in
        // the comparison after Cancel.
        child<QLineEdit>(editor, "editName")->setText("Renamed");
        selectRow(editor, "No");
        child<QToolButton>(editor, "radio_NumberInFilterHidden")->click();
        child<QComboBox>(editor, "boxNumberCondFirst")->setCurrentIndex(0);
        selectRow(editor, "Client");
        child<QLineEdit>(editor, "editObjInitValue")->setText("x");
        addField(editor, "Sum");
        QTimer::singleShot(0, child<QPushButton>(editor, "ctrl_Cancel"), &QPushButton::click);
    });
    m_designer->find<QToolButton>("btn_FormLink_Edit")->click();
    QCOMPARE(m_answerer->unexpected(), 0);
    // The structure is saved before the comparison, so that edits which only take effect on saving
    // would be seen too.
    QVERIFY(owner()->saveStructure());
    QCOMPARE(std::unique_ptr<omForm>(owner()->getForm(4)->clone())->Serialize(), before);

    // A new prefix that makes a taken full name is refused, also when the name stays.
    omFormLink renamed(*static_cast<const omFormLink *>(owner()->getForm(4)));
    renamed.name = "rders";
    modalLinkForm *editor = editorOf(renamed);
    // The spy counts over both clicks. With the prefix "O" the full name is "O" + "rders" =
    // "Orders", which is taken: no signal, and the name is marked invalid. With the prefix emptied
    // it is "rders", which is free, and the count goes to 1.
    QSignalSpy saves(editor, &modalLinkForm::SaveForm);
    child<QLineEdit>(editor, "editPrefix")->setText("O");
    child<QPushButton>(editor, "ctrl_Save")->click();
    QCOMPARE(saves.count(), 0);
    QCOMPARE(child<QLineEdit>(editor, "editName")->styleSheet(), Str::styleInvalid());
    child<QLineEdit>(editor, "editPrefix")->setText(QString());
    child<QPushButton>(editor, "ctrl_Save")->click();
    QCOMPARE(saves.count(), 1);
    delete editor;
}

void TestLinkFormEditor::paneShowsWhatIsStored_data()
{
    // The texts in stored and shown are keys that paneShowsWhatIsStored() compares literally to
    // pick its setup and its checks. A new row needs a matching branch for shown, since an unknown
    // key would run no checks; an empty stored means the copy of the form is loaded unchanged.
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");

    // stored names what the copy of form 4 holds before it is loaded; shown what the pane shows
    // and keeps, after the steps the row's name says.
    QTest::newRow("empty operator takes the condition away") << "No" << "" << "op1 -1";
    QTest::newRow("stored operator naming nothing shows the empty entry") << "No" << "op1 9" << "op1 9";
    QTest::newRow("object filter off and on shows the stored values") << "Client" << "" << "fini_usr client";
    QTest::newRow("go-to naming nothing shows the empty entry") << "Client" << "goto 77" << "goto 77";
    QTest::newRow("sum object not offered shows empty boxes") << "No" << "c_oid 99" << "c_oid 99";
    QTest::newRow("date bounds out of range and no number") << "Date" << "f_l 400" << "f_l 400";
}

void TestLinkFormEditor::paneShowsWhatIsStored()
{
    QFETCH(QString, row);
    QFETCH(QString, stored);
    QFETCH(QString, shown);

    // Works on a copy, so the shared project stays as it is for the other rows. The copy is
    // declared before the editor and therefore outlives it.
    omFormLink form(*static_cast<const omFormLink *>(owner()->getForm(4)));
    // The static casts are unchecked. They rely on fields 1, 2 and 3 of form 4 in the worked
    // example being a number, an object and a date field; if the example changes, these ids must
    // change with it.
    auto number = static_cast<omFormLinkNumberField *>(form.fieldById(1));
    auto client = static_cast<omFormLinkObjField *>(form.fieldById(2));
    auto date = static_cast<omFormLinkDateField *>(form.fieldById(3));
    if (stored == "op1 9")
        number->op1 = 9;
    else if (stored == "goto 77")
        client->gotoId = 77;
    else if (stored == "c_oid 99")
        number->sumObjectId = 99;
    else if (stored == "f_l 400") {
        date->lowerOffset = "400";
        date->upperOffset = "x";
    }
    std::unique_ptr<modalLinkForm> editor(editorOf(form));
    const omFormLink &working = editor->workingForm();
    // Looks the field up on each call, so the checks see the working form as it is after the
    // latest click and not a pointer taken earlier.
    const auto field = [&](int id) { return working.fieldById(id); };

    if (shown == "op1 -1") {
        selectRow(editor.get(), row);
        QCOMPARE(child<QSpinBox>(editor.get(), "spinNumberFirst")->value(), 100);
        // Entry 0 is the empty operator and is held as -1. A field without an operator writes
        // neither its operator nor its bound, although 100 was set, hence the check that no
        // "fini1" appears at all.
        child<QComboBox>(editor.get(), "boxNumberCondFirst")->setCurrentIndex(0);
        QVERIFY(!child<QSpinBox>(editor.get(), "spinNumberFirst")->isEnabled());
        QCOMPARE(static_cast<omFormLinkNumberField *>(field(1))->op1, -1);
        QVERIFY(!field(1)->serialize().contains("fini1"));
    } else if (shown == "op1 9") {
        // The pane has no entry for operator 9 and shows the empty one, yet the field keeps 9.
        // Merely showing a field must not write the shown value back, or opening and saving a form
        // would lose data.
        selectRow(editor.get(), row);
        QCOMPARE(child<QComboBox>(editor.get(), "boxNumberCondFirst")->currentIndex(), 0);
        QVERIFY(!child<QSpinBox>(editor.get(), "spinNumberFirst")->isEnabled());
        QCOMPARE(static_cast<omFormLinkNumberField *>(field(1))->op1, 9);
    } else if (shown == "fini_usr client") {
        selectRow(editor.get(), row);
        auto edit = child<QLineEdit>(editor.get(), "editObjFilterInitField");
        QCOMPARE(edit->text(), QString("client"));
        // Switching the filter off empties and disables the edit, but the value has to come back
        // when a filter is chosen again, so a stray click costs the user nothing.
        child<QToolButton>(editor.get(), "radio_ObjInFilterNo")->click();
        QVERIFY(edit->text().isEmpty() && !edit->isEnabled());
        child<QToolButton>(editor.get(), "radio_ObjInFilterHidden")->click();
        QCOMPARE(edit->text(), QString("client"));
        QCOMPARE(static_cast<omFormLinkObjField *>(field(2))->filterUserField, QString("client"));
        // The go-to list: the forms of the linked object, then the object.
        auto box = child<QComboBox>(editor.get(), "boxObjGoto");
        QCOMPARE(box->count(), 4);
        QCOMPARE(box->currentText(), QString("Clients"));
    } else if (shown == "goto 77") {
        selectRow(editor.get(), row);
        QCOMPARE(child<QComboBox>(editor.get(), "boxObjGoto")->currentIndex(), 0);
        QCOMPARE(static_cast<omFormLinkObjField *>(field(2))->gotoId, 77);
    } else if (shown == "c_oid 99") {
        // The field shown before sums Items.Qty; the next one's boxes do not keep that.
        selectRow(editor.get(), "Sum");
        QCOMPARE(child<QComboBox>(editor.get(), "boxNumberCalcObject")->currentText(), QString("Items"));
        QCOMPARE(child<QComboBox>(editor.get(), "boxNumberCalcField")->currentText(), QString("Qty"));
        selectRow(editor.get(), row);
        QCOMPARE(child<QComboBox>(editor.get(), "boxNumberCalcObject")->currentIndex(), 0);
        QCOMPARE(child<QComboBox>(editor.get(), "boxNumberCalcField")->count(), 0);
        QCOMPARE(static_cast<omFormLinkNumberField *>(field(1))->sumObjectId, 99);
    } else if (shown == "f_l 400") {
        selectRow(editor.get(), row);
        // The stored offset "400" is shown as 365 and the text "x" as 0, while both strings stay
        // in the field as they were. Only a choice by the user changes them: "Notset" clears the
        // upper offset.
        QCOMPARE(child<QSpinBox>(editor.get(), "spinDateLowerInitial")->value(), 365);
        QCOMPARE(child<QSpinBox>(editor.get(), "spinDateUpperInitial")->value(), 0);
        QCOMPARE(static_cast<omFormLinkDateField *>(field(3))->lowerOffset, QString("400"));
        QCOMPARE(static_cast<omFormLinkDateField *>(field(3))->upperOffset, QString("x"));
        child<QToolButton>(editor.get(), "radio_DateUpperNotset")->click();
        QVERIFY(static_cast<omFormLinkDateField *>(field(3))->upperOffset.isEmpty());
    }
}

void TestLinkFormEditor::systemObjectForm()
{
    const int nextId = owner()->nextId();
    modalLinkForm editor(panel(), owner()->takenNames(), false);
    QString saved;
    QList<int> tabs, editTabs;
    // The slot copies out what the test needs while the signal is being delivered, so the form
    // pointer is not used after the slot returns.
    connect(&editor, &modalLinkForm::SaveForm, [&](omForm *form, QString) {
        saved = form->Serialize();
        tabs = static_cast<omFormLink *>(form)->tabs;
        editTabs = static_cast<omFormLink *>(form)->editTabs;
    });
    auto box = child<QComboBox>(&editor, "boxObj");
    // The system object is the last entry and has id 0. Zero is a real object id here and not a
    // sign for "nothing chosen", as the check for oid="0" in the saved text confirms.
    QCOMPARE(box->itemText(box->count() - 1), QString("~Objects and forms"));
    QCOMPARE(box->itemData(box->count() - 1).toInt(), 0);
    box->setCurrentIndex(box->count() - 1);
    auto used = child<QListWidget>(&editor, "listUsedFields");
    QCOMPARE(rowTexts(used), QStringList{"Name2"});
    // The last field stays; no popup opens.
    used->setCurrentRow(0);
    // The list removes a row on the release of Delete, so the release alone is sent. sendEvent()
    // handles it before returning, and the row count can be checked at once.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(used, &release);
    QCOMPARE(used->count(), 1);
    child<QPushButton>(&editor, "obj_Combi_Tabs")->click();
    QVERIFY(editor.findChildren<ctrlPopupCombiEx *>().isEmpty());
    child<QPushButton>(&editor, "ctrl_Save")->click();
    QCOMPARE(tabs, QList<int>{1});
    QCOMPARE(editTabs, QList<int>());
    QVERIFY2(saved.contains("oid=\"0\" "), qPrintable(saved));
    // A new form uses up one id of the shared owner, so the counter has moved by one here as well.
    QCOMPARE(owner()->nextId(), nextId + 1);
}

void TestLinkFormEditor::tabChoiceThroughThePopup()
{
    omObject *clients = owner()->getObject(1);
    const QString titles = clients->tabTitles;
    // The object belongs to the shared project, so the old titles are put back at the end. With
    // three titles given, tabs 1 to 3 show them and tabs 4 to 8 fall back to their numbers.
    clients->tabTitles = "Main,Extra,Main";
    modalLinkForm editor(panel(), owner()->takenNames(), false);
    choose(child<QComboBox>(&editor, "boxObj"), "Clients");
    QCOMPARE(child<QLineEdit>(&editor, "editTabs")->text(), QString("Main,Extra,Main,4,5,6,7,8"));
    child<QPushButton>(&editor, "obj_Combi_Tabs")->click();
    auto popup = editor.findChild<ctrlPopupCombiEx *>();
    QVERIFY(popup && popup->isVisible());
    // All eight are chosen: the popup is left with the third "Main" and 4.
    QList<QAbstractButton *> rows = popup->findChildren<QAbstractButton *>(QRegularExpression("^radio_ccc_"));
    QCOMPARE(rows.size(), 8);
    // The rows read Main, Extra, Main, 4, 5, 6, 7, 8, all checked. The loop unchecks Extra and 5
    // to 8, and the click after it unchecks the first Main, leaving the third row and 4. As the
    // choice is resolved by title, "Main" gives key 1 and not 3, so the tabs become 1 and 4.
    for (QAbstractButton *row : rows)
        if (row->text() != "Main" && row->text() != "4")
            row->click();
    rows.first()->click();
    QCOMPARE(child<QLineEdit>(&editor, "editTabs")->text(), QString("Main, 4"));
    // Two tabs of one title: the smaller key.
    QCOMPARE(editor.workingForm().tabs, QList<int>({1, 4}));
    popup->close();
    clients->tabTitles = titles;
}

void TestLinkFormEditor::checkListsShowTheirMarks_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Control") << "obj_Combi_Btns";
    QTest::newRow("visible") << "obj_Combi_Tabs";
    QTest::newRow("editable") << "obj_Combi_EditTabs";
}

// Under the program's style sheet each check list of the editor marks what is checked, and a
// click takes the mark away.
void TestLinkFormEditor::checkListsShowTheirMarks()
{
    QFETCH(QString, button);
    // Set before the editor is built, so the editor and its popup are drawn with the marks of the
    // style sheet.
    qApp->setStyleSheet(Settings().styleSheet());
    modalLinkForm editor(panel(), owner()->takenNames(), false);
    choose(child<QComboBox>(&editor, "boxObj"), "Clients");
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    child<QPushButton>(&editor, button)->click();
    // A QPointer turns null when its object is destroyed, which is how the last check sees that
    // closing the popup also deletes it.
    QPointer<ctrlPopupCombiEx> popup = editor.findChild<ctrlPopupCombiEx *>();
    QVERIFY(popup && popup->isVisible());
    const QList<QAbstractButton *> rows = popup->findChildren<QAbstractButton *>(QRegularExpression("^radio_ccc_"));
    QVERIFY(!rows.isEmpty());
    // The marks are judged by the pixels drawn, not just by isChecked(): more than 8 for a checked
    // row and exactly 0 once the click has taken the mark away.
    for (QAbstractButton *row : rows) {
        QVERIFY(row->isChecked());
        QVERIFY2(checkMarkPixels(row) > 8, qPrintable(row->text()));
    }
    rows.first()->click();
    QVERIFY(!rows.first()->isChecked());
    QCOMPARE(checkMarkPixels(rows.first()), 0);
    // With VEXA_GRAB_DIR set, a picture of the popup is kept there under the button's name, for
    // looking at by eye; the outcome of the test does not depend on it.
    if (!qEnvironmentVariableIsEmpty("VEXA_GRAB_DIR"))
        popup->grab().save(QDir(qEnvironmentVariable("VEXA_GRAB_DIR")).filePath(button + ".png"));
    popup->close();
    // deleteLater() normally waits for the event loop. Sending the deferred deletions by hand
    // carries them out now, so the pointer can be checked in the next line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!popup);
}

void TestLinkFormEditor::fieldsWithoutObjectFieldKeepTheirPlace()
{
    // Field 5 of the stored form shows a field Orders no longer has; rows and positions differ.
    omFormLink form(*static_cast<const omFormLink *>(owner()->getForm(4)));
    // No field of the object has id 50, so this entry stays in the form but gets no row in the
    // list.
    form.fieldById(5)->id = 50;
    std::unique_ptr<modalLinkForm> editor(editorOf(form, "Client status"));
    auto used = child<QListWidget>(editor.get(), "listUsedFields");
    QCOMPARE(rowTexts(used), QStringList({"No", "Client", "Date", "Sum", "Client status", "Age"}));
    QCOMPARE(used->currentItem()->text(), QString("Client status"));
    QCOMPARE(child<QStackedWidget>(editor.get(), "stackedWidget")->currentWidget()->objectName(), QString("pageRadio"));
    // Delete, then move "Age" before "Client status": the form keeps 50 where it was.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(used, &release);
    // With "Client status" deleted the rows are No, Client, Date, Sum, Age, so Age is row 4.
    // move(3) puts it in front of Sum, which is why 6 comes before 4 in the ids.
    used->setCurrentRow(4);
    auto lists = editor->findChild<formFieldLists *>();
    QVERIFY(lists);
    lists->move(3);
    QList<int> ids;
    // The ids are read from the working form and not from the list, because the list cannot show
    // 50: the form holds six fields for five rows.
    for (const omFormLinkField *field : editor->workingForm().fields)
        ids << field->id;
    QCOMPARE(ids, QList<int>({1, 2, 3, 6, 4, 50}));
    QCOMPARE(rowTexts(used), QStringList({"No", "Client", "Date", "Age", "Sum"}));
}

void TestLinkFormEditor::childObjectDialog()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    QVERIFY(DesignerWindow::select(m_designer->find<QListWidget>("listObjForm"), "Order book"));
    QStringList offered;
    // Two answers are registered before the button is clicked: this one for the dialog and the OK
    // below for the message box that the refused save brings up. The list is captured by reference
    // and outlives the dialog.
    m_answerer->answerWith([&offered](QWidget *window) {
        auto dialog = qobject_cast<modalLinkFormChild *>(window);
        QVERIFY(dialog);
        // The clicks run once the answerer is free to answer the message box of the first save.
        QTimer::singleShot(0, dialog, [dialog, &offered] {
            auto objects = child<QComboBox>(dialog, "boxObject");
            for (int i = 0; i < objects->count(); ++i)
                offered << objects->itemText(i);
            objects->setCurrentIndex(objects->count() - 1);
            QCOMPARE(child<QLineEdit>(dialog, "editName")->text(), QString("~Objects and forms"));
            // The system object is refused as long as the relation is not the equal one, so the
            // message appears and the dialog must stay open for the rest of the steps.
            child<QPushButton>(dialog, "ctrl_Save")->click();
            QVERIFY(dialog->isVisible());
            choose(objects, "Clients");
            // A name already present stays.
            QCOMPARE(child<QLineEdit>(dialog, "editName")->text(), QString("~Objects and forms"));
            child<QLineEdit>(dialog, "editName")->setText(" Clients\n\"<&>\" %1 ");
            child<QToolButton>(dialog, "radio_RelationEqual")->click();
            auto targets = child<QComboBox>(dialog, "boxGoto");
            QCOMPARE(targets->count(), 4);
            choose(targets, "Client balance");
            child<QPushButton>(dialog, "ctrl_Save")->click();
        });
    });
    m_answerer->clickButton("OK");
    m_designer->find<QToolButton>("btn_FormLinkChildAdd")->click();
    QCOMPARE(m_answerer->unexpected(), 0);
    QCOMPARE(offered, QStringList({"", "Clients", "~Objects and forms"}));
    QVERIFY(m_answerer->seenTexts().contains("System object can only be used in equal link."));
    const auto form = static_cast<const omFormLink *>(owner()->getForm(4));
    const omFormLinkChild *entry = form->childByObjectId(1);
    QVERIFY(entry);
    QCOMPARE(entry->name, QString("Clients\n\"<&>\" %1"));
    // The equal relation is stored as 2 and the chosen target "Client balance" as form id 6. An
    // equal link also joins the two objects themselves, here 1 (Clients) and 2 (Orders).
    QCOMPARE(entry->relation, 2);
    QCOMPARE(entry->gotoId, 6);
    QVERIFY(owner()->getEqualLinkObject(1, 2));

    // Edited: the object and the relation stay; Cancel leaves the stored entry as it was.
    auto table = m_designer->find<QTableWidget>("tbl_FormLinkChildren");
    // The row is found by the object id kept in the first column, so the test does not depend on
    // the order of the children.
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 0)->data(Qt::UserRole).toInt() == 1)
            table->selectRow(row);
    m_answerer->answerWith([](QWidget *window) {
        auto dialog = qobject_cast<modalLinkFormChild *>(window);
        QVERIFY(dialog);
        QVERIFY(!child<QComboBox>(dialog, "boxObject")->isEnabled());
        QVERIFY(child<QToolButton>(dialog, "radio_RelationEqual")->isChecked());
        QCOMPARE(child<QComboBox>(dialog, "boxGoto")->currentText(), QString("Client balance"));
        child<QLineEdit>(dialog, "editName")->setText("Other");
        child<QToolButton>(dialog, "radio_ControlForbidden")->click();
        dialog->reject();
    });
    m_designer->find<QToolButton>("btn_FormLinkChildEdit")->click();
    QCOMPARE(m_answerer->unexpected(), 0);
    QCOMPARE(form->childByObjectId(1)->name, QString("Clients\n\"<&>\" %1"));

    // The project is closed before the shell opens its database. The pointers form and entry come
    // from before the closing, so after reopen() the form is fetched again.
    m_designer->closeProject();
    const ProjectFixture::ShellResult shell = m_designer->fixture().shell(".tables\n");
    // The output is split at white space and whole names are compared, so a table such as t1_20
    // would not pass for t1_2. The two numbers are the ids of the linked objects.
    QVERIFY2(shell.output.split(QRegularExpression("\\s+")).contains("t1_2"), qPrintable(shell.output));
    QVERIFY(m_designer->reopen());
    const auto reloaded = static_cast<const omFormLink *>(owner()->getForm(4));
    QCOMPARE(reloaded->childByObjectId(1)->name, QString("Clients\n\"<&>\" %1"));
}

void TestLinkFormEditor::everyTextIsTranslated_data()
{
    QTest::addColumn<QString>("language");
    for (const char *code : {"ru", "by", "ua", "kz", "en", "lt", "pl"})
        QTest::newRow(code) << QString(code);
}

// Every page of the field pane, in every language: Cyrillic interfaces show no Latin words, the
// others no Cyrillic ones.
void TestLinkFormEditor::everyTextIsTranslated()
{
    QFETCH(QString, language);
    // Declared before the dialogs, so the language is in force when their texts are set and is let
    // go only after they are destroyed.
    CurrentLanguage current(language);
    const bool cyrillicScript = QStringList{"ru", "by", "ua", "kz"}.contains(language);
    // Gives the list of offending texts, so an empty list means success. "[Field]" is passed as an
    // exception because it stays Latin in the Cyrillic interfaces too.
    const auto wrongTexts = [cyrillicScript](QWidget *dialog) {
        return cyrillicScript ? untranslated(dialog, {"[Field]"}) : cyrillic(dialog);
    };
    modalLinkForm editor(panel(), owner()->takenNames(), false);
    QCOMPARE(wrongTexts(&editor), QStringList());
    modalLinkFormChild dialog(panel(), 2, false, {}, {});
    QCOMPARE(wrongTexts(&dialog), QStringList());
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// file has to be included after it.
VEXA_TEST_MAIN(TestLinkFormEditor)
#include "tst_linkFormEditor.moc"
