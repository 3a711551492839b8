/*
 * Drives a running office through CalcAutomation and checks what comes back: cell texts, formulas,
 * widths, copied and deleted rows, pictures and the saved file. Tests open a fixture workbook or
 * an empty sheet, change it, then read it again through the same object or from the file that
 * setVisible hands to the desktop. They share one office session, started before them, and each
 * test closes its document or hands it over before it ends. The expected numbers rest on the
 * fixture's shape: 10 rows of 27 columns on the first sheet and five more cells after it.
 */
#include "FileOpenerRecorder.h"
#include "MessageCatcher.h"
#include "externalTool.h"
#include "officeTestMain.h"

#include "classes/zip/ZipReader.h"
#include "documents/templateVocabulary.h"
#include "office/CalcAutomation.h"
#include "office/OfficeClipboard.h"
#include "office/OfficeStarter.h"

#include <QClipboard>
#include <QImage>
#include <QTemporaryDir>

namespace {

// The preprocessor joins VEXA_OFFICE_FIXTURES to the text after it, so the macro has to be a
// string literal itself.
QString fixture(const QString &suffix)
{
    return QStringLiteral(VEXA_OFFICE_FIXTURES "/calc.") + suffix;
}

// The first sheet of the fixture as rows of its 27 used columns (A to AA); the second and the
// third sheet add five cells after it.
QList<QStringList> firstSheet(CalcAutomation &calc)
{
    const QStringList texts = calc.allCellTexts();
    QList<QStringList> rows;
    // The texts run row after row through all sheets, so 27 of them make one row, and the five of
    // the later sheets are held back. With 275 texts i stops at 243, which gives 10 rows; after
    // one deleted row 248 texts give 9.
    for (int i = 0; i + 27 <= texts.size() - 5; i += 27)
        rows << texts.mid(i, 27);
    return rows;
}

// What a document made from the workbook starts with: every sheet's texts and formulas, the
// first sheet's number formats, hidden columns and widths.
QStringList workbookRead(const QString &path, bool asTemplate)
{
    CalcAutomation calc;
    // A failed open gives one marker text, so two failures would compare equal. Callers therefore
    // also look for a cell text they know.
    if (!calc.open(path, true, asTemplate))
        return {QStringLiteral("not opened")};
    QStringList read = calc.allCellTexts();
    for (int sheet = 0; sheet < calc.sheetCount(); ++sheet) {
        // The last row and column are included, so 0 to 12 and 0 to 27 cover the fixture's 10 by
        // 27 cells with room to spare.
        for (const QStringList &row : calc.sheetFormulas(sheet, 0, 0, 12, 27))
            read << row;
    }
    for (const QStringList &row : calc.numberFormats(0, 0, 0, 12, 27))
        read << row;
    // The word in front keeps a column's index from being taken for one of the widths that follow
    // in the same flat list.
    for (const int column : calc.hiddenColumns(0))
        read << QStringLiteral("hidden %1").arg(column);
    for (int column = 0; column < 27; ++column)
        read << QString::number(calc.columnWidth(0, column));
    calc.closeDocument();
    return read;
}

// Its size is also the number of used rows on the first sheet.
QStringList columnA(CalcAutomation &calc)
{
    QStringList column;
    for (const QStringList &row : firstSheet(calc))
        column << row.first();
    return column;
}

} // namespace

// Qt Test runs the slots in the order declared here. A slot ending in _data fills the table for
// the slot named like it without that ending, which then runs once for each row of the table.
class TestCalcAutomation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cellTextsOfEverySheet_data();
    void cellTextsOfEverySheet();
    void replacingIsExact();
    void cellsCountFromOne();
    void markerRowsAreDeletedOnTheirSheet_data();
    void markerRowsAreDeletedOnTheirSheet();
    void blocksAreRepeatedInsideTheOffice();
    void rowsAreFilledAlone();
    void showingHandsOverASavedCopy_data();
    void showingHandsOverASavedCopy();
    void blocksAreWrittenAsStrings_data();
    void blocksAreWrittenAsStrings();
    void columnsFitTheirWidestText();
    void workbookTemplatesReadAgainAreTheSame();
    void templateMacrosStayInTheirDocuments();
    void pictureInACell_data();
    void pictureInACell();
};

