/*
 * Drives the document export of a link form from template to finished text, with a fake hub
 * answering the requests and an office backend that keeps its documents in memory. A test opens a
 * view with its records loaded, puts a template in the form's folder, starts the export as the
 * Documents dialog would, and then compares the requests sent, the text or cells produced and the
 * state the view is left in. The window, the recording backend and the dialog answerer are shared
 * by the tests, so cleanup() empties them between data rows. Answers to message boxes have to be
 * registered before the step that opens the box. With a Sync hub an export is over when the call
 * returns; with a Deferred one it waits for flush().
 */
#include "DialogAnswerer.h"
#include "ExampleProject.h"
#include "FakeHub.h"
#include "OverlayCanceller.h"
#include "RecordingOfficeBackend.h"
#include "structureText.h"
#include "testMain.h"

#include "OM/form/omFormLink.h"
#include "OM/omLinkTree.h"
#include "aDetail/avDetail.h"
#include "aFilter/avFilterLink.h"
#include "aList/avListLink.h"
#include "documents/CardDocument.h"
#include "mainWindow/MainWindow.h"
#include "office/OfficeClipboard.h"
#include "structure/StructureOwner.h"
#include "view/viewFormLink.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTimer>

#include <memory>

using namespace Enums;

namespace {

// Clients with a filter on City (preset Minsk, record 9) and the orders and projects as child lists.
const char *const filteredForm =
    "<FR t=\"1\" id=\"40\" n=\"Client card\" oid=\"3\" btn=\"1,3,4\" etabs=\"1\" tabs=\"1\" >"
    "<FF><F id=\"5\" t=\"1\" l=\"1\" f=\"1\" /><F id=\"7\" t=\"10\" l=\"1\" f=\"1\" fini=\"Minsk\" />"
    "<F id=\"9\" t=\"2\" l=\"1\" tot=\"1\" /></FF>"
    "<CC><C n=\"Orders\" c_oid=\"12\" rel=\"1\" ctrl=\"1\" /><C n=\"Projects\" c_oid=\"5\" rel=\"2\" ctrl=\"1\" /></CC></FR>";
// The same lists without a filter: every client is listed.
const char *const plainForm =
    "<FR t=\"1\" id=\"41\" n=\"Clients\" oid=\"3\" btn=\"1,3,4\" etabs=\"1\" >"
    "<FF><F id=\"5\" t=\"1\" l=\"1\" /><F id=\"9\" t=\"2\" l=\"1\" tot=\"1\" /></FF>"
    "<CC><C n=\"Orders\" c_oid=\"12\" rel=\"1\" ctrl=\"1\" /><C n=\"Projects\" c_oid=\"5\" rel=\"2\" ctrl=\"1\" /></CC></FR>";



// What choosing a template in the Documents dialog does.
void exportDocument(viewFormLink *view, const QString &name, const QString &folder)
{
    // The slot is found by name at run time, so a changed signature still compiles and shows up as
    // a warning and an export that never starts. The view lives in the calling thread, which makes
    // this a direct call: with a Sync hub the results can be checked on the next line.
    QMetaObject::invokeMethod(view, "exportToOfficeClicked", Q_ARG(QString, name), Q_ARG(QString, folder));
}

// Joins the codes of the requests from index from onwards, as in "17 17 15". Callers take from as
// the size of hub.requests just before the export, which keeps the requests that loaded the
// records out of the result. With nothing sent since then the text is empty.
QString codes(const FakeHub &hub, int from)
{
    QStringList list;
    for (int i = from; i < hub.requests.size(); ++i)
        list << QString::number(hub.requests.at(i).code);
    return list.join(' ');
}

} // namespace

// The documents of a link form on the office in memory: the stages in both modes, the requests
// byte for byte, the values of card, list rows, child rows and filters, and every way an export
// breaks off.
class TestLinkFormDocuments : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls the slots in the order they are declared here. initTestCase() runs once, while
    // init() and cleanup() run around each data row, so nothing a row leaves in the office or the
    // dialogs reaches the next one.
    void initTestCase();
    void init();
    void cleanup();
    void stagesInBothModes_data();
    void stagesInBothModes();
    void requestTexts();
    void deletions_data();
    void deletions();
    void kindsKeepTheirWays_data();
    void kindsKeepTheirWays();
    void displayTexts_data();
    void displayTexts();
    void listRowsUseTheirRecords();
    void everyRecordOfTheFilter_data();
    void everyRecordOfTheFilter();
    void childBarcodesInSheetRows_data();
    void childBarcodesInSheetRows();
    void filterPlaceholders_data();
    void filterPlaceholders();
    void breakingOff_data();
    void breakingOff();
    void cancelledDocumentLeavesNothing_data();
    void cancelledDocumentLeavesNothing();
    void fetchedTemplates_data();
    void fetchedTemplates();
    void documentsButton_data();
    void documentsButton();
    void documentsOfARecordWithAPathForFolder_data();
    void documentsOfARecordWithAPathForFolder();

private:
    // A view of the form with the engine answering; its records loaded, client 42 current.
    viewFormLink *openView(FakeHub *hub, int formId);
    // A template in the form's folder with the text the office in memory gives it; a
    // spreadsheet's rows split at line feeds, their cells at tabs.
    QString addTemplate(int formId, const QString &name, const QString &text);
    QString formFolder(int formId) const;
    // The text of the document a template of the list form gives, "(not shown)" when none is shown.
    QString shownText(const QString &name, const QString &text);
    // The Documents button of the view: the card's when it has one, else the list's.
    static QAbstractButton *documentsButton(viewFormLink *view);

    // Declared before the other members, so it is destroyed after them.
    ExampleProject m_project;
    // Taken from m_project in initTestCase() and never deleted by this class; null until then.
    MainWindow *m_window = nullptr;
    // Registered by address as the current backend, so it has to live as long as exports can run.
    // Its texts and sheets are keyed by the absolute path of the template.
    RecordingOfficeBackend m_office;
    // Answers the message boxes a test expects; any other is an error.
    std::unique_ptr<DialogAnswerer> m_dialogs;
};

void TestLinkFormDocuments::initTestCase()
{
    QString problem;
    QVERIFY2(m_project.open(&problem), qPrintable(problem));
    m_window = m_project.window;
    // The two forms become part of the project once for the whole run; the tests reach them by the
    // ids in their texts, 40 with the filter and 41 without.
    QVERIFY(m_window->structure()->storeChanges({}, {structureText::form(filteredForm), structureText::form(plainForm)}));
    // From here on exports go to the recording backend instead of an installed office.
    OfficeBackend::setCurrent(&m_office);
}

void TestLinkFormDocuments::init()
{
    // A new answerer for each row, so that unexpected(), answered() and seenTexts() speak of that
    // row alone.
    m_dialogs = std::make_unique<DialogAnswerer>();
}

