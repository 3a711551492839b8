/*
 * Feeds the list pane answer texts in the protocol's form and checks what the table, counter,
 * buttons, menus and signals make of them. A test adjusts fields of a shared object, builds a pane
 * with makeList and passes a text to FillData. Such a text has five parts split by ||;, the last
 * holding rows split by ||: and cells split by ||,. A row starts with the record id, then come the
 * visible columns and after them the extra columns that colour rules need. The object's fields are
 * shared between tests, so cleanup has to restore them.
 */
#include "DialogAnswerer.h"
#include "ExampleProject.h"
#include "GermTestHost.h"
#include "MessageCatcher.h"
#include "ProjectFixture.h"
#include "testMain.h"

#include "OM/field/omColorField.h"
#include "OM/field/omNumberField.h"
#include "OM/field/omObjField.h"
#include "OM/field/omRadioField.h"
#include "OM/field/omStringField.h"
#include "OM/omObject.h"
#include "aList/areaList.h"
#include "classes/Settings.h"
#include "classes/usefulFunctions.h"
#include "mainWindow/MainWindow.h"

#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace Enums;

// The list pane on the request protocol's example project: its columns, the request pieces it
// supplies, how it reads list answers, pages, deletes, and paints rows by Paint fields.
class TestAreaList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void columnsOfTheObject();
    void paneWithoutColumnsIsInert();
    void answers_data();
    void answers();
    void selectedRecordIsToldOnceAfterTheFill();
    void recordOutOfFilter_data();
    void recordOutOfFilter();
    void pageButtons_data();
    void pageButtons();
    void sortValues_data();
    void sortValues();
    void deleteAllAsksFirst();
    void menusOfARemoteProjectAndOfThePicker();
    void pictureColumn();
    void rowColours_data();
    void rowColours();
    void rowColoursReadNumbersInAnyLocale();
    void aThousandRowsFillWhole();
    void cellTextChangedAfterTheFillReachesTheTable();
    void columnsAreAsWideAsQtSizesThem_data();
    void columnsAreAsWideAsQtSizesThem();
    void longValueKeepsItsColumnNarrow();

private:
    areaList *makeList(omObject *object, bool editable = true);
    omColorField *addPaint(omObject *object, int id, const QString &colour, const QString &condition);
    QStringList rowTexts(areaList *list) const;

    ExampleProject m_project;
    MainWindow *m_window = nullptr;
};

void TestAreaList::initTestCase()
{
    QString problem;
    QVERIFY2(m_project.open(&problem), qPrintable(problem));
    m_window = m_project.window;
}

void TestAreaList::cleanup()
{
    // Reset here and not at the end of the test that sets a German locale, because a failed check
    // would leave that test early.
    QLocale::setDefault(QLocale::c());
    m_project.restore();
}

// Returns a shown pane that the caller owns. Tests change the display of fields before this call,
// since the columns are taken from the object. With editable false the pane is the picker's, which
// has neither top bar nor menus.
areaList *TestAreaList::makeList(omObject *object, bool editable)
{
    auto list = new areaList(m_window, object, editable);
    // setParent hides a widget, so show comes last; in a pane that is not shown, isVisible would
    // be false for the buttons too.
    list->setParent(nullptr);
    list->resize(600, 400);
    list->show();
    return list;
}

// Appends a Paint rule to the shared object, where it stays until cleanup. The order of calls is
// the order of the rules, and the first one that holds decides; an empty colour is allowed and
// keeps the row plain.
omColorField *TestAreaList::addPaint(omObject *object, int id, const QString &colour, const QString &condition)
{
    auto paint = static_cast<omColorField *>(omField::createField(FFT_Paint, id, "Paint"));
    paint->colour = colour;
    paint->condition = condition;
    object->fields.append(paint);
    return paint;
}

// Gives one text per row with its cells joined by a bar. A cell without an item gives a dash,
// which keeps a blank row apart from one whose cells are empty texts.
QStringList TestAreaList::rowTexts(areaList *list) const
{
    QStringList rows;
    for (int row = 0; row < list->table()->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < list->table()->columnCount(); ++column) {
            const QTableWidgetItem *item = list->table()->item(row, column);
            cells << (item ? item->text() : "-");
        }
        rows << cells.join("|");
    }
    return rows;
}

