/*
 * Drives a real MainWindow against a project server, middlers and cloud storages that run on
 * loopback, and checks what the user is shown, what reaches the server and what is left on disk.
 * Each test scripts the server's behaviour, writes the stored connection "Demo" or sets up the
 * window directly, queues the answers to the dialogs it expects, and then acts and polls with the
 * QTRY macros while the event loop runs. The server, its SQLite base and the waits in
 * netDefaults::current() are shared by the whole run. Before each row the ini, the Project folder
 * and the server's behaviour start afresh, but the base and most waits do not, so a test that
 * changes those puts them back. After each row the window is deleted and the server must have no
 * session left.
 */
#include "CraftedHttpServer.h"
#include "DialogAnswerer.h"
#include "FileOpenerRecorder.h"
#include "GermTestHost.h"
#include "MemoryDisk.h"
#include "MessageCatcher.h"
#include "ProjectFixture.h"
#include "TestProjectServer.h"
#include "WebDavServer.h"
#include "testMain.h"

#include "OM/field/omField.h"
#include "OM/omObject.h"
#include "aDetail/areaDetail.h"
#include "aList/areaList.h"
#include "classes/dbRemote.h"
#include "classes/iniFile.h"
#include "classes/storageInfo.h"
#include "classes/usefulFunctions.h"
#include "control/ctrlFile.h"
#include "control/panelProgress.h"
#include "data/ProjectStore.h"
#include "form/formModal.h"
#include "form/formSdi.h"
#include "mainWindow/MainWindow.h"
#include "network/netDefaults.h"
#include "network/netThread.h"
#include "sdi/sdiPromo.h"
#include "widgets/fileChooser.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QListWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

using namespace Enums;
using Mode = TestProjectServer::MiddlerMode;

// A window that asks the main window for file transfers, named as a record window, a form view
// or a record dialog, and records how it is called back.
class TransferRequester : public QWidget, public FileTransferClient
{
    Q_OBJECT
public:
    explicit TransferRequester(const QString &name) { setObjectName(name); }
    // One pair (thumbnails, forTemplate) for each finished download request, in the order the
    // calls came. A request for several files adds one entry, so tests use the size as a count of
    // finished requests, and an empty list shows that a lost or cancelled download called nobody
    // back.
    QList<QPair<bool, bool>> ready;
    // First the source paths that were stored, then those that failed, both as full paths as they
    // were handed to UploadFiles. Over a working connection a source that does not exist appears
    // in neither list; without a connection the path comes back as failed.
    QList<QPair<QStringList, QStringList>> uploads;
    // Each entry is the part of the names asked about that exists on the server. An empty entry is
    // a proper answer, which is what a window without a connection gives, and differs from no
    // entry at all.
    QList<QStringList> existing;

    void DownloadFilesReady(bool thumbnails, bool forTemplate) override { ready.append({thumbnails, forTemplate}); }
    void UploadFileReady(QStringList uploaded, QStringList failed) override { uploads.append({uploaded, failed}); }
    void CheckFilesExistReady(QStringList names) override { existing.append(names); }
};

namespace {

// A cloud storage that holds every file asked for: the file comes in pieces of pieceBytes (0:
// whole) with pauses, and after stopAfter bytes (-1: all of it) nothing more comes.
CraftedHttpServer::Answer cloudAnswer(const QByteArray &method, const QByteArray &body, int pieceBytes, int pauseMs,
                                      qint64 stopAfter)
{
    CraftedHttpServer::Answer answer;
    // PROPFIND is the WebDAV question about a folder or file, and 207 is its Multi-Status answer.
    // It is sent whole and at once, so the pacing and the cut-off below act on the file's bytes
    // alone and a test can time the download without the listing disturbing it.
    if (method == "PROPFIND") {
        answer.status = 207;
        answer.body = "<multistatus xmlns='DAV:'/>";
        return answer;
    }
    answer.body = body;
    answer.pieceBytes = pieceBytes;
    answer.pauseMs = pauseMs;
    answer.stopAfter = stopAfter;
    return answer;
}

// The window's project keeps its files in the cloud storage at that address.
void useCloudStorage(MainWindow *window, const QString &url)
{
    // The four storage fields are filled before applyStorageParams() is called, so that it finds
    // them complete. The crafted servers of these tests choose their answer by the method, so the
    // authorization can be any well-formed value here; the tests with real credentials set their
    // own.
    window->storage.type = 2;
    window->storage.url = url;
    window->storage.authorization = "Basic eDp5";
    window->storage.folder = "/dav/";
    window->applyStorageParams();
}

} // namespace

// A remote project opened by the main window against the test server on loopback: discovery
// through the middlers, the login (with the login dialog when the server refuses the stored
// password), the login answer, resources, requests of the record windows, server messages and
// the ends of a connection.
class TestRemoteProject : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds the slots by name: initTestCase() runs once, init() and cleanup() run around
    // every row, and a slot ending in _data fills the table for the slot of the same name without
    // it. A row therefore cannot rely on a window or a downloaded file from the row before.
    void initTestCase();
    void init();
    void cleanup();
    void refusedPasswordAsksForCredentials();
    void recordWindowWorksOnTheServersBase_data();
    void recordWindowWorksOnTheServersBase();
    void loginAnswers_data();
    void loginAnswers();
    void serversStartPageIsBounded_data();
    void serversStartPageIsBounded();
    void refusals_data();
    void refusals();
    void cancelledLoginDisconnects();
    void endsOfAConnection_data();
    void endsOfAConnection();
    void killedServerEndsTheConnection();
    void lostConnectionEmptiesTheRecordWindows();
    void loginWaitHasItsCancel();
    void closingDuringASilentLoginEndsCleanly();
    void serverMessagesQueueByKind();
    void changeNotices_data();
    void changeNotices();
    void userData_data();
    void userData();
    void resourceList_data();
    void resourceList();
    void resourceThatCannotBeWrittenIsAskedForAgain();
    void filePortTransfers();
    void filePortNamesThatAreNoFileName();
    void filePortSilenceLosesTheLink();
    void recordDialogFilesOverTheFilePort_data();
    void recordDialogFilesOverTheFilePort();
    void filesWithoutAConnection();
    void cloudDownloads_data();
    void cloudDownloads();
    void cloudReuploadFailureIsTold();
    // What a slow or lost link does to what the user typed, sent or waits for.
    void slowAnswerIsWaitedFor();
    void recordDialogOnALostConnection_data();
    void recordDialogOnALostConnection();
    void noticesWaitForTheDialog();
    void longTransfersCountFromTheLastBytes();
    void cancelStopsAnUpload_data();
    void cancelStopsAnUpload();
    void filePortDownloadsArriveWhole();
    void aDownloadThatDoesNotEndKeepsTheOlderCopy_data();
    void aDownloadThatDoesNotEndKeepsTheOlderCopy();
    void aDownloadThatCannotBeWrittenSaysWhy_data();
    void aDownloadThatCannotBeWrittenSaysWhy();
    void otherWorkLeavesATransfersOverlay_data();
    void otherWorkLeavesATransfersOverlay();
    void transfersEndWithTheirConnection();
    void filePortThumbnailsHaveABound();
    void cloudDownloadsCountFromTheLastByte_data();
    void cloudDownloadsCountFromTheLastByte();
    void connectionFailuresSayWhy_data();
    void connectionFailuresSayWhy();
    void lostValuesOfANewRecordNameEachFieldOnce();
    void loginDialogEndsWithItsConnection();
    void filesThatCannotTravelSaySo();
    void middlerHostsFromThePlainKey_data();
    void middlerHostsFromThePlainKey();
    void freshStartShowsNoStatusButton();

private:
    // Writes the connection "Demo" with this stored password and connection type.
    void writeConnection(const QString &password, int connType = 0, bool notify = true);
    // The window is kept in m_window, and cleanup() deletes it. A test that needs a second window
    // deletes the first and sets m_window to null before it calls this again; otherwise the first
    // one would be lost with its connection still open, and the wait for zero sessions would fail.
    MainWindow *makeWindow();
    // Opens "Demo" and waits until the connection is up; false when it did not come.
    bool connectDemo(MainWindow *window);
    // A window connected to "Demo" by its stored connection with the right password; null when
    // the connection did not come.
    MainWindow *connectedWindow();
    // Opens the records window of the object through its tool button; null when none opened.
    static formSdi *openRecords(MainWindow *window, int objectId);
    // The payloads of the login packets received since the last clearReceived(), in the order they
    // came. The size tells how many attempts were made, the content which credentials each one
    // carried.
    QList<QByteArray> logins() const;
    // A file that cannot be opened gives the text "<missing>" instead of an empty array, so a
    // comparison can tell a lost file from an empty one.
    static QByteArray fileBytes(const QString &path);
    // Makes the folders above the file and replaces what was in it. The bytes are on disk when the
    // call returns, because the local QFile closes as it goes out of scope.
    void putFile(const QString &path, const QByteArray &bytes);

    usefulFunctions m_useful;
    // The names of the clients as the sqlite3 shell reads them from the server's base.
    QStringList m_clients;
    // Gives the server's accounts a file field "Scan", and its column in the server's base.
    void addAccountFileField();
    // Connects "Demo" over the LAN with the accounts' file field on both sides, its files in the
    // cloud storage at cloudStorage when one is given; null when the connection did not come.
    MainWindow *connectWithAccountFiles(const QString &cloudStorage = QString());
    // A new account's record dialog of the window, as its record window opens it.
    formModal *makeAccountDialog(MainWindow *window);
    // The card's file list of the accounts' window, its first account selected.
    QListWidget *accountFiles(MainWindow *window);
    // The objects and forms in the structure's display order: one tool button each.
    int m_visibleIds = 0;
    // The order of these members matters at the end of the run: C++ destroys them from the last to
    // the first, so the server goes before the folder it serves files from and before the fixture
    // that holds its base.
    QTemporaryDir m_base;
    ProjectFixture m_fixture;
    QTemporaryDir m_files;
    std::unique_ptr<TestProjectServer> m_server;
    MainWindow *m_window = nullptr;
};

void TestRemoteProject::initTestCase()
{
    // Two separate temporary folders keep the two sides apart: m_base holds what the client
    // writes, m_files what the server serves. Comparing a file in one with a file in the other
    // therefore shows a real transfer.
    QVERIFY(m_base.isValid() && m_files.isValid());
    // Set before the first MainWindow exists. The tests then look for the client's connections,
    // resources and downloads in the Project folder beneath this path.
    qputenv("VEXA_BASE_DIR", m_base.path().toUtf8());
    const QString error = buildGermFixture(&m_fixture, qEnvironmentVariable("VEXA_TEST_SOURCE_DIR") + "/core/data/germ");
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The expected client names are read by the sqlite3 shell, apart from the program's own
    // reading of the base, so the record window is compared with an independent source. They are
    // sorted because the window may list them in another order, and must not be empty, or a window
    // that shows nothing would pass.
    const ProjectFixture::ShellResult shell = m_fixture.shell("SELECT f5 FROM t3;");
    QCOMPARE(shell.exitCode, 0);
    m_clients = shell.output.split('\n', Qt::SkipEmptyParts);
    m_clients.sort();
    QVERIFY(!m_clients.isEmpty());
    QFile structure(qEnvironmentVariable("VEXA_TEST_SOURCE_DIR") + "/core/data/germ/structure.xml");
    QVERIFY(structure.open(QIODevice::ReadOnly));
    const QString structureText = QString::fromUtf8(structure.readAll());
    // The first seq attribute of the structure lists the visible identifiers with commas between
    // them, and counting the parts gives the number of tool buttons to expect. A list such as
    // "3,2,22" gives 3.
    const QRegularExpressionMatch order = QRegularExpression("seq=\"([^\"]*)\"").match(structureText);
    QVERIFY(order.hasMatch());
    m_visibleIds = order.captured(1).split(',').size();
    // The server is given the fixture's own base file and objects, so a change made through
    // m_fixture.shell() during a test is what the server reads next. The structure text, in
    // contrast, is fixed here for the whole run.
    TestProjectServer::Project project{"Demo", m_fixture.basePath(), structureText,
                                       m_fixture.objects(), m_fixture.forms(), m_files.path()};
    m_server = std::make_unique<TestProjectServer>(project);
    QString reason;
    QVERIFY2(m_server->start(&reason), qPrintable(reason));
    // The waits are in milliseconds and are shortened so that the failure tests end well inside
    // their own time limits. This is one object for the process and init() sets only keepAlive
    // again, so a test that changes another wait has to restore it, or the tests after it run with
    // the wrong one.
    netDefaults &defaults = netDefaults::current();
    defaults.middlerPort = m_server->middlerPort();
    defaults.middlerAnswer = 300;
    defaults.lanConnect = 400;
    defaults.middlerConnect = 400;
    defaults.loginAnswerLan = 400;
    defaults.loginAnswerMiddler = 400;
    defaults.requestAnswerLan = 1500;
    defaults.requestAnswerMiddler = 1500;
    defaults.answerGiveUp = 1500;

    // Two resources on the server, with times of their own.
    QVERIFY(QDir(m_files.path()).mkpath("_resource"));
    // The length is given beside the literal: one byte 0x89 and the eight characters of "PNG-logo"
    // make 9. The first byte is no valid UTF-8 on its own, so the transfer has to treat the
    // resource as bytes and not as text.
    const QList<QPair<QString, QByteArray>> resources = {{"logo.png", QByteArray("\x89PNG-logo", 9)},
                                                         {"notes.txt", "resource text\n"}};
    for (const auto &resource : resources) {
        const QString path = m_files.path() + "/_resource/" + resource.first;
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(resource.second);
        file.close();
        // The time is set after the file is closed, since writing the buffered bytes would move
        // the modification time to now. A fixed time in the past lets the tests see that a fetched
        // copy takes over the server's time and not the moment of the download.
        QVERIFY(usefulFunctions::SetFileTime(QFile::encodeName(path), QDateTime(QDate(2024, 3, 1), QTime(10, 0))));
    }
}

// Brings the client side and the server's script back to a known start before every row. The
// server's base is not touched here, which is why tests that alter records or the file column undo
// it themselves or use values of their own.
void TestRemoteProject::init()
{
    // Removing the Project folder drops the stored connections along with resources and downloads.
    // writeConnection() relies on this: it expects to create "Demo" anew in each row.
    QDir(m_base.path() + "/Project").removeRecursively();
    QFile::remove(MainWindow::appIniPath());
    // The hosts are enciphered one by one and joined with semicolons under the key "MH". The tests
    // of the plain key remove this entry first, because it would otherwise supply the hosts.
    QStringList middlers;
    for (const QString &address : TestProjectServer::middlerAddresses())
        middlers << m_useful.textCipher().encryptToBase64(address);
    // The language is fixed to English because the tests compare whole messages, letter by letter.
    Settings::writeIniValue(MainWindow::appIniPath(), "Lg", "en");
    Settings::writeIniValue(MainWindow::appIniPath(), "MH", middlers.join(';'));
    m_server->setBehaviour(TestProjectServer::Behaviour());
    // One middler answers with the server's address and the other two stay silent, so an ordinary
    // connection also shows that silent middlers do not hold it up. Tests of the relay or of a
    // failed search replace these answers.
    for (int i = 0; i < 3; ++i)
        m_server->setMiddler(i, i == 0 ? Mode::Answer : Mode::Silent, m_server->serverInfo(true, true));
    m_server->clearReceived();
    // The relay rows lower the keep-alive to 150 ms. At 45000 no keep-alive falls into an ordinary
    // test and adds to the received codes.
    netDefaults::current().keepAlive = 45000;
}

