// Opening and closing projects: the start-up opening, switching projects, the project base
// with its exclusive lock, the Projects menu, the project ini and the main window's shut-down.
#include "MainWindow.h"

#include "OM/omObject.h"
#include "classes/Str.h"
#include "classes/Translator.h"
#include "classes/iniFile.h"
#include "classes/projectIni.h"
#include "data/ProjectStore.h"
#include "data/ResourceImages.h"
#include "data/dbHelper.h"
#include "form/formModal.h"
#include "sdi/sdiBases.h"
#include "sdi/sdiObjects.h"
#include "structure/StructureOwner.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QMenu>
#include <QSqlError>

#include <utility>

namespace {

// loadDB and isBaseBusy register their base under this one name. Qt drops an existing connection
// when its name is added again, so both call closeBaseConnection first.
const QString connectionName = QStringLiteral("db");
// Dynamic property in which buildProjectsMenu keeps the plain project name of a menu entry, for
// baseMenuClicked to read back.
const char projectProperty[] = "project";

} // namespace

void MainWindow::Init(const QString &file)
{
    {
        // While m_opening is set isWorking is true, so a close is put off and waiting archives
        // stay queued. The block ends before workEnded runs, because workEnded returns at once
        // while the flag still stands.
        const QScopedValueRollback<bool> opening(m_opening, true);
        openAtStartUp(file);
    }
    workEnded();
}

void MainWindow::openAtStartUp(const QString &file)
{
    if (!m_dataProblem.isEmpty())
        showMessage(m_dataProblem, 1);
    // What an earlier run, killed while it made or imported a project, left in the root.
    ProjectStore(projectsRoot).removeStaleWorkFolders();
    officeSuiteFound = false;
    // Connected before the check starts, so its result cannot be missed. Until ooCheckFinished
    // runs, officeSuiteFound stays false.
    connect(&settings, &Settings::OpenOfficeCheckFinished, this, &MainWindow::ooCheckFinished,
            Qt::UniqueConnection);
    settings.checkOpenOffice();
    ottIsLibreOffice = Settings::ottIsLibreOffice();
    if (!projectName.isEmpty()) {
        showProgress(false, false);
        setProgressText(trc(QStringLiteral("Initializing %1...")).arg(QStringLiteral("MS Office")));
    }
    wordVersion = Settings::wordVersion();
    excelVersion = Settings::excelVersion();

    if (!file.isEmpty()) {
        // The file waits for the start-up to end; the last project stays closed, and "DB" as it is.
        hideProgress();
        // This only queues the file, since m_opening keeps takeWaitingImports from starting. The
        // import itself begins from workEnded, after Init has cleared the flag.
        importFile(file);
        setPromoContent(false, QByteArray());
        openPromo();
        return;
    }
    const QString name = projectName;
    const int type = readProjectType(name);
    switch (openByType(name, type)) {
    case Opening::Opened:
        createUi();
        showOpenedProject();
        hideProgress();
        return;
    case Opening::Failed:
        // Only a type 1 project is forgotten; a type 2 project that failed stays recorded in "DB".
        if (type == 1) {
            // The next start opens no project rather than failing again.
            settings.lastProject.clear();
            Settings::writeIniValue(appIniPath(), QStringLiteral("DB"), QString());
        }
        break;
    case Opening::ThroughServer:
        // The overlay is not hidden and the start page is not opened here, because the connection
        // has only been started.
        return;
    case Opening::NoProject:
        setPromoContent(false, QByteArray());
        break;
    }
    openPromo();
    hideProgress();
}

