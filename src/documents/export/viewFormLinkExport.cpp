// The documents of a link form: the driver. It finds the chosen template (fetching a remote
// project's copy into the form's template folder), opens it through the filler of its kind and
// moves the export through its stages; it ends an export by showing its document or by breaking
// it off. Each stage goes to the filler of the template's kind (runStage).
#include "view/viewFormLink.h"

#include "OM/form/omFormLink.h"
#include "OM/form/omFormLinkChild.h"
#include "OM/omLinkTree.h"
#include "OM/omObject.h"
#include "aFilter/avFilterLink.h"
#include "aList/avListLink.h"
#include "classes/Translator.h"
#include "control/panelProgress.h"
#include "data/requestText.h"
#include "documents/CardDocument.h"
#include "documents/templateCache.h"
#include "documents/templateVocabulary.h"
#include "host/ProjectContext.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "modal/modalDocuments.h"
#include "office/OfficeClipboard.h"
#include "office/OfficeSession.h"
#include "widgets/fileTransfer.h"

#include <QAbstractButton>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

using namespace Enums;

QString viewFormLink::formName() const
{
    return m_form ? m_form->name : QString();
}

// The buttons are found by their object name among all children of the view, so a documents button
// under another name would stay clickable during an export.
void viewFormLink::setDocumentsEnabled(bool enabled)
{
    for (QAbstractButton *button : findChildren<QAbstractButton *>(QStringLiteral("btn_Documents")))
        button->setEnabled(enabled);
}

// Gives an empty string when there is no form or its full name is not a plain file name. Callers
// must test for that before building a path on it.
QString viewFormLink::formFolder() const
{
    if (!m_form || !Req::isPlainName(m_form->fullName()))
        return QString();
    return QDir(m_host.project->projectFolder(m_host.project->projectName)).filePath(m_form->fullName());
}

// Takes the template chosen earlier from pendingTemplateName and pendingTemplateFolder and empties
// both at once, so no early return leaves a choice behind for the next call. A local project or a
// copy already on disk leads straight to openTemplate(); otherwise the export goes on in
// templateReceived().
void viewFormLink::exportToOffice()
{
    const QString name = pendingTemplateName;
    const QString folder = pendingTemplateFolder;
    pendingTemplateName = QString();
    pendingTemplateFolder = QString();
    if (name.isEmpty())
        return;
    // The choice is already cleared here, so one made while an export runs is dropped, not queued.
    if (m_exportRunning) {
        qDebug() << "viewFormLink::exportToOffice: an export runs already";
        return;
    }
    const QString form = formFolder();
    if (form.isEmpty() || !Req::isPlainName(name) || (!folder.isEmpty() && !Req::isPlainName(folder))) {
        qWarning() << "viewFormLink::exportToOffice: not a template name" << folder << name;
        m_host.messages->showMessage(modalDocuments::templateNotFoundText(name), 0, nullptr);
        return;
    }
    // The record's sub-folder, or the form's folder itself; a sub-folder that is not there holds
    // nothing, here or in the cache.
    const QDir dir(folder.isEmpty() ? form : QDir(form).filePath(folder));
    // A local project has nowhere to fetch from, so a missing template ends here. The name must be
    // among the files that pass the template filters; being an existing file is not enough.
    if (m_host.project->isLocalBase(false)) {
        if (!dir.entryList(templateCache::templateFilters(), QDir::Files).contains(name)) {
            qDebug() << "viewFormLink::exportToOffice: template not found" << folder << name;
            m_host.messages->showMessage(modalDocuments::templateNotFoundText(name), 0, nullptr);
            return;
        }
        templatePath = dir.absoluteFilePath(name);
        openTemplate();
        return;
    }
    // A copy already in the folder is used as it is, and no request is sent for it.
    if (QFileInfo(dir.filePath(name)).isFile()) {
        templatePath = dir.absoluteFilePath(name);
        openTemplate();
        return;
    }
    // The export counts as running before the request goes out: templateReceived() ignores an
    // answer when none runs, and the disabled buttons hold off a second choice while waiting.
    // openTemplate() calls this again, which changes nothing.
    beginExport();
    m_fetchName = name;
    m_fetchFolder = folder;
    m_host.messages->showProgress(false, false);
    m_host.messages->setProgressText(trc(QStringLiteral("Loading template...")));
    const QString rowText = listPane ? listPane->currentRecordText() : QString();
    emit RequestData(RC_GetTemplate, QStringList{QString::number(m_form->id), folder, name, rowText}.join(Req::Part).toUtf8());
}

