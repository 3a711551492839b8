/*
 * Holds the general helpers of the program: dates and times as typed, formulas and periods,
 * pictures, disk and trash work, and small XML records. A formula travels from calculate through
 * markDates, which turns its dates into single operands, to evaluateFlat, which reduces the text
 * operator by operator, and unmarkDates writes the result back. The date format and its separator
 * are shared state read under m_dateLock; a calculation copies the format once and works with that
 * copy. Failures come back as empty values, "?", false or a Picture code, and formula messages go
 * to the caller's list.
 */
#include "usefulFunctions.h"

#include "DecimalRound.h"
#include "Enums.h"
#include "TextFunc.h"
#include "Translator.h"

#include <QDate>
#include <QDebug>
#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QMimeDatabase>
#include <QMutexLocker>
#include <QPixmap>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QTime>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Set by the constructor and cleared by the destructor, so it is null before the first object is
// made. When several are made, the latest is the one found here.
usefulFunctions *usefulFunctions::instance = nullptr;

namespace {

// The key of the built-in texts. Every enciphered text of the program is made with it, so
// it is part of those texts and cannot change on its own.
const quint64 kTextKey = Q_UINT64_C(0x5a17c3e94b2d8f61);

// Stands in when a locale's short format is unusable: the C locale's, or one without day or month
// letters.
const QString kDefaultDateFormat = QStringLiteral("dd.MM.yyyy");

// Serves two purposes: the order in which normalizeDateIn tries separators, and the set
// separatorOfFormat accepts.
const QStringList &dateSeparatorList()
{
    static const QStringList separators{"-", "/", ".", ",", " "};
    return separators;
}

// Replaces each "%1" of the pattern with the same separator, so "dd%1MM%1yy" and "/" give
// "dd/MM/yy" and a date with mixed separators fits no pattern. The pattern is taken by value
// because replace changes it in place.
QString fill(QString pattern, const QString &separator)
{
    return pattern.replace(QLatin1String("%1"), separator);
}

// The forms a typed date or time is read in, "%1" standing for a separator.
const QStringList dayFirstPatterns{"dd%1MM%1yy", "dd%1MM%1yyyy", "d%1M%1yy", "d%1M%1yyyy", "dd%1MM", "d%1M"};
const QStringList monthFirstPatterns{"MM%1dd%1yy", "MM%1dd%1yyyy", "M%1d%1yy", "M%1d%1yyyy", "MM%1dd", "M%1d"};
// Unlike the other two lists, the short forms here drop the day, not the year; Qt fills a missing
// day with 1, so "2026-03" is read as 1 March 2026.
const QStringList yearFirstPatterns{"yy%1MM%1dd", "yy%1M%1d", "yy%1MM", "yy%1M",
                                    "yyyy%1MM%1dd", "yyyy%1M%1d", "yyyy%1MM", "yyyy%1M"};
const QStringList timePatterns{"HH%1mm", "H%1mm", "H%1m"};
const QStringList timeSeparators{":", " "};

// ---- formula evaluation ----

bool isOperator(QChar c)
{
    return c == '*' || c == '/' || c == '+' || c == '-';
}

// Merges a sign with the operator before it: "5+-3" becomes "5-3" and "5--3" becomes "5+3". The
// order matters, since the first replacement can make a "--" for the second: "5+--3" becomes
// "5--3" and then "5+3".
void foldSigns(QString &text)
{
    text.replace(QLatin1String("+-"), QLatin1String("-"));
    text.replace(QLatin1String("--"), QLatin1String("+"));
}

// The first of two operator characters at index 1 or later; -1 when neither is there.
int firstOperator(const QString &text, QChar a, QChar b)
{
    // Index 0 is skipped because a sign there belongs to the first number: in "-5+3" the operator
    // found is the "+" at index 2.
    for (int i = 1; i < text.size(); ++i) {
        if (text.at(i) == a || text.at(i) == b)
            return i;
    }
    return -1;
}

// Walks back from the operator to the one before it. The walk ends at index 1, so a leading sign
// stays with its number: "2+5*3" with the operator at 3 gives 2, while "-5*3" gives 0.
int leftOperandStart(const QString &text, int op)
{
    for (int i = op - 1; i >= 1; --i) {
        if (isOperator(text.at(i)))
            return i + 1;
    }
    return 0;
}

// One past the last character of the right operand.
int rightOperandEnd(const QString &text, int op, bool minusBelongs)
{
    int i = op + 1;
    // After "*" or "/" a minus is the sign of the right operand, as in "6*-2". The pass over "+"
    // and "-" asks for no such reading, as calculate folds those pairs beforehand.
    if (minusBelongs && i < text.size() && text.at(i) == '-')
        ++i;
    while (i < text.size() && !isOperator(text.at(i)))
        ++i;
    return i;
}

// Tries the C notation first and the default locale's second. A text that fits both takes the C
// meaning: "1.234" is a little over one even where the dot groups thousands, while "1,5" depends
// on a locale with a decimal comma.
bool readNumber(const QString &text, double *value)
{
    bool ok = false;
    *value = text.toDouble(&ok);
    if (!ok)
        *value = QLocale().toDouble(text, &ok);
    return ok;
}

// Gives -1 as soon as a character is no digit, so the result is a number only when the whole
// stretch is. The caller makes sure that at + count lies within the text.
int readDigits(const QString &text, int at, int count)
{
    int value = 0;
    for (int i = at; i < at + count; ++i) {
        const int digit = text.at(i).digitValue();
        if (digit < 0 || digit > 9)
            return -1;
        value = value * 10 + digit;
    }
    return value;
}

// QDate::fromString is slow; a text laid out exactly like a format of "dd", "MM" and "yyyy"
// parts is read directly, with the same result. Anything else goes to Qt's reader.
QDate readDate(const QString &text, const QString &format)
{
    // Equal lengths let one index walk both texts in the loop below, and keep readDigits within
    // bounds.
    if (text.size() != format.size())
        return QDate::fromString(text, format);
    int day = -1;
    int month = -1;
    int year = -1;
    for (int i = 0; i < format.size();) {
        int *part = nullptr;
        int width = 2;
        if (format.midRef(i, 4) == QLatin1String("yyyy")) {
            part = &year;
            width = 4;
        } else if (format.midRef(i, 2) == QLatin1String("dd")) {
            part = &day;
        } else if (format.midRef(i, 2) == QLatin1String("MM")) {
            // A letter other than the known parts, or a fixed character that differs from the
            // text, is beyond this quick way, so Qt decides.
            part = &month;
        } else if (format.at(i).isLetter() || format.at(i) != text.at(i)) {
            return QDate::fromString(text, format);
        }
        if (!part) {
            ++i;
            continue;
        }
        // "yyyy" was matched whole and so was each two-letter part; a character that is no digit
        // gives -1 and also sends the text to Qt.
        if (i + width > format.size() || (*part = readDigits(text, i, width)) < 0)
            return QDate::fromString(text, format);
        i += width;
    }
    // A format that lacks one of the three parts ends here, and Qt supplies its own default for
    // it.
    if (day < 0 || month < 0 || year < 0)
        return QDate::fromString(text, format);
    // An impossible day such as 31 February gives an invalid date, which callers test for.
    return QDate(year, month, day);
}

} // namespace

