#pragma once

#include "OfficeDocumentFiller.h"

#include <QList>
#include <QPair>
#include <QSet>

// One Excel workbook of a form's document export, made from a template and filled through
// Excel's automation surface (OfficeObject "Excel.Application"): the rows of a list region
// repeated once per document row, all copies at once, and filled together (their cells read and
// written back in one go), texts replaced on every worksheet, the single placeholders of each
// worksheet resolved and filled with texts and pictures, "Del(" applied, then shown or closed
// unsaved.
//
// Worksheets are walked from the last to the first. Searches match case and take "~", "*" and
// "?" literally; values longer than one replacement takes go in pieces behind a marker. Columns
// the template hides stay hidden in the shown workbook, on their own worksheets.
class ExcelDocumentFiller : public OfficeDocumentFiller
{
    Q_OBJECT
public:
    // A list region once its marker rows are gone: its first row (from 1), its height, how many
    // copies of it stand one below the other, and its text as the office clipboard took it.
    struct Region
    {
        int sheet = 0; // from 1
        int firstRow = -1;
        int height = 0;
        int copies = 0;
        QString text;
    };
    // CopyInterrupted: another program took the office clipboard while the copies were made (the
    // workbook is then closed).
    enum Preparing { Prepared, NoMarkers, CopyInterrupted };

    // When Excel is closed: told to quit first and the workbook released with it, or the
    // workbook released before Excel is told to quit.
    enum QuitOrder { QuitFirst, WorkbookFirst };

    explicit ExcelDocumentFiller(QObject *parent = nullptr);
    ~ExcelDocumentFiller() override;

    void setQuitOrder(QuitOrder order) { m_quitOrder = order; }
    // How the value of a placeholder that fills a cell alone goes in: entered as typed (a number
    // with the decimals its text shows), as a text however it reads (a text field's value,
    // templateVocabulary::givesText), or as a number shown with `decimals` decimals (a total).
    struct CellValue
    {
        enum Form { Typed, Text, Number };
        Form form = Typed;
        int decimals = 0;
    };
    // Without one, every value goes in as typed.
    using CellForms = std::function<CellValue(const QString &placeholder)>;
    // The forms of a source's placeholders: a text field's value (templateVocabulary::givesText)
    // as a text, anything else as typed; the source lives as long as they are used.
    static CellForms textsOf(const templateVocabulary::Source &source);
    // The forms of placeholders of which those given are texts (filters of text fields), the
    // others typed; the set lives as long as they are used.
    static CellForms textsAmong(const QSet<QString> &texts);
    // A filled text as typing it into a cell of that number format enters it, where that is
    // known here: any text in a text cell ("@"), a plain number of the decimal separator
    // (digits, perhaps a minus before them and the separator between them) in a "General"
    // cell; in the form the cells' formulas are written in. A plain number whose reading would
    // lose what it shows (the zeros it begins with, "0042", a zero's minus) goes in as the text
    // shown. Null otherwise: the office enters it.
    static QString typedText(const QString &text, const QString &format, const QString &decimal);
    // The number format that a "General" cell the text is typed into takes so that it shows the
    // text's decimals (or as many as given), "0.00" for "66.00" or "38.45"; empty for a cell of
    // any other format, no decimals, and anything but a number typedText enters as one.
    static QString shownDecimalsFormat(const QString &text, const QString &format, const QString &decimal,
                                       int decimals = -1);
    // Whether the placeholder gives a date with its month in words ("[Date(...)]", also with a
    // language): a cell that is such a placeholder alone becomes a text, not the date the
    // office would read in those words.
    static bool isDateInWords(const QString &placeholder);
    // The application and the workbook while the export runs, for steps of a caller's own; null
    // once it has ended.
    OfficeObject *application() const { return m_app; }
    OfficeObject *workbook() const { return m_app ? m_workbook : nullptr; }

