// The documents of a link form in Excel, and in Calc the same way: the template becomes a new
// hidden workbook through the form documents' Excel filler; a list band is the rows between the
// row of its start marker and the row of its end marker, each marker the whole text of its cell;
// both marker rows go, and once the records are answered the band stands once per record, all
// copies made and filled at once, each copy's pictures and barcodes in its own cells. Then the card's fields, pictures and attached files on every
// worksheet, totals, filters and Del rows, and the workbook is shown. Every find and replace
// matches case and takes "~", "?" and "*" literally.
#include "view/viewFormLink.h"

#include "aList/avListLink.h"
#include "classes/Translator.h"
#include "control/panelProgress.h"
#include "documents/CardDocument.h"
#include "documents/fill/OfficeDocumentFiller.h"
#include "documents/templateVocabulary.h"
#include "host/ProjectContext.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "office/OfficeObject.h"
#include "office/OfficeSession.h"

#include <QDebug>
#include <QDir>
#include <QTimer>

#include <memory>

using namespace Enums;

namespace {

using Owned = OfficeObjectScope;

} // namespace

void viewFormLink::excelStage(ExportStage stage)
{
    switch (stage) {
    case ExportStage::Open:
        excel_open(templatePath);
        break;
    case ExportStage::MainList:
        excel_processMainObjList();
        break;
    case ExportStage::PasteMainList:
        excel_pasteMainList();
        break;
    case ExportStage::ChildList:
        excel_processChildList();
        break;
    case ExportStage::PasteChildList:
        excel_pasteChildList();
        break;
    case ExportStage::Fields:
        excel_processFields();
        break;
    case ExportStage::Totals:
        excel_processTotals();
        break;
    case ExportStage::Filters:
        excel_processFilters();
        break;
    case ExportStage::Close:
        excel_quit();
        break;
    }
}

void viewFormLink::excel_open(const QString &path)
{
    QDir(m_host.project->projectFolder(m_host.project->projectName)).mkpath(QStringLiteral("_resource"));
    childListSteps = 0;
    OfficeDocumentFiller::Opening opening = OfficeDocumentFiller::NoOffice;
    const bool opened = startDocument(
        QStringLiteral(" Excel"),
        [this, &path, &opening] {
            excelBook = std::make_unique<ExcelDocumentFiller>();
            excelBook->setCancelCheck([this] { return m_host.messages->progressOverlay()->serveEvents(); });
            opening = excelBook->open(path);
            excelApp = excelBook->application();
            excelWorkbook = excelBook->workbook();
            return opening != OfficeDocumentFiller::NoOffice;
        },
        [&opening] { return opening; });
    if (!opened)
        return;
    m_host.messages->setProgressText(trc(QStringLiteral("Preparation of the document")));
    excelBook->replaceEllipsis();
    const QStringList texts = excel_usedCellTexts();
    documentText = texts.join(QLatin1Char(' '));
    templatePlaceholders = templateVocabulary::spreadsheetPlaceholders(texts);
    const QString start = templateVocabulary::listStartMarker(formName());
    int regions = 0;
    for (const QString &text : texts)
        regions += text.contains(start) ? 1 : 0;
    // A child band's start marker is the whole text of its cell.
    chooseRoad(regions, [&texts](const QString &child) { return texts.contains(templateVocabulary::listStartMarker(child)); });
}

void viewFormLink::excel_forEachSheet(const std::function<bool(OfficeObject *sheet, int index)> &each)
{
    const Owned sheets(excelWorkbook ? excelWorkbook->querySubObject("Worksheets") : nullptr);
    const int count = sheets ? sheets->dynamicCall("Count()").toInt() : 0;
    for (int index = count; index >= 1; --index) {
        const Owned sheet(sheets->querySubObject("Item( int )", index));
        if (!sheet)
            continue;
        sheet->dynamicCall("Activate()");
        if (!each(sheet.get(), index))
            return;
    }
}

