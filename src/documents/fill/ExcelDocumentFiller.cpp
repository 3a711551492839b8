/*
 * Drives a hidden Excel: a template becomes a new workbook, row regions between markers are
 * multiplied and filled, the remaining placeholders are replaced, marked rows are deleted, and
 * Excel is then shown or quit. A region has to be found before it is repeated or filled; the same
 * Region carries its sheet, first row, height, copies and copied text from step to step. Row
 * selections, the clipboard and pictures work on the active sheet, so a sheet is activated first.
 * Larger reads and writes go by blocks of cells, to save calls into Excel.
 */
#include "ExcelDocumentFiller.h"

#include "documents/templateVocabulary.h"
#include "office/OfficeClipboard.h"
#include "office/OfficeObject.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QTextCodec>
#include <QVector>

#include <algorithm>

namespace {

// However often Excel finds a deletion again, one deletion loop on a worksheet ends here.
const int maxDeletions = 100000;

// The block of the sheet's cells from (top, left) to (bottom, right), counted from 1; null when
// the office gives none.
OfficeObject *cellBlock(OfficeObject *sheet, int top, int left, int bottom, int right)
{
    // The two corner objects live only in this call; the range made from them is handed to the
    // caller, who holds it in a scope of its own.
    const OfficeObjectScope topLeft(sheet->querySubObject("Cells(int,int)", top, left));
    const OfficeObjectScope bottomRight(sheet->querySubObject("Cells(int,int)", bottom, right));
    return topLeft && bottomRight
               ? sheet->querySubObject("Range(QVariant,QVariant)", topLeft->asVariant(), bottomRight->asVariant())
               : nullptr;
}

QString rowsAddress(int first, int last)
{
    // Rows 5 to 7 give "5:7" and a single row gives "5:5", the form in which Excel addresses whole
    // rows, counted from 1.
    return QStringLiteral("%1:%2").arg(first).arg(last);
}

} // namespace

ExcelDocumentFiller::ExcelDocumentFiller(QObject *parent)
    : OfficeDocumentFiller(parent)
{
}

ExcelDocumentFiller::~ExcelDocumentFiller()
{
    // Excel is quit only while it is still held: after show() m_app is null and the document stays
    // open with the user.
    abort();
}

OfficeDocumentFiller::Opening ExcelDocumentFiller::open(const QString &templatePath)
{
    // A document still held from an earlier opening is given up first, so that at most one Excel
    // hangs on m_app.
    abort();
    const Opening begun = beginOpening(templatePath);
    if (begun != Opened)
        return begun;
    // The remembered columns belong to the document before; show() would otherwise hide columns of
    // the new one by their numbers.
    m_hiddenColumns.clear();
    // Kept for show(), which removes end mark rows from documents of this template kind only.
    m_calcTemplate = templateVocabulary::templateKindOfFile(templatePath) == Enums::TT_Calc;
    m_app = new OfficeObject(QStringLiteral("Excel.Application"), this);
    // An object without Excel behind it is not kept, because the other methods take a set m_app as
    // a running Excel.
    if (m_app->isNull()) {
        delete m_app;
        m_app = nullptr;
        return NoOffice;
    }
    announce(QStringLiteral("-VexaExcel-"));
    processEvents();
    // Excel stays invisible and asks nothing while the document is filled: a prompt in a hidden
    // window could not be answered and would block the calls.
    m_app->setProperty("Visible", false);
    m_app->setProperty("DisplayAlerts", false);
    OfficeObject *workbooks = m_app->querySubObject("Workbooks");
    if (!workbooks) {
        quit();
        return NoDocument;
    }
    // Add makes a new workbook from the template instead of opening the template itself, so what
    // is filled in does not go into the template's file.
    m_workbook = workbooks->querySubObject("Add(const QString&)", QDir::toNativeSeparators(templatePath));
    if (!m_workbook) {
        quit();
        return notOpened();
    }
    processEvents();
    return Opened;
}

void ExcelDocumentFiller::quit()
{
    // Without an application there is nothing to end, which lets abort() be called at any time and
    // more than once.
    if (!m_app)
        return;
    // The order chosen decides whether the workbook object is released before Excel is told to
    // quit or goes with the application; the pointer is null afterwards either way.
    if (m_quitOrder == WorkbookFirst) {
        delete m_workbook;
        m_workbook = nullptr;
    }
    m_app->dynamicCall("Quit()");
    delete m_app;
    m_app = nullptr;
    m_workbook = nullptr;
}

void ExcelDocumentFiller::abort()
{
    quit();
}

void ExcelDocumentFiller::removeEndMarkRows()
{
    // The mark is turned into search text first, as are the placeholders and markers given to
    // Excel's searches elsewhere in this class.
    const QString mark = excelSearchText(templateVocabulary::calcEndMark());
    eachSheet([&](int, OfficeObject *one) {
        OfficeObject *cells = one->querySubObject("Cells()");
        OfficeObject *start = one->querySubObject("Range(const QVariant&)", QStringLiteral("A1"));
        // Each round deletes one row and searches anew from A1, as the rows below have moved up.
        // The sheet is done when nothing is found or the hit lies outside column A.
        for (int round = 0; cells && start && round < maxDeletions; ++round) {
            // The cell that is the mark, in column A.
            OfficeObject *cell = cells->querySubObject("Find(QVariant,QVariant,QVariant,QVariant)", mark,
                                                       start->asVariant(), -4163, 1);
            if (!cell || cell->property("Column").toInt() != 1)
                break;
            const int row = cell->property("Row").toInt();
            OfficeObject *rows = one->querySubObject("Rows(QVariant)", rowsAddress(row, row));
            if (!rows)
                break;
            rows->dynamicCall("Delete()");
        }
        // False lets eachSheet go on, so that the end marks of every worksheet are handled and not
        // only those of the first one visited.
        return false;
    });
}

bool ExcelDocumentFiller::show()
{
    if (!m_app)
        return false;
    // The mark rows go while Excel is still invisible and the template's hidden columns are still
    // shown.
    if (m_calcTemplate)
        removeEndMarkRows();
    // The columns findRegion made visible for copying are hidden again, each on its own sheet,
    // since a column number means nothing without the sheet.
    for (const QPair<int, int> &hidden : qAsConst(m_hiddenColumns)) {
        OfficeObject *one = sheet(hidden.first);
        if (OfficeObject *column = one ? one->querySubObject("Columns(QVariant)", hidden.second) : nullptr)
            column->setProperty("Hidden", true);
        delete one;
    }
    // The region rows copied last would otherwise stay on the user's clipboard.
    OfficeClipboard::clear();
    processEvents();
    const bool shown = m_app->setProperty("Visible", true);
    if (m_workbook)
        m_workbook->dynamicCall("Activate()");
    // Only the program's hold on Excel is released, without Quit(), so the window stays open with
    // the document. From here on the methods that test m_app do nothing.
    delete m_app;
    m_app = nullptr;
    m_workbook = nullptr;
    return shown;
}

