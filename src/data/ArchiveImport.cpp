/*
 * Turns an archive into a project in two steps, with the caller's choice of a name between them.
 * unpack takes the import lock, clears and refills the work folder, brings old file names up to
 * date and then checks structure, version and base in that order. finish completes the folder
 * under its working name and renames it last. The lock belongs to the object: neither finish nor
 * cancel releases it, so it lasts until the object is destroyed.
 */
#include "ArchiveImport.h"

#include "DBImporter.h"
#include "DataHost.h"
#include "ProjectStore.h"
#include "classes/FileSync.h"
#include "classes/folderArchive.h"
#include "classes/projectIni.h"
#include "data/dbHelper.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

const QString ArchiveImport::WorkFolder = QStringLiteral("_import");

namespace {

const QString Structure = QStringLiteral("Vexa4_5.vst");
const QString CurrentBaseName = QStringLiteral("Vexa4_5");
const QString Base = QStringLiteral("Vexa4_5.vdb");

} // namespace

ArchiveImport::ArchiveImport(DataHost *host, DBImporter *importer, const QString &projectsRoot)
    : m_host(host)
    , m_importer(importer)
    , m_root(projectsRoot)
{
}

QString ArchiveImport::workPath() const
{
    return QDir(m_root).filePath(WorkFolder);
}

bool ArchiveImport::isLaterVersion(const QString &version)
{
    // The comparison is numeric, not by parts: "4.5" is not later, "4.6" is, and "4.10" counts as
    // 4.1. A text that is no number is not later.
    bool ok = false;
    const float number = version.toFloat(&ok);
    return ok && number > 4.5f;
}

bool ArchiveImport::renameEarlierGenerations() const
{
    const QDir work(workPath());
    // The list is taken once before anything is renamed, so files that get their new names below
    // are not met again.
    const QFileInfoList files = work.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    // Newest first, ending at the first generation found: in a folder with both Vexa4_4 and
    // Vexa4_2 files only the Vexa4_4 ones are renamed, and the older cannot compete for the same
    // names.
    for (const QString &old : {QStringLiteral("Vexa4_4"), QStringLiteral("Vexa4_3"), QStringLiteral("Vexa4_2"),
                               QStringLiteral("Vexa4_1"), QStringLiteral("Vexa401")}) {
        bool matched = false;
        for (const QFileInfo &file : files) {
            if (file.completeBaseName() != old)
                continue;
            matched = true;
            // The suffix is kept, so Vexa4_4.vst becomes Vexa4_5.vst and Vexa4_4.vdb becomes
            // Vexa4_5.vdb.
            FileSync::rename(file.absoluteFilePath(), work.filePath(CurrentBaseName + QLatin1Char('.') + file.suffix()),
                             true);
        }
        if (matched)
            break;
    }
    // The structure file alone decides whether this is the oldest generation; without it a lone
    // Vexa.vdb keeps its name.
    if (!QFileInfo(work.filePath(QStringLiteral("Vexa.vst"))).isFile())
        return false;
    FileSync::rename(work.filePath(QStringLiteral("Vexa.vst")), work.filePath(Structure), true);
    FileSync::rename(work.filePath(QStringLiteral("Vexa.vdb")), work.filePath(CurrentBaseName + QStringLiteral(".vdb")),
                     true);
    return true;
}

