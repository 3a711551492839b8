/*
 * Creates new templates by driving the templates manager's dialogs as a user would, then checks
 * the resulting files through the office's command line converter, a Python script and the
 * automation classes. The setup loads a small project, makes one template for each row of a table,
 * fills some of them with values and converts the lot in two batches. The golden, format and
 * filled-value tests then only read what the setup stored, so they depend on it having run to its
 * end. Later tests make further templates with unusual names, force the save to fail, and import
 * documents from a Mavo database. One window, one project and one office session serve the whole
 * run, so a test that disturbs them has to put them back.
 */
#include "DialogAnswerer.h"
#include "FileOpenerRecorder.h"
#include "ProjectFixture.h"
#include "StructureHostStub.h"
#include "TemplateCreation.h"
#include "TestWindows.h"
#include "externalTool.h"
#include "officeTestMain.h"
#include "starterStructures.h"

#include "OM/form/omForm.h"
#include "OM/omObject.h"
#include "classes/Settings.h"
#include "data/DBImporter.h"
#include "data/OfficeTemplateConverter.h"
#include "mainWindow/MainWindow.h"
#include "modal/modalTemplate.h"
#include "modal/modalTemplatesManager.h"
#include "office/CalcAutomation.h"
#include "office/OfficeSession.h"
#include "office/OfficeStarter.h"
#include "office/StandInTemplateConverter.h"
#include "office/WriterAutomation.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace starterStructures;

namespace {

// These names are looked up as entry texts in the dialog's type box and searched for inside the
// row tags, so they must match the dialog's entries letter for letter.
const QString Word = QStringLiteral("Microsoft Word");
const QString Excel = QStringLiteral("Microsoft Excel");
const QString Writer = QStringLiteral("LibreOffice Writer");
const QString Calc = QStringLiteral("LibreOffice Calc");

// The environment variable has to be set for the run; without it the path would start at /office
// and no golden would be found there.
QString goldenPath(const QString &name)
{
    return QString::fromLocal8Bit(qgetenv("VEXA_TEST_SOURCE_DIR")) + QStringLiteral("/office/data/starters/") + name;
}

// Reads a text in a form that can be compared: byte order marks are dropped and CRLF becomes LF,
// so neither counts as a difference. A file that cannot be opened gives a null string, which
// callers have to tell apart from a real match.
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(file.readAll());
    text.remove(QChar(0xFEFF));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

} // namespace

// New templates made through the templates manager in the private office, read back by the
// office's own converter.
class TestTemplateGenerator : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void startersMatchTheirGoldens_data();
    void startersMatchTheirGoldens();
    void templateFilesAreTemplates();
    void filledTemplatesKeepTheValues();
    void oddNamesLandAtTheirPath();
    void failuresLeaveNoFile_data();
    void failuresLeaveNoFile();
    void mavoDocumentsBecomeTemplates();

private:
    // One starter of the table the goldens check: made in initTestCase, converted there in two
    // runs of the office's converter (one for texts, one for sheets).
    struct Starter
    {
        // Row name in the test data, for example "link form list, Microsoft Word11". For Word and
        // Excel it ends with the version, and the golden test reads the program and the version
        // back out of it.
        QString tag;
        int objectId;
        // -1 stands for a template of the object itself, with no form behind it.
        int formId;
        QString program;
        // Set as both the Word and the Excel version just before the template is made; for the
        // Microsoft programs it decides between the old and the XML format.
        int version;
        QString golden;
        // Empty in the table; makeStarters fills it with the path the dialog chose.
        QString path;
    };
    static QList<Starter> starterTable();
    void makeStarters();
    // Converts the files into m_out's "txt" or "csv" folder; false when the converter fails.
    bool convertAll(const QStringList &paths, bool sheets);
    // Presses Create in the manager of the form (or of the object when formId is -1), names the
    // template and picks the program; the path the dialog chose comes back. failureText: the box
    // the run is expected to end with.
    QString create(int objectId, int formId, const QString &program, const QString &name,
                   const std::function<void()> &beforeSave = {}, const QString &failureText = QString());
    // What convertAll gave of the file.
    QString converted(const QString &path) const;
    // Writes into the shared window, so a caller that tries another version has to set 16 again
    // afterwards.
    void setVersions(int word, int excel);

    QList<Starter> m_starters;
    // The documents made from the list starters, by program.
    QHash<QString, QString> m_filled;

    QTemporaryDir m_base;
    // Holds the converter's output folders and its profile, the filled documents and the Mavo
    // sources. Their names must not clash, as the tests share the one folder.
    QTemporaryDir m_out;
    ProjectFixture *m_fixture = nullptr;
    MainWindow *m_window = nullptr;
    FileOpenerRecorder m_desktop;
    // Gets the arguments of each start appended one by one, so its size counts arguments and not
    // starts. Only its growth is of interest.
    QStringList m_started;
    // Put back in cleanupTestCase, because the replacement captures this object and must not
    // outlive it.
    OfficeStarter::Starter m_previousStarter;
};

