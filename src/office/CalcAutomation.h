#pragma once

#include "CountedBackend.h"
#include "OfficeBackend.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

// One Calc spreadsheet of one job in the private office (OfficeSession), the twin of
// WriterAutomation: opened hidden from a template, its cell texts read, placeholders replaced in
// all sheets or in rows, marker rows found and deleted, a block of rows repeated, then shown,
// saved or closed. Rows and columns passed in count from 1 (row 1, column A); deleteLine returns
// the office's own row index, from 0.
//
// Rows are copied inside the office, many copies at once; what an export reads of "the
// clipboard" is OfficeClipboard, which a copy sets to the block's text (cells joined by tabs,
// rows ended by "\n"). Work on many cells is one call whatever their number: reading and writing
// a block, repeating rows, removing runs of rows.
class CalcAutomation
{
public:
    CalcAutomation();
    ~CalcAutomation();

    bool hasDesktop() const;

    // As WriterAutomation::open, "private:factory/scalc" for a new spreadsheet.
    bool open(const QString &url, bool hidden, bool asTemplate);
    // Stores in the format the suffix names (.ods, .ots, .xlsx, .xltx, .xls, .xlt, .csv, .pdf).
    bool saveAs(const QString &path);
    // As WriterAutomation::setVisible (.xlsx for Excel templates, else .ods).
    bool setVisible(bool visible);
    bool closeDocument();

    // The texts of every used cell of every sheet, sheet after sheet, row by row (a used area of
    // A1 alone included).
    QStringList allCellTexts();
    // Writes the cell (row, column) of the first sheet; 0 or less means the first.
    bool setCellText(const QString &text, int row, int column);
    // Replaces every occurrence in every sheet; logFlags only adds a diagnostic line.
    bool findReplace(const QString &search, const QString &replacement, bool logFlags = false);
    // Replaces each key (literally) by its value inside columns A to Z of rows first to last.
    void replaceHashInRows(int first, int last, const QHash<QString, QString> &replacements);
    // Finds, sheet by sheet, the first cell holding exactly the marker and deletes its row on that
    // sheet; the row index, or -1 (none, or beyond column Z with the line "col>26").
    int deleteLine(const QString &marker);
    // Rows first to last stand `copies` times one below the other from row first on, the copies
    // made at once; their text is on the office clipboard. 0, or -1 without an office.
    int cloneRows(int first, int last, int copies);

    // Sheets, rows and columns from 0. The texts of a sheet's used area from A1, row by row.
    int sheetCount();
    QList<QStringList> sheetTexts(int sheet);
    bool setSheetCellText(int sheet, int row, int column, const QString &text);
    // The picture at the cell's top left corner, at its own size.
    bool pictureAtCell(int sheet, int row, int column, const QString &file);
    // Sheets, rows and columns from 0: copies of rows first..last inserted one below the other
    // before the row `before`, in one call; rows removed; the hidden columns of a sheet, read
    // in one call; columns hidden or shown.
    void insertRowsCopies(int sheet, int before, int first, int last, int copies);
    void removeRows(int sheet, int first, int count);
    // Runs of rows (first row, number of rows) removed at once.
    void removeRowRuns(int sheet, const QList<QPair<int, int>> &runs);
    QList<int> hiddenColumns(int sheet);
    void setColumnHidden(int sheet, int column, bool hidden);
    // The column as wide as its widest text; a column's width in 1/100 mm.
    void setOptimalColumnWidth(int sheet, int column);
    int columnWidth(int sheet, int column);
    // The rows of texts from the cell (top, left) on, written at once, every one a string cell;
    // empty texts leave their cells empty.
    bool setSheetBlock(int sheet, int top, int left, const QList<QStringList> &rows);
    // Literal replacing inside a block of cells (-1: no bound); the number of cells changed.
    int replaceInBlock(int sheet, int top, int left, int bottom, int right, const QString &search,
                       const QString &replacement, bool wholeCell, bool matchCase);
    // A block's cells as they would be typed again, and such texts entered into a block, each in
    // one call (CalcBackend::sheetFormulas, setSheetFormulas).
    QList<QStringList> sheetFormulas(int sheet, int top, int left, int bottom, int right);
    bool setSheetFormulas(int sheet, int top, int left, const QList<QStringList> &rows);
    // The number formats of a block's cells, the formats given to the cells of a block (in one
    // call) and the document's decimal separator (CalcBackend::numberFormats, setNumberFormats,
    // decimalSeparator).
    QList<QStringList> numberFormats(int sheet, int top, int left, int bottom, int right);
    bool setNumberFormats(int sheet, int top, int left, const QList<QStringList> &formats);
    QString decimalSeparator();

private:
    template <typename R, typename F>
    R call(R otherwise, F f) const;

    CountedBackend<CalcBackend> d;

    CalcAutomation(const CalcAutomation &) = delete;
    CalcAutomation &operator=(const CalcAutomation &) = delete;
};
