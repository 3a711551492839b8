/*
 * These tests export record documents from templates and check both the office members called and
 * the text that results. One project and one record window are opened for the whole class, and a
 * call observer fills m_calls, which run() clears before an export and filters after it. Template
 * contents are put into m_office under the template's full path, while a file on disk only marks
 * the template as present. The tests of a remote project open a second window through openRemote
 * and compare the requests its FakeHub received. cleanup() resets the version and the recorded
 * calls between tests.
 */
#include "DialogAnswerer.h"
#include "ExampleProject.h"
#include "FakeHub.h"
#include "FileOpenerRecorder.h"
#include "RecordingOfficeBackend.h"
#include "externalTool.h"
#include "testMain.h"

#include "aList/areaList.h"
#include "documents/export/RecordDocumentExport.h"
#include "documents/templateCache.h"
#include "form/formSdi.h"
#include "mainWindow/MainWindow.h"
#include "office/OfficeObject.h"

#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>

using namespace Enums;

namespace {

// One observed call. The arguments are positional, and the tests pick them by index.
struct Call
{
    QString member;
    QVariantList arguments;
};


} // namespace

// The Word and Excel members the record window's documents call, on the office in memory; and
// the template and attached files a document of a project served elsewhere fetches.
class TestRecordDocumentCalls : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void wordSearchByVersion_data();
    void wordSearchByVersion();
    void longTextsGoInPieces_data();
    void longTextsGoInPieces();
    void twoApostrophesByKind_data();
    void twoApostrophesByKind();
    void worksheetsFromTheLast();
    void cachedTemplateIsNotFetched();
    void fetchedTemplateKeepsTheServersTime();
    void badTemplateAnswersWriteNothing_data();
    void badTemplateAnswersWriteNothing();
    void onlyMissingFilesAreFetched_data();
    void onlyMissingFilesAreFetched();

private:
    // Runs the export of the template with the office in memory; the calls of that member name.
    QList<Call> run(const QString &templateName, const QString &member);
    // A record window of Clients in a remote project, its requests answered by the engine (the
    // template request by what the test queues), the first record (42, Anna) current.
    formSdi *openRemote(FakeHub *hub);

    ExampleProject m_project;
    // Borrowed from m_project, and m_sdi is found beneath it; this class deletes neither.
    MainWindow *m_window = nullptr;
    formSdi *m_sdi = nullptr;
    QString m_templates;
    // The current backend points at this member, so its contents outlast a single test. Tests
    // therefore use their own template names or overwrite their entry.
    RecordingOfficeBackend m_office;
    QList<Call> m_calls;
};

void TestRecordDocumentCalls::initTestCase()
{
    QString problem;
    QVERIFY2(m_project.open(&problem), qPrintable(problem));
    m_window = m_project.window;
    m_templates = QDir(m_window->projectFolder(m_window->projectName)).filePath("Clients");
    QVERIFY(QDir().mkpath(m_templates));
    m_window->resize(1000, 600);
    m_window->show();
    m_window->findChild<QToolButton *>("tool_3")->click();
    m_sdi = m_window->findChild<formSdi *>("formSdi_3");
    QVERIFY(m_sdi);
    // The expected texts come from this record: Name is Anna and City.Title is Minsk. A different
    // first row would make the later comparisons meaningless, so the id is pinned here.
    m_sdi->list()->table()->selectRow(0);
    QCOMPARE(m_sdi->selectedRecordId(), 42);
    OfficeBackend::setCurrent(&m_office);
    // The observer runs for the whole class and records calls from setup and from remote windows
    // too. That is why run() clears the list just before its export.
    OfficeObject::setCallObserver([this](const QString &, const QString &member, const QVariantList &arguments) {
        m_calls << Call{member, arguments};
    });
}

// QtTest runs this after each data row, including a failed one, so a Word version set by one row
// does not reach the next. The value -1 is the one the data below calls not registered.
void TestRecordDocumentCalls::cleanup()
{
    m_window->wordVersion = -1;
    m_calls.clear();
    m_project.restore();
}

// The caller owns the window. Tests declare the hub first and the owning pointer second, so the
// window is destroyed while the hub still exists.
formSdi *TestRecordDocumentCalls::openRemote(FakeHub *hub)
{
    m_window->setProjectKind(PT_Remote, false);
    // Returning false declines a request, so the engine serves neither the template nor the list
    // of templates.
    hub->responder = [this](const FakeHub::Request &request, QByteArray *payload) {
        if (request.code == RC_GetTemplate || request.code == RC_TemplatesList)
            return false;
        return m_project.serve(request.code, request.payload, payload);
    };
    auto window = new formSdi(m_window, m_window->getObject(3));
    window->setObjectName("formSdi_3");
    // The responder and the hub must be in place before LoadData, or its requests would find no
    // answer and there would be no first row to select.
    hub->attach(window);
    window->show();
    window->LoadData(-1, false);
    window->list()->table()->selectRow(0);
    return window;
}