// If a check fails here, Qt Test skips the test functions, so they can rely on the project, the
// session and the converted starters. makeStarters comes last because it needs the loaded window
// and the running office.
void TestTemplateGenerator::initTestCase()
{
    VEXA_REQUIRE_TOOL("python3");
    QVERIFY(m_base.isValid());
    qRegisterMetaType<Enums::TemplateType>();
    qputenv("VEXA_BASE_DIR", m_base.path().toUtf8());
    // The language is written before the window is built, since the tests compare message boxes
    // with their English texts.
    Settings::writeIniValue(MainWindow::appIniPath(), QStringLiteral("Lg"), QStringLiteral("en"));
    // The replacement notes the arguments and reports success, so opening a finished template for
    // editing launches no program during the run.
    m_previousStarter = OfficeStarter::setStarter([this](const QString &, const QStringList &arguments) {
        m_started << arguments;
        return true;
    });
    m_fixture = new ProjectFixture;
    QVERIFY(m_fixture->createProject(starterStructures::text()));
    // The fixture closes its base before the window loads the same project by name.
    m_fixture->closeBase();
    m_window = new MainWindow;
    m_window->projectsRoot = m_fixture->projectsRoot();
    m_window->makers.recordWindow = [](MainWindow *, omObject *) { return new TestWindow; };
    m_window->LoadProject(m_fixture->projectName());
    QCOMPARE(m_window->projectType(), 1);
    setVersions(16, 16);
    QVERIFY2(OfficeSession::instance().start(), qPrintable(OfficeSession::instance().lastError()));
    makeStarters();
}

// The window is deleted before the fixture, whose project it has loaded.
void TestTemplateGenerator::cleanupTestCase()
{
    OfficeStarter::setStarter(m_previousStarter);
    delete m_window;
    delete m_fixture;
}

// Sets the suites' state directly in the window, so the format under test follows the numbers
// given here and not what is installed on the machine.
void TestTemplateGenerator::setVersions(int word, int excel)
{
    m_window->wordVersion = word;
    m_window->excelVersion = excel;
    m_window->officeSuiteFound = true;
    m_window->ottIsLibreOffice = true;
}

