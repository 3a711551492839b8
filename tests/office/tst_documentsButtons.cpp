#include "DialogAnswerer.h"
#include "DocumentReadBack.h"
#include "DocumentsButton.h"
#include "ExampleProject.h"
#include "FileOpenerRecorder.h"
#include "GermTestHost.h"
#include "OverlayCanceller.h"
#include "ProjectFixture.h"
#include "TestProjectServer.h"
#include "externalTool.h"
#include "officeTestMain.h"
#include "structureText.h"

#include "OM/form/omFormBal.h"
#include "OM/form/omFormLink.h"
#include "aDetail/avCardBal.h"
#include "aList/avListResult.h"
#include "classes/Settings.h"
#include "classes/dbRemote.h"
#include "classes/usefulFunctions.h"
#include "data/ProjectStore.h"
#include "mainWindow/MainWindow.h"
#include "network/netDefaults.h"
#include "structure/StructureOwner.h"
#include "view/viewFormBal.h"
#include "view/viewFormResult.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>

using namespace Enums;

namespace {

// The five places a user makes documents from, each with its Documents button.
enum Source { RecordWindowCard, LinkCard, LinkList, ResultList, BalanceCard };

struct SourceInfo
{
    const char *label;
    // The object or form whose window it is; it opens on its first record (Anna, the account 42).
    int id;
    // The fixtures of its templates (tests/office/data) and the Word and Excel kinds they are
    // made in; the names of its templates begin with the stem.
    const char *text;
    const char *sheet;
    const char *word;
    const char *excel;
    const char *stem;
};

const SourceInfo sources[] = {
    {"record window card", 3, "recordtext", "recordsheet", "dotx", "xltx", "record"},
    {"link form card", 40, "cardtext", "cardsheet", "dot", "xlt", "card"},
    {"link form without card", 41, "listtext", "listsheet", "dotx", "xltx", "list"},
    {"result list", 31, "resulttext", "resultsheet", "dot", "xlt", "result"},
    {"balance card", 60, "statementtext", "statementsheet", "dotx", "xltx", "statement"},
};

const QStringList kinds{"Word", "Excel", "Writer", "Calc"};

// The card of Clients with its orders and projects; its records' templates lie in the
// sub-folder named by the record's city.
const char *const cardForm =
    "<FR t=\"1\" id=\"40\" n=\"Client card\" oid=\"3\" btn=\"1,3,4\" etabs=\"1\" tabs=\"1\" >"
    "<FF><F id=\"5\" t=\"1\" l=\"1\" /></FF>"
    "<CC><C n=\"Orders\" c_oid=\"12\" rel=\"1\" ctrl=\"1\" /><C n=\"Projects\" c_oid=\"5\" rel=\"2\" ctrl=\"1\" /></CC></FR>";
// Every client in a list with their city and sum, the sums totalled; no card.
const char *const listForm =
    "<FR t=\"1\" id=\"41\" n=\"Client list\" oid=\"3\" btn=\"1,3,4\" etabs=\"1\" >"
    "<FF><F id=\"5\" t=\"1\" l=\"1\" /><F id=\"7\" t=\"10\" l=\"1\" /><F id=\"9\" t=\"2\" l=\"1\" tot=\"1\" /></FF></FR>";

// The forms the example project lacks, as its structure file holds them.
QStringList addedForms()
{
    std::unique_ptr<omForm> card(structureText::form(cardForm));
    static_cast<omFormLink *>(card.get())->templateFolder = "[City.Title]";
    std::unique_ptr<omForm> list(structureText::form(listForm));
    std::unique_ptr<omFormBal> balance = ExampleProject::accountBalanceForm();
    balance->name = "Statements";
    return {card->Serialize(), list->Serialize(), balance->Serialize()};
}

// The structure a server of the project gives: the forms added, and every form on the tool bar.
QString withAddedForms(const QString &structure)
{
    QString text = structure;
    text.replace(QRegularExpression("seq=\"([^\"]*)\""), "seq=\"\\1,30,31,32,40,41,60\"");
    return text.replace("</VF>", addedForms().join(QString()) + "</VF>");
}

} // namespace

// Documents as a user makes them: each of the five places with a Documents button (the record
// window's card, a link form's card, a link form without a card, a result list, a balance card)
// in a project served here and in one served by the test server on loopback, with a Word, an
// Excel, a Writer and a Calc template each. The button is pressed, the Documents dialog answered,
// and the document the private office shows is read back with soffice: the record's values are
// there, in order, and no placeholder or region marker is left.
class TestDocumentsButtons : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void pressDocuments_data();
    void pressDocuments();
    void readBack_data();
    void readBack();
    void childListBarcodesInWriter();
    void templateGoneFromTheServer_data();
    void templateGoneFromTheServer();
    void cancelledLongDocument_data();
    void cancelledLongDocument();

