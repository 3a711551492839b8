// The road of a balance form's document: the chosen template found (or fetched into the
// template cache), opened in Word or Excel, its regions repeated per card row, the filter
// placeholders, the values of the records chosen in object filters, the fields, the document
// shown.
#include "view/viewFormBal.h"

#include "OM/form/omFormBal.h"
#include "aFilter/avFilterBal.h"
#include "aList/avListBal.h"
#include "classes/Translator.h"
#include "control/panelProgress.h"
#include "data/requestText.h"
#include "documents/BalanceDocument.h"
#include "documents/fill/WordDocumentFiller.h"
#include "host/ProjectContext.h"
#include "host/StructureAccess.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "office/OfficeSession.h"
#include "view/formTemplates.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

using namespace Enums;

// The name waits in pendingTemplateName because exportToOffice() takes no argument. With a filled
// filter, applying it comes first and the name stays parked until exportToOffice() collects it.
void viewFormBal::exportToOfficeClicked(const QString &templateName)
{
    pendingTemplateName = templateName;
    if (m_filter->isEmpty())
        exportToOffice();
    else
        m_filter->btnApplyClicked();
}

// Takes the parked name and clears it at once, so a further call without a new click finds it
// empty and starts nothing.
void viewFormBal::exportToOffice()
{
    const QString name = pendingTemplateName;
    pendingTemplateName.clear();
    if (name.isEmpty())
        return;
    m_templates->choose(name);
    m_templates->usePending(m_list->getSelectedId());
}

void viewFormBal::templateReady(const QString &path)
{
    // Stored before the signal and the opening, since the later steps read the path again to tell
    // Word from Excel and to check that the file is still there.
    templatePath = QDir::toNativeSeparators(path);
    emit TemplateReady(path);
    openTemplate();
}

void viewFormBal::openTemplate()
{
    // A file that is gone ends the export without a message; only the overlay is taken down.
    if (!QFileInfo(templatePath).isFile()) {
        m_host.messages->hideProgress();
        return;
    }
    // Writer and Calc templates take the ways of Word and Excel, which the office serves alike.
    switch (templateVocabulary::templateKindOfFile(templatePath)) {
    case TT_Word:
    case TT_Writer:
        word_open();
        break;
    case TT_Excel:
    case TT_Calc:
        excel_open();
        break;
    default:
        m_host.messages->hideProgress();
        break;
    }
}

void viewFormBal::exportOfficeFiltersResponse(const QByteArray &answer)
{
    // The answer comes back through the event loop, and a cancel or failure meanwhile has dropped
    // the filler. Such a late answer is ignored here.
    if (!exporting())
        return;
    m_document->readFiltersAnswer(Req::payloadText(answer), isWordTemplate());
    processFields();
}

void viewFormBal::processFields()
{
    if (!QFileInfo(templatePath).isFile())
        return;
    if (isWordTemplate())
        word_processFields();
    else
        excel_processFields();
}

// Replaces what is known at once through the caller's Word or Excel function, then goes on one of
// two ways: straight to the fields, or by a request whose answer resumes in
// exportOfficeFiltersResponse(). Nothing may be placed after this call on the assumption that the
// document is finished.
void viewFormBal::processFilters(
    const std::function<void(const QHash<QString, QString> &, const QSet<QString> &textFields)> &replace)
{
    const QHash<int, QString> filters = m_filter->filterValuesForExport();
    QHash<QString, QString> texts;
    QSet<QString> textFields;
    const QList<int> pending = m_document->filterPlaceholders(filters, &texts, &textFields);
    replace(texts, textFields);
    // The fields outside the regions are filled in every case, with or without chosen records.
    if (pending.isEmpty()) {
        processFields();
        return;
    }
    emit RequestData(RC_ExportOfficeFilters, m_document->filtersRequest(pending, filters).toUtf8());
}

QString viewFormBal::projectFolder() const
{
    return m_host.project->projectFolder(m_host.project->projectName);
}