ArchiveImport::Outcome ArchiveImport::unpack(const QString &archivePath, Found *found,
                                             const MyZip::ZipReader::Progress &progress)
{
    m_skipped.clear();
    const ProjectStore store(m_root);
    // Held until the import ends: a work folder whose lock no program holds is what a killed
    // import left, and goes at the next start.
    if (!m_lock) {
        m_lock = std::make_unique<QLockFile>(store.importLockPath());
        // Zero means that age never makes the lock stale, so a long import keeps it; a lock whose
        // process has died can still be taken over.
        m_lock->setStaleLockTime(0);
        if (!m_lock->tryLock(0)) {
            qWarning().noquote() << "another import holds" << workPath();
            // Dropped so that a later call tries again instead of taking a lock it never got for
            // its own.
            m_lock.reset();
            return Outcome::WorkFolderError;
        }
    }
    const QFileInfo work(workPath());
    // exists() follows links and is false for a dangling one, so links are asked for separately.
    if (work.exists() || work.isSymLink()) {
        const bool removed = store.deleteProject(WorkFolder);
        qDebug().noquote() << "remove" << QStringLiteral("\"%1\"").arg(work.absoluteFilePath()) << removed;
        if (!removed)
            return Outcome::WorkFolderError;
    }
    if (!QDir(m_root).mkdir(WorkFolder) || !QFileInfo(workPath()).isDir())
        return Outcome::WorkFolderError;

    bool stopped = false;
    const auto watched = [&](qint64 written, qint64 total) {
        // Without a progress function this stays false and unpacking runs to its end.
        stopped = progress && !progress(written, total);
        return !stopped;
    };
    if (!unzipToDir(archivePath, workPath(), &m_skipped, watched)) {
        // unzipToDir returns false both for a stop and for a bad archive; the flag tells them
        // apart. A stop removes the work folder here, while after an error it stays until cancel
        // or the next unpack.
        if (stopped) {
            qDebug().noquote() << "the import of" << archivePath << "was stopped";
            cancel();
            return Outcome::Cancelled;
        }
        qWarning().noquote() << "UnzipFolder failed:" << archivePath;
        return Outcome::ImportError;
    }
    for (const MyZip::ArchiveSkip &skip : qAsConst(m_skipped))
        qWarning().noquote() << "left out of the import:" << skip.name << "-" << skip.reasonText();
    // The project ini an archive of this generation holds brings the project's own settings and
    // nothing else: what else an ini holds belongs to a machine and its user.
    const QString ini = QDir(workPath()).filePath(projectIni::fileName());
    // The ini is filtered onto itself; when that fails it is removed whole rather than kept with
    // foreign settings.
    if (QFileInfo(ini).isFile() && !ProjectStore::copyTravellingSettings(ini, ini))
        QFile::remove(ini);

    m_conversionError.clear();
    // The order of the conditions matters. Renaming runs only when no current structure is there,
    // and conversion only when renaming found the oldest structure and the archive is a .vpr; a
    // failed conversion is the one way into this branch.
    if (!QFileInfo(QDir(workPath()).filePath(Structure)).isFile() && renameEarlierGenerations()
        && QFileInfo(archivePath).suffix().toLower() == QLatin1String("vpr")
        && !m_importer->importVexa3(WorkFolder, m_conversionError)) {
        qWarning().noquote() << "the oldest generation's structure cannot be converted:" << archivePath
                             << m_conversionError;
        return Outcome::ConversionFailed;
    }
    // Asked again, since renaming may have supplied the file. A structure under a name the
    // renaming does not know ends here as a later version.
    if (!QFileInfo(QDir(workPath()).filePath(Structure)).isFile())
        return Outcome::LaterVersion;

    const QString text = DB::LoadStructureText(m_host, WorkFolder);
    QDomDocument document;
    if (!DB::ParseStructureText(text, &document) || document.documentElement().isNull()) {
        qWarning().noquote() << "structure is empty" << QStringLiteral("\"%1\"").arg(text.left(200));
        return Outcome::ImportError;
    }
    const QDomElement root = document.documentElement();
    // Stored before the test, so the caller can read the version that was turned down.
    found->version = root.attribute(QStringLiteral("ver"));
    if (isLaterVersion(found->version))
        return Outcome::LaterVersion;
    found->info = DB::ReadProjectProperties(root);
    found->suggestedName = QFileInfo(archivePath).completeBaseName();
    // A project without its base never opens.
    if (!QFileInfo(QDir(workPath()).filePath(Base)).isFile()) {
        qWarning().noquote() << "no project base in" << archivePath;
        return Outcome::NoBase;
    }
    return Outcome::Done;
}

ArchiveImport::Outcome ArchiveImport::finish(const QString &destName)
{
    const QDir work(workPath());
    // The images folder of earlier generations; a failure (none there, or both) is no matter.
    if (QFileInfo(work.filePath(QStringLiteral(".resource"))).isDir())
        FileSync::rename(work.filePath(QStringLiteral(".resource")), work.filePath(QStringLiteral("_resource")), true);
    if (!m_importer->setValidStructureVersion(WorkFolder)) {
        qWarning() << "fail to set valid structure version";
        return Outcome::ImportError;
    }
    m_importer->processTemplatesFolders(WorkFolder);
    // Last on purpose: the steps above address the project by the work folder's name, which is
    // gone after this.
    if (ProjectStore(m_root).renameProject(WorkFolder, destName) != ProjectStore::Result::Done)
        return Outcome::WorkFolderError;
    return Outcome::Done;
}

bool ArchiveImport::cancel()
{
    return ProjectStore(m_root).deleteProject(WorkFolder);
}
