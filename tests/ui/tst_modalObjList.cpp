/*
 * Exercises the object editor on a real project and compares what it hands over on Save. The
 * project is built once, and cleanup() builds it anew only when a test has set m_changed, so a
 * test sets that flag before its first change. openEditor() makes the editor under test and gives
 * it a store that merely collects objects in m_saved; tests that need the structure file or the
 * base pass the collected object on to the structure owner themselves. Widgets are reached by
 * object name through child(), and text is entered key by key through type(), so that the editor's
 * validators take part.
 */
#include "DialogAnswerer.h"
#include "ProjectFixture.h"
#include "externalTool.h"
#include "testMain.h"

#include "OM/field/omCalcField.h"
#include "OM/field/omColorField.h"
#include "OM/field/omCombiField.h"
#include "OM/field/omCompositeField.h"
#include "OM/field/omDateField.h"
#include "OM/field/omFLinkField.h"
#include "OM/field/omLabelField.h"
#include "OM/field/omNumberField.h"
#include "OM/field/omObjField.h"
#include "OM/field/omPeriodField.h"
#include "OM/field/omRadioField.h"
#include "OM/field/omReminderField.h"
#include "OM/field/omStringField.h"
#include "OM/field/omTimeField.h"
#include "OM/form/omForm.h"
#include "OM/omObject.h"
#include "classes/usefulFunctions.h"
#include "classes/zizip/zizip.h"
#include "control/ctrlColor.h"
#include "data/dbHelper.h"
#include "mainWindow/MainWindow.h"
#include "modal/modalObjList.h"
#include "modal/propField.h"
#include "structure/StructureOwner.h"

#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolButton>

namespace {

// The object editor with the source of a drag fixed, as a real drag would tell it. The toolkit
// delivers a drop only while a real drag runs, so the test hands it to the editor's filter.
class DropSourceEditor : public modalObjList
{
public:
    using modalObjList::modalObjList;
    // The widget the next delivered drop is said to come from; null stands for a drag begun
    // outside the editor.
    QObject *source = nullptr;
    // eventFilter() is protected, so the test reaches it through this subclass. The result tells
    // whether the filter took the event.
    bool deliver(QWidget *target, QEvent *event) { return eventFilter(target, event); }

protected:
    // A drop event built by hand has no drag behind it and so knows no source; the editor gets the
    // one set by the test.
    QObject *dropSource(const QDropEvent *) const override { return source; }
};

// One call of the editor's store. The object is held by value, so tests can go on reading it after
// the editor has been accepted.
struct Saved
{
    omObject object;
    QString lastFieldName;
};

} // namespace

// The object editor and its field-properties pane, offscreen on a real project opened by a real
// main window; the test stands in for the structure designer that stores what the editor's Save
// hands over.
class TestModalObjList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void newFieldsAreNamedNumbered();
    void toolboxOffersTheKindsOfTheObjectType_data();
    void toolboxOffersTheKindsOfTheObjectType();
    void dropsInsertAndMove();
    void duplicateNamesAreRefused();
    void uniqueFieldName_data();
    void uniqueFieldName();
    void validators_data();
    void validators();
    void pages_data();
    void pages();
    void reminderPage();
    void newObjectReachesTheContainer();
    void editedObjectChangesTheTable();
    void cancelLeavesTheStructureFile();
    void deletionRefusals_data();
    void deletionRefusals();
    void saveChecks_data();
    void saveChecks();
    void choicesKeepTheirValues();
    void formulaMenu();
    void compositeApplication();
    void openedEditorFocusesTheNameAndGrowsTheFieldList();
    void takenFieldNameHoldsTheSave();
    void keysWorkOnAFieldPickedInTheList();
    void newFieldTakesTypingIntoItsName_data();
    void newFieldTakesTypingIntoItsName();

private:
    void openProject();
    // An objectId that the structure does not know, such as -1, opens the editor for a new object;
    // only then does type count, an existing object brings its own.
    DropSourceEditor *openEditor(int objectId = -1, const QString &lastField = QString(), int type = 1);
    // Shows the editor without blocking, so that the message boxes it opens are the ones answered.
    void showEditor();
    void addField(modalObjList *editor, int kind);
    template <class T>
    T *child(const QString &name) const
    {
        // Callers use the result without a check, so the warning names the missing widget before
        // the null pointer is used. The editor itself may be gone too, hence the test of m_editor.
        T *found = m_editor ? m_editor->findChild<T *>(name) : nullptr;
        if (!found)
            qWarning("no %s", qPrintable(name));
        return found;
    }
    QListWidget *fields() const { return child<QListWidget>("listFields"); }
    QStringList fieldTexts() const;
    void type(const QString &editName, const QString &text);
    void select(const QString &fullName);
    // True when the click on Save led to exactly one call of the store, false when the editor held
    // the save back.
    bool save();

    QTemporaryDir m_base;
    usefulFunctions *m_useful = nullptr;
    ProjectFixture *m_fixture = nullptr;
    MainWindow *m_window = nullptr;
    // Guarded, because an accepted editor may already have been deleted when a test looks at it
    // again.
    QPointer<DropSourceEditor> m_editor;
    QList<Saved> m_saved;
    // Set by a test before it changes the structure or the base, so that the project is rebuilt
    // even if the test stops at a failed check.
    bool m_changed = false;
};

void TestModalObjList::initTestCase()
{
    QVERIFY(m_base.isValid());
    // Set before the ini path is asked for and before the first main window is made, so that both
    // already find the temporary folder.
    qputenv("VEXA_BASE_DIR", m_base.path().toUtf8());
    // The tests compare English messages and look up toolbox entries by their English captions, so
    // the language is fixed before any window exists.
    Settings::writeIniValue(MainWindow::appIniPath(), QStringLiteral("Lg"), QStringLiteral("en"));
    m_useful = new usefulFunctions;
    // Expected texts further down hold dates in this form, such as 25.12.2015 in the composite
    // texts.
    m_useful->assignDateFormat("dd.MM.yyyy");
    openProject();
}

void TestModalObjList::openProject()
{
    // The window goes first, as it has the fixture's project open. On the first call both pointers
    // are null and deleting them does nothing.
    delete m_window;
    delete m_fixture;
    m_fixture = new ProjectFixture;
    QVERIFY(m_fixture->createProject(ProjectFixture::workedExample()));
    // Dates are stored as Julian day numbers, 2457382 for 25.12.2015. The three rows cover a set
    // date, a zero and an empty text, and the third name looks like a field reference;
    // compositeApplication() relies on all of these.
    m_fixture->insertRow("t1", {{"f1", "Gift \"box\""}, {"f3", QDate(2015, 12, 25).toJulianDay()}, {"f5", "VIP"}});
    m_fixture->insertRow("t1", {{"f1", "Ann"}, {"f3", 0}, {"f5", "New"}});
    m_fixture->insertRow("t1", {{"f1", "[Born]"}, {"f3", ""}, {"f5", ""}});
    // The fixture lets go of the base before the main window opens the same one.
    m_fixture->closeBase();
    m_window = new MainWindow;
    // The root has to be known before LoadProject(), which gets only the project's name.
    m_window->projectsRoot = m_fixture->projectsRoot();
    m_window->LoadProject(m_fixture->projectName());
    QCOMPARE(m_window->projectType(), 1);
    // The structure file is now a container written by the structure owner.
    QVERIFY(m_window->structure()->saveStructure());
    // Reached only if all checks above passed, as a failed one returns from here. A flag that was
    // set then stays set, and the next cleanup() tries again.
    m_changed = false;
}