private:
    static QString templateName(const SourceInfo &source, const QString &kind);
    static QString fixture(const SourceInfo &source, const QString &kind);
    // The Documents dialog's title: the record window's object's name, else the form's.
    static QString dialogTitle(MainWindow *window, const SourceInfo &source);
    // Where the templates of the source lie in a project folder.
    static QString templateFolder(const QString &projectFolder, const SourceInfo &source);
    // The window of this mode, the other one closed; null when it cannot be had.
    MainWindow *windowFor(bool remote);
    void useOfficeSuites(MainWindow *window) const;
    // What the window shows that its document (a sheet or a text) must hold, in order.
    QStringList expectedValues(QWidget *view, Source source, bool sheet) const;

    ExampleProject m_project;
    ProjectFixture m_serverProject;
    QTemporaryDir m_serverFiles;
    std::unique_ptr<TestProjectServer> m_server;
    MainWindow *m_remote = nullptr;
    QTemporaryDir m_out;
    int m_wordVersion = -1;
    int m_excelVersion = -1;
    bool m_officeSuite = false;
    DocumentReadBack m_documents{m_out.path()};
};

QString TestDocumentsButtons::templateName(const SourceInfo &source, const QString &kind)
{
    const QString suffix = kind == "Word" ? source.word : kind == "Excel" ? source.excel : kind == "Writer" ? "ott" : "ots";
    return QString("%1 %2.%3").arg(source.stem, kind, suffix);
}

QString TestDocumentsButtons::fixture(const SourceInfo &source, const QString &kind)
{
    const bool sheet = kind == "Excel" || kind == "Calc";
    return QDir(VEXA_OFFICE_FIXTURES).filePath(QString(sheet ? source.sheet : source.text) + "."
                                               + QFileInfo(templateName(source, kind)).suffix());
}

QString TestDocumentsButtons::dialogTitle(MainWindow *window, const SourceInfo &source)
{
    return "Documents - " + (source.id == 3 ? window->getObject(3)->name : window->getForm(source.id)->name);
}

QString TestDocumentsButtons::templateFolder(const QString &projectFolder, const SourceInfo &source)
{
    const QDir project(projectFolder);
    switch (source.id) {
    case 3:
        return project.filePath("Clients");
    case 40:
        // Anna lives in Minsk.
        return project.filePath("Client card/Minsk");
    case 41:
        return project.filePath("Client list");
    case 31:
        return project.filePath("Client orders");
    default:
        return project.filePath("Statements");
    }
}

