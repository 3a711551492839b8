#include "DrivenProgram.h"
#include "GermTestHost.h"
#include "externalTool.h"
#include "itemsProject.h"
#include "testMain.h"

#include "classes/Settings.h"
#include "classes/iniFile.h"
#include "data/ProjectStore.h"
#include "widgets/SingleApplication.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

// Real instances of the program: the first owns the guard, a second start with a file hands the
// file over and ends, and a crash of the first leaves nothing that sends later starts astray.
// Asked to end while its project opens, an instance ends when the opening is done; a file handed
// over meanwhile waits for the opening too, one handed over while a record dialog holds typed
// values waits for the user's answer, and of many handed over at once each is imported in turn.
class TestSingleApplication : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void secondStartHandsTheFileOverAndEnds();
    void secondStartWithoutFileRunsOnItsOwn();
    void startAfterACrashedInstanceTakesOver();
    void askedToEndWhileTheDailyStepRuns();
    void fileHandedOverWhileTheDailyStepRuns();
    void fileHandedOverWhileARecordDialogHoldsTypedValues();
    void fiftyFilesHandedOverInASecondAreEachImported();

private:
    QProcess *start(const QStringList &arguments, const QString &workingFolder = QString(),
                    const QString &baseFolder = QString(), const QStringList &steps = QStringList());
    // A start of the program on the Items project, once it is inside the daily step of the
    // opening; null on failure.
    QProcess *startInTheDailyStep(QByteArray *seen);
    static QString todayMark(const ProjectFixture &items);
    bool waitForGuard(int timeoutMs);
    static bool waitForOutput(QProcess *process, QByteArray *seen, const QByteArray &part, int timeoutMs);

    QTemporaryDir m_base;
    QList<QProcess *> m_processes;
    // The Items project of the daily-step tests. It goes in cleanup(), after the programs that use
    // it: one still running would write its settings into the folder being removed and leave it.
    std::unique_ptr<ProjectFixture> m_items;
};

void TestSingleApplication::initTestCase()
{
    QVERIFY(m_base.isValid());
    QVERIFY(QFileInfo(QStringLiteral(VEXA_BINARY)).isExecutable());
}

void TestSingleApplication::cleanup()
{
    for (QProcess *process : qAsConst(m_processes)) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
        delete process;
    }
    m_processes.clear();
    m_items.reset();
    QLocalServer::removeServer(SingleApplication::serverName(QStringLiteral("Vexa4_5")));
    // A program killed while it imported leaves its import lock, which the next start takes away.
    ProjectStore::removeStaleImportLocks();
}

QProcess *TestSingleApplication::start(const QStringList &arguments, const QString &workingFolder,
                                       const QString &baseFolder, const QStringList &steps)
{
    auto process = new QProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VEXA_BASE_DIR"), baseFolder.isEmpty() ? m_base.path() : baseFolder);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!steps.isEmpty())
        DrivenProgram::addDriver(&environment, steps);
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::MergedChannels);
    if (!workingFolder.isEmpty())
        process->setWorkingDirectory(workingFolder);
    process->start(QStringLiteral(VEXA_BINARY), arguments);
    m_processes.append(process);
    return process;
}

bool TestSingleApplication::waitForGuard(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        QLocalSocket probe;
        probe.connectToServer(SingleApplication::serverName(QStringLiteral("Vexa4_5")));
        if (probe.waitForConnected(200)) {
            probe.disconnectFromServer();
            return true;
        }
        QTest::qWait(50);
    }
    return false;
}

bool TestSingleApplication::waitForOutput(QProcess *process, QByteArray *seen, const QByteArray &part, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!seen->contains(part) && timer.elapsed() < timeoutMs) {
        process->waitForReadyRead(100);
        seen->append(process->readAll());
    }
    return seen->contains(part);
}

void TestSingleApplication::secondStartHandsTheFileOverAndEnds()
{
    QProcess *first = start({});
    QVERIFY(first->waitForStarted());
    QVERIFY(waitForGuard(15000));

    // A relative, non-Latin path given in another folder arrives as an absolute path.
    QTemporaryDir elsewhere;
    const QString archive = QDir(elsewhere.path()).filePath(QStringLiteral("проект архив.vpr"));
    QFile file(archive);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QProcess *second = start({QStringLiteral("проект архив.vpr")}, elsewhere.path());
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);

    QByteArray seen;
    QVERIFY2(waitForOutput(first, &seen, ("Message from another instance: \"1." + archive + "\"").toUtf8(), 10000),
             seen.constData());
    QVERIFY2(waitForOutput(first, &seen, ("Project archive to import: \"" + archive + "\"").toUtf8(), 5000),
             seen.constData());
    QCOMPARE(first->state(), QProcess::Running);
}

