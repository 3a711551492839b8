/*
 * Drives a real MainWindow inside a throwaway base folder and checks its menus, project loading,
 * database locking, message boxes, dialog tracking and saved window state. initTestCase points
 * VEXA_BASE_DIR at one temporary folder that the whole run shares, and init clears the projects
 * and the program's ini there before each test and each data row. Tests that need a database build
 * one with ProjectFixture and redirect the window's projectsRoot to it. A modal box would block
 * the test, so a DialogAnswerer receives its answer before the call that opens the box.
 */
#include "DialogAnswerer.h"
#include "MessageCatcher.h"
#include "ProjectFixture.h"
#include "externalTool.h"
#include "testMain.h"

#include "classes/iniFile.h"
#include "data/dbHelper.h"
#include "mainWindow/MainWindow.h"
#include "sdi/sdiPromo.h"

#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Flattens a menu into one list, with "-" for a separator, so that a single comparison checks
// captions, order and grouping together. The texts are raw: an ampersand that is shown as a
// character appears here as "&&".
QStringList entryTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// QIcon has no comparison by content, so both icons are rendered at 16 pixels and compared as
// images.
bool sameIcon(const QIcon &icon, const QString &path)
{
    return icon.pixmap(16).toImage() == QIcon(path).pixmap(16).toImage();
}

// Creates the parent folders first, because opening a QFile does not create them. Called without
// content it leaves an empty file, enough where just the presence of the file matters. A failed
// QVERIFY marks the running test as failed but returns from this helper, not from the test that
// called it.
void writeFile(const QString &path, const QByteArray &content = QByteArray())
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in "_data" supplies
// the rows for the slot of the same name, which then runs once per row.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void construction();
    void menus();
    void statusIcon_data();
    void statusIcon();
    void projectsMenuListsProjectFolders();
    void openBaseLocksItAgainstOtherPrograms();
    void baseHeldElsewhereIsBusy();
    void missingBaseIsNeverCreated();
    void loadDBReadsTheProjectIni();
    void messageTitlesFollowTheKind_data();
    void messageTitlesFollowTheKind();
    void askYesNoDefaultAndEscape();
    void pathsOfProjects();
    void resourceImageByExactBaseName();
    void openDialogsAreTrackedAndClosed();
    void clearWorkAreaKeepsThePages();
    void closingWritesTheWindowState();

private:
    // The folder the window is expected to derive from VEXA_BASE_DIR; construction() compares it
    // with the window's own projectsRoot.
    QString root() const { return QDir(m_base.path()).filePath(QStringLiteral("Project")); }

    // Holds both the program's ini and the "Project" folder, and is deleted from disk together
    // with the test object.
    QTemporaryDir m_base;
};

// Runs once, ahead of the first init(), which already asks for appIniPath(). The variable
// therefore has to be set here and not in a single test.
void TestMainWindow::initTestCase()
{
    QVERIFY(m_base.isValid());
    qputenv("VEXA_BASE_DIR", m_base.path().toUtf8());
}

// The ini lies beside the project root, not inside it, so it needs a removal of its own. Removing
// a folder that does not exist yet is no error, which covers the first run.
void TestMainWindow::init()
{
    QDir(root()).removeRecursively();
    QFile::remove(MainWindow::appIniPath());
    // Written after the removal, or it would be lost with the old file. The tests compare English
    // captions, so a new window has to find "en" as its language.
    Settings::writeIniValue(MainWindow::appIniPath(), QStringLiteral("Lg"), QStringLiteral("en"));
}

