#include "officeTestMain.h"

#include "classes/zip/ZipReader.h"
#include "documents/fill/WordDocumentFiller.h"
#include "office/OfficeClipboard.h"
#include "office/OfficeObject.h"
#include "office/OfficeSession.h"
#include "FileOpenerRecorder.h"
#include "office/WriterAutomation.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

const QString head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                     "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                     "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                     "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" office:version=\"1.3\" "
                     "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text>";
const QString tail = "</office:text></office:body></office:document>";

QString table(const QString &name, const QStringList &cells)
{
    QString xml = "<table:table table:name=\"" + name + "\"><table:table-column table:number-columns-repeated=\""
                  + QString::number(cells.size()) + "\"/><table:table-row>";
    for (const QString &cell : cells)
        xml += "<table:table-cell office:value-type=\"string\"><text:p>" + cell + "</text:p></table:table-cell>";
    return xml + "</table:table-row></table:table>";
}

// How many tables the document's body holds, saved as .odt.
int tableCount(const QString &odt)
{
    MyZip::ZipReader reader(odt);
    return int(reader.fileData("content.xml").count("<table:table "));
}

} // namespace

// The copies of a Writer region that the office takes in one call: the text and tables they
// leave, and the view cursor behind the last copy, as pasting them one by one leaves them.
class TestRegionCopies : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void oneCallLeavesWhatPastesLeave_data();
    void oneCallLeavesWhatPastesLeave();
    void wordCopiesReadAsTheOfficeReadsThem_data();
    void wordCopiesReadAsTheOfficeReadsThem();
    void wordDocumentsTakeTheSameCallsForAnyRows();
    void replacementsNearTheEndBesideAField();
    void tableAndPictureListsOfAThousandRows_data();
    void tableAndPictureListsOfAThousandRows();
    void copiesKeptInTheProgramReadAsTheOfficeReadsThem_data();
    void copiesKeptInTheProgramReadAsTheOfficeReadsThem();
    void aFieldBeforeAPlaceholderTakesOnePlace_data();
    void aFieldBeforeAPlaceholderTakesOnePlace();

private:
    QString flatTemplate(const QString &name, const QString &body);
    QString officeTemplate(const QString &name, const QString &body, const QString &suffix);
    QString picture();
    QString savedAndReadAgain(OfficeObject &word, OfficeObject *document, const QString &name);

    QTemporaryDir m_dir;
};

void TestRegionCopies::initTestCase()
{
    QVERIFY2(OfficeSession::instance().start(), qPrintable(OfficeSession::instance().lastError()));
}

void TestRegionCopies::oneCallLeavesWhatPastesLeave_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("text");  // the document's text, "|" typed where the view cursor stands
    QTest::addColumn<int>("tables");
    QTest::addColumn<bool>("asPastes"); // one paste per copy leaves the same
    QTest::newRow("a region of paragraphs after its marker's paragraph")
        << "<text:p>Head</text:p><text:p>[L...]</text:p><text:p>[A] and <text:span>[B]</text:span></text:p>"
           "<text:p>[...L]</text:p><text:p>End</text:p>"
        << "Head\none and 1\ntwo\nlines and 2\nthree and \n|\nEnd" << 0 << true;
    QTest::newRow("a region inside a paragraph") << "<text:p>Short: [L...][A], [...L]end</text:p><text:p>next</text:p>"
                                                 << "Short: one, two\nlines, three, |end\nnext" << 0 << true;
    // The copies' tables follow the heading table, each its own.
    QTest::newRow("a region of a table below a heading table")
        << "<text:p>Head</text:p>" + table("Titles", {"A", "B"}) + "<text:p>[L...]</text:p>"
               + table("Rows", {"[A]", "x [B]"}) + "<text:p>[...L]</text:p><text:p>End</text:p>"
        << "Head\nA\r\aB\r\aone\r\ax 1\r\atwo\nlines\r\ax 2\r\athree\r\ax \r\a|\nEnd" << 4 << true;
    // One paste at a time leaves the first copy unfilled here.
    QTest::newRow("a region of a table at the document's start")
        << "<text:p>[L...]</text:p>" + table("Rows", {"[A]", "[B]"}) + "<text:p>[...L]</text:p>"
        << "\none\r\a1\r\atwo\nlines\r\a2\r\athree\r\a\r\a|" << 3 << false;
}

