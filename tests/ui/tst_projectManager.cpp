/*
 * Drives a real main window and its project manager page over project folders that the tests make,
 * and checks three places after a step: the widgets, the files on disk and the Projects menu.
 * Dialogs block the click that opens them, so a test queues its answer with DialogAnswerer first
 * and reads the recorded titles and texts afterwards. init() gives a test a fresh base folder, and
 * cleanup() deletes the window before that folder. Tests that need a real or damaged base take a
 * ProjectFixture instead and point the window's projectsRoot at it before LoadBases() fills the
 * list.
 */
#include "DialogAnswerer.h"
#include "MessageCatcher.h"
#include "ProjectFixture.h"
#include "externalTool.h"
#include "testMain.h"

#include "classes/iniFile.h"
#include "classes/projectIni.h"
#include "control/panelProgress.h"
#include "data/dbHelper.h"
#include "mainWindow/MainWindow.h"
#include "sdi/sdiBases.h"
#include "sdi/sdiObjects.h"
#include "sdi/sdiPromo.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

// QIcon has no equality operator, so both icons are rendered at 16 pixels and their images are
// compared.
bool sameIcon(const QIcon &icon, const QString &path)
{
    return icon.pixmap(16).toImage() == QIcon(path).pixmap(16).toImage();
}

// Records that a widget was shown.
class ShowRecorder : public QObject
{
public:
    // Counts show events; a widget that is hidden and shown again counts twice.
    int shown = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shown;
        // False lets the event go on to the widget, so watching does not change what is shown.
        return false;
    }
};

} // namespace

// The project manager page on a real main window and real project folders: the list and the
// settings it shows, creating, editing, renaming, optimising and deleting projects, and the
// whole road of a new user from the Projects menu.
class TestProjectManager : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listing_data();
    void listing();
    void selectedSettingsAreShown();
    void contextMenuOnlyOnAnEntry();
    void creatingOpensTheNewProject();
    void aNameBeyondTheBasicPlaneOpensAgain();
    void editingWithoutRenaming();
    void renamingOntoAnotherFolderIsRefused();
    void editingABaseHeldElsewhere();
    void aDamagedProjectCanBeRenamed();
    void optimising();
    void deleting();
    void deletingChecksUseAndAsksBeforeDeletingForGood_data();
    void deletingChecksUseAndAsksBeforeDeletingForGood();
    void connectionIsCreatedButNotOpened();
    void connectionDialogCreatesAndEdits();
    void splitterStateIsKept();
    void endToEnd();

private:
    // A main window on a fresh projects folder under the test's home.
    MainWindow *makeWindow();
    // Makes one project folder below root(). A null ini writes no ini file, while an empty but
    // non-null one would write an empty file; base decides whether a base file is made.
    void makeFolder(const QString &name, const QString &ini, bool base);
    QString root() const { return m_dir->filePath("Project"); }
    // Looked up on each call, because a test may delete its window and make another, which has a
    // list of its own.
    QListWidget *list() const { return m_window->projectManager()->findChild<QListWidget *>("listBases"); }
    QStringList listed() const;
    template <class T>
    T *find(const char *name) const
    {
        // Ends the whole program when the widget is missing, since QVERIFY returns without a value
        // and cannot be used in a function that returns a pointer. Callers can therefore use the
        // result unchecked.
        T *widget = m_window->projectManager()->findChild<T *>(name);
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    QString line(const char *name) const { return find<QLineEdit>(name)->text(); }
    // Unlike find(), this gives null when no action has the name.
    QAction *action(const char *name) const { return m_window->projectManager()->findChild<QAction *>(name); }
    // Answers the local project dialog: its name set to name, then saved.
    static void nameAndSave(DialogAnswerer &answerer, const QString &name);

    // The base folder of one test. It must outlive the window, which works on the projects inside
    // it.
    QScopedPointer<QTemporaryDir> m_dir;
    // Owned by the test. Whoever deletes it in the middle of a test must also set it to null, or
    // cleanup() would delete it a second time.
    MainWindow *m_window = nullptr;
};

void TestProjectManager::init()
{
    // Made below the home folder, whose trash is the one the deleting tests look into.
    m_dir.reset(new QTemporaryDir(QDir::home().filePath("manager-XXXXXX")));
    QVERIFY(m_dir->isValid());
    // Comes before the first use of appIniPath() and before a window is made. makeWindow() sets no
    // projectsRoot, so this variable is what makes the window work on the folder that root()
    // names.
    qputenv("VEXA_BASE_DIR", m_dir->path().toUtf8());
    // The tests compare English texts such as "local" and "not execute", so the language is fixed
    // before a window is made.
    Settings::writeIniValue(MainWindow::appIniPath(), QStringLiteral("Lg"), QStringLiteral("en"));
    QVERIFY(QDir().mkpath(root()));
    // The trash of the test's private home starts empty, so trashed names are not numbered.
    QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash").removeRecursively();
}

// May run twice for one test: from a scope guard inside the test and then from Qt Test. The second
// run finds a null window and an empty m_dir and does nothing.
void TestProjectManager::cleanup()
{
    delete m_window;
    m_window = nullptr;
    m_dir.reset();
}

