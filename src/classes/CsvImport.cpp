/*
 * Reads CSV text and turns it into the line-based text of an import: a mode line, a caption line
 * and a line for each record. setText comes first: it reads the header record, matches captions to
 * importable fields and remembers where the body starts. After that next reads one record at a
 * time and importText runs it over the whole body. All reading shares the cursor m_position and
 * the line counter m_line, while m_prepared, m_problems and m_fault describe just the record read
 * last.
 */
#include "CsvImport.h"

#include "OM/field/omCalcField.h"
#include "OM/field/omField.h"
#include "OM/field/omNumberField.h"
#include "OM/omObject.h"
#include "classes/Enums.h"
#include "classes/CsvWriter.h"
#include "classes/Translator.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSet>
#include <QTime>

using namespace Enums;

namespace {

// A field that is not an omNumberField, or a null one, counts as having no decimals.
int decimalsOf(const omField *field)
{
    const auto number = dynamic_cast<const omNumberField *>(field);
    return number ? number->decimals : 0;
}

} // namespace

// Cuts the date format into runs of one repeated character, which readDate walks through in order.
// "dd.MM.yyyy" gives five pieces: dd, ".", MM, "." and yyyy.
CsvImport::CsvImport(const omObject *object, const QString &separator, const QString &dateFormat)
    : m_object(object)
    , m_separator(separator)
    , m_dateFormat(dateFormat)
{
    // Formats of day, month and year numbers ("dd.MM.yyyy", "M/d/yy") are read without QDate's
    // general parser; any other letter leaves the reading to it.
    for (int i = 0; i < dateFormat.size();) {
        const QChar c = dateFormat.at(i);
        int j = i;
        while (j < dateFormat.size() && dateFormat.at(j) == c)
            ++j;
        DatePiece piece;
        if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) {
            piece.letter = c;
            piece.width = j - i;
            // "MMM" or "yyy" ends the plain reading. The pieces are still collected, but readDate
            // ignores them once m_plainDateFormat is false.
            if (piece.width > 2 && !(c == QLatin1Char('y') && piece.width == 4))
                m_plainDateFormat = false;
        } else if (c.isLetter() || c == QLatin1Char('\'')) {
            m_plainDateFormat = false;
        } else {
            piece.literal = dateFormat.mid(i, j - i);
        }
        m_datePieces.append(piece);
        i = j;
    }
}

