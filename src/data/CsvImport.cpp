/*
 * Takes decoded CSV text, keeps it as UTF-8 bytes and turns its records into the lines of an
 * import text. setText parses the header, maps its columns to fields and remembers where the body
 * starts; readRecord then splits one record into reused cell buffers, and readPrepared checks it
 * and converts its mapped values. Both next and importUtf8 read through readPrepared, so they
 * share one position, line counter and fault, and a loop over next has to call rewind after an
 * import. Conversion has two routes, bytes in appendPrepared and QString in preparedText, which
 * must agree on each value that either could take.
 */
#include "CsvImport.h"

#include "OM/field/omCalcField.h"
#include "OM/field/omField.h"
#include "OM/field/omNumberField.h"
#include "OM/field/omStringField.h"
#include "OM/omObject.h"
#include "classes/DecimalRound.h"
#include "classes/Enums.h"
#include "classes/Translator.h"
#include "classes/usefulFunctions.h"
#include "data/CsvWriter.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSet>
#include <QTextCodec>
#include <QTime>

#include <algorithm>
#include <charconv>
#include <cstring>

using namespace Enums;

namespace {

// Gives 0 for a field that is no omNumberField, as the cast then yields null. The number is passed
// on unchecked, so appendPrepared raises a negative one to 0 before using it as a length.
int decimalsOf(const omField *field)
{
    const auto number = dynamic_cast<const omNumberField *>(field);
    return number ? number->decimals : 0;
}

} // namespace

// A further counter has to be added here as well as in add() and total(), or importUtf8 loses it
// when it sums up the records.
CsvImport::Problems &CsvImport::Problems::operator+=(const Problems &other)
{
    dates += other.dates;
    numbers += other.numbers;
    times += other.times;
    lineBreaks += other.lineBreaks;
    return *this;
}

// NoProblem counts nothing, so readPrepared can hand over the outcome of each value without
// testing it first.
void CsvImport::Problems::add(Problem problem)
{
    switch (problem) {
    case NotADate:
        ++dates;
        break;
    case NotANumber:
        ++numbers;
        break;
    case NotATime:
        ++times;
        break;
    case LineBreak:
        ++lineBreaks;
        break;
    case NoProblem:
        break;
    }
}

CsvImport::CsvImport(const omObject *object, const QString &separator, const QString &dateFormat)
    : m_object(object)
    , m_separator(separator)
    , m_separatorUtf8(separator.toStdString())
    , m_dateFormat(dateFormat)
    , m_digits(dateFormat)
{
    // The byte route for numbers is open only when the locale writes them with 0-9, "-" and a
    // one-byte point, e.g. ',' or '.'. Otherwise m_decimalPoint stays 0 and appendPrepared sends
    // all numbers through preparedText.
    const QChar point = m_locale.decimalPoint();
    if (m_locale.zeroDigit() == QLatin1Char('0') && m_locale.negativeSign() == QLatin1Char('-') && point.unicode() < 0x80
        && !QChar(point).isDigit() && point != QLatin1Char('-'))
        m_decimalPoint = char(point.unicode());
}

void CsvImport::setText(const QString &text)
{
    m_text = text.startsWith(QChar(0xFEFF)) ? text.midRef(1).toUtf8() : text.toUtf8();
    m_position = 0;
    m_line = 1;
    m_captions.clear();
    m_fields.clear();
    m_mapped.clear();
    bool closed = true;
    // The header is read by the same rule as a record, so captions may be quoted. Empty text
    // leaves no cells and thus no captions.
    readRecord(&closed);
    cellTexts(&m_captions);
    m_bodyPosition = m_position;
    m_bodyLine = m_line;
    QSet<const omField *> taken;
    for (int c = 0; c < m_captions.size(); ++c) {
        const omField *field = omObject::fieldByFullName(m_object, m_captions.at(c));
        // m_fields gets an entry for each column, null where nothing is imported, so that one
        // index fits captions, fields and cells. A second column with the caption of a field
        // already taken becomes null too.
        if (field && (!omField::isImportable(field->kind) || taken.contains(field)))
            field = nullptr;
        m_fields.append(field);
        if (field) {
            taken.insert(field);
            m_mapped.append(c);
        }
    }
}

