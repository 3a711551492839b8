/*
 * Checks what a template placeholder becomes: how placeholders are found in document text and in
 * cells, and how one resolves to a text, a picture, a file or no value from fields, constants and
 * functions. RecordSource stands in for the record and answers from fixed tables. The barcode
 * tests also look at the files in a temporary folder, since a picture drawn for one record can be
 * found again for the next. The other tests cover text for Word, Del placeholders, words for one
 * key in several languages, and the program's yes and no pictures.
 */
#include "CurrentLanguage.h"
#include "MessageCatcher.h"
#include "externalTool.h"
#include "testMain.h"

#include "classes/PictureDensity.h"
#include "classes/TextFunc.h"
#include "data/ResourceImages.h"
#include "documents/TemplateWords.h"
#include "documents/templateVocabulary.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// A record of a few fields, two constants and one project image.
class RecordSource : public templateVocabulary::Source
{
public:
    // Keys come with their brackets, as they stand in a template. A field with an empty text is
    // found and returns true; an unknown one returns false and leaves *value untouched.
    bool fieldValue(const QString &key, QString *value) const override
    {
        if (!fields.contains(key))
            return false;
        *value = fields.value(key);
        return true;
    }
    FieldKind fieldKind(const QString &path) const override
    {
        if (!fields.contains('[' + path + ']'))
            return UnknownField;
        // The list of dates decides, not the content: "Empty date" is a date without a value.
        return dates.contains(path) ? DateField : OtherField;
    }
    bool constant(const QString &name, QString *value) const override
    {
        if (!constants.contains(name))
            return false;
        *value = constants.value(name);
        return true;
    }
    QString imagePath(const QString &name) const override { return images.value(name); }

    // P and Q differ in the decimal sign. Ean has all 13 digits, Ean2 to Ean4 have 12 and lack the
    // check digit. VAT is also the name of a constant.
    QHash<QString, QString> fields{{"[Name]", "Smith"},   {"[Born]", "05.01.2024"}, {"[Empty date]", ""},
                                   {"[P]", "0.00"},       {"[Q]", "0,00"},          {"[Sex]", "M"},
                                   {"[Title]", "Dr"},     {"[Code]", "12345"},      {"[Sum]", "3.5"},
                                   {"[Empty]", ""},       {"[Photo]", "logo"},      {"[Doc]", "scan.pdf"},
                                   {"[Ean]", "4006381333931"}, {"[VAT]", "field wins"}, {"[Path]", "a/b:c"},
                                   {"[Ean2]", "590123412345"}, {"[Ean3]", "012345678905"}, {"[Ean4]", "978020137962"},
                                   {"[Customer.City]", "Vilnius"}};
    QStringList dates{"Born", "Empty date"};
    QHash<QString, QString> constants{{"VAT", "20"}, {"Rate", "1.5"}};
    QHash<QString, QString> images{{"logo", "/project/_resource/logo.png"}};
};

} // namespace

class TestTemplateVocabulary : public QObject
{
    Q_OBJECT
private slots:
    void kinds_data();
    void kinds();
    void documentScan_data();
    void documentScan();
    void cellScan_data();
    void cellScan();
    void resolve_data();
    void resolve();
    void spreadsheetsQuoteOneDigit();
    void barcodesAreTheJobsOwnFiles_data();
    void barcodesAreTheJobsOwnFiles();
    void barcodeSizesBeyondAPageAreRefused_data();
    void barcodeSizesBeyondAPageAreRefused();
    void barcodesAreDrawnOncePerValue_data();
    void barcodesAreDrawnOncePerValue();
    void wordText_data();
    void wordText();
    void deletions_data();
    void deletions();
    void wordsOfEveryLanguage_data();
    void wordsOfEveryLanguage();
    void programPicturesInEveryLanguage();
};