// Tries to hold the base in this program first and turns to a server only when that fails. For
// type 2 with a readable base file that another program has locked, loadDB succeeds, holdBase
// leaves Locked in m_baseAccess, and connectToDb takes over. When the file is missing, loadDB
// clears flag, so the result is Failed and an old m_baseAccess is not consulted.
MainWindow::Opening MainWindow::openByType(const QString &name, int type)
{
    if (type == 1 || type == 2) {
        setProgressText(trc(QStringLiteral("Loading project %1...")).arg(name));
        bool flag = true;
        m_hostsBase = loadDB(name, &flag);
        if (m_hostsBase)
            m_hostsBase = m_structure->LoadStructure(name, &flag, type == 1);
        if (m_hostsBase) {
            // Set only after both the base and the structure have loaded; until then isLocal still
            // answers by the earlier type.
            m_projectType = type;
            setWindowTitle(name);
            setStatusIcon(false, 1);
            return Opening::Opened;
        }
        // The base of a shared project is held by the program that serves it; a damaged one is
        // said to be, since no server serves it either.
        if (type == 2 && flag) {
            if (m_baseAccess != BaseAccess::Damaged) {
                qDebug() << "DB NOT LOADED, TRYING TO CONNECT...";
                connectToDb(name, 2);
                return Opening::ThroughServer;
            }
            showMessage(Str::msgBaseDamaged(name), 0);
        }
        // Undoes a half-done load: the connection is closed, the structure cleared and
        // m_projectType set back to -1.
        closeProject();
        return Opening::Failed;
    }
    if (type == 3) {
        connectToDb(name, 3);
        return Opening::ThroughServer;
    }
    return Opening::NoProject;
}

// Scoped like Init: the flag must be down again before workEnded can act on a close or an archive
// that came during the opening.
void MainWindow::LoadProject(const QString &name)
{
    {
        const QScopedValueRollback<bool> opening(m_opening, true);
        switchToProject(name);
    }
    workEnded();
}

// Does not close the earlier project before it opens the new one; baseMenuClicked does that before
// it calls LoadProject.
void MainWindow::switchToProject(const QString &name)
{
    showProgress(false, false);
    QDir folder = projectSubDir(name, false);
    // projectSubDir answers with the root when the project has no folder. Without the comparison
    // the renames below would then work on the projects root.
    if (!name.isEmpty() && folder.absolutePath() != QDir(projectsRoot).absolutePath()) {
        // Folders of the earlier project generation get their current names.
        if (folder.exists(QStringLiteral(".files")))
            folder.rename(QStringLiteral(".files"), QStringLiteral("_files"));
        if (folder.exists(QStringLiteral(".cash"))) {
            QDir cache(folder.filePath(QStringLiteral(".cash")));
            // The inner folder is renamed first, while its parent still has the old name that the
            // path in cache is built from: .cash/.thumbs becomes .cash/_thumbs, then
            // _cache/_thumbs.
            if (cache.exists(QStringLiteral(".thumbs")))
                cache.rename(QStringLiteral(".thumbs"), QStringLiteral("_thumbs"));
            folder.rename(QStringLiteral(".cash"), QStringLiteral("_cache"));
        }
    }
    switch (openByType(name, readProjectType(name))) {
    case Opening::Opened:
        // The name is recorded here only once the project is open, so this method does not make a
        // failed one the project of the next start.
        projectName = name;
        settings.lastProject = name;
        Settings::writeIniValue(appIniPath(), QStringLiteral("DB"), name);
        setPromoContent(false, QByteArray());
        // Must come before showOpenedProject, which uses m_designer without a null test.
        createUi();
        showOpenedProject();
        break;
    case Opening::Failed:
        openPromo();
        break;
    case Opening::ThroughServer:
        return;
    case Opening::NoProject:
        break;
    }
    hideProgress();
}

// Chooses the first page by whether the project has objects of its own. With ids 0 and 5 the start
// page opens; with 0 alone, or no objects, openStruct runs.
void MainWindow::showOpenedProject()
{
    m_designer->restoreSplitters(projectName);
    m_designer->fillObjFormList(-1);
    for (const omObject *object : m_structure->objects()) {
        // The objects-and-forms object is no object of the user's.
        if (object->id != 0) {
            openPromo();
            return;
        }
    }
    openStruct();
}

