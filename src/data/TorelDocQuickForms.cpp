#include "TorelDocQuickForms.h"

#include "data/PlainXml.h"

#include <QVarLengthArray>

#include <algorithm>
#include <utility>

using namespace PlainXml;

namespace {

// Deeper elements are left to the stream reader.
constexpr int DeepestNesting = 16;
// Text read before the next form is dropped once there is this much of it.
constexpr int KeptText = 1 << 16;
// A form is read again from its start with each piece of text that comes, so a longer one is left
// to the stream reader, which reads on where it stands.
constexpr int LongestForm = 1 << 20;

} // namespace

TorelDocQuickForms::TorelDocQuickForms(const QString &text, std::function<bool(QString *)> more)
    : m_text(text)
    , m_more(std::move(more))
{
}

TorelDocQuickForms::Result TorelDocQuickForms::next(TorelDocForms::Form *form)
{
    if (m_ended)
        return NoMoreForms;
    for (;;) {
        m_at = m_text.constData() + m_position;
        m_end = m_text.constData() + m_text.size();
        m_stop = None;
        m_inForm = false;
        if (readForm(form)) {
            if (m_ended)
                return NoMoreForms;
            m_position = int(m_at - m_text.constData());
            if (m_position >= KeptText) {
                m_text.remove(0, m_position);
                m_position = 0;
            }
            return FormRead;
        }
        if (m_stop == Unknown || m_text.size() - m_position > LongestForm)
            return GaveUp;
        // The text ends before the form does: once more with the next piece.
        if (!m_more(&m_text)) {
            // As the stream reader's end of the document: no more forms between two of them; a
            // form that is cut off is read as far as it goes, which is the stream reader's part.
            if (m_inForm)
                return GaveUp;
            m_ended = true;
            return NoMoreForms;
        }
    }
}

bool TorelDocQuickForms::stop(Stop why)
{
    m_stop = why;
    return false;
}

bool TorelDocQuickForms::readText(QString *into, bool *blank)
{
    for (;;) {
        const QChar *run = m_at;
        // Tabs and line feeds stand for themselves; carriage returns are read below.
        while (m_at < m_end && (isPlain(m_at->unicode()) || m_at->unicode() == '\t' || m_at->unicode() == '\n'))
            ++m_at;
        if (into)
            into->append(run, int(m_at - run));
        if (blank && *blank) {
            for (const QChar *c = run; c < m_at; ++c) {
                if (!isBlank(c->unicode())) {
                    *blank = false;
                    break;
                }
            }
        }
        if (m_at == m_end)
            return stop(Short);
        const ushort c = m_at->unicode();
        if (c == '<')
            return true;
        if (c == '\r') {
            // A line ends in "\n" however it was written, as the XML rules have it.
            if (!need(2))
                return false;
            if (into)
                into->append(QLatin1Char('\n'));
            m_at += m_at[1] == QLatin1Char('\n') ? 2 : 1;
            continue;
        }
        if (c == ']') {
            if (!need(2) || (m_at[1] == QLatin1Char(']') && !need(3)))
                return false;
            if (m_at[1] == QLatin1Char(']') && m_at[2] == QLatin1Char('>'))
                return stop(Unknown);
        } else if (c == '&') {
            const Entity *found = entityAt(m_at, m_end);
            if (!found)
                return m_end - m_at < LongestEntity ? stop(Short) : stop(Unknown);
            if (into)
                into->append(found->character);
            if (blank)
                *blank = false;
            m_at += found->name.size();
            continue;
        } else {
            return stop(Unknown);
        }
        if (into)
            into->append(*m_at);
        if (blank)
            *blank = false;
        ++m_at;
    }
}

bool TorelDocQuickForms::readName(QStringView *name, bool element)
{
    const QChar *start = m_at;
    bool prefixed = false;
    for (;;) {
        if (!need(1))
            return false;
        if (!isNameStart(m_at->unicode()))
            return stop(Unknown);
        ++m_at;
        while (m_at < m_end && isNameCharacter(m_at->unicode()))
            ++m_at;
        if (!need(1))
            return false;
        // An attribute's prefix: one, between two parts of a name.
        if (*m_at != QLatin1Char(':') || element || prefixed)
            break;
        prefixed = true;
        ++m_at;
    }
    *name = QStringView(start, m_at - start);
    return true;
}

bool TorelDocQuickForms::skipBlanks()
{
    while (m_at < m_end && isBlank(m_at->unicode()))
        ++m_at;
    return need(1);
}

