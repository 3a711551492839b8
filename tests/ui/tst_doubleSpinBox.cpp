/*
 * Each test is a table of rows, and each row builds a fresh Editor: a window holding the spin box
 * and a second line edit, made after the row's locale has become the default. The typing test
 * sends keys to the inner line edit, the reading test hands whole texts straight to the spin box,
 * and the leaving test moves the focus away to make it rewrite its text. The locale is
 * process-wide state, so cleanup puts the C locale back after every row.
 */
#include "testMain.h"

#include "control/DoubleSpinBox.h"

#include <QLineEdit>
#include <QVBoxLayout>

// The record dialog's number editor: what may be typed, how a text is read in the C and German
// locales, and the text it writes back when editing ends.
class TestDoubleSpinBox : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void typing_data();
    void typing();
    void readingTexts_data();
    void readingTexts();
    void leavingWritesTheStandardForm_data();
    void leavingWritesTheStandardForm();
};

namespace {

// The default locale is set before any widget exists: widgets take theirs when they are made.
struct DefaultLocale
{
    explicit DefaultLocale(const QString &name) { QLocale::setDefault(QLocale(name)); }
};

struct Editor
{
    Editor(const QString &locale, int decimals)
        : defaultLocale(locale)
    {
        // The window is the parent of both editors and deletes them with itself, so the raw
        // pointers here own nothing.
        spin = new DoubleSpinBox(&window);
        // The rows go below zero and above a thousand, so the range must take both without
        // refusing a key.
        spin->setRange(-1e9, 1e9);
        if (decimals >= 0)
            spin->setDecimals(decimals);
        other = new QLineEdit(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(spin);
        layout->addWidget(other);
        // Searched from the spin box, not from the window, so it cannot return the other line edit
        // by mistake.
        line = spin->findChild<QLineEdit *>();
    }
    // Must stay the first member: members are built in the order of declaration, so the locale is
    // set before the window and its children exist.
    DefaultLocale defaultLocale;
    QWidget window;
    DoubleSpinBox *spin;
    QLineEdit *other;
    QLineEdit *line;
};

} // namespace

void TestDoubleSpinBox::cleanup()
{
    QLocale::setDefault(QLocale::c());
}

void TestDoubleSpinBox::typing_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("decimals"); // -1: the default of two
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("value");
    for (const char *locale : {"C", "de_DE"}) {
        const QString l(locale);
        QTest::addRow("%s: comma", locale) << l << -1 << "-12,34" << "-12,34" << -12.34;
        QTest::addRow("%s: point", locale) << l << -1 << "-12.34" << "-12.34" << -12.34;
        // Keys are refused, not rounded: the 4 is dropped and 1.23 stays.
        QTest::addRow("%s: a third decimal is refused", locale) << l << 2 << "1.234" << "1.23" << 1.23;
        // After "1,2" the second comma is dropped and the 3 still counts as a decimal, which gives
        // "1,23".
        QTest::addRow("%s: a second point is refused", locale) << l << 2 << "1,2,3" << "1,23" << 1.23;
        QTest::addRow("%s: no plus, no blank", locale) << l << 2 << "+1 5" << "15" << 15.0;
        QTest::addRow("%s: no exponent", locale) << l << 2 << "1e5" << "15" << 15.0;
        QTest::addRow("%s: a lone minus is 0", locale) << l << 2 << "-" << "-" << 0.0;
        QTest::addRow("%s: a point and digits", locale) << l << 2 << ",5" << ",5" << 0.5;
        // The mark is taken even with no decimals allowed. Only the 5 after it is refused, so the
        // text is "7," and the value 7.
        QTest::addRow("%s: no decimals, the point alone", locale) << l << 0 << "7,5" << "7," << 7.0;
        QTest::addRow("%s: three decimals", locale) << l << 3 << "1.2345" << "1.234" << 1.234;
    }
}

void TestDoubleSpinBox::typing()
{
    QFETCH(QString, locale);
    QFETCH(int, decimals);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, value);
    Editor editor(locale, decimals);
    editor.line->clear();
    // One key event per character, so each is judged against what the earlier ones left.
    QTest::keyClicks(editor.line, typed);
    QCOMPARE(editor.line->text(), shown);
    QCOMPARE(editor.spin->value(), value);
}

void TestDoubleSpinBox::readingTexts_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    for (const char *locale : {"C", "de_DE"}) {
        const QString l(locale);
        QTest::addRow("%s: comma", locale) << l << "1,5" << 1.5;
        QTest::addRow("%s: point", locale) << l << "1.5" << 1.5;
        QTest::addRow("%s: empty", locale) << l << "" << 0.0;
        QTest::addRow("%s: minus", locale) << l << "-" << 0.0;
        QTest::addRow("%s: leading point", locale) << l << ",5" << 0.5;
        // Read as a whole, a text with two marks gives 0. The same characters typed one by one
        // give 1.23 in the typing rows.
        QTest::addRow("%s: two points", locale) << l << "1,2,3" << 0.0;
    }
}

void TestDoubleSpinBox::readingTexts()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(double, value);
    Editor editor(locale, 2);
    QCOMPARE(editor.spin->valueFromText(text), value);
    // Whatever the text, typing may go on.
    int position = 0;
    QCOMPARE(editor.spin->validate(text, position), QValidator::Acceptable);
}

void TestDoubleSpinBox::leavingWritesTheStandardForm_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("written");
    // The text is typed as "1234,5" in both locales. It comes back with the locale's own mark,
    // filled up to two decimals and without a thousands separator.
    QTest::newRow("C") << "C" << "1234.50";
    QTest::newRow("de_DE") << "de_DE" << "1234,50";
}

void TestDoubleSpinBox::leavingWritesTheStandardForm()
{
    QFETCH(QString, locale);
    QFETCH(QString, written);
    Editor editor(locale, 2);
    editor.window.show();
    // Focus changes are delivered only in an active window. Without this wait, leaving the editor
    // might never be noticed.
    QVERIFY(QTest::qWaitForWindowActive(&editor.window));
    editor.spin->setFocus();
    editor.line->clear();
    QTest::keyClicks(editor.line, "1234,5");
    editor.other->setFocus();
    QTRY_COMPARE(editor.line->text(), written);
    QCOMPARE(editor.spin->value(), 1234.5);
}

VEXA_TEST_MAIN(TestDoubleSpinBox)
#include "tst_doubleSpinBox.moc"
