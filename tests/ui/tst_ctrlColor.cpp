/*
 * Drives a colour control through its line edit, its setter and its popup picker, and checks three
 * outcomes: the text on the line, the style sheet that shows the colour, and the string sent with
 * the Color signal. Static helpers reach the inner widgets by object name, so the tests act on the
 * real line edit and button. Rows from the _data slots feed the tests of the same name. The picker
 * tests go through the button, and they hold the picker in a QPointer because it is expected to
 * destroy itself once closed.
 */
#include "externalTool.h"
#include "testMain.h"

#include "control/ctrlColor.h"
#include "control/ctrlColorPicker.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableWidget>

// The colour control typed into and picked from, and the two palettes of its picker.
class TestCtrlColor : public QObject
{
    Q_OBJECT
private slots:
    void typingEmitsValidColoursOnly_data();
    void typingEmitsValidColoursOnly();
    void typedTexts_data();
    void typedTexts();
    void setColorOrClear();
    void palettesAreTheHlsColoursOfTheirCells();
    void clickedCellBecomesTheColour_data();
    void clickedCellBecomesTheColour();
    void clickOutsideClosesWithoutSignal();
    void pickerNearTheBottomOpensAbove();

private:
    // Finds the inner widget by object name, so renaming it in the control makes this return null
    // and the tests that use it crash instead of failing a comparison.
    static QLineEdit *line(ctrlColor *c) { return c->findChild<QLineEdit *>("lineEdit"); }
    static QPushButton *button(ctrlColor *c) { return c->findChild<QPushButton *>("obj_Color"); }
    // Clicks the button, then looks for the picker among the control's children; a picker that
    // exists but is hidden counts as not opened. Callers check the result for null before they use
    // it.
    static ctrlColorPicker *openPicker(ctrlColor *c)
    {
        button(c)->click();
        auto *picker = c->findChild<ctrlColorPicker *>();
        return picker && picker->isVisible() ? picker : nullptr;
    }
};

// The flag given to the constructor decides which style property carries the colour: background
// when true, color when false. The %1 is filled in with the colour expected after each key.
void TestCtrlColor::typingEmitsValidColoursOnly_data()
{
    QTest::addColumn<bool>("asBackground");
    QTest::addColumn<QString>("style");
    QTest::newRow("as background") << true << "QLineEdit{background: %1; }";
    QTest::newRow("as text colour") << false << "QLineEdit{color: %1; }";
}

void TestCtrlColor::typingEmitsValidColoursOnly()
{
    QFETCH(bool, asBackground);
    QFETCH(QString, style);
    ctrlColor control(nullptr, asBackground);
    control.show();
    QSignalSpy spy(&control, &ctrlColor::Color);
    // Mixed case on purpose: the line keeps the capital B as typed, while the signal and the style
    // carry the lower-case name. The fourth key completes the short form, so #1a3 is told as
    // #11aa33, each digit doubled.
    const QString typed = "#1a3B56";
    // After each key: what was told (empty: nothing) and the style the line shows.
    const QStringList told{"", "", "", "#11aa33", "", "", "#1a3b56"};
    // Differs from the told list at the fifth and sixth keys: #1a3B and #1a3B5 are no colours, so
    // nothing is told, but the style of the last valid colour stays on the line.
    const QStringList styled{"", "", "", "#11aa33", "#11aa33", "#11aa33", "#1a3b56"};
    for (int i = 0; i < typed.size(); ++i) {
        // Emptied before every key, so that the count of 1 below belongs to this key alone.
        spy.clear();
        QTest::keyClick(line(&control), typed.at(i).toLatin1());
        const QString where = typed.left(i + 1);
        if (told.at(i).isEmpty()) {
            QVERIFY2(spy.isEmpty(), qPrintable(where));
        } else {
            QCOMPARE(spy.count(), 1);
            QCOMPARE(spy.at(0).at(0).toString(), told.at(i));
        }
        QCOMPARE(line(&control)->styleSheet(), styled.at(i).isEmpty() ? QString() : style.arg(styled.at(i)));
    }
    // The short form stays on the line as typed.
    QCOMPARE(line(&control)->text(), typed);

    // Emptying the line does send a signal, unlike an incomplete text: one null string, and the
    // style goes away with it.
    spy.clear();
    line(&control)->selectAll();
    QTest::keyClick(line(&control), Qt::Key_Delete);
    QCOMPARE(spy.count(), 1);
    QVERIFY(spy.at(0).at(0).toString().isNull());
    QCOMPARE(line(&control)->styleSheet(), QString());
}

