/*
 * Drives one LibreOffice spreadsheet document through UNO: cell texts, formulas, number formats,
 * pictures, and rows copied or removed. Public operations run their UNO work inside guarded() with
 * a fallback result, and blocks of cells travel as whole arrays to keep calls to the office few.
 * Private helpers fetch sheets, the active sheet and format keys on first use and keep them, so
 * open() and drop() must forget them all. Some operations count rows from 1, others take a sheet
 * index and count from 0, as UNO does. Bulk changes go through withoutUndo(), but replacing must
 * not.
 */
#include "UnoConnection.h"
#include "UnoDocument.h"
#include "office/OfficeClipboard.h"
#include "unoText.h"

#include <com/sun/star/awt/Point.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/drawing/XDrawPage.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/sheet/XCellAddressable.hpp>
#include <com/sun/star/sheet/XSheetAnnotation.hpp>
#include <com/sun/star/sheet/XSheetAnnotations.hpp>
#include <com/sun/star/sheet/XSheetAnnotationsSupplier.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellFormatRangesSupplier.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangeFormula.hpp>
#include <com/sun/star/sheet/XCellRangeMovement.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSheetCellRangeContainer.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/XSimpleText.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/util/XReplaceable.hpp>
#include <com/sun/star/util/XSearchable.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>
#include <com/sun/star/i18n/LocaleData2.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/util/MalformedNumberFormatException.hpp>
#include <com/sun/star/util/NumberFormat.hpp>
#include <com/sun/star/util/XNumberFormatTypes.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QVector>

#include <algorithm>

using namespace css;
using unoText::toOU;
using unoText::toQ;

namespace {

// The references kept here belong to the document loaded at the moment. A new cached member has to
// be cleared in both drop() and open(), or it would go on pointing into the previous document.
class UnoCalc : public CalcBackend, public UnoDocument
{
public:
    explicit UnoCalc(UnoDocumentHost *host)
        : UnoDocument(Spreadsheet, host)
    {
    }

    // The kept references are released before the base class lets go of the document, so none of
    // them outlasts it here.
    void drop() override
    {
        m_activeSheet.clear();
        m_maxColumn = -1;
        m_sheets.clear();
        m_sheetAt.clear();
        m_formatKeys.clear();
        UnoDocument::drop();
    }

    // The caches are emptied before loading, so a load that fails leaves nothing of the earlier
    // document behind either.
    bool open(const QString &url, bool, bool asTemplate) override
    {
        m_activeSheet.clear();
        m_maxColumn = -1;
        m_sheets.clear();
        m_sheetAt.clear();
        m_formatKeys.clear();
        if (!load(url, asTemplate))
            return false;
        // Row heights are no longer refitted by the office when cells change, so they stay as the
        // document or pictureAtCell() set them. The result is ignored on purpose of the return
        // value below: the document counts as open once it has loaded.
        guarded<bool>("CalcAutomation::open", false, [&] {
            uno::Reference<beans::XPropertySet> document(m_model, uno::UNO_QUERY_THROW);
            document->setPropertyValue("IsAdjustHeightEnabled", uno::Any(false));
            return true;
        });
        return true;
    }
    bool saveAs(const QString &path) override { return store(path); }
    // Hiding changes nothing and merely answers whether a document is loaded.
    bool setVisible(bool visible) override { return visible ? show() : m_model.is(); }
    void closeDocument() override { close(); }