MainWindow *TestProjectManager::makeWindow()
{
    // Overwrites the pointer without deleting the former window, so a test that restarts the
    // program deletes the old one first.
    m_window = new MainWindow;
    m_window->show();
    return m_window;
}

void TestProjectManager::makeFolder(const QString &name, const QString &ini, bool base)
{
    // A failing check in here leaves this helper and marks the test as failed, but the calling
    // test itself runs on.
    QVERIFY(QDir().mkpath(root() + '/' + name));
    if (base) {
        // The base is a file of zero bytes, which SQLite takes for an empty database. That is
        // enough for the list, the settings and the edit dialog.
        QFile file(root() + '/' + name + "/Vexa4_5.vdb");
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    if (!ini.isNull()) {
        QFile file(root() + '/' + name + "/Vexa4_5.ini");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini.toUtf8());
    }
}

// Gives the names in row order, so comparing the result also checks how the list is sorted.
QStringList TestProjectManager::listed() const
{
    QStringList names;
    for (int row = 0; row < list()->count(); ++row)
        names << list()->item(row)->text();
    return names;
}

// Queues the answer and returns at once; the lambda runs later, when a dialog appears. It holds
// its own copy of name, so the caller's string may be gone by then.
void TestProjectManager::nameAndSave(DialogAnswerer &answerer, const QString &name)
{
    answerer.answerWith([name](QWidget *dialog) {
        auto edit = dialog->findChild<QLineEdit *>("editName");
        // When a project is edited the field already holds its old name. Selecting it makes the
        // typed text replace it: "Shop" becomes "Market" and not "ShopMarket".
        edit->selectAll();
        QTest::keyClicks(edit, name);
        // Clicked once the answerer is free again for what the save brings up.
        QTimer::singleShot(0, dialog->findChild<QPushButton *>("ctrl_Save"), &QPushButton::click);
    });
}

void TestProjectManager::listing_data()
{
    QTest::addColumn<QString>("select");
    // The null string does double duty in listing(): it is the expected selection and it tells
    // that the edit buttons must be disabled.
    QTest::addColumn<QString>("selected"); // null: nothing selected
    QTest::newRow("empty name selects the first") << "" << "alpha";
    QTest::newRow("an exact name") << "Gamma" << "Gamma";
    // Names are sorted without regard to letter case but looked up with it, so "gamma" does not
    // select "Gamma".
    QTest::newRow("letter case differs") << "gamma" << QString();
    QTest::newRow("a name not listed") << "Delta" << QString();
}

// Fills the list from four folders, checks rows, icons, selection and menu, then empties the root
// and checks them again.
void TestProjectManager::listing()
{
    QFETCH(QString, select);
    QFETCH(QString, selected);
    makeFolder("Beta", "[Properties]\nType=2\n", true);
    // Without an ini the project gets the icon of a local one, db.png, as checked below.
    makeFolder("alpha", QString(), true);
    // A connection has no base file; its ini with Type=3 is enough for it to be listed.
    makeFolder("Gamma", "[Properties]\nType=3\n", false);
    makeFolder("_import", "[Properties]\nType=1\n", true);
    makeWindow();
    sdiBases *page = m_window->projectManager();
    // Reads the folders anew and selects the named entry; the page and the Projects menu are both
    // refreshed by this one call.
    page->LoadBases(select);
    // The list sorts without regard to case. projectFolderNames(), checked further down, sorts by
    // character code instead: B is 66, G is 71 and a is 97, so "alpha" comes last there.
    QCOMPARE(listed(), (QStringList{"alpha", "Beta", "Gamma"}));
    QVERIFY(sameIcon(list()->item(0)->icon(), ":/db/img/db/db.png"));
    QVERIFY(sameIcon(list()->item(1)->icon(), ":/db/img/db/db-share.png"));
    QVERIFY(sameIcon(list()->item(2)->icon(), ":/db/img/db/db-net.png"));
    // The row carries the project type in its user role, here the 3 from Gamma's ini.
    QCOMPARE(list()->item(2)->data(Qt::UserRole).toInt(), 3);
    const QList<QListWidgetItem *> current = list()->selectedItems();
    // An empty selection is turned into a null string, so one comparison serves the rows with and
    // without an expected name.
    QCOMPARE(current.isEmpty() ? QString() : current.first()->text(), selected);
    // The state of these buttons follows the selection and not the type: with "Gamma" selected
    // they are enabled too, although it is a connection.
    QCOMPARE(find<QPushButton>("btn_OwnEdit")->isEnabled(), !selected.isNull());
    QCOMPARE(find<QPushButton>("btn_OwnOptimize")->isEnabled(), !selected.isNull());
    if (selected.isNull())
        QVERIFY(line("lineOwnName").isEmpty() && line("lineRemoteName").isEmpty());
    // The work folder of an import that no program holds any longer went with the listing.
    QCOMPARE(page->projectFolderNames(), (QStringList{"Beta", "Gamma", "alpha"}));
    QVERIFY(!QFileInfo::exists(root() + "/_import"));
    // The Projects menu follows the list.
    QStringList menu;
    // Separators have no text and would put empty strings into the compared names.
    for (const QAction *entry : m_window->projectsMenu()->actions())
        if (!entry->isSeparator())
            menu << entry->text();
    QCOMPARE(menu, (QStringList{"Management", "alpha", "Beta", "Gamma"}));

    // An emptied root: an empty list, nothing to edit, the menu rebuilt all the same.
    for (const char *name : {"alpha", "Beta", "Gamma"})
        QVERIFY(QDir(root() + '/' + QString(name)).removeRecursively());
    // The folders were removed behind the page's back, so the list keeps its old rows until it is
    // loaded again.
    page->LoadBases(QString());
    QVERIFY(listed().isEmpty());
    QVERIFY(!find<QPushButton>("btn_OwnEdit")->isEnabled());
    // This count includes separators, so the one action left is Management and no separator trails
    // behind it.
    QCOMPARE(m_window->projectsMenu()->actions().size(), 1);
}

