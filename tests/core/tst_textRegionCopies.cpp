/*
 * Checks how copies of an ODF text region are filled, joined, read as plain text and edited. A
 * test wraps a fragment of body XML with regionPackage, passes it on with a list of TextCopy
 * values, and compares the result as body XML or as text. One route is the static package(), which
 * goes from region to finished package in a single call; the other is a TextRegionCopies object,
 * which can be read and edited before its package is taken. The edits of that object address
 * offsets into text(), where "\r" ends a paragraph and "\r\a" a table cell, so offsets are looked
 * up afresh after an edit has moved them. Nothing is shared between the tests but a few constant
 * fragments and a helper.
 */
#include "regionPackage.h"
#include "testMain.h"

#include "classes/zip/ZipReader.h"
#include "classes/zip/ZipWriter.h"
#include "office/TextRegionCopies.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

// The data tables have a column of QList<TextCopy>, and Qt builds the metatype of a list from that
// of its element.
Q_DECLARE_METATYPE(TextCopy)

namespace {

// One copy for each value, in the order of the values, with the same single key and no picture:
// "[A]" with {"1", "2"} gives two copies, the first putting "1" for "[A]" and the second "2".
QList<TextCopy> copiesOf(const QString &key, const QStringList &values)
{
    QList<TextCopy> copies;
    for (const QString &value : values)
        copies << TextCopy{{{key, value}}, {}};
    return copies;
}

// The whole bodies expected below begin with this element although the regions given do not hold
// it, so it is put before them here once.
const QString decls = "<text:sequence-decls/>";

} // namespace

// The copies of a text region made in our process: placeholders found across formatting runs,
// values with paragraph ends, blanks and tabs written as ODF keeps them, regions inside one
// paragraph and whole paragraphs joined copy after copy, tables named apart, pictures embedded.
class TestTextRegionCopies : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once for
    // each row, so the two names of a pair must stay in step.
    void copiesAreFilledAndJoined_data();
    void copiesAreFilledAndJoined();
    void copiesOfTableRowsGoInAsOneTable_data();
    void copiesOfTableRowsGoInAsOneTable();
    void picturesTakeTheFirstPlaceholderOfTheirCopy();
    void aDamagedRegionGivesNothing();
    void copiesReadAndChangeAsWordReadsAndEdits_data();
    void copiesReadAndChangeAsWordReadsAndEdits();
    void aPartOfTheCopiesGoesInAmongThemAgain_data();
    void aPartOfTheCopiesGoesInAmongThemAgain();
    void copiesOfAnotherRegionKeepTheirOwnFormats();
    void blanksStayWherePartsJoin();
    void copiesOfAnEmptyRegionTakeNoEdit();
};

