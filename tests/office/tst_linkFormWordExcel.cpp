/*
 * Exports Word and Excel templates through the link form's view and compares what the saved
 * documents contain with expected text. initTestCase builds small templates by having the office
 * convert flat XML files, registers them beside the ready fixtures in one shared project, and puts
 * constants, attached files and a city record in place. The test methods then open a form, and
 * those that compare a document pass the view to exported(), which exports, keeps the file and
 * reads it back as plain text through a Python script. The project, its window and its database
 * are shared by the whole run, so a value one test changes is still there for the next.
 */
#include "LinkFormProject.h"
#include "externalTool.h"
#include "officeTestMain.h"

#include "mainWindow/MainWindow.h"
#include "view/viewFormLink.h"

#include <QDir>
#include <QImage>
#include <QSqlQuery>

namespace {

// The two lengths lie on either side of a limit of 255 characters. The closing "c" of the longer
// one makes a value cut after 255 characters differ from the expected text.
const QString long255(255, QLatin1Char('a'));
const QString long256 = QString(255, QLatin1Char('b')) + QLatin1Char('c');

// Templates made for single behaviours. A Word body has a paragraph per line; an Excel body a
// row per line and "|" between cells (a cell beginning with "of:=" is that formula), "==" starts
// the next worksheet and a first line "hide N" hides column N of its worksheet. In the expected
// text "{255}" and "{256}" stand for the long constants.
struct Made
{
    // Becomes the name of the data row. singleBehaviours_data also searches it for "rows 4 and 8"
    // to switch the filter off, so rewording that entry changes which clients are exported.
    const char *name;
    // Either "dotx" or "xltx". It decides between flatText and flatSheets, between the two
    // conversion runs, and whether a sheet heading is put before the expected text.
    const char *suffix;
    // The form the template is registered for and opened with; the entries with a [Clients...]
    // list use 41.
    int formId;
    const char *body;
    // Holds only what is particular to the entry: singleBehaviours_data adds the first sheet's
    // heading for Excel and the closing "pictures 0" for both kinds.
    const char *golden;
};

// An entry's position is its identity: the flat file, the converted template and the registered
// name are all built from the index. As an example of reading the Excel entries, [Del(2)] in row 5
// takes rows 5 and 6 away, so r7 from row 7 is expected in A5.
const Made made[] = {
    {"Word: 255 and 256 characters", "dotx", 40, "[long255]\n[long256]", "{255}\n{256}"},
    {"Word: 256 characters in list rows", "dotx", 41, "[Clients...]\n[Name] [long256]\n[...Clients]end",
     "Anna {256}\nBob {256}\nend"},
    {"Word: a list inside a paragraph keeps the paragraph's end", "dotx", 41, "[Clients...][Name], [...Clients]\nnext",
     "Anna, Bob, \nnext"},
    {"Word: Del(3) before abcdef", "dotx", 40, "x[Del(3)]abcdef", "xdef"},
    {"Word: Del(-2) after abc", "dotx", 40, "abc[Del(-2)]!", "a!"},
    {"Word: [del(3)] is no deletion, [Del(x)] and [Del()] only remove themselves", "dotx", 40,
     "[del(3)]ab [Del(x)]cd [Del()]ef", "[del(3)]ab cd ef"},
    {"Word: [name] and [Name] apart", "dotx", 40, "[name] [Name]", "[name] Anna"},
    {"Word: ^c and ^^ in a value", "dotx", 40, "[caret] ^^", "^c^^ ^^"},
    {"Word: two quotes", "dotx", 40, "say ''hi''", "say \"hi\""},
    {"Excel: 255 and 256 characters", "xltx", 40, "[long255]|[long256]", "A1={255}\nB1={256}"},
    {"Excel: 256 characters in band rows", "xltx", 41, "[Clients...]\n[Name]|[long256]\n[...Clients]",
     "A1=Anna\nB1={256}\nA2=Bob\nB2={256}"},
    {"Excel: Del(2) in B5", "xltx", 40, "r1\nr2\nr3\nr4\nr5|[Del(2)]\nr6\nr7", "A1=r1\nA2=r2\nA3=r3\nA4=r4\nA5=r7"},
    {"Excel: twenty equal Del cells", "xltx", 40,
     "1|[Del(1)]\n2|[Del(1)]\n3|[Del(1)]\n4|[Del(1)]\n5|[Del(1)]\n6|[Del(1)]\n7|[Del(1)]\n8|[Del(1)]\n9|[Del(1)]\n"
     "10|[Del(1)]\n11|[Del(1)]\n12|[Del(1)]\n13|[Del(1)]\n14|[Del(1)]\n15|[Del(1)]\n16|[Del(1)]\n17|[Del(1)]\n"
     "18|[Del(1)]\n19|[Del(1)]\n20|[Del(1)]\nend",
     "A1=end"},
    {"Excel: a Del condition with two equals signs only removes itself", "xltx", 40, "r1|[Del(a=b=c?2)]\nr2\nr3",
     "A1=r1\nA2=r2\nA3=r3"},
    // The end marker's row goes all the same; [Name] is the empty name filter.
    {"Excel: a start marker inside a longer cell names no band", "xltx", 41, "x [Clients...]\n[Name]\n[...Clients]\nend",
     "A1=x [Clients...]\nA3=end"},
    {"Excel: a used range of A1 alone", "xltx", 40, "[Name]", "A1=Anna"},
    // All three clients, Ivan's city being the text file's name.
    {"Excel: markers in rows 4 and 8", "xltx", 41, "top\n\n\n[Clients...]\n[Name]\n[City.Title]\n-\n[...Clients]\nbottom",
     "A1=top\nA4=Anna\nA5=Minsk\nA6=-\nA7=Bob\nA8=Vilnius\nA9=-\nA10=Ivan\nA11=notes.txt\nA12=-\nA13=bottom"},
    {"Excel: a marker in row 1", "xltx", 41, "[Clients...]\n[Name]\n[...Clients]\nend", "A1=Anna\nA2=Bob\nA3=end"},
    {"Excel: hidden columns on the band's sheet", "xltx", 41,
     "[VAT]\n==\nhide 3\n[Clients...]\n[Name]|x|[City.Title]\n[...Clients]",
     "A1=20\nsheet S2\nA1=Anna\nB1=x\nC1=Minsk\nA2=Bob\nB2=x\nC2=Vilnius\nhidden C"},
    {"Excel: hidden column 100 stays hidden", "xltx", 41, "hide 100\n[Clients...]\n[Name]\n[...Clients]",
     "A1=Anna\nA2=Bob\nhidden CV"},
    {"Excel: ~, ? and * taken literally", "xltx", 40, "[a~b]|[String(Status=Open?yes:no)]|a*b [VAT]|[star]",
     "A1=tilde\nB1=yes\nC1=a*b 20\nD1=a*b~c?"},
    {"Excel: [name] and [Name] apart", "xltx", 40, "[name]|[Name]", "A1=[name]\nB1=Anna"},
    {"Excel: ^c in a value and two quotes", "xltx", 40, "[caret]|say ''hi''", "A1=^c^^\nB1=say \"hi\""},
    // The amounts show their decimals and are numbers: the template's sum from the titles to
    // the end marker adds the copies, which go in before the region's row.
    {"Excel: amounts are numbers that the template sums", "xltx", 41,
     "Name|Sum\n[Clients...]\n[Name]|[Sum]\n[...Clients]\nTotal|of:=SUM([.B1:.B4])",
     "A1=Name\nB1=Sum\nA2=Anna\nB2=1234.50\nA3=Bob\nB3=10.00\nA4=Total\nB4=1244.5"},
};

// Each made template's file name.
QString madeName(int index)
{
    // Index 0 gives "made0.dotx". The number and suffix have to agree with the flat file's base
    // name and the conversion's target suffix, though the registered name is looked up separately
    // from the file on disk.
    return QStringLiteral("made%1.%2").arg(index).arg(QLatin1String(made[index].suffix));
}

// Bodies go into XML as element text and, for formulas, inside a double-quoted attribute, so &, <,
// > and double quotes have to be replaced. Apostrophes pass unchanged, which keeps the '' of the
// quote entries as two characters.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Makes a complete flat ODF text document in one string, ready to be written as a .fodt file for
// the office to convert.
QString flatText(const QString &body)
{
    QString paragraphs;
    // The split keeps empty parts, so an empty line in the body becomes an empty paragraph instead
    // of vanishing.
    for (const QString &line : body.split(QLatin1Char('\n')))
        paragraphs += "<text:p>" + escaped(line) + "</text:p>";
    // The namespaces must be declared on the root for the prefixes used below it, and the mimetype
    // attribute marks the document as a text, not a spreadsheet.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.3\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text>"
           + paragraphs + "</office:text></office:body></office:document>";
}

// Makes a flat ODF spreadsheet from a body. Sheets, rows and cells are split off in turn, and
// positions in the result follow from order alone, as no cell carries an address.
QString flatSheets(const QString &body)
{
    QString tables;
    int number = 0;
    // The line breaks belong to the separator, so "==" splits only when it fills a line of its own
    // between two others.
    for (const QString &sheet : body.split(QStringLiteral("\n==\n"))) {
        QStringList rows = sheet.split(QLatin1Char('\n'));
        // Sheets are numbered from 1; the names S1 and S2 return in the expected texts as "sheet
        // S1" and "sheet S2".
        tables += QStringLiteral("<table:table table:name=\"S%1\">").arg(++number);
        // The line is taken out of the rows, so the first real row still becomes row 1. "hide 3"
        // writes one column element repeated twice and then a collapsed one, which is column C;
        // "hide 100" repeats 99 times and collapses CV.
        if (rows.first().startsWith("hide ")) {
            const int column = rows.takeFirst().mid(5).toInt();
            // For column 1 there is nothing to skip, and a repeat count of 0 is not valid in ODF.
            if (column > 1)
                tables += QStringLiteral("<table:table-column table:number-columns-repeated=\"%1\"/>").arg(column - 1);
            tables += "<table:table-column table:visibility=\"collapse\"/>";
        }
        // qAsConst keeps the loop from detaching the list, which is not const because its first
        // line may have been taken out.
        for (const QString &row : qAsConst(rows)) {
            tables += "<table:table-row>";
            for (const QString &cell : row.split(QLatin1Char('|'))) {
                // An empty cell is still written, so the cells after it keep their columns. An
                // empty line splits into one empty string and so yields a row with one empty cell,
                // which is how the body "top", two empty lines and a marker puts that marker in
                // row 4.
                if (cell.isEmpty())
                    tables += QStringLiteral("<table:table-cell/>");
                else if (cell.startsWith(QLatin1String("of:=")))
                    tables += "<table:table-cell table:formula=\"" + escaped(cell) + "\"/>";
                else
                    tables += "<table:table-cell office:value-type=\"string\"><text:p>" + escaped(cell)
                              + "</text:p></table:table-cell>";
            }
            tables += "</table:table-row>";
        }
        tables += "</table:table>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" office:version=\"1.3\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"><office:body><office:spreadsheet>"
           + tables + "</office:spreadsheet></office:body></office:document>";
}

// Replaces the content of an existing file. A short write counts as a failure just like a file
// that cannot be opened; the folder must exist already.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

// The documents of a link form made from Word and Excel templates in the private office and
// read back from the saved .docx and .xlsx files.
class TestLinkFormWordExcel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void documents_data();
    void documents();
    void singleBehaviours_data();
    void singleBehaviours();
    void attachedFiles_data();
    void attachedFiles();
    void clipboardTakenBreaksOff_data();
    void clipboardTakenBreaksOff();

private:
    // Exports the template of the view; what the saved document shows, or why there is none.
    QString exported(viewFormLink *view, const QString &templateName);
    bool setTags(int recordId, const QString &tags);

    // Opened once in initTestCase and closed in cleanupTestCase. It supplies the output folder,
    // the project folder, the window with its constants and database, and the forms.
    LinkFormProject m_project;
    // Counts the documents kept by exported() and goes in front of their file names, so two
    // exports with the same name do not collide.
    int m_count = 0;
};

// The order matters: flat files are written first, then converted, and only then can the results
// be registered as templates in the opened project. The constants, files and records come last
// because they need the project's window and folder.
void TestLinkFormWordExcel::initTestCase()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    // Runs documentText.py, with which exported() reads the documents.
    VEXA_REQUIRE_TOOL("python3");
    // The templates of single behaviours, made by the office from flat files.
    const QString flat = m_project.out.filePath("flat");
    const QString templates = m_project.out.filePath("templates");
    QVERIFY(QDir().mkpath(flat));
    // Both lists begin with the template for attachedFiles, so it is converted in the same office
    // run as the made templates of its kind.
    QStringList texts{flat + "/files.fodt"}, sheets{flat + "/files.fods"};
    // The first marker takes its file name from the tags that setTags writes, the second from the
    // title of the record's city, which is set at the end of this method.
    QVERIFY(writeFile(texts.first(), flatText("[File(Tags)] and [File(City.Title)]").toUtf8()));
    QVERIFY(writeFile(sheets.first(), flatSheets("[File(Tags)]|[File(City.Title)]").toUtf8()));
    // Writes entry i as made<i>.fodt or made<i>.fods and adds it to the list of its kind.
    for (int i = 0; i < int(std::size(made)); ++i) {
        const bool word = QLatin1String(made[i].suffix) == QLatin1String("dotx");
        const QString path = QStringLiteral("%1/made%2.%3").arg(flat).arg(i).arg(word ? "fodt" : "fods");
        const QString body = QString::fromUtf8(made[i].body);
        QVERIFY(writeFile(path, (word ? flatText(body) : flatSheets(body)).toUtf8()));
        (word ? texts : sheets) << path;
    }
    // A profile of its own keeps this conversion apart from any other office running for the user;
    // with a shared profile, a second soffice would hand its work to the first instead of doing it
    // itself.
    const QString profile = "-env:UserInstallation=file://" + m_project.out.filePath("made-profile");
    // Converts a whole list in one office run. The part of the filter before the colon is the new
    // suffix and the base name stays, so made0.fodt arrives in the templates folder as made0.dotx.
    const auto convert = [&](const QString &filter, const QStringList &files) {
        return runTool("soffice", QStringList{profile, "--headless", "--norestore", "--convert-to", filter, "--outdir",
                                              templates} + files).exitCode;
    };
    // One run has one target filter, so texts and spreadsheets are converted separately.
    QCOMPARE(convert("dotx:MS Word 2007 XML Template", texts), 0);
    QCOMPARE(convert("xltx:Calc MS Excel 2007 XML Template", sheets), 0);