    // Starts Excel hidden, without alerts, and makes a new workbook from the template.
    Opening open(const QString &templatePath);
    // Every ellipsis character (also as the three bytes of its UTF-8 read in code page 1251)
    // becomes "...".
    void replaceEllipsis();
    // The texts of the used cells of every worksheet, the last worksheet first, row by row;
    // empty cells left out.
    QStringList usedCellTexts();
    // The list regions of a marker: the used cells holding it.
    int regionCount(const QString &startMarker);
    // Finds the marker (in a part of a cell, or only as a cell's whole text), worksheet by
    // worksheet from the last, deletes its row and activates its worksheet; the row (from 1), -1
    // when no cell holds it.
    int findRow(const QString &marker, bool wholeCell = false);
    // Removes the region's marker rows and makes `copies` copies of the rows between them (no
    // copy at all for 0); the template's hidden columns of that worksheet are shown meanwhile.
    Preparing prepareRegion(const QString &startMarker, const QString &endMarker, int copies, Region *region);
    // How list markers stand in their cells. PartOfCell: anywhere in a cell's text, and the
    // start marker is looked for only when the end marker was found; WholeCells: each is the
    // whole text of its cell, and both are looked for (their rows go when found).
    enum MarkerCells { PartOfCell, WholeCells };
    // prepareRegion in two steps. The region's marker rows go, its rows are copied (their text
    // in region->text) and stand once; false, with the rows of the markers found gone, when a
    // marker is missing, the two lie on different worksheets or no row lies between them.
    bool findRegion(const QString &startMarker, const QString &endMarker, MarkerCells markers, Region *region);
    // Then the region's rows stand `copies` times instead, the copies made at once (none for 0).
    Preparing repeatRegion(Region *region, int copies);
    // Fills the copies with `rows` rows, one copy per row: copies are added or removed so that
    // exactly `rows` stand. ClipboardTaken (the workbook closed) when another program took the
    // office clipboard since the region was copied.
    // A cell of a copy that changed is entered as typed (typedText, shownDecimalsFormat), one
    // that is a placeholder alone as its form says; a row's picture stands in each cell of its
    // copy that held its placeholder, which loses it.
    Filling fillRegion(Region *region, int rows, const RowResolver &resolve, const RowProgress &progress,
                       const CellForms &forms = {});
    // Replaces every key by its value on every worksheet (totals, filters); a cell that is a
    // key alone takes its value as its form says, a number with its decimals.
    void replaceEverywhere(const QHash<QString, QString> &texts, const CellForms &forms = {});
    // The single placeholders, worksheet by worksheet: resolve gives the texts and pictures of
    // a worksheet's placeholders; texts are replaced in all its cells, a picture goes to the
    // first cell holding its placeholder (the cell is emptied). False when Excel fails (the
    // workbook is then closed).
    using SheetResolver = std::function<void(const QStringList &placeholders, QHash<QString, QString> *texts,
                                             QHash<QString, QString> *pictures)>;
    // Cells that are a placeholder alone are entered as in replaceEverywhere.
    bool fillFields(const SheetResolver &resolve, const std::function<void(int done, int total)> &progress,
                    const CellForms &forms = {});
    // The same with the texts and pictures given: each is sought on every worksheet.
    bool fillEverywhere(const QHash<QString, QString> &texts, const QHash<QString, QString> &pictures,
                        const CellForms &forms = {});
    // Cells formatted to wrap their text wrap it again after the replacing (Excel's replacing
    // of formats; every worksheet).
    void reapplyWrapText();
    // Carries out the "[Del(...)]" placeholders: each occurrence goes; [Del(n)] deletes |n| rows
    // from its row down, [Del(Path=Value?n)] only where the single value of [Path] is exactly
    // Value.
    void applyDeletions(const QHash<QString, QString> &singleValues);
    // The same, whether a deletion holds decided by the caller.
    void applyDeletions(const DeletionTest &holds) override;
    // Carries out the deletion placeholders given, in their order, on every worksheet from the
    // last: each occurrence, found by rows from A1 on (in its case, or in any case unless
    // matchCase), loses the placeholder, and rowsFor(placeholder) rows go from its row down (with
    // usedRowsOnly never more than the worksheet uses from there). A text found that differs
    // in case only ends that placeholder's walk on its worksheet. Each worksheet is read once;
    // one replacing per placeholder and one deletion of rows follow, whatever the occurrences.
    void deleteMarkedRows(const QStringList &placeholders, const std::function<int(const QString &placeholder)> &rowsFor,
                          bool matchCase, bool usedRowsOnly);

    // Shows the workbook; one made from a Calc template first loses the rows of its starter's end
    // mark (templateVocabulary::calcEndMark, alone in column A).
    bool show() override;
    void abort() override;

private:
    void removeEndMarkRows();
    // Every worksheet from the last to the first, activated; stops when each gives false.
    bool eachSheet(const std::function<bool(int number, OfficeObject *sheet)> &each);
    OfficeObject *sheet(int number);
    // A worksheet's used cells, row by row, and their texts without the empty ones.
    static QList<QStringList> sheetRows(OfficeObject *sheet);
    static QStringList sheetCellTexts(OfficeObject *sheet);
    void replaceIn(OfficeObject *target, const QString &placeholder, const QString &value);
    // The cells of the worksheet that are one placeholder alone whose value the replacing would
    // show otherwise get it here: a date in words and a value of the Text form as a text, a
    // number that would lose its zeros as typedText and shownDecimalsFormat enter it.
    void enterWholeCells(OfficeObject *sheet, const QHash<QString, QString> &texts, const CellForms &forms);
    // A worksheet's texts replaced and its pictures placed, `step` before each; false when
    // Excel gives no cells or pictures of it.
    bool fillSheet(OfficeObject *sheet, const QHash<QString, QString> &texts, const QHash<QString, QString> &pictures,
                   const std::function<void()> &step, const CellForms &forms);
    bool selectRows(int first, int last);
    // The rows that an unconditional "[Del(n)]" in the region takes from every copy go from the
    // region before it is repeated, so that no copy is made with them (the placeholder with
    // them); the region's height and text follow.
    void dropDeletedRows(Region *region);
    // The member called on the application's selection.
    void selectionDo(const char *member);
    // Fills `rows` copies of `height` rows from `first` on, one per row: false when the office
    // failed or the workbook was closed meanwhile.
    bool fillCopies(int first, int height, int rows, const QStringList &placeholders, const RowResolver &resolve,
                    const RowProgress &progress, const CellForms &forms);
    // A text read as a number in the decimal separator: whether it is a plain one (typedText),
    // whether reading it loses what it shows, its decimals and its English notation.
    struct PlainNumber
    {
        bool plain = false;
        bool showsMore = false;
        int decimals = 0;
        QString english;
    };
    static PlainNumber plainNumber(const QString &text, QChar decimal);
    void quit();

    OfficeObject *m_workbook = nullptr;
    int m_activeSheet = 0;
    QuitOrder m_quitOrder = QuitFirst;
    bool m_calcTemplate = false;
    // (worksheet from 1, column from 1) of the columns the template hides.
    QList<QPair<int, int>> m_hiddenColumns;
};
