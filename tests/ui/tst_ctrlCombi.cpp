/*
 * Checks a control that holds a choice of several items, and the two popup check lists used to
 * make such a choice. A stored string is set and read back, clicks in the popup change it, and the
 * CombiChanged signal is expected for clicks but not for setting or clearing the value. The popups
 * are also tested for size, placement and entry order. Helpers collect the popup's buttons by
 * their numbered names, and windows left on the heap by a test are destroyed in cleanup.
 */
#include "testMain.h"

#include "control/ctrlCombi.h"
#include "control/ctrlPopupCombi.h"
#include "control/ctrlPopupCombiEx.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>

// The combination control with its popup check list, and the popup check list of keys.
class TestCtrlCombi : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void storedValues_data();
    void storedValues();
    void emptyControlHasNoValue();
    void clearTellsNobody();
    void popupChecksTheChosenItemsAndTellsEveryClick();
    void longListScrollsAndWidensToTheLeft();
    void popupNearTheBottomOpensAbove();
    void keyedPopup();
    void popupHeights_data();
    void popupHeights();

private:
    static QList<QToolButton *> entries(QWidget *popup);
    // Makes "item 1" up to "item count"; a count of 0 gives an empty list.
    static QStringList items(int count);
    // The popup's right edge where it was placed: its window position less the frame offset the
    // platform adds to every window on show (the same for the control's window).
    static int rightEdge(const QWidget *popup, const QWidget *window)
    {
        return popup->geometry().right() - (window->geometry().x() - window->pos().x());
    }
};

// QtTest calls this after each test function and each data row, also after a failed check, so
// tests may leave controls and popups made with new behind. Controls on the stack are already gone
// by then.
void TestCtrlCombi::cleanup()
{
    // A popup is a top-level window and also a child of its control, so deleting the control takes
    // the popup along. The QPointer then turns null and the later delete does nothing, where a
    // plain pointer would be deleted twice.
    QList<QPointer<QWidget>> windows;
    for (QWidget *widget : QApplication::topLevelWidgets())
        windows << widget;
    for (const QPointer<QWidget> &widget : windows)
        delete widget.data();
}

// Counts up from radio_ccc_1 and stops at the first missing number, so the result is in entry
// order. It relies on numbering without gaps: buttons after a gap would be left out.
QList<QToolButton *> TestCtrlCombi::entries(QWidget *popup)
{
    QList<QToolButton *> buttons;
    for (int n = 1;; ++n) {
        auto button = popup->findChild<QToolButton *>(QString("radio_ccc_%1").arg(n));
        if (!button)
            return buttons;
        buttons << button;
    }
}

QStringList TestCtrlCombi::items(int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << QString("item %1").arg(i);
    return list;
}

// Every stored item stands between its own pair of hashes, so two neighbours meet in "##". That is
// why "x, y" survives as one item, although the shown text "x, y, z" no longer tells where it
// ends.
void TestCtrlCombi::storedValues_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QString>("shown");
    QTest::newRow("two items") << "#a##b#" << QStringList{"a", "b"} << "a, b";
    QTest::newRow("one item") << "#red#" << QStringList{"red"} << "red";
    QTest::newRow("an item with a comma and a blank stays whole") << "#x, y##z#" << QStringList{"x, y", "z"}
                                                                   << "x, y, z";
}

void TestCtrlCombi::storedValues()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, chosen);
    QFETCH(QString, shown);
    ctrlCombi control(nullptr, 11, {"a", "b", "red", "x, y", "z"});
    QCOMPARE(control.objectName(), QString("ctrlCombi"));
    QSignalSpy changes(&control, &ctrlCombi::CombiChanged);
    control.setValue(stored);
    QCOMPARE(control.chosen(), chosen);
    QCOMPARE(control.findChild<QLineEdit *>("lineEdit")->text(), shown);
    // Setting a line edit's text normally leaves the cursor at the end; at 0 a long choice is seen
    // from its beginning.
    QCOMPARE(control.findChild<QLineEdit *>("lineEdit")->cursorPosition(), 0);
    // Reading back must give the same string that was set, and the whole round trip must send no
    // signal.
    QCOMPARE(control.value(), stored);
    QCOMPARE(control.text(), shown);
    QCOMPARE(changes.count(), 0);
}