void MainWindow::baseMenuClicked()
{
    auto action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    // The name comes from the property, not from the entry's text, where each & is doubled.
    const QString name = action->property(projectProperty).toString();
    if (readProjectType(name) == -1) {
        // Deleted since the menu was built, by another window of the program or by hand.
        showMessage(trc(QStringLiteral("Project %1 not found")).arg(name), 1);
        buildProjectsMenu();
        return;
    }
    // A hosted base needs the full closeProject, which also releases the lock; otherwise only the
    // network thread is stopped.
    if (m_hostsBase)
        closeProject();
    else
        stopNetThread(true);
    setWindowTitle(programTitle());
    setStatusIcon(false, -1);
    clearWorkArea();
    hideWorkArea();
    m_structure->releaseRetired();
    setPromoContent(true, QByteArray());
    // m_hostsBase is false on both ways here: closeProject has just cleared it, or it was false
    // already. The menu is therefore disabled until a project is open.
    m_constructorMenu->setEnabled(m_hostsBase);
    m_hostsBase = false;
    LoadProject(name);
}

// Prepares the base without opening it: checks the file, reads the project's settings and
// registers the connection. The lock is taken later, in holdBase. found is true only when all of
// this succeeded, which lets openByType tell a missing base from one it could not hold.
bool MainWindow::loadDB(const QString &name, bool *found)
{
    setPromoContent(false, QByteArray());
    *found = false;
    if (name.isEmpty() || !QDir(projectsRoot).exists(name))
        return false;
    const QDir folder(QDir(projectsRoot).filePath(name));
    const QString basePath = folder.filePath(projectIni::baseFileName());
    QFile base(basePath);
    // A plain read test, so a missing or unreadable file is noticed before the current connection
    // is replaced.
    if (!base.open(QIODevice::ReadOnly)) {
        qDebug() << QStringLiteral("Cannot load file %1").arg(basePath);
        return false;
    }
    base.close();

    const QString iniPath = folder.filePath(projectIni::fileName());
    if (QFileInfo(iniPath).isFile()) {
        const auto ini = openIniFile(iniPath);
        ini->beginGroup(QStringLiteral("Properties"));
        bool ok = false;
        const int size = ini->value(QStringLiteral("PageSize"), 1000).toString().toInt(&ok);
        // A page holds at least one record: "250" gives 250, "0" and "-5" give 1, while "abc" or a
        // missing key gives 1000.
        pageSize = ok ? qMax(1, size) : 1000;
        const QString storageName = ini->value(QStringLiteral("SN")).toString();
        // Without an SN key the storage is reset to an empty one, so the earlier project's storage
        // is not carried over.
        storage = ini->contains(QStringLiteral("SN")) ? settings.storageFor(storageName) : storageInfo();
    }
    applyStorageParams();

    closeBaseConnection();
    // addDatabase only registers the connection; the file is opened by holdBase.
    m_db = QSqlDatabase::addDatabase(QStringLiteral("SQLITEX"), connectionName);
    m_db.setDatabaseName(basePath);

    createResourcePictures(folder);
    *found = true;
    return true;
}

void MainWindow::createResourcePictures(const QDir &projectFolder)
{
    ResourceImages(projectFolder.absolutePath()).addProgramPictures();
}

void MainWindow::closeBaseConnection()
{
    if (m_db.isOpen())
        m_db.close();
    // removeDatabase wants no QSqlDatabase object left that refers to the connection, so m_db is
    // emptied first. Calling the method again with nothing registered does no harm.
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::removeDatabase(connectionName);
}

