#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// Named arguments of an office command or of loading and storing, in their order.
using OfficeProperties = QList<QPair<QString, QVariant>>;

// One filled copy of a kept part of a text document: the texts its placeholders become (each
// "\r" a paragraph end, "\n" a line break, "\t" a tab) and the picture files that take the first
// occurrence of their placeholders, at their own size.
struct TextCopy
{
    QHash<QString, QString> texts;
    QHash<QString, QString> pictures;
};

// start..end of a text document's text, which reads `replaced`, becomes the text; positions as
// WriterBackend counts them.
struct TextEdit
{
    int start;
    int end;
    QString text;
    QString replaced;
};

// An ODF package to go into a text document at the position (as WriterBackend counts it).
struct TextInsertion
{
    int position;
    QByteArray package;
    // The characters of text it brings, as WriterBackend counts them.
    int length = 0;
    // Its body begins with a table of rows that continue the table ending right at the
    // position: it stands right behind that table, nothing between them.
    bool followsTable = false;
};

// What the office classes ask of the office itself. The compiled-in back end drives the private
// LibreOffice through UNO (office/uno/), or has no office at all (office/absent/); tests put a
// recording back end in place (tests/support/RecordingOfficeBackend). No UNO type appears here.
//
// A document back end lives for one job. Its operations are the Writer and Calc automation's
// (see WriterAutomation and CalcAutomation for their meaning); a failed call changes nothing.

class WriterBackend
{
public:
    virtual ~WriterBackend() = default;
    virtual bool open(const QString &url, bool hidden, bool asTemplate) = 0;
    virtual bool hasDocument() const = 0;
    virtual void setUnmodified() = 0;
    virtual void closeDocument() = 0;
    virtual bool setVisible(bool visible) = 0;
    virtual QString documentText() const = 0;
    virtual void replaceAll(const QString &search, const QString &replacement) = 0;
    virtual bool insertText(const QString &text, bool toEnd) = 0;
    virtual bool insertTable(const QString &name, int columns) = 0;
    virtual bool selectTable(const QString &name) = 0;
    virtual bool selectCell(int column, int row) = 0;
    virtual bool saveAs(const QString &path) = 0;
    virtual void dispatch(const QString &command, const OfficeProperties &arguments) = 0;
    virtual QString copyBetween(const QString &startMarker, const QString &endMarker) = 0;
    virtual void pasteCopied(const QHash<QString, QString> &hash) = 0;
    virtual bool pasteCopies(const QList<TextCopy> &copies) = 0;
    virtual void insertImage(const QString &marker, const QString &file, int width, int height) = 0;
    // Positions count documentText(): the text of the body and of its tables' cells in document
    // order, one character for each paragraph end and two ("\r\a") for each cell end. The range
    // start..end becomes the text, each "\r" of it a paragraph end; or the picture, embedded at
    // its own size, or at hundredthsPerPixel hundredths of a millimetre per pixel whatever its
    // resolution when that is above 0. A range whose ends lie in different cells, or in a cell and outside the
    // table, changes nothing.
    virtual void replaceRange(int start, int end, const QString &text) = 0;
    // The replacements one after the other, each on the text the ones before it left; the
    // text is textLength characters long before the first.
    virtual void replaceRanges(const QList<TextEdit> &edits, int textLength) = 0;
    virtual bool pictureAt(int start, int end, const QString &file, int hundredthsPerPixel) = 0;
    // Keeps start..end (in the office, formats included) for pasteKept and gives its text, which
    // also goes to OfficeClipboard.
    virtual QString keepRange(int start, int end) = 0;
    // Inserts the kept part at the position; false when nothing is kept.
    virtual bool pasteKept(int position) = 0;
    // The kept part as the office copies it for other programs: an ODF package whose body is
    // the part; empty when nothing is kept.
    virtual QByteArray keptPackage() = 0;
    // Each package's body goes in at its position, the positions counted before the first goes
    // in, in one step; false when one could not go in.
    virtual bool insertPackages(const QList<TextInsertion> &insertions) = 0;
    // The number of columns of the table of the body that ends right at the position (its last
    // cell end the characters right before it); 0 when none does.
    virtual int tableColumnsBefore(int position) = 0;
};

