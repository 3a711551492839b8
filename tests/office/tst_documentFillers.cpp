/*
 * Fills Word and Excel templates through the document fillers on a running office and checks the
 * documents that reach the desktop. The tests of whole documents build their template first and
 * then follow a filler's order: open, take the region between its markers, repeat and fill it row
 * by row, replace totals and fields, apply deletions, show. Row texts come from a resolver that
 * the filler calls with a row's index and placeholders. Showing ends the filler's hold on the
 * document, so results are read from the recorded file, by converting it, unpacking it or opening
 * it again. A cancelled run and a taken clipboard must end with nothing shown.
 */
#include "FileOpenerRecorder.h"
#include "externalTool.h"
#include "officeTestMain.h"

#include "documents/fill/ExcelDocumentFiller.h"
#include "documents/fill/WordDocumentFiller.h"
#include "office/CalcAutomation.h"
#include "office/OfficeClipboard.h"
#include "office/OfficeObject.h"
#include "office/OfficeSession.h"
#include "office/OfficeStarter.h"
#include "office/WriterAutomation.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The sum is a text like the others, because fillers are handed texts and decide themselves what a
// cell makes of them.
struct Row
{
    QString no, name, sum;
};
// Resolvers index this list from 0, so a test using rowTexts can ask for four rows at most. Olga's
// empty sum is there for a placeholder whose answer is nothing.
const QList<Row> rows{{"1", "Anna", "10"}, {"2", "Bob", "20"}, {"3", "Ivan", "0.5"}, {"4", "Olga", ""}};

// The texts of a row for the region's placeholders.
OfficeDocumentFiller::RowResolver rowTexts()
{
    // Only placeholders that are both asked for and known get an answer. One that is left out,
    // such as [name] in small letters, stays in the copy for a later step, while an empty text is
    // an answer and clears the placeholder. No pictures are given.
    return [](int row, const QStringList &placeholders, QHash<QString, QString> *texts, QHash<QString, QString> *) {
        const QHash<QString, QString> values{
            {"[No]", rows.at(row).no}, {"[Name]", rows.at(row).name}, {"[Sum]", rows.at(row).sum}};
        for (const QString &placeholder : placeholders) {
            if (values.contains(placeholder))
                texts->insert(placeholder, values.value(placeholder));
        }
    };
}

// A flat spreadsheet of one sheet "S1" of the rows given (as their XML), with the automatic
// styles given.
bool writeFlatSheet(const QString &path, const QString &styles, const QString &rows)
{
    // The styles and rows go into the file unescaped, so callers must pass well-formed XML that
    // uses the prefixes declared below. Here rows is the parameter and hides the list of the same
    // name.
    QFile flat(path);
    if (!flat.open(QIODevice::WriteOnly))
        return false;
    flat.write(("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
                "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
                "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
                "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
                "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" office:version=\"1.3\" "
                "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"><office:automatic-styles>"
                + styles + "</office:automatic-styles><office:body><office:spreadsheet><table:table table:name=\"S1\">"
                + rows + "</table:table></office:spreadsheet></office:body></office:document>")
                   .toUtf8());
    return flat.error() == QFile::NoError;
}

} // namespace

// The Word and Excel fillers of the form documents on the private office: list regions repeated
// and filled row by row, totals and fields, pictures, deletions, hidden columns, the clipboard
// guard.
class TestDocumentFillers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void wordRegionRowsFieldsAndDeletions_data();
    void wordRegionRowsFieldsAndDeletions();
    void wordValueFormAndListPictures_data();
    void wordValueFormAndListPictures();
    void excelCopiesKeepTheirPlaceAndHiddenColumns();
    void excelCellsBecomeWhatTypingMakesThem();
    void excelTotalsTakeTheFormatsOfTheirCells();
    void excelCopiesKeepNotesBoldPartsAndPictures_data();
    void excelCopiesKeepNotesBoldPartsAndPictures();
    void typedTextsKnownHere_data();
    void typedTextsKnownHere();
    void excelRegionCallsDoNotGrowWithItsRows();
    void cancelledWorkbookIsClosedUnwritten();
    void takenClipboardEndsTheDocument();

private:
    // Writes report.<suffix> anew and returns its path, or an empty string when the office could
    // not open or save it.
    QString wordTemplate(const QString &suffix);
    // The shown document as text (a text document) or CSV (a spreadsheet).
    QString converted(const QString &shown, bool sheet);

    // Holds the templates, the converted texts and the soffice profile, and is deleted with its
    // content when the test object goes.
    QTemporaryDir m_dir;
    QString m_picture;
};

void TestDocumentFillers::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Kept as a file because the Word filler takes pictures by path; the test of notes and
    // pictures reads its bytes instead.
    m_picture = m_dir.filePath("logo.png");
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(m_picture));
}

QString TestDocumentFillers::wordTemplate(const QString &suffix)
{
    const QString path = m_dir.filePath("report." + suffix);
    WriterAutomation writer;
    if (!writer.open("private:factory/swriter", true, false))
        return QString();
    // The texts would trip a filler that is not exact: ^c and * have a meaning in Word's searches,
    // the start marker has one ellipsis character where the end marker has three dots, and [Name]
    // and [name] differ by case alone. In the last paragraph the number in a [Del] counts the
    // characters to remove after it, in some of them only if C has the value named.
    writer.insertText(QStringList{"Report [Title] ^c a*b", QString("[Sales") + QChar(0x2026) + "]", "[No]. [Name] [name]",
                                  "  sum [Sum]", "[...Sales]", "Total [total.Sum] [Pic]",
                                  "[Del(3)]xyzkeep[Del(C=no?2)]ab[Del(C=yes?2)]cd[Del(C=no?2)]ef"}
                          .join("\n"),
                      true);
    const bool saved = writer.saveAs(path);
    writer.closeDocument();
    return saved ? path : QString();
}