// Opens the registered base and takes its exclusive lock, or reports why it could not. Each way
// out also stores the result in m_baseAccess, which openByType reads after a failed load.
MainWindow::BaseAccess MainWindow::holdBase()
{
    if (m_db.isOpen())
        return m_baseAccess = BaseAccess::Held;
    // So it is after closeBaseConnection: m_db is then a default object with no driver to open.
    if (!m_db.isValid())
        return m_baseAccess = BaseAccess::CannotOpen;
    // Opening never creates a base: a missing file is an error, not a new empty project.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000;SQLITEX_NO_CREATE"));
    if (!m_db.open()) {
        m_db.setConnectOptions();
        return m_baseAccess = BaseAccess::CannotOpen;
    }
    // An open that succeeds does not prove the base is ours; the probe does. A result other than
    // Held or Damaged counts as Locked.
    const DB::Probe probe = DB::ProbeExclusive(&m_db);
    if (probe == DB::Probe::Held)
        return m_baseAccess = BaseAccess::Held;
    // An open project base connection always holds the lock.
    m_db.close();
    return m_baseAccess = probe == DB::Probe::Damaged ? BaseAccess::Damaged : BaseAccess::Locked;
}

// Gives the base only while its lock is held, so callers must test for null. The pointer is to the
// member m_db and is not the caller's to delete. After a failure each call tries again, so a base
// that was locked can be had later; report false keeps the failure silent.
QSqlDatabase *MainWindow::getDB(bool report)
{
    switch (holdBase()) {
    case BaseAccess::Held:
        return &m_db;
    case BaseAccess::CannotOpen:
        if (report) {
            // The driver's error text is added only when a connection is registered; otherwise the
            // sentence stands alone.
            const QString reason = m_db.isValid() ? QStringLiteral(": ") + DB::ErrorText(m_db.lastError()) : QString();
            showMessage(trc(QStringLiteral("Cannot open database")) + reason, 0);
        }
        return nullptr;
    case BaseAccess::Locked:
        if (report)
            showMessage(trc(QStringLiteral("Database is used by another application.")) + QLatin1Char(' ')
                            + trc(QStringLiteral("Connection impossible")),
                        0);
        return nullptr;
    case BaseAccess::Damaged:
        if (report)
            showMessage(Str::msgBaseDamaged(QFileInfo(m_db.databaseName()).absoluteDir().dirName()), 0);
        return nullptr;
    }
    return nullptr;
}

// Tries to take the lock and gives it back at once. It uses m_db and the shared connection name
// for this, so a base that is open at the time gets closed and is not reopened: call it only when
// no open project needs its base. An empty name or a missing base file counts as not busy, a base
// that cannot be opened as busy.
bool MainWindow::isBaseBusy(const QString &project)
{
    const QString basePath = QDir(projectFolder(project)).filePath(projectIni::baseFileName());
    if (project.isEmpty() || !QFileInfo(basePath).isFile())
        return false;
    closeBaseConnection();
    m_db = QSqlDatabase::addDatabase(QStringLiteral("SQLITEX"), connectionName);
    m_db.setDatabaseName(basePath);
    // A damaged base is held by nobody: the project can still be renamed and deleted.
    const BaseAccess access = holdBase();
    closeBaseConnection();
    return access == BaseAccess::Locked || access == BaseAccess::CannotOpen;
}

// Can be called with no project open. It leaves projectName and settings.lastProject alone, so
// callers decide whether the project is remembered.
void MainWindow::closeProject()
{
    if (m_designer)
        m_designer->saveSplitters();
    // The network stops before the base is closed and the structure cleared, so it does not run on
    // over a project being taken apart.
    stopNetThread(true);
    closeBaseConnection();
    m_hostsBase = false;
    m_projectType = -1;
    m_structure->clearStructure();
    clearResources();
    if (m_designer) {
        // Refilled only after clearStructure, so that the designer does not go on listing the
        // closed project's objects.
        m_designer->refreshPrefixFilter();
        m_designer->fillObjFormList(-1);
    }
}

