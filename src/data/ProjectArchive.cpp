#include "ProjectArchive.h"

#include "DataHost.h"
#include "OM/omXml.h"
#include "classes/FileSync.h"
#include "classes/folderArchive.h"
#include "classes/projectIni.h"
#include "data/dbHelper.h"
#include "classes/zizip/zizip.h"
#include "sqldriver/SQLiteDriver.h"

#include <QDebug>
#include <QFile>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>


namespace {

const QString ConnectionName = QStringLiteral("db_archive");
const QString CurrentVersion = QStringLiteral("4.5");
const QString StructureName = QStringLiteral("Vexa4_5.vst");

// A consistent copy of the base at basePath, written to copy through openBase or, without
// one, through a read-only connection that never creates a file.
bool copyBase(QSqlDatabase *openBase, const QString &basePath, const QString &copy, QString *error)
{
    if (openBase) {
        if (QFileInfo(openBase->databaseName()).canonicalFilePath() != QFileInfo(basePath).canonicalFilePath()) {
            *error = QStringLiteral("the connection given is not on %1").arg(basePath);
            return false;
        }
        return DB::BackupInto(*openBase, copy, error);
    }
    bool ok = false;
    {
        QSqlDatabase base = QSqlDatabase::addDatabase(SQLiteDriver::DriverName, ConnectionName);
        base.setDatabaseName(basePath);
        // A short write of another program is waited for; a program that holds the base open
        // holds it for long, and the copy fails at once rather than after a long wait.
        base.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;SQLITEX_NO_CREATE;QSQLITE_BUSY_TIMEOUT=500"));
        if (base.open())
            ok = DB::BackupInto(base, copy, error);
        else
            *error = DB::ErrorText(base.lastError());
        base.close();
    }
    QSqlDatabase::removeDatabase(ConnectionName);
    return ok;
}

// A folder of this user's alone beside the archive, or in the system's temporary folder when
// the archive lies inside the project folder or nothing can be made beside it.
std::unique_ptr<QTemporaryDir> workFolder(const QString &projectFolder, const QString &archive)
{
    const QString project = QFileInfo(projectFolder).canonicalFilePath();
    const QString beside = QFileInfo(QFileInfo(archive).absolutePath()).canonicalFilePath();
    if (!beside.isEmpty() && beside != project && !beside.startsWith(project + QLatin1Char('/'))) {
        std::unique_ptr<QTemporaryDir> folder(new QTemporaryDir(beside + QStringLiteral("/.vexa-base-XXXXXX")));
        if (folder->isValid())
            return folder;
    }
    return std::unique_ptr<QTemporaryDir>(new QTemporaryDir);
}

} // namespace

QStringList ProjectArchive::leftOutNames()
{
    return {QStringLiteral("_cache"), QStringLiteral("_files"), projectIni::fileName(), QStringLiteral("Vexa4_5.log"),
            projectIni::baseFileName() + QStringLiteral("-journal")};
}

bool ProjectArchive::pack(QSqlDatabase *openBase, const QString &projectFolder, const QString &archive,
                          MyZip::ArchiveSkips *skipped, QString *error, const QString &structureText)
{
    QString reason;
    QHash<QString, QString> standIns;
    const QString baseName = projectIni::baseFileName();
    const QString basePath = QDir(projectFolder).filePath(baseName);
    const QString project = QFileInfo(projectFolder).canonicalFilePath();
    const QString target = QFileInfo(QFileInfo(archive).absolutePath()).canonicalFilePath();
    std::unique_ptr<QTemporaryDir> work;
    bool ok = true;
    if (!project.isEmpty() && (target == project || target.startsWith(project + QLatin1Char('/')))) {
        reason = QStringLiteral("the archive %1 would lie inside the project folder").arg(archive);
        ok = false;
    }
    const bool withBase = QFileInfo(basePath).isFile();
    if (ok && (withBase || !structureText.isEmpty())) {
        work = workFolder(projectFolder, archive);
        if (!work->isValid()) {
            reason = QStringLiteral("no temporary folder for the copies: %1").arg(work->errorString());
            ok = false;
        }
    }
    if (ok && withBase) {
        const QString copy = work->filePath(baseName);
        ok = copyBase(openBase, basePath, copy, &reason);
        standIns.insert(baseName, copy);
    }
    if (ok && !structureText.isEmpty()) {
        const QString container = work->filePath(StructureName);
        ok = zizip::write(QFile::encodeName(container).constData(), structureText.toUtf8());
        if (!ok)
            reason = QStringLiteral("the structure cannot be written to %1").arg(container);
        standIns.insert(StructureName, container);
    }
    if (ok) {
        // The archive takes its name only when it is complete.
        const QString partial = archive + QLatin1String(".part");
        MyZip::ArchiveSkips left;
        ok = zipDir(projectFolder, partial, false, leftOutNames(), &left, standIns);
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