void viewFormLink::templateReceived(const QByteArray &answer)
{
    // Taken and cleared first, so a repeated answer finds an empty name and is ignored. An export
    // broken off meanwhile has the same effect, as abortExport() clears them too.
    const QString name = m_fetchName;
    const QString folder = m_fetchFolder;
    m_fetchName.clear();
    m_fetchFolder.clear();
    if (!m_exportRunning || name.isEmpty())
        return;
    // The header is the file name asked for and one unused text; a name that is a path is refused.
    const int headerEnd = answer.indexOf("|||");
    // For "card.docx:x|||..." the parts are "card.docx" and "x". Without the "|||" the index is
    // -1, which qMax turns into an empty header, and the next test refuses it. A name holding a
    // colon would split into three parts and be refused as well.
    const QStringList header = QString::fromUtf8(answer.left(qMax(headerEnd, 0))).split(QLatin1Char(':'));
    if (headerEnd < 0 || header.size() != 2 || header.first() != name) {
        abortExport(QStringLiteral("malformed template answer"), modalDocuments::templateNotLoadedText(name));
        return;
    }
    const QString form = formFolder();
    if (form.isEmpty() || !QDir().mkpath(form)) {
        abortExport(QStringLiteral("no template folder"), OfficeSession::documentFailedText());
        return;
    }
    // The cache takes a parent folder and a folder name. Without a sub-folder the form's own path
    // is split for it: ".../project/form" gives ".../project" and "form".
    templateCache cache = folder.isEmpty() ? templateCache(QFileInfo(form).absolutePath(), QFileInfo(form).fileName())
                                           : templateCache(form, folder);
    const QString path = cache.storeFetched(name, answer);
    if (path.isEmpty()) {
        abortExport(QStringLiteral("the template answer was not stored"), modalDocuments::templateNotLoadedText(name));
        return;
    }
    templatePath = path;
    openTemplate();
}

void viewFormLink::beginExport()
{
    m_exportRunning = true;
    setDocumentsEnabled(false);
}

// Both the local and the fetched template arrive here with templatePath set. The state left by an
// earlier export is reset before the Open stage, because the filler and the later stages add to
// it.
void viewFormLink::openTemplate()
{
    templateType = templateVocabulary::templateKindOfFile(templatePath);
    if (!QFileInfo(templatePath).isFile() || templateType == TT_None) {
        abortExport(QStringLiteral("no template to open: ") + templatePath, OfficeSession::documentFailedText());
        return;
    }
    beginExport();
    // Each export gets a fresh temporary folder for its pictures. Assigning the new one destroys
    // any folder still held, together with its files.
    exportPictures = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("vexa-pictures-XXXXXX")));
    refusedPictures.clear();
    childListQueue.clear();
    m_listRegionsLeft = 0;
    runStage(ExportStage::Open);
}

// The single gate for all stages. Once an export has ended, stages still called further up the
// stack fall through here, which is why callers can run one stage after another without checking
// in between. Close passes even when nothing runs.
void viewFormLink::runStage(ExportStage stage)
{
    if (!m_exportRunning && stage != ExportStage::Close)
        return;
    // Close must skip the cancel test: abortExport() runs it while m_exportRunning is still true,
    // so a test here could call abortExport() again from inside itself.
    if (stage != ExportStage::Open && stage != ExportStage::Close && cancelledByUser())
        return;
    // When a fetched template is refused, Close arrives before openTemplate() has set the kind, so
    // templateType may still be that of an earlier export. A filler's Close has to cope with
    // having no document open.
    switch (templateType) {
    case TT_Word:
    case TT_Writer:
        wordStage(stage);
        return;
    case TT_Excel:
    case TT_Calc:
        excelStage(stage);
        return;
    default:
        return;
    }
}