OfficeObject *ExcelDocumentFiller::sheet(int number)
{
    // Gives the worksheet of a number counted from 1 and makes it the active one; null without a
    // workbook or without such a sheet. The caller owns the result and deletes it, and several
    // callers want nothing but the activation.
    OfficeObject *sheets = m_workbook ? m_workbook->querySubObject("Worksheets") : nullptr;
    OfficeObject *one = sheets ? sheets->querySubObject("Item( int )", number) : nullptr;
    if (one) {
        // Taken from its parent, as the sheet has to outlive the collection deleted below.
        one->setParent(nullptr);
        one->dynamicCall("Activate()");
        // Set only when a sheet was really activated; findRegion reads it to learn on which sheet
        // a marker was found.
        m_activeSheet = number;
    }
    delete sheets;
    return one;
}

bool ExcelDocumentFiller::eachSheet(const std::function<bool(int number, OfficeObject *sheet)> &each)
{
    // Visits the worksheets from the last to the first, activating each, until the callback
    // returns true or goOn() says to stop. The result is true only if a callback returned true; a
    // run that was interrupted gives false like one that went through.
    OfficeObject *sheets = m_workbook ? m_workbook->querySubObject("Worksheets") : nullptr;
    const int count = sheets ? sheets->dynamicCall("Count()").toInt() : 0;
    delete sheets;
    bool any = false;
    for (int number = count; number >= 1 && goOn(); --number) {
        OfficeObject *one = sheet(number);
        // A sheet that cannot be had is skipped, and the walk goes on with the number below it.
        if (!one)
            continue;
        const bool went = each(number, one);
        delete one;
        // The sheet that ended the walk stays active with its number in m_activeSheet, on which
        // findRow and findRegion rely.
        if (went)
            return true;
        any = any || went;
    }
    return any;
}

void ExcelDocumentFiller::replaceEllipsis()
{
    const QString ellipsis(QChar(0x2026));
    // The ellipsis is three bytes in UTF-8; read as windows-1251 these become three separate
    // characters, and this builds just that sequence so that it can be searched for too.
    const QString misread = QTextCodec::codecForName("windows-1251")->toUnicode(ellipsis.toUtf8());
    eachSheet([&](int, OfficeObject *one) {
        // Only what the worksheet's texts hold is replaced.
        const QString texts = sheetCellTexts(one).join(QLatin1Char('\n'));
        OfficeObject *cells = nullptr;
        for (const QString &what : {ellipsis, misread}) {
            // The cells object is fetched at the first text found and used again for the second; a
            // sheet that holds neither costs no further call.
            if (!texts.contains(what) || !(cells || (cells = one->querySubObject("Cells()"))))
                continue;
            cells->dynamicCall("Replace(QVariant, QVariant, QVariant, QVariant, QVariant)", what, QStringLiteral("..."), 2, 1,
                               true);
        }
        return false;
    });
}

QList<QStringList> ExcelDocumentFiller::sheetRows(OfficeObject *sheet)
{
    // Gives the values of the used range, one list of texts per row; formulas appear with their
    // results. Without a used range there are no rows.
    OfficeObject *area = sheet->querySubObject("UsedRange");
    QList<QStringList> rows;
    for (const QVariant &row : (area ? area->property("Value") : QVariant()).toList())
        rows << row.toStringList();
    return rows;
}

QStringList ExcelDocumentFiller::sheetCellTexts(OfficeObject *sheet)
{
    QStringList texts;
    for (const QStringList &row : sheetRows(sheet)) {
        for (const QString &cell : row) {
            // Empty cells are left out, so the position in the list says nothing about the place
            // on the sheet; use sheetRows where that matters.
            if (!cell.isEmpty())
                texts << cell;
        }
    }
    return texts;
}

QStringList ExcelDocumentFiller::usedCellTexts()
{
    QStringList texts;
    // The texts come in the order of eachSheet: those of the last worksheet first.
    eachSheet([&](int, OfficeObject *one) {
        texts << sheetCellTexts(one);
        return false;
    });
    return texts;
}

int ExcelDocumentFiller::regionCount(const QString &startMarker)
{
    // Counts cells that contain the marker, case included, on all worksheets; a cell holding it
    // twice counts once.
    return int(usedCellTexts().filter(startMarker).size());
}

int ExcelDocumentFiller::findRow(const QString &marker, bool wholeCell)
{
    // Finds the marker on the first sheet visited that holds it, deletes its whole row and returns
    // the number the row had, or -1 if there is none. The rows below move up by one, so the number
    // returned now belongs to the row that followed the marker.
    int found = -1;
    eachSheet([&](int, OfficeObject *one) {
        OfficeObject *cells = one->querySubObject("Cells()");
        OfficeObject *start = one->querySubObject("Range(const QVariant&)", QStringLiteral("A1"));
        // A whole cell's marker matches case too.
        QList<QVariant> arguments{excelSearchText(marker), start ? start->asVariant() : QVariant(), -4163,
                                  wholeCell ? 1 : 2, 1, 1, wholeCell};
        OfficeObject *cell = cells && start ? cells->querySubObject(
                                                  "Find(QVariant,QVariant,QVariant,QVariant,QVariant,QVariant,QVariant)",
                                                  arguments)
                                            : nullptr;
        if (!cell)
            return false;
        found = cell->property("Row").toInt();
        if (OfficeObject *row = one->querySubObject("Rows(QVariant)", rowsAddress(found, found))) {
            row->dynamicCall("Select()");
            row->dynamicCall("Delete()");
        }
        // True stops the walk here: one marker is taken per call, and the next call finds the next
        // one.
        return true;
    });
    return found;
}

bool ExcelDocumentFiller::selectRows(int first, int last)
{
    // Works on the active sheet, so the right one has to be activated by sheet() or a search
    // before. False means that there were no such rows to select.
    OfficeObject *active = m_app ? m_app->querySubObject("ActiveSheet") : nullptr;
    OfficeObject *rows = active ? active->querySubObject("Rows(QVariant)", rowsAddress(first, last)) : nullptr;
    if (rows)
        rows->dynamicCall("Select()");
    delete active;
    // Only compared with null here; the rows object is not used any more once the sheet object is
    // gone.
    return rows != nullptr;
}

ExcelDocumentFiller::Preparing ExcelDocumentFiller::prepareRegion(const QString &startMarker,
                                                                  const QString &endMarker, int copies,
                                                                  Region *region)
{
    // Markers may share their cell with other text here; findRegion called directly can ask for
    // whole cells instead.
    if (!findRegion(startMarker, endMarker, PartOfCell, region))
        return NoMarkers;
    return repeatRegion(region, copies);
}