    // The texts come sheet by sheet, then row by row. Empty cells inside a used area are in the
    // list as empty texts, so positions within a row are not closed up.
    QStringList allCellTexts() override
    {
        return guarded<QStringList>("CalcAutomation::allCellTexts", QStringList(), [&] {
            QStringList texts;
            const sal_Int32 count = sheets()->getCount();
            for (sal_Int32 s = 0; s < count; ++s) {
                for (const QStringList &row : usedTexts(s))
                    texts << row;
            }
            return texts;
        });
    }
    // Works on the first sheet, whichever is active, with row and column counted from 1: row 3,
    // column 2 is the cell B3. setString() enters a text, so "=A1" or "12" is not turned into a
    // formula or a number.
    bool setCellText(const QString &text, int row, int column) override
    {
        return guarded<bool>("CalcAutomation::setCellText", false, [&] {
            const uno::Reference<sheet::XSpreadsheet> sheet = sheetAt(0);
            uno::Reference<text::XText> cell(sheet->getCellByPosition(column - 1, row - 1), uno::UNO_QUERY_THROW);
            cell->setString(toOU(text));
            return true;
        });
    }
    void findReplace(const QString &search, const QString &replacement) override
    {
        guarded<bool>("CalcAutomation::findReplace", false, [&] {
            uno::Reference<container::XIndexAccess> all = sheets();
            for (sal_Int32 s = 0; s < all->getCount(); ++s)
                replaceIn(all->getByIndex(s), search, replacement);
            return true;
        });
    }
    // Rows count from 1 and reach from column A to Z. The selection is made in the view, while a
    // copy only puts the cells' text into OfficeClipboard; the office itself copies nothing here.
    void selectRows(int first, int last, bool copy) override
    {
        guarded<bool>("CalcAutomation::selectRows", false, [&] {
            uno::Reference<table::XCellRange> range = rowsRange(activeSheet(), first, last);
            select(range);
            if (copy)
                OfficeClipboard::setText(blockText(range));
            return true;
        });
    }
    // Only columns A to Z of the active sheet's rows are touched. The range is wrapped in an Any
    // because replaceIn() takes a whole sheet in the same way.
    void replaceInRows(int first, int last, const QString &search, const QString &replacement) override
    {
        guarded<bool>("CalcAutomation::replaceHashInRows", false, [&] {
            replaceIn(uno::Any(rowsRange(activeSheet(), first, last)), search, replacement);
            return true;
        });
    }
    // The three results count from 0 and are written only when the answer is true, so a caller
    // must not read them after false. The row can go to deleteRow() as it is.
    bool findMarkerCell(const QString &marker, int *sheetIndex, int *row, int *column) override
    {
        return guarded<bool>("CalcAutomation::deleteLine", false, [&] {
            uno::Reference<container::XIndexAccess> all = sheets();
            for (sal_Int32 s = 0; s < all->getCount(); ++s) {
                uno::Reference<util::XSearchable> searchable(all->getByIndex(s), uno::UNO_QUERY_THROW);
                uno::Reference<util::XSearchDescriptor> descriptor = searchable->createSearchDescriptor();
                literal(descriptor);
                descriptor->setSearchString(toOU(marker));
                uno::Reference<text::XText> hit(searchable->findFirst(descriptor), uno::UNO_QUERY);
                // The search also finds the marker inside a longer text. Comparing the whole text
                // keeps a cell such as "Total #x#" from being taken for the marker "#x#"; after
                // such a hit the next sheet is looked at.
                if (!hit.is() || toQ(hit->getString()) != marker)
                    continue;
                const table::CellAddress address =
                    uno::Reference<sheet::XCellAddressable>(hit, uno::UNO_QUERY_THROW)->getCellAddress();
                *sheetIndex = s;
                *row = address.Row;
                *column = address.Column;
                return true;
            }
            return false;
        });
    }
    // The row counts from 0, unlike in the row commands above that take first and last. The rows
    // below move up by one, so a row number found earlier is out of date after this call.
    void deleteRow(int sheetIndex, int row) override
    {
        guarded<bool>("CalcAutomation::deleteLine", false, [&] {
            uno::Reference<table::XColumnRowRange> rows(sheetAt(sheetIndex), uno::UNO_QUERY_THROW);
            rows->getRows()->removeByIndex(row, 1);
            return true;
        });
    }
    // The copies go in above the block, which is pushed down by their number of rows. With first
    // 5, last 6 and copies 3, six rows are inserted at index 4. The block then stands at indexes
    // 10 and 11, which is what copyRows() is given, and the copies fill indexes 4 to 9. Cells
    // beyond column Z are not copied.
    void insertBlockCopies(int first, int last, int copies) override
    {
        guarded<bool>("CalcAutomation::cloneRows", false, [&] {
            uno::Reference<sheet::XSpreadsheet> sheet = activeSheet();
            const int count = (last - first + 1) * copies;
            uno::Reference<table::XColumnRowRange>(sheet, uno::UNO_QUERY_THROW)->getRows()->insertByIndex(first - 1, count);
            copyRows(sheet, first + count - 1, last + count - 1, rowsLastColumn, first - 1, copies);
            return true;
        });
    }
    int sheetCount() override
    {
        return guarded<int>("Excel::sheetCount", 0, [&] { return int(sheets()->getCount()); });
    }
    QList<QStringList> sheetTexts(int sheet) override
    {
        return guarded<QList<QStringList>>("Excel::sheetTexts", {}, [&] { return usedTexts(sheet); });
    }
    bool setSheetCellText(int sheet, int row, int column, const QString &text) override
    {
        return guarded<bool>("Excel::setSheetCellText", false, [&] {
            const uno::Reference<sheet::XSpreadsheet> one = sheetAt(sheet);
            // UNO takes the column first and the row second, the reverse of this method's
            // parameters.
            uno::Reference<text::XText>(one->getCellByPosition(column, row), uno::UNO_QUERY_THROW)
                ->setString(toOU(text));
            return true;
        });
    }
    bool pictureAtCell(int sheet, int row, int column, const QString &file) override
    {
        return guarded<bool>("Excel::pictureAtCell", false, [&] {
            const uno::Reference<graphic::XGraphic> picture = loadGraphic(file);
            // The picture is loaded before anything is created, so a file that gives no picture
            // leaves the sheet as it was.
            if (!picture.is())
                return false;
            const uno::Reference<sheet::XSpreadsheet> one = sheetAt(sheet);
            uno::Reference<beans::XPropertySet> cell(one->getCellByPosition(column, row), uno::UNO_QUERY_THROW);
            uno::Reference<lang::XMultiServiceFactory> factory(m_model, uno::UNO_QUERY_THROW);
            uno::Reference<drawing::XShape> shape(factory->createInstance("com.sun.star.drawing.GraphicObjectShape"),
                                                  uno::UNO_QUERY_THROW);
            uno::Reference<beans::XPropertySet>(shape, uno::UNO_QUERY_THROW)
                ->setPropertyValue("Graphic", uno::Any(picture));
            // The shape has to be on the sheet's page before it can be placed, and before
            // anchorToCell() can select it in the view.
            uno::Reference<drawing::XDrawPageSupplier>(one, uno::UNO_QUERY_THROW)->getDrawPage()->add(shape);
            // The picture is the cell's: it moves with its row, goes with it, and the cell grows to
            // hold it, so that the next rows' and columns' cells and pictures stand clear of it.
            const awt::Size size = ownSize(picture);
            uno::Reference<table::XColumnRowRange> lines(one, uno::UNO_QUERY_THROW);
            const uno::Reference<beans::XPropertySet> ofRow(lines->getRows()->getByIndex(row), uno::UNO_QUERY_THROW);
            // Sizes are in hundredths of a millimetre. The row only grows: one of 450 becomes 2000
            // for a picture 2000 high, while one of 3000 stays as it is. The column is treated
            // alike, so a second, smaller picture does not cut off the first.
            if (ofRow->getPropertyValue("Height").get<sal_Int32>() < size.Height)
                ofRow->setPropertyValue("Height", uno::Any(size.Height));
            const uno::Reference<beans::XPropertySet> ofColumn(lines->getColumns()->getByIndex(column), uno::UNO_QUERY_THROW);
            if (ofColumn->getPropertyValue("Width").get<sal_Int32>() < size.Width)
                ofColumn->setPropertyValue("Width", uno::Any(size.Width));
            // The shape is put at the cell's corner before it is anchored, because the anchoring
            // command binds it to the cell it stands in at that moment.
            shape->setPosition(cell->getPropertyValue("Position").get<awt::Point>());
            shape->setSize(size);
            anchorToCell(one, shape);
            return true;
        });
    }

