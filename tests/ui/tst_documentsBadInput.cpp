#include "DialogAnswerer.h"
#include "ExampleProject.h"
#include "FakeHub.h"
#include "FileOpenerRecorder.h"
#include "MemoryDisk.h"
#include "OverlayCanceller.h"
#include "RecordingOfficeBackend.h"
#include "externalTool.h"
#include "structureText.h"
#include "testMain.h"

#include "OM/form/omFormBal.h"
#include "OM/form/omFormLink.h"
#include "form/formSdi.h"
#include "mainWindow/MainWindow.h"
#include "structure/StructureOwner.h"
#include "view/viewFormBal.h"
#include "view/viewFormLink.h"
#include "view/viewFormResult.h"
#include "office/OfficeStarter.h"

#include <QAbstractButton>
#include <QDebug>
#include <QDirIterator>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <memory>

using namespace Enums;

namespace {

// The five places with a Documents button, and the folder their templates lie in.
enum Source { RecordWindowCard, LinkCard, LinkList, ResultList, BalanceCard };

void addSources()
{
    QTest::addColumn<int>("source");
    QTest::newRow("record window card") << int(RecordWindowCard);
    QTest::newRow("link form card") << int(LinkCard);
    QTest::newRow("link form without card") << int(LinkList);
    QTest::newRow("result list") << int(ResultList);
    QTest::newRow("balance card") << int(BalanceCard);
}

// A card of Clients whose records' templates lie in the sub-folder of their city, and a list of
// Clients without a card.
const char *const cardForm = "<FR t=\"1\" id=\"40\" n=\"Client card\" oid=\"3\" btn=\"1,3,4\" etabs=\"1\" tabs=\"1\" >"
                             "<FF><F id=\"5\" t=\"1\" l=\"1\" /></FF></FR>";
const char *const listForm = "<FR t=\"1\" id=\"41\" n=\"Client list\" oid=\"3\" btn=\"1,3,4\" etabs=\"1\" >"
                             "<FF><F id=\"5\" t=\"1\" l=\"1\" /></FF></FR>";

const QByteArray stamp = "20150126103000";

// The project folder's entries, by their paths inside it.
QStringList entriesOf(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

// Answers the Documents dialog: its entries go to *listed, the first is chosen once meanwhile
// (what happens while the user looks) has run.
void chooseFirst(DialogAnswerer *answers, QStringList *listed, const std::function<void()> &meanwhile = {})
{
    answers->answerWith([listed, meanwhile](QWidget *dialog) {
        auto list = dialog->findChild<QListWidget *>("listDocuments");
        for (int row = 0; row < list->count(); ++row)
            *listed << list->item(row)->text();
        list->setCurrentRow(0);
        if (meanwhile)
            meanwhile();
        dialog->findChild<QPushButton *>("ctrl_OpenClose")->click();
    });
}

} // namespace

// What a user meets when a template cannot be used as it was listed, at each of the five places
// with a Documents button: a template removed from its folder while the Documents dialog is
// open, and a server whose template list names paths instead of file names. The user is told or
// is not offered the name; no document is made; nothing is written outside the template folder.
// And a long document the user cancels from the progress overlay.
class TestDocumentsBadInput : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void templateRemovedWhileTheDialogIsOpen_data();
    void templateRemovedWhileTheDialogIsOpen();
    void serverListNamingPaths_data();
    void serverListNamingPaths();
    void cancelledLongDocument_data();
    void cancelledLongDocument();
    void documentNotShownIsTold_data();
    void documentNotShownIsTold();
    void documentOnAFullDiskIsTold();
    void documentKeptWholeOrToldItIsNot();
    void officeStoppedWhileLoadingIsTold_data();
    void officeStoppedWhileLoadingIsTold();
    void templateThatUnpacksTooFarIsRefused();
    void templateLinksLeavingTheirFolder_data();
    void templateLinksLeavingTheirFolder();

private:
    // The window of the source, its requests answered by the engine through the hub (a
    // template list and a template by what the test queues), on Anna (42) where it shows a
    // record.
    QWidget *openSource(Source source, FakeHub *hub);
    // The one Documents button the window shows.
    static QAbstractButton *documentsButton(QWidget *window);
    // The template folder of the source, for Anna.
    QString templateFolder(Source source) const;
    // A template file of that name in the source's folder, the office knowing it by that text.
    QString placeTemplate(Source source, const QString &name, const QString &text);
    int sourceId(Source source) const;