// Reads the compact form that normalizeTypedTime writes: "0930" is half past nine. Empty text
// gives a null time, and four digits that are no time, such as "2460", give an invalid one.
QTime usefulFunctions::storedTime(const QString &text)
{
    if (text.isEmpty())
        return QTime();
    if (text.size() == 4) {
        const int hour = readDigits(text, 0, 2);
        const int minute = readDigits(text, 2, 2);
        if (hour >= 0 && minute >= 0)
            return QTime(hour, minute);
    }
    return QTime::fromString(text, QStringLiteral("HHmm"));
}

namespace {

// The counterpart of storedTime for times with a colon. Five characters with the colon in the
// middle are read directly; a shorter text such as "9:30" is left to Qt's reader.
QTime readTime(const QString &text)
{
    if (text.size() == 5 && text.at(2) == ':') {
        const int hour = readDigits(text, 0, 2);
        const int minute = readDigits(text, 3, 2);
        if (hour >= 0 && minute >= 0)
            return QTime(hour, minute);
    }
    return QTime::fromString(text, QStringLiteral("HH:mm"));
}

// A date of a formula is one operand, read before any operator, so that a date format whose
// separator is an operator character ("/", "-") still gives dates: each date written in the
// configured format is replaced by this mark and its day number while the formula is evaluated.
const QChar DateMark(0xE000);

// Positions outside the text count as boundaries, so a date may open or close a formula. A digit
// does not, which keeps "01.02.2026" from being cut out of "101.02.2026".
bool isOperandBoundary(const QString &text, int at)
{
    if (at < 0 || at >= text.size())
        return true;
    const QChar c = text.at(at);
    return isOperator(c) || c.isSpace() || c == QLatin1Char('(') || c == QLatin1Char(')');
}

// The day number of a date in the common era has digits only: 1 January 2000 becomes the mark and
// 2451545. With no operator character inside, the scans for operands pass over it in one piece.
QString markedDate(const QDate &date)
{
    return DateMark + QString::number(date.toJulianDay());
}

// A text without the mark, or with something other than a whole number after it, gives a null
// date, so callers only need isValid.
QDate dateOfMark(const QString &text)
{
    if (!text.startsWith(DateMark))
        return QDate();
    bool ok = false;
    const qint64 day = text.midRef(1).toLongLong(&ok);
    return ok ? QDate::fromJulianDay(day) : QDate();
}

// Every date written in the format, standing alone between operators, blanks or brackets, as its
// mark. The formats of the program lay dates out in a fixed width.
QString markDates(const QString &text, const QString &format)
{
    // The format's length is taken as the length of each date. With "dd/MM/yyyy",
    // "05/03/2026-01/03/2026" becomes two marks around the one remaining "-", and the evaluation
    // gives 4 days.
    const int width = format.size();
    QString result;
    result.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        if (width > 0 && i + width <= text.size() && text.at(i).isDigit() && isOperandBoundary(text, i - 1)
            && isOperandBoundary(text, i + width)) {
            // A stretch that has the right place but is no date, such as "31.02.2026", is copied
            // character by character and meets the evaluator as plain text.
            const QDate date = readDate(text.mid(i, width), format);
            if (date.isValid()) {
                result += markedDate(date);
                i += width;
                continue;
            }
        }
        result += text.at(i++);
    }
    return result;
}

// The text with every mark written back as a date in the format.
QString unmarkDates(const QString &text, const QString &format)
{
    if (!text.contains(DateMark))
        return text;
    QString result;
    int i = 0;
    while (i < text.size()) {
        if (text.at(i) != DateMark) {
            result += text.at(i++);
            continue;
        }
        // The day number runs as far as the digits do; the operator, blank or bracket that follows
        // is copied by the next rounds.
        int end = i + 1;
        while (end < text.size() && text.at(end).isDigit())
            ++end;
        result += dateOfMark(text.mid(i, end - i)).toString(format);
        i = end;
    }
    return result;
}