void TestProjectManager::selectedSettingsAreShown()
{
    const QString secret = "v3ry-secret";
    // Each value differs from what the page would show for a missing key wherever the other
    // projects reveal that: AutoArchive=true gives "daily" against "not execute", and Not=false
    // gives "no" against "yes". The password goes in the form in which the program stores it.
    makeFolder("Local", QString("[Properties]\nType=1\nPageSize=25\nAutoArchive=true\nUsersObjName=Staff\nChat=false\n"
                                "Login=ann\nNot=false\nDw=%1\n")
                            .arg(projectIni::storedPassword(secret).toString()),
               true);
    // Only the type is given, so the page must fill in the other settings by itself.
    makeFolder("Shared", "[Properties]\nType=2\n", true);
    makeFolder("Office", QString("[Properties]\nType=3\nLogin=bob\nConn=1\nDw=%1\n")
                             .arg(projectIni::storedPassword(secret).toString()),
               false);
    makeWindow();
    sdiBases *page = m_window->projectManager();
    auto pages = find<QStackedWidget>("stackedWidget");

    // Selecting through LoadBases() is what brings the settings onto the page; no click on the
    // list is needed.
    page->LoadBases("Local");
    QCOMPARE(pages->currentWidget()->objectName(), QString("pageOwn"));
    QCOMPARE(line("lineOwnName"), QString("Local"));
    QCOMPARE(line("lineOwnType"), QString("local"));
    QCOMPARE(line("lineOwnPaging"), QString("25"));
    QCOMPARE(line("lineOwnArchive"), QString("daily"));
    QCOMPARE(line("lineOwnUsersObj"), QString("Staff"));
    // The ini holds true and false, but the page words them per setting: Chat=false reads "off",
    // Not=false reads "no".
    QCOMPARE(line("lineOwnChat"), QString("off"));
    QCOMPARE(line("lineOwnLogin"), QString("ann"));
    QCOMPARE(line("lineOwnNotify"), QString("no"));
    QVERIFY(action("actDelete")->isEnabled());

    page->LoadBases("Shared");
    QCOMPARE(line("lineOwnType"), QString("server"));
    QCOMPARE(line("lineOwnArchive"), QString("not execute"));
    // A shared project, Type=2, cannot be deleted from here; the local one above and the
    // connection below can.
    QVERIFY(!action("actDelete")->isEnabled());

    page->LoadBases("Office");
    // Type 3 switches the stack to another page with line edits of its own, hence the names with
    // Remote in them.
    QCOMPARE(pages->currentWidget()->objectName(), QString("pageRemote"));
    QCOMPARE(line("lineRemoteName"), QString("Office"));
    QCOMPARE(line("lineRemoteLogin"), QString("bob"));
    // Office has no Not key, and a missing key counts as yes.
    QCOMPARE(line("lineRemoteNotify"), QString("yes"));
    // Conn=1 in the ini is shown as "mixed"; connectionDialogCreatesAndEdits() checks the way back
    // from the radio button to 1.
    QCOMPARE(line("lineRemoteConnType"), QString("mixed"));
    QVERIFY(!action("actExport")->isEnabled());
    QVERIFY(action("actDelete")->isEnabled());
    // Passwords are shown nowhere.
    for (const QLineEdit *edit : page->findChildren<QLineEdit *>())
        QVERIFY(!edit->text().contains(secret));
}

void TestProjectManager::contextMenuOnlyOnAnEntry()
{
    makeFolder("Demo", QString(), true);
    makeWindow();
    QListWidget *projects = list();
    // Gives the list a known size, so that the point (10, 280) lies in it but below its single
    // entry.
    projects->resize(200, 300);
    QString popped;
    // An open menu holds up the emit that raised it, so something must close it from inside. The
    // timer fires in the menu's own event loop, notes the menu's name and closes it.
    QTimer closer;
    closer.setInterval(20);
    connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            popped = popup->objectName();
            popup->close();
        }
    });
    closer.start();
    // Emitted by hand in place of a right click. The emit returns after the menu has closed, which
    // is why popped can be compared on the next line.
    emit projects->customContextMenuRequested(QPoint(10, 280));
    QCOMPARE(popped, QString());
    // The centre of the entry's rectangle hits it whatever the row height of the style in use.
    emit projects->customContextMenuRequested(projects->visualItemRect(projects->item(0)).center());
    QCOMPARE(popped, QString("menuDb"));
}

