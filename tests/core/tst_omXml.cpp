/*
 * Pins the text rules for writing and reading project XML: escaping, Base64 detection, number
 * formats, integer lists and replacement of the root start tag. Most tests are tables in which a
 * _data slot names an input and its expected result, and the slot of the same name runs once for
 * each row. Expected texts are compared character for character, so a change in blanks, digits or
 * reference style counts as a change of format. Some checks also feed the written text to a parser
 * or back through a conversion, to show that the value survives.
 */
#include "testMain.h"

#include "OM/omXml.h"
#include "classes/projectInfo.h"

#include <QDomDocument>

class TestOmXml : public QObject
{
    Q_OBJECT
private slots:
    void escaping_data();
    void escaping();
    void escapedTextParsesBack();
    void base64Test_data();
    void base64Test();
    void number_data();
    void number();
    void numberReadsBackExactly();
    void intList_data();
    void intList();
    void toInt_data();
    void toInt();
    void rootStartTag();
    void replaceRootStartTag_data();
    void replaceRootStartTag();
    void conditionPieces();
};

// Markup characters and line controls become decimal references padded to four digits. The
// apostrophe stays as it is, so escaped values must be placed between double quotes.
void TestOmXml::escaping_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain text unchanged") << "Clients 2" << "Clients 2";
    QTest::newRow("markup characters") << "A&B <Ltd> \"x\"" << "A&#0038;B &#0060;Ltd&#0062; &#0034;x&#0034;";
    QTest::newRow("apostrophe stays") << "it's" << "it's";
    QTest::newRow("tab, line feed, carriage return") << "a\tb\nc\rd" << "a&#0009;b&#0010;c&#0013;d";
    QTest::newRow("characters XML cannot carry are dropped")
        << QString("a") + QChar(0x01) + QChar(0x0B) + QChar(0xFFFF) + "b" << "ab";
    // A surrogate is valid only as a high and low pair. From x, D800, y, D83D, DE00, DC00 the lone
    // first and last units go, and the pair in the middle remains.
    QTest::newRow("unpaired surrogates dropped, pairs kept")
        << QString("x") + QChar(0xD800) + "y" + QChar(0xD83D) + QChar(0xDE00) + QChar(0xDC00)
        << QString("xy") + QChar(0xD83D) + QChar(0xDE00);
    QTest::newRow("placeholders are plain characters") << "%1 %2" << "%1 %2";
    QTest::newRow("Cyrillic kept") << "Клиенты" << "Клиенты";
}

void TestOmXml::escaping()
{
    QFETCH(QString, value);
    QFETCH(QString, written);
    QCOMPARE(omXml::esc(value), written);
}

// An XML parser turns a raw tab or line break inside an attribute into a blank, so this comparison
// holds only because they are written as references. The "<x" is joined directly to attr(), which
// therefore has to supply the leading blank; attrAfter() puts its blank at the end.
void TestOmXml::escapedTextParsesBack()
{
    const QString value = QStringLiteral("\"<>&' \t line\r\nnext %1");
    QDomDocument document;
    QVERIFY(document.setContent(QLatin1String("<x") + omXml::attr("v", value) + QLatin1String("/>")));
    QCOMPARE(document.documentElement().attribute("v"), value);
    QCOMPARE(omXml::attrAfter("n", 5), QStringLiteral("n=\"5\" "));
}

// Detection looks only at form: a length divisible by four and characters of the Base64 alphabet.
// Text that fails is returned unchanged.
void TestOmXml::base64Test_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("looksLikeBase64");
    QTest::addColumn<QString>("read");
    QTest::newRow("encoded text") << "Ti9B" << true << "N/A";
    // An ordinary word can meet both conditions, and it is then decoded. Plain text stored without
    // encoding is thus not guaranteed to come back as it was.
    QTest::newRow("four-letter word decoded into garbage")
        << "Note" << true << QString::fromUtf8(QByteArray::fromBase64("Note"));
    QTest::newRow("five letters stay") << "Notes" << false << "Notes";
    QTest::newRow("three characters stay") << "abc" << false << "abc";
    QTest::newRow("comma is no Base64 character") << "a,bc" << false << "a,bc";
    QTest::newRow("blank is no Base64 character") << "ab c" << false << "ab c";
    QTest::newRow("empty stays empty") << "" << false << "";
    QTest::newRow("UTF-8 decoded") << omXml::toBase64("Ёлка") << true << "Ёлка";
}

