/*
 * Splits request payloads into nested pieces, reads numbers from those pieces strictly, and
 * prepares values for SQL text and names. Bytes become text first, the text is cut by separators
 * that begin with two bars, and the pieces then go through the readers, which report failure by
 * returning false. The functions keep no state between calls; they share only the constant
 * separators.
 */
#include "requestText.h"

#include "classes/DecimalRound.h"

#include <algorithm>
#include <cmath>

#include <QLocale>

namespace Req {

// Every separator starts with "||", which is why cleanTyped can keep typed text from forming one
// by removing bar pairs.
const QString Batch = QStringLiteral("|||");
const QString Part = QStringLiteral("||;");
const QString Item = QStringLiteral("||:");
const QString Pair = QStringLiteral("||,");
const QString Element = QStringLiteral("||.");
const QString SubValue = QStringLiteral("||+");
const QString Message = QStringLiteral("||m;");
const QString Step = QStringLiteral("||*");
const QString StepPart = QStringLiteral("||^");

QString payloadText(const QByteArray &payload)
{
    const int end = payload.indexOf('\0');
    return QString::fromUtf8(end < 0 ? payload : payload.left(end));
}

QStringList splitKeep(const QString &text, const QString &separator)
{
    return text.split(separator, Qt::KeepEmptyParts);
}

QStringList splitDrop(const QString &text, const QString &separator)
{
    return text.split(separator, Qt::SkipEmptyParts);
}

// The returned references point into the string behind text, so that string must outlive them and
// stay unmodified. The expected count only reserves space; more or fewer pieces are fine.
QVector<QStringRef> splitKeepRefs(const QStringRef &text, const QString &separator, int expected)
{
    if (separator.isEmpty())
        return text.split(separator, Qt::KeepEmptyParts);
    QVector<QStringRef> pieces;
    pieces.reserve(expected);
    const QChar *data = text.unicode();
    const int size = text.size();
    const QChar *mark = separator.unicode();
    const int length = separator.size();
    int start = 0;
    int at = 0;
    // The bound keeps the comparison inside the text. With "||;", "a||;b" matches at 1, gives "a",
    // and resumes at 4.
    while (at + length <= size) {
        if (data[at] != mark[0] || !std::equal(mark + 1, mark + length, data + at + 1)) {
            ++at;
            continue;
        }
        pieces.append(text.mid(start, at - start));
        at += length;
        start = at;
    }
    // The rest is appended even when empty, so a text without a separator gives one piece and
    // "a||;" gives "a" and "".
    pieces.append(text.mid(start));
    return pieces;
}

bool readInt(const QString &text, int *value)
{
    const int length = text.size();
    int start = 0;
    if (length > 0 && text.at(0) == QLatin1Char('-'))
        start = 1;
    if (start == length)
        return false;
    // Checked by hand because toInt would also accept a leading plus sign and surrounding blanks.
    for (int i = start; i < length; ++i) {
        const ushort c = text.at(i).unicode();
        if (c < '0' || c > '9')
            return false;
    }
    // Digits alone may still overflow: "2147483648" fails here and leaves *value untouched.
    bool ok = false;
    const int result = text.toInt(&ok);
    if (ok)
        *value = result;
    return ok;
}

bool readId(const QString &text, int *value)
{
    int result = 0;
    if (!readInt(text, &result) || result < 0)
        return false;
    *value = result;
    return true;
}

bool readDecimal(const QString &text, double *value)
{
    QString number = text;
    // A comma counts as the decimal point, so "1,5" reads as 1.5, while "1,234.5" has two points
    // and is refused.
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    int i = 0;
    const int length = number.size();
    if (i < length && number.at(i) == QLatin1Char('-'))
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < length; ++i) {
        const QChar c = number.at(i);
        if (c == QLatin1Char('.') && !point)
            point = true;
        else if (c.unicode() >= '0' && c.unicode() <= '9')
            ++digits;
        else
            return false;
    }
    if (digits == 0)
        return false;
    bool ok = false;
    const double result = QLocale::c().toDouble(number, &ok);
    if (!ok || !std::isfinite(result))
        return false;
    *value = result;
    return true;
}

QString sqlNumber(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString fixedNumber(double value, int decimals)
{
    return DecimalRound::fixed(value, decimals);
}

QString column(int fieldId)
{
    return QLatin1Char('f') + QString::number(fieldId);
}

QString cleanTyped(const QString &typed)
{
    QString text = typed;
    // Within a run of bars this leaves at most one, so no "||" can remain.
    text.remove(QStringLiteral("||"));
    // A single bar left at the end would join a following separator: "a|" before "||;" reads
    // "a|||;", which contains Batch.
    if (text.endsWith(QLatin1Char('|')))
        text.chop(1);
    return text;
}

bool isPlainName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.isNull())
            return false;
    }
    return true;
}

QString unDouble(const QString &value)
{
    if (!value.contains(QLatin1Char('"')))
        return value;
    QString text = value;
    // Pairs are replaced from left to right without overlap, so four quotes become two.
    return text.replace(QStringLiteral("\"\""), QStringLiteral("\""));
}

QString sqlLiteral(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace Req