QList<QStringList> viewFormLink::excel_sheetRows(OfficeObject *sheet)
{
    const Owned used(sheet->querySubObject("UsedRange"));
    if (!used)
        return {};
    QList<QStringList> rows;
    for (const QVariant &row : used->property("Value").toList())
        rows << row.toStringList();
    return rows;
}

QStringList viewFormLink::excel_usedCellTexts()
{
    QStringList texts;
    excel_forEachSheet([this, &texts](OfficeObject *sheet, int) {
        for (const QStringList &row : excel_sheetRows(sheet)) {
            for (const QString &text : row) {
                if (!text.isEmpty())
                    texts << text;
            }
        }
        return true;
    });
    return texts;
}

void viewFormLink::excel_replaceAll(const QString &what, const QString &replacement)
{
    excelBook->replaceEverywhere({{what, replacement}});
}

void viewFormLink::excel_fixQuotes()
{
    excel_replaceAll(QStringLiteral("''"), QStringLiteral("\""));
}

void viewFormLink::excel_processTotals()
{
    totalsStage([this](const QString &placeholder, const QString &total) { excel_replaceAll(placeholder, total); });
}

void viewFormLink::excel_processFilters()
{
    // A text field's filter text stays a text in a cell it fills alone.
    filtersStage([this](const QString &placeholder, const QString &text) {
        excelBook->replaceEverywhere({{placeholder, text}}, ExcelDocumentFiller::textsOf(*exportTables));
    });
}

void viewFormLink::excel_showDocument()
{
    if (cancelledByUser())
        return;
    // The workbook stays open in the office; the automation objects go.
    if (!excelBook->show()) {
        abortExport(QStringLiteral("the workbook could not be shown"), OfficeSession::documentFailedText());
        return;
    }
    excelBook.reset();
    finishExport();
}

void viewFormLink::excel_quit()
{
    if (excelBook)
        excelBook->abort();
    excelBook.reset();
}

bool viewFormLink::excel_findBand(const QString &listName)
{
    excelRegion = ExcelDocumentFiller::Region();
    if (excelBook->findRegion(templateVocabulary::listStartMarker(listName), templateVocabulary::listEndMarker(listName),
                              ExcelDocumentFiller::WholeCells, &excelRegion))
        return true;
    qDebug() << "no band of" << listName << ", GO TO NEXT";
    return false;
}

bool viewFormLink::excel_repeatBand(int copies)
{
    if (excelBook->repeatRegion(&excelRegion, copies) == ExcelDocumentFiller::Prepared)
        return true;
    if (cancelledByUser())
        return false;
    qDebug() << "CLIPBOARD CORRUPTED";
    abortExport(QStringLiteral("the clipboard changed"), clipboardBrokenText());
    return false;
}

void viewFormLink::excel_fillBand(const QString &listName, bool child)
{
    startProgress(trc(QStringLiteral("Creating document (%1: record %2 of %3)")) + (child ? clipboardWarning() : QString()),
                  listName, m_pasteCount);
    const OfficeDocumentFiller::Filling filled = excelBook->fillRegion(
        &excelRegion, m_pasteCount,
        [this, child](int, const QStringList &placeholders, QHash<QString, QString> *texts,
                      QHash<QString, QString> *pictures) {
            if (child)
                prepareChildReplaceHashes(placeholders);
            else
                prepareReplaceHashes(placeholders, true, false);
            // Each copy's pictures stand in its own cells.
            sortValues(texts, pictures);
        },
        // Rows done of rows: shown at the first row, then every second.
        [this](int row) {
            progressRecord = QString::number(row);
            if (row == 1)
                documentProgressTimeout();
        },
        ExcelDocumentFiller::textsOf(child ? *childTables : *exportTables));
    documentTimer->stop();
    if (!m_exportRunning || cancelledByUser())
        return;
    if (filled == OfficeDocumentFiller::ClipboardTaken)
        abortExport(QStringLiteral("the clipboard changed"), clipboardBrokenText());
    else if (filled == OfficeDocumentFiller::Failed)
        abortExport(QStringLiteral("the office failed"), OfficeSession::documentFailedText());
}