QString TestDocumentFillers::converted(const QString &shown, bool sheet)
{
    const QString out = m_dir.filePath(sheet ? "csv" : "txt");
    // The profile of its own keeps this soffice apart from the office already running; with a
    // shared profile the running one would take the call over.
    const ToolResult result = runTool(
        "soffice", {"-env:UserInstallation=file://" + m_dir.filePath("profile"), "--headless", "--convert-to",
                    sheet ? "csv:Text - txt - csv (StarCalc):44,34,76" : "txt:Text (encoded):UTF8", "--outdir", out,
                    shown});
    if (result.exitCode != 0)
        return QString();
    // The output is named after the shown file, with the suffix of the target format.
    QFile file(QDir(out).filePath(QFileInfo(shown).completeBaseName() + (sheet ? ".csv" : ".txt")));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(file.readAll());
    // Without the byte order mark and with plain line feeds the text can be compared with a
    // literal.
    text.remove(QChar(0xFEFF)).replace("\r\n", "\n");
    // Removed once read, so that a later conversion that writes nothing cannot pass off this text
    // as its own.
    file.remove();
    return text;
}

void TestDocumentFillers::wordRegionRowsFieldsAndDeletions_data()
{
    // One version on each side of the limit: above 11 the searches must go by Execute2007, up to
    // 11 by Execute.
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("Word 11, .dot") << 11 << "dot";
    QTest::newRow("Word 16, .dotx") << 16 << "dotx";
}

void TestDocumentFillers::wordRegionRowsFieldsAndDeletions()
{
    QFETCH(int, version);
    QFETCH(QString, suffix);
    VEXA_REQUIRE_TOOL("python3");
    const QString path = wordTemplate(suffix);
    QVERIFY(!path.isEmpty());
    QStringList searches;
    // The observer writes to a local list by reference, so the previous one is kept and put back
    // once the filler is gone.
    const auto previous = OfficeObject::setCallObserver([&](const QString &, const QString &member, const QVariantList &) {
        // The searches that pass Word's eleven arguments.
        int parameters = 0;
        const QString name = OfficeObject::memberName(member, &parameters);
        if (name.startsWith("Execute") && parameters == 11)
            searches << name;
    });
    FileOpenerRecorder desktop;
    {
        // The block ends the filler while the observer is still in place, so its last calls are
        // seen too.
        WordDocumentFiller word(version);
        QCOMPARE(word.open(path), OfficeDocumentFiller::Opened);
        // The markers are looked up with three dots, so the one written with an ellipsis character
        // has to be changed first.
        word.replaceEllipsis();
        const QString start = word.findMarker("[Sales...]");
        const QString end = word.findMarker("[...Sales]");
        // A marker comes back with the end of its paragraph, so that cutting removes the whole
        // line and leaves no empty paragraph behind.
        QCOMPARE(start, QString("[Sales...]\r"));
        QCOMPARE(end, QString("[...Sales]\r"));
        const QString region = word.cutRegion(start, end);
        QCOMPARE(region, QString("[No]. [Name] [name]\n  sum [Sum]\n"));
        // The copies come from the clipboard, where cutRegion left the region; pasteRows is given
        // only its length, here 20 + 12 = 32 characters with the line ends.
        QCOMPARE(word.pasteRows(3, region.size(), rowTexts(), nullptr), OfficeDocumentFiller::Filled);
        // In Word's replacement text ^c stands for the content of the clipboard. The title has to
        // arrive with its ^c and its line break as written. The total is handed in ready and is
        // not added up here.
        word.replaceEverywhere({{"[total.Sum]", "30.5"}, {"[Title]", "Q1 ^c\nnext"}});
        // The row resolver has no answer for [name], so it still stands in the three copies and is
        // filled in them now.
        QVERIFY(word.fillFields({{"[name]", "lower"}}, {{"[Pic]", m_picture}}, nullptr));
        // With C as yes the last paragraph becomes keepabef: the first mark takes xyz, the two
        // that ask for no take only themselves, and the one that asks for yes takes cd.
        word.applyDeletions({{"[C]", "yes"}});
        word.show();
        QVERIFY(!word.isOpen());
    }
    OfficeObject::setCallObserver(previous);
    // An empty list would satisfy the next check as well, so at least one search must have been
    // seen.
    QVERIFY(!searches.isEmpty());
    QCOMPARE(searches.count(version > 11 ? "Execute2007" : "Execute"), searches.size());
    QCOMPARE(desktop.opened.size(), 1);
    // Three rows were asked for, so Olga's is missing. The picture leaves no text behind, which is
    // why the line of the total ends in a space.
    QCOMPARE(converted(desktop.opened.first(), false),
             QString("Report Q1 ^c\nnext ^c a*b\n"
                     "1. Anna lower\n  sum 10\n2. Bob lower\n  sum 20\n3. Ivan lower\n  sum 0.5\n"
                     "Total 30.5 \nkeepabef\n"));
    const ToolResult pictures = runTool("python3", {"-c", "import sys, zipfile\n"
                                                          "z = zipfile.ZipFile(sys.argv[1])\n"
                                                          "print(len([n for n in z.namelist() if n.startswith('word/media/')]))",
                                                    desktop.opened.first()});
    QCOMPARE(pictures.out.trimmed(), QByteArray("1"));
}