void TestDocumentsButtons::initTestCase()
{
    VEXA_REQUIRE_TOOL("soffice");
    QVERIFY(m_out.isValid() && m_serverFiles.isValid());
    QString problem;
    QVERIFY2(m_project.open(&problem), qPrintable(problem));
    // Anna's tags read as a number; they are a text.
    const QString tags = "UPDATE t3 SET f8 = '0042' WHERE f0 = 42;";
    bool reopened = false;
    m_project.shellWhileClosed(tags, &reopened);
    QVERIFY(reopened);
    QList<omForm *> forms;
    for (const QString &text : addedForms())
        forms << structureText::form(text);
    QVERIFY(m_project.window->structure()->storeChanges({}, forms));

    // The office programs of this machine, as the program finds them at its start.
    m_wordVersion = Settings::wordVersion();
    m_excelVersion = Settings::excelVersion();
    QSignalSpy checked(&m_project.window->settings, &Settings::OpenOfficeCheckFinished);
    m_project.window->settings.checkOpenOffice();
    QVERIFY(checked.wait(30000));
    m_officeSuite = checked.first().first().toBool();
    QVERIFY2(m_wordVersion > 11 && m_excelVersion > 11 && m_officeSuite, "the office programs are not found");

    // The templates, in the project served here and on the server, whose list names a template
    // of a sub-folder with the sub-folder.
    const QString serverTemplates = QDir(m_serverFiles.path()).filePath("templates");
    for (const SourceInfo &source : sources) {
        for (const QString &kind : kinds) {
            const QString local = templateFolder(m_project.window->projectFolder(m_project.window->projectName), source);
            const QString served = source.id == 40 ? serverTemplates + "/Minsk" : serverTemplates;
            for (const QString &folder : {local, served}) {
                QVERIFY(QDir().mkpath(folder));
                QVERIFY2(QFile::copy(fixture(source, kind), QDir(folder).filePath(templateName(source, kind))),
                         qPrintable(fixture(source, kind)));
            }
            // The server's time, which its list gives to the second.
            QVERIFY(usefulFunctions::SetFileTime(QFile::encodeName(QDir(served).filePath(templateName(source, kind))),
                                                 QDateTime(QDate(2024, 3, 1), QTime(10, 0))));
        }
        // One more on the server, which goes away once it is listed.
        QVERIFY(QFile::copy(fixture(source, "Writer"), QDir(source.id == 40 ? serverTemplates + "/Minsk" : serverTemplates)
                                                           .filePath(QString(source.stem) + " gone.ott")));
    }

    // The server of the same project, on loopback.
    QString structure;
    const QString error =
        buildGermFixture(&m_serverProject, qEnvironmentVariable("VEXA_TEST_SOURCE_DIR") + "/core/data/germ",
                         [&structure](const QString &text) { return structure = withAddedForms(text); });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(m_serverProject.shell(tags).exitCode, 0);
    m_server = std::make_unique<TestProjectServer>(TestProjectServer::Project{
        "Demo", m_serverProject.basePath(), structure, m_serverProject.objects(), m_serverProject.forms(),
        m_serverFiles.path()});
    QVERIFY2(m_server->start(&problem), qPrintable(problem));
    netDefaults &defaults = netDefaults::current();
    defaults.middlerPort = m_server->middlerPort();
    defaults.middlerAnswer = 300;
    for (int i = 0; i < 3; ++i)
        m_server->setMiddler(i, i == 0 ? TestProjectServer::MiddlerMode::Answer : TestProjectServer::MiddlerMode::Silent,
                             m_server->serverInfo(true, true));
    QStringList middlers;
    for (const QString &address : TestProjectServer::middlerAddresses())
        middlers << usefulFunctions::instance->textCipher().encryptToBase64(address);
    Settings::writeIniValue(MainWindow::appIniPath(), "MH", middlers.join(';'));
    dbRemote connection;
    connection.name = "Demo";
    connection.login = "anna";
    connection.password = "secret";
    const QString projects = QDir(qEnvironmentVariable("VEXA_BASE_DIR")).filePath("Project");
    QVERIFY(QDir().mkpath(projects));
    QCOMPARE(int(ProjectStore(projects).createConnection(connection)), int(ProjectStore::Result::Done));

    m_project.window->resize(1100, 700);
    m_project.window->show();
    useOfficeSuites(m_project.window);
}

void TestDocumentsButtons::cleanupTestCase()
{
    delete m_remote;
    m_remote = nullptr;
    m_project.close();
}

void TestDocumentsButtons::useOfficeSuites(MainWindow *window) const
{
    window->wordVersion = m_wordVersion;
    window->excelVersion = m_excelVersion;
    window->officeSuiteFound = m_officeSuite;
}

MainWindow *TestDocumentsButtons::windowFor(bool remote)
{
    if (!remote) {
        if (m_remote) {
            delete m_remote;
            m_remote = nullptr;
            if (!m_project.reopen())
                return nullptr;
            m_project.window->resize(1100, 700);
            m_project.window->show();
            useOfficeSuites(m_project.window);
        }
        return m_project.window;
    }
    if (!m_remote) {
        // One project's base at a time.
        m_project.close();
        m_remote = new MainWindow;
        m_remote->resize(1100, 700);
        m_remote->show();
        m_remote->LoadProject("Demo");
        const bool connected = QTest::qWaitFor(
            [this] { return m_remote->netState() == NS_Connected && !m_remote->isProgressShown(); }, 10000);
        if (!connected)
            return nullptr;
        useOfficeSuites(m_remote);
    }
    return m_remote;
}

QStringList TestDocumentsButtons::expectedValues(QWidget *view, Source source, bool sheet) const
{
    switch (source) {
    case RecordWindowCard:
        return {"Anna", QDate(2000, 1, 1).toString(usefulFunctions::instance->dateFormat()), "Minsk", "red, blue"};
    case LinkCard:
        // Anna's orders by code, then her projects. The sheet shows her tags, a text, as they
        // are, and the template's sum of the amounts, which are numbers shown with their decimals.
        if (sheet)
            return {"Anna", "Minsk", "0042", "A-17", "150.00", "A-17", "150.00", "A-18", "99.90", "399.90", "Bridge", "Tunnel"};
        return {"Anna", "Minsk", "A-17", "150.00", "A-17", "150.00", "A-18", "99.90", "Bridge", "Tunnel"};
    case LinkList:
        return {"Anna", "Minsk", "Bob", "Vilnius", "Ivan", "1244.50"};
    case ResultList: {
        // The rows the list shows, client and orders, without its totals row.
        const QTableWidget *table = static_cast<viewFormResult *>(view)->listPane()->table();
        const QString format = usefulFunctions::instance->dateFormat();
        QStringList values{QDate::fromJulianDay(2457050).toString(format), QDate::fromJulianDay(2457060).toString(format)};
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->item(row, 0) && table->item(row, 0)->data(Qt::UserRole).toInt() > 0)
                values << table->item(row, 0)->text() << table->item(row, 1)->text();
        }
        return values;
    }
    case BalanceCard: {
        // The card's rows: date and balance.
        QStringList values;
        for (const QStringList &row : static_cast<viewFormBal *>(view)->cardPane()->getTableData().mid(1))
            values << row.at(1) << row.at(4);
        return values;
    }
    }
    return {};
}

