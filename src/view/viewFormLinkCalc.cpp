// The documents of a link form in Calc: a list region is the rows between the row of its start
// marker and the row of its end marker; both marker rows go, the region's rows stand once per
// record and each copy is filled with its record. Then the card's fields and pictures, totals,
// filters and deleted rows, and the spreadsheet is shown.
#include "viewFormLink.h"

#include "MainWindow.h"
#include "OM/form/omFormLink.h"
#include "OM/form/omFormLinkChild.h"
#include "OM/omLinkTree.h"
#include "aList/avListLink.h"
#include "classes/CardDocument.h"
#include "classes/Translator.h"
#include "classes/templateVocabulary.h"
#include "office/CalcAutomation.h"
#include "office/OfficeClipboard.h"
#include "office/OfficeSession.h"

#include <QDebug>
#include <QTimer>
#include <QUuid>

using namespace Enums;

// Opens the template and counts the cells holding the form's start marker, even inside a longer
// text. A cell with two such markers still counts once. The count and a check for child regions go
// to chooseRoad, which picks what follows.
void viewFormLink::calc_open(const QString &path)
{
    const bool opened = startDocument(
        QStringLiteral(" Calc"),
        [this] {
            calcAutomation = std::make_unique<CalcAutomation>();
            return calcAutomation->hasDesktop();
        },
        [this, &path] { return calcAutomation->open(path, true, true); });
    if (!opened)
        return;
    const QStringList cells = calcAutomation->allCellTexts();
    templatePlaceholders = templateVocabulary::spreadsheetPlaceholders(cells);
    const QString start = templateVocabulary::listStartMarker(formName());
    int regions = 0;
    for (const QString &cell : cells)
        regions += cell.contains(start) ? 1 : 0;
    // A child region's start marker is the whole text of its cell.
    chooseRoad(regions, [&cells](const QString &child) { return cells.contains(templateVocabulary::listStartMarker(child)); });
}

// Deletes one pair of marker rows and leaves the region in rowStart and rowEnd. rowStart is the
// region's first row counted from 1, and rowEnd is the distance from its first row to its last,
// not a row number. The later selecting, cloning and filling rely on both.
bool viewFormLink::calc_cutMarkerRows(const QString &listName)
{
    // A start marker inside a longer text marks a region but names no row: nothing is deleted.
    if (!calcAutomation->allCellTexts().contains(templateVocabulary::listStartMarker(listName))) {
        qDebug() << "no row holds" << templateVocabulary::listStartMarker(listName) << ", GO TO NEXT";
        return false;
    }
    // The end marker goes first because deleting it does not move the start marker above it. With
    // deleteLine giving 8 for the end and 4 for the start, three rows lie between them: rowStart
    // becomes 5 and rowEnd 8 - 4 - 2 = 2, so the region is rows 5 to 7.
    const int end = calcAutomation->deleteLine(templateVocabulary::listEndMarker(listName));
    const int start = calcAutomation->deleteLine(templateVocabulary::listStartMarker(listName));
    rowStart = start + 1;
    rowEnd = end - start - 2;
    // Markers on neighbouring rows, such as 4 and 5, give rowEnd -1: a region without rows counts
    // as no region.
    if (start < 0 || end < 0 || rowEnd < 0) {
        qDebug() << "rowStart" << rowStart << ",rowEnd:" << end + 1 << rowEnd << ", GO TO NEXT";
        return false;
    }
    return true;
}

void viewFormLink::calc_deleteRegionRows()
{
    calcAutomation->selectRows(rowStart, rowStart + rowEnd, false);
    calcAutomation->deleteRows();
}

// Lays out one copy of the region per record before any data is requested. Without records the
// region is deleted and the main list is done at once. Otherwise the method ends with the request,
// and the copies are filled later in calc_pasteMainList.
void viewFormLink::calc_processMainObjList()
{
    m_mainWindow->setProgressText(trc(QStringLiteral("Preparation of the document")) + clipboardWarning());
    collectExportNames();
    if (!calc_cutMarkerRows(formName())) {
        mainListDone();
        return;
    }
    const QStringList ids = listPane ? listPane->recordIds() : QStringList();
    if (ids.isEmpty()) {
        calc_deleteRegionRows();
        mainListDone();
        return;
    }
    if (calcAutomation->cloneRows(rowStart, rowStart + rowEnd, ids.size()) < 0) {
        qDebug() << "CLIPBOARD CORRUPTED";
        abortExport(QStringLiteral("the clipboard changed"), clipboardBrokenText());
        return;
    }
    // After the cloning the clipboard holds the region's text. Its length is kept so that a later
    // stage can notice a changed clipboard, and its placeholders decide which fields are kept for
    // the request.
    const QString copied = OfficeClipboard::text();
    clipboardTextLength = copied.size();
    keepFields(exportTables.get(), usedSns(*exportTables, templateVocabulary::documentPlaceholders(copied)));
    sendListExportRequest(ids);
}

