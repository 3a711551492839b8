/*
 * Keeps projects as folders below one root, each with an ini of settings and, except for a remote
 * connection (type 3), a base file. Listing first clears away unfinished work folders, then scans
 * the root and reads each project's ini by its type. Creation goes through makeProject: the
 * project is built in a locked work folder, its files are synced, and only then does the folder
 * take the project's name. The settings writers and createBaseAndStructure therefore get the work
 * folder's name, not the final one. The lock files are what keeps one program from removing
 * another's half-made project.
 */
#include "ProjectStore.h"

#include "OM/omObject.h"
#include "classes/FileSync.h"
#include "classes/ProjectNameRule.h"
#include "classes/iniFile.h"
#include "classes/projectIni.h"
#include "classes/usefulFunctions.h"
#include "data/dbHelper.h"
#include "sqldriver/SQLiteDriver.h"
#include "structure/StructureHost.h"
#include "structure/StructureOwner.h"

#include <QDebug>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <QSqlDatabase>
#include <QUuid>

namespace {

const QString Group = QStringLiteral("Properties");
// An import's work folder has a fixed name. Scans skip it, and its lock lies in the system's
// temporary folder (importLockPath) instead of beside it.
const QString ImportFolder = QStringLiteral("_import");
// A new project is made in a hidden folder of the root, locked by a file beside it.
const QString WorkFolderPrefix = QStringLiteral(".vexa-new-");
const QString LockSuffix = QStringLiteral(".lock");

// Takes the number from the value's text, so surrounding blanks do no harm: " 25 " gives 25. A
// missing key, an empty value or text such as "25px" gives the fallback, never 0 by accident.
int intValue(const QSettings &ini, const QString &key, int fallback)
{
    if (!ini.contains(key))
        return fallback;
    bool ok = false;
    const int value = ini.value(key).toString().trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// Accepts "true", "1", "false" and "0" in any letter case and with blanks around them. Any other
// text counts as not set and gives the fallback, so "yes" does not switch anything on.
bool boolValue(const QSettings &ini, const QString &key, bool fallback)
{
    if (!ini.contains(key))
        return fallback;
    const QString text = ini.value(key).toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return fallback;
}

// Only a value stored as a byte array is unpacked. A missing key or plain text gives a null
// string.
QString compressedValue(const QSettings &ini, const QString &key)
{
    const QVariant value = ini.value(key);
    return value.userType() == QMetaType::QByteArray ? projectIni::textFromCompressed(value.toByteArray()) : QString();
}

// An ini that does not exist yet is made readable and writable by its owner alone; the ini
// writer keeps the permissions of the file it replaces.
std::unique_ptr<QSettings> openProjectIni(const QString &path, bool *created = nullptr)
{
    if (created)
        *created = false;
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        // NewOnly makes the open fail if the file has appeared since the check above, so an ini
        // just made by another program is never truncated.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
            || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            qWarning().noquote() << "Cannot create" << path << file.errorString();
            return nullptr;
        }
        if (created)
            *created = true;
    }
    return openIniFile(path);
}

// QSettings holds changes back and reports no error from setValue, so the result of all earlier
// writes is known only after this sync.
bool finish(QSettings *ini)
{
    ini->sync();
    if (ini->status() == QSettings::NoError)
        return true;
    qWarning().noquote() << "Cannot write" << ini->fileName();
    return false;
}

void writePassword(QSettings *ini, const QString &password)
{
    const QVariant stored = projectIni::storedPassword(password);
    if (stored.isValid()) {
        ini->setValue(QStringLiteral("Dw"), stored);
        return;
    }
    // Never the password in the clear, and never an old password in place of the new one.
    qWarning() << "No protection key: the password is not stored";
    ini->remove(QStringLiteral("Dw"));
}

// What the structure owner needs to write a new project's first structure: the new base on a
// connection of its own, messages as diagnostic lines.
class NewProjectHost : public StructureHost
{
public:
    // Only registers the connection. The base file comes into being when getDB first opens it, so
    // the project's folder must exist by then. The connection name is fixed, so only one such host
    // may live at a time.
    NewProjectHost(const ProjectStore &store, const QString &project)
        : m_store(store)
        , m_connection(QStringLiteral("db_new"))
    {
        m_base = QSqlDatabase::addDatabase(SQLiteDriver::DriverName, m_connection);
        m_base.setDatabaseName(QDir(store.folderPath(project)).filePath(projectIni::baseFileName()));
    }
    // The order matters: Qt wants no QSqlDatabase object left on a connection when it is removed,
    // so the member is closed and emptied before removeDatabase.
    ~NewProjectHost() override
    {
        m_base.close();
        m_base = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }

    // Opens the base on first use and hands out the same connection afterwards. The pointer
    // belongs to this host and ends with it; null means the base could not be opened.
    QSqlDatabase *getDB(bool) override
    {
        if (m_base.isOpen() || m_base.open())
            return &m_base;
        qWarning().noquote() << "Cannot create the base" << m_base.databaseName() << DB::ErrorText(m_base.lastError());
        return nullptr;
    }
    QString projectFolder(const QString &project) const override { return m_store.folderPath(project); }
    QList<omObject *> readStructureObjects(const QString &project) override
    {
        return DB::StructureObjects(DB::LoadStructureText(this, project));
    }
    void showProgress(bool, bool) override {}
    void setProgressText(const QString &) override {}
    void hideProgress() override {}
    void processUiEvents() override {}
    void showMessage(const QString &text, int kind) override { qWarning().noquote() << kind << text; }
    void showLongMessage(const QString &title, const QString &text) override
    {
        qWarning().noquote() << title << text;
    }
    // There is nobody to ask while a project is being made, so each question is answered with no.
    bool askYesNo(const QString &, const QString &, bool) override { return false; }

private:
    const ProjectStore &m_store;
    QString m_connection;
    QSqlDatabase m_base;
};

} // namespace

// The root is made absolute once, so a later change of the working directory does not move the
// store.
ProjectStore::ProjectStore(const QString &projectsRoot)
    : m_root(QDir(projectsRoot).absolutePath())
{
}

QString ProjectStore::folderPath(const QString &name) const
{
    return QDir(m_root).filePath(name);
}