void TestTemplateVocabulary::kinds_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("kind");
    QTest::newRow("dotx") << "Invoice.dotx" << 1;
    QTest::newRow("DOT upper case") << "A.DOT" << 1;
    QTest::newRow("dotm") << "a.dotm" << 1;
    QTest::newRow("xlt") << "a.xlt" << 2;
    // The part after the last dot decides, so the b in the middle is ignored.
    QTest::newRow("xltm") << "a.b.xltm" << 2;
    QTest::newRow("ott") << "a.ott" << 3;
    QTest::newRow("ots") << "a.ots" << 4;
    QTest::newRow("docx is no template") << "a.docx" << -1;
    QTest::newRow("no suffix") << "dotx" << -1;
}

void TestTemplateVocabulary::kinds()
{
    QFETCH(QString, file);
    QFETCH(int, kind);
    QCOMPARE(int(templateVocabulary::templateKindOfFile(file)), kind);
}

void TestTemplateVocabulary::documentScan_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("placeholders");
    // A placeholder runs from an opening bracket to the next closing one; an opening bracket in
    // between is part of it.
    QTest::newRow("nested bracket is one placeholder") << "x [a[b] y" << QStringList{"[a[b]"};
    QTest::newRow("extra closing bracket") << "[a]]" << QStringList{"[a]"};
    QTest::newRow("repeats once, first order") << "[b] [a] [b]" << QStringList{"[b]", "[a]"};
    QTest::newRow("unclosed bracket ends the scan") << "[a] [b [c" << QStringList{"[a]"};
    QTest::newRow("case counts") << "[Name][name]" << QStringList{"[Name]", "[name]"};
    QTest::newRow("nothing") << "plain" << QStringList();
}

void TestTemplateVocabulary::documentScan()
{
    QFETCH(QString, text);
    QFETCH(QStringList, placeholders);
    QCOMPARE(templateVocabulary::documentPlaceholders(text), placeholders);
}

void TestTemplateVocabulary::cellScan_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("placeholders");
    // Unlike in a document, the inner bracket starts a placeholder of its own, and both end at the
    // same closing bracket.
    QTest::newRow("nested bracket gives two") << QStringList{"[a[b]"} << QStringList{"[a[b]", "[b]"};
    QTest::newRow("unclosed at the end") << QStringList{"[a] x [b"} << QStringList{"[a]"};
    // Cells are scanned one by one, so the open [x ends with its cell and does not run on into
    // [y].
    QTest::newRow("unclosed cell does not hide the next")
        << QStringList{"[x", "[y]", "[x]"} << QStringList{"[y]", "[x]"};
    // 253 letters and two brackets make 255 characters, the longest that is found; 254 letters
    // make 256, one too many.
    const QString longest = '[' + QString(253, 'x') + ']';
    QTest::newRow("longer than the office finds is none")
        << QStringList{longest, '[' + QString(254, 'y') + ']'} << QStringList{longest};
    // A cell as long as a cell may be, of opening brackets and one closing bracket: each
    // placeholder up to the longest, not a gigabyte of them.
    QStringList opens;
    // Length 255 gives 254 opening brackets and the closing one, length 2 gives []. The longest
    // comes first, because the scan runs from left to right and an earlier bracket makes a longer
    // placeholder.
    for (int length = templateVocabulary::MaxCellPlaceholder; length >= 2; --length)
        opens << QString(length - 1, '[') + ']';
    // The cell has 32767 characters. From its first 32512 brackets a placeholder would be longer
    // than 255 and is not found; the last 254 give one each.
    QTest::newRow("a full cell of opening brackets") << QStringList{QString(32766, '[') + ']'} << opens;
}

void TestTemplateVocabulary::cellScan()
{
    QFETCH(QStringList, cells);
    QFETCH(QStringList, placeholders);
    QCOMPARE(templateVocabulary::spreadsheetPlaceholders(cells), placeholders);
}

