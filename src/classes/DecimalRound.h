#pragma once

#include <QString>
#include <QStringView>

class QLocale;

// A number shown or stored with a fixed count of decimals is rounded as the number reads, not as
// the machine holds it: the shortest decimal text that reads back as the same double is rounded,
// halves away from zero. 238.82 / 4 reads 59.705 and gives 59.71 at two decimals, though the
// double nearest to it lies just below the half; -46.665 gives -46.67.
class DecimalRound
{
public:
    // The value with that many decimals (below 0 counts as 0), "." as decimal point, no digit
    // groups; "-" only before a value that does not round to zero. Infinities and NaN as
    // QString::number writes them.
    static QString fixed(double value, int decimals);
    // fixed, without the zeros that end its decimals, nor the point when none is left.
    static QString atMost(double value, int decimals);
    // The double of that text (0 for a value that rounds to zero, never -0): whatever writes it
    // with that many decimals, as QLocale and QString::number do, writes the rounded digits.
    static double rounded(double value, int decimals);
    // The value rounded so, written by the locale with that many decimals; digit groups as the
    // locale writes them unless withoutGroups.
    static QString localized(const QLocale &locale, double value, int decimals, bool withoutGroups = false);
    // The same for a number written plainly, as a base stores numbers: an optional "-", digits,
    // and a "." with digits after it; at most 15 significant digits and 32 characters. Its digits
    // are rounded as they stand, without a double, to what localized gives for the double the
    // text reads as. *isZero: the text reads as 0. False, with nothing set, for any other text.
    static bool localizedPlain(const QLocale &locale, QStringView text, int decimals, bool withoutGroups, QString *result,
                               bool *isZero);
};
