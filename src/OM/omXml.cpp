/*
 * Writes and reads the attribute text of the structure's XML: escaping, numbers, Base64 and
 * integer lists, and the pieces elements are put together from. On the way out, the attribute
 * writers share appendEscaped and appendNumberEnd, so values are quoted alike everywhere. On the
 * way in, the readers ask the element for an attribute by name and leave the caller's variable
 * alone when it is absent, which keeps defaults set beforehand. Filter pieces depend on the filter
 * mode in both directions, so the mode must be known before the rest of a filter is read. The root
 * start tag can be replaced in the text itself, without parsing the document.
 */
#include "omXml.h"

#include "classes/projectInfo.h"

#include <QByteArray>
#include <QLatin1String>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace omXml {

namespace {

// Control characters other than tab, line feed and carriage return, and the codes FFFE and FFFF,
// are not allowed in XML 1.0, not even as references, so they are left out.
bool isDroppedCharacter(ushort code)
{
    if (code < 0x20)
        return code != 0x09 && code != 0x0A && code != 0x0D;
    return code == 0xFFFE || code == 0xFFFF;
}

// "&#" and the code in (at least) four digits and ";".
void appendReference(QString *out, ushort code)
{
    // Five digits for the codes from 10000 on.
    char digits[9] = {'&', '#'};
    // Counts from behind "&#". The longest result is two characters, five digits and ";", eight in
    // all, which fits the buffer. The ampersand, code 38, becomes "&#0038;".
    int length = 2;
    if (code >= 10000)
        digits[length++] = char('0' + code / 10000);
    digits[length++] = char('0' + code / 1000 % 10);
    digits[length++] = char('0' + code / 100 % 10);
    digits[length++] = char('0' + code / 10 % 10);
    digits[length++] = char('0' + code % 10);
    digits[length++] = ';';
    out->append(QLatin1String(digits, length));
}

// Whether the character is written other than as it stands.
bool changes(QChar c)
{
    // Must cover whatever appendEscaped alters or drops, because a value without such characters
    // is copied unexamined. Surrogates are included although a proper pair stays as it is: only
    // the slow path can tell a pair from a lone half.
    const ushort u = c.unicode();
    return u < 0x20 || u == '&' || u == '<' || u == '>' || u == '"' || c.isSurrogate() || u == 0xFFFE || u == 0xFFFF;
}

void appendEscaped(QString *out, const QString &value)
{
    if (std::none_of(value.cbegin(), value.cend(), changes)) {
        out->append(value);
        return;
    }
    const int size = value.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = value.at(i);
        const ushort u = c.unicode();
        // A proper pair is copied whole and the index moves over its second half. A high surrogate
        // without a partner is dropped by the continue.
        if (c.isHighSurrogate()) {
            if (i + 1 < size && value.at(i + 1).isLowSurrogate()) {
                out->append(c);
                out->append(value.at(++i));
            }
            continue;
        }
        // A low surrogate that gets here had no high one before it, since pairs are consumed
        // above.
        if (c.isLowSurrogate() || isDroppedCharacter(u))
            continue;
        switch (u) {
        case '&':
        case '<':
        case '>':
        case '"':
        case 0x09:
        case 0x0A:
        case 0x0D:
            // Tab and line breaks need references too: an XML parser turns them into blanks when
            // they stand bare in an attribute value. The apostrophe needs none because values are
            // put in double quotes.
            appendReference(out, u);
            break;
        default:
            out->append(c);
        }
    }
}

// ` name="` appended.
void appendStart(QString *out, const char *name)
{
    out->append(QLatin1Char(' '));
    out->append(QLatin1String(name));
    out->append(QLatin1String("=\""));
}

// The digits of the value and the closing `"` appended, in one piece.
void appendNumberEnd(QString *out, int value)
{
    // The longest int, -2147483648, takes 11 characters. The limit passed to to_chars keeps one
    // place free for the closing quote, and no terminator is written, so the length comes from the
    // end pointer.
    char piece[16];
    char *end = std::to_chars(piece, piece + sizeof piece - 1, value).ptr;
    *end++ = '"';
    out->append(QLatin1String(piece, int(end - piece)));
}

bool isBase64Character(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '+'
        || u == '/' || u == '=';
}

// The C-locale text of value with the conversion and precision given, as printf writes it.
QString printed(char conversion, int precision, double value)
{
    return QString::number(value, conversion, precision);
}

