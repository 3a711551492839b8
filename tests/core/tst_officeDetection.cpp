/*
 * Tests how an installed or running office is found, using shell scripts named soffice, desktop
 * files and renamed sleep processes instead of a real office. Before each row, init() points PATH
 * and the XDG variables at folders inside one temporary directory, so what is installed on the
 * machine does not show through. The tests then ask OfficePlatform and the process functions
 * directly, or go through Settings, some of them with a platform of their own put in place.
 * Processes are checked through /proc, which ties these tests to Linux.
 */
#include "testMain.h"

#include "classes/OfficePlatform.h"
#include "classes/Settings.h"
#include "classes/processes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Creates missing parent folders and replaces a file that is already there. A failed check leaves
// only this helper: the failure is recorded, but the calling test goes on.
void writeFile(const QString &path, const QByteArray &content, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(content);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// A folder of its own for each case (the XDG variables are lists split at ':').
QString caseFolder(const QTemporaryDir &dir)
{
    // Without a data row there is no tag, and "plain" is used. Characters other than letters and
    // digits become "_", so "no default: the installed handler" gives no ':' that would split the
    // path. The function name in front keeps rows of equal tags apart, such as "two parts", which
    // two tests have.
    QString tag = QString::fromUtf8(QTest::currentDataTag() ? QTest::currentDataTag() : "plain");
    tag.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
    return dir.filePath(QString::fromUtf8(QTest::currentTestFunction()) + "_" + tag);
}

// Stands in for the class registry of another platform.
class FakeOfficePlatform : public OfficePlatform
{
public:
    QHash<QString, QString> curVer; // a key present with a null value: CurVer without text
    QString ottHandler;

    // False means there is no entry at all, true with a null text means an entry without text.
    // Callers have to cope with both.
    bool automationCurVer(const QString &progId, QString *value) const override
    {
        if (!curVer.contains(progId))
            return false;
        *value = curVer.value(progId);
        return true;
    }
    QString ottHandlerName() const override { return ottHandler; }
};

// A finished child keeps its /proc entry until its parent has waited for it, so this can stay true
// for a moment after a kill.
bool processAlive(qint64 pid)
{
    return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

// Puts a platform in place for one scope, so a failed check cannot leave a dead one installed.
class PlatformInPlace
{
public:
    // Does not own the platform. Declare the platform first: locals are destroyed in reverse
    // order, so it is taken out of use before it dies.
    explicit PlatformInPlace(OfficePlatform *platform) { OfficePlatform::setCurrent(platform); }
    ~PlatformInPlace() { OfficePlatform::setCurrent(nullptr); }
    // A copy would reset the current platform when it is destroyed, while the original is still in
    // scope.
    PlatformInPlace(const PlatformInPlace &) = delete;
    PlatformInPlace &operator=(const PlatformInPlace &) = delete;
};

// Runs /bin/sleep under another name, as a running office would show in the process list.
class NamedSleeper
{
public:
    // The process goes by the name of the link it is started through, not by that of the program
    // behind it. The link stays on disk afterwards, so the caller or the temporary folder has to
    // remove it. After 30 seconds the process ends by itself, which bounds how long a test may
    // rely on it.
    NamedSleeper(const QString &folder, const QString &name)
    {
        const QString link = folder + "/" + name;
        QFile::link(QStandardPaths::findExecutable("sleep"), link);
        m_process.start(link, {"30"});
        m_process.waitForStarted();
    }
    ~NamedSleeper()
    {
        // Waiting after the kill also collects the child, so its id is gone from /proc before the
        // next check.
        m_process.kill();
        m_process.waitForFinished();
    }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

} // namespace

class TestOfficeDetection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void majorVersion_data();
    void majorVersion();
    void ottHandler_data();
    void ottHandler();
    void processProbe();
    void officeProbe_data();
    void officeProbe();
    void officeProbeEndsWhatItStartedWhenItHangs();
    void settingsAskThePlatform_data();
    void settingsAskThePlatform();
    void asynchronousCheckReports_data();
    void asynchronousCheckReports();
    void officeOfAnotherInstallationDoesNotCount();
    void wordAndExcelFollowTheInstalledModules_data();
    void wordAndExcelFollowTheInstalledModules();

private:
    QTemporaryDir m_dir;
    // The PATH of the machine, put back after each test.
    QByteArray m_path;
    // Shared by all tests, unlike the case folders, so whatever a test puts here must be removed
    // again.
    QString m_bin;
    QString m_tools;
};

void TestOfficeDetection::initTestCase()
{
    m_path = qgetenv("PATH");
    m_bin = m_dir.filePath("bin");
    QDir().mkpath(m_bin);
    // The scripts' commands, without an office installed on the machine.
    m_tools = m_dir.filePath("tools");
    QDir().mkpath(m_tools);
    // Has to happen while PATH is still the machine's own. From init() on, the search for sleep in
    // NamedSleeper finds these links.
    for (const char *tool : {"sleep", "touch"})
        QFile::link(QStandardPaths::findExecutable(tool), m_tools + "/" + QLatin1String(tool));
}

void TestOfficeDetection::init()
{
    const QString root = caseFolder(m_dir);
    // Only names the folders; none is created here. A test that writes nothing into them sees a
    // system without settings or applications.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + "/config"));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root + "/xdg"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + "/data"));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(root + "/system"));
    // The test's bin folder comes first and no system folder follows, so an installed office is
    // never found. The scripts manage with /bin/sh by its full path, shell built-ins and the two
    // linked tools.
    qputenv("PATH", QFile::encodeName(m_bin) + ":" + QFile::encodeName(m_tools));
}

void TestOfficeDetection::cleanup()
{
    // Runs after a failed test as well, so a script or link left in the shared folder cannot
    // answer for the next row. Removing a link leaves its target alone.
    QFile::remove(m_bin + "/soffice");
    QFile::remove(m_bin + "/soffice.bin");
    qputenv("PATH", m_path);
}

void TestOfficeDetection::majorVersion_data()
{
    QTest::addColumn<QString>("curVer");
    QTest::addColumn<int>("expected");
    QTest::newRow("Word.Application.16") << "Word.Application.16" << 16;
    QTest::newRow("Word.Application.14") << "Word.Application.14" << 14;
    QTest::newRow("Excel.Application.12") << "Excel.Application.12" << 12;
    QTest::newRow("two parts") << "Word.Application" << -1;
    QTest::newRow("four parts") << "Word.Application.16.1" << -1;
    // Empty parts are dropped before counting: Word, Application and 15 remain, exactly three, and
    // the third is the version.
    QTest::newRow("empty parts dropped") << ".Word..Application.15." << 15;
    // The number of parts is right, so this is not -1; a third part that cannot be read as a
    // number gives 0.
    QTest::newRow("third part no number") << "Word.Application.x" << 0;
    QTest::newRow("no text stands for 0") << QString() << -1;
    QTest::newRow("empty text") << "" << -1;
}

void TestOfficeDetection::majorVersion()
{
    QFETCH(QString, curVer);
    QFETCH(int, expected);
    QCOMPARE(officeMajorVersion(curVer), expected);
}

void TestOfficeDetection::ottHandler_data()
{
    // The translated Name[de] must not be taken for Name.
    const QString writer = "[Desktop Entry]\nType=Application\nName=LibreOffice Writer\n"
                              "Name[de]=LibreOffice Writer DE\nExec=libreoffice --writer %U\n";
    // The comment contains "Name=LibreOffice" inside its value; only a key at the start of the
    // line counts.
    const QString other = "[Desktop Entry]\nName=Plain Editor\nComment=Name=LibreOffice\n";
    const QString lower = "[Desktop Entry]\nName=libreoffice writer\n";
    // Ends right after '=', so each row appends its own list of default applications. The added
    // association is there to be told apart from a default.
    const QString defaults = "[Added Associations]\napplication/vnd.oasis.opendocument.text-template=editor.desktop;\n"
                                "[Default Applications]\napplication/vnd.oasis.opendocument.text-template=";
    QTest::addColumn<QStringList>("files"); // pairs: path under the case folder, content
    QTest::addColumn<QString>("expected");
    QTest::newRow("user default")
        << QStringList{"config/mimeapps.list", defaults + "libreoffice-writer.desktop;\n",
                       "system/applications/libreoffice-writer.desktop", writer}
        << "LibreOffice Writer";
    QTest::newRow("default not installed, next one is")
        << QStringList{"config/mimeapps.list", defaults + "missing.desktop;editor.desktop\n",
                       "data/applications/editor.desktop", other}
        << "Plain Editor";
    // Both lists name an installed application. The one under XDG_CONFIG_HOME wins over the one
    // under XDG_CONFIG_DIRS.
    QTest::newRow("user choice before system choice")
        << QStringList{"config/mimeapps.list", defaults + "editor.desktop;\n", "xdg/mimeapps.list",
                       defaults + "libreoffice-writer.desktop;\n", "system/applications/editor.desktop", other,
                       "system/applications/libreoffice-writer.desktop", writer}
        << "Plain Editor";
    QTest::newRow("no default: the installed handler")
        << QStringList{"system/applications/mimeinfo.cache",
                       "[MIME Cache]\napplication/vnd.oasis.opendocument.text-template=libreoffice-writer.desktop;\n",
                       "system/applications/libreoffice-writer.desktop", writer}
        << "LibreOffice Writer";
    QTest::newRow("lower case name")
        << QStringList{"config/mimeapps.list", defaults + "lo.desktop;\n", "system/applications/lo.desktop", lower}
        << "libreoffice writer";
    QTest::newRow("nothing handles it") << QStringList{} << "";
    // The office without a screen installs no desktop application.
    const QString bootstrap = "[Bootstrap]\nInstallMode=<installmode>\nProductKey=LibreOffice 7.4\n";
    // With no desktop file to read, the name comes from ProductKey in the bootstraprc beside
    // soffice. Without that file, as in the next row, the answer is empty.
    QTest::newRow("no application: the office on the PATH names itself")
        << QStringList{"program/soffice", "#!/bin/sh\nexit 0\n", "program/bootstraprc", bootstrap} << "LibreOffice 7.4";
    QTest::newRow("no application, an office that gives no name")
        << QStringList{"program/soffice", "#!/bin/sh\nexit 0\n"} << "";
    QTest::newRow("the application before the office on the PATH")
        << QStringList{"config/mimeapps.list", defaults + "editor.desktop;\n", "data/applications/editor.desktop", other,
                       "program/soffice", "#!/bin/sh\nexit 0\n", "program/bootstraprc", bootstrap}
        << "Plain Editor";
}

void TestOfficeDetection::ottHandler()
{
    QFETCH(QStringList, files);
    QFETCH(QString, expected);
    const QString root = caseFolder(m_dir);
    // Takes the list in steps of two: path, then content. Only a path ending in "/soffice" is made
    // executable.
    for (int i = 0; i + 1 < files.size(); i += 2)
        writeFile(root + "/" + files[i], files[i + 1].toUtf8(), files[i].endsWith("/soffice"));
    // Swaps the shared bin folder for this case's own program folder, which does not exist in rows
    // that install no office.
    qputenv("PATH", QFile::encodeName(root + "/program") + ":" + QFile::encodeName(m_tools));
    QCOMPARE(OfficePlatform().ottHandlerName(), expected);
}

void TestOfficeDetection::processProbe()
{
    QCOMPARE(findProcessId("no-such-process-name"), quint32(0));
    QCOMPARE(findProcessId(""), quint32(0));
    // Another run of this test may be up at the same time: this process is one of those found.
    const std::vector<quint32> ownName = findProcessIds(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    QVERIFY(std::find(ownName.begin(), ownName.end(), quint32(QCoreApplication::applicationPid())) != ownName.end());

    // Names of this process's own children: a real office, or another run of this test, may run
    // beside it.
    const QString own = QString::number(QCoreApplication::applicationPid());
    // At most 14 characters with a Linux process id of up to seven digits, so it fits the 15 that
    // the kernel keeps of a process name.
    const QString probe = "vx-" + own + ".bin";
    NamedSleeper office(m_bin, probe);
    QVERIFY(office.pid() > 0);
    QCOMPARE(findProcessId(probe), quint32(office.pid()));
    QCOMPARE(findProcessId("vx-" + own), quint32(0));       // exact names only
    QCOMPARE(findProcessId(probe.toUpper()), quint32(0));   // and exact case
    {
        // Two of the same name: all of them, the lowest id first.
        QTemporaryDir elsewhere;
        // Needs a folder of its own, as one folder cannot hold two links of the same name.
        NamedSleeper second(elsewhere.path(), probe);
        // Ids can wrap around, so the process started later may have the lower one; hence the
        // sorting.
        const std::vector<quint32> both{quint32(qMin(office.pid(), second.pid())),
                                        quint32(qMax(office.pid(), second.pid()))};
        QVERIFY(findProcessIds(probe) == both);
        QCOMPARE(findProcessId(probe), both.front());
    }

    // The kernel's short name keeps 15 characters, "a-rather-long-p", which this name shares with
    // the "other" one below. Finding the first and not the second takes the full name.
    const QString longName = "a-rather-long-process-name-" + own;
    NamedSleeper longOne(m_bin, longName);
    QCOMPARE(findProcessId(longName), quint32(longOne.pid()));
    QCOMPARE(findProcessId("a-rather-long-process-other-" + own), quint32(0));
    // cleanup() removes only the soffice names, so these links are removed here.
    QFile::remove(m_bin + "/" + longName);
    QFile::remove(m_bin + "/" + probe);
}

void TestOfficeDetection::officeProbe_data()
{
    QTest::addColumn<QByteArray>("script"); // empty: no soffice on the PATH
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<bool>("scriptRuns");
    QTest::newRow("LibreOffice answers") << QByteArray("echo 'LibreOffice 7.4.7.2 40(Build:2)'") << false << true
                                         << true;
    // The right text is not enough; the exit code must be 0 too.
    QTest::newRow("fails") << QByteArray("echo 'LibreOffice 7.4'; exit 1") << false << false << true;
    QTest::newRow("answers something else") << QByteArray("echo 'usage: soffice'") << false << false << true;
    // A running office counts as the answer, so the script is not started. The last row shows that
    // this holds only if soffice is found on the PATH.
    QTest::newRow("already running: asked nothing") << QByteArray("echo 'LibreOffice 7.4'") << true << true
                                                     << false;
    QTest::newRow("not installed") << QByteArray() << false << false << false;
    QTest::newRow("not installed though something runs") << QByteArray() << true << false << false;
}

void TestOfficeDetection::officeProbe()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, running);
    QFETCH(bool, expected);
    QFETCH(bool, scriptRuns);
    const QString marker = m_dir.filePath("ran");
    // The marker lies in the folder shared by all rows, so one from an earlier row would look like
    // a run of this script.
    QFile::remove(marker);
    // The touch comes before the row's own commands, so the marker appears even if those fail.
    if (!script.isEmpty())
        writeFile(m_bin + "/soffice", "#!/bin/sh\ntouch '" + QFile::encodeName(marker) + "'\n" + script + "\n", true);
    QCOMPARE(OfficePlatform(5000).officeSuiteAnswers(running), expected);
    QCOMPARE(QFileInfo::exists(marker), scriptRuns);
}

