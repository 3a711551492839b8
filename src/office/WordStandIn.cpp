#include "WordStandIn.h"

#include "OfficeObject.h"
#include "TextRegionCopies.h"
#include "OfficeClipboard.h"
#include "WriterAutomation.h"
#include "classes/PictureDensity.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QList>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// The bounds of a range; every edit of its document moves them as it moves the text.
struct Bounds
{
    int start = 0;
    int end = 0;
};

// The most rows of one table of list rows in a document written in Word's format.
const int wordTableRows = 250;

struct Document
{
    std::unique_ptr<WriterAutomation> writer;
    bool shown = false;
    // A document of an OpenDocument template has its pictures drawn as Writer's own templates
    // do, 15 hundredths of a millimetre per pixel; one of a Word template at their own size.
    int pictureHundredthsPerPixel = 0;
    // A document of a Word template, shown in Word's format.
    bool wordFormat = false;
    std::shared_ptr<Bounds> selection = std::make_shared<Bounds>();

    // The office's document with every replacement and every copy made so far.
    WriterAutomation *office() const
    {
        placeCopies();
        return edited();
    }
    // The office's document with every replacement made so far in it; copies kept here are
    // not in it yet.
    WriterAutomation *edited() const
    {
        if (!m_pending.isEmpty()) {
            writer->replaceRanges(m_pending, m_lengthBeforePending);
            m_pending.clear();
        }
        return writer.get();
    }

    // The body text as Word reads it: a paragraph end is "\r". Read from the office once, with
    // the copies kept here at their places, and kept while the document changes only through
    // edits this object can follow.
    QString text() const
    {
        if (!m_cached)
            take(edited()->documentText());
        return m_text;
    }

    std::shared_ptr<Bounds> bounds(int start, int end)
    {
        auto bounds = std::make_shared<Bounds>(Bounds{start, end});
        m_ranges.erase(std::remove_if(m_ranges.begin(), m_ranges.end(),
                                      [](const std::weak_ptr<Bounds> &range) { return range.expired(); }),
                       m_ranges.end());
        m_ranges.push_back(bounds);
        return bounds;
    }