void TestSingleApplication::secondStartWithoutFileRunsOnItsOwn()
{
    QProcess *first = start({});
    QVERIFY(first->waitForStarted());
    QVERIFY(waitForGuard(15000));
    QProcess *second = start({});
    QVERIFY(second->waitForStarted());
    QVERIFY(!second->waitForFinished(2000));
    QCOMPARE(second->state(), QProcess::Running);
    // The second instance left the first one's guard in place.
    QByteArray seen;
    QProcess *third = start({QDir(m_base.path()).filePath(QStringLiteral("x.vpr"))});
    QVERIFY(third->waitForFinished(10000));
    QCOMPARE(third->exitCode(), 0);
    QVERIFY2(waitForOutput(first, &seen, "Message from another instance:", 10000), seen.constData());
}

void TestSingleApplication::startAfterACrashedInstanceTakesOver()
{
    QProcess *crashing = start({});
    QVERIFY(crashing->waitForStarted());
    QVERIFY(waitForGuard(15000));
    crashing->kill();
    QVERIFY(crashing->waitForFinished(5000));
    QVERIFY2(QFileInfo::exists(SingleApplication::serverName(QStringLiteral("Vexa4_5"))),
             "a killed instance leaves its socket behind");

    // A start with a file does not hand it to the dead instance: it runs itself.
    const QString archive = QDir(m_base.path()).filePath(QStringLiteral("after crash.vpr"));
    QProcess *next = start({archive});
    QVERIFY(next->waitForStarted());
    QByteArray seen;
    QVERIFY2(waitForOutput(next, &seen, ("Project archive to import: \"" + archive + "\"").toUtf8(), 15000),
             seen.constData());
    QCOMPARE(next->state(), QProcess::Running);

    // And it owns the guard now: a further start hands over to it.
    QVERIFY(waitForGuard(5000));
    QProcess *later = start({archive});
    QVERIFY(later->waitForFinished(10000));
    QCOMPARE(later->exitCode(), 0);
    QVERIFY2(waitForOutput(next, &seen, ("Message from another instance: \"1." + archive + "\"").toUtf8(), 10000),
             seen.constData());
}

QProcess *TestSingleApplication::startInTheDailyStep(QByteArray *seen)
{
    m_items = std::make_unique<ProjectFixture>(QStringLiteral("Items"));
    // Enough records that the step outlasts a second start of the program.
    if (!createItemsProject(m_items.get(), 20000, true))
        return nullptr;
    const QString base = QFileInfo(m_items->projectsRoot()).absolutePath();
    Settings::writeIniValue(base + "/Vexa4_5.ini", "Lg", "en");
    Settings::writeIniValue(base + "/Vexa4_5.ini", "DB", m_items->projectName());
    QProcess *process = start({}, QString(), base);
    if (!process->waitForStarted() || !waitForOutput(process, seen, "daily step of Items", 30000))
        return nullptr;
    return process;
}

QString TestSingleApplication::todayMark(const ProjectFixture &items)
{
    return openIniFile(items.folder() + "/Vexa4_5.ini")->value("Properties/td").toString();
}

void TestSingleApplication::askedToEndWhileTheDailyStepRuns()
{
    QByteArray seen;
    QProcess *first = startInTheDailyStep(&seen);
    QVERIFY2(first, seen.constData());
    first->terminate();
    QVERIFY(first->waitForFinished(120000));
    seen.append(first->readAll());
    QVERIFY2(first->exitStatus() == QProcess::NormalExit && first->exitCode() == 0, seen.constData());
    // The step was done whole, and the guard went with the program.
    QCOMPARE(todayMark(*m_items), QDate::currentDate().toString("yyyyMMdd"));
    QLocalSocket probe;
    probe.connectToServer(SingleApplication::serverName(QStringLiteral("Vexa4_5")));
    QVERIFY(!probe.waitForConnected(1000));
}

void TestSingleApplication::fileHandedOverWhileTheDailyStepRuns()
{
    QByteArray seen;
    QProcess *first = startInTheDailyStep(&seen);
    QVERIFY2(first, seen.constData());
    const QString archive = QDir(m_base.path()).filePath(QStringLiteral("during the step.vpr"));
    QFile file(archive);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QProcess *second = start({archive});
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitCode(), 0);
    // The file is taken up only once the step is done.
    QVERIFY2(waitForOutput(first, &seen, ("Project archive to import: \"" + archive + "\"").toUtf8(), 120000),
             seen.constData());
    QCOMPARE(todayMark(*m_items), QDate::currentDate().toString("yyyyMMdd"));
    QCOMPARE(first->state(), QProcess::Running);
}