void TestModalObjList::init()
{
    // init() runs before each data row as well, so m_saved.last() cannot come from an earlier row.
    m_saved.clear();
}

void TestModalObjList::cleanup()
{
    // The editor was built on the main window, which openProject() deletes, so it has to go first.
    // If it has already deleted itself, the guarded pointer is null and this does nothing.
    delete m_editor;
    // Tests that change the structure or the base leave the next one a fresh project.
    if (m_changed)
        openProject();
}

void TestModalObjList::cleanupTestCase()
{
    delete m_window;
    delete m_fixture;
}

DropSourceEditor *TestModalObjList::openEditor(int objectId, const QString &lastField, int type)
{
    StructureOwner *structure = m_window->structure();
    const omObject *object = structure->getObject(objectId);
    // The last argument marks a new object. The names taken in the project are read here, so a
    // test that changes them has to do so before it opens the editor.
    m_editor = new DropSourceEditor(m_window, m_window, object ? object->type : type, structure->takenNames(), !object);
    // Stands in for the designer: it keeps a copy and returns true, which the editor takes as
    // stored. Nothing reaches the structure unless the test passes the copy on.
    m_editor->setStore([this](const omObject &saved, const QString &last) {
        m_saved.append({saved, last});
        return true;
    });
    if (object)
        m_editor->SetObject(object, lastField);
    return m_editor;
}

void TestModalObjList::showEditor()
{
    // Modality takes effect when a window is shown, so it is set before show().
    m_editor->setModal(false);
    m_editor->show();
}

void TestModalObjList::addField(modalObjList *editor, int kind)
{
    // Entries are found by the kind number they carry, not by caption or position, so the order of
    // the toolbox does not matter here.
    auto toolbox = editor->findChild<QListWidget *>("listToolbox");
    for (int row = 0; row < toolbox->count(); ++row) {
        QListWidgetItem *entry = toolbox->item(row);
        if (entry->data(Qt::UserRole).toInt() == kind) {
            toolbox->setCurrentItem(entry);
            // The signal is sent directly, so this also works while the editor is not shown. The
            // entry is made current first, as a real double click would do.
            emit toolbox->itemDoubleClicked(entry);
            return;
        }
    }
    // QFAIL returns from this helper only. The test is marked as failed but goes on to its next
    // line.
    QFAIL(qPrintable(QStringLiteral("no toolbox entry of kind %1").arg(kind)));
}

QStringList TestModalObjList::fieldTexts() const
{
    QStringList texts;
    for (int row = 0; row < fields()->count(); ++row)
        texts << fields()->item(row)->text();
    return texts;
}

void TestModalObjList::type(const QString &editName, const QString &text)
{
    // The old text is removed and the new one entered by key events: setText() would bypass the
    // validator and would not count as editing by the user. Handlers therefore see an empty text
    // and then each partial text, "N", "Nu", "Num" and so on. An empty text just clears the edit.
    auto edit = child<QLineEdit>(editName);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void TestModalObjList::select(const QString &fullName)
{
    // The whole text has to match, so "Switch" does not pick "Switch 1".
    const QList<QListWidgetItem *> found = fields()->findItems(fullName, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(fullName));
    fields()->setCurrentItem(found.first());
}

bool TestModalObjList::save()
{
    // Compared with the count before the click, so a test may save more than once; no call or two
    // calls both give false.
    const int before = m_saved.size();
    child<QPushButton>("ctrl_Save")->click();
    return m_saved.size() == before + 1;
}

void TestModalObjList::newFieldsAreNamedNumbered()
{
    openEditor();
    QCOMPARE(m_editor->objectName(), QStringLiteral("modalObjList"));
    QCOMPARE(child<QLineEdit>("editTabs")->text(), QStringLiteral("Detail"));
    addField(m_editor, 2);
    addField(m_editor, 2);
    addField(m_editor, 20);
    // The second Number gets a number because its default name is taken; the Label's default name
    // is still free.
    QCOMPARE(fieldTexts(), (QStringList{"Number", "Number 1", "Label"}));
    // Numbers and Labels: only the numbers can sort the records.
    QCOMPARE(child<QComboBox>("boxSortField1")->count(), 3);
    // Three entries are one leading entry and the two numbers, so index 2 is the second number.
    // The Label is absent.
    QCOMPARE(child<QComboBox>("boxSortField2")->itemText(2), QStringLiteral("Number 1"));
    type("editName", "Goods");
    QVERIFY(save());
    const omObject &saved = m_saved.last().object;
    QCOMPARE(saved.fields.size(), 3);
    // Ids of a new object start at 1 and follow the order in which the fields were added.
    QCOMPARE(saved.fields.at(0)->id, 1);
    QCOMPARE(saved.fields.at(0)->display, 1);
    QCOMPARE(saved.fields.at(1)->id, 2);
    QCOMPARE(saved.fields.at(1)->display, 2);
    // The field added last is the selected one, and its name goes along with the object so that
    // the editor can be opened at it again.
    QCOMPARE(m_saved.last().lastFieldName, QStringLiteral("Label"));
    // Accepting may already have deleted the dialog; a null pointer therefore counts as accepted
    // too.
    QVERIFY(m_editor.isNull() || m_editor->result() == QDialog::Accepted);
}

void TestModalObjList::toolboxOffersTheKindsOfTheObjectType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("entries");
    QTest::newRow("list object") << 1 << 14;
    QTest::newRow("equal link object: no files") << 2 << 13;
}

void TestModalObjList::toolboxOffersTheKindsOfTheObjectType()
{
    QFETCH(int, type);
    QFETCH(int, entries);
    openEditor(-1, QString(), type);
    auto toolbox = child<QListWidget>("listToolbox");
    QCOMPARE(toolbox->count(), entries);
    // A Reminder cannot be added from the toolbox for either type, though existing objects may
    // hold one; reminderPage() opens such a field.
    QCOMPARE(toolbox->findItems("Reminder", Qt::MatchExactly).size(), 0);
    QCOMPARE(toolbox->findItems("File", Qt::MatchExactly).size(), type == 1 ? 1 : 0);
}