    // start..end becomes the text (each "\r" a paragraph end). Inside copies kept here the edit
    // is theirs. Text within one paragraph of the office's document changes as the office
    // changes it: the replacement waits, with the others made after it, until the office's
    // document is needed, and all of them go in one call. Across paragraph or cell ends the
    // office may refuse, so that replacement goes at once and the text is read again.
    void replace(int start, int end, const QString &with)
    {
        m_unmodified = false;
        const int holder = holding(start, end);
        if (holder >= 0) {
            TextRegionCopies::Change change;
            const TextRegionCopies::Outcome outcome =
                m_copies[size_t(holder)].made->replace(start - m_copies[size_t(holder)].start,
                                                        end - m_copies[size_t(holder)].start, with, &change);
            if (outcome == TextRegionCopies::Changed)
                changed(size_t(holder), change);
            if (outcome != TextRegionCopies::Unsupported)
                return;
        }
        if (holder != -1)
            placeCopies();
        const QString gone = text().mid(start, end - start);
        const int at = officePosition(start);
        if (gone.contains(QLatin1Char('\r')) || gone.contains(QLatin1Char('\a'))) {
            const int before = officeLength();
            edited()->replaceRange(at, at + (end - start), with);
            // What the office made of it (nothing, when it refused) moves the copies behind.
            const QString now = edited()->documentText();
            moved(end, int(now.size()) - before);
            take(now);
            follow(start, end, with.size());
            return;
        }
        if (m_pending.isEmpty())
            m_lengthBeforePending = officeLength();
        m_pending.append({at, at + (end - start), with, gone});
        m_text.replace(start, end - start, with);
        moved(end, int(with.size()) - (end - start));
        follow(start, end, with.size());
    }
    bool picture(int start, int end, const QString &file)
    {
        m_unmodified = false;
        const int holder = holding(start, end);
        if (holder >= 0) {
            Copies &copies = m_copies[size_t(holder)];
            TextRegionCopies::Change change;
            const TextRegionCopies::Outcome outcome =
                copies.made->picture(start - copies.start, end - copies.start, file, &change);
            if (outcome == TextRegionCopies::Changed)
                changed(size_t(holder), change);
            if (outcome != TextRegionCopies::Unsupported)
                return outcome == TextRegionCopies::Changed;
        }
        if (holder != -1)
            placeCopies();
        const int at = officePosition(start);
        const int perPixel = PictureDensity::isTrueSize(file) ? 0 : pictureHundredthsPerPixel;
        if (!edited()->pictureAt(at, at + (end - start), file, perPixel))
            return false;
        m_cached = false;
        moved(end, 1 - (end - start));
        follow(start, end, 1);
        return true;
    }
    // start..end is kept for paste(): in the office, or here when it lies in copies kept here;
    // its text, null when nothing could be kept.
    QString keep(int start, int end)
    {
        const int holder = holding(start, end);
        m_kept.clear();
        m_keptPackage.clear();
        m_keptInOffice = false;
        if (holder >= 0) {
            const Copies &copies = m_copies[size_t(holder)];
            m_keptPackage = copies.made->part(start - copies.start, end - copies.start);
            if (m_keptPackage.isEmpty())
                return QString();
            m_kept = text().mid(start, end - start);
            OfficeClipboard::setText(m_kept);
            return m_kept;
        }
        if (holder != -1)
            placeCopies();
        const int at = officePosition(start);
        const QString kept = edited()->keepRange(at, at + (end - start));
        m_keptInOffice = !kept.isNull();
        m_kept = kept.isNull() ? QString() : text().mid(start, end - start);
        return kept;
    }
    // What keep() kept, inserted at the position; the number of characters it added, -1 when
    // nothing was pasted. A part kept in the office goes in there (with every copy made so far);
    // its text goes into the text read before, unless it holds table cells, which a paste may
    // lay out anew.
    int paste(int at)
    {
        if (!m_keptInOffice)
            return m_keptPackage.isEmpty() ? -1 : pasteCopies(at, {TextCopy()});
        placeCopies();
        m_unmodified = false;
        const int before = text().size();
        if (!edited()->pasteKept(at))
            return -1;
        int added = 0;
        if (m_kept.contains(QLatin1Char('\a'))) {
            m_cached = false;
            added = text().size() - before;
        } else {
            m_text.insert(at, m_kept);
            added = int(m_kept.size());
        }
        follow(at, at, added);
        return added;
    }
    // The kept part once per copy at the position, each copy filled; the copies stay here
    // until the office's document is needed, and then go in one call. Copies of table rows that
    // go right behind a table of as many columns become its rows, as Word joins a table pasted
    // right behind a table. The number of characters added, -1 when nothing was pasted.
    int pasteCopies(int at, const QList<TextCopy> &copies)
    {
        if (m_keptPackage.isEmpty() && m_keptInOffice)
            m_keptPackage = edited()->keptPackage();
        if (m_keptPackage.isEmpty())
            return -1;
        m_unmodified = false;
        text();
        const int holder = holding(at, at);
        if (holder >= 0) {
            Copies &kept = m_copies[size_t(holder)];
            TextRegionCopies::Change change;
            const TextRegionCopies::Outcome outcome = kept.made->insert(at - kept.start, m_keptPackage, copies, &change);
            if (outcome == TextRegionCopies::Changed) {
                changed(size_t(holder), change);
                return int(change.inserted.size()) - change.removed;
            }
            if (outcome == TextRegionCopies::Refused)
                return -1;
            placeCopies();
            text();
        }
        const int officeAt = officePosition(at);
        TextRegionCopies::Options options;
        options.pictureHundredthsPerPixel = pictureHundredthsPerPixel;
        const int rowColumns = TextRegionCopies::tableRowsColumns(m_keptPackage);
        options.asTableRows = rowColumns > 0 && edited()->tableColumnsBefore(officeAt) == rowColumns;
        // The office takes a time that grows with the square of a table's rows to write it in
        // Word's format; Word reads tables right behind each other as one.
        if (wordFormat)
            options.rowsPerTable = wordTableRows;
        auto made = std::make_unique<TextRegionCopies>(m_keptPackage, copies, options);
        if (made->isNull())
            return -1;
        const QString added = made->text();
        auto behind = std::find_if(m_copies.begin(), m_copies.end(), [at](const Copies &each) { return each.start >= at; });
        for (auto it = behind; it != m_copies.end(); ++it)
            it->start += int(added.size());
        m_copies.insert(behind, Copies{at, officeAt, int(added.size()), std::move(made)});
        m_text.insert(at, added);
        follow(at, at, added.size());
        return int(added.size());
    }
    // A table of one row at the end of the document, named "WordTable<n>"; an empty name when the
    // office made none.
    QString addTable(int columns)
    {
        const QString name = QStringLiteral("WordTable%1").arg(++m_tablesAdded);
        m_unmodified = false;
        m_cached = false;
        if (!office()->insertTable(name, columns) || !writer->selectTable(name))
            return QString();
        return name;
    }
    // The text goes to the end of the cell (row and column count from 1).
    bool appendToCell(const QString &table, int row, int column, const QString &text)
    {
        m_unmodified = false;
        m_cached = false;
        return office()->selectTable(table) && writer->selectCell(column - 1, row - 1) && writer->insertText(text, false);
    }
    // Marked unmodified as it stands: copies kept here are so once they are in the office.
    void setSaved()
    {
        edited()->setUnmodified();
        m_unmodified = !m_copies.empty();
    }
    // Closed without saving: copies kept here never reach the office.
    void close()
    {
        m_copies.clear();
        m_pending.clear();
        writer->closeDocument();
    }

private:
    // Copies made here and kept until the office's document is needed: where they stand in the
    // text, where they go in the office's text, their length.
    struct Copies
    {
        int start;
        int officeAt;
        int length;
        std::unique_ptr<TextRegionCopies> made;
    };