void TestRegionCopies::oneCallLeavesWhatPastesLeave()
{
    QFETCH(QString, body);
    QFETCH(QString, text);
    QFETCH(int, tables);
    QFETCH(bool, asPastes);
    const QString path = m_dir.filePath(QString(QTest::currentDataTag()).replace(' ', '_') + ".fodt");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((head + body + tail).toUtf8());
    }
    const QList<TextCopy> copies{{{{"[A]", "one"}, {"[B]", "1"}}, {}},
                                 {{{"[A]", "two\nlines"}, {"[B]", "2"}}, {}},
                                 {{{"[A]", "three"}, {"[B]", ""}}, {}}};
    for (const bool oneCall : {true, false}) {
        if (!oneCall && !asPastes)
            continue;
        WriterAutomation writer;
        QVERIFY(writer.open(path, true, true));
        QVERIFY(!writer.copyBetween("[L...]", "[...L]").isNull());
        if (oneCall) {
            QVERIFY(writer.pasteCopies(copies));
        } else {
            for (const TextCopy &copy : copies)
                writer.pasteCopied(copy.texts);
        }
        writer.dispatch(".uno:InsertText", {{"Text", "|"}});
        QCOMPARE(writer.documentText(), text);
        const QString saved = m_dir.filePath(QString("copies%1.odt").arg(oneCall));
        QVERIFY(writer.saveAs(saved));
        QCOMPARE(tableCount(saved), tables);
        writer.closeDocument();
    }
}

void TestRegionCopies::wordCopiesReadAsTheOfficeReadsThem_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("lineBreaks"); // of the document saved as .docx
    QTest::addColumn<int>("tables");
    QTest::newRow("paragraphs") << "<text:p>Head</text:p><text:p>[L...]</text:p><text:p>[A] <text:span>[B]</text:span> end</text:p>"
                                   "<text:p>[...L]</text:p><text:p>Tail [B]</text:p>"
                                << "[L...]\r" << "[...L]\r" << 0 << 0;
    QTest::newRow("inside a paragraph") << "<text:p>Short: [L...][A]; [...L]end</text:p><text:p>next</text:p>"
                                        << "[L...]" << "[...L]" << 0 << 0;
    // Word reads the line breaks as paragraph ends: the copies are paragraphs.
    QTest::newRow("lines of one paragraph")
        << "<text:p>Head<text:line-break/>[L...]<text:line-break/>[A] <text:span>[B]</text:span><text:line-break/>"
           "[...L]<text:line-break/>Tail [B]</text:p>"
        << "[L...]\r" << "[...L]\r" << 1 << 0;
    // The copies are the rows of one table right behind the heading table.
    QTest::newRow("a table row below a heading table")
        << "<text:p>Head</text:p>" + table("Titles", {"A", "B"}) + "<text:p>[L...]</text:p>" + table("Rows", {"[A]", "x [B]"})
               + "<text:p>[...L]</text:p><text:p>Tail [B]</text:p>"
        << "[L...]\r" << "[...L]\r" << 0 << 2;
}

// The Word application knows the text of its copies without reading the document again: what it
// knows is what the office then reads.
void TestRegionCopies::wordCopiesReadAsTheOfficeReadsThem()
{
    QFETCH(QString, body);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(int, lineBreaks);
    QFETCH(int, tables);
    const QString path = m_dir.filePath(QString("word %1.fodt").arg(QTest::currentDataTag()));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((head + body + tail).toUtf8());
    }
    OfficeObject word("Word.Application");
    OfficeObject *document = word.querySubObject("Documents()")->querySubObject("Add(QVariant)", path);
    QVERIFY(document);
    const QString text = document->querySubObject("Content")->property("Text").toString();
    const int s1 = text.indexOf(start);
    const int s2 = text.indexOf(end);
    QVERIFY(s1 >= 0 && s2 > s1);
    document->querySubObject("Range(QVariant,QVariant)", s1 + start.size(), s2)->dynamicCall("Copy()");
    document->querySubObject("Range(QVariant,QVariant)", s1, s2 + end.size())->dynamicCall("Delete()");
    QVariantList copies;
    for (const QStringList &values : {QStringList{"one", "1"}, QStringList{"two^pparagraphs", "  2\tx"},
                                      QStringList{"[B]", ""}})
        copies << QVariant(QVariantMap{{"Texts", QVariantMap{{"[A]", values.at(0)}, {"[B]", values.at(1)}}}});
    OfficeObject *range = document->querySubObject("Range(QVariant,QVariant)", s1, s1);
    QVERIFY(range->dynamicCall("PasteCopies(QVariant)", QVariant(copies)).toBool());
    QCOMPARE(range->property("Start").toInt(), s1);
    const QString known = document->querySubObject("Content")->property("Text").toString();
    QVERIFY2(known.contains("two\rparagraphs"), qPrintable(known));
    // Read again by the office from the document saved.
    const QString saved = QString("word %1.docx").arg(QTest::currentDataTag());
    QCOMPARE(savedAndReadAgain(word, document, saved), known);
    const QByteArray xml = MyZip::ZipReader(m_dir.filePath(saved)).fileData("word/document.xml");
    QCOMPARE(int(xml.count("<w:br/>")), lineBreaks);
    QCOMPARE(int(xml.count("<w:tbl>")), tables);
    word.dynamicCall("Quit()");
}