void MainWindow::buildProjectsMenu()
{
    for (QAction *action : m_projectsMenu->actions()) {
        // Only the entry with this object name stays. The old separator goes too, or each rebuild
        // would add one more.
        if (action->objectName() != QLatin1String("actionManageDb")) {
            m_projectsMenu->removeAction(action);
            // The menu is rebuilt from the slot of one of its entries, too.
            action->deleteLater();
        }
    }
    QList<QAction *> entries;
    for (const ProjectStore::Entry &project : ProjectStore(projectsRoot).projects()) {
        const int type = project.type;
        const QString &name = project.name;
        QString icon = QStringLiteral(":/db/img/db/db.png");
        if (type == 2)
            icon = QStringLiteral(":/db/img/db/db-share.png");
        else if (type == 3)
            icon = QStringLiteral(":/db/img/db/db-net.png");
        // A single & in an action's text marks a shortcut letter, so "A&B" is written "A&&B" to be
        // shown as "A&B". The property below keeps the name unchanged.
        auto action = new QAction(QIcon(icon), QString(name).replace(QLatin1Char('&'), QLatin1String("&&")),
                                  m_projectsMenu);
        action->setData(type);
        action->setProperty(projectProperty, name);
        connect(action, &QAction::triggered, this, &MainWindow::baseMenuClicked);
        entries.append(action);
    }
    if (entries.isEmpty())
        return;
    m_projectsMenu->addSeparator();
    m_projectsMenu->addActions(entries);
}

int MainWindow::readProjectType(const QString &project) const
{
    // An empty name must stop here, since projectFolder would turn it into the projects root. The
    // -1 leads openByType to NoProject.
    if (project.isEmpty())
        return -1;
    return projectIni::readType(projectFolder(project));
}

void MainWindow::ooCheckFinished(bool installed)
{
    // Tells a suite that was not found from a check that has not finished: officeSuiteFound is
    // false in both cases.
    m_officeCheckFinished = true;
    officeSuiteFound = installed;
}

// While this is true closeEvent puts the close off and archives wait. Work counted here must call
// workEnded when it ends, or a close that was put off would not be taken up again. m_bases may
// still be null.
bool MainWindow::isWorking() const
{
    return m_opening || m_structure->isRecalculating() || (m_bases && m_bases->isImporting());
}

void MainWindow::workEnded()
{
    // Another kind of work may still be running; its own end calls this method again.
    if (isWorking())
        return;
    // A requested close goes before waiting archives, which are dropped and only logged.
    if (m_closeRequested) {
        m_closeRequested = false;
        if (!m_waitingImports.isEmpty())
            qWarning().noquote() << "The window closes; these archives were not imported:"
                                 << std::exchange(m_waitingImports, QStringList()).join(QLatin1String(", "));
        close();
        return;
    }
    takeWaitingImports();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Not in the middle of opening a project (its daily step) or of a recalculation: the window
    // closes when the work ends.
    if (isWorking()) {
        qDebug() << "the window closes when the work in progress ends";
        // Remembered for workEnded, which calls close again. It also stops takeWaitingImports from
        // starting another archive.
        m_closeRequested = true;
        event->ignore();
        return;
    }
    // Saves the splitters, stops the network and releases the base before the window state is
    // written. A close that was put off does not reach this point.
    closeProject();
    const QString iniPath = appIniPath();
    Settings::writeIniValue(iniPath, QStringLiteral("Si"), saveGeometry());
    Settings::writeIniValue(iniPath, QStringLiteral("St"), saveState(0));
    Settings::writeIniValue(iniPath, QStringLiteral("LP"), lastFolder);
    // The settings wait for a running office check when they are destroyed.
    event->accept();
}

// Leaves the open project completely before the project list is shown. Dialogs are closed without
// a question here, so takeWaitingImports asks about unsaved values beforehand.
void MainWindow::openBaseManager()
{
    hideProgress();
    closeProject();
    closeOpenDialogs();
    uncheckToolButtons();
    hideWorkArea();
    clearWorkArea();
    m_constructorMenu->setEnabled(m_hostsBase);
    setWindowTitle(programTitle());
    setStatusIcon(false, -1);
    m_structure->releaseRetired();
    // Copied because LoadBases needs the name, while the setting is emptied just below so that the
    // next start opens no project.
    const QString lastProject = settings.lastProject;
    projectName.clear();
    m_bases->LoadBases(lastProject);
    settings.lastProject.clear();
    Settings::writeIniValue(appIniPath(), QStringLiteral("DB"), QString());
    m_bases->show();
}