void TestDocumentFillers::wordValueFormAndListPictures_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<bool>("listPictures");
    // One filled copy as text. In plain text a^^b keeps both carets, while in Word's replacement
    // form ^^ is the code for a single one and gives a^b. With list pictures off, [Pic] stays in
    // the copy as text.
    QTest::addColumn<QString>("copy");
    QTest::addColumn<bool>("pictures");
    QTest::newRow("plain text, pictures in the copies")
        << int(WordDocumentFiller::PlainText) << true << "a^^b\nc " << true;
    QTest::newRow("Word's replacement form, texts only in the copies")
        << int(WordDocumentFiller::WordReplacement) << false << "a^b\nc [Pic]" << false;
}

void TestDocumentFillers::wordValueFormAndListPictures()
{
    QFETCH(int, form);
    QFETCH(bool, listPictures);
    QFETCH(QString, copy);
    QFETCH(bool, pictures);
    VEXA_REQUIRE_TOOL("python3");
    const QString path = m_dir.filePath("copies.dotx");
    {
        WriterAutomation writer;
        QVERIFY(writer.open("private:factory/swriter", true, false));
        writer.insertText("Head\n[Sales...]\n[Name] [Pic]\n[...Sales]\nEnd", true);
        QVERIFY(writer.saveAs(path));
        writer.closeDocument();
    }
    FileOpenerRecorder desktop;
    {
        WordDocumentFiller word(16);
        word.setValueForm(WordDocumentFiller::ValueForm(form));
        word.setListPictures(listPictures);
        QCOMPARE(word.open(path), OfficeDocumentFiller::Opened);
        // The region is asked for by its bare name, without brackets and dots.
        QCOMPARE(word.regionCount("Sales"), 1);
        const QString region = word.cutRegion(word.findMarker("[Sales...]"), word.findMarker("[...Sales]"));
        QVERIFY(!region.isEmpty());
        const QString picture = m_picture;
        // Both answers are given whatever is asked for, so in the case without pictures it is the
        // filler's setting alone that keeps them out.
        const auto resolve = [picture](int, const QStringList &, QHash<QString, QString> *texts,
                                       QHash<QString, QString> *pictures) {
            texts->insert("[Name]", "a^^b\nc");
            pictures->insert("[Pic]", picture);
        };
        QCOMPARE(word.pasteRows(2, region.size(), resolve, nullptr), OfficeDocumentFiller::Filled);
        word.show();
    }
    QCOMPARE(desktop.opened.size(), 1);
    const QString text = converted(desktop.opened.first(), false);
    // The two copies have to be alike and stand directly between Head and End, with no paragraph
    // of a marker left.
    QVERIFY2(text == "Head\n" + copy + "\n" + copy + "\nEnd\n", qPrintable(text));
    // This asks whether there is an image at all and leaves the number of files open, as both
    // copies show the same picture.
    const ToolResult media = runTool("python3", {"-c", "import sys, zipfile\n"
                                                       "z = zipfile.ZipFile(sys.argv[1])\n"
                                                       "print(any(n.startswith('word/media/') for n in z.namelist()))",
                                                 desktop.opened.first()});
    QCOMPARE(media.out.trimmed(), QByteArray(pictures ? "True" : "False"));
}