// A list region with a placeholder its rows leave to the single values, and deletions in each
// copy: the office takes as many calls for 30 rows as for 3.
void TestRegionCopies::wordDocumentsTakeTheSameCallsForAnyRows()
{
    const QString path = m_dir.filePath("calls.fodt");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((head + "<text:p>Head [Title]</text:p><text:p>[L...]</text:p><text:p>[N] [Title] [Del(1)]xy</text:p>"
                           "<text:p>[...L]</text:p><text:p>Total [total]</text:p>" + tail)
                       .toUtf8());
    }
    FileOpenerRecorder desktop;
    QList<quint64> calls;
    for (const int rows : {3, 30}) {
        const quint64 before = OfficeSession::instance().documentCalls();
        WordDocumentFiller word(16);
        QCOMPARE(word.open(path), OfficeDocumentFiller::Opened);
        const QString region = word.cutRegion(word.findMarker("[L...]"), word.findMarker("[...L]"));
        QCOMPARE(region, QString("[N] [Title] [Del(1)]xy\n"));
        const auto resolve = [](int row, const QStringList &, QHash<QString, QString> *texts, QHash<QString, QString> *) {
            texts->insert("[N]", QString::number(row + 1));
        };
        QCOMPARE(word.pasteRows(rows, region.size(), resolve, nullptr), OfficeDocumentFiller::Filled);
        word.replaceEverywhere({{"[total]", QString::number(rows)}});
        QVERIFY(word.fillFields({{"[Title]", "T"}}, {}, nullptr));
        word.applyDeletions(QHash<QString, QString>());
        QString expected = "Head T\r";
        for (int row = 1; row <= rows; ++row)
            expected += QString("%1 T y\r").arg(row);
        QCOMPARE(word.documentText(), expected + "Total " + QString::number(rows));
        word.show();
        calls << OfficeSession::instance().documentCalls() - before;
    }
    QCOMPARE(desktop.opened.size(), 2);
    QCOMPARE(calls.last(), calls.first());
    // Every replacement reached the office's document.
    for (int i = 0; i < 2; ++i) {
        const QString body = QString::fromUtf8(MyZip::ZipReader(desktop.opened.at(i)).fileData("content.xml"));
        QVERIFY2(body.contains(i == 0 ? "Total 3" : "Total 30") && !body.contains("[Del(") && !body.contains("[Title]"),
                 qPrintable(body));
    }
}

// A replacement near the end of a long text is found from the end; a date field behind it, whose
// text is longer than the one place it takes, does not move it.
void TestRegionCopies::replacementsNearTheEndBesideAField()
{
    const QString path = m_dir.filePath("field.fodt");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((head + "<text:p>" + QString(300, 'a') + "</text:p><text:p>[X] and [Y] on "
                    "<text:date text:date-value=\"2026-12-19\">19.12.2026</text:date> end</text:p>" + tail)
                       .toUtf8());
    }
    OfficeObject word("Word.Application");
    OfficeObject *document = word.querySubObject("Documents()")->querySubObject("Add(QVariant)", path);
    QVERIFY(document);
    OfficeObject *find = document->querySubObject("Content")->querySubObject("Find");
    for (const char *placeholder : {"[X]", "[Y]"}) {
        QVariantList all{placeholder, true, false, false, false, false, true, 0, false, "value", 2};
        QVERIFY(find->dynamicCall("Execute(QVariant,QVariant,QVariant,QVariant,QVariant,QVariant,QVariant,QVariant,"
                                  "QVariant,QVariant,QVariant)",
                                  all)
                    .toBool());
    }
    const QString saved = m_dir.filePath("field.docx");
    QList<QVariant> arguments{saved, 16};
    QVERIFY(document->dynamicCall("SaveAs(QVariant,QVariant)", arguments).toBool());
    OfficeObject *again =
        word.querySubObject("Documents()")->querySubObject("Open(QVariant,QVariant,QVariant)", saved, false, true);
    QVERIFY(again);
    const QString text = again->querySubObject("Content")->property("Text").toString();
    const QString last = text.section('\r', -1);
    QVERIFY2(last.startsWith("value and value on ") && last.endsWith(" end"), qPrintable(last));
    word.dynamicCall("Quit()");
}

