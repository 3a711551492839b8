/*
 * Checks the shared name rules and the pair of tool and field lists on plain widgets, with a small
 * in-memory form in place of a real editor. The form hands its operations over as callbacks, so a
 * drop, an append or a removal on the lists ends up as a change in a list of ids that the tests
 * can compare. Positions in that list and rows on screen are kept apart on purpose: an entry may
 * have no row, and the expected values show how one is translated into the other.
 */
#include "testMain.h"

#include "OM/field/omField.h"
#include "OM/omObject.h"
#include "classes/Str.h"
#include "view/formFieldLists.h"
#include "view/formNameRules.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

namespace {

// A form whose entries are bare ids; the tool list offers ids 1 to 5, the form refuses a second
// entry of one id and the id 5.
struct IdForm
{
    // Entries in form order. An id may be here without a row in the widget, so an index into this
    // list is not a row number.
    QList<int> ids;
    formFieldLists::Form form()
    {
        formFieldLists::Form form;
        // The callbacks capture this, so the IdForm has to stay at its address and outlive the
        // lists that use the form.
        form.count = [this] { return ids.size(); };
        form.positionOf = [this](int id) { return ids.indexOf(id); };
        form.insert = [this](int position, int toolId, const QString &text) -> QListWidgetItem * {
            // A null result is the refusal, and it leaves ids untouched.
            if (toolId == 5 || ids.contains(toolId))
                return nullptr;
            ids.insert(position, toolId);
            // The item is created without a list; placing it in the widget is left to the caller.
            auto item = new QListWidgetItem(text);
            item->setData(Qt::UserRole, toolId);
            return item;
        };
        // QList::move takes the target index as it is after the entry was taken out: with 1, 9, 2,
        // 3, move(0, 2) gives 9, 2, 1, 3.
        form.move = [this](int from, int to) { ids.move(from, to); };
        form.remove = [this](int position) { ids.removeAt(position); };
        return form;
    }
};

// Ids in the order the rows show them, to be compared separately from the form's own order.
QList<int> rowIds(const QListWidget *list)
{
    QList<int> ids;
    for (int row = 0; row < list->count(); ++row)
        ids << list->item(row)->data(Qt::UserRole).toInt();
    return ids;
}

} // namespace

// The field lists and name rules the form editors share, on bare widgets.
class TestFormFieldLists : public QObject
{
    Q_OBJECT
private slots:
    void nameChecks_data();
    void nameChecks();
    void validatorsRefuseCharacters();
    void prefixFollowsItsText();
    void objectBox();
    void dropRows_data();
    void dropRows();
    void dropsFromElsewhereChangeNothing();
    void removalAndMenu();
};

void TestFormFieldLists::nameChecks_data()
{
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("loadedPrefix");
    // With an empty loadedName the test does not call setLoaded, so the rules know of no name of
    // their own to excuse.
    QTest::addColumn<QString>("loadedName");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("typedName");
    QTest::addColumn<bool>("liveRed");
    QTest::addColumn<bool>("saved");

    const QStringList taken{"abc", "xy", "_Orders", "Order book"};
    // typedName: the live check runs from the name box, else from the prefix box.
    QTest::newRow("free") << taken << "" << "" << "ab" << "d" << true << false << true;
    QTest::newRow("taken full name") << taken << "" << "" << "ab" << "c" << true << true << false;
    QTest::newRow("letter case counts") << taken << "" << "" << "AB" << "C" << true << false << true;
    QTest::newRow("spaces only") << taken << "" << "" << "" << "   " << true << true << false;
    QTest::newRow("dot") << taken << "" << "" << "" << "." << true << true << false;
    // The two boxes are judged joined: "." and "." make "..", which is refused although the edit
    // came from the prefix box.
    QTest::newRow("dot dot by prefix") << taken << "" << "" << "." << "." << false << true << false;
    // The live check sees "x y", which is free. Saving trims the prefix as well, gets "xy", and
    // that is taken.
    QTest::newRow("prefix untrimmed while typing") << taken << "" << "" << "x " << "y" << false << false << false;
    QTest::newRow("name trimmed") << taken << "" << "" << "x" << " y " << true << true << false;
    // The loaded full name is in the taken list itself, so it has to be excused or an unchanged
    // form could not be saved.
    QTest::newRow("own name again") << taken << "" << "Order book" << "" << "Order book" << true << false << true;
    // Only the full name counts as the form's own: "_Ord" was loaded, and "_Orders" belongs to
    // another entry.
    QTest::newRow("own name under a new prefix that is taken")
        << taken << "_" << "Ord" << "_" << "Orders" << true << true << false;
    QTest::newRow("own name under a taken prefix")
        << taken << "" << "Orders" << "_" << "Orders" << false << true << false;
    // The live check and the save check differ here: a second "Order book" in the list turns the
    // box red while typing, yet saving under the unchanged loaded name is accepted.
    QTest::newRow("twice taken, loaded once") << (taken + QStringList{"Order book"}) << "" << "Order book" << ""
                                              << "Order book" << true << true << true;
}