void TestDocumentFillers::excelCopiesKeepTheirPlaceAndHiddenColumns()
{
    VEXA_REQUIRE_TOOL("python3");
    const QString path = m_dir.filePath("sales.xltx");
    {
        CalcAutomation calc;
        QVERIFY(calc.open("private:factory/scalc", true, false));
        // The start marker is written with an ellipsis character.
        const QList<QStringList> cells{{"Head [Title]"}, {}, {}, {}, {QString("[Sales") + QChar(0x2026) + "]"}, {"[No]", "[Name]", "", "[Sum]"},
                                       {"x", "[Del(C=no?1)]"}, {"y"}, {"[...Sales]"}, {"Total [total.Sum]"},
                                       {"[Del(1)]gone"}, {"after"}};
        for (int r = 0; r < cells.size(); ++r)
            for (int c = 0; c < cells.at(r).size(); ++c)
                calc.setCellText(cells.at(r).at(c), r + 1, c + 1);
        // Columns count from 0 here but from 1 in setCellText, so 2 and 5 are C and F, the columns
        // 3 and 6 of the sheet's XML read at the end.
        calc.setColumnHidden(0, 2, true);
        calc.setColumnHidden(0, 5, true);
        QVERIFY(calc.saveAs(path));
        calc.closeDocument();
    }
    FileOpenerRecorder desktop;
    ExcelDocumentFiller excel;
    QCOMPARE(excel.open(path), OfficeDocumentFiller::Opened);
    excel.replaceEllipsis();
    // Exactly one cell has the start marker with three dots now, the one written with the ellipsis
    // character.
    QCOMPARE(excel.usedCellTexts().filter("[Sales...]").size(), 1);
    ExcelDocumentFiller::Region region;
    // Five copies were counted, four rows come: the fifth copy goes.
    QCOMPARE(excel.prepareRegion("[Sales...]", "[...Sales]", 5, &region), ExcelDocumentFiller::Prepared);
    QCOMPARE(region.firstRow, 5);
    // The rows between the markers: the one with the placeholders, the x row and the y row.
    QCOMPARE(region.height, 3);
    QCOMPARE(excel.fillRegion(&region, 4, rowTexts(), nullptr), OfficeDocumentFiller::Filled);
    // The number was 5 when the region was prepared and follows the rows that really came.
    QCOMPARE(region.copies, 4);
    excel.replaceEverywhere({{"[total.Sum]", "30.5"}});
    // Fields can also be resolved by a callback, which is handed placeholders and answers those it
    // knows.
    QVERIFY(excel.fillFields(
        [](const QStringList &placeholders, QHash<QString, QString> *texts, QHash<QString, QString> *) {
            if (placeholders.contains("[Title]"))
                texts->insert("[Title]", "Q1");
        },
        nullptr));
    // In a sheet the number in a [Del] counts rows. [Del(1)] takes the row it stands in, while
    // [Del(C=no?1)] does not apply with C as yes and only vanishes from its cell, so the x rows
    // stay.
    excel.applyDeletions({{"[C]", "yes"}});
    excel.show();
    QCOMPARE(desktop.opened.size(), 1);
    // CSV pads short rows with commas up to the width of the sheet. They are cut from the expected
    // lines as well, because Olga's empty sum makes hers end in commas.
    const auto trimmed = [](QStringList lines) {
        for (QString &line : lines)
            while (line.endsWith(','))
                line.chop(1);
        return lines.join('\n');
    };
    // The hidden third column is still written to CSV, as the empty field between name and sum.
    // The blank rows get past SkipEmptyParts because they consist of commas until they are
    // trimmed.
    QStringList expected{"Head Q1", "", "", ""};
    for (const Row &row : rows)
        expected << QString("%1,%2,,%3").arg(row.no, row.name, row.sum) << "x" << "y";
    expected << "Total 30.5" << "after";
    QCOMPARE(trimmed(converted(desktop.opened.first(), true).split('\n', Qt::SkipEmptyParts)), trimmed(expected));
    const ToolResult hidden = runTool(
        "python3", {"-c", "import re, sys, zipfile\n"
                          "x = zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml').decode()\n"
                          "for c in re.findall(r'<col [^>]*>', x):\n"
                          "    if 'hidden=\"1\"' in c or \"hidden='1'\" in c or 'hidden=\"true\"' in c:\n"
                          "        print(re.search(r'min=\"(\\d+)\"', c).group(1), re.search(r'max=\"(\\d+)\"', c).group(1))\n",
                    desktop.opened.first()});
    // Cutting, copying and deleting rows must leave the hidden columns where the template had
    // them, each still a range of one column.
    QCOMPARE(hidden.out, QByteArray("3 3\n6 6\n"));
}

void TestDocumentFillers::excelCellsBecomeWhatTypingMakesThem()
{
    // A region row of a general cell, a text cell, a formula on the first cell, a text that
    // reads as a number, a date cell, a date in words, an amount in a general cell and in a cell
    // of three decimals, and a text field's value in a general cell.
    const QString path = m_dir.filePath("typed.fods");
    // A cell without a style name is a general one; ce1, ce2 and ce3 lead to the text, date and
    // three-decimal formats declared below.
    const auto text = [](const QString &cell, const QString &style = QString()) -> QString {
        return (style.isEmpty() ? QString("<table:table-cell") : "<table:table-cell table:style-name=\"" + style + "\"")
               + " office:value-type=\"string\"><text:p>" + cell + "</text:p></table:table-cell>";
    };
    QVERIFY(writeFlatSheet(path,
                           "<number:text-style style:name=\"N1\"><number:text-content/></number:text-style>"
                           "<number:date-style style:name=\"N2\"><number:year number:style=\"long\"/><number:text>-</number:text>"
                           "<number:month number:style=\"long\"/><number:text>-</number:text><number:day number:style=\"long\"/>"
                           "</number:date-style>"
                           "<number:number-style style:name=\"N3\"><number:number number:decimal-places=\"3\" "
                           "number:min-decimal-places=\"3\" number:min-integer-digits=\"1\"/></number:number-style>"
                           "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N1\"/>"
                           "<style:style style:name=\"ce2\" style:family=\"table-cell\" style:data-style-name=\"N2\"/>"
                           "<style:style style:name=\"ce3\" style:family=\"table-cell\" style:data-style-name=\"N3\"/>",
                           "<table:table-row>" + text("[Rows...]") + "</table:table-row><table:table-row>" + text("[Sum]")
                               + text("[Sum]", "ce1")
                               + "<table:table-cell table:formula=\"of:=[.A2]*2\" office:value-type=\"float\" office:value=\"0\"/>"
                               + text("007") + text("[When]", "ce2") + text("[Date(When)]") + text("[Amount]")
                               + text("[Amount]", "ce3") + text("[Code]") + "</table:table-row><table:table-row>"
                               + text("[...Rows]") + "</table:table-row>"));
    FileOpenerRecorder desktop;
    ExcelDocumentFiller excel;
    QCOMPARE(excel.open(path), OfficeDocumentFiller::Opened);
    ExcelDocumentFiller::Region region;
    QCOMPARE(excel.prepareRegion("[Rows...]", "[...Rows]", 2, &region), ExcelDocumentFiller::Prepared);
    // Each row lists its values in the order in which resolve reads them: sum, date, date in
    // words, amount, code. The sums 0012 and 3.5 and the codes 0042 and 12 pair a text with a
    // leading zero and one without.
    const QList<QStringList> values{{"0012", "2015-01-15", "January 15, 2015.", "66.00", "0042"},
                                    {"3.5", "2015-02-01", "February 1, 2015.", "38.40", "12"}};
    const auto resolve = [&values](int row, const QStringList &, QHash<QString, QString> *texts, QHash<QString, QString> *) {
        texts->insert("[Sum]", values.at(row).at(0));
        texts->insert("[When]", values.at(row).at(1));
        texts->insert("[Date(When)]", values.at(row).at(2));
        texts->insert("[Amount]", values.at(row).at(3));
        texts->insert("[Code]", values.at(row).at(4));
    };
    // Code is a text field.
    const auto forms = [](const QString &placeholder) {
        // For other placeholders the default value is returned, so that their text and the format
        // of the cell decide. Without the Text form the second code, 12, would become a number in
        // its general cell.
        ExcelDocumentFiller::CellValue value;
        if (placeholder == "[Code]")
            value.form = ExcelDocumentFiller::CellValue::Text;
        return value;
    };
    QCOMPARE(excel.fillRegion(&region, 2, resolve, nullptr, forms), OfficeDocumentFiller::Filled);
    excel.show();
    QCOMPARE(desktop.opened.size(), 1);
    CalcAutomation shown;
    // In the formulas read back a leading apostrophe marks a text, and a date is its day number:
    // 42019 is 2015-01-15 and 42036 lies 17 days later. The template's formula pointed to A2; with
    // the marker row above it gone the copies point to A1 and A2, each to its own row.
    QVERIFY(shown.open(desktop.opened.first(), true, false));
    // The general cell takes a number unless reading it would lose the zeros it begins with, the
    // text cell keeps the text, the date cell a date; the formula follows its row and the text
    // stays a text; the date in words stays words; the amounts are numbers, and the text field's
    // values texts however they read.
    QCOMPARE(shown.sheetFormulas(0, 0, 0, -1, -1),
             (QList<QStringList>{{"'0012", "'0012", "=A1*2", "'007", "42019", "'January 15, 2015.", "66", "66", "'0042"},
                                 {"3.5", "'3.5", "=A2*2", "'007", "42036", "'February 1, 2015.", "38.4", "38.4", "'12"}}));
    // A number shows the decimals of its text in a general cell, a text entered as one is of the
    // text format; the cells the template formats keep their formats.
    QCOMPARE(shown.numberFormats(0, 0, 0, 1, 8),
             (QList<QStringList>{{"@", "@", "General", "General", "YYYY-MM-DD", "@", "0.00", "0.000", "@"},
                                 {"0.0", "@", "General", "General", "YYYY-MM-DD", "@", "0.00", "0.000", "@"}}));
    shown.closeDocument();
}

