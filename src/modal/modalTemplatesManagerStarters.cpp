/*
 * Writes the layouts of TemplateStarter into an open office document. Text documents take an
 * ordered list of blocks, sheets take cells whose places the starter has already fixed, and each
 * of the four programs has its own writer above the class methods. The methods are thin: each gets
 * a new starter(), asks it for one layout and passes the result to the writer of its program. Row
 * numbers come back through pointers, which lets child lists follow the help and tells Calc where
 * the end mark goes. Where a layout takes a flag, it is false for Word and Excel and true for
 * Writer and Calc.
 */
#include "modalTemplatesManager.h"

#include "OM/omObject.h"
#include "documents/TemplateStarter.h"
#include "host/StructureAccess.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "office/CalcAutomation.h"
#include "office/OfficeObject.h"
#include "office/WriterAutomation.h"

// The starter builders: what TemplateStarter lays out, written into the office document.

namespace {

// Texts go to the end of the document; a table is added at the end. A table the office does not
// make ends its section.
void writeWordBlocks(OfficeObject *document, const QList<StarterBlock> &blocks)
{
    // Without the table collection nothing is written, texts included.
    OfficeObject *tables = document->querySubObject("Tables()");
    if (!tables)
        return;
    // Stands for "no section yet", so the first block starts a section without handling UI events.
    // Later section changes do handle them, which keeps the window responsive during a long build.
    int section = -1;
    bool sectionBroken = false;
    for (const StarterBlock &block : blocks) {
        if (block.section != section) {
            if (section != -1)
                UserMessages::processUiEvents();
            section = block.section;
            sectionBroken = false;
        }
        // If a table fails in section 2, the rest of section 2 is skipped, and the first block of
        // section 3 clears the flag.
        if (sectionBroken)
            continue;
        // Fetched anew for each block: Range() without arguments spans the whole document, which
        // grew with the last block. Collapsing with 0, Word's wdCollapseEnd, leaves only its end,
        // so a table goes behind the content instead of replacing it.
        OfficeObject *range = document->querySubObject("Range()");
        if (!range)
            continue;
        if (block.kind == StarterBlock::Text) {
            range->dynamicCall("InsertAfter(QString)", block.text);
            range->dynamicCall("Collapse(QVariant)", 0);
            continue;
        }
        range->dynamicCall("Collapse(QVariant)", 0);
        // One row with a column for each cell of the block.
        QList<QVariant> arguments{range->asVariant(), 1, int(block.cells.size())};
        OfficeObject *table = tables->querySubObject("Add(QVariant,QVariant,QVariant)", arguments);
        if (!table) {
            sectionBroken = true;
            continue;
        }
        for (int c = 0; c < block.cells.size(); ++c) {
            if (block.cells.at(c).isEmpty())
                continue;
            // Word counts rows and columns from 1, so the cell at index 0 is Cell(1, 1).
            OfficeObject *cell = table->querySubObject("Cell(QVariant,QVariant)", 1, c + 1);
            OfficeObject *cellRange = cell ? cell->querySubObject("Range()") : nullptr;
            if (cellRange)
                cellRange->dynamicCall("InsertAfter(QString)", block.cells.at(c));
        }
    }
}

// Unlike the Word writer, this one does not give up a section: a table that cannot be selected
// stays unfilled and the next block follows. The block's name is the handle by which the new table
// is found again. Cells are addressed from 0, column first.
void writeWriterBlocks(WriterAutomation *writer, const QList<StarterBlock> &blocks)
{
    int section = -1;
    for (const StarterBlock &block : blocks) {
        if (block.section != section) {
            if (section != -1)
                UserMessages::processUiEvents();
            section = block.section;
        }
        if (block.kind == StarterBlock::Text) {
            writer->insertText(block.text, true);
            continue;
        }
        writer->insertTable(block.name, int(block.cells.size()));
        if (!writer->selectTable(block.name))
            continue;
        for (int c = 0; c < block.cells.size(); ++c) {
            if (!block.cells.at(c).isEmpty() && writer->selectCell(c, 0))
                writer->insertText(block.cells.at(c), false);
        }
    }
}

// The cells go in at once: one block from column A over the rows they take, strings only.
void writeExcelCells(OfficeObject *sheet, const QList<StarterCell> &cells)
{
    UserMessages::processUiEvents();
    int top = 1;
    // top receives the sheet row of the first returned row, so the block starts where the starter
    // placed it.
    const QList<QStringList> rows = TemplateStarter::cellRows(cells, &top);
    int width = 0;
    QVariantList values;
    for (const QStringList &row : rows) {
        // The block must be as wide as the longest row, because Excel takes the values as one
        // rectangle.
        width = qMax(width, int(row.size()));
        values << QVariant(QVariantList(row.cbegin(), row.cend()));
    }
    // With no rows the last corner would lie above the first, so an empty layout leaves the sheet
    // alone.
    if (rows.isEmpty() || width == 0)
        return;
    const char *cell = "Cells(const QVariant&,const QVariant&)";
    OfficeObject *first = sheet->querySubObject(cell, top, 1);
    // Both corners count from 1: with top 5, three rows and width 4 the block runs from Cells(5,
    // 1) to Cells(7, 4).
    OfficeObject *last = sheet->querySubObject(cell, top + int(rows.size()) - 1, width);
    OfficeObject *block = first && last ? sheet->querySubObject("Range(const QVariant&,const QVariant&)",
                                                                 first->asVariant(), last->asVariant())
                                        : nullptr;
    if (block)
        block->setProperty("Value", QVariant(values));
}

void writeCalcCells(CalcAutomation *calc, const QList<StarterCell> &cells)
{
    UserMessages::processUiEvents();
    int top = 1;
    const QList<QStringList> rows = TemplateStarter::cellRows(cells, &top);
    // The starter counts rows from 1 and this call from 0, so top 5 becomes row index 4.
    calc->setSheetBlock(0, top - 1, 0, rows);
}

} // namespace