void TestAreaList::columnsOfTheObject()
{
    omObject *clients = m_window->getObject(3);
    auto password = static_cast<omStringField *>(omField::createField(FFT_String, 30, "Secret"));
    // A password field gets no list column: 30 is in neither of the id lists below.
    password->subtype = SS_Password;
    clients->fields.append(password);
    static_cast<omNumberField *>(clients->fieldById(9))->suffix = "EUR";
    clients->fieldById(16)->display = DM_Tab;
    std::unique_ptr<areaList> list(makeList(clients));
    QCOMPARE(list->listColumnIds, (QList<int>{5, 6, 7, 8, 9, 10, 11, 15, 18}));
    QCOMPARE(list->otherColumnIds, QList<int>{16});
    QCOMPARE(list->otherColumnPaths, QStringList{"3||.16"});
    // City links to object 4, so its path goes on to field 2 of that object. Field 18, the last
    // column, leads to the same value, and both columns are requested all the same.
    QCOMPARE(list->listColumnPaths.at(2), QString("3||.7||,4||.2"));
    QCOMPARE(list->listColumnPaths.last(), QString("3||.7||,4||.2"));
    // The record id is requested as field 0, ahead of the columns.
    QCOMPARE(list->columnList(), "3||.0||:" + list->listColumnPaths.join("||:"));
    QCOMPARE(list->table()->horizontalHeaderItem(4)->text(), QString("Sum\nEUR"));
    QCOMPARE(list->table()->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QCOMPARE(list->findChild<QTabWidget *>("tab_List")->tabText(0), QString("Clients"));
    QVERIFY(list->findChild<QWidget *>("modalTop")->isVisible());
    QCOMPARE(list->findChild<QPushButton *>("btn_Create")->shortcut(), QKeySequence(Qt::Key_Insert));
    QSignalSpy create(list.get(), &areaList::OpenModal);
    list->findChild<QPushButton *>("btn_Create")->click();
    QCOMPARE(create.count(), 1);
    // -1 stands in place of a record id, since the record does not exist yet.
    QCOMPARE(create.first(), (QList<QVariant>{3, -1, 1, false}));
}

void TestAreaList::paneWithoutColumnsIsInert()
{
    omObject *clients = m_window->getObject(3);
    // With DM_Tab on all fields nothing is left for the list, so the pane has to come up without
    // columns and with its buttons off.
    for (omField *field : clients->fields)
        field->display = DM_Tab;
    std::unique_ptr<areaList> list(makeList(clients));
    QVERIFY(list->listColumnIds.isEmpty());
    QCOMPARE(list->table()->columnCount(), 0);
    for (const char *name : {"btn_Create", "btn_More", "btn_Next"})
        QVERIFY2(!list->findChild<QPushButton *>(name)->isEnabled(), name);
    QSignalSpy create(list.get(), &areaList::OpenModal);
    // Insert is the shortcut of btn_Create, and a disabled button must not react to it.
    QTest::keyClick(list.get(), Qt::Key_Insert);
    QCOMPARE(create.count(), 0);
}

void TestAreaList::answers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<int>("page");
    // The counter sets the rows on this page against the third part of the answer, here 2 of 3;
    // the 10 before it is not shown.
    QTest::newRow("two rows of three records") << "L||;10||;3||;1||;5||,a||:6||,b" << QStringList{"a", "b"}
                                               << QList<int>{5, 6} << "2 of 3" << 1;
    QTest::newRow("an empty page") << "L||;0||;0||;1||;" << QStringList{} << QList<int>{} << "0 of 0" << 1;
    // The row of record 6 has two cells where one column exists. It stays as a line without items
    // and still counts, so record 7 keeps the third line and the counter says 3.
    QTest::newRow("a row with a cell too many stays blank")
        << "L||;10||;3||;2||;5||,a||:6||,b||,c||:7||,d" << QStringList{"a", "-", "d"} << QList<int>{5, 0, 7}
        << "3 of 3" << 2;
    QTest::newRow("empty items between rows are no rows")
        << "L||;10||;2||;1||;||:5||,a||:||:6||,b||:" << QStringList{"a", "b"} << QList<int>{5, 6} << "2 of 2" << 1;
    // x, y and z read as 0, yet the row is still shown, hence 1 of 0 on page 0.
    QTest::newRow("counts that are no numbers read as 0") << "L||;x||;y||;z||;5||,a" << QStringList{"a"}
                                                          << QList<int>{5} << "1 of 0" << 0;
}

