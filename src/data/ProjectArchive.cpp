#include "ProjectArchive.h"

#include "DataHost.h"
#include "ProjectStore.h"
#include "OM/omXml.h"
#include "classes/FileSync.h"
#include "classes/folderArchive.h"
#include "classes/projectIni.h"
#include "classes/usefulFunctions.h"
#include "data/dbHelper.h"
#include "classes/zizip/zizip.h"
#include "sqldriver/SQLiteDriver.h"

#include <QDebug>
#include <QFile>
#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

#include <sqlite3.h>

namespace {

const QString ConnectionName = QStringLiteral("db_archive");
const QString CurrentVersion = QStringLiteral("4.5");
const QString StructureName = QStringLiteral("Vexa4_5.vst");

// The main file of a connection, read through the connection's own file handle: no other handle
// on the file is opened, so none is closed either (closing one drops the process's POSIX locks
// on the file). Its bytes are the base only while a read transaction holds it.
class BaseFileDevice : public QIODevice
{
public:
    explicit BaseFileDevice(sqlite3_file *file)
        : m_file(file)
    {
        sqlite3_int64 size = 0;
        if (m_file->pMethods->xFileSize(m_file, &size) == SQLITE_OK)
            m_size = size;
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }

    // Whether the file's header names the write-ahead log (format bytes 18 and 19 are 2): the
    // base's state is then the file and its log together.
    bool holdsLog()
    {
        if (m_size < 20)
            return false;
        char format[2];
        return m_file->pMethods->xRead(m_file, format, 2, 18) != SQLITE_OK || format[0] == 2 || format[1] == 2;
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const int amount = int(qMin<qint64>(qMin(maxSize, m_size - pos()), 1 << 30));
        if (amount <= 0)
            return 0;
        return m_file->pMethods->xRead(m_file, data, amount, pos()) == SQLITE_OK ? amount : -1;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    sqlite3_file *m_file;
    qint64 m_size = 0;
};

// The base as an archive reads it. While the project's connection (or a read-only one of this
// object when the project is not open) holds a read transaction, no connection can write the
// base's file: with a rollback journal a commit waits for readers before it writes the file.
// The file is then read as it lies, through SQLite's own handle. When the file alone is not the
// base (a write-ahead log beside it), the base is copied through SQLite's online backup instead.
// A connection in the middle of a transaction has no base to give.
class BaseSource
{
public:
    BaseSource() = default;
    ~BaseSource() { close(); }
    BaseSource(const BaseSource &) = delete;
    BaseSource &operator=(const BaseSource &) = delete;