void TestMainWindow::construction()
{
    MainWindow window;
    QCOMPARE(window.objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Vexa 4.5.23"));
    QCOMPARE(window.minimumSize(), QSize(600, 400));
    QCOMPARE(MainWindow::appIniPath(), QDir(m_base.path()).filePath("Vexa4_5.ini"));
    QCOMPARE(window.projectsRoot, root());
    // init() has removed this folder, so finding it here shows that constructing the window
    // creates it.
    QVERIFY(QFileInfo(root()).isDir());
    QVERIFY(!window.isProgressShown());
    QVERIFY(window.inputBlocker());
    // With no project open the type is -1, the same value readProjectType() gives for a project
    // folder that does not exist.
    QCOMPARE(window.projectType(), -1);
    QVERIFY(!window.isLocal());
    QCOMPARE(window.pageSize, 1000);
    QCOMPARE(window.storage.type, 1);

    auto central = window.centralWidget();
    QCOMPARE(central->objectName(), QStringLiteral("centralWidget"));
    QVERIFY(central->findChild<QLayout *>("layout_Form"));
    QVERIFY(central->findChild<QLayout *>("mainLayout"));
    QLayout *toolbar = central->findChild<QLayout *>("layoutToolbar");
    QVERIFY(toolbar);
    // The toolbar starts with one spacer and no buttons. clearWorkAreaKeepsThePages() relies on
    // this when it expects the count to fall from 1 to 0.
    QCOMPARE(toolbar->count(), 1);
    QVERIFY(toolbar->itemAt(0)->spacerItem());

    auto strip = qobject_cast<QFrame *>(window.menuWidget());
    QVERIFY(strip);
    QCOMPARE(strip->objectName(), QStringLiteral("mm_"));
    // The window has not been shown, so isVisible() would be false for its children in any case.
    // isHidden() tells whether the button itself was hidden.
    QVERIFY(window.chatButton()->isHidden());
}

void TestMainWindow::menus()
{
    MainWindow window;
    QMenu *constructor = window.constructorMenu();
    QCOMPARE(constructor->objectName(), QStringLiteral("menu_Constructor"));
    QCOMPARE(constructor->title(), QStringLiteral("Constructor"));
    // No project is open, so the menu is disabled as a whole although its entries already exist.
    QVERIFY(!constructor->isEnabled());
    QCOMPARE(entryTexts(constructor), (QStringList{"Structure", "Resources", "-", "Exit"}));
    QCOMPARE(window.projectsMenu()->title(), QStringLiteral("Projects"));
    QCOMPARE(entryTexts(window.projectsMenu()), QStringList{"Management"});
    QCOMPARE(window.projectsMenu()->actions().first()->objectName(), QStringLiteral("actionManageDb"));
    auto tools = window.menuWidget()->findChild<QMenu *>("menu_Tools");
    QVERIFY(tools);
    QCOMPARE(entryTexts(tools),
             (QStringList{"Settings", "-", "Help", "Function reference", "-", "Feedback", "About"}));
    QVERIFY(sameIcon(constructor->actions().at(0)->icon(), ":/img/img/module.png"));
    // Separators take up positions too: Settings is 0, a separator 1, Help 2, Function reference
    // 3, another separator 4 and Feedback 5.
    QVERIFY(sameIcon(tools->actions().at(5)->icon(), ":/btn/img/btn/email-air.png"));
    // Help needs the address of the help site, a setting.
    QVERIFY(!tools->actions().at(2)->isEnabled());
}

// The mode is a project type. Without a project (-1) both buttons stay hidden; for type 1 the
// status shows but the chat does not, even when asked for; for types 2 and 3 the chat follows the
// flag.
void TestMainWindow::statusIcon_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("chat");
    QTest::addColumn<bool>("statusShown");
    QTest::addColumn<bool>("chatShown");
    QTest::addColumn<QString>("icon");
    // The empty icon path makes the test skip the icon comparison, as the button is hidden in this
    // row.
    QTest::newRow("no project") << -1 << true << false << false << "";
    QTest::newRow("local, chat never shown") << 1 << true << false << false << ":/img/img/local.png";
    QTest::newRow("LAN with chat") << 2 << true << true << true << ":/img/img/net.png";
    QTest::newRow("LAN without chat") << 2 << false << true << false << ":/img/img/net.png";
    QTest::newRow("Internet with chat") << 3 << true << true << true << ":/img/img/globe.png";
}

void TestMainWindow::statusIcon()
{
    QFETCH(int, mode);
    QFETCH(bool, chat);
    QFETCH(bool, statusShown);
    QFETCH(bool, chatShown);
    QFETCH(QString, icon);
    MainWindow window;
    // isVisible() is true just when the parents are shown as well, so without this call the rows
    // that expect a visible button would fail.
    window.show();
    window.setStatusIcon(chat, mode);
    QCOMPARE(window.statusButton()->isVisible(), statusShown);
    QCOMPARE(window.chatButton()->isVisible(), chatShown);
    if (!icon.isEmpty())
        QVERIFY(sameIcon(window.statusButton()->icon(), icon));
}