void CsvImport::rewind()
{
    // The header mapping stays as it is; only the reading place moves back.
    m_position = m_bodyPosition;
    m_line = m_bodyLine;
}

// Hands out the next buffer, emptied but with its capacity kept from earlier records. Growing
// m_cells may move the strings, so a reference from an earlier call must not be used after this
// one.
std::string &CsvImport::newCell()
{
    if (std::size_t(m_cellCount) == m_cells.size())
        m_cells.emplace_back();
    std::string &cell = m_cells[std::size_t(m_cellCount++)];
    cell.clear();
    return cell;
}

// Stops at m_cellCount because the buffers beyond it may still hold values of a longer record read
// before.
void CsvImport::cellTexts(QStringList *values) const
{
    values->clear();
    for (int c = 0; c < m_cellCount; ++c)
        values->append(QString::fromStdString(m_cells[std::size_t(c)]));
}

bool CsvImport::readRecord(bool *closed)
{
    m_cellCount = 0;
    *closed = true;
    const char *const text = m_text.constData();
    const int size = m_text.size();
    // Nothing but line ends left: no record.
    int rest = m_position;
    // Only looks ahead: when something follows, m_position stays, so an empty line between records
    // is read as a record of one empty value. With a header of several columns that is a wrong
    // count.
    while (rest < size && (text[rest] == '\n' || text[rest] == '\r'))
        ++rest;
    if (rest >= size) {
        m_position = size;
        return false;
    }
    const std::string &separator = m_separatorUtf8;
    const char first = separator.empty() ? '\n' : separator.front();
    std::string *value = &newCell();
    bool quoted = false;
    while (true) {
        // The last record needs no line end. After "a;" the second cell already exists, so the
        // text still gives two values.
        if (m_position >= size)
            return true;
        const char c = text[m_position];
        // A quotation mark opens a quoted part only as the first character of a value: in ab"c it
        // is plain. Text after the closing mark is appended, so "ab"cd reads as abcd.
        if (c == '"' && value->empty() && !quoted) {
            quoted = true;
            ++m_position;
            while (true) {
                const auto quote = static_cast<const char *>(std::memchr(text + m_position, '"', std::size_t(size - m_position)));
                const int piece = (quote ? int(quote - text) : size) - m_position;
                value->append(text + m_position, std::size_t(piece));
                // Line breaks within quotation marks count too, so that m_line stays the line
                // number in the file and not the number of the record.
                m_line += int(std::count(text + m_position, text + m_position + piece, '\n'));
                if (!quote) {
                    m_position = size;
                    *closed = false;
                    return true;
                }
                m_position += piece + 1;
                // Two marks in a row stand for one: "a""b" appends a, then a mark, then goes on
                // searching and appends b. Any other character after a mark means the quoted part
                // is closed.
                if (m_position < size && text[m_position] == '"') {
                    value->push_back('"');
                    ++m_position;
                    continue;
                }
                break;
            }
            continue;
        }
        // The length is compared first so that std::equal does not read past the text. With the
        // separator ";;" the single ";" in "a;b" fails here and stays part of the value.
        if (c == first && !separator.empty() && m_text.size() - m_position >= int(separator.size())
            && std::equal(separator.cbegin(), separator.cend(), text + m_position)) {
            value = &newCell();
            quoted = false;
            m_position += int(separator.size());
            continue;
        }
        if (c == '\n') {
            ++m_position;
            ++m_line;
            return true;
        }
        // Drops the "\r" of a "\r\n"; the "\n" then ends the record in the next round. A "\r"
        // standing alone goes into the value.
        if (c == '\r' && m_position + 1 < size && text[m_position + 1] == '\n') {
            ++m_position;
            continue;
        }
        // This character and those after it up to the next line end or separator are plain.
        int run = m_position + 1;
        // Starting one byte further on takes in a lone "\r" or a separator's first byte that
        // matched nothing, and makes sure the outer loop moves forward.
        while (run < size && text[run] != first && text[run] != '\n' && text[run] != '\r')
            ++run;
        value->append(text + m_position, std::size_t(run - m_position));
        m_position = run;
    }
}