bool ExcelDocumentFiller::findRegion(const QString &startMarker, const QString &endMarker, MarkerCells markers,
                                     Region *region)
{
    if (!m_app)
        return false;
    const bool whole = markers == WholeCells;
    // The end is searched first because findRow deletes the row: taking out a row further down
    // leaves the start's number as it is. With the start in row 5 and the end in row 10, the
    // region's rows 6 to 9 become 5 to 8.
    const int endRow = findRow(endMarker, whole);
    const int sheetOfEnd = m_activeSheet;
    // If a marker that is part of a cell has no end, the start is not searched and its row stays
    // in the document; whole-cell markers are both searched, and deleted, in any case.
    const int firstRow = endRow < 0 && !whole ? -1 : findRow(startMarker, whole);
    // Both markers have to be on one sheet with at least one row between them: 5 and 6 give -1 and
    // no region, 5 and 7 give 0 and a region of one row.
    if (endRow < 0 || firstRow < 0 || m_activeSheet != sheetOfEnd || endRow - firstRow - 2 < 0)
        return false;
    region->sheet = m_activeSheet;
    region->firstRow = firstRow;
    // The rows between the markers: 10 - 5 - 1 = 4, starting at row 5 where the start marker
    // stood.
    region->height = endRow - firstRow - 1;
    region->copies = 1;

    // The template's hidden columns are shown while the rows are copied.
    OfficeObject *active = m_app->querySubObject("ActiveSheet");
    // The first 99 columns are looked at. Each one shown is remembered once with its sheet, so
    // that show() can hide it again even if several regions share the sheet.
    for (int c = 1; active && c <= 99; ++c) {
        OfficeObject *column = active->querySubObject("Columns(QVariant)", c);
        if (column && column->property("Hidden").toBool()) {
            if (!m_hiddenColumns.contains(qMakePair(region->sheet, c)))
                m_hiddenColumns << qMakePair(region->sheet, c);
            column->setProperty("Hidden", false);
        }
        delete column;
    }
    delete active;

    // The copied text is kept in the region: its size tells later whether the clipboard still
    // holds these rows, and its placeholders are the ones asked for each record.
    selectRows(firstRow, firstRow + region->height - 1);
    selectionDo("Copy()");
    region->text = OfficeClipboard::text();
    return true;
}

ExcelDocumentFiller::Preparing ExcelDocumentFiller::repeatRegion(Region *region, int copies)
{
    if (!m_app)
        return CopyInterrupted;
    const int firstRow = region->firstRow;
    qDebug() << "insert" << copies << "records";
    // Called for the activation alone, since another sheet may have become active after the region
    // was found; the object itself is not needed.
    OfficeObject *one = sheet(region->sheet);
    delete one;
    if (copies > 0) {
        if (!goOn())
            return CopyInterrupted;
        // The clipboard belongs to all programs. If its content no longer fits the size of the
        // region's text, the whole document is given up rather than multiplied with foreign
        // content.
        if (!clipboardKept(int(region->text.size()))) {
            qWarning() << "CLIPBOARD CORRUPTED" << OfficeClipboard::text().size() << region->text.size();
            abort();
            return CopyInterrupted;
        }
        // Done before copying, as it can make the region lower and all the row arithmetic below
        // takes the new height.
        dropDeletedRows(region);
        // The copies but one go in before the region at once; the region itself is the last,
        // with the pictures anchored in its rows.
        if (copies > 1) {
            selectRows(firstRow, firstRow + region->height - 1);
            selectionDo("Copy()");
            // Excel repeats the copied rows to fill a larger selection. With first row 5, height 4
            // and 3 copies, rows 5 to 12 are selected, 8 rows are inserted, and the region itself
            // moves down to rows 13 to 16.
            selectRows(firstRow, firstRow + (copies - 1) * region->height - 1);
            selectionDo("Insert()");
        }
    } else {
        // No records leave no rows: the region is deleted as a whole, and with 0 copies fillRegion
        // later finds nothing to copy on or fill.
        selectRows(firstRow, firstRow + region->height - 1);
        selectionDo("Delete()");
    }
    region->copies = copies;
    return Prepared;
}

void ExcelDocumentFiller::dropDeletedRows(Region *region)
{
    // Carries out the region's unconditional deletions once, before it is multiplied, instead of
    // once in every copy. Whenever that might give another result it returns and leaves the region
    // with its placeholders unchanged.
    const int first = region->firstRow;
    const OfficeObjectScope active(m_app->querySubObject("ActiveSheet"));
    const OfficeObjectScope block(active ? active->querySubObject("Rows(QVariant)", rowsAddress(first, first + region->height - 1))
                                         : nullptr);
    if (!block)
        return;
    // (row in the region from 0, number of rows) of each deletion.
    QList<QPair<int, int>> spans;
    const QVariantList rows = block->property("Value").toList();
    for (int offset = 0; offset < rows.size(); ++offset) {
        for (const QString &cell : rows.at(offset).toStringList()) {
            for (const QString &placeholder : templateVocabulary::cellPlaceholders(cell)) {
                templateVocabulary::Deletion deletion;
                if (!placeholder.startsWith(QLatin1String("[Del(")) || !templateVocabulary::parseDeletion(placeholder, &deletion))
                    continue;
                // Whether a condition holds is decided at the end, on the whole worksheet.
                if (deletion.conditional)
                    return;
                // A count of 0 deletes no rows and needs no span; a negative one counts by its
                // absolute value, as in applyDeletions.
                if (deletion.count != 0)
                    spans << qMakePair(offset, qAbs(deletion.count));
            }
        }
    }
    // Only deletions that stay inside the region and apart from each other give every copy the
    // same rows, whatever order they are carried out in; a region keeps a row.
    std::sort(spans.begin(), spans.end());
    int gone = 0;
    for (int i = 0; i < spans.size(); ++i) {
        // With height 5, the spans (1, 1) and (3, 2) end at 2 and 5: both fit, do not touch each
        // other, and 3 rows go. The spans (1, 2) and (2, 1) overlap, as 3 is beyond 2, and nothing
        // is done.
        const int end = spans.at(i).first + spans.at(i).second;
        if (end > region->height || (i + 1 < spans.size() && end > spans.at(i + 1).first))
            return;
        gone += spans.at(i).second;
    }
    if (spans.isEmpty() || gone >= region->height)
        return;
    // From the bottom up, so that the offsets of the spans above stay right while rows disappear.
    for (int i = int(spans.size()) - 1; i >= 0; --i) {
        selectRows(first + spans.at(i).first, first + spans.at(i).first + spans.at(i).second - 1);
        selectionDo("Delete()");
    }
    // Height, clipboard and text have to change together: the later clipboard checks compare with
    // this text, and the deleted rows' placeholders must not be asked for.
    region->height -= gone;
    selectRows(first, first + region->height - 1);
    selectionDo("Copy()");
    region->text = OfficeClipboard::text();
}

void ExcelDocumentFiller::selectionDo(const char *member)
{
    // Runs the call on whatever is selected in Excel, so selectRows has to come directly before
    // it; without a selection nothing happens.
    if (OfficeObject *selection = m_app ? m_app->querySubObject("Selection") : nullptr) {
        selection->dynamicCall(member);
        delete selection;
    }
}