void TestProjectManager::creatingOpensTheNewProject()
{
    makeWindow();
    m_window->openBaseManager();
    sdiBases *page = m_window->projectManager();
    // The page must be visible now, so that finding it hidden after the save shows that creating
    // led away from it.
    QVERIFY(page->isVisible());
    DialogAnswerer answerer;
    // Queued before the click, because click() does not return until the dialog is closed.
    nameAndSave(answerer, "Demo");
    find<QPushButton>("btn_Create")->click();
    QCOMPARE(answerer.seenTitles(), QStringList{"Local project"});
    QCOMPARE(answerer.unexpected(), 0);
    // The new project was opened at once, and opening a project leaves the manager page.
    QVERIFY(!page->isVisible());
    QCOMPARE(listed(), QStringList{"Demo"});
    QCOMPARE(list()->selectedItems().first()->text(), QString("Demo"));
    QCOMPARE(m_window->projectName, QString("Demo"));
    QCOMPARE(m_window->projectType(), 1);
    QVERIFY(m_window->hostsBase());
    // "DB" names the project that Init() opens at the next start.
    QCOMPARE(openIniFile(MainWindow::appIniPath())->value("DB").toString(), QString("Demo"));
    QCOMPARE(projectIni::readProperties(root() + "/Demo").value("Type"), QString("1"));
}

void TestProjectManager::aNameBeyondTheBasicPlaneOpensAgain()
{
    // The é lies within Latin-1 and the cup sign, U+2615, outside it. The name has to survive as a
    // folder name and as a value in the ini.
    const QString name = QString::fromUtf8("Café ☕");
    makeWindow();
    m_window->openBaseManager();
    DialogAnswerer answerer;
    answerer.answerWith([name](QWidget *dialog) {
        // Typed as a paste would put it: key clicks carry no character beyond Latin-1.
        dialog->findChild<QLineEdit *>("editName")->setText(name);
        QTimer::singleShot(0, dialog->findChild<QPushButton *>("ctrl_Save"), &QPushButton::click);
    });
    find<QPushButton>("btn_Create")->click();
    QCOMPARE(m_window->projectName, name);
    // The next start opens it: "DB" kept every character.
    delete m_window;
    // cleanup() deletes m_window as well, and a check that fails before the new window exists
    // would leave it a dangling pointer.
    m_window = nullptr;
    makeWindow();
    // An empty argument makes Init() take the project from "DB", which the first window wrote.
    m_window->Init(QString());
    QCOMPARE(m_window->projectName, name);
    QCOMPARE(m_window->projectType(), 1);
    QCOMPARE(answerer.unexpected(), 0);
}

void TestProjectManager::editingWithoutRenaming()
{
    // The page size is written here and left alone in the dialog, so that the test can tell
    // whether saving keeps settings nobody touched.
    makeFolder("Demo", "[Properties]\nType=1\nPageSize=30\n", true);
    makeWindow();
    m_window->projectManager()->LoadBases("Demo");
    DialogAnswerer answerer;
    answerer.answerWith([](QWidget *dialog) {
        // The dialog must come up filled with the stored name. A failure here leaves just the
        // lambda, before Save is clicked.
        QCOMPARE(dialog->findChild<QLineEdit *>("editName")->text(), QString("Demo"));
        dialog->findChild<QAbstractButton *>("radio_ArchiveDaily")->click();
        QTimer::singleShot(0, dialog->findChild<QPushButton *>("ctrl_Save"), &QPushButton::click);
    });
    find<QPushButton>("btn_OwnEdit")->click();
    // One dialog and no message: a save under the same name must not be refused because its own
    // folder exists.
    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(listed(), QStringList{"Demo"});
    QCOMPARE(list()->selectedItems().first()->text(), QString("Demo"));
    QCOMPARE(line("lineOwnArchive"), QString("daily"));
    QCOMPARE(line("lineOwnPaging"), QString("30"));
    // Read from the file too, since the page could show new values that were never written.
    const QHash<QString, QString> properties = projectIni::readProperties(root() + "/Demo");
    QCOMPARE(properties.value("AutoArchive"), QString("true"));
    QCOMPARE(properties.value("PageSize"), QString("30"));
}