// Fills the m_pasteCount copies of the region, each with its own replaceHash. The placeholders are
// read once from the clipboard, not from the sheet, so the clipboard must still hold the region's
// text; this is checked before anything is replaced.
void viewFormLink::calc_fillRegion(const QString &listName, bool child)
{
    if (clipboardChanged()) {
        qDebug() << "!CLIPBOARD CORRUPTED" << OfficeClipboard::text() << OfficeClipboard::text().size() << clipboardTextLength;
        abortExport(QStringLiteral("the clipboard changed"), clipboardBrokenText());
        return;
    }
    const QStringList placeholders = templateVocabulary::documentPlaceholders(OfficeClipboard::text());
    startProgress(trc(QStringLiteral("Creating document (%1: record %2 of %3)")), listName, m_pasteCount);
    for (int k = 0; k < m_pasteCount; ++k) {
        MainWindow::processUiEvents();
        progressRecord = QString::number(k + 1);
        if (child)
            prepareChildReplaceHashes(placeholders);
        else
            prepareReplaceHashes(placeholders, true, false);
        // Checked after the hashes are prepared and before the sheet is touched, so an export that
        // has ended meanwhile writes no further record.
        if (!m_exportRunning)
            return;
        // Copies stand directly below each other, each rowEnd + 1 rows high. With rowStart 5 and
        // rowEnd 2, record 0 takes rows 5 to 7, record 1 rows 8 to 10 and record 2 rows 11 to 13.
        const int first = rowStart + k * (rowEnd + 1);
        calcAutomation->replaceHashInRows(first, first + rowEnd, replaceHash);
    }
    documentTimer->stop();
}

void viewFormLink::calc_pasteMainList()
{
    calc_fillRegion(formName(), false);
}

// Handles the first child of the queue and ends with a request, whose answer is pasted by
// calc_pasteChildList. An empty queue means the child lists are finished, and the card's own data
// is requested instead. Passing true to processChildList moves on to the next child.
void viewFormLink::calc_processChildList()
{
    m_mainWindow->setProgressText(trc(QStringLiteral("Preparation of the document")) + clipboardWarning());
    if (childListQueue.isEmpty()) {
        sendCardExportRequest();
        return;
    }
    omFormLinkChild *child = childListQueue.first();
    if (!calc_cutMarkerRows(child->name)) {
        processChildList(true);
        return;
    }
    const QPair<int, QString> source = collectChildExportFields(child);
    if (source.first == -1) {
        qDebug() << "GO TO NEXT";
        processChildList(true);
        return;
    }
    // The region is read through the clipboard before its data is requested: the text goes along
    // with the request, and its length is the measure for the check in calc_fillRegion.
    calcAutomation->selectRows(rowStart, rowStart + rowEnd, true);
    clipboardTextLength = OfficeClipboard::text().size();
    sendChildListExportRequest(child, source, OfficeClipboard::text());
}

void viewFormLink::calc_pasteChildList()
{
    if (m_pasteCount < 1) {
        // No children: the region goes as the text fillers' does.
        calc_deleteRegionRows();
    } else if (calcAutomation->cloneRows(rowStart, rowStart + rowEnd, m_pasteCount) < 0) {
        qDebug() << "CLIPBOARD CORRUPTED";
        abortExport(QStringLiteral("the clipboard changed"), clipboardBrokenText());
        return;
    } else {
        calc_fillRegion(currentChildName, true);
    }
    // The child stays first: a further region of the same list is done next, and once none is
    // left its markers are not found and the next child follows.
    if (m_exportRunning)
        processChildList(false);
}

// Fills the card's placeholders on all sheets, then deletes the marked rows and shows the
// document. Nothing may use calcAutomation after calc_showDocument, which releases it.
void viewFormLink::calc_processFields()
{
    prepareReplaceHashes(templateVocabulary::spreadsheetPlaceholders(calcAutomation->allCellTexts()), false, false);
    m_mainWindow->setProgressText(trc(QStringLiteral("Creating document")));
    // Pictures come before the text replacement because their cells are found by the placeholder
    // still standing there. The call also adds those placeholders to replaceHash with an empty
    // text, so the loop below removes them.
    calc_placePictures();
    for (auto it = replaceHash.constBegin(); it != replaceHash.constEnd(); ++it) {
        MainWindow::processUiEvents();
        calcAutomation->findReplace(it.key(), it.value(), false);
    }
    calcAutomation->gotoFirstCell();
    calc_processDelFunction();
    calc_showDocument();
}