// The window goes first, because its deletion ends the connection that the last line waits for.
// Deleting null is harmless, so tests that removed the window themselves and set m_window to null
// need nothing more. The _resource folder stays, since initTestCase() fills it just once.
void TestRemoteProject::cleanup()
{
    delete m_window;
    m_window = nullptr;
    QDir(m_files.path() + "/_files").removeRecursively();
    QDir(m_files.path() + "/_thumbs").removeRecursively();
    // The server learns of the end a little after the window is gone. Without this wait a late
    // packet or a session still held could be counted in the next row.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->sessionCount(), 0, 5000);
}

// The connection type is 0 for the local network and 1 for the way through a middler. QVERIFY and
// QCOMPARE return from the function they stand in, so a failure here marks the test as failed but
// lets the caller go on to its next line.
void TestRemoteProject::writeConnection(const QString &password, int connType, bool notify)
{
    dbRemote connection;
    connection.name = "Demo";
    connection.login = "anna";
    connection.password = password;
    connection.connType = connType;
    connection.notify = notify;
    QVERIFY(QDir(m_base.path()).mkpath("Project"));
    QCOMPARE(int(ProjectStore(m_base.path() + "/Project").createConnection(connection)),
             int(ProjectStore::Result::Done));
}

MainWindow *TestRemoteProject::makeWindow()
{
    m_window = new MainWindow;
    m_window->resize(1000, 650);
    m_window->show();
    return m_window;
}

bool TestRemoteProject::connectDemo(MainWindow *window)
{
    // LoadProject() only begins the work: the search, the login and the resources arrive through
    // the event loop, which the wait below keeps running. Dialogs that come up on the way, such as
    // the login, must therefore have their answers queued before this is called.
    window->LoadProject("Demo");
    // Connected, and the overlay gone (it fades out), so that notices are taken.
    const bool connected = QTest::qWaitFor(
        [window]() { return window->netState() == NS_Connected && !window->isProgressShown(); }, 8000);
    // A failed wait prints the packet codes the server got, which shows how far the connection
    // came: none at all points to the search, a login without more points to the login answer.
    if (!connected)
        qWarning() << "the server received" << m_server->receivedCodes();
    return connected;
}

MainWindow *TestRemoteProject::connectedWindow()
{
    // The password matches the one the server accepts by default, so no login dialog comes. Tests
    // can therefore count dialogs from zero after this call.
    writeConnection("secret");
    MainWindow *window = makeWindow();
    return connectDemo(window) ? window : nullptr;
}

formSdi *TestRemoteProject::openRecords(MainWindow *window, int objectId)
{
    auto tool = window->findChild<QToolButton *>(QStringLiteral("tool_%1").arg(objectId));
    if (!tool)
        return nullptr;
    // The record window must exist as soon as click() returns, because it is looked up at once.
    // Its rows are asked from the server and come later, so callers wait for the row count before
    // they use the table.
    tool->click();
    return window->findChild<formSdi *>(QStringLiteral("formSdi_%1").arg(objectId));
}

QList<QByteArray> TestRemoteProject::logins() const
{
    QList<QByteArray> list;
    for (const TestProjectServer::Received &packet : m_server->received()) {
        if (packet.code == RC_Login)
            list << packet.payload;
    }
    return list;
}

void TestRemoteProject::refusedPasswordAsksForCredentials()
{
    // Every line written over the whole connection, to show that no secret is among them.
    MessageCatcher catcher;
    writeConnection("Wr0ng-pass");
    // The server's password differs from the stored one, which forces a refusal. The storage
    // values are unlike any other text of the test, so each can be looked for in the log at the
    // end without chance matches.
    m_server->changeBehaviour([](TestProjectServer::Behaviour &b) {
        b.password = "Zq9-secret";
        b.storageKind = 2;
        b.cloudUrl = "https://dav.example.org";
        b.cloudAuthorization = "Basic Q2umsPSlM1WsvhJ0";
        b.cloudFolder = "/files/";
    });
    MainWindow *window = makeWindow();
    DialogAnswerer answerer;
    QString title;
    QString prefilled;
    QString notice;
    // The handler copies what it sees into outer variables, and the comparisons follow after the
    // connection is up. A QCOMPARE inside the lambda would return from the lambda alone and could
    // leave the dialog open with nobody to close it.
    answerer.answerWith([&](QWidget *dialog) {
        QCOMPARE(dialog->objectName(), QString("modalLogin"));
        title = dialog->windowTitle();
        prefilled = dialog->findChild<QLineEdit *>("editLogin")->text();
        // The stored password was refused, and the dialog says so.
        auto label = dialog->findChild<QLabel *>("label_Notice");
        notice = label && label->isVisible() ? label->text() : QString();
        // Pictures are saved when VEXA_GRAB_DIR names a folder; without it the test does the same
        // work and writes none.
        const QString folder = qEnvironmentVariable("VEXA_GRAB_DIR");
        if (!folder.isEmpty())
            dialog->grab().save(folder + "/modalLogin_refused.png");
        dialog->findChild<QLineEdit *>("editPassword")->setText("Zq9-secret");
        dialog->findChild<QPushButton *>("ctrl_Enter")->click();
    });
    QVERIFY(connectDemo(window));
    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(title, QString("Demo"));
    QCOMPARE(prefilled, QString("anna"));
    QCOMPARE(notice, QString("The server refused the login or the password."));
    const QString machine = netThread::localMachineIdentity();
    // A login payload is login, password, machine identity and a number, joined with colons. The
    // number is 0 in the attempt with the stored password and 1 in the one with the password from
    // the dialog. The whole list is compared, so a third attempt would fail here as well.
    QCOMPARE(logins(), (QList<QByteArray>{("anna:Wr0ng-pass:" + machine + ":0").toUtf8(),
                                          ("anna:Zq9-secret:" + machine + ":1").toUtf8()}));

    // The project is open: its title, type, one tool button per visible object and form.
    QCOMPARE(window->windowTitle(), QString("Demo"));
    QCOMPARE(window->projectType(), 3);
    QVERIFY(!window->isLocal());
    QVERIFY(!window->worksOverInternet());
    QTRY_VERIFY(!window->isProgressShown());
    QVERIFY(window->statusButton()->isVisible());
    QVERIFY(window->chatButton()->isVisible());
    int tools = 0;
    // startsWith() gives a bool, which adds 1 for each tool button and 0 for the chat, status and
    // other widgets of the bar. The sum must equal the identifiers counted in the structure.
    for (QWidget *widget : window->toolBarWidgets())
        tools += widget->objectName().startsWith("tool_");
    QCOMPARE(tools, m_visibleIds);
    QCOMPARE(window->pageSize, 50);
    QCOMPARE(window->userData, (QHash<QString, QString>{{"city", "Minsk"}, {"role", "clerk"}}));

    // The resources were fetched with their times, so the next login fetches nothing.
    for (const QString name : {"logo.png", "notes.txt"}) {
        const QString local = m_base.path() + "/Project/Demo/_resource/" + name;
        const QString remote = m_files.path() + "/_resource/" + name;
        QFile a(local), b(remote);
        QVERIFY2(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly), qPrintable(local));
        QCOMPARE(a.readAll(), b.readAll());
        QCOMPARE(QFileInfo(local).lastModified(), QFileInfo(remote).lastModified());
    }
    // Two resources make two requests, one for each file.
    QCOMPARE(m_server->receivedCodes().count(RC_Resources), 2);
    // The application remembers the project for the next start.
    QCOMPARE(openIniFile(MainWindow::appIniPath())->value("DB").toString(), QString("Demo"));

    // The cloud storage of the login answer is set up; neither it nor a password was logged.
    QCOMPARE(window->storage.type, 2);
    QCOMPARE(window->storage.authorization, QString("Basic Q2umsPSlM1WsvhJ0"));
    // Finding the storage line proves that the catcher was listening when the storage was set up.
    // Without this check the search below for secrets would also succeed on an empty log.
    QVERIFY(catcher.contains("Storage:"));
    for (const QString secret : {"Wr0ng-pass", "Zq9-secret", "Q2umsPSlM1WsvhJ0", "Authorization"})
        QVERIFY2(!catcher.contains(secret), qPrintable(secret));
}

void TestRemoteProject::recordWindowWorksOnTheServersBase_data()
{
    QTest::addColumn<bool>("relay");
    QTest::newRow("over the LAN") << false;
    QTest::newRow("through a middler") << true;
}

void TestRemoteProject::recordWindowWorksOnTheServersBase()
{
    QFETCH(bool, relay);
    writeConnection("secret", relay ? 1 : 0);
    if (relay) {
        // For the relay the middler is given other server information, with the first argument
        // false, and the stored connection has type 1. The short keep-alive is needed because the
        // wait below lasts 5 s at most, and with the usual 45 s no keep-alive would go out in that
        // time.
        m_server->setMiddler(0, Mode::Answer, m_server->serverInfo(false, true));
        netDefaults::current().keepAlive = 150;
    }
    MainWindow *window = makeWindow();
    QVERIFY(connectDemo(window));
    QCOMPARE(window->worksOverInternet(), relay);

    auto tool = window->findChild<QToolButton *>("tool_3");
    QVERIFY(tool);
    tool->click();
    auto records = window->findChild<formSdi *>("formSdi_3");
    QVERIFY(records);
    QTableWidget *table = records->list()->table();
    QTRY_COMPARE_WITH_TIMEOUT(table->rowCount(), m_clients.size(), 5000);
    // The names are sorted like m_clients, so the test depends on which records are shown and not
    // on the order the window puts them in.
    QStringList shown;
    for (int row = 0; row < table->rowCount(); ++row)
        shown << table->item(row, 0)->text();
    shown.sort();
    QCOMPARE(shown, m_clients);
    if (relay) {
        // The keep-alive went through the relay, and the middler's own question was answered.
        m_server->push(RC_HeartbitRequest, QByteArray());
        // The client's own keep-alive and its reply to the pushed question are awaited under the
        // same code, so at least two packets are asked for. After that every packet received so
        // far, from the login on, must carry the relayed mark; a single direct one would show that
        // the client had left the relay.
        QTRY_VERIFY_WITH_TIMEOUT(m_server->receivedCodes().count(RC_Heartbit) >= 2, 5000);
        for (const TestProjectServer::Received &packet : m_server->received())
            QVERIFY(packet.relayed);
    }
    QCOMPARE(window->netState(), int(NS_Connected));
}

void TestRemoteProject::loginAnswers_data()
{
    QTest::addColumn<QString>("pageSize");
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<bool>("startPage");
    QTest::addColumn<int>("expectedPageSize");
    QTest::addColumn<QString>("message");
    // A page size that is no number falls back to 1000, while "0" is a number and is raised to 1,
    // the smallest page. An empty raw answer means that the server composes its usual one.
    QTest::newRow("page size not a number") << "x" << QByteArray() << false << 1000 << "";
    QTest::newRow("page size 0 reads as 1") << "0" << QByteArray() << false << 1 << "";
    QTest::newRow("eight parts with an empty start page") << "20" << QByteArray() << true << 20 << "";
    // The raw row replaces the whole login answer with six parts joined by "|||", which is
    // refused. Its page size column is a filler, because the test leaves through the branch for
    // messages before it compares sizes.
    QTest::newRow("six parts") << "50" << QStringList{"50", "x", "3", "<DB/>", "", ""}.join("|||").toUtf8() << false
                               << 1000 << "Cannot connect to project Demo";
}

void TestRemoteProject::loginAnswers()
{
    QFETCH(QString, pageSize);
    QFETCH(QByteArray, raw);
    QFETCH(bool, startPage);
    QFETCH(int, expectedPageSize);
    QFETCH(QString, message);
    writeConnection("secret");
    m_server->changeBehaviour([&](TestProjectServer::Behaviour &b) {
        b.pageSize = pageSize;
        b.startPage = startPage;
        if (!raw.isEmpty())
            b.rawLoginAnswer = raw;
    });
    MainWindow *window = makeWindow();
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    // A refused login answer never reaches the connected state, so this branch calls LoadProject()
    // directly and waits for the box instead of using connectDemo(). Afterwards the network thread
    // must be gone, the overlay down and the start page back.
    if (!message.isEmpty()) {
        window->LoadProject("Demo");
        QTRY_COMPARE_WITH_TIMEOUT(answerer.seenTexts(), QStringList{message}, 5000);
        QTRY_VERIFY(!window->networkThread());
        QTRY_VERIFY(!window->isProgressShown());
        QVERIFY(window->promoPage()->isVisible());
        return;
    }
    QVERIFY(connectDemo(window));
    QCOMPARE(window->pageSize, expectedPageSize);
    QVERIFY(window->promoPage()->isVisible());
    QCOMPARE(answerer.unexpected(), 0);
}

void TestRemoteProject::serversStartPageIsBounded_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<bool>("shown");
    // Both pages contain "from the server", the mark the test looks for. The second adds a comment
    // of 2 * 1024 * 1024 letters: with the markup it is 2 MB and 29 bytes, just over the bound,
    // yet it packs into very little, so only a check of the inflated size can refuse it.
    QTest::newRow("a page of the server is shown") << QByteArray("<p>from the server</p>") << true;
    QTest::newRow("a page that inflates beyond 2 MB: the own page, and why")
        << "<p>from the server</p><!--" + QByteArray(2 * 1024 * 1024, 'x') + "-->" << false;
}

// The start page of the login answer inflates only as far as a start page can be.
void TestRemoteProject::serversStartPageIsBounded()
{
    QFETCH(QByteArray, page);
    QFETCH(bool, shown);
    writeConnection("secret");
    m_server->changeBehaviour([&](TestProjectServer::Behaviour &b) {
        b.startPage = true;
        b.startPageHtml = page;
    });
    MessageCatcher catcher;
    MainWindow *window = makeWindow();
    QVERIFY(connectDemo(window));
    QVERIFY(window->promoPage()->isVisible());
    // An oversized page does not break the login: the connection stands, the start page is
    // visible, and just the server's content is absent. The log line must appear in that row and
    // in no other, which the negated flag expresses.
    QCOMPARE(window->promoPage()->pageHtml().contains("from the server"), shown);
    QCOMPARE(catcher.contains("The start page of the server is refused: it inflates to more than 2 MB"), !shown);
}

void TestRemoteProject::refusals_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("user access not set") << int(RC_Err_UserAccess) << "User access not set";
    QTest::newRow("connection limit") << int(RC_Err_ConnectionLimit) << "Connection limit exceeded";
}