void ExcelDocumentFiller::replaceIn(OfficeObject *target, const QString &placeholder, const QString &value)
{
    const char *replace = "Replace(QVariant, QVariant, QVariant, QVariant, QVariant)";
    // Replaces the placeholder in all cells of the target. A value that is too long for one
    // replacing goes in by pieces, with a marker keeping the place where the next piece belongs.
    const QString what = excelSearchText(placeholder);
    const QStringList pieces = replacementPieces(value, false);
    if (pieces.size() == 1) {
        target->dynamicCall(replace, what, value, 2, 1, true);
        return;
    }
    const QString marker = longTextMarker();
    // With # for the marker, the pieces A, B and C turn the placeholder into A#, then AB#, then
    // ABC#; the last replacing takes the marker away.
    for (int i = 0; i < pieces.size(); ++i)
        target->dynamicCall(replace, i == 0 ? what : marker, QString(pieces.at(i) + marker), 2, 1, true);
    target->dynamicCall(replace, marker, QString(), 2, 1, true);
}

bool ExcelDocumentFiller::isDateInWords(const QString &placeholder)
{
    // Anchored at both ends, so the whole text has to be the placeholder: "[Date(x)]" and
    // "[Date_EN(x)]" match, "[Date_en(x)]" and "on [Date(x)]" do not.
    static const QRegularExpression date(QStringLiteral("^\\[Date(_[A-Z]{2})?\\(.*\\)\\]$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    // Asked of every cell of a list: most start otherwise, and go without the expression.
    return placeholder.startsWith(QLatin1String("[Date")) && date.match(placeholder).hasMatch();
}

ExcelDocumentFiller::CellForms ExcelDocumentFiller::textsOf(const templateVocabulary::Source &source)
{
    // The source is held by reference and asked at each call, so it has to live as long as the
    // function returned.
    return [&source](const QString &placeholder) {
        CellValue value;
        if (templateVocabulary::givesText(source, placeholder))
            value.form = CellValue::Text;
        return value;
    };
}

ExcelDocumentFiller::CellForms ExcelDocumentFiller::textsAmong(const QSet<QString> &texts)
{
    // The set is held by reference as well and must not go before the function does.
    return [&texts](const QString &placeholder) {
        CellValue value;
        if (texts.contains(placeholder))
            value.form = CellValue::Text;
        return value;
    };
}

QString ExcelDocumentFiller::typedText(const QString &text, const QString &format, const QString &decimal)
{
    // Gives what can be written straight into a cell of this format so that it shows the text
    // given. A null string means that this cannot be told here and Excel has to enter the text
    // itself, by replacing.
    if (format == QLatin1String("@")) {
        // A text cell takes any text as it is; a text that would read as a number or a formula,
        // or that begins with "'", is written as a text.
        static const QRegularExpression read(QStringLiteral("^(-?([0-9]+\\.?[0-9]*|\\.[0-9]+)([Ee][-+]?[0-9]+)?|'.*|=.+)$"),
                                             QRegularExpression::DotMatchesEverythingOption);
        // In a text cell "abc" stays as it is, while "12.5" and "=A1" get an apostrophe before
        // them.
        return read.match(text).hasMatch() ? QLatin1Char('\'') + text : text;
    }
    // Any other format may show a number in its own way, and a separator that is not one character
    // cannot be looked for; both are left to Excel.
    if (format != QLatin1String("General") || decimal.size() != 1)
        return QString();
    const PlainNumber number = plainNumber(text, decimal.at(0));
    if (!number.plain)
        return QString();
    // Read as a number it would lose what it shows: the zeros it begins with, a zero's minus.
    if (number.showsMore)
        return QLatin1Char('\'') + text;
    // With a decimal comma "12,5" becomes "12.5", because a cell's Formula takes numbers in
    // English notation whatever the user's settings; "007" becomes a text above.
    return number.english;
}

QString ExcelDocumentFiller::shownDecimalsFormat(const QString &text, const QString &format, const QString &decimal,
                                                 int decimals)
{
    if (format != QLatin1String("General") || decimal.size() != 1)
        return QString();
    // General drops closing zeros: "12,50" would show as 12.5, so it gets "0.00". If decimals is
    // given it counts instead of the text's own: 2 asked for "12" gives "0.00" too.
    const PlainNumber number = plainNumber(text, decimal.at(0));
    const int shown = decimals < 0 ? number.decimals : decimals;
    // An empty result means that the cell keeps its format: the text is no number, is written as a
    // text, or has no decimals to show.
    if (!number.plain || number.showsMore || shown <= 0)
        return QString();
    return QStringLiteral("0.") + QString(shown, QLatin1Char('0'));
}

ExcelDocumentFiller::PlainNumber ExcelDocumentFiller::plainNumber(const QString &text, QChar decimal)
{
    // Digits, perhaps a minus before them and the decimal separator between them; no other
    // sign, no groups, no exponent.
    PlainNumber number;
    // The minus is skipped here once; a second one further on ends the loop as any other strange
    // character does.
    const int sign = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    int separator = -1;
    bool nonZero = false;
    for (int i = sign; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The separator is taken once and only with something on both sides, so ",5", "5," and
        // "1,2,3" are not plain numbers.
        if (c == decimal && separator < 0 && i > sign && i + 1 < text.size())
            separator = i;
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            nonZero = nonZero || c != QLatin1Char('0');
        else
            return number;
    }
    // An empty text and a minus alone went through the loop without a digit and are no numbers.
    if (text.size() == sign)
        return number;
    number.plain = true;
    // In "-12,50" the sign takes 1 place and the separator is at 3: 2 digits before it and 6 - 3 -
    // 1 = 2 decimals.
    const int whole = (separator < 0 ? int(text.size()) : separator) - sign;
    number.decimals = separator < 0 ? 0 : int(text.size()) - separator - 1;
    // "007" and "-0,0" would lose characters as numbers; "0,5" has a single digit before the
    // separator and passes.
    number.showsMore = (whole > 1 && text.at(sign) == QLatin1Char('0')) || (sign && !nonZero);
    number.english = text;
    if (separator >= 0)
        number.english[separator] = QLatin1Char('.');
    return number;
}

OfficeDocumentFiller::Filling ExcelDocumentFiller::fillRegion(Region *region, int rows, const RowResolver &resolve,
                                                              const RowProgress &progress, const CellForms &forms)
{
    if (!goOn())
        return Failed;
    // The copies missing are made by way of the clipboard, so the content found there has to fit
    // the region before anything is changed; otherwise the document is given up.
    if (!clipboardKept(int(region->text.size()))) {
        qWarning() << "CLIPBOARD CORRUPTED" << OfficeClipboard::text().size() << region->text.size();
        abort();
        return ClipboardTaken;
    }
    OfficeObject *one = sheet(region->sheet);
    delete one;
    const int height = region->height;
    const int first = region->firstRow;
    // Without a copy left there is nothing to copy on, as repeatRegion deleted the rows; then all
    // rows are passed over.
    if (rows > region->copies && region->copies > 0) {
        // More rows came than were counted: the first, still empty copy is copied on, all the
        // copies missing at once.
        selectRows(first, first + height - 1);
        selectionDo("Copy()");
        // For 5 rows and 3 copies of height 4 from row 5 on, rows 5 to 12 are selected and 8 rows
        // inserted, which makes 5 copies still starting at row 5.
        selectRows(first, first + (rows - region->copies) * height - 1);
        selectionDo("Insert()");
        region->copies = rows;
    }
    const int filled = qMin(rows, region->copies);
    // The placeholders come from the region's copied text once, not from every copy, since the
    // copies hold the same ones.
    if (filled > 0 && !fillCopies(first, height, filled, templateVocabulary::documentPlaceholders(region->text), resolve,
                                  progress, forms))
        return Failed;
    if (filled < region->copies) {
        // Copies no row came for go.
        selectRows(first + filled * height, first + region->copies * height - 1);
        selectionDo("Delete()");
        region->copies = filled;
    }
    return Filled;
}

bool ExcelDocumentFiller::fillCopies(int first, int height, int rows, const QStringList &placeholders,
                                     const RowResolver &resolve, const RowProgress &progress, const CellForms &forms)
{
    // The copies' cells are read, filled here row by row and written back at once; a cell that
    // changed to a text is written behind a marker whose replacing then enters it as typed, so
    // that it becomes a number, a date or a text as the office's replacing makes it. A number
    // written here shows its decimals by a number format given to its cell with the others.
    const OfficeObjectScope active(m_app->querySubObject("ActiveSheet"));
    // Formula is read and not Value, so that writing the block back keeps the formulas instead of
    // freezing their results. The result tells only whether the block could be had.
    const auto read = [&active](int top, int bottom, QList<QStringList> *cells) {
        const OfficeObjectScope block(active ? active->querySubObject("Rows(QVariant)", rowsAddress(top, bottom)) : nullptr);
        cells->clear();
        for (const QVariant &row : (block ? block->property("Formula") : QVariant()).toList())
            *cells << row.toStringList();
        return bool(block);
    };
    // Copies without a formula are the first one's again: only its cells are read. A formula
    // follows its copy's rows, so then every copy is read.
    QList<QStringList> cells;
    if (!read(first, first + height - 1, &cells))
        return false;
    bool formulas = false;
    for (const QStringList &row : qAsConst(cells)) {
        // A lone "=" is a text and not a formula.
        for (const QString &cell : row)
            formulas = formulas || (cell.size() > 1 && cell.startsWith(QLatin1Char('=')));
    }
    if (formulas) {
        if (!read(first, first + rows * height - 1, &cells))
            return false;
    } else {
        // Filled up to the full height, so that line row * height + n is line n of every copy,
        // even if the block gave fewer rows.
        while (cells.size() < height)
            cells << QStringList();
        const QList<QStringList> copy = cells;
        for (int row = 1; row < rows; ++row)
            cells << copy;
    }
    int width = 0;
    // Rows may differ in length; the widest one decides how many columns are looked after.
    for (const QStringList &row : qAsConst(cells))
        width = qMax(width, int(row.size()));
    // The number formats of the first copy's cells, which every copy has.
    QList<QStringList> formats;
    if (width > 0) {
        const OfficeObjectScope copy(cellBlock(active.get(), first, 1, first + height - 1, width));
        for (const QVariant &row : (copy ? copy->property("NumberFormat") : QVariant()).toList())
            formats << row.toStringList();
    }
    // Excel's own separator, as the values are to be read the way Excel would read them if they
    // were typed.
    const QString decimal = m_app->property("DecimalSeparator").toString();
    const QString marker = longTextMarker();
    // The columns where a cell changed; only they are written back.
    QVector<bool> changed(width, false);
    // The pictures of the copies: each stands in the cell of its copy that held its placeholder.
    struct Placed
    {
        int line;
        int column;
        QString file;
    };
    QVector<Placed> placed;
    // The number formats the changed cells take, by copy line and column (none: empty).
    QList<QStringList> numberFormats;
    QElapsedTimer sinceEvents;
    for (int row = 0; row < rows; ++row) {
        if (progress)
            progress(row + 1);
        // Events are served at the first row and then now and again, not at every row.
        if (!sinceEvents.isValid() || sinceEvents.elapsed() >= 20) {
            if (!goOn())
                return false;
            sinceEvents.start();
        }
        QHash<QString, QString> texts;
        QHash<QString, QString> pictures;
        resolve(row, placeholders, &texts, &pictures);
        for (int line = row * height; line < (row + 1) * height && line < cells.size(); ++line) {
            QStringList &lineCells = cells[line];
            for (int column = 0; column < lineCells.size(); ++column) {
                QString &cell = lineCells[column];
                // A cell that is one placeholder alone: a date in words and a text stay texts, a
                // number shows as many decimals as its form asks.
                const bool alone = texts.contains(cell);
                const CellValue form = alone && forms ? forms(cell) : CellValue();
                const bool asText = alone && (isDateInWords(cell) || form.form == CellValue::Text);
                const int decimals = form.form == CellValue::Number ? form.decimals : -1;
                bool hit = false;
                for (auto it = texts.constBegin(); it != texts.constEnd(); ++it) {
                    if (!cell.contains(it.key()))
                        continue;
                    cell.replace(it.key(), it.value());
                    hit = true;
                }
                for (auto it = pictures.constBegin(); it != pictures.constEnd(); ++it) {
                    if (!cell.contains(it.key()))
                        continue;
                    // The placeholder goes from the text, and the place is noted; the picture
                    // itself is inserted after the cells have been written.
                    cell.remove(it.key());
                    placed.append({line, column, it.value()});
                    hit = true;
                }
                if (hit)
                    changed[column] = true;
                // An empty text empties its cell as typing it would.
                if (!hit || cell.isEmpty())
                    continue;
                if (asText) {
                    // The leading apostrophe makes Excel keep the rest as a text and is not shown
                    // in the cell.
                    cell.prepend(QLatin1Char('\''));
                    continue;
                }
                const QString format = formats.value(line - row * height).value(column);
                const QString shown = shownDecimalsFormat(cell, format, decimal, decimals);
                if (!shown.isEmpty()) {
                    // The lists grow only as far as a format is needed; places never reached count
                    // as empty when the block is built.
                    while (numberFormats.size() <= line)
                        numberFormats << QStringList();
                    while (numberFormats[line].size() <= column)
                        numberFormats[line] << QString();
                    numberFormats[line][column] = shown;
                }
                const QString typed = typedText(cell, format, decimal);
                // The marker keeps a text such as "1/2" from being read while the block is
                // written; the replacing at the end takes it away and lets Excel read the cell as
                // typed.
                cell = typed.isNull() ? marker + cell : typed;
            }
        }
    }
    // Each run of changed columns is written in one go, whatever the rows; the other cells keep
    // what they hold, their notes and the formats of parts of their texts.
    for (int left = 0; left < width; ++left) {
        if (!changed.at(left))
            continue;
        int right = left;
        // Changed columns 2, 3 and 5 give the runs 2 to 3 and 5 alone; column 4 is never written.
        while (right + 1 < width && changed.at(right + 1))
            ++right;
        const OfficeObjectScope target(cellBlock(active.get(), first, left + 1, first + int(cells.size()) - 1, right + 1));
        if (!target)
            return false;
        // The run's part of rows of texts, as many rows as the copies have.
        const auto part = [left, right, &cells](const QList<QStringList> &rows) {
            // Missing lines and columns become empty texts, so the block has exactly the shape of
            // the range it is assigned to.
            QVariantList block;
            block.reserve(cells.size());
            for (int line = 0; line < cells.size(); ++line) {
                QStringList cellsOfLine;
                for (int column = left; column <= right; ++column)
                    cellsOfLine << rows.value(line).value(column);
                block << QVariant(cellsOfLine);
            }
            return block;
        };
        target->setProperty("Formula", part(cells));
        // The formats are written only if a cell of this run needs one; otherwise the call is
        // saved and the formats stay untouched.
        const bool formatted = std::any_of(numberFormats.cbegin(), numberFormats.cend(), [left, right](const QStringList &line) {
            for (int column = left; column <= right && column < line.size(); ++column) {
                if (!line.at(column).isEmpty())
                    return true;
            }
            return false;
        });
        if (formatted)
            target->setProperty("NumberFormat", part(numberFormats));
        left = right;
    }
    // Nothing was replaced, so no marker has to go; nor can there be a picture, since each one
    // marks its column as changed.
    if (!changed.contains(true))
        return true;
    const OfficeObjectScope block(active->querySubObject("Rows(QVariant)", rowsAddress(first, first + int(cells.size()) - 1)));
    if (!block)
        return false;
    // One replacing over all copies removes the markers, which is when Excel turns those cells
    // into numbers, dates or texts.
    block->dynamicCall("Replace(QVariant, QVariant, QVariant, QVariant, QVariant)", marker, QString(), 2, 1, true);
    if (placed.isEmpty())
        return true;
    const OfficeObjectScope shapes(active->querySubObject("Pictures()"));
    if (!shapes)
        return false;
    // Makes the first picture ask goOn() again, however short the time since the last row.
    sinceEvents.invalidate();
    for (const Placed &picture : qAsConst(placed)) {
        if (!sinceEvents.isValid() || sinceEvents.elapsed() >= 20) {
            if (!goOn())
                return false;
            sinceEvents.start();
        }
        const OfficeObjectScope cell(active->querySubObject("Cells(int,int)", first + picture.line, picture.column + 1));
        // Pictures are inserted at the active cell, so without the activation this one would land
        // on the cell of another. It is then left out, and the filling goes on.
        if (!cell || !cell->dynamicCall("Activate()").toBool())
            continue;
        if (!shapes->dynamicCall("Insert(QString)", QDir::fromNativeSeparators(picture.file)).toBool())
            qWarning() << "ExcelDocumentFiller: picture not inserted" << picture.file;
    }
    return true;
}

void ExcelDocumentFiller::enterWholeCells(OfficeObject *sheet, const QHash<QString, QString> &texts, const CellForms &forms)
{
    // A cell that is one placeholder alone is written here where the replacing, which enters
    // its value as typed, would show it otherwise: a date in words (read as a date) and a text
    // field's value (a number) go in as texts; a number as the program shows it, with its
    // zeros (a text, a number formatted with its decimals).
    QSet<QString> asText;
    // placeholder -> the decimals its number shows (-1: those of its text)
    QHash<QString, int> asNumber;
    const QString decimal = m_app->property("DecimalSeparator").toString();
    const QString general = QStringLiteral("General");
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it) {
        const CellValue form = forms ? forms(it.key()) : CellValue();
        const int decimals = form.form == CellValue::Number ? form.decimals : -1;
        // An empty value of a text field is left to the replacing; an empty date in words is taken
        // in and empties its cell below.
        if (isDateInWords(it.key()) || (form.form == CellValue::Text && !it.value().isEmpty()))
            asText.insert(it.key());
        else if (typedText(it.value(), general, decimal).startsWith(QLatin1Char('\''))
                 || !shownDecimalsFormat(it.value(), general, decimal, decimals).isEmpty())
            asNumber.insert(it.key(), decimals);
    }
    // Most values need no special entering, and then the worksheet is not read at all.
    if (asText.isEmpty() && asNumber.isEmpty())
        return;
    const OfficeObjectScope used(sheet->querySubObject("UsedRange"));
    const QVariantList rows = used ? used->property("Formula").toList() : QVariantList();
    // A number takes the format of its cell into account; a cell the template formats keeps it.
    // Only the formats of the rows holding such a number are read, each run of them in one go:
    // not those of a list's copies, which are many and hold no placeholder any more.
    QVector<QPair<int, int>> numberColumns(rows.size(), qMakePair(-1, -1));
    for (int row = 0; row < rows.size() && !asNumber.isEmpty(); ++row) {
        const QStringList line = rows.at(row).toStringList();
        for (int column = 0; column < line.size(); ++column) {
            if (!asNumber.contains(line.at(column)))
                continue;
            QPair<int, int> &span = numberColumns[row];
            // Placeholders in columns 2 and 5 give the span (2, 5).
            span.first = span.first < 0 ? column : qMin(span.first, column);
            span.second = qMax(span.second, column);
        }
    }
    QHash<int, QStringList> formats;
    for (int row = 0; row < rows.size();) {
        if (numberColumns.at(row).first < 0) {
            ++row;
            continue;
        }
        int left = numberColumns.at(row).first;
        int right = numberColumns.at(row).second;
        int last = row;
        // Neighbouring rows are joined and the span widened to cover them all: spans (2, 2) and
        // (4, 5) in rows 3 and 4 are read as one block of columns 2 to 5.
        for (; last + 1 < rows.size() && numberColumns.at(last + 1).first >= 0; ++last) {
            left = qMin(left, numberColumns.at(last + 1).first);
            right = qMax(right, numberColumns.at(last + 1).second);
        }
        const OfficeObjectScope block(cellBlock(sheet, row + 1, left + 1, last + 1, right + 1));
        const QVariant read = block ? block->property("NumberFormat") : QVariant();
        // A block of one cell gives its format alone.
        const QVariantList lines = read.userType() == QMetaType::QVariantList ? read.toList()
                                                                                : QVariantList{QVariant(QVariantList{read})};
        for (int line = row; line <= last; ++line)
            formats.insert(line, QVector<QString>(left).toList() + lines.value(line - row).toStringList());
        row = last + 1;
    }
    for (int row = 0; row < rows.size(); ++row) {
        const QStringList line = rows.at(row).toStringList();
        for (int column = 0; column < line.size(); ++column) {
            const QString &placeholder = line.at(column);
            const QString value = texts.value(placeholder);
            QString formula;
            QString format;
            if (asText.contains(placeholder)) {
                // Unlike a number, an empty value is written too, and without an apostrophe, so
                // that the cell is really empty.
                formula = value.isEmpty() ? QString() : QLatin1Char('\'') + value;
            } else if (asNumber.contains(placeholder)) {
                const QString cellFormat = formats.value(row).value(column);
                formula = typedText(value, cellFormat, decimal);
                // Else the replacing enters it into the cell's own format.
                if (formula.isNull())
                    continue;
                format = shownDecimalsFormat(value, cellFormat, decimal, asNumber.value(placeholder));
            } else {
                continue;
            }
            const OfficeObjectScope cell{sheet->querySubObject("Cells(int,int)", row + 1, column + 1)};
            if (!cell)
                continue;
            // A block of one row and one cell, the same shape in which the larger ranges are
            // written.
            cell->setProperty("Formula", QVariantList{QVariant(QVariantList{formula})});
            // Set after the value and only if decimals would be lost; otherwise the cell keeps the
            // format it has.
            if (!format.isEmpty())
                cell->setProperty("NumberFormat", format);
        }
    }
}

void ExcelDocumentFiller::replaceEverywhere(const QHash<QString, QString> &texts, const CellForms &forms)
{
    if (texts.isEmpty())
        return;
    eachSheet([&](int, OfficeObject *one) {
        // Comes before the replacing, which would take away the placeholders by which the whole
        // cells are recognised.
        enterWholeCells(one, texts, forms);
        if (OfficeObject *cells = one->querySubObject("Cells()")) {
            for (auto it = texts.constBegin(); it != texts.constEnd() && goOn(); ++it)
                replaceIn(cells, it.key(), it.value());
        }
        return false;
    });
}

bool ExcelDocumentFiller::fillFields(const SheetResolver &resolve,
                                     const std::function<void(int done, int total)> &progress, const CellForms &forms)
{
    struct SheetValues
    {
        QHash<QString, QString> texts;
        QHash<QString, QString> pictures;
    };
    // Two walks over the worksheets: the first resolves each sheet's placeholders and adds up the
    // values, the second fills them in. So the total is known before the first step is reported.
    QHash<int, SheetValues> sheets;
    int total = 0;
    eachSheet([&](int number, OfficeObject *one) {
        QStringList placeholders;
        for (const QString &text : sheetCellTexts(one))
            placeholders << templateVocabulary::cellPlaceholders(text);
        SheetValues &values = sheets[number];
        if (!placeholders.isEmpty())
            resolve(placeholders, &values.texts, &values.pictures);
        // Texts and pictures count one step each: a sheet with 3 texts and 1 picture and another
        // with 2 texts make 6.
        total += int(values.texts.size() + values.pictures.size());
        return false;
    });
    int done = 0;
    const bool failed = eachSheet([&](int number, OfficeObject *one) {
        const SheetValues values = sheets.value(number);
        // Turned round, because eachSheet stops at true: a sheet that fails ends the walk and
        // makes it return true.
        return !fillSheet(
            one, values.texts, values.pictures,
            [&] {
                if (progress)
                    progress(++done, total);
            },
            forms);
    });
    if (failed) {
        // A half-filled document is not kept; Excel is quit before the failure is reported.
        abort();
        return false;
    }
    return true;
}

bool ExcelDocumentFiller::fillEverywhere(const QHash<QString, QString> &texts, const QHash<QString, QString> &pictures,
                                         const CellForms &forms)
{
    if (!m_app)
        return false;
    // Every worksheet gets the same values here, and no steps are reported; a failure ends the
    // document as in fillFields.
    if (eachSheet([&](int, OfficeObject *one) { return !fillSheet(one, texts, pictures, {}, forms); })) {
        abort();
        return false;
    }
    return true;
}

bool ExcelDocumentFiller::fillSheet(OfficeObject *sheet, const QHash<QString, QString> &texts,
                                    const QHash<QString, QString> &pictures, const std::function<void()> &step,
                                    const CellForms &forms)
{
    // Nothing to fill counts as success, so sheets without placeholders do not end the walk.
    if (texts.isEmpty() && pictures.isEmpty())
        return true;
    OfficeObject *cells = sheet->querySubObject("Cells()");
    if (!cells)
        return false;
    // Whole cells first, then the replacing for all the rest, then the pictures. False comes back
    // for an interruption or a missing Excel object, and the callers then give up the document.
    enterWholeCells(sheet, texts, forms);
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it) {
        if (!goOn())
            return false;
        if (step)
            step();
        replaceIn(cells, it.key(), it.value());
    }
    if (pictures.isEmpty())
        return true;
    if (!goOn())
        return false;
    OfficeObject *shapes = sheet->querySubObject("Pictures()");
    if (!shapes)
        return false;
    for (auto it = pictures.constBegin(); it != pictures.constEnd(); ++it) {
        if (step)
            step();
        QList<QVariant> arguments{excelSearchText(it.key()), QVariant(), -4163, 2, 1, 1, true};
        OfficeObject *cell =
            cells->querySubObject("Find(QVariant,QVariant,QVariant,QVariant,QVariant,QVariant,QVariant)", arguments);
        // A placeholder that is not on this sheet, or a cell that cannot be activated, leaves its
        // picture out without making the sheet fail.
        if (!cell || !cell->dynamicCall("Activate()").toBool())
            continue;
        // Emptied before the insertion, so that no placeholder is left under the picture.
        cell->dynamicCall("SetValue(QVariant)", QString());
        if (!shapes->dynamicCall("Insert(QString)", QDir::fromNativeSeparators(it.value())).toBool())
            qWarning() << "ExcelDocumentFiller: picture not inserted" << it.value();
    }
    return true;
}