void TestTextRegionCopies::copiesAreFilledAndJoined_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<QList<TextCopy>>("copies");
    QTest::addColumn<QString>("body");
    // Becomes Options::laterCopiesWithoutLeadingBreak.
    QTest::addColumn<bool>("leadingBreakOnce");
    QTest::addColumn<QString>("endBookmark");
    // The placeholder is spread over three texts, "[Na", "me" and "]". The value goes where the
    // first of them began, and the span stays behind empty. The blank that followed "]" now opens
    // a text, so it is expected as text:s. The empty paragraph closing the region stands for a
    // paragraph end: each copy is a paragraph of its own, and the empty one comes once, behind the
    // last copy.
    QTest::newRow("a placeholder split over formatting runs takes its first run's format")
        << "<text:p text:style-name=\"P1\">[Na<text:span text:style-name=\"T1\">me</text:span>] x</text:p><text:p/>"
        << copiesOf("[Name]", {"Anna", "Bob"})
        << decls + "<text:p text:style-name=\"P1\">Anna<text:span text:style-name=\"T1\"/><text:s/>x</text:p>"
                   "<text:p text:style-name=\"P1\">Bob<text:span text:style-name=\"T1\"/><text:s/>x</text:p><text:p/>" << false << QString();
    // Both halves repeat the paragraph's and the run's style, but xml:id stays with the first
    // alone, since an id may occur only once in a document. The blank before "b" follows the end
    // of the span and is written as text:s.
    QTest::newRow("a paragraph end in a value splits the paragraph and its run")
        << "<text:p text:style-name=\"P1\" xml:id=\"p1\">a <text:span text:style-name=\"T1\">[V]</text:span> b</text:p>"
        << copiesOf("[V]", {"x\ry"})
        << decls + "<text:p text:style-name=\"P1\" xml:id=\"p1\">a <text:span text:style-name=\"T1\">x</text:span></text:p>"
                   "<text:p text:style-name=\"P1\"><text:span text:style-name=\"T1\">y</text:span><text:s/>b</text:p>" << false << QString();
    // ODF collapses plain white space when it is read, so the two leading blanks become one text:s
    // with a count of 2, "\t" becomes text:tab and "\n" text:line-break.
    QTest::newRow("blanks, tabs and line breaks of a value stay")
        << "<text:p>[V].</text:p>" << copiesOf("[V]", {"  two\tthree\nfour"})
        << decls + "<text:p><text:s text:c=\"2\"/>two<text:tab/>three<text:line-break/>four.</text:p>" << false << QString();
    // The region has no second paragraph and so holds no paragraph end; nothing separates the
    // copies but the ", " of the region itself.
    QTest::newRow("a region inside a paragraph goes on in it, copy after copy")
        << "<text:p>[A], </text:p>" << copiesOf("[A]", {"1", "2", "3"}) << decls + "<text:p>1, 2, 3, </text:p>" << false << QString();
    // Word reads a line break as a paragraph end: each copy of a line is a paragraph, the
    // last one's end the place behind the copies.
    QTest::newRow("a region of a line ended by a line break: each copy a paragraph")
        << "<text:p text:style-name=\"P1\">[A]<text:span text:style-name=\"T1\">;<text:line-break/></text:span>"
           "<text:bookmark-end text:name=\"b\"/></text:p>"
        << copiesOf("[A]", {"1", "2"})
        << decls + "<text:p text:style-name=\"P1\">1<text:span text:style-name=\"T1\">;</text:span></text:p>"
                   "<text:p text:style-name=\"P1\">2<text:span text:style-name=\"T1\">;</text:span></text:p>"
                   "<text:p text:style-name=\"P1\"><text:span text:style-name=\"T1\"/>"
                   "<text:bookmark-end text:name=\"b\"/></text:p>" << false << QString();
    // Here text follows the break, so it does not end the region and the copies join within one
    // paragraph: "1", break, "1." and straight on with "2", break, "2.".
    QTest::newRow("a line break inside the region stays")
        << "<text:p>[A]<text:line-break/>[A].</text:p>" << copiesOf("[A]", {"1", "2"})
        << decls + "<text:p>1<text:line-break/>1.2<text:line-break/>2.</text:p>" << false << QString();
    // The value of "[A]" is itself the text "[B]". Replacing key after key would find it again and
    // give "bb"; filling in one pass gives "[B]b".
    QTest::newRow("every key at once: a value is never taken for a placeholder")
        << "<text:p>[A][B]</text:p><text:p/>" << QList<TextCopy>{TextCopy{{{"[A]", "[B]"}, {"[B]", "b"}}, {}}}
        << decls + "<text:p>[B]b</text:p><text:p/>" << false << QString();
    // Table names must differ within a document. The first copy keeps "T", the second takes the
    // suffix of its index counted from 0, "T_1".
    QTest::newRow("a region of a table: each copy's table has a name of its own")
        << "<table:table table:name=\"T\"><table:table-row><table:table-cell><text:p>[A]</text:p></table:table-cell>"
           "</table:table-row></table:table><text:p/>"
        << copiesOf("[A]", {"1", "2"})
        << decls + "<table:table table:name=\"T\"><table:table-row><table:table-cell><text:p>1</text:p>"
                   "</table:table-cell></table:table-row></table:table><table:table table:name=\"T_1\"><table:table-row>"
                   "<table:table-cell><text:p>2</text:p></table:table-cell></table:table-row></table:table><text:p/>" << false << QString();
    QTest::newRow("a placeholder left unknown stays, an unknown key changes nothing")
        << "<text:p>[A] [B]</text:p>" << copiesOf("[C]", {"c"}) << decls + "<text:p>[A] [B]</text:p>" << false << QString();
    // A region that begins with a paragraph end which each paste takes away again: the copies
    // after the first come without it; the end is marked.
    QTest::newRow("later copies without the leading paragraph end")
        << "<text:p/><text:p>[A]</text:p><text:p/>" << copiesOf("[A]", {"1", "2"})
        << decls + "<text:p/><text:p>1</text:p><text:p>2</text:p><text:p><text:bookmark text:name=\"end\"/></text:p>"
        << true << "end";
    // The empty paragraph comes once, before the first table; the second table stands directly
    // behind it with no paragraph between them.
    QTest::newRow("a table region without its leading paragraph end: the tables follow each other")
        << "<text:p/><table:table table:name=\"T\"><table:table-row><table:table-cell><text:p>[A]</text:p>"
           "</table:table-cell></table:table-row></table:table><text:p/>"
        << copiesOf("[A]", {"1", "2"})
        << decls + "<text:p/><table:table table:name=\"T\"><table:table-row><table:table-cell><text:p>1</text:p>"
                   "</table:table-cell></table:table-row></table:table><table:table table:name=\"T_1\"><table:table-row>"
                   "<table:table-cell><text:p>2</text:p></table:table-cell></table:table-row></table:table><text:p/>"
        << true << QString();
}

