#include "testMain.h"

#include "control/ctrlTotal.h"
#include "control/flowLayout.h"

#include <QFrame>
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
    void wrapping_data();
    void wrapping();
    void spacingFromTheParentLayout();
    void itemsAndMinimumSize();
};

void TestTotals::cleanup()
{
    QLocale::setDefault(QLocale::c());
}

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
    QCOMPARE(box->width(), box->fontMetrics().horizontalAdvance(shown) + 12);
    QCOMPARE(box->minimumWidth(), box->maximumWidth());
}

void TestTotals::clearKeepsKeyAndWidth()
{
    ctrlTotal total("ms_Sum", "Sum", 2);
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
    QTest::newRow("a wide item after another starts its own row, no empty row")
        << 0 << 400 << QList<QSize>{{100, 20}, {500, 25}, {100, 20}} << QList<QPoint>{{0, 0}, {0, 26}, {0, 57}}
        << 77;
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
    delete layout->takeAt(0);
    QCOMPARE(layout->count(), 1);
    QCOMPARE(layout->itemAt(0)->widget(), b);
}

VEXA_TEST_MAIN(TestTotals)
#include "tst_totals.moc"