// "1.2300" -> "1.23", "5.000" -> "5"; a text without a point is left alone.
QString withoutTrailingZeros(QString digits)
{
    // Without this test "100" would lose its zeros and become "1".
    if (!digits.contains(QLatin1Char('.')))
        return digits;
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    if (digits.endsWith(QLatin1Char('.')))
        digits.chop(1);
    return digits;
}

// Where the markup that begins at start ends, just behind it; -1 when it does not end. A
// processing instruction ends at "?>", a comment at "-->", a declaration at the ">" outside its
// quotes and its internal subset in brackets (comments in it passed over), a tag at the ">"
// outside its quoted attribute values, which may hold a ">" of their own.
int markupEnd(const QString &text, int start)
{
    // start must be the position of a "<". The kinds are told apart by their first characters, the
    // more special ones first, because "<!--" would also pass as a declaration.
    const QStringRef from = text.midRef(start);
    if (from.startsWith(QLatin1String("<?"))) {
        const int end = text.indexOf(QLatin1String("?>"), start + 2);
        return end < 0 ? -1 : end + 2;
    }
    if (from.startsWith(QLatin1String("<!--"))) {
        // The search begins behind the opening, so the hyphens of "<!--" cannot serve as part of
        // the closing "-->".
        const int end = text.indexOf(QLatin1String("-->"), start + 4);
        return end < 0 ? -1 : end + 3;
    }
    const bool declaration = from.startsWith(QLatin1String("<!"));
    QChar quote;
    int brackets = 0;
    for (int i = start + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A null quote means outside quotes. Inside, only the same kind of quote ends the value,
        // so in <DB pname="a>b"> the first ">" is passed over.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (declaration && c == QLatin1Char('<') && text.midRef(i, 4) == QLatin1String("<!--")) {
            const int end = text.indexOf(QLatin1String("-->"), i + 4);
            if (end < 0)
                return -1;
            // Sets the index on the ">" of the comment's end; the loop then steps past it, so
            // quotes and brackets inside the comment have no effect.
            i = end + 2;
        } else if (declaration && c == QLatin1Char('[')) {
            ++brackets;
        } else if (declaration && c == QLatin1Char(']')) {
            --brackets;
        } else if (c == QLatin1Char('>') && brackets <= 0) {
            return i + 1;
        }
    }
    return -1;
}

} // namespace

QString esc(const QString &value)
{
    // Most values are written as they are.
    if (std::none_of(value.cbegin(), value.cend(), changes))
        return value;
    // At least one character changes. A reference is six characters longer than what it replaces,
    // so the spare room takes two of them before the string has to grow.
    QString out;
    out.reserve(value.size() + 16);
    appendEscaped(&out, value);
    return out;
}

// Puts a blank in front, so pieces can follow an element name directly. The name is written
// unescaped and must be a valid attribute name.
void appendAttr(QString *out, const char *name, const QString &value)
{
    appendStart(out, name);
    appendEscaped(out, value);
    out->append(QLatin1Char('"'));
}

void appendAttr(QString *out, const char *name, int value)
{
    appendStart(out, name);
    appendNumberEnd(out, value);
}

QString attr(const char *name, const QString &value)
{
    QString out;
    // The four extra characters are the blank, the equals sign and the two quotes; the size is
    // exact when nothing is escaped.
    out.reserve(int(qstrlen(name)) + value.size() + 4);
    appendAttr(&out, name, value);
    return out;
}

QString attr(const char *name, int value)
{
    QString out;
    out.reserve(int(qstrlen(name)) + 16);
    appendAttr(&out, name, value);
    return out;
}

// The counterpart of attr with the blank behind instead of in front, as in n="x" followed by a
// blank. Mixing the two forms can give double blanks or none between attributes.
QString attrAfter(const char *name, const QString &value)
{
    QString out;
    out.reserve(int(qstrlen(name)) + value.size() + 4);
    out.append(QLatin1String(name));
    out.append(QLatin1String("=\""));
    appendEscaped(&out, value);
    out.append(QLatin1String("\" "));
    return out;
}

QString attrAfter(const char *name, int value)
{
    QString out;
    out.reserve(int(qstrlen(name)) + 16);
    out.append(QLatin1String(name));
    out.append(QLatin1String("=\""));
    appendNumberEnd(&out, value);
    out.append(QLatin1Char(' '));
    return out;
}

