/*
 * Exports one client record through office templates and checks the resulting documents from the
 * outside, with command line tools and a second reading by Writer. The setup writes known values
 * into record 42 of the example project, and the tests then select that record, put templates into
 * one shared folder and run the window's export on them by file name. A recorder object stands
 * where the desktop would open the result, so a test learns the path of the shown document from
 * it. The tests share the project, its main window and the template folder, so the setup has to
 * succeed before any of them can run.
 */
#include "DialogAnswerer.h"
#include "ExampleProject.h"
#include "FileOpenerRecorder.h"
#include "ProjectFixture.h"
#include "externalTool.h"
#include "officeTestMain.h"

#include "OM/omObject.h"
#include "aList/areaList.h"
#include "classes/usefulFunctions.h"
#include "documents/export/RecordDocumentExport.h"
#include "form/formSdi.h"
#include "mainWindow/MainWindow.h"
#include "office/CalcAutomation.h"
#include "office/WriterAutomation.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Anna's card: a 600-character text with a Word escape and a line break, a code for EAN-13 (one
// whose bars, drawn at 96 dots an inch, came out one or two pixels wide at random).
const QString longTags = "A^&B\n" + QString(591, 'y') + "END!";
// Twelve digits only; the export has to add the thirteenth, the check digit, itself.
const QString eanCode = "590123412345";

// The order matters: the first six are replaced by text and are checked as a group with mid(0, 6),
// the next two become pictures, and the last must survive as typed. A new text placeholder belongs
// among the first six, and that count must grow with it.
const QStringList placeholders{"[Name]", "[Born]", "[City.Title]", "[Groups]", "[Tags]", "[Date(Born)]",
                               "[Barcode(Status)]", "[Code128(Name,40)]", "[Unknown]"};

} // namespace

// The record window's document of one record in the private office, for each template kind.
class TestRecordDocuments : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs initTestCase first, cleanupTestCase last and the other private slots between
    // them in the order declared. The helpers stand under plain private so that they are not run
    // as tests.
    void initTestCase();
    void cleanupTestCase();
    void cardOfEachKind();
    void missingOfficeTemplateIsReported();
    void barcodeBeyondAPageIsToldOnce();

private:
    // A template of that suffix with the placeholders, made in the private office.
    QString makeTemplate(const QString &suffix);
    formSdi *clientsWindow();
    // The document the export showed, after it ran.
    QString export_(formSdi *window, const QString &templateName, FileOpenerRecorder *desktop);

    // Owns the project under test; m_window is only borrowed from it.
    ExampleProject m_project;
    MainWindow *m_window = nullptr;
    // Receives the kept documents, the converter's profile, the conversions and the pulled
    // pictures, and is deleted together with the test object.
    QTemporaryDir m_out;
    // Set in initTestCase. The exports give only a file name, so a template has to lie in this
    // folder to be found.
    QString m_templates;
};

void TestRecordDocuments::initTestCase()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    QString problem;
    QVERIFY2(m_project.open(&problem), qPrintable(problem));
    // The project is closed while the sqlite3 tool changes its data, and reopened afterwards so
    // that the window works with the changed record.
    m_project.close();
    QString tags = longTags;
    // Makes the text fit a single-quoted SQL literal. Quotes must be doubled first, or the quotes
    // brought in for the line break would be doubled too. The start of the tags becomes 'A^&B' ||
    // char(10) || 'yyy and so on.
    tags.replace("'", "''").replace("\n", "' || char(10) || '");
    QCOMPARE(m_project.fixture->shell(QString("UPDATE t3 SET f8 = '%1', f10 = '%2' WHERE f0 = 42;").arg(tags, eanCode)).exitCode,
             0);
    QVERIFY(m_project.reopen());
    // Taken after the reopening, so that it is the window of the project as it is now open.
    m_window = m_project.window;
    m_templates = QDir(m_window->projectFolder(m_window->projectName)).filePath("Clients");
    QVERIFY(QDir().mkpath(m_templates));
}

void TestRecordDocuments::cleanupTestCase()
{
    m_project.close();
}

// Gives the path of the saved template, or an empty string if the office could not open a new
// document or save it. The suffix picks the program: dotx, dot and ott go to Writer, any other to
// Calc.
QString TestRecordDocuments::makeTemplate(const QString &suffix)
{
    const QString path = QDir(m_templates).filePath("card." + suffix);
    const bool text = suffix.startsWith("dot") || suffix == "ott";
    if (text) {
        WriterAutomation writer;
        if (!writer.open("private:factory/swriter", true, false))
            return QString();
        writer.insertText(placeholders.join(" "), true);
        // The result is held back until the document is closed, so a failed save leaves no
        // document open either.
        const bool saved = writer.saveAs(path);
        writer.closeDocument();
        return saved ? path : QString();
    }
    CalcAutomation calc;
    if (!calc.open("private:factory/scalc", true, false))
        return QString();
    // One placeholder to a cell, with the first index running from 1 to 9, so each value is
    // replaced in a cell of its own.
    for (int i = 0; i < placeholders.size(); ++i)
        calc.setCellText(placeholders.at(i), i + 1, 1);
    const bool saved = calc.saveAs(path);
    calc.closeDocument();
    return saved ? path : QString();
}