void TestOmXml::base64Test()
{
    QFETCH(QString, text);
    QFETCH(bool, looksLikeBase64);
    QFETCH(QString, read);
    QCOMPARE(omXml::isBase64Like(text), looksLikeBase64);
    QCOMPARE(omXml::fromBase64Tested(text), read);
}

// Exponent form depends on the size of the value, not on its digit count: 1234.56789 stays plain,
// while 1e6 and above, and values below 0.0001, get an exponent of at least two digits. As many
// digits are written as the value needs, up to the 17 of 0.1 + 0.2.
void TestOmXml::number_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("fraction") << 2.5 << "2.5";
    QTest::newRow("negative") << -12.75 << "-12.75";
    QTest::newRow("below one million") << 999999.0 << "999999";
    QTest::newRow("one million") << 1e6 << "1e+06";
    QTest::newRow("small") << 0.00001 << "1e-05";
    QTest::newRow("smallest plain") << 0.0001 << "0.0001";
    QTest::newRow("more than six digits") << 1234.56789 << "1234.56789";
    QTest::newRow("seven digits from a million on") << 1234567.5 << "1.2345675e+06";
    QTest::newRow("inexact binary fraction") << 0.1 + 0.2 << "0.30000000000000004";
}

void TestOmXml::number()
{
    QFETCH(double, value);
    QFETCH(QString, written);
    QCOMPARE(omXml::number(value), written);
    QCOMPARE(written.toDouble(), value);
}

// Adds repeating fractions and the ends of the double range: the largest finite value, and 5e-324,
// the smallest one above zero.
void TestOmXml::numberReadsBackExactly()
{
    const double values[] = {1.0 / 3, 2.0 / 3 * 1e7, 123456789.123, -1e-300, 1.7976931348623157e308, 5e-324};
    for (double value : values)
        QCOMPARE(omXml::number(value).toDouble(), value);
}

// Empty and non-numeric parts are left out and do not become 0, so "3,,1,x,3" gives 3, 1, 3.
// Removing repeats keeps the first occurrence and does not sort: "2,1,2" gives 2, 1.
void TestOmXml::intList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("unique");
    QTest::addColumn<QList<int>>("values");
    QTest::newRow("repeats stay") << "3,,1,x,3" << false << QList<int>{3, 1, 3};
    QTest::newRow("repeats removed, first stays") << "2,1,2" << true << QList<int>{2, 1};
    QTest::newRow("empty") << "" << true << QList<int>{};
    QTest::newRow("negative numbers") << "-1,4" << false << QList<int>{-1, 4};
}

void TestOmXml::intList()
{
    QFETCH(QString, text);
    QFETCH(bool, unique);
    QFETCH(QList<int>, values);
    QCOMPARE(omXml::intList(text, unique), values);
    QCOMPARE(omXml::joinInts({1, 3, 4}), QStringLiteral("1,3,4"));
}

// The rows surround the int limit: 2147483647 is read, one more gives 0 and is not clamped. Since
// 0 also stands for unreadable text, callers cannot tell "0" from "5a" by the result.
void TestOmXml::toInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("digits") << "1234" << 1234;
    QTest::newRow("minus") << "-7" << -7;
    QTest::newRow("minus zero") << "-0" << 0;
    QTest::newRow("leading zeros") << "000000012" << 12;
    QTest::newRow("nine digits") << "-999999999" << -999999999;
    QTest::newRow("ten digits") << "2147483647" << 2147483647;
    QTest::newRow("too large") << "2147483648" << 0;
    QTest::newRow("plus sign") << "+5" << 5;
    QTest::newRow("blanks around") << " 5 " << 5;
    QTest::newRow("a letter after") << "5a" << 0;
    QTest::newRow("a minus alone") << "-" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("digits of another script") << QString::fromUtf8("\u0663") << 0;
}

// Every text reads as the string class reads a decimal integer, 0 where it reads none.
void TestOmXml::toInt()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    bool ok = false;
    QCOMPARE(omXml::toInt(text), value);
    // Holds the expected column against QString itself, so a wrong table entry cannot hide a
    // difference between the two conversions.
    QCOMPARE(text.toInt(&ok, 10), value);
}

