// The project manager's project archives: the export of a project into an archive and the
// import of an archive as a new project, which then opens.
#include "sdiBases.h"

#include "classes/Str.h"
#include "classes/StructurePassword.h"
#include "classes/Translator.h"
#include "classes/usefulFunctions.h"
#include "control/panelProgress.h"
#include "data/ArchiveImport.h"
#include "data/ProjectArchive.h"
#include "data/dbHelper.h"
#include "host/ProjectContext.h"
#include "host/ProjectOpening.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "modal/modalExport.h"
#include "modal/modalImport.h"
#include "widgets/fileChooser.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QScopedValueRollback>

namespace {

// Why an entry of an archive was left out, in words for the user.
QString leftOutReason(MyZip::ArchiveSkip::Reason reason)
{
    // Names each reason on its own with no default branch, so a compiler that checks enum switches
    // can point here when a reason is added. A reason without a case falls through to the empty
    // text at the end.
    switch (reason) {
    case MyZip::ArchiveSkip::UnsafeName:
        return trc(QStringLiteral("its name leads outside the project folder"));
    case MyZip::ArchiveSkip::LinkOutside:
        return trc(QStringLiteral("a link that leads outside the project folder"));
    case MyZip::ArchiveSkip::NotAFile:
        return trc(QStringLiteral("neither a file, a folder nor a link"));
    case MyZip::ArchiveSkip::Unreadable:
        return trc(QStringLiteral("it cannot be read"));
    case MyZip::ArchiveSkip::PlaceTaken:
        return trc(QStringLiteral("a link stands in its place"));
    }
    return QString();
}

// Why an archive could not be written, in words for the user: what is wrong with the folder it
// goes into (a disk with no room left named as the structure save names it), else the reason the
// packing gave.
QString exportFailureCause(const QString &archive, const QString &reason)
{
    // The checks go from the broadest cause to the narrowest: a folder that is missing can neither
    // run out of room nor refuse a write, so it is asked about first. Only when the folder passes
    // all three does the packing's own reason reach the user.
    const QString folder = QFileInfo(archive).absolutePath();
    const QString shown = QDir::toNativeSeparators(folder);
    if (!QFileInfo(folder).isDir())
        return trc(QStringLiteral("The folder %1 does not exist.")).arg(shown);
    if (usefulFunctions::diskFull(folder))
        return usefulFunctions::diskFullText(folder);
    if (!usefulFunctions::canWriteIn(folder))
        return trc(QStringLiteral("The folder %1 cannot be written.")).arg(shown);
    return reason;
}

// The entries an import left out, one line each with its reason.
QString leftOutText(const MyZip::ArchiveSkips &skipped)
{
    // The heading is the first element of the list, so joining puts a line break between lines and
    // none at the end: two entries left out give three lines.
    QStringList lines{trc(QStringLiteral("These entries of the archive were left out:"))};
    for (const MyZip::ArchiveSkip &skip : skipped)
        lines << skip.name + QLatin1String(" - ") + leftOutReason(skip.reason);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString sdiBases::selectedProject() const
{
    // The text of an entry serves as the name of its project, so the callers pass it on unchanged.
    // They take an empty name as nothing selected and stop.
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void sdiBases::exportVexaClicked()
{
    const QString project = selectedProject();
    if (project.isEmpty())
        return;
    // The version is asked before the structure is loaded, so the structure of a project from
    // another version is never parsed here.
    if (!ProjectArchive::isCurrentVersion(m_host.data, project)) {
        m_host.messages->showMessage(trc(QStringLiteral("Project is created in another version - export is impossible.")), 0);
        return;
    }
    // The dialog is filled from the properties in the project's stored structure. When that text
    // does not parse, no dialog opens.
    QDomDocument document;
    if (!DB::ParseStructureText(DB::LoadStructureText(m_host.data, project), &document))
        return;
    auto dialog = new modalExport(project, DB::ReadProjectProperties(document.documentElement()), m_host, this);
    connect(dialog, &modalExport::Export, this, &sdiBases::exportVexa);
    dialog->exec();
}

// The dialog's signal carries the description and the password choice but no project name, so the
// selection is read again here. It must still be the project the dialog was opened for.
void sdiBases::exportVexa(const projectInfo &info, bool encodePassword)
{
    const QString project = selectedProject();
    if (project.isEmpty())
        return;
    // A copy, because the password may be replaced by its digest before it goes into the archive.
    // An empty password stays empty: a digest of it would look like a password that was set.
    projectInfo described = info;
    if (encodePassword && !described.password.isEmpty())
        described.password = StructurePassword::digest(described.password);
    m_host.messages->showProgress(false, false);
    m_host.messages->setProgressText(trc(QStringLiteral("Export project")));
    QString error;
    // No project is open while the manager is shown: the base is copied on a connection of its own.
    const bool exported = ProjectArchive::exportProject(m_host.data, nullptr, project, described, &error);
    // Hidden before the result is looked at, so neither the error nor the success message appears
    // under the progress display.
    m_host.messages->hideProgress();
    if (!exported) {
        // The log keeps the raw error of the packing; the user may get the state of the target
        // folder instead, as exportFailureCause decides.
        qWarning().noquote() << "the export of" << project << "failed:" << error;
        m_host.messages->showMessage(trc(QStringLiteral("Export project error")) + QLatin1Char('\n')
                                         + exportFailureCause(described.archivePath, error),
                                     0);
        return;
    }
    QString done = trc(QStringLiteral("The project is exported to %1.")).arg(QDir::toNativeSeparators(described.archivePath));
    const QString leftOut = modalExport::attachedFilesNote(m_host.project->projectFolder(project));
    if (!leftOut.isEmpty())
        done += QLatin1Char('\n') + leftOut;
    m_host.messages->showMessage(done, 2);
}

void sdiBases::importVexaClicked()
{
    // Asked before the file is chosen, to spare the user a useless choice. importVexa asks again
    // because it is also a public slot that can be called with a path directly.
    if (!projectsCanBeMade())
        return;
    const QString archive = fileChooser::openFile(this, trc(QStringLiteral("Choose a file")), m_host.project->lastFolder,
                                                  trc(QStringLiteral("Vexa projects")) + QStringLiteral(" (*.vpr *.vp4)"));
    if (!archive.isEmpty())
        importVexa(archive);
}

// Works in two halves: the archive is unpacked and checked here, then the dialog asks for a name
// and its signals lead to importVexaReally or importVexaCancel.
void sdiBases::importVexa(const QString &archivePath)
{
    // A second call can arrive while the first is still running, since both the progress callback
    // and the dialog let events through.
    if (m_importing) {
        qWarning().noquote() << "an import runs already; not imported:" << archivePath;
        return;
    }
    // The flag covers the dialog too, because exec() returns only once it is closed. The rollback
    // puts back false on every way out of this method, the early returns included.
    const QScopedValueRollback<bool> importing(m_importing, true);
    m_host.project->lastFolder = QFileInfo(archivePath).absolutePath();
    if (!projectsCanBeMade(trc(QStringLiteral("The archive %1 is not imported.")).arg(QDir::toNativeSeparators(archivePath))))
        return;
    // This object is not handed to the second half: importVexaReally and importVexaCancel each
    // build their own from the same three arguments, so those must stay the same in all three
    // places.
    ArchiveImport import(m_host.data, m_importer, m_host.project->projectsRoot);
    m_host.messages->showProgress(false, true);
    m_host.messages->setProgressText(trc(QStringLiteral("Import project")));
    QElapsedTimer sinceShown;
    // The overlay shows how far the unpacking is and takes a press of its Cancel button.
    const auto progress = [this, &sinceShown](qint64 written, qint64 total) {
        // Redraws and event handling happen at most about every 100 ms, so they do not slow the
        // unpacking. The timer is invalid until its first start, so the first call always passes:
        // calls at 0, 40 and 120 ms update the label at 0 and 120. True means go on.
        if (sinceShown.isValid() && sinceShown.elapsed() < 100)
            return true;
        sinceShown.start();
        m_host.messages->progressOverlay()->SetLabelText(
            trc(QStringLiteral("Import project: %1 of %2")).arg(Str::dataSize(written), Str::dataSize(total)));
        // The result is turned round: serveEvents reports a wish to cancel as true, while the
        // unpacking goes on only for true.
        return !m_host.messages->progressOverlay()->serveEvents();
    };
    ArchiveImport::Found found;
    const ArchiveImport::Outcome outcome = import.unpack(archivePath, &found, progress);
    m_host.messages->hideProgress();
    // The list comes before the outcome is handled, so the user reads it before choosing a name.
    // With no base found it can also show why. The other outcomes bring only their own message, or
    // none.
    if (!import.skipped().isEmpty()
        && (outcome == ArchiveImport::Outcome::Done || outcome == ArchiveImport::Outcome::NoBase))
        m_host.messages->showLongMessage(trc(QStringLiteral("Import project")), leftOutText(import.skipped()));
    switch (outcome) {
    case ArchiveImport::Outcome::Done:
        break;
    // The user stopped the unpacking, so there is nothing to tell.
    case ArchiveImport::Outcome::Cancelled:
        return;
    case ArchiveImport::Outcome::NoBase:
        m_host.messages->showMessage(trc(QStringLiteral("The archive holds no project base - import is impossible.")), 0);
        return;
    case ArchiveImport::Outcome::WorkFolderError:
        m_host.messages->showMessage(trc(QStringLiteral("Error of work with import catalog")), 0);
        return;
    case ArchiveImport::Outcome::LaterVersion:
        m_host.messages->showMessage(trc(QStringLiteral("Project was created in a later version - import is impossible.")), 0);
        return;
    case ArchiveImport::Outcome::ConversionFailed:
        m_host.messages->showMessage(import.conversionError(), 0, this);
        return;
    case ArchiveImport::Outcome::ImportError:
        m_host.messages->showMessage(trc(QStringLiteral("Import project error")), 0);
        return;
    }
    auto dialog = new modalImport(found.version, found.suggestedName, found.info, projectFolderNames(), this);
    connect(dialog, &modalImport::ImportConfirm, this, &sdiBases::importVexaReally);
    connect(dialog, &modalImport::ImportCancel, this, &sdiBases::importVexaCancel);
    dialog->exec();
}

void sdiBases::importVexaReally(const QString &destName)
{
    ArchiveImport import(m_host.data, m_importer, m_host.project->projectsRoot);
    // Names the same seven outcomes as importVexa and has no default, so a new one has to be
    // decided on here as well. All but two end in the general import error.
    switch (import.finish(destName)) {
    case ArchiveImport::Outcome::Done:
        break;
    case ArchiveImport::Outcome::WorkFolderError:
        m_host.messages->showMessage(trc(QStringLiteral("Error of work with import catalog")), 0);
        return;
    case ArchiveImport::Outcome::ImportError:
    case ArchiveImport::Outcome::LaterVersion:
    case ArchiveImport::Outcome::ConversionFailed:
    case ArchiveImport::Outcome::NoBase:
    case ArchiveImport::Outcome::Cancelled:
        m_host.messages->showMessage(trc(QStringLiteral("Import project error")), 0);
        return;
    }
    // The refill comes first, so the list already holds and selects the new project when the page
    // is shown again. The page is hidden before the project opens, since exportVexa counts on no
    // project being open while the page is visible.
    LoadBases(destName);
    hide();
    m_host.opening->LoadProject(destName);
}

void sdiBases::importVexaCancel()
{
    // A temporary object is enough, as it is built from the same arguments as the one that
    // unpacked the archive.
    ArchiveImport(m_host.data, m_importer, m_host.project->projectsRoot).cancel();
}
