/*
 * Reads and writes dates and plain decimals digit by digit, without a locale. The constructor
 * splits a date format into runs of equal characters, and appendDate and the readers then walk
 * these pieces in order. A format it cannot handle leaves no pieces, so that reading fails and
 * appendDate writes nothing. One template serves both bytes and QString text, with overloads of
 * the helpers picking the matching form. civilDate and appendPlainDecimal use no pieces and stand
 * on their own.
 */
#include "CsvDigits.h"

#include <QDate>

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

int digitOf(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

int digitOf(QChar c)
{
    return c.isDigit() ? c.digitValue() : -1;
}

// Both overloads take both forms of the literal, so the template can make the same call for either
// text: this one compares UTF-8 bytes, the other UTF-16 units.
bool literalAt(const char *text, int size, int at, const std::string &literal, const QString &)
{
    return std::size_t(size - at) >= literal.size() && std::equal(literal.cbegin(), literal.cend(), text + at);
}

bool literalAt(const QChar *text, int size, int at, const std::string &, const QString &literal)
{
    return size - at >= literal.size() && std::equal(literal.cbegin(), literal.cend(), text + at);
}

// Appends a number of at least `width` digits, padded with zeros.
void appendDigits(int number, int width, std::string *out)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    if (width > end - digits)
        out->append(std::size_t(width - (end - digits)), '0');
    out->append(digits, end);
}

} // namespace

// "dd.MM.yyyy" becomes five pieces: d of width 2, ".", M of width 2, ".", y of width 4.
CsvDigits::CsvDigits(const QString &dateFormat)
{
    for (int i = 0; i < dateFormat.size();) {
        const QChar c = dateFormat.at(i);
        int j = i;
        while (j < dateFormat.size() && dateFormat.at(j) == c)
            ++j;
        Piece piece;
        piece.width = j - i;
        if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) {
            piece.letter = char(c.unicode());
            // Years must be two or four letters wide, days and months at most two. "MMM" would
            // need month names, so it empties the list, as other letters and quotes do.
            if (c == QLatin1Char('y') ? piece.width != 2 && piece.width != 4 : piece.width > 2) {
                m_pieces.clear();
                return;
            }
        } else if (c.isLetter() || c == QLatin1Char('\'')) {
            m_pieces.clear();
            return;
        } else {
            piece.literalText = dateFormat.mid(i, j - i);
            piece.literal = piece.literalText.toStdString();
        }
        m_pieces.append(piece);
        i = j;
    }
}

// The values are written unchecked. A width is a minimum: day 5 gives "5" for "d" and "05" for
// "dd", while day 15 gives "15" for both.
void CsvDigits::appendDate(int year, int month, int day, std::string *out) const
{
    for (const Piece &piece : m_pieces) {
        switch (piece.letter) {
        case 'd':
            appendDigits(day, piece.width, out);
            break;
        case 'M':
            appendDigits(month, piece.width, out);
            break;
        case 'y':
            appendDigits(piece.width == 2 ? year % 100 : year, piece.width, out);
            break;
        default:
            out->append(piece.literal);
            break;
        }
    }
}

template <typename Char>
bool CsvDigits::read(const Char *text, int size, QDate *date) const
{
    if (m_pieces.isEmpty())
        return false;
    int day = 0;
    int month = 0;
    int year = 0;
    int at = 0;
    for (const Piece &piece : m_pieces) {
        if (!piece.letter) {
            if (!literalAt(text, size, at, piece.literal, piece.literalText))
                return false;
            // The position moves in units of the text, and a non-ASCII literal has more UTF-8
            // bytes than QChars.
            at += sizeof(Char) == 1 ? int(piece.literal.size()) : piece.literalText.size();
            continue;
        }
        // Days and months take one or two digits, years their width.
        const int most = piece.letter == 'y' ? piece.width : 2;
        const int least = piece.letter == 'y' ? piece.width : 1;
        int digits = 0;
        int number = 0;
        // Digits are taken greedily, up to the limit and with no going back: "ddMMyyyy" splits
        // "01022024" into 01, 02 and 2024.
        while (digits < most && at < size && digitOf(text[at]) >= 0) {
            number = number * 10 + digitOf(text[at]);
            ++at;
            ++digits;
        }
        if (digits < least)
            return false;
        // A two-digit year lies in the 1900s, so "24" reads as 1924.
        if (piece.letter == 'd')
            day = number;
        else if (piece.letter == 'M')
            month = number;
        else
            year = piece.width == 2 ? 1900 + number : number;
    }
    if (at != size)
        return false;
    *date = QDate(year, month, day);
    // True means that the text has the form, not that the day exists: "31.02.2024" returns true
    // with an invalid date, so the caller has to test isValid(). On false the date is left
    // untouched.
    return true;
}