void TestLinkFormDocuments::cleanup()
{
    // Read before the answerer is destroyed in the next step. A box that no test announced fails
    // the row here, even when the test itself did not look at the boxes.
    QCOMPARE(m_dialogs->unexpected(), 0);
    m_dialogs.reset();
    // The views openView() makes are direct children of the window and nobody else deletes them.
    // The test's FakeHub was a local variable and is already gone at this point, so deleting a
    // view must not need an answer.
    qDeleteAll(m_window->findChildren<viewFormLink *>(QString(), Qt::FindDirectChildrenOnly));
    m_office.calls.clear();
    m_office.texts.clear();
    m_office.sheets.clear();
    // breakingOff() leaves foreign text on the clipboard; it must not be there when the next row
    // starts an export.
    OfficeClipboard::clear();
    m_project.restore();
}

// Only puts the path together from the project's folder and the form's full name. The folder need
// not exist; addTemplate() creates it when it is needed.
QString TestLinkFormDocuments::formFolder(int formId) const
{
    return QDir(m_window->projectFolder(m_window->projectName)).filePath(m_window->getForm(formId)->fullName());
}

QString TestLinkFormDocuments::addTemplate(int formId, const QString &name, const QString &text)
{
    QDir().mkpath(formFolder(formId));
    const QString path = QDir(formFolder(formId)).absoluteFilePath(name);
    QFile file(path);
    // Opening for writing is enough to create the file, which stays empty: the export needs a
    // template that exists on disk, while its content comes from m_office.texts under the same
    // path.
    file.open(QIODevice::WriteOnly);
    m_office.texts.insert(path, text);
    const QString suffix = QFileInfo(name).suffix();
    // The prefix covers both xlt and xltx. For these the text is also stored as one sheet: "a",
    // tab, "b", line feed, "c" becomes the rows {a, b} and {c}. Rows may differ in length.
    if (suffix == "ots" || suffix.startsWith("xlt")) {
        QList<QStringList> rows;
        for (const QString &row : text.split('\n'))
            rows << row.split('\t');
        m_office.sheets.insert(path, {rows});
    }
    return path;
}

viewFormLink *TestLinkFormDocuments::openView(FakeHub *hub, int formId)
{
    // Requests for templates and for the list of templates are left unanswered here, so a test can
    // set their answers with hub->answer(). The rest is served from the example project.
    hub->responder = [this](const FakeHub::Request &request, QByteArray *payload) {
        if (request.code == RC_GetTemplate || request.code == RC_TemplatesList)
            return false;
        return m_project.serve(request.code, request.payload, payload);
    };
    auto view = new viewFormLink(m_window, m_window->getForm(formId));
    view->setObjectName(QStringLiteral("viewForm_%1").arg(formId));
    // The hub has to be attached before LoadData(), whose requests it answers.
    hub->attach(view);
    view->show();
    // Loading runs in Sync mode whatever mode the test chose, so the records are there when the
    // view is returned. The mode is put back afterwards, and with a Deferred hub the export is
    // then the first thing that has to wait.
    const FakeHub::Mode mode = hub->mode;
    hub->mode = FakeHub::Sync;
    view->LoadData(42, false);
    hub->mode = mode;
    return view;
}

void TestLinkFormDocuments::stagesInBothModes_data()
{
    QTest::addColumn<bool>("remote");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("requests");
    QTest::addColumn<QString>("filled");

    // Two regions: each asks for the names it uses, the second only after the first is pasted;
    // the totals and the field stage (constants and functions outside the regions) once.
    // A region that names no field is repeated once per record all the same.
    const QString list = "Sum [total.Sum] [VAT]\n[Clients...][Name]: [Sum]\n[...Clients]\n"
                         "[Clients...]<[Upper(Name)]>[...Clients]\n[Clients...]*[...Clients]\n[Del(2)]xy.";
    // The first region's content ends with a line feed, so its copies give three lines, and the
    // line feed after the end marker adds the empty one. The total is 1234.50 + 10.00 = 1244.50;
    // Ivan has no sum and keeps just "Ivan: ". The region without names gives one star for each of
    // the three records, and [Del(2)] takes "xy" and leaves the full stop.
    const QString listFilled = "Sum 1244.50 20\nAnna: 1234.50\nBob: 10.00\nIvan: \n\n<ANNA><BOB><IVAN>\n***\n.";
    // Child lists first, then the card.
    const QString card = "[Name] born [Born] in [City.Title]\n[Orders...][Code] [Amount];[...Orders]\n"
                         "[Projects...]<[Project.Title]>[...Projects]\n[Unknown]";
    // Anna has three orders, two of them with the code A-17, so the equal rows are no mistake of
    // the copying. A name that no field has, [Unknown], stays in the document as typed.
    const QString cardFilled =
        "Anna born 01.01.2000 in Minsk\nA-17 150.00;A-17 150.00;A-18 99.90;\n<Bridge><Tunnel>\n[Unknown]";
    // Spreadsheets: cells split by tabs, rows by line feeds. A start marker inside a longer text
    // names no rows: that region is left as it is.
    const QString sheetList = "Sum\t[total.Sum]\t[VAT]\n[Clients...]\n[Name]\t[Sum]\n[...Clients]\n[Clients...]\n"
                              "[Upper(Name)]\n[...Clients]\nx [Clients...]\n[Name]\n[Del(1)]\tgone\nend";
    // In a sheet the rows holding the markers disappear with them, and [Del(1)] removes its whole
    // row, "gone" included, where in a text it removes characters. [Name] below the marker that
    // names no rows belongs to no region and is not filled.
    const QString sheetListFilled =
        "Sum\t1244.50\t20\nAnna\t1234.50\nBob\t10.00\nIvan\nANNA\nBOB\nIVAN\nx [Clients...]\n[Name]\nend";
    const QString sheetCard = "[Name]\t[Born]\n[Orders...]\n[Code]\t[Amount]\n[...Orders]\n[Projects...]\n"
                              "[Project.Title]\n[...Projects]\n[Unknown]";
    const QString sheetCardFilled = "Anna\t01.01.2000\nA-17\t150.00\nA-17\t150.00\nA-18\t99.90\nBridge\nTunnel\n[Unknown]";
    // Word: a part's end marker takes its paragraph mark only with the start marker's, so no
    // paragraphs run together and the text is Writer's.
    const QString &wordListFilled = listFilled;
    const QString &wordCardFilled = cardFilled;
    // Each of the eight templates runs once locally and once remotely with the same expected
    // result. A list expects one 16 for each region: three in the text, two in the sheet, whose
    // last start marker opens none. A card expects a 17 for each of its two child lists and then
    // the 15 for the card itself.
    for (bool remote : {false, true}) {
        const QString mode = remote ? ", remote, answers later" : ", local, answered at once";
        QTest::newRow(qPrintable("Word list document" + mode)) << remote << "dotx" << list << "16 16 16" << wordListFilled;
        QTest::newRow(qPrintable("Word card document" + mode)) << remote << "dot" << card << "17 17 15" << wordCardFilled;
        QTest::newRow(qPrintable("Excel list workbook" + mode)) << remote << "xltx" << sheetList << "16 16" << sheetListFilled;
        QTest::newRow(qPrintable("Excel card workbook" + mode)) << remote << "xlt" << sheetCard << "17 17 15" << sheetCardFilled;
        QTest::newRow(qPrintable("list document" + mode)) << remote << "ott" << list << "16 16 16" << listFilled;
        QTest::newRow(qPrintable("card document" + mode)) << remote << "ott" << card << "17 17 15" << cardFilled;
        QTest::newRow(qPrintable("list spreadsheet" + mode)) << remote << "ots" << sheetList << "16 16" << sheetListFilled;
        QTest::newRow(qPrintable("card spreadsheet" + mode)) << remote << "ots" << sheetCard << "17 17 15" << sheetCardFilled;
    }
}