void TestAreaList::answers()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, ids);
    QFETCH(QString, counter);
    QFETCH(int, page);
    omObject *cities = m_window->getObject(4);
    // Leaves object 4 with one list column, so a row needs one cell after its id.
    cities->fieldById(8)->display = DM_Tab;
    std::unique_ptr<areaList> list(makeList(cities));
    list->FillData(answer, -1, false);
    QCOMPARE(rowTexts(list.get()), rows);
    for (int row = 0; row < ids.size(); ++row) {
        const QTableWidgetItem *item = list->table()->item(row, 0);
        // The record id sits in the user role of the row's first item; a blank row has no item and
        // is taken as 0.
        QCOMPARE(item ? item->data(Qt::UserRole).toInt() : 0, ids.at(row));
    }
    QCOMPARE(list->findChild<QLabel *>("labelRecCount")->text(), counter);
    QCOMPARE(list->currentPage(), page);
    // The -1 passed to FillData asks for no particular record, and then the first row is selected.
    QCOMPARE(list->selectedId(), ids.isEmpty() ? -1 : ids.first());

    // A malformed answer (a part too few, a part too many) leaves the table empty, the counter
    // as it was, and is written down.
    for (const QString &malformed : {QString("L||;3||;3||;1"), QString("L||;3||;3||;1||;5||,a||;6||,b")}) {
        // A good fill comes first, so the table has rows to lose and the counter a text to keep.
        // The malformed texts have four and six parts.
        list->FillData(answer, -1, false);
        MessageCatcher catcher;
        list->FillData(malformed, -1, false);
        QVERIFY(list->isEmpty());
        QCOMPARE(list->selectedId(), -1);
        QCOMPARE(list->findChild<QLabel *>("labelRecCount")->text(), counter);
        // This is the wording of the failed condition, so rewriting that condition in the pane
        // breaks the test.
        QVERIFY(catcher.contains("list.count() != 5"));
    }
}

void TestAreaList::selectedRecordIsToldOnceAfterTheFill()
{
    omObject *cities = m_window->getObject(4);
    cities->fieldById(8)->display = DM_Tab;
    std::unique_ptr<areaList> list(makeList(cities));
    QSignalSpy selections(list.get(), &areaList::SelRecordChanged);
    // Record 7 is the second row. The fill tells it once, with false as the second argument where
    // a choice by the user gives true; selecting the first row on the way would add a signal.
    list->FillData("L||;3||;3||;1||;5||,a||:7||,b||:9||,c", 7, true);
    QCOMPARE(selections.count(), 1);
    QCOMPARE(selections.first(), (QList<QVariant>{7, false}));
    QCOMPARE(list->table()->currentRow(), 1);
    QCOMPARE(list->selectedTitle(), QString("b"));
    QCOMPARE(list->currentRowKeyText(), QString("b"));
    // The user's choice is told with a request for the detail.
    list->table()->selectRow(2);
    QCOMPARE(selections.last(), (QList<QVariant>{9, true}));
    QSignalSpy clicks(list.get(), &areaList::DoubleClick);
    // Emitted by hand for the first row while the third is selected: the id told, 5, comes from
    // the item and not from the selection.
    emit list->table()->itemDoubleClicked(list->table()->item(0, 0));
    QCOMPARE(clicks.first().first().toInt(), 5);
}

void TestAreaList::recordOutOfFilter_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("warn");
    QTest::addColumn<int>("selected");
    QTest::newRow("warned, first row selected") << "L||;3||;2||;1||;5||,a||:9||,c" << true << 5;
    QTest::newRow("not warned") << "L||;3||;2||;1||;5||,a||:9||,c" << false << 5;
    QTest::newRow("warned on an empty page") << "L||;3||;0||;1||;" << true << -1;
}

// Asks for record 7, which none of the answers holds. With or without the message the fill falls
// back to the first row, or to -1 on an empty page.
void TestAreaList::recordOutOfFilter()
{
    QFETCH(QString, answer);
    QFETCH(bool, warn);
    QFETCH(int, selected);
    omObject *cities = m_window->getObject(4);
    cities->fieldById(8)->display = DM_Tab;
    std::unique_ptr<areaList> list(makeList(cities));
    DialogAnswerer answerer;
    // The message box opens inside FillData, so its answer has to be arranged beforehand.
    if (warn)
        answerer.clickButton("OK");
    list->FillData(answer, 7, warn);
    QCOMPARE(answerer.seenTexts(), warn ? QStringList{"Record is out of filter range."} : QStringList{});
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(list->selectedId(), selected);
}