void TestTextRegionCopies::copiesAreFilledAndJoined()
{
    QFETCH(QString, region);
    QFETCH(QList<TextCopy>, copies);
    QFETCH(QString, body);
    QFETCH(bool, leadingBreakOnce);
    QFETCH(QString, endBookmark);
    TextRegionCopies::Options options;
    options.laterCopiesWithoutLeadingBreak = leadingBreakOnce;
    options.endBookmark = endBookmark;
    // An empty result means failure, so it is ruled out first; otherwise a failed call would show
    // up only as a puzzling difference of bodies.
    const QByteArray package = TextRegionCopies::package(regionPackage(region), copies, options);
    QVERIFY(!package.isEmpty());
    QCOMPARE(TextRegionCopies::bodyXml(package), body);
}

void TestTextRegionCopies::copiesOfTableRowsGoInAsOneTable_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<int>("columns"); // of a region of table rows, 0 for any other
    QTest::addColumn<QString>("body"); // the copies of "1" and "2" as table rows
    QTest::addColumn<QString>("text");
    // The most rows one table may take before the copies go on in a new one; 0 sets no limit.
    QTest::addColumn<int>("rowsPerTable");
    // Three columns in all: one by itself and one repeated twice inside a group. A count of the
    // elements alone would give two, so the expected 3 also tests the repeat count and the
    // nesting.
    const QString columns = "<table:table-column table:style-name=\"T.A\"/><table:table-columns>"
                            "<table:table-column table:number-columns-repeated=\"2\"/></table:table-columns>";
    // A row of three cells of which only the first has a paragraph. A cell without one still reads
    // as "\r\a", so row("1") reads "1\r\a\r\a\r\a", with no further mark for the end of the row.
    const auto row = [](const QString &first) -> QString {
        return "<table:table-row><table:table-cell><text:p>" + first
               + "</text:p></table:table-cell><table:table-cell/><table:table-cell/></table:table-row>";
    };
    // Between two tables this empty paragraph reads as "\r"; as the last paragraph of a body it
    // adds nothing to the text. In the first row below, the one before the table does not come
    // back in the joined result.
    const QString end = "<text:p text:style-name=\"P\"/>";
    // As the office copies a table between two paragraphs: with the empty end of the one before
    // and the empty start of the one behind.
    QTest::newRow("a table of one row: one table, every copy's row in it")
        << end + "<table:table table:name=\"T\">" + columns + row("[A]") + "</table:table>" + end << 3
        << decls + "<table:table table:name=\"T\">" + columns + row("1") + row("2") + "</table:table>" + end
        << "1\r\a\r\a\r\a2\r\a\r\a\r\a" << 0;
    // The unit repeated is the whole region, not its first row, so the rows run 1, x, 2, x rather
    // than 1, 2, x, x. The column definitions still come once.
    QTest::newRow("a table of two rows: both rows of each copy")
        << "<table:table table:name=\"T\">" + columns + row("[A]") + row("x") + "</table:table>" << 3
        << decls + "<table:table table:name=\"T\">" + columns + row("1") + row("x") + row("2") + row("x")
               + "</table:table>"
        << "1\r\a\r\a\r\ax\r\a\r\a\r\a2\r\a\r\a\r\ax\r\a\r\a\r\a" << 0;
    const QString heading = "<table:table-header-rows>" + row("H") + "</table:table-header-rows>";
    // Three copies of one row with a limit of two: "1" and "2" fill the first table and "3" opens
    // another with the column definitions repeated. That table is called "T_2" after the index of
    // the copy that begins it, not "T_1" after the number of tables. The text shows no seam
    // between the two.
    QTest::newRow("tables of at most two rows: a copy's rows stay together")
        << "<table:table table:name=\"T\">" + columns + row("[A]") + "</table:table>" << 3
        << decls + "<table:table table:name=\"T\">" + columns + row("1") + row("2") + "</table:table>"
               + "<table:table table:name=\"T_2\">" + columns + row("3") + "</table:table>"
        << "1\r\a\r\a\r\a2\r\a\r\a\r\a3\r\a\r\a\r\a" << 2;
    // Rows are asked for here as well, but the header rows make tableRowsColumns give 0, so the
    // request has no effect and the heading is repeated with each copy.
    QTest::newRow("a table with heading rows of its own is a whole table: a table a copy")
        << "<table:table table:name=\"T\">" + columns + heading + row("[A]") + "</table:table>" << 0
        << decls + "<table:table table:name=\"T\">" + columns + heading + row("1") + "</table:table>"
               + "<table:table table:name=\"T_1\">" + columns + heading + row("2") + "</table:table>"
        << "H\r\a\r\a\r\a1\r\a\r\a\r\aH\r\a\r\a\r\a2\r\a\r\a\r\a" << 0;
    // A paragraph next to the table is enough to make the region no run of rows: the column count
    // is 0 and each copy brings its paragraph and its table.
    QTest::newRow("text beside a table: a table a copy")
        << "<text:p>[A]</text:p><table:table table:name=\"T\">" + columns + row("x") + "</table:table>" << 0
        << decls + "<text:p>1</text:p><table:table table:name=\"T\">" + columns + row("x") + "</table:table>"
               + "<text:p>2</text:p><table:table table:name=\"T_1\">" + columns + row("x") + "</table:table>"
        << "1\rx\r\a\r\a\r\a2\rx\r\a\r\a\r\a" << 0;
    // Both tables of a copy take the suffix of that copy, "T_1" and "U_1", so the suffix counts
    // copies and not tables.
    QTest::newRow("two tables: a table a copy")
        << "<table:table table:name=\"T\">" + columns + row("[A]") + "</table:table>" + end
               + "<table:table table:name=\"U\">" + columns + row("x") + "</table:table>" << 0
        << decls + "<table:table table:name=\"T\">" + columns + row("1") + "</table:table>" + end
               + "<table:table table:name=\"U\">" + columns + row("x") + "</table:table>"
               + "<table:table table:name=\"T_1\">" + columns + row("2") + "</table:table>" + end
               + "<table:table table:name=\"U_1\">" + columns + row("x") + "</table:table>"
        << "1\r\a\r\a\r\a\rx\r\a\r\a\r\a2\r\a\r\a\r\a\rx\r\a\r\a\r\a" << 0;
}