void TestCtrlCombi::emptyControlHasNoValue()
{
    ctrlCombi control(nullptr, 11, {"a"});
    // With nothing chosen the result is a null string and not merely an empty one, which isNull
    // tells apart. Setting a null string keeps it that way.
    QVERIFY(control.value().isNull());
    QVERIFY(control.text().isNull());
    control.setValue(QString());
    QVERIFY(control.value().isNull());
}

void TestCtrlCombi::clearTellsNobody()
{
    ctrlCombi control(nullptr, 11, {"a", "b"});
    control.setValue("#a#");
    QSignalSpy changes(&control, &ctrlCombi::CombiChanged);
    control.clear();
    QVERIFY(control.value().isNull());
    QCOMPARE(control.findChild<QLineEdit *>("lineEdit")->text(), QString());
    QCOMPARE(changes.count(), 0);
}

void TestCtrlCombi::popupChecksTheChosenItemsAndTellsEveryClick()
{
    // Made with new and left to cleanup, which also removes the popup that is still open at the
    // end.
    auto control = new ctrlCombi(nullptr, 11, {"red", "green", "blue"});
    control->setValue("#blue#");
    control->show();
    QSignalSpy changes(control, &ctrlCombi::CombiChanged);
    control->findChild<QPushButton *>("obj_Combi")->click();
    auto popup = control->findChild<ctrlPopupCombi *>();
    QVERIFY(popup);
    QCOMPARE(popup->objectName(), QString("ctrlPopupCombi"));
    QVERIFY(popup->isVisible());
    const auto buttons = entries(popup);
    QCOMPARE(buttons.size(), 3);
    QCOMPARE(buttons.at(0)->text(), QString("red"));
    QVERIFY(!buttons.at(0)->isChecked());
    QVERIFY(buttons.at(2)->isChecked());
    buttons.at(0)->click();
    QCOMPARE(changes.count(), 1);
    // The signal carries the shown text, while value() gives the form with hashes. Red comes first
    // although blue was chosen earlier: the order is that of the control's item list, not of the
    // clicks.
    QCOMPARE(changes.last().first().toString(), QString("red, blue"));
    QCOMPARE(control->value(), QString("#red##blue#"));
    QVERIFY(popup->isVisible());
    buttons.at(2)->click();
    QCOMPARE(control->value(), QString("#red#"));
    // Each opening makes a new list with the current choice; a closed one deletes itself.
    QPointer<ctrlPopupCombi> first(popup);
    popup->close();
    // Waiting matters for the next step: while the closed popup still exists, findChild could
    // return it instead of the new one.
    QTRY_VERIFY(!first);
    control->openContextMenu(QPoint());
    const auto again = entries(control->findChild<ctrlPopupCombi *>());
    QVERIFY(again.at(0)->isChecked());
    QVERIFY(!again.at(2)->isChecked());
}

void TestCtrlCombi::longListScrollsAndWidensToTheLeft()
{
    auto control = new ctrlCombi(nullptr, 11, items(20));
    control->move(100, 50);
    control->show();
    control->openContextMenu();
    auto popup = control->findChild<ctrlPopupCombi *>();
    const int row = entries(popup).first()->height();
    // Twenty entries are cut to fifteen visible rows plus 2 pixels; at a row height of 20 that
    // makes 302. The other five are reached by scrolling.
    QCOMPARE(popup->height(), row * 15 + 2);
    auto scroll = popup->findChild<QScrollArea *>("scroll_Area");
    // The scroll range and the viewport's width settle only when the layout has run, so both are
    // polled.
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    // The list is wider than its entries by the scroll bar and ends at the button's right edge:
    // it widened to the left and every entry stays whole.
    QTRY_VERIFY(scroll->viewport()->width() >= entries(popup).first()->maximumWidth());
    QVERIFY(popup->width() > entries(popup).first()->maximumWidth());
    const QPushButton *button = control->findChild<QPushButton *>("obj_Combi");
    // The last pixel of the button is at width() - 1, matching QRect::right(), which is the left
    // edge plus the width minus 1.
    QCOMPARE(rightEdge(popup, control), button->mapToGlobal(QPoint(button->width() - 1, 0)).x());
}