void TestModalObjList::dropsInsertAndMove()
{
    openEditor();
    // The drop positions are taken from item rectangles, so the list needs its real size on
    // screen.
    showEditor();
    for (int kind : {1, 2, 3})
        addField(m_editor, kind);
    // A list view puts off its layout; without this the rectangles of the items just added could
    // be out of date.
    fields()->doItemsLayout();
    // Hands one drop to the editor's filter. A negative row means the empty space below the last
    // item. Otherwise the point lies one pixel inside the upper or lower edge of the item, since
    // the half that is hit decides between inserting before it and after it.
    const auto drop = [this](QWidget *source, int row, bool lowerHalf) {
        m_editor->source = source;
        const QRect rect = row < 0 ? QRect() : fields()->visualItemRect(fields()->item(row));
        const QPoint at = row < 0 ? QPoint(5, fields()->viewport()->height() - 2)
                                  : QPoint(5, lowerHalf ? rect.bottom() - 1 : rect.top() + 1);
        QMimeData data;
        QDropEvent event(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The filter takes the event but leaves it unaccepted. In a real drag a list view removes
        // the dragged rows once the drag has ended as a move, and the editor has already arranged
        // the rows itself.
        QVERIFY(m_editor->deliver(fields()->viewport(), &event));
        QVERIFY(!event.isAccepted());
    };
    auto toolbox = child<QListWidget>("listToolbox");
    toolbox->setCurrentItem(toolbox->findItems("Time", Qt::MatchExactly).first());
    // Upper half of row 0: the new field goes before "String".
    drop(toolbox, 0, false);
    QCOMPARE(fieldTexts(), (QStringList{"Time", "String", "Number", "Date"}));
    toolbox->setCurrentItem(toolbox->findItems("Switch", Qt::MatchExactly).first());
    // Lower half of row 3, "Date": the new field goes behind it. The drop into the empty space
    // that follows appends another, named "Switch 1" because "Switch" is taken.
    drop(toolbox, 3, true);
    drop(toolbox, -1, false);
    QCOMPARE(fieldTexts(), (QStringList{"Time", "String", "Number", "Date", "Switch", "Switch 1"}));

    select("Time");
    // "Time" moves from row 0 behind "Number" in row 2. Once it is taken out the rows below move
    // up by one, so it ends in row 2 and not in row 3.
    drop(fields(), 2, true);
    QCOMPARE(fieldTexts(), (QStringList{"String", "Number", "Time", "Date", "Switch", "Switch 1"}));
    // Row 2 is now "Time" itself: a field dropped on itself stays where it is and stays selected.
    drop(fields(), 2, true);
    QCOMPARE(fields()->currentItem()->text(), QStringLiteral("Time"));
    drop(fields(), -1, false);
    QCOMPARE(fieldTexts(), (QStringList{"String", "Number", "Date", "Switch", "Switch 1", "Time"}));
    // With no known source nothing is inserted or moved, and the six fields remain.
    drop(nullptr, 0, false);
    QCOMPARE(fieldTexts().size(), 6);

    // The object's field order follows the list.
    type("editName", "Ordered");
    // A switch with fewer than two values holds the save back, so both get two before the order is
    // compared.
    for (const char *name : {"Switch", "Switch 1"}) {
        select(name);
        type("editRadioValues", "a,b");
    }
    QVERIFY(save());
    QStringList order;
    for (const omField *field : m_saved.last().object.fields)
        order << field->fullName();
    QCOMPARE(order, (QStringList{"String", "Number", "Date", "Switch", "Switch 1", "Time"}));
}

void TestModalObjList::duplicateNamesAreRefused()
{
    openEditor();
    addField(m_editor, 2);
    addField(m_editor, 2);
    // The second field, first named "Number 1", was added last and is the one shown, so the typing
    // below renames that one.
    auto name = child<QLineEdit>("editNumberName");
    // Typed key by key: "Numbe" is free, "Number" is refused and marked.
    type("editNumberName", "Number");
    QVERIFY(!name->styleSheet().isEmpty());
    // The field keeps the last name that was free. The refused text stands in the edit alone, and
    // the list goes on showing "Numbe".
    QCOMPARE(fieldTexts(), (QStringList{"Number", "Numbe"}));
    type("editNumberName", "Price");
    QVERIFY(name->styleSheet().isEmpty());
    QCOMPARE(fieldTexts(), (QStringList{"Number", "Price"}));
    // Prefix and name run together: "N" + "umber" is taken.
    type("editNumberName", "umber");
    type("editNumberPrefix", "N");
    // The name edit is marked although the key went into the prefix. The prefix is not taken over
    // either, so the list still shows "umber".
    QVERIFY(!name->styleSheet().isEmpty());
    QCOMPARE(fieldTexts(), (QStringList{"Number", "umber"}));
    // Letter case counts.
    type("editNumberPrefix", "n");
    QVERIFY(name->styleSheet().isEmpty());
    QCOMPARE(fieldTexts(), (QStringList{"Number", "number"}));
}

void TestModalObjList::uniqueFieldName_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("unique");
    QTest::newRow("no fields") << QStringList() << "Number";
    QTest::newRow("free") << QStringList{"Price"} << "Number";
    QTest::newRow("taken once") << QStringList{"Number"} << "Number 1";
    // Counting starts at 1: "Number 1" is taken, "Number 2" is free and ends the search, so the
    // later "Number 3" plays no part.
    QTest::newRow("numbers taken are skipped") << QStringList{"Number", "Number 1", "Number 3"} << "Number 2";
    QTest::newRow("letter case counts") << QStringList{"number"} << "Number";
}

void TestModalObjList::uniqueFieldName()
{
    QFETCH(QStringList, names);
    QFETCH(QString, unique);
    omObject object;
    int id = 1;
    // Kind and ids do not matter to the result; only the names are compared.
    for (const QString &name : names)
        object.fields << omField::createField(2, id++, name);
    QCOMPARE(propField::uniqueFieldName(&object, "Number"), unique);
}

void TestModalObjList::validators_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // Kind 0 in this table means that no field is added and the edit belongs to the object itself.
    QTest::newRow("name refuses | & quotes") << 2 << "editNumberName"
                                             << "a|b&c\"d"
                                             << "abcd";
    QTest::newRow("name refuses parentheses") << 2 << "editNumberName"
                                              << "a(b)"
                                              << "ab";
    // A label still refuses "<", but its parentheses stay, unlike in the names of other fields.
    QTest::newRow("a label's text takes parentheses") << 20 << "editLabelName"
                                                      << "a(b)<"
                                                      << "a(b)";
    QTest::newRow("suffix takes parentheses") << 2 << "editNumberSuffix"
                                              << "(kg)="
                                              << "(kg)";
    QTest::newRow("prefix refuses . + -") << 2 << "editNumberPrefix"
                                          << "a.b+c-d"
                                          << "abcd";
    // Twelve letters are typed and the last two are dropped; the row below shows that a String
    // field's prefix is not cut.
    QTest::newRow("prefix at most 10") << 2 << "editNumberPrefix"
                                       << "abcdefghijkl"
                                       << "abcdefghij";
    QTest::newRow("string prefix has no limit") << 1 << "editStringPrefix"
                                                << "abcdefghijkl"
                                                << "abcdefghijkl";
    QTest::newRow("combination refuses #") << 21 << "editCombiValues"
                                           << "a#b"
                                           << "ab";
    QTest::newRow("switch takes #") << 8 << "editRadioValues"
                                    << "a#b"
                                    << "a#b";
    QTest::newRow("object name refuses path characters") << 0 << "editName"
                                                         << "a:b/c[d]"
                                                         << "abcd";
    QTest::newRow("object prefix refuses .") << 0 << "editPrefix"
                                             << "x.y"
                                             << "xy";
}

void TestModalObjList::validators()
{
    QFETCH(int, kind);
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    openEditor();
    if (kind)
        addField(m_editor, kind);
    // Each key is judged by itself, so a refused character is left out and those after it still
    // arrive: "a|b&c\"d" ends as "abcd".
    type(edit, typed);
    QCOMPARE(child<QLineEdit>(edit)->text(), kept);
}

void TestModalObjList::pages_data()
{
    QTest::addColumn<int>("kind");
    // These are the 14 kinds that the toolbox offers for a list object; the Reminder has a test of
    // its own.
    for (int kind : {1, 2, 3, 5, 8, 21, 10, 20, 9, 22, 23, 24, 25, 26})
        QTest::newRow(qPrintable(QStringLiteral("kind %1").arg(kind))) << kind;
}