void TestTemplateVocabulary::resolve_data()
{
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("value");

    const int none = templateVocabulary::NoValue;
    const int text = templateVocabulary::Text;
    const int image = templateVocabulary::Image;
    const int file = templateVocabulary::File;
    QTest::newRow("field") << "[Name]" << text << "Smith";
    QTest::newRow("field through a link") << "[Customer.City]" << text << "Vilnius";
    QTest::newRow("other case is another name") << "[name]" << none << "";
    QTest::newRow("constant") << "[Rate]" << text << "1.5";
    QTest::newRow("field before constant") << "[VAT]" << text << "field wins";
    QTest::newRow("neither") << "[Nope]" << none << "";
    QTest::newRow("open without close") << "[Name(x]" << none << "";
    // In a date the position counts digits and passes over the dots: 05.01.2024 is read as
    // 05012024, whose third digit is 0.
    QTest::newRow("date digit 3") << "[3(Born)]" << text << "0";
    // The date has eight digits, so position 9 gives no value. In plain text a position past the
    // end gives an empty text instead, as the row with 7 shows.
    QTest::newRow("date digit past the end") << "[9(Born)]" << none << "";
    QTest::newRow("empty date") << "[1(Empty date)]" << text << "";
    QTest::newRow("last character") << "[-1(Name)]" << text << "h";
    QTest::newRow("past the end") << "[7(Name)]" << text << "";
    QTest::newRow("position 0") << "[0(Name)]" << text << "";
    // Too large for an int, so it is not taken as a position at all, unlike 7 or 0.
    QTest::newRow("huge position") << "[99999999999(Name)]" << none << "";
    // The two sides are compared as numbers: 0.00 equals 0, so the first branch applies.
    QTest::newRow("zero with a point") << "[String(P=0?«none»:P)]" << text << "none";
    // "0,00" does not read as a number and differs from 0 as text. The else branch then names the
    // field Q, whose text is returned.
    QTest::newRow("zero with a comma is no number") << "[String(Q=0?«none»:Q)]" << text << "0,00";
    // A branch is looked up as a field first, so Title gives Dr. Mrs in the row below is no field
    // and stays as written.
    QTest::newRow("branch names a field") << "[String(Sex=M?Title:Mrs)]" << text << "Dr";
    QTest::newRow("else branch as written") << "[String(Sex=F?Title:Mrs)]" << text << "Mrs";
    QTest::newRow("straight quotes") << "[String(Sex= M ?\"Mr\":x)]" << text << "Mr";
    QTest::newRow("curly quotes") << QString("[String(Sex=M?\u201cMr\u201d:x)]") << text << "Mr";
    QTest::newRow("no branches") << "[String(Sex=M?X)]" << none << "";
    QTest::newRow("two equals") << "[String(a=b=c?x:y)]" << none << "";
    QTest::newRow("unknown conditional function") << "[Upper(Sex=M?x:y)]" << none << "";
    QTest::newRow("conditional image") << "[Image(Sex=M?logo:none)]" << image << "/project/_resource/logo.png";
    // Sex is M, so the else branch applies, and none is not an image. The answer is an empty text,
    // not NoValue.
    QTest::newRow("conditional image missing") << "[Image(Sex=F?logo:none)]" << text << "";
    QTest::newRow("fill") << "[Fill(Code,8)]" << text << "00012345";
    // The value 3.5 is cut to 3 and then filled with zeros from the left. The width is a minimum:
    // 12345 keeps its five digits at width 3.
    QTest::newRow("fill drops the fraction") << "[Fill(Sum,6)]" << text << "000003";
    QTest::newRow("fill wider value") << "[Fill(Code,3)]" << text << "12345";
    QTest::newRow("fill without width") << "[Fill(Code)]" << none << "";
    QTest::newRow("fill bad width") << "[Fill(Code,x)]" << none << "";
    QTest::newRow("upper") << "[Upper(Name)]" << text << "SMITH";
    QTest::newRow("lower") << "[Lower(Name)]" << text << "smith";
    // The expected text comes from TextFunc itself, so this row checks that _EN arrives there as
    // the language en, not the wording.
    QTest::newRow("number in English words") << "[NumW_EN(Code)]" << text
                                             << TextFunc().applyFunction(TextFunc::FK_NumW, "en", "12345", true);
    QTest::newRow("day") << "[Day(Born)]" << text << "05";
    QTest::newRow("month") << "[Month(Born)]" << text << "01";
    QTest::newRow("year") << "[Year(Born)]" << text << "2024";
    // The first letter of the function's name sets that of the result: MonthW gives January,
    // monthW january.
    QTest::newRow("month name") << "[MonthW_EN(Born)]" << text << "January";
    QTest::newRow("month lower") << "[monthW_EN(Born)]" << text << "january";
    QTest::newRow("date function on text") << "[Day(Name)]" << none << "";
    // The kind of field matters both ways: Day needs a date field, and Barcode refuses one.
    QTest::newRow("barcode on a date") << "[Barcode(Born)]" << none << "";
    QTest::newRow("barcode on text") << "[Barcode(Name)]" << none << "";
    QTest::newRow("file") << "[File(Doc)]" << file << "scan.pdf";
    QTest::newRow("empty file") << "[File(Empty)]" << text << "";
    QTest::newRow("image") << "[Image(Photo)]" << image << "/project/_resource/logo.png";
    QTest::newRow("image that does not exist") << "[Image(Name)]" << text << "";
    QTest::newRow("function of an unknown field") << "[Upper(Nope)]" << none << "";
    QTest::newRow("code128 three pieces") << "[Code128(Code,40,5)]" << none << "";
}