    // The copies that hold start..end, both ends included; -1 for none; -2 for a range that
    // holds a part of some copies and more.
    int holding(int start, int end) const
    {
        text();
        for (size_t i = 0; i < m_copies.size(); ++i) {
            const Copies &copies = m_copies[i];
            if (start >= copies.start && end <= copies.start + copies.length)
                return int(i);
            if (start < copies.start + copies.length && end > copies.start)
                return -2;
        }
        return -1;
    }
    // The text from the office's text, the copies kept here at their places.
    void take(QString officeText) const
    {
        m_text = std::move(officeText);
        m_text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
        int before = 0;
        for (Copies &copies : m_copies) {
            copies.start = copies.officeAt + before;
            m_text.insert(copies.start, copies.made->text());
            before += copies.length;
        }
        m_cached = true;
    }
    // The office's position of a position that lies in no copies kept here.
    int officePosition(int position) const
    {
        int at = position;
        for (const Copies &copies : m_copies) {
            if (copies.start + copies.length <= position)
                at -= copies.length;
        }
        return at;
    }
    int officeLength() const
    {
        int length = text().size();
        for (const Copies &copies : m_copies)
            length -= copies.length;
        return length;
    }
    // The office's text changed by delta characters before the position: copies from there on
    // move.
    void moved(int position, int delta)
    {
        for (Copies &copies : m_copies) {
            if (copies.start >= position) {
                copies.start += delta;
                copies.officeAt += delta;
            }
        }
    }
    // The copies changed as told: the text, and the copies behind them, follow.
    void changed(size_t holder, const TextRegionCopies::Change &change)
    {
        Copies &copies = m_copies[holder];
        const int delta = int(change.inserted.size()) - change.removed;
        const int start = copies.start + change.start;
        m_text.replace(start, change.removed, change.inserted);
        copies.length += delta;
        for (size_t i = holder + 1; i < m_copies.size(); ++i)
            m_copies[i].start += delta;
        follow(start, start + change.removed, change.inserted.size());
    }
    // The copies kept here go into the office's document, all in one call.
    void placeCopies() const
    {
        if (m_copies.empty())
            return;
        QList<TextInsertion> insertions;
        for (const Copies &copies : m_copies)
            insertions.append({copies.officeAt, copies.made->package(), copies.length, copies.made->areTableRows()});
        m_copies.clear();
        edited()->insertPackages(insertions);
        m_cached = false;
        if (m_unmodified)
            writer->setUnmodified();
        m_unmodified = false;
    }

    // start..end was replaced by length characters: positions behind it move; a range that
    // held the span holds what replaced it.
    void follow(int start, int end, int length)
    {
        const auto move = [&](int at, bool isEnd) {
            if (at < start || (at == start && !(isEnd && start == end)))
                return at;
            if (at >= end)
                return at + length - (end - start);
            return isEnd ? start + length : start;
        };
        const auto each = [&](Bounds &bounds) {
            bounds.start = move(bounds.start, false);
            bounds.end = qMax(bounds.start, move(bounds.end, true));
        };
        each(*selection);
        for (const std::weak_ptr<Bounds> &range : m_ranges) {
            if (const std::shared_ptr<Bounds> bounds = range.lock())
                each(*bounds);
        }
    }

    std::vector<std::weak_ptr<Bounds>> m_ranges;
    // The replacements the office has not had yet, in the order they were made; positions of
    // the office's text.
    mutable QList<TextEdit> m_pending;
    int m_lengthBeforePending = 0;
    mutable std::vector<Copies> m_copies;
    // Marked unmodified while copies were kept here.
    mutable bool m_unmodified = false;
    QString m_kept;
    // The kept part as a package (made here, or the office's once asked for), and whether the
    // office keeps it.
    QByteArray m_keptPackage;
    bool m_keptInOffice = false;
    mutable QString m_text;
    mutable bool m_cached = false;
    int m_tablesAdded = 0;
};