    // All row numbers count from 0 and mean the sheet before the insertion. The position "before"
    // must not fall inside the block, or the new rows would split it; directly above it or
    // directly below it is fine.
    void insertRowsCopies(int sheetIndex, int before, int first, int last, int copies) override
    {
        guarded<bool>("Excel::insertRowsCopies", false, [&] {
            const uno::Reference<sheet::XSpreadsheet> sheet = sheetAt(sheetIndex);
            const int count = (last - first + 1) * copies;
            uno::Reference<table::XColumnRowRange> lines(sheet, uno::UNO_QUERY_THROW);
            withoutUndo([&] { lines->getRows()->insertByIndex(before, count); });
            // A block at or below the insertion point has moved down by the inserted rows. With
            // before 3, first 5, last 6 and copies 2, four rows go in, the block is read from rows
            // 9 and 10, and the copies fill rows 3 to 6. A block above the point keeps its
            // numbers.
            const int shift = first >= before ? count : 0;
            // The copies are as wide as the sheet's used area, not limited to column Z as in
            // insertBlockCopies().
            const sal_Int32 lastColumn = usedArea(sheet).EndColumn;
            copyRows(sheet, first + shift, last + shift, lastColumn, before, copies);
            return true;
        });
    }
    void removeRows(int sheetIndex, int first, int count) override
    {
        guarded<bool>("Excel::removeRows", false, [&] {
            uno::Reference<table::XColumnRowRange> rows(sheetAt(sheetIndex), uno::UNO_QUERY_THROW);
            // The shapes go first, while their anchors still name the rows about to be removed.
            // Afterwards the office would have moved them to other rows and they could not be told
            // apart.
            removeAnchoredShapes(rows, {qMakePair(first, count)});
            withoutUndo([&] { rows->getRows()->removeByIndex(first, count); });
            return true;
        });
    }
    // Each run is a first row, counted from 0, and a number of rows, all in the numbering before
    // the first removal. The runs may come in any order but must not overlap, since a removal
    // changes what stands below it.
    void removeRowRuns(int sheetIndex, const QList<QPair<int, int>> &runs) override
    {
        guarded<bool>("Excel::removeRowRuns", false, [&] {
            uno::Reference<table::XColumnRowRange> lines(sheetAt(sheetIndex), uno::UNO_QUERY_THROW);
            const uno::Reference<table::XTableRows> rows = lines->getRows();
            // From the last run up, so that each run's rows are where it says; one removal per
            // run (the view's deletion of many selected runs at once makes this office abort).
            QList<QPair<int, int>> ordered = runs;
            // Pairs sort by their first row. For the runs (2, 1) and (5, 2), rows 5 and 6 go first
            // and row 2 is still where it was; the other way round, they would by then stand at 4
            // and 5.
            std::sort(ordered.begin(), ordered.end());
            removeAnchoredShapes(lines, ordered);
            withoutUndo([&] {
                for (int i = int(ordered.size()) - 1; i >= 0; --i)
                    rows->removeByIndex(ordered.at(i).first, ordered.at(i).second);
            });
            return true;
        });
    }
    QList<int> hiddenColumns(int sheetIndex) override
    {
        return guarded<QList<int>>("Excel::hiddenColumns", {}, [&] {
            const uno::Reference<sheet::XSpreadsheet> sheet = sheetAt(sheetIndex);
            uno::Reference<table::XColumnRowRange> lines(sheet, uno::UNO_QUERY_THROW);
            const sal_Int32 columns = lines->getColumns()->getCount();
            const uno::Reference<table::XCellRange> all =
                sheet->getCellRangeByPosition(0, 0, columns - 1, lines->getRows()->getCount() - 1);
            // A column no visible cell stands in is hidden (a sheet has rows that show).
            const uno::Sequence<table::CellRangeAddress> visible =
                uno::Reference<sheet::XCellRangesQuery>(all, uno::UNO_QUERY_THROW)->queryVisibleCells()->getRangeAddresses();
            // Hidden rows split the visible area into several ranges, so a column may be marked
            // more than once. One range is enough to make it count as shown, and the columns left
            // unmarked are returned in ascending order.
            QVector<bool> shown(columns, false);
            for (const table::CellRangeAddress &range : visible) {
                for (sal_Int32 column = range.StartColumn; column <= range.EndColumn; ++column)
                    shown[column] = true;
            }
            QList<int> hidden;
            for (int column = 0; column < columns; ++column) {
                if (!shown.at(column))
                    hidden << column;
            }
            return hidden;
        });
    }
    void setColumnHidden(int sheetIndex, int column, bool hidden) override
    {
        guarded<bool>("Excel::setColumnHidden", false, [&] {
            // The office's property says the opposite of the parameter, hence the negation.
            columnOf(sheetIndex, column)->setPropertyValue("IsVisible", uno::Any(!hidden));
            return true;
        });
    }
    void setOptimalColumnWidth(int sheetIndex, int column) override
    {
        guarded<bool>("Excel::setOptimalColumnWidth", false, [&] {
            columnOf(sheetIndex, column)->setPropertyValue("OptimalWidth", uno::Any(true));
            return true;
        });
    }
    // The width is in hundredths of a millimetre. A failed call gives 0 as well.
    int columnWidth(int sheetIndex, int column) override
    {
        return guarded<int>("Excel::columnWidth", 0,
                            [&] { return columnOf(sheetIndex, column)->getPropertyValue("Width").get<sal_Int32>(); });
    }
    // Nothing to write, or a negative position, counts as done and the office is not called.
    bool setSheetBlock(int sheetIndex, int top, int left, const QList<QStringList> &rows) override
    {
        int width = 0;
        const uno::Sequence<uno::Sequence<uno::Any>> data = unoText::toDataArray(rows, &width);
        if (rows.isEmpty() || width == 0 || top < 0 || left < 0)
            return true;
        return guarded<bool>("Excel::setSheetBlock", false, [&] {
            const uno::Reference<sheet::XSpreadsheet> one = sheetAt(sheetIndex);
            // The range must have exactly the size of the array or the office refuses it. Three
            // rows of four columns at top 2, left 1 need rows 2 to 4 and columns 1 to 4, hence the
            // "- 1" at both ends.
            uno::Reference<sheet::XCellRangeData> range(
                one->getCellRangeByPosition(left, top, left + width - 1, top + int(rows.size()) - 1), uno::UNO_QUERY_THROW);
            range->setDataArray(data);
            return true;
        });
    }
    int replaceInBlock(int sheetIndex, int top, int left, int bottom, int right, const QString &search,
                       const QString &replacement, bool wholeCell, bool matchCase) override
    {
        return guarded<int>("Excel::replaceInBlock", 0, [&] {
            const uno::Reference<sheet::XSpreadsheet> sheet = sheetAt(sheetIndex);
            uno::Any target(sheet);
            // Four negative bounds mean the whole sheet. Otherwise each negative bound is open:
            // top and left become 0, bottom the sheet's last row, right the limit from
            // maxColumn(). Left 2 and right 2 with the other two at -1 therefore search column C
            // from top to bottom.
            if (top >= 0 || left >= 0 || bottom >= 0 || right >= 0) {
                int last = bottom;
                if (last < 0)
                    last = uno::Reference<table::XColumnRowRange>(sheet, uno::UNO_QUERY_THROW)->getRows()->getCount() - 1;
                target <<= sheet->getCellRangeByPosition(qMax(left, 0), qMax(top, 0), right >= 0 ? right : maxColumn(sheet),
                                                         last);
            }
            uno::Reference<util::XReplaceable> replaceable(target, uno::UNO_QUERY_THROW);
            uno::Reference<util::XReplaceDescriptor> descriptor = replaceable->createReplaceDescriptor();
            uno::Reference<beans::XPropertySet> properties(descriptor, uno::UNO_QUERY_THROW);
            properties->setPropertyValue("SearchCaseSensitive", uno::Any(matchCase));
            properties->setPropertyValue("SearchRegularExpression", uno::Any(false));
            properties->setPropertyValue("SearchWildcard", uno::Any(false));
            // "Words" are whole cells in a spreadsheet.
            properties->setPropertyValue("SearchWords", uno::Any(wholeCell));
            descriptor->setSearchString(toOU(search));
            descriptor->setReplaceString(toOU(replacement));
            // This must stay outside withoutUndo(), where the office would replace nothing. The
            // result is the number the office reports; 0 can mean no hit or a failed call.
            return int(replaceable->replaceAll(uno::Reference<util::XSearchDescriptor>(descriptor, uno::UNO_QUERY_THROW)));
        });
    }