void TestTemplateVocabulary::resolve()
{
    QFETCH(QString, placeholder);
    QFETCH(int, kind);
    QFETCH(QString, value);
    RecordSource source;
    TextFunc words;
    QTemporaryDir folder;
    templateVocabulary vocabulary(source, words, folder.path());
    vocabulary.setDateFormat("dd.MM.yyyy");
    const templateVocabulary::Result result = vocabulary.resolve(placeholder);
    QCOMPARE(int(result.kind), kind);
    QCOMPARE(result.value, value);
}

void TestTemplateVocabulary::spreadsheetsQuoteOneDigit()
{
    RecordSource source;
    TextFunc words;
    templateVocabulary vocabulary(source, words, QString());
    vocabulary.setDateFormat("dd.MM.yyyy");
    // A spreadsheet keeps a value with an apostrophe in front as text; a bare digit would become a
    // number.
    vocabulary.setQuoteDigits(true);
    templateVocabulary::ReplaceHashes hashes;
    vocabulary.prepareReplaceHashes({"[3(Born)]", "[1(Name)]", "[-2(Code)]", "[Nope]"}, &hashes);
    // The third digit of the date is 0 and the second last of 12345 is 4, both quoted. S is no
    // digit and stays bare. [Nope] has no value and gets no entry.
    QCOMPARE(hashes.texts, (QHash<QString, QString>{{"[3(Born)]", "'0"}, {"[1(Name)]", "S"}, {"[-2(Code)]", "'4"}}));
    QVERIFY(hashes.images.isEmpty() && hashes.files.isEmpty());
}