void ExcelDocumentFiller::reapplyWrapText()
{
    OfficeObject *findFormat = m_app ? m_app->querySubObject("FindFormat") : nullptr;
    OfficeObject *replaceFormat = m_app ? m_app->querySubObject("ReplaceFormat") : nullptr;
    if (!findFormat || !replaceFormat)
        return;
    // Both formats ask for wrapped text: cells that wrap are found by format and given the same
    // setting again.
    findFormat->setProperty("WrapText", true);
    replaceFormat->setProperty("WrapText", true);
    eachSheet([](int, OfficeObject *one) {
        // The search text and the replacement are empty, as the formats set above do the choosing
        // and not the content.
        if (OfficeObject *cells = one->querySubObject("Cells()"))
            cells->dynamicCall("Replace(QVariant, QVariant, QVariant, QVariant, QVariant, QVariant, QVariant, QVariant)",
                               QString(), QString(), 2, 1, false, false, true, true);
        return false;
    });
}

void ExcelDocumentFiller::applyDeletions(const QHash<QString, QString> &singleValues)
{
    applyDeletions(deletionTest(singleValues));
}

void ExcelDocumentFiller::applyDeletions(const DeletionTest &holdsAt)
{
    if (!m_app)
        return;
    QStringList deletions;
    for (const QString &placeholder :
         templateVocabulary::documentPlaceholders(usedCellTexts().join(QLatin1Char(' ')))) {
        // In "[Del(3)]" the bracket is at 4, and the 4 characters from 1 on are "Del(".
        // Placeholders that merely begin alike are not taken.
        const int open = placeholder.indexOf(QLatin1Char('('));
        if (open >= 0 && placeholder.lastIndexOf(QLatin1Char(')')) > open
            && placeholder.mid(1, open) == QLatin1String("Del("))
            deletions << placeholder;
    }
    // Every occurrence goes; the rows go only where the deletion holds.
    deleteMarkedRows(
        deletions,
        [&holdsAt](const QString &placeholder) {
            templateVocabulary::Deletion deletion;
            // 0 for a deletion that does not hold or cannot be read: its placeholder disappears
            // all the same, but no row goes with it.
            return templateVocabulary::parseDeletion(placeholder, &deletion) && holdsAt(deletion) ? qAbs(deletion.count) : 0;
        },
        false, false);
}