void TestMainWindow::projectsMenuListsProjectFolders()
{
    // gamma has no base file and is listed all the same, because its type is 3. The "settings
    // only" folder below also has a lone ini, but with type 1, and is left out.
    writeFile(root() + "/gamma/Vexa4_5.ini", "[Properties]\nType=3\n");
    writeFile(root() + "/alpha/Vexa4_5.vdb");
    writeFile(root() + "/Beta/Vexa4_5.ini", "[Properties]\nType=2\n");
    writeFile(root() + "/Beta/Vexa4_5.vdb");
    writeFile(root() + "/Delta & Co/Vexa4_5.ini", "[Properties]\nPageSize=5\n");
    writeFile(root() + "/Delta & Co/Vexa4_5.vdb");
    // A settings file alone is no project: the manager does not list it, nor does the menu.
    writeFile(root() + "/settings only/Vexa4_5.ini", "[Properties]\nType=1\n");
    // This folder does hold a base file, yet it must not appear among the projects.
    writeFile(root() + "/_import/Vexa4_5.vdb");
    QVERIFY(QDir(root()).mkpath("empty"));
    MainWindow window;
    window.buildProjectsMenu();
    // The second call must replace the entries of the first. If it appended to them, the list
    // compared below would hold the projects twice.
    window.buildProjectsMenu();
    const QList<QAction *> actions = window.projectsMenu()->actions();
    // The order ignores case: a case-sensitive sort would put "Beta" and "Delta" before "alpha".
    // The ampersand of the folder name is doubled, as a menu would otherwise take it as the mark
    // of a shortcut letter.
    QCOMPARE(entryTexts(window.projectsMenu()),
             (QStringList{"Management", "-", "alpha", "Beta", "Delta && Co", "gamma"}));
    // Positions 0 and 1 are "Management" and the separator, so projects start at 2. alpha has no
    // ini and "Delta & Co" has one without a Type; both count as type 1. Beta and gamma carry the
    // 2 and 3 from their files.
    QCOMPARE(actions.at(2)->data().toInt(), 1);
    QCOMPARE(actions.at(3)->data().toInt(), 2);
    QCOMPARE(actions.at(4)->data().toInt(), 1);
    QCOMPARE(actions.at(5)->data().toInt(), 3);
    QVERIFY(sameIcon(actions.at(2)->icon(), ":/db/img/db/db.png"));
    QVERIFY(sameIcon(actions.at(3)->icon(), ":/db/img/db/db-share.png"));
    QVERIFY(sameIcon(actions.at(5)->icon(), ":/db/img/db/db-net.png"));
}

void TestMainWindow::openBaseLocksItAgainstOtherPrograms()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    ProjectFixture fixture;
    QVERIFY(fixture.isValid());
    QVERIFY(QSqlQuery(*fixture.base()).exec("CREATE TABLE t3 (f0 INTEGER PRIMARY KEY, f5 TEXT)"));
    // The fixture's own connection has to be gone before the window takes the exclusive lock on
    // the same file.
    fixture.closeBase();

    MainWindow window;
    window.projectsRoot = fixture.projectsRoot();
    bool found = false;
    QVERIFY(window.loadDB(fixture.projectName(), &found));
    QVERIFY(found);
    // loadDB() has selected the project; getDB(true) opens the connection and takes the lock.
    // Asked again, it returns the same pointer instead of opening a second connection.
    QSqlDatabase *base = window.getDB(true);
    QVERIFY(base);
    QCOMPARE(window.getDB(true), base);
    // An exclusive lock keeps out readers too, so even a plain SELECT from another process is
    // refused.
    ProjectFixture::ShellResult held = fixture.shell("SELECT count(*) FROM t3;");
    QVERIFY2(held.error.contains("database is locked"), qPrintable(held.error));

    window.closeProject();
    // Closing the project must also remove the named connection, as the lock lives as long as the
    // connection does. The shell can then read the table and counts its 0 rows.
    QVERIFY(!QSqlDatabase::contains("db"));
    ProjectFixture::ShellResult free = fixture.shell("SELECT count(*) FROM t3;");
    QCOMPARE(free.exitCode, 0);
    QCOMPARE(free.output.trimmed(), QStringLiteral("0"));
}

