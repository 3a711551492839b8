/*
 * Turns lines of stored values into a CSV file with a header, showing each value as its column
 * demands. The constructor works out a form for each column once, and write then goes over the
 * lines as UTF-8 bytes: appendDisplay converts a value and appendCell quotes it. Plain numbers and
 * dates are handled digit by digit in appendPlainNumber and appendPlainDate; when these decline,
 * the slower numberText and dateText take over through QLocale. Both ways must give the same text
 * for the same value.
 */
#include "CsvWriter.h"

#include "OM/field/omCalcField.h"
#include "OM/field/omFLinkField.h"
#include "OM/field/omNumberField.h"
#include "OM/field/omObjField.h"
#include "OM/fieldDisplay.h"
#include "OM/omObject.h"
#include "OM/omStructureLookup.h"
#include "classes/Enums.h"
#include "classes/usefulFunctions.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSaveFile>

#include <algorithm>
#include <charconv>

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
    // Each step replaces object together with field, because the ids of the next step are looked
    // up in the object just reached. The depth limit ends loops of links, which then give null.
    for (int depth = 0; field && depth <= maxLinkDepth; ++depth) {
        if (field->kind == FFT_Object) {
            const auto link = dynamic_cast<const omObjField *>(field);
            object = link ? objectById(structure, link->linkedObjectId) : nullptr;
            field = omObject::keyField(object);
        } else if (field->kind == FFT_LinkToField) {
            const auto link = dynamic_cast<const omFLinkField *>(field);
            // A Link to field names two fields: linkFieldId is an Object field of the current
            // object, and linkedFieldId is a field of the object that one points to.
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

// Prepares all that depends only on the column or the locale, so that write does not repeat it for
// each value. Captions and columns get an entry even for a null field, which keeps their indexes
// in step with the stored values.
CsvWriter::CsvWriter(const omStructureLookup *structure, const omObject *object, const QList<const omField *> &fields,
                     const QString &separator)
    : m_separator(separator)
    , m_dateFormat(usefulFunctions::instance ? usefulFunctions::instance->dateFormat() : QStringLiteral("dd.MM.yyyy"))
{
    for (const omField *field : fields) {
        m_captions.append(field ? field->fullName() : QString());
        Column column;
        // The text for an empty value is formatted once here and copied by appendDisplay.
        column.emptyText = fieldDisplay::formatValue(structure, QString(), object, field, false, true).toUtf8();
        const omField *shown = shownField(structure, object, field);
        // A field that leads nowhere gets -1 and, like the kinds not listed, keeps the column's
        // initial form.
        switch (shown ? shown->kind : -1) {
        case FFT_Number:
            column.form = Number;
            // The casts are not checked at run time: a field's kind has to agree with its class.
            column.decimals = static_cast<const omNumberField *>(shown)->decimals;
            break;
        case FFT_Calculation: {
            const auto calculation = static_cast<const omCalcField *>(shown);
            // A calculation is shown as a date for resultKind 2 and as a number for the others.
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
    m_separatorUtf8 = separator.toUtf8();
    // With a locale whose digits are not 0 to 9, both plain writers decline and QLocale does the
    // work.
    m_plainDigits = m_locale.zeroDigit() == QLatin1Char('0');
    m_decimalPoint = QString(m_locale.decimalPoint()).toUtf8();
    m_negativeSign = QString(m_locale.negativeSign()).toUtf8();
    // Formats of day, month and year numbers ("dd.MM.yyyy", "M/d/yy") are written without
    // QLocale; any other letter or a quotation leaves dates to it.
    for (int i = 0; i < m_dateFormat.size();) {
        const QChar c = m_dateFormat.at(i);
        int j = i;
        while (j < m_dateFormat.size() && m_dateFormat.at(j) == c)
            ++j;
        DatePiece piece;
        piece.width = j - i;
        if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) {
            piece.letter = char(c.unicode());
            // Accepted are one or two letters for d and M, and two or four for y. An empty
            // m_datePieces is the sign for appendPlainDate to decline, so the pieces collected so
            // far are thrown away.
            if (c == QLatin1Char('y') ? piece.width != 2 && piece.width != 4 : piece.width > 2) {
                m_datePieces.clear();
                break;
            }
        } else if (c.isLetter() || c == QLatin1Char('\'')) {
            m_datePieces.clear();
            break;
        } else {
            piece.literal = m_dateFormat.mid(i, j - i).toUtf8();
        }
        m_datePieces.append(piece);
        i = j;
    }
}

// Puts two spaces in place of each line break, so that a value fits on one line.
QString CsvWriter::oneLine(QString value)
{
    if (!value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n')))
        return value;
    // The pair has to go first; replaced one by one, its two characters would give four spaces.
    value.replace(QLatin1String("\r\n"), QLatin1String("  "));
    value.replace(QLatin1Char('\r'), QLatin1String("  "));
    value.replace(QLatin1Char('\n'), QLatin1String("  "));
    return value;
}

// Quotes a value only if it holds a quotation mark, a line break or the separator: a"b becomes
// "a""b". This is the QString counterpart of appendCell, and the two must follow the same rules
// for the header to match the rows.
QString CsvWriter::cell(const QString &value, const QString &separator)
{
    if (!value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r'))
        && (separator.isEmpty() || !value.contains(separator)))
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
    if (!ok)
        value = m_locale.toDouble(stored, &ok);
    if (!ok)
        value = 0;
    QString text = m_locale.toString(value, 'f', qMax(0, decimals));
    text.remove(m_locale.groupSeparator());
    return text;
}

// A stored "0" means no date and gives an empty text; text that is not a whole number is returned
// unchanged.
QString CsvWriter::dateText(const QString &stored) const
{
    if (stored == QLatin1String("0"))
        return QString();
    bool ok = false;
    const qint64 day = stored.toLongLong(&ok);
    if (!ok)
        return stored;
    return m_locale.toString(QDate::fromJulianDay(day), m_dateFormat);
}

namespace {

// Appends a number of at least `width` digits, padded with zeros.
void appendDigits(qint64 number, int width, QByteArray *out)
{
    // The longest 64-bit number has 20 characters with its sign, so 24 are enough.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    // Pads but does not shorten: with width 2, 5 gives "05"; with width 1, 12 stays "12".
    for (int pad = width - int(end - digits); pad > 0; --pad)
        out->append('0');
    out->append(digits, int(end - digits));
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// Writes a stored number without going through a double. It returns false before anything is
// appended, so the caller can fall back to numberText on the same buffer. size must be at least 1,
// as the first character is read at once.
bool CsvWriter::appendPlainNumber(const char *stored, int size, int decimals, QByteArray *out) const
{
    // A plain decimal "-?digits(.digits)?" without a leading zero, whose digits fit the shown
    // decimals and 15 digits in all: the double read from it shows just these digits again.
    if (!m_plainDigits)
        return false;
    int i = stored[0] == '-' ? 1 : 0;
    const int whole = i;
    while (i < size && isDigit(stored[i]))
        ++i;
    const int wholeDigits = i - whole;
    int fraction = i;
    int fractionDigits = 0;
    if (i < size && stored[i] == '.') {
        fraction = ++i;
        while (i < size && isDigit(stored[i]))
            ++i;
        fractionDigits = i - fraction;
        // A point without digits after it, as in "5.", is left to the fallback.
        if (fractionDigits == 0)
            return false;
    }
    // With two decimals "12.5" passes, while "1.239" has to be rounded and "007" has leading
    // zeros. Thirteen whole digits with three decimals make 16 and are declined as well.
    if (i != size || wholeDigits == 0 || (wholeDigits > 1 && stored[whole] == '0') || fractionDigits > decimals
        || wholeDigits + decimals > 15)
        return false;
    // A negative zero is left to QLocale.
    if (whole == 1 && std::all_of(stored + 1, stored + size, [](char c) { return c == '0' || c == '.'; }))
        return false;
    if (whole == 1)
        out->append(m_negativeSign);
    out->append(stored + whole, wholeDigits);
    if (decimals > 0) {
        out->append(m_decimalPoint);
        out->append(stored + fraction, fractionDigits);
        // Missing decimals are filled with zeros: "12.5" with two decimals ends in "50".
        for (int pad = decimals - fractionDigits; pad > 0; --pad)
            out->append('0');
    }
    return true;
}

// Like appendPlainNumber, decides before it appends. day is a Julian day number.
bool CsvWriter::appendPlainDate(qint64 day, QByteArray *out) const
{
    if (!m_plainDigits || m_datePieces.isEmpty())
        return false;
    const QDate date = QDate::fromJulianDay(day);
    // Within these years a four-digit year needs neither padding nor a sign.
    if (!date.isValid() || date.year() < 1000 || date.year() > 9999)
        return false;
    for (const DatePiece &piece : m_datePieces) {
        switch (piece.letter) {
        case 'd':
            appendDigits(date.day(), piece.width, out);
            break;
        case 'M':
            appendDigits(date.month(), piece.width, out);
            break;
        case 'y':
            // A two-digit year keeps its zero: 2005 gives 5, padded to "05".
            appendDigits(piece.width == 2 ? date.year() % 100 : date.year(), piece.width, out);
            break;
        default:
            out->append(piece.literal);
            break;
        }
    }
    return true;
}

// Appends the shown form of one stored value, without quoting. Values that do not fit the form of
// their column are still written, by a fallback or unchanged.
void CsvWriter::appendDisplay(int c, const char *stored, int size, QByteArray *out) const
{
    const Column &column = m_columns.at(c);
    if (size == 0) {
        out->append(column.emptyText);
        return;
    }
    switch (column.form) {
    case Number:
        if (!appendPlainNumber(stored, size, qMax(0, column.decimals), out))
            out->append(numberText(QString::fromUtf8(stored, size), column.decimals).toUtf8());
        return;
    case Date: {
        if (size == 1 && stored[0] == '0')
            return;
        qint64 day = 0;
        const auto read = std::from_chars(stored, stored + size, day);
        // The number has to use up the whole text. The conditions are checked from left to right,
        // so appendPlainDate only sees a day that was read completely, and whatever fails goes to
        // dateText.
        if (size > 18 || read.ec != std::errc() || read.ptr != stored + size || !appendPlainDate(day, out))
            out->append(dateText(QString::fromUtf8(stored, size)).toUtf8());
        return;
    }
    case Time:
        // "0830" becomes "08:30"; "2460" or any other text leaves the switch and is written as
        // stored.
        if (size == 4 && std::all_of(stored, stored + 4, isDigit) && (stored[0] - '0') * 10 + stored[1] - '0' < 24
            && (stored[2] - '0') * 10 + stored[3] - '0' < 60) {
            out->append(stored, 2);
            out->append(':');
            out->append(stored + 2, 2);
            return;
        }
        break;
    case Combination:
        // "#a##b#" shows "a, b".
        for (int i = 0; i < size; ++i) {
            // A single "#" is dropped and a double one becomes ", ". In "#a##b#" the first and
            // last marks vanish and the middle pair separates a from b.
            if (stored[i] != '#') {
                out->append(stored[i]);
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

// Gives the text that write would put into a cell of column c, before quoting.
QString CsvWriter::displayValue(int c, const QString &stored) const
{
    const QByteArray text = stored.toUtf8();
    QByteArray shown;
    appendDisplay(c, text.constData(), text.size(), &shown);
    return QString::fromUtf8(shown);
}

// Quotes on the same conditions as cell, but on UTF-8 bytes. For an empty separator, first is a
// character that already calls for quoting, so it adds no case of its own.
void CsvWriter::appendCell(const char *text, int size, QByteArray *out) const
{
    const char first = m_separatorUtf8.isEmpty() ? '"' : m_separatorUtf8.at(0);
    bool quote = false;
    for (int i = 0; i < size && !quote; ++i) {
        const char c = text[i];
        // The remaining length is checked before the comparison, so a separator longer than the
        // rest of the value is not read past its end.
        quote = c == '"' || c == '\n' || c == '\r'
                || (c == first && !m_separatorUtf8.isEmpty() && size - i >= m_separatorUtf8.size()
                    && std::equal(m_separatorUtf8.cbegin(), m_separatorUtf8.cend(), text + i));
    }
    if (!quote) {
        out->append(text, size);
        return;
    }
    out->append('"');
    for (int i = 0; i < size; ++i) {
        if (text[i] == '"')
            out->append('"');
        out->append(text[i]);
    }
    out->append('"');
}

// storedLines holds one record per line, with values divided by the same separator and not quoted.
// Lines with another number of values than there are columns are left out and counted in skipped.
// QSaveFile replaces the target only on commit, so an earlier file survives a failure.
bool CsvWriter::write(const QString &path, const QByteArray &storedLines, QString *error, int *skipped,
                      const std::function<void(int, int)> &progress) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    // The file is made in a buffer written out in large pieces; each value is found, shown and
    // quoted in place, in UTF-8.
    const int bufferSize = 1 << 20;
    QByteArray out;
    out.reserve(bufferSize + (1 << 16));
    out.append(headerLine().toUtf8());
    out.append('\n');
    const char *const begin = storedLines.constData();
    const char *const end = begin + storedLines.size();
    // Lines are counted as line feeds plus one, so a final line feed adds an empty last line. That
    // line holds one empty value: it is skipped unless there is exactly one column.
    const int count = int(std::count(begin, end, '\n')) + 1;
    const int columns = m_columns.size();
    const QByteArray &separator = m_separatorUtf8;
    const auto nextSeparator = [&separator](const char *from, const char *to) {
        return separator.isEmpty() ? to : std::search(from, to, separator.cbegin(), separator.cend());
    };
    QVector<const char *> cuts(columns + 1);
    QByteArray shown;
    shown.reserve(256);
    int left = 0;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    const char *line = begin;
    for (int j = 0; j < count; ++j) {
        const char *lineEnd = std::find(line, end, '\n');
        // The starts of the values and the end of the line, when there are as many as columns.
        int values = 0;
        // Stops after one value too many, which is enough to tell that the line does not fit: with
        // three columns, "a;b" gives 2 and "a;b;c;d;e" gives 4. A final separator counts as an
        // empty last value.
        for (const char *at = line; values <= columns;) {
            cuts[qMin(values, columns)] = at;
            ++values;
            const char *cut = nextSeparator(at, lineEnd);
            if (cut == lineEnd)
                break;
            at = cut + separator.size();
        }
        if (values == columns) {
            // The end is set as if a separator followed, so one formula gives each length. For
            // "ab;c" the cuts are 0, 3 and 5, and the lengths 3-1-0 = 2 and 5-1-3 = 1.
            cuts[columns] = lineEnd + separator.size();
            for (int c = 0; c < columns; ++c) {
                if (c > 0)
                    out.append(separator);
                // Emptied but not released, so its memory serves the next value.
                shown.resize(0);
                appendDisplay(c, cuts.at(c), int(cuts.at(c + 1) - separator.size() - cuts.at(c)), &shown);
                appendCell(shown.constData(), shown.size(), &out);
            }
            out.append('\n');
        } else {
            ++left;
        }
        line = lineEnd + 1;
        // The clock is asked only every 256 lines, and progress is reported after at least 100 ms;
        // the last line is reported regardless, so a caller sees count of count.
        if (progress && (j + 1 == count || ((j & 0xFF) == 0 && sinceProgress.elapsed() >= 100))) {
            progress(j + 1, count);
            sinceProgress.restart();
        }
        if (out.size() > bufferSize) {
            // The result need not be checked here: QSaveFile remembers a failed write and commit
            // then returns false.
            file.write(out);
            out.resize(0);
        }
    }
    file.write(out);
    if (skipped)
        *skipped = left;
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
