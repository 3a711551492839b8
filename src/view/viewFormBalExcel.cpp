// A balance form's document in Excel: the template opened hidden as a new workbook, the rows of
// each list region copied once per card row and each copy filled with its row, then the filters,
// the fields and pictures of every worksheet, the "Del(" rows, and the workbook shown.
#include "viewFormBal.h"

#include "MainWindow.h"
#include "OM/form/omFormBal.h"
#include "aDetail/avCardBal.h"
#include "classes/BalanceDocument.h"
#include "classes/Translator.h"
#include "office/OfficeClipboard.h"
#include "office/OfficeDocumentFiller.h"
#include "office/OfficeFind.h"
#include "office/OfficeObject.h"
#include "office/OfficeSession.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Excel's own number for looking in values: Find compares what the cells show, not the formulas
// behind them.
const int xlValues = -4163;
// Columns that may hold hidden parts of a region.
const int lastWatchedColumn = 99;
// A Del placeholder deletes rows at this many places of a worksheet at most.
const int maxDeletionsPerSheet = 19;

// Row address as Excel's Rows() takes it, both ends included: 5 and 7 give "5:7", and a single row
// is "5:5".
QString rowsAddress(int first, int last)
{
    return QStringLiteral("%1:%2").arg(first).arg(last);
}

// A hit as it was at the moment of the search, with Excel's row and column numbers counted from 1.
// Deleting rows or replacing text afterwards does not update it.
struct FoundCell
{
    int row;
    int column;
    QString text;
};

// Every cell of the worksheet whose value holds the text, by rows from the one after A1 (A1
// itself last).
QList<FoundCell> cellsHolding(OfficeObject *sheet, OfficeObject *cells, const QString &text)
{
    // Without a hit, or when Excel gives no position for it, the list stays empty. Callers take
    // that as "not on this worksheet".
    QList<FoundCell> found;
    OfficeObject *a1 = sheet->querySubObject("Range(const QVariant&)", QStringLiteral("A1"));
    OfficeObject *cell = cells->querySubObject("Find(const QVariant&, const QVariant&, const QVariant&)",
                                               OfficeDocumentFiller::excelSearchText(text), a1 ? a1->asVariant() : QVariant(),
                                               xlValues);
    int firstRow = 0;
    int firstColumn = 0;
    if (!cell || !OfficeFind::readInt(cell->property("Row"), &firstRow)
        || !OfficeFind::readInt(cell->property("Column"), &firstColumn))
        return found;
    int row = firstRow;
    int column = firstColumn;
    // FindNext starts over at the top after the last hit, so the loop ends when the first cell
    // comes round again. The cells must keep their text meanwhile: if the first one no longer
    // matched, its position would not come back.
    do {
        MainWindow::processUiEvents();
        found.append({row, column, cell->dynamicCall("Value()").toString()});
        // FindNext repeats the settings of the latest Find, so no other search may be put between
        // the two calls.
        cell = cells->querySubObject("FindNext(QVariant)", cell->asVariant());
    } while (cell && OfficeFind::readInt(cell->property("Row"), &row)
             && OfficeFind::readInt(cell->property("Column"), &column) && (row != firstRow || column != firstColumn));
    return found;
}

} // namespace

