/*
 * Walks a structure text once from front to back, with m_at as the shared reading position that
 * the read methods move on. run keeps a stack of open element names and alternates between the
 * text before a tag and the tag itself, handing starts and ends to the visitor. The first thing
 * outside the accepted subset ends the scan with false. Names and plain values are views into the
 * text, and resolved values are views into m_values, so the text must outlive the scan and a
 * visitor must copy what it keeps.
 */
#include "StructureTextScan.h"

#include "data/PlainXml.h"

#include <algorithm>

using namespace PlainXml;

namespace {

const QLatin1String Declarations[] = {QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
                                      QLatin1String("<?xml version=\"1.0\" encoding=\"utf-8\"?>"),
                                      QLatin1String("<?xml version=\"1.0\"?>")};

// A character a reference may stand for.
bool isCharacter(uint code)
{
    // These are the characters XML 1.0 allows: tab, line feed, carriage return and the rest
    // without other control characters, surrogates, U+FFFE and U+FFFF.
    return code == 0x9 || code == 0xa || code == 0xd || (code >= 0x20 && code < 0xd800)
           || (code >= 0xe000 && code <= 0xfffd) || (code >= 0x10000 && code <= 0x10ffff);
}

// Digits of a character reference read at the most.
constexpr int LongestReference = 8;

} // namespace

StructureTextScan::Visitor::~Visitor() = default;

StructureTextScan::StructureTextScan(const QString &text, int deepest, Visitor *visitor)
    : m_begin(text.constData())
    , m_at(text.constData())
    , m_end(text.constData() + text.size())
    , m_deepest(deepest)
    , m_visitor(visitor)
{
}

bool StructureTextScan::scan(const QString &text, int deepest, Visitor *visitor)
{
    return StructureTextScan(text, deepest, visitor).run();
}

bool StructureTextScan::run()
{
    // A text that opens with "<?" must match one of the declarations exactly; another spacing or
    // encoding is left to the caller.
    if (m_end - m_at >= 2 && m_at[1] == QLatin1Char('?')) {
        const auto declaration = std::find_if(std::begin(Declarations), std::end(Declarations),
                                              [this](QLatin1String text) { return startsWith(m_at, m_end, text); });
        if (declaration == std::end(Declarations))
            return false;
        m_at += declaration->size();
    }
    // The names point into the text, not into tag, so they stay valid when tag is filled again.
    std::vector<QStringView> open;
    bool rootRead = false;
    StartTag tag;
    for (;;) {
        if (open.empty()) {
            // Blanks alone around the root.
            if (!skipBlanks())
                return rootRead;
        } else if (!readText()) {
            return false;
        }
        // Every tag needs a character after "<", and the tests below rely on m_at[1] being there.
        if (m_end - m_at < 2 || *m_at != QLatin1Char('<'))
            return false;
        if (m_at[1] == QLatin1Char('/')) {
            if (open.empty() || !readEndTag(open.back()))
                return false;
            open.pop_back();
            if (m_visitor)
                m_visitor->endElement(int(m_at - m_begin));
            rootRead = rootRead || open.empty();
            continue;
        }
        // A second root is refused, and so is a tag nested too deep: with m_deepest 2 the root and
        // its children pass, a grandchild does not, even if it closes itself.
        if (rootRead || int(open.size()) >= m_deepest || !readStartTag(&tag))
            return false;
        if (m_visitor)
            m_visitor->startElement(tag);
        if (tag.closed) {
            if (m_visitor)
                m_visitor->endElement(tag.end);
            rootRead = rootRead || open.empty();
        } else {
            open.push_back(tag.name);
        }
    }
}

bool StructureTextScan::skipBlanks()
{
    while (m_at < m_end && isBlank(m_at->unicode()))
        ++m_at;
    // True promises a character at m_at, so callers may read it without another test for the end.
    return m_at < m_end;
}

bool StructureTextScan::readText()
{
    for (;;) {
        while (m_at < m_end && (isPlain(m_at->unicode()) || isBlank(m_at->unicode())))
            ++m_at;
        // Reached inside an open element, so the end of the text means a missing end tag.
        if (m_at == m_end)
            return false;
        const ushort c = m_at->unicode();
        if (c == '<')
            return true;
        // Text is checked but not kept, hence no string for the reference. A lone "]" is allowed,
        // while "]]>" is forbidden in XML text.
        if (c == '&') {
            if (!readReference(nullptr))
                return false;
        } else if (c == ']' && !startsWith(m_at, m_end, QLatin1String("]]>"))) {
            ++m_at;
        } else {
            return false;
        }
    }
}

