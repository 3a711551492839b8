/*
 * Every table row is a whole document that is written to a temporary file and read twice through
 * TorelDocForms, once with the stream reader alone and once with the quick reader allowed. Both
 * results are turned into text and must be equal, and the number of forms must match the row. The
 * values are not spelled out in the table, so they are checked by agreement only. Unless a row
 * opts out, the text after "<FormValues>" also goes straight to TorelDocQuickForms in pieces of
 * several sizes, to see whether it finishes or gives up as expected.
 */
#include "testMain.h"

#include "data/TorelDocForms.h"
#include "data/TorelDocQuickForms.h"

#include <QTemporaryDir>

// The stored forms of a Torel.Doc document come out the same whether the quick reader or the XML
// stream reader reads them: for the plain XML the quick reader knows, for what it leaves to the
// stream reader, for faults of the file and for the ways a document is cut into pieces.
class TestTorelDocForms : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void bothReadersAgree_data();
    void bothReadersAgree();

private:
    QList<TorelDocForms::Form> readAll(const QByteArray &document, TorelDocForms::Reading reading);

    // Holds the one file that readAll rewrites for each reading, and is deleted with its contents
    // when the test object goes.
    QTemporaryDir m_folder;
};

namespace {

// Has to end in "<FormValues>": the check cuts the document right after that tag to feed the quick
// reader directly.
const QByteArray Prologue = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<D><Name>N</Name><FormValues>";
const QByteArray Epilogue = "</FormValues></D>";

// The arguments are pasted in as raw XML without escaping, so rows can pass broken markup on
// purpose. form("<string>a</string>") gives "<V><Values><string>a</string></Values>", then the
// default moment in Created and "</V>".
QByteArray form(const QByteArray &values, const QByteArray &created = "2021-03-04T10:00:00")
{
    return "<V><Values>" + values + "</Values><Created>" + created + "</Created></V>";
}

QByteArray document(const QByteArray &forms)
{
    return Prologue + forms + Epilogue;
}

// Quick: 1 the quick reader reads every form of the document, 0 it gives up, -1 not asked (the
// document does not begin as the others).
enum Quick { GivesUp = 0, Throughout = 1, NotAsked = -1 };

// Writes one line per form, so that a failed comparison prints readable text. The values a and b
// with the moment 1 give "a|b @ 1", and a form with neither gives " @ ".
QString describe(const QList<TorelDocForms::Form> &forms)
{
    QStringList lines;
    for (const TorelDocForms::Form &form : forms)
        lines << QStringList(form.values.toList()).join(QLatin1Char('|')) + QStringLiteral(" @ ") + form.created;
    return lines.join(QLatin1Char('\n'));
}

// The quick reader on the text after "<FormValues>", handed over in pieces of that many
// characters (0: at once); *result: what it said last.
QList<TorelDocForms::Form> readQuickly(const QString &text, int piece, TorelDocQuickForms::Result *result)
{
    // Counts the characters already handed over. The callback captures it by reference and moves
    // it on; with 20 characters and pieces of 7 the reader gets 7, 7 and 6, and then false for the
    // end of the text.
    int given = piece > 0 ? qMin(piece, text.size()) : text.size();
    TorelDocQuickForms reader(text.left(given), [&](QString *more) {
        if (given >= text.size())
            return false;
        const int next = qMin(piece, text.size() - given);
        more->append(text.midRef(given, next));
        given += next;
        return true;
    });
    QList<TorelDocForms::Form> forms;
    TorelDocForms::Form form;
    // Any answer but FormRead ends the loop and stays in *result, so the caller can tell a
    // finished text from one the reader gave up on.
    while ((*result = reader.next(&form)) == TorelDocQuickForms::FormRead)
        forms << form;
    return forms;
}

} // namespace

void TestTorelDocForms::initTestCase()
{
    QVERIFY(m_folder.isValid());
}

QList<TorelDocForms::Form> TestTorelDocForms::readAll(const QByteArray &document, TorelDocForms::Reading reading)
{
    const QString path = m_folder.filePath("config.xml");
    QFile file(path);
    // A file that cannot be opened or written in full yields an empty list, which then fails the
    // count in rows that expect forms.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(document) != document.size())
        return {};
    // The reader opens the file by its path, so buffered data has to be on disk before that.
    file.close();
    TorelDocForms reader(path, reading);
    QList<TorelDocForms::Form> forms;
    TorelDocForms::Form form;
    // One more call follows the loop. If it delivers a form again, a marker form is added, and the
    // count no longer matches.
    while (reader.next(&form))
        forms << form;
    // Once done, it stays done.
    if (reader.next(&form))
        forms << TorelDocForms::Form{{"read after the end"}, QString()};
    return forms;
}