    QString problem;
    QVERIFY2(m_project.open(&problem), qPrintable(problem));
    const QString fixtures = VEXA_OFFICE_FIXTURES;
    // A suffix beginning with "d" is a Word template and takes the "link" fixtures, the others
    // "linkcalc". So "dot" registers linklist.dot as list.dot for form 41 and linkcard.dot as
    // card.dot for form 40, while "xlt" takes linkcalclist.xlt and linkcalccard.xlt.
    for (const char *suffix : {"dotx", "dot", "xltx", "xlt"}) {
        const QString kind = QString::fromLatin1(suffix).startsWith('d') ? "link" : "linkcalc";
        QVERIFY(m_project.addTemplate(QStringLiteral("%1/%2list.%3").arg(fixtures, kind, suffix), 41, QString("list.") + suffix));
        QVERIFY(m_project.addTemplate(QStringLiteral("%1/%2card.%3").arg(fixtures, kind, suffix), 40, QString("card.") + suffix));
    }
    // Registered for form 40, the form attachedFiles opens on record 57.
    for (const char *suffix : {"dotx", "xltx"})
        QVERIFY(m_project.addTemplate(templates + "/files." + suffix, 40, QString("files.") + suffix));
    // madeName(i) is also what singleBehaviours_data puts in its rows, so both must go on using
    // the same index.
    for (int i = 0; i < int(std::size(made)); ++i)
        QVERIFY(m_project.addTemplate(QStringLiteral("%1/made%2.%3").arg(templates).arg(i).arg(made[i].suffix),
                                      made[i].formId, madeName(i)));
    // The pointer leads to the window's own constants, so these inserts take effect for later
    // exports. The values of "caret" and "star" consist of characters with a special meaning in
    // searching and replacing: ^c is the clipboard in Word's replacement text, and *, ? and ~ are
    // Excel's wildcards and their escape. The expected texts show them unchanged.
    QHash<QString, QString> *constants = m_project.window->getConstants();
    constants->insert("long255", long255);
    constants->insert("long256", long256);
    constants->insert("caret", "^c^^");
    constants->insert("star", "a*b~c?");
    // Ivan's city is the attached text file's name; a file of that name lies above "_files".
    const QDir folder(m_project.projectFolder);
    // Attached files are looked up by name here, below the project folder.
    QVERIFY(folder.mkpath("_files"));
    // The text files have different contents, so the exported text tells which one was read.
    // notes.txt and notes.TXT are two files only where the file system distinguishes case.
    QVERIFY(writeFile(folder.filePath("_files/notes.txt"), "from the file"));
    QVERIFY(writeFile(folder.filePath("notes.txt"), "outside the files"));
    QVERIFY(writeFile(folder.filePath("_files/notes.TXT"), "in capitals"));
    // Has a suffix that is neither a picture's nor a text's; for it the marker is expected to stay
    // in the document.
    QVERIFY(writeFile(folder.filePath("_files/scan.pdf"), "%PDF-1.4"));
    // The pictures are real encoded images, so the office can load and insert them.
    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    QVERIFY(photo.save(folder.filePath("_files/photo.png")));
    QVERIFY(photo.save(folder.filePath("_files/Photo.JPG"), "JPG"));
    QSqlQuery query(*m_project.window->getDB(false));
    // Record 12 gets the file name as its title, and the update below links record 57 to it. Both
    // the attached file rows and the expected A11=notes.txt of the entry with markers in rows 4
    // and 8 depend on this pair.
    QVERIFY(query.exec("INSERT INTO t4 (f0, f2, f8) VALUES (12, 'notes.txt', -1)"));
    QVERIFY(query.exec("UPDATE t3 SET f7 = 12 WHERE f0 = 57"));
}