namespace {

// The next cell by rows after (row, column) whose text holds the text, wrapping back to that
// cell itself, as Excel's Find walks; false when none does.
bool nextHolding(const QList<QStringList> &rows, int width, const QString &text, Qt::CaseSensitivity cs, int *row,
                 int *column)
{
    // Cells are numbered row by row, so one number stands for row and column; with width 3, cell 4
    // is row 1, column 1.
    const int cells = int(rows.size()) * width;
    if (cells == 0)
        return false;
    // The position may lie beyond the end after rows were deleted and is drawn back into the
    // sheet.
    const int from = qMin(*row, int(rows.size()) - 1) * width + qMin(*column, width - 1);
    for (int step = 1; step <= cells; ++step) {
        // In 2 rows of width 3, starting from cell 2, the order is 3, 4, 5, 0, 1 and at last 2
        // itself.
        const int at = (from + step) % cells;
        if (!rows.at(at / width).value(at % width).contains(text, cs))
            continue;
        *row = at / width;
        *column = at % width;
        return true;
    }
    return false;
}

int lastUsedRow(const QList<QStringList> &rows)
{
    for (int row = int(rows.size()) - 1; row >= 0; --row) {
        for (const QString &cell : rows.at(row)) {
            if (!cell.isEmpty())
                return row;
        }
    }
    // No row holds a text: with -1 the caller's count of rows comes to 0 or less, and nothing is
    // deleted.
    return -1;
}

} // namespace

