#include "testMain.h"

#include "classes/zip/ZipReader.h"
#include "classes/zip/ZipWriter.h"
#include "office/TextRegionCopies.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

Q_DECLARE_METATYPE(TextCopy)

namespace {

// A region as the office copies it: an ODF package whose body is the given XML.
QByteArray regionPackage(const QString &body)
{
    const QString content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\">"
        "<office:automatic-styles/><office:body><office:text><text:sequence-decls/>"
        + body + "</office:text></office:body></office:document-content>";
    QByteArray zip;
    QBuffer buffer(&zip);
    buffer.open(QIODevice::WriteOnly);
    MyZip::ZipWriter writer(&buffer);
    writer.addFile("mimetype", "application/vnd.oasis.opendocument.text");
    writer.addFile("content.xml", content.toUtf8());
    writer.addFile("styles.xml", "<office:document-styles/>");
    writer.addFile("META-INF/manifest.xml",
                   "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
                   "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis."
                   "opendocument.text\"/></manifest:manifest>");
    writer.close();
    return zip;
}

QList<TextCopy> copiesOf(const QString &key, const QStringList &values)
{
    QList<TextCopy> copies;
    for (const QString &value : values)
        copies << TextCopy{{{key, value}}, {}};
    return copies;
}

const QString decls = "<text:sequence-decls/>";

} // namespace

// The copies of a text region made in our process: placeholders found across formatting runs,
// values with paragraph ends, blanks and tabs written as ODF keeps them, regions inside one
// paragraph and whole paragraphs joined copy after copy, tables named apart, pictures embedded.
class TestTextRegionCopies : public QObject
{
    Q_OBJECT
private slots:
    void copiesAreFilledAndJoined_data();
    void copiesAreFilledAndJoined();
    void picturesTakeTheFirstPlaceholderOfTheirCopy();
    void aDamagedRegionGivesNothing();
};

void TestTextRegionCopies::copiesAreFilledAndJoined_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<QList<TextCopy>>("copies");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("leadingBreakOnce");
    QTest::addColumn<QString>("endBookmark");
    QTest::newRow("a placeholder split over formatting runs takes its first run's format")
        << "<text:p text:style-name=\"P1\">[Na<text:span text:style-name=\"T1\">me</text:span>] x</text:p><text:p/>"
        << copiesOf("[Name]", {"Anna", "Bob"})
        << decls + "<text:p text:style-name=\"P1\">Anna<text:span text:style-name=\"T1\"/><text:s/>x</text:p>"
                   "<text:p text:style-name=\"P1\">Bob<text:span text:style-name=\"T1\"/><text:s/>x</text:p><text:p/>" << false << QString();
    QTest::newRow("a paragraph end in a value splits the paragraph and its run")
        << "<text:p text:style-name=\"P1\" xml:id=\"p1\">a <text:span text:style-name=\"T1\">[V]</text:span> b</text:p>"
        << copiesOf("[V]", {"x\ry"})
        << decls + "<text:p text:style-name=\"P1\" xml:id=\"p1\">a <text:span text:style-name=\"T1\">x</text:span></text:p>"
                   "<text:p text:style-name=\"P1\"><text:span text:style-name=\"T1\">y</text:span><text:s/>b</text:p>" << false << QString();
    QTest::newRow("blanks, tabs and line breaks of a value stay")
        << "<text:p>[V].</text:p>" << copiesOf("[V]", {"  two\tthree\nfour"})
        << decls + "<text:p><text:s text:c=\"2\"/>two<text:tab/>three<text:line-break/>four.</text:p>" << false << QString();
    QTest::newRow("a region inside a paragraph goes on in it, copy after copy")
        << "<text:p>[A], </text:p>" << copiesOf("[A]", {"1", "2", "3"}) << decls + "<text:p>1, 2, 3, </text:p>" << false << QString();
    QTest::newRow("a region of lines ended by line breaks stays in its paragraph")
        << "<text:p>[A]<text:line-break/></text:p>" << copiesOf("[A]", {"1", "2"})
        << decls + "<text:p>1<text:line-break/>2<text:line-break/></text:p>" << false << QString();
    QTest::newRow("every key at once: a value is never taken for a placeholder")
        << "<text:p>[A][B]</text:p><text:p/>" << QList<TextCopy>{TextCopy{{{"[A]", "[B]"}, {"[B]", "b"}}, {}}}
        << decls + "<text:p>[B]b</text:p><text:p/>" << false << QString();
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
    const QByteArray package = TextRegionCopies::package(regionPackage(region), copies, options);
    QVERIFY(!package.isEmpty());
    QCOMPARE(TextRegionCopies::bodyXml(package), body);
}

void TestTextRegionCopies::picturesTakeTheFirstPlaceholderOfTheirCopy()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("logo.png");
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    image.setDotsPerMeterX(4000);
    image.setDotsPerMeterY(4000);
    QVERIFY(image.save(file));
    const QList<TextCopy> copies{TextCopy{{}, {{"[Pic]", file}}}, TextCopy{{}, {{"[Pic]", dir.filePath("none.png")}}}};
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
    QByteArray zip = package;
    QBuffer buffer(&zip);
    buffer.open(QIODevice::ReadOnly);
    MyZip::ZipReader reader(&buffer);
    QCOMPARE(reader.fileInfoList().first().filePath, QString("mimetype"));
    QFile picture(file);
    QVERIFY(picture.open(QIODevice::ReadOnly));
    QCOMPARE(reader.fileData("Pictures/vexa1.png"), picture.readAll());
    QVERIFY(reader.fileData("META-INF/manifest.xml").contains("manifest:full-path=\"Pictures/vexa1.png\" "
                                                               "manifest:media-type=\"image/png\""));
    QVERIFY(reader.fileData("content.xml").contains("xmlns:draw="));
}

void TestTextRegionCopies::aDamagedRegionGivesNothing()
{
    const TextRegionCopies::Options options;
    QVERIFY(TextRegionCopies::package("no zip", copiesOf("[A]", {"1"}), options).isEmpty());
    QVERIFY(TextRegionCopies::package(regionPackage("<text:p>[A]"), copiesOf("[A]", {"1"}), options).isEmpty());
}

VEXA_TEST_MAIN(TestTextRegionCopies)
#include "tst_textRegionCopies.moc"