QString TestTemplateGenerator::create(int objectId, int formId, const QString &program, const QString &name,
                                      const std::function<void()> &beforeSave, const QString &failureText)
{
    omObject *object = m_window->getObject(objectId);
    omForm *form = formId < 0 ? nullptr : m_window->getForm(formId);
    DialogAnswerer answers;
    // The click on OK is queued before the run, because the box appears while createTemplateAsUser
    // is still working and nothing here could answer it then.
    if (!failureText.isEmpty())
        answers.clickButton("OK");
    // Earlier templates have left their records in both lists, so the check below needs the count
    // from before this run to notice a new one.
    const int shownBefore = m_started.size() + m_desktop.opened.size();
    const QString path = createTemplateAsUser(m_window, object, form, program, name, &answers, beforeSave);
    // The checks sit in a lambda because QVERIFY and QCOMPARE leave with a plain return, which a
    // function returning a QString does not allow. A failed check ends the lambda alone: the test
    // is marked as failed and the path still goes back to the caller.
    [&] {
        QVERIFY2(!path.isEmpty(), "the templates manager stays open");
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(answers.pending(), 0);
        if (failureText.isEmpty()) {
            // The template dialog is recorded with an empty text. The join therefore stays empty
            // for one such window, while a message box would show up with its text in the failure
            // output.
            QCOMPARE(answers.seenTexts().join(" | "), QString());
            // The saved template is opened for editing.
            QVERIFY(m_started.size() + m_desktop.opened.size() > shownBefore);
            // Both lists are searched, so it does not matter whether the file went to the office
            // starter or to the desktop's file opener.
            QVERIFY((m_started + m_desktop.opened).join('\n').contains(path));
        } else {
            // The order matters: first the template dialog with its empty text, then the box with
            // the reason.
            QCOMPARE(answers.seenTexts(), QStringList({QString(), failureText}));
        }
    }();
    return path;
}

// Crosses five cases with four programs. Word and Excel come in versions 11 and 16, Writer and
// Calc once, which makes 6 rows a case and 30 in all. The order within a case is Word 11, Word 16,
// Excel 11, Excel 16, Writer, Calc, and templateFilesAreTemplates depends on it.
QList<TestTemplateGenerator::Starter> TestTemplateGenerator::starterTable()
{
    QList<Starter> table;
    const auto rows = [&table](const char *name, int objectId, int formId, const QString &golden,
                               const QStringList &programs) {
        for (const QString &program : programs) {
            const bool microsoft = program == Word || program == Excel;
            for (int version : microsoft ? QList<int>{11, 16} : QList<int>{16}) {
                const bool text = program == Word || program == Writer;
                // Both versions of a Microsoft program share one golden, while the LibreOffice
                // programs have their own. For "orders-list" these are orders-list.txt for Word,
                // orders-list.csv for Excel, orders-list-writer.txt for Writer and
                // orders-list-calc.csv for Calc.
                const QString file = golden + (program == Writer ? "-writer" : program == Calc ? "-calc" : "")
                                     + (text ? ".txt" : ".csv");
                const QString tag = QStringLiteral("%1, %2%3").arg(name, program, microsoft ? QString::number(version) : QString());
                table.append({tag, objectId, formId, program, version, file, QString()});
            }
        }
    };
    const QStringList all{Word, Excel, Writer, Calc};
    rows("object's help", Payments, -1, "payments", all);
    rows("link form list", Orders, OrdersList, "orders-list", all);
    rows("link form card and child lists", Orders, OrdersCard, "orders-card", all);
    rows("result form", Sales, SalesResult, "sales-result", all);
    rows("balance form", Moves, StockBalance, "stock-balance", all);
    return table;
}