void TestMainWindow::baseHeldElsewhereIsBusy()
{
    ProjectFixture fixture;
    QVERIFY(QSqlQuery(*fixture.base()).exec("CREATE TABLE t3 (f0 INTEGER PRIMARY KEY)"));
    MainWindow window;
    window.projectsRoot = fixture.projectsRoot();
    // The fixture still has the base open here but holds no exclusive lock, so it is not busy. The
    // probe must leave no "db" connection behind, since that is the name the window's own
    // connection uses.
    QVERIFY(!window.isBaseBusy(fixture.projectName()));
    QVERIFY(!QSqlDatabase::contains("db"));
    QVERIFY(!window.isBaseBusy("no such project"));

    // Another holder of the exclusive lock: the fixture's own connection.
    QVERIFY(DB::LockExclusive(fixture.base()));
    QVERIFY(window.isBaseBusy(fixture.projectName()));
    QVERIFY(!QSqlDatabase::contains("db"));

    bool found = false;
    // Loading succeeds while the base is locked by someone else. The conflict comes up in
    // getDB(true), which reports it in a box and returns null.
    QVERIFY(window.loadDB(fixture.projectName(), &found));
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    QVERIFY(!window.getDB(true));
    QCOMPARE(answerer.seenTexts(),
             QStringList{"Database is used by another application. Connection impossible"});
    QCOMPARE(answerer.seenTitles(), QStringList{"Vexa 4.5.23"});
    fixture.closeBase();
    // A failed attempt is not remembered: once the other holder has let go, the same window opens
    // the base without loading the project again.
    QVERIFY(window.getDB(true));
    window.closeProject();
}

void TestMainWindow::missingBaseIsNeverCreated()
{
    ProjectFixture fixture;
    // Called for its effect: it leaves a base file on disk, which the test removes further down.
    fixture.base();
    fixture.closeBase();
    MainWindow window;
    window.projectsRoot = fixture.projectsRoot();
    bool found = false;
    QVERIFY(window.loadDB(fixture.projectName(), &found));
    // The file disappears between loading the project and opening its base. SQLite by default
    // creates a missing file when it opens one, so the test also checks that no new file has
    // appeared.
    QVERIFY(QFile::remove(fixture.basePath()));
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    QVERIFY(!window.getDB(true));
    QCOMPARE(answerer.seenTexts().size(), 1);
    QVERIFY(answerer.seenTexts().first().startsWith("Cannot open database: "));
    QVERIFY(!QFileInfo::exists(fixture.basePath()));

    // Probing a missing base must answer "not busy" and, like opening, must not create the file.
    QVERIFY(!window.isBaseBusy(fixture.projectName()));
    QVERIFY(!QFileInfo::exists(fixture.basePath()));
    {
        MessageCatcher catcher;
        QVERIFY(!window.loadDB(fixture.projectName(), &found));
        // The flag was still true from the successful call above, so this shows that a failed load
        // resets it.
        QVERIFY(!found);
        QVERIFY(catcher.contains("Cannot load file " + fixture.basePath()));
    }
    QVERIFY(!window.loadDB(QString(), &found));
    QVERIFY(!window.loadDB("missing", &found));
    QVERIFY(!found);
}

