#include "DecimalRound.h"

#include <QLocale>
#include <QVarLengthArray>

#include <cmath>

namespace {

// A number as decimal digits: the value is 0.d1d2d3... times ten to the power of point; zero is
// the digit 0 with point 1.
struct Digits
{
    QVarLengthArray<char, 32> digits;
    int point = 1;
};

// The shortest digits that read back as the finite value: "d.ddde+XX" taken apart.
void shortestDigits(double value, Digits *out)
{
    const QString shortest = QString::number(std::fabs(value), 'e', QLocale::FloatingPointShortest);
    const int e = shortest.indexOf(QLatin1Char('e'));
    for (int i = 0; i < e; ++i) {
        if (shortest.at(i) != QLatin1Char('.'))
            out->digits.append(char(shortest.at(i).unicode()));
    }
    out->point = shortest.midRef(e + 1).toInt() + 1;
}

// The digits of a number written plainly (an optional "-", digits, a "." with digits after them)
// with at most MostPlainDigits significant digits and MostPlainCharacters characters; false for
// any other text. So few digits are those of the shortest text of the double the text reads as.
constexpr int MostPlainDigits = 15;
constexpr int MostPlainCharacters = 32;

bool plainDigits(QStringView text, Digits *out, bool *negative)
{
    if (text.isEmpty() || text.size() > MostPlainCharacters)
        return false;
    int at = 0;
    *negative = text.at(0) == QLatin1Char('-');
    if (*negative)
        ++at;
    QVarLengthArray<char, MostPlainCharacters> all;
    int whole = -1;
    for (; at < text.size(); ++at) {
        const ushort c = text.at(at).unicode();
        if (c >= '0' && c <= '9') {
            all.append(char(c));
        } else if (c == '.' && whole < 0 && !all.isEmpty()) {
            whole = all.size();
        } else {
            return false;
        }
    }
    if (all.isEmpty() || whole == all.size())
        return false;
    if (whole < 0)
        whole = all.size();
    int first = 0;
    while (first < all.size() && all[first] == '0')
        ++first;
    if (first == all.size()) {
        out->digits.append('0');
        out->point = 1;
        return true;
    }
    int last = all.size() - 1;
    while (all[last] == '0')
        --last;
    if (last - first + 1 > MostPlainDigits)
        return false;
    out->digits.append(all.constData() + first, last - first + 1);
    out->point = whole - first;
    return true;
}

// A number rounded to a count of decimals: its sign, the ASCII digits before the point and after.
struct Fixed
{
    // Negative and not rounded to zero.
    bool negative = false;
    QVarLengthArray<char, 32> whole;
    QVarLengthArray<char, 16> decimals;
};

// The digits kept to that many decimals, one more in the last place when the first digit dropped
// is 5 or more.
void roundDigits(const Digits &number, bool negative, int decimals, Fixed *out)
{
    const int keep = number.point + decimals;
    QVarLengthArray<char, 64> scaled;
    if (keep >= number.digits.size()) {
        scaled.append(number.digits.constData(), number.digits.size());
        for (int i = number.digits.size(); i < keep; ++i)
            scaled.append('0');
    } else if (keep < 0) {
        scaled.append('0');
    } else {
        scaled.append(number.digits.constData(), keep);
        if (number.digits[keep] >= '5') {
            int i = scaled.size() - 1;
            for (; i >= 0 && scaled[i] == '9'; --i)
                scaled[i] = '0';
            if (i >= 0)
                ++scaled[i];
            else
                scaled.insert(scaled.begin(), '1');
        }
    }
    if (scaled.isEmpty())
        scaled.append('0');
    int lead = 0;
    while (lead < scaled.size() - 1 && scaled[lead] == '0')
        ++lead;
    const int size = scaled.size() - lead;
    const char *digits = scaled.constData() + lead;
    out->negative = negative && !(size == 1 && digits[0] == '0');
    // At least one digit before the point.
    if (size <= decimals) {
        out->whole.append('0');
        for (int i = size; i < decimals; ++i)
            out->decimals.append('0');
        out->decimals.append(digits, size);
    } else {
        out->whole.append(digits, size - decimals);
        out->decimals.append(digits + size - decimals, decimals);
    }
}

QString fixedText(const Fixed &number)
{
    QString text;
    text.reserve(number.whole.size() + number.decimals.size() + 2);
    if (number.negative)
        text += QLatin1Char('-');
    text += QLatin1String(number.whole.constData(), number.whole.size());
    if (!number.decimals.isEmpty()) {
        text += QLatin1Char('.');
        text += QLatin1String(number.decimals.constData(), number.decimals.size());
    }
    return text;
}

QString localizedText(const QLocale &locale, const Fixed &number, bool withoutGroups)
{
    // The locale's digits and groups for the whole part (beyond a 64-bit integer: the digits).
    QString shown;
    if (number.whole.size() <= 19) {
        qulonglong whole = 0;
        for (const char c : number.whole)
            whole = whole * 10 + qulonglong(c - '0');
        shown = locale.toString(whole);
    } else {
        shown = QLatin1String(number.whole.constData(), number.whole.size());
    }
    if (withoutGroups)
        shown.remove(locale.groupSeparator());
    if (!number.decimals.isEmpty()) {
        const ushort zero = locale.zeroDigit().unicode();
        shown += locale.decimalPoint();
        for (const char c : number.decimals)
            shown += QChar(ushort(zero + (c - '0')));
    }
    return number.negative ? locale.negativeSign() + shown : shown;
}

void roundValue(double value, int decimals, Fixed *out)
{
    Digits digits;
    shortestDigits(value, &digits);
    roundDigits(digits, value < 0, decimals, out);
}

} // namespace

QString DecimalRound::fixed(double value, int decimals)
{
    decimals = qMax(0, decimals);
    if (!std::isfinite(value))
        return QString::number(value, 'f', decimals);
    Fixed number;
    roundValue(value, decimals, &number);
    return fixedText(number);
}

QString DecimalRound::atMost(double value, int decimals)
{
    QString text = fixed(value, decimals);
    if (!text.contains(QLatin1Char('.')))
        return text;
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

double DecimalRound::rounded(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const double result = QLocale::c().toDouble(fixed(value, decimals));
    return result == 0 ? 0.0 : result;
}

QString DecimalRound::localized(const QLocale &locale, double value, int decimals, bool withoutGroups)
{
    decimals = qMax(0, decimals);
    if (!std::isfinite(value))
        return locale.toString(value, 'f', decimals);
    Fixed number;
    roundValue(value, decimals, &number);
    return localizedText(locale, number, withoutGroups);
}

bool DecimalRound::localizedPlain(const QLocale &locale, QStringView text, int decimals, bool withoutGroups,
                                  QString *result, bool *isZero)
{
    Digits digits;
    bool negative = false;
    if (!plainDigits(text, &digits, &negative))
        return false;
    Fixed number;
    roundDigits(digits, negative, qMax(0, decimals), &number);
    *result = localizedText(locale, number, withoutGroups);
    *isZero = digits.digits.size() == 1 && digits.digits[0] == '0';
    return true;
}