class CalcBackend
{
public:
    virtual ~CalcBackend() = default;
    virtual bool open(const QString &url, bool hidden, bool asTemplate) = 0;
    virtual bool saveAs(const QString &path) = 0;
    virtual bool setVisible(bool visible) = 0;
    virtual void closeDocument() = 0;
    virtual QStringList allCellTexts() = 0;
    virtual bool setCellText(const QString &text, int row, int column) = 0;
    virtual void findReplace(const QString &search, const QString &replacement) = 0;
    // Selects columns A to Z of the rows (counted from 1) of the shown sheet; with copy, their
    // text goes to the office clipboard.
    virtual void selectRows(int first, int last, bool copy) = 0;
    virtual void replaceInRows(int first, int last, const QString &search, const QString &replacement) = 0;
    // The sheet index, row index (from 0) and column index of the first cell of each sheet, in
    // sheet order, whose whole text is the marker; the first hit of a sheet only.
    virtual bool findMarkerCell(const QString &marker, int *sheet, int *row, int *column) = 0;
    virtual void deleteRow(int sheet, int row) = 0;
    // Inserts before `first` `copies` times as many rows as the block first..last has, and
    // copies the block (now below them) into each of them at once; columns A to Z.
    virtual void insertBlockCopies(int first, int last, int copies) = 0;
    // Sheets, rows and columns from 0. The texts of a sheet's used area from A1, row by row.
    virtual int sheetCount() = 0;
    virtual QList<QStringList> sheetTexts(int sheet) = 0;
    virtual bool setSheetCellText(int sheet, int row, int column, const QString &text) = 0;
    // The picture at the cell's top left corner, embedded at its own size and anchored in the
    // cell (it moves and goes with its row); a row lower or a column narrower than the picture
    // grows to hold it.
    virtual bool pictureAtCell(int sheet, int row, int column, const QString &file) = 0;
    // Inserts before the row `before` `copies` copies, one below the other, of the rows
    // first..last as they stood before the insertion (whole rows, formats and heights included),
    // all at once.
    virtual void insertRowsCopies(int sheet, int before, int first, int last, int copies) = 0;
    virtual void removeRows(int sheet, int first, int count) = 0;
    // Removes every run of rows (first row, number of rows) in one call; the rows below move up.
    virtual void removeRowRuns(int sheet, const QList<QPair<int, int>> &runs) = 0;
    // The hidden columns of the sheet, in one call.
    virtual QList<int> hiddenColumns(int sheet) = 0;
    virtual void setColumnHidden(int sheet, int column, bool hidden) = 0;
    // Fits the column to its widest text; its width in 1/100 mm.
    virtual void setOptimalColumnWidth(int sheet, int column) = 0;
    virtual int columnWidth(int sheet, int column) = 0;
    // Writes the rows of texts from the cell (top, left) on in one call, as strings (never a
    // formula or a number); an empty text leaves the cell empty.
    virtual bool setSheetBlock(int sheet, int top, int left, const QList<QStringList> &rows) = 0;
    // Replaces the text literally in the cells of the block (bounds included; a bound of -1 is
    // no bound), in a part of a cell's text or only where it is the whole text, with or without
    // case; the number of cells changed.
    virtual int replaceInBlock(int sheet, int top, int left, int bottom, int right, const QString &search,
                               const QString &replacement, bool wholeCell, bool matchCase) = 0;
    // The cells of the block (bounds included; a bottom or right of -1 is the end of the used
    // area) as they would be typed again: a formula, a number in English notation, a text (with
    // a "'" before it where it would read as a number), nothing for an empty cell; one call.
    virtual QList<QStringList> sheetFormulas(int sheet, int top, int left, int bottom, int right) = 0;
    // Enters the rows of such texts from the cell (top, left) on in one call: a formula becomes
    // a formula, a number a number, anything else a text; an empty text empties its cell.
    virtual bool setSheetFormulas(int sheet, int top, int left, const QList<QStringList> &rows) = 0;
    // The number formats of the block's cells (bounds included), as Excel names them: "General"
    // for the standard format of the document's language, "@" for a text format, any other by
    // its format code; one call.
    virtual QList<QStringList> numberFormats(int sheet, int top, int left, int bottom, int right) = 0;
    // Gives the cells of the rows from the cell (top, left) on the number formats named as Excel
    // names them ("General", "@", or a format code in English notation such as "0.00", shown in
    // the document's language); an empty name leaves its cell's format. One call, whatever the
    // cells; false when a name is no format.
    virtual bool setNumberFormats(int sheet, int top, int left, const QList<QStringList> &formats) = 0;
    // The decimal separator of the document's language.
    virtual QString decimalSeparator() = 0;
};

// The factory of the back end and the bridge to the office.
class OfficeBackend
{
public:
    virtual ~OfficeBackend();

    // Whether this back end can reach an office at all, and whether it needs the office process.
    virtual bool canStart() const = 0;
    virtual bool usesProcess() const { return true; }
    // Whether the documents are made inside the office's process, each operation one call to it,
    // rather than step by step from this one.
    virtual bool makesDocumentsInOffice() const { return false; }
    // One attempt to reach the office listening on the pipe; false while it does not answer.
    virtual bool connect(const QString &programFolder, const QString &pipeName, QString *error) = 0;
    virtual bool isConnected() const = 0;
    // Forgets every object of the office (after the office was lost, or before it ends).
    virtual void disconnect() = 0;
    // Closes the documents the program opened and not shown, and ends the office.
    virtual void terminate() = 0;

    // Null when there is no office connection.
    virtual std::unique_ptr<WriterBackend> createWriter() = 0;
    virtual std::unique_ptr<CalcBackend> createCalc() = 0;

    // The compiled-in back end, or the one a test put in place.
    static OfficeBackend *current();
    // nullptr puts the compiled-in back end back. The caller keeps ownership.
    static void setCurrent(OfficeBackend *backend);
    static OfficeBackend *compiledIn();
};