void TestLinkFormWordExcel::cleanupTestCase()
{
    m_project.close();
}

// Every failing step returns a sentence instead of a document text. It cannot equal an expected
// text, so the caller's QCOMPARE fails and prints the reason next to what was expected.
QString TestLinkFormWordExcel::exported(viewFormLink *view, const QString &templateName)
{
    // An empty path means that no document was shown.
    const QString shown = LinkFormProject::exportDocument(view, templateName);
    if (shown.isEmpty())
        return QStringLiteral("nothing shown");
    // By the time the document is shown, the view must have finished and let go of both
    // applications; otherwise the file could still be in use when it is moved below.
    if (view->exportRunning() || view->wordApp || view->excelApp)
        return QStringLiteral("the export goes on");
    // Every document is kept for a look after the run.
    const QString kept = m_project.out.filePath(QStringLiteral("%1-%2").arg(++m_count).arg(QFileInfo(shown).fileName()));
    // Moves the file out of the place where it was shown. QFile::rename does not overwrite an
    // existing target, which is why the name carries the counter.
    if (!QFile::rename(shown, kept))
        return QStringLiteral("the document cannot be kept");
    // The script's folder comes from the environment, so VEXA_TEST_SOURCE_DIR must be set for the
    // run.
    const ToolResult read = runTool("python3", {qEnvironmentVariable("VEXA_TEST_SOURCE_DIR") + "/office/data/documentText.py", kept});
    if (read.exitCode != 0)
        return QStringLiteral("the document cannot be read: ") + QString::fromUtf8(read.err);
    // Trimming removes the final line break of the script's output, so expected texts end without
    // one.
    return QString::fromUtf8(read.out).trimmed();
}