// Each row gives the keys, the text left on the line and the signals in order. A refused character
// is dropped and typing goes on, so "red" loses its r and leaves "ed". Passing through a valid
// short form tells a colour too: "#ABCDEF" first tells #aabbcc at its third digit, then #abcdef at
// its sixth.
void TestCtrlColor::typedTexts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("told");
    QTest::newRow("short form") << "#abc" << "#abc" << QStringList{"#aabbcc"};
    QTest::newRow("upper case") << "#ABCDEF" << "#ABCDEF" << QStringList{"#aabbcc", "#abcdef"};
    QTest::newRow("digits without a hash") << "abc" << "abc" << QStringList();
    QTest::newRow("a letter beyond f is refused") << "#12345g" << "#12345" << QStringList{"#112233"};
    QTest::newRow("a seventh digit is refused") << "#1234567" << "#123456" << QStringList{"#112233", "#123456"};
    QTest::newRow("a second hash is refused") << "#1#2" << "#12" << QStringList();
    QTest::newRow("a colour name is refused") << "red" << "ed" << QStringList();
}

void TestCtrlColor::typedTexts()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QStringList, told);
    ctrlColor control(nullptr, true);
    control.show();
    QSignalSpy spy(&control, &ctrlColor::Color);
    // The keys arrive one by one, so the control sees every intermediate text; setting the whole
    // text at once would not produce the short-form signals that the rows expect.
    QTest::keyClicks(line(&control), typed);
    QCOMPARE(line(&control)->text(), shown);
    QStringList got;
    for (const auto &args : spy)
        got << args.at(0).toString();
    QCOMPARE(got, told);
}

void TestCtrlColor::setColorOrClear()
{
    ctrlColor control(nullptr, false);
    QSignalSpy spy(&control, &ctrlColor::Color);

    // The setter shares the outcome of typing: text, style and exactly one signal, with the name
    // in lower case. The count would reveal a second signal caused by writing the text into the
    // line.
    control.setColorOrClear(QColor(0x12, 0xAB, 0xEF));
    QCOMPARE(line(&control)->text(), QString("#12abef"));
    QCOMPARE(line(&control)->styleSheet(), QString("QLineEdit{color: #12abef; }"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QString("#12abef"));

    control.setColorOrClear(QColor());
    QCOMPARE(line(&control)->text(), QString());
    QCOMPARE(line(&control)->styleSheet(), QString());
    // An invalid colour tells the null string even when the line is already empty.
    control.setColorOrClear(QColor());
    QCOMPARE(spy.count(), 3);
    QVERIFY(spy.at(1).at(0).toString().isNull());
    QVERIFY(spy.at(2).at(0).toString().isNull());
}

// Compares cellColor with an independent conversion for both palettes, then checks through the
// table's items that the picker really shows those colours. Hue grows with the column and
// lightness with the row, at full saturation.
void TestCtrlColor::palettesAreTheHlsColoursOfTheirCells()
{
    VEXA_REQUIRE_TOOL("python3");
    // The reference: the standard library's HLS conversion of every cell, one line per cell.
    const ToolResult python = runTool(
        "python3",
        {"-c", "import colorsys\n"
               "for light, hstep, l0 in ((1, 28, 175), (0, 31, 35)):\n"
               "    for r in range(6):\n"
               "        for c in range(12):\n"
               "            rgb = colorsys.hls_to_rgb(hstep * c / 360.0, (l0 + 11 * r) / 255.0, 1.0)\n"
               "            print(light, r, c, *(round(v * 255) for v in rgb))\n"});
    QCOMPARE(python.exitCode, 0);
    const QList<QByteArray> lines = python.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 2 * 72);
    // A line holds the palette flag, row, column, red, green and blue, separated by blanks. One
    // step of difference per channel is allowed, since the two conversions may round differently.
    for (const QByteArray &l : lines) {
        const QList<QByteArray> v = l.split(' ');
        const QColor cell = ctrlColorPicker::cellColor(v.at(0) == "1", v.at(1).toInt(), v.at(2).toInt());
        const QString where = QString::fromLatin1(l) + " got " + cell.name();
        QVERIFY2(qAbs(cell.red() - v.at(3).toInt()) <= 1, qPrintable(where));
        QVERIFY2(qAbs(cell.green() - v.at(4).toInt()) <= 1, qPrintable(where));
        QVERIFY2(qAbs(cell.blue() - v.at(5).toInt()) <= 1, qPrintable(where));
    }

    // The corners that name each palette, in the table the picker shows.
    ctrlColorPicker light(nullptr, true);
    ctrlColorPicker dark(nullptr, false);
    auto *lightTable = light.findChild<QTableWidget *>("tableColor");
    auto *darkTable = dark.findChild<QTableWidget *>("tableColor");
    QCOMPARE(lightTable->rowCount(), 6);
    QCOMPARE(lightTable->columnCount(), 12);
    const QColor first = lightTable->item(0, 0)->data(Qt::BackgroundRole).value<QColor>();
    QCOMPARE(first.hslHue(), 0);
    QCOMPARE(first.hslSaturation(), 255);
    QCOMPARE(first.lightness(), 175);
    // Worked from the dark palette's steps: column 11 has hue 31 * 11 = 341, and row 5 has
    // lightness 35 + 11 * 5 = 90.
    const QColor last = darkTable->item(5, 11)->data(Qt::BackgroundRole).value<QColor>();
    QCOMPARE(last.hslHue(), 341);
    QCOMPARE(last.lightness(), 90);
    QCOMPARE(light.size(), QSize(290, 146));
}