QString TestRegionCopies::flatTemplate(const QString &name, const QString &body)
{
    const QString path = m_dir.filePath(name + ".fodt");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write((head + body + tail).toUtf8());
    return path;
}

// The template of the body stored by the office in the format of the suffix.
QString TestRegionCopies::officeTemplate(const QString &name, const QString &body, const QString &suffix)
{
    const QString flat = flatTemplate(name, body);
    const QString path = m_dir.filePath(name + "." + suffix);
    WriterAutomation writer;
    if (flat.isEmpty() || !writer.open(flat, true, false) || !writer.saveAs(path))
        return QString();
    writer.closeDocument();
    return path;
}

// The document saved as .docx under the name and opened again: its text as the office reads
// it then; null when it could not be saved or opened.
QString TestRegionCopies::savedAndReadAgain(OfficeObject &word, OfficeObject *document, const QString &name)
{
    const QString saved = m_dir.filePath(name);
    QList<QVariant> arguments{saved, 16};
    if (!document->dynamicCall("SaveAs(QVariant,QVariant)", arguments).toBool())
        return QString();
    OfficeObject *again =
        word.querySubObject("Documents()")->querySubObject("Open(QVariant,QVariant,QVariant)", saved, false, true);
    return again ? again->querySubObject("Content")->property("Text").toString() : QString();
}

QString TestRegionCopies::picture()
{
    const QString path = m_dir.filePath("logo.png");
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return QFileInfo::exists(path) || image.save(path) ? path : QString();
}

void TestRegionCopies::tableAndPictureListsOfAThousandRows_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("region");
    QTest::addColumn<bool>("pictures");
    QTest::addColumn<int>("tables"); // in the document of 1000 rows
    QTest::addColumn<int>("tableRows");
    // As the templates manager's starters lay a list out: a table of titles, the markers around
    // a table of one row of placeholders, the filters and totals below. The rows are one table
    // right behind the table of titles; in Word's format tables of 250 rows one right behind
    // the other, which Word reads as one.
    const QString rowTable = table("Data", {"[N] [Del(1)]xy", "[Name]", "[Title]"});
    QTest::newRow("Word: a table row per record") << "dotx" << rowTable << false << 5 << 1001;
    QTest::newRow("Writer: a table row per record") << "ott" << rowTable << false << 2 << 1001;
    QTest::newRow("Word: a picture per record") << "dotx" << "<text:p>[N] [Pic] [Name]</text:p>" << true << 1 << 1;
    // A table with a heading row of its own is a table for each record.
    QString headed = table("Data", {"[N] [Del(1)]xy", "[Name]", "[Title]"});
    headed.insert(headed.indexOf("<table:table-row>"),
                  "<table:table-header-rows><table:table-row><table:table-cell><text:p>Record</text:p>"
                  "</table:table-cell><table:table-cell/><table:table-cell/></table:table-row></table:table-header-rows>");
    QTest::newRow("Writer: a table with its own heading per record") << "ott" << headed << false << 1001 << 2001;
}

