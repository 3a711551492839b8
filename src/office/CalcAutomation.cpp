/*
 * Hands the work on one Calc spreadsheet to the back end d, which exists only if the office
 * started when the object was built. The document operations go through call(), which answers a
 * fallback value when d is empty and otherwise runs a lambda inside an OfficeSession::CallScope.
 * Each use of d-> in such a lambda counts as one document call, so a method that loops over d->
 * costs several. Row and column bases differ between the methods, and apart from the lower bound
 * in setCellText they are passed on unconverted.
 */
#include "CalcAutomation.h"

#include "OfficeSession.h"

#include <QDebug>

// The back end is asked for only after start() succeeds. If it fails, d stays empty for the
// object's whole life, as nothing else assigns it.
CalcAutomation::CalcAutomation()
{
    if (OfficeSession::instance().start())
        d = OfficeBackend::current()->createCalc();
}

// Neither saves nor closes the document from here; an owner that wants it closed calls
// closeDocument first, as ExcelStandIn does on Quit for workbooks not shown.
CalcAutomation::~CalcAutomation() = default;

// R is deduced from the fallback alone and the lambda's result converts to it, which is why
// lambdas around void operations end in "return 0".
template <typename R, typename F>
R CalcAutomation::call(R otherwise, F f) const
{
    if (!d)
        return otherwise;
    // Lives until f() has returned, so all back end calls of one lambda share one scope.
    OfficeSession::CallScope scope;
    return f();
}

bool CalcAutomation::hasDesktop() const
{
    return bool(d);
}

bool CalcAutomation::open(const QString &url, bool hidden, bool asTemplate)
{
    if (!call(false, [&] { return d->open(url, hidden, asTemplate); }))
        return false;
    // A failure to show does not change the answer: true means the document opened.
    if (!hidden)
        setVisible(true);
    return true;
}

bool CalcAutomation::saveAs(const QString &path)
{
    return call(false, [&] { return d->saveAs(path); });
}

bool CalcAutomation::setVisible(bool visible)
{
    return call(false, [&] { return d->setVisible(visible); });
}

bool CalcAutomation::closeDocument()
{
    call(0, [&] { d->closeDocument(); return 0; });
    return true;
}

QStringList CalcAutomation::allCellTexts()
{
    return call(QStringList(), [&] { return d->allCellTexts(); });
}

bool CalcAutomation::setCellText(const QString &text, int row, int column)
{
    // Row 0 and column -3 become 1 and 1, cell A1.
    return call(false, [&] { return d->setCellText(text, qMax(row, 1), qMax(column, 1)); });
}

bool CalcAutomation::findReplace(const QString &search, const QString &replacement, bool logFlags)
{
    if (logFlags)
        qDebug() << "flags" << -1;
    // The result is dropped, so true tells neither that something was replaced nor that an office
    // is there.
    call(0, [&] { d->findReplace(search, replacement); return 0; });
    return true;
}

void CalcAutomation::replaceHashInRows(int first, int last, const QHash<QString, QString> &replacements)
{
    call(0, [&] {
        // One counted call per key, in QHash's unspecified order.
        for (auto it = replacements.constBegin(); it != replacements.constEnd(); ++it)
            d->replaceInRows(first, last, it.key(), it.value());
        return 0;
    });
}

int CalcAutomation::deleteLine(const QString &marker)
{
    return call(-1, [&] {
        int sheet = -1, row = -1, column = -1;
        if (!d->findMarkerCell(marker, &sheet, &row, &column))
            return -1;
        // The column counts from 0: 25 is Z and still accepted, 26 is AA and leaves the row in
        // place.
        if (column > 25) {
            qDebug() << "col>26";
            return -1;
        }
        d->deleteRow(sheet, row);
        return row;
    });
}