void TestProjectManager::renamingOntoAnotherFolderIsRefused()
{
    makeFolder("Demo", "[Properties]\nType=1\n", true);
    // Neither ini nor base: the folder is not listed as a project, but it takes up the name all
    // the same.
    makeFolder("Other", QString(), false);
    makeWindow();
    sdiBases *page = m_window->projectManager();
    page->LoadBases("Demo");
    // saveDatabase() is called without the dialog, so the refusal tested is that of the page
    // itself.
    dbOwn settings;
    settings.name = "Other";
    settings.pageSize = 77;
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    // True stands for editing; the second argument is the present name and settings.name the
    // wanted one. Here "Demo" to "Other" is refused while pageSize 77 is still saved.
    page->saveDatabase(true, "Demo", settings);
    QCOMPARE(answerer.seenTexts(), QStringList{"This name is already taken"});
    QVERIFY(QDir(root() + "/Other").isEmpty());
    // The settings went into the folder that kept its name; the list is as it was.
    QCOMPARE(projectIni::readProperties(root() + "/Demo").value("PageSize"), QString("77"));
    QCOMPARE(listed(), QStringList{"Demo"});
}

void TestProjectManager::editingABaseHeldElsewhere()
{
    ProjectFixture fixture;
    // The window goes before the fixture's folder, and makes nothing in it again.
    const auto windowFirst = qScopeGuard([this] { cleanup(); });
    QVERIFY(fixture.createProject(ProjectFixture::workedExample()));
    // The fixture's own connection plays the other program: it keeps the exclusive lock until the
    // fixture goes.
    QVERIFY(DB::LockExclusive(fixture.base()));
    makeWindow();
    // Has to be set before LoadBases(), which would otherwise list the folder from init().
    m_window->projectsRoot = fixture.projectsRoot();
    m_window->projectManager()->LoadBases("Demo");
    for (const char *button : {"btn_OwnEdit", "btn_OwnOptimize"}) {
        // A new answerer per button, so the texts and titles compared are those of this click
        // alone.
        DialogAnswerer answerer;
        answerer.clickButton("OK");
        find<QPushButton>(button)->click();
        QCOMPARE(answerer.seenTexts(), QStringList{"Database is used by another application."});
        // One window in total: the message came instead of the edit dialog or the optimisation,
        // not before it.
        QCOMPARE(answerer.seenTitles().size(), 1);
    }
}

void TestProjectManager::aDamagedProjectCanBeRenamed()
{
    ProjectFixture fixture;
    // The window goes before the fixture's folder, and makes nothing in it again.
    const auto windowFirst = qScopeGuard([this] { cleanup(); });
    QVERIFY(fixture.createProject(ProjectFixture::workedExample()));
    // A file that is no database cannot be held by anybody, so editing must not take the failed
    // opening for a base in use.
    QVERIFY(fixture.damageBase(ProjectFixture::Damage::NotADatabase));
    makeWindow();
    m_window->projectsRoot = fixture.projectsRoot();
    m_window->projectManager()->LoadBases("Demo");
    DialogAnswerer answerer;
    answerer.answerWith([](QWidget *dialog) {
        dialog->findChild<QLineEdit *>("editName")->setText("Mended");
        QTimer::singleShot(0, dialog->findChild<QPushButton *>("ctrl_Save"), &QPushButton::click);
    });
    find<QPushButton>("btn_OwnEdit")->click();
    QCOMPARE(answerer.answered(), 1);
    // No message about the damage comes up; the edit dialog is the one thing shown.
    QCOMPARE(answerer.seenTitles(), QStringList{"Local project"});
    QCOMPARE(listed(), QStringList{"Mended"});
    // Renaming moves the folder with the damaged file in it, so the base is still there under the
    // new name.
    QVERIFY(QFileInfo::exists(fixture.projectsRoot() + "/Mended/Vexa4_5.vdb"));
}

void TestProjectManager::optimising()
{
    ProjectFixture fixture;
    // The window goes before the fixture's folder, and makes nothing in it again.
    const auto windowFirst = qScopeGuard([this] { cleanup(); });
    QVERIFY(fixture.createProject(ProjectFixture::workedExample()));
    // An index the rule does not ask for, which the optimisation drops.
    QVERIFY(!fixture.base()->exec("CREATE INDEX ix_t1_stray ON t1 (f0)").lastError().isValid());
    // The fixture's connection is closed before its file is copied and before the window needs the
    // base for itself.
    fixture.closeBase();
    QVERIFY(QDir().mkpath(fixture.projectsRoot() + "/Gone"));
    QVERIFY(QFile::copy(fixture.basePath(), fixture.projectsRoot() + "/Gone/Vexa4_5.vdb"));
    makeWindow();
    m_window->projectsRoot = fixture.projectsRoot();
    // The click returns after the optimisation has ended, so the overlay cannot be looked at in
    // between. The event filter notes that it was shown.
    ShowRecorder recorder;
    m_window->progressOverlay()->installEventFilter(&recorder);

    m_window->projectManager()->LoadBases("Demo");
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    find<QPushButton>("btn_OwnOptimize")->click();
    QCOMPARE(answerer.seenTexts(), QStringList{"Optimization completed."});
    QCOMPARE(answerer.seenTitles(), QStringList{"Information"});
    QVERIFY(recorder.shown > 0);
    QCOMPARE(m_window->progressOverlay()->labelText(), QString("Compress database"));
    // The overlay may stay a moment longer than the work; this check runs the event loop for up to
    // 5 seconds until it is hidden.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isProgressShown(), 5000);
    // A connection name left registered would keep the copy of the base in use and get in the way
    // of the next optimisation.
    QVERIFY(!QSqlDatabase::contains("db_opt"));
    // Looks into the base through the fixture, independently of the program. The missing index
    // shows that the base was rebuilt from the structure and not merely copied.
    QVERIFY(!ProjectFixture::firstColumn(fixture.base(), "SELECT name FROM sqlite_master").contains("ix_t1_stray"));
    fixture.closeBase();

    // A base that went away after the list was filled.
    m_window->projectManager()->LoadBases("Gone");
    // Removed after the list was filled, so the entry is still selected and its button still
    // works.
    QVERIFY(QFile::remove(fixture.projectsRoot() + "/Gone/Vexa4_5.vdb"));
    answerer.clickButton("OK");
    {
        MessageCatcher catcher;
        find<QPushButton>("btn_OwnOptimize")->click();
    }
    // The answerer is the one from the first run, so its texts start with "Optimization
    // completed." and the new message is the last.
    QCOMPARE(answerer.seenTexts().last(), QString("Optimization failed."));
}