void TestLinkFormDocuments::stagesInBothModes()
{
    QFETCH(bool, remote);
    QFETCH(QString, suffix);
    QFETCH(QString, text);
    QFETCH(QString, requests);
    QFETCH(QString, filled);
    // Gives [VAT] its value; it is a constant of the project and belongs to no record.
    m_window->getConstants()->insert("VAT", "20");
    FakeHub hub(remote ? FakeHub::Deferred : FakeHub::Sync);
    viewFormLink *view = openView(&hub, 41);
    // The project turns remote only after openView() has loaded the records, so just the export
    // runs under the remote kind.
    if (remote)
        m_window->setProjectKind(PT_Remote, false);
    const QString path = addTemplate(41, "doc." + suffix, text);
    const bool sheet = suffix == "ots" || suffix.startsWith("xlt");
    // Taken after loading, so codes() reports the requests of the export alone.
    const int before = hub.requests.size();
    exportDocument(view, "doc." + suffix, QString());
    // With a Deferred hub the export must still be waiting for its first answer. With a Sync hub
    // it may already be finished, so nothing is demanded then.
    QVERIFY(view->exportRunning() || !remote);
    hub.flush();
    QCOMPARE(codes(hub, before), requests);
    if (sheet) {
        QStringList rows;
        // Rows are as wide as the widest: their empty cells at the end are left out here.
        for (const QStringList &row : m_office.sheetsOf(path).value(0)) {
            QString joined = row.join('\t');
            // A row {"Ivan", ""} joins to "Ivan" and a tab; the tab is cut off so that the row
            // compares with the plain "Ivan" of the expected text.
            while (joined.endsWith('\t'))
                joined.chop(1);
            rows << joined;
        }
        QCOMPARE(rows.join('\n'), filled);
    } else {
        QCOMPARE(m_office.textOf(path), filled);
    }
    QVERIFY(m_office.calls.contains("show"));
    QVERIFY(!view->exportRunning());
    // The office objects must be released at the end of a good export too, not only when one
    // breaks off.
    QVERIFY(!view->wordApp && !view->excelApp);
    QVERIFY(!m_window->isProgressShown());
}

void TestLinkFormDocuments::requestTexts()
{
    FakeHub hub(FakeHub::Sync);
    viewFormLink *view = openView(&hub, 40);
    // Inside the region stand names of the list's records. Outside it, [City.Title] and [City.Main
    // client.Sum] are filled from the city chosen in the filter, which is why this one template
    // needs two kinds of request.
    const QString path = addTemplate(40, "r.ott",
                                     "[Client card...][Name] [Born] [City title][...Client card]\n"
                                     "[City.Title] [City.Main client.Sum]");
    const int before = hub.requests.size();
    exportDocument(view, "r.ott", QString());
    QList<QByteArray> sent;
    for (int i = before; i < hub.requests.size(); ++i) {
        // Keeps the export requests and drops whatever else the view sends meanwhile.
        if (hub.requests.at(i).code >= RC_ExportOfficeCard && hub.requests.at(i).code <= RC_ExportOfficeFilters)
            sent << QByteArray::number(hub.requests.at(i).code) + ": " + hub.requests.at(i).payload;
    }
    // The list asks for the names its region uses, in ascending sn, the alias of a Link to field
    // by the path of the field it shows; the filter on City asks for the chosen city's fields.
    QCOMPARE(sent, (QList<QByteArray>{
                       "16: 3||;-1||,3||+0||:0||,3||+5||:1||,3||+6||:9||,3||+7||.4||+2||;42||;" + view->listPane->sortRequestPart().toUtf8(),
                       QByteArray("18: 4||;9||;0||,4||+2||:1||,4||+8||.3||+5||:2||,4||+8||.3||+6||:3||,4||+8||.3||+8||:4||,4||+8||.3||+9"
                       "||:5||,4||+8||.3||+10||:6||,4||+8||.3||+11||:7||,4||+8||.3||+15||:8||,4||+8||.3||+16")}));
    // One line comes from the region, as the request named a single record, 42. The second line
    // holds the title of city 9 and the sum of its main client.
    QCOMPARE(m_office.textOf(path), QString("Anna 01.01.2000 Minsk\nMinsk 1234.50"));

    // The card of a card document: every name with its path, the template's path echoed.
    hub.requests.clear();
    const QString cardPath = addTemplate(40, "c.ott", "[Name]");
    // The requests were emptied before this second export, so value(0) below is the card request
    // of this template. It asks for all ten names although the template uses just [Name]. The sn
    // agree with those of the list request above: 0 is Name, 1 is Born and 9 is City title, whose
    // path leads over field 7 to the title.
    exportDocument(view, "c.ott", QString());
    QCOMPARE(hub.payloads(RC_ExportOfficeCard).value(0),
             "3||;42||;" + cardPath.toUtf8()
                 + "||;0||,3||+5||:1||,3||+6||:2||,3||+7||.4||+2||:3||,3||+8||:4||,3||+9||:5||,3||+10||:6||,3||+11"
                   "||:7||,3||+15||:8||,3||+16||:9||,3||+7||.4||+2");
    QCOMPARE(m_office.textOf(cardPath), QString("Anna"));
}

void TestLinkFormDocuments::deletions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("filled");
    // A positive count removes characters behind the placeholder, a negative one characters before
    // it, and the placeholder goes in both cases.
    QTest::newRow("characters after") << "x[Del(2)]abcd" << "xcd";
    QTest::newRow("characters before") << "ab[Del(-1)]c" << "ac";
    // A count beyond the end or the start of the text is cut to what is there: everything behind
    // the placeholder goes, or everything before it.
    QTest::newRow("more than there are") << "a[Del(999999999)]bc" << "a";
    QTest::newRow("more than there are before") << "ab[Del(-99)]c" << "c";
    // The first placeholder takes the "a" and the second the "b", each counted from where it
    // stands itself, so "c" remains.
    QTest::newRow("every occurrence at its own place") << "[Del(1)]a[Del(1)]bc" << "c";
    // The part before the question mark is compared with the current record's value. When it
    // holds, the count behind the mark applies; when it does not, just the placeholder disappears.
    QTest::newRow("a condition that holds") << "[Del(Status=Open?1)]ab" << "b";
    QTest::newRow("a condition that does not hold") << "[Del(Status=Closed?1)]ab" << "ab";
    // Without a value there is nothing to compare, and the placeholder stays as typed instead of
    // counting as false.
    QTest::newRow("a condition on no value") << "[Del(Missing=1?1)]ab" << "[Del(Missing=1?1)]ab";
    // Zero and a text that is no number are not read as deletions in Writer, so the placeholder
    // stays visible. Word drops it, as kindsKeepTheirWays_data() shows.
    QTest::newRow("zero") << "[Del(0)]ab" << "[Del(0)]ab";
    QTest::newRow("no number") << "[Del(x)]ab" << "[Del(x)]ab";
}