bool StructureTextScan::readReference(QString *into)
{
    if (const Entity *entity = entityAt(m_at, m_end)) {
        if (into)
            into->append(entity->character);
        m_at += entity->name.size();
        return true;
    }
    if (!startsWith(m_at, m_end, QLatin1String("&#")))
        return false;
    const QChar *digits = m_at + 2;
    const bool hexadecimal = digits < m_end && *digits == QLatin1Char('x');
    if (hexadecimal)
        ++digits;
    uint code = 0;
    const QChar *c = digits;
    // Up to nine digits are read so that a ninth can be noticed and refused below. Eight
    // hexadecimal digits still fit into 32 bits. For "&#x41;" the code is 4 * 16 + 1 = 65, the
    // letter A.
    for (; c < m_end && c - digits <= LongestReference; ++c) {
        const ushort u = c->unicode();
        int digit = -1;
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (hexadecimal && u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (hexadecimal && u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        if (digit < 0)
            break;
        code = code * (hexadecimal ? 16 : 10) + uint(digit);
    }
    if (c == digits || c - digits > LongestReference || c == m_end || *c != QLatin1Char(';') || !isCharacter(code))
        return false;
    if (into) {
        // QString holds UTF-16, so a code above U+FFFF takes two units: U+1F600 becomes D83D DE00.
        if (QChar::requiresSurrogates(code)) {
            into->append(QChar(QChar::highSurrogate(code)));
            into->append(QChar(QChar::lowSurrogate(code)));
        } else {
            into->append(QChar(ushort(code)));
        }
    }
    m_at = c + 1;
    return true;
}

bool StructureTextScan::readName(QStringView *name)
{
    const QChar *start = m_at;
    if (m_at == m_end || !isNameStart(m_at->unicode()))
        return false;
    while (m_at < m_end && isNameCharacter(m_at->unicode()))
        ++m_at;
    *name = QStringView(start, m_at - start);
    // A name at the very end of the text is a fault, as something must follow it; callers read
    // *m_at at once.
    return m_at < m_end;
}

bool StructureTextScan::readStartTag(StartTag *tag)
{
    tag->start = int(m_at - m_begin);
    tag->attributes.clear();
    // This ends the life of the previous tag's resolved values.
    m_values.clear();
    ++m_at;
    if (!readName(&tag->name))
        return false;
    for (;;) {
        const ushort c = m_at->unicode();
        if (c == '>' || c == '/') {
            if (c == '/' && (m_end - m_at < 2 || m_at[1] != QLatin1Char('>')))
                return false;
            tag->closed = c == '/';
            m_at += tag->closed ? 2 : 1;
            tag->end = int(m_at - m_begin);
            return true;
        }
        // Attributes and the end of the tag come after blanks.
        if (!isBlank(c) || !skipBlanks())
            return false;
        // Back to the top of the loop, which handles the end of the tag after trailing blanks, as
        // in <a b="1" >.
        if (*m_at == QLatin1Char('>') || *m_at == QLatin1Char('/'))
            continue;
        Attribute attribute;
        if (!readName(&attribute.name) || attribute.name == QLatin1String("xmlns")
            || std::any_of(tag->attributes.cbegin(), tag->attributes.cend(),
                           [&attribute](const Attribute &earlier) { return earlier.name == attribute.name; }))
            return false;
        if (!skipBlanks() || *m_at != QLatin1Char('='))
            return false;
        ++m_at;
        if (!skipBlanks())
            return false;
        const QChar quote = *m_at;
        if (quote != QLatin1Char('"') && quote != QLatin1Char('\''))
            return false;
        const QChar *value = ++m_at;
        QString *resolved = nullptr;
        for (;;) {
            const QChar *run = m_at;
            while (m_at < m_end && *m_at != quote && (isPlain(m_at->unicode()) || m_at->unicode() == ']'))
                ++m_at;
            // Until the first reference there is no string and the value remains a view. For
            // "a&amp;b" the string starts with "a" at the reference, gains "&" from it, and gets
            // "b" here on the next round.
            if (resolved)
                resolved->append(run, int(m_at - run));
            if (m_at == m_end)
                return false;
            if (*m_at == quote)
                break;
            if (*m_at != QLatin1Char('&'))
                return false;
            if (!resolved && m_visitor) {
                // Only the visiting pass keeps what the references stand for.
                m_values.emplace_back();
                // The vector may move its strings when it grows, but their character buffers stay
                // in place, so views held by earlier attributes remain valid.
                resolved = &m_values.back();
                resolved->append(value, int(m_at - value));
            }
            if (!readReference(resolved))
                return false;
        }
        attribute.value = resolved ? QStringView(*resolved) : QStringView(value, m_at - value);
        ++m_at;
        tag->attributes.append(attribute);
        // The top of the loop reads *m_at without a test, so the end must be caught here.
        if (m_at == m_end)
            return false;
    }
}

bool StructureTextScan::readEndTag(QStringView name)
{
    // Skips "</", which run has already seen. Blanks may follow the name, but not precede it.
    m_at += 2;
    QStringView closed;
    if (!readName(&closed) || closed != name || !skipBlanks() || *m_at != QLatin1Char('>'))
        return false;
    ++m_at;
    return true;
}