// Makes an empty template file, exports it for the current record of m_sdi and returns the calls
// of one member in the order they were made. The text to fill comes from m_office, so tests insert
// it before calling this.
QList<Call> TestRecordDocumentCalls::run(const QString &templateName, const QString &member)
{
    QFile file(QDir(m_templates).filePath(templateName));
    file.open(QIODevice::WriteOnly);
    file.close();
    FileOpenerRecorder desktop;
    m_calls.clear();
    m_sdi->exportToOffice(templateName);
    QList<Call> found;
    for (const Call &call : qAsConst(m_calls)) {
        int count = 0;
        // Observed names go through memberName before the comparison; the count it also yields is
        // not used here.
        if (OfficeObject::memberName(call.member, &count) == member)
            found << call;
    }
    return found;
}

// The rows stand on both sides of the switch: 11 still uses Execute and 12 already uses
// Execute2007. An unregistered Word (-1) goes with the older member.
void TestRecordDocumentCalls::wordSearchByVersion_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("member");
    QTest::newRow("not registered") << -1 << "Execute";
    QTest::newRow("11") << 11 << "Execute";
    QTest::newRow("12") << 12 << "Execute2007";
    QTest::newRow("16") << 16 << "Execute2007";
}

void TestRecordDocumentCalls::wordSearchByVersion()
{
    QFETCH(int, version);
    QFETCH(QString, member);
    m_window->wordVersion = version;
    const QString path = QDir(m_templates).filePath("search.dotx");
    m_office.texts.insert(path, "Dear [Name] of [City.Title]\n");
    const QString other = member == "Execute" ? "Execute2007" : "Execute";
    // The export runs twice, once to show that the other member is never called and once to
    // collect the expected calls. run() clears the list in between, so the counts do not add up.
    QVERIFY(run("search.dotx", other).isEmpty());
    const QList<Call> calls = run("search.dotx", member);
    // Two texts, then the double apostrophes.
    QCOMPARE(calls.size(), 3);
    // The count matters because positions carry the meaning: longTextsGoInPieces reads the
    // searched text at index 0 and the replacement at index 9.
    for (const Call &call : calls)
        QCOMPARE(call.arguments.size(), 11);
    QCOMPARE(m_office.textOf(path), QString("Dear Anna of Minsk\n"));
}

void TestRecordDocumentCalls::twoApostrophesByKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a Word card makes them a double quote") << "quotes.dotx" << "Say \"Anna\"\n";
    QTest::newRow("a Writer card keeps them") << "quotes.ott" << "Say ''Anna''\n";
}

// The apostrophes stand in the template around the field, not in the value. The calls returned by
// run() are ignored, as only the final text differs between the two kinds.
void TestRecordDocumentCalls::twoApostrophesByKind()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    m_window->wordVersion = 16;
    m_window->officeSuiteFound = true;
    const QString path = QDir(m_templates).filePath(name);
    m_office.texts.insert(path, "Say ''[Name]''\n");
    run(name, "Execute2007");
    QCOMPARE(m_office.textOf(path), shown);
}

void TestRecordDocumentCalls::longTextsGoInPieces_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("calls");
    for (const QString suffix : {"dotx", "xltx"}) {
        // 255 characters is the most one replacement may carry. One character more already takes
        // three calls, and 600 take four; two replacements could hold only 510.
        QTest::newRow(qPrintable(suffix + " 255")) << suffix << 255 << 1;
        QTest::newRow(qPrintable(suffix + " 256")) << suffix << 256 << 3;
        QTest::newRow(qPrintable(suffix + " 600")) << suffix << 600 << 4;
    }
}