void viewFormLink::excel_processMainObjList()
{
    m_host.messages->setProgressText(trc(QStringLiteral("Preparation of the document")) + clipboardWarning());
    collectExportNames();
    if (!excel_findBand(formName())) {
        mainListDone();
        return;
    }
    copiedRegionText = excelRegion.text;
    clipboardTextLength = copiedRegionText.size();
    // Without records the band goes; a band without text stands once per record unfilled.
    const int records = listPane && !listPane->recordIds().isEmpty() ? listPane->filteredCount : 0;
    if (records == 0 || copiedRegionText.isEmpty()) {
        if (excel_repeatBand(records))
            mainListDone();
        return;
    }
    keepFields(exportTables.get(), usedSns(*exportTables, templateVocabulary::documentPlaceholders(copiedRegionText)));
    askListRecords();
}

void viewFormLink::excel_pasteMainList()
{
    if (excel_repeatBand(m_pasteCount) && m_pasteCount > 0)
        excel_fillBand(formName(), false);
}

void viewFormLink::excel_processChildList()
{
    childListStep([this](const QString &child) { return excel_findBand(child) ? excelRegion.text : QString(); });
}

void viewFormLink::excel_pasteChildList()
{
    qDebug() << "insert" << m_pasteCount << "records";
    // Without children the band goes as well.
    if (!excel_repeatBand(m_pasteCount))
        return;
    if (m_pasteCount > 0)
        excel_fillBand(currentChildName, true);
    if (m_exportRunning)
        runStage(ExportStage::ChildList);
}

void viewFormLink::excel_processFields()
{
    if (!excelBook)
        return;
    startProgress(trc(QStringLiteral("Creating document (field %1 of %2)")), QString(), 0);
    // Each worksheet is filled with the placeholders it holds; attached pictures stand where
    // their placeholders are, attached text files give their text.
    const bool filled = excelBook->fillFields(
        [&](const QStringList &placeholders, QHash<QString, QString> *texts, QHash<QString, QString> *pictures) {
            prepareReplaceHashes(placeholders, false, true);
            sortValues(texts, pictures);
        },
        [this](int done, int total) {
            progressListName = QString::number(done);
            progressRecord = progressTotal = QString::number(total);
        },
        ExcelDocumentFiller::textsOf(*exportTables));
    documentTimer->stop();
    if (cancelledByUser())
        return;
    if (!filled) {
        abortExport(QStringLiteral("Excel gives no cells or pictures of a worksheet"), OfficeSession::documentFailedText());
        return;
    }
    excel_fixQuotes();
    excelBook->reapplyWrapText();
    excel_processDelFunction();
    excel_showDocument();
}

void viewFormLink::excel_processDelFunction()
{
    const QHash<QString, QString> &card = exportTables->values();
    QStringList deletions;
    for (const QString &placeholder : qAsConst(templatePlaceholders)) {
        if (placeholder.startsWith(QLatin1String("[Del(")) && placeholder.contains(QLatin1Char(')')))
            deletions << placeholder;
    }
    // Never more rows than the sheet uses from a placeholder down.
    excelBook->deleteMarkedRows(
        deletions,
        [&card](const QString &placeholder) {
            templateVocabulary::Deletion deletion;
            if (!templateVocabulary::parseDeletion(placeholder, &deletion))
                return 0;
            // A condition that fails, or names no card value, deletes no row at any occurrence.
            if (deletion.conditional) {
                const auto value = card.constFind(QLatin1Char('[') + deletion.path + QLatin1Char(']'));
                if (value == card.constEnd() || value.value() != deletion.value)
                    return 0;
            }
            return qAbs(deletion.count);
        },
        true, true);
}