QString viewFormBal::resourceFolder() const
{
    return QDir(projectFolder()).filePath(QStringLiteral("_resource"));
}

bool viewFormBal::prepareDocument()
{
    // Without list columns there is nothing to fill, and both opening methods abort on false.
    if (m_document->prepareListColumns() == 0)
        return false;
    m_document->setConstants(m_host.structure->getConstants() ? *m_host.structure->getConstants()
                                                          : QHash<QString, QString>());
    const QString resource = resourceFolder();
    m_document->setImageFinder([this, resource](const QString &name) {
        const QString file = m_host.project->findResourceImage(name);
        return file.isEmpty() ? QString() : QDir(resource).absoluteFilePath(file);
    });
    return true;
}

// True only while a filler exists and holds an open document, so it turns false after showing,
// quitting or aborting.
bool viewFormBal::exporting() const
{
    return (m_wordDoc && m_wordDoc->isOpen()) || (m_excelBook && m_excelBook->isOpen());
}

bool viewFormBal::isWordTemplate() const
{
    const TemplateType kind = templateVocabulary::templateKindOfFile(templatePath);
    return kind == TT_Word || kind == TT_Writer;
}

// Leaves its result in m_hashes, which the next call fills anew, so callers copy what they need
// first. Row -1 means no card row, as for the fields outside the regions. The barcode folder is
// made on first use and kept for all rows, because the picture paths must stay valid until
// finishExport().
void viewFormBal::prepareReplaceHashes(const QStringList &placeholders, int row, bool cellMode)
{
    if (!m_barcodes)
        m_barcodes = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("vexa-barcodes-XXXXXX")));
    m_document->setRow(row);
    templateVocabulary vocabulary(*m_document, m_textFunc, m_barcodes->isValid() ? m_barcodes->path() : QString());
    vocabulary.collectRefusals(&m_refusedPictures);
    vocabulary.setQuoteDigits(cellMode);
    vocabulary.prepareReplaceHashes(placeholders, &m_hashes);
    // Back to no row, so that whatever reads the document next does not pick up values of the row
    // just filled.
    m_document->setRow(-1);
}

QHash<QString, QString> viewFormBal::existingPictures() const
{
    QHash<QString, QString> pictures;
    for (auto it = m_hashes.images.constBegin(); it != m_hashes.images.constEnd(); ++it) {
        // A relative name is resolved against the resource folder, while an absolute path passes
        // through unchanged.
        const QString file = QDir(resourceFolder()).absoluteFilePath(it.value());
        if (QFileInfo(file).isFile())
            pictures.insert(it.key(), file);
        else
            qWarning() << "viewFormBal: no picture" << file;
    }
    return pictures;
}

OfficeDocumentFiller::RowResolver viewFormBal::cardRowValues(bool cellMode)
{
    return [this, cellMode](int row, const QStringList &placeholders, QHash<QString, QString> *texts,
                            QHash<QString, QString> *pictures) {
        prepareReplaceHashes(placeholders, row, cellMode);
        *texts = m_hashes.texts;
        *pictures = existingPictures();
    };
}

// On false the export has already been aborted and its message shown; the caller only has to
// return.
bool viewFormBal::documentOpened(OfficeDocumentFiller::Opening opened)
{
    if (opened == OfficeDocumentFiller::Opened)
        return true;
    const QString failure = OfficeDocumentFiller::openingFailure(opened, templatePath);
    abortExport(failure.isEmpty() ? OfficeSession::documentFailedText() : failure);
    return false;
}

bool viewFormBal::regionFilled(OfficeDocumentFiller::Filling filled)
{
    stopDocumentProgress();
    // Asked before the filling result is judged, so a user who cancels gets no failure message on
    // top.
    if (cancelledByUser())
        return false;
    switch (filled) {
    case OfficeDocumentFiller::Filled:
        return true;
    case OfficeDocumentFiller::ClipboardTaken:
        abortExport(trc(QStringLiteral("Creation of the document interrupted: clipboard operation was performed.")));
        break;
    case OfficeDocumentFiller::Failed:
        abortExport(OfficeSession::documentFailedText());
        break;
    }
    return false;
}

