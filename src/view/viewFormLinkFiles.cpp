// The link-form view's attached files and templates: downloads for its panes, saved copies sent
// back, the Documents button of a local project and the choice of a template.
#include "viewFormLink.h"

#include "OM/form/omFormLink.h"
#include "aDetail/avDetail.h"
#include "aFilter/avFilterLink.h"
#include "aList/avListLink.h"
#include "aList/avSublist.h"
#include "classes/Translator.h"
#include "documents/templateCache.h"
#include "host/OfficeState.h"
#include "host/ProjectContext.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "widgets/fileTransfer.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

// The Documents button shows on one pane at most: on the card when there is one, with the list's
// button hidden, otherwise on the list. Without a form the cache gets an empty form name.
void viewFormLink::checkLocalTemplates()
{
    const templateCache cache(m_host.project->projectFolder(m_host.project->projectName),
                              m_form ? m_form->fullName() : QString());
    const bool present = cache.offersDocuments(m_host.office->officeSuites(), true);
    if (cardPane) {
        cardPane->setDocumentsVisible(present);
        listPane->setDocumentsVisible(false);
    } else {
        listPane->setDocumentsVisible(present);
    }
}

void viewFormLink::downloadFiles(const QStringList &names, bool thumbnails)
{
    downloadFiles(names, thumbnails, false);
}

void viewFormLink::downloadFiles(const QStringList &names, bool thumbnails, bool forTemplate)
{
    // DownloadFilesReady is not told which pane asked, so the sender of the current signal is kept
    // here for it. Outside a signal sender() is null, and the answer to a plain download then
    // refreshes no pane.
    m_filesAsker = qobject_cast<QWidget *>(sender());
    qDebug() << "viewFormLink::downloadFiles" << names << thumbnails << forTemplate << m_filesAsker;
    fileTransfer::download(m_host, this, names, thumbnails, forTemplate);
}

void viewFormLink::DownloadFilesReady(bool thumbnails, bool forTemplate)
{
    qDebug() << "viewFormLink::DownloadFilesReady" << thumbnails << ", forTemplate:" << forTemplate;
    // Template files belong to the export, not to a pane. If the export has ended in the meantime,
    // the answer is dropped.
    if (forTemplate) {
        if (m_exportRunning)
            makeTemplateContinue();
        return;
    }
    if (!m_filesAsker)
        return;
    // The pane is recognised by its object name, so the prefixes avDetail and avSublist must stay
    // in step with the names given to the panes. The static_cast below rests on that prefix alone.
    const QString name = m_filesAsker->objectName();
    if (name.startsWith(QLatin1String("avDetail")) && cardPane) {
        if (thumbnails)
            cardPane->refreshThumbnails();
        else
            cardPane->OpenFileReady();
    } else if (name.startsWith(QLatin1String("avSublist"))) {
        auto pane = static_cast<avSublist *>(m_filesAsker.data());
        if (thumbnails)
            pane->DisplayFiles();
        else
            pane->OpenFileReady();
    }
}

void viewFormLink::fileChanged(const QString &path)
{
    qDebug() << "viewFormLink::fileChanged" << path;
    if (!QFileInfo::exists(path))
        return;
    m_host.messages->showProgress(false, false);
    m_host.messages->setProgressText(trc(QStringLiteral("Updating file %1")).arg(QFileInfo(path).fileName()));
    // Nothing goes anywhere: the overlay must not stay.
    if (!fileTransfer::upload(m_host, this, path))
        m_host.messages->hideProgress();
}

// The answer does not name a pane, so the card and all child lists are told about each path.
// Success clears the unsent mark; failure sets it and shows one message per file.
void viewFormLink::UploadFilesReady(QStringList paths, bool succeeded)
{
    m_host.messages->hideProgress();
    for (const QString &path : paths) {
        if (cardPane)
            cardPane->markUnsent(path, !succeeded);
        for (avSublist *pane : qAsConst(sublists))
            pane->markUnsent(path, !succeeded);
        if (!succeeded)
            m_host.messages->showMessage(trc(QStringLiteral("Failed to update file %1")).arg(QFileInfo(path).fileName()), 0);
    }
}

void viewFormLink::exportToOfficeClicked(const QString &templateName, const QString &folder)
{
    // Both values are stored first because exportToOffice takes no arguments. With a filled filter
    // pane the filter is applied before the export, which LoadNext starts when a loading chain
    // ends and pendingTemplateName is set.
    pendingTemplateFolder = folder;
    pendingTemplateName = templateName;
    if (!filterPane || filterPane->isEmpty()) {
        exportToOffice();
        return;
    }
    filterPane->btnApplyClicked();
}

