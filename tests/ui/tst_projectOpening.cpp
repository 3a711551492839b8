/*
 * Checks how the main window opens, switches and closes projects, and above all who holds the lock
 * on the base at which moment. init() makes a fresh worked-example project and closes its
 * connection, so that the window can take the base for itself. makeWindow() writes the project
 * used last into the ini and builds the window, and the test then calls Init() or triggers a menu
 * entry. Where another program is needed, the fixture takes the lock or an outside sqlite3 process
 * probes the base. Messages are answered through a DialogAnswerer queued beforehand.
 */
#include "DialogAnswerer.h"
#include "MessageCatcher.h"
#include "ProjectFixture.h"
#include "externalTool.h"
#include "testMain.h"

#include "classes/iniFile.h"
#include "data/dbHelper.h"
#include "mainWindow/MainWindow.h"
#include "network/netDefaults.h"
#include "network/netThread.h"
#include "sdi/sdiBases.h"
#include "sdi/sdiPromo.h"
#include "structure/StructureOwner.h"

#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>

// Opening the project used last at start-up, switching projects from the Projects menu, going
// to the project manager, on real project folders.
class TestProjectOpening : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startWithoutLastProject();
    void startWithAFolderThatIsGone();
    void startOpensTheLastLocalProjectAndLocksItsBase();
    void baseStaysLockedAfterEveryPath_data();
    void baseStaysLockedAfterEveryPath();
    void startWithABaseHeldElsewhere();
    void startWithADamagedBase_data();
    void startWithADamagedBase();
    void sharedProjectHeldElsewhereIsReachedThroughTheServer();
    void remoteProjectWithoutMiddlersCannotBeConnected();
    void projectsMenuSwitchesProjects();
    void projectsMenuFollowsProjectsDeletedElsewhere();
    void oldFolderNamesAreRenamedOnOpening();
    void projectManagerClosesTheProject();

private:
    // A main window whose projects root is the fixture's, made after "DB" was set to name.
    MainWindow *makeWindow(const QString &lastProject);
    void writeProjectIni(const QString &text);
    QAction *projectEntry(MainWindow *window, const QString &name) const;
    // The message of a project whose server no middler could be asked about.
    QString unreachedText() const;

    // Lives as long as the test object and holds the program's ini; the projects themselves lie in
    // the fixture's folder.
    QTemporaryDir m_base;
    // Made anew for every test by init(), since the tests damage, lock and rename what is in it.
    ProjectFixture *m_fixture = nullptr;
    MainWindow *m_window = nullptr;
};

void TestProjectOpening::initTestCase()
{
    // Set once, before a window exists that could start looking for a server.
    netDefaults::current().middlerAnswer = 300;
    QVERIFY(m_base.isValid());
    qputenv("VEXA_BASE_DIR", m_base.path().toUtf8());
}

void TestProjectOpening::init()
{
    // The base folder is shared by the tests, so the "DB" and other keys of the test before must
    // go first.
    QFile::remove(MainWindow::appIniPath());
    Settings::writeIniValue(MainWindow::appIniPath(), QStringLiteral("Lg"), QStringLiteral("en"));
    m_fixture = new ProjectFixture;
    QVERIFY(m_fixture->createProject(ProjectFixture::workedExample()));
    // An open connection of the fixture could keep the window from locking the base.
    m_fixture->closeBase();
}

void TestProjectOpening::cleanup()
{
    // The window goes first, as it may still hold the base in the fixture's folder.
    delete m_window;
    m_window = nullptr;
    delete m_fixture;
}

MainWindow *TestProjectOpening::makeWindow(const QString &lastProject)
{
    // Written before the window is made; an empty name stands for no last project. Nothing is
    // opened yet: that takes a call of Init() or LoadProject(), or a menu entry.
    Settings::writeIniValue(MainWindow::appIniPath(), QStringLiteral("DB"), lastProject);
    m_window = new MainWindow;
    m_window->projectsRoot = m_fixture->projectsRoot();
    m_window->show();
    return m_window;
}