// Changes the shared database, and the value stays until the next call. The result tells only
// whether the statement ran: an id that no record has also gives true.
bool TestLinkFormWordExcel::setTags(int recordId, const QString &tags)
{
    QSqlQuery query(*m_project.window->getDB(false));
    query.prepare("UPDATE t3 SET f8 = ? WHERE f0 = ?");
    query.addBindValue(tags);
    query.addBindValue(recordId);
    return query.exec();
}

void TestLinkFormWordExcel::documents_data()
{
    QTest::addColumn<int>("formId");
    QTest::addColumn<QString>("templateName");
    // Also filled for the Excel rows, since documents() sets it on the window for every row.
    QTest::addColumn<int>("wordVersion");
    QTest::addColumn<QString>("golden");
    // The scenarios of the Writer and Calc templates, from the same flat files. Word takes the
    // paragraph of a part's markers with it.
    const QString wordList = "Clients, total 1244.50, VAT 20\n"
                             "Filter: 5 to 2000, born 01.01.2000 to 31.12.2000, name .\n"
                             "Anna: 1234.50 (Minsk)\nBob: 10.00 (Vilnius)\nShort: ANNA BOB end\npictures 0";
    // [Unknown] is expected to stay as typed, as in C10 of the Excel card, whereas a known field
    // without a value leaves nothing, as in "Tunnel ()".
    const QString wordCard = "Anna born 01.01.2000 in Minsk !\nOrders:\nA-17 150.00\nA-17 150.00\nA-18 99.90\n"
                             "Projects: Bridge (lead); Tunnel (); \nAgain: A-17, A-17, A-18, \n"
                             "Pictures: {picture} {picture} {picture} Keep [Unknown]\npictures 3";
    // The reading of a workbook lists a heading for the sheet, then the filled cells by address,
    // then the number of pictures. The total in B1 is the sum of the two clients below it, 1234.50
    // + 10.00 = 1244.50.
    const QString excelList = "sheet First\nA1=Clients\nB1=1244.50\nC1=20\nA2=5\nB2=2000\nC2=01.01.2000\nD2=31.12.2000\n"
                              "A3=Anna\nB3=1234.50\nC3=Minsk\nA4=Bob\nB4=10.00\nC4=Vilnius\nA5=Short\nA6=ANNA\nB6=tilde\n"
                              "A7=BOB\nB7=tilde\nA8=end\npictures 0";
    // The orders once more, in a second region; the row of Del(1) goes; the status picture and
    // the code stand in A10 and B10.
    const QString excelCard = "sheet First\nA1=Anna\nB1=01.01.2000\nC1=Minsk\nA2=A-17\nB2=150.00\nA3=A-17\nB3=150.00\n"
                              "A4=A-18\nB4=99.90\nA5=Bridge\nB5=lead\nA6=Tunnel\nA7=A-17\nA8=A-17\nA9=A-18\nC10=[Unknown]\n"
                              "A11=last\npictures 2";
    QTest::newRow("Word list, .dotx") << 41 << "list.dotx" << 16 << wordList;
    // The old .dot format runs under both version numbers against the same expected text, so the
    // two must not differ in the result.
    QTest::newRow("Word list, .dot in Word 16") << 41 << "list.dot" << 16 << wordList;
    QTest::newRow("Word list, .dot in Word 11") << 41 << "list.dot" << 11 << wordList;
    QTest::newRow("Word card, .dotx") << 40 << "card.dotx" << 16 << wordCard;
    QTest::newRow("Word card, .dot in Word 16") << 40 << "card.dot" << 16 << wordCard;
    QTest::newRow("Word card, .dot in Word 11") << 40 << "card.dot" << 11 << wordCard;
    QTest::newRow("Excel list, .xltx") << 41 << "list.xltx" << 16 << excelList;
    QTest::newRow("Excel list, .xlt") << 41 << "list.xlt" << 11 << excelList;
    QTest::newRow("Excel card, .xltx") << 40 << "card.xltx" << 16 << excelCard;
    QTest::newRow("Excel card, .xlt") << 40 << "card.xlt" << 11 << excelCard;
}