void TestTemplateVocabulary::barcodesAreTheJobsOwnFiles_data()
{
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("decoded");

    // Sizes are those on the page, in pixels of 96 dots an inch.
    QTest::newRow("EAN-13 at 96 dpi") << "[Barcode(Ean)]" << "barcode_4006381333931.png" << QSize(140, 98)
                                      << "4006381333931";
    // The check digit is added in the picture, while the file is named after the field's value. In
    // 590123412345 the digits at odd places add up to 17, those at even places to 22; 17 + 3 * 22
    // = 83, and 7 more make 90.
    QTest::newRow("EAN-13 leading 5") << "[Barcode(Ean2)]" << "barcode_590123412345.png" << QSize(140, 98)
                                      << "5901234123457";
    QTest::newRow("EAN-13 leading 0") << "[Barcode(Ean3)]" << "barcode_012345678905.png" << QSize(140, 98)
                                      << "0123456789050";
    QTest::newRow("EAN-13 book number") << "[Barcode(Ean4)]" << "barcode_978020137962.png" << QSize(140, 98)
                                        << "9780201379624";
    // Interleaved 2 of 5 writes digits in pairs, so an odd count gets a zero in front and 12345
    // reads back as 012345.
    QTest::newRow("I25 pads the odd code") << "[Code25(Code)]" << "barcode_code25_12345.png" << QSize(180, 60)
                                           << "012345";
    QTest::newRow("Code 128 height 0 is 80") << "[Code128(Code,0)]" << "barcode_code128_12345.png" << QSize(250, 80)
                                             << "12345";
    // The height is not part of the file name, so pictures of one value at different heights share
    // a file; barcodesAreDrawnOncePerValue covers that case.
    QTest::newRow("Code 128 given height") << "[Code128(Code,120)]" << "barcode_code128_12345.png"
                                           << QSize(250, 120) << "12345";
    QTest::newRow("Code 128 highest height") << "[Code128(Code,1000)]" << "barcode_code128_12345.png"
                                             << QSize(250, 1000) << "12345";
    // Text that is no number falls back to 80, as 0 does. A number out of range is refused
    // instead.
    QTest::newRow("Code 128 unreadable height") << "[Code128(Code,abc)]" << "barcode_code128_12345.png"
                                                << QSize(250, 80) << "12345";
    // The slash and the colon are replaced in the file name alone, so no subfolder is needed; the
    // picture still reads a/b:c.
    QTest::newRow("separators stay in the folder") << "[Code128(Path)]" << "barcode_code128_a_b_c.png"
                                                   << QSize(250, 80) << "a/b:c";
}

// Every barcode is drawn at four times 96 dots an inch, says so, and reads back; each module is a
// whole number of pixels, so no bar is one pixel wider than another of its width.
void TestTemplateVocabulary::barcodesAreTheJobsOwnFiles()
{
    QFETCH(QString, placeholder);
    QFETCH(QString, fileName);
    QFETCH(QSize, size);
    QFETCH(QString, decoded);
    RecordSource source;
    TextFunc words;
    QTemporaryDir folder;
    templateVocabulary vocabulary(source, words, folder.path());
    const templateVocabulary::Result result = vocabulary.resolve(placeholder);
    QCOMPARE(int(result.kind), int(templateVocabulary::Image));
    QCOMPARE(result.value, QDir(folder.path()).filePath(fileName));
    QCOMPARE(vocabulary.writtenBarcodes(), QStringList{result.value});
    QVERIFY(vocabulary.refusedPictures().isEmpty());
    // Checked before barcodeRead, which is handed the same folder.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{fileName});
    const QImage picture(result.value);
    // 140 by 98 on the page is 560 by 392 in the file; the density checked next brings it back to
    // page size.
    QCOMPARE(picture.size(), size * 4);
    QCOMPARE(PictureDensity::factor(picture.dotsPerMeterX()), 4);
    QCOMPARE(PictureDensity::factor(picture.dotsPerMeterY()), 4);
    // The widths of the bars along the middle line: multiples of the narrowest.
    QList<int> bars;
    int run = 0;
    for (int x = 0; x < picture.width(); ++x) {
        // The line read is a third of the way down, row 130 of 392. A grey value under 128 counts
        // as bar.
        const bool dark = qGray(picture.pixel(x, picture.height() / 3)) < 128;
        if (dark) {
            ++run;
        } else if (run > 0) {
            // The light pixel after a bar closes it: its width is stored and the count starts
            // again.
            bars << run;
            run = 0;
        }
    }
    QVERIFY(!bars.isEmpty());
    const int narrowest = *std::min_element(bars.cbegin(), bars.cend());
    QVERIFY2(narrowest >= 4, qPrintable(QString::number(narrowest)));
    // With a narrowest bar of 4 the widths 8 and 12 pass, while 9 fails.
    for (const int bar : qAsConst(bars))
        QVERIFY2(bar % narrowest == 0, qPrintable(QString("bar of %1 pixels, modules of %2").arg(bar).arg(narrowest)));

    // The checks above need no outside tool; reading the picture back does.
    VEXA_REQUIRE_TOOL("zbarimg");
    QCOMPARE(barcodeRead(picture, folder.path(), true), decoded);
}