// The common start of the fillers' Open stage: reach the office program, open the template, then
// build the name tables. On false the export has already been broken off and its message shown, so
// the caller only has to return.
bool viewFormLink::startDocument(const QString &program, const std::function<bool()> &reachOffice,
                                 const std::function<OfficeDocumentFiller::Opening()> &open)
{
    // A long document can be cancelled from the overlay.
    m_host.messages->showProgress(false, true);
    m_host.messages->setProgressText(trc(QStringLiteral("Opening")) + program);
    if (!reachOffice()) {
        abortExport(QStringLiteral("no office"), OfficeSession::notStartedText());
        return false;
    }
    const OfficeDocumentFiller::Opening opening = open();
    // An opening failure without a text of its own falls back to the general one, so the user is
    // told something in each case.
    if (opening != OfficeDocumentFiller::Opened) {
        const QString failure = OfficeDocumentFiller::openingFailure(opening, templatePath);
        abortExport(QStringLiteral("the template does not open"),
                    failure.isEmpty() ? OfficeSession::documentFailedText() : failure);
        return false;
    }
    UserMessages::processUiEvents();
    collectExportNames();
    if (exportTables->tree().keyPaths.isEmpty()) {
        abortExport(QStringLiteral("the form's object has nothing to export"), OfficeSession::documentFailedText());
        return false;
    }
    return true;
}

// Decides between a list document and a card document by the number of main regions. With any main
// region the children are not looked at; without one, the children that have a region are queued
// in the form's order.
void viewFormLink::chooseRoad(int mainRegions, const std::function<bool(const QString &)> &hasChildRegion)
{
    m_listRegionsLeft = mainRegions;
    if (m_listRegionsLeft > 0) {
        runStage(ExportStage::MainList);
        return;
    }
    childListQueue.clear();
    if (m_form) {
        for (omFormLinkChild *child : qAsConst(m_form->children)) {
            if (hasChildRegion(child->name))
                childListQueue << child;
        }
    }
    // Runs with an empty queue as well: childListStep() then asks for the card at once, so a
    // template without child regions takes the same way.
    runStage(ExportStage::ChildList);
}

// Called after each main region is pasted. With two regions the counter goes from 2 to 1 and
// MainList runs again, then from 1 to 0 and the document moves on to totals and filters.
void viewFormLink::mainListDone()
{
    if (!m_exportRunning)
        return;
    if (--m_listRegionsLeft > 0) {
        runStage(ExportStage::MainList);
        return;
    }
    // Totals come from the list pane and need no answer, so Filters can follow directly. Filters
    // leads to Fields by itself, at once or when its answer comes.
    runStage(ExportStage::Totals);
    runStage(ExportStage::Filters);
}

// Handles the child at the head of the queue: copies its region, builds its tables and sends its
// request. The child stays in the queue until processChildList(true) drops it; when the queue is
// empty the card request follows.
void viewFormLink::childListStep(const std::function<QString(const QString &child)> &copyRegion)
{
    if (++childListSteps > 10000)
        return;
    m_host.messages->setProgressText(trc(QStringLiteral("Preparation of the document")) + clipboardWarning());
    if (childListQueue.isEmpty()) {
        sendCardExportRequest();
        return;
    }
    omFormLinkChild *child = childListQueue.first();
    // A child without its region in the document, or with an empty one, is passed over.
    copiedRegionText = copyRegion(child->name);
    if (copiedRegionText.isEmpty()) {
        processChildList(true);
        return;
    }
    clipboardTextLength = OfficeClipboard::text().size();
    const QPair<int, QString> source = collectChildExportFields(child);
    if (source.first == -1) {
        processChildList(true);
        return;
    }
    sendChildListExportRequest(child, source, copiedRegionText);
}

// With dropFirst false the head of the queue stays, and the ChildList stage takes the same child
// once more.
void viewFormLink::processChildList(bool dropFirst)
{
    if (dropFirst && !childListQueue.isEmpty())
        childListQueue.removeFirst();
    runStage(ExportStage::ChildList);
}

// Replaces the values the filter pane can give by itself, then asks for the records chosen in
// object-link filters. The fields to ask for come back from prepareFiltersReplaceHash() as
// pending.
void viewFormLink::filtersStage(const std::function<void(const QString &, const QString &)> &replace)
{
    const QHash<int, QString> texts = filterPane ? filterPane->filterTexts() : QHash<int, QString>();
    const QList<int> pending = prepareFiltersReplaceHash(texts);
    for (auto it = replaceHash.constBegin(); it != replaceHash.constEnd(); ++it) {
        UserMessages::processUiEvents();
        replace(it.key(), it.value());
    }
    replaceHash.clear();
    // The card-field stage fills what lies outside the regions: constants, functions and the
    // values of the records chosen in object-link filters, which come with their answer.
    if (!sendFiltersExportRequest(pending, texts))
        runStage(ExportStage::Fields);
}