    QList<QStringList> sheetFormulas(int sheetIndex, int top, int left, int bottom, int right) override
    {
        return guarded<QList<QStringList>>("Excel::sheetFormulas", {}, [&] {
            const uno::Reference<sheet::XSpreadsheet> sheet = sheetAt(sheetIndex);
            // A negative bottom or right is taken from the used area. With cells used down to row
            // 9, bottom -1 and right 3 read rows 0 to 9 and columns 0 to 3. If top or left then
            // lies beyond that area, the check below returns an empty list.
            if (bottom < 0 || right < 0) {
                const table::CellRangeAddress used = usedArea(sheet);
                bottom = bottom < 0 ? used.EndRow : bottom;
                right = right < 0 ? used.EndColumn : right;
            }
            QList<QStringList> rows;
            if (top < 0 || left < 0 || bottom < top || right < left)
                return rows;
            const uno::Sequence<uno::Sequence<OUString>> formulas =
                uno::Reference<sheet::XCellRangeFormula>(sheet->getCellRangeByPosition(left, top, right, bottom),
                                                         uno::UNO_QUERY_THROW)
                    ->getFormulaArray();
            rows.reserve(formulas.getLength());
            for (const uno::Sequence<OUString> &cells : formulas) {
                QStringList row;
                row.reserve(cells.getLength());
                for (const OUString &cell : cells)
                    row << toQ(cell);
                rows << row;
            }
            return rows;
        });
    }
    bool setSheetFormulas(int sheetIndex, int top, int left, const QList<QStringList> &rows) override
    {
        int width = 0;
        bool formulas = false;
        for (const QStringList &row : rows) {
            width = qMax(width, int(row.size()));
            // One formula is enough to send the whole block the formula way. A lone "=" is no
            // formula and does not count.
            for (const QString &text : row)
                formulas = formulas || (text.size() > 1 && text.startsWith(QLatin1Char('=')));
        }
        if (rows.isEmpty() || width == 0 || top < 0 || left < 0)
            return true;
        return guarded<bool>("Excel::setSheetFormulas", false, [&] {
            const uno::Reference<sheet::XSpreadsheet> one = sheetAt(sheetIndex);
            const uno::Reference<table::XCellRange> range =
                one->getCellRangeByPosition(left, top, left + width - 1, top + int(rows.size()) - 1);
            // The office drops the notes of the cells it writes; they are put back after.
            const uno::Reference<sheet::XSheetAnnotations> notes =
                uno::Reference<sheet::XSheetAnnotationsSupplier>(one, uno::UNO_QUERY_THROW)->getAnnotations();
            // The notes' positions and texts are copied out before the write, because the
            // container is live and would no longer hold them afterwards. Only notes inside the
            // block are taken; the others are not affected by the write.
            QList<QPair<table::CellAddress, OUString>> kept;
            for (sal_Int32 i = 0, count = notes->getCount(); i < count; ++i) {
                const uno::Reference<sheet::XSheetAnnotation> note(notes->getByIndex(i), uno::UNO_QUERY_THROW);
                const table::CellAddress at = note->getPosition();
                if (at.Row >= top && at.Row < top + int(rows.size()) && at.Column >= left && at.Column < left + width)
                    kept << qMakePair(at, uno::Reference<text::XSimpleText>(note, uno::UNO_QUERY_THROW)->getString());
            }
            // Without a formula the block goes in as values, which the office takes many times
            // faster than texts it reads as typed.
            if (formulas) {
                const uno::Sequence<uno::Sequence<OUString>> texts = toTextArray(rows, width);
                withoutUndo([&] { uno::Reference<sheet::XCellRangeFormula>(range, uno::UNO_QUERY_THROW)->setFormulaArray(texts); });
            } else {
                const uno::Sequence<uno::Sequence<uno::Any>> values = toValueArray(rows, width);
                withoutUndo([&] { uno::Reference<sheet::XCellRangeData>(range, uno::UNO_QUERY_THROW)->setDataArray(values); });
            }
            // The notes can go back only after the cells are written, since the write is what
            // drops them.
            for (const QPair<table::CellAddress, OUString> &note : qAsConst(kept))
                notes->insertNew(note.first, note.second);
            return true;
        });
    }

