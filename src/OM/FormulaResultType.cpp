/*
 * Finds the result type of a formula by rewriting its text until one operand is left.
 * formulaResultType replaces the parentheses from the inside out and gives each flat piece to
 * processCalcType. That method reduces products and quotients first, then sums and differences:
 * operands cuts out the text on both sides of an operator, factor or term judges it, and the
 * result is written back in its place. finalType classifies what remains. The methods work on
 * their own copy of the text, and failure travels up as the error flag together with 0.
 */
#include "FormulaResultType.h"

#include "OM/field/omCalcField.h"
#include "OM/field/omField.h"
#include "OM/omLinkTree.h"
#include "classes/DecimalRound.h"
#include "classes/Enums.h"

#include <QDate>
#include <QDebug>
#include <QLocale>
#include <QTime>

#include <cmath>

using namespace Enums;

namespace {

// Compared after the brackets are removed. term and finalType accept it as a date without asking
// the tree; factor has no such case.
const QString Today = QStringLiteral("~today");

bool isOperator(QChar c)
{
    return c == QLatin1Char('*') || c == QLatin1Char('/') || c == QLatin1Char('+') || c == QLatin1Char('-');
}

QString withoutBrackets(QString text)
{
    return text.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
}

// Every step removes at least one operator, so a formula needs at most this many.
int stepLimit(const QString &formula)
{
    return formula.size() + 1;
}

} // namespace

FormulaResultType::FormulaResultType(const omLinkTree *tree, const QString &dateFormat)
    : m_tree(tree), m_dateFormat(dateFormat)
{
}

QString FormulaResultType::numberText(double value)
{
    return DecimalRound::atMost(value, 6);
}

// The C locale comes first, so "1.5" reads the same on every system. *value is overwritten even
// when both attempts fail.
bool FormulaResultType::readNumber(const QString &text, double *value)
{
    bool ok = false;
    *value = QLocale::c().toDouble(text, &ok);
    if (!ok)
        *value = QLocale::system().toDouble(text, &ok);
    return ok;
}

int FormulaResultType::formulaResultType(QString formula) const
{
    for (int steps = stepLimit(formula); formula.contains(QLatin1Char('(')); --steps) {
        // The last opening parenthesis has no other one behind it, so the first closing one after
        // it ends an innermost group. "2*(3+(4-1))" becomes "2*(3+1)", then "2*1", which is a
        // number.
        const int open = formula.lastIndexOf(QLatin1Char('('));
        const int close = formula.indexOf(QLatin1Char(')'), open);
        if (close < 0 || steps <= 0)
            return 0;
        bool error = false;
        const int type = processCalcType(formula.mid(open + 1, close - open - 1), &error);
        if (error)
            return 0;
        // Only the type of the group survives, not its value. The sample 1 also means that
        // "5/(2-2)" is no division by zero.
        const QString sample =
            type == Enums2::CRT_Date ? QDate::currentDate().toString(m_dateFormat) : QStringLiteral("1");
        formula.replace(open, close - open + 1, sample);
        // Sign pairs are folded because processCalcType would find an empty operand between them.
        // "5--(3)" first becomes "5--1" and then "5+1".
        formula.replace(QLatin1String("+-"), QLatin1String("-"));
        formula.replace(QLatin1String("--"), QLatin1String("+"));
    }
    bool error = false;
    const int type = processCalcType(formula, &error);
    return error ? 0 : type;
}

FormulaResultType::Span FormulaResultType::operands(const QString &formula, int op, bool multiplicative)
{
    Span span;
    bool inside = false;
    // Position 0 is not examined, so a leading minus stays with the left operand: "-5+3" gives
    // "-5". Walking left, a closing bracket enters a reference and an opening one leaves it, which
    // hides operators within field names.
    for (int i = op - 1; i >= 1; --i) {
        const QChar c = formula.at(i);
        if (c == QLatin1Char(']'))
            inside = true;
        else if (c == QLatin1Char('['))
            inside = false;
        else if (!inside && isOperator(c)) {
            span.leftStart = i + 1;
            break;
        }
    }
    inside = false;
    span.rightEnd = formula.size() - 1;
    // Brackets have their usual order in this direction. For a product, one minus directly behind
    // the operator is part of the operand, so "6*-2+1" gives "-2" on the right.
    for (int i = op + 1; i < formula.size(); ++i) {
        const QChar c = formula.at(i);
        if (c == QLatin1Char('['))
            inside = true;
        else if (c == QLatin1Char(']'))
            inside = false;
        else if (multiplicative && i == op + 1 && c == QLatin1Char('-'))
            continue;
        else if (!inside && isOperator(c)) {
            span.rightEnd = i - 1;
            break;
        }
    }
    span.left = formula.mid(span.leftStart, op - span.leftStart).trimmed();
    span.right = formula.mid(op + 1, span.rightEnd - op).trimmed();
    return span;
}