// Built anew for each use from the current object and form. The lambdas capture a copy of the
// host, not the dialog, and a missing table of constants becomes an empty list of names.
TemplateStarter modalTemplatesManager::starter() const
{
    const WindowHost &window = host;
    const QHash<QString, QString> *constants = window.structure->getConstants();
    return TemplateStarter(
        object, form, [window](int id) { return window.structure->getObject(id); },
        [window](int a, int b) { return window.structure->findLinkObject(a, b); },
        constants ? constants->keys() : QStringList());
}

QString modalTemplatesManager::helpText() const
{
    return starter().helpText();
}

// Returns the row after the help, where the child lists start. next begins as startRow, so a help
// that takes no rows moves nothing down.
int modalTemplatesManager::excelHelp(OfficeObject *sheet, int startRow)
{
    int next = startRow;
    writeExcelCells(sheet, starter().helpCells(startRow, &next));
    return next;
}

int modalTemplatesManager::calcHelp(CalcAutomation *calc, int startRow)
{
    int next = startRow;
    writeCalcCells(calc, starter().helpCells(startRow, &next));
    return next;
}

void modalTemplatesManager::wordChildLists(OfficeObject *document)
{
    writeWordBlocks(document, starter().childListBlocks(false));
}

void modalTemplatesManager::writerChildLists(WriterAutomation *writer)
{
    writeWriterBlocks(writer, starter().childListBlocks(true));
}

// No end row is asked for, since only Calc sheets get an end mark.
void modalTemplatesManager::excelChildLists(OfficeObject *sheet, int row)
{
    writeExcelCells(sheet, starter().childListCells(row, false, nullptr));
}

// last begins as the start row, so the result is defined even if the starter leaves it untouched.
int modalTemplatesManager::calcChildLists(CalcAutomation *calc, int row)
{
    int last = row;
    writeCalcCells(calc, starter().childListCells(row, true, &last));
    return last;
}

void modalTemplatesManager::wordLinkForm(OfficeObject *document)
{
    writeWordBlocks(document, starter().linkFormBlocks(false));
}

void modalTemplatesManager::writerLinkForm(WriterAutomation *writer)
{
    writeWriterBlocks(writer, starter().linkFormBlocks(true));
}

int modalTemplatesManager::excelLinkForm(OfficeObject *sheet)
{
    int last = 1;
    writeExcelCells(sheet, starter().linkFormCells(&last));
    return last;
}

// The result places the end mark in createCalcTemplate. It begins at 1, so a layout that reports
// no row would put the mark in row 2.
int modalTemplatesManager::calcLinkForm(CalcAutomation *calc)
{
    int last = 1;
    writeCalcCells(calc, starter().linkFormCells(&last));
    return last;
}

void modalTemplatesManager::wordResultForm(OfficeObject *document)
{
    writeWordBlocks(document, starter().resultFormBlocks(false));
}

void modalTemplatesManager::writerResultForm(WriterAutomation *writer)
{
    writeWriterBlocks(writer, starter().resultFormBlocks(true));
}

int modalTemplatesManager::excelResultForm(OfficeObject *sheet)
{
    int last = 1;
    writeExcelCells(sheet, starter().resultFormCells(&last));
    return last;
}

// last is read only after the whole write statement has finished, when the starter has stored the
// final row in it.
int modalTemplatesManager::calcResultForm(CalcAutomation *calc)
{
    int last = 1;
    writeCalcCells(calc, starter().resultFormCells(&last));
    return last;
}

void modalTemplatesManager::wordBalanceForm(OfficeObject *document)
{
    writeWordBlocks(document, starter().balanceFormBlocks(false));
}

void modalTemplatesManager::writerBalanceForm(WriterAutomation *writer)
{
    writeWriterBlocks(writer, starter().balanceFormBlocks(true));
}

int modalTemplatesManager::excelBalanceForm(OfficeObject *sheet)
{
    int last = 1;
    writeExcelCells(sheet, starter().balanceFormCells(&last));
    return last;
}

// As with the other Calc layouts, the row returned must be the last one filled, or the end mark
// would overwrite content or leave a gap.
int modalTemplatesManager::calcBalanceForm(CalcAutomation *calc)
{
    int last = 1;
    writeCalcCells(calc, starter().balanceFormCells(&last));
    return last;
}