// A list of a thousand rows whose region is a table, or holds a picture, is made in a few
// seconds with as many office calls as one of ten rows, and holds every row's values.
void TestRegionCopies::tableAndPictureListsOfAThousandRows()
{
    QFETCH(QString, suffix);
    QFETCH(QString, region);
    QFETCH(bool, pictures);
    QFETCH(int, tables);
    QFETCH(int, tableRows);
    const QString path = officeTemplate("list" + suffix + QString::number(pictures), table("Titles", {"N", "Name", "Title"})
                                            + "<text:p>[L...]</text:p>" + region + "<text:p>[...L]</text:p>"
                                            + "<text:p>Filters: [Title]</text:p><text:p>Total [total]</text:p>",
                                        suffix);
    QVERIFY(!path.isEmpty());
    const QString logo = picture();
    FileOpenerRecorder desktop;
    QList<quint64> calls;
    for (const int rows : {10, 1000}) {
        const quint64 before = OfficeSession::instance().documentCalls();
        WordDocumentFiller word(16);
        QCOMPARE(word.open(path), OfficeDocumentFiller::Opened);
        const QString cut = word.cutRegion(word.findMarker("[L...]"), word.findMarker("[...L]"));
        QVERIFY(!cut.isNull());
        const auto resolve = [&](int row, const QStringList &, QHash<QString, QString> *texts, QHash<QString, QString> *images) {
            texts->insert("[N]", QString::number(row + 1));
            texts->insert("[Name]", QString("Name %1").arg(row + 1));
            if (pictures)
                images->insert("[Pic]", logo);
        };
        QCOMPARE(word.pasteRows(rows, cut.size(), resolve, nullptr), OfficeDocumentFiller::Filled);
        word.replaceEverywhere({{"[total]", QString::number(rows)}});
        QVERIFY(word.fillFields({{"[Title]", "T"}}, {}, nullptr));
        word.applyDeletions(QHash<QString, QString>());
        word.show();
        calls << OfficeSession::instance().documentCalls() - before;
    }
    QCOMPARE(calls.last(), calls.first());
    QCOMPARE(desktop.opened.size(), 2);
    const QString shown = desktop.opened.last();
    MyZip::ZipReader reader(shown);
    const QString body = QString::fromUtf8(reader.fileData(suffix == "ott" ? "content.xml" : "word/document.xml"));
    QVERIFY2(!body.contains("[N]") && !body.contains("[Name]") && !body.contains("[Title]") && !body.contains("[Del("),
             qPrintable(body.left(3000)));
    for (const QString &value : {QString("Name 1<"), QString("Name 1000<"), QString("Total 1000<")})
        QVERIFY2(body.contains(value), qPrintable(value));
    QCOMPARE(body.count(QRegularExpression("Name \\d+<")), 1000);
    if (pictures)
        QCOMPARE(body.count(suffix == "ott" ? "<draw:frame" : "<w:drawing>"), 1000);
    else
        QCOMPARE(body.count(QRegularExpression(">\\d+ y<")), 1000);
    const bool odf = suffix == "ott";
    QCOMPARE(body.count(QRegularExpression(odf ? "<table:table[ >]" : "<w:tbl>")), tables);
    QCOMPARE(body.count(QRegularExpression(odf ? "<table:table-row[ >]" : "<w:tr[ >]")), tableRows);
    // The tables of rows stand right behind the table of titles.
    if (tableRows == 1001)
        QCOMPARE(body.count(odf ? "</table:table><table:table " : "</w:tbl><w:tbl>"), tables - 1);
}

void TestRegionCopies::copiesKeptInTheProgramReadAsTheOfficeReadsThem_data()
{
    QTest::addColumn<QString>("body");
    QTest::newRow("a table region below a table")
        << table("Titles", {"A", "B"}) + "<text:p>[L...]</text:p>" + table("Rows", {"[A]", "x [B]"})
               + "<text:p>[...L]</text:p><text:p>End [B]</text:p>";
    QTest::newRow("a region of a paragraph and a table")
        << "<text:p>[L...]</text:p><text:p>Row [A]:</text:p>" + table("Rows", {"[B]"}) + "<text:p>[...L]</text:p><text:p>End</text:p>";
    QTest::newRow("a picture in each copy") << "<text:p>Head</text:p><text:p>[L...]</text:p><text:p>[A] [Pic] [B]</text:p>"
                                               "<text:p>[...L]</text:p><text:p>End</text:p>";
}