void TestLinkFormDocuments::deletions()
{
    QFETCH(QString, text);
    QFETCH(QString, filled);
    QCOMPARE(shownText("del.ott", text), filled);
}

void TestLinkFormDocuments::kindsKeepTheirWays_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("filled");
    // U+FFFC, the object replacement character, marks the place of a picture in the text the
    // office in memory returns.
    const QString picture(QChar(0xFFFC));
    QTest::newRow("Writer: a list part on lines of its own leaves the end marker's paragraph")
        << "l.ott" << "[Clients...]\n[Name]\n[...Clients]\nend" << "Anna\nBob\nIvan\n\nend";
    // The same template as in the row before: Writer keeps an empty line between "Ivan" and "end",
    // Word does not.
    QTest::newRow("Word: a list part on lines of its own takes its markers' paragraphs")
        << "l.dotx" << "[Clients...]\n[Name]\n[...Clients]\nend" << "Anna\nBob\nIvan\nend";
    QTest::newRow("Writer: a start marker without its end marker stays as typed")
        << "l.ott" << "[Clients...] end" << "[Clients...] end";
    QTest::newRow("Writer: a barcode at every occurrence of its placeholder")
        << "c.ott" << "[Code128(Name,40)] [Code128(Name,40)]" << picture + " " + picture;
    // The second placeholder stays as typed here, while Writer in the row before puts a picture in
    // both places.
    QTest::newRow("Word: a barcode where its placeholder occurs first")
        << "c.dotx" << "[Code128(Name,40)] [Code128(Name,40)]" << picture + " [Code128(Name,40)]";
    QTest::newRow("Writer: double apostrophes stay") << "c.ott" << "say ''hi''" << "say ''hi''";
    QTest::newRow("Word: double apostrophes become quotes") << "c.dotx" << "say ''hi''" << "say \"hi\"";
    QTest::newRow("Word: a Del that does not read removes itself") << "c.dotx" << "[Del(x)]ab [Del(0)]cd" << "ab cd";
    QTest::newRow("Writer: list copies take their pictures")
        << "l.ott" << "[Clients...]\n[Name] [Code128(Name,40)]\n[...Clients]\nend"
        << "Anna " + picture + "\nBob " + picture + "\nIvan " + picture + "\n\nend";
    // The limit to the first occurrence does not hold back the copies of a list part: each
    // record's copy gets its own picture.
    QTest::newRow("Word: list copies take their pictures")
        << "l.dotx" << "[Clients...]\n[Name] [Code128(Name,40)]\n[...Clients]\nend" << "Anna " + picture + "\nBob " + picture + "\nIvan " + picture + "\nend";
}

void TestLinkFormDocuments::kindsKeepTheirWays()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, filled);
    QCOMPARE(shownText(name, text), filled);
}

// The Sync hub finishes the export inside exportDocument(), so the text can be read at once.
// Whether the document was shown is told by "show" in m_office.calls, which is emptied in
// cleanup() and not here: a second use within one row would still see the "show" of the first.
QString TestLinkFormDocuments::shownText(const QString &name, const QString &text)
{
    FakeHub hub(FakeHub::Sync);
    viewFormLink *view = openView(&hub, 41);
    const QString path = addTemplate(41, name, text);
    exportDocument(view, name, QString());
    return m_office.calls.contains("show") ? m_office.textOf(path) : QStringLiteral("(not shown)");
}

void TestLinkFormDocuments::displayTexts_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("answer");
    // The values joined with a bar. In the first row 1234.5 gives 1234.50, the text 0 gives an
    // empty value and the empty text behind the last separator gives 0.00, hence "1234.50||0.00".
    QTest::addColumn<QString>("expected");
    // Sum has two decimals; only the text "0" itself reads empty in a list.
    QTest::newRow("numbers in C") << "C" << QByteArray("4||,1234.5||.0||.") << "1234.50||0.00";
    QTest::newRow("numbers in de_DE") << "de_DE" << QByteArray("4||,1234.5||.0||.") << "1234,50||0,00";
    // A date arrives as a Julian day number. The empty value behind the separator stays empty,
    // where a number would read 0.00.
    QTest::newRow("dates") << "C" << QByteArray("1||,2451545||.") << "01.01.2000|";
    QTest::newRow("combinations") << "C" << QByteArray("6||,#red##green#") << "red, green";
    // The entry under "x" is dropped and reading goes on with the next one, so exactly one list of
    // values remains.
    QTest::newRow("a key that is no number is passed over") << "C" << QByteArray("x||,1||:4||,2") << "2.00";
}

void TestLinkFormDocuments::displayTexts()
{
    QFETCH(QString, locale);
    QFETCH(QByteArray, answer);
    QFETCH(QString, expected);
    // The default locale belongs to the whole process. It is put back right after the answer is
    // read and before the comparisons, because a failing QCOMPARE leaves the function at once.
    const QLocale saved;
    QLocale::setDefault(QLocale(locale));
    FakeHub hub(FakeHub::Sync);
    viewFormLink *view = openView(&hub, 41);
    // No export runs in this test: the names are collected by hand and the answer is given
    // straight to the reader of list answers.
    view->collectExportNames();
    QHash<QString, QStringList> values;
    view->exportTables->readListAnswer(QString::fromUtf8(answer), &values);
    QLocale::setDefault(saved);
    QCOMPARE(values.size(), 1);
    QCOMPARE(values.constBegin().value().join('|'), expected);
}