// Works in three steps: make each starter through the dialogs, fill the version 16 list starters
// with values, then convert everything. The checks return from this function alone, which is
// enough as initTestCase has nothing left to do after it.
void TestTemplateGenerator::makeStarters()
{
    m_starters = starterTable();
    QStringList texts;
    QStringList sheets;
    for (int i = 0; i < m_starters.size(); ++i) {
        Starter &starter = m_starters[i];
        setVersions(starter.version, starter.version);
        // The index keeps the base names apart. The converter replaces the suffix, so starter 0
        // (.dot) and starter 1 (.dotx) would end up in the same .txt file if they were named
        // alike.
        starter.path = create(starter.objectId, starter.formId, starter.program, QStringLiteral("starter %1").arg(i));
        (starter.golden.endsWith(".txt") ? texts : sheets) << starter.path;
    }
    setVersions(16, 16);
    // A document made from each list starter takes the values where the placeholders stand.
    for (const Starter &starter : qAsConst(m_starters)) {
        // Leaves one starter for each of the four programs, which is the count
        // filledTemplatesKeepTheValues expects. The old formats of version 11 are not filled.
        if (starter.formId != OrdersList || starter.version == 11)
            continue;
        const bool text = starter.program == Word || starter.program == Writer;
        const QString suffix = starter.program == Word ? ".docx" : starter.program == Writer ? ".odt"
                             : starter.program == Excel ? ".xlsx" : ".ods";
        // The program's name is part of the file name for the same reason as the index above:
        // "filled Microsoft Word.docx" and "filled LibreOffice Writer.odt" both become .txt files
        // in one folder.
        const QString document = m_out.filePath("filled " + starter.program + suffix);
        bool saved = false;
        if (text) {
            WriterAutomation writer;
            QVERIFY(writer.open(starter.path, true, true));
            writer.replaceAll("[OrderSum]", "12,50");
            writer.replaceAll("[Customer.Title]", "Ann");
            saved = writer.saveAs(document);
            writer.closeDocument();
        } else {
            CalcAutomation calc;
            QVERIFY(calc.open(starter.path, true, true));
            calc.findReplace("[OrderSum]", "12,50");
            calc.findReplace("[Customer.Title]", "Ann");
            saved = calc.saveAs(document);
            calc.closeDocument();
        }
        // Checked after either branch has closed its document, so a failed save does not leave the
        // document open in the shared session.
        QVERIFY(saved);
        m_filled.insert(starter.program, document);
        (text ? texts : sheets) << document;
    }
    // Conversion waits until every file exists, so that the office's converter starts twice in
    // total and not once for each file.
    QVERIFY(convertAll(texts, false));
    QVERIFY(convertAll(sheets, true));
}

bool TestTemplateGenerator::convertAll(const QStringList &paths, bool sheets)
{
    const QString filter = sheets ? "csv:Text - txt - csv (StarCalc):44,34,76" : "txt:Text (encoded):UTF8";
    const QString out = m_out.filePath(sheets ? "csv" : "txt");
    // The converter gets a user profile of its own. An office started on a profile already in use
    // hands its work to the running process, and here the shared session is running at the same
    // time.
    const ToolResult result = runTool("soffice", QStringList{"-env:UserInstallation=file://" + m_out.filePath("profile"),
                                                             "--headless", "--convert-to", filter, "--outdir", out}
                                                     + paths);
    // Callers see no more than a bool, so the converter's error output is logged here, where it is
    // still at hand.
    if (result.exitCode != 0)
        qWarning() << result.err;
    return result.exitCode == 0;
}

// Rebuilds the name convertAll's run gave the output: "starter 3.xltx" is read from csv/starter
// 3.csv, "starter 4.ott" from txt/starter 4.txt. The folder names have to agree with those in
// convertAll. A file that was never converted gives a null string.
QString TestTemplateGenerator::converted(const QString &path) const
{
    const bool sheet = path.contains(QRegularExpression("\\.(xlt|xltx|ots|xlsx|ods)$"));
    const QString out = m_out.filePath(sheet ? "csv" : "txt");
    return readText(QDir(out).filePath(QFileInfo(path).completeBaseName() + (sheet ? ".csv" : ".txt")));
}

void TestTemplateGenerator::startersMatchTheirGoldens_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("golden");
    // The rows come from m_starters, which Qt Test finds filled because initTestCase runs before
    // this function.
    for (const Starter &starter : qAsConst(m_starters))
        QTest::newRow(qPrintable(starter.tag)) << starter.path << starter.golden;
}

