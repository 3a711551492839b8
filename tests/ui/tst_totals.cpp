/*
 * Checks the totals control and the wrapping layout it is placed in. The value tests feed a
 * ctrlTotal a plain text with a decimal point and read back its stored value and the text of its
 * editValue box; one of them goes on to compare rendered pixels. The layout tests give widgets
 * known sizes and compare the computed positions and heights. The default locale and the
 * application style sheet are process-wide, so cleanup resets both.
 */
#include "testMain.h"

#include "classes/Settings.h"
#include "control/ctrlTotal.h"
#include "control/flowLayout.h"

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// The totals row: one total formatted by the locale, and the layout that wraps totals into rows.
class TestTotals : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void totalValue_data();
    void totalValue();
    void clearKeepsKeyAndWidth();
    void wholeValueUnderTheStyleSheet_data();
    void wholeValueUnderTheStyleSheet();
    void wrapping_data();
    void wrapping();
    void spacingFromTheParentLayout();
    void itemsAndMinimumSize();
};

// QTest runs this after each data row as well, so a locale or style sheet set by one row cannot
// change the number format or the box width in the next.
void TestTotals::cleanup()
{
    QLocale::setDefault(QLocale::c());
    qApp->setStyleSheet(QString());
}

// The control stores the text with the locale's decimal separator and groups and rounds only what
// it shows: in de_DE without decimals, 1234.6 is stored as 1234,6 and shown as 1.235. A text that
// is no number is stored unchanged but shown as zero.
void TestTotals::totalValue_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ru_RU groups with a blank") << "ru_RU" << 2 << "1234.5" << "1234,5" << "1\u00a0234,50";
    QTest::newRow("de_DE, no decimals, rounded") << "de_DE" << 0 << "1234.6" << "1234,6" << "1.235";
    QTest::newRow("en_US") << "en_US" << 2 << "-1234567.891" << "-1234567.891" << "-1,234,567.89";
    QTest::newRow("empty shows nothing") << "ru_RU" << 2 << "" << "" << "";
    QTest::newRow("no number reads as 0") << "ru_RU" << 1 << "abc" << "abc" << "0,0";
}

void TestTotals::totalValue()
{
    QFETCH(QString, locale);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QLocale::setDefault(QLocale(locale));
    ctrlTotal total("ms_Sum", "Sum", decimals);
    QCOMPARE(total.findChild<QLabel *>("labelName")->text(), QString("Sum"));
    auto *box = total.findChild<QLineEdit *>("editValue");
    QVERIFY(box->isReadOnly());
    total.setValue(text);
    QCOMPARE(total.value, value);
    QCOMPARE(box->text(), shown);
    // Equal limits mean that setValue left the box with a fixed width, which a layout can neither
    // squeeze nor stretch.
    QCOMPARE(box->minimumWidth(), box->maximumWidth());
}

void TestTotals::clearKeepsKeyAndWidth()
{
    ctrlTotal total("ms_Sum", "Sum", 2);
    // isNull is stricter than isEmpty: a total not yet set and one that was cleared both hold a
    // null string.
    QVERIFY(total.value.isNull());
    total.setValue("98765.4");
    auto *box = total.findChild<QLineEdit *>("editValue");
    const int width = box->width();
    total.clear();
    QVERIFY(total.value.isNull());
    QCOMPARE(box->text(), QString());
    QCOMPARE(box->width(), width);
    QCOMPARE(total.key, QString("ms_Sum"));
}

void TestTotals::wholeValueUnderTheStyleSheet_data()
{
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("a trailing zero, small font") << 8 << 2 << "980.4";
    QTest::newRow("a trailing zero, the usual font") << 9 << 2 << "980.4";
    QTest::newRow("a long value, a large font") << 16 << 2 << "-1234567.891";
    QTest::newRow("no decimals") << 12 << 0 << "7";
}

// Under the program's style sheet, in a totals row already shown with a shorter value, the box
// shows its whole new value, also after a larger font is chosen: drawn the same as the value
// right-aligned in a box wide enough for anything.
void TestTotals::wholeValueUnderTheStyleSheet()
{
    QFETCH(int, fontSize);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale("en_US"));
    Settings settings;
    settings.fontSize = uint(fontSize);
    qApp->setStyleSheet(settings.styleSheet());
    QWidget parent;
    auto *inner = new flowLayout(&parent, 0, 6, 6);
    auto *holder = new ctrlTotal("ms_Sum", "Sum", decimals, &parent);
    inner->addWidget(holder);
    ctrlTotal &total = *holder;
    total.setValue("7");
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    total.setValue(text);
    // A changed width reaches the geometry through posted layout events, so these have to run
    // before anything is measured.
    QCoreApplication::processEvents();
    // Then a larger font is chosen in the options while the total is on screen.
    settings.fontSize = uint(fontSize + 3);
    qApp->setStyleSheet(settings.styleSheet());
    QCoreApplication::processEvents();
    auto *box = total.findChild<QLineEdit *>("editValue");
    QLineEdit wide;
    wide.setReadOnly(true);
    wide.setAlignment(box->alignment());
    wide.setText(box->text());
    wide.setFixedSize(box->width() + 300, box->height());
    wide.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    const QImage shown = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage whole = wide.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Has to hold before the loop below, which uses row numbers of the shown image for the wide
    // one too.
    QCOMPARE(shown.height(), whole.height());
    // The frame's left edge aside, every column matches the right end of the wide box.
    const int frame = 4;
    // Right-aligned text agrees when counted from the right ends. At one image pixel per unit, a
    // box 80 wide has a reference 380 wide and an offset of 300, so column 4 is compared with
    // column 304.
    const int offset = whole.width() - shown.width();
    int differing = 0;
    for (int y = frame; y < shown.height() - frame; ++y) {
        for (int x = frame; x < shown.width() - frame; ++x)
            differing += shown.pixel(x, y) != whole.pixel(x + offset, y);
    }
    if (differing != 0) {
        shown.save(QDir::temp().filePath("ctrlTotal-shown.png"));
        whole.save(QDir::temp().filePath("ctrlTotal-whole.png"));
    }
    QCOMPARE(differing, 0);
}