void TestLinkFormDocuments::listRowsUseTheirRecords()
{
    FakeHub hub(FakeHub::Sync);
    viewFormLink *view = openView(&hub, 41);
    view->collectExportNames();
    // Values as a list answer would leave them: one list per name, one entry per record.
    view->exportValuesList = {{"[Sum]", {"7", "8", "9"}}, {"[Name]", {"a", "b", "c"}}};
    // [Sum] stands here twice and once more inside Fill. All of them must get the value of the
    // same record, so a row may take just one entry from the list of Sum.
    const QStringList placeholders{"[Sum]", "[Fill(Sum,4)]", "[Sum]", "[Upper(Name)]", "[VAT]"};
    m_window->getConstants()->insert("VAT", "20");
    QStringList rows;
    for (int i = 0; i < 3; ++i) {
        // Each call takes the next entry of every name used and fills replaceHash for one row. The
        // first call gives 7, 0007 and A, the second 8, 0008 and B. The constant VAT has no list
        // and stays 20.
        view->prepareReplaceHashes(placeholders, true, false);
        rows << QStringList{view->replaceHash.value("[Sum]"), view->replaceHash.value("[Fill(Sum,4)]"),
                            view->replaceHash.value("[Upper(Name)]"), view->replaceHash.value("[VAT]")}
                    .join(' ');
    }
    QCOMPARE(rows, (QStringList{"7 0007 A 20", "8 0008 B 20", "9 0009 C 20"}));
    // Three rows have used up the three entries.
    QVERIFY(view->exportValuesList.value("[Sum]").isEmpty());
    // A fourth row has no value left: the placeholder stays.
    view->prepareReplaceHashes({"[Sum]"}, true, false);
    QVERIFY(!view->replaceHash.contains("[Sum]"));

    // Child rows read the child tables.
    omFormLink *form = static_cast<omFormLink *>(m_window->getForm(41));
    // Orders is read from t12 with the number 12, which is also its c_oid. Projects is read from
    // t3_5 with the number 7, which is not its c_oid 5.
    QCOMPARE(view->collectChildExportFields(form->children.at(0)), qMakePair(12, QString("t12")));
    QCOMPARE(view->collectChildExportFields(form->children.at(1)), qMakePair(7, QString("t3_5")));
    // Two rows, the second with an empty role: an empty value still counts as the value of its
    // row.
    view->child_exportValuesList = {{"[Role]", {"lead", ""}}};
    view->prepareChildReplaceHashes({"[Role]", "[Upper(Role)]"});
    QCOMPARE(view->replaceHash.value("[Upper(Role)]"), QString("LEAD"));
    // The first call named Role twice and still took one entry, "lead". This one takes the empty
    // entry, after which the list is used up.
    view->prepareChildReplaceHashes({"[Role]"});
    QCOMPARE(view->replaceHash.value("[Role]"), QString());
    QVERIFY(view->child_exportValuesList.value("[Role]").isEmpty());
}

void TestLinkFormDocuments::everyRecordOfTheFilter_data()
{
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("requests");
    // The list shows a page; the document asks for the filter's records a page of 1000 at a
    // time: their ids, then their values.
    QTest::newRow("a page of two of three") << 2 << 3 << false << "ott" << "4 16";
    QTest::newRow("a page of two of three, remote") << 2 << 3 << true << "dotx" << "4 16";
    QTest::newRow("all on the page: no page is asked for") << 1000 << 3 << false << "ott" << "16";
    // 3000 records fill three pages exactly, and no fourth, empty page is asked for. With 2500 the
    // third page holds the last 500.
    QTest::newRow("a page of 1000 of 3000, spreadsheet") << 1000 << 3000 << false << "ots" << "4 16 4 16 4 16";
    QTest::newRow("a page of 1000 of 2500, workbook, remote") << 1000 << 2500 << true << "xltx" << "4 16 4 16 4 16";
}

// A list document holds every record of the filter in the list's order, not the page the list
// shows, and its total is that of the records it holds.
void TestLinkFormDocuments::everyRecordOfTheFilter()
{
    QFETCH(int, pageSize);
    QFETCH(int, records);
    QFETCH(bool, remote);
    QFETCH(QString, suffix);
    QFETCH(QString, requests);
    QSqlDatabase *base = m_window->getDB(false);
    QVERIFY(base->transaction());
    // The added clients are never committed. The guard rolls them back on each way out, also when
    // a check below fails and returns early. The query is declared after it and so is destroyed
    // before the rollback.
    const auto rollback = qScopeGuard([base] { base->rollback(); });
    // The example project has three clients of its own, so only the difference is added, and none
    // when three are wanted.
    QVERIFY(ExampleProject::addClients(base, records - 3, false));
    QSqlQuery query(*base);
    QStringList expected;
    double total = 0;
    // The expected lines come straight from the table, f5 for the name and f9 for the sum, ordered
    // by name as the list is.
    QVERIFY(query.exec("SELECT f5, f9 FROM t3 ORDER BY f5"));
    while (query.next()) {
        const double sum = query.value(1).toDouble();
        total += sum;
        // A sum of zero or none shows as nothing, and trimming removes the space before it: Ivan
        // gives "Ivan", Bob gives "Bob 10.00".
        expected << QString(query.value(0).toString() + ' ' + (sum == 0 ? QString() : QString::number(sum, 'f', 2))).trimmed();
    }
    QCOMPARE(expected.size(), records);
    expected << "Total " + QString::number(total, 'f', 2);

    // Set before the view is opened, as the view loads its first page there.
    m_window->pageSize = pageSize;
    FakeHub hub(remote ? FakeHub::Deferred : FakeHub::Sync);
    viewFormLink *view = openView(&hub, 41);
    // The list must know the count of the whole filter while holding the ids of one page only;
    // otherwise the row would not test what its name says.
    QCOMPARE(view->listPane->filteredCount, records);
    QCOMPARE(view->listPane->recordIds().size(), qMin(pageSize, records));
    if (remote)
        m_window->setProjectKind(PT_Remote, false);
    const bool sheet = suffix == "ots" || suffix.startsWith("xlt");
    const QString text = sheet ? "[Clients...]\n[Name]\t[Sum]\n[...Clients]\nTotal\t[total.Sum]"
                               : "[Clients...]\n[Name] [Sum]\n[...Clients]\nTotal [total.Sum]";
    const QString path = addTemplate(41, "all." + suffix, text);
    const int before = hub.requests.size();
    exportDocument(view, "all." + suffix, QString());
    hub.flush();
    QCOMPARE(codes(hub, before), requests);
    QVERIFY(m_office.calls.contains("show"));
    QVERIFY(!view->exportRunning());
    QStringList lines;
    // Trimming removes what an empty sum leaves at the end of a line. In the text branch empty
    // lines are skipped, as Writer keeps one behind the region and Word does not, and both are
    // compared with the same list.
    if (sheet) {
        for (const QStringList &row : m_office.sheetsOf(path).value(0))
            lines << row.join(' ').trimmed();
    } else {
        for (const QString &line : m_office.textOf(path).split('\n', Qt::SkipEmptyParts))
            lines << line.trimmed();
    }
    // The sizes are compared first, so that a missing page is reported as a wrong count and not as
    // one differing line.
    QCOMPARE(lines.size(), expected.size());
    QCOMPARE(lines, expected);
}

void TestLinkFormDocuments::childBarcodesInSheetRows_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("workbook") << "xltx";
    QTest::newRow("spreadsheet") << "ots";
}