// Starts over with a new text. m_fields gets one entry per caption, null where the column is not
// imported, and m_mapped lists the columns that have a field, so values, captions and fields share
// one column index.
void CsvImport::setText(const QString &text)
{
    m_text = text;
    // A byte order mark would otherwise become part of the first caption, and that column would
    // find no field.
    if (m_text.startsWith(QChar(0xFEFF)))
        m_text.remove(0, 1);
    m_position = 0;
    m_line = 1;
    m_captions.clear();
    m_fields.clear();
    m_mapped.clear();
    bool closed = true;
    readRecord(&m_captions, &closed);
    m_bodyPosition = m_position;
    m_bodyLine = m_line;
    QSet<const omField *> taken;
    for (int c = 0; c < m_captions.size(); ++c) {
        const omField *field = omObject::fieldByFullName(m_object, m_captions.at(c));
        // When two captions name the same field, the first column keeps it; the later one still
        // counts as a column of the record but is not imported.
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
    m_position = m_bodyPosition;
    m_line = m_bodyLine;
}

// Reads one record from m_position and leaves the cursor behind its line end. False means that
// only line ends were left; an unclosed quotation still returns true, with closed set to false.
bool CsvImport::readRecord(QStringList *values, bool *closed)
{
    values->clear();
    *closed = true;
    const int size = m_text.size();
    // Nothing but line ends left: no record.
    int rest = m_position;
    // This only looks ahead. An empty line followed by more records is not skipped: it is read
    // below as a record with a single empty value.
    while (rest < size && (m_text.at(rest) == QLatin1Char('\n') || m_text.at(rest) == QLatin1Char('\r')))
        ++rest;
    if (rest >= size) {
        m_position = size;
        return false;
    }
    const QChar *const text = m_text.constData();
    const QChar first = m_separator.isEmpty() ? QChar(QLatin1Char('\n')) : m_separator.at(0);
    QString value;
    bool quoted = false;
    while (true) {
        // The last record may lack a line end. After a final separator, value is empty here and is
        // still appended, so "a;" gives two values.
        if (m_position >= size) {
            values->append(value);
            return true;
        }
        const QChar c = text[m_position];
        // A quotation mark opens a quotation only at the start of a value; in ab"c it is an
        // ordinary character.
        if (c == QLatin1Char('"') && value.isEmpty() && !quoted) {
            quoted = true;
            ++m_position;
            while (true) {
                const int quote = m_text.indexOf(QLatin1Char('"'), m_position);
                // Without a closing mark the rest of the text becomes the value, which puts the
                // cursor at the end, so the next call finds no record.
                if (quote < 0) {
                    value += m_text.midRef(m_position);
                    m_line += m_text.midRef(m_position).count(QLatin1Char('\n'));
                    m_position = size;
                    values->append(value);
                    *closed = false;
                    return true;
                }
                const QStringRef piece = m_text.midRef(m_position, quote - m_position);
                // Line ends inside quotations are counted too, so that later records are reported
                // with their line in the text and not with their record number.
                m_line += piece.count(QLatin1Char('\n'));
                value += piece;
                // A doubled mark stands for one mark and the quotation goes on: "a ""b""" is read
                // in the pieces a, b and an empty one, and gives a "b".
                if (quote + 1 < size && m_text.at(quote + 1) == QLatin1Char('"')) {
                    value += QLatin1Char('"');
                    m_position = quote + 2;
                    continue;
                }
                m_position = quote + 1;
                break;
            }
            // The value is not finished by its closing mark: text up to the next separator or line
            // end is added to it, so "a"b gives ab.
            continue;
        }
        if (c == first && !m_separator.isEmpty() && m_text.midRef(m_position, m_separator.size()) == m_separator) {
            values->append(value);
            value.clear();
            quoted = false;
            m_position += m_separator.size();
            continue;
        }
        if (c == QLatin1Char('\n')) {
            values->append(value);
            ++m_position;
            ++m_line;
            return true;
        }
        // The carriage return of a CR LF pair is dropped and the line feed ends the record on the
        // next turn. A lone carriage return falls through and stays in the value.
        if (c == QLatin1Char('\r') && m_position + 1 < size && text[m_position + 1] == QLatin1Char('\n')) {
            ++m_position;
            continue;
        }
        // This character and those after it up to the next line end or separator are plain.
        int run = m_position + 1;
        // The run starts one character further on, so the loop advances even at a character that
        // merely begins like the separator: with "||", the text a|b is read as "a" and then "|b".
        while (run < size && text[run] != first && text[run] != QLatin1Char('\n') && text[run] != QLatin1Char('\r'))
            ++run;
        value.append(text + m_position, run - m_position);
        m_position = run;
    }
}

// Reads a record and fills m_prepared with its mapped values in stored form. The line is taken
// before reading, so a record spanning several lines is reported by its first one. m_fault has a
// meaning only after Malformed.
CsvImport::Read CsvImport::next(QStringList *values, int *line)
{
    *line = m_line;
    bool closed = true;
    if (!readRecord(values, &closed))
        return End;
    m_fault = !closed ? Unclosed : WrongCount;
    // The count is compared with all captions, including columns without a field, since a missing
    // value would shift those after it.
    if (!closed || values->size() != m_captions.size())
        return Malformed;
    m_fault = HoldsSeparator;
    // Dates and numbers are written anew; any other value is stored as read.
    m_prepared.clear();
    m_problems = 0;
    for (int c : qAsConst(m_mapped)) {
        const omField *field = m_fields.at(c);
        Problem problem = NoProblem;
        m_prepared.append(prepare(field, values->at(c), &problem));
        if (problem != NoProblem)
            ++m_problems;
        // importText joins the prepared values with the separator and without quotation marks, so
        // a separator inside a value would be read as a column boundary. m_prepared is incomplete
        // after this return.
        if (field->kind != FFT_Date && field->kind != FFT_Number && m_prepared.last().contains(m_separator))
            return Malformed;
    }
    return Record;
}

// Builds rich text for the fault that next noted, so it has to be called before another record is
// read. Separator and values are escaped to show markup characters as they are.
QString CsvImport::lineError(int line, const QStringList &values) const
{
    const QString separator = m_separator.toHtmlEscaped();
    QString text;
    switch (m_fault) {
    case Unclosed:
        text = trc(QStringLiteral("A quotation mark in line %1 is never closed - data will not be imported")).arg(line);
        break;
    case HoldsSeparator:
        text = trc(QStringLiteral("A value in line %1 holds the separator ( <b>%2</b> ) - data will not be imported"))
                   .arg(line)
                   .arg(separator);
        break;
    case WrongCount:
        text = trc(QStringLiteral("Line %1 does not have %2 values separated by ( <b>%3</b> ) - data will not be "
                                  "imported"))
                   .arg(line)
                   .arg(m_captions.size())
                   .arg(separator);
        break;
    }
    QStringList shown;
    for (const QString &value : values)
        shown.append(value.toHtmlEscaped());
    // The values are added after the placeholders are filled, so a "%1" inside a value stays as it
    // is.
    return text + QLatin1String("<br/>") + shown.join(QLatin1String("<b>") + separator + QLatin1String("</b>"));
}

// Reads a date into its Julian day number. On failure day is left untouched, which is why the
// callers set it to 0 beforehand.
bool CsvImport::readDate(const QString &text, qint64 *day) const
{
    QDate date;
    if (!m_plainDateFormat) {
        date = QDate::fromString(text, m_dateFormat);
    } else {
        int d = 0, m = 0, y = 0;
        int at = 0;
        for (const DatePiece &piece : m_datePieces) {
            if (piece.letter.isNull()) {
                if (text.midRef(at, piece.literal.size()) != piece.literal)
                    return false;
                at += piece.literal.size();
                continue;
            }
            // Days and months take one or two digits, years their width.
            const int most = piece.letter == QLatin1Char('y') ? piece.width : 2;
            // With "dd.MM.yyyy", "5.12.2024" is accepted: d takes 5 and stops at the dot, M takes
            // 12, y needs all four digits.
            const int least = piece.letter == QLatin1Char('y') ? piece.width : 1;
            int digits = 0;
            int number = 0;
            while (digits < most && at < text.size() && text.at(at).isDigit()) {
                number = number * 10 + text.at(at).digitValue();
                ++at;
                ++digits;
            }
            if (digits < least)
                return false;
            // Two-digit years belong to the 1900s: "24" read by "yy" becomes 1924.
            if (piece.letter == QLatin1Char('d'))
                d = number;
            else if (piece.letter == QLatin1Char('M'))
                m = number;
            else
                y = piece.width == 2 ? 1900 + number : number;
        }
        if (at != text.size())
            return false;
        // A part that the format lacks is still 0 here, which makes the date invalid, as does a
        // day such as 31 February.
        date = QDate(y, m, d);
    }
    if (!date.isValid())
        return false;
    *day = date.toJulianDay();
    return true;
}

// The locale's notation is tried first and the C notation with a decimal point second, so text
// that both can read gets the locale's meaning. On failure the number is 0.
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

// Converts a value as read into its stored form. An unreadable date or number is still stored, as
// 0, and reported through problem; an empty one becomes 0 without a problem.
QString CsvImport::prepare(const omField *field, const QString &value, Problem *problem) const
{
    *problem = NoProblem;
    // Line breaks inside a value would end a line of the import text.
    QString stored = CsvWriter::oneLine(value);
    switch (field->kind) {
    case FFT_String:
        stored = stored.trimmed();
        break;
    case FFT_Date: {
        const QString text = stored.trimmed();
        qint64 day = 0;
        if (!text.isEmpty() && !readDate(text, &day))
            *problem = NotADate;
        stored = QString::number(day);
        break;
    }
    case FFT_Time: {
        const QTime time = QTime::fromString(stored.trimmed(), QStringLiteral("HH:mm"));
        // "08:30" is stored as "0830". Text that is no such time stays as read and raises no
        // problem.
        if (time.isValid())
            stored = time.toString(QStringLiteral("HHmm"));
        break;
    }
    case FFT_Number: {
        const QString text = stored.trimmed();
        double number = 0;
        if (!text.isEmpty() && !readNumber(text, &number))
            *problem = NotANumber;
        // Written with a decimal point whatever the locale, and rounded to the field's decimals:
        // 2.678 with two decimals becomes "2.68".
        stored = QString::number(number, 'f', qMax(0, decimalsOf(field)));
        break;
    }
    case FFT_Combination: {
        // As exported, "a, b"; a value already in stored form "#a##b#" stays.
        const QString text = stored.trimmed();
        // The size check keeps a single "#" from passing as both the opening and the closing mark.
        if (text.size() >= 2 && text.startsWith(QLatin1Char('#')) && text.endsWith(QLatin1Char('#'))) {
            stored = text;
            break;
        }
        QStringList items;
        // "a, b" becomes the items a and b and then "#a##b#"; empty items, as in "a,,b", are
        // dropped.
        for (const QString &item : text.split(QLatin1Char(','))) {
            if (!item.trimmed().isEmpty())
                items.append(item.trimmed());
        }
        stored = items.isEmpty() ? QString()
                                 : QLatin1Char('#') + items.join(QLatin1String("##")) + QLatin1Char('#');
        break;
    }
    default:
        break;
    }
    // Marks are doubled last, for each kind of field, so next looks for the separator in the
    // doubled text.
    if (stored.contains(QLatin1Char('"')))
        stored.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return stored;
}

// Applies the same date and number checks as prepare, but for showing: unreadable text is returned
// as typed instead of 0, and dates keep their written form. Only numbers are rewritten, with the
// field's decimals.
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
        return QString::number(number, 'f', qMax(0, decimalsOf(field)));
    }
    return value;
}