void TestProjectManager::deleting()
{
    makeFolder("Demo", "[Properties]\nType=1\n", true);
    makeFolder("Office", "[Properties]\nType=3\n", false);
    makeWindow();
    sdiBases *page = m_window->projectManager();

    // Type 3 is asked about as a connection, type 1 further down as a project.
    page->LoadBases("Office");
    DialogAnswerer answerer;
    answerer.clickButton("Cancel");
    action("actDelete")->trigger();
    QCOMPARE(answerer.seenTexts(), QStringList{"Delete connection <b>Office</b>?"});
    // Cancel must leave both the folder and the list as they were.
    QCOMPARE(listed(), (QStringList{"Demo", "Office"}));

    answerer.clickButton("Delete");
    action("actDelete")->trigger();
    QCOMPARE(listed(), QStringList{"Demo"});
    // With the selected entry gone, the selection moves to one that is left, so the next trigger
    // acts on "Demo" without another LoadBases().
    QCOMPARE(list()->selectedItems().first()->text(), QString("Demo"));

    answerer.clickButton("Delete");
    action("actDelete")->trigger();
    QCOMPARE(answerer.seenTexts().last(), QString("Delete project <b>Demo</b>?"));
    QVERIFY(listed().isEmpty());
    QVERIFY(QDir(root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files";
    // The folder went into the trash whole, with its base, and can be brought back.
    QVERIFY(QFileInfo::exists(trash + "/Demo/Vexa4_5.vdb"));
    QCOMPARE(answerer.unexpected(), 0);
}

void TestProjectManager::deletingChecksUseAndAsksBeforeDeletingForGood_data()
{
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("trashUsable");
    // In the test this both queues the second answer and, when empty, says that no second question
    // may come.
    QTest::addColumn<QString>("forGoodAnswer"); // empty: no second question
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("kept");
    const QString ask = "Delete project <b>Demo</b>?";
    const QString forGood = "Cannot move project <b>Demo</b> to the trash. Delete it permanently?";
    // The lock is checked before anything is asked: the message is the only text and the project
    // stays.
    QTest::newRow("held by another program")
        << true << true << "" << QStringList{"Database is used by another application."} << true;
    QTest::newRow("into the trash") << false << true << "" << QStringList{ask} << false;
    // For this row the answers are Delete and then Cancel. The base stays, so kept is true and
    // nothing is expected in the trash.
    QTest::newRow("no trash, kept") << false << false << "Cancel" << QStringList{ask, forGood} << true;
    QTest::newRow("no trash, deleted for good") << false << false << "Delete" << QStringList{ask, forGood} << false;
}

void TestProjectManager::deletingChecksUseAndAsksBeforeDeletingForGood()
{
    QFETCH(bool, held);
    QFETCH(bool, trashUsable);
    QFETCH(QString, forGoodAnswer);
    QFETCH(QStringList, texts);
    QFETCH(bool, kept);
    // Worked out before XDG_DATA_HOME is changed below, since the location is derived from that
    // variable.
    const QString trashed =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files/Demo";
    ProjectFixture fixture;
    // The window goes before the fixture's folder, and makes nothing in it again.
    const auto windowFirst = qScopeGuard([this] { cleanup(); });
    QVERIFY(fixture.createProject(ProjectFixture::workedExample()));
    // Either the fixture keeps the base locked, or it lets go of it completely, as an open
    // connection could make the base look used.
    if (held)
        QVERIFY(DB::LockExclusive(fixture.base()));
    else
        fixture.closeBase();
    // A data folder that is a file: no trash can be made in it.
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    if (!trashUsable)
        qputenv("XDG_DATA_HOME", fixture.basePath().toUtf8());
    makeWindow();
    m_window->projectsRoot = fixture.projectsRoot();
    m_window->projectManager()->LoadBases("Demo");

    DialogAnswerer answerer;
    // A held base brings up a message with OK; a free one brings up the question with Delete.
    answerer.clickButton(held ? "OK" : "Delete");
    if (!forGoodAnswer.isEmpty())
        answerer.clickButton(forGoodAnswer);
    action("actDelete")->trigger();
    // Restored before the checks, because a failing check returns from the test and would leave
    // the later tests with an unusable data folder.
    qputenv("XDG_DATA_HOME", savedDataHome);

    QCOMPARE(answerer.seenTexts(), texts);
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(QFileInfo::exists(fixture.basePath()), kept);
    QCOMPARE(listed(), kept ? QStringList{"Demo"} : QStringList());
    // The folder is expected in the trash in one case of the four: it was deleted and a trash
    // could be used. After deleting for good it is in neither place.
    QCOMPARE(QFileInfo::exists(trashed), !kept && trashUsable);
}

void TestProjectManager::connectionIsCreatedButNotOpened()
{
    makeWindow();
    dbRemote settings;
    settings.name = "Office";
    settings.login = "ann";
    // False and a null name stand for a new connection. It is saved without the dialog.
    m_window->projectManager()->saveConnection(false, QString(), settings);
    QCOMPARE(listed(), QStringList{"Office"});
    QCOMPARE(list()->item(0)->data(Qt::UserRole).toInt(), 3);
    // A connection consists of its ini alone; no base may be created for it here.
    QCOMPARE(QDir(root() + "/Office").entryList(QDir::Files), QStringList{"Vexa4_5.ini"});
    QCOMPARE(projectIni::readProperties(root() + "/Office").value("Name"), QString("Office"));
    // Creating a local project opens it, but after saving a connection no project is open, which
    // -1 stands for.
    QCOMPARE(m_window->projectType(), -1);

    settings.name = "Office 2";
    // The same call with true and the old name renames the folder; the type must come along.
    m_window->projectManager()->saveConnection(true, "Office", settings);
    QCOMPARE(listed(), QStringList{"Office 2"});
    QCOMPARE(projectIni::readType(root() + "/Office 2"), 3);
}

void TestProjectManager::connectionDialogCreatesAndEdits()
{
    makeWindow();
    m_window->projectManager()->LoadBases(QString());
    DialogAnswerer answerer;
    answerer.answerWith([](QWidget *dialog) {
        QCOMPARE(dialog->objectName(), QString("modalRemoteBase"));
        dialog->findChild<QLineEdit *>("editName")->setText("Office");
        dialog->findChild<QLineEdit *>("editLogin")->setText("ann");
        // The spaces at both ends are part of the password and must come back untrimmed.
        dialog->findChild<QLineEdit *>("editPass")->setText(" pass ");
        dialog->findChild<QAbstractButton *>("radio_ConnectionMixed")->click();
        QTimer::singleShot(0, dialog->findChild<QPushButton *>("ctrl_Save"), &QPushButton::click);
    });
    find<QPushButton>("btn_Connect")->click();
    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(listed(), QStringList{"Office"});
    QCOMPARE(line("lineRemoteLogin"), QString("ann"));
    QVERIFY(find<QPushButton>("btn_RemoteEdit")->isEnabled());
    // The stored connection fills the dialog, password included; saved under a new name.
    QString shownPassword;
    // Captures by reference, which holds because the lambda runs inside the click below, while
    // shownPassword still exists.
    answerer.answerWith([&](QWidget *dialog) {
        QCOMPARE(dialog->findChild<QLineEdit *>("editName")->text(), QString("Office"));
        shownPassword = dialog->findChild<QLineEdit *>("editPass")->text();
        QVERIFY(dialog->findChild<QAbstractButton *>("radio_ConnectionMixed")->isChecked());
        dialog->findChild<QLineEdit *>("editName")->setText("Office 2");
        QTimer::singleShot(0, dialog->findChild<QPushButton *>("ctrl_Save"), &QPushButton::click);
    });
    find<QPushButton>("btn_RemoteEdit")->click();
    // The answerer counts over its whole life: one answer for creating, one for editing.
    QCOMPARE(answerer.answered(), 2);
    QCOMPARE(shownPassword, QString(" pass "));
    QCOMPARE(listed(), QStringList{"Office 2"});
    const QHash<QString, QString> properties = projectIni::readProperties(root() + "/Office 2");
    QCOMPARE(properties.value("Login"), QString("ann"));
    QCOMPARE(properties.value("Conn"), QString("1"));
    // The password is not stored in the clear.
    QFile ini(root() + "/Office 2/Vexa4_5.ini");
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // Looks for the word without its spaces, so a trimmed password in clear text would be found as
    // well.
    QVERIFY(!ini.readAll().contains("pass"));
}

void TestProjectManager::splitterStateIsKept()
{
    makeWindow();
    // The page has to be shown before the sizes are read, since a splitter gets its real sizes
    // when it is laid out.
    m_window->openBaseManager();
    auto splitter = find<QSplitter>("splitter");
    const QList<int> before = splitter->sizes();
    splitter->setSizes({before.at(0) + 40, before.at(1) - 40});
    // Read back and not assumed, as the splitter may correct the wanted sizes, for instance to the
    // minimum widths of its parts.
    const QList<int> moved = splitter->sizes();
    // If the splitter had not moved, the comparison at the end would hold without anything having
    // been stored.
    QVERIFY(moved != before);
    delete m_window;
    m_window = nullptr;
    // Without a project used last the state lives in the ini of the projects folder.
    QVERIFY(openIniFile(root() + "/Vexa4_5.ini")->contains("Splitters/sdiBases_splitter"));
    makeWindow();
    m_window->openBaseManager();
    QCOMPARE(find<QSplitter>("splitter")->sizes(), moved);
}

// Walks one project through create, restart, rename and delete in a single test. The steps build
// on each other, so their order matters, and one answerer collects the dialogs of the whole walk.
void TestProjectManager::endToEnd()
{
    makeWindow();
    // No "DB" has been written yet, so no project is opened and the menu is the way to the
    // manager.
    m_window->Init(QString());
    QAction *management = m_window->projectsMenu()->findChild<QAction *>("actionManageDb");
    QVERIFY(management);
    management->trigger();
    sdiBases *page = m_window->projectManager();
    QVERIFY(page->isVisible());
    QVERIFY(listed().isEmpty());

    // Create "Shop": it opens at once, in the Constructor, since it has no object yet.
    DialogAnswerer answerer;
    nameAndSave(answerer, "Shop");
    // A real mouse click, so the button must also be visible and enabled, as for a user.
    QTest::mouseClick(find<QPushButton>("btn_Create"), Qt::LeftButton);
    QCOMPARE(answerer.seenTitles(), QStringList{"Local project"});
    QCOMPARE(m_window->projectName, QString("Shop"));
    QCOMPARE(m_window->windowTitle(), QString("Shop"));
    QVERIFY(m_window->hostsBase());
    QVERIFY(m_window->designer()->isVisible());
    QVERIFY(!m_window->promoPage()->isVisible());
    // Lets the overlay finish before the window is deleted for the restart.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isProgressShown(), 5000);

    // It opens again after a restart.
    delete m_window;
    m_window = nullptr;
    makeWindow();
    m_window->Init(QString());
    QCOMPARE(m_window->projectName, QString("Shop"));
    QCOMPARE(m_window->projectType(), 1);
    QVERIFY(m_window->hostsBase());
    QCOMPARE(answerer.unexpected(), 0);

    // Rename it to "Market".
    management = m_window->projectsMenu()->findChild<QAction *>("actionManageDb");
    management->trigger();
    page = m_window->projectManager();
    // Going to the manager closes the project. This window no longer holds the base, so its folder
    // can be renamed.
    QVERIFY(!m_window->hostsBase());
    // The project that was open until now is the selected one, so the edit button acts on it.
    QCOMPARE(list()->selectedItems().first()->text(), QString("Shop"));
    nameAndSave(answerer, "Market");
    QTest::mouseClick(find<QPushButton>("btn_OwnEdit"), Qt::LeftButton);
    QCOMPARE(listed(), QStringList{"Market"});
    QCOMPARE(list()->selectedItems().first()->text(), QString("Market"));
    QVERIFY(!QFileInfo::exists(root() + "/Shop"));
    // The structure file next to the base has moved along with the folder.
    QVERIFY(QFileInfo::exists(root() + "/Market/Vexa4_5.vst"));
    QVERIFY(page->isVisible());

    // The files are a real project: the base checks out, the ini reads with other tools.
    VEXA_REQUIRE_TOOL("sqlite3");
    // A separate program opens the base here, which works since no project is open in the window.
    const ToolResult check = runTool("sqlite3", {root() + "/Market/Vexa4_5.vdb", "PRAGMA integrity_check;"});
    QCOMPARE(check.out.trimmed(), QByteArray("ok"));
    VEXA_REQUIRE_TOOL("python3");
    // Interpolation is switched off so that a percent sign in a value is read as plain text. The
    // script prints the type, which is 1 for a local project.
    const ToolResult python = runTool(
        "python3", {"-c", "import configparser,sys; c=configparser.ConfigParser(interpolation=None); "
                          "c.read(sys.argv[1]); print(c['Properties']['Type'])",
                    root() + "/Market/Vexa4_5.ini"});
    QCOMPARE(python.out.trimmed(), QByteArray("1"));

    // Delete it.
    answerer.clickButton("Delete");
    QAction *remove = action("actDelete");
    remove->trigger();
    // The answerer still holds the texts of the earlier steps, so the last one is the question
    // just asked.
    QCOMPARE(answerer.seenTexts().last(), QString("Delete project <b>Market</b>?"));
    QVERIFY(listed().isEmpty());
    QVERIFY(!QFileInfo::exists(root() + "/Market"));
    QCOMPARE(m_window->projectsMenu()->actions().size(), 1);
    QCOMPARE(answerer.unexpected(), 0);
}

// The test class is declared in this source file and not in a header, so the moc output for its
// Q_OBJECT is included right here.
VEXA_TEST_MAIN(TestProjectManager)
#include "tst_projectManager.moc"
