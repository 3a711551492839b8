#include "DecimalRound.h"

#include <QLocale>

#include <cmath>

QString DecimalRound::fixed(double value, int decimals)
{
    decimals = qMax(0, decimals);
    if (!std::isfinite(value))
        return QString::number(value, 'f', decimals);
    // The shortest digits that read back as the value: "d.ddde+XX".
    const QString shortest = QString::number(std::fabs(value), 'e', QLocale::FloatingPointShortest);
    const int e = shortest.indexOf(QLatin1Char('e'));
    QString digits = shortest.left(e);
    digits.remove(QLatin1Char('.'));
    // The value is 0.digits times ten to the power of point.
    const int point = shortest.midRef(e + 1).toInt() + 1;

    // The integer the value is, times ten to the power of decimals: the digits up to keep,
    // one more in the last place when the first digit dropped is 5 or more.
    const int keep = point + decimals;
    QString scaled;
    if (keep >= digits.size()) {
        scaled = digits + QString(keep - digits.size(), QLatin1Char('0'));
    } else if (keep < 0) {
        scaled = QStringLiteral("0");
    } else {
        scaled = digits.left(keep);
        if (digits.at(keep) >= QLatin1Char('5')) {
            int i = scaled.size() - 1;
            for (; i >= 0 && scaled.at(i) == QLatin1Char('9'); --i)
                scaled[i] = QLatin1Char('0');
            if (i >= 0)
                scaled[i] = QChar(scaled.at(i).unicode() + 1);
            else
                scaled.prepend(QLatin1Char('1'));
        }
    }
    if (scaled.isEmpty())
        scaled = QStringLiteral("0");
    int lead = 0;
    while (lead < scaled.size() - 1 && scaled.at(lead) == QLatin1Char('0'))
        ++lead;
    scaled.remove(0, lead);
    const bool zero = scaled == QLatin1String("0");
    if (scaled.size() <= decimals)
        scaled.prepend(QString(decimals + 1 - scaled.size(), QLatin1Char('0')));
    if (decimals > 0)
        scaled.insert(scaled.size() - decimals, QLatin1Char('.'));
    if (value < 0 && !zero)
        scaled.prepend(QLatin1Char('-'));
    return scaled;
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
    const QString text = fixed(value, decimals);
    if (!std::isfinite(value))
        return locale.toString(value, 'f', decimals);
    const bool negative = text.startsWith(QLatin1Char('-'));
    const int point = text.indexOf(QLatin1Char('.'));
    const QString whole = text.mid(negative ? 1 : 0, (point < 0 ? text.size() : point) - (negative ? 1 : 0));
    // The locale's digits and groups for the whole part (beyond a 64-bit integer: the digits).
    QString shown;
    bool ok = false;
    const qulonglong number = whole.size() <= 19 ? whole.toULongLong(&ok) : 0;
    shown = ok ? locale.toString(number) : whole;
    if (withoutGroups)
        shown.remove(locale.groupSeparator());
    if (point >= 0) {
        const ushort zero = locale.zeroDigit().unicode();
        shown += locale.decimalPoint();
        for (const QChar c : text.mid(point + 1))
            shown += QChar(ushort(zero + (c.unicode() - '0')));
    }
    return negative ? locale.negativeSign() + shown : shown;
}
