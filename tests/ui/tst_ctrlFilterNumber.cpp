/*
 * Drives the number range filter through its child widgets and compares the text it yields with
 * what its boxes hold. One main window serves the whole run and lends its settings, while init and
 * cleanup make and delete a fresh control around each test row, so no row sees numbers or widths
 * left by another. Presets go in through setValues and come back through firstValue and
 * secondValue; the later tests type into the control, measure it and clear it.
 */
#include "testMain.h"

#include "control/ctrlFilterNumber.h"
#include "mainWindow/MainWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>

// The number range filter: presets, reads, the inactive state without operator, and the width of
// its number boxes in the interface font.
class TestCtrlFilterNumber : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void presetsAndReads_data();
    void presetsAndReads();
    void typedConditions();
    void numberBoxesFollowTheirText();
    void clearEmptiesBoth();

private:
    QComboBox *box(int i) const
    {
        return m_control->findChild<QComboBox *>(i == 1 ? "boxNumberCondFirst" : "boxNumberCondSecond");
    }
    QSpinBox *spin(int i) const
    {
        return m_control->findChild<QSpinBox *>(i == 1 ? "spinNumberFirst" : "spinNumberSecond");
    }

    QTemporaryDir m_base;
    MainWindow *m_window = nullptr;
    ctrlFilterNumber *m_control = nullptr;
};

void TestCtrlFilterNumber::initTestCase()
{
    // The ini gets its language before the window is built, because the label check in
    // presetsAndReads expects the English word "and". The font is set before init makes the first
    // control, as the width test measures texts with these same settings.
    qputenv("VEXA_BASE_DIR", m_base.path().toUtf8());
    Settings::writeIniValue(MainWindow::appIniPath(), QStringLiteral("Lg"), QStringLiteral("en"));
    m_window = new MainWindow;
    m_window->settings.fontFamily = "DejaVu Sans";
    m_window->settings.fontSize = 14;
}

void TestCtrlFilterNumber::cleanupTestCase()
{
    delete m_window;
}

void TestCtrlFilterNumber::init()
{
    m_control = new ctrlFilterNumber(nullptr, 12, m_window);
}

void TestCtrlFilterNumber::cleanup()
{
    delete m_control;
}

void TestCtrlFilterNumber::presetsAndReads_data()
{
    // The rows map operator codes to texts: 1 is >, 2 is >=, 3 is <, 4 is <=, 5 is = and 6 is !=.
    // With the argument true a read gives operator and number, with false the number alone, so
    // code 2 with 10 reads ">=10" and "10".
    QTest::addColumn<QList<int>>("preset"); // op1, value1, op2, value2
    QTest::addColumn<QStringList>("reads"); // first with, first without, second with, second without
    QTest::addColumn<QList<int>>("spins");  // the two numbers held
    QTest::newRow("range") << QList<int>{2, 10, 3, 20} << QStringList{">=10", "10", "<20", "20"} << QList<int>{10, 20};
    QTest::newRow("every operator text") << QList<int>{1, -5, 6, 0} << QStringList{">-5", "-5", "!=0", "0"}
                                         << QList<int>{-5, 0};
    QTest::newRow("<= and =") << QList<int>{4, 2147483647, 5, -2147483647}
                              << QStringList{"<=2147483647", "2147483647", "=-2147483647", "-2147483647"}
                              << QList<int>{2147483647, -2147483647};
    QTest::newRow("code -1 is the empty item, the number still goes in")
        << QList<int>{-1, 7, -1, 0} << QStringList{QString(), QString(), QString(), QString()} << QList<int>{7, 0};
    // Codes 0 and 9 match no operator item, and the whole condition is skipped: the numbers 9 and
    // 4 are dropped too and both boxes stay at 0, unlike code -1 above, which still stores its 7.
    QTest::newRow("unknown codes change nothing") << QList<int>{0, 9, 9, 4} << QStringList{QString(), QString(),
                                                                                          QString(), QString()}
                                                  << QList<int>{0, 0};
    // The value is written as a subtraction since 2147483648 does not fit an int. The box raises
    // it to its lowest number, -2147483647, and the read follows the box.
    QTest::newRow("the lowest integer cannot be held") << QList<int>{3, int(-2147483647 - 1), -1, 0}
                                                       << QStringList{"<-2147483647", "-2147483647", QString(),
                                                                      QString()}
                                                       << QList<int>{-2147483647, 0};
}