// Opens the window the way a user does, by its tool button, and selects the first row. Returns
// null if the button or the window is not found, so callers check it before use.
formSdi *TestRecordDocuments::clientsWindow()
{
    m_window->resize(1000, 600);
    m_window->show();
    auto tool = m_window->findChild<QToolButton *>("tool_3");
    if (!tool)
        return nullptr;
    tool->click();
    auto window = m_window->findChild<formSdi *>("formSdi_3");
    if (!window)
        return nullptr;
    // Anna, the first by name.
    window->list()->table()->selectRow(0);
    return window;
}

// Compares the recorder's count before and after the export, so documents shown earlier through
// the same recorder do not count. An empty result means that nothing was shown, or more than one
// document; the path must be recorded by the time exportToOffice returns.
QString TestRecordDocuments::export_(formSdi *window, const QString &templateName, FileOpenerRecorder *desktop)
{
    const int before = desktop->opened.size();
    window->exportToOffice(templateName);
    return desktop->opened.size() == before + 1 ? desktop->opened.last() : QString();
}

void TestRecordDocuments::cardOfEachKind()
{
    VEXA_REQUIRE_TOOL("python3");
    VEXA_REQUIRE_TOOL("zbarimg");
    FileOpenerRecorder desktop;
    // A project image whose name begins like the barcode pictures stays.
    const QString logo = QDir(m_window->projectFolder(m_window->projectName)).filePath("_resource/barcode_logo.png");
    QVERIFY(QDir().mkpath(QFileInfo(logo).path()));
    QImage(4, 4, QImage::Format_RGB32).save(logo);
    formSdi *window = clientsWindow();
    QVERIFY(window);
    // Ties the selected row to the record that initTestCase changed; with another record the
    // values below would not match.
    QCOMPARE(window->selectedRecordId(), 42);

    QStringList texts;
    QStringList sheets;
    QStringList barcodeFolders;
    for (const QString &suffix : QStringList{"dotx", "dot", "ott", "xltx", "xlt", "ots"}) {
        const QString made = makeTemplate(suffix);
        QVERIFY2(!made.isEmpty(), qPrintable(suffix));
        const QString shown = export_(window, "card." + suffix, &desktop);
        QVERIFY2(!shown.isEmpty(), qPrintable(suffix + ": nothing shown"));
        // Looked up after the export, as a child of the window, to see what the run left behind.
        auto documents = window->findChild<RecordDocumentExport *>();
        QVERIFY(documents);
        QCOMPARE(documents->templateKind(), int(templateVocabulary::templateKindOfSuffix(suffix)));
        QCOMPARE(documents->barcodeFolder(), QString());
        // Without this the loop below could pass over an empty list and prove nothing. The list
        // still names the pictures after the export, while the files themselves must be gone.
        QVERIFY(!documents->hashes().images.isEmpty());
        for (const QString &picture : documents->hashes().images)
            QVERIFY2(!QFileInfo::exists(picture), qPrintable(picture + " stays"));
        // Kept under the template's suffix: two kinds may be shown as files of one name.
        const QString kept = m_out.filePath(suffix + "." + QFileInfo(shown).suffix());
        // The new base name is the template's suffix, which later keeps the converted texts and
        // picture folders apart: card.dotx ends up as txt/dotx.txt and pictures-dotx.
        QVERIFY(QFile::rename(shown, kept));
        (suffix.startsWith("x") || suffix == "ots" ? sheets : texts) << kept;
    }
    // Checked after all six exports, since each of them removes its own barcode pictures.
    QVERIFY(QFileInfo::exists(logo));

    // What a reader of the documents sees: every value whole, no used placeholder.
    const QString profile = "-env:UserInstallation=file://" + m_out.filePath("profile");
    const ToolResult toText = runTool("soffice", QStringList{profile, "--headless", "--convert-to", "txt:Text (encoded):UTF8",
                                                             "--outdir", m_out.filePath("txt")} + texts);
    QCOMPARE(toText.exitCode, 0);
    const ToolResult toCsv = runTool("soffice", QStringList{profile, "--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):59,34,76",
                                                            "--outdir", m_out.filePath("csv")} + sheets);
    QCOMPARE(toCsv.exitCode, 0);
    const QString born = QDate(2000, 1, 1).toString(usefulFunctions::instance->dateFormat());
    // The tags are looked for in two pieces, one from each side of their line break, so the way a
    // converter writes the break does not matter.
    for (const QString &shown : texts + sheets) {
        const bool sheet = sheets.contains(shown);
        QFile file(m_out.filePath((sheet ? "csv/" : "txt/") + QFileInfo(shown).completeBaseName() + (sheet ? ".csv" : ".txt")));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QString text = QString::fromUtf8(file.readAll());
        // A byte order mark may open the converted file and is no part of its content.
        text.remove(QChar(0xFEFF));
        // The date in words stays words, also in a cell of a spreadsheet.
        for (const QString &value :
             QStringList{"Anna", born, "Minsk", "red, blue", QString(591, 'y') + "END!", "A^&B", "January 1, 2000."})
            QVERIFY2(text.contains(value), qPrintable(shown + " lacks " + value.left(20) + "\n" + text.left(300)));
        // Only the six text placeholders; the barcode ones are covered by reading the pictures
        // back.
        for (const QString &used : placeholders.mid(0, 6))
            QVERIFY2(!text.contains(used), qPrintable(shown + " keeps " + used));
        QVERIFY2(text.contains("[Unknown]"), qPrintable(shown));
    }

    // The barcodes of every document, pulled out of it, read back.
    for (const QString &shown : texts + sheets) {
        const QString pictures = m_out.filePath("pictures-" + QFileInfo(shown).completeBaseName());
        QVERIFY(QDir().mkpath(pictures));
        // Copies the PNG entries out under running numbers, so equal names in different folders of
        // the package cannot overwrite each other. The preview under Thumbnails is no barcode and
        // is left out. A shown document that is not a zip package makes the script fail, also for
        // dot and xlt.
        const ToolResult pulled = runTool("python3", {"-c", "import sys, zipfile\n"
                                                            "z = zipfile.ZipFile(sys.argv[1])\n"
                                                            "names = [x for x in z.namelist() if x.endswith('.png') and not x.startswith('Thumbnails/')]\n"
                                                            "for i, n in enumerate(names):\n"
                                                            "    open('%s/%d.png' % (sys.argv[2], i), 'wb').write(z.read(n))\n",
                                                      shown, pictures});
        QCOMPARE(pulled.exitCode, 0);
        QStringList codes;
        for (const QString &name : QDir(pictures).entryList({"*.png"}, QDir::Files))
            codes << barcodeRead(QImage(QDir(pictures).filePath(name)), m_out.path(), false);
        // The order of pictures in the package carries no meaning, so the codes are sorted before
        // comparing.
        codes.sort();
        // Exactly these two, so a missing, doubled or unreadable picture fails. The 7 is the check
        // digit: the digits in odd places add up to 17, those in even places to 22, and 17 + 3 *
        // 22 = 83 needs 7 to reach 90.
        QCOMPARE(codes, (QStringList{"CODE-128:Anna", "EAN-13:" + eanCode + "7"}));
    }

    // The barcodes are drawn at four times 96 dots an inch and take the size they were drawn for,
    // that at 96 dots an inch, in every card: a Writer card's 15 hundredths of a millimetre for
    // each pixel would make them too narrow to scan.
    const QString perPixel = "import re, sys, zipfile, struct\n"
                             "z = zipfile.ZipFile(sys.argv[1])\n"
                             "def px(name):\n"
                             "    d = z.read(name)\n"
                             "    w, h = struct.unpack('>II', d[16:24])\n"
                             "    return w / 4, h / 4\n"
                             "unit = {'cm': 1000, 'mm': 100, 'in': 2540, 'pt': 2540 / 72}\n"
                             "if 'content.xml' in z.namelist():\n"
                             "    x = z.read('content.xml').decode()\n"
                             "    for f in re.finditer(r'<draw:frame[^>]*?svg:width=\"([0-9.]+)([a-z]+)\"[^>]*?svg:height=\"([0-9.]+)([a-z]+)\"[^>]*>\\s*<draw:image[^>]*xlink:href=\"([^\"]+)\"', x):\n"
                             "        w, h = px(f.group(5))\n"
                             "        print('%.2f %.2f' % (float(f.group(1)) * unit[f.group(2)] / w, float(f.group(3)) * unit[f.group(4)] / h))\n"
                             "else:\n"
                             "    x = z.read('word/document.xml').decode()\n"
                             "    rels = dict(re.findall(r'Id=\"([^\"]+)\"[^>]*Target=\"([^\"]+)\"', z.read('word/_rels/document.xml.rels').decode()))\n"
                             "    rels.update((i, t) for t, i in re.findall(r'Target=\"([^\"]+)\"[^>]*Id=\"([^\"]+)\"', z.read('word/_rels/document.xml.rels').decode()))\n"
                             "    for f in re.finditer(r'<wp:extent cx=\"(\\d+)\" cy=\"(\\d+)\".*?r:embed=\"([^\"]+)\"', x, re.S):\n"
                             "        w, h = px('word/' + rels[f.group(3)])\n"
                             "        print('%.2f %.2f' % (int(f.group(1)) / 360 / w, int(f.group(2)) / 360 / h))\n";
    // The script prints width and height for each picture, in hundredths of a millimetre per pixel
    // at 96 dots an inch. It reads the pixel size from the PNG header and divides it by 4, then
    // divides the frame's size by that. OpenDocument frames carry a unit; Word extents are in
    // units of which 360 make a hundredth of a millimetre. A picture 380 pixels wide counts as 95,
    // so a frame of 2513.5 gives 26.46.
    for (const QString &shown : texts) {
        const ToolResult sizes = runTool("python3", {"-c", perPixel, shown});
        QVERIFY2(sizes.exitCode == 0, qPrintable(sizes.err));
        const QStringList lines = QString::fromUtf8(sizes.out).split('\n', Qt::SkipEmptyParts);
        // One line for each barcode; it also catches frames the patterns did not match, which
        // would otherwise go unmeasured.
        QCOMPARE(lines.size(), 2);
        // About 26.46, as an inch has 2540 hundredths of a millimetre. The tolerance of 0.1 takes
        // up the rounding of sizes in the document and is far too small to let 15 pass.
        const double expected = 2540 / 96.0;
        for (const QString &line : lines) {
            for (const QString &size : line.split(' '))
                QVERIFY2(qAbs(size.toDouble() - expected) < 0.1, qPrintable(shown + ": " + line));
        }
    }
}