// Queues the archive and starts it at once if nothing is in the way. A path already waiting is
// ignored; once maxWaitingImports paths wait, further ones go to m_notImported, each once, and are
// reported later.
void MainWindow::importFile(const QString &path)
{
    if (!m_waitingImports.contains(path)) {
        if (m_waitingImports.size() < maxWaitingImports)
            m_waitingImports.append(path);
        else if (!m_notImported.contains(path))
            m_notImported.append(path);
    }
    takeWaitingImports();
}

void MainWindow::takeWaitingImports()
{
    // Files handed over meanwhile (an import shows its dialog and boxes) wait for this loop.
    if (m_takingImports)
        return;
    const QScopedValueRollback<bool> taking(m_takingImports, true);
    // Checked anew for each archive, since an import can start work or bring a close request.
    // recordDialogsMayClose stands last because it may ask the user, which is pointless when
    // another condition already stops the loop. On No the archive stays first in the queue.
    while (!m_waitingImports.isEmpty() && !isWorking() && !m_closeRequested
           && recordDialogsMayClose(m_waitingImports.first())) {
        // Taken out before the import begins, so an archive whose import fails is not tried again.
        const QString path = m_waitingImports.takeFirst();
        qDebug() << "Project archive to import:" << path;
        openBaseManager();
        m_bases->importVexa(path);
    }
    if (!m_notImported.isEmpty() && !isWorking()) {
        // Emptied before the box opens: the box serves events, and a file refused meanwhile starts
        // a new list instead of being lost with this one.
        const QStringList names = std::exchange(m_notImported, QStringList());
        // In a window the user can scroll and copy from: the list may be long.
        showLongMessage(trc(QStringLiteral("Import project")),
                        trc(QStringLiteral("More than %1 archives waited to be imported; these were not imported:%2"))
                            .arg(QString::number(maxWaitingImports),
                                 QStringLiteral("\n- ") + names.join(QStringLiteral("\n- "))));
    }
}

// Asks before an import closes record dialogs with unsaved input, and returns true without asking
// when there is none. One question covers all such dialogs.
bool MainWindow::recordDialogsMayClose(const QString &archive)
{
    QStringList objects;
    QStringList values;
    for (const QPointer<QDialog> &dialog : qAsConst(m_openDialogs)) {
        // Null for a dialog already destroyed as well as for one of another kind; both then count
        // as having no typed values.
        auto record = qobject_cast<formModal *>(dialog.data());
        const QStringList typed = record ? record->typedValues() : QStringList();
        if (typed.isEmpty())
            continue;
        const omObject *object = getObject(record->objectId());
        // An object that is not found still adds an empty name. The list is then not empty, and
        // the question about its values is asked all the same.
        objects << (object ? object->name : QString());
        values << typed;
    }
    if (objects.isEmpty())
        return true;
    // Two dialogs of "Orders" that both hold "5" are shown as one name and one value.
    objects.removeDuplicates();
    values.removeDuplicates();
    // No keeps the dialog; the archive waits for it to close.
    const QString text = trc(QStringLiteral("The record dialog of %1 holds values that are not saved:%2Close it without "
                                            "saving them and import the archive %3?"))
                             .arg(objects.join(QStringLiteral(", ")),
                                  QStringLiteral("\n- ") + values.join(QStringLiteral("\n- ")) + QLatin1Char('\n'),
                                  QDir::toNativeSeparators(archive));
    // No is the default, so a hasty Enter keeps the typed values.
    return askYesNo(trc(QStringLiteral("Confirmation")), text, false) == QMessageBox::Yes;
}