// Runs the export up to the filters: start Excel, make the workbook, load the values, repeat the
// regions one by one, then hand over to processFilters, which leads on to the fields. A step that
// fails ends the export through abortExport, so a plain return is enough after it.
void viewFormBal::excel_open()
{
    QDir(projectFolder()).mkpath(QStringLiteral("_resource"));
    m_mainWindow->showProgress(false, false);
    m_mainWindow->setProgressText(trc(QStringLiteral("Opening")) + QStringLiteral(" Excel"));
    // An Excel still held from an earlier export is let go first, since m_excelApp and m_excelBook
    // can hold one export at a time.
    excel_quit();
    m_excelApp = OfficeFind::startHidden(QStringLiteral("Excel.Application"), QStringLiteral("-VexaExcel-"), this);
    if (m_excelApp->isNull()) {
        abortExport(OfficeSession::notInstalledText());
        return;
    }
    MainWindow::processUiEvents();
    // Excel is hidden, so a question it asked would wait for an answer nobody can give.
    m_excelApp->setProperty("DisplayAlerts", false);
    m_mainWindow->setProgressText(trc(QStringLiteral("Preparation of the document")));
    OfficeObject *workbooks = m_excelApp->querySubObject("Workbooks");
    // Add with a path makes a new unsaved workbook based on that file. The template itself is not
    // opened for editing and stays as it is.
    m_excelBook = workbooks ? workbooks->querySubObject("Add(const QString&)", templatePath) : nullptr;
    if (!m_excelBook) {
        abortExport(workbooks ? trc(QStringLiteral("Cannot open file")) + QLatin1Char('\n') + templatePath : QString());
        return;
    }
    MainWindow::processUiEvents();
    if (!prepareDocument()) {
        abortExport();
        return;
    }
    m_excelHiddenColumns.clear();
    // Has to come before the markers are counted and searched: a marker typed with the single
    // ellipsis character would not match its spelling with three dots.
    excel_normalizeEllipsis();
    const QString startMarker = templateVocabulary::listStartMarker(m_form->name);
    // Counted up front, because each pass below deletes the marker rows it has used. Cells are
    // counted, not occurrences: two start markers in one cell make one region.
    int regions = 0;
    for (const QString &text : excel_usedCellTexts())
        regions += text.contains(startMarker) ? 1 : 0;
    // A template without a list region for the form is shown at once; the filter and field steps
    // are not run for it.
    if (regions == 0) {
        excel_showDocument();
        return;
    }
    // On false the export has already been ended by the callee, and nothing of the workbook may be
    // touched any more.
    for (int i = 0; i < regions; ++i) {
        if (!excel_processBalTable())
            return;
    }
    processFilters([this](const QHash<QString, QString> &texts) {
        // The filter texts go into the cells of every worksheet, also outside the regions. They
        // come as a parameter, so m_hashes is not used here.
        OfficeFind::excelEachSheet(m_excelBook, [&texts](int, OfficeObject *, OfficeObject *cells) {
            for (auto it = texts.constBegin(); it != texts.constEnd(); ++it) {
                MainWindow::processUiEvents();
                OfficeFind::excelReplace(cells, OfficeDocumentFiller::excelSearchText(it.key()), it.value());
            }
            return true;
        });
    });
}

void viewFormBal::excel_normalizeEllipsis()
{
    OfficeFind::excelEachSheet(m_excelBook, [](int, OfficeObject *, OfficeObject *cells) {
        // The numbers are Excel's for "part of the cell" (2) and "by rows" (1). Matching a part is
        // needed because the character usually stands inside a longer marker.
        cells->dynamicCall("Replace(QVariant, QVariant, QVariant, QVariant, QVariant)", QString(QChar(0x2026)),
                           QStringLiteral("..."), 2, 1, true);
        return true;
    });
}

// Gives the whole text of each such cell over the worksheets, unsplit and with repeats. Callers
// look for markers in it or cut it into placeholders themselves.
QStringList viewFormBal::excel_usedCellTexts()
{
    // Only cells with a "[" can hold a marker or a placeholder.
    QStringList texts;
    OfficeFind::excelEachSheet(m_excelBook, [&texts](int, OfficeObject *sheet, OfficeObject *cells) {
        for (const FoundCell &cell : cellsHolding(sheet, cells, QStringLiteral("[")))
            texts << cell.text;
        return true;
    });
    return texts;
}