void TestTemplateVocabulary::barcodeSizesBeyondAPageAreRefused_data()
{
    QTest::addColumn<QString>("placeholder");
    // At four file pixels for one on the page this would be 1000 by 240 million pixels, so the
    // height must be refused before a picture is made.
    QTest::newRow("sixty million pixels high") << "[Code128(Code,60000000)]";
    QTest::newRow("one pixel above the highest") << "[Code128(Code,1001)]";
    // Beyond an int, yet refused and not replaced by 80, as the text abc is.
    QTest::newRow("beyond a whole number") << "[Code128(Code,99999999999999)]";
    QTest::newRow("negative") << "[Code128(Code,-5)]";
}

// A height no page shows draws nothing: the placeholder keeps its place and is named once.
void TestTemplateVocabulary::barcodeSizesBeyondAPageAreRefused()
{
    QFETCH(QString, placeholder);
    RecordSource source;
    TextFunc words;
    QTemporaryDir folder;
    templateVocabulary vocabulary(source, words, folder.path());
    QElapsedTimer clock;
    clock.start();
    templateVocabulary::ReplaceHashes hashes;
    // The placeholder stands before and after [Name]: its refusal must not stop the others, and it
    // must not be named twice.
    vocabulary.prepareReplaceHashes({placeholder, "[Name]", placeholder}, &hashes);
    // The limit would show a picture that is drawn first and refused afterwards.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(hashes.texts, (QHash<QString, QString>{{"[Name]", "Smith"}}));
    QVERIFY(hashes.images.isEmpty());
    QCOMPARE(vocabulary.refusedPictures(), QStringList{placeholder});
    QVERIFY(vocabulary.writtenBarcodes().isEmpty());
    QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    QVERIFY(templateVocabulary::drawBarcode("Code128(", "12345", 1001, folder.path()).isEmpty());
}

void TestTemplateVocabulary::barcodesAreDrawnOncePerValue_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("drawnAgain");

    QTest::newRow("EAN-13 again") << "[Barcode(Ean)]" << "[Barcode(Ean)]" << false;
    QTest::newRow("I25 again") << "[Code25(Code)]" << "[Code25(Code)]" << false;
    QTest::newRow("Code 128 at the same height") << "[Code128(Code,40)]" << "[Code128(Code,40)]" << false;
    QTest::newRow("Code 128 height 0 is 80") << "[Code128(Code)]" << "[Code128(Code,80)]" << false;
    QTest::newRow("Code 128 at another height") << "[Code128(Code,40)]" << "[Code128(Code,80)]" << true;
}

// Two records of one job resolve a barcode of the same value: the second finds the first's
// picture, which is marked in between, and draws it again only at another size.
void TestTemplateVocabulary::barcodesAreDrawnOncePerValue()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, drawnAgain);
    RecordSource source;
    TextFunc words;
    QTemporaryDir folder;
    // The first vocabulary ends with this statement, so the next one has to find the picture in
    // the folder.
    const QString drawn = templateVocabulary(source, words, folder.path()).resolve(first).value;
    // The red picture has the size of the drawn one, because a different size would be drawn again
    // in any case.
    QImage marked(QImage(drawn).size(), QImage::Format_RGB32);
    marked.fill(Qt::red);
    QVERIFY(marked.save(drawn, "PNG"));
    templateVocabulary next(source, words, folder.path());
    const templateVocabulary::Result result = next.resolve(second);
    QCOMPARE(result.value, drawn);
    // A picture that was found is listed as well, not just one drawn now.
    QCOMPARE(next.writtenBarcodes(), QStringList{drawn});
    // Red left in the corner means that the file was kept; a newly drawn barcode replaces it.
    QCOMPARE(QImage(drawn).pixelColor(0, 0) != QColor(Qt::red), drawnAgain);
}