// The Word application keeps the copies of a list in the program until the office's document
// is needed, and edits them there: the text it knows of them then is what the office reads.
void TestRegionCopies::copiesKeptInTheProgramReadAsTheOfficeReadsThem()
{
    QFETCH(QString, body);
    const QString path = flatTemplate(QString("kept %1").arg(QTest::currentDataTag()), body);
    const QString logo = picture();
    OfficeObject word("Word.Application");
    OfficeObject *document = word.querySubObject("Documents()")->querySubObject("Add(QVariant)", path);
    QVERIFY(document);
    const QString text = document->querySubObject("Content")->property("Text").toString();
    const int s1 = text.indexOf("[L...]\r");
    const int s2 = text.indexOf("[...L]\r");
    QVERIFY(s1 >= 0 && s2 > s1);
    document->querySubObject("Range(QVariant,QVariant)", s1 + 7, s2)->dynamicCall("Copy()");
    document->querySubObject("Range(QVariant,QVariant)", s1, s2 + 7)->dynamicCall("Delete()");
    QVariantList copies;
    for (const char *value : {"one", "two", "three"})
        copies << QVariant(QVariantMap{{"Texts", QVariantMap{{"[A]", value}}}, {"Pictures", QVariantMap{{"[Pic]", logo}}}});
    QVERIFY(document->querySubObject("Range(QVariant,QVariant)", s1, s1)->dynamicCall("PasteCopies(QVariant)", QVariant(copies)).toBool());
    // Replacements in the copies and behind them, as the single values come.
    OfficeObject *find = document->querySubObject("Content")->querySubObject("Find");
    QVariantList all{"[B]", true, false, false, false, false, true, 1, false, "b^pc", 2};
    QVERIFY(find->dynamicCall("Execute(QVariant,QVariant,QVariant,QVariant,QVariant,QVariant,QVariant,QVariant,"
                              "QVariant,QVariant,QVariant)",
                              all)
                .toBool());
    const QString known = document->querySubObject("Content")->property("Text").toString();
    QCOMPARE(known.count("two"), 1);
    QCOMPARE(savedAndReadAgain(word, document, QString("kept %1.docx").arg(QTest::currentDataTag())), known);
    word.dynamicCall("Quit()");
}

void TestRegionCopies::aFieldBeforeAPlaceholderTakesOnePlace_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected");
    const QString date = "<text:date text:date-value=\"2026-12-19\">19.12.2026</text:date>";
    // The office writes the dates as it shows them: "{date}" stands for any date.
    QTest::newRow("a date in the paragraph") << "<text:p>On " + date + " for [X]; [Y].</text:p><text:p>Next [X]</text:p>"
                                             << "On {date} for x1; y1.\rNext x1";
    QTest::newRow("a date in a table cell")
        << table("T", {"On " + date + " [X]", "[Y]"}) + "<text:p>[X]</text:p>" << "On {date} x1\r\ay1\r\ax1";
    QTest::newRow("a page number, one character, before a placeholder")
        << "<text:p>Page <text:page-number text:select-page=\"current\">1</text:page-number> of [X] [Y]</text:p>"
        << "Page 1 of x1 y1";
    QTest::newRow("two dates before a placeholder")
        << "<text:p>" + date + " and " + date + ": [X] [Y]</text:p>" << "{date} and {date}: x1 y1";
}

// A field reads as its text but takes one place in the office: a placeholder behind it is
// replaced where it stands, the field stays.
void TestRegionCopies::aFieldBeforeAPlaceholderTakesOnePlace()
{
    QFETCH(QString, body);
    QFETCH(QString, expected);
    const QString path = flatTemplate(QString("field %1").arg(QTest::currentDataTag()), body);
    FileOpenerRecorder desktop;
    WordDocumentFiller filler(16);
    QCOMPARE(filler.open(path), OfficeDocumentFiller::Opened);
    QVERIFY(filler.fillFields({{"[X]", "x1"}, {"[Y]", "y1"}}, {}, nullptr));
    filler.show();
    QCOMPARE(desktop.opened.size(), 1);
    OfficeObject word("Word.Application");
    OfficeObject *again = word.querySubObject("Documents()")->querySubObject("Open(QVariant,QVariant,QVariant)",
                                                                           desktop.opened.first(), false, true);
    QVERIFY(again);
    const QString read = again->querySubObject("Content")->property("Text").toString();
    const QRegularExpression pattern(
        "^" + QRegularExpression::escape(expected).replace(QRegularExpression::escape("{date}"), "[0-9./-]+") + "$");
    QVERIFY2(pattern.match(read).hasMatch(), qPrintable(read));
    const QByteArray content = MyZip::ZipReader(desktop.opened.first()).fileData("content.xml");
    QCOMPARE(content.count("<text:date "), body.count("<text:date "));
    word.dynamicCall("Quit()");
}

VEXA_OFFICE_TEST_MAIN(TestRegionCopies)
#include "tst_regionCopies.moc"