// One side of a "+" or "-". The kind tells which of the other members to read; None means the text
// was neither number, date nor time.
struct Operand
{
    enum Kind { None, Number, Date, Time } kind = None;
    double number = 0;
    QDate date;
    QTime time;
};

// The order decides between readings: a mark is certain, and a number is tried before an unmarked
// date, so a text that fits both counts as a number. A time comes last.
Operand readOperand(const QString &text, const QString &dateFormat)
{
    Operand operand;
    operand.date = dateOfMark(text);
    if (operand.date.isValid()) {
        operand.kind = Operand::Date;
        return operand;
    }
    if (readNumber(text, &operand.number)) {
        operand.kind = Operand::Number;
        return operand;
    }
    operand.date = readDate(text, dateFormat);
    if (operand.date.isValid()) {
        operand.kind = Operand::Date;
        return operand;
    }
    operand.time = readTime(text);
    if (operand.time.isValid())
        operand.kind = Operand::Time;
    return operand;
}

// The subject of a message shows its dates as they were written.
void report(bool *error, QStringList *errors, const char *message, const QString &subject,
            const QString &context, const QString &dateFormat)
{
    // The flag and the list are independent, and a caller may pass null for either.
    if (error)
        *error = true;
    // The context is joined after arg has run, so a "%1" inside it is left alone.
    if (errors)
        errors->append(trc(QString::fromLatin1(message)).arg(unmarkDates(subject, dateFormat)) + context);
}

// Days added to a date: the whole part of the number, cut toward zero. The date comes back marked.
QString shiftedDate(const QDate &date, double days, bool forward)
{
    // No shift of more days than the ten thousand years of dates hold (nor one that is no
    // number) gives a date; a count of days holds none of them.
    if (!(std::abs(days) < 3660000))
        return QString();
    // Both directions cut toward zero: 2.9 gives 2 and -2.9 gives -2. The range test above keeps
    // the conversion to an integer within bounds.
    const qint64 whole = qint64(std::trunc(days));
    const QDate moved = date.addDays(forward ? whole : -whole);
    // Years outside 1 to 9999 give an empty text, which evaluateFlat takes as no value; four year
    // digits could not write them.
    return moved.isValid() && moved.year() > 0 && moved.year() <= 9999 ? markedDate(moved) : QString();
}

} // namespace

usefulFunctions::usefulFunctions(QObject *parent)
    : QObject(parent)
    , m_cipher(kTextKey)
{
    instance = this;
    // The format has to be set before the separator, which is derived from it.
    m_dateFormat = dateFormatOfLocale(QLocale::system());
    m_dateSeparator = separatorOfFormat(m_dateFormat);
}

usefulFunctions::~usefulFunctions()
{
    // An older object that goes away must not unregister a newer one that has taken its place.
    if (instance == this)
        instance = nullptr;
}

QString usefulFunctions::dateFormatOfLocale(const QLocale &locale)
{
    // The C locale's "d MMM yyyy" is no one's way of writing dates.
    if (locale.language() == QLocale::C)
        return kDefaultDateFormat;
    return dateFormatFromShortFormat(locale.dateFormat(QLocale::ShortFormat));
}

// Widens a locale's short format to two-digit days and months and a four-digit year: "M/d/yy"
// becomes "M/d/yyyy", then "M/dd/yyyy", then "MM/dd/yyyy". markDates relies on the fixed width
// this gives.
QString usefulFunctions::dateFormatFromShortFormat(const QString &shortFormat)
{
    QString format = shortFormat;
    // Without this test the "yy" replacement would hit a "yyyy" twice and leave eight letters.
    if (!format.contains(QLatin1String("yyyy"), Qt::CaseInsensitive))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));

    // The runs collect the letters in the order they stand, so a run can be found again and
    // replaced when it is written in one block, as in "d" or "MMM".
    QString dayRun;
    QString monthRun;
    for (const QChar c : format) {
        if (c == 'd' || c == 'D')
            dayRun += c;
        else if (c == 'm' || c == 'M')
            monthRun += c;
    }
    if (dayRun.isEmpty() || monthRun.isEmpty())
        return kDefaultDateFormat;
    if (dayRun.size() != 2)
        format.replace(dayRun, QLatin1String("dd"));
    if (monthRun.size() != 2)
        format.replace(monthRun, QLatin1String("MM"));
    return format;
}

// Strips the day, month and year letters and takes the first character left: "yyyy-MM-dd" leaves
// "--" and gives "-". With nothing left, or a character that is not in dateSeparatorList, the dot
// is used.
QString usefulFunctions::separatorOfFormat(const QString &format)
{
    QString rest = format;
    rest.remove(QLatin1Char('d'), Qt::CaseInsensitive);
    rest.remove(QLatin1Char('m'), Qt::CaseInsensitive);
    rest.remove(QLatin1Char('y'), Qt::CaseInsensitive);
    if (rest.isEmpty())
        return QStringLiteral(".");
    const QString first = rest.left(1);
    return dateSeparatorList().contains(first) ? first : QStringLiteral(".");
}

// Hands out a copy made under the lock, so a caller can work on with it while another thread
// changes the format.
QString usefulFunctions::dateFormat() const
{
    QMutexLocker lock(&m_dateLock);
    return m_dateFormat;
}

