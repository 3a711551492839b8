// The documents of a link form in Excel: the template becomes a new hidden workbook; a list band
// is the rows between the row of its start marker and the row of its end marker; both marker
// rows go, the band's rows are copied and inserted inside the office once per record and each
// copy is filled with its record. Then the card's fields, pictures and attached files on every
// worksheet, totals, filters and Del rows, and the workbook is shown. Every find and replace
// matches case and takes "~", "?" and "*" literally.
#include "viewFormLink.h"

#include "MainWindow.h"
#include "OM/omLinkTree.h"
#include "aList/avListLink.h"
#include "classes/CardDocument.h"
#include "classes/Translator.h"
#include "office/OfficeSession.h"
#include "classes/templateVocabulary.h"
#include "data/requestText.h"
#include "form/RecordDocumentExport.h"
#include "office/OfficeClipboard.h"
#include "office/OfficeDocumentFiller.h"
#include "office/OfficeObject.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <memory>

using namespace Enums;

namespace {

using Owned = OfficeObjectScope;

// Shown only for an instant in excel_open, which puts the office's own caption back right after.
const char *const excelCaption = "-VexaExcel-";
// Columns that a band's sheet may hide and the export shows while it copies rows.
const int hiddenColumnsChecked = 99;

// The parameter lists are part of the member names and must match the number of arguments passed:
// seven for Find, five for Replace.
const char *const findMember = "Find(QVariant,QVariant,QVariant,QVariant,QVariant,QVariant,QVariant)";
const char *const replaceMember = "Replace(QVariant, QVariant, QVariant, QVariant, QVariant)";

// Builds an Excel row address with both ends included: 5 and 7 give "5:7", and a single row 5 is
// "5:5".
QString rowsText(int first, int last)
{
    return QStringLiteral("%1:%2").arg(first).arg(last);
}

// The next cell of the cells after the given one holding the text (or being it, wholeCell), case
// kept; null when none.
OfficeObject *findCell(OfficeObject *cells, const QString &text, OfficeObject *after, bool wholeCell = false)
{
    // Excel searches from the cell after the given one and wraps round at the end, so that cell
    // itself is looked at last. The search text is escaped first, since "~", "?" and "*" would
    // otherwise act as wildcards.
    QList<QVariant> arguments{OfficeDocumentFiller::excelSearchText(text), after ? after->asVariant() : QVariant(),
                              -4163, wholeCell ? 1 : 2, 1, 1, true};
    return cells->querySubObject(findMember, arguments);
}

} // namespace

// Sends each export stage to its Excel method. The switch has no default, so a new stage needs its
// own case here or it does nothing.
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