// Copies of a region that is rows of a table, going in right behind a table they continue,
// are rows of one table: a table each while they are edited here, one in their package.
void TestTextRegionCopies::copiesOfTableRowsGoInAsOneTable()
{
    QFETCH(QString, region);
    QFETCH(int, columns);
    QFETCH(QString, body);
    QFETCH(QString, text);
    QFETCH(int, rowsPerTable);
    const QByteArray package = regionPackage(region);
    // The column count can be asked of the package alone, before any copies are made; more than 0
    // means that the region is rows of one table.
    QCOMPARE(TextRegionCopies::tableRowsColumns(package), columns);
    TextRegionCopies::Options options;
    // This is only a request. It is set for each row of the data, and areTableRows() tells whether
    // the region allowed it.
    options.asTableRows = true;
    options.rowsPerTable = rowsPerTable;
    // A limit of two rows shows only when a third copy goes past it, so the rows with a limit get
    // three values.
    TextRegionCopies copies(package, copiesOf("[A]", rowsPerTable > 0 ? QStringList{"1", "2", "3"} : QStringList{"1", "2"}),
                            options);
    QCOMPARE(copies.areTableRows(), columns > 0);
    QCOMPARE(copies.text(), text);
    // The text would read the same whether the rows stood in one table or in several; only the XML
    // of the package shows that they were joined.
    QCOMPARE(TextRegionCopies::bodyXml(copies.package()), body);
}

void TestTextRegionCopies::picturesTakeTheFirstPlaceholderOfTheirCopy()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("logo.png");
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The resolution is saved in the file, and the size of the frame in the document is worked out
    // from it, since the copies are given nothing but the path.
    image.setDotsPerMeterX(4000);
    image.setDotsPerMeterY(4000);
    QVERIFY(image.save(file));
    // The first copy names a picture that exists, the second a file that was never written. One
    // unreadable picture must not make the whole package fail.
    const QList<TextCopy> copies{TextCopy{{}, {{"[Pic]", file}}}, TextCopy{{}, {{"[Pic]", dir.filePath("none.png")}}}};
    // The first "[Pic]" is split over a span and the second is whole. Only the first is taken; the
    // second stays as text in both copies.
    const QByteArray package =
        TextRegionCopies::package(regionPackage("<text:p>x [P<text:span>ic]</text:span> [Pic]</text:p><text:p/>"), copies,
                                  TextRegionCopies::Options());
    const QString body = TextRegionCopies::bodyXml(package);
    // 40 dots at 40 dots a centimetre: one centimetre wide, half a centimetre high.
    QCOMPARE(body, decls + "<text:p>x <draw:frame draw:name=\"vexaPicture1\" text:anchor-type=\"as-char\" "
                           "svg:width=\"1.0000cm\" svg:height=\"0.5000cm\" draw:z-index=\"0\"><draw:image "
                           "xlink:href=\"Pictures/vexa1.png\" xlink:type=\"simple\" xlink:show=\"embed\" "
                           "xlink:actuate=\"onLoad\"/></draw:frame><text:span/><text:s/>[Pic]</text:p>"
                           // A picture that cannot be read takes its placeholder's place with nothing.
                           "<text:p>x <text:span/><text:s/>[Pic]</text:p><text:p/>");
    // QBuffer works on the array it is pointed at and needs one it may change, so it gets a copy
    // of the const package. That copy has to outlive the reader.
    QByteArray zip = package;
    QBuffer buffer(&zip);
    buffer.open(QIODevice::ReadOnly);
    MyZip::ZipReader reader(&buffer);
    // ODF wants the mimetype entry first in the zip, so that the kind of file can be told from its
    // first bytes.
    QCOMPARE(reader.fileInfoList().first().filePath, QString("mimetype"));
    QFile picture(file);
    QVERIFY(picture.open(QIODevice::ReadOnly));
    // The picture goes in byte for byte, not decoded and saved again.
    QCOMPARE(reader.fileData("Pictures/vexa1.png"), picture.readAll());
    // ODF packages list their files in the manifest, so a picture needs an entry there as well as
    // its own file in the zip.
    QVERIFY(reader.fileData("META-INF/manifest.xml").contains("manifest:full-path=\"Pictures/vexa1.png\" "
                                                               "manifest:media-type=\"image/png\""));
    QVERIFY(reader.fileData("content.xml").contains("xmlns:draw="));
}