// The barcodes of a child list's rows stand in each copy's own cell, as in text documents;
// the card's barcode where its placeholder was.
void TestLinkFormDocuments::childBarcodesInSheetRows()
{
    QFETCH(QString, suffix);
    FakeHub hub(FakeHub::Sync);
    viewFormLink *view = openView(&hub, 40);
    // One barcode stands in the card's row and one in the row that is repeated for each order, the
    // latter with a size of its own.
    const QString text = "[Name]\t[Code128(Name)]\n[Orders...]\n[Code]\t[Code128(Code,60)]\n[...Orders]\nend";
    const QString path = addTemplate(40, "codes." + suffix, text);
    exportDocument(view, "codes." + suffix, QString());
    QVERIFY(m_office.calls.contains("show"));
    QStringList placed;
    // Takes the coded text out of the picture's file name and the position out of the recorded
    // call: sheet, row and column, each counted from zero.
    const QRegularExpression picture("^picture .*/barcode_code128_(.*)\\.png at (\\d+:\\d+:\\d+)$");
    for (const QString &call : qAsConst(m_office.calls)) {
        const QRegularExpressionMatch match = picture.match(call);
        if (match.hasMatch())
            placed << match.captured(1) + " at " + match.captured(2);
    }
    // Anna's orders by code, in rows 2 to 4 of the first sheet, column B.
    QCOMPARE(placed, (QStringList{"A-17 at 0:1:1", "A-17 at 0:2:1", "A-18 at 0:3:1", "Anna at 0:0:1"}));
    // The marker rows are gone, so the five rows left agree with the positions above. A cell whose
    // barcode was placed holds no text, and "end" is padded to the two columns of the widest row.
    QStringList cells;
    for (const QStringList &row : m_office.sheetsOf(path).value(0))
        cells << row.join('|');
    QCOMPARE(cells, (QStringList{"Anna|", "A-17|", "A-17|", "A-18|", "end|"}));
}

void TestLinkFormDocuments::filterPlaceholders_data()
{
    QTest::addColumn<int>("fieldId");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // The ids of fields whose placeholders cannot be filled from the filter's text and have to be
    // asked for first.
    QTest::addColumn<QList<int>>("pending");
    QTest::newRow("number range") << 9 << "10;20" << QStringList{"[Sum.1]=10", "[Sum.2]=20"} << QList<int>();
    // A missing upper bound still fills [Sum.2], with nothing, so that the placeholder does not
    // stay in the document.
    QTest::newRow("number from only") << 9 << "10;" << QStringList{"[Sum.1]=10", "[Sum.2]="} << QList<int>();
    QTest::newRow("empty number") << 9 << "" << QStringList{"[Sum.1]=", "[Sum.2]="} << QList<int>();
    // A number filter has at most two parts. With a third, no name is filled at all.
    QTest::newRow("three number parts") << 9 << "1;2;3" << QStringList() << QList<int>();
    // The four parts go to .1, .2, .D and .M in this order; the last two are empty here.
    QTest::newRow("date") << 6 << "01.01.2000;31.12.2000;;" << QStringList{"[Born.1]=01.01.2000", "[Born.2]=31.12.2000", "[Born.D]=", "[Born.M]="} << QList<int>();
    // Unlike an empty number, an empty date fills none of its names.
    QTest::newRow("empty date") << 6 << "" << QStringList() << QList<int>();
    // A text is taken whole: the semicolon does not split it.
    QTest::newRow("text") << 5 << "An;na" << QStringList{"[Name]=An;na"} << QList<int>();
    QTest::newRow("link to field under its own name") << 18 << "Minsk" << QStringList{"[City title]=Minsk"} << QList<int>();
    // The text is the id of the chosen record. No placeholder is filled yet; the field is returned
    // as pending instead.
    QTest::newRow("object with a record") << 7 << "9" << QStringList() << QList<int>{7};
    // With no record there is nothing to ask for, so each name that leads through City is emptied
    // at once and nothing is pending.
    QTest::newRow("object without a record empties its names")
        << 7 << "" << QStringList{"[City.Main client.Born]=", "[City.Main client.Budget total]=", "[City.Main client.Groups]=",
                                  "[City.Main client.Name]=", "[City.Main client.Orders total]=", "[City.Main client.Status]=",
                                  "[City.Main client.Sum]=", "[City.Main client.Tags]=", "[City.Title]="}
        << QList<int>();
    QTest::newRow("no such field") << 99 << "x" << QStringList() << QList<int>();
}

void TestLinkFormDocuments::filterPlaceholders()
{
    QFETCH(int, fieldId);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QFETCH(QList<int>, pending);
    FakeHub hub(FakeHub::Sync);
    viewFormLink *view = openView(&hub, 41);
    QCOMPARE(view->prepareFiltersReplaceHash({{fieldId, text}}), pending);
    QStringList got;
    for (auto it = view->replaceHash.constBegin(); it != view->replaceHash.constEnd(); ++it)
        got << it.key() + "=" + it.value();
    // Sorted so that the order of entries in replaceHash plays no part. The expected lists above
    // have to be written in sorted order for the same reason.
    got.sort();
    QCOMPARE(got, expected);
}

void TestLinkFormDocuments::breakingOff_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    const QString taken = "Creation of the document interrupted: clipboard operation was performed.";
    // No message is expected from the export in this case, and a box that appeared all the same
    // would also fail in cleanup().
    QTest::newRow("the list request fails") << "error" << "l.ott" << QString();
    QTest::newRow("a card answer without its values")
        << "short" << "c.ott" << "The document could not be made from the template.";
    QTest::newRow("the clipboard changes while records are pasted") << "clipboard" << "l.ott" << taken;
    QTest::newRow("the clipboard changes while Word pastes records") << "clipboard" << "l.dotx" << taken;
    QTest::newRow("the clipboard changes while Excel fills a band") << "clipboard" << "l.xltx" << taken;
}

void TestLinkFormDocuments::breakingOff()
{
    QFETCH(QString, how);
    QFETCH(QString, name);
    QFETCH(QString, message);
    // Answers are held back, so the export is still under way when the disturbance comes.
    FakeHub hub(FakeHub::Deferred);
    viewFormLink *view = openView(&hub, 41);
    m_window->setProjectKind(PT_Remote, false);
    // The short answer is one to a card request, so that case needs a template with a card's name;
    // the others need a region of records.
    const QString path = addTemplate(41, name, how == "short" ? "[Name]" : "[Clients...][Name][...Clients]");
    // A sheet region needs its markers in rows of their own. The one-line text would have put both
    // markers and the name into a single cell, so the sheet is replaced here.
    m_office.sheets.insert(path, {{{"[Clients...]"}, {"[Name]"}, {"[...Clients]"}}});
    // Registered before the export starts, as the box opens while the export breaks off.
    if (!message.isEmpty())
        m_dialogs->clickButton("OK");
    exportDocument(view, name, QString());
    if (how == "clipboard") {
        // Another program takes the clipboard while the records go in.
        QTimer::singleShot(0, [] { OfficeClipboard::setText("someone else's text"); });
        // A timer of zero fires only when events are processed, so the foreign text arrives during
        // this flush and not before the export has begun pasting.
        hub.flush();
    } else if (how == "error") {
        // The first answer is still held back, so the failure meets an export that is waiting. It
        // is reported to the view directly and flush() is not called.
        QVERIFY(view->exportRunning());
        view->requestFailed(-112);
    } else if (how == "short") {
        // Given to the view by hand in place of the held answer: a text with no separator and no
        // values behind it.
        view->HandleAnswer(RC_ExportOfficeCard, "only a path");
    }
    QVERIFY(!view->exportRunning());
    QVERIFY(!view->wordApp && !view->excelApp);
    // Pictures prepared for the document must be let go as well, whichever way the export ended.
    QVERIFY(!view->exportPictures);
    QVERIFY(!m_window->isProgressShown());
    QVERIFY(!m_office.calls.contains("show"));
    // The half-made document was opened, so it has to be closed, and the check before proves that
    // it was not shown.
    QVERIFY(m_office.calls.contains("close"));
    QCOMPARE(m_dialogs->seenTexts().value(0), message);
    // Documents is offered again.
    addTemplate(41, "again.ott", "[Name]");
    // Answers come at once from here on. As no "show" was recorded up to now, the one checked
    // below can only be that of the second export.
    hub.mode = FakeHub::Sync;
    exportDocument(view, "again.ott", QString());
    QVERIFY(m_office.calls.contains("show"));
}

