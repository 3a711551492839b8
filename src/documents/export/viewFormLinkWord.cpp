// The documents of a link form in Word and in Writer, on the form documents' Word filler (the
// office serves Writer templates behind Word's surface): the template becomes a new hidden
// document; a list part between its markers is cut out once and pasted back once per record at
// its place (every record's copy filled here first, all of them taken by the office in one call);
// child parts likewise per child record; then the card's fields, pictures and attached files,
// totals, filters and Del placeholders, and the document is shown. Every find matches case:
// placeholders are case-sensitive.
//
// The two kinds keep their own ways: a Writer list part between markers on lines of their own
// leaves the end marker's empty paragraph, a Writer picture stands at every occurrence of its
// placeholder, a Del placeholder Writer cannot carry out stays as typed, a start marker without
// its end marker leaves that Writer part as it is, and double apostrophes become quotes in Word
// only.
#include "view/viewFormLink.h"

#include "aList/avListLink.h"
#include "classes/Translator.h"
#include "control/panelProgress.h"
#include "documents/CardDocument.h"
#include "documents/fill/WordDocumentFiller.h"
#include "documents/templateVocabulary.h"
#include "host/OfficeState.h"
#include "host/ProjectContext.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "office/OfficeSession.h"

#include <QDebug>
#include <QDir>
#include <QTimer>

using namespace Enums;

void viewFormLink::wordStage(ExportStage stage)
{
    switch (stage) {
    case ExportStage::Open:
        word_open(templatePath);
        break;
    case ExportStage::MainList:
        word_processMainObjList();
        break;
    case ExportStage::PasteMainList:
        word_pasteRegion(formName(), false);
        break;
    case ExportStage::ChildList:
        word_processChildList();
        break;
    case ExportStage::PasteChildList:
        word_pasteRegion(currentChildName, true);
        if (m_exportRunning)
            runStage(ExportStage::ChildList);
        break;
    case ExportStage::Fields:
        word_processFields();
        break;
    case ExportStage::Totals:
        totalsStage([this](const QString &placeholder, const QString &total) {
            wordFiller->replaceEverywhere({{placeholder, total}});
        });
        break;
    case ExportStage::Filters:
        filtersStage([this](const QString &placeholder, const QString &text) {
            wordFiller->replaceEverywhere({{placeholder, text}});
        });
        break;
    case ExportStage::Close:
        word_quit();
        break;
    }
}

void viewFormLink::word_open(const QString &path)
{
    QDir(m_host.project->projectFolder(m_host.project->projectName)).mkpath(QStringLiteral("_resource"));
    childListSteps = 0;
    OfficeDocumentFiller::Opening opening = OfficeDocumentFiller::NoOffice;
    const bool opened = startDocument(
        templateType == TT_Writer ? QStringLiteral(" Writer") : QStringLiteral(" Word"),
        [this, &path, &opening] {
            const bool writer = templateType == TT_Writer;
            wordFiller = std::make_unique<WordDocumentFiller>(m_host.office->wordVersion);
            wordFiller->setPicturesOnce(!writer);
            wordFiller->setRegionEnd(writer ? WordDocumentFiller::ParagraphStays
                                            : WordDocumentFiller::InlineKeepsParagraph);
            wordFiller->setUnreadDeletionsStay(writer);
            wordFiller->setCancelCheck([this] { return m_host.messages->progressOverlay()->serveEvents(); });
            opening = wordFiller->open(path);
            wordApp = wordFiller->application();
            wordDoc = wordFiller->document();
            return opening != OfficeDocumentFiller::NoOffice;
        },
        [&opening] { return opening; });
    if (!opened)
        return;
    m_host.messages->setProgressText(trc(QStringLiteral("Preparation of the document")));
    wordFiller->replaceEllipsis();
    documentText = wordFiller->documentText();
    if (documentText.isNull()) {
        abortExport(QStringLiteral("the document's text cannot be read"), OfficeSession::documentFailedText());
        return;
    }
    templatePlaceholders = templateVocabulary::documentPlaceholders(documentText);
    chooseRoad(documentText.count(QLatin1Char('[') + formName() + QStringLiteral("...")), [this](const QString &child) {
        return documentText.contains(QLatin1Char('[') + child + QStringLiteral("..."));
    });
}