void TestTorelDocForms::bothReadersAgree_data()
{
    QTest::addColumn<QByteArray>("document");
    // Holds a value of the enum Quick as an int. The rows come in groups: XML the quick reader
    // handles, valid XML it gives up on, faults of the file, and unusual beginnings or sizes.
    QTest::addColumn<int>("quick");
    QTest::addColumn<int>("forms");
    const QByteArray plain = form("<string>Customer 1 &quot;Ltd&quot; &amp; &lt;x&gt; &apos;q&apos;</string><string>3</string>");

    QTest::newRow("plain forms with the predefined entities") << document(plain.repeated(3)) << 1 << 3;
    QTest::newRow("written over lines, with attributes")
        << document("\r\n  <FormValue a=\"1\" b='x>y' c = \"]\">\r\n    <Values>\r\n      <string>a</string>\r\n"
                    "      <string xsi:nil=\"true\" />\r\n      <string\r\n>b</string >\r\n    </Values>\r\n"
                    "    <Created>2021-03-04T10:00:00</Created>\r\n  </FormValue>\r\n")
        << 1 << 1;
    QTest::newRow("line breaks inside values") << document(form("<string>a\r\nb\rc\nd\r</string><string>\r</string>")) << 1 << 1;
    QTest::newRow("brackets and greater-than signs in texts") << document(form("<string>[1] a]b ]] > x]</string>")) << 1 << 1;
    QTest::newRow("blank values are empty")
        << document(form("<string>  \t</string><string>\xc2\xa0</string><string/><string></string>")) << 1 << 1;
    QTest::newRow("a value is the text before its children") << document(form("<string> a <b>c<d/></b> d</string>")) << 1 << 1;
    QTest::newRow("elements before the first string are passed over")
        << document(form("text <int>5</int><x><y/>z</x>  <string>v</string><other>w<o/></other>")) << 1 << 1;
    QTest::newRow("the moment with children") << document(form("<string>a</string>", "2021<x>-03<y>-04</y></x>T10")) << 1 << 1;
    QTest::newRow("a second Values and Created are passed over")
        << document("<V><Values><string>a</string></Values><X/><Values><string>b</string></Values>"
                    "<Created>1</Created><Created>2</Created>t</V>")
        << 1 << 1;
    // Three forms that are empty in different ways, and one plain form, make four: an empty form
    // is still delivered and not skipped.
    QTest::newRow("forms without values or moment") << document("<V/><V></V><V><Values/><Created/></V>" + plain) << 1 << 4;
    QTest::newRow("text between the forms") << document("junk &amp; " + plain + " more > ] " + plain + "\r\n") << 1 << 2;
    QTest::newRow("Cyrillic texts") << document(form("<string>Запись №1 «ё»</string>").repeated(2)) << 1 << 2;
    QTest::newRow("no forms") << document(QByteArray()) << 1 << 0;

    QTest::newRow("a comment among the values")
        << document(plain + form("<string>a</string><!-- c --><string>b</string>") + plain) << 0 << 3;
    QTest::newRow("text among the values") << document(plain + form("<string>a</string> x &amp; <string>b</string>")) << 0 << 2;
    QTest::newRow("a CDATA section") << document(form("<string><![CDATA[a<b]]></string>")) << 0 << 1;
    QTest::newRow("character references") << document(form("<string>&#1046;&#x41;&#13;</string>")) << 0 << 1;
    QTest::newRow("a prefixed element") << document(form("<string>a</string><x:string>b</x:string>")) << 0 << 1;
    QTest::newRow("a processing instruction between forms") << document(plain + "<?pi x?>" + plain) << 0 << 2;
    QTest::newRow("a character beyond the basic plane") << document(form("<string>a \xf0\x9f\x98\x80</string>")) << 0 << 1;
    QTest::newRow("deep nesting")
        << document(form("<string>a" + QByteArray("<n>").repeated(20) + QByteArray("</n>").repeated(20) + "</string>")) << 0 << 1;
    QTest::newRow("a reference in an attribute") << document("<V a=\"&amp;\"><Values><string>a</string></Values></V>") << 0 << 1;
    QTest::newRow("a namespace declaration") << document("<V xmlns:p=\"u\"><Values><string>a</string></Values></V>") << 0 << 1;
    // The quick reader gives up only after 300 good forms. The reading has to go on from there
    // without repeating or losing one: 300 + 1 + 5 = 306.
    QTest::newRow("a form given up on after many") << document(plain.repeated(300) + form("<!---->") + plain.repeated(5)) << 0 << 306;

    // A fault inside a form ends the reading but still delivers that form, hence 2: the plain one
    // and the broken one. The plain form behind it is not reached.
    QTest::newRow("a wrong end tag inside a form") << document(plain + "<V><Values><string>a</string></W></V>" + plain) << 0 << 2;
    // Between forms a wrong end tag simply ends the list, so the quick reader reports no more
    // forms instead of giving up.
    QTest::newRow("a wrong end tag between forms") << document(plain + "</W>" + plain) << 1 << 1;
    QTest::newRow("]]> in a text") << document(plain + form("<string>a]]>b</string>")) << 0 << 2;
    // Here the fault lies in the form's own start tag, so that form does not count and only the
    // first remains.
    QTest::newRow("a repeated attribute") << document(plain + "<V a='1' a='2'/>" + plain) << 0 << 1;
    QTest::newRow("an undeclared entity") << document(plain + form("<string>&nbsp;</string>")) << 0 << 2;
    QTest::newRow("a control character") << document(plain + form("<string>a\x01</string>")) << 0 << 2;
    QTest::newRow("a non-character") << document(plain + form("<string>\xef\xbf\xbe</string>")) << 0 << 2;
    QTest::newRow("no blank before an attribute") << document(plain + "<V a='1'b='2'/>" + plain) << 0 << 1;
    QTest::newRow("the file ends inside a form") << Prologue + plain + "<V><Values><string>a</string><string>b" << 0 << 2;
    QTest::newRow("the file ends inside a start tag") << Prologue + plain + "<V a='" << 1 << 1;
    QTest::newRow("the file ends between forms") << Prologue + plain + "\r\n" << 1 << 1;
    // The length is given because a QByteArray made from a plain literal would stop at the NUL: 8
    // for the start tag, 3 for the content and 9 for the end tag make 20.
    QTest::newRow("a NUL byte inside a form") << document(plain + form(QByteArray("<string>a\0b</string>", 20)) + plain) << 0 << 2;

    QTest::newRow("an entity of the document type")
        << QByteArray("<!DOCTYPE D [<!ENTITY e \"ee\">]><D><FormValues>" + form("<string>&e;</string><string>&amp;</string>")
                      + Epilogue)
        << -1 << 1;
    QTest::newRow("a byte order mark") << "\xef\xbb\xbf" + document(plain) << -1 << 1;
    QTest::newRow("bytes that are no UTF-8") << document(form("<string>a\xff\xc3(b\xe2\x82</string>") + plain) << 1 << 2;
    // The first FormValues decides. It closes itself, so there are no forms, although a second one
    // with a form follows.
    QTest::newRow("FormValues that closes itself") << QByteArray("<D><FormValues/><FormValues>" + plain + Epilogue) << -1 << 0;
    QTest::newRow("FormValues with a greater-than sign in an attribute")
        << QByteArray("<D>\r\n<FormValues a=\"/>\">" + plain + Epilogue) << -1 << 1;
    // The name takes 6000 * 2 = 12000 bytes, which pushes the FormValues tag far into the file.
    QTest::newRow("FormValues after a long name, in another piece of the file")
        << QByteArray("<D><Name>" + QString(6000, QChar(0x0416)).toUtf8() + "</Name><FormValues>" + plain.repeated(2) + Epilogue)
        << -1 << 2;
    QTest::newRow("a value longer than the quick reader reads")
        << document(plain + form("<string>" + QByteArray("long value ").repeated(100000) + "</string>") + plain) << -1 << 3;
    // The text mixes characters of one, two and three bytes, so over 600 forms the file can be cut
    // in the middle of a character.
    QTest::newRow("many pieces of the file")
        << document(form("<string>Запись ✓ «" + QString(5, QChar(0x00e9)).toUtf8() + "»</string>").repeated(600)) << 1 << 600;
}