// Names every visible folder of the root, whether or not it holds a project; the import folder is
// included too.
QStringList ProjectStore::folderNames() const
{
    return QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Leaves the inis as they are, unlike listProjects, which writes a missing "Type".
QList<ProjectStore::Entry> ProjectStore::projects() const
{
    return scan(false);
}

// Fills both hashes by project name and needs both pointers non-null. Type 3 goes to remote and
// any other type to own, so an entry of the returned list is found in exactly one of them by its
// type.
QList<ProjectStore::Entry> ProjectStore::listProjects(QHash<QString, dbOwn> *own,
                                                       QHash<QString, dbRemote> *remote) const
{
    removeStaleWorkFolders();
    const QList<Entry> entries = scan(true);
    for (const Entry &entry : entries) {
        const QString iniPath = QDir(folderPath(entry.name)).filePath(projectIni::fileName());
        if (entry.type == 3)
            remote->insert(entry.name, readRemoteSettings(iniPath, entry.name));
        else
            own->insert(entry.name, readOwnSettings(iniPath, entry.name));
    }
    return entries;
}

// A folder counts as a project when it holds an ini or a base. With completeInis, an ini is
// created or completed with type 1 where needed, so a listing may write to the project folders. An
// entry of any type but 3 is dropped when its base is missing.
QList<ProjectStore::Entry> ProjectStore::scan(bool completeInis) const
{
    QList<Entry> entries;
    const QDir root(m_root);
    // Hidden folders are not asked for, which keeps work folders out of the list where a leading
    // dot hides a name.
    for (const QString &name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        if (name == ImportFolder)
            continue;
        const QDir folder(root.filePath(name));
        const QString iniPath = folder.filePath(projectIni::fileName());
        const bool hasBase = QFileInfo(folder.filePath(projectIni::baseFileName())).isFile();
        const bool hasIni = QFileInfo(iniPath).isFile();
        if (!hasIni && !hasBase)
            continue;
        if (completeInis) {
            // A base without an ini is a local project, and so is an ini without "Type".
            const auto ini = hasIni ? openIniFile(iniPath) : openProjectIni(iniPath);
            if (ini && !ini->contains(Group + QStringLiteral("/Type"))) {
                ini->setValue(Group + QStringLiteral("/Type"), 1);
                finish(ini.get());
            }
        }
        // Read only after finish has synced the ini, so a type written just above is already on
        // disk.
        const Entry entry{name, projectIni::readType(folder.path())};
        if (entry.type != 3 && !hasBase) {
            qDebug() << "Has INI, no DB";
            continue;
        }
        entries.append(entry);
    }
    return entries;
}

// The fallbacks are the values a fresh dbOwn starts with, so a missing or unreadable entry keeps
// the default set there. The name comes from the caller, not from the ini.
dbOwn ProjectStore::readOwnSettings(const QString &iniPath, const QString &name)
{
    dbOwn settings;
    settings.name = name;
    const auto ini = openIniFile(iniPath);
    ini->beginGroup(Group);
    // A missing "Type" means 1, but text that is no number becomes 0 here, unlike the entries read
    // through intValue.
    settings.type = ini->value(QStringLiteral("Type"), 1).toString().trimmed().toInt();
    settings.key = compressedValue(*ini, QStringLiteral("Key"));
    settings.pageSize = intValue(*ini, QStringLiteral("PageSize"), settings.pageSize);
    settings.autoArchive = boolValue(*ini, QStringLiteral("AutoArchive"), settings.autoArchive);
    settings.usersObj = intValue(*ini, QStringLiteral("UsersObj"), settings.usersObj);
    settings.usersObjName = ini->value(QStringLiteral("UsersObjName")).toString();
    settings.chat = boolValue(*ini, QStringLiteral("Chat"), settings.chat);
    settings.notify = boolValue(*ini, QStringLiteral("Not"), settings.notify);
    settings.login = ini->value(QStringLiteral("Login")).toString();
    settings.password = projectIni::passwordFromStored(ini->value(QStringLiteral("Dw")));
    settings.port = intValue(*ini, QStringLiteral("PortR"), settings.port);
    return settings;
}

// Copies by a list of allowed keys, so login, password, port, key and type stay behind, as does
// any key added later unless it is listed here. Values are written as text, which intValue and
// boolValue read back. False means there is no usable copy: nothing to copy, or the new ini could
// not be written.
bool ProjectStore::copyTravellingSettings(const QString &fromIni, const QString &toIni)
{
    static const QStringList travelling{QStringLiteral("PageSize"),     QStringLiteral("AutoArchive"),
                                        QStringLiteral("UsersObj"),     QStringLiteral("UsersObjName"),
                                        QStringLiteral("Chat"),         QStringLiteral("Not")};
    const auto from = openIniFile(fromIni);
    from->beginGroup(Group);
    QList<QPair<QString, QString>> values;
    for (const QString &key : travelling) {
        if (from->contains(key))
            values.append({key, from->value(key).toString()});
    }
    if (values.isEmpty())
        return false;
    // An old file has to go, or its other keys would stay in the copy. The link is tested
    // separately because exists() is false for a link whose target is gone; removing it keeps the
    // settings from being written through it.
    if ((QFileInfo::exists(toIni) || QFileInfo(toIni).isSymLink()) && !QFile::remove(toIni))
        return false;
    const auto to = openProjectIni(toIni);
    if (!to)
        return false;
    to->beginGroup(Group);
    for (const auto &value : qAsConst(values))
        to->setValue(value.first, value.second);
    to->endGroup();
    if (finish(to.get()))
        return true;
    // A half-written ini must not be taken for a complete one.
    QFile::remove(toIni);
    return false;
}

// The ini's "Name", which writeRemoteSettings stores, is not read back: the caller's name, that of
// the folder, is used.
dbRemote ProjectStore::readRemoteSettings(const QString &iniPath, const QString &name)
{
    dbRemote settings;
    settings.name = name;
    const auto ini = openIniFile(iniPath);
    ini->beginGroup(Group);
    settings.login = ini->value(QStringLiteral("Login")).toString();
    settings.password = projectIni::passwordFromStored(ini->value(QStringLiteral("Dw")));
    settings.connType = intValue(*ini, QStringLiteral("Conn"), settings.connType);
    settings.notify = boolValue(*ini, QStringLiteral("Not"), settings.notify);
    settings.port = intValue(*ini, QStringLiteral("PortR"), settings.port);
    return settings;
}

// The name picks the folder and may differ from settings.name, as it does while a project is being
// made in its work folder. The folder must exist already; the ini is created when missing, and
// keys not set here are kept.
bool ProjectStore::writeOwnSettings(const QString &name, const dbOwn &settings) const
{
    const QString folder = existingEntryPath(name);
    if (folder.isEmpty())
        return false;
    const auto ini = openProjectIni(QDir(folder).filePath(projectIni::fileName()));
    if (!ini)
        return false;
    ini->beginGroup(Group);
    ini->setValue(QStringLiteral("Type"), settings.type);
    ini->setValue(QStringLiteral("PageSize"), settings.pageSize);
    ini->setValue(QStringLiteral("AutoArchive"), settings.autoArchive);
    // For other types the key is not written, and one already in the ini stays untouched.
    if (settings.type == 2)
        ini->setValue(QStringLiteral("Key"), projectIni::compressedText(settings.key));
    ini->setValue(QStringLiteral("UsersObj"), settings.usersObj);
    ini->setValue(QStringLiteral("UsersObjName"), settings.usersObjName);
    ini->setValue(QStringLiteral("Chat"), settings.chat);
    ini->setValue(QStringLiteral("Not"), settings.notify);
    ini->setValue(QStringLiteral("Login"), settings.login);
    writePassword(ini.get(), settings.password);
    ini->setValue(QStringLiteral("PortR"), settings.port);
    ini->endGroup();
    return finish(ini.get());
}

// "Type" is written only for a new connection; on later changes the ini keeps the one it has.
bool ProjectStore::writeRemoteSettings(const QString &name, const dbRemote &settings, bool isNew) const
{
    const QString folder = existingEntryPath(name);
    if (folder.isEmpty())
        return false;
    const auto ini = openProjectIni(QDir(folder).filePath(projectIni::fileName()));
    if (!ini)
        return false;
    ini->beginGroup(Group);
    if (isNew)
        ini->setValue(QStringLiteral("Type"), 3);
    ini->setValue(QStringLiteral("Name"), settings.name);
    ini->setValue(QStringLiteral("Login"), settings.login);
    writePassword(ini.get(), settings.password);
    ini->setValue(QStringLiteral("Not"), settings.notify);
    ini->setValue(QStringLiteral("Conn"), settings.connType);
    ini->setValue(QStringLiteral("PortR"), settings.port);
    ini->endGroup();
    return finish(ini.get());
}

ProjectStore::Result ProjectStore::createLocalProject(const dbOwn &settings) const
{
    return makeProject(settings.name, [&](const QString &work) {
        return writeOwnSettings(work, settings) && createBaseAndStructure(work, settings.name);
    });
}

ProjectStore::Result ProjectStore::createConnection(const dbRemote &settings) const
{
    return makeProject(settings.name,
                       [&](const QString &work) { return writeRemoteSettings(work, settings, true); });
}

// The old name need only be a plain entry of the root, so a folder whose name breaks the naming
// rule can still be renamed. The new name must meet the rule.
ProjectStore::Result ProjectStore::renameProject(const QString &oldName, const QString &newName) const
{
    const QString from = existingEntryPath(oldName);
    if (from.isEmpty() || ProjectNameRule::checkForm(newName) != ProjectNameRule::Valid)
        return Result::BadName;
    if (oldName == newName)
        return Result::Done;
    const QFileInfo target(folderPath(newName));
    // On a file system that ignores letter case the new name may be the folder itself.
    if ((target.exists() || target.isSymLink()) && target.canonicalFilePath() != QFileInfo(from).canonicalFilePath())
        return Result::Exists;
    if (!QDir(m_root).rename(oldName, newName)) {
        qWarning().noquote() << "Cannot rename" << from << "to" << newName;
        return Result::Failed;
    }
    return Result::Done;
}

bool ProjectStore::trashProject(const QString &name) const
{
    return takeAway(name, usefulFunctions::moveToRecycleBin);
}

bool ProjectStore::deleteProject(const QString &name) const
{
    return takeAway(name, usefulFunctions::removeDirRecursive);
}

// Shared by trashing and deleting, which differ only in the function passed. An entry that is
// already gone counts as success; a link with a missing target is still an entry and is passed on.
bool ProjectStore::takeAway(const QString &name, bool (*remove)(const QDir &)) const
{
    const QString path = existingEntryPath(name);
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    return remove(QDir(path));
}

// Checks the name's form, not that the entry exists. Separators, "." and ".." are refused because
// the path may be handed to a recursive removal, which must stay below the root. Callers must test
// for the empty result: a QDir on an empty path would be the working directory.
QString ProjectStore::existingEntryPath(const QString &name) const
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')))
        return QString();
    return folderPath(name);
}