int CalcAutomation::cloneRows(int first, int last, int copies)
{
    return call(-1, [&] {
        if (copies < 1 || last < first)
            return 0;
        // The first copy is the block itself; the others are made of it at once.
        d->selectRows(first, last, true);
        // With rows 5 to 6 and copies 3, two more blocks are inserted and rows 5 to 10 hold the
        // text.
        if (copies > 1)
            d->insertBlockCopies(first, last, copies - 1);
        return 0;
    });
}

int CalcAutomation::sheetCount()
{
    return call(0, [&] { return d->sheetCount(); });
}

QList<QStringList> CalcAutomation::sheetTexts(int sheet)
{
    return call(QList<QStringList>(), [&] { return d->sheetTexts(sheet); });
}

bool CalcAutomation::setSheetCellText(int sheet, int row, int column, const QString &text)
{
    return call(false, [&] { return d->setSheetCellText(sheet, row, column, text); });
}

bool CalcAutomation::pictureAtCell(int sheet, int row, int column, const QString &file)
{
    return call(false, [&] { return d->pictureAtCell(sheet, row, column, file); });
}

void CalcAutomation::insertRowsCopies(int sheet, int before, int first, int last, int copies)
{
    if (copies > 0)
        call(0, [&] { d->insertRowsCopies(sheet, before, first, last, copies); return 0; });
}

void CalcAutomation::removeRows(int sheet, int first, int count)
{
    call(0, [&] { d->removeRows(sheet, first, count); return 0; });
}

void CalcAutomation::removeRowRuns(int sheet, const QList<QPair<int, int>> &runs)
{
    // Pairs are first row and number of rows, not first and last: ExcelStandIn turns "5:5,9:12"
    // into (4, 1) and (8, 4).
    if (!runs.isEmpty())
        call(0, [&] { d->removeRowRuns(sheet, runs); return 0; });
}

QList<int> CalcAutomation::hiddenColumns(int sheet)
{
    return call(QList<int>(), [&] { return d->hiddenColumns(sheet); });
}

void CalcAutomation::setColumnHidden(int sheet, int column, bool hidden)
{
    call(0, [&] { d->setColumnHidden(sheet, column, hidden); return 0; });
}

void CalcAutomation::setOptimalColumnWidth(int sheet, int column)
{
    call(0, [&] { d->setOptimalColumnWidth(sheet, column); return 0; });
}

int CalcAutomation::columnWidth(int sheet, int column)
{
    return call(0, [&] { return d->columnWidth(sheet, column); });
}

bool CalcAutomation::setSheetBlock(int sheet, int top, int left, const QList<QStringList> &rows)
{
    return call(false, [&] { return d->setSheetBlock(sheet, top, left, rows); });
}

QList<QStringList> CalcAutomation::sheetFormulas(int sheet, int top, int left, int bottom, int right)
{
    return call(QList<QStringList>(), [&] { return d->sheetFormulas(sheet, top, left, bottom, right); });
}

bool CalcAutomation::setSheetFormulas(int sheet, int top, int left, const QList<QStringList> &rows)
{
    return call(false, [&] { return d->setSheetFormulas(sheet, top, left, rows); });
}

QList<QStringList> CalcAutomation::numberFormats(int sheet, int top, int left, int bottom, int right)
{
    return call(QList<QStringList>(), [&] { return d->numberFormats(sheet, top, left, bottom, right); });
}

bool CalcAutomation::setNumberFormats(int sheet, int top, int left, const QList<QStringList> &formats)
{
    return call(false, [&] { return d->setNumberFormats(sheet, top, left, formats); });
}

QString CalcAutomation::decimalSeparator()
{
    // Without an office the null string makes Workbook::decimalSeparator ask again next time,
    // since it takes null as not yet read.
    return call(QString(), [&] { return d->decimalSeparator(); });
}

int CalcAutomation::replaceInBlock(int sheet, int top, int left, int bottom, int right, const QString &search,
                                   const QString &replacement, bool wholeCell, bool matchCase)
{
    // ExcelStandIn drops its cached texts only when this count is above 0.
    return call(0, [&] {
        return d->replaceInBlock(sheet, top, left, bottom, right, search, replacement, wholeCell, matchCase);
    });
}