void TestRemoteProject::refusals()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    writeConnection("secret");
    // The server answers the login with the error code of the row instead of data. Unlike a
    // refused password, these codes bring a message box and no login dialog.
    m_server->changeBehaviour([&](TestProjectServer::Behaviour &b) { b.loginRefusal = code; });
    MainWindow *window = makeWindow();
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    window->LoadProject("Demo");
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenTexts(), QStringList{message}, 5000);
    // The connection ends: no place of the server stays held, no keep-alive goes out.
    QTRY_VERIFY(window->networkThread() == nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->sessionCount(), 0, 5000);
    // The client itself has to say goodbye. A session count of zero alone would also be reached if
    // the link had just been dropped.
    QVERIFY(m_server->receivedCodes().contains(RC_Disconnect));
    QTRY_VERIFY(!window->isProgressShown());
    QVERIFY(window->promoPage()->isVisible());
}

void TestRemoteProject::cancelledLoginDisconnects()
{
    writeConnection("wrong");
    MainWindow *window = makeWindow();
    DialogAnswerer answerer;
    // The queued answer presses Cancel in the login dialog that the refused password brings up.
    // The handling is complete when the dialog has been answered, so the network thread is checked
    // at once, while the goodbye to the server still needs a wait.
    answerer.clickButton("ctrl_Cancel");
    window->LoadProject("Demo");
    QTRY_COMPARE_WITH_TIMEOUT(answerer.answered(), 1, 5000);
    QVERIFY(!window->networkThread());
    QTRY_VERIFY_WITH_TIMEOUT(m_server->receivedCodes().contains(RC_Disconnect), 5000);
    // A project type of -1 means that no project is open. The single login below shows that Cancel
    // sends no second attempt.
    QCOMPARE(window->projectType(), -1);
    QVERIFY(window->promoPage()->isVisible());
    QCOMPARE(logins().size(), 1);
}

void TestRemoteProject::endsOfAConnection_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("message");
    // Each row ends the same working connection in another way and expects a box with its own
    // reason. The first is a message from the server itself and has another heading, since the
    // connection is ended on purpose and not interrupted.
    QTest::newRow("disconnected by the server")
        << "disconnect" << "You are disconnected from the server\nMaintenance at noon";
    QTest::newRow("server gone") << "close"
                                 << "Connection with the project Demo interrupted.\nThe server closed the connection.";
    QTest::newRow("server silent") << "silent"
                                   << "Connection with the project Demo interrupted.\nThe server stopped answering.";
    QTest::newRow("2000 messages that are no answer")
        << "junk" << "Connection with the project Demo interrupted.\nThe server sent data that is no answer of a project "
                     "server.";
    QTest::newRow("an answer of 200 MB that trickles in")
        << "trickle" << "Connection with the project Demo interrupted.\nAn answer of the server came too slowly.";
}

void TestRemoteProject::endsOfAConnection()
{
    QFETCH(QString, end);
    QFETCH(QString, message);
    MainWindow *window = connectedWindow();
    QVERIFY(window);
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    if (end == "disconnect") {
        // The number before "||;" is the kind of the message and the rest its text. Kind 10 ends
        // the connection after the text is shown, whereas kind 1, used by the change notice test,
        // just shows it.
        m_server->push(RC_ServerMessage, "10||;Maintenance at noon");
    } else if (end == "close") {
        m_server->closeSessions();
    } else if (end == "junk") {
        // One piece is a big-endian 13 in four bytes followed by thirteen zero bytes, 17 bytes in
        // all; 2000 of them make 34000 bytes. They come without any request, so the client has to
        // give up on the stream of its own accord.
        m_server->pushRaw(QByteArray(QByteArray::fromHex("0000000d") + QByteArray(13, '\0')).repeated(2000));
    } else {
        // Silence and trickling show only when the client waits for an answer. The click on the
        // tool button makes it ask for records, whereas the other ends are started by the server
        // alone.
        m_server->changeBehaviour([&](TestProjectServer::Behaviour &b) {
            if (end == "silent")
                b.silent = true;
            else
                b.trickleMs = 100;
        });
        window->findChild<QToolButton *>("tool_3")->click();
    }
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenTexts(), QStringList{message}, 8000);
    // One box, and the connection is gone.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->sessionCount(), 0, 5000);
    QCOMPARE(answerer.seenTexts().size(), 1);
    QVERIFY(!window->networkThread());
    QCOMPARE(window->projectType(), -1);
    QCOMPARE(window->windowTitle(), MainWindow::programTitle());
    QVERIFY(window->promoPage()->isVisible());
    QVERIFY(!window->statusButton()->isVisible());
}

// The server in a process of its own, killed as a crash or a power cut stops it: the kernel
// ends its connections, and the user is told as when the server closes them.
void TestRemoteProject::killedServerEndsTheConnection()
{
    QTemporaryDir serverFiles;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A killed process runs no destructors and leaves its temporary files behind. Pointing its
    // temporary folder into serverFiles lets this test remove them when that folder goes out of
    // scope.
    environment.insert("TMPDIR", serverFiles.path());
    QProcess server;
    server.setProcessEnvironment(environment);
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(VEXA_TEST_SERVER, QStringList());
    // The server's first line of output is its middler port. The wait also ends if the process
    // stops early; the line is then empty, converts to port 0, and the check below fails at once
    // instead of after 30 s.
    QVERIFY(QTest::qWaitFor([&server]() { return server.canReadLine() || server.state() == QProcess::NotRunning; },
                            30000));
    const quint16 middlerPort = server.readLine().trimmed().toUShort();
    QVERIFY(middlerPort != 0);
    // The port in the shared defaults is changed just for the time of the connection. It is put
    // back before the result is checked, because a failing QVERIFY leaves the function and the
    // tests after it would otherwise search at the port of a dead process.
    const quint16 ownMiddlerPort = netDefaults::current().middlerPort;
    netDefaults::current().middlerPort = middlerPort;
    writeConnection("secret");
    MainWindow *window = makeWindow();
    const bool connected = connectDemo(window);
    netDefaults::current().middlerPort = ownMiddlerPort;
    QVERIFY(connected);
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    server.kill();
    QVERIFY(server.waitForFinished(5000));
    // QProcess reports a process ended by kill() as a crash exit, which confirms that the server
    // had no chance to close its connections itself.
    QCOMPARE(server.exitStatus(), QProcess::CrashExit);
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenTexts(),
                              QStringList{"Connection with the project Demo interrupted.\nThe server closed the connection."},
                              8000);
    QVERIFY(!window->networkThread());
    QCOMPARE(window->projectType(), -1);
    QVERIFY(window->promoPage()->isVisible());
}

// The record windows keep nothing of the server's base once the connection is lost: the list has
// no row and the detail no value.
void TestRemoteProject::lostConnectionEmptiesTheRecordWindows()
{
    MainWindow *window = connectedWindow();
    QVERIFY(window);
    // The guarded pointer turns null if the window is deleted. The check after the loss needs
    // that: the record window must still exist and be empty, and a deleted one must not be read.
    const QPointer<formSdi> records = openRecords(window, 3);
    QVERIFY(records);
    QTRY_COMPARE_WITH_TIMEOUT(records->list()->table()->rowCount(), m_clients.size(), 5000);
    // Gathers the filled line edits of the detail at the moment of the call. It is used twice:
    // first to see that a record was really shown, and after the loss to see that nothing of it is
    // left. Without the first check an always empty detail would pass.
    const auto detailTexts = [&records]() {
        QStringList texts;
        for (const QLineEdit *edit : records->detail()->findChildren<QLineEdit *>()) {
            if (!edit->text().isEmpty())
                texts << edit->text();
        }
        return texts;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!detailTexts().isEmpty(), 5000);

    DialogAnswerer answerer;
    answerer.clickButton("OK");
    m_server->closeSessions();
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenTexts(),
                              QStringList{"Connection with the project Demo interrupted.\nThe server closed the connection."},
                              8000);
    QVERIFY(records);
    QCOMPARE(records->list()->table()->rowCount(), 0);
    QCOMPARE(detailTexts(), QStringList());
}

// The wait for the login answer shows Cancel, which gives the connection up at once: the server is
// told, nothing is asked or shown, and the start page is back.
void TestRemoteProject::loginWaitHasItsCancel()
{
    writeConnection("secret");
    // The login wait is raised to a minute so that it cannot run out before Cancel is pressed. It
    // goes back to the usual 400 ms right after the click.
    netDefaults::current().loginAnswerLan = 60000;
    m_server->changeBehaviour([](TestProjectServer::Behaviour &b) { b.silentLogin = true; });
    MainWindow *window = makeWindow();
    DialogAnswerer answerer;
    window->LoadProject("Demo");
    // Waiting until the server holds the login puts the client for certain into the wait for its
    // answer. Pressing Cancel earlier would test the search for the server instead.
    QTRY_COMPARE_WITH_TIMEOUT(logins().size(), 1, 5000);
    panelProgress *overlay = window->progressOverlay();
    QCOMPARE(overlay->labelText(), QString("Connecting to project Demo..."));
    auto cancel = overlay->findChild<QPushButton *>("btnCancel");
    QVERIFY(cancel);
    QTRY_VERIFY(cancel->isVisible() && !overlay->isAnimating());
    window->grab().save(QDir::home().filePath("loginWait.png"));
    cancel->click();
    netDefaults::current().loginAnswerLan = 400;
    QTRY_VERIFY(!window->networkThread());
    QTRY_VERIFY_WITH_TIMEOUT(m_server->receivedCodes().contains(RC_Disconnect), 5000);
    QTRY_VERIFY(!window->isProgressShown());
    QVERIFY(window->promoPage()->isVisible());
    QCOMPARE(window->projectType(), -1);
    QCOMPARE(answerer.answered(), 0);
    QCOMPARE(answerer.unexpected(), 0);
}

void TestRemoteProject::closingDuringASilentLoginEndsCleanly()
{
    writeConnection("secret");
    netDefaults::current().loginAnswerLan = 60000;
    m_server->changeBehaviour([](TestProjectServer::Behaviour &b) { b.silentLogin = true; });
    MainWindow *window = makeWindow();
    window->LoadProject("Demo");
    QTRY_COMPARE_WITH_TIMEOUT(logins().size(), 1, 5000);
    QVERIFY(window->isProgressShown());
    QElapsedTimer timer;
    timer.start();
    // Closing has to end the network thread before it returns, since the pointer is checked
    // without a wait. The bound of 2 s is far below the login wait of 60 s, so a window that sat
    // out that wait would be caught. The object itself lives on until cleanup().
    QVERIFY(window->close());
    QVERIFY(timer.elapsed() < 2000);
    QVERIFY(!window->networkThread());
    QTRY_VERIFY_WITH_TIMEOUT(m_server->receivedCodes().contains(RC_Disconnect), 5000);
    netDefaults::current().loginAnswerLan = 400;
}

void TestRemoteProject::serverMessagesQueueByKind()
{
    MainWindow *window = makeWindow();
    DialogAnswerer answerer;
    // While the first box is open the others arrive: a second message is dropped, a change
    // notice too, a disconnection waits its turn.
    answerer.answerWith([&](QWidget *box) {
        QVERIFY(!window->showServerMessage(2, "Title", "second"));
        QVERIFY(!window->showServerMessage(3, "Title", "notice"));
        QVERIFY(!window->showServerMessage(1, "Title", "bye"));
        QVERIFY(window->hasQueuedServerMessage(1));
        box->close();
    });
    answerer.clickButton("OK");
    // The first call shows its box and the handler above runs while it is open. The disconnection
    // it queued comes up afterwards and takes the second prepared answer, hence two texts in this
    // order.
    QVERIFY(window->showServerMessage(2, "Title", "<b>first</b>"));
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenTexts(), (QStringList{"<b>first</b>", "bye"}), 3000);
    QVERIFY(!window->hasQueuedServerMessage(3));
}

void TestRemoteProject::changeNotices_data()
{
    QTest::addColumn<bool>("notify");
    QTest::addColumn<QByteArray>("notice");
    QTest::addColumn<QStringList>("shown");
    // A notice is kind, record and user, separated by "||;"; 9 is created, 10 edited, 11 deleted,
    // and 12 shows nothing. The names in this row contain "%2" and "%1" on purpose: filled in one
    // after the other, the user would land inside the record's name. They have to come out
    // unchanged.
    QTest::newRow("edited") << true << QByteArray("10||;Anna %2||;ivan %1")
                            << QStringList{"Record \"Anna %2\" edited by user ivan %1."};
    QTest::newRow("deleted") << true << QByteArray("11||;Anna||;ivan")
                             << QStringList{"Record \"Anna\" deleted by user ivan."};
    QTest::newRow("created") << true << QByteArray("9||;Anna||;ivan")
                             << QStringList{"Record \"Anna\" created by user ivan."};
    QTest::newRow("another kind") << true << QByteArray("12||;Anna||;ivan") << QStringList{};
    QTest::newRow("notices off") << false << QByteArray("10||;Anna||;ivan") << QStringList{};
}

void TestRemoteProject::changeNotices()
{
    QFETCH(bool, notify);
    QFETCH(QByteArray, notice);
    QFETCH(QStringList, shown);
    writeConnection("secret", 0, notify);
    MainWindow *window = makeWindow();
    QVERIFY(connectDemo(window));
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    // Both messages travel over one connection in order. Waiting for "done" makes the rows that
    // expect no box meaningful, because the absence of a notice is judged after it was handled and
    // not merely before it came.
    m_server->push(RC_Notify, notice);
    // A message that follows shows that the notice was handled before it.
    m_server->push(RC_ServerMessage, "1||;done");
    QTRY_VERIFY_WITH_TIMEOUT(answerer.seenTexts().contains("done"), 5000);
    QCOMPARE(answerer.seenTexts(), shown + QStringList{"done"});
}

void TestRemoteProject::userData_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // Entries are separated by "||:" and a key from its value by "||,". The text splits into
    // "a||,1", "b||,2" and "c"; the last has one part and is passed over. Only entries of exactly
    // two parts count, while an empty value is allowed, as "b=" in the last row shows.
    QTest::newRow("two entries and one of a single part") << "a||,1||:b||,2||:c" << QStringList{"a=1", "b=2"};
    QTest::newRow("a later key replaces") << "a||,1||:a||,3" << QStringList{"a=3"};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("three parts ignored") << "a||,1||,2||:b||," << QStringList{"b="};
}

void TestRemoteProject::userData()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    MainWindow *window = makeWindow();
    // An entry from before the call must be gone afterwards in every row: parsing replaces the
    // earlier data and does not add to it, even when the new text is empty.
    window->userData.insert("old", "x");
    window->parseUserData(text);
    QStringList entries;
    for (auto it = window->userData.cbegin(); it != window->userData.cend(); ++it)
        entries << it.key() + "=" + it.value();
    entries.sort();
    QCOMPARE(entries, expected);
}

void TestRemoteProject::resourceList_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("pending");
    // The local copy "same.png" is dated 2024-03-01 10:00:00.
    QTest::newRow("same time") << "same.png||,20240301100000" << QStringList{};
    QTest::newRow("an hour later") << "same.png||,20240301110000" << QStringList{};
    QTest::newRow("an hour earlier") << "same.png||,20240301090000" << QStringList{};
    QTest::newRow("a second off") << "same.png||,20240301100001" << QStringList{"same.png"};
    // The order of the list is kept and not sorted: b.png comes before a.png in the result, as it
    // did in the text.
    QTest::newRow("missing, in list order") << "b.png||,20240301100000||:a.png||,20240301100000"
                                            << QStringList{"b.png", "a.png"};
    QTest::newRow("names that are no plain file name")
        << "../a||,20240301100000||:a/b||,20240301100000||:..||,20240301100000||:x:y||,20240301100000"
        << QStringList{};
    // The three entries lack a time part, have an empty time, and have an empty name. None of them
    // can be fetched and dated, so none becomes pending.
    QTest::newRow("entries of one half") << "c.png||:d.png||,||:||,20240301100000" << QStringList{};
}