    ExampleProject m_project;
    MainWindow *m_window = nullptr;
    RecordingOfficeBackend m_office;
    std::unique_ptr<omFormBal> m_balance;
    std::unique_ptr<QWidget> m_open;
};

void TestDocumentsBadInput::initTestCase()
{
    QString problem;
    QVERIFY2(m_project.open(&problem), qPrintable(problem));
    m_window = m_project.window;
    auto card = static_cast<omFormLink *>(structureText::form(cardForm));
    card->templateFolder = "[City.Title]";
    QVERIFY(m_window->structure()->storeChanges({}, {card, structureText::form(listForm)}));
    m_balance = ExampleProject::accountBalanceForm();
    m_window->resize(1000, 600);
    m_window->show();
    OfficeBackend::setCurrent(&m_office);
}

void TestDocumentsBadInput::cleanup()
{
    m_open.reset();
    m_office.calls.clear();
    m_office.texts.clear();
    m_project.restore();
    for (const Source source : {RecordWindowCard, LinkCard, LinkList, ResultList, BalanceCard})
        QDir(templateFolder(source)).removeRecursively();
}

int TestDocumentsBadInput::sourceId(Source source) const
{
    switch (source) {
    case RecordWindowCard:
        return 3;
    case LinkCard:
        return 40;
    case LinkList:
        return 41;
    case ResultList:
        return 31;
    case BalanceCard:
        return m_balance->id;
    }
    return -1;
}

QString TestDocumentsBadInput::templateFolder(Source source) const
{
    const QDir project(m_window->projectFolder(m_window->projectName));
    switch (source) {
    case RecordWindowCard:
        return project.filePath(m_window->getObject(3)->fullName());
    case LinkCard:
        return project.filePath(m_window->getForm(40)->fullName() + "/Minsk");
    case BalanceCard:
        return project.filePath(m_balance->fullName());
    default:
        return project.filePath(m_window->getForm(sourceId(source))->fullName());
    }
}

QString TestDocumentsBadInput::placeTemplate(Source source, const QString &name, const QString &text)
{
    const QString folder = templateFolder(source);
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qWarning() << "cannot write" << path;
    m_office.texts.insert(path, text);
    return path;
}

QWidget *TestDocumentsBadInput::openSource(Source source, FakeHub *hub)
{
    hub->responder = [this](const FakeHub::Request &request, QByteArray *payload) {
        if (request.code == RC_GetTemplate || request.code == RC_TemplatesList)
            return false;
        return m_project.serve(request.code, request.payload, payload);
    };
    QWidget *window = nullptr;
    const auto attached = [hub, &window](auto *made) {
        hub->attach(made);
        window = made;
    };
    switch (source) {
    case RecordWindowCard:
        attached(new formSdi(m_window, m_window->getObject(3)));
        break;
    case LinkCard:
    case LinkList:
        attached(new viewFormLink(m_window, m_window->getForm(sourceId(source))));
        break;
    case ResultList:
        attached(new viewFormResult(m_window, m_window->getForm(31)));
        break;
    case BalanceCard:
        attached(new viewFormBal(m_window, m_balance.get()));
        break;
    }
    m_open.reset(window);
    window->setObjectName(QString(source == RecordWindowCard ? "formSdi_%1" : "viewForm_%1").arg(sourceId(source)));
    window->show();
    switch (source) {
    case RecordWindowCard:
        static_cast<formSdi *>(window)->LoadData(42, false);
        break;
    case LinkCard:
    case LinkList:
        static_cast<viewFormLink *>(window)->LoadData(42, false);
        break;
    case ResultList:
        static_cast<viewFormResult *>(window)->LoadData(-1, false);
        break;
    case BalanceCard:
        static_cast<viewFormBal *>(window)->LoadData(42, false);
        break;
    }
    return window;
}