void viewFormLink::totalsStage(const std::function<void(const QString &, const QString &)> &replace)
{
    if (!listPane)
        return;
    const QHash<QString, QString> totals = listPane->totalsReplaceHash();
    for (auto it = totals.constBegin(); it != totals.constEnd(); ++it)
        replace(it.key(), it.value());
}

// Collects the attached files the placeholders named that are not yet in the project's "_files"
// folder, each once, and leaves out names that are not plain file names.
void viewFormLink::downloadFilesUsedInTemplate()
{
    qDebug() << "viewFormLink::downloadFilesUsedInTemplate";
    const QDir files(QDir(m_host.project->projectFolder(m_host.project->projectName)).filePath(QStringLiteral("_files")));
    QStringList missing;
    for (const QString &name : qAsConst(replaceHashFiles)) {
        if (Req::isPlainName(name) && !files.exists(name) && !missing.contains(name))
            missing << name;
    }
    qDebug() << "files2download:" << missing;
    // Nothing to fetch, or no transfer for this storage: the document goes on with what is here.
    if (missing.isEmpty() || !fileTransfer::download(m_host, this, missing, false, true))
        makeTemplateContinue();
}

void viewFormLink::makeTemplateContinue()
{
    qDebug() << "makeTemplateContinue" << templateType;
    runStage(ExportStage::Fields);
}

// Ends an export at any point, including while the template is still being fetched. An empty
// message, as after a cancel by the user, ends it silently.
void viewFormLink::abortExport(const QString &why, const QString &message)
{
    qDebug() << "viewFormLink::abortExport:" << why;
    documentTimer->stop();
    // Close comes before removeBarcodeImages(), so the picture files are still on disk while the
    // document that may use them is open.
    runStage(ExportStage::Close);
    childListQueue.clear();
    m_listRegionsLeft = 0;
    m_fetchName.clear();
    m_fetchFolder.clear();
    removeBarcodeImages();
    m_host.messages->hideProgress();
    m_exportRunning = false;
    setDocumentsEnabled(true);
    if (!message.isEmpty())
        m_host.messages->showMessage(message, 0, nullptr);
}

bool viewFormLink::cancelledByUser()
{
    if (!m_exportRunning || !m_host.messages->progressOverlay()->serveEvents())
        return false;
    abortExport(QStringLiteral("cancelled by the user"));
    return true;
}

// The good ending. Unlike abortExport() it does not run Close, so the document stays open for the
// user. Pictures that were refused are reported only now, in one message.
void viewFormLink::finishExport()
{
    documentTimer->stop();
    m_host.messages->hideProgress();
    removeBarcodeImages();
    m_exportRunning = false;
    setDocumentsEnabled(true);
    const QString refused = templateVocabulary::refusedPicturesText(refusedPictures);
    refusedPictures.clear();
    if (!refused.isEmpty())
        m_host.messages->showMessage(refused, 0, nullptr);
}

void viewFormLink::removeBarcodeImages()
{
    exportPictures.reset();
}

// Empty outside an export and also when the temporary folder could not be created, so users of it
// must handle having no folder.
QString viewFormLink::barcodeFolder() const
{
    return exportPictures && exportPictures->isValid() ? exportPictures->path() : QString();
}

void viewFormLink::documentProgressTimeout()
{
    // The format holds two or three of the arguments.
    QString text = progressFormat;
    // QString::arg fills the lowest numbered marker left, so the order of the arguments is the
    // order of the markers. "%1: %2" takes the list name and the record, and the total is then
    // skipped because no marker remains.
    for (const QString &argument : {progressListName, progressRecord, progressTotal}) {
        if (text.contains(QLatin1Char('%')))
            text = text.arg(argument);
    }
    m_host.messages->setProgressText(text);
}

// The timer refreshes the text once a second until finishExport() or abortExport() stops it. The
// record starts empty and has to be set while the pasting goes on.
void viewFormLink::startProgress(const QString &format, const QString &listName, int total)
{
    progressFormat = format;
    progressListName = listName;
    progressRecord = QString();
    progressTotal = QString::number(total);
    documentTimer->start(1000);
}

QString viewFormLink::clipboardWarning()
{
    return QLatin1Char('\n') + trc(QStringLiteral("CLIPBOARD IS USED. DO NOT COPY/PASTE!"));
}

QString viewFormLink::clipboardBrokenText()
{
    return trc(QStringLiteral("Creation of the document interrupted: clipboard operation was performed."));
}