void TestMainWindow::loadDBReadsTheProjectIni()
{
    ProjectFixture fixture;
    fixture.base();
    fixture.closeBase();
    writeFile(fixture.folder() + "/Vexa4_5.ini", "[Properties]\nPageSize=50\nSN=Cloud\n");
    MainWindow window;
    window.projectsRoot = fixture.projectsRoot();
    // Both values differ from the defaults and from the ini, so 50 and 1 below can come from
    // loadDB() alone.
    window.pageSize = 7;
    window.storage.type = 2;
    bool found = false;
    QVERIFY(window.loadDB(fixture.projectName(), &found));
    QCOMPARE(window.pageSize, 50);
    // A storage name the settings do not list gives the project's own folders.
    QCOMPARE(window.storage.type, 1);
    // The fixture does not ask for these pictures; loading the project puts them into its resource
    // folder. Comparing the sizes also shows that the copy can be read, because an unreadable
    // image has no size.
    QVERIFY(QFileInfo(fixture.folder() + "/_resource/yes.png").isFile());
    QVERIFY(QFileInfo(fixture.folder() + "/_resource/no.png").isFile());
    QCOMPARE(QImage(fixture.folder() + "/_resource/yes.png").size(), QImage(":/img/img/yes.png").size());

    writeFile(fixture.folder() + "/Vexa4_5.ini", "[Properties]\nPageSize=0\n");
    QVERIFY(window.loadDB(fixture.projectName(), &found));
    // A page size of 0 is raised to 1, the smallest page.
    QCOMPARE(window.pageSize, 1);
    window.closeProject();
}

// An error carries the program's name and version as its title, while kinds 1 and 4 have titles of
// their own. Any other number tried here, 2 as well as 17, falls back to "Information".
void TestMainWindow::messageTitlesFollowTheKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::newRow("error") << 0 << "Vexa 4.5.23";
    QTest::newRow("warning") << 1 << "Warning";
    QTest::newRow("alert") << 4 << "Alert";
    QTest::newRow("two is information") << 2 << "Information";
    QTest::newRow("unexpected kind is information") << 17 << "Information";
}

void TestMainWindow::messageTitlesFollowTheKind()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    MainWindow window;
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    window.showMessage("Something happened", kind);
    QCOMPARE(answerer.seenTitles(), QStringList{title});
    QCOMPARE(answerer.seenTexts(), QStringList{"Something happened"});
    QCOMPARE(answerer.unexpected(), 0);
}

// The last argument picks the default button, which Return presses. Escape means No even when Yes
// is the default, so a question about deleting is not confirmed by dismissing it.
void TestMainWindow::askYesNoDefaultAndEscape()
{
    MainWindow window;
    DialogAnswerer answerer;
    answerer.answerWith([](QWidget *box) { QTest::keyClick(box, Qt::Key_Return); });
    QCOMPARE(window.askYesNo("Delete", "Delete the record?", false), int(QMessageBox::No));
    answerer.answerWith([](QWidget *box) { QTest::keyClick(box, Qt::Key_Escape); });
    QCOMPARE(window.askYesNo("Delete", "Delete the record?", true), int(QMessageBox::No));
    answerer.clickButton("Yes");
    QCOMPARE(window.askYesNo("Delete", "Delete the record?", false), int(QMessageBox::Yes));
}

void TestMainWindow::pathsOfProjects()
{
    MainWindow window;
    QVERIFY(QDir(root()).mkpath("Demo"));
    QCOMPARE(window.projectIniPath("Demo"), root() + "/Demo/Vexa4_5.ini");
    // A project without a folder gives an empty path, not the path of a file that could be created
    // there. Without an argument the current projectName is used.
    QCOMPARE(window.projectIniPath("missing"), QString());
    window.projectName = "Demo";
    QCOMPARE(window.projectIniPath(), root() + "/Demo/Vexa4_5.ini");
    // When the folder is missing and may not be created, the projects root itself comes back.
    // Callers have to allow for this before they write or delete in the result.
    QCOMPARE(window.projectSubDir("missing", false).absolutePath(), root());
    QVERIFY(!QFileInfo::exists(root() + "/missing"));
    QCOMPARE(window.projectSubDir("made", true).absolutePath(), root() + "/made");
    QVERIFY(QFileInfo(root() + "/made").isDir());
    QCOMPARE(window.projectSubDir("Demo", false).absolutePath(), root() + "/Demo");
    QCOMPARE(window.readProjectType("missing"), -1);
    QCOMPARE(window.readProjectType(QString()), -1);
    // An existing folder without an ini counts as type 1, while a missing folder or an empty name
    // gives -1.
    QCOMPARE(window.readProjectType("Demo"), 1);
}