QAbstractButton *TestDocumentsBadInput::documentsButton(QWidget *window)
{
    QList<QAbstractButton *> shown;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>("btn_Documents")) {
        if (button->isVisible() && button->isEnabled())
            shown << button;
    }
    return shown.size() == 1 ? shown.first() : nullptr;
}

void TestDocumentsBadInput::templateRemovedWhileTheDialogIsOpen_data()
{
    addSources();
}

void TestDocumentsBadInput::templateRemovedWhileTheDialogIsOpen()
{
    QFETCH(int, source);
    m_window->officeSuiteFound = true;
    const QString path = placeTemplate(Source(source), "gone.ott", "Document\n");
    FakeHub hub;
    QAbstractButton *button = documentsButton(openSource(Source(source), &hub));
    QVERIFY(button);

    DialogAnswerer answers;
    QStringList listed;
    // Someone else removes the template meanwhile.
    chooseFirst(&answers, &listed, [&path] { QFile::remove(path); });
    answers.clickButton("OK");
    FileOpenerRecorder desktop;
    const int before = hub.requests.size();
    button->click();
    QCOMPARE(listed, QStringList{"gone"});
    QCOMPARE(answers.answered(), 2);
    QCOMPARE(answers.seenTexts().last(), QString("The template \"gone.ott\" was not found."));
    // No document, and nothing asked of the engine for one.
    QVERIFY(m_office.calls.isEmpty());
    QVERIFY(desktop.opened.isEmpty());
    for (const FakeHub::Request &request : hub.requests.mid(before))
        QVERIFY2(request.code < RC_ExportOfficeCard || request.code > RC_ExportOfficeFilters, qPrintable(QString::number(request.code)));
    // The overlay of the reload before the export fades out; Documents is offered again.
    QTRY_VERIFY(!m_window->isProgressShown());
    QVERIFY(button->isEnabled());
}

void TestDocumentsBadInput::serverListNamingPaths_data()
{
    addSources();
}

// Only the template with a file name is offered; fetched, it lands in the template folder, and
// no other entry of the project folder comes or goes.
void TestDocumentsBadInput::serverListNamingPaths()
{
    QFETCH(int, source);
    m_window->officeSuiteFound = true;
    m_window->setProjectKind(PT_Remote, false);
    const QString project = m_window->projectFolder(m_window->projectName);
    const QStringList before = entriesOf(project);
    const QByteArray id = QByteArray::number(sourceId(Source(source)));
    // The card's templates are those of the sub-folder of Anna's city.
    const QByteArray good = "good.ott:" + stamp + (source == LinkCard ? ":Minsk" : "");
    FakeHub hub;
    hub.answer(RC_TemplatesList, id + "||;../evil.ott:" + stamp + "||:" + good + "||:sub/evil.ott:" + stamp
                                     + "||:..\\evil.ott:" + stamp + "||:evil.ott:" + stamp + ":..||:evil.ott:" + stamp
                                     + ":a/b||:evil.ott:" + stamp + ":Minsk/..||:..:" + stamp);
    hub.answer(RC_GetTemplate, "good.ott:x|||" + stamp + "|||bytes");
    const QString cached = QDir(templateFolder(Source(source))).filePath("good.ott");
    m_office.texts.insert(cached, "Document\n");
    QAbstractButton *button = documentsButton(openSource(Source(source), &hub));
    QVERIFY(button);

    DialogAnswerer answers;
    QStringList listed;
    chooseFirst(&answers, &listed);
    FileOpenerRecorder desktop;
    button->click();
    QCOMPARE(listed, QStringList{"good"});
    QCOMPARE(answers.answered(), 1);
    QCOMPARE(hub.payloads(RC_GetTemplate).size(), 1);
    QVERIFY(m_office.calls.contains("show"));
    // Nothing went; what came is the template and the folders it lies in.
    QStringList made = entriesOf(project);
    for (const QString &entry : before)
        QVERIFY2(made.removeOne(entry), qPrintable(entry + " is gone"));
    QStringList expected;
    for (QString path = cached; path != project && !before.contains(QDir(project).relativeFilePath(path));
         path = QFileInfo(path).path())
        expected.prepend(QDir(project).relativeFilePath(path));
    QCOMPARE(made, expected);
}