CsvImport::Read CsvImport::readPrepared(int *line)
{
    *line = m_line;
    bool closed = true;
    if (!readRecord(&closed))
        return End;
    // The fault is set before each check and means something only after Malformed. Zero characters
    // are looked for first, so a record that also has the wrong count or an open quotation mark is
    // reported for its zero character.
    m_fault = HoldsZero;
    if (holdsZero(line))
        return Malformed;
    m_fault = !closed ? Unclosed : WrongCount;
    if (!closed || m_cellCount != m_captions.size())
        return Malformed;
    m_fault = HoldsSeparator;
    // Dates and numbers are written anew; any other value is stored as read.
    m_prepared.clear();
    m_problems = Problems();
    for (int c : qAsConst(m_mapped)) {
        const omField *field = m_fields.at(c);
        // Column indexes in m_mapped are distinct, so this is true for all but the first imported
        // one, even when the file's column 0 is not imported.
        if (c != m_mapped.first())
            m_prepared.append(m_separatorUtf8);
        // Taken after the joining separator was appended, so that the check below sees this value
        // alone.
        const std::size_t start = m_prepared.size();
        const std::string &cell = m_cells[std::size_t(c)];
        Problem problem = NoProblem;
        appendPrepared(field, cell.data(), int(cell.size()), &problem, &m_prepared);
        m_problems.add(problem);
        // The engine cuts the line at the first separator: a value must not hold one, nor (but the
        // last) end in a beginning of one. Only a separator that no window uses finds one in a
        // date or number as stored.
        const bool cut = c == m_mapped.last()
                             ? m_prepared.find(m_separatorUtf8, start) != std::string::npos
                             : CsvWriter::separatorInside(m_prepared.data() + start, m_prepared.size() - start, m_separatorUtf8);
        // With the separator ";;" a value "a;" before "b" would be joined to "a;;;b" and cut into
        // "a" and ";b".
        if (cut)
            return Malformed;
    }
    return Record;
}

bool CsvImport::holdsZero(int *line) const
{
    int lineBreaks = 0;
    for (int c = 0; c < m_cellCount; ++c) {
        const std::string &cell = m_cells[std::size_t(c)];
        const std::size_t zero = cell.find('\0');
        if (zero != std::string::npos) {
            *line += lineBreaks + int(std::count(cell.cbegin(), cell.cbegin() + std::ptrdiff_t(zero), '\n'));
            return true;
        }
        lineBreaks += int(std::count(cell.cbegin(), cell.cend(), '\n'));
    }
    return false;
}

// The values come back as read, yet the record is converted as well, because a separator inside a
// stored value only shows then. The caller so meets the same malformed records as importUtf8.
CsvImport::Read CsvImport::next(QStringList *values, int *line)
{
    const Read read = readPrepared(line);
    if (read == End)
        values->clear();
    else
        cellTexts(values);
    return read;
}

// Uses m_fault of the latest read, so it has to be called before anything else is read. Values and
// separator are escaped, as the result is rich text.
QString CsvImport::lineError(int line, const QStringList &values) const
{
    const QString separator = m_separator.toHtmlEscaped();
    QString text;
    switch (m_fault) {
    case Unclosed:
        text = trc(QStringLiteral("A quotation mark in line %1 is never closed - data will not be imported")).arg(line);
        break;
    case HoldsZero:
        text = trc(QStringLiteral("Line %1 holds a zero character, which cannot be imported - data will not be "
                                  "imported"))
                   .arg(line);
        break;
    case HoldsSeparator:
        text = trc(QStringLiteral("A value in line %1 holds the separator ( <b>%2</b> ) - data will not be imported"))
                   .arg(line)
                   .arg(separator);
        break;
    case WrongCount:
        // The separator is filled in last, so that a "%1" within it is not taken for the place of
        // a later argument.
        text = trc(QStringLiteral("Line %1 does not have %2 values separated by ( <b>%3</b> ) - data will not be "
                                  "imported"))
                   .arg(line)
                   .arg(m_captions.size())
                   .arg(separator);
        break;
    }
    // The beginning of the record only: a value never closed may hold the rest of the file.
    QString shown;
    // Counts characters as the file has them, without the markup and escapes added for display.
    int length = 0;
    for (int v = 0; v < values.size(); ++v) {
        if (v > 0) {
            shown += QLatin1String("<b>") + separator + QLatin1String("</b>");
            length += m_separator.size();
        }
        // A zero character shows as the symbol for it.
        const QString value = QString(values.at(v)).replace(QChar(0), QChar(0x2400));
        // With 195 characters shown, a value of 10 is cut to 5. Separators can push the length
        // beyond the limit, and left() with a negative count would return the whole value, hence
        // the qMax. Cutting before escaping keeps an entity from being split.
        if (length + value.size() > MaxShownRecord) {
            shown += value.left(qMax(0, MaxShownRecord - length)).toHtmlEscaped() + QLatin1String("...");
            break;
        }
        shown += value.toHtmlEscaped();
        length += value.size();
    }
    return text + QLatin1String("<br/>") + shown;
}

