#include "officeTestMain.h"

#include "FileOpenerRecorder.h"
#include "MemoryDisk.h"
#include "documents/fill/OfficeDocumentFiller.h"
#include "office/CalcAutomation.h"
#include "office/OfficeBackend.h"
#include "office/OfficeClipboard.h"
#include "office/OfficeStarter.h"
#include "office/TextRegionCopies.h"
#include "office/WriterAutomation.h"
#include "office/uno/UnoDocumentHost.h"
#include "office/uno/UnoWorkerCalc.h"
#include "office/uno/UnoWorkerWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <unistd.h>
#include <memory>
#include <vector>

namespace {

#ifdef VEXA_SANITIZE_BUILD
const bool documentsInOffice = false;
#else
const bool documentsInOffice = true;
#endif

bool alive(qint64 pid)
{
    return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

// Whether every thread of the process has stopped (a signal is delivered to them one by one).
bool stopped(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &thread : threads) {
        QFile stat(tasks.filePath(thread + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const int state = line.lastIndexOf(')') + 2;
        if (state < 2 || state >= line.size() || (line.at(state) != 'T' && line.at(state) != 't'))
            return false;
    }
    return !threads.isEmpty();
}

void writeScript(const QString &path, const QByteArray &body)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body + "\n");
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

} // namespace

class TestOfficeSession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void officesThatDoNotAnswerLeaveNothing_data();
    void officesThatDoNotAnswerLeaveNothing();
    void aLostOfficeFailsOneJob();
    void aFullTemporaryDiskIsNamed();
    void everyOfficeRunsInAPreparedProfile();
    void officesLeaveNothingBehind();
    void everyOfficeMakesTheDocumentsItself();
    void documentsInQuickSuccessionKeepTheOffice();
    void aCallThatHangsIsEnded();
    void aDocumentMadeOnAHangingOfficeIsEnded();
    void aLongInsertionIsNotTakenForAHang_data();
    void aLongInsertionIsNotTakenForAHang();
    void desktopThatCanShowADocument_data();
    void desktopThatCanShowADocument();
    void theWorkerServesEveryOperationSent_data();
    void theWorkerServesEveryOperationSent();
    void operationsAWorkerLacksAreFound_data();
    void operationsAWorkerLacksAreFound();

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
    QTemporaryDir m_temporary;
    QByteArray m_outerTemporary;
    bool m_hadTemporary = false;
};

void TestOfficeSession::initTestCase()
{
    m_path = qgetenv("PATH");
    // What the offices here leave in the temporary folder is checked, so they get one of their
    // own: the offices of other tests running beside them keep their live files in theirs.
    QVERIFY(m_temporary.isValid());
    m_hadTemporary = qEnvironmentVariableIsSet("TMPDIR");
    m_outerTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_temporary.path()));
}

void TestOfficeSession::cleanupTestCase()
{
    OfficeSession::instance().shutdown();
    if (m_hadTemporary)
        qputenv("TMPDIR", m_outerTemporary);
    else
        qunsetenv("TMPDIR");
}

void TestOfficeSession::cleanup()
{
    qputenv("PATH", m_path);
    OfficeSession::instance().setConnectTimeout(20000);
    OfficeSession::instance().setCallTimeout(60000);
}

void TestOfficeSession::officesThatDoNotAnswerLeaveNothing_data()
{
    QTest::addColumn<QByteArray>("office"); // the fake soffice.bin; empty: no soffice at all
    QTest::addColumn<int>("runs");          // of a Writer job, then a Calc job
    QTest::newRow("no soffice on the PATH") << QByteArray() << 0;
    QTest::newRow("ends with an error") << QByteArray("exit 1") << 2;
    QTest::newRow("asks for a restart once, then fails")
        << QByteArray("[ -e \"$0.asked\" ] && exit 1; : > \"$0.asked\"; exit 81") << 3;
    QTest::newRow("never answers") << QByteArray("exec sleep 30") << 2;
}