void TestCalcAutomation::initTestCase()
{
    // When this fails Qt Test runs none of the tests, so the reason shows up once here and not as
    // a failed open in each of them.
    QVERIFY2(OfficeSession::instance().start(), qPrintable(OfficeSession::instance().lastError()));
}

void TestCalcAutomation::cellTextsOfEverySheet_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("ots") << "ots";
    QTest::newRow("xltx") << "xltx";
    QTest::newRow("xlt") << "xlt";
}

void TestCalcAutomation::cellTextsOfEverySheet()
{
    QFETCH(QString, suffix);
    CalcAutomation calc;
    QVERIFY(calc.open(fixture(suffix), true, true));
    const QStringList texts = calc.allCellTexts();
    // The first sheet gives 270 texts, the second 4 and the third 1, together 275; empty cells of
    // a used area count too.
    QCOMPARE(texts.size(), 10 * 27 + 4 + 1);
    // [N] stands in two rows but is listed once, while [Title] and [title] differ by case and
    // count as two.
    QCOMPARE(templateVocabulary::spreadsheetPlaceholders(texts),
             (QStringList{"[Title]", "[title]", "[N]", "[zmark]", "[aamark]", "[a~b]", "[a*b]", "[x]", "[other]"}));
    // A sheet whose used area is A1 alone counts too.
    QCOMPARE(texts.last(), QString("only A1"));
    calc.closeDocument();
}

void TestCalcAutomation::replacingIsExact()
{
    CalcAutomation calc;
    QVERIFY(calc.open(fixture("ots"), true, true));
    // A search that ignored case would change B1 as well, and one that took * or ? for wildcards
    // would hit [a~b]; both cells have to come through unchanged.
    calc.findReplace("[Title]", "Report");
    calc.findReplace("[a*b]", "star");
    calc.findReplace("[a?b]", "question");
    const QList<QStringList> rows = firstSheet(calc);
    QCOMPARE(rows.at(0).mid(0, 2), (QStringList{"Report", "[title]"}));
    QCOMPARE(rows.at(9).mid(0, 2), (QStringList{"[a~b]", "star"}));
    calc.closeDocument();
}

void TestCalcAutomation::cellsCountFromOne()
{
    CalcAutomation calc;
    QVERIFY(calc.open(fixture("ots"), true, true));
    // The row comes before the column, so 3, 2 is B3 and is found at index 2, 1. A zero is taken
    // for the first row or column, so 0, 0 writes A1.
    QVERIFY(calc.setCellText("B3", 3, 2));
    QVERIFY(calc.setCellText("A1", 0, 0));
    const QList<QStringList> rows = firstSheet(calc);
    QCOMPARE(rows.at(2).at(1), QString("B3"));
    QCOMPARE(rows.at(0).at(0), QString("A1"));
    calc.closeDocument();
    // With the document closed there is no cell to write, and the call has to say so by returning
    // false.
    QVERIFY(!calc.setCellText("closed", 1, 1));
}

void TestCalcAutomation::markerRowsAreDeletedOnTheirSheet_data()
{
    QTest::addColumn<QString>("marker");
    // The index that deleteLine returns, counted from 0, or -1 when no row was deleted. A row of
    // the first sheet takes 27 cells with it, 275 - 27 = 248; the row of the second sheet takes
    // one and leaves 274.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("texts");
    QTest::newRow("column Z") << "[zmark]" << 7 << 9 * 27 + 5;
    QTest::newRow("column AA is too far") << "[aamark]" << -1 << 10 * 27 + 5;
    QTest::newRow("on the second sheet, the first shown") << "[other]" << 2 << 10 * 27 + 3 + 1;
    QTest::newRow("part of a cell only") << "[Tit" << -1 << 10 * 27 + 5;
    QTest::newRow("missing") << "[none]" << -1 << 10 * 27 + 5;
}

