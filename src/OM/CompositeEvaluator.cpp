/*
 * Turns a formula with bracket items into finished text in one pass over the formula. evaluate
 * copies the free text and hands the items that are calls to callText, which splits name from
 * arguments and passes conditions to conditionalText and whatever no other branch knows to
 * positionalText. These helpers share one convention: true means that the output text is set, even
 * if it is empty, and false makes evaluate copy the item with its brackets. The list of calls and
 * the function table are prepared in the constructor and only read afterwards, so one evaluator
 * can serve many records.
 */
#include "CompositeEvaluator.h"

#include "OM/field/omField.h"
#include "OM/formulaScanners.h"
#include "OM/omLinkTree.h"

#include <QDate>
#include <QDebug>
#include <QLocale>

namespace {

// Ends the debug lines of all the helpers, so it names evaluate even when conditionalText or
// positionalText wrote the line.
const char *const Where = "(OM/CompositeEvaluator, CompositeEvaluator::evaluate)";

// Both ends must belong to the same pair: straight quotes, angle quotes or curly quotes. The
// minimum of two characters keeps a lone quote from counting as both its own start and end, and
// lets the caller cut one character from each side.
bool isQuoted(const QString &text)
{
    if (text.size() < 2)
        return false;
    const QChar first = text.front();
    const QChar last = text.back();
    return (first == QLatin1Char('"') && last == QLatin1Char('"')) || (first == QChar(0x00AB) && last == QChar(0x00BB))
           || (first == QChar(0x201C) && last == QChar(0x201D));
}

void missingValue(const QString &path, const QHash<QString, QString> &values, bool listValues)
{
    qDebug().noquote() << QStringLiteral(" !depFieldValues.contains(%1)").arg(path) << Where;
    if (!listValues)
        return;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        qDebug().noquote() << "   " << it.key() << "=" << it.value();
}

QString twoDigits(int number)
{
    return number < 10 ? QLatin1Char('0') + QString::number(number) : QString::number(number);
}

} // namespace

// m_functions is filled from m_textFunc, so m_textFunc must stay declared before it in the class.
// The tree is only borrowed and has to outlive the evaluator.
CompositeEvaluator::CompositeEvaluator(const QString &formula, const omLinkTree *tree, const QString &dateFormat,
                                       const QString &dateSeparator)
    : m_formula(formula),
      m_calls(omScan::compositeFunctionCalls(formula)),
      m_tree(tree),
      m_dateFormat(dateFormat),
      m_dateSeparator(dateSeparator),
      m_functions(m_textFunc.functionTable())
{
}

QString CompositeEvaluator::evaluate(const QHash<QString, QString> &values) const
{
    QString result;
    result.reserve(m_formula.size());
    int at = 0;
    while (at < m_formula.size()) {
        const int open = m_formula.indexOf(QLatin1Char('['), at);
        const int close = open < 0 ? -1 : m_formula.indexOf(QLatin1Char(']'), open);
        // Without a complete pair of brackets the loop ends, and the rest of the formula is copied
        // as it stands.
        if (close < 0)
            break;
        result += m_formula.midRef(at, open - at);
        const QString item = m_formula.mid(open + 1, close - open - 1);
        QString text;
        // The value is looked up first, so a field whose path looks like a call wins over the
        // call. With Code = 7 and nothing known as x, "No. [Code] [x]" becomes "No. 7 [x]".
        const auto value = values.constFind(item);
        if (value != values.cend())
            result += value.value();
        else if (m_calls.contains(item) && callText(item, values, &text))
            result += text;
        else
            result += m_formula.midRef(open, close - open + 1);
        at = close + 1;
    }
    result += m_formula.midRef(at);
    return result;
}

bool CompositeEvaluator::callText(const QString &call, const QHash<QString, QString> &values, QString *text) const
{
    const int open = call.indexOf(QLatin1Char('('));
    // The last closing parenthesis is taken, so a path may contain parentheses itself: "Upper(Name
    // (short))" gives the argument "Name (short)".
    const int close = call.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < 0)
        return false;
    // The name keeps its opening parenthesis, because the comparisons and table lookups below
    // expect it, as in "Fill(".
    const QString name = call.left(open + 1);
    const QString arguments = close > open ? call.mid(open + 1, close - open - 1) : call.mid(open + 1);
    if (arguments.contains(QLatin1Char('?')))
        return conditionalText(name, arguments, values, text);

    if (name == QLatin1String("Fill(")) {
        // Splitting at the last comma lets the path contain commas. "Fill(Code,5)" gives the path
        // "Code" and the width 5; a width that is not an integer leaves the call as written.
        const int comma = arguments.lastIndexOf(QLatin1Char(','));
        if (comma < 0)
            return false;
        const QString path = arguments.left(comma);
        if (!values.contains(path)) {
            missingValue(path, values, true);
            return false;
        }
        bool ok = false;
        const int width = arguments.mid(comma + 1).toInt(&ok);
        if (!ok)
            return false;
        *text = TextFunc::fillZeros(values.value(path), width);
        return true;
    }

    // From here on the whole argument is one path, and it must have a value.
    const QString &path = arguments;
    const auto found = values.constFind(path);
    if (found == values.cend()) {
        missingValue(path, values, false);
        return false;
    }
    const QString &value = found.value();
    const auto function = m_functions.constFind(name);
    if (function != m_functions.cend()) {
        *text = m_textFunc.applyFunction(function->kind, function->lang, value, function->capital);
        return true;
    }
    if (name == QLatin1String("Lower(")) {
        *text = value.toLower();
        return true;
    }
    if (name == QLatin1String("Upper(")) {
        *text = value.toUpper();
        return true;
    }
    QString lang;
    if (TextFunc::uses_Date(name, lang))
        *text = m_textFunc.dateToWords(lang, value, m_dateFormat, false);
    else if (TextFunc::uses_DateW2(name, lang))
        *text = m_textFunc.dateToWords(lang, value, m_dateFormat, true);
    else if (TextFunc::uses_TimeW(name, lang))
        *text = m_textFunc.timeToWords(lang, value, false);
    else if (TextFunc::uses_TimeW2(name, lang))
        *text = m_textFunc.timeToWords(lang, value, true);
    else
        return positionalText(name, path, value, text);
    return true;
}