// Goes through UTF-8 so that characters beyond Latin-1 survive; the Base64 text itself is plain
// ASCII.
QString toBase64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// Judges by length and alphabet alone: "Name" has the shape, "Names" with five characters does
// not. Empty text fails the length test, so fromBase64Tested hands it back unchanged.
bool isBase64Like(const QString &text)
{
    if (text.size() <= 3 || text.size() % 4 != 0)
        return false;
    for (const QChar c : text) {
        if (!isBase64Character(c))
            return false;
    }
    return true;
}

QString fromBase64Tested(const QString &text)
{
    return isBase64Like(text) ? fromBase64(text) : text;
}

QString fromBase64(const QString &text)
{
    return QString::fromUtf8(QByteArray::fromBase64(text.toLatin1()));
}

// Gives the shortest text of at least six significant digits that reads back as the same double,
// then strips zeros. Infinities, NaN and zero go out directly, as there are no digits to search
// for.
QString number(double value)
{
    if (!std::isfinite(value) || value == 0)
        return printed('g', 6, value);
    int precision = 6;
    // Seventeen significant digits restore any finite double, so the search can end there without
    // another test.
    while (precision < 17 && printed('g', precision, value).toDouble() != value)
        ++precision;
    // The exponent of the rounded value decides, as with printf: 999999.5 at six digits is 1e+06.
    const QString scientific = printed('e', precision - 1, value);
    const int e = scientific.indexOf(QLatin1Char('e'));
    const int exponent = scientific.mid(e + 1).toInt();
    // The bound stays at 6 even when more digits are needed: 1234567 needs seven and becomes
    // "1.234567e+06". Zeros are stripped from the part before the "e" only, or an exponent such as
    // e+10 would be damaged.
    if (exponent < -4 || exponent >= 6)
        return withoutTrailingZeros(scientific.left(e)) + scientific.mid(e);
    // Digits after the point are the significant ones less those before it: 123.456 has precision
    // 6 and exponent 2, which leaves three decimals.
    return withoutTrailingZeros(printed('f', qMax(0, precision - 1 - exponent), value));
}

int toInt(const QString &text)
{
    // Up to nine digits, with a minus sign or without, are read here; every other text as the
    // string class reads it.
    const int size = text.size();
    const QChar *c = text.constData();
    // A lone "-" does not count as a sign; it fails the digit loop and ends as 0 below.
    const bool negative = size > 1 && c[0] == QLatin1Char('-');
    // Nine digits are at most 999999999, which fits an int, so the loop needs no overflow check.
    if (size > 0 && size <= 9 + int(negative)) {
        int value = 0;
        int i = negative ? 1 : 0;
        for (; i < size && c[i] >= QLatin1Char('0') && c[i] <= QLatin1Char('9'); ++i)
            value = value * 10 + (c[i].unicode() - '0');
        if (i == size)
            return negative ? -value : value;
    }
    // Gets what the loop could not finish, such as " 12", which Qt reads as 12. Text that is no
    // number or is out of range, such as "3000000000", gives 0.
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

// Unreadable parts are skipped rather than read as 0, unlike in toInt. "3,x,,3,7" gives 3, 3, 7,
// or 3, 7 with unique, where the first occurrence keeps its place.
QList<int> intList(const QString &text, bool unique)
{
    QList<int> values;
    QSet<int> seen;
    const QVector<QStringRef> parts = text.splitRef(QLatin1Char(','), Qt::SkipEmptyParts);
    values.reserve(parts.size());
    for (const QStringRef &part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok, 10);
        if (!ok)
            continue;
        if (unique) {
            if (seen.contains(value))
                continue;
            seen.insert(value);
        }
        values << value;
    }
    return values;
}

QString joinInts(const QList<int> &values)
{
    QStringList parts;
    parts.reserve(values.size());
    for (int value : values)
        parts << QString::number(value);
    return parts.join(QLatin1Char(','));
}

QString constantsElement(const QHash<QString, QString> &constants)
{
    if (constants.isEmpty())
        return QString();
    QStringList names = constants.keys();
    // A QHash has no fixed order; sorting the names makes equal constants give equal text each
    // time.
    std::sort(names.begin(), names.end());
    QString text = QStringLiteral("<CC>");
    for (const QString &name : qAsConst(names))
        text += QLatin1String("<C") + attr("n", name) + attr("v", constants.value(name)) + QLatin1String(" />");
    text += QLatin1String("</CC>");
    return text;
}