QString usefulFunctions::dateSeparator() const
{
    QMutexLocker lock(&m_dateLock);
    return m_dateSeparator;
}

void usefulFunctions::assignDateFormat(const QString &format)
{
    QMutexLocker lock(&m_dateLock);
    m_dateFormat = format;
}

// The settings hold a blank where the separator goes: with "." as the separator, "dd MM yyyy"
// becomes "dd.MM.yyyy". dateFormatForSettings is the way back.
void usefulFunctions::setDateFormat(const QString &settingsForm)
{
    QMutexLocker lock(&m_dateLock);
    m_dateFormat = QString(settingsForm).replace(QLatin1Char(' '), m_dateSeparator);
}

QString usefulFunctions::dateFormatForSettings() const
{
    // One lock covers both members, so the format and the separator belong to the same moment.
    QMutexLocker lock(&m_dateLock);
    return QString(m_dateFormat).replace(m_dateSeparator, QLatin1String(" "));
}

QString usefulFunctions::normalizeDate(const QString &typed) const
{
    return normalizeDateIn(typed, dateFormat());
}

// Tries each pattern with each separator and writes the first valid reading in the given format.
// Empty input stays empty, and text that fits nothing gives "?", so a caller can tell the two
// apart.
QString usefulFunctions::normalizeDateIn(const QString &typed, const QString &format)
{
    if (typed.isEmpty())
        return QString();

    // Only the order of the three positions matters: "MM/dd/yyyy" gives month 0, day 3 and year 6,
    // and so the month-first patterns.
    const int day = format.indexOf(QLatin1Char('d'));
    const int month = format.indexOf(QLatin1Char('M'));
    const int year = format.indexOf(QLatin1Char('y'));
    const QStringList &patterns = year < month ? yearFirstPatterns
                                  : day <= month ? dayFirstPatterns
                                                 : monthFirstPatterns;

    // A date written year first with four digits (2026-03-01, the ISO form) is read so whatever
    // the configured order: no day or month has four digits.
    QStringList tried = patterns;
    // The comparison is by address, which works because patterns is a reference to one of the
    // three lists and not a copy. The year-first list already contains both forms.
    if (&patterns != &yearFirstPatterns)
        tried << QStringLiteral("yyyy%1MM%1dd") << QStringLiteral("yyyy%1M%1d");
    for (const QString &pattern : qAsConst(tried)) {
        // The first match ends the search, so the order of the patterns and separators is part of
        // the result.
        for (const QString &separator : dateSeparatorList()) {
            QDate date = QDate::fromString(typed, fill(pattern, separator));
            if (!date.isValid())
                continue;
            const bool hasYear = pattern.contains(QLatin1String("yy"));
            const bool twoDigitYear = hasYear && !pattern.contains(QLatin1String("yyyy"));
            // Qt reads "yy" as a year of the 1900s. Those below 50 move on a century: "26" is read
            // as 1926 and becomes 2026, while "75" stays 1975.
            if (twoDigitYear && date.year() - 1900 < 50) {
                date = date.addYears(100);
            } else if (!hasYear) {
                // Qt fills a missing year with 1900, so the current year is put in its place.
                date = QDate(QDate::currentDate().year(), date.month(), date.day());
                if (!date.isValid())
                    continue;
            }
            return date.toString(format);
        }
    }
    return QStringLiteral("?");
}

QString usefulFunctions::normalizeTime(const QString &typed, bool compact) const
{
    return normalizeTypedTime(typed, compact);
}

// Accepts one or two digits with a colon or a blank: "9 5" gives "09:05", or "0905" when compact.
// Anything unreadable gives "?", and so does empty text, unlike in normalizeDateIn.
QString usefulFunctions::normalizeTypedTime(const QString &typed, bool compact)
{
    for (const QString &pattern : timePatterns) {
        for (const QString &separator : timeSeparators) {
            const QTime time = QTime::fromString(typed, fill(pattern, separator));
            if (time.isValid())
                return time.toString(compact ? QStringLiteral("HHmm") : QStringLiteral("HH:mm"));
        }
    }
    return QStringLiteral("?");
}

// Works from the innermost brackets outward, putting each group's value back as text, and
// evaluates what is left without brackets. An empty result means no value; the error flag is
// raised only for the cases that report names.
QString usefulFunctions::calculate(const QString &formula, bool *error, QStringList *errors,
                                   const QString &context) const
{
    // Read once, so that a format changed meanwhile cannot make marking and unmarking disagree.
    const QString format = dateFormat();
    if (formula.contains(QLatin1Char('[')) || formula.contains(QLatin1Char(']'))) {
        report(error, errors, "Superfluous square brackets: \"%1\"", formula, context, format);
        return QString();
    }

    // Has to come before the signs are folded and the operators searched, or a date with "-" or
    // "/" in it would be calculated as numbers.
    QString text = markDates(formula, format);
    for (;;) {
        // No other group opens after the last "(", so the first ")" behind it is its partner.
        // "2*(3+(4-1))" becomes "2*(3+3)", then "2*6", and gives 12.
        const int open = text.lastIndexOf(QLatin1Char('('));
        if (open < 0) {
            foldSigns(text);
            return unmarkDates(evaluateFlat(text, format, error, errors, context), format);
        }
        const int close = text.indexOf(QLatin1Char(')'), open + 1);
        if (close < 0) {
            report(error, errors, "Missed round bracket: \"%1\"", text, context, format);
            return QString();
        }
        QString group = text.mid(open + 1, close - open - 1);
        foldSigns(group);
        const QString value = evaluateFlat(group, format, error, errors, context);
        // A group without a value (a division by zero, an unreadable operand) fails the
        // whole formula rather than vanishing from it.
        if (value.isEmpty())
            return QString();
        text.replace(open, close - open + 1, value);
        // A negative value may now follow an operator: "5-(2-4)" becomes "5--2", which has to turn
        // into "5+2" before the next round.
        foldSigns(text);
    }
}