// Fills in the page of one kind, saves, and reads the saved field back. The first switch works the
// widgets, the second compares the stored values. Many inputs carry surplus blanks, an "&" or
// empty list parts on purpose, because the pages differ in what they clean up when they store a
// text.
void TestModalObjList::pages()
{
    QFETCH(int, kind);
    openEditor();
    type("editName", "Goods");
    // What some kinds need to be saved: an Object field with its source, a Date field.
    if (kind == 26) {
        // Helper fields are added before the field under test, so that one is always the last of
        // the saved object.
        addField(m_editor, 10);
        child<QComboBox>("boxObjSource")->setCurrentIndex(1);
    }
    if (kind == 25)
        addField(m_editor, 3);
    addField(m_editor, kind);
    const auto click = [this](const QString &name) { child<QAbstractButton>(name)->click(); };
    switch (kind) {
    case 1:
        // The stored subtype is one higher than the index in the box: index 2 is saved as 3.
        child<QComboBox>("boxStringSubtype")->setCurrentIndex(2);
        // Outer blanks go and inner runs shrink to one, giving "a b". The expression typed next
        // keeps its leading blank, since a blank has a meaning there.
        type("editStringInitial", "  a   b ");
        type("editStringRegex", " ^x$");
        click("radio_StringUniqueApply");
        click("radio_StringAutofitApply");
        child<QSpinBox>("spinStringWidth")->setValue(120);
        click("radio_StringTab3");
        type("editStringTooltip", "tip \"q\" <&>");
        click("radio_StringFilterApply");
        break;
    case 2:
        child<QSpinBox>("spinNumberDecimals")->setValue(2);
        child<QDoubleSpinBox>("dspinNumberInitial")->setValue(5.25);
        type("editNumberSuffix", " kg");
        type("editNumberCopy", "[A] ");
        // The box for the field that the numbering depends on is enabled by this choice.
        click("radio_NumberInitialMaxPlusOne");
        QVERIFY(child<QComboBox>("boxNumberDepends")->isEnabled());
        break;
    case 3:
        click("radio_DateViewString");
        type("editDateCopy", "  [A]   x ");
        click("radio_DateFilterApply");
        break;
    case 5:
        // The interval can be chosen only in this view. Index 2 means 15 minutes, and the value is
        // still saved after the view has been switched to the list below.
        click("radio_TimeViewInterval");
        QVERIFY(child<QComboBox>("boxTimeInterval")->isEnabled());
        child<QComboBox>("boxTimeInterval")->setCurrentIndex(2);
        child<QTimeEdit>("editTimeMin")->setTime(QTime(9, 0));
        child<QTimeEdit>("editTimeMax")->setTime(QTime(18, 0));
        click("radio_TimeViewList");
        // The "&" is dropped and the trailing comma yields an empty third entry: "9:00", "10:00",
        // "".
        child<QPlainTextEdit>("editTimeList")->setPlainText("9:00, 10:00&,");
        break;
    case 8:
        // Each part is trimmed and its inner blanks are reduced, and empty parts are kept: "a", "b
        // c", "", "".
        type("editRadioValues", "a,  b  c ,,");
        click("radio_RadioViewList");
        click("radio_RadioStyleImages");
        click("radio_RadioFilterApply");
        type("editRadioFilterDefault", " x ");
        type("editRadioParamOut", "out");
        type("editRadioParamIn", "in");
        // Switching the filter off empties the box but does not lose the text: after the filter is
        // on again, "in" is saved.
        click("radio_RadioFilterNo");
        QVERIFY(child<QLineEdit>("editRadioParamIn")->text().isEmpty());
        click("radio_RadioFilterApply");
        break;
    case 21:
        // Values are only trimmed here; the two blanks inside "b  c" stay, unlike in a switch.
        type("editCombiValues", " a , b  c");
        click("radio_CombiFilterApply");
        click("radio_CombiConditionOr");
        break;
    case 10:
        // Chosen by caption, and the field then takes the name of its source, "Orders", without
        // any typing.
        child<QComboBox>("boxObjSource")->setCurrentIndex(child<QComboBox>("boxObjSource")->findText("Orders"));
        type("editObjInitial", " first  one ");
        click("radio_ObjDisplayHidden");
        click("radio_ObjFilterApply");
        type("editObjFilterInitial", "x");
        break;
    case 20:
        type("editLabelName", "Note (1)");
        // The colour control is looked up by its type within its page, because other pages have
        // one as well.
        m_editor->findChild<QWidget *>("pageLabel")->findChild<ctrlColor *>()->setColorOrClear(QColor("#112233"));
        break;
    case 9:
        click("radio_CompositeFilterApply");
        // Taking out the "&" leaves two blanks side by side, and only the ends are trimmed:
        // "[Name]  x" is stored.
        child<QPlainTextEdit>("editCompositeFormula")->setPlainText(" [Name] & x ");
        // A new object has no records to rewrite: nothing happens.
        child<QPushButton>("ctrl_CompositeApply")->click();
        break;
    case 22:
        click("radio_FileDisplayTab");
        click("radio_FileTab2");
        break;
    case 23:
        m_editor->findChild<QWidget *>("pagePaint")->findChild<ctrlColor *>()->setColorOrClear(QColor("#ff0000"));
        // A condition keeps its "&", unlike the composite formula; only the outer blanks go.
        child<QPlainTextEdit>("editPaintCondition")->setPlainText(" [A]>1 & ");
        break;
    case 24:
        child<QSpinBox>("spinCalcDecimals")->setValue(3);
        type("editCalcSuffix", " $");
        // Without the "&" this is 2*(3+1), made of numbers alone, so the result type can be found
        // and is saved as kind 1.
        child<QPlainTextEdit>("editCalcFormula")->setPlainText("2*(3&+1)");
        click("radio_CalcShowFormula");
        break;
    case 25:
        // The same date at both ends is marked as wrong. Index 1 is the Date field added above and
        // index 2 is "~today", so changing the second box removes the mark.
        child<QComboBox>("boxPeriodDate1")->setCurrentIndex(1);
        child<QComboBox>("boxPeriodDate2")->setCurrentIndex(1);
        QVERIFY(!child<QComboBox>("boxPeriodDate1")->styleSheet().isEmpty());
        child<QComboBox>("boxPeriodDate2")->setCurrentIndex(2);
        QVERIFY(child<QComboBox>("boxPeriodDate1")->styleSheet().isEmpty());
        child<QComboBox>("boxPeriodFormat")->setCurrentIndex(3);
        // The blanks around this text are kept, as it is shown next to other output exactly as
        // entered.
        type("editPeriodNegString", " late ");
        break;
    case 26:
        // Index 1 is the Object field added before this one. Choosing it fills the box of fields
        // with those of its source, so it has to come first.
        child<QComboBox>("boxFieldLinkObjLink")->setCurrentIndex(1);
        child<QComboBox>("boxFieldLinkField")
            ->setCurrentIndex(child<QComboBox>("boxFieldLinkField")->findText("Status"));
        type("editFieldLinkParamOut", " p  q ");
        break;
    }
    QVERIFY(save());
    const omField *field = m_saved.last().object.fields.last();
    // Checked before the casts below, which trust the kind and do not test the type themselves.
    QCOMPARE(field->kind, kind);
    switch (kind) {
    case 1: {
        const auto string = static_cast<const omStringField *>(field);
        QCOMPARE(string->subtype, 3);
        QCOMPARE(string->defaultText, QStringLiteral("a b"));
        QCOMPARE(string->regex, QStringLiteral(" ^x$"));
        QVERIFY(string->unique && string->autofit && string->inFilter);
        QCOMPARE(int(string->columnWidth), 120);
        QCOMPARE(field->tab, 3);
        QCOMPARE(field->tooltip, QStringLiteral("tip \"q\" <&>"));
        break;
    }
    case 2: {
        const auto number = static_cast<const omNumberField *>(field);
        QCOMPARE(number->decimals, 2);
        QCOMPARE(number->initialValue, 5.25);
        QCOMPARE(number->suffix, QStringLiteral(" kg"));
        QCOMPARE(number->copySource, QStringLiteral("[A] "));
        QCOMPARE(number->initialMode, 1);
        break;
    }
    case 3:
        QCOMPARE(static_cast<const omDateField *>(field)->view, 1);
        QCOMPARE(static_cast<const omDateField *>(field)->copySource, QStringLiteral("[A] x"));
        QVERIFY(field->inFilter);
        break;
    case 5: {
        const auto time = static_cast<const omTimeField *>(field);
        QCOMPARE(time->view, 3);
        QCOMPARE(time->interval, 15);
        QCOMPARE(time->minTime, QTime(9, 0));
        QCOMPARE(time->maxTime, QTime(18, 0));
        QCOMPARE(time->timeList, (QStringList{"9:00", "10:00", ""}));
        break;
    }
    case 8: {
        const auto radio = static_cast<const omRadioField *>(field);
        QCOMPARE(radio->variants, (QStringList{"a", "b c", "", ""}));
        QCOMPARE(radio->view, 1);
        QCOMPARE(radio->style, 1);
        QCOMPARE(radio->filterInitial, QStringLiteral("x"));
        QCOMPARE(radio->paramOut, QStringLiteral("out"));
        QCOMPARE(radio->paramIn, QStringLiteral("in"));
        QVERIFY(radio->inFilter);
        break;
    }
    case 21:
        QCOMPARE(static_cast<const omCombiField *>(field)->variants, (QStringList{"a", "b  c"}));
        QVERIFY(!static_cast<const omCombiField *>(field)->conditionAnd);
        QVERIFY(field->inFilter);
        break;
    case 10: {
        const auto link = static_cast<const omObjField *>(field);
        QCOMPARE(link->linkedObjectId, 2);
        QCOMPARE(field->name, QStringLiteral("Orders"));
        QCOMPARE(link->initialValue, QStringLiteral("first one"));
        // Hidden is stored as display 3.
        QCOMPARE(field->display, 3);
        QCOMPARE(link->filterInitial, QStringLiteral("x"));
        break;
    }
    case 20:
        QCOMPARE(field->name, QStringLiteral("Note (1)"));
        QCOMPARE(static_cast<const omLabelField *>(field)->colour, QStringLiteral("#112233"));
        break;
    case 9:
        QCOMPARE(static_cast<const omCompositeField *>(field)->formula, QStringLiteral("[Name]  x"));
        QVERIFY(field->inFilter);
        break;
    case 22:
        QCOMPARE(field->display, 2);
        QCOMPARE(field->tab, 2);
        break;
    case 23:
        QCOMPARE(static_cast<const omColorField *>(field)->colour, QStringLiteral("#ff0000"));
        QCOMPARE(static_cast<const omColorField *>(field)->condition, QStringLiteral("[A]>1 &"));
        break;
    case 24: {
        const auto calc = static_cast<const omCalcField *>(field);
        QCOMPARE(calc->decimals, 3);
        QCOMPARE(calc->suffix, QStringLiteral(" $"));
        QCOMPARE(calc->formula, QStringLiteral("2*(3+1)"));
        QVERIFY(calc->showCalculation);
        QCOMPARE(calc->resultKind, 1);
        break;
    }
    case 25: {
        const auto period = static_cast<const omPeriodField *>(field);
        // A date field is stored by its id in text form, while the current day is stored as the
        // word "~today", so the two cannot be mixed up.
        QCOMPARE(period->date1, QString::number(m_saved.last().object.fields.first()->id));
        QCOMPARE(period->date2, QStringLiteral("~today"));
        QCOMPARE(period->format, 3);
        QCOMPARE(period->negativeText, QStringLiteral(" late "));
        break;
    }
    case 26: {
        const auto link = static_cast<const omFLinkField *>(field);
        // Both ends are stored as ids: the Object field of this object, and field 5, "Status", of
        // the object it points to.
        QCOMPARE(link->linkFieldId, m_saved.last().object.fields.first()->id);
        QCOMPARE(link->linkedFieldId, 5);
        QCOMPARE(field->name, QStringLiteral("Status"));
        QCOMPARE(link->paramOut, QStringLiteral("p q"));
        break;
    }
    }
}