void TestAreaList::pageButtons_data()
{
    QTest::addColumn<int>("filtered");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");
    // A page holds 1000 records, so 2500 make pages of 1000, 1000 and 500.
    QTest::newRow("first of three pages") << 2500 << 1 << true << false << true;
    QTest::newRow("last of three pages") << 2500 << 3 << true << true << false;
    // Exactly 1000 still fit on one page, so both buttons stay hidden.
    QTest::newRow("one full page") << 1000 << 1 << false << false << false;
    QTest::newRow("nothing found") << 0 << 1 << false << false << false;
}

void TestAreaList::pageButtons()
{
    QFETCH(int, filtered);
    QFETCH(int, page);
    QFETCH(bool, shown);
    QFETCH(bool, previous);
    QFETCH(bool, next);
    omObject *cities = m_window->getObject(4);
    cities->fieldById(8)->display = DM_Tab;
    std::unique_ptr<areaList> list(makeList(cities));
    // One row is enough, because the buttons go by the counts in the answer and not by the rows
    // delivered.
    list->FillData(QString("L||;%1||;%1||;%2||;5||,a").arg(filtered).arg(page), -1, false);
    auto prev = list->findChild<QPushButton *>("btn_Prev");
    auto nextButton = list->findChild<QPushButton *>("btn_Next");
    QCOMPARE(prev->isVisible(), shown);
    QCOMPARE(nextButton->isVisible(), shown);
    QCOMPARE(prev->isEnabled(), previous);
    QCOMPARE(nextButton->isEnabled(), next);
    // Page size and offset: page 3 gives 1000||,2000.
    QCOMPARE(list->pagingValue(), QString("1000||,%1").arg((page - 1) * 1000));
    if (next) {
        QSignalSpy changes(list.get(), &areaList::PageChanged);
        nextButton->click();
        QCOMPARE(changes.count(), 1);
        // The offset moves with the click itself, before a new answer is filled in; resetPaging
        // takes it back to 0.
        QCOMPARE(list->pagingValue(), QString("1000||,%1").arg(page * 1000));
        list->resetPaging();
        QCOMPARE(list->pagingValue(), QString("1000||,0"));
    }
}

void TestAreaList::sortValues_data()
{
    QTest::addColumn<int>("objectId");
    QTest::addColumn<int>("first");
    QTest::addColumn<bool>("firstAscending");
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("linkedKeyless");
    QTest::addColumn<QString>("sort");
    QTest::newRow("a text field") << 3 << 5 << true << -1 << false << "0:5:ASC";
    // The number field has 1 in front where text and link fields have 0.
    QTest::newRow("a number field, descending") << 3 << 9 << false << -1 << false << "1:9:DESC";
    QTest::newRow("two fields") << 3 << 5 << true << 9 << false << "0:5:ASC||:1:9:ASC";
    // For a link, the linked object and its key field follow the direction: field 7 leads to
    // object 4, sorted by its field 2.
    QTest::newRow("an object field by its linked key") << 3 << 7 << true << -1 << false << "0:7:ASC:4:2";
    // Without a first sort field the second one is not used either.
    QTest::newRow("no sort field") << 3 << -1 << true << 5 << false << "";
    QTest::newRow("an object field by a linked number key") << 12 << 7 << true << -1 << false << "0:7:ASC:20:1";
    QTest::newRow("linked object without key field") << 12 << 3 << true << -1 << true << "";
}

void TestAreaList::sortValues()
{
    QFETCH(int, objectId);
    QFETCH(int, first);
    QFETCH(bool, firstAscending);
    QFETCH(int, second);
    QFETCH(bool, linkedKeyless);
    QFETCH(QString, sort);
    omObject *object = m_window->getObject(objectId);
    object->sortField1 = first;
    object->sortAscending1 = firstAscending;
    object->sortField2 = second;
    object->sortAscending2 = true;
    std::unique_ptr<areaList> list(makeList(object));
    // Done after the list is built, so the result also shows that sortValue reads the structure
    // when it is called. A label cannot be the key, which leaves the linked object 3 without one.
    if (linkedKeyless) {
        omObject *clients = m_window->getObject(3);
        for (omField *field : clients->fields)
            field->kind = FFT_Label;
    }
    QCOMPARE(list->sortValue(), sort);
}