// For an expression without brackets. It neither looks for square brackets nor folds signs before
// evaluating, as calculate does; a bracket left in makes its operand unreadable and the result
// empty.
QString usefulFunctions::calculateFlat(const QString &expression, bool *error, QStringList *errors,
                                       const QString &context) const
{
    const QString format = dateFormat();
    return unmarkDates(evaluateFlat(markDates(expression, format), format, error, errors, context), format);
}

// Reduces an expression whose dates are already marked: first all "*" and "/", then all "+" and
// "-", each from left to right, with every result written back into the text. "2+6/4*3" becomes
// "2+1.5*3", "2+4.5" and 6.5. The result may be a marked date, which the caller unmarks.
QString usefulFunctions::evaluateFlat(const QString &expression, const QString &format, bool *error,
                                      QStringList *errors, const QString &context)
{
    QString text = expression;

    // The search starts afresh in each round because the replacement shifts the positions behind
    // it.
    for (int op = firstOperator(text, '*', '/'); op >= 0; op = firstOperator(text, '*', '/')) {
        const int start = leftOperandStart(text, op);
        const int end = rightOperandEnd(text, op, true);
        double left = 0;
        double right = 0;
        // Only numbers can be multiplied or divided; a date or time as an operand ends the
        // evaluation without a value.
        if (!readNumber(text.mid(start, op - start).trimmed(), &left)
            || !readNumber(text.mid(op + 1, end - op - 1).trimmed(), &right)) {
            return QString();
        }
        const bool divide = text.at(op) == '/';
        // Division by zero gives an empty result and no message.
        if (divide && right == 0)
            return QString();
        text.replace(start, end - start, DecimalRound::atMost(divide ? left / right : left * right, 6));
        // A negative product after an operator leaves a pair of signs: "5-2*-3" becomes "5--6" and
        // has to be "5+6" for the next pass.
        foldSigns(text);
    }

    // Taking the first operator keeps the order from left to right: "10-4+3" becomes "6+3" and
    // then 9.
    for (int op = firstOperator(text, '+', '-'); op >= 0; op = firstOperator(text, '+', '-')) {
        const int start = leftOperandStart(text, op);
        const int end = rightOperandEnd(text, op, false);
        const Operand left = readOperand(text.mid(start, op - start).trimmed(), format);
        const Operand right = readOperand(text.mid(op + 1, end - op - 1).trimmed(), format);
        if (left.kind == Operand::None || right.kind == Operand::None)
            return QString();

        const bool add = text.at(op) == '+';
        const bool leftNumber = left.kind == Operand::Number;
        const bool rightNumber = right.kind == Operand::Number;
        // Stays empty for pairs that have no meaning here and no message either, such as a time
        // and a number or a date minus a time; the test after the branches then ends the
        // evaluation.
        QString value;
        if (leftNumber && rightNumber) {
            value = DecimalRound::atMost(add ? left.number + right.number : left.number - right.number, 6);
        } else if (add && !leftNumber && !rightNumber) {
            report(error, errors, "Addition of dates: \"%1\"", text, context, format);
            return QString();
        } else if (!add && leftNumber) {
            report(error, errors, "Substract date/time from number: \"%1\"", text, context, format);
            return QString();
        } else if (add && leftNumber && right.kind == Operand::Date) {
            // The number may stand before the date in an addition only; the branch above has
            // already refused it in a subtraction.
            value = shiftedDate(right.date, left.number, true);
        } else if (left.kind == Operand::Date && rightNumber) {
            value = shiftedDate(left.date, right.number, add);
        } else if (!add && left.kind == Operand::Date && right.kind == Operand::Date) {
            // Counts from the right date to the left one, so an earlier date minus a later one is
            // negative: 1 March minus 5 March gives -4.
            value = QString::number(right.date.daysTo(left.date));
        } else if (!add && left.kind == Operand::Time && right.kind == Operand::Time) {
            // The difference in minutes, with its sign: "09:15-10:30" gives -75.
            value = QString::number(right.time.secsTo(left.time) / 60);
        }
        if (value.isEmpty())
            return QString();
        text.replace(start, end - start, value);
        foldSigns(text);
    }

    const QString rest = text.trimmed();
    double number = 0;
    // What remains must be a single number or date and goes back as it stands. Anything else gives
    // no result, a lone time such as "10:30" included.
    if (dateOfMark(rest).isValid() || readNumber(rest, &number) || readDate(rest, format).isValid())
        return rest;
    return QString();
}