// Totals replaced below a list's copies enter their numbers as their own cells' formats have
// them: a general cell shows the total's decimals, a text cell keeps a text, a cell of three
// decimals keeps them; two rows of totals and one alone are read for their formats.
void TestDocumentFillers::excelTotalsTakeTheFormatsOfTheirCells()
{
    const QString path = m_dir.filePath("totals.fods");
    const auto text = [](const QString &cell, const QString &style = QString()) -> QString {
        return (style.isEmpty() ? QString("<table:table-cell") : "<table:table-cell table:style-name=\"" + style + "\"")
               + " office:value-type=\"string\"><text:p>" + cell + "</text:p></table:table-cell>";
    };
    QVERIFY(writeFlatSheet(path,
                           "<number:text-style style:name=\"N1\"><number:text-content/></number:text-style>"
                           "<number:number-style style:name=\"N3\"><number:number number:decimal-places=\"3\" "
                           "number:min-decimal-places=\"3\" number:min-integer-digits=\"1\"/></number:number-style>"
                           "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N1\"/>"
                           "<style:style style:name=\"ce3\" style:family=\"table-cell\" style:data-style-name=\"N3\"/>",
                           "<table:table-row>" + text("[Rows...]") + "</table:table-row><table:table-row>" + text("[Sum]")
                               + "</table:table-row><table:table-row>" + text("[...Rows]") + "</table:table-row>"
                               + "<table:table-row>" + text("[total.A]") + text("[total.B]", "ce1") + "</table:table-row>"
                               + "<table:table-row>" + text("x") + text("[total.C]", "ce3") + "</table:table-row>"
                               + "<table:table-row>" + text("end") + "</table:table-row>"
                               + "<table:table-row>" + text("[total.A]") + "</table:table-row>"));
    FileOpenerRecorder desktop;
    ExcelDocumentFiller excel;
    QCOMPARE(excel.open(path), OfficeDocumentFiller::Opened);
    ExcelDocumentFiller::Region region;
    // Fifty copies push the rows of totals well down the sheet, so their formats have to be read
    // where the cells stand after the copying.
    QCOMPARE(excel.prepareRegion("[Rows...]", "[...Rows]", 50, &region), ExcelDocumentFiller::Prepared);
    const auto resolve = [](int row, const QStringList &, QHash<QString, QString> *texts, QHash<QString, QString> *) {
        // The rows give 0.5 to 49.5, each with one decimal, so a general cell shows them by the
        // format 0.0.
        texts->insert("[Sum]", QString::number(row) + ".5");
    };
    QCOMPARE(excel.fillRegion(&region, 50, resolve, nullptr), OfficeDocumentFiller::Filled);
    // Each total is declared a number of two decimals. In a general cell 1250.5 therefore gets the
    // format 0.00 although its text has one decimal, while the text cell and the cell of three
    // decimals keep their own formats.
    excel.replaceEverywhere({{"[total.A]", "1250.5"}, {"[total.B]", "1250.50"}, {"[total.C]", "7"}},
                            [](const QString &) { return ExcelDocumentFiller::CellValue{ExcelDocumentFiller::CellValue::Number, 2}; });
    excel.show();
    QCOMPARE(desktop.opened.size(), 1);
    CalcAutomation shown;
    QVERIFY(shown.open(desktop.opened.first(), true, false));
    // With both marker rows gone the copies take rows 0 to 49. Row 49 is thus the last copy, and
    // rows 50 to 53 are the four that stood below the region.
    QCOMPARE(shown.sheetFormulas(0, 49, 0, 53, 1), (QList<QStringList>{{"49.5", ""}, {"1250.5", "'1250.50"}, {"x", "7"},
                                                                      {"end", ""}, {"1250.5", ""}}));
    QCOMPARE(shown.numberFormats(0, 49, 0, 53, 1), (QList<QStringList>{{"0.0", "General"}, {"0.00", "@"},
                                                                      {"General", "0.000"}, {"General", "General"},
                                                                      {"0.00", "General"}}));
    shown.closeDocument();
}