void TestProjectOpening::writeProjectIni(const QString &text)
{
    // WriteOnly empties an existing file, so the text replaces the ini as a whole and keys not
    // given are gone.
    QFile file(m_fixture->folder() + "/Vexa4_5.ini");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// Matches the full text and gives null when there is no such entry. Look an entry up again after
// the menu was rebuilt, rather than keeping the old pointer.
QAction *TestProjectOpening::projectEntry(MainWindow *window, const QString &name) const
{
    for (QAction *action : window->projectsMenu()->actions()) {
        if (action->text() == name)
            return action;
    }
    return nullptr;
}

void TestProjectOpening::startWithoutLastProject()
{
    MainWindow *window = makeWindow(QString());
    DialogAnswerer answerer;
    window->Init(QString());
    // With no project to open there is no progress to show, so this is checked at once and without
    // waiting.
    QVERIFY(!window->isProgressShown());
    QVERIFY(window->promoPage()->isVisible());
    QCOMPARE(window->projectType(), -1);
    QCOMPARE(answerer.seenTitles(), QStringList{});
}

void TestProjectOpening::startWithAFolderThatIsGone()
{
    // A last project whose folder is gone is no error to the user: the start page appears and no
    // message does.
    MainWindow *window = makeWindow("gone");
    DialogAnswerer answerer;
    window->Init(QString());
    QCOMPARE(window->projectType(), -1);
    QVERIFY(window->promoPage()->isVisible());
    QCOMPARE(answerer.seenTitles(), QStringList{});
    // Here a name was given, so the overlay may have come up and gets up to 3 seconds to go.
    QTRY_VERIFY_WITH_TIMEOUT(!window->isProgressShown(), 3000);
}

void TestProjectOpening::startOpensTheLastLocalProjectAndLocksItsBase()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    MainWindow *window = makeWindow(m_fixture->projectName());
    DialogAnswerer answerer;
    window->Init(QString());
    // Opening a sound project asks nothing and reports nothing.
    QCOMPARE(answerer.seenTitles(), QStringList{});
    QCOMPARE(window->projectType(), 1);
    QVERIFY(window->isLocal());
    QVERIFY(window->hostsBase());
    QCOMPARE(window->windowTitle(), m_fixture->projectName());
    QVERIFY(window->constructorMenu()->isEnabled());
    QCOMPARE(window->toolBarWidgets().size(), 6);
    // The worked example already has objects, so the start page is shown and not the Constructor.
    QVERIFY(window->promoPage()->isVisible());
    QVERIFY(!window->statusButton()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!window->isProgressShown(), 3000);

    // A read from another process is enough to prove the lock: an exclusive one keeps out readers
    // as well as writers.
    const ProjectFixture::ShellResult held = m_fixture->shell("SELECT count(*) FROM t1;");
    QVERIFY2(held.error.contains("database is locked"), qPrintable(held.error));
    // The same query must work after closing, which shows that the error came from this window's
    // lock.
    window->closeProject();
    const ProjectFixture::ShellResult free = m_fixture->shell("SELECT count(*) FROM t1;");
    QCOMPARE(free.exitCode, 0);
}

void TestProjectOpening::baseStaysLockedAfterEveryPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("start-up") << "start";
    QTest::newRow("the Projects menu") << "menu";
    QTest::newRow("optimised in the manager, then opened") << "optimise";
    QTest::newRow("open while the menu is rebuilt and the structure saved") << "reread";
}

