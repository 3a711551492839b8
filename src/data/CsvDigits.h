#pragma once

#include <QString>
#include <QVector>

#include <string>

class QDate;

// Dates of a numeric date format and plain decimals, read and written digit by digit in UTF-8
// where that gives what QDate and QLocale give; the CSV export and import take this way for
// the values it covers and leave the others to Qt.
//
// A numeric date format holds day, month and year numbers ("d", "dd", "M", "MM", "yy", "yyyy")
// and literal texts between them, e.g. "dd.MM.yyyy" or "M/d/yy"; it is taken apart once.
class CsvDigits
{
public:
    explicit CsvDigits(const QString &dateFormat);

    // False when the format holds more than numbers and literals (month names, quotations).
    bool numericDates() const { return !m_pieces.isEmpty(); }

    // Appends the date in the format: days and months padded to their width, years "yy" as two
    // digits. Needs numericDates().
    void appendDate(int year, int month, int day, std::string *out) const;

    // Reads a date in the format: days and months of one or two digits, years of their width
    // ("yy" as 19yy), the literals as they stand, nothing after. False when the text does not
    // have that shape or numericDates() is false; *date may then be an invalid date.
    bool readDate(const char *text, int size, QDate *date) const;
    // The same for decoded text, where digits of every script count.
    bool readDate(const QString &text, QDate *date) const;

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    // Whether two digits at hours and two at minutes are a time of day (00-23, 00-59).
    static bool isClockTime(const char *hours, const char *minutes)
    {
        return isDigit(hours[0]) && isDigit(hours[1]) && isDigit(minutes[0]) && isDigit(minutes[1])
               && (hours[0] - '0') * 10 + hours[1] - '0' < 24 && (minutes[0] - '0') * 10 + minutes[1] - '0' < 60;
    }

    // The Gregorian date of a Julian day from 0 to 2^31 - 1, as QDate::fromJulianDay gives it
    // (which costs a calendar look-up per call); false for other days.
    static bool civilDate(qint64 julianDay, int *year, int *month, int *day);

    // Appends a plain decimal "-?digits(<point>digits)?" without leading zeros, written with
    // `decimals` fraction digits, when its digits fit them and 15 digits in all: then the double
    // read from it shows just these digits again. False (nothing appended) for any other text,
    // negative zero included.
    static bool appendPlainDecimal(const char *text, int size, char point, int decimals,
                                   const std::string &negativeSign, const std::string &pointOut, std::string *out);

private:
    struct Piece
    {
        char letter = 0; // 'd', 'M', 'y', or 0 for a literal
        int width = 0;
        std::string literal;
        QString literalText;
    };
    template <typename Char>
    bool read(const Char *text, int size, QDate *date) const;

    QVector<Piece> m_pieces; // empty when the format is not numeric
};