void TestLinkFormWordExcel::documents()
{
    QFETCH(int, formId);
    QFETCH(QString, templateName);
    QFETCH(int, wordVersion);
    QFETCH(QString, golden);
    // The window keeps this value after the test. singleBehaviours sets its own, while
    // attachedFiles and clipboardTakenBreaksOff take it as it stands.
    m_project.window->wordVersion = wordVersion;
    viewFormLink *view = m_project.openForm(formId);
    QVERIFY(view);
    // The expected texts belong to this record; checking it first separates a wrongly opened form
    // from a wrong export.
    QCOMPARE(view->currentRecordId, 42);
    QCOMPARE(exported(view, templateName), golden);
    // The progress display may go a moment after the document is shown, so this waits with the
    // event loop running instead of checking once.
    QTRY_VERIFY(!m_project.window->isProgressShown());
}

// Turns the table of made templates into data rows and completes their expected texts.
void TestLinkFormWordExcel::singleBehaviours_data()
{
    QTest::addColumn<int>("formId");
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<QString>("golden");
    for (int i = 0; i < int(std::size(made)); ++i) {
        const bool word = QLatin1String(made[i].suffix) == QLatin1String("dotx");
        // Only the markers' rows of all three clients: Anna, Bob and Ivan by name.
        const bool filtered = !QByteArray(made[i].name).contains("rows 4 and 8");
        QString golden = QString::fromUtf8(made[i].golden);
        // Done here because the table holds plain character literals, into which the QString
        // constants cannot be written directly.
        golden.replace("{255}", long255).replace("{256}", long256);
        // For Excel, "A1=Anna" becomes "sheet S1", "A1=Anna" and "pictures 0" on three lines. Only
        // the first sheet's heading is added; an entry with a second sheet has "sheet S2" in its
        // own text.
        QTest::newRow(made[i].name) << made[i].formId << madeName(i) << filtered
                                    << (word ? golden : "sheet S1\n" + golden) + "\npictures 0";
    }
}