// "^p" is a paragraph end, "^^" a "^"; every other character stands for itself.
QString replacementText(const QString &with)
{
    QString result;
    for (int i = 0; i < with.size(); ++i) {
        if (with.at(i) == QLatin1Char('^') && i + 1 < with.size()) {
            const QChar code = with.at(i + 1);
            if (code == QLatin1Char('p')) {
                result += QLatin1Char('\r');
                ++i;
                continue;
            }
            if (code == QLatin1Char('^')) {
                result += QLatin1Char('^');
                ++i;
                continue;
            }
        }
        result += with.at(i);
    }
    return result;
}

class Options : public OfficeStandIn
{
public:
    Answer call(const QString &, const QVariantList &) override { return unknown(); }
    bool write(const QString &, const QVariant &) override { return true; }
};

// A range of a document, or the document's selection. Its bounds follow the edits of the
// document, as Word's do.
class Range : public OfficeStandIn, public std::enable_shared_from_this<Range>
{
public:
    Range(const std::shared_ptr<Document> &document, int start, int end)
        : m_document(document)
        , m_bounds(document->bounds(start, end))
    {
    }
    static std::shared_ptr<Range> selection(const std::shared_ptr<Document> &document)
    {
        auto range = std::make_shared<Range>(document, 0, 0);
        range->m_bounds = document->selection;
        range->m_isSelection = true;
        return range;
    }

    int start() const { return m_bounds->start; }
    int end() const { return m_bounds->end; }
    void set(int start, int end)
    {
        m_bounds->start = start;
        m_bounds->end = qMax(start, end);
    }
    const std::shared_ptr<Document> &document() const { return m_document; }

    Answer call(const QString &name, const QVariantList &arguments) override;
    bool write(const QString &name, const QVariant &value) override
    {
        if (name == QLatin1String("Text")) {
            const QString text = replacementText(value.toString().replace(QLatin1Char('\n'), QLatin1Char('\r')));
            const int at = start();
            m_document->replace(at, end(), text);
            set(at, at + text.size());
            return true;
        }
        if (name == QLatin1String("Start") || name == QLatin1String("End")) {
            const int at = value.toInt();
            if (name == QLatin1String("Start"))
                set(at, qMax(at, end()));
            else
                set(qMin(start(), at), at);
            return true;
        }
        return false;
    }

private:
    Answer copy();
    Answer paste();
    Answer pasteCopies(const QVariantList &arguments);
    // What the insertion gives (the characters it added at the range's start, -1 for none)
    // takes the range's place.
    Answer pasteHere(const std::function<int(int at)> &insert);
    Answer remove(const QVariantList &arguments);
    Answer collapse(const QVariantList &arguments);

    std::shared_ptr<Document> m_document;
    std::shared_ptr<Bounds> m_bounds;
    bool m_isSelection = false;
};

class Replacement : public OfficeStandIn
{
public:
    Answer call(const QString &name, const QVariantList &) override
    {
        if (name == QLatin1String("ClearFormatting"))
            return value(QVariant());
        if (name == QLatin1String("Text"))
            return value(text);
        return unknown();
    }
    bool write(const QString &name, const QVariant &value) override
    {
        if (name != QLatin1String("Text"))
            return false;
        text = value.toString();
        return true;
    }
    QString text;
};

// The search of a range: Execute with the eleven arguments (FindText, MatchCase, MatchWholeWord,
// MatchWildcards, MatchSoundsLike, MatchAllWordForms, Forward, Wrap, Format, ReplaceWith,
// Replace) or with none (then the properties hold them). In the text sought and in the
// replacement "^p" is a paragraph mark (it also finds the "\r" of a cell end) and "^^" a "^".
class Find : public OfficeStandIn
{
public:
    explicit Find(const std::shared_ptr<Range> &range)
        : m_range(range)
    {
    }