void TestSingleApplication::fileHandedOverWhileARecordDialogHoldsTypedValues()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    m_items = std::make_unique<ProjectFixture>(QStringLiteral("Shop"));
    const QString problem = buildGermFixture(m_items.get(), qEnvironmentVariable("VEXA_TEST_SOURCE_DIR") + "/core/data/germ");
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QString base = QFileInfo(m_items->projectsRoot()).absolutePath();
    Settings::writeIniValue(base + "/Vexa4_5.ini", "Lg", "en");
    Settings::writeIniValue(base + "/Vexa4_5.ini", "DB", m_items->projectName());
    QTemporaryDir elsewhere;
    const QString archive = QDir(elsewhere.path()).filePath("Handed.vpr");
    QString made;
    QVERIFY2(DrivenProgram::makeExampleArchive(archive, {}, &made, "Handed"), qPrintable(made));

    // A new client typed into the record dialog of Clients, when the archive comes; the answer
    // No keeps the dialog, whose Save then stores the client, and the import follows.
    QProcess *first = start({}, QString(), base,
                            {"wait:tool_3", "click:tool_3", "click:btn_Create", "type:edit_0:Zoe", "told",
                             "click:ctrl_Save", "click:ctrl_Import", "wait:tool_3", "close"});
    QByteArray seen;
    QVERIFY2(first->waitForStarted() && waitForOutput(first, &seen, "driver: typed edit_0", 60000), seen.constData());
    QProcess *second = start({archive}, QString(), base);
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitCode(), 0);
    QVERIFY(first->waitForFinished(180000));
    seen.append(first->readAll());
    const QString output = QString::fromUtf8(seen);
    QVERIFY2(first->exitStatus() == QProcess::NormalExit && first->exitCode() == 0, seen.constData());
    // The question names the dialog and what was typed, one value a line (the driver says its first).
    const int asked = output.indexOf("driver: told The record dialog of Clients holds values that are not saved:\n");
    QVERIFY2(asked >= 0, seen.constData());
    const QString rest = output.mid(asked);
    QVERIFY2(rest.contains("\n- Name: Zoe\n"), seen.constData());
    QVERIFY2(rest.contains("\nClose it without saving them and import the archive " + archive + "?\n"), seen.constData());
    QVERIFY2(output.indexOf("Project archive to import: \"" + archive + "\"") > asked, seen.constData());
    QVERIFY2(!output.contains("stuck at"), seen.constData());
    // The dialog kept its values, and the archive became a project once it had closed.
    const ProjectFixture::ShellResult zoe = m_items->shell("SELECT count(*) FROM t3 WHERE f5 = 'Zoe';");
    QVERIFY2(zoe.exitCode == 0, qPrintable(zoe.error));
    QCOMPARE(zoe.output.trimmed(), QString("1"));
    QVERIFY(QFileInfo(m_items->projectsRoot() + "/Handed/Vexa4_5.vdb").isFile());
}

void TestSingleApplication::fiftyFilesHandedOverInASecondAreEachImported()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString base = root.filePath("base");
    QVERIFY(QDir().mkpath(base));
    Settings::writeIniValue(base + "/Vexa4_5.ini", "Lg", "en");
    // Archives without a project name: each is proposed under its own file name.
    const QString first = root.filePath("Shop 01.vpr");
    QString made;
    QVERIFY2(DrivenProgram::makeExampleArchive(first, {}, &made, QString()), qPrintable(made));
    QStringList archives{first};
    for (int i = 2; i <= 50; ++i) {
        archives << root.filePath(QString("Shop %1.vpr").arg(i, 2, 10, QChar('0')));
        QVERIFY(QFile::copy(first, archives.last()));
    }
    QStringList steps;
    for (int i = 0; i < archives.size(); ++i)
        steps << "click:ctrl_Import";
    steps << "wait:tool_3" << "close";
    QProcess *running = start({}, QString(), base, steps);
    QVERIFY(running->waitForStarted());
    QVERIFY(waitForGuard(15000));

    QList<QProcess *> starts;
    for (const QString &archive : qAsConst(archives))
        starts << start({archive}, QString(), base);
    // Fifty programs start at once: on a busy machine, and in the sanitized build, that takes a while.
    for (QProcess *handing : qAsConst(starts)) {
        QVERIFY2(handing->waitForFinished(150000), handing->readAll().constData());
        QCOMPARE(handing->exitCode(), 0);
    }
    QVERIFY(running->waitForFinished(280000));
    const QByteArray output = running->readAll();
    QVERIFY2(running->exitStatus() == QProcess::NormalExit && running->exitCode() == 0, output.constData());
    QVERIFY2(!output.contains("stuck at"), output.constData());
    for (const QString &archive : qAsConst(archives)) {
        QCOMPARE(output.count(("Project archive to import: \"" + archive + "\"").toUtf8()), 1);
        QVERIFY2(QFileInfo(base + "/Project/" + QFileInfo(archive).completeBaseName() + "/Vexa4_5.vdb").isFile(),
                 qPrintable(archive));
    }
}

VEXA_TEST_MAIN(TestSingleApplication)
#include "tst_singleApplication.moc"
