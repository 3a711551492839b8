/*
 * Turns stored record lines into CSV text. The constructor resolves each field once to a display
 * form, a number of decimals and a text for empty values, so the loop over the records needs no
 * structure lookups. write() cuts the answer into lines and values, passes each value to
 * appendDisplay() and then to quoteCell(), and lets both work on the tail of one UTF-8 buffer that
 * goes to disk in pieces. Numbers and dates take a byte-level path first and fall back to QLocale
 * when that path declines. displayValue() uses the same display step without quoting.
 */
#include "CsvWriter.h"

#include "OM/field/omCalcField.h"
#include "OM/field/omFLinkField.h"
#include "OM/field/omNumberField.h"
#include "OM/field/omObjField.h"
#include "OM/fieldDisplay.h"
#include "OM/omObject.h"
#include "OM/omStructureLookup.h"
#include "classes/DecimalRound.h"
#include "classes/Enums.h"
#include "classes/WholeFile.h"
#include "classes/usefulFunctions.h"

#include <QDate>
#include <QElapsedTimer>

#include <algorithm>
#include <charconv>
#include <cstring>

using namespace Enums;

namespace {

// Longer chains of links than this can only be loops between objects.
const int maxLinkDepth = 32;

omObject *objectById(const omStructureLookup *structure, int id)
{
    return structure ? structure->getObject(id) : nullptr;
}

// The field whose form a column shows: an Object field shows the key field of the object it links
// to, a Link to field the field it points to, each followed on; null when a step is missing.
const omField *shownField(const omStructureLookup *structure, const omObject *object, const omField *field)
{
    // The loop follows one link per pass and gives up after 33 passes, so two objects whose key
    // fields link to each other end in null instead of an endless loop.
    for (int depth = 0; field && depth <= maxLinkDepth; ++depth) {
        if (field->kind == FFT_Object) {
            const auto link = dynamic_cast<const omObjField *>(field);
            // The object moves on together with the field, because a Link to field met on the next
            // pass looks up its linkFieldId in the object reached here.
            object = link ? objectById(structure, link->linkedObjectId) : nullptr;
            field = omObject::keyField(object);
        } else if (field->kind == FFT_LinkToField) {
            const auto link = dynamic_cast<const omFLinkField *>(field);
            const auto through = link && object ? dynamic_cast<const omObjField *>(object->fieldById(link->linkFieldId))
                                                : nullptr;
            object = through ? objectById(structure, through->linkedObjectId) : nullptr;
            field = object ? object->fieldById(link->linkedFieldId) : nullptr;
        } else {
            return field;
        }
    }
    return nullptr;
}

} // namespace

// m_digits is built from m_dateFormat, so m_dateFormat must stay declared before it in the class:
// members are initialised in the order of their declaration. Captions and columns are appended in
// step, one of each per field, and a null field still takes its place, with an empty caption.
CsvWriter::CsvWriter(const omStructureLookup *structure, const omObject *object, const QList<const omField *> &fields,
                     const QString &separator)
    : m_separator(separator)
    , m_dateFormat(usefulFunctions::instance ? usefulFunctions::instance->dateFormat() : QStringLiteral("dd.MM.yyyy"))
    , m_digits(m_dateFormat)
{
    for (const omField *field : fields) {
        m_captions.append(field ? field->fullName() : QString());
        Column column;
        column.emptyText = fieldDisplay::formatValue(structure, QString(), object, field, false, true).toStdString();
        const omField *shown = shownField(structure, object, field);
        // A chain that ended in null gives -1, which matches no kind, so the column stays Raw and
        // its stored text is written unchanged.
        switch (shown ? shown->kind : -1) {
        case FFT_Number:
            column.form = Number;
            column.decimals = static_cast<const omNumberField *>(shown)->decimals;
            break;
        case FFT_Calculation: {
            const auto calculation = static_cast<const omCalcField *>(shown);
            // A calculation has no form of its own: result kind 2 is shown as a date, any other
            // result kind as a number with the calculation's decimals.
            column.form = calculation->resultKind == 2 ? Date : Number;
            column.decimals = calculation->decimals;
            break;
        }
        case FFT_Date:
            column.form = Date;
            break;
        case FFT_Time:
            column.form = Time;
            break;
        case FFT_Combination:
            column.form = Combination;
            break;
        default:
            break;
        }
        m_columns.append(column);
    }
    m_separatorUtf8 = separator.toStdString();
    m_plainDigits = m_locale.zeroDigit() == QLatin1Char('0');
    m_decimalPoint = QString(m_locale.decimalPoint()).toStdString();
    m_negativeSign = QString(m_locale.negativeSign()).toStdString();
}