void TestAreaList::deleteAllAsksFirst()
{
    omObject *cities = m_window->getObject(4);
    std::unique_ptr<areaList> list(makeList(cities));
    list->FillData("L||;3||;3||;1||;4||,a||,||:9||,b||,||:12||,c||,", -1, false);
    QSignalSpy deletions(list.get(), &areaList::DeleteRecords);
    DialogAnswerer answerer;
    answerer.clickButton("No");
    // Called by name through the meta-object, so deleteAll has to stay invokable under that name.
    QMetaObject::invokeMethod(list.get(), "deleteAll");
    QCOMPARE(deletions.count(), 0);
    answerer.clickButton("Yes");
    QMetaObject::invokeMethod(list.get(), "deleteAll");
    QCOMPARE(deletions.count(), 1);
    // The ids go out in row order, joined by a comma and a blank.
    QCOMPARE(deletions.first().first().toString(), QString("4, 9, 12"));
    QCOMPARE(answerer.seenTexts(), (QStringList{"Delete visible records?", "Delete visible records?"}));
}

void TestAreaList::menusOfARemoteProjectAndOfThePicker()
{
    omObject *cities = m_window->getObject(4);
    // The kind is set before the pane is built, as it decides which menus the pane gets: a remote
    // project keeps Delete alone.
    m_window->setProjectKind(PT_Remote, false);
    std::unique_ptr<areaList> remote(makeList(cities));
    QVERIFY(!remote->findChild<QPushButton *>("btn_More")->isVisible());
    const auto menus = remote->findChildren<QMenu *>();
    QCOMPARE(menus.size(), 1);
    QCOMPARE(menus.first()->actions().size(), 1);
    QCOMPARE(menus.first()->actions().first()->text(), QString("Delete"));
    m_window->setProjectKind(PT_Local, true);
    std::unique_ptr<areaList> picker(makeList(cities, false));
    QVERIFY(!picker->findChild<QWidget *>("modalTop")->isVisible());
    QVERIFY(picker->findChildren<QMenu *>().isEmpty());
    std::unique_ptr<areaList> local(makeList(cities));
    QStringList texts;
    for (QMenu *menu : local->findChildren<QMenu *>())
        for (QAction *action : menu->actions())
            texts << action->text();
    QCOMPARE(texts, (QStringList{"Delete", "Delete all", "Export", "Import"}));
    // Export and Import are offered only to an owner that carries them out; Export needs rows.
    const auto action = [&](const QString &text) {
        for (QAction *each : local->findChildren<QAction *>())
            if (each->text() == text)
                return each;
        // The cast gives both returns of the lambda one type, which its deduced return type needs.
        return static_cast<QAction *>(nullptr);
    };
    // A row is present but nothing is connected to the two signals yet, so both actions are off.
    local->FillData("L||;3||;1||;1||;4||,Minsk||,Anna", -1, false);
    QVERIFY(!action("Export")->isEnabled());
    QVERIFY(!action("Import")->isEnabled());
    // A spy connects to its signal and so plays the owner. The next fill then finds a receiver:
    // without rows Import is on and Export off, and a fill with one row turns Export on.
    QSignalSpy imports(local.get(), &areaList::Import);
    QSignalSpy exports(local.get(), &areaList::Export);
    local->FillData("L||;3||;0||;1||;", -1, false);
    QVERIFY(!action("Export")->isEnabled());
    QVERIFY(action("Import")->isEnabled());
    local->FillData("L||;3||;1||;1||;4||,Minsk||,Anna", -1, false);
    QVERIFY(action("Export")->isEnabled());
}