void TestModalObjList::reminderPage()
{
    // The toolbox offers no Reminder, so an existing one is opened: field 8 of object 2.
    openEditor(2, "Call back");
    auto gotoBox = child<QComboBox>("boxRemGoto");
    QCOMPARE(gotoBox->currentText(), QStringLiteral("Clients"));
    gotoBox->setCurrentIndex(gotoBox->findText("Sales by client"));
    child<QPlainTextEdit>("editRemMessage")->setPlainText(" Call \"now\" ");
    QVERIFY(save());
    const auto reminder = static_cast<const omReminderField *>(m_saved.last().object.fieldById(8));
    // The box lists forms as well as objects; the form chosen by its caption is stored by its id,
    // 5.
    QCOMPARE(reminder->gotoId, 5);
    QCOMPARE(reminder->message, QStringLiteral("Call \"now\""));
    // The condition was not touched on the page and has to survive the save unchanged.
    QCOMPARE(reminder->condition, QStringLiteral("[Date]<01.01.2030"));
    QCOMPARE(m_saved.last().lastFieldName, QStringLiteral("Call back"));
}

void TestModalObjList::newObjectReachesTheContainer()
{
    VEXA_REQUIRE_TOOL("python3");
    VEXA_REQUIRE_TOOL("xmllint");
    StructureOwner *structure = m_window->structure();
    // Read before the editor is used, to compare it with the id that the saved object gets.
    const int id = structure->nextId();
    openEditor();
    type("editName", "Goods & \"Co\"");
    // The "&" and both quotes are refused, which leaves the two blanks that stood around the "&".
    QCOMPARE(child<QLineEdit>("editName")->text(), QStringLiteral("Goods  Co"));
    type("editName", "Goods <1>");
    QCOMPARE(child<QLineEdit>("editName")->text(), QStringLiteral("Goods 1"));
    // A text like "%1" would be replaced if it were passed through QString::arg() on its way to
    // the file, so it shows that names are written unchanged. The composite field's name below
    // tests the same.
    type("editPrefix", "%1");
    type("editGroup", " Stock || 2 ");
    type("editTabs", "Main, <Extra> & \"more\"");
    addField(m_editor, 2);
    addField(m_editor, 9);
    type("editCompositeName", "Card %1");
    child<QPlainTextEdit>("editCompositeFormula")->setPlainText("[Number] \"x\"\n<y>");
    QVERIFY(save());
    const omObject &saved = m_saved.last().object;
    QCOMPARE(saved.id, id);
    // The id is used up by the editor's save, before the structure has stored the object.
    QCOMPARE(structure->nextId(), id + 1);
    m_changed = true;
    QVERIFY(structure->storeNewObject(saved));

    const QString container = m_fixture->folder() + "/Vexa4_5.vst";
    // The container is read with Python's zip module rather than with the program's own reader, so
    // a mistake shared by writer and reader would not cancel out. The zero bytes at the end are
    // cut off, as XML does not allow them. Path and password go in as arguments and need no
    // quoting.
    const ToolResult python =
        runTool("python3", {"-c",
                            "import sys, zipfile\n"
                            "sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read('v4', pwd=sys.argv[2].encode())"
                            ".rstrip(b'\\0'))",
                            container, QString::fromLatin1(zizip::defaultCurrentPassword())});
    QVERIFY2(python.exitCode == 0, python.err.constData());
    // With --noout only the verdict counts: the exit code tells whether the text passed in on
    // standard input is well-formed.
    const ToolResult lint = runTool("xmllint", {"--noout", "-"}, QString(), python.out);
    QVERIFY2(lint.exitCode == 0, lint.err.constData());

    // Read back, every text is as it was typed, the composite formula with its quotes made
    // two apostrophes by the writer.
    const QList<omObject *> objects = DB::StructureObjects(QString::fromUtf8(python.out));
    const omObject *read = MainWindow::findObjectInList(objects, id);
    QVERIFY(read);
    QCOMPARE(read->fullName(), QStringLiteral("%1Goods 1"));
    // Only the ends are trimmed; the bars inside a group text are kept.
    QCOMPARE(read->group, QStringLiteral("Stock || 2"));
    QCOMPARE(read->tabTitles, QStringLiteral("Main, <Extra> & \"more\""));
    QCOMPARE(read->fields.at(1)->name, QStringLiteral("Card %1"));
    QCOMPARE(static_cast<const omCompositeField *>(read->fields.at(1))->formula, QStringLiteral("[Number] ''x''\n<y>"));
    // The list holds plain pointers to objects made for the caller, who has to free them.
    qDeleteAll(objects);
}