// Runs make on the name of a fresh work folder and moves the folder to the project's name only if
// all went well. A failed make therefore never leaves a folder under that name.
ProjectStore::Result ProjectStore::makeProject(const QString &name,
                                               const std::function<bool(const QString &)> &make) const
{
    if (ProjectNameRule::checkForm(name) != ProjectNameRule::Valid)
        return Result::BadName;
    const QFileInfo target(folderPath(name));
    if (target.exists() || target.isSymLink())
        return Result::Exists;
    // The lock beside the work folder tells a listing in another program that it is in use.
    const QString work = WorkFolderPrefix + QUuid::createUuid().toString(QUuid::Id128).left(12);
    QLockFile lock(folderPath(work) + LockSuffix);
    // With 0 a lock never grows stale by age, so a creation that takes long keeps its folder.
    // QLockFile still takes over a lock whose process has ended.
    lock.setStaleLockTime(0);
    // The lock comes before the folder: were the folder made first, a listing elsewhere could find
    // it unlocked and remove it.
    if (!lock.tryLock(0) || !QDir(m_root).mkdir(work)) {
        qWarning().noquote() << "Cannot create the work folder" << folderPath(work);
        return Result::Failed;
    }
    bool complete = make(work);
    // What the project holds reaches the disk before the folder takes its name.
    const QDir folder(folderPath(work));
    // Covers the files directly in the folder, hidden ones included, but not those of subfolders.
    // After a failure the rest are not synced, as the folder is discarded anyway.
    for (const QString &file : folder.entryList(QDir::Files | QDir::Hidden))
        complete = complete && FileSync::syncFile(folder.filePath(file));
    if (complete && FileSync::replace(folder.path(), target.filePath(), true))
        return Result::Done;
    // The lock is still held here and is let go on return, so no other program cleans up the same
    // folder meanwhile.
    discardFolder(work);
    if (complete && (target.exists() || target.isSymLink()))
        return Result::Exists;
    return Result::Failed;
}