void TestFormFieldLists::nameChecks()
{
    QFETCH(QStringList, taken);
    QFETCH(QString, loadedPrefix);
    QFETCH(QString, loadedName);
    QFETCH(QString, prefix);
    QFETCH(QString, name);
    QFETCH(bool, typedName);
    QFETCH(bool, liveRed);
    QFETCH(bool, saved);

    QWidget window;
    auto nameBox = new QLineEdit(&window);
    auto prefixBox = new QLineEdit(&window);
    formNameRules rules(nameBox, prefixBox, taken);
    if (!loadedName.isEmpty())
        rules.setLoaded(loadedName, loadedPrefix);
    prefixBox->setText(prefix);
    nameBox->setText(name);
    // The slots are called directly with the text of their own box; the other half of the name has
    // to come from the other box, which is why both are filled first.
    if (typedName)
        rules.nameEdited(name);
    else
        rules.prefixEdited(prefix);
    QCOMPARE(nameBox->styleSheet() == Str::styleInvalid(), liveRed);
    // The mark goes on the name box even when the prefix was the box edited.
    QVERIFY(prefixBox->styleSheet().isEmpty());
    // Clearing the mark makes sure that the colour compared below was set by saveCheck and is not
    // left over from the live check.
    nameBox->setStyleSheet(QString());
    QCOMPARE(rules.saveCheck(), saved);
    QCOMPARE(nameBox->styleSheet() == Str::styleInvalid(), !saved);
}

void TestFormFieldLists::validatorsRefuseCharacters()
{
    QWidget window;
    auto nameBox = new QLineEdit(&window);
    auto prefixBox = new QLineEdit(&window);
    prefixBox->setMaxLength(10);
    formNameRules rules(nameBox, prefixBox, {});
    // Real key clicks are needed, because a QLineEdit applies its validator to typing and not to
    // setText. Nothing but the constructor of the rules has been called, so the validators must
    // come from there.
    for (const char *key : {"|", "/", "a"})
        QTest::keyClicks(nameBox, key);
    QCOMPARE(nameBox->text(), QString("a"));
    for (const char *key : {".", "-", "p", "+", "q"})
        QTest::keyClicks(prefixBox, key);
    QCOMPARE(prefixBox->text(), QString("pq"));
    // Two characters are already in the box, so the limit of 10 leaves room for 1 to 8 and drops
    // the 9.
    QTest::keyClicks(prefixBox, "123456789");
    QCOMPARE(prefixBox->text(), QString("pq12345678"));
}

void TestFormFieldLists::prefixFollowsItsText()
{
    QLineEdit prefix;
    prefix.setText("WWWW");
    formNameRules::fitPrefix(&prefix);
    QCOMPARE(prefix.width(), QFontMetrics(prefix.font()).horizontalAdvance("WWWW") + 12);
    prefix.clear();
    formNameRules::fitPrefix(&prefix);
    // An empty prefix is measured as one "z", which keeps the box from shrinking to the bare
    // margin of 12.
    QCOMPARE(prefix.width(), QFontMetrics(prefix.font()).horizontalAdvance("z") + 12);
}