// Finds and removes in one go: on the first worksheet that holds the text, its topmost row is
// deleted and the number it had is returned. The result is -1 when no worksheet has it. A second
// call with the same text therefore finds the next marker.
int viewFormBal::excel_findRow(const QString &text)
{
    int row = -1;
    OfficeFind::excelEachSheet(m_excelBook, [&text, &row](int, OfficeObject *sheet, OfficeObject *cells) {
        MainWindow::processUiEvents();
        const QList<FoundCell> found = cellsHolding(sheet, cells, text);
        if (found.isEmpty())
            return true;
        // A marker in row 1 counts like any other.
        int first = found.first().row;
        // The search begins behind A1, so the first hit need not be the top one: with hits in A1
        // and A5 the list starts with row 5, and the minimum gives row 1.
        for (const FoundCell &cell : found)
            first = qMin(first, cell.row);
        if (OfficeObject *rows = sheet->querySubObject("Rows(QVariant)", rowsAddress(first, first))) {
            rows->dynamicCall("Select()");
            rows->dynamicCall("Delete()");
            row = first;
        }
        // Ends the walk at this worksheet. excel_processBalTable goes on with Excel's ActiveSheet,
        // so the marker's worksheet has to be the active one at that point.
        return false;
    });
    return row;
}

// Repeats one region: removes its marker rows, inserts a copy of the rows between them per card
// record, deletes the surplus block and lets excel_pasteMainList fill the rest. True means the
// export can go on, also when there was nothing to repeat; false means it has ended.
bool viewFormBal::excel_processBalTable()
{
    m_mainWindow->setProgressText(trc(QStringLiteral("Preparation of the document")) + QLatin1Char('\n')
                                  + trc(QStringLiteral("CLIPBOARD IS USED. DO NOT COPY/PASTE!")));
    // The end marker goes first: deleting a row below the start marker does not change the start
    // marker's row number.
    const int endRow = excel_findRow(templateVocabulary::listEndMarker(m_form->name));
    const int startRow = endRow < 0 ? -1 : excel_findRow(templateVocabulary::listStartMarker(m_form->name));
    if (startRow < 0 || endRow < 0)
        return true;
    m_excelListStartRow = startRow;
    // Both marker rows are gone by now. With markers in rows 5 and 9, the rows 6 to 8 have moved
    // up to 5 to 7; the offset is 9 - 5 - 2 = 2 and the address "5:7".
    m_excelListLastRowOffset = endRow - startRow - 2;
    const QString address = rowsAddress(startRow, startRow + m_excelListLastRowOffset);
    OfficeObject *sheet = m_excelApp->querySubObject("ActiveSheet");
    OfficeObject *rows = sheet ? sheet->querySubObject("Rows(QVariant)", address) : nullptr;
    // Markers in adjacent rows, such as 5 and 6, give an offset of -1: there is no row between
    // them to repeat, and the export ends.
    if (!rows || m_excelListLastRowOffset < 0) {
        abortExport();
        return false;
    }
    rows->dynamicCall("Select()");
    const QList<QStringList> table = m_card->getTableData();
    // One list of the table is not a record, so a table of 4 lists asks for 3 copies.
    const int count = table.size() - 1;
    qDebug() << "viewFormBal::excel_processBalTable: select" << address << "insert" << count << "records";
    // Hidden columns are shown while the rows are copied; each (worksheet, column) is kept once
    // and hidden again when the workbook is shown.
    const int sheetIndex = sheet->property("Index").toInt();
    for (int column = 1; column <= lastWatchedColumn; ++column) {
        OfficeObject *columns = sheet->querySubObject("Columns(QVariant)", column);
        if (!columns || !columns->property("Hidden").toBool())
            continue;
        if (!m_excelHiddenColumns.contains(qMakePair(sheetIndex, column)))
            m_excelHiddenColumns << qMakePair(sheetIndex, column);
        columns->setProperty("Hidden", false);
    }
    // Each turn copies the selected block and inserts it at the region's address, which pushes the
    // existing blocks down. The template block is not used up, so one block more than needed
    // stands there at the end.
    for (int i = 0; i < count; ++i) {
        MainWindow::processUiEvents();
        OfficeObject *selection = m_excelApp->querySubObject("Selection");
        if (!selection) {
            abortExport();
            return false;
        }
        selection->dynamicCall("Copy()");
        // The first copy sets the length that later copies are measured against. Events run in
        // each turn, so another program may have put its own text on the clipboard in between.
        if (i == 0) {
            m_copiedTextLength = OfficeClipboard::text().size();
        } else if (clipboardCorrupted()) {
            qDebug() << "viewFormBal::excel_processBalTable: CLIPBOARD CORRUPTED";
            abortExport(trc(QStringLiteral("Creation of the document interrupted: clipboard operation was performed.")));
            return false;
        }
        // The region's address is selected again, so every copy goes in at the same place and the
        // next turn copies a complete block.
        if (OfficeObject *again = sheet->querySubObject("Rows(QVariant)", address))
            again->dynamicCall("Select()");
        if (OfficeObject *target = m_excelApp->querySubObject("Selection"))
            target->dynamicCall("Insert()");
    }
    OfficeObject *selection = m_excelApp->querySubObject("Selection");
    if (!selection) {
        abortExport();
        return false;
    }
    // Read before the deletion, because changing cells ends Excel's copy mode and can take the
    // copied rows off the clipboard.
    const QString copied = OfficeClipboard::text();
    m_copiedTextLength = copied.size();
    // Removes the surplus block: 3 records make 3 inserts and 4 blocks, of which 3 stay. With no
    // record the template block itself goes, and the region leaves no rows.
    selection->dynamicCall("Delete()");
    // With no record nothing was copied in this call, so the clipboard's text does not belong to
    // the region; count is therefore tested as well.
    if (copied.isEmpty() || count == 0)
        return true;
    // Each region takes every card row afresh.
    m_document->setTable(table);
    return excel_pasteMainList();
}