void TestOfficeDetection::officeProbeEndsWhatItStartedWhenItHangs()
{
    const QString pidFile = m_dir.filePath("hanging.pid");
    // exec turns the shell into sleep under the same id, so the id written by echo is that of the
    // process that hangs. Without exec, sleep would be a child whose id is not in the file.
    writeFile(m_bin + "/soffice", "#!/bin/sh\necho $$ > '" + QFile::encodeName(pidFile) + "'\nexec sleep 30\n", true);
    QElapsedTimer timer;
    timer.start();
    // The limit of 300 ms is far below the 30 seconds of the script, so an answer within 5 seconds
    // shows that the probe gave up waiting.
    QVERIFY(!OfficePlatform(300).officeSuiteAnswers(false));
    QVERIFY(timer.elapsed() < 5000);
    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const qint64 pid = file.readAll().trimmed().toLongLong();
    // An empty file would give 0, and as no process 0 is listed in /proc, the last check would
    // then pass without proving anything.
    QVERIFY(pid > 0);
    // Asks repeatedly, as the process may take a moment to disappear.
    QTRY_VERIFY(!processAlive(pid));
}

void TestOfficeDetection::settingsAskThePlatform_data()
{
    QTest::addColumn<QString>("wordCurVer"); // "-" for no CurVer entry
    QTest::addColumn<QString>("ott");
    QTest::addColumn<int>("word");
    QTest::addColumn<bool>("libre");
    QTest::newRow("Word 16, LibreOffice template type")
        << "Word.Application.16" << "LibreOffice.WriterTemplate.1" << 16 << true;
    // "-" is needed beside the null text because the two differ: no entry at all against an entry
    // without text. Both end up as -1.
    QTest::newRow("two parts") << "Word.Application" << "OpenOffice.org.ott" << -1 << false;
    QTest::newRow("no CurVer entry") << "-" << "" << -1 << false;
    QTest::newRow("CurVer without text") << QString() << "Libre" << -1 << true;
    // The search for "Libre" in the handler name heeds letter case.
    QTest::newRow("Libre only in lower case") << "Word.Application.12" << "libreoffice.writer" << 12 << false;
}