void TestFormFieldLists::objectBox()
{
    QList<omObject *> objects{new omObject(0, "~Objects and forms"), new omObject(1, "b"), new omObject(2, "A"),
                              new omObject(3, "c"), new omObject(4, "b"), new omObject(5, "B")};
    // The prefix takes part in sorting: as "xA" this object comes after the "b" entries, whereas
    // "A" would come first.
    objects.at(2)->prefix = "x";
    // An object of type 2 is not offered, so "c" is missing from both boxes.
    objects.at(3)->type = 2;
    QComboBox box;
    formFieldLists::fillObjectBox(&box, objects, true);
    QStringList texts;
    QList<int> ids;
    for (int i = 0; i < box.count(); ++i) {
        texts << box.itemText(i);
        ids << box.itemData(i).toInt();
    }
    // Equal names but for letter case: the later object first; two objects of one full name
    // each keep their own id.
    QCOMPARE(texts, QStringList({"", "B", "b", "b", "xA", "~Objects and forms"}));
    // The data holds the object's id, with -1 for the empty first entry. Two entries read "b", so
    // the text alone could not tell 4 from 1.
    QCOMPARE(ids, QList<int>({-1, 5, 4, 1, 2, 0}));
    QComboBox balance;
    formFieldLists::fillObjectBox(&balance, objects, false);
    // Passing false leaves out object 0 and nothing else: the six entries above become five.
    QCOMPARE(balance.count(), 5);
    QCOMPARE(balance.findData(0), -1);
    qDeleteAll(objects);
}

void TestFormFieldLists::dropRows_data()
{
    QTest::addColumn<bool>("fromTool");
    QTest::addColumn<int>("selectedRow");
    QTest::addColumn<int>("dropOnRow");
    QTest::addColumn<bool>("lowerHalf");
    QTest::addColumn<QList<int>>("form");
    QTest::addColumn<QList<int>>("rows");

    // The form holds 1, 9 (no row: its object field is gone), 2, 3; the rows show 1, 2, 3. The
    // tool list's selection is id 4; dropOnRow 3 is below the last row. An entry dropped before
    // a row goes right before that row's entry, so 9 keeps its position.
    QTest::newRow("tool on the upper half of row 0") << true << -1 << 0 << false << QList<int>{4, 1, 9, 2, 3}
                                                     << QList<int>{4, 1, 2, 3};
    QTest::newRow("tool on the upper half of row 1 goes before the field of that row")
        << true << -1 << 1 << false << QList<int>{1, 9, 4, 2, 3} << QList<int>{1, 4, 2, 3};
    // The lower half of row 0 means the same place as the upper half of row 1. That row's id 2 is
    // at position 2 in the form, so 4 goes in there, after 9.
    QTest::newRow("tool on the lower half of row 0") << true << -1 << 0 << true << QList<int>{1, 9, 4, 2, 3}
                                                     << QList<int>{1, 4, 2, 3};
    QTest::newRow("tool on the lower half of the last row") << true << -1 << 2 << true
                                                            << QList<int>{1, 9, 2, 3, 4} << QList<int>{1, 2, 3, 4};
    QTest::newRow("tool below the last row") << true << -1 << 3 << false << QList<int>{1, 9, 2, 3, 4}
                                             << QList<int>{1, 2, 3, 4};
    // Row 2 is id 3 at position 3. Once id 1 is taken out of position 0, that place is position 2,
    // which gives 9, 2, 1, 3.
    QTest::newRow("row 0 onto the upper half of row 2") << false << 0 << 2 << false
                                                        << QList<int>{9, 2, 1, 3} << QList<int>{2, 1, 3};
    QTest::newRow("row 2 onto the upper half of row 0") << false << 2 << 0 << false
                                                        << QList<int>{3, 1, 9, 2} << QList<int>{3, 1, 2};
    QTest::newRow("row 2 onto the lower half of row 0") << false << 2 << 0 << true
                                                        << QList<int>{1, 9, 3, 2} << QList<int>{1, 3, 2};
    QTest::newRow("row 0 below the last row") << false << 0 << 3 << false << QList<int>{9, 2, 3, 1}
                                              << QList<int>{2, 3, 1};
    QTest::newRow("row 1 onto its own lower half") << false << 1 << 1 << true << QList<int>{1, 9, 2, 3}
                                                   << QList<int>{1, 2, 3};
    // Row 0 is already directly above row 1. Moving its entry right before id 2 would carry it
    // past 9 and give 9, 1, 2, 3, so a drop that changes no row must not touch the form either.
    QTest::newRow("row 0 onto the upper half of row 1 changes nothing")
        << false << 0 << 1 << false << QList<int>{1, 9, 2, 3} << QList<int>{1, 2, 3};
    QTest::newRow("no selection to move") << false << -1 << 0 << false << QList<int>{1, 9, 2, 3}
                                          << QList<int>{1, 2, 3};
}