// Two kinds of damage, one answer: bytes that are no zip, and a zip whose content is no
// well-formed XML because a paragraph is left open. Both give an empty array, which a caller can
// test for.
void TestTextRegionCopies::aDamagedRegionGivesNothing()
{
    const TextRegionCopies::Options options;
    QVERIFY(TextRegionCopies::package("no zip", copiesOf("[A]", {"1"}), options).isEmpty());
    QVERIFY(TextRegionCopies::package(regionPackage("<text:p>[A]"), copiesOf("[A]", {"1"}), options).isEmpty());
}

namespace {

// One row of two cells. With "1" and "2" for "[A]" the copies read "1\r\ax\r\a2\r\ax\r\a"; the
// paragraph behind the last table adds nothing.
const QString cell = "<table:table table:name=\"T\"><table:table-row><table:table-cell><text:p>[A]</text:p>"
                     "</table:table-cell><table:table-cell><text:p>x</text:p></table:table-cell></table:table-row>"
                     "</table:table><text:p/>";

} // namespace

// The copies are read as Word reads a document and edited in place: a replacement inside a
// paragraph, over paragraph ends (also of two copies), a picture, and a range over a cell's
// bounds that the office refuses too.
void TestTextRegionCopies::copiesReadAndChangeAsWordReadsAndEdits_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("edit"); // "text" or "picture"
    QTest::addColumn<QString>("found"); // what the edit's range reads
    QTest::addColumn<int>("occurrence"); // of `found` in the text, from 0
    // For a text edit this is the new text, where empty means deletion. For a picture it is a file
    // name, where empty means a picture the test makes itself.
    QTest::addColumn<QString>("with");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("body"); // of the second copy on, after the edit; empty: not compared
    // Only "[A]" is filled when the copies are made, so "[B]" is still there in both. The edit
    // must reach the second and leave the first alone, and the paragraph end in the new text
    // splits the run with its format.
    QTest::newRow("paragraphs: a placeholder of the second copy")
        << "<text:p>[A] <text:span text:style-name=\"T1\">[B]</text:span></text:p><text:p/>" << "text" << "[B]" << 1
        << "two\rlines" << int(TextRegionCopies::Changed) << "1 [B]\r2 [B]\r" << "1 [B]\r2 two\rlines\r"
        << "<text:p>2 <text:span text:style-name=\"T1\">two</text:span></text:p><text:p><text:span "
           "text:style-name=\"T1\">lines</text:span></text:p><text:p/>";
    // The range begins in the first copy and ends in the second. With the paragraph end gone the
    // two paragraphs are one: "1" + "+" + " end\r".
    QTest::newRow("paragraphs: over the paragraph end between two copies")
        << "<text:p>[A] end</text:p><text:p/>" << "text" << " end\r2" << 0 << "+" << int(TextRegionCopies::Changed)
        << "1 end\r2 end\r" << "1+ end\r" << QString();
    // The blank before "2" and the two blanks of the value follow each other, so three must be
    // read back.
    QTest::newRow("inside one paragraph: blanks of a value stay")
        << "<text:p>[A]; </text:p>" << "text" << "2" << 0 << "  b" << int(TextRegionCopies::Changed) << "1; 2; "
        << "1;   b; " << QString();
    QTest::newRow("a table: text in a cell") << cell << "text" << "x" << 1 << "y" << int(TextRegionCopies::Changed)
                                             << "1\r\ax\r\a2\r\ax\r\a" << "1\r\ax\r\a2\r\ay\r\a" << QString();
    // The range takes one cell's end but not the whole table, which would tear the cells apart.
    // The refusal leaves the text as it was.
    QTest::newRow("a table: a range over a cell end is refused")
        << cell << "text" << "2\r\ax" << 0 << "" << int(TextRegionCopies::Refused) << "1\r\ax\r\a2\r\ax\r\a"
        << "1\r\ax\r\a2\r\ax\r\a" << QString();
    // With the last "\r\a" included the range covers every cell of the second table, so it can go
    // as a whole. Only the closing empty paragraph is left behind the first table.
    QTest::newRow("a table: the whole table of the second copy goes")
        << cell << "text" << "2\r\ax\r\a" << 0 << "" << int(TextRegionCopies::Changed) << "1\r\ax\r\a2\r\ax\r\a"
        << "1\r\ax\r\a" << "<text:p/>";
    // A picture takes one character in the text, U+FFFC, so the three characters of "[P]" shrink
    // to one and later offsets move back by two.
    QTest::newRow("a picture takes a placeholder's place")
        << "<text:p>[A] [P]</text:p><text:p/>" << "picture" << "[P]" << 1 << "" << int(TextRegionCopies::Changed)
        << "1 [P]\r2 [P]\r" << "1 [P]\r2 \uFFFC\r" << QString();
    QTest::newRow("a file that is no picture is refused")
        << "<text:p>[A] [P]</text:p><text:p/>" << "picture" << "[P]" << 1 << "none.png" << int(TextRegionCopies::Refused)
        << "1 [P]\r2 [P]\r" << "1 [P]\r2 [P]\r" << QString();
}