void TestDocumentsButtons::pressDocuments_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<QString>("kind");
    for (const bool remote : {false, true}) {
        for (int source = RecordWindowCard; source <= BalanceCard; ++source) {
            for (const QString &kind : kinds)
                QTest::newRow(qPrintable(QString("%1, %2, %3").arg(sources[source].label, remote ? "remote" : "local", kind)))
                    << source << remote << kind;
        }
    }
}

void TestDocumentsButtons::pressDocuments()
{
    QFETCH(int, source);
    QFETCH(bool, remote);
    QFETCH(QString, kind);
    const SourceInfo &info = sources[source];
    MainWindow *window = windowFor(remote);
    QVERIFY2(window, "the project does not open");
    QAbstractButton *button = nullptr;
    QWidget *view = ExampleProject::openForDocuments(window, info.id, &button);
    QVERIFY2(view, "the window does not open");
    QVERIFY2(button, "no Documents button is offered");

    const QString name = templateName(info, kind);
    // The dialog lists the source's folder here, the server's list there: the templates of its
    // folder, of the record's sub-folder for the card.
    const QString own = templateFolder(window->projectFolder(window->projectName), info);
    const QString served = QDir(m_serverFiles.path()).filePath(info.id == 40 ? "templates/Minsk" : "templates");
    QStringList offered;
    for (const QString &file : QDir(remote ? served : own).entryList(QDir::Files, QDir::Name))
        offered << QFileInfo(file).completeBaseName();
    DialogAnswerer answers;
    FileOpenerRecorder desktop;
    QStringList listed;
    DocumentsButton::chooseTemplate(&answers, QFileInfo(name).completeBaseName(), &listed);
    button->click();
    QCOMPARE(answers.answered(), 1);
    QCOMPARE(listed, offered);
    QTRY_COMPARE_WITH_TIMEOUT(desktop.opened.size(), 1, 30000);
    QTRY_VERIFY(!window->isProgressShown());
    // No message: the dialog was the one modal window.
    QCOMPARE(answers.seenTitles(), QStringList{dialogTitle(window, info)});
    if (remote) {
        // The server's copy is kept in the form's folder (the record's sub-folder) with the
        // server's time.
        const QString cached = QDir(own).filePath(name);
        QVERIFY2(QFileInfo(cached).isFile(), qPrintable(cached));
        QCOMPARE(QFileInfo(cached).lastModified(), QFileInfo(QDir(served).filePath(name)).lastModified());
    }

    const QString shown = desktop.opened.first();
    const bool sheet = kind == "Excel" || kind == "Calc";
    QVERIFY2(m_documents.keep(QTest::currentDataTag(), shown, sheet, expectedValues(view, Source(source), sheet)),
             qPrintable(shown));
}

void TestDocumentsButtons::readBack_data()
{
    pressDocuments_data();
}