void TestDocumentsBadInput::cancelledLongDocument_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("suffix");
    for (const QString suffix : {"dotx", "ott"}) {
        QTest::newRow(qPrintable("result list " + suffix)) << int(ResultList) << suffix;
        QTest::newRow(qPrintable("balance card " + suffix)) << int(BalanceCard) << suffix;
    }
}

// Cancel pressed while the rows of a list region are made: no copy reaches the office, the
// document is closed unsaved, none is shown, nothing is said; the next document is made whole.
void TestDocumentsBadInput::cancelledLongDocument()
{
    QFETCH(int, source);
    QFETCH(QString, suffix);
    DialogAnswerer answers;
    QStringList listed;
    FileOpenerRecorder desktop;
    m_window->officeSuiteFound = true;
    m_window->wordVersion = 16;
    const QString list = source == BalanceCard ? m_balance->name : m_window->getForm(sourceId(Source(source)))->name;
    const QString path = placeTemplate(Source(source), "long." + suffix, "Head\n[" + list + "...]\nrow [Name]\n[..." + list + "]\n");
    FakeHub hub;
    QAbstractButton *button = documentsButton(openSource(Source(source), &hub));
    QVERIFY(button);
    chooseFirst(&answers, &listed);
    {
        // The overlay's Cancel is pressed as soon as the overlay tells how many rows are done.
        OverlayCanceller user(m_window->progressOverlay(), "Creating document");
        button->click();
        hub.flush();
        QVERIFY(user.cancelShown());
        QVERIFY2(user.told().startsWith("Creating document (" + list + ": record 1 of "), qPrintable(user.told()));
    }
    QCOMPARE(answers.answered(), 1);
    QVERIFY(m_office.calls.contains("close"));
    QVERIFY(m_office.calls.filter("show").isEmpty());
    QVERIFY(desktop.opened.isEmpty());
    QCOMPARE(m_office.textOf(path), QString("Head\n"));
    QTRY_VERIFY(!m_window->isProgressShown());
    QVERIFY(button->isEnabled());
    // The next document is made whole.
    chooseFirst(&answers, &listed);
    button->click();
    hub.flush();
    QCOMPARE(m_office.calls.filter("show").size(), 1);
    QVERIFY2(m_office.textOf(path).count("row ") > 1, qPrintable(m_office.textOf(path)));
}

void TestDocumentsBadInput::documentNotShownIsTold_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("suffix");
    const QStringList names{"record window card", "link form card", "link form without card", "result list", "balance card"};
    for (const QString suffix : {"dotx", "xltx"}) {
        for (int source = RecordWindowCard; source <= BalanceCard; ++source)
            QTest::newRow(qPrintable(names.at(source) + " " + suffix)) << source << suffix;
    }
}

// The office cannot write the finished document or hand it over: the user is told, as for any
// document that could not be made, and the next one can be asked for.
void TestDocumentsBadInput::documentNotShownIsTold()
{
    QFETCH(int, source);
    QFETCH(QString, suffix);
    m_window->officeSuiteFound = true;
    m_window->wordVersion = 16;
    m_window->excelVersion = 16;
    const QString path = placeTemplate(Source(source), "card." + suffix, "Card of [Name]\n");
    if (suffix == "xltx") {
        m_office.texts.remove(path);
        m_office.sheets.insert(path, {{{"Card of [Name]"}}});
    }
    FakeHub hub;
    QAbstractButton *button = documentsButton(openSource(Source(source), &hub));
    QVERIFY(button);
    DialogAnswerer answers;
    QStringList listed;
    chooseFirst(&answers, &listed);
    answers.clickButton("OK");
    FileOpenerRecorder desktop;
    m_office.showable = false;
    button->click();
    hub.flush();
    m_office.showable = true;
    QCOMPARE(listed, QStringList{"card"});
    QVERIFY(m_office.calls.contains("show"));
    QCOMPARE(answers.answered(), 2);
    QCOMPARE(answers.seenTexts().last(), QString("The document could not be made from the template."));
    QVERIFY(desktop.opened.isEmpty());
    QTRY_VERIFY(!m_window->isProgressShown());
    QVERIFY(button->isEnabled());
}