void TestTextRegionCopies::copiesReadAndChangeAsWordReadsAndEdits()
{
    QFETCH(QString, region);
    QFETCH(QString, edit);
    QFETCH(QString, found);
    QFETCH(int, occurrence);
    QFETCH(QString, with);
    QFETCH(int, outcome);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, body);
    QTemporaryDir dir;
    // A name given in the data is never written to disk, which is how "none.png" comes to be
    // missing. The text edits do not use this path.
    const QString picture = dir.filePath(with.isEmpty() ? "p.png" : with);
    if (with.isEmpty()) {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(picture));
    }
    TextRegionCopies copies(regionPackage(region), copiesOf("[A]", {"1", "2"}), TextRegionCopies::Options());
    QVERIFY(!copies.isNull());
    QCOMPARE(copies.text(), before);
    int start = -1;
    // Each search starts one character behind the last hit. In "1 [B]\r2 [B]\r" occurrence 1 is
    // found at 2 and then at 8, so the edit's range is 8 to 11, its end not included.
    for (int i = 0; i <= occurrence; ++i)
        start = before.indexOf(found, start + 1);
    QVERIFY(start >= 0);
    const int end = start + int(found.size());
    TextRegionCopies::Change change;
    const TextRegionCopies::Outcome made = edit == "picture" ? copies.picture(start, end, picture, &change)
                                                             : copies.replace(start, end, with, &change);
    QCOMPARE(int(made), outcome);
    QCOMPARE(copies.text(), after);
    // A Change must be enough to bring an older copy of the text up to date without reading it all
    // again: replacing `removed` characters at `start` by `inserted` has to give the new text. It
    // is checked only for an edit that took place.
    if (made == TextRegionCopies::Changed)
        QCOMPARE(QString(before).replace(change.start, change.removed, change.inserted), after);
    if (!body.isEmpty()) {
        const QString xml = TextRegionCopies::bodyXml(copies.package());
        QVERIFY2(xml.endsWith(body), qPrintable(xml));
    }
}

// A part kept from the copies (a child list's region inside each record's copy) is cut out and
// its own copies go in where it stood, in each record's copy.
void TestTextRegionCopies::aPartOfTheCopiesGoesInAmongThemAgain_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("expected");
    // The first record reads "1:\r[C...]\r- [B]\r[...C]\rend\r". The markers are at 3 and 16, so
    // the part kept is 10 to 16, "- [B]\r", and the range cut is 3 to 23. What remains is
    // "1:\rend\r", and "- b1\r- b2\r" goes in at 3.
    QTest::newRow("paragraphs") << "<text:p>[A]:</text:p><text:p>[C...]</text:p><text:p>- [B]</text:p>"
                                   "<text:p>[...C]</text:p><text:p>end</text:p><text:p/>"
                                << "1:\r- b1\r- b2\rend\r2:\r- b1\r- b2\rend\r";
    // No paragraph end follows either marker, so the part is just "[B], " and its copies run on
    // within the line.
    QTest::newRow("inside a paragraph") << "<text:p>[A]: [C...][B], [...C]end</text:p><text:p/>"
                                        << "1: b1, b2, end\r2: b1, b2, end\r";
    // The end marker stands in the last paragraph of its cell. Its "\r" belongs to the cell end
    // and is not cut, which leaves an empty paragraph: hence "b2\r\r\a".
    QTest::newRow("a table row's cell") << "<table:table table:name=\"T\"><table:table-row><table:table-cell>"
                                           "<text:p>[A]</text:p></table:table-cell><table:table-cell><text:p>[C...]"
                                           "</text:p><text:p>[B]</text:p><text:p>[...C]</text:p></table:table-cell>"
                                           "</table:table-row></table:table><text:p/>"
                                        << "1\r\ab1\rb2\r\r\a2\r\ab1\rb2\r\r\a";
}