bool CsvDigits::readDate(const char *text, int size, QDate *date) const
{
    return read(text, size, date);
}

bool CsvDigits::readDate(const QString &text, QDate *date) const
{
    return read(text.constData(), text.size(), date);
}

bool CsvDigits::civilDate(qint64 julianDay, int *year, int *month, int *day)
{
    // The upper limit keeps the products below far inside 64 bits and the year inside an int.
    if (julianDay < 0 || julianDay > std::numeric_limits<int>::max())
        return false;
    // Fliegel and Van Flandern: 400-year cycles, centuries, 4-year cycles, then months from March.
    qint64 l = julianDay + 68569;
    // Traced for day 2451545: l starts at 2520114, n is 68, and l drops to 36465.
    const qint64 n = 4 * l / 146097;
    l -= (146097 * n + 3) / 4;
    // In the same trace i is 99 and l becomes 337, which gives j = 11 and day 1.
    const qint64 i = 4000 * (l + 1) / 1461001;
    l = l - 1461 * i / 4 + 31;
    const qint64 j = 80 * l / 2447;
    *day = int(l - 2447 * j / 80);
    // Months count from March, so j is 11 for January and 12 for February; l is then 1 and moves
    // both into the next year. The trace ends with month 1 and year 100 * 19 + 99 + 1 = 2000.
    l = j / 11;
    *month = int(j + 2 - 12 * l);
    const qint64 astronomical = 100 * (n - 49) + i + l;
    // There is no year 0: the year before 1 is -1.
    *year = int(astronomical > 0 ? astronomical : astronomical - 1);
    return true;
}

// Copies a number as text, without rounding. All tests come before the first append, so a false
// result leaves out unchanged and the caller can format the number another way.
bool CsvDigits::appendPlainDecimal(const char *text, int size, char point, int decimals,
                                   const std::string &negativeSign, const std::string &pointOut, std::string *out)
{
    int i = size > 0 && text[0] == '-' ? 1 : 0;
    const int whole = i;
    while (i < size && isDigit(text[i]))
        ++i;
    const int wholeDigits = i - whole;
    int fraction = i;
    int fractionDigits = 0;
    if (i < size && text[i] == point) {
        fraction = ++i;
        while (i < size && isDigit(text[i]))
            ++i;
        fractionDigits = i - fraction;
        // A point needs digits after it, so "5." is refused; ".5" fails below for want of a whole
        // part.
        if (fractionDigits == 0)
            return false;
    }
    // Refuses leftover characters such as an exponent, leading zeros ("007", but not "0.7"), more
    // fraction digits than asked for, and results of over 15 digits.
    if (i != size || wholeDigits == 0 || (wholeDigits > 1 && text[whole] == '0') || fractionDigits > decimals
        || wholeDigits + decimals > 15)
        return false;
    // A negative zero such as "-0.00" is refused, so no sign is written before a zero.
    if (whole == 1 && std::all_of(text + 1, text + size, [point](char c) { return c == '0' || c == point; }))
        return false;
    if (whole == 1)
        out->append(negativeSign);
    out->append(text + whole, std::size_t(wholeDigits));
    // With two decimals and "," as pointOut, "-12.5" gives the sign, "12", ",", "5" and one
    // padding zero; "7" has no fraction and gets two zeros.
    if (decimals > 0) {
        out->append(pointOut);
        out->append(text + fraction, std::size_t(fractionDigits));
        out->append(std::size_t(decimals - fractionDigits), '0');
    }
    return true;
}