void TestOfficeSession::officesThatDoNotAnswerLeaveNothing()
{
    QFETCH(QByteArray, office);
    QFETCH(int, runs);
    const QString bin = m_dir.filePath(QString::fromUtf8(QTest::currentDataTag()).replace(' ', '_'));
    QDir().mkpath(bin);
    if (!office.isEmpty()) {
        writeScript(bin + "/soffice", "exit 0");
        writeScript(bin + "/soffice.bin", "echo $$ >> \"$0.runs\"\n" + office);
        QFile rc(bin + "/fundamentalrc");
        QVERIFY(rc.open(QIODevice::WriteOnly));
    }
    const QString tools = m_dir.filePath("tools");
    QDir().mkpath(tools);
    QFile::link(QStandardPaths::findExecutable("sleep"), tools + "/sleep");
    // The user's own office, which is never touched.
    const QString userBin = m_dir.filePath("user");
    QDir().mkpath(userBin);
    QFile::link(QStandardPaths::findExecutable("sleep"), userBin + "/soffice.bin");
    QProcess userOffice;
    userOffice.start(userBin + "/soffice.bin", {"30"});
    QVERIFY(userOffice.waitForStarted());

    qputenv("PATH", QFile::encodeName(bin + ":" + tools));
    OfficeSession::instance().setConnectTimeout(500);
    {
        WriterAutomation writer;
        QVERIFY(!writer.hasDesktop());
        QVERIFY(!writer.open("private:factory/swriter", true, false));
        QCOMPARE(writer.documentText(), QString());
    }
    CalcAutomation calc;
    QVERIFY(!calc.hasDesktop());
    QVERIFY(!OfficeSession::instance().lastError().isEmpty());
    QVERIFY(OfficeSession::instance().profileFolder().isEmpty());

    QFile runFile(bin + "/soffice.bin.runs");
    QStringList pids;
    if (runFile.open(QIODevice::ReadOnly))
        pids = QString::fromUtf8(runFile.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(pids.size(), runs);
    for (const QString &pid : pids)
        QTRY_VERIFY(!alive(pid.toLongLong()));
    QVERIFY(alive(userOffice.processId()));
    QVERIFY(OfficeSession::instance().processId() == 0);
    userOffice.kill();
    userOffice.waitForFinished();
}

void TestOfficeSession::aLostOfficeFailsOneJob()
{
    WriterAutomation lost;
    QVERIFY(lost.hasDesktop());
    const qint64 first = OfficeSession::instance().processId();
    QVERIFY(lost.open("private:factory/swriter", true, false));
    ::kill(pid_t(first), SIGKILL);
    QTRY_VERIFY(!alive(first));
    QVERIFY(!lost.insertText("never", true));
    QVERIFY(lost.failed());
    QCOMPARE(OfficeSession::instance().processId(), qint64(0));

    WriterAutomation next;
    QVERIFY(next.open("private:factory/swriter", true, false));
    QVERIFY(OfficeSession::instance().processId() != first);
    QVERIFY(next.insertText("works", true));
    QCOMPARE(next.documentText(), QString("works"));
    next.closeDocument();
}

// The office works in a profile in the temporary folder: on a full disk it cannot start, and the
// box that tells so names the disk, not a missing office.
void TestOfficeSession::aFullTemporaryDiskIsNamed()
{
    OfficeSession::instance().shutdown();
    const QString full = m_dir.filePath("full temporary");
    MemoryDisk disk(full, "64k");
    QVERIFY2(disk.isReady(), "a memory disk is mounted over the folder (the suite runs as root, as CI does)");
    QVERIFY(disk.fill());
    qputenv("TMPDIR", QFile::encodeName(full));
    {
        WriterAutomation writer;
        QVERIFY(!writer.hasDesktop());
    }
    const QString told = OfficeDocumentFiller::openingFailure(OfficeDocumentFiller::NoOffice, QString());
    qputenv("TMPDIR", QFile::encodeName(m_temporary.path()));
    QCOMPARE(told, "LibreOffice cannot be started: there is not enough space on the disk at " + full + ".");
    QCOMPARE(OfficeSession::notStartedText(), OfficeSession::notInstalledText());
    WriterAutomation writer;
    QVERIFY(writer.hasDesktop());
}

// The office copies its sample table formats into each new profile; every document it opens
// would read them and every store walk through them. Each office started, a new one after a
// lost one too, finds the list empty, and its profile checks no spelling as it is typed.
void TestOfficeSession::everyOfficeRunsInAPreparedProfile()
{
    for (int office = 0; office < 2; ++office) {
        WriterAutomation writer;
        QVERIFY(writer.open("private:factory/swriter", true, false));
        QVERIFY(OfficeSession::instance().profileSeeded());
        const QFileInfo formats(OfficeSession::instance().profileFolder() + "/user/config/autotbl.fmt");
        QVERIFY2(formats.exists(), qPrintable(formats.filePath()));
        QCOMPARE(formats.size(), qint64(0));
        const QByteArray settings = [] {
            QFile file(OfficeSession::instance().profileFolder() + "/user/registrymodifications.xcu");
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QVERIFY(settings.contains("oor:name=\"IsSpellAuto\""));
        writer.closeDocument();
        if (office == 0) {
            const qint64 first = OfficeSession::instance().processId();
            ::kill(pid_t(first), SIGKILL);
            QTRY_VERIFY(!alive(first));
            OfficeSession::instance().connectionLost();
        }
    }
}

// The office keeps its temporary files in its profile and locks no document it opens, so a killed
// office leaves no lock beside a template and nothing loose in the temporary folder; what killed
// runs left (their profiles and pipes) goes at the next start, what running programs hold stays.
void TestOfficeSession::officesLeaveNothingBehind()
{
    const QDir temporary = QDir::temp();
    QTemporaryDir documents;
    {
        WriterAutomation writer;
        QVERIFY(writer.open("private:factory/swriter", true, false));
        QVERIFY(writer.insertText("kept", true));
        QVERIFY(writer.saveAs(documents.filePath("a.odt")));
        writer.closeDocument();
        QVERIFY(writer.open(documents.filePath("a.odt"), true, false));
        QCOMPARE(writer.documentText(), QString("kept"));
        QCOMPARE(QDir(documents.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.odt"});
        QVERIFY(QFileInfo(OfficeSession::instance().profileFolder())
                    .fileName()
                    .startsWith(QStringLiteral("vexa-office-%1-").arg(QCoreApplication::applicationPid())));
        const qint64 office = OfficeSession::instance().processId();
        ::kill(pid_t(office), SIGKILL);
        QTRY_VERIFY(!alive(office));
        OfficeSession::instance().connectionLost();
    }
    QCOMPARE(QDir(documents.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.odt"});
    QCOMPARE(temporary.entryList({"lu*.tmp"}, QDir::AllEntries | QDir::Hidden), QStringList());

    // A program that ended: its process id is free again.
    QProcess ended;
    ended.start("true", QStringList());
    QVERIFY(ended.waitForStarted());
    const qint64 gone = ended.processId();
    QVERIFY(ended.waitForFinished());
    const qint64 running = QCoreApplication::applicationPid();
    const QString pipes = QStringLiteral("OSL_PIPE_%1_vexa-").arg(::getuid());
    for (const qint64 pid : {gone, running}) {
        QVERIFY(QDir().mkpath(temporary.filePath(QStringLiteral("vexa-office-%1-AbC123/user/tmp").arg(pid))));
        QFile file(temporary.filePath(QStringLiteral("vexa-office-%1-AbC123/lu1234.tmp").arg(pid)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QFile pipe(temporary.filePath(pipes + QStringLiteral("%1-3").arg(pid)));
        QVERIFY(pipe.open(QIODevice::WriteOnly));
    }
    OfficeSession::removeLeftovers();
    QVERIFY(!QFileInfo::exists(temporary.filePath(QStringLiteral("vexa-office-%1-AbC123").arg(gone))));
    QVERIFY(!QFileInfo::exists(temporary.filePath(pipes + QStringLiteral("%1-3").arg(gone))));
    QVERIFY(QFileInfo::exists(temporary.filePath(QStringLiteral("vexa-office-%1-AbC123/lu1234.tmp").arg(running))));
    QVERIFY(QFileInfo::exists(temporary.filePath(pipes + QStringLiteral("%1-3").arg(running))));
    QVERIFY(QDir(temporary.filePath(QStringLiteral("vexa-office-%1-AbC123").arg(running))).removeRecursively());
    QVERIFY(QFile::remove(temporary.filePath(pipes + QStringLiteral("%1-3").arg(running))));
}

// Each office, the one after a lost office too, takes the program's worker, which makes the
// documents inside it; what the worker did that the program must see reaches the program: the
// text of a kept part on the office clipboard, and the finished document, shown under its own
// name from the folder of shown documents, nothing else left there. The sanitizer build has no
// worker: it makes the documents in its own process, through the bridge, with the same effects.
void TestOfficeSession::everyOfficeMakesTheDocumentsItself()
{
    for (int office = 0; office < 2; ++office) {
        FileOpenerRecorder desktop;
        OfficeClipboard::clear();
        const QDir shown(OfficeStarter::shownFolder());
        const QStringList before = shown.entryList(QDir::Files | QDir::Hidden);
        WriterAutomation writer;
        QVERIFY(writer.open("private:factory/swriter", true, false));
        QCOMPARE(OfficeBackend::current()->makesDocumentsInOffice(), documentsInOffice);
        QVERIFY(writer.insertText("made inside\nthe office", true));
        QCOMPARE(writer.keepRange(0, 11), QString("made inside"));
        QCOMPARE(OfficeClipboard::text(), QString("made inside"));
        QVERIFY(writer.setVisible(true));
        QCOMPARE(desktop.opened.size(), 1);
        const QFileInfo file(desktop.opened.first());
        QCOMPARE(file.absolutePath(), shown.absolutePath());
        QVERIFY2(!file.fileName().startsWith('.') && file.suffix() == "odt", qPrintable(file.fileName()));
        QStringList added = shown.entryList(QDir::Files | QDir::Hidden);
        for (const QString &name : before)
            added.removeOne(name);
        QCOMPARE(added, QStringList{file.fileName()});
        QFile::remove(file.filePath());
        if (office == 0) {
            const qint64 first = OfficeSession::instance().processId();
            ::kill(pid_t(first), SIGKILL);
            QTRY_VERIFY(!alive(first));
            OfficeSession::instance().connectionLost();
        }
    }
}

// Documents' workers in the office go while the next ones are made there, on other threads of
// the office; many of them coming and going leave the office running.
void TestOfficeSession::documentsInQuickSuccessionKeepTheOffice()
{
    QVERIFY(OfficeSession::instance().start());
    const qint64 office = OfficeSession::instance().processId();
    std::vector<std::unique_ptr<WriterAutomation>> documents;
    for (int round = 0; round < 6; ++round) {
        std::vector<std::unique_ptr<WriterAutomation>> next;
        for (int document = 0; document < 10; ++document) {
            next.push_back(std::make_unique<WriterAutomation>());
            QVERIFY(next.back()->open("private:factory/swriter", true, false));
            if (document == 0)
                documents.clear();
        }
        documents = std::move(next);
    }
    documents.clear();
    QCOMPARE(OfficeSession::instance().processId(), office);
    QVERIFY(alive(office));
}

void TestOfficeSession::aCallThatHangsIsEnded()
{
    WriterAutomation hanging;
    QVERIFY(hanging.open("private:factory/swriter", true, false));
    const qint64 office = OfficeSession::instance().processId();
    OfficeSession::instance().setCallTimeout(300);
    ::kill(pid_t(office), SIGSTOP);
    QTRY_VERIFY(stopped(office));
    QCOMPARE(hanging.documentText(), QString());
    QVERIFY(hanging.failed());
    QTRY_VERIFY(!alive(office));
    OfficeSession::instance().setCallTimeout(60000);

    CalcAutomation next;
    QVERIFY(next.open("private:factory/scalc", true, false));
    QVERIFY(next.setCellText("works", 1, 1));
    next.closeDocument();
}

// Making a document's worker is a call into the office too: on an office that hangs it ends the
// office, and the next document has a new one.
void TestOfficeSession::aDocumentMadeOnAHangingOfficeIsEnded()
{
    QVERIFY(OfficeSession::instance().start());
    const qint64 office = OfficeSession::instance().processId();
    OfficeSession::instance().setCallTimeout(300);
    ::kill(pid_t(office), SIGSTOP);
    QTRY_VERIFY(stopped(office));
    {
        WriterAutomation hanging;
        QVERIFY(!hanging.open("private:factory/swriter", true, false));
    }
    QTRY_VERIFY(!alive(office));
    OfficeSession::instance().setCallTimeout(60000);
    WriterAutomation next;
    QVERIFY(next.open("private:factory/swriter", true, false));
    QVERIFY(OfficeSession::instance().processId() != office);
    next.closeDocument();
}

void TestOfficeSession::aLongInsertionIsNotTakenForAHang_data()
{
    QTest::addColumn<int>("told");
    QTest::addColumn<bool>("kept");
    QTest::newRow("the insertion tells its length") << 1 << true;
    QTest::newRow("an insertion that tells nothing is ended") << 0 << false;
}

// Thousands of copies go in with one call; it gets time for what it carries, where a call of
// that size would outlast the limit.
void TestOfficeSession::aLongInsertionIsNotTakenForAHang()
{
    QFETCH(int, told);
    QFETCH(bool, kept);
    WriterAutomation writer;
    QVERIFY(writer.open("private:factory/swriter", true, false));
    const qint64 office = OfficeSession::instance().processId();
    QStringList lines;
    for (int line = 0; line < 3000; ++line)
        lines << QStringLiteral("Copy %1 of a long list").arg(line);
    const QString text = lines.join('\n') + '\n';
    const QByteArray package = TextRegionCopies::textPackage(text);

    OfficeSession::instance().setCallTimeout(1);
    const bool inserted = writer.insertPackages({{0, package, told * int(text.size())}});
    OfficeSession::instance().setCallTimeout(60000);
    QCOMPARE(inserted, kept);
    if (!kept) {
        QTRY_VERIFY(!alive(office));
        return;
    }
    QVERIFY(alive(office));
    QVERIFY(writer.documentText().contains(QStringLiteral("Copy 2999 of a long list")));
    writer.closeDocument();
}

void TestOfficeSession::desktopThatCanShowADocument_data()
{
    QTest::addColumn<bool>("display");
    QTest::addColumn<QString>("exec");
    // A folder is asked about instead of a text document.
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("canShow");
    QTest::newRow("another program for the type") << true << "cat %f" << false << true;
    QTest::newRow("only the LibreOffice beside the private office") << true << "soffice --view %U" << false << false;
    QTest::newRow("no program for the type") << true << QString() << false << false;
    QTest::newRow("no display") << false << "cat %f" << false << false;
    QTest::newRow("a file manager for a folder") << true << "cat %f" << true << true;
    QTest::newRow("no file manager for a folder") << true << QString() << true << false;
}

// Without a LibreOffice that can show documents, a finished one goes to the desktop's program
// for its type, unless there is none but the office that shows nothing, or no screen at all; its
// folder is offered where the desktop has a program for folders.
void TestOfficeSession::desktopThatCanShowADocument()
{
    QFETCH(bool, display);
    QFETCH(QString, exec);
    QFETCH(bool, folder);
    QFETCH(bool, canShow);
    QTemporaryDir data;
    QVERIFY(QDir(data.path()).mkpath("applications"));
    // The system's types of files, and no program but the test's.
    const QString types = QStandardPaths::locate(QStandardPaths::GenericDataLocation, "mime", QStandardPaths::LocateDirectory);
    QVERIFY(!types.isEmpty());
    QVERIFY(QFile::link(types, data.filePath("mime")));
    if (!exec.isEmpty()) {
        QFile entry(data.filePath("applications/viewer.desktop"));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + exec.toUtf8() + "\nMimeType="
                    + (folder ? "inode/directory" : "application/vnd.oasis.opendocument.text") + ";\n");
    }
    const QString document = data.filePath(folder ? "letters" : "letter.odt");
    if (folder) {
        QVERIFY(QDir(data.path()).mkdir("letters"));
    } else {
        QFile file(document);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("a text document");
    }
    const QByteArray home = qgetenv("XDG_DATA_HOME");
    const QByteArray dirs = qgetenv("XDG_DATA_DIRS");
    const QByteArray screen = qgetenv("DISPLAY");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    qputenv("XDG_DATA_DIRS", data.path().toUtf8());
    if (display)
        qputenv("DISPLAY", ":99");
    else
        qunsetenv("DISPLAY");
    const bool shown = OfficeStarter::desktopCanShow(document);
    qputenv("XDG_DATA_HOME", home);
    qputenv("XDG_DATA_DIRS", dirs);
    if (screen.isEmpty())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", screen);
    QCOMPARE(shown, canShow);
}

void TestOfficeSession::theWorkerServesEveryOperationSent_data()
{
    QTest::addColumn<bool>("writer");
    // Empty: the operations the client of the kind may send.
    QTest::addColumn<QList<QByteArray>>("sent");
    QTest::addColumn<QList<QByteArray>>("lacking");
    QTest::newRow("writer") << true << QList<QByteArray>() << QList<QByteArray>();
    QTest::newRow("calc") << false << QList<QByteArray>() << QList<QByteArray>();
    QTest::newRow("a Writer worker lacks what only Calc serves")
        << true << QList<QByteArray>{"open", "allCellTexts", "saveAs", "decimalSeparator"}
        << QList<QByteArray>{"allCellTexts", "decimalSeparator"};
    QTest::newRow("a Calc worker lacks what only Writer serves")
        << false << QList<QByteArray>{"open", "hasDocument", "closeDocument", "keptPackage"}
        << QList<QByteArray>{"hasDocument", "keptPackage"};
}

// What the office's start checks, asked of the workers of a real office: every name a client
// sends is one its worker serves, and one it does not serve is found.
void TestOfficeSession::theWorkerServesEveryOperationSent()
{
    QFETCH(bool, writer);
    QFETCH(QList<QByteArray>, sent);
    QFETCH(QList<QByteArray>, lacking);
    QVERIFY(OfficeSession::instance().start());
    QCOMPARE(OfficeBackend::current()->makesDocumentsInOffice(), documentsInOffice);
    auto *host = dynamic_cast<UnoDocumentHost *>(OfficeBackend::current());
    QVERIFY(host);
    const OfficeSession::CallScope scope;
    std::unique_ptr<UnoWorkerClient> worker;
    if (writer)
        worker = std::make_unique<UnoWorkerWriter>(host);
    else
        worker = std::make_unique<UnoWorkerCalc>(host);
    QCOMPARE(worker->isReady(), documentsInOffice);
    if (!documentsInOffice)
        return;
    const QList<QByteArray> served = worker->servedOperations();
    QVERIFY(served.contains(workerCalls::servedOperations.name));
    if (sent.isEmpty())
        QCOMPARE(worker->unservedOperations(), QList<QByteArray>());
    else
        QCOMPARE(UnoWorkerClient::missingOperations(sent, served), lacking);
}

void TestOfficeSession::operationsAWorkerLacksAreFound_data()
{
    QTest::addColumn<QList<QByteArray>>("sent");
    QTest::addColumn<QList<QByteArray>>("served");
    QTest::addColumn<QList<QByteArray>>("missing");
    const QList<QByteArray> writer = workerCalls::namesOf(workerCalls::writer::all);
    QList<QByteArray> withoutOne = writer;
    withoutOne.removeOne("pasteKept");
    QList<QByteArray> reversed;
    for (const QByteArray &name : writer)
        reversed.prepend(name);
    QTest::newRow("all served") << writer << writer << QList<QByteArray>();
    QTest::newRow("served in another order") << writer << reversed << QList<QByteArray>();
    QTest::newRow("one lacking") << writer << withoutOne << QList<QByteArray>{"pasteKept"};
    QTest::newRow("first and last lacking") << writer << writer.mid(1, writer.size() - 2)
                                            << QList<QByteArray>{writer.first(), writer.last()};
    QTest::newRow("more served than sent") << withoutOne << writer << QList<QByteArray>();
    QTest::newRow("a name differing in case") << QList<QByteArray>{"pasteKept", "open"}
                                              << QList<QByteArray>{"pastekept", "open"}
                                              << QList<QByteArray>{"pasteKept"};
    QTest::newRow("nothing served: a worker that cannot be asked")
        << writer << QList<QByteArray>() << writer;
}

void TestOfficeSession::operationsAWorkerLacksAreFound()
{
    QFETCH(QList<QByteArray>, sent);
    QFETCH(QList<QByteArray>, served);
    QFETCH(QList<QByteArray>, missing);
    QCOMPARE(UnoWorkerClient::missingOperations(sent, served), missing);
}

VEXA_OFFICE_TEST_MAIN(TestOfficeSession)
#include "tst_officeSession.moc"