void TestFormFieldLists::dropRows()
{
    QFETCH(bool, fromTool);
    QFETCH(int, selectedRow);
    QFETCH(int, dropOnRow);
    QFETCH(bool, lowerHalf);
    QFETCH(QList<int>, form);
    QFETCH(QList<int>, rows);

    QWidget window;
    window.resize(300, 400);
    auto tool = new QListWidget(&window);
    auto fields = new QListWidget(&window);
    fields->setGeometry(0, 0, 200, 300);
    window.show();
    // Declared before the lists, so it is destroyed after them and the callbacks do not outlive
    // their ids.
    IdForm working{{1, 9, 2, 3}};
    formFieldLists lists(tool, fields, working.form(), "(view/test, test::eventFilter)", &window);
    // Has to be connected before the selection below, since toolId is expected to follow from the
    // selection signal.
    connect(tool, &QListWidget::itemSelectionChanged, &lists, &formFieldLists::toolSelectionChanged);
    for (int id = 1; id <= 5; ++id) {
        auto item = new QListWidgetItem(QString("f%1").arg(id), tool);
        item->setData(Qt::UserRole, id);
    }
    // The rows are made by hand and leave out 9, which sets rows and form positions apart.
    for (int id : {1, 2, 3}) {
        auto item = new QListWidgetItem(QString("f%1").arg(id), fields);
        item->setData(Qt::UserRole, id);
    }
    tool->item(3)->setSelected(true);
    QCOMPARE(lists.toolId(), 4);
    if (selectedRow >= 0)
        fields->item(selectedRow)->setSelected(true);

    QPoint point(10, 0);
    if (dropOnRow < fields->count()) {
        const QRect rect = fields->visualItemRect(fields->item(dropOnRow));
        // QRect::bottom is the last pixel row inside the item, so both points still lie on the row
        // itself.
        point.setY(lowerHalf ? rect.bottom() : rect.top());
    } else {
        point.setY(fields->visualItemRect(fields->item(fields->count() - 1)).bottom() + 20);
    }
    // ignoreMessage also demands the message: the test fails if it is not written. In this table
    // only row 1 dropped onto itself meets the condition.
    if (!fromTool && selectedRow == dropOnRow)
        QTest::ignoreMessage(QtDebugMsg, "moving SELF to SELF, skip (view/test, test::eventFilter)");
    lists.drop(fromTool ? static_cast<QObject *>(tool) : fields, point);
    QCOMPARE(working.ids, form);
    QCOMPARE(rowIds(fields), rows);
    // After a drop that changed something, a row must be selected; for an unchanged form nothing
    // is asked of the selection.
    if (rows.size() > 3 || working.ids != QList<int>({1, 9, 2, 3}))
        QVERIFY(!fields->selectedItems().isEmpty());
}