    Answer call(const QString &name, const QVariantList &arguments) override
    {
        if (name == QLatin1String("ClearFormatting"))
            return value(QVariant());
        if (name == QLatin1String("Replacement"))
            return object(m_replacement);
        if (name == QLatin1String("Text"))
            return value(m_text);
        if (name == QLatin1String("Wrap"))
            return value(m_wrap);
        if (name == QLatin1String("Found"))
            return value(m_found);
        if (name == QLatin1String("Execute") || name == QLatin1String("Execute2007")) {
            if (arguments.isEmpty())
                m_found = execute(m_text, m_matchCase, m_wholeWord, m_wrap, m_replacement->text, 0);
            else if (arguments.size() == 11)
                m_found = execute(arguments.at(0).toString(), arguments.at(1).toBool(), arguments.at(2).toBool(),
                                  arguments.at(7).toInt(), arguments.at(9).toString(), arguments.at(10).toInt());
            else
                return unknown();
            return value(m_found);
        }
        return unknown();
    }
    bool write(const QString &name, const QVariant &value) override
    {
        if (name == QLatin1String("Text"))
            m_text = value.toString();
        else if (name == QLatin1String("Wrap"))
            m_wrap = value.toInt();
        else if (name == QLatin1String("MatchCase"))
            m_matchCase = value.toBool();
        else if (name == QLatin1String("MatchWholeWord"))
            m_wholeWord = value.toBool();
        else if (name != QLatin1String("Forward") && name != QLatin1String("Format")
                 && name != QLatin1String("MatchWildcards") && name != QLatin1String("MatchAllWordForms"))
            return false;
        return true;
    }

private:
    // A collapsed range, or one over the whole document, searches from its start to the end of
    // the document, and with wrap 1 on from the start; any other range searches inside itself.
    // A range that is what the last search found goes on behind it, within the first search's
    // bounds. Replace 0 makes the range the text found, 1 the text put in its place, 2 replaces
    // every occurrence.
    bool execute(const QString &findText, bool matchCase, bool wholeWord, int wrap, const QString &with, int replace)
    {
        const QString what = replacementText(findText);
        const QString text = m_range->document()->text();
        const bool collapsed = m_range->start() == m_range->end();
        int start = qBound(0, m_range->start(), text.size());
        int end = qBound(start, m_range->end(), text.size());
        const bool goesOn = m_hit.first >= 0 && m_hit == qMakePair(m_range->start(), m_range->end());
        if (goesOn) {
            start = end;
            end = m_wholeDocument ? text.size() : qBound(start, m_scopeEnd, text.size());
        } else {
            m_wholeDocument = start == end || (start == 0 && end == text.size());
            m_scopeEnd = end;
            if (m_wholeDocument)
                end = text.size();
        }
        m_hit = qMakePair(-1, -1);
        QList<QPair<int, int>> scopes{{start, end}};
        if (m_wholeDocument && wrap == 1 && start > 0)
            scopes << qMakePair(0, start);
        QList<int> hits;
        for (const auto &scope : scopes) {
            for (int at = findLiteral(text, what, scope.first, matchCase, wholeWord);
                 at >= 0 && at + what.size() <= scope.second;
                 at = findLiteral(text, what, at + what.size(), matchCase, wholeWord)) {
                hits << at;
                if (replace != 2)
                    break;
            }
            if (!hits.isEmpty() && replace != 2)
                break;
        }
        if (hits.isEmpty())
            return false;
        const QString replacement = replacementText(with);
        Document *document = m_range->document().get();
        if (replace == 2) {
            // From the first occurrence on, each where the replacements before it moved it.
            std::sort(hits.begin(), hits.end());
            int moved = 0;
            for (const int at : qAsConst(hits)) {
                document->replace(at + moved, at + moved + what.size(), replacement);
                moved += replacement.size() - what.size();
            }
            if (!collapsed) {
                const int grown = int(std::count_if(hits.begin(), hits.end(), [end](int at) { return at < end; }))
                                  * (replacement.size() - what.size());
                m_range->set(start, end + grown);
            }
            return true;
        }
        if (replace == 1) {
            document->replace(hits.first(), hits.first() + what.size(), replacement);
            m_range->set(hits.first(), hits.first() + replacement.size());
            m_scopeEnd += replacement.size() - what.size();
        } else {
            m_range->set(hits.first(), hits.first() + what.size());
        }
        m_hit = qMakePair(m_range->start(), m_range->end());
        return true;
    }

    std::shared_ptr<Range> m_range;
    std::shared_ptr<Replacement> m_replacement = std::make_shared<Replacement>();
    QString m_text;
    int m_wrap = 0;
    bool m_matchCase = false;
    bool m_wholeWord = false;
    bool m_found = false;
    // What the last search found, the bounds of the search it continues, and whether that
    // search was over the whole document.
    QPair<int, int> m_hit{-1, -1};
    int m_scopeEnd = 0;
    bool m_wholeDocument = false;
};