// Stops at the first malformed record; the text then still holds the records before it, so a
// caller has to look at error before using it. Unreadable dates and numbers do not stop it and are
// added up in problems.
CsvImport::Text CsvImport::importText(int mode, const std::function<void()> &serveEvents)
{
    Text result;
    QStringList captions;
    for (int c : qAsConst(m_mapped))
        captions.append(m_captions.at(c));
    result.text = QString::number(mode) + QLatin1Char('\n') + captions.join(m_separator) + QLatin1Char('\n');
    result.text.reserve(result.text.size() + m_text.size() - m_bodyPosition + 16);
    // Records already taken through next would otherwise be missing from the result.
    rewind();
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    QStringList values;
    int line = 0;
    while (true) {
        // Called before the first record and then at intervals of at least 50 ms. The callback
        // must not call setText, rewind or next on this object, since the loop relies on their
        // shared cursor.
        if (serveEvents && (result.records == 0 || sinceEvents.elapsed() >= 50)) {
            serveEvents();
            sinceEvents.restart();
        }
        const Read read = next(&values, &line);
        if (read == End)
            break;
        if (read == Malformed) {
            result.errorLine = line;
            result.error = lineError(line, values);
            break;
        }
        result.problems += m_problems;
        result.text += m_prepared.join(m_separator);
        result.text += QLatin1Char('\n');
        ++result.records;
    }
    return result;
}
