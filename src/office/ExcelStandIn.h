#pragma once

#include "OfficeStandIn.h"

#include <memory>

// The Excel application of OfficeObject("Excel.Application"), played by Calc documents of the
// program's own LibreOffice: workbooks made from a template or opened, worksheets counted from 1,
// cells found and found again by rows (wrapping back to the cell searched after), their values
// read and written, replacing in the cells of a worksheet, of a block of rows or of one cell (a
// part or the whole cell, case when asked), pictures at the active cell, the active sheet, cell
// and selection, the last used cell, the values of an area, whole rows selected, copied (their
// text goes to OfficeClipboard), inserted as copies and deleted, and hidden columns. Searches are literal once "~~", "~*" and "~?" are
// undone. Window, alert and format settings are accepted and do nothing. Quit closes the
// workbooks it opened and did not show.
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