void TestTextRegionCopies::aPartOfTheCopiesGoesInAmongThemAgain()
{
    QFETCH(QString, region);
    QFETCH(QString, expected);
    TextRegionCopies copies(regionPackage(region), copiesOf("[A]", {"1", "2"}), TextRegionCopies::Options());
    // As the Word filler cuts a region: from behind the start marker (and its paragraph end)
    // to the end marker, which goes with its paragraph end (not with a cell's end).
    for (int record = 0; record < 2; ++record) {
        // The text is read again for each record because the edits before have moved it. The first
        // record's markers are gone by then, so the same search finds those of the second.
        const QString text = copies.text();
        const int first = text.indexOf("[C...]");
        const int second = text.indexOf("[...C]");
        QVERIFY(first >= 0 && second > first);
        // 6 is the length of a marker. A paragraph end right behind it goes with it, or the part
        // would begin with an empty paragraph.
        const int from = first + 6 + (text.mid(first + 6, 1) == "\r" ? 1 : 0);
        // Two characters are looked at because "\r" alone is a paragraph end that may be cut,
        // while "\r\a" is a cell end, and a range reaching over that would be refused.
        const QString behind = text.mid(second + 6, 2);
        const int to = second + 6 + (behind.startsWith("\r") && behind != "\r\a" ? 1 : 0);
        // The part has to be taken before the cut, as its offsets and its content are gone
        // afterwards.
        const QByteArray part = copies.part(from, second);
        QVERIFY(!part.isEmpty());
        TextRegionCopies::Change change;
        QCOMPARE(int(copies.replace(first, to, QString(), &change)), int(TextRegionCopies::Changed));
        // The cut range began at `first`, so this is where its text stood, and inserting there
        // puts the filled copies in its place.
        QCOMPARE(int(copies.insert(first, part, copiesOf("[B]", {"b1", "b2"}), &change)), int(TextRegionCopies::Changed));
        QCOMPARE(change.start, first);
    }
    QCOMPARE(copies.text(), expected);
    // What the copies read is what their package holds.
    const TextRegionCopies again(copies.package(), {TextCopy()}, TextRegionCopies::Options());
    QCOMPARE(again.text(), expected);
}

// The copies of a region from another package keep their own automatic styles, renamed apart
// from those of the copies they go into.
void TestTextRegionCopies::copiesOfAnotherRegionKeepTheirOwnFormats()
{
    // Gives a region package whose automatic style "P1" has the parent named. Two such packages
    // then use one style name for different formats, which is the clash the test needs.
    const auto styled = [](const QString &style, const QString &body) {
        QByteArray package = regionPackage(body);
        QByteArray zip = package;
        QBuffer in(&zip);
        in.open(QIODevice::ReadOnly);
        MyZip::ZipReader reader(&in);
        QString content = QString::fromUtf8(reader.fileData("content.xml"));
        // This finds its place only if content.xml has the empty element in exactly this form. The
        // style prefix is declared on the new element itself, so it holds whatever the root
        // declares.
        content.replace("<office:automatic-styles/>",
                        "<office:automatic-styles><style:style xmlns:style=\"urn:oasis:names:tc:opendocument:"
                        "xmlns:style:1.0\" style:name=\"P1\" style:family=\"paragraph\" style:parent-style-name=\""
                        + style + "\"/></office:automatic-styles>");
        QByteArray rebuilt;
        QBuffer out(&rebuilt);
        out.open(QIODevice::WriteOnly);
        MyZip::ZipWriter writer(&out);
        // The entries are written in the order they were read, with content.xml alone exchanged.
        for (const MyZip::ZipReader::FileInfo &entry : reader.fileInfoList())
            writer.addFile(entry.filePath, entry.filePath == "content.xml" ? content.toUtf8() : reader.fileData(entry.filePath));
        // A zip's directory stands at its end, so the writer is closed before the bytes are handed
        // back.
        writer.close();
        return rebuilt;
    };
    TextRegionCopies copies(styled("Heading", "<text:p text:style-name=\"P1\">[A]</text:p><text:p/>"),
                            copiesOf("[A]", {"1"}), TextRegionCopies::Options());
    TextRegionCopies::Change change;
    // Offset 0 is before the first paragraph, so the inserted copy comes first and the text reads
    // "b\r1\r".
    QCOMPARE(int(copies.insert(0, styled("Quote", "<text:p text:style-name=\"P1\">[B]</text:p><text:p/>"),
                               copiesOf("[B]", {"b"}), &change)),
             int(TextRegionCopies::Changed));
    QCOMPARE(copies.text(), QString("b\r1\r"));
    QByteArray zip = copies.package();
    QBuffer in(&zip);
    in.open(QIODevice::ReadOnly);
    MyZip::ZipReader reader(&in);
    const QString content = QString::fromUtf8(reader.fileData("content.xml"));
    // Both styles must be there side by side: the one brought in under its new name with the
    // parent "Quote", and the one already present with its name and "Heading" unchanged.
    QVERIFY2(content.contains("style:name=\"V1P1\" style:family=\"paragraph\" style:parent-style-name=\"Quote\"")
                 && content.contains("style:name=\"P1\" style:family=\"paragraph\" style:parent-style-name=\"Heading\""),
             qPrintable(content));
    QCOMPARE(TextRegionCopies::bodyXml(copies.package()),
             decls + "<text:p text:style-name=\"P1\">b</text:p><text:p text:style-name=\"P1\">1</text:p><text:p/>");
}