// Puts the span between two dates, written as later minus earlier, into words. An earlier first
// date gives negativeText, and equal dates count as a span of zero. Each side must be one plain
// date: a sum or a number there gives an empty text without a message.
QString usefulFunctions::calculatePeriod(const QString &language, const QString &expression, int periodFormat,
                                         const QString &negativeText, bool *error, QStringList *errors,
                                         const QString &context) const
{
    const QString format = dateFormat();
    if (expression.contains(QLatin1Char('[')) || expression.contains(QLatin1Char(']'))) {
        report(error, errors, "Superfluous square brackets: \"%1\"", expression, context, format);
        return QString();
    }
    // The dates are taken first: the minus between them is the first one outside a date.
    const QString marked = markDates(expression, format);
    // Starts at 1, since a minus at the very beginning has no first date before it.
    const int minus = marked.indexOf(QLatin1Char('-'), 1);
    if (minus < 0) {
        report(error, errors, "Invalid expression: \"%1\"", expression, context, format);
        return QString();
    }
    const Operand firstOperand = readOperand(marked.left(minus).trimmed(), format);
    const Operand secondOperand = readOperand(marked.mid(minus + 1).trimmed(), format);
    const QDate first = firstOperand.kind == Operand::Date ? firstOperand.date : QDate();
    const QDate second = secondOperand.kind == Operand::Date ? secondOperand.date : QDate();
    if (!first.isValid() || !second.isValid())
        return QString();
    if (first < second)
        return negativeText;

    int years = 0;
    int months = 0;
    int days = 0;
    // For this format the whole span is counted in days, and years and months stay 0.
    if (periodFormat == Enums::PF_Days) {
        days = int(second.daysTo(first));
    } else {
        // Subtracts part by part and borrows when one is too small. From 25.12.2024 to 10.03.2026:
        // 2 years, and since 3 is less than 12, 1 year and 3 months; since 10 is less than 25, 10
        // + 31 - 25 = 16 days and 2 months.
        years = first.year() - second.year();
        if (first.month() < second.month()) {
            --years;
            months = first.month() + 12 - second.month();
        } else {
            months = first.month() - second.month();
        }
        if (first.day() < second.day()) {
            // The borrowed month has the length of the second date's month.
            days = first.day() + second.daysInMonth() - second.day();
            // Borrowing from 0 months takes a year: 25.03.2025 to 10.03.2026 starts as 1 year and
            // 0 months and ends as 11 months and 16 days. The years cannot fall below 0, because
            // the first date is not before the second.
            if (--months < 0) {
                months = 11;
                --years;
            }
        } else {
            days = first.day() - second.day();
        }
    }
    return TextFunc().periodToWords(language, years, months, days, periodFormat);
}

QStringList usefulFunctions::imageFormats()
{
    // Qt is asked on the first call only; the lower-case names are kept for later calls.
    if (m_imageFormats.isEmpty()) {
        for (const QByteArray &format : QImageReader::supportedImageFormats())
            m_imageFormats.append(QString::fromLatin1(format).toLower());
    }
    return m_imageFormats;
}

// Checks the dimensions before decoding, so an oversized picture costs no pixel memory. The size,
// when asked for, is filled in even if the reading fails; the image is written only with the
// result Read.
usefulFunctions::Picture usefulFunctions::readPicture(QImageReader *reader, const QSize &box, QImage *image,
                                                      QSize *size)
{
    const QSize full = reader->size();
    if (size)
        *size = full;
    // A format that cannot tell its size in advance ends here too.
    if (!full.isValid() || full.isEmpty())
        return Picture::Unreadable;
    // Reckons four bytes a pixel. The product is made in 64 bits, as 50000 x 50000 pixels would
    // already overflow an int.
    if (qint64(full.width()) * full.height() * 4 > MaxPictureBytes) {
        qWarning().noquote() << "a picture of" << full.width() << "x" << full.height() << "pixels is not read:"
                             << reader->fileName();
        return Picture::TooLarge;
    }
    // Shrinks to fit the box but does not enlarge; an invalid box means full size. A 4000 x 10
    // picture in a 100 x 100 box would come out 100 x 0, which expandedTo turns into 100 x 1.
    const QSize shown = box.isValid() && (full.width() > box.width() || full.height() > box.height())
                            ? full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1))
                            : full;
    // A decoder that can scale by itself avoids holding the full picture in memory. The others are
    // scaled after reading.
    if (shown != full && reader->supportsOption(QImageIOHandler::ScaledSize))
        reader->setScaledSize(shown);
    QImage read = reader->read();
    if (read.isNull())
        return Picture::Unreadable;
    // The target already has the right proportions, so the ratio is ignored here to hit it
    // exactly.
    if (read.size() != shown)
        read = read.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    *image = read;
    return Picture::Read;
}

usefulFunctions::Picture usefulFunctions::readPicture(const QString &path, const QSize &box, QImage *image, QSize *size)
{
    // Only a regular file: opening a pipe would wait for a writer for ever.
    if (!QFileInfo(path).isFile())
        return Picture::Unreadable;
    QImageReader reader(path);
    return readPicture(&reader, box, image, size);
}

// Gives an empty icon when the picture cannot be read. It makes a QPixmap, which belongs to the
// GUI thread; readPicture itself needs only a QImage.
QIcon usefulFunctions::pictureIcon(const QString &path, int side)
{
    QImage image;
    if (readPicture(path, QSize(side, side), &image) != Picture::Read)
        return QIcon();
    return QIcon(QPixmap::fromImage(image));
}

// Writes a picture no larger than ThumbnailSide on either side. Unreadable also stands for a
// target that could not be written.
usefulFunctions::Picture usefulFunctions::makeThumbnail(const QString &source, const QString &target,
                                                         const QByteArray &format)
{
    const int box = ThumbnailSide;
    QImage image;
    QSize size;
    const Picture read = readPicture(source, QSize(box, box), &image, &size);
    if (read != Picture::Read)
        return read;
    // A picture that already fits is copied byte for byte, so it keeps its own encoding whatever
    // format was asked for. QFile::copy does not overwrite, so an existing target makes this
    // branch fail.
    if (size.width() <= box && size.height() <= box)
        return QFile::copy(source, target) ? Picture::Read : Picture::Unreadable;
    return image.save(target, format.constData(), 100) ? Picture::Read : Picture::Unreadable;
}