// The pictures of a range: a new one takes the range's place, and the range stands behind it.
class InlineShapes : public OfficeStandIn
{
public:
    explicit InlineShapes(const std::shared_ptr<Range> &range)
        : m_range(range)
    {
    }
    Answer call(const QString &name, const QVariantList &arguments) override
    {
        if (name != QLatin1String("AddPicture") || arguments.isEmpty())
            return unknown();
        const QString file = QDir::fromNativeSeparators(arguments.at(0).toString());
        const int start = m_range->start();
        if (!m_range->document()->picture(start, m_range->end(), file))
            return value(QVariant());
        m_range->set(start + 1, start + 1);
        return value(true);
    }

private:
    std::shared_ptr<Range> m_range;
};

OfficeStandIn::Answer Range::call(const QString &name, const QVariantList &arguments)
{
    if (name == QLatin1String("Text"))
        return value(m_document->text().mid(start(), end() - start()));
    if (name == QLatin1String("Start"))
        return value(start());
    if (name == QLatin1String("End"))
        return value(end());
    if (name == QLatin1String("Select")) {
        m_document->selection->start = start();
        m_document->selection->end = end();
        return value(QVariant());
    }
    if (name == QLatin1String("Find"))
        return object(std::make_shared<Find>(shared_from_this()));
    if ((name == QLatin1String("Range") && arguments.isEmpty()) || name == QLatin1String("Duplicate"))
        return object(std::make_shared<Range>(m_document, start(), end()));
    if (name == QLatin1String("InlineShapes"))
        return object(std::make_shared<InlineShapes>(shared_from_this()));
    if (name == QLatin1String("InsertAfter") && arguments.size() == 1) {
        // As in Word, "\n" (and "\r") starts a new paragraph; nothing else is interpreted. The
        // range grows over the text.
        QString text = arguments.at(0).toString();
        text.replace(QLatin1String("\r\n"), QLatin1String("\r")).replace(QLatin1Char('\n'), QLatin1Char('\r'));
        const int from = start();
        const int at = end();
        m_document->replace(at, at, text);
        set(from, at + text.size());
        return value(QVariant());
    }
    if (name == QLatin1String("WholeStory")) {
        set(0, m_document->text().size());
        return value(QVariant());
    }
    if (name == QLatin1String("Collapse"))
        return collapse(arguments);
    if (name == QLatin1String("Copy"))
        return copy();
    if (name == QLatin1String("Paste"))
        return paste();
    if (name == QLatin1String("PasteCopies") && arguments.size() == 1)
        return pasteCopies(arguments);
    if (name == QLatin1String("Delete"))
        return remove(arguments);
    return unknown();
}

// 1 (the default) to the start, 0 to the end.
OfficeStandIn::Answer Range::collapse(const QVariantList &arguments)
{
    const int at = arguments.value(0, 1).toInt() == 0 ? end() : start();
    set(at, at);
    return value(QVariant());
}

// The range stays in the office for Paste(); its text is the office clipboard's.
OfficeStandIn::Answer Range::copy()
{
    return value(!m_document->keep(start(), end()).isNull());
}

// What Copy() kept takes the range's place. The range then covers the pasted text; the
// selection stands behind it.
OfficeStandIn::Answer Range::paste()
{
    return pasteHere([this](int at) { return m_document->paste(at); });
}

OfficeStandIn::Answer Range::pasteHere(const std::function<int(int at)> &insert)
{
    const int at = start();
    if (end() > at)
        m_document->replace(at, end(), QString());
    const int added = insert(at);
    if (added < 0)
        return value(false);
    if (m_isSelection)
        set(at + added, at + added);
    else
        set(at, at + added);
    return value(true);
}

// The program's own member, beside Word's: what Copy() kept takes the range's place once per
// copy, in one step. Each copy is a map of "Texts" (placeholder to replacement, as Word's
// replacement takes it) and "Pictures" (placeholder to the picture file that takes its first
// occurrence in the copy). The range then covers the copies, as after Paste().
OfficeStandIn::Answer Range::pasteCopies(const QVariantList &arguments)
{
    QList<TextCopy> copies;
    for (const QVariant &each : arguments.at(0).toList()) {
        const QVariantMap copy = each.toMap();
        TextCopy filled;
        const QVariantMap texts = copy.value(QStringLiteral("Texts")).toMap();
        for (auto it = texts.constBegin(); it != texts.constEnd(); ++it)
            filled.texts.insert(it.key(), replacementText(it.value().toString()));
        const QVariantMap pictures = copy.value(QStringLiteral("Pictures")).toMap();
        for (auto it = pictures.constBegin(); it != pictures.constEnd(); ++it)
            filled.pictures.insert(it.key(), QDir::fromNativeSeparators(it.value().toString()));
        copies << filled;
    }
    return pasteHere([&](int at) { return copies.isEmpty() ? 0 : m_document->pasteCopies(at, copies); });
}