// A blank that an edit leaves at the start of a text, or next to a blank, is written so that the
// office reads it: a part of the copies that begins with a blank, and a part ending with a blank
// inserted before a blank, read as they stand.
void TestTextRegionCopies::blanksStayWherePartsJoin()
{
    TextRegionCopies copies(regionPackage("<text:p>[A] b</text:p><text:p/>"), copiesOf("[A]", {"a"}),
                            TextRegionCopies::Options());
    QCOMPARE(copies.text(), QString("a b\r"));
    // In "a b\r" the range 1 to 3 is " b". A plain blank at the start of a paragraph would be
    // dropped on reading, so it has to become text:s.
    QCOMPARE(TextRegionCopies::bodyXml(copies.part(1, 3)), decls + "<text:p><text:s/>b</text:p>");
    TextRegionCopies::Change change;
    // "a " goes in between "a" and " b", so two blanks meet that came from different places. A
    // TextCopy without keys fills nothing and puts the part in as it is.
    QCOMPARE(int(copies.insert(1, copies.part(0, 2), {TextCopy()}, &change)), int(TextRegionCopies::Changed));
    QCOMPARE(copies.text(), QString("aa  b\r"));
    // Reading the package back as a region of its own shows that the blanks are in the XML too,
    // and not only in the text held by the object.
    const TextRegionCopies again(copies.package(), {TextCopy()}, TextRegionCopies::Options());
    QCOMPARE(again.text(), copies.text());
}

// The copies of a region without a paragraph read as no text and take no edit.
void TestTextRegionCopies::copiesOfAnEmptyRegionTakeNoEdit()
{
    QTemporaryDir dir;
    const QString picture = dir.filePath("p.png");
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(picture));
    // The package can be read, so the object is not null; it merely has no paragraph an edit could
    // work on. This sets it apart from a damaged region, which gives nothing.
    TextRegionCopies copies(regionPackage(QString()), copiesOf("[A]", {"1", "2"}), TextRegionCopies::Options());
    QVERIFY(!copies.isNull());
    QCOMPARE(copies.text(), QString());
    TextRegionCopies::Change change;
    // Offset 0 is the only place an empty text has, so the range is not at fault. The outcome is
    // Unsupported and not Refused, which stands for a range or file that cannot be used. The
    // picture exists and the inserted region has a paragraph, so neither of these can be the
    // cause.
    QCOMPARE(int(copies.replace(0, 0, "x", &change)), int(TextRegionCopies::Unsupported));
    QCOMPARE(int(copies.picture(0, 0, picture, &change)), int(TextRegionCopies::Unsupported));
    QCOMPARE(int(copies.insert(0, regionPackage("<text:p>y</text:p>"), {TextCopy()}, &change)),
             int(TextRegionCopies::Unsupported));
    QVERIFY(copies.part(0, 0).isEmpty());
    QCOMPARE(copies.text(), QString());
}

// The test class is declared in a source file and not in a header, so the code moc makes for its
// Q_OBJECT is included at the end, where the class is already known.
VEXA_TEST_MAIN(TestTextRegionCopies)
#include "tst_textRegionCopies.moc"