// Fills the blocks that excel_processBalTable has already inserted; nothing is pasted here. It
// needs m_excelListStartRow, m_excelListLastRowOffset and m_copiedTextLength from that method, and
// the table set in m_document.
bool viewFormBal::excel_pasteMainList()
{
    const int rows = m_document->rowCount();
    OfficeObject *sheet = m_excelApp->querySubObject("ActiveSheet");
    OfficeObject *first = sheet ? sheet->querySubObject(
                                      "Rows(QVariant)",
                                      rowsAddress(m_excelListStartRow, m_excelListStartRow + m_excelListLastRowOffset))
                                : nullptr;
    if (!first) {
        abortExport();
        return false;
    }
    // The first block is copied once more only to read its text and compare it with the expected
    // length. This must happen before any block is filled, while its placeholders are still there.
    first->dynamicCall("Select()");
    first->dynamicCall("Copy()");
    const QString text = OfficeClipboard::text();
    if (clipboardCorrupted()) {
        qDebug() << "viewFormBal::excel_pasteMainList: CLIPBOARD CORRUPTED" << text.size() << '"' + text + '"'
                 << m_copiedTextLength;
        abortExport(trc(QStringLiteral("Creation of the document interrupted: clipboard operation was performed.")));
        return false;
    }
    // The blocks are equal at this point, so the list from the first one serves for all rows.
    const QStringList placeholders = templateVocabulary::documentPlaceholders(text);
    // The record number is left empty here and set through m_progressArg2 in each turn.
    startDocumentProgress(trc(QStringLiteral("Creating document (%1: record %2 of %3)")), m_form->name, QString(),
                          QString::number(rows));
    for (int row = 0; row < rows; ++row) {
        m_progressArg2 = QString::number(row + 1);
        // Blocks lie directly below each other. With start row 5 and offset 2 a block has 3 rows,
        // so the card rows 0, 1 and 2 begin at rows 5, 8 and 11.
        const int top = m_excelListStartRow + row * (m_excelListLastRowOffset + 1);
        // A copy Excel gives no rows for keeps its placeholders; its card row is not carried on.
        OfficeObject *copy = sheet->querySubObject("Rows(QVariant)", rowsAddress(top, top + m_excelListLastRowOffset));
        if (!copy)
            continue;
        copy->dynamicCall("Select()");
        prepareReplaceHashes(placeholders, row, false);
        MainWindow::processUiEvents();
        // The replacement is limited to this block's rows, so the same placeholders in later
        // blocks wait for their own card row.
        for (auto it = m_hashes.texts.constBegin(); it != m_hashes.texts.constEnd(); ++it)
            OfficeFind::excelReplace(copy, OfficeDocumentFiller::excelSearchText(it.key()), it.value());
    }
    stopDocumentProgress();
    return true;
}

