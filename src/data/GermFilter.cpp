// Filters, sorting, paging and totals of the record statements.

#include "Germ.h"

#include "requestText.h"

#include <QDebug>

using namespace Enums;

namespace {

// Kinds a filter entry may have besides 100 (the record to select).
bool isFilterKind(int kind)
{
    switch (kind) {
    case FFT_String:
    case FFT_Number:
    case FFT_Date:
    case FFT_Switch:
    case FFT_Composite:
    case FFT_Object:
    case FFT_Combination:
    case FFT_Calculation:
    case FFT_LinkToField:
        return true;
    default:
        return false;
    }
}

// The suffix picks a column stored beside the field's own, such as _d and _m with the day and
// month of a date.
QString qualified(const QString &qualifier, int fieldId, const char *suffix = "")
{
    return qualifier + QLatin1Char('.') + Req::column(fieldId) + QLatin1String(suffix);
}

// A LIKE pattern for a text: %, _ and \ made literal with the escape character \.
QString likeText(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 4);
    for (const QChar c : text) {
        // For example 50%_a becomes 50\%\_a, which finds just that text; the statement has to name
        // the escape character itself.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

// Reads one or two bounds separated by a semicolon: >=5;<10 appends one comparison with 5 and one
// with 10. An empty bound is skipped, so an empty value succeeds without a condition. On false the
// list may already hold the first bound, so the caller must drop it.
bool numberBounds(const QString &column, const QString &value, QStringList *conditions)
{
    const QStringList bounds = value.split(QLatin1Char(';'));
    if (bounds.size() > 2)
        return false;
    // The two-character operators must come first: otherwise >=5 would match > and leave =5 as the
    // number.
    static const char *const operators[] = {">=", "<=", "!=", ">", "<", "="};
    for (const QString &bound : bounds) {
        if (bound.isEmpty())
            continue;
        QString op = QStringLiteral("=");
        QString number = bound;
        for (const char *candidate : operators) {
            if (bound.startsWith(QLatin1String(candidate))) {
                op = QLatin1String(candidate);
                number = bound.mid(op.size());
                break;
            }
        }
        double parsed = 0;
        if (!Req::readDecimal(number, &parsed))
            return false;
        if (op == QLatin1String("!="))
            op = QStringLiteral("<>");
        // The cast compares by value, not as text, where 10 would come before 9. SQLite casts an
        // empty text to 0, so <5 finds it too, while NULL meets no bound.
        conditions->append(QLatin1String("CAST(") + column + QLatin1String(" AS REAL) ") + op + QLatin1Char(' ')
                           + Req::sqlNumber(parsed));
    }
    return true;
}

// Reads from;to or from;to;day;month, where each piece may be empty. For example 2460000;;;12 asks
// for day numbers from 2460000 on, in December of any year.
bool dateBounds(const QString &qualifier, int fieldId, const QString &value, QStringList *conditions)
{
    const QStringList pieces = value.split(QLatin1Char(';'));
    if (pieces.size() != 2 && pieces.size() != 4)
        return false;
    int numbers[4] = {0, 0, 0, 0};
    // In the order of the pieces: the two day numbers may be any int, the day of the month is 1 to
    // 31 and the month 1 to 12.
    static const int lowest[4] = {INT_MIN, INT_MIN, 1, 1};
    static const int highest[4] = {INT_MAX, INT_MAX, 31, 12};
    for (int i = 0; i < pieces.size(); ++i) {
        if (!pieces.at(i).isEmpty()
            && (!Req::readInt(pieces.at(i), &numbers[i]) || numbers[i] < lowest[i] || numbers[i] > highest[i]))
            return false;
    }
    const QString day = QLatin1String("CAST(") + qualified(qualifier, fieldId) + QLatin1String(" AS INTEGER)");
    // A record without a date casts to 0 or less and would otherwise pass a filter that has only
    // an upper bound.
    if (!pieces.at(0).isEmpty() || !pieces.at(1).isEmpty())
        conditions->append(day + QLatin1String(" > 0"));
    if (!pieces.at(0).isEmpty())
        conditions->append(day + QLatin1String(" >= ") + QString::number(numbers[0]));
    if (!pieces.at(1).isEmpty())
        conditions->append(day + QLatin1String(" <= ") + QString::number(numbers[1]));
    // Day and month need no such guard: the smallest value accepted is 1, and the import stores 0
    // in both columns when there is no date.
    if (pieces.size() == 4 && !pieces.at(2).isEmpty())
        conditions->append(qualified(qualifier, fieldId, "_d") + QLatin1String(" = ") + QString::number(numbers[2]));
    if (pieces.size() == 4 && !pieces.at(3).isEmpty())
        conditions->append(qualified(qualifier, fieldId, "_m") + QLatin1String(" = ") + QString::number(numbers[3]));
    return true;
}

} // namespace

// Writes the condition for one column. On false the output is left untouched. On true it may be
// empty, when the value restricts nothing, and the caller must then leave it out. Links to fields
// end in the default branch, as linkChainCondition handles them.
bool Germ::kindCondition(int kind, const QString &qualifier, int fieldId, const QString &value, QString *condition)
{
    const QString column = qualified(qualifier, fieldId);
    QStringList conditions;
    switch (kind) {
    case FFT_String:
    case FFT_Composite: {
        const QString text = value.toUpper();
        // A trailing * asks for texts that begin with the value: ab* gives AB%, while ab gives
        // %AB% and matches anywhere. An empty value gives %%, which matches every record.
        const QString pattern = text.endsWith(QLatin1Char('*'))
                                    ? QString(likeText(text.chopped(1)) + QLatin1Char('%'))
                                    : QString(QLatin1Char('%') + likeText(text) + QLatin1Char('%'));
        // Without COALESCE a NULL column would fail even the pattern %%. SQLite's LIKE has no
        // escape character unless the ESCAPE clause names one, so likeText depends on it.
        conditions.append(QLatin1String("UPPER(COALESCE(") + column + QLatin1String(",'')) LIKE ")
                          + Req::sqlLiteral(pattern) + QLatin1String(" ESCAPE '\\'"));
        break;
    }
    case FFT_Number:
    case FFT_Calculation:
        if (!numberBounds(column, value, &conditions))
            return false;
        break;
    case FFT_Date:
        if (!dateBounds(qualifier, fieldId, value, &conditions))
            return false;
        break;
    case FFT_Switch:
        conditions.append(column + QLatin1String(" = ") + Req::sqlLiteral(value));
        break;
    case FFT_Object: {
        int id = 0;
        if (!Req::readInt(value, &id))
            return false;
        // An Object column holds the id of the linked record, not its text; the import stores -1
        // there for an empty value.
        conditions.append(column + QLatin1String(" = ") + QString::number(id));
        break;
    }
    case FFT_Combination: {
        // The first half tells how the items of the second combine: 1 asks for all of them, 0 for
        // at least one.
        const QStringList halves = Req::splitKeep(value, Req::SubValue);
        if (halves.size() != 2 || (halves.at(0) != QLatin1String("0") && halves.at(0) != QLatin1String("1")))
            return false;
        QStringList items;
        // The # on both sides keeps item 3 from being found inside #13#. The value 3#7 gives two
        // searches, for #3# and for #7#.
        for (const QString &item : halves.at(1).split(QLatin1Char('#'), Qt::SkipEmptyParts))
            items.append(QLatin1String("instr(COALESCE(") + column + QLatin1String(",''),")
                         + Req::sqlLiteral(QLatin1Char('#') + item + QLatin1Char('#')) + QLatin1String(") > 0"));
        // The brackets hold an OR list together once it is joined to other conditions with AND.
        // Without items the filter restricts nothing.
        if (!items.isEmpty())
            conditions.append(QLatin1Char('(')
                              + items.join(halves.at(0) == QLatin1String("1") ? QLatin1String(" AND ") : QLatin1String(" OR "))
                              + QLatin1Char(')'));
        break;
    }
    default:
        return false;
    }
    *condition = conditions.join(QLatin1String(" AND "));
    return true;
}

// Filters by a field reached over one or more links. Each step has five parts: link field, linked
// object, field to filter, kind and value. The steps become nested subselects, with the condition
// of the last step innermost.
bool Germ::linkChainCondition(const QString &table, int, const QString &value, QString *condition)
{
    struct ChainStep
    {
        int linkField;
        int object;
    };
    const QStringList steps = Req::splitKeep(value, Req::Step);
    QVector<ChainStep> chain;
    QString inner;
    for (int i = 0; i < steps.size(); ++i) {
        const QStringList parts = Req::splitKeep(steps.at(i), Req::StepPart);
        int numbers[4] = {0, 0, 0, 0};
        if (parts.size() != 5 || !Req::readId(parts.at(0), &numbers[0]) || !Req::readId(parts.at(1), &numbers[1])
            || !Req::readId(parts.at(2), &numbers[2]) || !Req::readInt(parts.at(3), &numbers[3]))
            return false;
        chain.append({numbers[0], numbers[1]});
        const bool last = i == steps.size() - 1;
        // Steps before the last only lead on, so they must be links without a value; the last must
        // be of another kind, as it supplies the condition.
        if (!last) {
            if (numbers[3] != FFT_LinkToField || !parts.at(4).isEmpty())
                return false;
            continue;
        }
        // The step is already in the chain, so its size numbers the innermost alias: k2 for two
        // steps. The loop below must give that table the same alias.
        if (numbers[3] == FFT_LinkToField || !isFilterKind(numbers[3])
            || !kindCondition(numbers[3], QStringLiteral("k%1").arg(chain.size()), numbers[2], parts.at(4), &inner))
            return false;
    }
    // A last value that restricts nothing drops the whole chain, so records that link to nothing
    // stay in the result as well.
    if (inner.isEmpty()) {
        condition->clear();
        return true;
    }
    // Built from the inside out. Link fields a and b to objects 7 and 9 give: table.a IN (SELECT
    // k1.f0 FROM t7 AS k1 WHERE k1.b IN (SELECT k2.f0 FROM t9 AS k2 WHERE condition)). The
    // numbered aliases keep the levels apart when a chain visits one object twice.
    for (int i = chain.size(); i >= 1; --i) {
        const QString alias = QStringLiteral("k%1").arg(i);
        const QString outer = i == 1 ? table : QStringLiteral("k%1").arg(i - 1);
        inner = qualified(outer, chain.at(i - 1).linkField) + QLatin1String(" IN (SELECT ") + alias
                + QLatin1String(".f0 FROM t") + QString::number(chain.at(i - 1).object) + QLatin1String(" AS ") + alias
                + QLatin1String(" WHERE ") + inner + QLatin1Char(')');
    }
    *condition = inner;
    return true;
}

// Returns the conditions joined with AND, without the word WHERE. An empty result can mean no
// restriction or an error, so the caller must look at ok. Malformed entries and unknown kinds are
// skipped, while an unreadable id fails the whole request.
QString Germ::processFilters(const QString &filters, const QString &table, int *selectedRecord, bool *ok)
{
    *ok = true;
    QStringList conditions;
    for (const QString &entry : Req::splitDrop(filters, Req::Item)) {
        const QStringList filterPair = Req::splitKeep(entry, Req::Pair);
        if (filterPair.size() != 2) {
            qDebug() << "filterPair.count() != 2";
            continue;
        }
        const QStringList pair = Req::splitKeep(filterPair.at(1), Req::Element);
        if (pair.size() != 2) {
            qDebug() << " pair.count() != 2";
            continue;
        }
        int kind = 0;
        if (!Req::readInt(filterPair.at(0), &kind) || (kind != 100 && !isFilterKind(kind))) {
            qDebug() << "unknown filter kind" << filterPair.at(0);
            continue;
        }
        int fieldId = 0;
        // Kind 100 adds no condition: it only hands its record id to the caller, and the last such
        // entry wins.
        if (kind == 100) {
            if (!Req::readInt(pair.at(0), &fieldId)) {
                qWarning() << "record to select is no number";
                *ok = false;
                return QString();
            }
            if (selectedRecord)
                *selectedRecord = fieldId;
            continue;
        }
        if (!Req::readId(pair.at(0), &fieldId)) {
            qWarning() << "filter field id is no id";
            *ok = false;
            return QString();
        }
        QString condition;
        const bool readable = kind == FFT_LinkToField ? linkChainCondition(table, fieldId, pair.at(1), &condition)
                                                      : kindCondition(kind, table, fieldId, pair.at(1), &condition);
        // The condition 0 is false for every record, so an unreadable value finds nothing instead
        // of showing all records as if unfiltered; ok stays true.
        if (!readable) {
            qDebug() << "filter value does not read as kind" << kind;
            condition = QStringLiteral("0");
        }
        // An empty condition would leave two ANDs side by side in the joined text.
        if (!condition.isEmpty())
            conditions.append(condition);
    }
    return conditions.join(QLatin1String(" AND "));
}

// Reads up to two entries of the form collation:field:direction, optionally followed by
// :object:keyField. Joins are appended to the result, so it must start out empty, and on false it
// may be partly filled.
bool Germ::parseSort(const QString &table, const QString &sort, Sort *result)
{
    const QStringList entries = Req::splitDrop(sort, Req::Item);
    if (entries.size() > 2)
        return false;
    QStringList terms;
    for (int i = 0; i < entries.size(); ++i) {
        const QStringList pieces = entries.at(i).split(QLatin1Char(':'));
        int fieldId = 0;
        if (pieces.size() < 3 || pieces.size() > 5 || !Req::readId(pieces.at(1), &fieldId))
            return false;
        // BINARY is built into SQLite; LOCALE is not, so it must be registered on the connection
        // that runs the statement.
        QString collation;
        if (pieces.at(0) == QLatin1String("1"))
            collation = QStringLiteral("BINARY");
        else if (pieces.at(0) == QLatin1String("0"))
            collation = QStringLiteral("LOCALE");
        else
            return false;
        // The direction goes into the statement as it came, so nothing but these two words may
        // pass.
        if (pieces.at(2) != QLatin1String("ASC") && pieces.at(2) != QLatin1String("DESC"))
            return false;
        QString column = qualified(table, fieldId);
        // The column itself holds a record id; the join lets the records sort by a field of the
        // linked record. LEFT JOIN keeps those without a linked record, which an inner join would
        // lose.
        if (pieces.size() == 5) {
            int linkedObject = 0;
            int keyField = 0;
            if (!Req::readId(pieces.at(3), &linkedObject) || !Req::readId(pieces.at(4), &keyField))
                return false;
            // Numbered by entry, s1 and s2, so that both entries may join the same table.
            const QString alias = QStringLiteral("s%1").arg(i + 1);
            result->joins += QLatin1String(" LEFT JOIN t") + QString::number(linkedObject) + QLatin1String(" AS ") + alias
                             + QLatin1String(" ON ") + alias + QLatin1String(".f0 = ") + column;
            column = qualified(alias, keyField);
        }
        terms.append(column + QLatin1String(" COLLATE ") + collation + QLatin1Char(' ') + pieces.at(2));
    }
    // The record id breaks ties, which makes the order the same on every run; otherwise pages
    // could repeat or miss records with equal values. Without entries it is the whole order.
    terms.append(table + QLatin1String(".f0 ASC"));
    result->order = terms.join(QLatin1String(", "));
    return true;
}

// The result continues a statement right after its FROM table, so the joins must precede the
// condition. The where text has to bring its own leading space and the word WHERE, or be empty.
QString Germ::buildOrderBy(const QString &table, const QString &sort, const QString &where, bool *ok)
{
    Sort parsed;
    *ok = parseSort(table, sort, &parsed);
    if (!*ok)
        return QString();
    return parsed.joins + where + QLatin1String(" ORDER BY ") + parsed.order;
}

// An empty text is valid and leaves size -1, meaning no paging was asked for. Otherwise both the
// size, at least 1, and the offset are required; on false the outputs may be partly set.
bool Germ::parsePaging(const QString &text, int *size, int *offset)
{
    *size = -1;
    *offset = 0;
    if (text.isEmpty())
        return true;
    const QStringList pieces = Req::splitKeep(text, Req::Pair);
    return pieces.size() == 2 && Req::readInt(pieces.at(0), size) && *size >= 1 && Req::readId(pieces.at(1), offset);
}

// Reads entries of the form field:decimals, so 12:2 asks for field 12 with two decimals. On false
// the list may hold the entries read before the bad one.
bool Germ::parseTotals(const QString &text, QList<Total> *totals)
{
    for (const QString &entry : Req::splitDrop(text, Req::Item)) {
        const QStringList pieces = entry.split(QLatin1Char(':'));
        Total total{0, 0};
        if (pieces.size() != 2 || !Req::readId(pieces.at(0), &total.fieldId) || !Req::readId(pieces.at(1), &total.decimals)
            || total.decimals > Req::MaxDecimals)
            return false;
        totals->append(total);
    }
    // A request for totals that names no field counts as unreadable.
    return !totals->isEmpty();
}