void TestMainWindow::resourceImageByExactBaseName()
{
    MainWindow window;
    window.projectName = "Demo";
    QVERIFY(QDir(root()).mkpath("Demo"));
    QCOMPARE(window.findResourceImage("logo"), QString());
    // The lookup found nothing, but it has created the resource folder on the way.
    QVERIFY(QFileInfo(root() + "/Demo/_resource").isDir());
    // Three near misses for "logo": a longer base name, another case and a file that is no image.
    // None of them may match; the base name runs up to the last dot, so the first answers to
    // "logo.big".
    writeFile(root() + "/Demo/_resource/logo.big.png");
    writeFile(root() + "/Demo/_resource/Logo.png");
    writeFile(root() + "/Demo/_resource/logo.txt");
    QCOMPARE(window.findResourceImage("logo"), QString());
    writeFile(root() + "/Demo/_resource/logo.jpeg");
    QCOMPARE(window.findResourceImage("logo"), QStringLiteral("logo.jpeg"));
    QCOMPARE(window.findResourceImage("logo.big"), QStringLiteral("logo.big.png"));
}

void TestMainWindow::openDialogsAreTrackedAndClosed()
{
    MainWindow window;
    auto first = new QDialog(&window);
    auto second = new QDialog(&window);
    auto third = new QDialog(&window);
    window.registerDialog(first);
    window.registerDialog(second);
    window.registerDialog(third);
    QCOMPARE(window.openDialogCount(), 3);
    // A finished dialog leaves the count although the object still exists.
    second->accept();
    QCOMPARE(window.openDialogCount(), 2);
    // Deleted without being closed, this dialog must drop out of the tracking by itself, or
    // closeOpenDialogs() would reach for a dead object.
    delete third;
    QStringList rejected;
    connect(first, &QDialog::rejected, [&rejected] { rejected << "first"; });
    window.closeOpenDialogs();
    QCOMPARE(window.openDialogCount(), 0);
    QCOMPARE(rejected, QStringList{"first"});
}

void TestMainWindow::clearWorkAreaKeepsThePages()
{
    MainWindow window;
    auto area = window.centralWidget()->findChild<QVBoxLayout *>("mainLayout");
    window.openPromo();
    // The number of pages openPromo() leaves in the layout is taken as it is, so the test does not
    // depend on it.
    const int pages = area->count();
    // QPointer turns null when its widget is deleted, which tells deletion apart from mere removal
    // from the layout. The object names decide the fate: "formSdi_3" and "viewForm_4" go,
    // "sdiBases" stays.
    QPointer<QWidget> record = new QWidget(&window);
    record->setObjectName("formSdi_3");
    QPointer<QWidget> view = new QWidget(&window);
    view->setObjectName("viewForm_4");
    QPointer<QWidget> page = new QWidget(&window);
    page->setObjectName("sdiBases");
    area->addWidget(record);
    area->addWidget(view);
    area->addWidget(page);
    window.clearWorkArea();
    QVERIFY(!record);
    QVERIFY(!view);
    QVERIFY(page);
    QVERIFY(window.promoPage());
    QVERIFY(window.projectManager());
    // Of the three widgets added, just the page is left on top of those counted before.
    QCOMPARE(area->count(), pages + 1);
    auto toolbar = window.centralWidget()->findChild<QLayout *>("layoutToolbar");
    QCOMPARE(toolbar->count(), 0);
}

void TestMainWindow::closingWritesTheWindowState()
{
    {
        MainWindow window;
        window.lastFolder = "/some/folder";
        window.show();
        window.resize(640, 480);
        // Closing writes the state. The inner block then destroys the window, so the ini is read
        // with no window alive.
        QVERIFY(window.close());
    }
    const auto ini = openIniFile(MainWindow::appIniPath());
    QCOMPARE(ini->value("LP").toString(), QStringLiteral("/some/folder"));
    QVERIFY(!ini->value("Si").toByteArray().isEmpty());
    QVERIFY(!ini->value("St").toByteArray().isEmpty());
    MainWindow again;
    QCOMPARE(again.lastFolder, QStringLiteral("/some/folder"));
    // The size differs from the minimum of 600 by 400, so it must have been restored from the
    // file.
    QCOMPARE(again.size(), QSize(640, 480));
}

VEXA_TEST_MAIN(TestMainWindow)
#include "tst_mainWindow.moc"