void TestCtrlCombi::popupNearTheBottomOpensAbove()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    auto control = new ctrlCombi(nullptr, 11, items(5));
    control->resize(255, 30);
    // A 30-pixel control placed 40 above the bottom leaves 10 pixels below it, too few for five
    // entries.
    control->move(100, screen.height() - 40);
    control->show();
    control->openContextMenu();
    auto popup = control->findChild<ctrlPopupCombi *>();
    const QRect controlRect(control->mapToGlobal(QPoint(0, 0)), control->size());
    QVERIFY2(popup->geometry().bottom() <= controlRect.top(), "the list stands above the control");
    QCOMPARE(rightEdge(popup, control), controlRect.right());
}

void TestCtrlCombi::keyedPopup()
{
    const QMap<int, QString> texts{{3, "Google"}, {7, "Bing"}, {9, "Yandex"}};
    const QHash<int, QString> icons{{3, ":/map/img/map/google.png"}};
    // The key list sets the order of the entries, not the sorted map of texts: 9, 3, 7, 4 gives
    // Yandex, Google, Bing and an entry with no text, since 4 has none. The last argument holds
    // the keys checked at the start.
    auto popup = new ctrlPopupCombiEx(nullptr, {9, 3, 7, 4}, texts, icons, {7});
    QCOMPARE(popup->objectName(), QString("ctrlPopupCombiEx"));
    QVERIFY(popup->testAttribute(Qt::WA_DeleteOnClose));
    // Qt::Popup consists of several bits, one of them shared with every window, so the result is
    // compared with the whole value; a test for non-zero would pass for a plain window.
    QCOMPARE(popup->windowFlags() & Qt::Popup, Qt::Popup);
    const auto buttons = entries(popup);
    QCOMPARE(buttons.size(), 4);
    QCOMPARE(buttons.at(0)->text(), QString("Yandex"));
    QCOMPARE(buttons.at(3)->text(), QString());
    QVERIFY(!buttons.at(1)->icon().isNull());
    QVERIFY(buttons.at(0)->icon().isNull());
    QCOMPARE(buttons.at(1)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QVERIFY(buttons.at(2)->isChecked());
    QSignalSpy combination(popup, &ctrlPopupCombiEx::Combination);
    popup->show();
    buttons.at(0)->click();
    // Yandex was just checked and Bing was checked from the start; the list follows the entries'
    // order. The next two clicks uncheck both, and the empty choice is signalled as an empty list.
    QCOMPARE(combination.last().first().toStringList(), (QStringList{"Yandex", "Bing"}));
    buttons.at(0)->click();
    buttons.at(2)->click();
    QCOMPARE(combination.count(), 3);
    QCOMPARE(combination.last().first().toStringList(), QStringList());
}

// The rows column holds the visible rows expected: the plain list stops growing at 15 and the
// keyed one at 10. Without entries only the 2 extra pixels of height remain.
void TestCtrlCombi::popupHeights_data()
{
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("rows");
    QTest::newRow("no items") << false << 0 << 0;
    QTest::newRow("three items") << false << 3 << 3;
    QTest::newRow("twenty items") << false << 20 << 15;
    QTest::newRow("twelve keys") << true << 12 << 10;
    QTest::newRow("no keys") << true << 0 << 0;
}

void TestCtrlCombi::popupHeights()
{
    QFETCH(bool, keyed);
    QFETCH(int, count);
    QFETCH(int, rows);
    ctrlPopupCombiEx *popup = nullptr;
    if (keyed) {
        QList<int> keys;
        QMap<int, QString> texts;
        for (int i = 0; i < count; ++i) {
            keys << i;
            texts.insert(i, QString("key %1").arg(i));
        }
        popup = new ctrlPopupCombiEx(nullptr, keys, texts, {}, {});
    } else {
        // The plain list derives from the keyed one, so one pointer serves both cases and the
        // checks below are shared.
        popup = new ctrlPopupCombi(nullptr, items(count), {});
    }
    QCOMPARE(popup->height(), popup->rowHeight() * rows + 2);
    // An empty list has no first entry to measure, so the comparison is left out for it.
    if (count > 0)
        QCOMPARE(popup->rowHeight(), entries(popup).first()->height());
    // The popup has not been shown here, and even the twenty-item list is exactly as wide as its
    // entries. The extra width for a scroll bar is checked in the test that opens a long list from
    // the control.
    for (QToolButton *button : entries(popup))
        QCOMPARE(button->maximumWidth(), popup->width());
    delete popup;
}

VEXA_TEST_MAIN(TestCtrlCombi)
#include "tst_ctrlCombi.moc"