void TestRemoteProject::resourceList()
{
    QFETCH(QString, list);
    QFETCH(QStringList, pending);
    MainWindow *window = makeWindow();
    // Only the project name is needed to find the resource folder, so the list is compared without
    // any connection. The local file can stay empty because the choice rests on the name and the
    // time.
    window->projectName = "Local";
    const QString folder = m_base.path() + "/Project/Local/_resource";
    QVERIFY(QDir().mkpath(folder));
    QFile file(folder + "/same.png");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(usefulFunctions::SetFileTime(QFile::encodeName(file.fileName()), QDateTime(QDate(2024, 3, 1), QTime(10, 0))));
    window->syncResourceList(list);
    QCOMPARE(window->pendingResources(), pending);
    // Nothing outside the folder was made.
    QCOMPARE(QDir(m_base.path() + "/Project").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"Local"});
}

// A resource that cannot be written (its disk is full) leaves the older copy as it was, with its
// older time, and none where there was none, so the next login asks for it again and gets it whole.
void TestRemoteProject::resourceThatCannotBeWrittenIsAskedForAgain()
{
    writeConnection("secret");
    const QString folder = m_base.path() + "/Project/Demo/_resource";
    QVERIFY(QDir().mkpath(folder));
    const QString logo = folder + "/logo.png";
    const QString notes = folder + "/notes.txt";
    QFile older(logo);
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("older logo");
    older.close();
    const QDateTime olderTime(QDate(2023, 1, 1), QTime(9, 0));
    QVERIFY(usefulFunctions::SetFileTime(QFile::encodeName(logo), olderTime));
    // The older copy is written and dated before the small disk is mounted and filled, since no
    // room is left afterwards. The later checks read the same paths and so see what the client
    // left on the full disk.
    MemoryDisk disk(folder, "64k");
    QVERIFY2(disk.isReady(), "a memory disk is mounted over the folder (the suite runs as root, as CI does)");
    QVERIFY(disk.fill());

    QVERIFY(connectDemo(makeWindow()));
    // The login itself succeeds although neither resource can be stored. Both were asked for, the
    // missing one is still missing, and the older one keeps its content and its date. The date
    // matters most: with the server's time on the old content, the next login would take the copy
    // for current.
    QCOMPARE(m_server->receivedCodes().count(RC_Resources), 2);
    QVERIFY(!QFileInfo::exists(notes));
    QCOMPARE(fileBytes(logo), QByteArray("older logo"));
    QCOMPARE(QFileInfo(logo).lastModified(), olderTime);
    // The first window has to be gone, and its session ended, before the second connects. The
    // pointer is cleared at once because makeWindow() overwrites it and cleanup() deletes whatever
    // it holds.
    delete m_window;
    m_window = nullptr;
    QTRY_COMPARE_WITH_TIMEOUT(m_server->sessionCount(), 0, 5000);

    QVERIFY(disk.makeRoom());
    // Clearing the record makes the count below belong to the second login alone; without it the
    // two requests of the first would be added and give 4.
    m_server->clearReceived();
    QVERIFY(connectDemo(makeWindow()));
    QCOMPARE(m_server->receivedCodes().count(RC_Resources), 2);
    for (const QString &local : {logo, notes}) {
        const QString remote = m_files.path() + "/_resource/" + QFileInfo(local).fileName();
        QCOMPARE(fileBytes(local), fileBytes(remote));
        QCOMPARE(QFileInfo(local).lastModified(), QFileInfo(remote).lastModified());
    }
    // The memory disk is a local object and ends with this function, before cleanup() runs. The
    // window is therefore deleted here, so that it no longer uses the folder when the disk goes.
    delete m_window;
    m_window = nullptr;
}

QByteArray TestRemoteProject::fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void TestRemoteProject::putFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void TestRemoteProject::filePortTransfers()
{
    // The bytes follow a pattern, so a piece that is lost or out of place changes the content. For
    // example, position 37 holds 259, which becomes 3 in a byte.
    QByteArray big(70000, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    putFile(m_files.path() + "/_files/a.bin", big);
    putFile(m_files.path() + "/_files/small.bin", big.left(300));
    putFile(m_files.path() + "/_thumbs/a.bin", "thumb bytes");
    putFile(m_files.path() + "/_files/tiny.txt", "abc");
    MainWindow *window = connectedWindow();
    QVERIFY(window);
    m_server->changeBehaviour([](TestProjectServer::Behaviour &b) {
        // One byte at a time splits even the length at the head of an answer, so the client has to
        // gather that as well before it can read the file. The status -3 makes the server refuse
        // denied.txt and accept the others.
        b.fileSplitBytes = 1;
        b.uploadStatus.insert("denied.txt", -3);
    });
    const QString local = m_base.path() + "/Project/Demo";

    // Answers in one-byte pieces: the file whole, a missing one and a three-byte one not at all.
    TransferRequester records("formSdi_3");
    putFile(local + "/_files/small.bin", "older copy");
    // Three files in one request call the requester back once, at the end. The missing and the
    // tiny file do not stop the queue and leave nothing on disk, not even an empty file.
    window->DownloadFiles(&records, {"small.bin", "missing.bin", "tiny.txt"}, false, false);
    QTRY_COMPARE_WITH_TIMEOUT(records.ready, (QList<QPair<bool, bool>>{{false, false}}), 10000);
    QCOMPARE(fileBytes(local + "/_files/small.bin"), big.left(300));
    QVERIFY(QFileInfo(local + "/_files/small.bin").isWritable());
    QVERIFY(!QFileInfo::exists(local + "/_files/missing.bin"));
    QVERIFY(!QFileInfo::exists(local + "/_files/tiny.txt"));
    QTRY_VERIFY(!window->isProgressShown());
    m_server->changeBehaviour([](TestProjectServer::Behaviour &b) { b.fileSplitBytes = 0; });
    window->DownloadFiles(&records, {"a.bin"}, false, false);
    QTRY_COMPARE_WITH_TIMEOUT(records.ready.size(), 2, 5000);
    QCOMPARE(fileBytes(local + "/_files/a.bin"), big);
    // With thumbnails set, the same name is taken from the server's _thumbs folder and stored
    // under _cache/_thumbs, so it cannot overwrite the full file in _files. Both flags come back
    // to the requester as they were given.
    window->DownloadFiles(&records, {"a.bin"}, true, true);
    QTRY_COMPARE_WITH_TIMEOUT(records.ready.size(), 3, 5000);
    QCOMPARE(records.ready.last(), qMakePair(true, true));
    QCOMPARE(fileBytes(local + "/_cache/_thumbs/a.bin"), QByteArray("thumb bytes"));

    // Uploads: stored, refused by the server, missing here.
    QTemporaryDir sources;
    putFile(sources.path() + "/new.txt", "new attached file");
    putFile(sources.path() + "/denied.txt", "refused");
    TransferRequester dialog("formModal_3");
    window->UploadFiles(&dialog, {sources.path() + "/new.txt", sources.path() + "/denied.txt",
                                  sources.path() + "/gone.txt"});
    QTRY_COMPARE_WITH_TIMEOUT(dialog.uploads.size(), 1, 5000);
    QCOMPARE(dialog.uploads.first().first, QStringList{sources.path() + "/new.txt"});
    // The refused file is listed as failed, while gone.txt, which is missing on this side, is in
    // neither list. A refusal of one file does not keep the others from being stored.
    QCOMPARE(dialog.uploads.first().second, QStringList{sources.path() + "/denied.txt"});
    QCOMPARE(fileBytes(m_files.path() + "/_files/new.txt"), QByteArray("new attached file"));
    QVERIFY(!QFileInfo::exists(m_files.path() + "/_files/denied.txt"));

    // The answer keeps the names that exist, in the order asked. The upload made just before is
    // among them, so the question is answered from the server's folder and not from the local one.
    window->checkFilesExistence(&dialog, {"a.bin", "nope.bin", "new.txt"});
    QTRY_COMPARE_WITH_TIMEOUT(dialog.existing.size(), 1, 5000);
    QCOMPARE(dialog.existing.first(), (QStringList{"a.bin", "new.txt"}));
    QCOMPARE(window->netState(), int(NS_Connected));
}

void TestRemoteProject::filePortNamesThatAreNoFileName()
{
    MainWindow *window = connectedWindow();
    QVERIFY(window);
    // Whatever the server answers, a name that is no plain file name is not written anywhere.
    QByteArray frame;
    QDataStream stream(&frame, QIODevice::WriteOnly);
    // A file answer is the size as an eight-byte number followed by the byte array, which
    // QDataStream writes with a four-byte length of its own. For these ten bytes the frame is 8 +
    // 4 + 10 = 22 bytes. A size and an array length that disagree, as in the second frame below,
    // break the link.
    stream << qint64(10) << QByteArray("0123456789");
    m_server->changeBehaviour([&](TestProjectServer::Behaviour &b) { b.fileRawAnswer = frame; });
    TransferRequester records("formSdi_3");
    // The server would answer every name with the same valid frame, so it is the client that has
    // to turn down the first three. The fourth shows that the queue goes on after them.
    window->DownloadFiles(&records, {"../x", "a/b", "..", "ok.txt"}, false, false);
    QTRY_COMPARE_WITH_TIMEOUT(records.ready.size(), 1, 5000);
    QCOMPARE(fileBytes(m_base.path() + "/Project/Demo/_files/ok.txt"), QByteArray("0123456789"));
    QCOMPARE(QDir(m_base.path() + "/Project/Demo/_files").entryList(QDir::Files), QStringList{"ok.txt"});
    QVERIFY(!QFileInfo::exists(m_base.path() + "/Project/Demo/x"));
    QVERIFY(!QFileInfo::exists(m_base.path() + "/Project/Demo/_files/a/b"));

    // A frame that says it is longer than the array it holds loses the link.
    QByteArray lying;
    QDataStream liar(&lying, QIODevice::WriteOnly);
    liar << qint64(4) << QByteArray("0123456789");
    m_server->changeBehaviour([&](TestProjectServer::Behaviour &b) { b.fileRawAnswer = lying; });
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    window->DownloadFiles(&records, {"ok.txt"}, false, false);
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenTexts(),
                              QStringList{"Connection with the project Demo interrupted.\nThe file ok.txt was not received."},
                              5000);
}

void TestRemoteProject::filePortSilenceLosesTheLink()
{
    MainWindow *window = connectedWindow();
    QVERIFY(window);
    // The file port's wait is cut to 300 ms for this test and put back to 20000 as soon as the box
    // has come, before the remaining checks can leave the function.
    netDefaults::current().fileAnswer = 300;
    m_server->changeBehaviour([](TestProjectServer::Behaviour &b) { b.fileSilent = true; });
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    TransferRequester records("formSdi_3");
    window->DownloadFiles(&records, {"a.bin"}, false, false);
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenTexts(),
                              QStringList{"Connection with the project Demo interrupted.\nThe file a.bin was not received."},
                              5000);
    netDefaults::current().fileAnswer = 20000;
    // When the link is lost the requester is not called back. The box is the user's sign that the
    // transfer ended, and a callback would make a window look for files that never came.
    QVERIFY(records.ready.isEmpty());
    QVERIFY(!window->networkThread());
    QTRY_VERIFY(!window->isProgressShown());
}

void TestRemoteProject::recordDialogFilesOverTheFilePort_data()
{
    QTest::addColumn<bool>("silent");
    QTest::newRow("the file is stored on the server, then the record") << false;
    QTest::newRow("a file port that never answers ends the save pass") << true;
}

// A new account with an attached file, saved in a record dialog of the remote project: the file
// travels over the file port under the name the record saves before the record is written; when
// the file port falls silent the dialog hears of it, Save works again and no overlay stays.
void TestRemoteProject::recordDialogFilesOverTheFilePort()
{
    QFETCH(bool, silent);
    MainWindow *window = connectWithAccountFiles();
    QVERIFY(window);
    QTemporaryDir sources;
    const QString picked = sources.path() + "/scan.txt";
    putFile(picked, "scanned page");
    // The chooser is answered by a function instead of a user and returns the prepared path. The
    // answerer is set for the whole program and holds a reference to a local variable, so it has
    // to be taken away before this function ends.
    fileChooser::setAnswerer([&picked](fileChooser::Request &) { return QStringList{picked}; });
    const int fileAnswer = netDefaults::current().fileAnswer;
    if (silent) {
        netDefaults::current().fileAnswer = 300;
        m_server->changeBehaviour([](TestProjectServer::Behaviour &b) { b.fileSilent = true; });
    }

    DialogAnswerer answerer;
    answerer.clickButton("OK");
    QPointer<formModal> dialog = makeAccountDialog(window);
    QSignalSpy updated(dialog.data(), &formModal::UpdateCaller);
    auto name = dialog->findChild<QLineEdit *>("edit_0");
    auto editor = dialog->findChild<ctrlFile *>("ctrlFile_1");
    QVERIFY(name && editor);
    QTest::keyClicks(name, silent ? "Silent" : "Scanned");
    editor->findChild<QPushButton *>("obj_Add")->click();
    auto fileName = editor->findChild<QLineEdit *>("lineEdit");
    // The chosen file is scan.txt, and the typed text replaces the name the editor shows. The file
    // must then be stored on the server under page-1.txt, the name the record holds, with the
    // content of the file that was picked.
    fileName->selectAll();
    QTest::keyClicks(fileName, "page-1.txt");
    auto save = dialog->findChild<QPushButton *>("ctrl_Save");
    save->click();
    if (!silent) {
        QTRY_COMPARE_WITH_TIMEOUT(updated.size(), 1, 5000);
        QCOMPARE(fileBytes(m_files.path() + "/_files/page-1.txt"), QByteArray("scanned page"));
        QCOMPARE(m_fixture.shell("SELECT f5 FROM t2 WHERE f1 = 'Scanned';").output.trimmed(), QString("page-1.txt"));
        QCOMPARE(answerer.seenTexts(), QStringList());
    } else {
        // The loss here ends a save pass, and nothing may be half done: no record in the base, no
        // file on the server, no signal to the caller. The dialog has to stay usable, so that the
        // user can still read what was typed.
        QTRY_COMPARE_WITH_TIMEOUT(answerer.seenTexts(), QStringList{"Connection with the project Demo interrupted."},
                                  5000);
        netDefaults::current().fileAnswer = fileAnswer;
        QVERIFY(dialog);
        QVERIFY(save->isEnabled());
        QVERIFY(!dialog->isSaving());
        QVERIFY(!window->isProgressShown());
        auto overlay = dialog->findChild<panelProgress *>();
        QTRY_VERIFY(!overlay || !overlay->isVisible());
        QVERIFY(updated.isEmpty());
        QVERIFY(!QFileInfo::exists(m_files.path() + "/_files/page-1.txt"));
        QCOMPARE(m_fixture.shell("SELECT count(*) FROM t2 WHERE f1 = 'Silent';").output.trimmed(), QString("0"));
        // The dialog is still open in this branch, so the test deletes it. Going through the
        // guarded pointer, this would do nothing if the dialog had already gone.
        delete dialog;
    }
    netDefaults::current().fileAnswer = fileAnswer;
    fileChooser::setAnswerer(fileChooser::Answerer());
}

