#include "UnoWorkerWriter.h"

UnoWorkerWriter::UnoWorkerWriter(UnoDocumentHost *host)
    : UnoWorkerClient("writer", host)
{
}

bool UnoWorkerWriter::open(const QString &url, bool hidden, bool asTemplate)
{
    return call<bool>("open", url, hidden, asTemplate);
}

bool UnoWorkerWriter::hasDocument() const
{
    return call<bool>("hasDocument");
}

void UnoWorkerWriter::setUnmodified()
{
    call<void>("setUnmodified");
}

void UnoWorkerWriter::closeDocument()
{
    call<void>("closeDocument");
}

bool UnoWorkerWriter::setVisible(bool visible)
{
    return call<bool>("setVisible", visible) && (!visible || lastShowSucceeded());
}

QString UnoWorkerWriter::documentText() const
{
    return call<QString>("documentText");
}

void UnoWorkerWriter::replaceAll(const QString &search, const QString &replacement)
{
    call<void>("replaceAll", search, replacement);
}

bool UnoWorkerWriter::insertText(const QString &text, bool toEnd)
{
    return call<bool>("insertText", text, toEnd);
}

bool UnoWorkerWriter::insertTable(const QString &name, int columns)
{
    return call<bool>("insertTable", name, columns);
}

bool UnoWorkerWriter::selectTable(const QString &name)
{
    return call<bool>("selectTable", name);
}

bool UnoWorkerWriter::selectCell(int column, int row)
{
    return call<bool>("selectCell", column, row);
}

bool UnoWorkerWriter::saveAs(const QString &path)
{
    return call<bool>("saveAs", path);
}

void UnoWorkerWriter::dispatch(const QString &command, const OfficeProperties &arguments)
{
    call<void>("dispatch", command, arguments);
}

QString UnoWorkerWriter::copyBetween(const QString &startMarker, const QString &endMarker)
{
    return call<QString>("copyBetween", startMarker, endMarker);
}

void UnoWorkerWriter::pasteCopied(const QHash<QString, QString> &hash)
{
    call<void>("pasteCopied", hash);
}

bool UnoWorkerWriter::pasteCopies(const QList<TextCopy> &copies)
{
    return call<bool>("pasteCopies", copies);
}

void UnoWorkerWriter::insertImage(const QString &marker, const QString &file, int width, int height)
{
    call<void>("insertImage", marker, file, width, height);
}

void UnoWorkerWriter::replaceRange(int start, int end, const QString &text)
{
    call<void>("replaceRange", start, end, text);
}

void UnoWorkerWriter::replaceRanges(const QList<TextEdit> &edits, int textLength)
{
    call<void>("replaceRanges", edits, textLength);
}

bool UnoWorkerWriter::pictureAt(int start, int end, const QString &file, int hundredthsPerPixel)
{
    return call<bool>("pictureAt", start, end, file, hundredthsPerPixel);
}

QString UnoWorkerWriter::keepRange(int start, int end)
{
    return call<QString>("keepRange", start, end);
}

bool UnoWorkerWriter::pasteKept(int position)
{
    return call<bool>("pasteKept", position);
}

QByteArray UnoWorkerWriter::keptPackage()
{
    return call<QByteArray>("keptPackage");
}

bool UnoWorkerWriter::insertPackages(const QList<TextInsertion> &insertions)
{
    return call<bool>("insertPackages", insertions);
}

int UnoWorkerWriter::tableColumnsBefore(int position)
{
    return call<int>("tableColumnsBefore", position);
}