// Both gaps are 6. With three items of 150 in 400, the second starts at 150 + 6 = 156 and ends at
// 306; the third would end at 462, so it moves to y = 20 + 6 = 26 and the height becomes 46.
void TestTotals::wrapping_data()
{
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("rowWidth");
    QTest::addColumn<QList<QSize>>("items");
    QTest::addColumn<QList<QPoint>>("places");
    QTest::addColumn<int>("height");
    QTest::newRow("three of 150 in 400 wrap after two")
        << 0 << 400 << QList<QSize>{{150, 20}, {150, 20}, {150, 20}} << QList<QPoint>{{0, 0}, {156, 0}, {0, 26}} << 46;
    QTest::newRow("margins around the rows")
        << 5 << 400 << QList<QSize>{{150, 20}, {150, 30}, {150, 20}} << QList<QPoint>{{5, 5}, {161, 5}, {5, 41}}
        << 5 + 30 + 6 + 20 + 5;
    QTest::newRow("an item wider than the row stays on the first row")
        << 0 << 400 << QList<QSize>{{500, 20}} << QList<QPoint>{{0, 0}} << 20;
    // The rows start at 0, 20 + 6 = 26 and 26 + 25 + 6 = 57, and the height is 57 + 20 = 77.
    QTest::newRow("a wide item after another starts its own row, no empty row")
        << 0 << 400 << QList<QSize>{{100, 20}, {500, 25}, {100, 20}} << QList<QPoint>{{0, 0}, {0, 26}, {0, 57}}
        << 77;
    // 200 + 6 + 200 is exactly 406. A gap counted after the last item would make the second one
    // wrap.
    QTest::newRow("exactly filling the row stays on it")
        << 0 << 406 << QList<QSize>{{200, 20}, {200, 20}} << QList<QPoint>{{0, 0}, {206, 0}} << 20;
    QTest::newRow("no items") << 3 << 400 << QList<QSize>() << QList<QPoint>() << 6;
}

void TestTotals::wrapping()
{
    QFETCH(int, margin);
    QFETCH(int, rowWidth);
    QFETCH(QList<QSize>, items);
    QFETCH(QList<QPoint>, places);
    QFETCH(int, height);
    QWidget pane;
    auto *layout = new flowLayout(&pane, margin, 6, 6);
    QList<QFrame *> frames;
    for (const QSize &size : items) {
        auto *frame = new QFrame;
        frame->setFixedSize(size);
        layout->addWidget(frame);
        frames << frame;
    }
    QVERIFY(layout->hasHeightForWidth());
    QCOMPARE(layout->expandingDirections(), Qt::Orientations());
    QCOMPARE(layout->heightForWidth(rowWidth), height);
    layout->setGeometry(QRect(0, 0, rowWidth, height));
    for (int i = 0; i < frames.size(); ++i)
        QCOMPARE(frames.at(i)->pos(), places.at(i));
}

void TestTotals::spacingFromTheParentLayout()
{
    QWidget pane;
    auto *outer = new QVBoxLayout(&pane);
    outer->setSpacing(9);
    // The -1 values leave margin and gaps open, so the layout takes the spacing of its parent; it
    // has one only after addLayout has made it a child.
    auto *layout = new flowLayout(-1, -1, -1);
    outer->addLayout(layout);
    QCOMPARE(layout->horizontalSpacing(), 9);
    QCOMPARE(layout->verticalSpacing(), 9);
    // Nested, the style's margin does not apply.
    QCOMPARE(layout->contentsMargins(), QMargins());
    for (int i = 0; i < 2; ++i) {
        auto *total = new ctrlTotal(QString("k%1").arg(i), "Total", 2);
        total->setFixedSize(100, 20);
        layout->addWidget(total);
    }
    // Two totals need 100 + 9 + 100 = 209, more than 150, so the second starts a new row at y = 20
    // + 9 = 29 and both rows take 49.
    layout->setGeometry(QRect(0, 0, 150, 49));
    QCOMPARE(layout->itemAt(1)->geometry().topLeft(), QPoint(0, 29));
}

void TestTotals::itemsAndMinimumSize()
{
    QWidget pane;
    auto *layout = new flowLayout(&pane, 4, 2, 2);
    auto *a = new QFrame;
    auto *b = new QFrame;
    a->setMinimumSize(30, 50);
    b->setMinimumSize(80, 10);
    layout->addWidget(a);
    layout->addWidget(b);
    QCOMPARE(layout->count(), 2);
    // The largest minimum width and height, taken apart, with the margins.
    QCOMPARE(layout->minimumSize(), QSize(80 + 8, 50 + 8));
    QCOMPARE(layout->sizeHint(), layout->minimumSize());
    QVERIFY(!layout->itemAt(2));
    QVERIFY(!layout->itemAt(-1));
    QVERIFY(!layout->takeAt(5));
    // takeAt hands the layout item to the caller, who deletes it. The frame is a separate object
    // and stays a child of the pane.
    delete layout->takeAt(0);
    QCOMPARE(layout->count(), 1);
    QCOMPARE(layout->itemAt(0)->widget(), b);
}

VEXA_TEST_MAIN(TestTotals)
#include "tst_totals.moc"