// Without arguments, or on a range that is not collapsed, the range's text goes. On an
// insertion point Delete(unit, count) removes count characters behind it, or -count before it.
// The number of characters removed comes back.
OfficeStandIn::Answer Range::remove(const QVariantList &arguments)
{
    int from = start();
    int to = end();
    if (from == to && arguments.size() == 2) {
        const int count = arguments.at(1).toInt();
        const int size = m_document->text().size();
        if (count > 0)
            to = qMin(size, from + count);
        else
            from = qMax(0, from + count);
    }
    if (from == to)
        return value(0);
    m_document->replace(from, to, QString());
    set(from, from);
    return value(to - from);
}

// The range of a table cell: text written there goes to the end of the cell.
class CellRange : public OfficeStandIn
{
public:
    CellRange(const std::shared_ptr<Document> &document, const QString &table, int row, int column)
        : m_document(document)
        , m_table(table)
        , m_row(row)
        , m_column(column)
    {
    }
    Answer call(const QString &name, const QVariantList &arguments) override
    {
        if (name == QLatin1String("Range") && arguments.isEmpty())
            return object(std::make_shared<CellRange>(m_document, m_table, m_row, m_column));
        if (name != QLatin1String("InsertAfter") || arguments.size() != 1)
            return unknown();
        return value(m_document->appendToCell(m_table, m_row, m_column, arguments.at(0).toString()));
    }

private:
    std::shared_ptr<Document> m_document;
    QString m_table;
    int m_row;
    int m_column;
};

class Table : public OfficeStandIn
{
public:
    Table(const std::shared_ptr<Document> &document, const QString &name, int columns)
        : m_document(document)
        , m_name(name)
        , m_columns(columns)
    {
    }
    Answer call(const QString &name, const QVariantList &arguments) override
    {
        if (name != QLatin1String("Cell") || arguments.size() != 2)
            return unknown();
        const int row = arguments.at(0).toInt();
        const int column = arguments.at(1).toInt();
        if (row != 1 || column < 1 || column > m_columns)
            return object(nullptr);
        return object(std::make_shared<CellRange>(m_document, m_name, row, column));
    }

private:
    std::shared_ptr<Document> m_document;
    QString m_name;
    int m_columns;
};

// The tables of a document. A new table of one row goes to the end of the document, the only
// place the program adds one; a table without columns is not made.
class Tables : public OfficeStandIn
{
public:
    explicit Tables(const std::shared_ptr<Document> &document)
        : m_document(document)
    {
    }
    Answer call(const QString &name, const QVariantList &arguments) override
    {
        if (name != QLatin1String("Add") || arguments.size() != 3)
            return unknown();
        const int rows = arguments.at(1).toInt();
        const int columns = arguments.at(2).toInt();
        if (rows != 1 || columns < 1)
            return object(nullptr);
        const QString table = m_document->addTable(columns);
        if (table.isEmpty())
            return object(nullptr);
        return object(std::make_shared<Table>(m_document, table, columns));
    }

private:
    std::shared_ptr<Document> m_document;
};

} // namespace

struct WordStandIn::State
{
    QString caption = QStringLiteral("Word");
    QList<std::shared_ptr<Document>> documents;
    std::shared_ptr<Document> active;

    std::shared_ptr<Document> open(const QString &path, bool asTemplate)
    {
        auto document = std::make_shared<Document>();
        document->writer = std::make_unique<WriterAutomation>();
        if (!document->writer->open(QDir::fromNativeSeparators(path), true, asTemplate))
            return nullptr;
        static const QStringList openDocument{QStringLiteral("ott"), QStringLiteral("odt"), QStringLiteral("fodt")};
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (openDocument.contains(suffix))
            document->pictureHundredthsPerPixel = 15;
        document->wordFormat = suffix.startsWith(QLatin1String("do"));
        documents << document;
        active = document;
        return document;
    }
};