void TestTemplateGenerator::startersMatchTheirGoldens()
{
    QFETCH(QString, path);
    QFETCH(QString, golden);
    // The suffix is taken from the path the dialog chose, so the first checks are about the
    // dialog's choice of format; the content is compared at the end.
    const QString suffix = QFileInfo(path).suffix();
    const QString tag = QTest::currentDataTag();
    // Word and Excel 11 get the old formats, 16 the XML ones.
    if (tag.contains(Word))
        QCOMPARE(suffix, tag.endsWith("11") ? "dot" : "dotx");
    else if (tag.contains(Excel))
        QCOMPARE(suffix, tag.endsWith("11") ? "xlt" : "xltx");
    if (tag.contains(Excel)) {
        // Column A fitted to its texts: no longer as wide as an untouched column.
        CalcAutomation calc;
        QVERIFY(calc.open(path, true, true));
        const int fitted = calc.columnWidth(0, 0);
        // Index 25 is far to the right of the column under test and serves as the measure of a
        // default width. Comparing the two avoids a fixed number, which would change with the
        // fonts installed.
        const int untouched = calc.columnWidth(0, 25);
        calc.closeDocument();
        QVERIFY2(fitted > 0 && fitted != untouched, qPrintable(QStringLiteral("%1 %2").arg(fitted).arg(untouched)));
    }
    const QString expected = readText(goldenPath(golden));
    // A missing golden and a missing conversion both read as empty strings and would compare as
    // equal, so an empty golden has to fail first.
    QVERIFY2(!expected.isEmpty(), qPrintable(golden));
    QCOMPARE(converted(path), expected);
}

void TestTemplateGenerator::templateFilesAreTemplates()
{
    // The format of each kind, as its own readers see it.
    QStringList paths;
    for (const Starter &starter : qAsConst(m_starters)) {
        if (starter.formId == OrdersList)
            paths << starter.path;
    }
    // Two Word files, two Excel files, one Writer and one Calc file, in the table's order. The
    // expected lines below are in that same order.
    QCOMPARE(paths.size(), 6);
    // The script prints one line for a file and a second one, with the body's tables and
    // paragraphs, for the .dotx: seven lines for six files. Old formats are told by their first
    // four bytes, OpenDocument files by the mimetype entry, and the XML formats of Microsoft by
    // the content type of their main part. A suffix alone would prove nothing about the content.
    const ToolResult checked = runTool("python3", QStringList{"-c", R"(
import sys, zipfile, xml.etree.ElementTree as E
W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
for path in sys.argv[1:]:
    if path.endswith(('.dot', '.xlt')):
        print(path[-3:], open(path, 'rb').read(4).hex())
        continue
    z = zipfile.ZipFile(path)
    if 'mimetype' in z.namelist():
        print(path[-3:], z.read('mimetype').decode())
        continue
    types = E.fromstring(z.read('[Content_Types].xml'))
    main = [o.get('ContentType') for o in types if o.get('PartName') in ('/word/document.xml', '/xl/workbook.xml')]
    print(path[-4:], main[0])
    if path.endswith('.dotx'):
        body = E.fromstring(z.read('word/document.xml')).find(W + 'body')
        print(' '.join(child.tag[len(W):] + ('=' + ''.join(t.text or '' for t in child.iter(W + 't')) if child.tag == W + 'p' else '')
                       for child in body if child.tag != W + 'sectPr'))
)"} + paths);
    QCOMPARE(checked.exitCode, 0);
    QCOMPARE(QString::fromUtf8(checked.out).split('\n', Qt::SkipEmptyParts),
             QStringList({"dot d0cf11e0", "dotx application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml",
                          "tbl p=[Orders...] tbl p=[...Orders] p= p=Filters: p=Customer: [Customer.Title] "
                          "p=OrderSum: [OrderSum.1] - [OrderSum.2] p=Day: [Day.1] - [Day.2] p= p=Total fields: "
                          "p=OrderSum: [total.OrderSum]",
                          "xlt d0cf11e0", "xltx application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml",
                          "ott application/vnd.oasis.opendocument.text-template",
                          "ots application/vnd.oasis.opendocument.spreadsheet-template"}));
}

void TestTemplateGenerator::filledTemplatesKeepTheValues()
{
    QCOMPARE(m_filled.size(), 4);
    // The hash has no fixed order, so the program's name goes into each failure message.
    for (auto it = m_filled.constBegin(); it != m_filled.constEnd(); ++it) {
        const QString result = converted(it.value());
        QVERIFY2(result.contains("12,50") && result.contains("Ann") && !result.contains("[OrderSum]"),
                 qPrintable(it.key() + ":\n" + result));
        // A placeholder that makeStarters did not replace has to survive, which shows that the
        // replacements left the rest of the document alone.
        QVERIFY2(result.contains("[Day]"), qPrintable(it.key()));
    }
}

void TestTemplateGenerator::oddNamesLandAtTheirPath()
{
    // The first name has characters that change meaning in a URL (space, #, %, ?) and letters
    // outside ASCII. The second has %1, which QString::arg would replace, and characters that are
    // special in XML. A path built without care for these would end under another name.
    for (const QString &name : {QStringLiteral("a b#c%d?é ж"), QStringLiteral("%1 <&>")}) {
        for (const QString &program : {Writer, Excel}) {
            const QString path = create(Payments, -1, program, name);
            QCOMPARE(QFileInfo(path).completeBaseName(), name);
            QVERIFY2(QFileInfo(path).size() > 0, qPrintable(path));
        }
    }
}

void TestTemplateGenerator::failuresLeaveNoFile_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("noOffice");
    for (const QString &program : {Word, Excel, Writer, Calc})
        QTest::newRow(qPrintable(program + ": folder gone")) << program << false;
    // Without an office one spreadsheet and one text program are tried, as the missing office does
    // not depend on the format.
    for (const QString &program : {Excel, Writer})
        QTest::newRow(qPrintable(program + ": no office")) << program << true;
}