void TestFormFieldLists::dropsFromElsewhereChangeNothing()
{
    QWidget window;
    auto tool = new QListWidget(&window);
    auto fields = new QListWidget(&window);
    auto other = new QListWidget(&window);
    IdForm working{{1}};
    formFieldLists lists(tool, fields, working.form(), "(view/test, test::eventFilter)", &window);
    connect(tool, &QListWidget::itemSelectionChanged, &lists, &formFieldLists::toolSelectionChanged);
    auto item = new QListWidgetItem("f2", tool);
    item->setData(Qt::UserRole, 2);
    // Id 2 is selected and could be inserted, so a drop that wrongly took a foreign source for the
    // tool list would show up in ids.
    tool->setCurrentRow(0);
    lists.drop(other, QPoint(5, 5));
    // Qt reports a null source for a drag that comes from another application.
    lists.drop(nullptr, QPoint(5, 5));
    QCOMPARE(working.ids, QList<int>{1});
    // The form refuses a second entry of an id and an id it cannot hold.
    lists.append();
    // The second append finds id 2 already present and is refused.
    lists.append();
    QCOMPARE(working.ids, QList<int>({1, 2}));
    auto refused = new QListWidgetItem("f5", tool);
    refused->setData(Qt::UserRole, 5);
    tool->setCurrentItem(refused);
    lists.append();
    // Entry 1 never had a row, so the single row is the one appended for id 2.
    QCOMPARE(fields->count(), 1);

    // A drag enter with a tool row without data is refused and written down.
    auto bare = new QListWidgetItem("bare", tool);
    tool->setCurrentItem(bare);
    tool->setObjectName("listFields");
    QMimeData mime;
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QTest::ignoreMessage(QtDebugMsg, "listFields: user data is null (view/test, test::eventFilter)");
    // Drag events of a list arrive at its viewport. A true result consumes the event, so the list
    // does not get to accept the drag.
    QVERIFY(lists.filter(fields->viewport(), &enter));
    tool->clearSelection();
    fields->clearSelection();
    // With nothing selected in either list there is nothing to drop, and the drag is refused too.
    QVERIFY(lists.filter(fields->viewport(), &enter));
    fields->setCurrentRow(0);
    // A selected field row can be moved, so the event is passed on to the list.
    QVERIFY(!lists.filter(fields->viewport(), &enter));
}

void TestFormFieldLists::removalAndMenu()
{
    QWidget window;
    window.resize(300, 300);
    auto tool = new QListWidget(&window);
    auto fields = new QListWidget(&window);
    fields->setGeometry(0, 0, 200, 200);
    window.show();
    IdForm working{{1, 9, 2}};
    bool mayRemove = false;
    formFieldLists::Form form = working.form();
    // Captured by reference, so changing the flag later takes effect although the lists already
    // have the form.
    form.mayRemove = [&] { return mayRemove; };
    formFieldLists lists(tool, fields, form, QString(), &window);
    for (int id : {1, 2}) {
        auto item = new QListWidgetItem(QString("f%1").arg(id), fields);
        item->setData(Qt::UserRole, id);
    }
    // Row 1 shows id 2, which is at position 2 in the form. Using the row number as the position
    // would remove 9 instead.
    fields->setCurrentRow(1);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QVERIFY(!lists.filter(fields, &release));
    QCOMPARE(working.ids, QList<int>({1, 9, 2}));
    mayRemove = true;
    // The result is false here as well: the key event is passed on whether or not a row was
    // removed.
    QVERIFY(!lists.filter(fields, &release));
    QCOMPARE(working.ids, QList<int>({1, 9}));
    QCOMPARE(rowIds(fields), QList<int>{1});

    // The menu comes up over a row only.
    QMenu *menu = formFieldLists::deleteMenu(&window, &lists, [&lists] { lists.removeSelected(); });
    // value(0) yields null for an empty menu, so a missing action fails the comparison instead of
    // crashing.
    QCOMPARE(menu->actions().value(0) ? menu->actions().first()->text() : QString(), QString("Delete"));
    // One row is left at the top of a list 200 pixels high, so this point lies on the empty area
    // below it.
    lists.contextMenu(menu, QPoint(5, 190));
    QVERIFY(!menu->isVisible());
    lists.contextMenu(menu, fields->visualItemRect(fields->item(0)).center());
    // Reached while the menu is still open, so contextMenu must not block until a choice is made.
    QVERIFY(menu->isVisible());
    menu->hide();
}

VEXA_TEST_MAIN(TestFormFieldLists)
#include "tst_formFieldLists.moc"