void TestRemoteProject::filesWithoutAConnection()
{
    MainWindow *window = makeWindow();
    TransferRequester records("viewFormLink_30");
    window->DownloadFiles(&records, {"a.bin"}, true, false);
    // The answer is compared without a wait: without a connection the requester is called back
    // before DownloadFiles() returns. The uploads and the existence check below behave the same
    // way, so a window that asks offline is never left waiting.
    QCOMPARE(records.ready, (QList<QPair<bool, bool>>{{true, false}}));
    TransferRequester dialog("formModal_3");
    window->UploadFiles(&dialog, {"/tmp/a.txt"});
    QCOMPARE(dialog.uploads.size(), 1);
    QCOMPARE(dialog.uploads.first().second, QStringList{"/tmp/a.txt"});
    window->checkFilesExistence(&dialog, {"a.txt"});
    QCOMPARE(dialog.existing, QList<QStringList>{QStringList{}});
    QTRY_VERIFY(!window->isProgressShown());
}

void TestRemoteProject::cloudDownloads_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("thumbnails");
    QTest::addColumn<bool>("forTemplate");
    QTest::addColumn<bool>("wrongPassword");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<int>("callBacks");
    QTest::addColumn<QString>("message");
    // A template skips what is missing and is called back at the end, because it can be filled
    // without one file. An ordinary download stops at the missing file, tells the user and makes
    // no callback, so three.txt is not fetched even though it exists.
    QTest::newRow("template: a missing file is skipped")
        << QStringList{"one.txt", "missing.txt", "three.txt"} << false << true << false
        << QStringList{"one.txt", "three.txt"} << 1 << "";
    QTest::newRow("a missing file stops the queue")
        << QStringList{"one.txt", "missing.txt", "three.txt"} << false << false << false << QStringList{"one.txt"}
        << 0 << "File not found";
    QTest::newRow("refused credentials read as a missing file")
        << QStringList{"one.txt"} << false << false << true << QStringList{} << 0 << "File not found";
    QTest::newRow("thumbnails") << QStringList{"one.txt"} << true << false << false << QStringList{"one.txt"} << 1
                                << "";
    // An empty request still calls back once, so the window that asked can go on.
    QTest::newRow("nothing to fetch") << QStringList{} << false << false << false << QStringList{} << 1 << "";
}

void TestRemoteProject::cloudDownloads()
{
    QFETCH(QStringList, files);
    QFETCH(bool, thumbnails);
    QFETCH(bool, forTemplate);
    QFETCH(bool, wrongPassword);
    QFETCH(QStringList, written);
    QFETCH(int, callBacks);
    QFETCH(QString, message);
    WebDavServer dav;
    QString error;
    QVERIFY2(dav.start(&error), qPrintable(error));
    for (const QString name : {"one.txt", "three.txt"})
        putFile(QDir(dav.folder()).filePath(name), "cloud " + name.toUtf8());
    MainWindow *window = makeWindow();
    // The cloud download needs the project name for its local folder and the storage parameters,
    // but no project server. The window is therefore set up by hand and its login is left out.
    window->projectName = "Cloudy";
    QVERIFY(QDir().mkpath(m_base.path() + "/Project/Cloudy"));
    window->storage.type = 2;
    window->storage.url = dav.httpUrl();
    window->storage.authorization =
        basicAuthorization(WebDavServer::login(), wrongPassword ? "wrong" : WebDavServer::password());
    window->storage.folder = WebDavServer::root();
    window->applyStorageParams();
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    TransferRequester records("formSdi_3");
    window->YandexDownloadFiles(&records, files, thumbnails, forTemplate);
    // The end of the overlay marks the end of the whole queue. The callbacks are counted after
    // that, so a second one that came too many would be seen.
    QTRY_VERIFY_WITH_TIMEOUT(!window->isProgressShown(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenTexts(), message.isEmpty() ? QStringList{} : QStringList{message}, 5000);
    QCOMPARE(records.ready.size(), callBacks);
    if (callBacks)
        QCOMPARE(records.ready.first(), qMakePair(thumbnails, forTemplate));
    const QString folder = m_base.path() + "/Project/Cloudy/" + (thumbnails ? "_cache/_thumbs" : "_files");
    QCOMPARE(QDir(folder).entryList(QDir::Files), written);
    for (const QString &name : written)
        QCOMPARE(fileBytes(folder + "/" + name), "cloud " + name.toUtf8());
}

void TestRemoteProject::cloudReuploadFailureIsTold()
{
    MainWindow *window = makeWindow();
    window->storage.type = 2;
    // A storage that refuses the connection.
    window->storage.url = "http://127.0.0.1:9";
    window->storage.authorization = "Basic x";
    window->storage.folder = "/dav/";
    window->applyStorageParams();
    QTemporaryDir sources;
    putFile(sources.path() + "/changed.txt", "changed");
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    answerer.clickButton("OK");
    // The overlay is put up first, because the failure has to take it down again. Without this
    // line the later check that none is shown would hold from the start.
    window->showProgress(false, false);
    window->yandexUploadFile(sources.path() + "/changed.txt");
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenTexts(), QStringList{"Failed to update file changed.txt"}, 5000);
    QTRY_VERIFY(!window->isProgressShown());
    // A source that does not exist is reported under its own name, and its box has been shown and
    // answered by the time the call returns, which is why the last text is read without a wait.
    window->yandexUploadFile(sources.path() + "/gone.txt");
    QCOMPARE(answerer.seenTexts().last(), QString("Failed to update file gone.txt"));
}

void TestRemoteProject::addAccountFileField()
{
    // The fixture's objects live for the whole run, and several tests call this, so the field is
    // added only where object 2 has no field 5 yet. The change goes through the pointer to the
    // object, so whoever holds the same object sees it too.
    for (omObject *object : m_fixture.objects()) {
        if (object->id == 2 && !object->fieldById(5))
            object->fields.append(omField::createField(FFT_File, 5, "Scan"));
    }
    // Reading the column with LIMIT 0 returns no rows and fails when the column does not exist,
    // which makes it a cheap test for it. The table is altered just in that case, as SQLite
    // refuses to add a column twice.
    if (!m_fixture.shell("SELECT f5 FROM t2 LIMIT 0;").error.isEmpty())
        QCOMPARE(m_fixture.shell("ALTER TABLE t2 ADD COLUMN f5 TEXT;").exitCode, 0);
}

MainWindow *TestRemoteProject::connectWithAccountFiles(const QString &cloudStorage)
{
    addAccountFileField();
    MainWindow *window = connectedWindow();
    if (!window)
        return nullptr;
    // The structure the window got at login comes from the text read at the start of the run,
    // which the added field is not part of. The window's own object is therefore extended by hand
    // after the connection is up, in line with the server's.
    window->getObject(2)->fields.append(omField::createField(FFT_File, 5, "Scan"));
    if (!cloudStorage.isEmpty())
        useCloudStorage(window, cloudStorage);
    return window;
}

formModal *TestRemoteProject::makeAccountDialog(MainWindow *window)
{
    // The record number -1 stands for a new record and 2 is the accounts' object. The requests are
    // connected before the form is built and loaded, so nothing it asks for on the way is lost.
    // The dialog is not shown here; the tests drive it directly or show it themselves.
    auto dialog = new formModal(window, -1, 2, {1}, 1, false, false);
    window->connectRequests(dialog);
    dialog->initForm(-1, false, true, true);
    dialog->LoadData();
    return dialog;
}

// A server that answers after a few seconds is waited for with the overlay saying so; the
// connection stays.
void TestRemoteProject::slowAnswerIsWaitedFor()
{
    MainWindow *window = connectedWindow();
    QVERIFY(window);
    netDefaults &defaults = netDefaults::current();
    // The defaults are copied whole, so one assignment restores them however many were changed.
    const netDefaults usual = defaults;
    defaults.requestAnswerLan = 200;
    defaults.answerGiveUp = 5000;
    // The delay of 1500 ms lies between the two waits: after 200 ms the overlay has to say that
    // the server is being waited for, and the 5000 ms after which the client gives up are not
    // reached.
    m_server->changeBehaviour([](TestProjectServer::Behaviour &b) { b.delayMs = 1500; });
    DialogAnswerer answerer;
    auto records = openRecords(window, 3);
    QVERIFY(records);
    QTRY_COMPARE_WITH_TIMEOUT(window->progressOverlay()->labelText(),
                              QString("Waiting for the server of project Demo..."), 3000);
    QVERIFY(window->isProgressShown());
    QTRY_COMPARE_WITH_TIMEOUT(records->list()->table()->rowCount(), m_clients.size(), 8000);
    defaults = usual;
    QCOMPARE(window->netState(), int(NS_Connected));
    QVERIFY(window->networkThread());
    QTRY_VERIFY(!window->isProgressShown());
    QCOMPARE(answerer.seenTexts(), QStringList());
}

void TestRemoteProject::recordDialogOnALostConnection_data()
{
    QTest::addColumn<bool>("saving");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("told");
    QTest::newRow("typed, not saved")
        << false << "Call the bank"
        << "Connection with the project Demo interrupted.\nThe server closed the connection.\n\n"
           "The record dialog of Notes was closed: the values typed were not saved.\n- Text: Call the bank";
    QTest::newRow("the save under way reached the server")
        << true << "Pay the rent"
        << "Connection with the project Demo interrupted.\nThe server closed the connection.\n\n"
           "The record \"Pay the rent\" of Notes was being saved when the connection ended: the next connection "
           "to the project tells whether it reached the server.\n- Text: Pay the rent";
}

// The connection ends while a record dialog holds typed values: the box that tells of the loss
// names them; a save under way is looked for at the next connection, and the user is told.
void TestRemoteProject::recordDialogOnALostConnection()
{
    QFETCH(bool, saving);
    QFETCH(QString, text);
    QFETCH(QString, told);
    MainWindow *window = connectedWindow();
    QVERIFY(window);
    auto records = openRecords(window, 22);
    QVERIFY(records);
    QTRY_VERIFY(!window->isProgressShown());
    // With a delay of 4 s the record reaches the base, but its answer cannot get back before the
    // sessions are closed. That leaves the client unable to know whether the save succeeded, which
    // is the case the second row describes.
    if (saving)
        m_server->changeBehaviour([](TestProjectServer::Behaviour &b) { b.delayMs = 4000; });
    DialogAnswerer answerer;
    // The handler ends with the dialog still open. In the saving row the connection may be cut
    // only after the server has received the new record, or the check of the base further down
    // would find nothing.
    answerer.answerWith([&](QWidget *dialog) {
        QTest::keyClicks(dialog->findChild<QLineEdit *>("edit_0"), text);
        if (saving) {
            dialog->findChild<QPushButton *>("ctrl_Save")->click();
            QTRY_VERIFY(m_server->receivedCodes().contains(RC_Add_Copy));
        }
        // The dialog stays open; the loss closes it.
        m_server->closeSessions();
    });
    answerer.clickButton("OK");
    records->findChild<QPushButton *>("btn_Create")->click();
    // Two windows were seen: first the record dialog itself, then the box about the loss. The box
    // of the next connection is the third.
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenTexts().size(), 2, 8000);
    QCOMPARE(answerer.seenTexts().last(), told);
    QVERIFY(!window->networkThread());
    if (!saving)
        return;
    // The record had reached the server's base; the next connection says so.
    m_server->changeBehaviour([](TestProjectServer::Behaviour &b) { b.delayMs = 0; });
    // The base is asked directly before connecting again. The message to come says that the record
    // is saved, and this shows that the statement is true.
    QCOMPARE(m_fixture.shell("SELECT count(*) FROM t22 WHERE f1 = '" + text + "';").output.trimmed(), QString("1"));
    answerer.clickButton("OK");
    QVERIFY(connectDemo(window));
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenTexts().size(), 3, 5000);
    QCOMPARE(answerer.seenTexts().last(),
             "The record \"" + text + "\" of Notes reached the server before the connection ended: it is saved.");
}