void viewFormBal::abortExport(const QString &message)
{
    stopDocumentProgress();
    word_quit();
    excel_quit();
    // Emptied before finishExport(), which would otherwise report refused pictures for a document
    // that was not made.
    m_refusedPictures.clear();
    finishExport();
    if (!message.isEmpty())
        m_host.messages->showMessage(message, 0, nullptr);
}

// Lets the overlay handle events and, on a cancel, aborts right here. After true both fillers are
// destroyed, so the caller must not touch them.
bool viewFormBal::cancelledByUser()
{
    if (!m_host.messages->progressOverlay()->serveEvents())
        return false;
    abortExport();
    return true;
}

// Successful and aborted exports both end here, so the refusals are cleared for the next run.
void viewFormBal::finishExport()
{
    m_host.messages->hideProgress();
    // Pictures are embedded in the document: the folder of the barcodes goes.
    m_barcodes.reset();
    const QString refused = templateVocabulary::refusedPicturesText(m_refusedPictures);
    m_refusedPictures.clear();
    if (!refused.isEmpty())
        m_host.messages->showMessage(refused, 0, nullptr);
}

// Only stores the text's parts and starts the one-second timer; the fillers' callbacks then change
// the arguments, and documentProgressTimeout() puts them together. A running timer keeps its beat.
void viewFormBal::startDocumentProgress(const QString &textTemplate, const QString &arg1, const QString &arg2,
                                        const QString &arg3)
{
    m_progressTextTemplate = textTemplate;
    m_progressArg1 = arg1;
    m_progressArg2 = arg2;
    m_progressArg3 = arg3;
    if (!m_documentProgressTimer->isActive())
        m_documentProgressTimer->start(1000);
}

std::function<void(int, int)> viewFormBal::fieldProgress()
{
    return [this](int done, int total) {
        m_progressArg1 = QString::number(done);
        m_progressArg2 = QString::number(total);
    };
}

// The cancel check stands before any use of filler, because a cancel destroys the object it points
// to. The deletions come after filling and only when it succeeded.
bool viewFormBal::fieldsFilled(OfficeDocumentFiller *filler, bool filled)
{
    stopDocumentProgress();
    if (cancelledByUser())
        return false;
    if (!filled) {
        abortExport(OfficeSession::documentFailedText());
        return false;
    }
    filler->applyDeletions([this](const templateVocabulary::Deletion &deletion) {
        return m_document->deletionApplies(deletion);
    });
    return true;
}

void viewFormBal::stopDocumentProgress()
{
    m_documentProgressTimer->stop();
}

void viewFormBal::documentProgressTimeout()
{
    // %1 to %3 once each, whatever the arguments hold.
    const QString arguments[3] = {m_progressArg1, m_progressArg2, m_progressArg3};
    QString text;
    // One pass over the template, so inserted text is not searched again: with "%1: record %2 of
    // %3" and the arguments "A%2", "5" and "20" the result is "A%2: record 5 of 20".
    for (int i = 0; i < m_progressTextTemplate.size(); ++i) {
        const QChar c = m_progressTextTemplate.at(i);
        // A last character or a non-digit gives -1, which leaves the percent sign as plain text.
        // Just one digit counts: "%12" becomes the first argument followed by "2".
        const int n = i + 1 < m_progressTextTemplate.size() ? m_progressTextTemplate.at(i + 1).digitValue() : -1;
        if (c == QLatin1Char('%') && n >= 1 && n <= 3) {
            text += arguments[n - 1];
            ++i;
        } else {
            text += c;
        }
    }
    m_host.messages->setProgressText(text);
}