void TestDocumentFillers::excelCopiesKeepNotesBoldPartsAndPictures_data()
{
    // The number of copies prepared, which may be higher than the number of rows that come; what
    // is left over has to go with its notes and pictures.
    QTest::addColumn<int>("counted");
    QTest::addColumn<int>("filled");
    // The region as sheetCells.py prints it: a bar between cells, stars around bold text, the note
    // in brackets after its cell and {picture} for an image.
    QTest::addColumn<QString>("copies");
    const QString anna = "Anna(note: ask)|say *hi*(note: ask)|{picture}|10\n";
    const QString bob = "Bob(note: ask)|say *hi*(note: ask)|{picture}|20\n";
    QTest::newRow("three rows") << 3 << 3 << anna + bob + "Ivan(note: ask)|say *hi*(note: ask)|{picture}|0.5\n";
    QTest::newRow("a copy no row came for goes with its picture") << 3 << 2 << anna + bob;
    QTest::newRow("without rows the region goes with its picture") << 0 << 0 << QString();
}

void TestDocumentFillers::excelCopiesKeepNotesBoldPartsAndPictures()
{
    QFETCH(int, counted);
    QFETCH(int, filled);
    QFETCH(QString, copies);
    VEXA_REQUIRE_TOOL("python3");
    // A region row of a placeholder with a note, a text with a bold part and a note, a picture
    // in its cell; a note and a picture outside the region.
    QFile picture(m_picture);
    QVERIFY(picture.open(QIODevice::ReadOnly));
    // A frame written inside a table cell belongs to that cell, so the same XML can be used in the
    // region and in the row after it.
    const QString frame = "<draw:frame draw:name=\"logo\" svg:width=\"1cm\" svg:height=\"0.5cm\" svg:x=\"0.1cm\" "
                          "svg:y=\"0.1cm\"><draw:image><office:binary-data>"
                          + QString::fromLatin1(picture.readAll().toBase64()) + "</office:binary-data></draw:image></draw:frame>";
    // Unlike the picture's cell, these cells are declared as strings, and a note has to come
    // before the paragraph inside them.
    const auto cell = [](const QString &inside) -> QString {
        return "<table:table-cell office:value-type=\"string\">" + inside + "</table:table-cell>";
    };
    const QString note = "<office:annotation><text:p>ask</text:p></office:annotation>";
    const QString path = m_dir.filePath("notes.fods");
    QVERIFY(writeFlatSheet(
        path,
        "<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties fo:font-weight=\"bold\"/></style:style>",
        "<table:table-row>" + cell(note + "<text:p>Head</text:p>") + cell("<text:p>[Title]</text:p>") + "</table:table-row>"
            + "<table:table-row>" + cell("<text:p>[Rows...]</text:p>") + "</table:table-row><table:table-row>"
            + cell(note + "<text:p>[Name]</text:p>") + cell(note + "<text:p>say <text:span text:style-name=\"T1\">hi</text:span></text:p>")
            + "<table:table-cell>" + frame + "</table:table-cell>" + cell("<text:p>[Sum]</text:p>") + "</table:table-row>"
            + "<table:table-row>" + cell("<text:p>[...Rows]</text:p>") + "</table:table-row><table:table-row>"
            + cell("<text:p>after</text:p>") + "<table:table-cell>" + frame + "</table:table-cell></table:table-row>"));
    FileOpenerRecorder desktop;
    ExcelDocumentFiller excel;
    QCOMPARE(excel.open(path), OfficeDocumentFiller::Opened);
    ExcelDocumentFiller::Region region;
    // With a count of 0 preparing still succeeds, and filling no rows counts as filled; the region
    // is simply gone afterwards.
    QCOMPARE(excel.prepareRegion("[Rows...]", "[...Rows]", counted, &region), ExcelDocumentFiller::Prepared);
    QCOMPARE(excel.fillRegion(&region, filled, rowTexts(), nullptr), OfficeDocumentFiller::Filled);
    QVERIFY(excel.fillEverywhere({{"[Title]", "Q1"}}, {}));
    excel.show();
    QCOMPARE(desktop.opened.size(), 1);
    // The script is found through VEXA_TEST_SOURCE_DIR, so the variable has to be set when the
    // test runs.
    const ToolResult read =
        runTool("python3", {qEnvironmentVariable("VEXA_TEST_SOURCE_DIR") + "/office/data/sheetCells.py", desktop.opened.first()});
    QCOMPARE(read.exitCode, 0);
    // The note on Head and the picture beside the last text lie outside the region and are
    // expected in each case, also when no copy is left.
    QCOMPARE(QString::fromUtf8(read.out), QString("sheet S1\nHead(note: ask)|Q1\n" + copies + "after|{picture}\n"));
}