// A change notice that comes while a record dialog is open is shown, and the list reloaded, once
// the dialog closes; a record another user deleted meanwhile is not saved, and the dialog says why.
void TestRemoteProject::noticesWaitForTheDialog()
{
    QCOMPARE(m_fixture.shell("INSERT INTO t22 (f1) VALUES ('Gone soon');").exitCode, 0);
    // The new record has the highest number, and that number is used to delete exactly this one
    // later, even if another record had the same text.
    const QString id = m_fixture.shell("SELECT max(f0) FROM t22;").output.trimmed();
    MainWindow *window = connectedWindow();
    QVERIFY(window);
    auto records = openRecords(window, 22);
    QVERIFY(records);
    QTableWidget *table = records->list()->table();
    QTRY_VERIFY_WITH_TIMEOUT(table->rowCount() > 0, 5000);
    int row = -1;
    for (int i = 0; i < table->rowCount(); ++i) {
        if (table->item(i, 0) && table->item(i, 0)->text() == "Gone soon")
            row = i;
    }
    QVERIFY(row >= 0);
    table->selectRow(row);
    QTRY_VERIFY(!window->isProgressShown());
    // The edit button is looked for by the beginning of its name, and only a visible one is taken,
    // because a hidden button with a similar name would not be what the user can press.
    QPushButton *edit = nullptr;
    for (QPushButton *button : records->findChildren<QPushButton *>()) {
        if (button->objectName().startsWith("btn_Edit") && button->isVisible())
            edit = button;
    }
    QVERIFY(edit);
    DialogAnswerer answerer;
    // Four answers are queued in the order the windows come: the record dialog, the box saying
    // that it was not saved, the same dialog again with Cancel, and finally the notice. If the
    // notice came while the dialog was open, it would take the wrong answer and the order of the
    // texts would differ.
    answerer.answerWith([&](QWidget *dialog) {
        auto name = dialog->findChild<QLineEdit *>("edit_0");
        // The save has to start from a loaded record, so the text is awaited before the record is
        // deleted behind the dialog's back. Typing then makes a change worth saving.
        QTRY_COMPARE_WITH_TIMEOUT(name->text(), QString("Gone soon"), 5000);
        // Another user deletes the record, and the server tells; the notice comes before the
        // answer to the save.
        QCOMPARE(m_fixture.shell("DELETE FROM t22 WHERE f0 = " + id + ";").exitCode, 0);
        m_server->push(RC_Notify, "11||;Gone soon||;ivan");
        QTest::keyClicks(name, " twice");
        dialog->findChild<QPushButton *>("ctrl_Save")->click();
    });
    answerer.clickButton("OK");
    answerer.answerWith([](QWidget *dialog) { dialog->findChild<QPushButton *>("ctrl_Cancel")->click(); });
    answerer.clickButton("OK");
    // The count is taken before the dialog opens, so any higher value later means that the list
    // was asked for again because of the notice.
    const int listReads = m_server->receivedCodes().count(RC_ReadList);
    edit->click();
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenTexts().size(), 4, 8000);
    QStringList texts = answerer.seenTexts();
    // Record dialogs appear among the seen texts as empty strings; taking them out leaves the two
    // message boxes in their order.
    texts.removeAll(QString());
    QCOMPARE(texts, (QStringList{"The record was not saved: it no longer exists, another user may have deleted it.",
                                 "Record \"Gone soon\" deleted by user ivan."}));
    QTRY_VERIFY_WITH_TIMEOUT(m_server->receivedCodes().count(RC_ReadList) > listReads, 5000);
    // The list asked again; its rows change when the answer is read, which may come later.
    const auto listsTheDeleted = [table] {
        for (int i = 0; i < table->rowCount(); ++i) {
            if (table->item(i, 0) && table->item(i, 0)->text() == "Gone soon")
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(table->rowCount() > 0 && !listsTheDeleted(), 5000);
}

// A download that arrives in pieces and an upload the server reads slowly both take longer than
// the file port's wait, with bytes moving all the time: they finish, showing their progress.
void TestRemoteProject::longTransfersCountFromTheLastBytes()
{
    QByteArray big(1024 * 1024, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 13);
    putFile(m_files.path() + "/_files/long.bin", big);
    MainWindow *window = connectWithAccountFiles();
    QVERIFY(window);
    const int fileAnswer = netDefaults::current().fileAnswer;
    // Ten times the server's pause between the pieces it writes or reads, and shorter than the
    // pauses of each transfer (15 between the pieces of the download, 24 before the upload's
    // last 512 KB). The server takes those last bytes as they come, so what the buffers on both
    // ends of the link held when the client saw its last bytes go does not drain at the slow
    // pace: the silence before the answer is the server's work alone.
    const int wait = 600;
    netDefaults::current().fileAnswer = wait;
    m_server->changeBehaviour([](TestProjectServer::Behaviour &b) {
        b.fileSplitBytes = 64 * 1024;
        // The download goes out in pieces of 64 KB with 60 ms between them, so 1 MB needs well
        // over the 600 ms wait although each pause is a tenth of it. A wait counted from the start
        // of the transfer would run out; one counted from the last bytes does not.
        b.filePiecePauseMs = 60;
        b.fileReadBytes = 64 * 1024;
        b.fileReadPauseMs = 60;
        b.fileReadQuickTail = 512 * 1024;
    });
    DialogAnswerer answerer;
    TransferRequester records("formSdi_2");
    QElapsedTimer clock;
    clock.start();
    window->DownloadFiles(&records, {"long.bin"}, false, false);
    QTRY_VERIFY_WITH_TIMEOUT(window->progressOverlay()->labelText().endsWith(" of 1024 KB"), 5000);
    QVERIFY(window->progressOverlay()->labelText().startsWith("Receiving file long.bin: "));
    QTRY_COMPARE_WITH_TIMEOUT(records.ready.size(), 1, 10000);
    // This guards the test itself: a transfer quicker than the wait would succeed with either way
    // of counting and prove nothing.
    QVERIFY(clock.elapsed() > wait);
    QCOMPARE(fileBytes(m_base.path() + "/Project/Demo/_files/long.bin"), big);

    // The upload goes through the record dialog's Save.
    QTemporaryDir sources;
    const QString picked = sources.path() + "/upload.bin";
    putFile(picked, big + big);
    fileChooser::setAnswerer([&picked](fileChooser::Request &) { return QStringList{picked}; });
    QPointer<formModal> dialog = makeAccountDialog(window);
    QSignalSpy updated(dialog.data(), &formModal::UpdateCaller);
    QTest::keyClicks(dialog->findChild<QLineEdit *>("edit_0"), "Long upload");
    dialog->findChild<ctrlFile *>("ctrlFile_1")->findChild<QPushButton *>("obj_Add")->click();
    clock.restart();
    dialog->findChild<QPushButton *>("ctrl_Save")->click();
    // The dialog shows its upload over itself; the main window behind it stays as it was.
    auto dialogOverlay = dialog->findChild<panelProgress *>();
    QVERIFY(dialogOverlay);
    QTRY_VERIFY_WITH_TIMEOUT(dialogOverlay->labelText().startsWith("Sending file upload.bin: "), 5000);
    // The file has 2 * 1024 = 2048 KB, while the total shown for the upload is 2049 KB; the
    // download above shows exactly the size of its file.
    QVERIFY(dialogOverlay->labelText().endsWith(" of 2049 KB"));
    QVERIFY(!window->progressOverlay()->labelText().startsWith("Sending file"));
    QTRY_COMPARE_WITH_TIMEOUT(updated.size(), 1, 15000);
    QVERIFY(clock.elapsed() > wait);
    netDefaults::current().fileAnswer = fileAnswer;
    fileChooser::setAnswerer(fileChooser::Answerer());
    QCOMPARE(fileBytes(m_files.path() + "/_files/upload.bin"), big + big);
    QCOMPARE(m_fixture.shell("SELECT f5 FROM t2 WHERE f1 = 'Long upload';").output.trimmed(), QString("upload.bin"));
    QCOMPARE(answerer.seenTexts(), QStringList());
    QCOMPARE(window->netState(), int(NS_Connected));
    delete dialog;
}

void TestRemoteProject::cancelStopsAnUpload_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("the overlay's Cancel") << false;
    QTest::newRow("Escape") << true;
}

// Cancel during an upload stops it: the overlays go, the dialog keeps its values (or closes on
// Escape), no record is written and the connection stays.
void TestRemoteProject::cancelStopsAnUpload()
{
    QFETCH(bool, escape);
    MainWindow *window = connectWithAccountFiles();
    QVERIFY(window);
    // The server takes 4 KB every 50 ms: the upload would take minutes.
    m_server->changeBehaviour([](TestProjectServer::Behaviour &b) {
        b.fileReadBytes = 4096;
        b.fileReadPauseMs = 50;
    });
    QTemporaryDir sources;
    const QString picked = sources.path() + "/slow.bin";
    putFile(picked, QByteArray(4 * 1024 * 1024, 'x'));
    fileChooser::setAnswerer([&picked](fileChooser::Request &) { return QStringList{picked}; });
    DialogAnswerer answerer;
    QPointer<formModal> dialog = makeAccountDialog(window);
    // This dialog is driven by the test step by step, so the answerer must not treat it as one of
    // the dialogs it has to close. Any other box would still be recorded, and the check further
    // down expects none.
    answerer.leaveAlone(dialog);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QTest::keyClicks(dialog->findChild<QLineEdit *>("edit_0"), "Never sent");
    dialog->findChild<ctrlFile *>("ctrlFile_1")->findChild<QPushButton *>("obj_Add")->click();
    dialog->findChild<QPushButton *>("ctrl_Save")->click();
    auto overlay = dialog->findChild<panelProgress *>();
    QVERIFY(overlay);
    // The label shows that the upload has begun, so Cancel meets a transfer under way and not the
    // time before it. The label is checked again once the overlay has faded in, to be sure that
    // the upload has not ended meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(overlay->labelText().startsWith("Sending file slow.bin: "), 5000);
    // Faded in and still there, its Cancel in sight.
    QTRY_VERIFY_WITH_TIMEOUT(!overlay->isAnimating(), 5000);
    QVERIFY(overlay->isVisible());
    QVERIFY(overlay->labelText().startsWith("Sending file slow.bin: "));
    auto cancel = overlay->findChild<QPushButton *>("btnCancel");
    QVERIFY(cancel && cancel->isVisible());
    QVERIFY(!window->isProgressShown());
    const QString folder = qEnvironmentVariable("VEXA_GRAB_DIR");
    if (!folder.isEmpty())
        dialog->grab().save(folder + "/formModal_uploading.png");
    if (escape)
        QTest::keyClick(dialog, Qt::Key_Escape);
    else
        QTest::mouseClick(cancel, Qt::LeftButton);
    QTRY_VERIFY(!window->isProgressShown());
    // The server's slow reading is switched off before the next request, so what is left of the
    // cancelled upload does not hold up the rest of the test.
    m_server->changeBehaviour([](TestProjectServer::Behaviour &b) { b.fileReadBytes = 0; });
    fileChooser::setAnswerer(fileChooser::Answerer());
    QCOMPARE(window->netState(), int(NS_Connected));
    QVERIFY(window->networkThread());
    QCOMPARE(answerer.seenTexts(), QStringList());
    QCOMPARE(m_fixture.shell("SELECT count(*) FROM t2 WHERE f1 = 'Never sent';").output.trimmed(), QString("0"));
    if (escape) {
        // On Escape the dialog may be hidden or deleted, and the guarded pointer allows for both.
        // With the button it must still be there with its text, since only the upload was given
        // up.
        QTRY_VERIFY(!dialog || !dialog->isVisible());
    } else {
        QVERIFY(dialog && dialog->isVisible());
        QTRY_VERIFY(!overlay->isVisible());
        QVERIFY(dialog->findChild<QPushButton *>("ctrl_Save")->isEnabled());
        QCOMPARE(dialog->findChild<QLineEdit *>("edit_0")->text(), QString("Never sent"));
    }
    delete dialog;
    // The connection still carries requests.
    window->findChild<QToolButton *>("tool_3")->click();
    QTRY_COMPARE_WITH_TIMEOUT(window->findChild<formSdi *>("formSdi_3")->list()->table()->rowCount(),
                              m_clients.size(), 5000);
}

// Releases the next piece of a stepped file answer each time the overlay is painted with a
// progress text it had not shown: the bytes come while the progress is being drawn.
class PieceOnRedraw : public QObject
{
public:
    // The overlay and the children it has at this moment are watched, because a paint of the label
    // or the bar reaches the child and not the overlay. The filters end with this object, which
    // therefore must not outlive the overlay or the server it points to.
    PieceOnRedraw(panelProgress *overlay, TestProjectServer *server)
        : m_overlay(overlay)
        , m_server(server)
    {
        overlay->installEventFilter(this);
        for (QWidget *child : overlay->findChildren<QWidget *>())
            child->installEventFilter(this);
    }
    // Counts the pieces the server really let go; a redraw after the last piece adds nothing,
    // because the server then has none to release.
    int released = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_overlay->labelText() != m_drawn
            && m_overlay->labelText().startsWith("Receiving file ")) {
            // The text is remembered before the piece is released. Several widgets are painted for
            // one change of the text, and only the first of these paints may send a piece, or
            // bytes would arrive without their progress having been drawn.
            m_drawn = m_overlay->labelText();
            if (m_server->releaseFilePiece())
                ++released;
        }
        // The event is passed on and not consumed, so the overlay is painted as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    panelProgress *m_overlay;
    TestProjectServer *m_server;
    QString m_drawn;
};