void TestAreaList::pictureColumn()
{
    omObject *clients = m_window->getObject(3);
    for (omField *field : clients->fields)
        field->display = field->id == 5 || field->id == 10 ? DM_ListAndTab : DM_Tab;
    auto status = static_cast<omRadioField *>(clients->fieldById(10));
    status->style = 1;
    status->name = "Paid";
    QDir project = m_window->projectSubDir(m_window->projectName, false);
    QVERIFY(project.mkpath("_resource"));
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(project.filePath("_resource/open.png")));
    std::unique_ptr<areaList> list(makeList(clients));
    // OPEN finds open.png, so the case of the value does not matter; Closed has no file, and its
    // cell gets no icon.
    list->FillData("L||;3||;3||;1||;42||,Anna||,OPEN||:57||,Ivan||,Closed", -1, false);
    const QTableWidgetItem *open = list->table()->item(0, 1);
    QVERIFY(!open->icon().isNull());
    QCOMPARE(open->text(), QString());
    QVERIFY(list->table()->item(1, 1)->icon().isNull());
    QCOMPARE(list->table()->columnWidth(1), 23);
    // The header of a picture column shows just the first letter of Paid, and the tooltip gives
    // the full name.
    QCOMPARE(list->table()->horizontalHeaderItem(1)->text(), QString("P"));
    QCOMPARE(list->table()->horizontalHeaderItem(1)->toolTip(), QString("Paid"));
    QCOMPARE(list->selectedTitle(), QString("Anna"));
}

// A paint is a colour, a semicolon and a condition. An expected colour is a name, an empty string
// for a plain row, or the word skipped for a row without items.
void TestAreaList::rowColours_data()
{
    QTest::addColumn<QStringList>("paints");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("colours");
    const QString red = "#ff0000";
    const QString green = "#00ff00";
    // The comparison is strict, so 100 stays plain.
    QTest::newRow("number greater than") << QStringList{red + ";[Sum]>100"} << QStringList{"150", "100", ""}
                                         << QStringList{red, "", ""};
    // 10 satisfies both rules and takes red; 5 fails the first and takes green.
    QTest::newRow("first holding rule wins") << QStringList{red + ";[Sum]>=10", green + ";[Sum]>0"}
                                             << QStringList{"10", "5"} << QStringList{red, green};
    // 10 satisfies both rules, but the first one ends the search even though it has no colour to
    // give.
    QTest::newRow("first rule without colour keeps the row plain")
        << QStringList{";[Sum]>1", green + ";[Sum]>0"} << QStringList{"10"} << QStringList{""};
    QTest::newRow("switch equal ignoring case") << QStringList{red + ";[Status]=OPEN"} << QStringList{"open", "Closed"}
                                                << QStringList{red, ""};
    QTest::newRow("switch never greater") << QStringList{red + ";[Status]>A"} << QStringList{"open"} << QStringList{""};
    // 0 fails the first rule, and as its Status is x it passes the second and turns green; 3
    // passes the first and turns red.
    QTest::newRow("not equal") << QStringList{red + ";[Sum]!=0", green + ";[Status]!=open"}
                               << QStringList{"0", "3"} << QStringList{green, red};
    QTest::newRow("two terms must both hold") << QStringList{red + ";[Sum]>1,[Sum]<5"} << QStringList{"3", "7"}
                                              << QStringList{red, ""};
    QTest::newRow("a number compared with a word is no rule") << QStringList{red + ";[Sum]>ten"}
                                                              << QStringList{"150"} << QStringList{""};
    // The middle row lacks its operand cells. Values kept without regard to the skipped row would
    // give the third row the wrong operand.
    QTest::newRow("a skipped row takes no other row's values") << QStringList{red + ";[Sum]>100"}
                                                               << QStringList{"5", "broken", "150"}
                                                               << QStringList{"", "skipped", red};
    QTest::newRow("an unknown field is no rule") << QStringList{red + ";[Nothing]=1"} << QStringList{"1"}
                                                 << QStringList{""};
}