void TestDocumentsButtons::readBack()
{
    const QString fault = m_documents.fault(QTest::currentDataTag());
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// The barcodes of the link card's child list (one per order) are pictures in the Writer card,
// as in the Word card, and read back.
void TestDocumentsButtons::childListBarcodesInWriter()
{
    const QString row = QString("%1, local, Writer").arg(sources[LinkCard].label);
    VEXA_REQUIRE_TOOL("python3");
    VEXA_REQUIRE_TOOL("zbarimg");
    const QString document = m_documents.path(row);
    QVERIFY2(!document.isEmpty(), qPrintable(row + " was not made"));
    QTemporaryDir pictures;
    const ToolResult pulled = runTool("python3", {"-c", "import sys, zipfile\n"
                                                        "z = zipfile.ZipFile(sys.argv[1])\n"
                                                        "names = [x for x in z.namelist() if x.endswith('.png') and not x.startswith('Thumbnails/')]\n"
                                                        "for i, n in enumerate(names):\n"
                                                        "    open('%s/%d.png' % (sys.argv[2], i), 'wb').write(z.read(n))\n",
                                                  document, pictures.path()});
    QCOMPARE(pulled.exitCode, 0);
    QStringList codes;
    for (const QString &name : QDir(pictures.path()).entryList({"*.png"}, QDir::Files))
        codes << barcodeRead(QImage(QDir(pictures.path()).filePath(name)), m_out.path(), false);
    codes.sort();
    // Pictures of one file are kept once in a document.
    codes.removeDuplicates();
    QCOMPARE(codes, (QStringList{"CODE-128:A-17", "CODE-128:A-18"}));
}

void TestDocumentsButtons::templateGoneFromTheServer_data()
{
    QTest::addColumn<int>("source");
    for (int source = RecordWindowCard; source <= BalanceCard; ++source)
        QTest::newRow(sources[source].label) << source;
}

// A template the server listed is gone from it when the user chooses it: the user is told that
// the export failed, no document is made, nothing is kept, and Documents is offered again.
void TestDocumentsButtons::templateGoneFromTheServer()
{
    QFETCH(int, source);
    const SourceInfo &info = sources[source];
    MainWindow *window = windowFor(true);
    QVERIFY2(window, "the project does not open");
    QAbstractButton *button = nullptr;
    QVERIFY(ExampleProject::openForDocuments(window, info.id, &button));
    QVERIFY2(button, "no Documents button is offered");
    const QString name = QString(info.stem) + " gone.ott";
    QVERIFY(QFile::remove(QDir(m_serverFiles.path()).filePath(QString(info.id == 40 ? "templates/Minsk/" : "templates/") + name)));
    DialogAnswerer answers;
    FileOpenerRecorder desktop;
    DocumentsButton::chooseTemplate(&answers, QFileInfo(name).completeBaseName());
    answers.clickButton("OK");
    button->click();
    QTRY_COMPARE_WITH_TIMEOUT(answers.answered(), 2, 10000);
    // The server's refusal comes without a text of its own: the text of its code is shown, once.
    QCOMPARE(answers.seenTitles(), (QStringList{dialogTitle(window, info), MainWindow::programTitle()}));
    QCOMPARE(answers.seenTexts().last(), QString("Office export error"));
    QTRY_VERIFY(!window->isProgressShown());
    QVERIFY(desktop.opened.isEmpty());
    QVERIFY(!QFileInfo::exists(QDir(templateFolder(window->projectFolder(window->projectName), info)).filePath(name)));
    QVERIFY(button->isEnabled());
}

void TestDocumentsButtons::cancelledLongDocument_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("kind");
    for (const int source : {int(ResultList), int(BalanceCard)}) {
        for (const QString kind : {"Word", "Writer"})
            QTest::newRow(qPrintable(QString("%1, %2").arg(sources[source].label, kind))) << source << kind;
    }
}

// Cancel pressed on the overlay while the rows are made: no document is shown, nothing is said,
// and Documents makes the next one whole.
void TestDocumentsButtons::cancelledLongDocument()
{
    QFETCH(int, source);
    QFETCH(QString, kind);
    DialogAnswerer answers;
    FileOpenerRecorder desktop;
    const SourceInfo &info = sources[source];
    MainWindow *window = windowFor(false);
    QVERIFY2(window, "the project does not open");
    QAbstractButton *button = nullptr;
    QVERIFY2(ExampleProject::openForDocuments(window, info.id, &button) && button, "no Documents button is offered");
    const QString name = QFileInfo(templateName(info, kind)).completeBaseName();
    DocumentsButton::chooseTemplate(&answers, name);
    {
        OverlayCanceller user(window->progressOverlay(), "Creating document");
        button->click();
        QTRY_VERIFY_WITH_TIMEOUT(!user.told().isEmpty(), 30000);
        QVERIFY(user.cancelShown());
        QVERIFY2(user.told().contains(": record 1 of "), qPrintable(user.told()));
    }
    QTRY_VERIFY(!window->isProgressShown());
    QVERIFY(desktop.opened.isEmpty());
    QCOMPARE(answers.seenTitles(), QStringList{dialogTitle(window, info)});
    QVERIFY(button->isEnabled());
    DocumentsButton::chooseTemplate(&answers, name);
    button->click();
    QTRY_COMPARE_WITH_TIMEOUT(desktop.opened.size(), 1, 30000);
    QTRY_VERIFY(!window->isProgressShown());
    QVERIFY(QFile::remove(desktop.opened.first()));
}

VEXA_OFFICE_TEST_MAIN(TestDocumentsButtons)
#include "tst_documentsButtons.moc"