void viewFormLink::word_processMainObjList()
{
    qDebug() << "word_processMainObjList";
    m_host.messages->setProgressText(trc(QStringLiteral("Preparation of the document")) + clipboardWarning());
    // Each part asks for the names it uses out of the whole tables.
    collectExportNames();
    const QString start = wordFiller->findMarker(templateVocabulary::listStartMarker(formName()));
    const QString end = wordFiller->findMarker(templateVocabulary::listEndMarker(formName()));
    if ((start.isEmpty() || end.isEmpty()) && templateType == TT_Writer) {
        // The part stays as typed; the next one, or the stages after the lists.
        mainListDone();
        return;
    }
    if (start.isEmpty() || end.isEmpty()) {
        abortExport(QStringLiteral("the list markers of ") + formName() + QStringLiteral(" are missing"),
                    OfficeSession::documentFailedText());
        return;
    }
    copiedRegionText = wordFiller->cutRegion(start, end);
    clipboardTextLength = copiedRegionText.size();
    keepFields(exportTables.get(), usedSns(*exportTables, templateVocabulary::documentPlaceholders(copiedRegionText)));
    // Nothing to ask for this part: the next one, or the stages after the lists.
    if (copiedRegionText.isEmpty() || !askListRecords())
        mainListDone();
}

void viewFormLink::word_pasteRegion(const QString &listName, bool child)
{
    if (m_pasteCount < 1)
        return;
    startProgress(trc(QStringLiteral("Creating document (%1: record %2 of %3)")) + clipboardWarning(), listName,
                  m_pasteCount);
    // Every record's copy is made first, each call taking the next record's values; the office
    // then takes all of them in one call.
    const OfficeDocumentFiller::Filling filled = wordFiller->pasteRows(
        m_pasteCount, clipboardTextLength,
        [this, child](int, const QStringList &placeholders, QHash<QString, QString> *texts,
                      QHash<QString, QString> *pictures) {
            if (child)
                prepareChildReplaceHashes(placeholders);
            else
                prepareReplaceHashes(placeholders, true, false);
            sortValues(texts, pictures);
        },
        [this](int row) {
            progressRecord = QString::number(row);
            // Rows done of rows: shown at the first row, then every second.
            if (row == 1)
                documentProgressTimeout();
        });
    documentTimer->stop();
    word_ended(filled, QStringLiteral("Word took no copies of the list part"));
}

bool viewFormLink::word_ended(OfficeDocumentFiller::Filling filled, const QString &why)
{
    if (!m_exportRunning)
        return true;
    if (filled == OfficeDocumentFiller::Filled && wordFiller->isOpen())
        return false;
    if (wordFiller->cancelled())
        abortExport(QStringLiteral("cancelled by the user"));
    else if (filled == OfficeDocumentFiller::ClipboardTaken)
        abortExport(QStringLiteral("the clipboard changed"), clipboardBrokenText());
    else
        abortExport(why, OfficeSession::documentFailedText());
    return true;
}

void viewFormLink::word_processChildList()
{
    childListStep([this](const QString &child) {
        const QString start = wordFiller->findMarker(templateVocabulary::listStartMarker(child));
        const QString end = wordFiller->findMarker(templateVocabulary::listEndMarker(child));
        return start.isEmpty() || end.isEmpty() ? QString() : wordFiller->cutRegion(start, end);
    });
}

void viewFormLink::word_processFields()
{
    qDebug() << "word_processFields";
    documentText = wordFiller->documentText();
    if (documentText.isNull()) {
        abortExport(QStringLiteral("the document's text cannot be read"), OfficeSession::documentFailedText());
        return;
    }
    templatePlaceholders = templateVocabulary::documentPlaceholders(documentText);
    prepareReplaceHashes(templatePlaceholders, false, false);
    QHash<QString, QString> texts;
    QHash<QString, QString> pictures;
    sortValues(&texts, &pictures);
    if (!texts.isEmpty())
        startProgress(trc(QStringLiteral("Creating document (field %1 of %2)")), QString(), texts.size());
    const bool filled = wordFiller->fillFields(texts, pictures, [this](int done, int) {
        progressListName = QString::number(done);
        progressRecord = progressTotal;
    });
    documentTimer->stop();
    if (word_ended(filled ? OfficeDocumentFiller::Filled : OfficeDocumentFiller::Failed,
                   QStringLiteral("Word gives no selection to search")))
        return;
    wordFiller->applyDeletions(exportTables->values());
    if (templateType == TT_Word)
        wordFiller->replaceEverywhere({{QStringLiteral("''"), QStringLiteral("\"")}});
    if (!wordFiller->show()) {
        abortExport(QStringLiteral("the document could not be shown"), OfficeSession::documentFailedText());
        return;
    }
    wordFiller.reset();
    finishExport();
}

void viewFormLink::word_quit()
{
    // The filler may be in the middle of a step that served the events which ended the export:
    // it closes its document now and goes with the next export.
    if (wordFiller)
        wordFiller->abort();
}
