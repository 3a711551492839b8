/*
 * Carries out each operation on a Writer document by handing it to an office back end, guarded by
 * call(). The constructor decides once whether there is a back end: it is made only if the office
 * session starts, and without one the operations return fallback values. With one, call() holds an
 * OfficeSession::CallScope open while the back end works. Operations without a result pass a dummy
 * 0 through the same path. insertPackages() opens its own scope, since it needs more time the more
 * text it brings.
 */
#include "WriterAutomation.h"

#include "OfficeSession.h"

#include <QDebug>

#include <algorithm>
#include <limits>

WriterAutomation::WriterAutomation()
{
    // The session has to be running before a back end is asked for. If it does not start, d stays
    // empty for the life of this object, which does not try again.
    if (OfficeSession::instance().start())
        d = OfficeBackend::current()->createWriter();
}

WriterAutomation::~WriterAutomation() = default;

// The fallback value fixes the return type, so the function given must return something
// convertible to it. That is why the void operations end their lambdas with "return 0".
template <typename R, typename F>
R WriterAutomation::call(R otherwise, F f) const
{
    if (!d)
        return otherwise;
    // The scope is a local object, so it ends only after f() has returned, on the early way out of
    // an exception as well.
    OfficeSession::CallScope scope;
    return f();
}

bool WriterAutomation::hasDesktop() const
{
    return bool(d);
}

bool WriterAutomation::failed() const
{
    // Without a back end this is false: an office that never started is not one that was lost.
    // hasDesktop() tells that case.
    return d && !OfficeBackend::current()->isConnected();
}

bool WriterAutomation::open(const QString &url, bool hidden, bool asTemplate)
{
    if (!call(false, [&] { return d->open(url, hidden, asTemplate); }))
        return false;
    // The profile the session seeds checks no spelling as it is typed already.
    if (!OfficeSession::instance().profileSeeded())
        spellCheckOff();
    // Showing comes last because it may close the document here, and the spelling commands need it
    // still open. Its result is not passed on: true means the document loaded.
    if (!hidden)
        setVisible(true);
    return true;
}

bool WriterAutomation::hasDocument() const
{
    return call(false, [&] { return d->hasDocument(); });
}

void WriterAutomation::setUnmodified()
{
    call(0, [&] { d->setUnmodified(); return 0; });
}

void WriterAutomation::closeDocument()
{
    call(0, [&] { d->closeDocument(); return 0; });
}

bool WriterAutomation::setVisible(bool visible)
{
    return call(false, [&] { return d->setVisible(visible); });
}

QString WriterAutomation::documentText() const
{
    return call(QString(), [&] { return d->documentText(); });
}

void WriterAutomation::replaceAll(const QString &search, const QString &replacement)
{
    call(0, [&] { d->replaceAll(search, replacement); return 0; });
}

bool WriterAutomation::insertText(const QString &text, bool toEnd)
{
    return call(false, [&] { return d->insertText(text, toEnd); });
}

bool WriterAutomation::insertTable(const QString &name, int columns)
{
    return call(false, [&] { return d->insertTable(name, columns); });
}

bool WriterAutomation::selectTable(const QString &name)
{
    return call(false, [&] { return d->selectTable(name); });
}

bool WriterAutomation::selectCell(int column, int row)
{
    return call(false, [&] { return d->selectCell(column, row); });
}

bool WriterAutomation::saveAs(const QString &path)
{
    return call(false, [&] { return d->saveAs(path); });
}

void WriterAutomation::dispatch(const QString &command, const OfficeProperties &arguments)
{
    call(0, [&] { d->dispatch(command, arguments); return 0; });
}

void WriterAutomation::spellCheckOff()
{
    // Each command carries the state it is to reach as its argument, so sending it twice does no
    // harm.
    dispatch(QStringLiteral(".uno:SpellOnline"), {{QStringLiteral("SpellOnline"), false}});
    dispatch(QStringLiteral(".uno:HideSpellMark"), {{QStringLiteral("HideSpellMark"), true}});
}

QString WriterAutomation::copyBetween(const QString &startMarker, const QString &endMarker)
{
    return call(QString(), [&] { return d->copyBetween(startMarker, endMarker); });
}

void WriterAutomation::pasteCopied(const QHash<QString, QString> &hash)
{
    call(0, [&] { d->pasteCopied(hash); return 0; });
}

bool WriterAutomation::pasteCopies(const QList<TextCopy> &copies)
{
    return call(false, [&] { return d->pasteCopies(copies); });
}

void WriterAutomation::insertImage(const QString &marker, const QString &file, int width, int height)
{
    qDebug() << "insertImage:" << marker << "->" << file;
    call(0, [&] { d->insertImage(marker, file, width, height); return 0; });
}

void WriterAutomation::replaceRange(int start, int end, const QString &text)
{
    call(0, [&] { d->replaceRange(start, end, text); return 0; });
}

void WriterAutomation::replaceRanges(const QList<TextEdit> &edits, int textLength)
{
    call(0, [&] { d->replaceRanges(edits, textLength); return 0; });
}

bool WriterAutomation::pictureAt(int start, int end, const QString &file, int hundredthsPerPixel)
{
    return call(false, [&] { return d->pictureAt(start, end, file, hundredthsPerPixel); });
}

QString WriterAutomation::keepRange(int start, int end)
{
    return call(QString(), [&] { return d->keepRange(start, end); });
}

bool WriterAutomation::pasteKept(int position)
{
    return call(false, [&] { return d->pasteKept(position); });
}

QByteArray WriterAutomation::keptPackage()
{
    return call(QByteArray(), [&] { return d->keptPackage(); });
}

bool WriterAutomation::insertPackages(const QList<TextInsertion> &insertions)
{
    if (!d)
        return false;
    // The office takes thousands of copies in one call, in a time that grows faster than their
    // text (each table is named against all the others): such a call gets a millisecond more per
    // character it brings, so a long list is not taken for a hung office.
    qint64 length = 0;
    for (const TextInsertion &insertion : insertions)
        length += insertion.length;
    // The sum is kept in 64 bits and capped at half the largest int, so the conversion cannot
    // overflow. Insertions of 300000 characters in all ask for 300000 ms more, which is five
    // minutes.
    OfficeSession::CallScope scope(int(std::min<qint64>(length, std::numeric_limits<int>::max() / 2)));
    return d->insertPackages(insertions);
}

int WriterAutomation::tableColumnsBefore(int position)
{
    return call(0, [&] { return d->tableColumnsBefore(position); });
}