// Files of 1 MB to 20 MB arrive whole, by their checksums, twenty in a row: sent in pieces with
// pauses, or with every piece sent while the client draws the progress of the one before it.
void TestRemoteProject::filePortDownloadsArriveWhole()
{
    MainWindow *window = connectedWindow();
    QVERIFY(window);
    const int fileAnswer = netDefaults::current().fileAnswer;
    // A stalled download ends the link within this wait.
    netDefaults::current().fileAnswer = 3000;
    PieceOnRedraw redraw(window->progressOverlay(), m_server.get());
    TransferRequester records("formSdi_3");
    const QString local = m_base.path() + "/Project/Demo/_files/";
    for (int i = 1; i <= 20; ++i) {
        // Even numbers use the stepped way, odd ones pieces with pauses, so both are mixed over
        // one connection and a fault left behind by one kind would show in the next download.
        const bool stepped = i % 2 == 0;
        QByteArray bytes(i * 1024 * 1024 + i * 37, '\0');
        // A xorshift generator fills the file with bytes that do not repeat in a short pattern, so
        // a piece lost, doubled or moved changes the checksum. The start value must not be 0, from
        // which this generator yields nothing but zeros; adding i gives each file its own content.
        quint32 x = 2463534242u + quint32(i);
        for (char &byte : bytes) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            byte = char(x);
        }
        const QString name = QString("whole%1.bin").arg(i);
        putFile(m_files.path() + "/_files/" + name, bytes);
        m_server->changeBehaviour([&](TestProjectServer::Behaviour &b) {
            b.fileStepped = stepped;
            // The odd files use a piece size that is no round number and changes with i, so the
            // borders fall in other places each time. The pause goes through 1, 2 and 3 ms.
            b.fileSplitBytes = stepped ? 256 * 1024 : 100 * 1024 + i;
            b.filePiecePauseMs = 1 + i % 3;
        });
        const int released = redraw.released;
        window->DownloadFiles(&records, {name}, false, false);
        // One requester serves all twenty downloads, so after file i it has been called back i
        // times. This also shows that no earlier download called back twice.
        QTRY_COMPARE_WITH_TIMEOUT(records.ready.size(), i, 20000);
        QCOMPARE(window->netState(), int(NS_Connected));
        QCOMPARE(QCryptographicHash::hash(fileBytes(local + name), QCryptographicHash::Sha256),
                 QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
        // The first piece goes out by itself and each later one needs a redraw. The answer is the
        // file and 12 bytes of head, so the count is the number of pieces less one. For i = 2 the
        // file has 2097226 bytes, the answer 2097238; in pieces of 262144 bytes that is nine
        // pieces, and (2097226 + 11) / 262144 gives 8.
        if (stepped)
            QCOMPARE(redraw.released - released, (bytes.size() + 12 - 1) / (256 * 1024));
        // Both copies are removed after each round. Together the files come to more than 200 MB on
        // each side, and the local folder has to be empty for the last check, which also lists
        // hidden files to find partial ones.
        QFile::remove(local + name);
        QFile::remove(m_files.path() + "/_files/" + name);
    }
    netDefaults::current().fileAnswer = fileAnswer;
    QCOMPARE(QDir(local).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QListWidget *TestRemoteProject::accountFiles(MainWindow *window)
{
    auto records = openRecords(window, 2);
    if (!records || !QTest::qWaitFor([records] { return records->list()->table()->rowCount() > 0; }, 5000))
        return nullptr;
    records->list()->table()->selectRow(0);
    QListWidget *list = nullptr;
    // The card is filled when the server answers and its widgets may be built anew meanwhile, so
    // the list is looked up again on every try and counts only once it has an entry. If the time
    // runs out the pointer is null, which callers check.
    QTest::qWaitFor(
        [&] {
            const auto lists = records->findChildren<QListWidget *>(QRegularExpression("^ctrlFile_"));
            list = lists.isEmpty() || lists.first()->count() == 0 ? nullptr : lists.first();
            return list != nullptr;
        },
        5000);
    return list;
}

void TestRemoteProject::aDownloadThatDoesNotEndKeepsTheOlderCopy_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("cloud");
    QTest::newRow("the link breaks off") << "lost" << false;
    QTest::newRow("the overlay's Cancel") << "cancel" << false;
    QTest::newRow("Escape") << "escape" << false;
    QTest::newRow("the overlay's Cancel, cloud storage") << "cancel" << true;
    QTest::newRow("Escape, cloud storage") << "escape" << true;
}

// A double click fetches a fresh copy of a file kept on the server or in the cloud storage: a
// download that does not come whole (the link breaks off, or the user cancels it) leaves the
// older copy as it was and nothing half-written beside it. The overlay and its Cancel stay up
// while the download runs, whatever answers of the record window come meanwhile. Cancelled,
// the connection stays and the next double click brings the fresh copy, which is opened.
void TestRemoteProject::aDownloadThatDoesNotEndKeepsTheOlderCopy()
{
    QFETCH(QString, end);
    QFETCH(bool, cloud);
    addAccountFileField();
    // Every account gets the file, so it does not matter which one the window lists first.
    QCOMPARE(m_fixture.shell("UPDATE t2 SET f5 = 'kept.bin';").exitCode, 0);
    // The second part of the sum changes every 4096 bytes. Without it the pattern would repeat
    // every 256 bytes, and a block of the file put in the wrong place would go unnoticed.
    QByteArray fresh(4 * 1024 * 1024, '\0');
    for (int i = 0; i < fresh.size(); ++i)
        fresh[i] = char(i * 11 + i / 4096);
    putFile(m_files.path() + "/_files/kept.bin", fresh);
    // The cloud storage sends half the file in pieces and then falls silent, until it is told
    // to send it whole.
    bool whole = false;
    // The answer depends on a flag captured by reference, so one server can first stop halfway and
    // later send everything. The flag is changed between the two downloads, when no request is
    // open.
    CraftedHttpServer storage([&](const QByteArray &method, const QByteArray &) {
        return whole ? cloudAnswer(method, fresh, 0, 1, -1)
                     : cloudAnswer(method, fresh, 16 * 1024, 20, fresh.size() / 2);
    });
    MainWindow *window = connectWithAccountFiles(cloud ? storage.url() : QString());
    QVERIFY(window);
    const QString local = m_base.path() + "/Project/Demo/_files";
    putFile(local + "/kept.bin", "the older copy");
    QListWidget *list = accountFiles(window);
    QVERIFY(list);
    const int fileAnswer = netDefaults::current().fileAnswer;
    if (end == "lost") {
        // Half the file, then silence.
        QByteArray frame;
        QDataStream stream(&frame, QIODevice::WriteOnly);
        stream << qint64(fresh.size()) << fresh;
        netDefaults::current().fileAnswer = 400;
        // Half of a frame that announces the full size leaves the client waiting for the rest
        // until its wait of 400 ms runs out. The other rows instead get small pieces with pauses,
        // 256 of them 20 ms apart, which leaves about 5 s to press Cancel.
        m_server->changeBehaviour([&](TestProjectServer::Behaviour &b) { b.fileRawAnswer = frame.left(frame.size() / 2); });
    } else {
        m_server->changeBehaviour([](TestProjectServer::Behaviour &b) {
            b.fileSplitBytes = 16 * 1024;
            b.filePiecePauseMs = 20;
        });
    }
    // Records the files the program wants to open instead of starting another program. An empty
    // record after a broken download shows that the older copy was not opened in place of the
    // fresh one.
    FileOpenerRecorder opener;
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    const auto doubleClick = [list] {
        const QPoint centre = list->visualItemRect(list->item(0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    };
    doubleClick();
    if (end == "lost") {
        QTRY_COMPARE_WITH_TIMEOUT(answerer.seenTexts(),
                                  QStringList{"Connection with the project Demo interrupted.\nThe file kept.bin was "
                                              "not received."},
                                  5000);
    } else {
        panelProgress *overlay = window->progressOverlay();
        QTRY_VERIFY_WITH_TIMEOUT(overlay->labelText().startsWith("Receiving file kept.bin: "), 5000);
        // Faded in and still there: the user can read it and press its Cancel.
        QTRY_VERIFY_WITH_TIMEOUT(!overlay->isAnimating(), 5000);
        QVERIFY(window->isProgressShown());
        QVERIFY(overlay->isVisible());
        QVERIFY(overlay->labelText().startsWith("Receiving file kept.bin: "));
        auto cancel = overlay->findChild<QPushButton *>("btnCancel");
        QVERIFY(cancel && cancel->isVisible());
        const QString folder = qEnvironmentVariable("VEXA_GRAB_DIR");
        if (!folder.isEmpty())
            window->grab().save(folder + (cloud ? "/mainWindow_cloudDownloading.png" : "/mainWindow_downloading.png"));
        if (end == "escape")
            QTest::keyClick(window, Qt::Key_Escape);
        else
            QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_VERIFY(!window->isProgressShown());
    }
    netDefaults::current().fileAnswer = fileAnswer;
    QCOMPARE(fileBytes(local + "/kept.bin"), QByteArray("the older copy"));
    // Hidden files are listed too, so a partial file under a temporary name would be found next to
    // the kept one.
    QCOMPARE(QDir(local).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.bin"});
    QCOMPARE(opener.opened, QStringList());
    if (end == "lost")
        return;
    QCOMPARE(answerer.seenTexts(), QStringList());
    QCOMPARE(window->netState(), int(NS_Connected));
    // The cancelled request has to be given up on the network as well. If it were merely ignored,
    // its connection would stay open while the silent storage waits.
    if (cloud)
        QTRY_COMPARE_WITH_TIMEOUT(storage.openConnections(), 0, 5000);
    m_server->changeBehaviour([](TestProjectServer::Behaviour &b) { b.fileSplitBytes = 0; });
    whole = true;
    doubleClick();
    QTRY_COMPARE_WITH_TIMEOUT(opener.opened.size(), 1, 10000);
    QCOMPARE(QFileInfo(opener.opened.first()).fileName(), QString("kept.bin"));
    QCOMPARE(fileBytes(local + "/kept.bin"), fresh);
    QCOMPARE(QDir(local).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.bin"});
    // The base is shared by the run, so the file name is taken out of the accounts again.
    QCOMPARE(m_fixture.shell("UPDATE t2 SET f5 = NULL;").exitCode, 0);
}

void TestRemoteProject::aDownloadThatCannotBeWrittenSaysWhy_data()
{
    QTest::addColumn<bool>("cloud");
    QTest::newRow("over the file port") << false;
    QTest::newRow("from the cloud storage") << true;
}

// A fresh copy that comes whole but finds the disk full leaves the older copy as it was, is not
// opened, and the box names the file and the full disk; the connection stays.
void TestRemoteProject::aDownloadThatCannotBeWrittenSaysWhy()
{
    QFETCH(bool, cloud);
    addAccountFileField();
    QCOMPARE(m_fixture.shell("UPDATE t2 SET f5 = 'kept.bin';").exitCode, 0);
    // The fresh copy has 256 KB and the disk 64 KB, which is filled besides, so the file cannot be
    // stored. The transfer itself is not disturbed, and that separates this case from a broken
    // link: the reason given has to be the disk.
    const QByteArray fresh(256 * 1024, 'f');
    putFile(m_files.path() + "/_files/kept.bin", fresh);
    CraftedHttpServer storage([&](const QByteArray &method, const QByteArray &) {
        return cloudAnswer(method, fresh, 0, 1, -1);
    });
    MainWindow *window = connectWithAccountFiles(cloud ? storage.url() : QString());
    QVERIFY(window);
    const QString local = m_base.path() + "/Project/Demo/_files";
    putFile(local + "/kept.bin", "the older copy");
    MemoryDisk disk(local, "64k");
    QVERIFY2(disk.isReady(), "a memory disk is mounted over the folder (the suite runs as root, as CI does)");
    QVERIFY(disk.fill());
    QListWidget *list = accountFiles(window);
    QVERIFY(list);
    FileOpenerRecorder opener;
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    const QPoint centre = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenTexts(),
                              QStringList{"The file kept.bin was not received.\nThere is not enough space on the disk at "
                                          + local + "."},
                              10000);
    QCOMPARE(fileBytes(local + "/kept.bin"), QByteArray("the older copy"));
    // The entry "filler" is what took up the room on the disk. Apart from it just the older copy
    // may be there.
    QCOMPARE(QDir(local).entryList(QDir::Files | QDir::Hidden), (QStringList{"filler", "kept.bin"}));
    QCOMPARE(opener.opened, QStringList());
    QTRY_VERIFY(!window->isProgressShown());
    QCOMPARE(window->netState(), int(NS_Connected));
    // The window is deleted before the local MemoryDisk ends, so that it no longer uses the folder
    // under which the disk is mounted.
    delete m_window;
    m_window = nullptr;
    QCOMPARE(m_fixture.shell("UPDATE t2 SET f5 = NULL;").exitCode, 0);
}

void TestRemoteProject::otherWorkLeavesATransfersOverlay_data()
{
    QTest::addColumn<QString>("transfer");
    QTest::newRow("a download over the file port") << "download";
    QTest::newRow("a cloud download") << "cloud";
    QTest::newRow("an upload shown on the window") << "upload";
}

// Work of a record window that begins and ends while a transfer runs waits under the
// transfer's overlay: the overlay stays, with its Cancel, until the transfer ends or is given up.
void TestRemoteProject::otherWorkLeavesATransfersOverlay()
{
    QFETCH(QString, transfer);
    putFile(m_files.path() + "/_files/slow.bin", QByteArray(4 * 1024 * 1024, 's'));
    // Half of it, and then silence.
    CraftedHttpServer storage([](const QByteArray &method, const QByteArray &) {
        return cloudAnswer(method, QByteArray(1024 * 1024, 'c'), 32 * 1024, 1, 512 * 1024);
    });
    MainWindow *window = connectedWindow();
    QVERIFY(window);
    auto records = openRecords(window, 3);
    QVERIFY(records);
    QTableWidget *table = records->list()->table();
    QTRY_COMPARE_WITH_TIMEOUT(table->rowCount(), m_clients.size(), 5000);
    QVERIFY(table->rowCount() > 1);
    QTRY_VERIFY(!window->isProgressShown());
    // The server is slowed down in both directions after the record window has its rows. The
    // transfers then last long enough for another record to be read while they run: 4 MB in pieces
    // of 16 KB make 256 pauses of 20 ms.
    m_server->changeBehaviour([](TestProjectServer::Behaviour &b) {
        b.fileSplitBytes = 16 * 1024;
        b.filePiecePauseMs = 20;
        b.fileReadBytes = 4096;
        b.fileReadPauseMs = 50;
    });
    QTemporaryDir sources;
    putFile(sources.path() + "/sent.bin", QByteArray(1024 * 1024, 'u'));
    // The requester takes the name of a record dialog for an upload and of a record window for a
    // download, which is how such requests come from the real windows.
    TransferRequester requester(transfer == "upload" ? "formModal_2" : "formSdi_3");
    if (transfer == "download") {
        window->DownloadFiles(&requester, {"slow.bin"}, false, false);
    } else if (transfer == "cloud") {
        useCloudStorage(window, storage.url());
        window->YandexDownloadFiles(&requester, {"slow.bin"}, false, false);
    } else {
        window->UploadFiles(&requester, {sources.path() + "/sent.bin"});
    }
    panelProgress *overlay = window->progressOverlay();
    QTRY_VERIFY_WITH_TIMEOUT(overlay->labelText().contains(" file slow.bin: ")
                                 || overlay->labelText().startsWith("Sending file sent.bin: "),
                             5000);
    QTRY_VERIFY_WITH_TIMEOUT(!overlay->isAnimating(), 5000);
    QVERIFY(window->isProgressShown());
    // Another record is chosen: its card is read with an overlay of its own, which ends when
    // the card has come.
    const QString chosen = table->item(1, 0)->text();
    table->selectRow(1);
    // The macro evaluates its expression again on each try, and the lambda is called in place, so
    // the edits are searched afresh until the name of the chosen record appears. That is the sign
    // that the other work, with its own overlay, is over.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const QLineEdit *edit : records->detail()->findChildren<QLineEdit *>()) {
                if (edit->text() == chosen)
                    return true;
            }
            return false;
        }(),
        5000);
    // The reading of the card has ended its progress, but the transfer still runs, so the overlay
    // must be there and not fading out.
    QVERIFY(window->isProgressShown());
    QVERIFY(!overlay->isAnimating());
    auto cancel = overlay->findChild<QPushButton *>("btnCancel");
    QVERIFY(cancel);
    if (transfer == "upload") {
        // A file sent from the window cannot be stopped from its overlay.
        QVERIFY(!cancel->isVisible());
        // An upload asked for by a window is ended in the name of that window, so the requester is
        // passed to say whose transfer is meant.
        window->cancelFileTransfer(&requester);
    } else {
        QVERIFY(cancel->isVisible());
        QTest::mouseClick(cancel, Qt::LeftButton);
    }
    QTRY_VERIFY(!window->isProgressShown());
    QVERIFY(requester.ready.isEmpty());
    QCOMPARE(window->netState(), int(NS_Connected));
}

// A download under way when the server goes ends with that connection: its wait does not end
// the next session, opened again right away.
void TestRemoteProject::transfersEndWithTheirConnection()
{
    putFile(m_files.path() + "/_files/slow.bin", QByteArray(2 * 1024 * 1024, 's'));
    MainWindow *window = connectedWindow();
    QVERIFY(window);
    const int fileAnswer = netDefaults::current().fileAnswer;
    // The wait is kept long enough for the slow download to start and short enough for the check
    // below: if the old wait lived on, it would run out inside the 3 * 1500 = 4500 ms during which
    // the new session is watched.
    netDefaults::current().fileAnswer = 1500;
    m_server->changeBehaviour([](TestProjectServer::Behaviour &b) {
        b.fileSplitBytes = 16 * 1024;
        b.filePiecePauseMs = 50;
    });
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    TransferRequester records("formSdi_3");
    window->DownloadFiles(&records, {"slow.bin"}, false, false);
    QTRY_VERIFY_WITH_TIMEOUT(window->progressOverlay()->labelText().startsWith("Receiving file slow.bin: "), 5000);
    m_server->closeSessions();
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenTexts().size(), 1, 5000);
    // Because a file was under way, the box names it in addition to the reason for the loss, and
    // there is one box for both.
    QCOMPARE(answerer.seenTexts().first(), QString("Connection with the project Demo interrupted.\nThe server closed "
                                                   "the connection.\nThe file slow.bin was not received."));
    QVERIFY(connectDemo(window));
    // Longer than the file port's wait: the new session stays, and no box comes.
    QVERIFY(!QTest::qWaitFor([&] { return window->netState() != NS_Connected || answerer.seenTexts().size() > 1; },
                             3 * netDefaults::current().fileAnswer));
    netDefaults::current().fileAnswer = fileAnswer;
    // The broken download neither calls back in the new session nor leaves a file, so the window
    // cannot take it for finished.
    QVERIFY(records.ready.isEmpty());
    QVERIFY(!QFileInfo::exists(m_base.path() + "/Project/Demo/_files/slow.bin"));
}

// What the file port sends to be kept as a thumbnail has the bound of a picture: a larger one
// is neither read nor written, and the thumbnails after it still come.
void TestRemoteProject::filePortThumbnailsHaveABound()
{
    putFile(m_files.path() + "/_thumbs/huge.png", QByteArray(17 * 1024 * 1024, 'h'));
    putFile(m_files.path() + "/_thumbs/small.png", "small thumbnail");
    MainWindow *window = connectedWindow();
    QVERIFY(window);
    TransferRequester records("viewFormLink_30");
    // The large picture comes first on purpose. Its 17 MB have to be left out in a way that keeps
    // the connection in step, or the small one after it could not be read. The request still ends
    // with a single callback.
    window->DownloadFiles(&records, {"huge.png", "small.png"}, true, false);
    QTRY_COMPARE_WITH_TIMEOUT(records.ready.size(), 1, 10000);
    const QString thumbs = m_base.path() + "/Project/Demo/_cache/_thumbs";
    QCOMPARE(QDir(thumbs).entryList(QDir::Files | QDir::Hidden), QStringList{"small.png"});
    QCOMPARE(fileBytes(thumbs + "/small.png"), QByteArray("small thumbnail"));
    QCOMPARE(window->netState(), int(NS_Connected));
}