void TestTemplateVocabulary::wordText_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("word");
    // Word reads ^ in a replacement text as the start of a code, ^& being the text found. Doubled,
    // it is a plain caret.
    QTest::newRow("caret is literal") << "a^&b^c" << "a^^&b^^c";
    QTest::newRow("lines become paragraphs") << "one\ntwo\r\nthree" << "one^ptwo^pthree";
    // The caret of a typed ^p is doubled and the one made from a line break is not, which keeps
    // them apart.
    QTest::newRow("typed ^p stays text") << "^p" << "^^p";
}

void TestTemplateVocabulary::wordText()
{
    QFETCH(QString, value);
    QFETCH(QString, word);
    QCOMPARE(templateVocabulary::wordText(value), word);
}

void TestTemplateVocabulary::deletions_data()
{
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("conditional");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("count");
    // The sign gives the side: positive counts after the placeholder, negative before it.
    QTest::newRow("characters after") << "[Del(3)]" << true << false << "" << "" << 3;
    QTest::newRow("characters before") << "[Del(-2)]" << true << false << "" << "" << -2;
    QTest::newRow("conditional") << "[Del(Kind=A?2)]" << true << true << "Kind" << "A" << 2;
    QTest::newRow("zero") << "[Del(0)]" << false << false << "" << "" << 0;
    QTest::newRow("empty") << "[Del()]" << false << false << "" << "" << 0;
    QTest::newRow("not a number") << "[Del(x)]" << false << false << "" << "" << 0;
    QTest::newRow("two equals") << "[Del(a=b=c?2)]" << false << false << "" << "" << 0;
    QTest::newRow("lower case name") << "[del(3)]" << false << false << "" << "" << 0;
}

void TestTemplateVocabulary::deletions()
{
    QFETCH(QString, placeholder);
    QFETCH(bool, valid);
    QFETCH(bool, conditional);
    QFETCH(QString, path);
    QFETCH(QString, value);
    QFETCH(int, count);
    templateVocabulary::Deletion deletion;
    // The fields are compared for refused rows too: after "a=b=c?2" the path, value and count must
    // be empty or 0, with nothing half read left behind.
    QCOMPARE(templateVocabulary::parseDeletion(placeholder, &deletion), valid);
    QCOMPARE(deletion.conditional, conditional);
    QCOMPARE(deletion.path, path);
    QCOMPARE(deletion.value, value);
    QCOMPARE(deletion.count, count);
}

void TestTemplateVocabulary::wordsOfEveryLanguage_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("key"); // empty: the word means none of the keys
    // Three languages besides English: aa writes End as "Fin", bb writes Start so; cc writes
    // Start as English writes End.
    QTest::newRow("the key itself, in another language") << "aa" << QStringList() << "Start" << "Start";
    QTest::newRow("another language's word") << "en" << QStringList() << "Alku" << "Start";
    QTest::newRow("the current language's word") << "bb" << QStringList() << "Ende" << "End";
    // Fin is End in aa and Start in bb. The current language settles it: End here, Start in the
    // next row.
    QTest::newRow("a word of two keys: the current language's meaning") << "aa" << QStringList() << "Fin" << "End";
    QTest::newRow("the same word in the other language") << "bb" << QStringList() << "Fin" << "Start";
    // With en current nothing chooses between End and Start, so the word gets no meaning.
    QTest::newRow("a word of two keys no language here settles") << "en" << QStringList() << "Fin" << "";
    // cc writes Start as End, but cc is not current, so the English meaning is taken. In the next
    // row cc is current and goes before English.
    QTest::newRow("an English key another language gives to another key: English") << "aa" << QStringList() << "End"
                                                                                    << "End";
    QTest::newRow("the current language before English") << "cc" << QStringList() << "End" << "Start";
    // Alku is also a field's name here. A word of another language gives way to the field; in the
    // next row aa is current and its word does not.
    QTest::newRow("another language's word names a field: the field") << "en" << QStringList{"Alku"} << "Alku" << "";
    QTest::newRow("the current language's word as always") << "aa" << QStringList{"Alku"} << "Alku" << "Start";
    QTest::newRow("a word of no language") << "aa" << QStringList() << "Begin" << "";
}