void TestLinkFormWordExcel::singleBehaviours()
{
    QFETCH(int, formId);
    QFETCH(QString, templateName);
    QFETCH(bool, filtered);
    QFETCH(QString, golden);
    m_project.window->wordVersion = 16;
    // Without the filter the form covers Ivan as well as Anna and Bob.
    viewFormLink *view = m_project.openForm(formId, filtered);
    QVERIFY(view);
    QCOMPARE(exported(view, templateName), golden);
}

// The second marker gives "from the file" in every row, which shows that a refused first file does
// not stop the rest of the export.
void TestLinkFormWordExcel::attachedFiles_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("tags");
    QTest::addColumn<QString>("golden");
    // Ivan's tags name the picture; his city's title the text file.
    QTest::newRow("Word: a picture and a text file") << "files.dotx" << "photo.png" << "{picture} and from the file\npictures 1";
    QTest::newRow("Word: a picture's suffix in capitals") << "files.dotx" << "Photo.JPG"
                                                         << "{picture} and from the file\npictures 1";
    QTest::newRow("Word: a text file's suffix in capitals") << "files.dotx" << "notes.TXT"
                                                           << "in capitals and from the file\npictures 0";
    QTest::newRow("Word: a file that is neither picture nor text") << "files.dotx" << "scan.pdf"
                                                                   << "[File(Tags)] and from the file\npictures 0";
    // Seen from "_files" this path leads to the existing notes.txt in the project folder. The
    // marker is expected to stay, and "outside the files" must not appear.
    QTest::newRow("Word: a path upwards") << "files.dotx" << "../notes.txt" << "[File(Tags)] and from the file\npictures 0";
    QTest::newRow("Word: a full path") << "files.dotx" << "/etc/hostname" << "[File(Tags)] and from the file\npictures 0";
    // A picture leaves no text in its cell, so there is no A1 line and only the count shows it; in
    // Word its place is marked {picture}.
    QTest::newRow("Excel: a picture and a text file") << "files.xltx" << "photo.png" << "sheet S1\nB1=from the file\npictures 1";
    QTest::newRow("Excel: a picture's suffix in capitals") << "files.xltx" << "Photo.JPG"
                                                          << "sheet S1\nB1=from the file\npictures 1";
    QTest::newRow("Excel: a text file's suffix in capitals") << "files.xltx" << "notes.TXT"
                                                            << "sheet S1\nA1=in capitals\nB1=from the file\npictures 0";
    QTest::newRow("Excel: a file that is neither picture nor text") << "files.xltx" << "scan.pdf"
                                                                    << "sheet S1\nA1=[File(Tags)]\nB1=from the file\npictures 0";
    QTest::newRow("Excel: a path upwards") << "files.xltx" << "../notes.txt"
                                           << "sheet S1\nA1=[File(Tags)]\nB1=from the file\npictures 0";
    QTest::newRow("Excel: a full path") << "files.xltx" << "/etc/hostname"
                                        << "sheet S1\nA1=[File(Tags)]\nB1=from the file\npictures 0";
}