QString usefulFunctions::documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

// True when less than 16 MiB are free for this user. A volume that cannot be examined counts as
// not full, so the write itself gets to decide.
bool usefulFunctions::diskFull(const QString &folder)
{
    QFileInfo existing(folder);
    // The folder may not have been made yet, so the nearest existing ancestor stands for it. The
    // last condition ends the climb where a path is its own parent.
    while (!existing.exists() && !existing.isRoot() && existing.absoluteFilePath() != existing.absolutePath())
        existing.setFile(existing.absolutePath());
    const QStorageInfo disk(existing.absoluteFilePath());
    return disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < 16 * 1024 * 1024;
}

// Creates a file instead of reading permission bits, so read-only mounts and access lists count as
// well. The temporary file is deleted when probe goes out of scope.
bool usefulFunctions::canWriteIn(const QString &folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".vexa-write-XXXXXX")));
    return probe.open();
}

QString usefulFunctions::diskFullText(const QString &folder)
{
    return trc(QStringLiteral("There is not enough space on the disk at %1.")).arg(QDir::toNativeSeparators(folder));
}

QString usefulFunctions::folderUnwritableText(const QString &folder)
{
    return trc(QStringLiteral("The project folder %1 cannot be written.")).arg(QDir::toNativeSeparators(folder));
}

// Takes an errno value, which the caller has to save right after the failed call. 0 gives an empty
// text.
QString usefulFunctions::writeFailureText(const QString &folder, int systemError)
{
    switch (systemError) {
    case 0:
        return QString();
    // An exhausted quota has the same effect for the user as a full disk and shares its text.
    case ENOSPC:
    case EDQUOT:
        return diskFullText(folder);
    case EACCES:
    case EPERM:
    case EROFS:
        return folderUnwritableText(folder);
    default:
        return QString::fromLocal8Bit(std::strerror(systemError));
    }
}

// Caches by the suffix exactly as given, so "PDF" and "pdf" are separate entries. Empty icons are
// kept too, which spares a second search for an unknown type.
QIcon usefulFunctions::fileTypeIcon(const QString &suffix)
{
    const auto cached = m_iconCache.constFind(suffix);
    if (cached != m_iconCache.constEnd())
        return cached.value();
    const QIcon icon = iconFromMimeDatabase(suffix);
    m_iconCache.insert(suffix, icon);
    return icon;
}

QIcon usefulFunctions::iconFromMimeDatabase(const QString &suffix)
{
    // The type is judged by the made-up name alone; no file is opened.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("file.") + suffix, QMimeDatabase::MatchExtension);
    if (suffix.isEmpty() || !type.isValid() || type.isDefault())
        return QIcon();
    // The type's own icon is preferred, then its generic one; if the theme has neither, the icon
    // is empty.
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
}

// Sets both the access and the modification time, in whole seconds. The path is expected in the
// file system's encoding, and a link is followed to its target.
bool usefulFunctions::SetFileTime(const QByteArray &path, const QDateTime &time)
{
    if (time.isNull()) {
        qDebug() << "SET EMPTY FILE TIME" << path;
        return false;
    }
    timespec times[2];
    times[0].tv_sec = time_t(time.toSecsSinceEpoch());
    times[0].tv_nsec = 0;
    times[1] = times[0];
    if (utimensat(AT_FDCWD, path.constData(), times, 0) != 0) {
        qDebug() << "setFileTime" << path << "failed, errno:" << errno;
        return false;
    }
    return true;
}

// Makes one child element of the root "r" for each entry, in the order of the keys. The keys
// become element names and so must be valid as such; the values are text nodes, which the document
// escapes. An empty map gives the root alone.
QString usefulFunctions::hashToXml(const QMap<QString, QString> &values)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("r"));
    document.appendChild(root);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        QDomElement element = document.createElement(it.key());
        element.appendChild(document.createTextNode(it.value()));
        root.appendChild(element);
    }
    return document.toString(0);
}

// Sorts through a map keyed by the lower-case text. Texts that differ only in case are all kept,
// the later one first: "b", "A", "a" becomes "a", "A", "b".
void usefulFunctions::sortCaseInsensitive(QStringList &list)
{
    QMultiMap<QString, QString> byLowerCase;
    for (const QString &text : qAsConst(list))
        byLowerCase.insert(text.toLower(), text);
    list = byLowerCase.values();
}

namespace {

// Lets the owner take entries out of a folder: the owner's write bit is added when it is
// missing, and nothing else changes.
void allowRemovingEntries(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    // lstat examines the entry itself, so a link is not taken for a folder and the mode of its
    // target stays as it is.
    struct stat status;
    if (::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode) && !(status.st_mode & S_IWUSR))
        ::chmod(path.constData(), (status.st_mode & 07777) | S_IWUSR);
}