// Opens the manager itself and not through create(), because the folder has to vanish at a precise
// moment between the click on Save and the writing of the file.
void TestTemplateGenerator::failuresLeaveNoFile()
{
    QFETCH(QString, program);
    QFETCH(bool, noOffice);
    const QString folder = m_fixture->folder() + "/" + m_window->getObject(Payments)->fullName();
    const QByteArray path = qgetenv("PATH");
    if (noOffice) {
        // The session is stopped first, as a running office would still do the work. The PATH then
        // names a folder that is never created, so no office can be found through it.
        OfficeSession::instance().shutdown();
        qputenv("PATH", m_out.filePath("nothing").toUtf8());
    }
    // The template folder goes once the template is being made (at the first turn of the event
    // loop inside the run), and a file takes its name: the save fails.
    const auto removeFolder = [folder] {
        // With a plain file under the folder's name, code that tries to create the folder again
        // cannot succeed either.
        QDir(folder).removeRecursively();
        QFile blocker(folder);
        blocker.open(QIODevice::WriteOnly);
    };
    const QString expected = noOffice ? OfficeSession::notInstalledText() : QStringLiteral("Fail to create template");
    omObject *object = m_window->getObject(Payments);
    // The QPointer turns null when the manager is destroyed, and the wait below uses that as the
    // sign that the run is over.
    QPointer<modalTemplatesManager> manager = new modalTemplatesManager(m_window, m_window, object, nullptr);
    DialogAnswerer answers;
    QString chosen;
    answers.answerWith([&](QWidget *window) {
        auto dialog = qobject_cast<modalTemplate *>(window);
        QVERIFY(dialog);
        // The path is caught from the signal, since after a failure there is no file from which
        // the dialog's choice could be learned.
        connect(dialog, &modalTemplate::CreateTemplate, [&chosen](Enums::TemplateType, const QString &p) { chosen = p; });
        dialog->findChild<QLineEdit *>("editName")->setText("lost");
        auto kinds = dialog->findChild<QComboBox *>("boxTemplateType");
        kinds->setCurrentIndex(kinds->findText(program));
        // Saved once this answer has returned, so that the answerer is free for the box.
        QTimer::singleShot(0, dialog, [dialog, noOffice, removeFolder] {
            // Queued before the click, the removal cannot run until the work started by the click
            // turns the event loop. Called directly, it would happen before the run had begun.
            if (!noOffice)
                QTimer::singleShot(0, removeFolder);
            dialog->findChild<QPushButton *>("ctrl_Save")->click();
        });
    });
    answers.clickButton("OK");
    manager->findChild<QToolButton *>("btn_Create")->click();
    QTRY_VERIFY_WITH_TIMEOUT(manager.isNull(), 5000);
    // Restored ahead of the checks below, because a failing one leaves the function at once. The
    // new start of the office at the end needs the real PATH as well.
    qputenv("PATH", path);
    // The template dialog, then the box.
    QCOMPARE(answers.seenTexts(), QStringList({QString(), expected}));
    QVERIFY(!chosen.isEmpty());
    QVERIFY2(!QFileInfo::exists(chosen), qPrintable(chosen));
    QVERIFY(!m_window->isProgressShown());
    // Frees the name for the next row. In the rows without an office the name still belongs to the
    // folder, which QFile::remove does not delete.
    QFile::remove(folder);
    // The session is shared, and the tests that follow would find no office without this start.
    if (noOffice)
        QVERIFY(OfficeSession::instance().start());
}