void TestRecordDocumentCalls::longTextsGoInPieces()
{
    QFETCH(QString, suffix);
    QFETCH(int, length);
    QFETCH(int, calls);
    // The constant holds the long text: the template names only it.
    const QString text = QString(length, 'x');
    m_window->getConstants()->insert("Long", text);
    const QString path = QDir(m_templates).filePath("long." + suffix);
    // Word text and Excel cells share the rest of the test. The angle brackets around the field
    // must survive, so a piece lost or a marker left over shows in the final comparison.
    const bool word = suffix == "dotx";
    if (word)
        m_office.texts.insert(path, "<[Long]>\n");
    else
        m_office.sheets.insert(path, {{{"<[Long]>"}}});
    m_window->wordVersion = 12;
    QList<Call> replaced;
    // Not the double apostrophes, nor Excel's replacement of formats.
    for (const Call &call : run("long." + suffix, word ? "Execute2007" : "Replace")) {
        // Excel's text replacements are recognised by having 2 or 5 arguments. Word's calls have
        // 11, so the count is not tested for them.
        if (call.arguments.value(0).toString() != "''" && (word || call.arguments.size() == 5 || call.arguments.size() == 2))
            replaced << call;
    }
    QCOMPARE(replaced.size(), calls);
    QString marker;
    for (int i = 0; i < replaced.size(); ++i) {
        // The replacement is argument 9 in Word and argument 1 in Excel; the searched text is
        // argument 0 in both.
        const int with = word ? 9 : 1;
        const QString replacement = replaced.at(i).arguments.at(with).toString();
        QVERIFY2(replacement.size() <= 255, qPrintable(QString::number(replacement.size())));
        // A long text is chained by a marker. The last 12 characters of the first replacement are
        // taken as that marker, and the final call must search for exactly it.
        if (i == 0 && calls > 1)
            marker = replacement.right(12);
    }
    if (calls > 1)
        QCOMPARE(replaced.last().arguments.at(0).toString(), marker);
    // The three value(0) calls pick sheet, row and cell, and give an empty string when one is
    // absent. trimmed() removes the line end of the Word text.
    const QString result = word ? m_office.textOf(path) : m_office.sheetsOf(path).value(0).value(0).value(0);
    QCOMPARE(result.trimmed(), "<" + text + ">");
    // The window is shared by the rows, so the constant is taken out again.
    m_window->getConstants()->remove("Long");
}

void TestRecordDocumentCalls::worksheetsFromTheLast()
{
    const QString path = QDir(m_templates).filePath("sheets.xltx");
    // The nesting is sheets, rows, cells: three sheets, of which the second has its field in its
    // second row.
    m_office.sheets.insert(path, {{{"[Name]"}}, {{"x"}, {"[Born]"}}, {{"[City.Title]"}}});
    // Item receives a sheet number counted from 1, so three sheets in four passes give twelve
    // calls.
    const QList<Call> items = run("sheets.xltx", "Item");
    QStringList order;
    for (const Call &call : items)
        order << call.arguments.value(0).toString();
    // Collecting, filling, the double apostrophes and the wrapping: each from the last sheet.
    QCOMPARE(order.join(","), QString("3,2,1,3,2,1,3,2,1,3,2,1"));
    // The book is indexed from 0: sheet 1 is value(0) and sheet 3 is value(2). Going backwards
    // must not change the order of the sheets.
    const RecordingOfficeBackend::Sheets book = m_office.sheetsOf(path);
    QCOMPARE(book.value(0).value(0).value(0), QString("Anna"));
    QCOMPARE(book.value(2).value(0).value(0), QString("Minsk"));
}

void TestRecordDocumentCalls::cachedTemplateIsNotFetched()
{
    FakeHub hub;
    std::unique_ptr<formSdi> window(openRemote(&hub));
    QCOMPARE(window->selectedRecordId(), 42);
    const QString path = QDir(m_templates).filePath("cached.dotx");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    m_office.texts.insert(path, "Dear [Name]\n");
    // Drops the requests made while the window loaded, leaving those of the export.
    hub.requests.clear();
    window->exportToOffice("cached.dotx");
    // The file already lies in the template folder, so the export must ask for the card alone and
    // not for the template.
    QCOMPARE(hub.codes(), QList<int>{RC_ExportOfficeCard});
    QCOMPARE(m_office.textOf(path), QString("Dear Anna\n"));
}

void TestRecordDocumentCalls::fetchedTemplateKeepsTheServersTime()
{
    VEXA_REQUIRE_TOOL("stat");
    FakeHub hub;
    std::unique_ptr<formSdi> window(openRemote(&hub));
    const QString path = QDir(m_templates).filePath("fetched.dotx");
    // A file left here would count as cached, and the template would not be requested.
    QVERIFY(!QFile::exists(path));
    m_office.texts.insert(path, "Dear [Name] of [City.Title]\n");
    // The answer has three parts split by |||: the template name with a suffix after a colon, the
    // server's time, and the file's bytes.
    hub.answer(RC_GetTemplate, "fetched.dotx:x|||20240101120000|||template bytes");
    hub.requests.clear();
    window->exportToOffice("fetched.dotx");
    // The order counts: the template is fetched before the card is requested.
    QCOMPARE(hub.codes(), (QList<int>{RC_GetTemplate, RC_ExportOfficeCard}));
    QCOMPARE(hub.payloads(RC_GetTemplate).first(), QByteArray("3||;||;fetched.dotx||;Anna"));
    QFile stored(path);
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), QByteArray("template bytes"));
    const ToolResult stat = runTool("stat", {"-c", "%Y", path});
    // The stamp is read as local time and compared in whole seconds with the modification time
    // from stat. In UTC, 20240101120000 is 1704110400.
    const QDateTime stamp = QDateTime::fromString("20240101120000", templateCache::stampFormat());
    QCOMPARE(stat.out.trimmed().toLongLong(), stamp.toSecsSinceEpoch());
    QCOMPARE(m_office.textOf(path), QString("Dear Anna of Minsk\n"));
    QVERIFY(QFile::remove(path));
}