// Clients with Name and the colour operands Sum (number) and Status (switch); each value text
// gives Sum for a number and Status otherwise.
void TestAreaList::rowColours()
{
    QFETCH(QStringList, paints);
    QFETCH(QStringList, values);
    QFETCH(QStringList, colours);
    omObject *clients = m_window->getObject(3);
    for (omField *field : clients->fields)
        field->display = field->id == 5 ? DM_ListAndTab : DM_Tab;
    int id = 40;
    for (const QString &paint : paints)
        addPaint(clients, id++, paint.section(';', 0, 0), paint.section(';', 1));
    // Built after the paints, because extraColumnPaths, read below, follows from their conditions.
    std::unique_ptr<areaList> list(makeList(clients));
    QStringList rows;
    int record = 1;
    for (const QString &value : values) {
        bool number = false;
        value.toDouble(&number);
        // A number or an empty text goes to Sum, with x as Status; a word goes to Status, with 0
        // as Sum. So 150 gives 150 and x, while Closed gives 0 and Closed.
        const QString sum = number || value.isEmpty() ? value : "0";
        const QString status = number || value.isEmpty() ? "x" : value;
        QStringList cells{QString::number(record++), "name"};
        // The extra cells follow the operands in order of first use; a broken row lacks them.
        for (const QString &path : list->extraColumnPaths) {
            if (value != "broken")
                cells << (path == "3||.9" ? sum : status);
        }
        rows << cells.join("||,");
    }
    list->FillData("L||;9||;9||;1||;" + rows.join("||:"), -1, false);
    QStringList got;
    for (int row = 0; row < list->table()->rowCount(); ++row) {
        const QTableWidgetItem *item = list->table()->item(row, 0);
        const QBrush brush = item ? item->background() : QBrush();
        // A missing item means the row was skipped, and a brush without a style means no rule
        // coloured it.
        got << (!item ? "skipped" : brush.style() == Qt::NoBrush ? QString() : brush.color().name());
    }
    QCOMPARE(got, colours);
}

void TestAreaList::rowColoursReadNumbersInAnyLocale()
{
    // German writes a decimal comma, while the condition and the answer both use a point, so
    // neither may be read by the default locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    omObject *orders = m_window->getObject(12);
    addPaint(orders, 40, "#ff0000", "[Amount]>10.5");
    // A field of the linked client, reached through the order's Client field.
    addPaint(orders, 41, "#0000ff", "[Client.Status]=VIP");
    std::unique_ptr<areaList> list(makeList(orders));
    QCOMPARE(list->extraColumnPaths, (QStringList{"12||.14", "12||.3||,3||.10"}));
    const QString columns = list->columnList();
    QVERIFY(columns.endsWith("||:12||.14||:12||.3||,3||.10"));
    // A row is the id, six column cells and the two operands. Row 1 has 10.6, above 10.5, and
    // turns red; row 2 has 10.4, but vip equals VIP with case ignored, so it turns blue; row 3
    // meets neither rule.
    list->FillData("L||;3||;3||;1||;"
                   "1||,A||,||,||,||,||,||,10.6||,Open||:"
                   "2||,B||,||,||,||,||,||,10.4||,vip||:"
                   "3||,C||,||,||,||,||,||,2||,Open",
                   -1, false);
    QStringList got;
    for (int row = 0; row < 3; ++row)
        got << list->table()->item(row, 0)->background().color().name();
    QCOMPARE(got.at(0), QString("#ff0000"));
    QCOMPARE(got.at(1), QString("#0000ff"));
    QCOMPARE(list->table()->item(2, 0)->background().style(), Qt::NoBrush);
}

void TestAreaList::aThousandRowsFillWhole()
{
    omObject *cities = m_window->getObject(4);
    std::unique_ptr<areaList> list(makeList(cities));
    QStringList rows;
    for (int i = 1; i <= 1000; ++i)
        rows << QString("%1||,City %1||,Client").arg(i);
    // 1000 rows are one full page. The checks follow without a turn of the event loop, so the fill
    // must be complete when FillData returns.
    list->FillData("L||;1000||;1000||;1||;" + rows.join("||:"), 500, false);
    QCOMPARE(list->table()->rowCount(), 1000);
    QCOMPARE(list->selectedId(), 500);
    QCOMPARE(list->table()->item(999, 0)->text(), QString("City 1000"));
}

void TestAreaList::cellTextChangedAfterTheFillReachesTheTable()
{
    omObject *cities = m_window->getObject(4);
    std::unique_ptr<areaList> list(makeList(cities));
    list->FillData("L||;2||;2||;1||;5||,Minsk||,Client||:6||,Vilnius||,Client", -1, false);
    QTableWidgetItem *item = list->table()->item(1, 0);
    QCOMPARE(item->text(), QString("Vilnius"));
    // A clone belongs to no table, so the unique_ptr owns it; the text and the record id have to
    // travel with it.
    std::unique_ptr<QTableWidgetItem> copy(item->clone());
    QCOMPARE(copy->text(), QString("Vilnius"));
    QCOMPARE(copy->data(Qt::UserRole).toInt(), 6);

    // The spy starts after the fill, so it sees the change made by setText alone. One signal for
    // row 1, column 0 is expected; the model and the edit role must then both give the new text.
    QSignalSpy changed(list->table()->model(), &QAbstractItemModel::dataChanged);
    item->setText("Kaunas");
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex(), list->table()->model()->index(1, 0));
    QCOMPARE(list->table()->model()->index(1, 0).data().toString(), QString("Kaunas"));
    QCOMPARE(item->data(Qt::EditRole).toString(), QString("Kaunas"));
    QCOMPARE(list->table()->item(0, 0)->text(), QString("Minsk"));
}