void TestTorelDocForms::bothReadersAgree()
{
    QFETCH(QByteArray, document);
    QFETCH(int, quick);
    QFETCH(int, forms);
    // The stream reader's result is the yardstick. Its count is checked first, since two readers
    // that both return nothing would agree as well.
    const QList<TorelDocForms::Form> streamed = readAll(document, TorelDocForms::StreamReaderOnly);
    QCOMPARE(streamed.size(), forms);
    QCOMPARE(describe(readAll(document, TorelDocForms::Quick)), describe(streamed));

    if (quick == NotAsked)
        return;
    // 12 is the length of "<FormValues>". Decoding happens before the text is cut, so pieces are
    // counted in QChars and bytes that are not UTF-8 have already become replacement characters.
    const QString text = QString::fromUtf8(document.mid(document.indexOf("<FormValues>") + 12));
    // 0 hands over everything at once. With 1, every tag, entity and line break is split between
    // pieces; 2 and 7 move the cuts to other places.
    for (const int piece : {0, 1, 2, 7}) {
        TorelDocQuickForms::Result last = TorelDocQuickForms::FormRead;
        const QList<TorelDocForms::Form> read = readQuickly(text, piece, &last);
        QCOMPARE(last, quick == Throughout ? TorelDocQuickForms::NoMoreForms : TorelDocQuickForms::GaveUp);
        // After giving up, the quick reader holds only part of the forms, so its list is compared
        // only when it read to the end.
        if (quick == Throughout)
            QCOMPARE(describe(read), describe(streamed));
    }
}

VEXA_TEST_MAIN(TestTorelDocForms)
#include "tst_torelDocForms.moc"