void TestCtrlFilterNumber::presetsAndReads()
{
    QFETCH(QList<int>, preset);
    QFETCH(QStringList, reads);
    QFETCH(QList<int>, spins);
    QCOMPARE(box(1)->count(), 7);
    QCOMPARE(box(1)->itemData(0).toInt(), -1);
    QCOMPARE(m_control->findChild<QLabel *>("labelNumberAnd")->text(), QString("and"));
    m_control->setValues(preset.at(0), preset.at(1), preset.at(2), preset.at(3));
    // The list stands in extra parentheses because the commas inside its braces would otherwise
    // split the macro's arguments.
    QCOMPARE((QStringList{m_control->firstValue(true), m_control->firstValue(false), m_control->secondValue(true),
                          m_control->secondValue(false)}),
             reads);
    // An empty QString equals a null one, so the list comparison alone would accept an empty text
    // where a null is expected.
    QCOMPARE(m_control->firstValue(true).isNull(), reads.at(0).isNull());
    QCOMPARE(spin(1)->value(), spins.at(0));
    QCOMPARE(spin(2)->value(), spins.at(1));
    // A condition without operator is inactive.
    QCOMPARE(spin(1)->isReadOnly(), reads.at(0).isNull());
    QCOMPARE(spin(2)->isReadOnly(), reads.at(2).isNull());
}

void TestCtrlFilterNumber::typedConditions()
{
    m_control->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_control));
    QVERIFY(spin(1)->isReadOnly() && spin(2)->isReadOnly());
    QVERIFY(m_control->firstValue(true).isNull());
    box(1)->setCurrentIndex(1);
    QVERIFY(!spin(1)->isReadOnly());
    // Selecting the old text first makes the typed keys replace the 0 rather than extend it.
    spin(1)->findChild<QLineEdit *>()->selectAll();
    QTest::keyClicks(spin(1), "-5");
    QCOMPARE(m_control->firstValue(true), QString(">-5"));
    QCOMPARE(m_control->firstValue(false), QString("-5"));
    // Back to no operator: inactive and empty, whatever it shows.
    box(1)->setCurrentIndex(0);
    QVERIFY(spin(1)->isReadOnly());
    QVERIFY(m_control->firstValue(false).isNull());
    QCOMPARE(spin(1)->value(), -5);
}

void TestCtrlFilterNumber::numberBoxesFollowTheirText()
{
    const Settings &settings = m_window->settings;
    QCOMPARE(spin(1)->width(), settings.interfaceTextWidth("0") + 12);
    QCOMPARE(spin(1)->minimumWidth(), spin(1)->maximumWidth());
    m_control->setValues(1, 2147483647, -1, 0);
    QCOMPARE(spin(1)->width(), settings.interfaceTextWidth("2147483647") + 12);
    QVERIFY(spin(1)->width() > settings.interfaceTextWidth("0") + 12);
    // Clearing the text leaves the width until the number changes.
    m_control->clear();
    QCOMPARE(spin(1)->width(), settings.interfaceTextWidth("2147483647") + 12);
    m_control->setValues(1, -3, -1, 0);
    QCOMPARE(spin(1)->width(), settings.interfaceTextWidth("-3") + 12);
}

void TestCtrlFilterNumber::clearEmptiesBoth()
{
    m_control->setValues(2, 10, 3, 20);
    m_control->clear();
    QCOMPARE(box(1)->currentIndex(), 0);
    QCOMPARE(box(2)->currentIndex(), 0);
    // The text is checked rather than the value, since a spin box can show nothing while it still
    // holds a number.
    QCOMPARE(spin(1)->text(), QString());
    QCOMPARE(spin(2)->text(), QString());
    QVERIFY(m_control->firstValue(true).isNull());
    QVERIFY(m_control->secondValue(false).isNull());
}

VEXA_TEST_MAIN(TestCtrlFilterNumber)
#include "tst_ctrlFilterNumber.moc"