// The folder of finished documents lies on a full disk (a small memory disk of its own, filled):
// the box names the disk, not a template at fault.
void TestDocumentsBadInput::documentOnAFullDiskIsTold()
{
    m_window->wordVersion = 16;
    const QString folder = OfficeStarter::shownFolder();
    MemoryDisk disk(folder, "64k");
    QVERIFY2(disk.isReady(), "a memory disk is mounted over the folder (the suite runs as root, as CI does)");
    QVERIFY(disk.fill());
    placeTemplate(RecordWindowCard, "card.dotx", "Card of [Name]\n");
    FakeHub hub;
    QAbstractButton *button = documentsButton(openSource(RecordWindowCard, &hub));
    QVERIFY(button);
    DialogAnswerer answers;
    QStringList listed;
    chooseFirst(&answers, &listed);
    answers.clickButton("OK");
    m_office.showable = false;
    button->click();
    hub.flush();
    m_office.showable = true;
    QCOMPARE(answers.seenTexts().last(), "There is not enough space on the disk at " + folder + ".");
    QTRY_VERIFY(!m_window->isProgressShown());
}

// A finished document that nothing here can show is kept in the user's documents folder whole:
// on a full disk it stays, whole, where it was made and the box says it could not be kept; with
// room again it is moved there with all its bytes.
void TestDocumentsBadInput::documentKeptWholeOrToldItIsNot()
{
    const QString kept = OfficeStarter::keptFolder();
    MemoryDisk disk(kept, "64k");
    QVERIFY2(disk.isReady(), "a memory disk is mounted over the folder (the suite runs as root, as CI does)");
    QVERIFY(disk.fill());
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    const OfficeStarter::DesktopCheck before = OfficeStarter::setDesktopCheck([](const QString &) { return false; });
    const QByteArray content = QByteArray("finished document ").repeated(400);
    const auto makeDocument = [&content] {
        const QString path = OfficeStarter::shownFilePath("card", "odt");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return path;
    };
    DialogAnswerer answers;
    answers.answerWith([](QWidget *box) {
        box->grab().save(QDir::home().filePath("documentNotKept.png"));
        QTimer::singleShot(0, box, &QWidget::close);
    });
    answers.clickButton("OK");
    const QString made = makeDocument();
    QVERIFY(OfficeStarter::showNew(made));
    QTRY_COMPARE(answers.answered(), 1);
    const QString name = QFileInfo(made).fileName();
    QCOMPARE(answers.seenTexts().first(),
             QString("The document \"%1\" could not be kept in the folder %2.\nThere is not enough space on the disk at "
                     "%2.\nUntil tomorrow it is in the folder %3.")
                 .arg(name, kept, QFileInfo(made).absolutePath()));
    QVERIFY(!QFileInfo::exists(QDir(kept).filePath(name)));
    QFile whole(made);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QCOMPARE(whole.readAll(), content);
    whole.close();

    QVERIFY(disk.makeRoom());
    const QString again = makeDocument();
    QVERIFY(OfficeStarter::showNew(again));
    QTRY_COMPARE(answers.answered(), 2);
    const QString keptFile = QDir(kept).filePath(QFileInfo(again).fileName());
    QCOMPARE(answers.seenTexts().last(), QString("No program on this computer can show the file \"%1\". It is in the "
                                                 "folder %2.")
                                             .arg(QFileInfo(again).fileName(), kept));
    QFile moved(keptFile);
    QVERIFY(moved.open(QIODevice::ReadOnly));
    QCOMPARE(moved.readAll(), content);
    QVERIFY(!QFileInfo::exists(again));
    OfficeStarter::setDesktopCheck(before);
    if (!display.isEmpty())
        qputenv("DISPLAY", display);
}

void TestDocumentsBadInput::officeStoppedWhileLoadingIsTold_data()
{
    addSources();
}