void TestModalObjList::editedObjectChangesTheTable()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    openEditor(1, "Tags");
    QCOMPARE(fields()->currentItem()->text(), QStringLiteral("Tags"));
    QTest::keyClick(fields(), Qt::Key_Delete);
    QVERIFY(fields()->findItems("Tags", Qt::MatchExactly).isEmpty());
    addField(m_editor, 2);
    QCOMPARE(fields()->currentItem()->text(), QStringLiteral("Number"));
    QVERIFY(save());
    // "Tags" had id 7 and the highest id in use was 10. The new field gets 11 and not the id just
    // freed, so it cannot take over the old column.
    QCOMPARE(m_saved.last().object.fieldById(11)->name, QStringLiteral("Number"));
    m_changed = true;
    QVERIFY(m_window->structure()->storeEditedObject(m_saved.last().object));
    // The project is closed before the shell reads the base, so that the program no longer holds
    // it.
    m_window->closeProject();
    const QString schema = m_fixture->shell(".schema t1").output;
    QVERIFY2(schema.contains("f11 REAL"), qPrintable(schema));
    // The blank after "f7" limits the search to that very column name.
    QVERIFY2(!schema.contains("f7 "), qPrintable(schema));
}

void TestModalObjList::cancelLeavesTheStructureFile()
{
    const QString container = m_fixture->folder() + "/Vexa4_5.vst";
    QFile file(container);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // The object in memory is kept as text too: an edit made directly in the structure's own
    // object would not show in the file until something saves it.
    const QString clientsBefore = omObject(*m_window->structure()->getObject(1)).serialize();

    openEditor(1, "Name");
    // One change of each sort: a renamed field, a changed option, a deleted field, an added field
    // and a new object name. Cancel has to drop them all.
    type("editStringName", "Full name");
    child<QAbstractButton>("radio_StringUniqueNo")->click();
    select("Scans");
    QTest::keyClick(fields(), Qt::Key_Delete);
    addField(m_editor, 3);
    type("editName", "Customers");
    child<QPushButton>("ctrl_Cancel")->click();
    QVERIFY(m_saved.isEmpty());

    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compared byte by byte, so even writing the same content again in another form would be
    // noticed.
    QCOMPARE(file.readAll(), before);
    QCOMPARE(omObject(*m_window->structure()->getObject(1)).serialize(), clientsBefore);
}

void TestModalObjList::deletionRefusals_data()
{
    QTest::addColumn<int>("objectId");
    QTest::addColumn<QString>("field");
    // An empty message means that the deletion goes through.
    QTest::addColumn<QString>("message");
    QTest::newRow("shown by a Link to field of another object")
        << 1 << "Status"
        << "Object <b>Orders</b> contains link to field (<b>Client status</b>)";
    // Here the field is not the one shown but the Object field through which the link reaches the
    // other object; the refusal names the same link.
    QTest::newRow("a Link to field goes through it")
        << 2 << "Client"
        << "Object <b>Orders</b> contains link to field (<b>Client status</b>)";
    QTest::newRow("a Period takes a date from it") << 2 << "Date"
                                                   << "Field <b>Age</b> takes its dates from this field";
    QTest::newRow("a result form shows it") << 1 << "Born"
                                            << "Field is used in forms (Sales by client)";
    QTest::newRow("a link form sums it") << 3 << "Qty"
                                         << "Field is used in forms (Order book)";
    QTest::newRow("the in-link field of a child object") << 3 << "~Orders"
                                                         << "Field is used in forms (Order book)";
    QTest::newRow("a balance filter field") << 1 << "Name"
                                            << "Field is used in forms (Client balance)";
    QTest::newRow("nothing uses it") << 1 << "Scans"
                                     << "";
}

void TestModalObjList::deletionRefusals()
{
    QFETCH(int, objectId);
    QFETCH(QString, field);
    QFETCH(QString, message);
    // The editor opens with this field selected, so the Delete key acts on it without another
    // click.
    openEditor(objectId, field);
    DialogAnswerer answerer;
    // A button is named only where a box is due; where none is, any box would count as unexpected
    // at the end.
    if (!message.isEmpty())
        answerer.clickButton("OK");
    QTest::keyClick(fields(), Qt::Key_Delete);
    QTRY_COMPARE(answerer.seenTexts(), message.isEmpty() ? QStringList() : QStringList{message});
    // A refused field is still in the list; a deleted one is gone from it.
    QCOMPARE(fields()->findItems(field, Qt::MatchExactly).size(), message.isEmpty() ? 0 : 1);
    QCOMPARE(answerer.unexpected(), 0);
}

void TestModalObjList::saveChecks_data()
{
    QTest::addColumn<int>("objectId");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tabs");
    // 0 adds no field; another number is the kind of field left unfinished before Save.
    QTest::addColumn<int>("addKind");
    QTest::addColumn<QString>("message");
    // The edit that has to be marked; empty where nothing is refused or where the fault lies in a
    // field.
    QTest::addColumn<QString>("marked");

    // The object's own name is among the names of the project and must not count as taken by
    // another.
    QTest::newRow("unchanged name") << 1 << ""
                                    << "Clients"
                                    << "Main" << 0 << ""
                                    << "";
    QTest::newRow("empty name") << -1 << ""
                                << "  "
                                << "" << 0 << "Enter a name"
                                << "editName";
    QTest::newRow("taken name") << -1 << ""
                                << "Orders"
                                << "" << 0 << "An object or a form of the project is named Orders already."
                                << "editName";
    // A form "~Items" is made by the test for this row.
    QTest::newRow("only a new prefix makes a taken full name") << 3 << "~"
                                                               << "Items"
                                                               << "" << 0
                                                               << "An object or a form of the project is named ~Items already."
                                                               << "editName";
    QTest::newRow("a dot") << -1 << ""
                           << "."
                           << "" << 0 << "This name is reserved"
                           << "editName";
    QTest::newRow("two dots") << 1 << ""
                              << ".."
                              << "" << 0 << "This name is reserved"
                              << "editName";
    // The titles are trimmed before they are compared, so " Extra " and "Extra" are the same tab.
    QTest::newRow("a repeated tab title") << 1 << ""
                                          << "Clients"
                                          << "Main, Extra ,Extra" << 0 << "The tab titles name one tab twice."
                                          << "editTabs";
    QTest::newRow("an object field without source") << 1 << ""
                                                    << "Clients"
                                                    << "" << 10 << "Field <b>Object</b>: source not specified"
                                                    << "";
    QTest::newRow("a switch without values")
        << 1 << ""
        << "Clients"
        << "" << 8 << "Field <b>Switch</b>: specify at least two values separated by comma."
        << "";
    QTest::newRow("a period without dates") << 1 << ""
                                            << "Clients"
                                            << "" << 25 << "Field <b>Period</b>: specify dates"
                                            << "";
    QTest::newRow("a calculation of no type")
        << 1 << ""
        << "Clients"
        << "" << 24 << "Cannot define result type for calc field <b>Calculation</b>"
        << "";
}