namespace {

class WordDocument : public OfficeStandIn
{
public:
    WordDocument(const std::shared_ptr<WordStandIn::State> &state, const std::shared_ptr<Document> &document)
        : m_state(state)
        , m_document(document)
    {
    }
    Answer call(const QString &name, const QVariantList &arguments) override
    {
        if (name == QLatin1String("Content") || (name == QLatin1String("Range") && arguments.isEmpty()))
            return object(std::make_shared<Range>(m_document, 0, m_document->text().size()));
        if (name == QLatin1String("Range") && arguments.size() == 2) {
            const int size = m_document->text().size();
            const int start = qBound(0, arguments.at(0).toInt(), size);
            return object(std::make_shared<Range>(m_document, start, qBound(start, arguments.at(1).toInt(), size)));
        }
        if (name == QLatin1String("Tables"))
            return object(std::make_shared<Tables>(m_document));
        if (name == QLatin1String("SaveAs") && !arguments.isEmpty()) {
            // Word's file formats: 0 .doc, 1 .dot, 12 and 16 .docx, 14 .dotx; the path's suffix
            // must name the format.
            static const QHash<int, QString> suffixes = {{0, QStringLiteral("doc")}, {1, QStringLiteral("dot")},
                                                         {12, QStringLiteral("docx")}, {14, QStringLiteral("dotx")},
                                                         {16, QStringLiteral("docx")}};
            const QString path = QDir::fromNativeSeparators(arguments.at(0).toString());
            if (!formatFitsPath(suffixes, arguments.value(1, 16).toInt(), path))
                return value(false);
            return value(m_document->office()->saveAs(path));
        }
        if (name == QLatin1String("Close")) {
            m_document->close();
            m_state->documents.removeAll(m_document);
            if (m_state->active == m_document)
                m_state->active.reset();
            return value(QVariant());
        }
        if (name == QLatin1String("SetSaved")) {
            if (arguments.value(0).toBool())
                m_document->setSaved();
            return value(QVariant());
        }
        if (name == QLatin1String("Activate")) {
            m_state->active = m_document;
            return value(QVariant());
        }
        return unknown();
    }
    bool write(const QString &name, const QVariant &value) override
    {
        if (name != QLatin1String("Saved"))
            return false;
        if (value.toBool())
            m_document->setSaved();
        return true;
    }

private:
    std::shared_ptr<WordStandIn::State> m_state;
    std::shared_ptr<Document> m_document;
};

class Documents : public OfficeStandIn
{
public:
    explicit Documents(const std::shared_ptr<WordStandIn::State> &state)
        : m_state(state)
    {
    }
    Answer call(const QString &name, const QVariantList &arguments) override
    {
        if (name == QLatin1String("Count"))
            return value(m_state->documents.size());
        const bool add = name == QLatin1String("Add");
        if (!add && (name != QLatin1String("Open") || arguments.isEmpty()))
            return unknown();
        // Add() without a template makes a new empty document. Open with ReadOnly (the third
        // argument) set gives an untitled copy: the file is neither written nor locked.
        const bool readOnly = !add && arguments.size() >= 3 && arguments.at(2).toBool();
        const std::shared_ptr<Document> document =
            arguments.isEmpty() ? m_state->open(QStringLiteral("private:factory/swriter"), false)
                                : m_state->open(arguments.at(0).toString(), add || readOnly);
        return object(document ? std::make_shared<WordDocument>(m_state, document) : nullptr);
    }

private:
    std::shared_ptr<WordStandIn::State> m_state;
};

} // namespace

WordStandIn::WordStandIn()
    : m_state(std::make_shared<State>())
{
}

WordStandIn::~WordStandIn() = default;

OfficeStandIn::Answer WordStandIn::call(const QString &name, const QVariantList &)
{
    if (name == QLatin1String("Caption"))
        return value(m_state->caption);
    if (name == QLatin1String("Options"))
        return object(std::make_shared<Options>());
    if (name == QLatin1String("Documents"))
        return object(std::make_shared<Documents>(m_state));
    if (name == QLatin1String("Selection"))
        return object(m_state->active ? Range::selection(m_state->active) : nullptr);
    if (name == QLatin1String("ActiveDocument"))
        return object(m_state->active ? std::make_shared<WordDocument>(m_state, m_state->active) : nullptr);
    if (name == QLatin1String("Activate"))
        return value(QVariant());
    if (name == QLatin1String("Quit")) {
        for (const std::shared_ptr<Document> &document : qAsConst(m_state->documents)) {
            if (!document->shown)
                document->close();
        }
        m_state->documents.clear();
        m_state->active.reset();
        return value(QVariant());
    }
    return unknown();
}

bool WordStandIn::write(const QString &name, const QVariant &value)
{
    if (name == QLatin1String("Caption")) {
        m_state->caption = value.toString();
        return true;
    }
    if (name == QLatin1String("Visible")) {
        // As Word's automation fails when the application cannot show its documents: one the
        // office could not write or hand over makes the property fail.
        bool shown = true;
        if (value.toBool()) {
            for (const std::shared_ptr<Document> &document : qAsConst(m_state->documents)) {
                if (!document->shown)
                    shown = (document->shown = document->office()->setVisible(true)) && shown;
            }
        }
        return shown;
    }
    return name == QLatin1String("ScreenUpdating") || name == QLatin1String("WindowState")
           || name == QLatin1String("DisplayAlerts");
}