void TestCalcAutomation::markerRowsAreDeletedOnTheirSheet()
{
    QFETCH(QString, marker);
    QFETCH(int, row);
    QFETCH(int, texts);
    MessageCatcher catcher;
    CalcAutomation calc;
    QVERIFY(calc.open(fixture("ots"), true, true));
    QCOMPARE(calc.deleteLine(marker), row);
    QCOMPARE(calc.allCellTexts().size(), texts);
    // The search ends at column Z. A marker in AA deletes nothing and is reported by a message,
    // and the other cases must not raise that message.
    QCOMPARE(catcher.contains("col>26"), marker == "[aamark]");
    calc.closeDocument();
}

void TestCalcAutomation::blocksAreRepeatedInsideTheOffice()
{
    QGuiApplication::clipboard()->setText("the user's own");
    CalcAutomation calc;
    QVERIFY(calc.open(fixture("xltx"), true, true));
    // The count is that of blocks in the end, not of added ones. 0 leaves the 10 rows as they are,
    // and 3 makes three blocks out of rows 5 and 6, which is 10 + 2 * 2 = 14 rows.
    QCOMPARE(calc.cloneRows(5, 6, 0), 0);
    QCOMPARE(columnA(calc).size(), 10);
    QCOMPARE(calc.cloneRows(5, 6, 3), 0);
    const QList<QStringList> rows = firstSheet(calc);
    QCOMPARE(rows.size(), 14);
    // The three blocks take indexes 4 to 9, so an even index is the first row of a block.
    for (int r = 4; r < 10; ++r) {
        QCOMPARE(rows.at(r).at(0), QString("[N]"));
        QCOMPARE(rows.at(r).at(1), QString(r % 2 == 0 ? "first" : "second"));
    }
    // The rows below moved down by the four new ones, this one from index 6 to 10 and the marker's
    // from 7 to 11.
    QCOMPARE(rows.at(10).at(0), QString("after"));
    QCOMPARE(rows.at(11).at(25), QString("[zmark]"));
    // One tab after [N] and 24 after the second text separate 26 columns, so the copied text ends
    // at Z. It lies on the office's own clipboard, and the user's must still hold what was put
    // there at the start.
    QCOMPARE(OfficeClipboard::text(), QString("[N]\tfirst" + QString(24, '\t') + "\n[N]\tsecond" + QString(24, '\t') + "\n"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("the user's own"));
    calc.closeDocument();
}

void TestCalcAutomation::rowsAreFilledAlone()
{
    CalcAutomation calc;
    QVERIFY(calc.open(fixture("ots"), true, true));
    // Both row numbers count from one and are included. Row 6 keeps its [N], and a pair whose
    // placeholder is not in the row changes nothing.
    calc.replaceHashInRows(5, 5, {{"[N]", "1"}, {"[a~b]", "tilde"}});
    calc.replaceHashInRows(10, 10, {{"[a~b]", "tilde"}, {"[N]", "never"}});
    QCOMPARE(columnA(calc), (QStringList{"[Title]", "", "", "", "1", "[N]", "after", "", "", "tilde"}));
    calc.closeDocument();
}

void TestCalcAutomation::showingHandsOverASavedCopy_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("shownSuffix");
    QTest::newRow("Calc template") << "ots" << "ods";
    QTest::newRow("Excel template") << "xltx" << "xlsx";
}

void TestCalcAutomation::showingHandsOverASavedCopy()
{
    QFETCH(QString, suffix);
    QFETCH(QString, shownSuffix);
    FileOpenerRecorder desktop;
    CalcAutomation calc;
    QVERIFY(calc.open(fixture(suffix), true, true));
    QVERIFY(calc.setVisible(true));
    QCOMPARE(desktop.opened.size(), 1);
    // The copy lies in the shown folder, is named after the template and has the document format
    // that goes with the template's.
    QVERIFY(desktop.opened.first().startsWith(OfficeStarter::shownFolder() + "/calc "));
    QVERIFY(desktop.opened.first().endsWith("." + shownSuffix));
    QVERIFY(QFile::remove(desktop.opened.first()));
    // The document was given away by the first call, so the second has nothing to show.
    QVERIFY(!calc.setVisible(true));
}

