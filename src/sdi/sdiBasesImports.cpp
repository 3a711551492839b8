// The project manager's imports from other products: a Mavo project folder, which opens as the
// new project, and a Torel.Doc installation, whose new project is selected in the list.
#include "sdiBases.h"

#include "classes/Translator.h"
#include "data/DBImporter.h"
#include "data/OfficeTemplateConverter.h"
#include "host/OfficeState.h"
#include "host/ProjectContext.h"
#include "host/ProjectOpening.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "modal/modalImportTorelDoc.h"
#include "modal/modalName.h"
#include "office/StandInTemplateConverter.h"
#include "widgets/fileChooser.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

void sdiBases::importFromMavoClicked()
{
    if (!projectsCanBeMade())
        return;
    // The chooser starts from a full file path: with D:/Old as the last folder it is given
    // D:/Old/Mavo.dat.
    const QString path = fileChooser::openFile(this, trc(QStringLiteral("Choose a file")),
                                               QDir(m_host.project->lastFolder).filePath(QStringLiteral("Mavo.dat")),
                                               QStringLiteral("DAT (*.dat)"));
    if (path.isEmpty())
        return;
    m_host.project->lastFolder = QFileInfo(path).absolutePath();
    // The file is checked before the name is asked for, so a wrong choice is refused before the
    // user types anything.
    if (!m_importer->checkImportDbMavo(path)) {
        qWarning() << "checkImportDbMavo failed";
        m_host.messages->showMessage(
            trc(QStringLiteral("The file %1 is no Mavo project base.")).arg(QDir::toNativeSeparators(path)), 0, this);
        return;
    }
    auto dialog = new modalName(this, projectFolderNames());
    dialog->useProjectNameRule();
    // The suggested name is that of the folder holding the file: D:/Work/Sales/Mavo.dat offers
    // Sales. The path goes through the dialog as well, because importFromMavo receives both from
    // its signal.
    dialog->SetName(QFileInfo(path).absoluteDir().dirName(), path);
    connect(dialog, &modalName::NewName, this, &sdiBases::importFromMavo);
    dialog->exec();
}

void sdiBases::importFromMavo(const QString &newName, const QString &filePath)
{
    QString message;
    // The office suites and the template converter are set before every import, because importMavo
    // converts documents while it runs.
    m_importer->setOfficeSuites(m_host.office->officeSuites());
    // Mavo's Word and Excel documents become templates in the private office.
    OfficeTemplateConverter::setCurrent(StandInTemplateConverter::instance());
    if (!m_importer->importMavo(filePath, newName, message)) {
        // The importer keeps two texts: lastError goes to the log, while refusal, when there is
        // one, is added to the message for the user.
        qWarning().noquote() << "the Mavo import failed:" << m_importer->lastError;
        const QString reason = m_importer->refusal;
        m_host.messages->showMessage(trc(QStringLiteral("Import project error"))
                                         + (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason),
                                     0);
        return;
    }
    // A successful import can still have something to tell. It is shown while the page, its parent
    // window, is still visible.
    if (!message.isEmpty())
        m_host.messages->showMessage(message, 0, this);
    LoadBases(newName);
    hide();
    m_host.opening->LoadProject(newName);
}

void sdiBases::importFromTorelDocClicked()
{
    if (!projectsCanBeMade())
        return;
    const QString path = fileChooser::openFile(this, trc(QStringLiteral("Choose a file")),
                                               QDir(m_host.project->lastFolder).filePath(QStringLiteral("Torel.Doc.exe")),
                                               QStringLiteral("EXE (*.exe)"));
    if (path.isEmpty())
        return;
    m_host.project->lastFolder = QFileInfo(path).absolutePath();
    auto dialog = new modalImportTorelDoc(this, m_host.data, ProjectContext::appIniPath(), projectFolderNames(), path);
    connect(dialog, &modalImportTorelDoc::ImportTorelDoc, this, &sdiBases::importFromTorelDoc);
    dialog->exec();
}

// Receives the outcome of the dialog's import. Unlike importFromMavo it leaves the page open and
// only selects the new project.
void sdiBases::importFromTorelDoc(bool ok, const QString &message, const QString &name)
{
    if (!ok) {
        m_host.messages->showMessage(trc(QStringLiteral("Import project error")), 0);
        return;
    }
    // The list is refilled before the message, so the new project can already be seen behind it.
    LoadBases(name);
    if (!message.isEmpty())
        m_host.messages->showMessage(message, 0, this);
}