void ExcelDocumentFiller::deleteMarkedRows(const QStringList &placeholders,
                                           const std::function<int(const QString &placeholder)> &rowsFor,
                                           bool matchCase, bool usedRowsOnly)
{
    if (!m_app || placeholders.isEmpty())
        return;
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    eachSheet([&](int, OfficeObject *one) {
        // The walk of the searches is made here on the worksheet's texts, read once; the office
        // then replaces and deletes what it found, whatever the number of occurrences.
        QList<QStringList> rows = sheetRows(one);
        int width = 0;
        for (const QStringList &row : qAsConst(rows))
            width = qMax(width, int(row.size()));
        // Keeps the original number of each row still there: once row 2 of 0 to 4 is gone, it
        // holds 0, 1, 3, 4.
        QVector<int> rowOf(rows.size());
        for (int row = 0; row < rowOf.size(); ++row)
            rowOf[row] = row;
        struct Replaced
        {
            QString placeholder;
            // Where it was replaced, row and column of the worksheet as read (from 0).
            QList<QPair<int, int>> cells;
            bool everywhere = true;
        };
        QList<Replaced> replaced;
        QList<int> gone;
        // Both stay as they are from one placeholder to the next, so each search starts where the
        // one before ended.
        int row = 0;
        int column = 0;
        for (const QString &placeholder : placeholders) {
            const int count = rowsFor(placeholder);
            Replaced done{placeholder, {}, true};
            int round = 0;
            for (; round < maxDeletions && nextHolding(rows, width, placeholder, cs, &row, &column); ++round) {
                QString &cell = rows[row][column];
                // The replacing keeps case: a text that differs in case only ends the walk.
                if (!cell.contains(placeholder)) {
                    done.everywhere = false;
                    break;
                }
                // All occurrences in the cell go at once; each round therefore leaves one cell
                // fewer to find, and the walk ends.
                cell.remove(placeholder);
                done.cells << qMakePair(rowOf.at(row), column);
                // Never beyond the sheet's last row as read: 5 rows asked for at row 8 of 10
                // become 2.
                int lines = qMin(count, int(rows.size()) - row);
                if (usedRowsOnly)
                    lines = qMin(lines, lastUsedRow(rows) - row + 1);
                for (int line = 0; line < lines; ++line) {
                    // The index stays the same, since after each removal the next row has moved up
                    // into it; what is noted is the row's number on the worksheet.
                    gone << rowOf.at(row);
                    rows.removeAt(row);
                    rowOf.remove(row);
                }
            }
            done.everywhere = done.everywhere && round < maxDeletions;
            if (!done.cells.isEmpty())
                replaced << done;
        }
        const char *replace = "Replace(QVariant, QVariant, QVariant, QVariant, QVariant)";
        OfficeObject *cells = one->querySubObject("Cells()");
        for (const Replaced &done : qAsConst(replaced)) {
            const QString what = excelSearchText(done.placeholder);
            // If the walk found them all, one replacing over the sheet does it; otherwise only the
            // cells visited are touched and the other occurrences stay.
            if (done.everywhere) {
                if (cells)
                    cells->dynamicCall(replace, what, QString(), 2, 1, true);
                continue;
            }
            for (const QPair<int, int> &at : done.cells) {
                // These positions are those of the sheet as it was read, so the replacing has to
                // be done before any row is deleted.
                if (OfficeObject *cell = one->querySubObject("Cells(int,int)", at.first + 1, at.second + 1))
                    cell->dynamicCall(replace, what, QString(), 2, 1, true);
            }
        }
        // Rows were noted in the order of the walk, which may wrap round; runs can only be seen in
        // sorted numbers.
        std::sort(gone.begin(), gone.end());
        QStringList runs;
        for (int i = 0; i < gone.size();) {
            int j = i;
            while (j + 1 < gone.size() && gone.at(j + 1) == gone.at(j) + 1)
                ++j;
            // The rows 2, 3, 4 and 7, counted from 0, become "3:5" and "8:8".
            runs << rowsAddress(gone.at(i) + 1, gone.at(j) + 1);
            i = j + 1;
        }
        if (!runs.isEmpty()) {
            // All runs go in a single deletion, so no address is shifted by another one.
            if (OfficeObject *lines = one->querySubObject("Rows(QVariant)", runs.join(QLatin1Char(','))))
                lines->dynamicCall("Delete()");
        }
        return false;
    });
}