bool TorelDocQuickForms::readStartTag(QStringView *name, bool *empty)
{
    ++m_at;
    if (!readName(name, true))
        return false;
    QVarLengthArray<QStringView, 8> attributes;
    for (;;) {
        if (!need(1))
            return false;
        const ushort c = m_at->unicode();
        if (c == '>') {
            ++m_at;
            *empty = false;
            return true;
        }
        if (c == '/') {
            if (!need(2))
                return false;
            if (m_at[1] != QLatin1Char('>'))
                return stop(Unknown);
            m_at += 2;
            *empty = true;
            return true;
        }
        // Attributes and the end of the tag come after blanks.
        if (!isBlank(c))
            return stop(Unknown);
        if (!skipBlanks())
            return false;
        if (*m_at == QLatin1Char('>') || *m_at == QLatin1Char('/'))
            continue;
        QStringView attribute;
        if (!readName(&attribute, false))
            return false;
        if (attribute == QLatin1String("xmlns") || attribute.startsWith(QLatin1String("xmlns:"))
            || std::any_of(attributes.cbegin(), attributes.cend(),
                           [attribute](QStringView earlier) { return earlier == attribute; }))
            return stop(Unknown);
        attributes.append(attribute);
        if (!skipBlanks())
            return false;
        if (*m_at != QLatin1Char('='))
            return stop(Unknown);
        ++m_at;
        if (!skipBlanks())
            return false;
        const QChar quote = *m_at;
        if (quote != QLatin1Char('"') && quote != QLatin1Char('\''))
            return stop(Unknown);
        for (++m_at; m_at < m_end && *m_at != quote; ++m_at) {
            const ushort v = m_at->unicode();
            if (v == '<' || v == '&' || !(isPlain(v) || isBlank(v) || v == ']'))
                return stop(Unknown);
        }
        if (!need(1))
            return false;
        ++m_at;
    }
}

bool TorelDocQuickForms::readEndTag(QStringView name)
{
    m_at += 2;
    QStringView closed;
    if (!readName(&closed, true))
        return false;
    if (closed != name)
        return stop(Unknown);
    if (!skipBlanks())
        return false;
    if (*m_at != QLatin1Char('>'))
        return stop(Unknown);
    ++m_at;
    return true;
}

bool TorelDocQuickForms::readTag(QStringView parent, QString *text, bool *blank, Tag *tag)
{
    if (!readText(text, blank) || !need(2))
        return false;
    tag->closed = m_at[1] == QLatin1Char('/');
    if (tag->closed)
        return parent.isNull() || readEndTag(parent);
    if (!isNameStart(m_at[1].unicode()))
        return stop(Unknown);
    return readStartTag(&tag->name, &tag->empty);
}

bool TorelDocQuickForms::readContent(QStringView name, int depth, Collect collect, QString *text)
{
    if (depth > DeepestNesting)
        return stop(Unknown);
    bool beforeChildren = true;
    for (;;) {
        const bool wanted = collect == AllText || (collect == TextBeforeChildren && beforeChildren);
        Tag tag;
        if (!readTag(name, wanted ? text : nullptr, nullptr, &tag))
            return false;
        if (tag.closed)
            return true;
        beforeChildren = false;
        if (!tag.empty && !readContent(tag.name, depth + 1, collect == AllText ? AllText : Skip, text))
            return false;
    }
}

// As TorelDocForms reads "Values": from its first "string" element on, each child element is a
// value, the text before the child's own children; other elements before it are passed over.
bool TorelDocQuickForms::readValues(QVector<QString> *values)
{
    const int depth = 2;
    bool started = false;
    for (;;) {
        bool blank = true;
        Tag tag;
        if (!readTag(QStringView(u"Values"), nullptr, &blank, &tag))
            return false;
        // Text among the values is one empty value per piece the stream reader makes of it.
        if (started && !blank)
            return stop(Unknown);
        if (tag.closed)
            return true;
        if (!started && tag.name != QLatin1String("string")) {
            if (!tag.empty && !readContent(tag.name, depth + 1, Skip, nullptr))
                return false;
            continue;
        }
        started = true;
        QString text;
        if (!tag.empty && !readContent(tag.name, depth + 1, TextBeforeChildren, &text))
            return false;
        values->append(TorelDocForms::valueText(text));
    }
}

bool TorelDocQuickForms::readForm(TorelDocForms::Form *form)
{
    form->values.clear();
    form->created.clear();
    // Text between the forms is passed over, as the stream reader passes it. Any end tag ends the
    // forms: that of "FormValues", or a fault that the stream reader stops at too.
    Tag start;
    if (!readTag(QStringView(), nullptr, nullptr, &start))
        return false;
    if (start.closed) {
        m_ended = true;
        return true;
    }
    m_inForm = true;
    if (start.empty)
        return true;
    bool valuesRead = false;
    bool createdRead = false;
    for (;;) {
        Tag tag;
        if (!readTag(start.name, nullptr, nullptr, &tag))
            return false;
        if (tag.closed)
            return true;
        if (!valuesRead && tag.name == QLatin1String("Values")) {
            valuesRead = true;
            if (!tag.empty && !readValues(&form->values))
                return false;
        } else if (!createdRead && tag.name == QLatin1String("Created")) {
            createdRead = true;
            if (!tag.empty && !readContent(tag.name, 2, AllText, &form->created))
                return false;
        } else if (!tag.empty && !readContent(tag.name, 2, Skip, nullptr)) {
            return false;
        }
    }
}