void TestTemplateVocabulary::wordsOfEveryLanguage()
{
    QFETCH(QString, current);
    QFETCH(QStringList, taken);
    QFETCH(QString, word);
    QFETCH(QString, key);
    // There is no entry for en, so translate gives the key itself back, which is the English word.
    const QHash<QString, QString> dictionary{{"Start/aa", "Alku"}, {"End/aa", "Fin"}, {"Start/bb", "Fin"},
                                             {"End/bb", "Ende"},   {"Start/cc", "End"}, {"End/cc", "Loppu"}};
    const auto translate = [&dictionary](const QString &text, const QString &language) {
        return dictionary.value(text + "/" + language, text);
    };
    const QHash<QString, QString> words =
        TemplateWords::meanings({"Start", "End"}, {"en", "aa", "bb", "cc"}, current, translate,
                                [&taken](const QString &name) { return taken.contains(name); });
    // A word without a meaning is not in the hash, and value() then gives the empty text that the
    // data expects.
    QCOMPARE(words.value(word), key);
}

// The pictures "yes" and "no" are made once, in the language the project is first opened in;
// opened in another language it gains none, and a template names them in any language.
void TestTemplateVocabulary::programPicturesInEveryLanguage()
{
    QTemporaryDir english;
    QTemporaryDir polish;
    const ResourceImages made(english.path());
    const ResourceImages madeInPolish(polish.path());
    const auto pictures = [](const ResourceImages &images) {
        QStringList names;
        for (const QFileInfo &image : images.images())
            names << image.fileName();
        return names;
    };
    {
        const CurrentLanguage language("en");
        QVERIFY(made.addProgramPictures());
    }
    {
        const CurrentLanguage language("pl");
        // The second call on this project succeeds without adding a file: the list below has
        // yes.png and no.png alone.
        QVERIFY(made.addProgramPictures());
        QVERIFY(madeInPolish.addProgramPictures());
        QCOMPARE(made.find("tak"), QString("yes.png"));
        QCOMPARE(made.find("nie"), QString("no.png"));
    }
    QCOMPARE(pictures(made), (QStringList{"no.png", "yes.png"}));
    QCOMPARE(pictures(madeInPolish), (QStringList{"nie.png", "tak.png"}));
    // A Russian word, asked for after both blocks have ended, so it need not be of the language
    // set there.
    QCOMPARE(made.find("да"), QString("yes.png"));
    QCOMPARE(madeInPolish.find("yes"), QString("tak.png"));
    QCOMPARE(madeInPolish.find("no"), QString("nie.png"));
    QCOMPARE(made.find("maybe"), QString());
    // A picture of the project's own under a word of another language is that picture.
    QVERIFY(QImage(":/img/img/no.png").save(english.filePath("_resource/tak.png")));
    // The project now has both yes.png and tak.png. The word found yes.png before; a file of its
    // own name goes first.
    QCOMPARE(made.find("tak"), QString("tak.png"));
    // Another word for yes, here Ukrainian, now leads to the project's own picture as well, not to
    // yes.png.
    QCOMPARE(made.find("так"), QString("tak.png"));
}

VEXA_TEST_MAIN(TestTemplateVocabulary)
#include "tst_templateVocabulary.moc"