    // Opens the base at basePath through openBase or, without one, through a read-only
    // connection that never creates a file; copy is where a copy goes when one is needed.
    bool open(QSqlDatabase *openBase, const QString &basePath, const QString &copy, QString *error)
    {
        QSqlDatabase *base = openBase;
        if (openBase) {
            if (QFileInfo(openBase->databaseName()).canonicalFilePath() != QFileInfo(basePath).canonicalFilePath()) {
                *error = QStringLiteral("the connection given is not on %1").arg(basePath);
                return false;
            }
        } else {
            m_ownConnection = true;
            m_own = QSqlDatabase::addDatabase(SQLiteDriver::DriverName, ConnectionName);
            m_own.setDatabaseName(basePath);
            // A short write of another program is waited for; a program that holds the base
            // open holds it for long, and the archive fails at once rather than after a long wait.
            m_own.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;SQLITEX_NO_CREATE;QSQLITE_BUSY_TIMEOUT=500"));
            if (!m_own.open()) {
                *error = DB::ErrorText(m_own.lastError());
                return false;
            }
            base = &m_own;
        }
        auto driver = dynamic_cast<SQLiteDriver *>(base->driver());
        m_connection = driver ? driver->connection() : nullptr;
        if (!m_connection) {
            *error = QStringLiteral("the connection is no open SQLite connection");
            return false;
        }
        // Changes not yet committed may already lie in the file, and none belongs in an archive.
        if (!sqlite3_get_autocommit(m_connection)) {
            *error = QStringLiteral("a transaction of the connection is still open");
            return false;
        }
        if (sqlite3_exec(m_connection, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr)
            != SQLITE_OK) {
            *error = QString::fromUtf8(sqlite3_errmsg(m_connection));
            if (!sqlite3_get_autocommit(m_connection))
                sqlite3_exec(m_connection, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
        m_reading = true;
        sqlite3_file *file = nullptr;
        if (sqlite3_file_control(m_connection, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file
            && file->pMethods) {
            auto device = std::make_unique<BaseFileDevice>(file);
            if (!device->holdsLog() && device->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
                m_device = std::move(device);
                return true;
            }
        }
        endReading();
        if (!DB::BackupInto(m_connection, copy, error))
            return false;
        m_device = std::make_unique<QFile>(copy);
        return true;
    }

    QIODevice *device() const { return m_device.get(); }

    // Ends the read transaction and closes the connection of this object: writers may go on.
    void close()
    {
        m_device.reset();
        endReading();
        if (m_ownConnection) {
            m_own.close();
            m_own = QSqlDatabase();
            QSqlDatabase::removeDatabase(ConnectionName);
            m_ownConnection = false;
        }
    }

private:
    void endReading()
    {
        if (m_reading)
            sqlite3_exec(m_connection, "ROLLBACK", nullptr, nullptr, nullptr);
        m_reading = false;
    }

    bool m_ownConnection = false;
    QSqlDatabase m_own;
    sqlite3 *m_connection = nullptr;
    bool m_reading = false;
    std::unique_ptr<QIODevice> m_device;
};

const QString CopyFolderPrefix = QStringLiteral(".vexa-base-");
const QString CopyFolderLock = QStringLiteral(".lock");

// The folder of the copies one archive needs, this user's alone, held by a lock while it lives
// (the lock goes first, then the folder).
struct CopyFolder
{
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<QLockFile> lock;

    bool isValid() const { return folder->isValid(); }
    QString errorString() const { return folder->errorString(); }
    QString filePath(const QString &name) const { return folder->filePath(name); }
};

// Removes the copy folders that archives made beside this one left when they were stopped
// (killed, or the machine went down): those of the program's own names whose lock nobody holds.
void removeLeftCopyFolders(const QString &folder)
{
    static const QRegularExpression ownName(QStringLiteral("^\\.vexa-base-[A-Za-z0-9]{6}$"));
    const QFileInfoList entries = QDir(folder).entryInfoList({CopyFolderPrefix + QLatin1Char('*')},
                                                             QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || !ownName.match(entry.fileName()).hasMatch())
            continue;
        QLockFile lock(QDir(entry.absoluteFilePath()).filePath(CopyFolderLock));
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;
        if (!usefulFunctions::removeDirRecursive(QDir(entry.absoluteFilePath())))
            qWarning().noquote() << "Cannot remove the copies an unfinished archive left in" << entry.absoluteFilePath();
    }
}

// A folder beside the archive, or in the system's temporary folder when the archive lies inside
// the project folder or nothing can be made beside it. Beside the archive the folders that
// stopped archives left there go first.
CopyFolder copyFolder(const QString &projectFolder, const QString &archive)
{
    CopyFolder copies;
    const QString project = QFileInfo(projectFolder).canonicalFilePath();
    const QString beside = QFileInfo(QFileInfo(archive).absolutePath()).canonicalFilePath();
    if (!beside.isEmpty() && beside != project && !beside.startsWith(project + QLatin1Char('/'))) {
        removeLeftCopyFolders(beside);
        copies.folder.reset(new QTemporaryDir(beside + QLatin1Char('/') + CopyFolderPrefix + QStringLiteral("XXXXXX")));
        if (copies.folder->isValid()) {
            copies.lock.reset(new QLockFile(copies.filePath(CopyFolderLock)));
            copies.lock->setStaleLockTime(0);
            if (copies.lock->tryLock(0))
                return copies;
        }
    }
    copies.lock.reset();
    copies.folder.reset(new QTemporaryDir);
    return copies;
}

} // namespace

QStringList ProjectArchive::leftOutNames()
{
    return {QStringLiteral("_cache"), QStringLiteral("_files"), projectIni::fileName(), QStringLiteral("Vexa4_5.log"),
            projectIni::baseFileName() + QStringLiteral("-journal"), projectIni::baseFileName() + QStringLiteral("-wal"),
            projectIni::baseFileName() + QStringLiteral("-shm")};
}

ProjectArchive::AttachedFiles ProjectArchive::attachedFiles(const QString &projectFolder)
{
    AttachedFiles attached;
    const QString folder = QDir(projectFolder).filePath(QStringLiteral("_files"));
    if (QFileInfo(folder).isSymLink())
        return attached;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        ++attached.files;
        attached.bytes += files.fileInfo().size();
    }
    return attached;
}

bool ProjectArchive::pack(QSqlDatabase *openBase, const QString &projectFolder, const QString &archive,
                          MyZip::ArchiveSkips *skipped, QString *error, const QString &structureText)
{
    QString reason;
    const QString baseName = projectIni::baseFileName();
    const QString basePath = QDir(projectFolder).filePath(baseName);
    const QString project = QFileInfo(projectFolder).canonicalFilePath();
    const QString target = QFileInfo(QFileInfo(archive).absolutePath()).canonicalFilePath();
    CopyFolder work;
    bool ok = true;
    if (!project.isEmpty() && (target == project || target.startsWith(project + QLatin1Char('/')))) {
        reason = QStringLiteral("the archive %1 would lie inside the project folder").arg(archive);
        ok = false;
    }
    const bool withBase = QFileInfo(basePath).isFile();
    const QString iniName = projectIni::fileName();
    const bool withIni = QFileInfo(QDir(projectFolder).filePath(iniName)).isFile();
    if (ok && (withBase || withIni || !structureText.isEmpty())) {
        work = copyFolder(projectFolder, archive);
        if (!work.isValid()) {
            reason = QStringLiteral("no temporary folder for the copies: %1").arg(work.errorString());
            ok = false;
        }
    }
    QHash<QString, QIODevice *> standIns;
    BaseSource base;
    if (ok && withBase) {
        ok = base.open(openBase, basePath, work.filePath(baseName), &reason);
        standIns.insert(baseName, base.device());
    }
    QFile container;
    if (ok && !structureText.isEmpty()) {
        container.setFileName(work.filePath(StructureName));
        ok = zizip::write(QFile::encodeName(container.fileName()).constData(), structureText.toUtf8());
        if (!ok)
            reason = QStringLiteral("the structure cannot be written to %1").arg(container.fileName());
        standIns.insert(StructureName, &container);
    }
    // The project's own settings travel in an ini of their own under the project ini's name;
    // the rest of the project ini stays with the machine.
    QStringList leftOut = leftOutNames();
    QFile settings;
    if (ok && withIni
        && ProjectStore::copyTravellingSettings(QDir(projectFolder).filePath(iniName), work.filePath(iniName))) {
        settings.setFileName(work.filePath(iniName));
        standIns.insert(iniName, &settings);
        leftOut.removeAll(iniName);
    }
    if (ok) {
        // The archive takes its name only when it is complete.
        const QString partial = archive + QLatin1String(".part");
        MyZip::ArchiveSkips left;
        ok = zipDir(projectFolder, partial, false, leftOut, &left, standIns);
        base.close();
        if (!ok) {
            reason = QStringLiteral("the archive %1 cannot be written").arg(archive);
            for (const MyZip::ArchiveSkip &skip : qAsConst(left)) {
                if (skip.reason == MyZip::ArchiveSkip::Unreadable)
                    reason = QStringLiteral("%1 of the project cannot be read").arg(skip.name);
            }
        } else if (!FileSync::replace(partial, archive)) {
            reason = QStringLiteral("the archive cannot take the name %1").arg(archive);
            ok = false;
        }
        if (!ok)
            QFile::remove(partial);
        if (skipped)
            *skipped += left;
    }
    if (!ok && error)
        *error = reason;
    return ok;
}

bool ProjectArchive::isCurrentVersion(DataHost *host, const QString &project)
{
    QDomDocument document;
    return DB::ParseStructureText(DB::LoadStructureText(host, project), &document)
        && document.documentElement().attribute(QStringLiteral("ver"), QStringLiteral("-"))
        == CurrentVersion;
}

bool ProjectArchive::exportProject(DataHost *host, QSqlDatabase *openBase, const QString &project,
                                   const projectInfo &info, QString *error)
{
    const QString text = DB::LoadStructureText(host, project);
    QDomDocument document;
    if (!DB::ParseStructureText(text, &document)
        || document.documentElement().attribute(QStringLiteral("ver")) != CurrentVersion) {
        if (error)
            *error = QStringLiteral("the structure of %1 is not of the current version").arg(project);
        return false;
    }
    const QString described = omXml::replaceRootStartTag(text, omXml::rootStartTag(CurrentVersion, info));
    MyZip::ArchiveSkips skipped;
    const bool ok = pack(openBase, host->projectFolder(project), info.archivePath, &skipped, error, described);
    for (const MyZip::ArchiveSkip &skip : qAsConst(skipped))
        qWarning().noquote() << "left out of the archive:" << skip.name << "-" << skip.reasonText();
    return ok;
}