void TestDocumentFillers::typedTextsKnownHere_data()
{
    // The number format of the cell, where General and @ have rules of their own. A null typed
    // text means that the office has to read the text itself, and an empty shown format that the
    // cell's format is not changed.
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("text");
    // How many decimals to show, or -1 to count those of the text: 66.00 gives 0.00 and 1234,5
    // gives 0.0.
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("general: a whole number") << "General" << "." << "12" << -1 << "12" << "";
    // As a number 0012 would lose its zeros, so an apostrophe makes it a text. A lone 0 and the 0
    // before a decimal separator lose nothing and stay numbers.
    QTest::newRow("general: a leading zero stays shown") << "General" << "." << "0012" << -1 << "'0012" << "";
    QTest::newRow("general: a lone zero is a number") << "General" << "." << "0" << -1 << "0" << "";
    QTest::newRow("general: a fraction below one is a number") << "General" << "." << "0.25" << -1 << "0.25" << "0.00";
    QTest::newRow("general: closing zeros are a number with its decimals") << "General" << "." << "66.00" << -1 << "66.00"
                                                                         << "0.00";
    QTest::newRow("general: a closing zero is a number with its decimals") << "General" << "." << "-38.40" << -1
                                                                         << "-38.40" << "0.00";
    QTest::newRow("general: a negative fraction") << "General" << "." << "-3.25" << -1 << "-3.25" << "0.00";
    // The second column is the decimal separator in use. With a comma there 1234,5 is typed as
    // 1234.5; with a point the same kind of text is not recognised further down and is left to the
    // office.
    QTest::newRow("general: a comma fraction in English notation") << "General" << "," << "1234,5" << -1 << "1234.5"
                                                                 << "0.0";
    QTest::newRow("general: comma decimals in English notation") << "General" << "," << "1234,50" << -1 << "1234.50"
                                                               << "0.00";
    // A given number of decimals goes before that of the text: 713.8 with 2 shows as 0.00 and 150
    // with 3 as 0.000, while 0 asks for no format.
    QTest::newRow("general: a total shows its decimals") << "General" << "." << "713.8" << 2 << "713.8" << "0.00";
    QTest::newRow("general: a whole total shows its decimals") << "General" << "." << "150" << 3 << "150" << "0.000";
    QTest::newRow("general: a total without decimals") << "General" << "." << "12.5" << 0 << "12.5" << "";
    QTest::newRow("general: another separator is left to the office") << "General" << "." << "1234,50" << -1 << QString()
                                                                     << "";
    // A number would drop the sign of this zero, so it is kept as a text like the leading zeros.
    QTest::newRow("general: a negative zero stays shown") << "General" << "." << "-0.0" << -1 << "'-0.0" << "";
    QTest::newRow("general: an exponent is left to the office") << "General" << "." << "1e5" << -1 << QString() << "";
    QTest::newRow("general: a plus is left to the office") << "General" << "." << "+5" << -1 << QString() << "";
    QTest::newRow("general: a trailing separator is left to the office") << "General" << "." << "5." << -1 << QString()
                                                                       << "";
    QTest::newRow("general: a word is left to the office") << "General" << "." << "Anna" << -1 << QString() << "";
    // In a text cell an apostrophe is put before what could be read as a number, a formula or a
    // text mark, so 'x becomes ''x; a plain word goes in as it is.
    QTest::newRow("text: a number stays a text") << "@" << "." << "0012" << -1 << "'0012" << "";
    QTest::newRow("text: decimals stay a text") << "@" << "." << "66.00" << 2 << "'66.00" << "";
    QTest::newRow("text: an apostrophe stays") << "@" << "." << "'x" << -1 << "''x" << "";
    QTest::newRow("text: a formula stays a text") << "@" << "." << "=1+1" << -1 << "'=1+1" << "";
    QTest::newRow("text: a word as it is") << "@" << "." << "Anna" << -1 << "Anna" << "";
    // A format of the template's own is neither overruled nor replaced, hence no typed text and no
    // new format.
    QTest::newRow("another format is left to the office and kept") << "0.000" << "." << "12.50" << -1 << QString() << "";
}

// What a filled text becomes in a cell of a number format, and the format that shows its
// decimals there.
void TestDocumentFillers::typedTextsKnownHere()
{
    QFETCH(QString, format);
    QFETCH(QString, decimal);
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QCOMPARE(ExcelDocumentFiller::typedText(text, format, decimal), typed);
    // QCOMPARE takes a null string and an empty one for equal, but null has a meaning of its own
    // here, so it is compared separately.
    QCOMPARE(ExcelDocumentFiller::typedText(text, format, decimal).isNull(), typed.isNull());
    QCOMPARE(ExcelDocumentFiller::shownDecimalsFormat(text, format, decimal, decimals), shown);
}