// Covers two failures: a template that is there but cannot be opened gives one message, and one
// that is not there gives neither a document nor a message.
void TestRecordDocuments::missingOfficeTemplateIsReported()
{
    formSdi *window = clientsWindow();
    QVERIFY(window);
    QFile broken(QDir(m_templates).filePath("broken.ott"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // Begins with the signature of a zip package, as a real ott does, but has no package behind
    // it.
    broken.write("PK\x03\x04 not a document");
    broken.close();
    DialogAnswerer answerer;
    // Set up before the export, because the box appears while export_ is still running.
    answerer.clickButton("OK");
    FileOpenerRecorder desktop;
    QVERIFY(export_(window, "broken.ott", &desktop).isEmpty());
    QCOMPARE(answerer.answered(), 1);
    QVERIFY2(answerer.seenTexts().value(0).startsWith("Cannot open file"), qPrintable(answerer.seenTexts().value(0)));
    // A template the folder does not hold sends nothing.
    QVERIFY(export_(window, "absent.ott", &desktop).isEmpty());
    // Still the one answer from before, so the absent template brought up no box of its own.
    QCOMPARE(answerer.answered(), 1);
}

// A template asking for Code 128 pictures no page shows: the document comes at once with the
// placeholders as typed, and one box names them.
void TestRecordDocuments::barcodeBeyondAPageIsToldOnce()
{
    formSdi *window = clientsWindow();
    QVERIFY(window);
    const QString path = QDir(m_templates).filePath("tall.ott");
    {
        WriterAutomation writer;
        QVERIFY(writer.open("private:factory/swriter", true, false));
        // Two distinct bad sizes, one far too large and one negative, with the large one given
        // twice to see that it is reported once. The name in front shows that the other
        // placeholders are still filled.
        writer.insertText("[Name] [Code128(Name,60000000)] [Code128(Name,-3)] [Code128(Name,60000000)]", true);
        QVERIFY(writer.saveAs(path));
        writer.closeDocument();
    }
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    FileOpenerRecorder desktop;
    QElapsedTimer clock;
    clock.start();
    const QString shown = export_(window, "tall.ott", &desktop);
    // The time limit fails an export that really tries to draw a picture of that size.
    QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!shown.isEmpty());
    QCOMPARE(answerer.answered(), 1);
    const QString told = answerer.seenTexts().value(0);
    QVERIFY2(told.contains("[Code128(Name,60000000)]") && told.contains("[Code128(Name,-3)]"), qPrintable(told));
    // The placeholder stands twice in the template but is named once in the message.
    QCOMPARE(told.count("60000000"), 1);
    WriterAutomation reader;
    QVERIFY(reader.open(shown, true, false));
    // The whole text is compared, so each refused placeholder must remain, the repeated one in
    // both places. Only white space at the ends is ignored.
    QCOMPARE(reader.documentText().trimmed(), QString("Anna [Code128(Name,60000000)] [Code128(Name,-3)] [Code128(Name,60000000)]"));
    reader.closeDocument();
}

// The class is declared in a source file and uses Q_OBJECT, so its generated moc code has to be
// included here, after the class.
VEXA_OFFICE_TEST_MAIN(TestRecordDocuments)
#include "tst_recordDocuments.moc"