void TestCalcAutomation::blocksAreWrittenAsStrings_data()
{
    // The top and left count from 0, and the sheet column is what reads back from A1 to the last
    // used cell. A block at 2, 1 thus comes back with two empty rows above it and an empty column
    // before it, and an empty sheet as one empty cell.
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("left");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QList<QStringList>>("sheet");
    QTest::newRow("formulas, numbers and quotes stay texts")
        << 0 << 0 << QList<QStringList>{{"=1+1", "'x", "12", "1e3"}}
        << QList<QStringList>{{"=1+1", "'x", "12", "1e3"}};
    QTest::newRow("ragged rows, empty texts leave cells empty")
        << 0 << 0 << QList<QStringList>{{"a"}, {"", "b", "c"}, {}}
        << QList<QStringList>{{"a", "", ""}, {"", "b", "c"}};
    QTest::newRow("away from A1") << 2 << 1 << QList<QStringList>{{"x", "y"}}
                                  << QList<QStringList>{{"", "", ""}, {"", "", ""}, {"", "x", "y"}};
    QTest::newRow("nothing") << 0 << 0 << QList<QStringList>{} << QList<QStringList>{{""}};
}

void TestCalcAutomation::blocksAreWrittenAsStrings()
{
    QFETCH(int, top);
    QFETCH(int, left);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QList<QStringList>, sheet);
    CalcAutomation calc;
    QVERIFY(calc.open("private:factory/scalc", true, false));
    QVERIFY(calc.setSheetBlock(0, top, left, rows));
    QCOMPARE(calc.sheetTexts(0), sheet);
    calc.closeDocument();
}

void TestCalcAutomation::columnsFitTheirWidestText()
{
    QTemporaryDir out;
    CalcAutomation calc;
    QVERIFY(calc.open("private:factory/scalc", true, false));
    const int standard = calc.columnWidth(0, 0);
    QVERIFY(standard > 0);
    QVERIFY(calc.setSheetBlock(0, 0, 0, {{QString(60, 'W'), "x"}, {"short", "", "y"}}));
    for (int column = 0; column < 3; ++column)
        calc.setOptimalColumnWidth(0, column);
    // The long text widens its column, a short one narrows it; an empty column keeps its width.
    QVERIFY2(calc.columnWidth(0, 0) > 3 * standard, qPrintable(QString::number(calc.columnWidth(0, 0))));
    QVERIFY(calc.columnWidth(0, 1) < standard);
    QCOMPARE(calc.columnWidth(0, 3), standard);
    // The widths are kept in the file.
    const int fitted = calc.columnWidth(0, 0);
    QVERIFY(calc.saveAs(out.filePath("fitted.xltx")));
    calc.closeDocument();
    CalcAutomation saved;
    QVERIFY(saved.open(out.filePath("fitted.xltx"), true, true));
    // Widths are in hundredths of a millimetre, so the file may differ by less than half a
    // millimetre.
    QVERIFY(qAbs(saved.columnWidth(0, 0) - fitted) < 50);
    saved.closeDocument();
}

void TestCalcAutomation::workbookTemplatesReadAgainAreTheSame()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("book.xltx");
    // A copy, because the test saves over the file further down.
    QVERIFY(QFile::copy(fixture("xltx"), path));
    // Read as the file itself, then as a template the first time and again.
    const QStringList asFile = workbookRead(path, false);
    // Shows that the workbook was really opened; three reads of the failure text would agree as
    // well.
    QVERIFY(asFile.contains("[zmark]"));
    QCOMPARE(workbookRead(path, true), asFile);
    QCOMPARE(workbookRead(path, true), asFile);

    // A template changed under the same name is read anew.
    CalcAutomation calc;
    QVERIFY(calc.open(path, true, false));
    QVERIFY(calc.setCellText("changed", 0, 0));
    // The path stays the same, so anything remembered by path alone from the reads above would
    // still give the old A1.
    QVERIFY(calc.saveAs(path));
    calc.closeDocument();
    const QStringList changed = workbookRead(path, true);
    QVERIFY(changed.contains("changed"));
    QCOMPARE(changed, workbookRead(path, false));
}