// Each row spoils one part of a well-formed answer, apart from the last, which is empty. The path
// row names a place above the template folder, so the test also lists that folder.
void TestRecordDocumentCalls::badTemplateAnswersWriteNothing_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("another template") << QByteArray("other.dotx:x|||20240101120000|||bytes");
    QTest::newRow("a path to another name") << QByteArray("../x:x|||20240101120000|||bytes");
    QTest::newRow("no time") << QByteArray("asked.dotx:x|||bytes");
    // The number of digits is right, but the month is 13, so a check of length alone would let it
    // through.
    QTest::newRow("a time that is none") << QByteArray("asked.dotx:x|||20241301120000|||bytes");
    QTest::newRow("nothing") << QByteArray();
}

void TestRecordDocumentCalls::badTemplateAnswersWriteNothing()
{
    QFETCH(QByteArray, answer);
    FakeHub hub;
    std::unique_ptr<formSdi> window(openRemote(&hub));
    // Both folders are listed before and after the export; any new file name, even a temporary one
    // left behind, fails the comparison.
    const QStringList before = QDir(m_templates).entryList(QDir::Files);
    const QStringList aboveBefore = QDir(m_templates + "/..").entryList(QDir::Files);
    hub.answer(RC_GetTemplate, answer);
    hub.requests.clear();
    DialogAnswerer answers;
    // Queued before the export, because the message appears while exportToOffice is running.
    answers.clickButton("OK");
    window->exportToOffice("asked.dotx");
    // The card request is missing from the list: a refused template ends the export.
    QCOMPARE(hub.codes(), QList<int>{RC_GetTemplate});
    // The user is told, and nothing is written.
    QCOMPARE(answers.seenTexts(), QStringList{"The template \"asked.dotx\" could not be loaded from the server."});
    QCOMPARE(QDir(m_templates).entryList(QDir::Files), before);
    QCOMPARE(QDir(m_templates + "/..").entryList(QDir::Files), aboveBefore);
}

// The names are field values of the record: Name gives Anna and City.Title gives Minsk. Together,
// present and fetched make up both files.
void TestRecordDocumentCalls::onlyMissingFilesAreFetched_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("fetched");
    QTest::newRow("one of two") << QStringList{"Anna"} << QStringList{"Minsk"};
    QTest::newRow("none") << QStringList() << QStringList{"Anna", "Minsk"};
    QTest::newRow("both") << QStringList{"Anna", "Minsk"} << QStringList();
}

void TestRecordDocumentCalls::onlyMissingFilesAreFetched()
{
    QFETCH(QStringList, present);
    QFETCH(QStringList, fetched);
    QDir files(QDir(m_window->projectFolder(m_window->projectName)).filePath("_files"));
    QVERIFY(files.mkpath("."));
    // Files made by an earlier row would count as present, so the folder is emptied first.
    for (const QString &name : files.entryList(QDir::Files))
        QVERIFY(files.remove(name));
    for (const QString &name : present) {
        QFile file(files.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    FakeHub hub;
    std::unique_ptr<formSdi> window(openRemote(&hub));
    // No file transfer runs: the export waits until the test says the files came.
    m_window->storage.type = 0;
    const QString path = QDir(m_templates).filePath("files.dotx");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Anna is named twice but may be asked for once.
    m_office.texts.insert(path, "[File(Name)] [File(Name)] [File(City.Title)]\n");
    auto *documents = window->findChild<RecordDocumentExport *>();
    QSignalSpy downloads(documents, &RecordDocumentExport::DownloadFiles);
    // An earlier export has left its own show call, which would satisfy the last check by itself.
    m_office.calls.clear();
    window->exportToOffice("files.dotx");
    if (fetched.isEmpty()) {
        QCOMPARE(downloads.count(), 0);
    } else {
        QCOMPARE(downloads.count(), 1);
        QStringList asked = downloads.first().first().toStringList();
        // The order of the request is not part of the rule; the expected lists are already sorted.
        asked.sort();
        QCOMPARE(asked, fetched);
        // While files are awaited the document must not be shown. DownloadFilesReady then resumes
        // the export, and since nothing waits after it, the document must be shown before that
        // call returns.
        QVERIFY(!m_office.calls.contains("show"));
        window->DownloadFilesReady(false, true);
    }
    // The document is made once the files are there.
    QVERIFY(m_office.calls.contains("show"));
}

VEXA_TEST_MAIN(TestRecordDocumentCalls)
#include "tst_recordDocumentCalls.moc"
