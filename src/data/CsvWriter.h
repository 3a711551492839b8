#pragma once

#include "CsvDigits.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <string>

class omField;
class omObject;
class omStructureLookup;

// Writes the CSV file of an object's records from the lines the request engine answers to an
// export: one header line of captions (prefix and name), then one line per record with every
// stored value in its display form. The file is UTF-8 without a byte-order mark, each line ends
// in "\n", values are joined by the separator, and a value holding the separator, a quotation
// mark or a line break is enclosed in quotation marks with its quotation marks doubled (the
// usual CSV rule, which CsvImport reads back).
//
// How a column is shown (the field it finally shows through object links, its kind, decimals
// and what an empty value gives) is worked out once when the writer is made.
class CsvWriter
{
public:
    CsvWriter(const omStructureLookup *structure, const omObject *object, const QList<const omField *> &fields,
              const QString &separator);

    // The captions joined by the separator, each quoted when it must be.
    QString headerLine() const;
    // The display text of a stored value of column c.
    QString displayValue(int c, const QString &stored) const;

    // Writes the header and the lines of the engine's answer (UTF-8, record lines of stored
    // values joined by the separator, lines joined by "\n"); the file is replaced only once it
    // is complete. progress, when given, is told (record, count) at most every 100 ms and for the
    // last record. False with the reason in *error when the file cannot be written; *skipped
    // counts lines whose number of values is not the number of fields.
    bool write(const QString &path, const QByteArray &storedLines, QString *error, int *skipped = nullptr,
               const std::function<void(int, int)> &progress = std::function<void(int, int)>()) const;

    // The value on one line: every line break ("\r\n", "\r", "\n") becomes two blanks, so that a
    // record stays one line for every reader.
    static QString oneLine(QString value);
    // The value as one CSV cell: enclosed in quotation marks, those inside doubled, when it holds
    // a quotation mark, "\r" or "\n", or the separator inside (separatorInside); else unchanged.
    static QString cell(const QString &value, const QString &separator);
    // Whether the separator, written after the value, would be found first inside the value: the
    // value holds it, or ends in a beginning of it ("a:" before "::"). Read back by the first
    // separator, such a value would be cut there.
    static bool separatorInside(const char *value, std::size_t size, const std::string &separator);
    // Whether the separator can join the values of the lines that requests 13 and 14 carry: it is
    // not empty, holds no "|" (a piece of the request text), quotation mark or line break, and does
    // not begin with a character of the stored form of dates, numbers, times and combinations (a
    // digit, "-", "." or "#"), which it would be found inside.
    static bool usableSeparator(const QString &separator);

private:
    enum Form { Raw, Number, Date, Time, Combination };
    struct Column
    {
        Form form = Raw;
        int decimals = 0;
        std::string emptyText; // what an empty stored value shows, UTF-8
    };
    // Appends the display text of a stored value (UTF-8) of column c to *out.
    void appendDisplay(int c, const char *stored, int size, std::string *out) const;
    // A cell must be quoted when it holds a quotation mark, "\r" or "\n", or the separator inside.
    static bool mustQuote(const char *value, std::size_t size, const std::string &separator);
    // Encloses the display text written to *out from start on in quotation marks, those inside
    // doubled, when it must be quoted.
    void quoteCell(std::size_t start, std::string *out) const;
    // Numbers and dates written digit by digit where that gives what QLocale gives; false
    // leaves the value to QLocale.
    bool appendPlainNumber(const char *stored, int size, int decimals, std::string *out) const;
    bool appendPlainDate(qint64 day, std::string *out) const;
    QString numberText(const QString &stored, int decimals) const;
    QString dateText(const QString &stored) const;

    QList<Column> m_columns;
    QStringList m_captions;
    QString m_separator;
    std::string m_separatorUtf8;
    QString m_dateFormat;
    CsvDigits m_digits;
    QLocale m_locale;
    bool m_plainDigits = false; // the locale writes the digits 0-9
    std::string m_decimalPoint;
    std::string m_negativeSign;
};