QString CsvWriter::oneLine(QString value)
{
    if (!value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n')))
        return value;
    // The pair has to go first. Replaced singly, "\r\n" would become four blanks instead of two.
    value.replace(QLatin1String("\r\n"), QLatin1String("  "));
    value.replace(QLatin1Char('\r'), QLatin1String("  "));
    value.replace(QLatin1Char('\n'), QLatin1String("  "));
    return value;
}

// Tries each place where the separator's first byte occurs. For the value "a:" and the separator
// "::", the match at ":" has inside = 1 and after = 1. The one byte left of the value equals the
// separator's start, and the separator's second byte equals its first, so a reader would cut one
// byte too early and the result is true. For "xa" and the separator "ab" the second comparison
// fails ("b" against "a"), so the result is false.
bool CsvWriter::separatorInside(const char *value, std::size_t size, const std::string &separator)
{
    if (separator.empty())
        return false;
    const char *const end = value + size;
    for (const char *at = value; at < end; ++at) {
        at = static_cast<const char *>(std::memchr(at, separator.front(), std::size_t(end - at)));
        if (!at)
            return false;
        // The separator found here takes what is left of the value, then the separator after it.
        const std::size_t inside = std::min(std::size_t(end - at), separator.size());
        // When the whole separator lies inside the value, after is 0 and the second comparison is
        // between empty ranges, which are equal.
        const std::size_t after = separator.size() - inside;
        if (std::memcmp(at, separator.data(), inside) == 0
            && separator.compare(inside, after, separator, 0, after) == 0)
            return true;
    }
    return false;
}

bool CsvWriter::usableSeparator(const QString &separator)
{
    if (separator.isEmpty() || separator.contains(QLatin1Char('|')) || separator.contains(QLatin1Char('"'))
        || separator.contains(QLatin1Char('\n')) || separator.contains(QLatin1Char('\r')))
        return false;
    // The first character alone is tested here, so a separator such as ";-" is accepted while "-;"
    // is refused.
    const QChar first = separator.front();
    return !(first >= QLatin1Char('0') && first <= QLatin1Char('9')) && first != QLatin1Char('-')
           && first != QLatin1Char('.') && first != QLatin1Char('#');
}

bool CsvWriter::mustQuote(const char *value, std::size_t size, const std::string &separator)
{
    return std::any_of(value, value + size, [](char c) { return c == '"' || c == '\n' || c == '\r'; })
           || separatorInside(value, size, separator);
}

// The test runs on UTF-8 bytes so that header cells follow the same rule as the record cells in
// quoteCell(). The value a"b becomes "a""b" with the enclosing marks.
QString CsvWriter::cell(const QString &value, const QString &separator)
{
    const QByteArray utf8 = value.toUtf8();
    if (!mustQuote(utf8.constData(), std::size_t(utf8.size()), separator.toStdString()))
        return value;
    return QLatin1Char('"') + QString(value).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString CsvWriter::headerLine() const
{
    QStringList cells;
    cells.reserve(m_captions.size());
    for (const QString &caption : m_captions)
        cells.append(cell(caption, m_separator));
    return cells.join(m_separator);
}

QString CsvWriter::numberText(const QString &stored, int decimals) const
{
    bool ok = false;
    double value = stored.toDouble(&ok);
    // The stored form with a decimal point is tried first and the locale's form second. In the
    // other order, a locale that groups thousands with "." could read a stored number differently.
    // Text that neither accepts is shown as 0.
    if (!ok)
        value = m_locale.toDouble(stored, &ok);
    if (!ok)
        value = 0;
    return DecimalRound::localized(m_locale, value, decimals, true);
}

QString CsvWriter::dateText(const QString &stored) const
{
    // A stored "0" means no date, so it gives an empty text and not the calendar day with Julian
    // day number 0.
    if (stored == QLatin1String("0"))
        return QString();
    bool ok = false;
    const qint64 day = stored.toLongLong(&ok);
    if (!ok)
        return stored;
    return m_locale.toString(QDate::fromJulianDay(day), m_dateFormat);
}

bool CsvWriter::appendPlainNumber(const char *stored, int size, int decimals, std::string *out) const
{
    return m_plainDigits
           && CsvDigits::appendPlainDecimal(stored, size, '.', decimals, m_negativeSign, m_decimalPoint, out);
}

// Must leave *out untouched when it returns false, because appendDisplay() then appends the text
// from QLocale at the same place. All the tests therefore come before the first append.
bool CsvWriter::appendPlainDate(qint64 day, std::string *out) const
{
    if (!m_plainDigits || !m_digits.numericDates())
        return false;
    int year = 0;
    int month = 0;
    int dayOfMonth = 0;
    // Years outside 1000 to 9999 do not have four digits, so they are left to QLocale and its own
    // rules for writing a year.
    if (!CsvDigits::civilDate(day, &year, &month, &dayOfMonth) || year < 1000 || year > 9999)
        return false;
    m_digits.appendDate(year, month, dayOfMonth, out);
    return true;
}

void CsvWriter::appendDisplay(int c, const char *stored, int size, std::string *out) const
{
    const Column &column = m_columns.at(c);
    // The text for an empty value was worked out in the constructor. Returning here also means
    // that the branches below can count on at least one byte.
    if (size == 0) {
        out->append(column.emptyText);
        return;
    }
    switch (column.form) {
    case Number:
        if (!appendPlainNumber(stored, size, qMax(0, column.decimals), out))
            out->append(numberText(QString::fromUtf8(stored, size), column.decimals).toStdString());
        return;
    case Date: {
        if (size == 1 && stored[0] == '0')
            return;
        qint64 day = 0;
        const auto read = std::from_chars(stored, stored + size, day);
        // The order of these tests matters: day is used only after the whole value was read as a
        // number. A value that from_chars refuses, such as "+5" or one with blanks around it, goes
        // to dateText(), whose toLongLong() is more lenient. Up to 18 characters always fit into a
        // qint64.
        if (size > 18 || read.ec != std::errc() || read.ptr != stored + size || !appendPlainDate(day, out))
            out->append(dateText(QString::fromUtf8(stored, size)).toStdString());
        return;
    }
    case Time:
        // Four characters that pass as a clock time get a colon in the middle, so "0930" shows
        // "09:30". Any other stored text leaves the switch and is appended as it is.
        if (size == 4 && CsvDigits::isClockTime(stored, stored + 2)) {
            out->append(stored, 2);
            out->push_back(':');
            out->append(stored + 2, 2);
            return;
        }
        break;
    case Combination:
        // "#a##b#" shows "a, b".
        for (int i = 0; i < size; ++i) {
            if (stored[i] != '#') {
                out->push_back(stored[i]);
            } else if (i + 1 < size && stored[i + 1] == '#') {
                out->append(", ", 2);
                ++i;
            }
        }
        return;
    case Raw:
        break;
    }
    out->append(stored, size);
}

QString CsvWriter::displayValue(int c, const QString &stored) const
{
    const QByteArray text = stored.toUtf8();
    std::string shown;
    appendDisplay(c, text.constData(), text.size(), &shown);
    return QString::fromStdString(shown);
}

// start is the buffer's size before the cell was appended, so the test sees this cell alone and
// not the separators written before it. The cell is copied out before the buffer is cut back,
// since the doubled marks make it longer than the space it had.
void CsvWriter::quoteCell(std::size_t start, std::string *out) const
{
    if (!mustQuote(out->data() + start, out->size() - start, m_separatorUtf8))
        return;
    const std::string text = out->substr(start);
    out->resize(start);
    out->push_back('"');
    for (const char c : text) {
        if (c == '"')
            out->push_back('"');
        out->push_back(c);
    }
    out->push_back('"');
}

// error must point to a string, as it is written without a test on every failure; skipped and
// progress may be left out. When a piece cannot be written, the function returns before commit()
// and leaves *skipped as it was.
bool CsvWriter::write(const QString &path, const QByteArray &storedLines, QString *error, int *skipped,
                      const std::function<void(int, int)> &progress) const
{
    // Written in pieces made here; a piece the disk refuses is told at once.
    WholeFile file(path);
    if (!file.open()) {
        *error = file.failureText();
        return false;
    }
    // The file is made in a buffer written out in pieces; each value is found, shown and quoted
    // in place, in UTF-8.
    const std::size_t bufferSize = 1 << 16;
    std::string out;
    // Twice the limit is reserved because the buffer is emptied only after a line has pushed it
    // past 65536 bytes; the surplus usually fits without a new allocation.
    out.reserve(2 * bufferSize);
    out.append(headerLine().toStdString());
    out.push_back('\n');
    const char *const begin = storedLines.constData();
    const char *const end = begin + storedLines.size();
    // Lines are joined and not terminated by "\n", so there is one more line than there are line
    // breaks. The count is needed beforehand as the total for progress.
    int count = 1;
    for (const char *at = begin; (at = static_cast<const char *>(std::memchr(at, '\n', std::size_t(end - at)))); ++at)
        ++count;
    const int columns = m_columns.size();
    const std::string &separator = m_separatorUtf8;
    // The next separator from `from` on, or `to`.
    const auto nextSeparator = [&separator](const char *from, const char *to) {
        // An empty separator is found nowhere, so the whole line then counts as one value.
        while (!separator.empty() && from < to) {
            const auto found = static_cast<const char *>(std::memchr(from, separator.front(), std::size_t(to - from)));
            if (!found || std::size_t(to - found) < separator.size())
                break;
            if (std::equal(separator.cbegin(), separator.cend(), found))
                return found;
            // The search goes on one byte further, not a whole separator further, or overlapping
            // starts would be missed: for the separator "ab" in "aab", the try at 0 fails and the
            // one at 1 matches.
            from = found + 1;
        }
        return to;
    };
    QVector<const char *> cuts(columns + 1);
    int left = 0;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    const char *line = begin;
    for (int j = 0; j < count; ++j) {
        const auto newline = static_cast<const char *>(std::memchr(line, '\n', std::size_t(end - line)));
        const char *lineEnd = newline ? newline : end;
        // The starts of the values and the end of the line, when there are as many as columns.
        int values = 0;
        // Stops after columns + 1 values, which is enough to know that the line has too many. A
        // separator at the very end of the line still opens a last, empty value.
        for (const char *at = line; values <= columns;) {
            cuts[qMin(values, columns)] = at;
            ++values;
            const char *cut = nextSeparator(at, lineEnd);
            if (cut == lineEnd)
                break;
            at = cut + separator.size();
        }
        if (values == columns) {
            // Places the end as if one more separator followed, so that one length formula serves
            // the last column too. For "a;bc" with ";" the cuts are 0, 2 and 5, which gives the
            // lengths 2 - 1 - 0 = 1 and 5 - 1 - 2 = 2.
            cuts[columns] = lineEnd + separator.size();
            for (int c = 0; c < columns; ++c) {
                if (c > 0)
                    out.append(separator);
                const std::size_t start = out.size();
                appendDisplay(c, cuts.at(c), int(cuts.at(c + 1) - separator.size() - cuts.at(c)), &out);
                quoteCell(start, &out);
            }
            out.push_back('\n');
        } else {
            ++left;
        }
        line = lineEnd + 1;
        // The clock is read only at every 256th line, which keeps its cost out of the loop.
        // Skipped lines count as progress too.
        if (progress && (j + 1 == count || ((j & 0xFF) == 0 && sinceProgress.elapsed() >= 100))) {
            progress(j + 1, count);
            sinceProgress.restart();
        }
        if (out.size() > bufferSize) {
            if (!file.write(out.data(), qint64(out.size()))) {
                *error = file.failureText();
                return false;
            }
            out.clear();
        }
    }
    if (!file.write(out.data(), qint64(out.size()))) {
        *error = file.failureText();
        return false;
    }
    if (skipped)
        *skipped = left;
    // The last step on purpose: until the commit succeeds, an earlier file at this path keeps its
    // content.
    if (!file.commit()) {
        *error = file.failureText();
        return false;
    }
    return true;
}
