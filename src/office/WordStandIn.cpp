#include "WordStandIn.h"

#include "OfficeObject.h"
#include "WriterAutomation.h"

#include <QDir>
#include <QList>

namespace {

struct Document
{
    std::unique_ptr<WriterAutomation> writer;
    bool shown = false;
    int selectionStart = 0;
    int selectionEnd = 0;

    // The body text as Word reads it: a paragraph end is "\r".
    QString text() const
    {
        QString body = writer->documentText();
        body.replace(QLatin1Char('\n'), QLatin1Char('\r'));
        return body;
    }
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

// A range of a document, or the document's selection (whose bounds are the document's).
class Range : public OfficeStandIn, public std::enable_shared_from_this<Range>
{
public:
    Range(const std::shared_ptr<Document> &document, int start, int end)
        : m_document(document)
        , m_start(start)
        , m_end(end)
    {
    }
    static std::shared_ptr<Range> selection(const std::shared_ptr<Document> &document)
    {
        auto range = std::make_shared<Range>(document, 0, 0);
        range->m_isSelection = true;
        return range;
    }

    int start() const { return m_isSelection ? m_document->selectionStart : m_start; }
    int end() const { return m_isSelection ? m_document->selectionEnd : m_end; }
    void set(int start, int end)
    {
        if (m_isSelection) {
            m_document->selectionStart = start;
            m_document->selectionEnd = end;
        } else {
            m_start = start;
            m_end = end;
        }
    }
    const std::shared_ptr<Document> &document() const { return m_document; }

    Answer call(const QString &name, const QVariantList &arguments) override;
    bool write(const QString &name, const QVariant &value) override
    {
        if (name == QLatin1String("Text")) {
            const QString text = replacementText(value.toString().replace(QLatin1Char('\n'), QLatin1Char('\r')));
            m_document->writer->replaceRange(start(), end(), text);
            set(start(), start() + text.size());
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
    // Delete(): the range's text, or for a collapsed range one character (count 0 or 1 after it,
    // -1 before it). The range and a selection after it close up.
    bool remove(int count)
    {
        int from = start();
        int to = end();
        if (from == to) {
            if (count < 0)
                from = qMax(0, from - 1);
            else
                to = qMin(m_document->text().size(), to + 1);
        }
        if (from == to)
            return false;
        m_document->writer->deleteRange(from, to);
        const auto moved = [from, to](int at) { return at >= to ? at - (to - from) : qMin(at, from); };
        m_document->selectionStart = moved(m_document->selectionStart);
        m_document->selectionEnd = moved(m_document->selectionEnd);
        set(from, from);
        return true;
    }

    std::shared_ptr<Document> m_document;
    int m_start;
    int m_end;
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
        WriterAutomation *writer = m_range->document()->writer.get();
        if (replace == 2) {
            std::sort(hits.begin(), hits.end());
            for (int i = hits.size() - 1; i >= 0; --i)
                writer->replaceRange(hits.at(i), hits.at(i) + what.size(), replacement);
            if (!collapsed) {
                const int grown = int(std::count_if(hits.begin(), hits.end(), [end](int at) { return at < end; }))
                                  * (replacement.size() - what.size());
                m_range->set(start, end + grown);
            }
            return true;
        }
        if (replace == 1) {
            writer->replaceRange(hits.first(), hits.first() + what.size(), replacement);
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

// The pictures of the selection: a new one takes the selection's place.
class InlineShapes : public OfficeStandIn
{
public:
    explicit InlineShapes(const std::shared_ptr<Range> &selection)
        : m_selection(selection)
    {
    }
    Answer call(const QString &name, const QVariantList &arguments) override
    {
        if (name != QLatin1String("AddPicture") || arguments.isEmpty())
            return unknown();
        const QString file = QDir::fromNativeSeparators(arguments.at(0).toString());
        const int start = m_selection->start();
        if (!m_selection->document()->writer->pictureAt(start, m_selection->end(), file))
            return value(QVariant());
        m_selection->set(start + 1, start + 1);
        return value(true);
    }

private:
    std::shared_ptr<Range> m_selection;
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
        m_document->selectionStart = start();
        m_document->selectionEnd = end();
        return value(QVariant());
    }
    if (name == QLatin1String("Find"))
        return object(std::make_shared<Find>(shared_from_this()));
    if ((name == QLatin1String("Range") || name == QLatin1String("Duplicate")) && arguments.isEmpty())
        return object(std::make_shared<Range>(m_document, start(), end()));
    if (name == QLatin1String("Copy")) {
        m_document->writer->copyRange(start(), end());
        return value(QVariant());
    }
    if (name == QLatin1String("Paste")) {
        const int before = m_document->text().size();
        m_document->writer->pasteAt(start());
        set(start(), start() + m_document->text().size() - before);
        return value(QVariant());
    }
    if (name == QLatin1String("Delete") && (arguments.isEmpty() || arguments.size() == 2))
        return value(remove(arguments.isEmpty() ? 0 : arguments.at(1).toInt()));
    if (name == QLatin1String("WholeStory")) {
        set(0, m_document->text().size());
        return value(QVariant());
    }
    if (name == QLatin1String("Collapse")) {
        const bool toStart = arguments.value(0, 1).toInt() == 1;
        set(toStart ? start() : end(), toStart ? start() : end());
        return value(QVariant());
    }
    if (name == QLatin1String("InlineShapes") && m_isSelection)
        return object(std::make_shared<InlineShapes>(shared_from_this()));
    return unknown();
}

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
        if (name == QLatin1String("Content"))
            return object(std::make_shared<Range>(m_document, 0, m_document->text().size()));
        if (name == QLatin1String("Range") && arguments.size() == 2)
            return object(std::make_shared<Range>(m_document, arguments.at(0).toInt(), arguments.at(1).toInt()));
        if (name == QLatin1String("SetSaved")) {
            if (arguments.value(0).toBool())
                m_document->writer->setUnmodified();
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
            m_document->writer->setUnmodified();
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
        if ((!add && name != QLatin1String("Open")) || arguments.isEmpty())
            return unknown();
        const std::shared_ptr<Document> document = m_state->open(arguments.at(0).toString(), add);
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
    if (name == QLatin1String("Activate"))
        return value(QVariant());
    if (name == QLatin1String("Quit")) {
        for (const std::shared_ptr<Document> &document : qAsConst(m_state->documents)) {
            if (!document->shown)
                document->writer->closeDocument();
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
        if (value.toBool()) {
            for (const std::shared_ptr<Document> &document : qAsConst(m_state->documents)) {
                if (!document->shown)
                    document->shown = document->writer->setVisible(true);
            }
        }
        return true;
    }
    return name == QLatin1String("ScreenUpdating") || name == QLatin1String("WindowState")
           || name == QLatin1String("DisplayAlerts");
}