// Puts a picture at every cell that holds its placeholder, so one picture can appear several
// times. A placeholder without an entry yields an empty file name and is passed over.
void viewFormLink::calc_placePictures()
{
    if (replaceHashImages.isEmpty())
        return;
    const int sheets = calcAutomation->sheetCount();
    for (int sheet = 0; sheet < sheets; ++sheet) {
        const QList<QStringList> rows = calcAutomation->sheetTexts(sheet);
        for (int row = 0; row < rows.size(); ++row) {
            for (int column = 0; column < rows.at(row).size(); ++column) {
                for (const QString &placeholder : templateVocabulary::cellPlaceholders(rows.at(row).at(column))) {
                    const QString file = replaceHashImages.value(placeholder);
                    if (!file.isEmpty())
                        calcAutomation->pictureAtCell(sheet, row, column, file);
                }
            }
        }
    }
    // The pictures stand over their cells; the placeholders' texts go.
    for (auto it = replaceHashImages.constBegin(); it != replaceHashImages.constEnd(); ++it)
        replaceHash.insert(it.key(), QString());
}

void viewFormLink::calc_processTotals()
{
    totalsStage([this](const QString &placeholder, const QString &total) {
        calcAutomation->findReplace(placeholder, total, false);
    });
}

void viewFormLink::calc_processFilters()
{
    filtersStage([this](const QString &placeholder, const QString &text) {
        calcAutomation->findReplace(placeholder, text, false);
    });
}

// Carries out the deletion placeholders. Each found placeholder is first removed from its cell,
// then its row and the rows below it are deleted up to the given count. The sign of the count does
// not matter: -2 deletes two rows, as 2 does.
void viewFormLink::calc_processDelFunction()
{
    const QHash<QString, QString> &card = exportTables->values();
    // A row to delete is marked in column A with a text no template holds, then deleted by it.
    const QString mark = QUuid::createUuid().toString();
    for (const QString &placeholder : templateVocabulary::spreadsheetPlaceholders(calcAutomation->allCellTexts())) {
        templateVocabulary::Deletion deletion;
        if (!templateVocabulary::parseDeletion(placeholder, &deletion))
            continue;
        int count = qAbs(deletion.count);
        if (deletion.conditional) {
            // Card values are keyed by the path in square brackets. If the path is unknown or its
            // value differs, the count drops to 0: the rows stay, but the placeholder's text is
            // still removed.
            const auto value = card.constFind(QLatin1Char('[') + deletion.path + QLatin1Char(']'));
            if (value == card.constEnd() || value.value() != deletion.value)
                count = 0;
        }
        for (int sheet = calcAutomation->sheetCount() - 1; sheet >= 0; --sheet) {
            const QList<QStringList> rows = calcAutomation->sheetTexts(sheet);
            // Rows are walked from the bottom up, so a deletion moves only rows already visited
            // and the indexes of the rows above stay right.
            for (int row = rows.size() - 1; row >= 0; --row) {
                for (int column = 0; column < rows.at(row).size(); ++column) {
                    const QString text = rows.at(row).at(column);
                    if (!text.contains(placeholder))
                        continue;
                    calcAutomation->setSheetCellText(sheet, row, column, QString(text).remove(placeholder));
                    // The next row moves up into the same index after each deletion, so row does
                    // not advance. The size is read again each time: a count of 3 at index 9 of 11
                    // rows deletes two rows and stops when 9 are left.
                    for (int gone = 0; gone < count && row < calcAutomation->sheetTexts(sheet).size(); ++gone) {
                        calcAutomation->setSheetCellText(sheet, row, 0, mark);
                        calcAutomation->deleteLine(mark);
                    }
                    // One hit settles the row. After a deletion another row stands at this index,
                    // and the remaining columns of the old texts no longer describe it.
                    break;
                }
            }
        }
    }
}

// Ends the export with the document left open for the user. Both results are read before the reset
// because they come from the object it destroys. A document that was not shown ends in an error
// only if the automation also reports a failure.
void viewFormLink::calc_showDocument()
{
    calcAutomation->removeMarkRows(templateVocabulary::calcEndMark());
    calcAutomation->gotoFirstCell();
    const bool shown = calcAutomation->setVisible(true);
    const bool lost = calcAutomation->failed();
    calcAutomation.reset();
    if (!shown && lost) {
        abortExport(QStringLiteral("the office was lost"), OfficeSession::notInstalledText());
        return;
    }
    finishExport();
}

// Gives up the document: unlike calc_showDocument it closes it. Once the document has been shown
// calcAutomation is null, so a later call closes nothing.
void viewFormLink::calc_quit_destroy()
{
    qDebug() << "calc_quit_destroy";
    if (calcAutomation)
        calcAutomation->closeDocument();
    calcAutomation.reset();
}