// Opens the same project by four roads and then checks two things: the base is still locked, and
// the daily backup taken on the way is a complete base.
void TestProjectOpening::baseStaysLockedAfterEveryPath()
{
    QFETCH(QString, path);
    VEXA_REQUIRE_TOOL("sqlite3");
    VEXA_REQUIRE_TOOL("python3");
    // Every road opens the project with its daily backup.
    writeProjectIni("[Properties]\nType=1\nAutoArchive=true\n");
    // These two rows come back from the backup as "Ann,Bob", so the archive is known to hold the
    // data and not just the tables.
    QVERIFY(m_fixture->runScript("INSERT INTO t1 (f1) VALUES ('Ann');\nINSERT INTO t1 (f1) VALUES ('Bob');\n"));
    m_fixture->closeBase();
    const QString name = m_fixture->projectName();
    // For "start" the name is in the ini and Init() opens the project. The other paths start with
    // none open and go through the menu.
    MainWindow *window = makeWindow(path == "start" ? name : QString());
    DialogAnswerer answerer;
    window->Init(QString());
    if (path == "optimise") {
        window->openBaseManager();
        window->projectManager()->LoadBases(name);
        // Queued before the click, which returns once the message about the result has been
        // closed.
        answerer.clickButton("OK");
        window->projectManager()->findChild<QPushButton *>("btn_OwnOptimize")->click();
        QCOMPARE(answerer.seenTexts(), QStringList{"Optimization completed."});
    }
    if (path != "start") {
        // Rebuilt first, so that the entry looked up next belongs to the current menu.
        window->buildProjectsMenu();
        projectEntry(window, name)->trigger();
    }
    if (path == "reread") {
        // On POSIX systems a process loses its locks on a file as soon as it closes any descriptor
        // of that file. Work that reads the project folders while the project is open could free
        // the base that way, and the check below would notice.
        window->buildProjectsMenu();
        QVERIFY(window->structure()->saveStructure());
    }
    QCOMPARE(window->projectType(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!window->isProgressShown(), 5000);

    // A write is tried this time. It must fail, and the error must name the lock and not something
    // else.
    const ProjectFixture::ShellResult held = m_fixture->shell("INSERT INTO t1 (f1) VALUES ('Eve');");
    QVERIFY2(held.error.contains("database is locked"), qPrintable(held.error));
    const QStringList backups =
        QDir(m_fixture->projectsRoot() + "/../Backup").entryList({"*.vpr"}, QDir::Files | QDir::Hidden);
    // Exactly one archive, also on the path that optimises first and on the one that saves the
    // structure.
    QCOMPARE(backups.size(), 1);
    const ToolResult check = archivedBaseQuery(m_fixture->projectsRoot() + "/../Backup/" + backups.first(),
                                               "PRAGMA integrity_check; SELECT group_concat(f1) FROM t1;");
    // The query prints "ok" and "Ann,Bob" on lines of their own; skipping empty parts drops the
    // piece after the last line break.
    QCOMPARE(QString::fromUtf8(check.out).split('\n', Qt::SkipEmptyParts), (QStringList{"ok", "Ann,Bob"}));
    QCOMPARE(answerer.unexpected(), 0);
}

void TestProjectOpening::startWithABaseHeldElsewhere()
{
    // The lock is taken before the window exists and is held by the fixture for the whole test.
    QVERIFY(DB::LockExclusive(m_fixture->base()));
    MainWindow *window = makeWindow(m_fixture->projectName());
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    window->Init(QString());
    QCOMPARE(answerer.seenTexts(), QStringList{"Database is used by another application. Connection impossible"});
    QCOMPARE(window->projectType(), -1);
    QVERIFY(!window->hostsBase());
    QVERIFY(window->toolBarWidgets().isEmpty());
    // isBaseBusy() sees the foreign lock, though this window has no project open.
    QVERIFY(window->isBaseBusy(m_fixture->projectName()));
    // The next start opens no project.
    QCOMPARE(openIniFile(MainWindow::appIniPath())->value("DB").toString(), QString());
}

void TestProjectOpening::startWithADamagedBase_data()
{
    // The enum travels as an int, which needs no metatype registration, and is cast back in the
    // test.
    QTest::addColumn<int>("damage");
    QTest::addColumn<QString>("ini");
    QTest::newRow("not a database") << int(ProjectFixture::Damage::NotADatabase) << QString();
    QTest::newRow("cut in the header") << int(ProjectFixture::Damage::CutInHeader) << QString();
    QTest::newRow("cut in half") << int(ProjectFixture::Damage::CutInHalf) << QString();
    // A shared project whose base is held goes on to look for a server. A damaged one must stop
    // with the same message as a local project.
    QTest::newRow("a shared project cut in half")
        << int(ProjectFixture::Damage::CutInHalf) << QStringLiteral("[Properties]\nType=2\n");
}

void TestProjectOpening::startWithADamagedBase()
{
    QFETCH(int, damage);
    QFETCH(QString, ini);
    // A null ini leaves the one that the fixture made.
    if (!ini.isEmpty())
        writeProjectIni(ini);
    QVERIFY(m_fixture->damageBase(ProjectFixture::Damage(damage)));
    MainWindow *window = makeWindow(m_fixture->projectName());
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    window->Init(QString());
    // The complete list is compared, so a second message, for instance about a base in use, would
    // fail the test.
    QCOMPARE(answerer.seenTexts(), QStringList{"The base of project " + m_fixture->projectName() + " is damaged"});
    QCOMPARE(window->projectType(), -1);
    QVERIFY(window->promoPage()->isVisible());
    // Nobody holds a damaged base: the manager may rename and delete the project.
    QVERIFY(!window->isBaseBusy(m_fixture->projectName()));
}

void TestProjectOpening::sharedProjectHeldElsewhereIsReachedThroughTheServer()
{
    // Type 2 makes the difference: a local project with a held base is given up, while for a
    // shared one the holder may be the server, so a connection is tried.
    writeProjectIni("[Properties]\nType=2\n");
    QVERIFY(DB::LockExclusive(m_fixture->base()));
    MainWindow *window = makeWindow(m_fixture->projectName());
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    // Has to exist before Init(), during which the searched message is logged.
    MessageCatcher catcher;
    window->Init(QString());
    QVERIFY(catcher.contains("DB NOT LOADED, TRYING TO CONNECT..."));
    // No middler is configured: the search for the server ends without an answer.
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenTexts(), QStringList{unreachedText()},
                              5000);
    QCOMPARE(window->projectType(), -1);
    QVERIFY(window->promoPage()->isVisible());
}