void TestOfficeDetection::settingsAskThePlatform()
{
    QFETCH(QString, wordCurVer);
    QFETCH(QString, ott);
    QFETCH(int, word);
    QFETCH(bool, libre);
    FakeOfficePlatform fake;
    if (wordCurVer != "-")
        fake.curVer.insert("Word.Application", wordCurVer);
    fake.curVer.insert("Excel.Application", "Excel.Application.11");
    fake.ottHandler = ott;
    PlatformInPlace inPlace(&fake);
    const int wordVersion = Settings::wordVersion();
    const int excelVersion = Settings::excelVersion();
    const bool ottIsLibre = Settings::ottIsLibreOffice();
    QCOMPARE(wordVersion, word);
    QCOMPARE(excelVersion, 11);
    QCOMPARE(ottIsLibre, libre);
}

void TestOfficeDetection::asynchronousCheckReports_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("officeRunning");
    QTest::addColumn<bool>("expected");
    QTest::newRow("nothing installed") << QByteArray() << false << false;
    QTest::newRow("installed") << QByteArray("echo 'LibreOffice 7.4.7.2'") << false << true;
    QTest::newRow("installed and running: left running") << QByteArray("echo 'LibreOffice 7.4.7.2'") << true
                                                         << true;
    // Gives no answer within the 500 ms allowed in the test, which counts as not installed.
    QTest::newRow("hangs") << QByteArray("exec sleep 30") << false << false;
}