void TestLinkFormDocuments::cancelledDocumentLeavesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Excel workbook") << "long.xltx";
    QTest::newRow("Calc spreadsheet") << "long.ots";
    QTest::newRow("Word document") << "long.dotx";
    QTest::newRow("Writer document") << "long.ott";
}

void TestLinkFormDocuments::cancelledDocumentLeavesNothing()
{
    QFETCH(QString, name);
    FakeHub hub(FakeHub::Sync);
    viewFormLink *view = openView(&hub, 41);
    const QString path = addTemplate(41, name, "[Clients...][Name]\n[...Clients]\n");
    // Replaces the sheet made from the text: the markers stand in rows of their own, with a band
    // of two cells between them.
    m_office.sheets.insert(path, {{{"[Clients...]"}, {"[Name]", "[Sum]"}, {"[...Clients]"}}});
    {
        // The overlay's Cancel is pressed as soon as the overlay tells how many records are done.
        OverlayCanceller user(m_window->progressOverlay(), "Creating document");
        // The hub is in Sync mode, so the whole export, the press of Cancel included, happens
        // within this call.
        exportDocument(view, name, QString());
        QVERIFY(user.cancelShown());
        // The text names the region and counts its records, 1 of 3 being the first of the three
        // clients: Cancel takes effect between records, not only between stages.
        QVERIFY2(user.told().startsWith("Creating document (Clients: record 1 of 3)"), qPrintable(user.told()));
    }
    // No half-made document stays open, none is shown, no box is shown; Documents is offered again.
    QVERIFY(!view->exportRunning());
    QVERIFY(!view->wordApp && !view->excelApp);
    QVERIFY(m_office.calls.contains("close"));
    QVERIFY(!m_office.calls.contains("show"));
    QCOMPARE(m_dialogs->seenTexts(), QStringList());
    QVERIFY(documentsButton(view)->isEnabled());
    // The overlay may go away a little later than the export ends, so this check lets events run
    // and repeats until it holds or the time of QTRY_VERIFY is over.
    QTRY_VERIFY(!m_window->isProgressShown());
}

void TestLinkFormDocuments::fetchedTemplates_data()
{
    QTest::addColumn<QString>("folder");
    // A well-formed answer has three parts divided by three bars: a header of the file's name and
    // one more part after a colon, the time of the file, and the content. The rows below break the
    // header, the separators or the name one at a time.
    QTest::addColumn<QByteArray>("answer");
    // Path of the stored file within the form's folder; empty where the answer must be refused and
    // nothing written.
    QTest::addColumn<QString>("stored");
    QTest::newRow("into the sub-folder asked") << "Reports" << QByteArray("Invoice.ott:x|||20150126103000|||[Name]")
                                               << "Reports/Invoice.ott";
    QTest::newRow("into the form folder") << "" << QByteArray("Invoice.ott:x|||20150126103000|||[Name]") << "Invoice.ott";
    QTest::newRow("without a separator") << "" << QByteArray("Invoice.ott:x") << "";
    QTest::newRow("three header parts") << "" << QByteArray("Invoice.ott:x:y|||20150126103000|||[Name]") << "";
    // The name in the answer has to be the one asked for; the server cannot choose where the file
    // goes by sending a different one.
    QTest::newRow("another name") << "" << QByteArray("Other.ott:x|||20150126103000|||[Name]") << "";
    QTest::newRow("a path") << "" << QByteArray("../Invoice.ott:x|||20150126103000|||[Name]") << "";
    QTest::newRow("a sub-folder that is a path") << "../up" << QByteArray("Invoice.ott:x|||20150126103000|||[Name]") << "";
}

void TestLinkFormDocuments::fetchedTemplates()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, answer);
    QFETCH(QString, stored);
    FakeHub hub(FakeHub::Sync);
    viewFormLink *view = openView(&hub, 41);
    m_window->setProjectKind(PT_Remote, false);
    // A template found on disk is used without a request, also in a remote project, so the folder
    // is removed to make the view fetch it.
    QDir(formFolder(41)).removeRecursively();
    // A file left one level up would spoil the check below that nothing was written outside the
    // form's folder.
    QDir(formFolder(41) + "/..").remove("Invoice.ott");
    const QString target = QDir(formFolder(41)).absoluteFilePath(stored);
    // The office in memory looks up its text by path, so the text is entered under the expected
    // place beforehand, although the answer carries the same content.
    m_office.texts.insert(target, "[Name]");
    hub.answer(RC_GetTemplate, answer);
    // Only the refused cases open a box, and an announced answer belongs to those alone.
    if (stored.isEmpty())
        m_dialogs->clickButton("OK");
    exportDocument(view, "Invoice.ott", folder);
    if (stored.isEmpty()) {
        // A sub-folder that is no folder name is not asked for at all.
        QCOMPARE(m_dialogs->seenTexts(), QStringList{folder.contains('/')
                                                         ? "The template \"Invoice.ott\" was not found."
                                                         : "The template \"Invoice.ott\" could not be loaded from the server."});
        // Both sides must agree: a folder with a slash sends no request, any other sends one even
        // though its answer is refused later.
        QVERIFY(folder.contains('/') == hub.payloads(RC_GetTemplate).isEmpty());
        QVERIFY(!QFileInfo::exists(QDir(formFolder(41)).filePath("Invoice.ott")));
        QVERIFY(!QFileInfo::exists(QDir(formFolder(41)).filePath("../Invoice.ott")));
        QVERIFY(!view->exportRunning());
        QVERIFY(!m_window->isProgressShown());
        return;
    }
    // The request carries the form's id, the sub-folder, empty for the form's own folder, and the
    // template's name.
    QCOMPARE(hub.payloads(RC_GetTemplate).value(0), "41||;" + folder.toUtf8() + "||;Invoice.ott||;Anna");
    // The stored file gets the time given in the answer, not the time of the download.
    QCOMPARE(QFileInfo(target).lastModified(), QDateTime(QDate(2015, 1, 26), QTime(10, 30)));
    QCOMPARE(m_office.textOf(target), QString("Anna"));
}