void TestLinkFormWordExcel::attachedFiles()
{
    QFETCH(QString, templateName);
    QFETCH(QString, tags);
    QFETCH(QString, golden);
    // Written before the form is opened, so the view starts from a database that already holds
    // this row's tags.
    QVERIFY(setTags(57, tags));
    // Opens record 57, the one setTags changed and the one linked to the city titled notes.txt.
    viewFormLink *view = m_project.openForm(40, true, 57);
    QVERIFY(view);
    QCOMPARE(view->currentRecordId, 57);
    QCOMPARE(exported(view, templateName), golden);
}

// Covers a Word list and, for Excel, both the main band of form 41 and a child band of form 40.
void TestLinkFormWordExcel::clipboardTakenBreaksOff_data()
{
    QTest::addColumn<int>("formId");
    QTest::addColumn<QString>("templateName");
    QTest::newRow("Word list") << 41 << "list.dotx";
    QTest::newRow("Excel main band") << 41 << "list.xltx";
    QTest::newRow("Excel child band") << 40 << "card.xltx";
}

// Takes the clipboard away during an export and checks the three things that must follow: one
// message, no document, and a view that can export again.
void TestLinkFormWordExcel::clipboardTakenBreaksOff()
{
    QFETCH(int, formId);
    QFETCH(QString, templateName);
    viewFormLink *view = m_project.openForm(formId);
    QVERIFY(view);
    QString shown;
    // Comparing the whole list also fails when the message comes twice or another one joins it.
    QCOMPARE(LinkFormProject::exportWithClipboardTaken(view, templateName, &shown),
             QStringList{"Creation of the document interrupted: clipboard operation was performed."});
    QCOMPARE(shown, QString());
    // After breaking off, the view must hold neither an application nor a document, or the
    // repeated export below would start on leftovers of this one.
    QVERIFY(!view->wordApp && !view->wordDoc && !view->excelApp && !view->excelWorkbook);
    QVERIFY(!view->exportRunning());
    QTRY_VERIFY(!m_project.window->isProgressShown());
    // The office goes on: the next export is made.
    QVERIFY(!LinkFormProject::exportDocument(view, templateName).isEmpty());
}

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included after the
// class, at the end.
VEXA_OFFICE_TEST_MAIN(TestLinkFormWordExcel)
#include "tst_linkFormWordExcel.moc"