void TestOfficeDetection::officeOfAnotherInstallationDoesNotCount()
{
    writeFile(m_bin + "/soffice", "#!/bin/sh\nexit 1\n", true);
    QTemporaryDir elsewhere;
    // Both sleepers run the same program under the same name; only the folder they are started
    // from differs. The one beside the soffice on the PATH counts.
    NamedSleeper other(elsewhere.path(), "soffice.bin");
    QVERIFY(!installedOfficeRuns());
    NamedSleeper ours(m_bin, "soffice.bin");
    QVERIFY(installedOfficeRuns());
}

void TestOfficeDetection::asynchronousCheckReports()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, officeRunning);
    QFETCH(bool, expected);
    if (!script.isEmpty())
        writeFile(m_bin + "/soffice", "#!/bin/sh\n" + script + "\n", true);
    std::unique_ptr<NamedSleeper> office;
    // Placed beside the script in the bin folder, where it counts as the installed office running.
    if (officeRunning)
        office = std::make_unique<NamedSleeper>(m_bin, "soffice.bin");
    OfficePlatform quick(500);
    PlatformInPlace inPlace(&quick);
    QElapsedTimer timer;
    timer.start();
    {
        Settings settings;
        // Connected as the main window connects it: delivered queued into this thread.
        QList<bool> reports;
        // Passing this as context makes the slot run in the thread of the test object. It is
        // called while the waiting check below processes events.
        connect(&settings, &Settings::OpenOfficeCheckFinished, this, [&reports](bool installed) {
            QVERIFY(QThread::currentThread() == qApp->thread());
            reports << installed;
        });
        settings.checkOpenOffice();
        // In the hanging row a check that blocked would need the full 500 ms and fail here.
        QVERIFY(timer.elapsed() < 200); // returns at once
        QTRY_COMPARE_WITH_TIMEOUT(reports.size(), 1, 5000);
        QCOMPARE(reports.first(), expected);
    }
    // The check must not end an office it did not start.
    if (office)
        QVERIFY(processAlive(office->pid()));
}