void TestCalcAutomation::templateMacrosStayInTheirDocuments()
{
    // The first document of the template and one made after it both carry its macros.
    for (int document = 0; document < 2; ++document) {
        FileOpenerRecorder desktop;
        CalcAutomation calc;
        QVERIFY(calc.open(fixture("ots").replace("/calc.", "/calcmacro."), true, true));
        QCOMPARE(calc.sheetTexts(0), (QList<QStringList>{{"[Name]"}}));
        QVERIFY(calc.setVisible(true));
        QCOMPARE(desktop.opened.size(), 1);
        // An ODF document keeps each Basic module as an XML file of its own inside the zip, so the
        // macro can be looked for without running it.
        const QByteArray module = MyZip::ZipReader(desktop.opened.first()).fileData("Basic/Standard/Orders.xml");
        QVERIFY2(module.contains("Sub CountOrders"), module.constData());
        QVERIFY(QFile::remove(desktop.opened.first()));
    }
}

void TestCalcAutomation::pictureInACell_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("ots") << "ots";
    QTest::newRow("xltx") << "xltx";
}

// A picture placed in a cell is the cell's: the cell grows to hold it (its row higher, its
// column wider), it moves with its row and goes with it.
void TestCalcAutomation::pictureInACell()
{
    QFETCH(QString, suffix);
    VEXA_REQUIRE_TOOL("python3");
    QTemporaryDir out;
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QVERIFY(picture.save(out.filePath("picture.png")));
    FileOpenerRecorder desktop;
    CalcAutomation calc;
    QVERIFY(calc.open(fixture(suffix), true, true));
    const int narrow = calc.columnWidth(0, 2);
    // Rows and columns count from 0 here, unlike in setCellText: the pictures go to C4 and C6.
    QVERIFY(calc.pictureAtCell(0, 3, 2, out.filePath("picture.png")));
    QVERIFY(calc.pictureAtCell(0, 5, 2, out.filePath("picture.png")));
    // 300 pixels at 96 to the inch: 79.4 mm.
    QVERIFY2(calc.columnWidth(0, 2) >= 7900 && narrow < 7900, qPrintable(QString::number(calc.columnWidth(0, 2))));
    // Taking two rows off the top moves the pictures from rows 3 and 5 to rows 1 and 3. The next
    // call removes row 3 together with the second picture, which leaves one in row 1.
    calc.removeRows(0, 0, 2);
    calc.removeRows(0, 3, 1);
    QVERIFY(calc.setVisible(true));
    QCOMPARE(desktop.opened.size(), 1);
    // The rows (from 0) that hold a picture, in either file format.
    const ToolResult read =
        runTool("python3", {"-c", "import sys, zipfile, re\n"
                                  "z = zipfile.ZipFile(sys.argv[1])\n"
                                  "if 'content.xml' in z.namelist():\n"
                                  "    c = z.read('content.xml').decode()\n"
                                  "    rows = re.findall(r'<table:table-row[^>]*>.*?</table:table-row>', c)\n"
                                  "    print([i for i, r in enumerate(rows) if 'draw:frame' in r])\n"
                                  "else:\n"
                                  "    d = ''.join(z.read(n).decode() for n in z.namelist() if n.startswith('xl/drawings/drawing'))\n"
                                  "    print([int(r) for r in re.findall(r'<xdr:from>.*?<xdr:row>([0-9]+)</xdr:row>', d)])\n",
                            desktop.opened.first()});
    QCOMPARE(read.exitCode, 0);
    // The first picture's row is row 2 now, the second's went.
    QCOMPARE(read.out.trimmed(), QByteArray("[1]"));
    QVERIFY(QFile::remove(desktop.opened.first()));
}

VEXA_OFFICE_TEST_MAIN(TestCalcAutomation)
#include "tst_calcAutomation.moc"