// The file name carries the first 16 hex digits of the SHA-1 of the root's absolute path. Programs
// working on the same root path thus meet at one lock, while other roots get their own.
QString ProjectStore::importLockPath() const
{
    const QByteArray root = QFile::encodeName(QDir(m_root).absolutePath());
    return QDir::temp().filePath(QStringLiteral("vexa-import-%1.lock")
                                     .arg(QString::fromLatin1(QCryptographicHash::hash(root, QCryptographicHash::Sha1).toHex().left(16))));
}

// Goes over the locks of all roots, not just one store's, since the pattern leaves the hash open.
void ProjectStore::removeStaleImportLocks()
{
    const QDir temporary = QDir::temp();
    for (const QString &name : temporary.entryList({QStringLiteral("vexa-import-*.lock")}, QDir::Files | QDir::Hidden)) {
        QLockFile lock(temporary.filePath(name));
        lock.setStaleLockTime(0);
        // Taken only when no running program holds it; it goes when let go.
        if (lock.tryLock(0))
            lock.unlock();
    }
}

void ProjectStore::removeStaleWorkFolders() const
{
    const QDir root(m_root);
    QSet<QString> works;
    if (QFileInfo(folderPath(ImportFolder)).isDir())
        works.insert(ImportFolder);
    // Finds folders and lock files alike. With the suffix cut off, ".vexa-new-0123456789ab" and
    // ".vexa-new-0123456789ab.lock" become one name in the set, and a lock left without its folder
    // is covered as well.
    for (QString name : root.entryList({WorkFolderPrefix + QLatin1Char('*')},
                                       QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (name.endsWith(LockSuffix))
            name.chop(LockSuffix.size());
        works.insert(name);
    }
    for (const QString &work : qAsConst(works)) {
        QLockFile lock(work == ImportFolder ? importLockPath() : folderPath(work) + LockSuffix);
        lock.setStaleLockTime(0);
        // A work folder whose program still runs stays; one whose program ended is debris.
        if (!lock.tryLock(0))
            continue;
        qWarning().noquote() << "Removing the unfinished project" << folderPath(work);
        // For a lock without a folder there is nothing to discard; the lock file goes when the
        // lock is let go at the end of the pass.
        if (QFileInfo(folderPath(work)).isDir())
            discardFolder(work);
    }
}

void ProjectStore::discardFolder(const QString &name) const
{
    const QString path = existingEntryPath(name);
    if (!path.isEmpty() && !usefulFunctions::removeDirRecursive(QDir(path)))
        qWarning().noquote() << "Cannot remove the incomplete project" << path;
}

// The base is made in the work folder, while the name goes only into the structure's description.
// The host closes its connection on return, so the base is closed before makeProject syncs and
// moves the files.
bool ProjectStore::createBaseAndStructure(const QString &work, const QString &name) const
{
    // Declared before the owner, which holds a pointer to it, and so destroyed after it.
    NewProjectHost host(*this, work);
    StructureOwner owner(&host);
    bool loaded = false;
    // The base is created on opening, and the owner gives it the table "struct".
    if (!owner.LoadStructure(work, &loaded, false) || loaded)
        return false;
    owner.description.name = name;
    return owner.saveStructure();
}