int CsvImport::undecodableLine(const QByteArray &bytes, QTextCodec *codec)
{
    // A character cut short at the end is no error to the codec yet, but nothing follows.
    const auto undecodable = [codec](const char *begin, int size) {
        // A new state for each call, so that nothing carries over from one line to the next.
        QTextCodec::ConverterState state;
        codec->toUnicode(begin, size, &state);
        return state.invalidChars > 0 || state.remainingChars > 0;
    };
    // Decoding everything once settles the usual case; the search by line runs only for a file
    // that fails.
    if (!undecodable(bytes.constData(), bytes.size()))
        return 0;
    // Every encoding offered keeps "\n" a byte of its own, so the lines are decoded one by one.
    int line = 1;
    // The bound includes size so that a last line without "\n" is tested; after a final "\n" this
    // is just an empty piece. Moving from past the end stops the loop.
    for (int from = 0; from <= bytes.size(); ++line) {
        int end = bytes.indexOf('\n', from);
        if (end < 0)
            end = bytes.size();
        if (undecodable(bytes.constData() + from, end - from))
            return line;
        from = end + 1;
    }
    return 0;
}

// Tries the format itself, then the normalized form, so a text of the right shape that is no real
// date gets the second try as well. On failure *day is left alone, and preparedText relies on that
// to store 0.
bool CsvImport::readDate(const QString &text, qint64 *day) const
{
    QDate date;
    if (m_digits.numericDates()) {
        if (!m_digits.readDate(text, &date))
            date = QDate();
    } else {
        date = QDate::fromString(text, m_dateFormat);
    }
    // Every other form the record dialog reads a typed date in.
    if (!date.isValid()) {
        const QString normal = usefulFunctions::normalizeDateIn(text, m_dateFormat);
        if (normal.isEmpty() || normal == QLatin1String("?"))
            return false;
        date = QDate::fromString(normal, m_dateFormat);
    }
    if (!date.isValid())
        return false;
    *day = date.toJulianDay();
    return true;
}

// Leaves *stored untouched on failure; preparedText empties it beforehand so that a text that is
// no time is stored empty.
bool CsvImport::readTime(const QString &text, QString *stored)
{
    const QString time = usefulFunctions::normalizeTypedTime(text, true);
    if (time == QLatin1String("?"))
        return false;
    *stored = time;
    return true;
}

bool CsvImport::keepsLineBreaks(const omField *field) const
{
    // The kind is tested before the cast, which is valid only for a string field.
    return m_keepLineBreaks && field->kind == FFT_String && static_cast<const omStringField *>(field)->subtype == SS_Text;
}

// The locale goes first and decides ambiguous texts: where the point groups thousands, "1.234" is
// 1234, while "1.5" is no valid grouping and is read as 1.5 by the C locale. On failure the number
// is 0 whatever the last attempt returned, since preparedText writes it out.
bool CsvImport::readNumber(const QString &text, double *number) const
{
    bool ok = false;
    *number = m_locale.toDouble(text, &ok);
    if (!ok)
        *number = QLocale::c().toDouble(text, &ok);
    if (!ok)
        *number = 0;
    return ok;
}