void TestModalObjList::saveChecks()
{
    QFETCH(int, objectId);
    QFETCH(QString, prefix);
    QFETCH(QString, name);
    QFETCH(QString, tabs);
    QFETCH(int, addKind);
    QFETCH(QString, message);
    QFETCH(QString, marked);
    // The form is renamed in memory, and before openEditor(), which reads the taken names. "~" and
    // "Items" then join to a name that exists, though "Items" by itself is the object's own.
    if (prefix == "~") {
        m_changed = true;
        m_window->structure()->getForm(6)->name = QStringLiteral("~Items");
    }
    openEditor(objectId);
    if (addKind)
        addField(m_editor, addKind);
    // Multiplying the text field "Name" by 2 gives no result type that could be stored.
    if (addKind == 24)
        child<QPlainTextEdit>("editCalcFormula")->setPlainText("[Name]*2");
    type("editPrefix", prefix);
    type("editName", name);
    type("editTabs", tabs);
    DialogAnswerer answerer;
    if (!message.isEmpty())
        answerer.clickButton("OK");
    // Kept in a variable, because the last check compares the fate of the dialog with it: the
    // editor closes exactly when something was saved.
    const bool saved = save();
    QCOMPARE(saved, message.isEmpty());
    // A Save held back always says why.
    QTRY_COMPARE(answerer.seenTexts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!marked.isEmpty())
        QVERIFY(!child<QWidget>(marked)->styleSheet().isEmpty());
    QCOMPARE(m_editor.isNull() || m_editor->result() == QDialog::Accepted, saved);
}

void TestModalObjList::choicesKeepTheirValues()
{
    // Refilling the choice boxes while a Link to field or a Period field is shown keeps their
    // choices by value, "~today" among them, and stores nothing into the field shown.
    openEditor(2, "Client status");
    auto pane = m_editor->findChild<propField *>();
    auto links = child<QComboBox>("boxFieldLinkObjLink");
    QCOMPARE(links->currentText(), QStringLiteral("Client"));
    QCOMPARE(child<QComboBox>("boxFieldLinkField")->currentText(), QStringLiteral("Status"));
    // The link form shows this Link to field: its source cannot change.
    QVERIFY(!links->isEnabled());
    // Refilling empties the box for a moment and so changes its current entry; taken for a choice
    // of the user, that would overwrite the link in the field shown.
    pane->refillFieldLinkObjLinks();
    QCOMPARE(links->currentText(), QStringLiteral("Client"));
    QCOMPARE(child<QComboBox>("boxFieldLinkField")->currentText(), QStringLiteral("Status"));
    select("Age");
    QCOMPARE(child<QComboBox>("boxPeriodDate1")->currentText(), QStringLiteral("Date"));
    QCOMPARE(child<QComboBox>("boxPeriodDate2")->currentText(), QStringLiteral("~today"));
    pane->refillPeriodDates();
    QCOMPARE(child<QComboBox>("boxPeriodDate1")->currentText(), QStringLiteral("Date"));
    QCOMPARE(child<QComboBox>("boxPeriodDate2")->currentText(), QStringLiteral("~today"));

    // An Object field inserted above the one the Link to field goes through, then deleted.
    auto toolbox = child<QListWidget>("listToolbox");
    toolbox->setCurrentItem(toolbox->findItems("Object", Qt::MatchExactly).first());
    // Called by name through the meta-object system, which does not ask for C++ access. It inserts
    // the current toolbox entry at row 0.
    QVERIFY(QMetaObject::invokeMethod(m_editor, "insertField", Q_ARG(int, 0)));
    QCOMPARE(fields()->item(0)->text(), QStringLiteral("Object"));
    // The inserted field is the selected one, so this removes it again. In between, the other
    // fields had moved down by one row, and a choice kept by position would now point to another
    // field.
    QTest::keyClick(fields(), Qt::Key_Delete);
    QCOMPARE(fields()->item(0)->text(), QStringLiteral("No"));
    QVERIFY(save());
    // Link and dates are still those the editor was opened with, compared by id: through field 2
    // to field 5, and from field 3 to "~today".
    const auto link = static_cast<const omFLinkField *>(m_saved.last().object.fieldById(7));
    QCOMPARE(link->linkFieldId, 2);
    QCOMPARE(link->linkedFieldId, 5);
    const auto period = static_cast<const omPeriodField *>(m_saved.last().object.fieldById(6));
    QCOMPARE(period->date1, QStringLiteral("3"));
    QCOMPARE(period->date2, QStringLiteral("~today"));
}

void TestModalObjList::formulaMenu()
{
    openEditor();
    addField(m_editor, 9);
    auto editor = child<QPlainTextEdit>("editCompositeFormula");
    auto pane = m_editor->findChild<propField *>();
    // Searches all menus of the pane for an entry by its text and returns null if there is none.
    // It searches anew on each call, so it does not depend on pointers from an earlier opening.
    const auto action = [pane](const QString &text) -> QAction * {
        for (QMenu *menu : pane->findChildren<QMenu *>()) {
            for (QAction *each : menu->actions()) {
                if (each->text() == text)
                    return each;
            }
        }
        return nullptr;
    };
    // The signal stands for a right click. The next lines run while the menu is open, so opening
    // it must not wait for a choice.
    emit editor->customContextMenuRequested(QPoint(1, 1));
    // "[~today]" is not offered for a composite formula, while "Fill" is.
    QVERIFY(!action("[~today]")->isEnabled());
    QVERIFY(action("Fill")->isEnabled());
    // An open popup takes the mouse and the keyboard, so it is closed; its actions can still be
    // triggered afterwards.
    for (QMenu *menu : pane->findChildren<QMenu *>())
        menu->close();

    editor->setPlainText("Sum");
    editor->selectAll();
    // The selected text becomes the argument, "Sum" giving "[Fill(Sum,5)]". With nothing selected,
    // the entries below insert their empty form at the cursor, each behind the one before.
    action("Fill")->trigger();
    QCOMPARE(editor->toPlainText(), QStringLiteral("[Fill(Sum,5)]"));
    action("String")->trigger();
    action("numW")->trigger();
    action("Square brackets [ ]")->trigger();
    QCOMPARE(editor->toPlainText(), QStringLiteral("[Fill(Sum,5)][String(=?:)][numW()][]"));
    editor->setPlainText("a\nb");
    editor->selectAll();
    action("Copy")->trigger();
    // Qt's text cursor returns the line breaks of a selection as paragraph separators, so they
    // have to be turned back into "\n"; the bracket entry below needs the same.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a\nb"));
    action("Square brackets [ ]")->trigger();
    QCOMPARE(editor->toPlainText(), QStringLiteral("[a\nb]"));
    // Triggering a disabled action does nothing, so the text stays as it is.
    action("[~today]")->trigger();
    QCOMPARE(editor->toPlainText(), QStringLiteral("[a\nb]"));
    action("Paste")->trigger();
    QCOMPARE(editor->toPlainText(), QStringLiteral("[a\nb]a\nb"));
}

