/*
 * Feeds structure texts to the quick scan and to the reading that can fall back on the XML stream
 * reader, and compares the outcomes. Each row names two expectations: quick, whether
 * StructureTextScan::scan takes the text itself, and safe, whether DB::StructureTextSafe accepts
 * it. The rows fall into three groups: taken by the scan, left by the scan but accepted, and
 * refused altogether. The helpers in structureParts supply the second route and a comparable form
 * of what was read.
 */
#include "structureParts.h"
#include "testMain.h"

#include "data/StructureTextScan.h"
#include "data/dbHelper.h"

#include <QFile>

// A structure text is read into the same parts, and passes or fails the same checks, whether the
// quick scan reads it or the XML stream reader does: for texts as this program writes them, for
// those the scan leaves to the stream reader, and for those both refuse.
class TestStructureTextScan : public QObject
{
    Q_OBJECT
private slots:
    void bothReadingsAgree_data();
    void bothReadingsAgree();
};

namespace {

// Gives an empty text when the file cannot be opened, for example when the environment variable is
// not set. The test checks for that first, so a missing example fails instead of passing as a text
// without content.
QString fixture(const QString &name)
{
    QFile file(qEnvironmentVariable("VEXA_TEST_SOURCE_DIR") + QStringLiteral("/core/data/") + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

void TestStructureTextScan::bothReadingsAgree_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("quick");
    QTest::addColumn<bool>("safe");
    QTest::newRow("the engine's example project") << fixture("germ/structure.xml") << true << true;
    QTest::newRow("the result forms' example project") << fixture("germResult/structure.xml") << true << true;
    QTest::newRow("the worked example") << fixture("workedExample.xml") << true << true;
    // Covers the five predefined entities, decimal references with leading zeros (&#0034; is a
    // double quote), a hexadecimal one (&#x41; is A) and &#65536;, which takes two QChars. The
    // line feed written as &#10; must stay a line feed, while a raw one in a value is turned into
    // a blank by XML rules.
    QTest::newRow("references in values")
        << QString("<DB a=\"&amp;&lt;&gt;&quot;&apos;&#0034;&#x41;&#65536;&#10;\" b='single \"q\"'><OO nid=\"2\">"
                   "<O id=\"1\" t=\"1\" n=\"A&#0038;B\" sf=\"-1\" sf2=\"-1\" lp=\"1\"><FF nid=\"2\">"
                   "<F id=\"1\" t=\"1\" d=\"1\" tab=\"1\" n=\"N&#0060;1&#0062;\" sub=\"1\"/></FF></O></OO></DB>")
        << true << true;
    QTest::newRow("blanks inside tags and between elements")
        << QString("<?xml version=\"1.0\"?>\r\n<DB \r\n ver = \"4.5\"\t>\r\n <OO nid=\"2\" >\n<O id=\"1\" t=\"1\" n=\"A\" ></O >\n"
                   "</OO>\n</DB>\n")
        << true << true;
    // A single ] and a > are allowed in text; only the sequence ]]> is not, as a later row shows.
    QTest::newRow("text between elements") << QString("<DB>x &amp; ] > y<OO nid=\"1\">t<O id=\"1\"/>&#65;</OO>z</DB>")
                                           << true << true;
    QTest::newRow("a root alone") << QString("<DB/>") << true << true;
    // The "/>" stands inside quotes, so the tag must not be ended by searching for the next
    // greater-than sign.
    QTest::newRow("a greater-than sign in a value") << QString("<DB a=\">/>\"><OO nid=\"1\"/></DB>") << true << true;
    // Irregular content on purpose: an O without id, an empty v, an FF without fields and a second
    // OO after VF. Both readings must treat such gaps alike.
    QTest::newRow("constants, objects and forms")
        << QString("<DB><CC><C n=\"x\" v=\"1\"/><C n=\"y\" v=\"\"/></CC><OO nid=\"3\"><O t=\"1\" n=\"X\"/>"
                   "<O id=\"2\" t=\"1\" n=\"Y\"><FF nid=\"1\"/></O></OO><VF><V t=\"1\" id=\"5\" oid=\"2\" n=\"F\"/>"
                   "<V t=\"9\" id=\"6\" oid=\"2\" n=\"G\"/></VF><OO nid=\"9\"/></DB>")
        << true << true;

    // From here on the scan answers false although the text is good. That answer means "not read
    // here" and not "bad", so the caller has to go on to the stream reader.
    QTest::newRow("a comment") << QString("<DB><!-- c --><OO nid=\"1\"/></DB>") << false << true;
    QTest::newRow("a namespace declaration") << QString("<DB xmlns:p=\"u\"><OO nid=\"1\"><O id=\"1\"/></OO></DB>") << false
                                             << true;
    QTest::newRow("a prefixed name") << QString("<DB xmlns:p=\"u\"><p:OO nid=\"1\"/></DB>") << false << true;
    QTest::newRow("a line break in a value") << QString("<DB a=\"x\ny\r\nz\"><OO nid=\"1\"/></DB>") << false << true;
    QTest::newRow("a CDATA section") << QString("<DB><![CDATA[x]]><OO nid=\"1\"/></DB>") << false << true;
    QTest::newRow("a processing instruction") << QString("<DB><?pi x?><OO nid=\"1\"/></DB>") << false << true;
    // A declaration with only a version is taken by the scan, as the row with blanks shows; this
    // one also names an encoding.
    QTest::newRow("another declaration") << QString("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><DB/>") << false << true;
    // The same kind of character written as a reference is taken by the scan; here it stands in
    // the text as a surrogate pair.
    QTest::newRow("a character beyond the basic plane as it stands") << QString("<DB a=\"\U0001F600\"/>") << false << true;

    // A document type is well-formed XML and is still refused, so this row tests a rule of the
    // program and not of XML.
    QTest::newRow("a document type") << QString("<!DOCTYPE DB><DB/>") << false << false;
    // DB and 64 nested elements make 65 open levels and are refused; the next row has 63 inside
    // DB, 64 levels, and passes. The two rows fix the limit from both sides, with the root
    // counted.
    QTest::newRow("elements nested too deep")
        << QString("<DB>" + QString("<a>").repeated(64) + QString("</a>").repeated(64) + "</DB>") << false << false;
    QTest::newRow("elements nested as deep as allowed")
        << QString("<DB>" + QString("<a>").repeated(63) + QString("</a>").repeated(63) + "</DB>") << true << true;
    QTest::newRow("a wrong end tag") << QString("<DB><OO></O></DB>") << false << false;
    QTest::newRow("a repeated attribute") << QString("<DB a=\"1\" a=\"2\"/>") << false << false;
    QTest::newRow("an undeclared entity") << QString("<DB a=\"&nbsp;\"/>") << false << false;
    QTest::newRow("a reference to no character") << QString("<DB a=\"&#0;\"/>") << false << false;
    QTest::newRow("content after the root") << QString("<DB/><DB/>") << false << false;
    // Blanks instead of an empty text, since the test refuses empty rows as missing examples.
    QTest::newRow("no root") << QString("  \n") << false << false;
    QTest::newRow("]]> in a text") << QString("<DB>]]></DB>") << false << false;
    QTest::newRow("a control character") << QString("<DB a=\"\x01\"/>") << false << false;
    QTest::newRow("no blank between attributes") << QString("<DB a=\"1\"b=\"2\"/>") << false << false;
    QTest::newRow("the text ends inside a tag") << QString("<DB><OO nid=\"1") << false << false;
}

void TestStructureTextScan::bothReadingsAgree()
{
    QFETCH(QString, text);
    QFETCH(bool, quick);
    QFETCH(bool, safe);
    QVERIFY(!text.isEmpty());
    // The null pointer stands where a receiver of the parts would go; only the verdict is wanted
    // here.
    QCOMPARE(StructureTextScan::scan(text, DB::MaxStructureDepth, nullptr), quick);
    QCOMPARE(DB::StructureTextSafe(text), safe);
    QCOMPARE(DB::StructureTextSafe(structureParts::forStreamReader(text)), safe);
    // Run for refused texts too: both sides must then give the same result, so neither route may
    // deliver parts where the other refuses.
    QCOMPARE(structureParts::of(text), structureParts::of(structureParts::forStreamReader(text)));
    // Two refusals would also compare equal above, so an accepted text must be shown to have given
    // real parts.
    if (safe)
        QVERIFY(structureParts::of(text) != QLatin1String("refused"));
}

VEXA_TEST_MAIN(TestStructureTextScan)
#include "tst_structureTextScan.moc"