// The "%1" in code must come out literally; building the tag with chained QString::arg calls could
// put a later value in its place. The archive path does not appear in the tag, empty values are
// still written, and the two blanks before pcode belong to the expected text.
void TestOmXml::rootStartTag()
{
    projectInfo info;
    info.name = QStringLiteral("Demo \"Shop\" & Co");
    info.archivePath = QStringLiteral("/never/written.vpr");
    info.author = QStringLiteral("Ann");
    info.code = QStringLiteral("%1");
    info.remarks = QStringLiteral("a\nb");
    QCOMPARE(omXml::rootStartTag("4.5", info),
             QStringLiteral("<DB ver=\"4.5\" pname=\"Demo &#0034;Shop&#0034; &#0038; Co\" pauth=\"Ann\" psite=\"\" "
                            "pemail=\"\"  pcode=\"%1\" ppass=\"\" prem=\"a&#0010;b\">"));
    // Everything outside the old start tag has to survive unchanged, including the declaration and
    // the line feed between the child elements.
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><DB ver=\"4.4\" pname=\"Old\"><CC/>\n<OO/></DB>");
    QCOMPARE(omXml::replaceRootStartTag(text, omXml::rootStartTag("4.5", info)),
             QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + omXml::rootStartTag("4.5", info)
                 + QStringLiteral("<CC/>\n<OO/></DB>"));
}

// The root tag cannot be found by searching for the first "<" or ">". Comments, processing
// instructions and a document type may contain both, and the latter also nests brackets, quoted
// values and comments. Text without a root element is returned as it is.
void TestOmXml::replaceRootStartTag_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("replaced");
    QTest::newRow("after the declaration")
        << "<?xml version=\"1.0\"?><DB ver=\"4.4\" pname=\"a\"><OO/></DB>"
        << "<?xml version=\"1.0\"?><DB ver=\"4.5\"><OO/></DB>";
    QTest::newRow("comment before the root")
        << "<!-- <DB> --><DB a=\"1\">\n<x/></DB>" << "<!-- <DB> --><DB ver=\"4.5\">\n<x/></DB>";
    QTest::newRow("no root element") << "<?xml version=\"1.0\"?>" << "<?xml version=\"1.0\"?>";
    QTest::newRow("a processing instruction holding a tag")
        << "<?x a> <O id=\"3\"> ?><DB ver=\"4.0\"><O id=\"3\"/></DB>" << "<?x a> <O id=\"3\"> ?><DB ver=\"4.5\"><O id=\"3\"/></DB>";
    QTest::newRow("a document type with its internal subset")
        << "<!DOCTYPE DB [<!ENTITY e \"<x>\"> <!-- ] > --> <!ELEMENT DB ANY>]><DB><OO/></DB>"
        << "<!DOCTYPE DB [<!ENTITY e \"<x>\"> <!-- ] > --> <!ELEMENT DB ANY>]><DB ver=\"4.5\"><OO/></DB>";
    // A raw ">" is legal inside quotes of either kind. Ending the tag at the first one would leave
    // b" prem='c>d'> behind in the document.
    QTest::newRow("a > in an attribute value") << "<DB pname=\"a>b\" prem='c>d'><OO/></DB>" << "<DB ver=\"4.5\"><OO/></DB>";
}

void TestOmXml::replaceRootStartTag()
{
    QFETCH(QString, text);
    QFETCH(QString, replaced);
    QCOMPARE(omXml::replaceRootStartTag(text, "<DB ver=\"4.5\">"), replaced);
}

// The arguments after the first form two pairs of type and value. A pair whose type is -1 leaves
// no attributes, and 0 as the first argument gives empty text even when both pairs are filled.
// Each piece ends with a blank so that more attributes can follow.
void TestOmXml::conditionPieces()
{
    QCOMPARE(omXml::conditionPieces(1, 2, 100, -1, 0), QStringLiteral("fini1_t=\"2\" fini1_v=\"100\" "));
    QCOMPARE(omXml::conditionPieces(0, 2, 100, 3, 5), QString());
    QCOMPARE(omXml::conditionPieces(2, -1, 0, 3, 5), QStringLiteral("fini2_t=\"3\" fini2_v=\"5\" "));
}

VEXA_TEST_MAIN(TestOmXml)
#include "tst_omXml.moc"