// Built when asked for, since it contains the project name of the current fixture and the path of
// the ini, which depends on VEXA_BASE_DIR.
QString TestProjectOpening::unreachedText() const
{
    return "Cannot connect to project " + m_fixture->projectName()
           + "\nNo middler host is set: the key \"MiddlerHosts\" of the file " + MainWindow::appIniPath() + " names them.";
}

void TestProjectOpening::remoteProjectWithoutMiddlersCannotBeConnected()
{
    // The ini gives another name, Office, yet the message is expected to show the folder's name.
    writeProjectIni("[Properties]\nType=3\nName=Office\n");
    MainWindow *window = makeWindow(m_fixture->projectName());
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    // With no middler to ask, the connection is given up at once.
    window->Init(QString());
    // The message may come after Init() has returned, so the check lets the event loop run until
    // it is there.
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenTexts(), QStringList{unreachedText()},
                              5000);
    // The thread for the connection must not be left behind after the failure.
    QVERIFY(!window->networkThread());
    QCOMPARE(window->projectType(), -1);
    // The folder still contains a base file, but the type decides: a connection does not open it.
    QVERIFY(!window->isLocal());
    QTRY_VERIFY_WITH_TIMEOUT(!window->isProgressShown(), 3000);
}

void TestProjectOpening::projectsMenuSwitchesProjects()
{
    // The second project is a copy of the first, base and structure file. Copying is sound because
    // init() has closed the base.
    QVERIFY(QDir().mkpath(m_fixture->projectsRoot() + "/Second"));
    QVERIFY(QFile::copy(m_fixture->basePath(), m_fixture->projectsRoot() + "/Second/Vexa4_5.vdb"));
    QVERIFY(QFile::copy(m_fixture->folder() + "/Vexa4_5.vst", m_fixture->projectsRoot() + "/Second/Vexa4_5.vst"));
    MainWindow *window = makeWindow(QString());
    window->buildProjectsMenu();
    QAction *first = projectEntry(window, m_fixture->projectName());
    QAction *second = projectEntry(window, "Second");
    // Both entries are needed below, and triggering a null one would crash the test.
    QVERIFY(first && second);

    first->trigger();
    QCOMPARE(window->projectType(), 1);
    QCOMPARE(window->projectName, m_fixture->projectName());
    QCOMPARE(openIniFile(MainWindow::appIniPath())->value("DB").toString(), m_fixture->projectName());
    QCOMPARE(window->toolBarWidgets().size(), 6);

    // This entry was looked up before the first switch, so opening a project must leave the
    // actions of the menu alive.
    second->trigger();
    QCOMPARE(window->projectName, QStringLiteral("Second"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Second"));
    QCOMPARE(openIniFile(MainWindow::appIniPath())->value("DB").toString(), QStringLiteral("Second"));
    // The first project's base is free again.
    QSqlQuery probe(*m_fixture->base());
    // An exclusive transaction starts only when nobody else holds a lock, so this fails if the
    // switch kept the first base open.
    QVERIFY(probe.exec("BEGIN EXCLUSIVE"));
    QVERIFY(probe.exec("COMMIT"));
}

void TestProjectOpening::projectsMenuFollowsProjectsDeletedElsewhere()
{
    QVERIFY(QDir().mkpath(m_fixture->projectsRoot() + "/Second"));
    QVERIFY(QFile::copy(m_fixture->basePath(), m_fixture->projectsRoot() + "/Second/Vexa4_5.vdb"));
    QVERIFY(QFile::copy(m_fixture->folder() + "/Vexa4_5.vst", m_fixture->projectsRoot() + "/Second/Vexa4_5.vst"));
    // The first project is opened here, so that the failed switch has something to lose.
    MainWindow *window = makeWindow(m_fixture->projectName());
    window->Init(QString());
    QCOMPARE(window->projectType(), 1);
    window->buildProjectsMenu();
    QAction *second = projectEntry(window, "Second");
    QVERIFY(second);

    // Another window of the program deletes the project; this window's menu still has it.
    QVERIFY(QDir(m_fixture->projectsRoot() + "/Second").removeRecursively());
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    // The folder must be checked before the open project is closed, otherwise the user would end
    // up with none.
    second->trigger();
    QCOMPARE(answerer.seenTexts(), QStringList{"Project Second not found"});
    // The failed attempt also refreshed the menu. The old pointer may be dead from here on, so the
    // entry is searched by name.
    QVERIFY(!projectEntry(window, "Second"));
    // The open project stays open and shown.
    QCOMPARE(window->projectType(), 1);
    QCOMPARE(window->projectName, m_fixture->projectName());
    QCOMPARE(window->toolBarWidgets().size(), 6);

    // A project made elsewhere appears when the menu opens.
    QVERIFY(QDir().mkpath(m_fixture->projectsRoot() + "/Third"));
    QVERIFY(QFile::copy(m_fixture->basePath(), m_fixture->projectsRoot() + "/Third/Vexa4_5.vdb"));
    QVERIFY(!projectEntry(window, "Third"));
    // Emitted by hand, since really opening the menu would wait for a user. The line before shows
    // that the entry was not there earlier.
    emit window->projectsMenu()->aboutToShow();
    QVERIFY(projectEntry(window, "Third"));
}

void TestProjectOpening::oldFolderNamesAreRenamedOnOpening()
{
    QDir folder(m_fixture->folder());
    // Both old folders are made inside the project, the second with a nested one, so that the
    // renaming has to reach two levels.
    QVERIFY(folder.mkpath(".files"));
    QVERIFY(folder.mkpath(".cash/.thumbs"));
    MainWindow *window = makeWindow(QString());
    // Opens the project directly by name, without "DB" or the menu; the renaming belongs to the
    // opening itself.
    window->LoadProject(m_fixture->projectName());
    QVERIFY(folder.exists("_files"));
    QVERIFY(folder.exists("_cache/_thumbs"));
    // The old names must be gone, which tells a renaming from a copy.
    QVERIFY(!folder.exists(".files"));
    QVERIFY(!folder.exists(".cash"));
    QVERIFY(folder.exists("_resource/yes.png"));
}

void TestProjectOpening::projectManagerClosesTheProject()
{
    MainWindow *window = makeWindow(m_fixture->projectName());
    window->Init(QString());
    QCOMPARE(window->projectType(), 1);
    // Going to the manager must undo what opening did: type, base, menu, tool bar, title and the
    // stored name are checked in turn.
    window->openBaseManager();
    QCOMPARE(window->projectType(), -1);
    QVERIFY(!window->hostsBase());
    QVERIFY(!window->constructorMenu()->isEnabled());
    QVERIFY(window->toolBarWidgets().isEmpty());
    QCOMPARE(window->windowTitle(), QStringLiteral("Vexa 4.5.23"));
    QCOMPARE(window->projectName, QString());
    // The emptied "DB" means that the next start opens no project.
    QCOMPARE(openIniFile(MainWindow::appIniPath())->value("DB").toString(), QString());
    QVERIFY(!window->isBaseBusy(m_fixture->projectName()));
    // Closing a project does not take it out of the menu, so it can be opened again from there.
    QVERIFY(projectEntry(window, m_fixture->projectName()));
}

VEXA_TEST_MAIN(TestProjectOpening)
#include "tst_projectOpening.moc"