void TestAreaList::columnsAreAsWideAsQtSizesThem_data()
{
    QTest::addColumn<QStringList>("titles");
    // Texts whose character counts mislead: narrow letters against wide ones, kerning pairs,
    // scripts measured whole, a header wider than every cell.
    QTest::newRow("wide letters beat many narrow ones") << QStringList{"iiiiiiiiiiii", "WWWWWW", "Rome"};
    // Letters such as A and V move closer together side by side, so adding up single letter widths
    // can come out too wide.
    QTest::newRow("kerning pairs") << QStringList{"AVAVAVAVAVAV", "To Ty Tw Te", "LTAVWA"};
    QTest::newRow("Cyrillic and marks") << QStringList{"Щёлково", "Москва-Сити", "Ка\u0301ма"};
    QTest::newRow("scripts shaped together") << QStringList{"北京市海淀区", "مدينة", "Paris"};
    QTest::newRow("short cells under a longer header") << QStringList{"a", "b", ""};
    // Four hundred titles of six digits are followed by a single one of seven, so a measurement
    // that stopped at the early rows would miss the widest.
    QTest::newRow("many of one width") << [] {
        QStringList numbers;
        for (int i = 100000; i < 100400; ++i)
            numbers << QString::number(i);
        numbers << "1000000";
        return numbers;
    }();
}

void TestAreaList::columnsAreAsWideAsQtSizesThem()
{
    QFETCH(QStringList, titles);
    omObject *cities = m_window->getObject(4);
    std::unique_ptr<areaList> list(makeList(cities));
    QStringList rows;
    for (int i = 0; i < titles.size(); ++i)
        rows << QString("%1||,%2||,").arg(i + 1).arg(titles.at(i));
    list->FillData(QString("L||;%1||;%1||;1||;").arg(titles.size()) + rows.join("||:"), -1, false);
    QTableWidget *table = list->table();
    // Read before resizeColumnsToContents, which overwrites the widths. Using the same table gives
    // both results the same font, header and cells.
    QList<int> ours;
    for (int column = 0; column < table->columnCount(); ++column)
        ours << table->columnWidth(column);
    table->resizeColumnsToContents();
    QList<int> qts;
    for (int column = 0; column < table->columnCount(); ++column)
        qts << table->columnWidth(column);
    QCOMPARE(ours, qts);
}

// A value of thousands of characters neither widens its column past the pane nor changes the
// other columns; the cell keeps the whole value.
void TestAreaList::longValueKeepsItsColumnNarrow()
{
    omObject *cities = m_window->getObject(4);
    std::unique_ptr<areaList> list(makeList(cities));
    QTableWidget *table = list->table();
    list->FillData("L||;1||;1||;1||;1||,Rome||,Client", -1, false);
    // Measured with short values, as the reference for the second column.
    const int clientWidth = table->columnWidth(1);
    const QString title = QString("Long title ").repeated(300).left(3000);
    list->FillData("L||;2||;2||;1||;1||,Rome||,Client||:2||," + title + "||,Client", -1, false);
    QCOMPARE(table->item(1, 0)->text(), title);
    const int longWidth = table->columnWidth(0);
    // The bound is the pane's own width, set by the resize in makeList; the measured width is
    // printed when the check fails.
    QVERIFY2(longWidth < list->width(), qPrintable(QString::number(longWidth)));
    // Still as wide as forty characters of the value.
    QVERIFY(longWidth >= QFontMetrics(table->font()).horizontalAdvance(title.left(40)));
    QCOMPARE(table->columnWidth(1), clientWidth);
}

// The Q_OBJECT class is declared in this source file, so its moc output has to be included here as
// well.
VEXA_TEST_MAIN(TestAreaList)
#include "tst_areaList.moc"