// Only opens the element; the caller has to add the content and the closing tag.
QString rootStartTag(const QString &ver, const projectInfo &info)
{
    return QLatin1String("<DB") + attr("ver", ver) + attr("pname", info.name) + attr("pauth", info.author)
        + attr("psite", info.site) + attr("pemail", info.email) + QLatin1Char(' ') + attr("pcode", info.code)
        + attr("ppass", info.password) + attr("prem", info.remarks) + QLatin1Char('>');
}

// Steps over the XML declaration, comments and document type until a "<" begins a real tag, and
// swaps that tag. Text without such a tag, or with markup that does not end, comes back unchanged.
QString replaceRootStartTag(const QString &text, const QString &tag)
{
    int position = 0;
    while (true) {
        const int start = text.indexOf(QLatin1Char('<'), position);
        if (start < 0 || start + 1 >= text.size())
            return text;
        const int end = markupEnd(text, start);
        if (end < 0)
            return text;
        const QChar next = text.at(start + 1);
        if (next != QLatin1Char('?') && next != QLatin1Char('!'))
            return text.left(start) + tag + text.mid(end);
        // Going on behind the whole piece keeps a "<" inside a comment or declaration from being
        // taken for the root.
        position = end;
    }
}

bool has(const omXmlElement &element, const char *name)
{
    return element.find(QLatin1String(name)) != nullptr;
}

// An absent attribute and an empty one look the same here; use has or readText where the
// difference matters.
QString text(const omXmlElement &element, const char *name)
{
    const QString *value = element.find(QLatin1String(name));
    return value ? *value : QString();
}

bool readText(const omXmlElement &element, const char *name, QString *member)
{
    const QString *value = element.find(QLatin1String(name));
    if (!value)
        return false;
    *member = *value;
    return true;
}

// The result tells whether the attribute was there, not whether it was a number: unreadable text
// sets the member to 0.
bool readInt(const omXmlElement &element, const char *name, int *member)
{
    const QString *value = element.find(QLatin1String(name));
    if (!value)
        return false;
    *member = toInt(*value);
    return true;
}

bool readTested(const omXmlElement &element, const char *name, QString *member)
{
    const QString *value = element.find(QLatin1String(name));
    if (!value)
        return false;
    *member = fromBase64Tested(*value);
    return true;
}

// absent stands in only for a missing attribute. With absent -1, the value "x" still gives 0.
int intOr(const omXmlElement &element, const char *name, int absent)
{
    int value = absent;
    readInt(element, name, &value);
    return value;
}

QString listPiece(bool inList)
{
    return inList ? QStringLiteral("l=\"1\" ") : QString();
}

// Mode 0 means no filter and is written by leaving the attribute out.
QString filterPiece(int filterMode)
{
    return filterMode != 0 ? attrAfter("f", filterMode) : QString();
}

QString textPiece(const char *name, const QString &text)
{
    return text.isEmpty() ? QString() : attrAfter(name, text);
}

// With the filter off its text is not written, so it is lost on saving; readFilterText keeps to
// the same condition.
QString filterTextPiece(int filterMode, const char *name, const QString &text)
{
    return filterMode != 0 ? textPiece(name, text) : QString();
}

void readFilterText(const omXmlElement &element, int filterMode, const char *name, QString *member)
{
    if (filterMode != 0)
        readText(element, name, member);
}

// An operator of -1 is unset and drops its value too. Mode 1 with operators 3 and -1 and a first
// value of 10 writes only fini1_t="3" and fini1_v="10".
QString conditionPieces(int filterMode, int op1, int value1, int op2, int value2)
{
    QString pieces;
    if (filterMode == 0)
        return pieces;
    if (op1 != -1)
        pieces += attrAfter("fini1_t", op1) + attrAfter("fini1_v", value1);
    if (op2 != -1)
        pieces += attrAfter("fini2_t", op2) + attrAfter("fini2_v", value2);
    return pieces;
}

// The mirror of conditionPieces. A value is touched only when its operator is there, and becomes 0
// if it is itself missing, so no earlier value stays beside a newly read operator.
void readConditions(const omXmlElement &element, int filterMode, int *op1, int *value1, int *op2,
                    int *value2)
{
    if (filterMode == 0)
        return;
    if (readInt(element, "fini1_t", op1))
        *value1 = intOr(element, "fini1_v", 0);
    if (readInt(element, "fini2_t", op2))
        *value2 = intOr(element, "fini2_v", 0);
}

} // namespace omXml