void TestOfficeDetection::wordAndExcelFollowTheInstalledModules_data()
{
    // The modules decide the result: libswlo.so gives Word 16, libsclo.so Excel 16, and a missing
    // one -1. Empty files will do, as only their presence matters.
    QTest::addColumn<QString>("soffice"); // "" none, "here" in the PATH's folder, "linked" a link to another
    QTest::addColumn<QStringList>("modules"); // beside the soffice the link resolves to
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("excel");
    const QStringList both{"libswlo.so", "libsclo.so"};
    QTest::newRow("Writer and Calc") << "here" << both << 16 << 16;
    QTest::newRow("Writer only") << "here" << QStringList{"libswlo.so"} << 16 << -1;
    QTest::newRow("Calc only") << "here" << QStringList{"libsclo.so"} << -1 << 16;
    QTest::newRow("office without either") << "here" << QStringList{"libmergedlo.so"} << -1 << -1;
    QTest::newRow("modules but no soffice") << "" << both << -1 << -1;
    QTest::newRow("soffice linked to the office's folder") << "linked" << both << 16 << 16;
}

void TestOfficeDetection::wordAndExcelFollowTheInstalledModules()
{
    QFETCH(QString, soffice);
    QFETCH(QStringList, modules);
    QFETCH(int, word);
    QFETCH(int, excel);
    // For "linked" the modules lie beside the real script and not in the shared bin folder, so
    // they are found only by following the link.
    const QString program = caseFolder(m_dir) + (soffice == "linked" ? "/program" : "/bin");
    QDir().mkpath(program);
    for (const QString &module : modules)
        writeFile(program + "/" + module, QByteArray());
    if (soffice == "here") {
        writeFile(program + "/soffice", "#!/bin/sh\nexit 0\n", true);
        qputenv("PATH", QFile::encodeName(program) + ":" + QFile::encodeName(m_tools));
    } else if (soffice == "linked") {
        writeFile(program + "/soffice", "#!/bin/sh\nexit 0\n", true);
        // PATH stays as init() set it, with the bin folder first; cleanup() removes the link.
        QVERIFY(QFile::link(program + "/soffice", m_bin + "/soffice"));
    } else {
        // The folder with the modules is still on the PATH, so only the absence of soffice can
        // lead to -1.
        qputenv("PATH", QFile::encodeName(program) + ":" + QFile::encodeName(m_tools));
    }
    QCOMPARE(Settings::wordVersion(), word);
    QCOMPARE(Settings::excelVersion(), excel);
}

VEXA_TEST_MAIN(TestOfficeDetection)
#include "tst_officeDetection.moc"
