#pragma once

#include "CsvDigits.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <string>
#include <vector>

class QTextCodec;
class omField;
class omObject;

// Reads a decoded CSV file for the import of an object's records and turns it into the import
// text of request 13. The file is read by the usual CSV rule (what CsvWriter writes): values
// joined by the separator, lines ending in "\n" or "\r\n", a value in quotation marks may hold
// the separator, line breaks and doubled quotation marks. A byte-order mark and empty lines at
// the end are passed over. Column i of the header goes to the first field of the object whose
// caption (prefix and name) is header piece i, when that field can be imported and no earlier
// column took it.
//
// The import text: the duplicate mode, then the captions of the imported columns, then one line
// per record of their values in stored form (dates as day numbers, numbers with a decimal point,
// times "HHmm", combinations "#a##b#"), quotation marks doubled, each line ending in "\n". A date
// is read in every form the record dialog reads a typed one, a time as a typed time is read. A
// line break of a multi-line text travels as a carriage return of its own, where the engine is
// known to read it so (keepLineBreaks); in any other value it becomes two blanks.
class CsvImport
{
public:
    // What a value turns into when it does not read as its field's kind: dates and times that
    // are none are stored empty, numbers as 0, line breaks of one-line values as blanks.
    enum Problem { NoProblem, NotADate, NotANumber, NotATime, LineBreak };
    // How many values of each problem.
    struct Problems
    {
        int dates = 0;
        int numbers = 0;
        int times = 0;
        int lineBreaks = 0;
        int total() const { return dates + numbers + times + lineBreaks; }
        void add(Problem problem);
        Problems &operator+=(const Problems &other);
    };

    CsvImport(const omObject *object, const QString &separator, const QString &dateFormat);

    // Whether line breaks of multi-line texts are kept (the engine of a project served by this
    // program reads them); off at first.
    void setKeepLineBreaks(bool keep) { m_keepLineBreaks = keep; }

    // Takes the decoded file and maps its header.
    void setText(const QString &text);
    const QStringList &captions() const { return m_captions; }
    // The field column c is imported into, or null.
    const omField *columnField(int c) const { return m_fields.value(c); }
    // The imported columns in file order.
    const QList<int> &mappedColumns() const { return m_mapped; }

    // Reading the records from the first line after the header.
    enum Read { End, Record, Malformed };
    void rewind();
    // One record: its values and the number in the file of the line it begins on (the header is
    // line 1). Malformed: its number of values is not the header's, a quotation mark is never
    // closed, a value holds a zero character (no text of the program carries one), or an
    // imported value holds the separator (which the import text cannot carry); *values then
    // holds what was read, and for a zero character *line is the line that holds it.
    Read next(QStringList *values, int *line);
    // The message of the malformed record next() read last, rich text: what is wrong, then the
    // beginning of the record, cut with "..." after MaxShownRecord characters.
    QString lineError(int line, const QStringList &values) const;
    static const int MaxShownRecord = 200;

    // The number of the first line (from 1) of a file's bytes that the codec cannot decode whole,
    // or 0 when it decodes them all.
    static int undecodableLine(const QByteArray &bytes, QTextCodec *codec);

    // A value of the file in stored form, for the import text.
    QString prepare(const omField *field, const QString &value, Problem *problem) const;
    // A value as the preview shows it (not trimmed): dates as written, numbers with a decimal
    // point and the field's decimals; what does not read as its kind unchanged, with *problem set.
    QString previewText(const omField *field, const QString &value, Problem *problem) const;

    struct Text
    {
        QByteArray utf8;       // the import text as request 13 carries it
        QString text;          // the same decoded: importText() only
        int records = 0;
        int problems = 0;      // values that did not read as their kind: problemCounts.total()
        Problems problemCounts;
        int errorLine = -1;    // the first malformed record, which ends the text
        QString error;
    };
    // The import text for the duplicate mode (0 skip, 1 replace, -1 no check); serveEvents runs
    // before the first record and then at most every 50 ms. importUtf8 leaves Text::text empty.
    Text importText(int mode, const std::function<void()> &serveEvents = std::function<void()>());
    Text importUtf8(int mode, const std::function<void()> &serveEvents = std::function<void()>());

private:
    // Reads one record from m_position into the first m_cellCount of m_cells; false at the end
    // of the text. *closed is false when a quotation mark was never closed.
    bool readRecord(bool *closed);
    std::string &newCell();
    // next() without the values as texts: the imported values of a record are kept in
    // m_prepared, in stored form and joined by the separator.
    Read readPrepared(int *line);
    void cellTexts(QStringList *values) const;
    // Appends a value in stored form: the usual values byte by byte, the others through
    // preparedText().
    void appendPrepared(const omField *field, const char *value, int size, Problem *problem, std::string *out) const;
    QString preparedText(const omField *field, const QString &value, Problem *problem) const;
    bool readDate(const QString &text, qint64 *day) const;
    // A time in stored form "HHmm"; false when the text is none.
    static bool readTime(const QString &text, QString *stored);
    bool keepsLineBreaks(const omField *field) const;
    bool readNumber(const QString &text, double *number) const;

    enum Fault { WrongCount, Unclosed, HoldsZero, HoldsSeparator };
    // Whether a value of the record read last holds a zero character; *line is then moved on to
    // the line of the record that holds it.
    bool holdsZero(int *line) const;

    const omObject *m_object;
    Fault m_fault = WrongCount;
    QString m_separator;
    std::string m_separatorUtf8;
    QString m_dateFormat;
    CsvDigits m_digits;
    QLocale m_locale;
    // Numbers of the locale that are read byte by byte: its digits are 0-9, its minus sign "-"
    // and its decimal point this ASCII character (0 when it is none).
    char m_decimalPoint = 0;
    QByteArray m_text; // the decoded file as UTF-8, without a byte-order mark
    int m_position = 0;
    int m_line = 1;
    int m_bodyPosition = 0;
    int m_bodyLine = 2;
    QStringList m_captions;
    QList<const omField *> m_fields;
    QList<int> m_mapped;
    std::vector<std::string> m_cells;
    int m_cellCount = 0;
    // The imported values of the record read last in stored form, and how many of them did not
    // read as their kind.
    std::string m_prepared;
    Problems m_problems;
    bool m_keepLineBreaks = false;
};