void TestDocumentFillers::excelRegionCallsDoNotGrowWithItsRows()
{
    const QString path = m_dir.filePath("many.xltx");
    {
        CalcAutomation calc;
        QVERIFY(calc.open("private:factory/scalc", true, false));
        // Each copy's second row goes by its deletion.
        QVERIFY(calc.setSheetBlock(0, 0, 0, {{"Head"}, {"[Sales...]"}, {"[No]", "[Name]", "x"}, {"[Del(1)]", "gone"},
                                             {"[...Sales]"}, {"end"}}));
        QVERIFY(calc.saveAs(path));
        calc.closeDocument();
    }
    const auto resolve = [](int row, const QStringList &, QHash<QString, QString> *texts, QHash<QString, QString> *) {
        texts->insert("[No]", QString::number(row + 1));
        texts->insert("[Name]", QString("Client %1").arg(row + 1));
    };
    QList<quint64> calls;
    // The same template with few rows and with many: even one call for each row would put the two
    // counts 297 apart.
    for (const int rows : {3, 300}) {
        FileOpenerRecorder desktop;
        ExcelDocumentFiller excel;
        // The counter belongs to the session and runs on from test to test, so only the difference
        // from opening to showing is kept.
        const quint64 before = OfficeSession::instance().documentCalls();
        QCOMPARE(excel.open(path), OfficeDocumentFiller::Opened);
        ExcelDocumentFiller::Region region;
        QCOMPARE(excel.prepareRegion("[Sales...]", "[...Sales]", rows, &region), ExcelDocumentFiller::Prepared);
        QCOMPARE(excel.fillRegion(&region, rows, resolve, nullptr), OfficeDocumentFiller::Filled);
        // The mark in the copies has no condition, so no values are needed to decide on it.
        excel.applyDeletions(QHash<QString, QString>());
        excel.show();
        calls << OfficeSession::instance().documentCalls() - before;
        QCOMPARE(desktop.opened.size(), 1);
        // The conversion runs in a process of its own and after the count was taken, so it adds
        // nothing to it.
        const QStringList lines = converted(desktop.opened.first(), true).split('\n', Qt::SkipEmptyParts);
        // One line is left of each copy, since its second row is deleted, and Head and end come on
        // top: 302 lines for 300 rows, with the last copy at index 300.
        QCOMPARE(lines.size(), rows + 2);
        QCOMPARE(lines.at(rows), QString("%1,Client %1,x").arg(rows));
    }
    QCOMPARE(calls.first(), calls.last());
}

void TestDocumentFillers::cancelledWorkbookIsClosedUnwritten()
{
    const QString path = m_dir.filePath("cancelled.xltx");
    {
        CalcAutomation calc;
        QVERIFY(calc.open("private:factory/scalc", true, false));
        QVERIFY(calc.setSheetBlock(0, 0, 0, {{"[Sales...]"}, {"[Name]"}, {"[...Sales]"}}));
        QVERIFY(calc.saveAs(path));
        calc.closeDocument();
    }
    // The folder may hold files from before, so its list is compared and not expected to be empty.
    const QStringList shownBefore = QDir(OfficeStarter::shownFolder()).entryList(QDir::Files);
    FileOpenerRecorder desktop;
    ExcelDocumentFiller excel;
    // The user cancels once the copies stand, while the rows are filled.
    bool cancel = false;
    // The check reads the flag by reference, so setting it between two steps is enough for the
    // filler to notice at its next look.
    excel.setCancelCheck([&cancel] { return cancel; });
    QCOMPARE(excel.open(path), OfficeDocumentFiller::Opened);
    ExcelDocumentFiller::Region region;
    QCOMPARE(excel.prepareRegion("[Sales...]", "[...Sales]", 3, &region), ExcelDocumentFiller::Prepared);
    QVERIFY(!excel.cancelled());
    cancel = true;
    // Cancelling comes back as Failed, and cancelled() then tells why.
    QCOMPARE(excel.fillRegion(&region, 3, rowTexts(), nullptr), OfficeDocumentFiller::Failed);
    QVERIFY(excel.cancelled());
    QVERIFY(!excel.isOpen());
    // The filler has already closed the document, so showing must neither write a file nor reach
    // the desktop.
    excel.show();
    QVERIFY(desktop.opened.isEmpty());
    QCOMPARE(QDir(OfficeStarter::shownFolder()).entryList(QDir::Files), shownBefore);
}

void TestDocumentFillers::takenClipboardEndsTheDocument()
{
    const QString path = wordTemplate("dotx");
    QVERIFY(!path.isEmpty());
    FileOpenerRecorder desktop;
    WordDocumentFiller word(16);
    QCOMPARE(word.open(path), OfficeDocumentFiller::Opened);
    word.replaceEllipsis();
    // From here on the copies depend on the region lying on the clipboard, which is what the test
    // takes away.
    const QString region = word.cutRegion(word.findMarker("[Sales...]"), word.findMarker("[...Sales]"));
    QVERIFY(!region.isEmpty());
    // Another program copies while the second row is filled.
    int filled = 0;
    // The callback gets the row counted from one, so filled ends up as the number of the last row
    // reported.
    const auto progress = [&](int row) {
        filled = row;
        // The timer fires when events are next processed, so the foreign text arrives after this
        // callback has returned and while pasteRows is still at work.
        if (row == 2)
            QTimer::singleShot(0, [] { OfficeClipboard::setText("someone else's text"); });
    };
    // Going on would paste the foreign text as the third row. The filler has to notice the change
    // before that, so the third row is never reported, and the half-filled document is closed
    // without being shown.
    QCOMPARE(word.pasteRows(3, region.size(), rowTexts(), progress), OfficeDocumentFiller::ClipboardTaken);
    QCOMPARE(filled, 2);
    QVERIFY(!word.isOpen());
    QVERIFY(desktop.opened.isEmpty());
}

// The moc file has to be included below because the class with Q_OBJECT is declared in a source
// file and not in a header.
VEXA_OFFICE_TEST_MAIN(TestDocumentFillers)
#include "tst_documentFillers.moc"