    QList<QStringList> numberFormats(int sheetIndex, int top, int left, int bottom, int right) override
    {
        return guarded<QList<QStringList>>("Excel::numberFormats", {}, [&] {
            QList<QStringList> rows;
            if (top < 0 || left < 0 || bottom < top || right < left)
                return rows;
            const uno::Reference<sheet::XSpreadsheet> sheet = sheetAt(sheetIndex);
            const uno::Reference<util::XNumberFormats> formats =
                uno::Reference<util::XNumberFormatsSupplier>(m_model, uno::UNO_QUERY_THROW)->getNumberFormats();
            const sal_Int32 standard =
                uno::Reference<util::XNumberFormatTypes>(formats, uno::UNO_QUERY_THROW)->getStandardIndex(language());
            // Each row is filled with empty texts up to the block's width, so the loops below can
            // assign by index. The result has the block's full shape whatever the office reports.
            for (int row = top; row <= bottom; ++row)
                rows << QVector<QString>(right - left + 1).toList();
            // The block's parts of one format each, read part by part rather than cell by cell.
            const uno::Reference<container::XIndexAccess> parts =
                uno::Reference<sheet::XCellFormatRangesSupplier>(sheet->getCellRangeByPosition(left, top, right, bottom),
                                                                 uno::UNO_QUERY_THROW)
                    ->getCellFormatRanges();
            // Many parts can share one format, so a key's name is asked of the office once and
            // then looked up here.
            QHash<sal_Int32, QString> named;
            for (sal_Int32 i = 0; i < parts->getCount(); ++i) {
                const uno::Reference<beans::XPropertySet> part(parts->getByIndex(i), uno::UNO_QUERY_THROW);
                const sal_Int32 key = part->getPropertyValue("NumberFormat").get<sal_Int32>();
                if (!named.contains(key)) {
                    const uno::Reference<beans::XPropertySet> format = formats->getByKey(key);
                    // The language's standard format and the plain text format get the fixed names
                    // that formatKey() recognizes on the way back. The standard key is tested
                    // first; the remaining formats are named by their own code.
                    named.insert(key, key == standard ? QStringLiteral("General")
                                      : format->getPropertyValue("Type").get<sal_Int16>() == util::NumberFormat::TEXT
                                          ? QStringLiteral("@")
                                          : toQ(format->getPropertyValue("FormatString").get<OUString>()));
                }
                const table::CellRangeAddress at =
                    uno::Reference<sheet::XCellRangeAddressable>(part, uno::UNO_QUERY_THROW)->getRangeAddress();
                // The part is cut to the block, and its sheet positions are turned into positions
                // in the result. With top 10 and left 2, the cell at row 12, column 3 is stored in
                // rows[2][1].
                for (int row = qMax<int>(at.StartRow, top); row <= qMin<int>(at.EndRow, bottom); ++row) {
                    for (int column = qMax<int>(at.StartColumn, left); column <= qMin<int>(at.EndColumn, right); ++column)
                        rows[row - top][column - left] = named.value(key);
                }
            }
            return rows;
        });
    }
    // An empty name, or a row too short to have one, leaves that cell's format alone. A negative
    // position is a failure here, whereas the block writers take it as nothing to do.
    bool setNumberFormats(int sheetIndex, int top, int left, const QList<QStringList> &formats) override
    {
        if (top < 0 || left < 0)
            return false;
        return guarded<bool>("Excel::setNumberFormats", false, [&] {
            const uno::Reference<sheet::XSpreadsheet> sheet = sheetAt(sheetIndex);
            const sal_Int16 index = uno::Reference<sheet::XCellRangeAddressable>(sheet, uno::UNO_QUERY_THROW)->getRangeAddress().Sheet;
            // The cells of each format as runs of rows of one column: a list's column is one run.
            int width = 0;
            for (const QStringList &row : formats)
                width = qMax(width, int(row.size()));
            QHash<QString, QVector<table::CellRangeAddress>> parts;
            for (int column = 0; column < width; ++column) {
                // Goes down one column and joins equal names that follow each other. For "0.00",
                // "0.00", "@" at top 4, the first run covers rows 4 and 5 and the second row 6.
                // The row advances to the end of the run, so no cell falls into two runs.
                for (int row = 0; row < formats.size();) {
                    const QString name = formats.at(row).value(column);
                    int end = row + 1;
                    while (end < formats.size() && formats.at(end).value(column) == name)
                        ++end;
                    if (!name.isEmpty())
                        parts[name] << table::CellRangeAddress(index, left + column, top + row, left + column, top + end - 1);
                    row = end;
                }
            }
            for (auto it = parts.constBegin(); it != parts.constEnd(); ++it) {
                const sal_Int32 key = formatKey(it.key());
                // A code the office does not accept ends the work. Formats set in earlier rounds
                // stay set, and as a hash has no fixed order, a caller cannot tell which ones
                // those are.
                if (key < 0)
                    return false;
                uno::Reference<beans::XPropertySet> target;
                if (it.value().size() == 1) {
                    const table::CellRangeAddress &at = it.value().first();
                    target.set(sheet->getCellRangeByPosition(at.StartColumn, at.StartRow, at.EndColumn, at.EndRow),
                               uno::UNO_QUERY_THROW);
                } else {
                    // Every run of the format at once.
                    const uno::Reference<sheet::XSheetCellRangeContainer> ranges(
                        uno::Reference<lang::XMultiServiceFactory>(m_model, uno::UNO_QUERY_THROW)
                            ->createInstance("com.sun.star.sheet.SheetCellRanges"),
                        uno::UNO_QUERY_THROW);
                    // The false tells the office not to merge the ranges. They do not overlap, so
                    // nothing is gained by it.
                    ranges->addRangeAddresses(
                        uno::Sequence<table::CellRangeAddress>(it.value().constData(), it.value().size()), false);
                    target.set(ranges, uno::UNO_QUERY_THROW);
                }
                withoutUndo([&] { target->setPropertyValue("NumberFormat", uno::Any(key)); });
            }
            return true;
        });
    }
    QString decimalSeparator() override
    {
        return guarded<QString>("Excel::decimalSeparator", QString(), [&] {
            // A locale's separator does not change while the program runs.
            static QHash<QString, QString> known;
            const lang::Locale locale = language();
            // The key joins language, country and variant, such as "de-DE-" when the variant is
            // empty. The hash is shared by all documents, so it must not hold anything that
            // belongs to a single one.
            const QString key = toQ(locale.Language) + QLatin1Char('-') + toQ(locale.Country) + QLatin1Char('-')
                                + toQ(locale.Variant);
            auto found = known.find(key);
            // The entry is added only after the office has answered. If the call throws, nothing
            // wrong is remembered and a later call asks again.
            if (found == known.end())
                found = known.insert(key, toQ(i18n::LocaleData2::create(m_context)->getLocaleItem(locale).decimalSeparator));
            return found.value();
        });
    }

private:
    // The document's language: the locale its texts and standard formats are in.
    lang::Locale language() const
    {
        return uno::Reference<beans::XPropertySet>(m_model, uno::UNO_QUERY_THROW)->getPropertyValue("CharLocale").get<lang::Locale>();
    }
    // The document's format of a name as Excel gives it (see setNumberFormats), found or added
    // once per document; -1 for a code that is no format.
    sal_Int32 formatKey(const QString &name) const
    {
        // A remembered -1 is returned like a valid key, so a code once refused is not tried again
        // for this document.
        const auto found = m_formatKeys.constFind(name);
        if (found != m_formatKeys.constEnd())
            return found.value();
        const uno::Reference<util::XNumberFormats> formats =
            uno::Reference<util::XNumberFormatsSupplier>(m_model, uno::UNO_QUERY_THROW)->getNumberFormats();
        const uno::Reference<util::XNumberFormatTypes> types(formats, uno::UNO_QUERY_THROW);
        const lang::Locale local = language();
        // Matches "0" and "0.000" but not "0." or "#0.0". In a match the digits after the point
        // are the length less two: "0.00" has 4 - 2 = 2 decimals, and "0" gives -1, which is
        // raised to 0.
        static const QRegularExpression fixedDecimals(QStringLiteral("^0(\\.0+)?$"));
        sal_Int32 key = -1;
        if (name == QLatin1String("General")) {
            key = types->getStandardIndex(local);
        } else if (name == QLatin1String("@")) {
            key = types->getStandardFormat(util::NumberFormat::TEXT, local);
        } else if (fixedDecimals.match(name).hasMatch()) {
            // "0", "0.00": the document's own number format of that many decimals, written
            // with its language's separator.
            const OUString code = formats->generateFormat(types->getStandardIndex(local), local, false, false,
                                                          sal_Int16(qMax(0, int(name.size()) - 2)), 1);
            // An equal format already in the document is reused. Only when the query finds none,
            // and answers below 0, is a new one added.
            key = formats->queryKey(code, local, false);
            if (key < 0)
                key = formats->addNew(code, local);
        } else {
            // Another code in English notation becomes the same format in the document's
            // language.
            const lang::Locale english("en", "US", OUString());
            // The exception for a malformed code is caught here rather than in guarded(), so that
            // the refusal becomes -1 and can be remembered like any other answer.
            try {
                key = formats->addNewConverted(toOU(name), english, local);
            } catch (const util::MalformedNumberFormatException &) {
                key = -1;
            }
        }
        m_formatKeys.insert(name, key);
        return key;
    }
    // Anchors a shape of the sheet to the cell it stands in, as the view's command does it. Its
    // "Anchor" property would anchor it only halfway: a document in the office's own format then
    // keeps it on the page, or the office fails storing it once a row's height changed.
    void anchorToCell(const uno::Reference<sheet::XSpreadsheet> &sheet, const uno::Reference<drawing::XShape> &shape)
    {
        // Works through the view, so the document needs a controller and the shape must already be
        // on the sheet's page.
        const uno::Reference<sheet::XSpreadsheetView> view(controller(), uno::UNO_QUERY_THROW);
        const uno::Reference<sheet::XSpreadsheet> shown = view->getActiveSheet();
        // A shape can be selected only on the sheet the view shows, so that sheet is brought up
        // for the command. The earlier one is shown again afterwards, because activeSheet() would
        // otherwise take this sheet for the active one.
        if (shown != sheet)
            view->setActiveSheet(sheet);
        uno::Reference<view::XSelectionSupplier>(view, uno::UNO_QUERY_THROW)->select(uno::Any(shape));
        dispatch(QStringLiteral(".uno:SetAnchorToCell"), {});
        if (shown != sheet)
            view->setActiveSheet(shown);
    }
    // The pictures and shapes anchored in cells of the runs of rows (first row, number of rows)
    // go, as they would with their rows in Excel; the office would move them to the row below.
    static void removeAnchoredShapes(const uno::Reference<table::XColumnRowRange> &sheet, const QList<QPair<int, int>> &runs)
    {
        const uno::Reference<drawing::XDrawPage> page =
            uno::Reference<drawing::XDrawPageSupplier>(sheet, uno::UNO_QUERY_THROW)->getDrawPage();
        QList<uno::Reference<drawing::XShape>> gone;
        // The shapes are first collected and then removed. Removing during the loop would move the
        // later shapes down by one index, and the one after each removed shape would be skipped.
        for (sal_Int32 i = 0; i < page->getCount(); ++i) {
            const uno::Reference<beans::XPropertySet> shape(page->getByIndex(i), uno::UNO_QUERY);
            // The anchor of a shape that hangs on the sheet itself is no cell. The query then
            // gives an empty reference and the shape is left where it is.
            const uno::Reference<sheet::XCellAddressable> cell(shape.is() ? shape->getPropertyValue("Anchor") : uno::Any(),
                                                               uno::UNO_QUERY);
            if (!cell.is())
                continue;
            const sal_Int32 row = cell->getCellAddress().Row;
            for (const QPair<int, int> &run : runs) {
                // The end of a run is not part of it: (4, 2) covers rows 4 and 5. Leaving the loop
                // at the first match keeps a shape from being listed twice.
                if (row >= run.first && row < run.first + run.second) {
                    gone << uno::Reference<drawing::XShape>(shape, uno::UNO_QUERY);
                    break;
                }
            }
        }
        for (const uno::Reference<drawing::XShape> &shape : qAsConst(gone))
            page->remove(shape);
    }
    // The used area of a sheet from A1: a cursor from A1 stretched to its end is that range.
    static uno::Reference<sheet::XSheetCellCursor> usedRange(const uno::Reference<sheet::XSpreadsheet> &sheet)
    {
        // The cursor starts as the single cell A1, and the true below makes it stretch instead of
        // jump. Because the range begins at A1 even if the first rows are empty, indexes in its
        // data array are the sheet's own row and column numbers.
        uno::Reference<sheet::XSheetCellCursor> cursor = sheet->createCursorByRange(
            uno::Reference<sheet::XSheetCellRange>(sheet->getCellRangeByPosition(0, 0, 0, 0), uno::UNO_QUERY_THROW));
        uno::Reference<sheet::XUsedAreaCursor>(cursor, uno::UNO_QUERY_THROW)->gotoEndOfUsedArea(true);
        return cursor;
    }
    static table::CellRangeAddress usedArea(const uno::Reference<sheet::XSpreadsheet> &sheet)
    {
        return uno::Reference<sheet::XCellRangeAddressable>(usedRange(sheet), uno::UNO_QUERY_THROW)->getRangeAddress();
    }
    // `copies` copies of the rows first to last (their columns up to lastColumn), one below the
    // other from the row top on, where the rows are empty. The office copies in the model, with
    // no view: one copy, then what stands is copied behind itself until the copies are made. Each
    // copy is of its own cells, so the pictures anchored in them and their notes come with it,
    // and the copies are as many as the doublings.
    void copyRows(const uno::Reference<sheet::XSpreadsheet> &sheet, int first, int last, int lastColumn, int top,
                  int copies) const
    {
        // The row numbers count from 0 and must be those that hold after any insertion. The caller
        // has to have made room for copies times the block's height from top on, since the target
        // cells are overwritten.
        if (copies <= 0)
            return;
        const sal_Int16 index = uno::Reference<sheet::XCellRangeAddressable>(sheet, uno::UNO_QUERY_THROW)->getRangeAddress().Sheet;
        const uno::Reference<sheet::XCellRangeMovement> movement(sheet, uno::UNO_QUERY_THROW);
        const auto rows = [&](int from, int to) { return table::CellRangeAddress(index, 0, from, lastColumn, to); };
        const auto at = [&](int row) { return table::CellAddress(index, 0, row); };
        const int height = last - first + 1;
        withoutUndo([&] {
            movement->copyRange(at(top), rows(first, last));
            // Each round copies as many finished copies as there are, or as many as are still
            // wanted. For 5 copies of a two-row block at top 10, the first copy fills rows 10 and
            // 11, then one goes to row 12, two to row 14 and one to row 18. That is four calls;
            // 1000 copies take eleven.
            for (int made = 1; made < copies;) {
                const int more = qMin(made, copies - made);
                movement->copyRange(at(top + made * height), rows(top, top + more * height - 1));
                made += more;
            }
        });
    }
    // Work that no user undoes, done without the office keeping the cells before it. Not for
    // the office's replacing, which then replaces nothing.
    void withoutUndo(const std::function<void()> &work) const
    {
        // Undo is switched on again after the work and also when it throws, so a failure does not
        // leave the document without it. It is set to true rather than to its former state, so
        // these calls must not be nested: the inner one would switch undo on while the outer work
        // still runs.
        const uno::Reference<beans::XPropertySet> document(m_model, uno::UNO_QUERY_THROW);
        document->setPropertyValue("IsUndoEnabled", uno::Any(false));
        try {
            work();
        } catch (...) {
            document->setPropertyValue("IsUndoEnabled", uno::Any(true));
            throw;
        }
        document->setPropertyValue("IsUndoEnabled", uno::Any(true));
    }
    // The values of the used area from A1 of a sheet as texts, in one call: a text as it is, a
    // number (a formula's too) in English notation.
    QList<QStringList> usedTexts(int index) const
    {
        const uno::Reference<sheet::XSpreadsheet> sheet = sheetAt(index);
        // The array starts at A1, so the text at [r][c] belongs to row r and column c counted from
        // 0. An empty sheet still gives the one cell A1.
        const uno::Sequence<uno::Sequence<uno::Any>> data =
            uno::Reference<sheet::XCellRangeData>(usedRange(sheet), uno::UNO_QUERY_THROW)->getDataArray();
        QList<QStringList> rows;
        rows.reserve(data.getLength());
        for (const uno::Sequence<uno::Any> &cells : data) {
            QStringList row;
            row.reserve(cells.getLength());
            for (const uno::Any &cell : cells)
                row << valueText(cell);
            rows << row;
        }
        return rows;
    }
    // The last column a block reaches; every sheet of a document has as many columns.
    sal_Int32 maxColumn(const uno::Reference<sheet::XSpreadsheet> &sheet) const
    {
        // A value of -1 means not read yet. The count is capped at 1024 columns, so a sheet with
        // 16384 of them gives 1023 as its last column.
        if (m_maxColumn < 0) {
            uno::Reference<table::XColumnRowRange> columns(sheet, uno::UNO_QUERY_THROW);
            m_maxColumn = qMin<sal_Int32>(columns->getColumns()->getCount(), 1024) - 1;
        }
        return m_maxColumn;
    }
    // The document's sheets, a live container fetched once per document (a closed document has
    // none).
    uno::Reference<container::XIndexAccess> sheets() const
    {
        // With the document gone the kept container is dropped, and the query below throws on the
        // empty reference, so the caller's guarded() gives its fallback instead of using a dead
        // sheet.
        if (!m_model.is())
            m_sheets.clear();
        if (!m_sheets.is()) {
            uno::Reference<sheet::XSpreadsheetDocument> document(m_model, uno::UNO_QUERY_THROW);
            m_sheets.set(document->getSheets(), uno::UNO_QUERY_THROW);
        }
        return m_sheets;
    }
    // A sheet of the document, fetched once: nothing here adds, removes or moves a sheet.
    uno::Reference<sheet::XSpreadsheet> sheetAt(int index) const
    {
        if (!m_model.is())
            m_sheetAt.clear();
        auto found = m_sheetAt.find(index);
        // A wrong index throws before the insertion, so the hash holds only sheets that exist. An
        // operation that inserts, deletes or moves sheets would have to clear it.
        if (found == m_sheetAt.end())
            found = m_sheetAt.insert(index, uno::Reference<sheet::XSpreadsheet>(sheets()->getByIndex(index), uno::UNO_QUERY_THROW));
        return found.value();
    }
    uno::Reference<beans::XPropertySet> columnOf(int sheetIndex, int column) const
    {
        uno::Reference<table::XColumnRowRange> sheet(sheetAt(sheetIndex), uno::UNO_QUERY_THROW);
        return uno::Reference<beans::XPropertySet>(sheet->getColumns()->getByIndex(column), uno::UNO_QUERY_THROW);
    }
    // The sheet shown; only the user changes it, and only once the document is shown.
    uno::Reference<sheet::XSpreadsheet> activeSheet() const
    {
        // A hidden document is asked once and the answer kept; a shown one is asked at each call.
        if (m_shown || !m_activeSheet.is())
            m_activeSheet = uno::Reference<sheet::XSpreadsheetView>(controller(), uno::UNO_QUERY_THROW)->getActiveSheet();
        return m_activeSheet;
    }
    // The last column of the rows the automation's row commands work on: A to Z.
    static constexpr int rowsLastColumn = 25;
    // The rows first to last, counted from 1, in columns A to Z.
    static uno::Reference<table::XCellRange> rowsRange(const uno::Reference<sheet::XSpreadsheet> &sheet, int first,
                                                       int last)
    {
        // Turns rows counted from 1 into indexes counted from 0: rows 3 to 5 become 2 to 4, in
        // columns 0 to 25.
        return sheet->getCellRangeByPosition(0, first - 1, rowsLastColumn, last - 1);
    }
    void select(const uno::Reference<table::XCellRange> &range) const
    {
        uno::Reference<view::XSelectionSupplier>(controller(), uno::UNO_QUERY_THROW)->select(uno::Any(range));
    }
    static uno::Sequence<uno::Sequence<OUString>> toTextArray(const QList<QStringList> &rows, int width)
    {
        uno::Sequence<uno::Sequence<OUString>> texts(rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            // Each line gets the full width because the office accepts only rectangular arrays.
            // Cells missing from a short row stay empty texts. The width must be at least that of
            // the longest row, which the caller has worked out.
            uno::Sequence<OUString> line(width);
            for (int c = 0; c < rows.at(r).size(); ++c)
                line[c] = toOU(rows.at(r).at(c));
            texts[r] = line;
        }
        return texts;
    }
    // Texts as sheetFormulas gives them, formulas aside, as the values they enter: a number in
    // English notation a number, a text after a "'" or any other text a text, nothing empty.
    static uno::Sequence<uno::Sequence<uno::Any>> toValueArray(const QList<QStringList> &rows, int width)
    {
        // What the office writes for a number: digits, a point, an exponent.
        static const QRegularExpression numberForm(QStringLiteral("^-?([0-9]+\\.?[0-9]*|\\.[0-9]+)([Ee][-+]?[0-9]+)?$"));
        const QLocale english = QLocale::c();
        uno::Sequence<uno::Sequence<uno::Any>> values(rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            uno::Sequence<uno::Any> line(width);
            for (int c = 0; c < width; ++c) {
                const QString text = rows.at(r).value(c);
                bool number = false;
                const double value = numberForm.match(text).hasMatch() ? english.toDouble(text, &number) : 0;
                if (number)
                    line[c] <<= value;
                else if (text.startsWith(QLatin1Char('\'')))
                    line[c] <<= toOU(text.mid(1));
                else
                    line[c] <<= toOU(text);
            }
            values[r] = line;
        }
        return values;
    }
    // A cell's value as a text: a text as it is, a number in English notation.
    static QString valueText(const uno::Any &value)
    {
        OUString text;
        double number = 0;
        if (value >>= text)
            return toQ(text);
        // Fifteen significant digits hide the rounding of binary fractions: 0.1 + 0.2 reads "0.3"
        // and 12 reads "12". Very large numbers come with an exponent, as in "1e+20". A value that
        // is neither text nor number ends below as a null text.
        if (value >>= number)
            return QString::number(number, 'g', 15);
        return QString();
    }
    static QString blockText(const uno::Reference<table::XCellRange> &range)
    {
        const uno::Sequence<uno::Sequence<uno::Any>> data =
            uno::Reference<sheet::XCellRangeData>(range, uno::UNO_QUERY_THROW)->getDataArray();
        QString text;
        for (const uno::Sequence<uno::Any> &row : data) {
            QStringList cells;
            for (const uno::Any &cell : row)
                cells << valueText(cell);
            // Cells are parted by tabs, and each row ends with a line feed, the last one too.
            // Empty cells keep their tabs, so a row of columns A to Z has 25 of them.
            text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
        }
        return text;
    }
    static void literal(const uno::Reference<uno::XInterface> &descriptor)
    {
        // With patterns switched off, characters such as "." or "*" in a marker stand for
        // themselves. The options are set for each new descriptor, so no default of the office
        // decides how a marker is read.
        uno::Reference<beans::XPropertySet> properties(descriptor, uno::UNO_QUERY_THROW);
        properties->setPropertyValue("SearchCaseSensitive", uno::Any(true));
        properties->setPropertyValue("SearchRegularExpression", uno::Any(false));
        properties->setPropertyValue("SearchWildcard", uno::Any(false));
    }
    // The target is a sheet or a cell range; both can be searched and replaced in. Callers must
    // not wrap this in withoutUndo().
    static void replaceIn(const uno::Any &target, const QString &search, const QString &replacement)
    {
        uno::Reference<util::XReplaceable> replaceable(target, uno::UNO_QUERY_THROW);
        uno::Reference<util::XReplaceDescriptor> descriptor = replaceable->createReplaceDescriptor();
        literal(descriptor);
        descriptor->setSearchString(toOU(search));
        descriptor->setReplaceString(toOU(replacement));
        replaceable->replaceAll(uno::Reference<util::XSearchDescriptor>(descriptor, uno::UNO_QUERY_THROW));
    }

    // These members are mutable because const helpers fill them on first use. They say nothing
    // about the document's content, only where to reach its parts.
    mutable uno::Reference<sheet::XSpreadsheet> m_activeSheet;
    mutable sal_Int32 m_maxColumn = -1;
    mutable uno::Reference<container::XIndexAccess> m_sheets;
    mutable QHash<int, uno::Reference<sheet::XSpreadsheet>> m_sheetAt;
    // Format names with the keys they have in this document; -1 marks a refused code. Keys are
    // numbers of one document's format table and mean nothing in another.
    mutable QHash<QString, sal_Int32> m_formatKeys;
};

} // namespace

// The class itself is local to this source, so callers reach it only through the CalcBackend
// interface.
std::unique_ptr<CalcBackend> makeUnoCalc(UnoDocumentHost *host)
{
    return std::make_unique<UnoCalc>(host);
}