namespace {

// The blanks QString::trimmed takes away, as far as they are ASCII.
bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Whether a UTF-8 character may be a blank beyond ASCII (U+0085, U+00A0, U+1680, U+2000-U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000), by its first byte.
bool mayBeWideBlank(char first)
{
    const auto c = static_cast<unsigned char>(first);
    return c == 0xC2 || c == 0xE1 || c == 0xE2 || c == 0xE3;
}

// Trims ASCII blanks off both ends; false when an end is then a character that may be another
// blank, which only QString tells.
bool trimBlanks(const char **begin, const char **end)
{
    while (*begin < *end && isBlank(**begin))
        ++*begin;
    while (*end > *begin && isBlank((*end)[-1]))
        --*end;
    // Nothing but blanks: both pointers meet, which callers take as an empty value.
    if (*begin == *end)
        return true;
    // Errs towards false: a value ending in the euro sign (first byte 0xE2) is turned down though
    // it is no blank, which costs only the slower route.
    if (mayBeWideBlank(**begin))
        return false;
    // The first byte of the last character.
    const char *last = *end - 1;
    // Bytes of the form 10xxxxxx continue a character, so the loop steps back over them to its
    // first byte.
    while (last > *begin && (static_cast<unsigned char>(*last) & 0xC0) == 0x80)
        --last;
    return !mayBeWideBlank(*last);
}

// Appends text with its quotation marks doubled.
void appendDoubled(const char *text, const char *end, std::string *out)
{
    while (true) {
        const auto quote = static_cast<const char *>(std::memchr(text, '"', std::size_t(end - text)));
        if (!quote) {
            out->append(text, end);
            return;
        }
        // Copies up to and including the mark, then adds the second one. A mark at the very end
        // leaves an empty rest, which the next round appends as nothing.
        out->append(text, quote + 1);
        out->push_back('"');
        text = quote + 1;
    }
}

bool isAscii(const char *begin, const char *end)
{
    return std::all_of(begin, end, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

// Takes the same route as the import, so a single value is converted just as within a record.
QString CsvImport::prepare(const omField *field, const QString &value, Problem *problem) const
{
    const QByteArray bytes = value.toUtf8();
    std::string stored;
    appendPrepared(field, bytes.constData(), bytes.size(), problem, &stored);
    return QString::fromStdString(stored);
}

// The cases either append the complete stored value and return, or break with nothing appended; a
// break after a partial append would leave that part in front of the text added at the end.
// Problems are told only by preparedText, so a doubtful value has to break.
void CsvImport::appendPrepared(const omField *field, const char *value, int size, Problem *problem,
                               std::string *out) const
{
    *problem = NoProblem;
    const char *begin = value;
    const char *end = value + size;
    // Values with line breaks and those whose ends may be blanks beyond ASCII go through text.
    const bool plain = !std::memchr(value, '\n', std::size_t(size)) && !std::memchr(value, '\r', std::size_t(size));
    // The value -1 leads past the byte cases straight to the text route.
    switch (plain ? field->kind : -1) {
    case FFT_String:
        if (trimBlanks(&begin, &end))
            return appendDoubled(begin, end, out);
        break;
    case FFT_Date: {
        if (!trimBlanks(&begin, &end) || !isAscii(begin, end) || !m_digits.numericDates())
            break;
        QDate date;
        // A date in another form is read as the dialog reads it.
        if (begin != end && (!m_digits.readDate(begin, int(end - begin), &date) || !date.isValid()))
            break;
        char digits[24];
        // An empty value leaves the date invalid and is stored as 0. The buffer holds the longest
        // 64-bit number with its sign, and to_chars writes no terminator, so the end comes from
        // its result.
        const qint64 day = date.isValid() ? date.toJulianDay() : 0;
        out->append(digits, std::to_chars(digits, digits + sizeof digits, day).ptr);
        return;
    }
    case FFT_Time:
        // Takes exactly the five-byte form: "09:15" becomes "0915". "9:15" and an empty value are
        // left to preparedText.
        if (trimBlanks(&begin, &end) && end - begin == 5 && begin[2] == ':' && CsvDigits::isClockTime(begin, begin + 3)) {
            out->append(begin, 2);
            out->append(begin + 3, 2);
            return;
        }
        break;
    case FFT_Number: {
        const int decimals = qMax(0, decimalsOf(field));
        if (!trimBlanks(&begin, &end) || !m_decimalPoint)
            break;
        // An empty number is stored as zero with the field's decimals, e.g. "0.00" for two.
        if (begin == end) {
            out->push_back('0');
            if (decimals > 0) {
                out->push_back('.');
                out->append(std::size_t(decimals), '0');
            }
            return;
        }
        // With two decimals "1.239" has too many digits for this and goes on to preparedText,
        // where DecimalRound brings it to the field's decimals.
        if (CsvDigits::appendPlainDecimal(begin, int(end - begin), m_decimalPoint, decimals, "-", ".", out))
            return;
        break;
    }
    case FFT_Combination: {
        // As exported, "a, b"; a value already in stored form "#a##b#" stays.
        if (!trimBlanks(&begin, &end) || !isAscii(begin, end))
            break;
        // The length test keeps a lone "#" from counting as both ends of a stored form.
        if (end - begin >= 2 && *begin == '#' && end[-1] == '#')
            return appendDoubled(begin, end, out);
        std::string items;
        // Each round trims one piece and skips it when blank, so "a, ,b" gives "#a##b#". The item
        // is set to the comma at the end of a round and the loop's increment steps over it.
        for (const char *item = begin;; ++item) {
            const char *comma = std::find(item, end, ',');
            const char *last = comma;
            // The result can be ignored: the value is known to be ASCII here, so the trimming
            // cannot be in doubt.
            trimBlanks(&item, &last);
            if (item != last) {
                items.push_back('#');
                items.append(item, last);
                items.push_back('#');
            }
            if (comma == end)
                break;
            item = comma;
        }
        return appendDoubled(items.data(), items.data() + items.size(), out);
    }
    case -1:
        break;
    // Other kinds keep their outer blanks, as they do in preparedText.
    default:
        return appendDoubled(begin, end, out);
    }
    // Passes the original value, not the trimmed range, since preparedText does its own trimming
    // and has to see the line breaks.
    out->append(preparedText(field, QString::fromUtf8(value, size), problem).toStdString());
}

QString CsvImport::preparedText(const omField *field, const QString &value, Problem *problem) const
{
    *problem = NoProblem;
    // Line breaks inside a value would end a line of the import text: a multi-line text keeps
    // them as carriage returns, which the engine reads back; elsewhere they become blanks, and a
    // break inside a text value is told.
    QString stored = value;
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'))) {
        if (keepsLineBreaks(field)) {
            // The pairs go first; otherwise "\r\n" would end up as two carriage returns, i.e. two
            // breaks.
            stored.replace(QLatin1String("\r\n"), QLatin1String("\r"));
            stored.replace(QLatin1Char('\n'), QLatin1Char('\r'));
        } else {
            stored = CsvWriter::oneLine(value);
            // Breaks at the ends are not reported: "a\n" is fine, "a\nb" is a LineBreak. A date,
            // time or number that then fails to read replaces this problem, so a value counts
            // once.
            const QString inner = value.trimmed();
            if (inner.contains(QLatin1Char('\r')) || inner.contains(QLatin1Char('\n')))
                *problem = LineBreak;
        }
    }
    switch (field->kind) {
    case FFT_String:
        stored = stored.trimmed();
        break;
    case FFT_Date: {
        const QString text = stored.trimmed();
        qint64 day = 0;
        // An empty value is no problem, only one that does not read; both are stored as day 0.
        if (!text.isEmpty() && !readDate(text, &day))
            *problem = NotADate;
        stored = QString::number(day);
        break;
    }
    case FFT_Time: {
        // Read as a typed time ("9:15" is 09:15); what is no time is stored empty.
        const QString text = stored.trimmed();
        stored.clear();
        if (!text.isEmpty() && !readTime(text, &stored))
            *problem = NotATime;
        break;
    }
    case FFT_Number: {
        const QString text = stored.trimmed();
        double number = 0;
        if (!text.isEmpty() && !readNumber(text, &number))
            *problem = NotANumber;
        stored = DecimalRound::fixed(number, decimalsOf(field));
        break;
    }
    case FFT_Combination: {
        // As exported, "a, b"; a value already in stored form "#a##b#" stays.
        const QString text = stored.trimmed();
        if (text.size() >= 2 && text.startsWith(QLatin1Char('#')) && text.endsWith(QLatin1Char('#'))) {
            stored = text;
            break;
        }
        QStringList items;
        for (const QString &item : text.split(QLatin1Char(','))) {
            if (!item.trimmed().isEmpty())
                items.append(item.trimmed());
        }
        // Without items the result is empty rather than "##". Otherwise "a, b" is joined to "a##b"
        // and framed as "#a##b#".
        stored = items.isEmpty() ? QString()
                                 : QLatin1Char('#') + items.join(QLatin1String("##")) + QLatin1Char('#');
        break;
    }
    default:
        break;
    }
    // Comes last so that it covers each kind and the splitting above still sees the marks as they
    // were.
    if (stored.contains(QLatin1Char('"')))
        stored.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return stored;
}

// Uses the same readers as preparedText, so a value is flagged here for the same failed reading as
// in the import. Only a number that reads is changed; blank values come back as they are without a
// problem.
QString CsvImport::previewText(const omField *field, const QString &value, Problem *problem) const
{
    *problem = NoProblem;
    const QString text = value.trimmed();
    if (text.isEmpty())
        return value;
    if (field->kind == FFT_Date) {
        qint64 day = 0;
        if (!readDate(text, &day))
            *problem = NotADate;
        return value;
    }
    if (field->kind == FFT_Number) {
        double number = 0;
        if (!readNumber(text, &number)) {
            *problem = NotANumber;
            return value;
        }
        return DecimalRound::fixed(number, decimalsOf(field));
    }
    if (field->kind == FFT_Time) {
        QString stored;
        if (!readTime(text, &stored))
            *problem = NotATime;
        return value;
    }
    if ((text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))) && !keepsLineBreaks(field))
        *problem = LineBreak;
    return value;
}