bool CompositeEvaluator::isDateField(const QString &path) const
{
    const int index = m_tree->indexOfPath(path);
    return index >= 0 && omField::isDateValued(m_tree->fields.value(index));
}

bool CompositeEvaluator::positionalText(const QString &name, const QString &path, const QString &value,
                                        QString *text) const
{
    if (m_tree->indexOfPath(path) < 0)
        return false;
    bool ok = false;
    // A name such as "3(" is a character position and sets ok; a word such as "Day(" leaves ok
    // false.
    const int n = QString(name).remove(QLatin1Char('(')).toInt(&ok);

    if (isDateField(path)) {
        const QDate date = QDate::fromString(value, m_dateFormat);
        // An empty or unreadable date gives an empty text and counts as success, so the brackets
        // disappear from the result instead of staying in it.
        if (!date.isValid()) {
            text->clear();
            return true;
        }
        if (ok) {
            // Positions count the digits without separators: 05.03.2024 becomes 05032024, where
            // position 4 is "3". A position outside the digits leaves the call as written, unlike
            // in other fields, where it gives an empty text.
            const QString digits = date.toString(m_dateFormat).remove(m_dateSeparator);
            if (n < 1 || n > digits.size())
                return false;
            *text = digits.at(n - 1);
            return true;
        }
        QString lang;
        if (name == QLatin1String("Day("))
            *text = twoDigits(date.day());
        else if (name == QLatin1String("Month("))
            *text = twoDigits(date.month());
        else if (name == QLatin1String("Year("))
            *text = QString::number(date.year());
        else if (TextFunc::uses_MonthW(name, lang))
            *text = m_textFunc.monthName(lang, date.month());
        else if (TextFunc::uses_monthWlower(name, lang))
            *text = m_textFunc.monthName(lang, date.month()).toLower();
        else if (TextFunc::uses_monthW2(name, lang))
            *text = m_textFunc.monthNameGenitive(lang, date.month()).toLower();
        else {
            qDebug().noquote() << "1 not implemented:" << name << Where;
            return false;
        }
        return true;
    }

    if (!ok) {
        qDebug().noquote() << "2 not implemented:" << name << Where;
        return false;
    }
    // Positions count from 1 at the start and from -1 at the end; 0 and every position outside
    // the value give an empty text.
    const int index = n >= 1 ? n - 1 : value.size() + n;
    *text = n != 0 && index >= 0 && index < value.size() ? QString(value.at(index)) : QString();
    return true;
}

bool CompositeEvaluator::conditionalText(const QString &name, const QString &arguments,
                                         const QHash<QString, QString> &values, QString *text) const
{
    // The arguments must split into exactly two parts at "=", so a choice cannot contain that
    // sign. For "Debt=0?''paid'':Debt" the path is "Debt", the condition "0" and the choices
    // "''paid'':Debt". A Debt of 0.00 gives "paid", and a Debt of 12.50 gives 12.50.
    const QStringList sides = arguments.split(QLatin1Char('='), Qt::SkipEmptyParts);
    if (sides.size() != 2)
        return false;
    const QString &path = sides.at(0);
    const QStringList rest = sides.at(1).split(QLatin1Char('?'));
    if (rest.size() != 2)
        return false;
    const QString condition = rest.at(0).trimmed();
    const QString &choices = rest.at(1);
    // The first colon separates the choices, so only the second one may contain colons.
    const int colon = choices.indexOf(QLatin1Char(':'));
    const auto found = values.constFind(path);
    if (found == values.cend()) {
        qDebug().noquote() << QStringLiteral("!depFieldValues.contains(%1)").arg(path) << Where;
        return false;
    }
    if (name != QLatin1String("String(") || colon < 0)
        return false;

    const QString &value = found.value();
    bool isFirst = value == condition;
    // The condition 0 is also compared as a number, so that "0.00" matches. An empty value is not
    // a number and does not match.
    if (condition == QLatin1String("0")) {
        bool ok = false;
        const double number = QLocale::c().toDouble(value, &ok);
        isFirst = isFirst || (ok && number == 0);
    }
    const QString chosen = isFirst ? choices.left(colon) : choices.mid(colon + 1);
    // Two apostrophes stand for a double quote in a stored formula.
    const QLatin1String apostrophes("''");
    // Four characters are the least that hold both pairs of apostrophes without overlap. A choice
    // without quotes is first looked up as a field path and, if it has no value, is used
    // literally.
    if (chosen.size() >= 4 && chosen.startsWith(apostrophes) && chosen.endsWith(apostrophes))
        *text = chosen.mid(2, chosen.size() - 4);
    else if (isQuoted(chosen))
        *text = chosen.mid(1, chosen.size() - 2);
    else
        *text = values.value(chosen, chosen);
    return true;
}
