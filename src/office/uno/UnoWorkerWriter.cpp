/*
 * Turns each Writer operation into one call to the worker: the operation's name goes out, then the
 * arguments in the order written, and the answer is read back as the type named first in the
 * template arguments. The class keeps no document state here. A failed call gives that type's
 * default, so false, an empty value or 0 may mean either a failure or the worker's own answer.
 */
#include "UnoWorkerWriter.h"

using namespace workerCalls;

// Passes every name in the writer list as what this client may send, which unservedOperations()
// compares with the worker's own report.
UnoWorkerWriter::UnoWorkerWriter(UnoDocumentHost *host)
    : UnoWorkerClient("writer", workerCalls::namesOf(workerCalls::writer::all), host)
{
}

bool UnoWorkerWriter::open(const QString &url, bool hidden, bool asTemplate)
{
    // The stream carries no type tags, so the worker must read a QString and two bools in this
    // order; changing a parameter's type or place changes the format.
    return call<bool, writer::open>(url, hidden, asTemplate);
}

bool UnoWorkerWriter::hasDocument() const
{
    return call<bool, writer::hasDocument>();
}

void UnoWorkerWriter::setUnmodified()
{
    call<void, writer::setUnmodified>();
}

void UnoWorkerWriter::closeDocument()
{
    call<void, writer::closeDocument>();
}

bool UnoWorkerWriter::setVisible(bool visible)
{
    // The call must stand first: a finished document is shown while its answer is taken in, and
    // only then does lastShowSucceeded() tell of it. When hiding, the worker's answer alone
    // decides.
    return call<bool, writer::setVisible>(visible) && (!visible || lastShowSucceeded());
}

QString UnoWorkerWriter::documentText() const
{
    return call<QString, writer::documentText>();
}

void UnoWorkerWriter::replaceAll(const QString &search, const QString &replacement)
{
    call<void, writer::replaceAll>(search, replacement);
}

bool UnoWorkerWriter::insertText(const QString &text, bool toEnd)
{
    return call<bool, writer::insertText>(text, toEnd);
}

bool UnoWorkerWriter::insertTable(const QString &name, int columns)
{
    return call<bool, writer::insertTable>(name, columns);
}

bool UnoWorkerWriter::selectTable(const QString &name)
{
    return call<bool, writer::selectTable>(name);
}

bool UnoWorkerWriter::selectCell(int column, int row)
{
    return call<bool, writer::selectCell>(column, row);
}

bool UnoWorkerWriter::saveAs(const QString &path)
{
    return call<bool, writer::saveAs>(path);
}

void UnoWorkerWriter::dispatch(const QString &command, const OfficeProperties &arguments)
{
    call<void, writer::dispatch>(command, arguments);
}

QString UnoWorkerWriter::copyBetween(const QString &startMarker, const QString &endMarker)
{
    return call<QString, writer::copyBetween>(startMarker, endMarker);
}

void UnoWorkerWriter::pasteCopied(const QHash<QString, QString> &hash)
{
    call<void, writer::pasteCopied>(hash);
}

bool UnoWorkerWriter::pasteCopies(const QList<TextCopy> &copies)
{
    return call<bool, writer::pasteCopies>(copies);
}

void UnoWorkerWriter::insertImage(const QString &marker, const QString &file, int width, int height)
{
    call<void, writer::insertImage>(marker, file, width, height);
}

void UnoWorkerWriter::replaceRange(int start, int end, const QString &text)
{
    call<void, writer::replaceRange>(start, end, text);
}

void UnoWorkerWriter::replaceRanges(const QList<TextEdit> &edits, int textLength)
{
    call<void, writer::replaceRanges>(edits, textLength);
}

bool UnoWorkerWriter::pictureAt(int start, int end, const QString &file, int hundredthsPerPixel)
{
    return call<bool, writer::pictureAt>(start, end, file, hundredthsPerPixel);
}

QString UnoWorkerWriter::keepRange(int start, int end)
{
    return call<QString, writer::keepRange>(start, end);
}

bool UnoWorkerWriter::pasteKept(int position)
{
    return call<bool, writer::pasteKept>(position);
}

QByteArray UnoWorkerWriter::keptPackage()
{
    return call<QByteArray, writer::keptPackage>();
}

bool UnoWorkerWriter::insertPackages(const QList<TextInsertion> &insertions)
{
    return call<bool, writer::insertPackages>(insertions);
}

int UnoWorkerWriter::tableColumnsBefore(int position)
{
    // A failed call gives 0 columns, just as UnoWriter answers when no table ends at the position.
    return call<int, writer::tableColumnsBefore>(position);
}
