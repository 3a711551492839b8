/*
 * Forwards the operations of a Calc document to a worker in the office process. Each method names
 * its operation and its return type as template arguments and hands its parameters on in the order
 * declared; UnoWorkerClient does the exchange, and UnoWorker runs the CalcBackend method of the
 * same name at the other end. Two methods do more: setVisible adds the outcome of showing the file
 * in the program, and findMarkerCell unpacks several values from one answer. No cell or sheet data
 * is kept here.
 */
#include "UnoWorkerCalc.h"

using namespace workerCalls;

// The kind has to be one that UnoWorker::initialize knows. The list of names is what
// unservedOperations compares with the worker's own.
UnoWorkerCalc::UnoWorkerCalc(UnoDocumentHost *host)
    : UnoWorkerClient("calc", workerCalls::namesOf(workerCalls::calc::all), host)
{
}

bool UnoWorkerCalc::open(const QString &url, bool hidden, bool asTemplate)
{
    return call<bool, calc::open>(url, hidden, asTemplate);
}

bool UnoWorkerCalc::saveAs(const QString &path)
{
    return call<bool, calc::saveAs>(path);
}

bool UnoWorkerCalc::setVisible(bool visible)
{
    // The worker answers a wish to show before anything is shown, so its true is not enough. The
    // call has to come first, as the show happens while its answer is taken; hiding needs no such
    // check.
    return call<bool, calc::setVisible>(visible) && (!visible || lastShowSucceeded());
}

// Nothing is returned, so the caller does not learn of a failed call; the same holds for the other
// void operations.
void UnoWorkerCalc::closeDocument()
{
    call<void, calc::closeDocument>();
}

QStringList UnoWorkerCalc::allCellTexts()
{
    return call<QStringList, calc::allCellTexts>();
}

bool UnoWorkerCalc::setCellText(const QString &text, int row, int column)
{
    return call<bool, calc::setCellText>(text, row, column);
}

void UnoWorkerCalc::findReplace(const QString &search, const QString &replacement)
{
    call<void, calc::findReplace>(search, replacement);
}

void UnoWorkerCalc::selectRows(int first, int last, bool copy)
{
    call<void, calc::selectRows>(first, last, copy);
}

void UnoWorkerCalc::replaceInRows(int first, int last, const QString &search, const QString &replacement)
{
    call<void, calc::replaceInRows>(first, last, search, replacement);
}

// Returns false both for a failed exchange and for a marker that is not there. After a failed
// exchange the three targets keep their values; otherwise they are overwritten, even when nothing
// was found, so look at them only after true. None of them may be null.
bool UnoWorkerCalc::findMarkerCell(const QString &marker, int *sheet, int *row, int *column)
{
    QByteArray result;
    if (!exchange<calc::findMarkerCell>(&result, marker))
        return false;
    QDataStream in(result);
    in.setVersion(workerCalls::streamVersion);
    bool found = false;
    in >> found >> *sheet >> *row >> *column;
    return found;
}

void UnoWorkerCalc::deleteRow(int sheet, int row)
{
    call<void, calc::deleteRow>(sheet, row);
}

void UnoWorkerCalc::insertBlockCopies(int first, int last, int copies)
{
    call<void, calc::insertBlockCopies>(first, last, copies);
}

int UnoWorkerCalc::sheetCount()
{
    return call<int, calc::sheetCount>();
}

// The return type named here has to be the one the back end method returns, because the worker
// streams that type without any tag.
QList<QStringList> UnoWorkerCalc::sheetTexts(int sheet)
{
    return call<QList<QStringList>, calc::sheetTexts>(sheet);
}

bool UnoWorkerCalc::setSheetCellText(int sheet, int row, int column, const QString &text)
{
    return call<bool, calc::setSheetCellText>(sheet, row, column, text);
}

bool UnoWorkerCalc::pictureAtCell(int sheet, int row, int column, const QString &file)
{
    return call<bool, calc::pictureAtCell>(sheet, row, column, file);
}

void UnoWorkerCalc::insertRowsCopies(int sheet, int before, int first, int last, int copies)
{
    call<void, calc::insertRowsCopies>(sheet, before, first, last, copies);
}

void UnoWorkerCalc::removeRows(int sheet, int first, int count)
{
    call<void, calc::removeRows>(sheet, first, count);
}

// All the runs travel in one call, where removeRows would cross the bridge once for each.
void UnoWorkerCalc::removeRowRuns(int sheet, const QList<QPair<int, int>> &runs)
{
    call<void, calc::removeRowRuns>(sheet, runs);
}

QList<int> UnoWorkerCalc::hiddenColumns(int sheet)
{
    return call<QList<int>, calc::hiddenColumns>(sheet);
}

void UnoWorkerCalc::setColumnHidden(int sheet, int column, bool hidden)
{
    call<void, calc::setColumnHidden>(sheet, column, hidden);
}

void UnoWorkerCalc::setOptimalColumnWidth(int sheet, int column)
{
    call<void, calc::setOptimalColumnWidth>(sheet, column);
}

int UnoWorkerCalc::columnWidth(int sheet, int column)
{
    return call<int, calc::columnWidth>(sheet, column);
}

// Sends the whole block at once: 100 rows of 5 cells are one call, against 500 with
// setSheetCellText.
bool UnoWorkerCalc::setSheetBlock(int sheet, int top, int left, const QList<QStringList> &rows)
{
    return call<bool, calc::setSheetBlock>(sheet, top, left, rows);
}

// The four bounds are all ints, so two of them swapped would still compile and read without error;
// keep them in the order of CalcBackend::replaceInBlock.
int UnoWorkerCalc::replaceInBlock(int sheet, int top, int left, int bottom, int right, const QString &search, const QString &replacement, bool wholeCell, bool matchCase)
{
    return call<int, calc::replaceInBlock>(sheet, top, left, bottom, right, search, replacement, wholeCell, matchCase);
}

QList<QStringList> UnoWorkerCalc::sheetFormulas(int sheet, int top, int left, int bottom, int right)
{
    return call<QList<QStringList>, calc::sheetFormulas>(sheet, top, left, bottom, right);
}

bool UnoWorkerCalc::setSheetFormulas(int sheet, int top, int left, const QList<QStringList> &rows)
{
    return call<bool, calc::setSheetFormulas>(sheet, top, left, rows);
}

QList<QStringList> UnoWorkerCalc::numberFormats(int sheet, int top, int left, int bottom, int right)
{
    return call<QList<QStringList>, calc::numberFormats>(sheet, top, left, bottom, right);
}

bool UnoWorkerCalc::setNumberFormats(int sheet, int top, int left, const QList<QStringList> &formats)
{
    return call<bool, calc::setNumberFormats>(sheet, top, left, formats);
}

QString UnoWorkerCalc::decimalSeparator()
{
    return call<QString, calc::decimalSeparator>();
}