// The text is decoded even after an error and then holds the records before the malformed one.
CsvImport::Text CsvImport::importText(int mode, const std::function<void()> &serveEvents)
{
    Text result = importUtf8(mode, serveEvents);
    result.text = QString::fromUtf8(result.utf8.constData(), result.utf8.size());
    return result;
}

// Rewinds first, so it can follow any number of next() calls, and ends with the position behind
// the last record read. serveEvents runs between records, so it must not read from this object or
// give it another text.
CsvImport::Text CsvImport::importUtf8(int mode, const std::function<void()> &serveEvents)
{
    Text result;
    QStringList captions;
    for (int c : qAsConst(m_mapped))
        captions.append(m_captions.at(c));
    result.utf8 = QByteArray::number(mode) + '\n' + captions.join(m_separator).toUtf8() + '\n';
    // A first guess that saves most regrowing; stored values may be longer than the file's, and
    // append then enlarges the array.
    result.utf8.reserve(result.utf8.size() + m_text.size() - m_bodyPosition + 16);
    rewind();
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    int line = 0;
    while (true) {
        if (serveEvents && (result.records == 0 || sinceEvents.elapsed() >= 50)) {
            serveEvents();
            // Restarted after the call, so that the time spent in serveEvents does not count
            // towards the next interval.
            sinceEvents.restart();
        }
        const Read read = readPrepared(&line);
        if (read == End)
            break;
        // Ends the text at the first bad record. The lines before it stay in utf8, so a caller has
        // to look at errorLine or error before using them.
        if (read == Malformed) {
            QStringList values;
            cellTexts(&values);
            result.errorLine = line;
            result.error = lineError(line, values);
            break;
        }
        // Added only for complete records, so the problems of the malformed one are not counted.
        result.problemCounts += m_problems;
        result.utf8.append(m_prepared.data(), int(m_prepared.size()));
        result.utf8.append('\n');
        ++result.records;
    }
    result.problems = result.problemCounts.total();
    return result;
}