bool FormulaResultType::factor(const QString &text, double *value) const
{
    if (text.startsWith(QLatin1Char('['))) {
        // A field of another kind than Number or Calculation is accepted; it stands for 1, so a
        // division by it never counts as a division by zero.
        *value = 1;
        return m_tree->indexOfPath(withoutBrackets(text)) >= 0;
    }
    return readNumber(text, value);
}

FormulaResultType::Class FormulaResultType::referenceClass(const QString &path) const
{
    const int index = m_tree->indexOfPath(path);
    // None makes the formula fail, while Other stands for a field that exists but is neither a
    // number, a date nor a time. A missing field entry also counts as Other.
    if (index < 0)
        return Class::None;
    const omField *field = m_tree->fields.value(index);
    if (!field)
        return Class::Other;
    switch (field->kind) {
    case FFT_Number: return Class::Number;
    case FFT_Date: return Class::Date;
    case FFT_Time: return Class::Time;
    case FFT_Calculation: {
        const int result = static_cast<const omCalcField *>(field)->resultKind;
        return result == Enums2::CRT_Number ? Class::Number : result == Enums2::CRT_Date ? Class::Date : Class::Other;
    }
    default: return Class::Other;
    }
}

FormulaResultType::Operand FormulaResultType::term(const QString &text) const
{
    Operand operand;
    if (text.startsWith(QLatin1Char('['))) {
        const QString path = withoutBrackets(text);
        operand.kind = path == Today ? Class::Date : referenceClass(path);
        operand.number = 1;
        if (operand.kind == Class::Date)
            operand.date = QDate::currentDate();
        return operand;
    }
    // The order matters: with the date format yyyyMMdd, "20240305" is taken as a number. Text that
    // is neither number, date nor HH:mm time keeps the kind None.
    if (readNumber(text, &operand.number)) {
        operand.kind = Class::Number;
        return operand;
    }
    operand.date = QDate::fromString(text, m_dateFormat);
    if (operand.date.isValid())
        operand.kind = Class::Date;
    else if (QTime::fromString(text, QStringLiteral("HH:mm")).isValid())
        operand.kind = Class::Time;
    return operand;
}