void TestCtrlColor::clickedCellBecomesTheColour_data()
{
    QTest::addColumn<bool>("asBackground");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("background from the light palette") << true << 2 << 5;
    QTest::newRow("text colour from the dark palette") << false << 5 << 11;
}

// Follows a click from the cell to the control: the picker must open aligned with the button, and
// the clicked cell's colour must arrive as one signal and as the line's text, after which the
// picker goes away.
void TestCtrlColor::clickedCellBecomesTheColour()
{
    QFETCH(bool, asBackground);
    QFETCH(int, row);
    QFETCH(int, column);
    ctrlColor control(nullptr, asBackground);
    control.resize(200, 25);
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    QSignalSpy spy(&control, &ctrlColor::Color);
    QPointer<ctrlColorPicker> picker = openPicker(&control);
    QVERIFY(picker);
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    // The picker's right edge is the button's, its top the button's bottom (give or take the
    // two-pixel frame the offscreen platform adds to every window it places).
    const QRect b = button(&control)->geometry();
    // Subtracting the picker's width from the button's right edge gives the left edge at which
    // both right edges meet. The sum is in the control's coordinates, hence the mapping to global
    // ones.
    const QPoint placed = control.mapToGlobal(QPoint(b.x() + b.width() - picker->width(), b.y() + b.height()));
    QVERIFY2((picker->pos() - placed).manhattanLength() <= 4, qPrintable(QString("%1,%2").arg(picker->x()).arg(picker->y())));

    auto *table = picker->findChild<QTableWidget *>("tableColor");
    const QRect cell = table->visualItemRect(table->item(row, column));
    // The click goes to the viewport, not the table, because visualItemRect gives viewport
    // coordinates.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    const QString expected = ctrlColorPicker::cellColor(asBackground, row, column).name();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), expected);
    QCOMPARE(line(&control)->text(), expected);
    // Polls with the event loop running, so a deletion that is deferred until after the click is
    // still seen.
    QTRY_VERIFY(!picker);
}

void TestCtrlColor::clickOutsideClosesWithoutSignal()
{
    ctrlColor control(nullptr, true);
    control.resize(300, 25);
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    // Set before the spy exists, so the signal of this call is not counted and the expected count
    // stays 0.
    control.setColorOrClear(QColor("#336699"));
    QSignalSpy spy(&control, &ctrlColor::Color);
    QPointer<ctrlColorPicker> picker = openPicker(&control);
    QVERIFY(picker);
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    // The point is relative to the picker's own corner; negative coordinates put it above and to
    // the left of the picker.
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(-20, -20));
    QTRY_VERIFY(!picker);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(line(&control)->text(), QString("#336699"));
}

// Places the control so low that the picker has no room below it. A 25-pixel control that starts
// 60 pixels above the bottom leaves 35 pixels, while the picker is 146 high.
void TestCtrlColor::pickerNearTheBottomOpensAbove()
{
    ctrlColor control(nullptr, true);
    // Without a frame the control's position is that of its contents, so no title bar shifts the
    // distance to the screen's bottom.
    control.setWindowFlags(Qt::FramelessWindowHint);
    control.resize(300, 25);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    control.move(0, screen.height() - 60);
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    QPointer<ctrlColorPicker> picker = openPicker(&control);
    QVERIFY(picker);
    // Moved up by its own height and the control's: it ends where the button's row begins.
    const QRect b = button(&control)->geometry();
    // Example with a button that fills the control's height: for a control at y = 540 the place
    // below is 565, and 565 - 146 - 25 = 394, so the picker ends at 540, where the control starts.
    const int expected = control.mapToGlobal(QPoint(0, b.y() + b.height())).y() - picker->height() - control.height();
    QVERIFY2(qAbs(picker->y() - expected) <= 2, qPrintable(QString::number(picker->y())));
    QVERIFY(picker->geometry().bottom() < control.mapToGlobal(QPoint(0, b.y())).y() + 2);
    picker->close();
}

VEXA_TEST_MAIN(TestCtrlColor)
#include "tst_ctrlColor.moc"