void TestRemoteProject::cloudDownloadsCountFromTheLastByte_data()
{
    QTest::addColumn<QString>("storage");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("written");
    QTest::newRow("pieces with pauses take longer than the wait") << "slow" << "" << true;
    QTest::newRow("a storage that falls silent")
        << "silent" << "Request timeout\nThe file slow.bin was not received." << false;
    QTest::newRow("the overlay's Cancel") << "cancel" << "" << false;
    QTest::newRow("Escape") << "escape" << "" << false;
}

// A cloud download is waited for as long as its bytes keep coming, shows its progress with
// Cancel, names the file when the storage falls silent, and gives up the request when it ends
// unfinished: the older copy then stays as it was.
void TestRemoteProject::cloudDownloadsCountFromTheLastByte()
{
    QFETCH(QString, storage);
    QFETCH(QString, message);
    QFETCH(bool, written);
    QByteArray bytes(512 * 1024, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 3 + i / 1000);
    // In the slow row all 512 KB come, in 16 pieces. In the others the storage stops after a
    // quarter, 128 KB or four pieces, and keeps the connection open, so the client sees progress
    // first and silence afterwards.
    CraftedHttpServer server([&](const QByteArray &method, const QByteArray &) {
        return cloudAnswer(method, bytes, 32 * 1024, 60, storage == "slow" ? -1 : bytes.size() / 4);
    });
    MainWindow *window = makeWindow();
    window->projectName = "Cloudy";
    const QString local = m_base.path() + "/Project/Cloudy/_files";
    putFile(local + "/slow.bin", "the older copy");
    useCloudStorage(window, server.url());
    netDefaults &defaults = netDefaults::current();
    // A copy of all waits, put back below before the first comparison of the results, so a failing
    // check cannot leave the short wait to later tests.
    const netDefaults usual = defaults;
    // Shorter than the whole answer (16 pieces, 60 ms apart), longer than a pause.
    defaults.cloudDownload = 400;
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    TransferRequester records("formSdi_3");
    QElapsedTimer clock;
    clock.start();
    window->YandexDownloadFiles(&records, {"slow.bin"}, false, false);
    panelProgress *overlay = window->progressOverlay();
    QTRY_VERIFY_WITH_TIMEOUT(overlay->labelText().startsWith("Receiving file slow.bin: "), 5000);
    QVERIFY(overlay->labelText().endsWith(" of 512 KB"));
    QVERIFY(window->isProgressShown());
    auto cancel = overlay->findChild<QPushButton *>("btnCancel");
    QVERIFY(cancel && cancel->isVisible());
    // Cancel and Escape are sent as soon as the progress shows. They have to come before the 400
    // ms of silence run out, because those rows expect no box at all.
    if (storage == "cancel")
        QTest::mouseClick(cancel, Qt::LeftButton);
    else if (storage == "escape")
        QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!window->isProgressShown(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenTexts(), message.isEmpty() ? QStringList{} : QStringList{message}, 5000);
    defaults = usual;
    QCOMPARE(records.ready.size(), written ? 1 : 0);
    QCOMPARE(fileBytes(local + "/slow.bin"), written ? bytes : QByteArray("the older copy"));
    QCOMPARE(QDir(local).entryList(QDir::Files | QDir::Hidden), QStringList{"slow.bin"});
    // The finished download must have taken longer than the wait, or the row would not show that
    // the count starts again with each piece. The unfinished ones must have closed their request
    // at the storage.
    if (written)
        QVERIFY(clock.elapsed() > 400);
    else
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, 5000);
}

void TestRemoteProject::connectionFailuresSayWhy_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");
    QTest::newRow("local network only, and every address refuses")
        << "refused" << "No address of the local network accepted the connection, and the project allows only the "
                        "local network.";
    // The placeholder stands for the path of the application's ini, which is known only while the
    // test runs and is filled in when the texts are compared.
    QTest::newRow("no middler host is set") << "no middler" << "No middler host is set: the key \"MiddlerHosts\" of "
                                                               "the file %1 names them.";
    QTest::newRow("a first answer that is no packet")
        << "junk" << "The server sent data that is no answer of a project server.";
    QTest::newRow("a login answer of 200 MB that trickles in")
        << "trickle" << "An answer of the server came too slowly.";
}

// A connection that cannot be made says why, at once: a project of the local network alone
// whose server refuses on every address, and a program that has no middler host to ask.
void TestRemoteProject::connectionFailuresSayWhy()
{
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    netDefaults &defaults = netDefaults::current();
    const netDefaults usual = defaults;
    // Longer than the box may take to come.
    defaults.middlerAnswer = 10000;
    if (failure == "refused") {
        // A port that refuses is found by letting the system pick a free one and closing the
        // listener at the end of the inner scope. The number is then put into the server's
        // description in place of the real port, so the client finds the server but is turned away
        // at every address.
        quint16 closed = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            closed = probe.serverPort();
        }
        QByteArray info = m_server->serverInfo(true, true);
        info.replace("<LP>" + QByteArray::number(m_server->serverPort()) + "</LP>",
                     "<LP>" + QByteArray::number(closed) + "</LP>");
        m_server->setMiddler(0, Mode::Answer, info);
    } else if (failure == "no middler") {
        const auto ini = openIniFile(MainWindow::appIniPath());
        ini->remove("MH");
    } else {
        m_server->changeBehaviour([&](TestProjectServer::Behaviour &b) {
            // Here the bad bytes come in place of the first answer: a big-endian 8 followed by
            // eight letters. The other case lets the login answer trickle in 100 ms steps.
            if (failure == "junk")
                b.rawAnswerBytes = QByteArray::fromHex("00000008") + QByteArray(8, 'x');
            else
                b.trickleMs = 100;
        });
    }
    writeConnection("secret", 0);
    MainWindow *window = makeWindow();
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    QElapsedTimer clock;
    clock.start();
    window->LoadProject("Demo");
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenTexts().size(), 1, 5000);
    defaults = usual;
    // The bound is half of the 10 s a middler answer may take in this test. A client that waited
    // for the two silent middlers before giving its reason would miss it.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    // The ini path is put into each expected reason; a text without the placeholder stays as it
    // is.
    QCOMPARE(answerer.seenTexts().first(),
             "Cannot connect to project Demo\n" + reason.arg(QDir::toNativeSeparators(MainWindow::appIniPath())));
    QVERIFY(!window->networkThread());
}

// The box that tells of a lost connection lists the values typed into a new record, each field
// once.
void TestRemoteProject::lostValuesOfANewRecordNameEachFieldOnce()
{
    MainWindow *window = connectedWindow();
    QVERIFY(window);
    auto records = openRecords(window, 3);
    QVERIFY(records);
    QTRY_VERIFY(!window->isProgressShown());
    DialogAnswerer answerer;
    // The handler types into the new record and cuts the connection without pressing Save, so the
    // values exist nowhere but in the dialog when it is closed by the loss.
    answerer.answerWith([&](QWidget *dialog) {
        QTest::keyClicks(dialog->findChild<QLineEdit *>("edit_0"), "Lost Client");
        m_server->closeSessions();
    });
    answerer.clickButton("OK");
    records->findChild<QPushButton *>("btn_Create")->click();
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenTexts().size(), 2, 8000);
    const QString told = answerer.seenTexts().last();
    QVERIFY2(told.contains("The record dialog of Clients was closed: the values typed were not saved.\n- Name: Lost "
                           "Client"),
             qPrintable(told));
    QStringList fields;
    // The lines with values begin with "- ". From "- Name: Lost Client" the first two characters
    // are dropped and the part before the first colon is kept, which gives "Name". Comparing the
    // whole list finds both a field named twice and one left out.
    for (const QString &line : told.split('\n')) {
        if (line.startsWith("- "))
            fields << line.mid(2).section(':', 0, 0);
    }
    // The name typed and the values a new record starts with, each field once.
    QCOMPARE(fields, (QStringList{"Name", "Born", "Sum", "Status", "Orders total", "Budget total"}));
}

// A login dialog over a connection that ends closes with it, and the box says why.
void TestRemoteProject::loginDialogEndsWithItsConnection()
{
    writeConnection("wrong");
    MainWindow *window = makeWindow();
    DialogAnswerer answerer;
    QPointer<QWidget> login;
    // The handler neither fills in the dialog nor closes it, so the dialog can go away only
    // through the end of its connection. The guarded pointer allows for it being deleted or just
    // hidden.
    answerer.answerWith([&](QWidget *dialog) {
        login = dialog;
        m_server->closeSessions();
    });
    answerer.clickButton("OK");
    window->LoadProject("Demo");
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenTexts().size(), 2, 8000);
    QCOMPARE(answerer.seenTitles().first(), QString("Demo"));
    QCOMPARE(answerer.seenTexts().last(), QString("Cannot connect to project Demo\nThe server closed the connection."));
    QTRY_VERIFY(!login || !login->isVisible());
    QVERIFY(!window->networkThread());
    QVERIFY(window->promoPage()->isVisible());
    QCOMPARE(logins().size(), 1);
}

// Through a middler the file port cannot be reached: the record dialog's File field and the
// card say so, and show the name the record holds.
void TestRemoteProject::filesThatCannotTravelSaySo()
{
    addAccountFileField();
    QCOMPARE(m_fixture.shell("UPDATE t2 SET f5 = 'scan.pdf';").exitCode, 0);
    writeConnection("secret", 1);
    m_server->setMiddler(0, Mode::Answer, m_server->serverInfo(false, true));
    MainWindow *window = makeWindow();
    QVERIFY(connectDemo(window));
    QVERIFY(window->worksOverInternet());
    // The field is added by hand as in connectWithAccountFiles(), which cannot be used here
    // because it connects over the local network.
    window->getObject(2)->fields.append(omField::createField(FFT_File, 5, "Scan"));
    auto records = openRecords(window, 2);
    QVERIFY(records);
    QTRY_VERIFY_WITH_TIMEOUT(records->list()->table()->rowCount() > 0, 5000);
    records->list()->table()->selectRow(0);
    QLabel *note = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(!records->findChildren<QLabel *>(QRegularExpression("^fileNote_")).isEmpty(), 5000);
    note = records->findChildren<QLabel *>(QRegularExpression("^fileNote_")).first();
    QCOMPARE(note->text(), QString("Files cannot travel over this connection."));
    QVERIFY(note->isVisible());
    // The note and the line that shows the file name share the end of their object names: a label
    // called fileNote_ with some ending belongs to the edit called line_ with the same ending.
    // Cutting off the prefix of the note finds its partner.
    auto line = records->findChild<QLineEdit *>("line_" + note->objectName().mid(QString("fileNote_").size()));
    QVERIFY(line);
    QTRY_COMPARE_WITH_TIMEOUT(line->text(), QString("scan.pdf"), 5000);
    const QString folder = qEnvironmentVariable("VEXA_GRAB_DIR");
    if (!folder.isEmpty())
        records->grab().save(folder + "/formSdi_filesOverMiddler.png");

    DialogAnswerer answerer;
    // Both flags start with the value that fails the test. If the handler is never called, or
    // leaves early because the editor is missing, the checks after it do not pass by accident.
    bool told = false;
    bool addable = true;
    answerer.answerWith([&](QWidget *dialog) {
        auto editor = dialog->findChild<ctrlFile *>("ctrlFile_1");
        QVERIFY(editor);
        auto label = editor->findChild<QLabel *>("label_NoTransfer");
        told = label && label->isVisible() && label->text() == "Files cannot travel over this connection.";
        addable = editor->findChild<QPushButton *>("obj_Add")->isVisible();
        if (!folder.isEmpty())
            dialog->grab().save(folder + "/formModal_filesOverMiddler.png");
        dialog->findChild<QPushButton *>("ctrl_Cancel")->click();
    });
    records->findChild<QPushButton *>("btn_Create")->click();
    QTRY_COMPARE_WITH_TIMEOUT(answerer.answered(), 1, 5000);
    QVERIFY(told);
    QVERIFY(!addable);
    QCOMPARE(m_fixture.shell("UPDATE t2 SET f5 = NULL;").exitCode, 0);
}

void TestRemoteProject::middlerHostsFromThePlainKey_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("plain hosts, the enciphered key gone") << "127.0.0.3, 127.0.0.2" << true << "";
    QTest::newRow("no middler answers")
        << "127.0.0.2,127.0.0.3" << false
        << "Cannot connect to project Demo\nNo middler host knew where the server is; asked: 127.0.0.2, 127.0.0.3.";
}

// The middler hosts come from a plain key of the application ini; a server that none of them
// knows is reported with the hosts that were asked.
void TestRemoteProject::middlerHostsFromThePlainKey()
{
    QFETCH(QString, plain);
    QFETCH(bool, answer);
    QFETCH(QString, message);
    {
        // The enciphered hosts are removed in a scope of their own, so the ini object is no longer
        // in use when the file is opened and extended by hand below.
        const auto ini = openIniFile(MainWindow::appIniPath());
        ini->remove("MH");
    }
    QFile ini(MainWindow::appIniPath());
    QVERIFY(ini.open(QIODevice::Append));
    ini.write("MiddlerHosts=" + plain.toUtf8() + "\n");
    ini.close();
    for (int i = 0; i < 3; ++i)
        m_server->setMiddler(i, answer && i == 0 ? Mode::Answer : Mode::Silent, m_server->serverInfo(true, true));
    writeConnection("secret");
    MainWindow *window = makeWindow();
    // The window is made after the ini is complete, and its hosts are checked before anything
    // connects. The two rows write the list with and without a blank after the comma, and both
    // have to give two hosts.
    QCOMPARE(window->middlers().size(), 2);
    if (answer) {
        QVERIFY(connectDemo(window));
        return;
    }
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    window->LoadProject("Demo");
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenTexts(), QStringList{message}, 5000);
}

// A fresh start shows no status button before any connection; the remote project dialog shows
// its comments whole.
void TestRemoteProject::freshStartShowsNoStatusButton()
{
    MainWindow *window = makeWindow();
    // A child widget counts as invisible while its window is not shown. The window is therefore
    // awaited on the screen first, or the two checks below would hold for the wrong reason.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(!window->statusButton()->isVisible());
    QVERIFY(!window->chatButton()->isVisible());
    const QString folder = qEnvironmentVariable("VEXA_GRAB_DIR");
    if (!folder.isEmpty())
        window->grab().save(folder + "/mainWindow_freshStart.png");
}

// The macro supplies the program's main function for this suite. The moc output is included after
// it because the classes with Q_OBJECT are declared in this source file and not in a header, so
// their meta-object code has to be compiled together with them.
VEXA_TEST_MAIN(TestRemoteProject)
#include "tst_remoteProject.moc"