QAbstractButton *TestLinkFormDocuments::documentsButton(viewFormLink *view)
{
    // The two panes are of different classes, so one branch is cast to QWidget to give the
    // conditional a common type. The result is null when the pane has no button of that name.
    QWidget *pane = view->cardPane ? static_cast<QWidget *>(view->cardPane) : view->listPane;
    return pane->findChild<QAbstractButton *>("btn_Documents");
}

void TestLinkFormDocuments::documentsButton_data()
{
    QTest::addColumn<int>("formId");
    QTest::addColumn<bool>("remote");
    QTest::newRow("the card's, served here") << 40 << false;
    QTest::newRow("the list's without a card, served here") << 41 << false;
    QTest::newRow("the card's, served elsewhere") << 40 << true;
    QTest::newRow("the list's without a card, served elsewhere") << 41 << true;
}

// The form's template folder is named by the record's city: Anna's documents come from the
// sub-folder Minsk, whatever the form folder itself holds.
void TestLinkFormDocuments::documentsButton()
{
    QFETCH(int, formId);
    QFETCH(bool, remote);
    auto form = static_cast<omFormLink *>(m_window->getForm(formId));
    // The form object belongs to the window and outlives the test, so the folder is cleared again
    // at the end, and officeSuiteFound is set back with it.
    form->templateFolder = "[City.Title]";
    // Writer and Calc templates are offered: an office suite is there.
    m_window->officeSuiteFound = true;
    const QString minsk = QDir(formFolder(formId)).absoluteFilePath("Minsk/minsk.ott");
    // Remotely the folder is removed, so both the list and the template have to come from the hub.
    // Locally top.ott is put into the form's folder as a decoy: it must not be listed, as the
    // record's sub-folder is Minsk.
    if (remote) {
        m_window->setProjectKind(PT_Remote, false);
        QDir(formFolder(formId)).removeRecursively();
        m_office.texts.insert(minsk, "Card of [Name]");
    } else {
        addTemplate(formId, "top.ott", "Top");
        QDir().mkpath(QFileInfo(minsk).absolutePath());
        // The temporary file object creates the empty template and closes it at the end of the
        // statement.
        QFile(minsk).open(QIODevice::WriteOnly);
        m_office.texts.insert(minsk, "Card of [Name]");
    }
    FakeHub hub(FakeHub::Sync);
    // A server lists templates of the form folder and of the sub-folders of Minsk and Vilnius.
    hub.answer(RC_TemplatesList, QByteArray::number(formId)
                                     + "||;top.ott:20150126103000||:minsk.ott:20150126103000:Minsk"
                                       "||:vilnius.ott:20150126103000:Vilnius||:../x.ott:20150126103000:Minsk");
    // openView() leaves this code and the one of the template list unanswered, so these two
    // answers take effect.
    hub.answer(RC_GetTemplate, "minsk.ott:x|||20150126103000|||Card of [Name]");
    viewFormLink *view = openView(&hub, formId);
    QAbstractButton *button = documentsButton(view);
    QVERIFY(button && !button->isHidden() && button->isEnabled());

    QStringList listed;
    // Runs on the open dialog while button->click() is still waiting for it, so it has to be
    // registered first. The names are gathered before a row is chosen, and the row has to be
    // current before the button that opens the document is pressed.
    m_dialogs->answerWith([&listed](QWidget *dialog) {
        auto list = dialog->findChild<QListWidget *>("listDocuments");
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        list->setCurrentRow(0);
        dialog->findChild<QPushButton *>("ctrl_OpenClose")->click();
    });
    button->click();
    QCOMPARE(m_dialogs->answered(), 1);
    // One entry, without its suffix: top.ott lies in the form's folder, vilnius.ott belongs to
    // another city, and ../x.ott is a path although it claims the folder Minsk.
    QCOMPARE(listed, QStringList{"minsk"});
    // Remotely the template is fetched with the record's folder in the request. A local project
    // must not ask for it at all.
    if (remote)
        QCOMPARE(hub.payloads(RC_GetTemplate).value(0), QByteArray::number(formId) + "||;Minsk||;minsk.ott||;Anna");
    else
        QVERIFY(hub.payloads(RC_GetTemplate).isEmpty());
    QVERIFY(m_office.calls.contains("show"));
    QCOMPARE(m_office.textOf(minsk), QString("Card of Anna"));
    // The path from the server's list must not have left a file above the form's folder either.
    QVERIFY(!QFileInfo::exists(QDir(formFolder(formId)).absoluteFilePath("../x.ott")));
    form->templateFolder.clear();
    m_window->officeSuiteFound = false;
}

void TestLinkFormDocuments::documentsOfARecordWithAPathForFolder_data()
{
    QTest::addColumn<int>("formId");
    QTest::newRow("the card's button") << 40;
    QTest::newRow("the list's button without a card") << 41;
}

// A record whose folder value climbs out of the form's folder opens no list: the user is told.
void TestLinkFormDocuments::documentsOfARecordWithAPathForFolder()
{
    QFETCH(int, formId);
    auto form = static_cast<omFormLink *>(m_window->getForm(formId));
    form->templateFolder = "[City.Title]";
    addTemplate(formId, "top.ott", "Top");
    FakeHub hub(FakeHub::Sync);
    viewFormLink *view = openView(&hub, formId);
    // Replaces the responder set in openView(), after the first load with the true city. The
    // second load below then brings the same record with a folder value of two dots.
    hub.responder = [this](const FakeHub::Request &request, QByteArray *payload) {
        if (!m_project.serve(request.code, request.payload, payload))
            return false;
        // Only a Minsk that directly follows the separator is replaced, that is, one at the start
        // of a value.
        payload->replace("||,Minsk", "||,..");
        return true;
    };
    view->LoadData(42, false);
    // A card keeps the folder of its one record, while a list keeps the folders by record id, here
    // for 42.
    if (view->cardPane)
        QCOMPARE(view->cardPane->templateFolderValue, QString(".."));
    else
        QCOMPARE(view->listPane->templateFolderValues.value(42), QString(".."));
    m_dialogs->clickButton("OK");
    // The button stays visible with an unusable folder; the message comes when it is pressed.
    QVERIFY(!documentsButton(view)->isHidden());
    documentsButton(view)->click();
    QCOMPARE(m_dialogs->seenTexts(), QStringList{"The template folder \"..\" of this record is not a valid folder name."});
    QVERIFY(!m_office.calls.contains("show"));
    // Set back for the same reason as in documentsButton(): the form is shared with the other
    // tests.
    form->templateFolder.clear();
}

// Supplies the program's entry point for this class. The class with Q_OBJECT is defined in a .cpp,
// so the moc output has to be included after it, as done below.
VEXA_TEST_MAIN(TestLinkFormDocuments)
#include "tst_linkFormDocuments.moc"
