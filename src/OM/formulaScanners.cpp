/*
 * Takes formulas and conditions apart by plain text search, without building a syntax tree.
 * Formula scanners collect the bracket items, drop repeats and then sort them by whether they hold
 * a parenthesis. Condition scanners first cut the text into terms, which the split functions then
 * divide into name, operator and value. The functions keep no state beyond constant lists, and the
 * overloads at the end apply them to a composite field's formula.
 */
#include "formulaScanners.h"

#include "OM/field/omCompositeField.h"

namespace omScan {

namespace {

bool isPictureFunction(const QString &item)
{
    static const QStringList names = {QStringLiteral("Image("), QStringLiteral("Barcode("),
                                      QStringLiteral("Code128("), QStringLiteral("Code25(")};
    for (const QString &name : names) {
        if (item.startsWith(name))
            return true;
    }
    return false;
}

// The references of one function item of a composite formula.
QStringList functionItemRefs(const QString &item)
{
    // Picture and barcode items name no references here, and compositeFunctionCalls leaves them
    // out too.
    if (isPictureFunction(item))
        return {};
    // The last ")" is paired with the first "(", so parentheses inside the argument stay part of
    // it.
    const int closing = item.lastIndexOf(QLatin1Char(')'));
    if (closing < 0)
        return {};
    const int open = item.indexOf(QLatin1Char('('));
    const auto between = [&item](int from, int to) { return item.mid(from + 1, to - from - 1); };
    QStringList refs;
    // "String(A=1?B:C)" gives A, B and C: the text before the "=", then the two branches. The
    // compared value 1 is not a reference.
    if (item.startsWith(QLatin1String("String("))) {
        const int equals = item.indexOf(QLatin1Char('='));
        if (equals >= 0)
            refs << between(open, equals);
        const int question = item.indexOf(QLatin1Char('?'));
        const int colon = item.indexOf(QLatin1Char(':'));
        // The order test keeps a range from running backwards when the ":" stands before the "?".
        if (question >= 0 && question < colon && colon < closing)
            refs << between(question, colon) << between(colon, closing);
    } else if (item.startsWith(QLatin1String("Fill("))) {
        // Splitting at the last comma keeps earlier commas in the reference: "Fill(A,5)" gives A.
        // Without a comma there is no reference.
        const int comma = item.lastIndexOf(QLatin1Char(','));
        if (comma > open)
            refs << between(open, comma);
    } else if (open < closing) {
        refs << between(open, closing);
    }
    return refs;
}

QStringList unique(QStringList list)
{
    list.removeDuplicates();
    return list;
}

// The next "[" from position and the next "]" after it; false when either is missing.
bool nextBracketPair(const QString &text, int position, int *open, int *close)
{
    if (position >= text.size())
        return false;
    *open = text.indexOf(QLatin1Char('['), position);
    *close = *open < 0 ? -1 : text.indexOf(QLatin1Char(']'), *open);
    return *close >= 0;
}

// Terms "[name]op value" separated by ","; empty when a "]" is not followed by an operator.
// Paint conditions go on after the "]" of a term; result-form conditions, whose values may be
// bracketed paths themselves, after the comma that ends it.
QStringList conditionTerms(const QString &condition, bool valuesMayHoldBrackets)
{
    QStringList terms;
    int open = 0;
    int close = 0;
    int position = 0;
    while (nextBracketPair(condition, position, &open, &close)) {
        const QString op = leadingOperator(condition.mid(close + 1));
        // One malformed term discards the whole result, including the terms already found.
        if (op.isEmpty())
            return {};
        // The search for the comma starts behind the operator when values may hold brackets.
        // "[A]=[B],[C]>1" then gives "[A]=[B]" and "[C]>1". In the other mode the scan goes on at
        // "[B]", finds a comma instead of an operator after it and returns an empty list.
        const int comma = condition.indexOf(QLatin1Char(','),
                                            close + (valuesMayHoldBrackets ? 1 + op.size() : 2));
        if (comma < 0) {
            // Without a further comma the term runs to the end of the text.
            terms << condition.mid(open).trimmed();
            break;
        }
        terms << condition.mid(open, comma - open).trimmed();
        position = valuesMayHoldBrackets ? comma + 1 : close + 1;
    }
    return unique(terms);
}

} // namespace

QStringList bracketItems(const QString &text)
{
    QStringList items;
    int open = 0;
    int close = 0;
    int position = 0;
    while (nextBracketPair(text, position, &open, &close)) {
        // A "[" inside an item is ordinary text: "[a[b]" gives "a[b".
        items << text.mid(open + 1, close - open - 1);
        position = close + 1;
    }
    return items;
}

QStringList compositeFormulaRefs(const QString &formula)
{
    QStringList refs;
    for (const QString &item : unique(bracketItems(formula))) {
        if (item.contains(QLatin1Char('(')))
            refs << functionItemRefs(item);
        else
            refs << item;
    }
    // A second pass is needed because a function's argument can equal a plain item: "[A][Sum(A)]"
    // gives A once.
    return unique(refs);
}

QStringList compositeFunctionCalls(const QString &formula)
{
    QStringList calls;
    for (const QString &item : unique(bracketItems(formula))) {
        if (item.contains(QLatin1Char('(')) && item.contains(QLatin1Char(')'))
            && !isPictureFunction(item))
            calls << item;
    }
    return calls;
}

QStringList calcFormulaOperands(const QString &formula)
{
    QStringList operands;
    for (const QString &item : unique(bracketItems(formula))) {
        if (!item.contains(QLatin1Char('(')))
            operands << item;
    }
    return operands;
}

const QStringList &conditionOperators()
{
    // Order matters, as leadingOperator takes the first match: with ">" before ">=", the text
    // ">=5" would split into ">" and "=5".
    static const QStringList operators = {QStringLiteral(">="), QStringLiteral("<="),
                                          QStringLiteral(">"),  QStringLiteral("<"),
                                          QStringLiteral("="),  QStringLiteral("!=")};
    return operators;
}

QString leadingOperator(const QString &text)
{
    for (const QString &op : conditionOperators()) {
        if (text.startsWith(op))
            return op;
    }
    return QString();
}

QStringList paintConditionTerms(const QString &condition)
{
    return conditionTerms(condition, false);
}

QStringList splitPaintCondition(const QString &term)
{
    QString name;
    QString op;
    QString value;
    int open = 0;
    int close = 0;
    int position = 0;
    // Each further pair overwrites name and value, while the operator changes only if one follows
    // that pair.
    while (nextBracketPair(term, position, &open, &close)) {
        name = term.mid(open + 1, close - open - 1);
        const QString after = term.mid(close + 1);
        const QString found = leadingOperator(after);
        if (!found.isEmpty())
            op = found;
        value = after.mid(found.size());
        position = close + 1;
    }
    return {name, op, value};
}

QStringList resultConditionTerms(const QString &condition)
{
    return conditionTerms(condition, true);
}

QStringList splitResultCondition(const QString &term)
{
    const int open = term.indexOf(QLatin1Char('['));
    const int close = open < 0 ? -1 : term.indexOf(QLatin1Char(']'), open);
    // Three empty strings keep the result's length fixed, so callers can index it even when no
    // pair is found.
    if (close < 0)
        return {QString(), QString(), QString()};
    const QString after = term.mid(close + 1);
    const QString op = leadingOperator(after);
    // Brackets in the value stay: "[A]=[B]" gives A, "=" and "[B]".
    return {term.mid(open + 1, close - open - 1), op, after.mid(op.size())};
}

QString firstBracketItem(const QString &text)
{
    const QStringList items = bracketItems(text);
    return items.isEmpty() ? QString() : items.first();
}

} // namespace omScan

QStringList compositeFormulaRefs(const omCompositeField *field)
{
    // A null field counts as one without references.
    return field ? omScan::compositeFormulaRefs(field->formula) : QStringList();
}

QStringList compositeFunctionCalls(const omCompositeField *field)
{
    return field ? omScan::compositeFunctionCalls(field->formula) : QStringList();
}

QStringList compositeFunctionRefs(const omCompositeField *field)
{
    return compositeFunctionCalls(field);
}

QStringList compositeImageRefs(const omCompositeField *field)
{
    return compositeFunctionCalls(field);
}