// Resolves links and ".." so that two spellings of one folder compare equal; a path that does not
// exist gives an empty text.
QString canonicalFolder(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

// The folders where a trashed entry of this user may land: the home trash and, on the volume
// the entry lay on, the per-user trash folders of that volume's top folder.
bool liesInUserTrash(const QString &original, const QString &inTrash)
{
    const QFileInfo trashed(inTrash);
    const QString files = canonicalFolder(trashed.absolutePath());
    // A trash keeps a record for each entry in "info" beside "files", under the same name with
    // ".trashinfo" added. Without it the entry could not be restored from there.
    if (files.isEmpty() || !QFileInfo::exists(files + QLatin1String("/../info/") + trashed.fileName()
                                               + QLatin1String(".trashinfo")))
        return false;
    const QString uid = QString::number(::getuid());
    // The parent folder is asked, because the entry itself has already left its place.
    const QString top = QStorageInfo(QFileInfo(original).absolutePath()).rootPath();
    const QStringList trashes{
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1String("/Trash/files"),
        top + QLatin1String("/.Trash/") + uid + QLatin1String("/files"),
        top + QLatin1String("/.Trash-") + uid + QLatin1String("/files")};
    for (const QString &trash : trashes) {
        // A trash that does not exist gives an empty path and cannot match, since files is known
        // not to be empty.
        if (canonicalFolder(trash) == files)
            return true;
    }
    return false;
}

// The folders of the home trash ("Trash" with "files" and "info" in the user's data folder),
// made the user's alone where they are missing. False when one of them cannot be a folder.
bool makeHomeTrash()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || !QDir().mkpath(dataHome))
        return false;
    const QString trash = dataHome + QLatin1String("/Trash");
    // mkdir makes one level at a time, so "Trash" has to come before its two subfolders.
    for (const QString &folder : QStringList{trash, trash + QLatin1String("/files"), trash + QLatin1String("/info")}) {
        const QByteArray path = QFile::encodeName(folder);
        // A folder already there is accepted and keeps its mode; the check that follows catches a
        // plain file of that name.
        if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        if (!QFileInfo(folder).isDir())
            return false;
    }
    return true;
}

} // namespace

// Deletes the content depth first and then the folder. Failures inside are not reported one by
// one: whatever remains makes the final rmdir fail, so the result tells whether the folder is
// really gone.
bool usefulFunctions::removeDirRecursive(const QDir &folder)
{
    const QString path = folder.absolutePath();
    const QFileInfo info(path);
    // A link given as the folder goes as a link; what it points at is not touched.
    if (info.isSymLink())
        return QFile::remove(path);
    if (!info.isDir())
        return false;
    // Hidden entries and broken links have to be listed too, since a single one left behind would
    // keep the folder from being removed.
    const QFileInfoList entries = folder.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    // Needed before the loop, as removing an entry takes write permission on its folder. An empty
    // folder needs none, because its own removal depends on the parent.
    if (!entries.isEmpty())
        allowRemovingEntries(path);
    for (const QFileInfo &entry : entries) {
        // Links, to folders too, are removed as links and never followed.
        if (entry.isDir() && !entry.isSymLink())
            removeDirRecursive(QDir(entry.absoluteFilePath()));
        else
            QFile::remove(entry.absoluteFilePath());
    }
    return QDir().rmdir(path);
}

// True only when the entry has been found in one of the user's own trash folders. On false it is
// normally still in its place or back there; if even moving back fails, it stays where the trash
// put it.
bool usefulFunctions::moveToRecycleBin(const QDir &folder)
{
    const QString path = folder.absolutePath();
    const QFileInfo info(path);
    // exists() follows links and is false for a broken one, so the link itself is asked for as
    // well. The home trash must be ready before Qt looks for it.
    if ((!info.exists() && !info.isSymLink()) || !makeHomeTrash())
        return false;
    QString inTrash;
    if (!QFile::moveToTrash(path, &inTrash))
        return false;
    if (liesInUserTrash(path, inTrash))
        return true;
    // Reported as trashed but put somewhere else: it goes back where it was.
    qWarning().noquote() << "The trash put" << path << "at" << inTrash << "; it is moved back";
    // The record is deleted only once the entry is back; otherwise it still describes something
    // that lies in that trash.
    if (QDir().rename(inTrash, path)) {
        const QFileInfo trashed(inTrash);
        QFile::remove(trashed.absolutePath() + QLatin1String("/../info/") + trashed.fileName()
                      + QLatin1String(".trashinfo"));
    }
    return false;
}

namespace {

// Pairs an XML attribute with the projectInfo member it fills, so that reading and writing share
// one table.
struct InfoAttribute
{
    const char *name;
    QString projectInfo::*member;
};

// A new row is enough to have a text member both read and written. Changing a name here makes the
// attribute unreadable in documents that carry the old one.
const InfoAttribute kInfoAttributes[] = {
    {"pname", &projectInfo::name},   {"pauth", &projectInfo::author}, {"psite", &projectInfo::site},
    {"pemail", &projectInfo::email}, {"pcode", &projectInfo::code},   {"ppass", &projectInfo::password},
    {"prem", &projectInfo::remarks},
};

} // namespace

// A missing attribute leaves the member at its default, while one that is present but empty
// overwrites it. A node that is no element has no attributes and gives the default record.
projectInfo usefulFunctions::readProjectInfo(const QDomNode &node)
{
    projectInfo info;
    const QDomElement element = node.toElement();
    for (const InfoAttribute &attribute : kInfoAttributes) {
        const QString name = QString::fromLatin1(attribute.name);
        if (element.hasAttribute(name))
            info.*attribute.member = element.attribute(name);
    }
    return info;
}

// Writes every attribute of the table, empty ones included, so values from an earlier writing do
// not linger. A null element is left alone.
void usefulFunctions::writeProjectInfo(QDomElement &element, const projectInfo &info)
{
    if (element.isNull())
        return;
    for (const InfoAttribute &attribute : kInfoAttributes)
        element.setAttribute(QString::fromLatin1(attribute.name), info.*attribute.member);
}