void TestModalObjList::compositeApplication()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    m_changed = true;
    openEditor(1, "Card");
    showEditor();
    child<QPlainTextEdit>("editCompositeFormula")->setPlainText("[Name] [Born] ([Status])");
    // The designer stores what the application saves first.
    m_editor->setStore([this](const omObject &saved, const QString &last) {
        m_saved.append({saved, last});
        return m_window->structure()->storeEditedObject(saved);
    });
    DialogAnswerer answerer;
    answerer.clickButton("Yes");
    child<QPushButton>("ctrl_CompositeApply")->click();
    // The click has returned but the work goes on from the event loop, which gives the test time
    // to try the ways out.
    QVERIFY(m_editor->isApplying());
    QCOMPARE(answerer.seenTexts(), QStringList{"3 records will be updated. Continue?"});
    // While the records are rewritten the editor can be neither cancelled nor closed nor saved.
    m_editor->reject();
    m_editor->close();
    QTest::keyClick(m_editor, Qt::Key_Escape);
    child<QPushButton>("ctrl_Save")->click();
    QVERIFY(m_editor->isVisible());
    // Waits by running the event loop, which is what lets the remaining records be rewritten.
    QTRY_VERIFY(!m_editor->isApplying());
    QVERIFY(m_editor->isVisible());
    // The only store call is the one made before the rewriting; the click on Save in between added
    // none.
    QCOMPARE(m_saved.size(), 1);
    QCOMPARE(answerer.unexpected(), 0);

    m_window->closeProject();
    const ProjectFixture::ShellResult result = m_fixture->shell("SELECT f10 FROM t1 ORDER BY f0;");
    // Row two has a zero date, which yields an empty text and so two blanks before "(New)". In row
    // three the name itself reads "[Born]" and is not replaced in its turn, so the result is
    // "[Born]", two blanks and "()".
    QCOMPARE(result.output.split('\n', Qt::SkipEmptyParts),
             (QStringList{"Gift \"box\" 25.12.2015 (VIP)", "Ann  (New)", "[Born]  ()"}));
}

// An object opened with its last field selected: the object's name takes the keyboard, and the
// height the dialog gains goes to the field list, not to the object's properties.
void TestModalObjList::openedEditorFocusesTheNameAndGrowsTheFieldList()
{
    openEditor(2, "Call back");
    // A fixed starting size, so that the growth further down is exactly 800 - 500 = 300 pixels.
    m_editor->resize(700, 500);
    showEditor();
    // Keyboard focus is only settled once the window is active, so the test waits for that before
    // it asks who has it.
    QVERIFY(QTest::qWaitForWindowActive(m_editor));
    QCOMPARE(fields()->currentItem()->text(), QString("Call back"));
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>("editName"));
    auto top = child<QWidget>("modalTop");
    const int topHeight = top->height();
    const int listHeight = fields()->height();
    m_editor->resize(700, 800);
    // Resizing is laid out with a delay, so the height is polled. The list has to gain all 300
    // pixels, which leaves none for the part above it.
    QTRY_COMPARE(fields()->height(), listHeight + 300);
    QCOMPARE(top->height(), topHeight);
    // VEXA_GRAB_DIR keeps the picture for a look.
    m_editor->grab().save(QDir(qEnvironmentVariable("VEXA_GRAB_DIR", m_base.path())).filePath("modalObjList.png"));
    m_editor->reject();
}

// A field name refused as taken stays in its box only: Save is held back and says why, not
// saving the field under its former name without a word.
void TestModalObjList::takenFieldNameHoldsTheSave()
{
    openEditor();
    addField(m_editor, 2);
    addField(m_editor, 2);
    type("editName", "Goods");
    // The second field, "Number 1", is the one shown. Typed key by key, it is called "Numbe" when
    // the last key is refused, the former name that Save must not store silently.
    type("editNumberName", "Number");
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    QVERIFY(!save());
    QCOMPARE(answerer.seenTexts(), QStringList{"Another field of the object is named Number already."});
    // The edit's tooltip gives the same reason as the box, so it can still be read after the box
    // is gone.
    QCOMPARE(child<QLineEdit>("editNumberName")->toolTip(), answerer.seenTexts().first());
    QCOMPARE(answerer.unexpected(), 0);
    // Another name saves.
    type("editNumberName", "Price");
    QVERIFY(child<QLineEdit>("editNumberName")->toolTip().isEmpty());
    QVERIFY(save());
}

// A field picked with the mouse keeps the keyboard on the list: Down picks the next one, and
// Delete deletes the one picked.
void TestModalObjList::keysWorkOnAFieldPickedInTheList()
{
    openEditor(1, "Name");
    showEditor();
    QVERIFY(QTest::qWaitForWindowActive(m_editor));
    QListWidget *list = fields();
    const QStringList before = fieldTexts();
    const int row = before.indexOf("Scans");
    // The test clicks the field above "Scans" first, so there has to be one.
    QVERIFY(row > 0);
    // Item views get their mouse events on the viewport, and visualItemRect() is given in its
    // coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row - 1)).center());
    QCOMPARE(list->currentItem()->text(), before.at(row - 1));
    QCOMPARE(QApplication::focusWidget(), list);
    // The keys go to whatever has the focus, not to the list by name, so the test fails if the
    // click moved the focus to the properties pane.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(list->currentItem()->text(), QString("Scans"));
    // No button is named: nothing uses "Scans", as deletionRefusals() shows, so deleting it must
    // not open a box.
    DialogAnswerer answerer;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    QStringList after = before;
    after.removeAt(row);
    QCOMPARE(fieldTexts(), after);
    QCOMPARE(answerer.unexpected(), 0);
    m_editor->reject();
}

void TestModalObjList::newFieldTakesTypingIntoItsName_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("nameBox");
    QTest::newRow("Paint") << 23 << "editPaintName";
    QTest::newRow("String") << 1 << "editStringName";
    QTest::newRow("Label") << 20 << "editLabelName";
}

// A field added from the toolbox is named first: what the user types goes into its name, not
// into the toolbox list.
void TestModalObjList::newFieldTakesTypingIntoItsName()
{
    QFETCH(int, kind);
    QFETCH(QString, nameBox);
    openEditor();
    showEditor();
    QVERIFY(QTest::qWaitForWindowActive(m_editor));
    auto toolbox = child<QListWidget>("listToolbox");
    // Puts the focus where a real double click in the toolbox would have left it; it has to move
    // from there by itself.
    toolbox->setFocus();
    addField(m_editor, kind);
    auto name = child<QLineEdit>(nameBox);
    QCOMPARE(QApplication::focusWidget(), name);
    // The new field already has its default name, which the typing is to replace.
    name->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), "Colour");
    // The field list follows the name edit, so the typed name is the only entry.
    QCOMPARE(fieldTexts(), QStringList{"Colour"});
    m_editor->reject();
}

VEXA_TEST_MAIN(TestModalObjList)
#include "tst_modalObjList.moc"