int FormulaResultType::processCalcType(QString formula, bool *error) const
{
    const auto fail = [error] {
        *error = true;
        return 0;
    };
    const int limit = stepLimit(formula);

    // Products and quotients.
    int start = 1;
    for (int steps = 0;; ++steps) {
        const int times = formula.indexOf(QLatin1Char('*'), start);
        const int divide = formula.indexOf(QLatin1Char('/'), start);
        if ((times < 0 && divide < 0) || steps > limit)
            break;
        // Taking the leftmost operator keeps the usual order of evaluation. "2+6/3*[Qty]" becomes
        // "2+2*[Qty]", then "2+2", and the sum below makes it "4".
        const int p = times < 0 ? divide : divide < 0 ? times : qMin(times, divide);
        const int close = formula.indexOf(QLatin1Char(']'), p);
        const int open = formula.indexOf(QLatin1Char('['), p);
        // A closing bracket that comes before the next opening one shows that the operator is part
        // of a field name such as [Price/unit], so the search goes on behind it.
        if (close >= 0 && (open < 0 || open > close)) {
            qDebug().noquote() << "*/ within brackets"
                               << "(OM/FormulaResultType, FormulaResultType::processCalcType)";
            start = p + 1;
            continue;
        }
        const Span span = operands(formula, p, true);
        double left = 0;
        double right = 0;
        if (!factor(span.left, &left) || !factor(span.right, &right))
            return fail();
        const bool division = formula.at(p) == QLatin1Char('/');
        // Only a zero written as a number or computed from numbers fails here; a reference counts
        // as 1.
        if (division && !span.right.startsWith(QLatin1Char('[')) && right == 0)
            return fail();
        const QString text = numberText(division ? left / right : left * right);
        const int replaced = span.rightEnd - span.leftStart + 1;
        formula.replace(span.leftStart, replaced, text);
        // The new text can be shorter than the old, so the search moves back by the full replaced
        // length. Going back too far only meets skipped operators again, while staying put could
        // miss one.
        start = qMax(0, start - replaced);
    }

    // Sums and differences. After each step the search starts again from the beginning, so a
    // step that shortened the formula cannot hide an operator behind the search position.
    start = 1;
    for (int steps = 0; steps <= limit; ++steps) {
        const int plus = formula.indexOf(QLatin1Char('+'), start);
        const int minus = formula.indexOf(QLatin1Char('-'), start);
        if (plus < 0 && minus < 0)
            break;
        const int candidate = plus < 0 ? minus : minus < 0 ? plus : qMin(plus, minus);
        const int other = candidate == plus ? minus : plus;
        int p = candidate;
        const int lastOpen = formula.lastIndexOf(QLatin1Char('['), candidate);
        const int lastClose = formula.lastIndexOf(QLatin1Char(']'), candidate);
        // An opening bracket nearer than the last closing one means that the sign is part of a
        // field name such as [Net-weight].
        if (lastOpen > lastClose) {
            if (other < 0) {
                start = candidate + 1;
                continue;
            }
            p = other;
        }
        const Span span = operands(formula, p, false);
        const Operand left = term(span.left);
        const Operand right = term(span.right);
        if (left.kind == Class::None || right.kind == Class::None)
            return fail();
        const bool addition = formula.at(p) == QLatin1Char('+');
        const bool leftNumber = left.kind == Class::Number;
        const bool rightNumber = right.kind == Class::Number;
        QString text;
        // Two numbers give a number, a day plus or minus a number gives a day, and a day minus a
        // day gives a number. Two days added, or a day taken from a number, fail.
        if (leftNumber && rightNumber) {
            text = numberText(addition ? left.number + right.number : left.number - right.number);
        } else if (addition && (leftNumber != rightNumber)) {
            const Operand &day = leftNumber ? right : left;
            const double shift = leftNumber ? left.number : right.number;
            // Fractions of a day are dropped, so 1.9 moves the date by 1. An operand without a
            // valid date gives an empty text; if nothing else remains, finalType answers 0.
            const QDate moved = day.date.addDays(qint64(std::trunc(shift)));
            text = moved.isValid() ? moved.toString(m_dateFormat) : QString();
        } else if (!addition && !leftNumber && rightNumber) {
            const QDate moved = left.date.addDays(-qint64(std::trunc(right.number)));
            text = moved.isValid() ? moved.toString(m_dateFormat) : QString();
        } else if (!addition && !leftNumber && !rightNumber) {
            // The result counts from right to left operand: 10.03.2024 minus 05.03.2024 gives 5.
            // Without two valid dates, as with two times, 0 is written, which still makes the type
            // a number.
            const bool dated = left.date.isValid() && right.date.isValid();
            text = QString::number(dated ? right.date.daysTo(left.date) : 0);
        } else {
            return fail();
        }
        formula.replace(span.leftStart, span.rightEnd - span.leftStart + 1, text);
        start = 1;
    }

    const int type = finalType(formula);
    return type == 0 ? fail() : type;
}

int FormulaResultType::finalType(const QString &formula) const
{
    const QString text = formula.trimmed();
    double number = 0;
    // A formula that is a single reference reaches this point unchanged, so its type comes from
    // the field itself.
    if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))) {
        const QString path = withoutBrackets(text);
        if (path == Today)
            return Enums2::CRT_Date;
        const int index = m_tree->indexOfPath(path);
        if (index < 0)
            return 0;
        const omField *field = m_tree->fields.value(index);
        // The kind -1 stands for a missing field entry and leads to the reading of the path as
        // text below.
        const int kind = field ? field->kind : -1;
        if (kind == FFT_Number)
            return Enums2::CRT_Number;
        if (kind == FFT_Date)
            return Enums2::CRT_Date;
        // Every calculation that does not give a date counts as a number here, whereas
        // referenceClass separates the remaining kinds as Other.
        if (kind == FFT_Calculation)
            return static_cast<const omCalcField *>(field)->resultKind == Enums2::CRT_Date ? Enums2::CRT_Date
                                                                                           : Enums2::CRT_Number;
        // A field of another kind: its path is read as the text that remains.
        if (readNumber(path, &number))
            return Enums2::CRT_Number;
        return QDate::fromString(path, m_dateFormat).isValid() ? int(Enums2::CRT_Date) : 0;
    }
    // As in term, a number is tried before a date. An empty text is neither and gives 0.
    if (readNumber(text, &number))
        return Enums2::CRT_Number;
    return QDate::fromString(text, m_dateFormat).isValid() ? int(Enums2::CRT_Date) : 0;
}