// Builds a small Mavo base with documents beside it, imports it, and checks three things: the
// placeholders are rewritten, the kinds become template kinds, and a broken document is reported
// without stopping the import.
void TestTemplateGenerator::mavoDocumentsBecomeTemplates()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    const QString mavo = m_out.filePath("Mavo");
    const QString client = mavo + "/Client";
    QVERIFY(QDir().mkpath(client));
    // The structure holds one object, Client, with one field, Name, and one constant, rate. The
    // placeholders in the documents below refer to exactly these names.
    const ToolResult base = runTool(
        "sqlite3", {mavo + "/Mavo.dat"}, QString(),
        "CREATE TABLE struct (xml TEXT); INSERT INTO struct VALUES ('<S><OO nid=\"2\"><O id=\"1\" n=\"Client\">"
        "<FF nid=\"2\"><F t=\"1\" id=\"1\" n=\"Name\"/></FF></O></OO><CC><C n=\"rate\" v=\"0.2\"/></CC></S>');"
        "CREATE TABLE t1 (f0 INTEGER PRIMARY KEY AUTOINCREMENT, f1 TEXT);");
    QCOMPARE(base.exitCode, 0);

    // Sources as the outside product keeps them, made by the office's converter from flat files.
    const QString office = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
    // The opening tag is left unfinished on purpose: each document adds its own mimetype attribute
    // and the closing bracket.
    const QString head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document xmlns:office=\"" + office
                         + "\" xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" office:version=\"1.2\" ";
    // Each placeholder tries one rewriting rule. The object's name is dropped, also inside a
    // function, rate becomes _rate, a _rate already there does not get a second underscore, and
    // Month turns into MonthW.
    const QString line = "[Client.Name] [Upper(Client.Name)] [rate] [_rate] [Month(Client.Name)]";
    const auto cell = [](const QString &text) -> QString {
        return "<table:table-cell office:value-type=\"string\"><text:p>" + text + "</text:p></table:table-cell>";
    };
    const auto sheet = [&](const QString &name) -> QString {
        return "<table:table table:name=\"" + name + "\"><table:table-row>" + cell("[Client.Name]") + cell("[rate]")
               + "</table:table-row></table:table>";
    };
    const QString flat = m_out.filePath("flat");
    QVERIFY(QDir().mkpath(flat));
    // The file is closed when the lambda returns, so the text is on disk before the office opens
    // it. An empty write counts as a failure.
    const auto write = [](const QString &path, const QString &text) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) > 0;
    };
    QVERIFY(write(flat + "/Letter.fodt", head + "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body>"
                                              "<office:text><text:p>" + line + "</text:p></office:text></office:body></office:document>"));
    QVERIFY(write(flat + "/Book.fods", head + "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">"
                                            "<office:body><office:spreadsheet>" + sheet("First") + sheet("Second")
                                            + "</office:spreadsheet></office:body></office:document>"));
    for (const char *kind : {"doc", "docx"}) {
        WriterAutomation writer;
        QVERIFY(writer.open(flat + "/Letter.fodt", true, true));
        QVERIFY(writer.saveAs(client + "/Letter." + kind));
        writer.closeDocument();
    }
    for (const char *kind : {"xls", "xlsx"}) {
        CalcAutomation calc;
        QVERIFY(calc.open(flat + "/Book.fods", true, true));
        QVERIFY(calc.saveAs(client + "/Book." + kind));
        calc.closeDocument();
    }
    // Starts with the signature of a zip archive but holds none, so the suffix and the first bytes
    // look right and the failure comes when the document is loaded. The space after \x04 also ends
    // the escape.
    QVERIFY(write(client + "/Broken.docx", "PK\x03\x04 no document"));
    // Hidden files are listed too, because the office's lock files are hidden on Unix. The list is
    // taken after the last source is written and compared again after the import.
    const QStringList sources = QDir(client).entryList(QDir::Files | QDir::Hidden, QDir::Name);

    StructureHostStub host("Imported");
    QVERIFY(QDir(host.projectFolder("Imported")).removeRecursively());
    DBImporter importer(&host);
    importer.setOfficeSuites({16, 16, true});
    OfficeTemplateConverter::setCurrent(StandInTemplateConverter::instance());
    QString message;
    const bool imported = importer.importMavo(mavo + "/Mavo.dat", "Imported", message);
    // The converter is a global setting, so it is reset before the first check that could leave
    // the function.
    OfficeTemplateConverter::setCurrent(nullptr);
    QVERIFY2(imported, qPrintable(importer.lastError));
    // One broken document does not make the import fail: it returns true and names the object and
    // the file in the message.
    QCOMPARE(message, QString("Could not import templates: Client - Broken.docx"));
    // The sources stay as they were: nothing written or locked beside them.
    QCOMPARE(QDir(client).entryList(QDir::Files | QDir::Hidden, QDir::Name), sources);

    const QString templates = host.projectFolder("Imported") + "/Client";
    // Each source keeps its base name and takes the matching template suffix, such as Letter.doc
    // to Letter.dot and Book.xlsx to Book.xltx. Broken.docx leaves nothing behind.
    QCOMPARE(QDir(templates).entryList(QDir::Files, QDir::Name),
             QStringList({"Book.xlt", "Book.xltx", "Letter.dot", "Letter.dotx"}));
    const QString expected = "[Name] [Upper(Name)] [_rate] [_rate] [MonthW(Name)]";
    // Read back in the private office that made them: no second office start.
    for (const QString name : {"Letter.dot", "Letter.dotx"}) {
        WriterAutomation writer;
        QVERIFY2(writer.open(templates + "/" + name, true, true), qPrintable(name));
        QCOMPARE(writer.documentText().trimmed(), expected);
        writer.closeDocument();
    }
    // Every sheet.
    for (const QString name : {"Book.xlt", "Book.xltx"}) {
        CalcAutomation calc;
        QVERIFY2(calc.open(templates + "/" + name, true, true), qPrintable(name));
        QCOMPARE(calc.sheetCount(), 2);
        // Both sheets were written with the same row, so a conversion that stops after the first
        // sheet shows here.
        for (int sheet = 0; sheet < 2; ++sheet)
            QCOMPARE(calc.sheetTexts(sheet), QList<QStringList>({{"[Name]", "[_rate]"}}));
        calc.closeDocument();
    }
    // The suffix alone does not prove the old format, so the files' first bytes are compared with
    // those of the compound file container.
    for (const QString name : {"Book.xlt", "Letter.dot"}) {
        QFile file(templates + "/" + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(4).toHex(), QByteArray("d0cf11e0"));
    }
}

// The moc output is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
VEXA_OFFICE_TEST_MAIN(TestTemplateGenerator)
#include "tst_templateGenerator.moc"
