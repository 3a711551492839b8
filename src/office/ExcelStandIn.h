#pragma once

#include "OfficeStandIn.h"

#include <memory>

// The Excel application of OfficeObject("Excel.Application"), played by Calc documents of the
// program's own LibreOffice: workbooks made from a template or opened, worksheets counted from 1,
// cells, blocks, whole rows and columns, a sheet's used range; cells found and found again by
// rows (wrapping back to the cell searched after, a part or the whole cell, case when asked),
// their values, formulas and number formats read and written a block at a time (a format
// written as one code for every cell of a block, or as rows of codes, an empty code leaving its
// cell's format), replacing inside a block (a part
// or the whole cell, case when asked), pictures at the active cell, rows copied and inserted
// inside the office, as many copies at once as fit the rows inserted (the text of a copy is
// OfficeClipboard's; the user's clipboard is never touched) and deleted, several runs of rows
// ("5:5,9:12") at once, columns hidden. The
// application's Selection, ActiveCell, ActiveSheet, Cells, Rows and Columns are those of the
// workbook made last. Searches are literal once "~~", "~*" and "~?" are undone. Window, alert
// and format settings are accepted and do nothing. Quit closes the workbooks it opened and did
// not show.
class ExcelStandIn : public OfficeStandIn
{
public:
    ExcelStandIn();
    ~ExcelStandIn() override;

    Answer call(const QString &name, const QVariantList &arguments) override;
    bool write(const QString &name, const QVariant &value) override;

    struct State;

private:
    std::shared_ptr<State> m_state;
};