// The office is lost while it loads a sound template: the box says so, not that the file cannot
// be opened, and the next document is made.
void TestDocumentsBadInput::officeStoppedWhileLoadingIsTold()
{
    QFETCH(int, source);
    m_window->wordVersion = 16;
    const QString path = placeTemplate(Source(source), "card.dotx", "Card of [Name]\n");
    FakeHub hub;
    QAbstractButton *button = documentsButton(openSource(Source(source), &hub));
    QVERIFY(button);
    DialogAnswerer answers;
    QStringList listed;
    chooseFirst(&answers, &listed);
    answers.clickButton("OK");
    m_office.stopsWhileLoading = true;
    button->click();
    hub.flush();
    m_office.stopsWhileLoading = false;
    QCOMPARE(answers.seenTexts().last(),
             "The office stopped while it was opening the template " + path + ". It starts anew with the next document.");
    QVERIFY(m_office.calls.filter("show").isEmpty());
    QTRY_VERIFY(!m_window->isProgressShown());
    QVERIFY(button->isEnabled());
    chooseFirst(&answers, &listed);
    button->click();
    hub.flush();
    QCOMPARE(m_office.calls.filter("show").size(), 1);
}

// A template of a few hundred kilobytes whose parts unpack to 300 MB is refused before the office
// reads it, and the box says why.
void TestDocumentsBadInput::templateThatUnpacksTooFarIsRefused()
{
    VEXA_REQUIRE_TOOL("python3");
    m_window->wordVersion = 16;
    const QString path = placeTemplate(RecordWindowCard, "card.dotx", "Card of [Name]\n");
    const ToolResult made = runTool("python3", {"-c", "import sys,zipfile\n"
                                                      "with zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED) as z:\n"
                                                      "  with z.open('word/document.xml','w',force_zip64=True) as f:\n"
                                                      "    for _ in range(300): f.write(bytes(1<<20))\n",
                                                path});
    QCOMPARE(made.exitCode, 0);
    QVERIFY(QFileInfo(path).size() < 2 * 1024 * 1024);
    FakeHub hub;
    QAbstractButton *button = documentsButton(openSource(RecordWindowCard, &hub));
    QVERIFY(button);
    DialogAnswerer answers;
    QStringList listed;
    chooseFirst(&answers, &listed);
    answers.clickButton("OK");
    button->click();
    hub.flush();
    QCOMPARE(answers.seenTexts().last(), "The template " + path
                                             + " unpacks to 300.0 MB, more than the 256.0 MB a template may hold, and is not read.");
    QVERIFY(m_office.calls.filter("show").isEmpty());
    QTRY_VERIFY(!m_window->isProgressShown());
}

void TestDocumentsBadInput::templateLinksLeavingTheirFolder_data()
{
    addSources();
}

// A template that is a link to a file outside its folder (the machine's password list here) is
// not offered; a link to a template beside it is.
void TestDocumentsBadInput::templateLinksLeavingTheirFolder()
{
    QFETCH(int, source);
    m_window->wordVersion = 16;
    const QString path = placeTemplate(Source(source), "card.dotx", "Card of [Name]\n");
    const QDir folder(templateFolder(Source(source)));
    QVERIFY(QFile::link("/etc/passwd", folder.filePath("passwd.dotx")));
    QVERIFY(QFile::link(path, folder.filePath("same.dotx")));
    m_office.texts.insert(folder.filePath("passwd.dotx"), "root:x:0:0\n");
    m_office.texts.insert(folder.filePath("same.dotx"), "Card of [Name]\n");
    FakeHub hub;
    QAbstractButton *button = documentsButton(openSource(Source(source), &hub));
    QVERIFY(button);
    DialogAnswerer answers;
    QStringList listed;
    chooseFirst(&answers, &listed);
    button->click();
    hub.flush();
    QCOMPARE(listed, (QStringList{"card", "same"}));
    QCOMPARE(m_office.calls.filter("show").size(), 1);
    QVERIFY(!m_office.textOf(folder.filePath("passwd.dotx")).contains("root"));
}

VEXA_TEST_MAIN(TestDocumentsBadInput)
#include "tst_documentsBadInput.moc"