// Starts a hidden Excel, makes a new workbook from the template and reads its texts to choose the
// road of the export. Opening from the template with Add leaves the template file itself
// untouched.
void viewFormLink::excel_open(const QString &path)
{
    QDir(m_mainWindow->projectFolder(m_mainWindow->projectName)).mkpath(QStringLiteral("_resource"));
    // Both members outlive a single export. Old entries in hiddenColumns would hide columns of the
    // new workbook in excel_showDocument.
    hiddenColumns.clear();
    childListSteps = 0;
    const bool opened = startDocument(
        QStringLiteral(" Excel"),
        [this] {
            excelApp = new OfficeObject(QStringLiteral("Excel.Application"), this);
            return !excelApp->isNull();
        },
        [this, &path] {
            // The office's window would come to the front under this caption for a moment.
            const QVariant caption = excelApp->property("Caption");
            excelApp->setProperty("Caption", QString::fromLatin1(excelCaption));
            excelApp->setProperty("Caption", caption);
            MainWindow::processUiEvents();
            excelApp->setProperty("Visible", false);
            // The office is invisible, so a question from it could not be seen or answered and
            // would hold up the export.
            excelApp->setProperty("DisplayAlerts", false);
            m_mainWindow->setProgressText(trc(QStringLiteral("Preparation of the document")));
            OfficeObject *books = excelApp->querySubObject("Workbooks");
            excelWorkbook = books ? books->querySubObject("Add(const QString&)", QDir::toNativeSeparators(path)) : nullptr;
            return excelWorkbook != nullptr;
        });
    if (!opened)
        return;
    // Must come before the texts are read: a placeholder typed with the single ellipsis character
    // is then collected with three dots, the same text that the later searches find in the cells.
    excel_replaceEllipsis();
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

// Runs the callback on the worksheets from the last to the first, with Excel's numbering from 1,
// and stops when it returns false. Each sheet is activated first because callbacks use ActiveCell,
// ActiveSheet or Select. After a full run the first sheet is active; after a stop, the sheet that
// caused it. Without a workbook the callback is not run.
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

// Reads the area from A1 to the last used cell in one call, so list index 0 is row 1 and column A.
// The sheet must be the active one, since the last cell is reached through the selected A1. An
// empty list means that some range was not available.
QList<QStringList> viewFormLink::excel_sheetRows(OfficeObject *sheet)
{
    const Owned first(sheet->querySubObject("Range(const QVariant&)", QStringLiteral("A1")));
    if (!first)
        return {};
    first->dynamicCall("Select()");
    const Owned active(excelApp->querySubObject("ActiveCell()"));
    const Owned last(active ? active->querySubObject("SpecialCells(QVariant)", 11) : nullptr);
    const Owned used(last ? sheet->querySubObject("Range(QVariant,QVariant)", first->asVariant(), last->asVariant())
                          : nullptr);
    if (!used)
        return {};
    const QVariant value = used->property("Value");
    // A used area of one cell gives its value, not rows.
    if (value.type() != QVariant::List)
        return {QStringList{value.toString()}};
    QList<QStringList> rows;
    for (const QVariant &row : value.toList())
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

// Replaces a text within the given cells. A value that comes in several pieces is built up with a
// token that marks where the next piece belongs.
void viewFormLink::excel_replaceIn(OfficeObject *cells, const QString &what, const QString &value)
{
    const QString search = OfficeDocumentFiller::excelSearchText(what);
    const QStringList pieces = OfficeDocumentFiller::replacementPieces(value, false);
    if (pieces.size() == 1) {
        cells->dynamicCall(replaceMember, search, value, 2, 1, true);
        return;
    }
    const QString token = OfficeDocumentFiller::longTextMarker();
    // For pieces A, B and C and token T the cell goes from the placeholder to AT, then ABT, then
    // ABCT, and the last replacement removes T. The token must not occur in the cells or the
    // value, or the text would grow at the wrong place.
    for (int i = 0; i < pieces.size(); ++i)
        cells->dynamicCall(replaceMember, i == 0 ? search : token, QString(pieces.at(i) + token), 2, 1, true);
    cells->dynamicCall(replaceMember, token, QString(), 2, 1, true);
}

void viewFormLink::excel_replaceAll(const QString &what, const QString &replacement)
{
    excel_forEachSheet([this, &what, &replacement](OfficeObject *sheet, int) {
        const Owned cells(sheet->querySubObject("Cells()"));
        if (cells)
            excel_replaceIn(cells.get(), what, replacement);
        return true;
    });
}

// Turns two single quotes in a row into one double quote on all worksheets, so 5'' becomes 5". It
// touches the template's own text as well as filled values, and therefore runs after the fields.
void viewFormLink::excel_fixQuotes()
{
    excel_replaceAll(QStringLiteral("''"), QStringLiteral("\""));
}

void viewFormLink::excel_replaceEllipsis()
{
    excel_replaceAll(QStringLiteral("\u2026"), QStringLiteral("..."));
}

// Sets text wrapping again on the cells that already have it. Both texts are empty and the last
// two arguments turn on matching and replacing by format, so cell contents stay as they are.
// FindFormat and ReplaceFormat belong to the application and are set once for all sheets.
void viewFormLink::excel_replaceAllWrapped()
{
    OfficeObject *findFormat = excelApp->querySubObject("FindFormat");
    OfficeObject *replaceFormat = excelApp->querySubObject("ReplaceFormat");
    if (!findFormat || !replaceFormat)
        return;
    findFormat->setProperty("WrapText", true);
    replaceFormat->setProperty("WrapText", true);
    excel_forEachSheet([](OfficeObject *sheet, int) {
        const Owned cells(sheet->querySubObject("Cells()"));
        if (cells)
            cells->dynamicCall("Replace(QVariant, QVariant, QVariant, QVariant, QVariant, QVariant, QVariant, QVariant)",
                               QString(), QString(), 2, 1, false, false, true, true);
        return true;
    });
}

// Applies replaceHash to the selected rows, so the caller must have selected the record's band.
// The office is checked after the events are processed, because they may end the export.
void viewFormLink::excel_replaceInSelection()
{
    MainWindow::processUiEvents();
    const Owned selection(excelApp ? excelApp->querySubObject("Selection") : nullptr);
    if (!selection)
        return;
    // The loop runs over its own copy, so its iterators stay valid even if replaceHash is refilled
    // meanwhile.
    const QHash<QString, QString> entries = replaceHash;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        excel_replaceIn(selection.get(), it.key(), it.value());
}

// Finds the first cell that is exactly the marker, deletes its row and returns the row's number
// from before the deletion, counted from 1, or -1. One call removes one marker, so a second region
// with the same markers is left for the next call.
int viewFormLink::excel_findRow(const QString &marker)
{
    int found = -1;
    excel_forEachSheet([this, &marker, &found](OfficeObject *sheet, int index) {
        MainWindow::processUiEvents();
        const Owned cells(sheet->querySubObject("Cells()"));
        const Owned first(sheet->querySubObject("Range(const QVariant&)", QStringLiteral("A1")));
        // A marker is the whole text of its cell; inside a longer text it names no row.
        const Owned hit(cells ? findCell(cells.get(), marker, first.get(), true) : nullptr);
        if (!hit)
            return true;
        // The marker's row goes, row 1 as any other.
        found = hit->property("Row").toInt();
        // Kept for excel_processMainObjList, which notes hidden columns together with their sheet.
        excelSheet = index;
        const Owned row(sheet->querySubObject("Rows(QVariant)", rowsText(found, found)));
        if (row) {
            row->dynamicCall("Select()");
            row->dynamicCall("Delete()");
        }
        // Stopping here leaves the marker's sheet active, and excel_selectBand works on the active
        // sheet.
        return false;
    });
    return found;
}

void viewFormLink::excel_processTotals()
{
    totalsStage([this](const QString &placeholder, const QString &total) { excel_replaceAll(placeholder, total); });
}

void viewFormLink::excel_processFilters()
{
    filtersStage([this](const QString &placeholder, const QString &text) { excel_replaceAll(placeholder, text); });
}

// Finishes the workbook and hands it over to the user. Deleting excelApp without Quit leaves Excel
// running with the workbook open, and the null pointers tell later calls that the export no longer
// has an office.
void viewFormLink::excel_showDocument()
{
    // Each band hid its columns again on its own sheet.
    const Owned sheets(excelWorkbook->querySubObject("Worksheets"));
    // Each pair holds the sheet's number and the column's number, as noted while the main band was
    // being copied.
    for (const QPair<int, int> &hidden : qAsConst(hiddenColumns)) {
        const Owned sheet(sheets ? sheets->querySubObject("Item( int )", hidden.first) : nullptr);
        const Owned column(sheet ? sheet->querySubObject("Columns(QVariant)", hidden.second) : nullptr);
        if (column)
            column->setProperty("Hidden", true);
    }
    OfficeClipboard::clear();
    MainWindow::processUiEvents();
    excelApp->setProperty("Visible", true);
    excelWorkbook->dynamicCall("Activate()");
    // The workbook stays open in the office; the automation objects go.
    delete excelApp;
    excelApp = nullptr;
    excelWorkbook = nullptr;
    finishExport();
}

// Ends Excel together with the unfinished workbook. Clearing excelApp matters beyond this method:
// the loops that process events check it and stop once it is null.
void viewFormLink::excel_quit()
{
    excelWorkbook = nullptr;
    if (excelApp)
        excelApp->dynamicCall("Quit()");
    delete excelApp;
    excelApp = nullptr;
}

// Removes both marker rows and sets rowStart and rowEnd. The start marker is searched last, so its
// sheet is the active one afterwards. The two row numbers are subtracted from each other, so both
// markers have to stand on the same worksheet.
bool viewFormLink::excel_findBand(const QString &listName)
{
    const int end = excel_findRow(templateVocabulary::listEndMarker(listName));
    rowStart = excel_findRow(templateVocabulary::listStartMarker(listName));
    // With the start marker in row 5 and the end marker in row 9, the band was rows 6 to 8 and is
    // rows 5 to 7 now: rowStart is 5 and rowEnd 9 - 5 - 2 = 2. Markers in rows 5 and 6 give -1, a
    // band without rows.
    rowEnd = end - rowStart - 2;
    if (rowStart < 1 || end < 1 || rowEnd < 0) {
        qDebug() << "rowStart" << rowStart << ",rowEnd:" << end << rowEnd << ", GO TO NEXT";
        return false;
    }
    return true;
}

// Selects rowEnd + 1 rows of the active sheet from the given row on. False means that no rows
// could be had and the old selection still stands.
bool viewFormLink::excel_selectBand(int first)
{
    const Owned sheet(excelApp ? excelApp->querySubObject("ActiveSheet") : nullptr);
    const Owned rows(sheet ? sheet->querySubObject("Rows(QVariant)", rowsText(first, first + rowEnd)) : nullptr);
    if (rows)
        rows->dynamicCall("Select()");
    return bool(rows);
}

QString viewFormLink::excel_copySelection()
{
    const Owned selection(excelApp->querySubObject("Selection"));
    if (selection)
        selection->dynamicCall("Copy()");
    // Where another program could take the clipboard meanwhile.
    MainWindow::processUiEvents();
    return OfficeClipboard::text();
}

// Inserts the band count times above itself, giving count + 1 equal bands. The band must be
// selected on entry, because each pass begins by copying the selection. bandCopied says that
// clipboardTextLength already holds the band's length; otherwise the first pass sets it.
void viewFormLink::excel_insertCopies(int count, bool bandCopied)
{
    const auto broken = [this] {
        if (!clipboardChanged())
            return false;
        qDebug() << "excel_insertCopies CLIPBOARD CORRUPTED";
        abortExport(QStringLiteral("the clipboard changed"), clipboardBrokenText());
        return true;
    };
    for (int i = 0; i < count; ++i) {
        MainWindow::processUiEvents();
        if (!excelApp)
            return;
        // Another program may take the clipboard before or while the band is copied again.
        const bool known = i > 0 || bandCopied;
        // Checked twice per pass: here for a change since the last copy, and again below for one
        // made while copying. Inserting a foreign clipboard would put its contents into the
        // workbook.
        if (known && broken())
            return;
        const QString copied = excel_copySelection();
        if (!known)
            clipboardTextLength = copied.size();
        else if (broken())
            return;
        // The insertion pushes the band down and a new copy takes its rows, so selecting rowStart
        // again picks the topmost band for the next pass. This also leaves it selected for
        // excel_takeTemplateBand.
        excel_selectBand(rowStart);
        const Owned selection(excelApp->querySubObject("Selection"));
        if (selection)
            selection->dynamicCall("Insert()");
    }
}

// Returns the text of the selected band and deletes its rows. The text is copied first, since it
// is gone with the rows. An empty text is returned if the office went away while events were
// processed.
QString viewFormLink::excel_takeTemplateBand()
{
    const QString band = excel_copySelection();
    if (!excelApp)
        return QString();
    const Owned selection(excelApp->querySubObject("Selection"));
    if (selection)
        selection->dynamicCall("Delete()");
    return band;
}

// Fills the bands one after the other from the same list of placeholders, taken once from the
// band's text. Each record prepares its own replaceHash, which is then applied to its band alone.
void viewFormLink::excel_fillBand(const QString &listName, bool child, const QString &bandText)
{
    const QStringList placeholders = templateVocabulary::documentPlaceholders(bandText);
    startProgress(trc(QStringLiteral("Creating document (%1: record %2 of %3)")) + (child ? clipboardWarning() : QString()),
                  listName, m_pasteCount);
    for (int v = 0; v < m_pasteCount; ++v) {
        progressRecord = QString::number(v + 1);
        // Bands follow each other without a gap: with rowStart 5 and rowEnd 2 they begin at rows
        // 5, 8 and 11.
        if (!excel_selectBand(rowStart + v * (rowEnd + 1)))
            continue;
        if (child)
            prepareChildReplaceHashes(placeholders);
        else
            prepareReplaceHashes(placeholders, true, false);
        if (!m_exportRunning || !excelApp)
            return;
        excel_replaceInSelection();
    }
    documentTimer->stop();
}

// Prepares one empty band per record and then requests the records; excel_pasteMainList fills them
// later. A missing band leads straight to the end of the main list.
void viewFormLink::excel_processMainObjList()
{
    m_mainWindow->setProgressText(trc(QStringLiteral("Preparation of the document")) + clipboardWarning());
    collectExportNames();
    if (!excel_findBand(formName())) {
        mainListDone();
        return;
    }
    if (!excel_selectBand(rowStart)) {
        mainListDone();
        return;
    }
    const QStringList ids = listPane ? listPane->recordIds() : QStringList();
    // The band's hidden columns are shown for the copying and hidden again at the end.
    const Owned sheet(excelApp->querySubObject("ActiveSheet"));
    for (int column = 1; sheet && column <= hiddenColumnsChecked; ++column) {
        const Owned line(sheet->querySubObject("Columns(QVariant)", column));
        if (line && line->property("Hidden").toBool()) {
            hiddenColumns << qMakePair(excelSheet, column);
            line->setProperty("Hidden", false);
        }
    }
    // Three records give three copies plus the band itself, and removing the topmost leaves three.
    // Without records nothing is inserted, and the same removal takes the band away.
    excel_insertCopies(ids.size(), false);
    if (!m_exportRunning)
        return;
    // Of the records' copies and the band itself, the topmost goes: one band per record stays.
    copiedRegionText = excel_takeTemplateBand();
    // This length is the measure for the check in excel_pasteMainList, which copies the first band
    // anew.
    clipboardTextLength = copiedRegionText.size();
    if (ids.isEmpty() || copiedRegionText.isEmpty()) {
        mainListDone();
        return;
    }
    keepFields(exportTables.get(), usedSns(*exportTables, templateVocabulary::documentPlaceholders(copiedRegionText)));
    sendListExportRequest(ids);
}

// The first band still holds its placeholders, so it is copied again to get its text, and its
// length is compared with the one noted before the request.
void viewFormLink::excel_pasteMainList()
{
    if (m_pasteCount < 1)
        return;
    excel_selectBand(rowStart);
    const QString band = excel_copySelection();
    if (clipboardChanged()) {
        qDebug() << "excel_pasteMainList CLIPBOARD CORRUPTED";
        abortExport(QStringLiteral("the clipboard changed"), clipboardBrokenText());
        return;
    }
    excel_fillBand(formName(), false, band);
}

void viewFormLink::excel_processChildList()
{
    // The callback prepares one child's band and returns its text. An empty text says that the
    // child has no band, or none that could be selected.
    childListStep([this](const QString &child) {
        if (!excel_findBand(child) || !excel_selectBand(rowStart))
            return QString();
        const Owned selection(excelApp->querySubObject("Selection"));
        if (selection)
            selection->dynamicCall("Copy()");
        return OfficeClipboard::text();
    });
}

// Makes one band per child record and fills them, then runs the child stage again, where a further
// band of the same list would be found.
void viewFormLink::excel_pasteChildList()
{
    excel_selectBand(rowStart);
    qDebug() << "insert" << m_pasteCount << "records";
    excel_insertCopies(m_pasteCount, true);
    if (!m_exportRunning)
        return;
    // Without children the band goes as well.
    const QString band = excel_takeTemplateBand();
    // A difference of up to two characters is accepted: with 120 noted, 122 passes and 123 ends
    // the export. The topmost band is already deleted at this point, so a mismatch cannot be
    // skipped over.
    if (qAbs(band.size() - clipboardTextLength) > 2) {
        qDebug() << "!CLIPBOARD CORRUPTED" << band << band.size() << clipboardTextLength;
        abortExport(QStringLiteral("the clipboard changed"), clipboardBrokenText());
        return;
    }
    if (m_pasteCount > 0)
        excel_fillBand(currentChildName, true, band);
    if (m_exportRunning)
        runStage(ExportStage::ChildList);
}

// Works in two passes: first the hashes of each worksheet are collected, then every sheet is
// filled. This way the total for the progress text is known before the first replacement.
void viewFormLink::excel_processFields()
{
    if (!excelApp)
        return;
    struct SheetHashes
    {
        int index;
        QHash<QString, QString> texts;
        QHash<QString, QString> images;
        QHash<QString, QString> files;
    };
    QList<SheetHashes> sheets;
    int total = 0;
    // Each worksheet is filled with the placeholders it holds.
    excel_forEachSheet([this, &sheets, &total](OfficeObject *sheet, int index) {
        MainWindow::processUiEvents();
        QStringList texts;
        for (const QStringList &row : excel_sheetRows(sheet))
            texts << row;
        const QStringList placeholders = templateVocabulary::spreadsheetPlaceholders(texts);
        if (placeholders.isEmpty())
            return true;
        prepareReplaceHashes(placeholders, false, true);
        // prepareReplaceHashes writes its results into members that the next sheet overwrites, so
        // they are stored per sheet together with its index. Attached files are not part of the
        // total, and their loop below does not advance the count either.
        sheets << SheetHashes{index, replaceHash, replaceHashImages, replaceHashFiles};
        total += replaceHash.size() + replaceHashImages.size();
        return true;
    });
    if (!excelApp)
        return;
    startProgress(trc(QStringLiteral("Creating document (field %1 of %2)")), QString(), total);
    // This progress text has two places, field and total. They are filled from the list name and
    // the record, so the total goes where a record number otherwise stands.
    progressRecord = progressTotal;
    int count = 0;
    const QDir folder(m_mainWindow->projectFolder(m_mainWindow->projectName));
    const QDir resource(folder.filePath(QStringLiteral("_resource")));
    const QDir files(folder.filePath(QStringLiteral("_files")));
    const Owned book(excelWorkbook->querySubObject("Worksheets"));
    for (const SheetHashes &hashes : qAsConst(sheets)) {
        MainWindow::processUiEvents();
        if (!excelApp)
            return;
        const Owned sheet(book ? book->querySubObject("Item( int )", hashes.index) : nullptr);
        const Owned cells(sheet ? sheet->querySubObject("Cells()") : nullptr);
        const Owned pictures(sheet ? sheet->querySubObject("Pictures()") : nullptr);
        if (!cells || !pictures) {
            abortExport(QStringLiteral("Excel gives no cells or pictures of a worksheet"), OfficeSession::documentFailedText());
            return;
        }
        // Placing a picture activates a cell, which needs its sheet to be the active one.
        sheet->dynamicCall("Activate()");
        for (auto it = hashes.texts.constBegin(); it != hashes.texts.constEnd(); ++it) {
            MainWindow::processUiEvents();
            progressListName = QString::number(++count);
            excel_replaceIn(cells.get(), it.key(), it.value());
        }
        // These pictures come from "_resource", the folder that excel_open creates, while attached
        // files are taken from "_files".
        for (auto it = hashes.images.constBegin(); it != hashes.images.constEnd(); ++it) {
            progressListName = QString::number(++count);
            excel_placePicture(cells.get(), pictures.get(), it.key(), resource.filePath(it.value()));
        }
        for (auto it = hashes.files.constBegin(); it != hashes.files.constEnd(); ++it) {
            // A file value is a name in "_files", never a path: any other leaves its placeholder.
            if (!Req::isPlainName(it.value())) {
                qDebug() << "viewFormLink::excel_processFields: not a file name" << it.value();
                continue;
            }
            const QString path = files.filePath(it.value());
            const QString suffix = QFileInfo(path).suffix().toLower();
            if (RecordDocumentExport::isPictureSuffix(suffix)) {
                excel_placePicture(cells.get(), pictures.get(), it.key(), path);
            } else if (suffix == QLatin1String("txt")) {
                const QString text = RecordDocumentExport::attachedText(path);
                // A null text leaves the placeholder in its cell, while an empty one that is not
                // null removes it.
                if (!text.isNull())
                    excel_replaceIn(cells.get(), it.key(), text);
            } else {
                qDebug().noquote() << "viewFormLink::excel_processFields: unhandled suffix" << suffix;
            }
        }
    }
    documentTimer->stop();
    // The order counts: quotes are changed once the values are in, rows are deleted after the
    // filling, and excel_showDocument comes last because it deletes excelApp.
    excel_fixQuotes();
    excel_replaceAllWrapped();
    excel_processDelFunction();
    excel_showDocument();
}

void viewFormLink::excel_placePicture(OfficeObject *cells, OfficeObject *pictures, const QString &placeholder,
                                      const QString &file)
{
    // The first cell holding the placeholder becomes the picture's place and loses its text.
    const Owned cell(findCell(cells, placeholder, nullptr));
    // Insert puts the picture at the active cell, so without a successful activation nothing is
    // changed and the placeholder stays. Otherwise the cell's whole text is cleared, including
    // anything written beside the placeholder.
    if (!cell || !cell->dynamicCall("Activate()").toBool())
        return;
    cell->dynamicCall("SetValue(QVariant)", QString());
    pictures->dynamicCall("Insert(QString)", QDir::toNativeSeparators(file));
}

// Carries out the "[Del(" placeholders collected when the template was opened. On each sheet every
// occurrence loses its text, and then its row and the following ones are deleted up to the count.
// A placeholder that cannot be parsed counts as 0, so only its text goes.
void viewFormLink::excel_processDelFunction()
{
    const QHash<QString, QString> &card = exportTables->values();
    excel_forEachSheet([this, &card](OfficeObject *sheet, int) {
        const Owned first(sheet->querySubObject("Range(const QVariant&)", QStringLiteral("A1")));
        // The search continues from the active cell, so selecting A1 gives it a place on this
        // sheet to start from.
        if (first)
            first->dynamicCall("Select()");
        const Owned cells(excelApp->querySubObject("Cells()"));
        if (!cells)
            return true;
        for (const QString &placeholder : qAsConst(templatePlaceholders)) {
            if (!placeholder.startsWith(QLatin1String("[Del(")) || !placeholder.contains(QLatin1Char(')')))
                continue;
            templateVocabulary::Deletion deletion;
            int count = templateVocabulary::parseDeletion(placeholder, &deletion) ? qAbs(deletion.count) : 0;
            // A condition that fails, or names no card value, deletes no row at any occurrence.
            if (deletion.conditional) {
                const auto value = card.constFind(QLatin1Char('[') + deletion.path + QLatin1Char(']'));
                if (value == card.constEnd() || value.value() != deletion.value)
                    count = 0;
            }
            // Every pass removes the placeholder it found, so the search ends when no cell holds
            // it any more. If the replacement reports no success the loop is left, since the same
            // cell would be found again without end.
            for (;;) {
                const Owned active(excelApp->querySubObject("ActiveCell()"));
                const Owned hit(active ? findCell(cells.get(), placeholder, active.get()) : nullptr);
                if (!hit)
                    break;
                hit->dynamicCall("Activate()");
                const Owned place(excelApp->querySubObject("ActiveCell()"));
                if (!place
                    || !place->dynamicCall(replaceMember, OfficeDocumentFiller::excelSearchText(placeholder), QString(), 2, 1, true)
                            .toBool())
                    break;
                // Never more rows than the sheet uses from here down.
                const Owned last(place->querySubObject("SpecialCells(QVariant)", 11));
                const int row = place->property("Row").toInt();
                // With a count of 5 at row 18 and a last used row of 20, min(5, 20 - 18 + 1) gives
                // 3, and rows "18:20" go. A count of 0 gives no line, and the row stays.
                const int rows = qMin(count, last ? last->property("Row").toInt() - row + 1 : 0);
                const Owned line(rows > 0 ? excelApp->querySubObject("Rows(QVariant)", rowsText(row, row + rows - 1))
                                          : nullptr);
                if (line) {
                    line->dynamicCall("Select()");
                    line->dynamicCall("Delete(QVariant)", -4121);
                }
            }
        }
        return true;
    });
}