// Works in two passes: first the values of every worksheet are collected, then they are written.
// That way the total for the progress text is known before the first replacement.
void viewFormBal::excel_processFields()
{
    // The step can be reached from a server answer, when the export may already have ended and
    // nothing is open.
    if (!m_excelApp || !m_excelBook)
        return;
    QHash<int, templateVocabulary::ReplaceHashes> perSheet;
    int total = 0;
    const bool collected =
        OfficeFind::excelEachSheet(m_excelBook, [&](int number, OfficeObject *sheet, OfficeObject *cells) {
            MainWindow::processUiEvents();
            QStringList placeholders;
            for (const FoundCell &cell : cellsHolding(sheet, cells, QStringLiteral("[")))
                placeholders << templateVocabulary::cellPlaceholders(cell.text);
            // One replacement covers all places of a placeholder on the worksheet, so it is
            // handled and counted once.
            placeholders.removeDuplicates();
            prepareReplaceHashes(placeholders, -1, true);
            // prepareReplaceHashes writes its result to m_hashes, and the next worksheet
            // overwrites it; hence the copy under the worksheet's number.
            perSheet.insert(number, m_hashes);
            total += m_hashes.texts.size() + m_hashes.images.size();
            return true;
        });
    if (!collected) {
        abortExport();
        return;
    }
    OfficeObject *sheets = m_excelBook->querySubObject("Worksheets");
    const int count = sheets ? sheets->dynamicCall("Count()").toInt() : 0;
    int counter = 0;
    startDocumentProgress(trc(QStringLiteral("Creating document (field %1 of %2)")), QString(),
                          QString::number(total), QString());
    // Going down to 1 means the lowest numbered worksheet with something to fill is activated
    // last.
    for (int n = count; n >= 1; --n) {
        MainWindow::processUiEvents();
        const templateVocabulary::ReplaceHashes &hashes = perSheet.value(n);
        if (hashes.texts.isEmpty() && hashes.images.isEmpty())
            continue;
        OfficeObject *sheet = sheets->querySubObject("Item( int )", n);
        OfficeObject *cells = sheet ? sheet->querySubObject("Cells()") : nullptr;
        OfficeObject *pictures = sheet && !hashes.images.isEmpty() ? sheet->querySubObject("Pictures()") : nullptr;
        if (!cells || (!hashes.images.isEmpty() && !pictures)) {
            abortExport();
            return;
        }
        // Needed for the pictures: a cell can be activated only on the active worksheet, and Excel
        // inserts a picture at the active cell.
        sheet->dynamicCall("Activate()");
        for (auto it = hashes.texts.constBegin(); it != hashes.texts.constEnd(); ++it) {
            MainWindow::processUiEvents();
            m_progressArg1 = QString::number(++counter);
            OfficeFind::excelReplace(cells, OfficeDocumentFiller::excelSearchText(it.key()), it.value());
        }
        for (auto it = hashes.images.constBegin(); it != hashes.images.constEnd(); ++it) {
            m_progressArg1 = QString::number(++counter);
            const QString file = QDir(resourceFolder()).absoluteFilePath(it.value());
            // Searched once, so a placeholder gets one picture per worksheet, at the first cell
            // found.
            OfficeObject *cell = cells->querySubObject("Find(QVariant)", OfficeDocumentFiller::excelSearchText(it.key()));
            // Without a file or a cell the placeholder stays as it is and the remaining pictures
            // are still tried.
            if (!QFileInfo(file).isFile() || !cell || !cell->dynamicCall("Activate()").toBool())
                continue;
            // Empties the whole cell, including text beside the placeholder; the picture lies over
            // the cell and does not replace its content.
            cell->dynamicCall("SetValue(QVariant)", QString());
            pictures->dynamicCall("Insert(QString)", QDir::toNativeSeparators(file));
        }
    }
    stopDocumentProgress();
    // Rows are deleted only after values and pictures are in, so the cells found above have not
    // moved while they were being filled.
    excel_processDelFunction();
    excel_showDocument();
}

// Collects the different Del placeholders of the workbook first, then carries out each one on
// every worksheet. The places are searched afresh for each, because earlier deletions have moved
// rows.
void viewFormBal::excel_processDelFunction()
{
    if (!m_excelApp || !m_excelBook)
        return;
    QStringList deletions;
    for (const QString &text : excel_usedCellTexts()) {
        for (const QString &placeholder : templateVocabulary::cellPlaceholders(text)) {
            if (placeholder.startsWith(QLatin1String("[Del(")) && !deletions.contains(placeholder))
                deletions << placeholder;
        }
    }
    for (const QString &placeholder : qAsConst(deletions)) {
        templateVocabulary::Deletion deletion;
        // Decided once per placeholder. If it cannot be read or its condition does not apply, only
        // its text is removed and the rows stay.
        const bool deletes =
            templateVocabulary::parseDeletion(placeholder, &deletion) && m_document->deletionApplies(deletion);
        OfficeFind::excelEachSheet(m_excelBook, [&](int, OfficeObject *sheet, OfficeObject *cells) {
            // From the bottom up, so that deleted rows move no later place.
            QList<FoundCell> found = cellsHolding(sheet, cells, placeholder).mid(0, maxDeletionsPerSheet);
            std::sort(found.begin(), found.end(), [](const FoundCell &a, const FoundCell &b) { return a.row > b.row; });
            OfficeFind::excelReplace(cells, OfficeDocumentFiller::excelSearchText(placeholder), QString());
            for (const FoundCell &cell : qAsConst(found)) {
                if (!deletes || deletion.count < 1)
                    break;
                // The count includes the placeholder's own row: a count of 3 in row 10 deletes
                // "10:12". Counts below 1 delete nothing.
                if (OfficeObject *rows = sheet->querySubObject("Rows(QVariant)",
                                                               rowsAddress(cell.row, cell.row + deletion.count - 1)))
                    rows->dynamicCall("Delete()");
            }
            return true;
        });
    }
}

// Ends a successful export: hides the columns again, shows Excel and gives up the hold on it. Quit
// is not called, so the workbook stays open for the user.
void viewFormBal::excel_showDocument()
{
    if (!m_excelApp)
        return;
    if (OfficeObject *sheets = m_excelBook ? m_excelBook->querySubObject("Worksheets") : nullptr) {
        for (const QPair<int, int> &hidden : qAsConst(m_excelHiddenColumns)) {
            OfficeObject *sheet = sheets->querySubObject("Item( int )", hidden.first);
            if (OfficeObject *column = sheet ? sheet->querySubObject("Columns(QVariant)", hidden.second) : nullptr)
                column->setProperty("Hidden", true);
        }
    }
    m_excelHiddenColumns.clear();
    OfficeClipboard::clear();
    MainWindow::processUiEvents();
    m_excelApp->setProperty("Visible", true);
    if (m_excelBook)
        m_excelBook->dynamicCall("Activate()");
    // Both pointers are cleared before finishExport, so the view no longer counts the shown
    // workbook as part of a running export.
    m_excelBook = nullptr;
    m_excelApp->deleteLater();
    m_excelApp = nullptr;
    finishExport();
}

// Closes what is held and can be called with nothing open, as excel_open does before each start.
void viewFormBal::excel_quit()
{
    // The workbook goes first, then Excel is told to quit.
    m_excelBook = nullptr;
    if (m_excelApp) {
        // The workbook is unsaved; with DisplayAlerts off Excel quits without asking about it.
        m_excelApp->dynamicCall("Quit()");
        m_excelApp->deleteLater();
    }
    m_excelApp = nullptr;
    // The noted columns belong to the workbook just given up and must not be applied to the next
    // one.
    m_excelHiddenColumns.clear();
}
