// Result-form rows (codes 27 and 28): one page of the form's object records with their columns
// and, per result field, the signed sums of its calculation sources over the records that point
// at each row's record.

#include "Germ.h"

#include "GermCalcCondition.h"
#include "GermHost.h"
#include "GermPaths.h"
#include "OM/field/omField.h"
#include "OM/form/omFormRes.h"
#include "OM/form/omFormResResField.h"
#include "OM/form/omFormResResFieldCalc.h"
#include "OM/omObject.h"
#include "classes/Str.h"
#include "dbHelper.h"
#include "requestText.h"

#include <cmath>

#include <QDebug>
#include <QElapsedTimer>
#include <QHash>
#include <QSqlQuery>

using namespace Enums;

namespace {

// A cell or a value as a number; empty or unreadable text counts as 0.
double numberOf(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

// Compares exactly, without a tolerance. Both sides come from numberOf, so "0.30" and "0.3" parse
// to the same double and count as equal.
bool holds(const QString &op, double a, double b)
{
    if (op == QLatin1String("="))
        return a == b;
    if (op == QLatin1String("!="))
        return a != b;
    if (op == QLatin1String("<"))
        return a < b;
    if (op == QLatin1String("<="))
        return a <= b;
    if (op == QLatin1String(">"))
        return a > b;
    if (op == QLatin1String(">="))
        return a >= b;
    // An unknown operator holds for no pair, so a term using one drops every row.
    return false;
}

// Clamps the form's setting to 0..Req::MaxDecimals. Cells and totals both go through here, so a
// field has the same precision in both.
int decimalsOf(const omFormResResField *field)
{
    return qBound(0, field->decimals, Req::MaxDecimals);
}

// Gives the bare column name, for example 12 becomes "f12". A statement that may involve more than
// one table has to put the table name in front itself.
QString column(int fieldId)
{
    return QLatin1Char('f') + QString::number(fieldId);
}

} // namespace

QString Germ::LoadListResult(const QStringList &parts)
{
    return loadResult(parts, false);
}

QString Germ::LoadListResultPostCond(const QStringList &parts)
{
    return loadResult(parts, true);
}

// Logs the diagnostic, shows the user the text and returns a null string, so a caller can report
// and leave in one return statement.
QString Germ::failShown(const QString &text, const char *diagnostic)
{
    qWarning() << diagnostic;
    m_host->showMessage(text, 0);
    return QString();
}

// Expects eight parts for code 27 and nine for code 28, since they are read by position without a
// length check. Parsing comes first, then reading the rows, adding the sums, applying the
// post-condition, totalling, and finally cutting the operand columns. The later steps rely on cell
// positions set by the earlier ones.
QString Germ::loadResult(const QStringList &parts, bool postCondition)
{
    QElapsedTimer timer;
    timer.start();
    // Code 28 carries the names of its extra columns as part 2; the parts after it move by one.
    const int shift = postCondition ? 1 : 0;
    const QString &filtersPart = parts.at(2 + shift);
    const QString &pagingPart = parts.at(3 + shift);
    const QString &sortPart = parts.at(4 + shift);
    const QString &totalsPart = parts.at(5 + shift);
    const QString &datePart = parts.at(6 + shift);
    const QString &periodPart = parts.at(7 + shift);

    int formId = -1;
    // The cast gives null both for an unknown id and for a form of another kind, so the one test
    // below covers these and an unreadable number. A form of another object is refused too,
    // because its fields would not fit this object's table.
    const auto *form = Req::readInt(parts.at(0), &formId) ? dynamic_cast<const omFormRes *>(m_host->getForm(formId))
                                                          : nullptr;
    if (!form || form->objectId != objectId)
        return failShown(Str::msgWrongRequestFormat(), "result rows: no result form of the object");
    const QString table = DB::TableName(m_host->getObject(objectId));
    if (table.isEmpty())
        return failShown(Str::msgObjectNotFound(), "result rows: the form's object has no table");
    int size = -1;
    int offset = 0;
    if (!parsePaging(pagingPart, &size, &offset))
        return failShown(Str::msgWrongRequestFormat(), "result rows: malformed paging");
    // Pages count from 1: offset 40 with size 20 gives 40 / 20 + 1 = 3. A size of zero or less
    // means no paging, so everything is page 1.
    const int page = size > 0 ? offset / size + 1 : 1;
    QSqlDatabase *db = base();
    if (!db)
        return QString();

    QSqlQuery query(*db);
    query.setForwardOnly(true);
    qint64 total = 0;
    if (query.exec(QLatin1String("SELECT COUNT(*) FROM ") + table) && query.next())
        total = query.value(0).toLongLong();
    query.finish();
    // A refused count also leaves total at 0 and ends here. The answer keeps the six parts of a
    // normal one, and the columns, filters and sort have not been parsed yet, so mistakes in them
    // go unreported for an empty table.
    if (total == 0) {
        selectedRecordId = -1;
        return QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QString(), QString(), QString()}
            .join(Req::Part);
    }

    GermPaths paths(m_host);
    const QStringList columns = Req::splitDrop(parts.at(1), Req::Item);
    if (columns.isEmpty())
        return failShown(Str::msgWrongRequestFormat(), "result rows without columns");
    // Paths are added in request order, so cell c of a row belongs to column c. The index
    // arithmetic further down depends on it.
    for (const QString &path : columns) {
        if (!paths.addColumnPath(path))
            return failShown(Str::msgDataReadError(), "result rows: malformed column path");
    }
    const int columnCount = columns.size();
    const QStringList extraNames = postCondition ? Req::splitDrop(parts.at(2), Req::Item) : QStringList();
    // The names label the last columns of the request, so there cannot be more of them than
    // columns.
    if (extraNames.size() > columnCount)
        return failShown(Str::msgWrongRequestFormat(), "result rows: more operand names than columns");
    int selected = -1;
    bool ok = false;
    const QString condition = processFilters(filtersPart, table, &selected, &ok);
    if (!ok)
        return failShown(Str::msgWrongRequestFormat(), "result rows: malformed filter");
    Sort sort;
    if (!parseSort(table, sortPart, &sort))
        return failShown(Str::msgWrongRequestFormat(), "result rows: malformed sort");
    QList<Total> totals;
    if (!totalsPart.isEmpty() && !parseTotals(totalsPart, &totals))
        return failShown(Str::msgWrongRequestFormat(), "result rows: malformed totals");
    // The leading space lets the clause be appended directly to a table name or to the joins.
    const QString where = condition.isEmpty() ? QString() : QLatin1String(" WHERE ") + condition;

    // Code 27: the filtered count and the raw sums of the object totals over every filtered record.
    qint64 filtered = total;
    QStringList objectTotals;
    // Without a filter and totals the filtered count equals the full count already read, so the
    // statement is skipped.
    if (!postCondition && (!where.isEmpty() || !totals.isEmpty())) {
        QString select = QStringLiteral("SELECT COUNT(*)");
        for (const Total &entry : qAsConst(totals))
            select += QLatin1String(", SUM(") + table + QLatin1Char('.') + column(entry.fieldId) + QLatin1Char(')');
        // Reset first, so that a refused statement reports 0 instead of the unfiltered count.
        filtered = 0;
        if (query.exec(select + QLatin1String(" FROM ") + table + where) && query.next()) {
            filtered = query.value(0).toLongLong();
            // Column 0 is the count, so the sum of total i is in column i + 1.
            for (int i = 0; i < totals.size(); ++i)
                objectTotals.append(DB::ValueText(query.value(i + 1)));
        } else if (!totals.isEmpty() && query.exec(QLatin1String("SELECT COUNT(*) FROM ") + table + where)
                   && query.next()) {
            // A total on a column the table lacks gives no totals, the count still stands.
            filtered = query.value(0).toLongLong();
        }
        query.finish();
    }

    // The page (code 28: every filtered record), its linked columns one statement per step.
    QString tail = sort.joins + where + QLatin1String(" ORDER BY ") + sort.order;
    // Code 28 reads without a limit because its post-condition compares sums that are not known
    // until the rows have been read.
    if (!postCondition && size > 0)
        tail += QLatin1String(" LIMIT ") + QString::number(size) + QLatin1String(" OFFSET ") + QString::number(offset);
    QVector<int> ids;
    QVector<QStringList> rows;
    // A refused read is logged, not fatal: the answer still goes out with its counts and no rows.
    if (paths.read(db, table, tail)) {
        ids = paths.ids();
        rows = paths.cells();
    } else {
        qWarning().noquote() << "result rows: page refused" << DB::ErrorText(paths.lastError());
    }
    // The record chosen by the filters stays selected if it was read; otherwise the first row is
    // taken, or -1 when there is none.
    selectedRecordId = selected != -1 && ids.contains(selected) ? selected : (ids.isEmpty() ? -1 : ids.first());

    // Result fields: code 27 sums over the page's records, code 28 over every filtered record.
    QVector<double> running;
    // Appends one cell per result field to each row, so result field k is then at columnCount + k.
    // The running totals keep the unrounded sums.
    const ResultFailure summed = addResultSums(m_host, db, *form, ids, !postCondition, datePart, periodPart, &rows,
                                               &running);
    if (summed == ResultMalformedPeriod)
        return failShown(Str::msgWrongRequestFormat(), "result rows: malformed period");
    if (summed != ResultOk)
        return failShown(Str::msgWrongConditions(), "calculation source or condition cannot be resolved");
    const int resultCount = form->resultFields.size();
    QStringList resultTotals;
    if (!postCondition) {
        for (int k = 0; k < resultCount; ++k) {
            const omFormResResField *field = form->resultFields.at(k);
            // Fields without a total add no entry, so a position in this list counts only the
            // fields that have one.
            if (field->totalMode != TM_None)
                resultTotals.append(Req::fixedNumber(running.at(k), decimalsOf(field)));
        }
    }

    const int extraCount = extraNames.size();
    if (postCondition) {
        QHash<QString, int> operands;
        // With 5 columns and 2 names, the names stand for cells 3 and 4.
        for (int e = 0; e < extraCount; ++e)
            operands.insert(extraNames.at(e), columnCount - extraCount + e);
        if (keepPostCondition(*form, columnCount, operands, &rows) != ResultOk)
            return failShown(Str::msgWrongConditions(), "post-condition names no result field, post-calculation or operand");
        filtered = rows.size();

        // Code 28 totals are added up from the kept rows, since a SUM statement could not take the
        // post-condition into account.
        for (const Total &entry : qAsConst(totals)) {
            int plain = -1;
            for (int c = 0; c < columnCount && plain < 0; ++c) {
                // Only a column read straight from the record can match; one reached through a
                // link gives -1. A total whose field is not among the columns is answered with
                // "0".
                if (paths.singleStepField(c) == entry.fieldId)
                    plain = c;
            }
            if (plain < 0) {
                objectTotals.append(QStringLiteral("0"));
                continue;
            }
            double sum = 0;
            for (const QStringList &row : qAsConst(rows))
                sum += numberOf(row.at(plain));
            objectTotals.append(Req::fixedNumber(sum, entry.decimals));
        }
        for (int k = 0; k < resultCount; ++k) {
            const omFormResResField *field = form->resultFields.at(k);
            if (field->totalMode == TM_None)
                continue;
            double sum = 0;
            // The running totals also cover rows the post-condition dropped, so the total is taken
            // from the remaining cells.
            for (const QStringList &row : qAsConst(rows))
                sum += numberOf(row.at(columnCount + k));
            resultTotals.append(Req::fixedNumber(sum, decimalsOf(field)));
        }
    }

    QStringList rowTexts;
    rowTexts.reserve(rows.size());
    for (QStringList &row : rows) {
        // The operand columns served only the comparison. With 5 columns and 2 operands, cells 3
        // and 4 go and the first result cell moves from 5 to 3, so this must follow everything
        // that indexes by columnCount.
        if (extraCount > 0)
            row.erase(row.begin() + (columnCount - extraCount), row.begin() + columnCount);
        rowTexts.append(row.join(Req::Pair));
    }
    if (timer.elapsed() > 1000)
        qDebug().noquote() << (postCondition ? "END LoadListResultPostCond" : "END LoadListResult") << timer.elapsed()
                           << "ms";
    return QStringList{QString::number(total),
                       QString::number(filtered),
                       QString::number(page),
                       rowTexts.join(Req::Item),
                       objectTotals.join(QLatin1Char(',')),
                       resultTotals.join(QLatin1Char(','))}
        .join(Req::Part);
}

// Needs ids and rows to run in parallel, with all rows of equal width. On any result other than
// ResultOk the rows may be partly summed and should not be used.
Germ::ResultFailure Germ::addResultSums(GermHost *host, QSqlDatabase *db, const omFormRes &form, const QVector<int> &ids,
                                       bool onlyRows, const QString &date, const QString &period,
                                       QVector<QStringList> *rows, QVector<double> *running)
{
    const int resultCount = form.resultFields.size();
    // The width before the result cells are added, which is the index of the first one. With no
    // rows the 0 is never used, as no sum finds a row.
    const int first = rows->isEmpty() ? 0 : rows->first().size();
    QHash<QString, int> rowOfId;
    QStringList idTexts;
    idTexts.reserve(ids.size());
    for (int r = 0; r < rows->size(); ++r) {
        for (int k = 0; k < resultCount; ++k)
            (*rows)[r].append(QString());
        idTexts.append(QString::number(ids.at(r)));
        // The first row of a record takes its sums.
        if (!rowOfId.contains(idTexts.last()))
            rowOfId.insert(idTexts.last(), r);
    }
    const QString idList = idTexts.join(QLatin1Char(','));
    running->fill(0, resultCount);

    // Each source adds its signed sums into the cells, rounded to the field's decimals after
    // every source, from one grouped statement per distinct source: sources of several fields
    // that give the same statement read its sums once.
    QSqlQuery query(*db);
    query.setForwardOnly(true);
    GermCalcCondition conditions(host);
    // The key is the whole statement, so sources differing in table, fields or conditions never
    // share sums. The sign is not in it: one source that adds and another that subtracts the same
    // sums share one read.
    QHash<QString, QVector<QPair<int, double>>> sumsOfStatement;
    for (int k = 0; k < resultCount; ++k) {
        const omFormResResField *field = form.resultFields.at(k);
        const int decimals = decimalsOf(field);
        for (const omFormResResFieldCalc *calc : field->sources) {
            // An incomplete source is skipped and the field's other sources still count, whereas a
            // source object that cannot be found fails the whole request.
            if (calc->objectId == -1 || calc->linkFieldId == -1 || calc->sumFieldId == -1) {
                qDebug() << "calculation source without object, link or summed field skipped" << field->fullName();
                continue;
            }
            const omObject *source = host->getObject(calc->objectId);
            const QString sourceTable = DB::TableName(source);
            if (sourceTable.isEmpty()) {
                qWarning() << "calculation source object not found" << calc->objectId;
                return ResultWrongConditions;
            }
            const omField *link = source->fieldById(calc->linkFieldId);
            const omField *summed = source->fieldById(calc->sumFieldId);
            // Fields without a column must not reach the statement, which would be refused for
            // naming them.
            if (!link || !summed || !omField::hasColumn(link->kind) || !omField::hasColumn(summed->kind)) {
                qDebug() << "calculation source with a link or summed field the object lacks skipped"
                         << field->fullName();
                continue;
            }
            const GermCalcCondition::Conditions built =
                conditions.build(*source, *calc, *field, form.resultKind, date, period);
            if (built.error == GermCalcCondition::WrongConditions) {
                qWarning() << "calculation source condition cannot be resolved" << field->fullName();
                return ResultWrongConditions;
            }
            if (built.error == GermCalcCondition::MalformedPeriod) {
                qWarning() << "malformed period" << period;
                return ResultMalformedPeriod;
            }
            QStringList terms;
            if (onlyRows) {
                // Without rows there is nothing to add to, and an empty "IN ()" list is not valid
                // in standard SQL.
                if (ids.isEmpty())
                    continue;
                terms.append(column(link->id) + QLatin1String(" IN (") + idList + QLatin1Char(')'));
            }
            if (!built.value.isEmpty())
                terms.append(built.value);
            if (!built.date.isEmpty())
                terms.append(built.date);
            const QString linkColumn = column(link->id);
            // For link field 7, summed field 9 and records 3 and 8 this starts "SELECT f7, SUM(f9)
            // FROM", then the source table, then "WHERE f7 IN (3,8)", any conditions and "GROUP BY
            // f7".
            const QString sql = QLatin1String("SELECT ") + linkColumn + QLatin1String(", SUM(") + column(summed->id)
                                + QLatin1String(") FROM ") + sourceTable
                                + (terms.isEmpty() ? QString() : QLatin1String(" WHERE ") + terms.join(QLatin1String(" AND ")))
                                + QLatin1String(" GROUP BY ") + linkColumn;
            auto sums = sumsOfStatement.constFind(sql);
            if (sums == sumsOfStatement.constEnd()) {
                QVector<QPair<int, double>> read;
                // A refused statement is stored with an empty list, so it adds nothing and is not
                // run again for another source.
                if (query.exec(sql)) {
                    while (query.next()) {
                        // Groups whose link value is no record among the rows are dropped here.
                        // This matters when onlyRows is false, as the statement then covers the
                        // whole source table.
                        const auto row = rowOfId.constFind(DB::ValueText(query.value(0)));
                        if (row != rowOfId.constEnd())
                            read.append({row.value(), query.value(1).toDouble()});
                    }
                } else {
                    qWarning().noquote() << "calculation source refused:" << DB::ErrorText(query.lastError());
                }
                query.finish();
                sums = sumsOfStatement.insert(sql, read);
            }
            for (const auto &sum : sums.value()) {
                const double signedSum = calc->plus ? sum.second : -sum.second;
                QString &cell = (*rows)[sum.first][first + k];
                // With 2 decimals, sources of +10.004 and -3 make the cell 10 and then 7, while
                // the running total holds 7.004. A cell no source reaches stays empty and later
                // reads as 0.
                cell = Req::fixedNumber(cell.isEmpty() ? signedSum : numberOf(cell) + signedSum, decimals);
                (*running)[k] += signedSum;
            }
        }
    }
    return ResultOk;
}

// Every term must hold, as each pass filters what the previous one left, in unchanged order. A
// failure in a later term leaves rows already reduced, so the caller has to discard them.
Germ::ResultFailure Germ::keepPostCondition(const omFormRes &form, int firstResult, const QHash<QString, int> &operands,
                                           QVector<QStringList> *rows)
{
    // The terms on result fields; those on post-calculations are the view's.
    QHash<QString, int> resultCells;
    for (int k = 0; k < form.resultFields.size(); ++k)
        resultCells.insert(form.resultFields.at(k)->fullName(), firstResult + k);
    for (const QString &term : form.postCondTerms()) {
        // The pieces are the left name, the operator and the right value, read by position.
        const QStringList pieces = omFormRes::splitCondition(term);
        const auto left = resultCells.constFind(pieces.at(0));
        if (left == resultCells.constEnd()) {
            if (form.postCalcByName(pieces.at(0)))
                continue;
            qWarning() << "post-condition names no result field or post-calculation" << pieces.at(0);
            return ResultWrongConditions;
        }
        const QString &value = pieces.at(2);
        int right = -1;
        // A value in brackets names an operand column: "[abc]" looks up "abc". The length test
        // keeps a lone bracket from being cut to a negative length.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('[')) && value.endsWith(QLatin1Char(']'))) {
            const auto operand = operands.constFind(value.mid(1, value.size() - 2));
            if (operand == operands.constEnd()) {
                qWarning() << "post-condition operand is not among the extra columns" << value;
                return ResultWrongConditions;
            }
            right = operand.value();
        }
        const double number = numberOf(value);
        QVector<QStringList> kept;
        kept.reserve(rows->size());
        for (QStringList &row : *rows) {
            // For the term "> 5", a cell of 7 stays and an empty cell, read as 0, goes; for "< 5"
            // the empty cell stays.
            const double b = right < 0 ? number : numberOf(row.at(right));
            if (holds(pieces.at(1), numberOf(row.at(left.value())), b))
                kept.append(std::move(row));
        }
        // Kept rows were moved out, leaving the old list with hollow entries, so it must be
        // replaced before the next term reads it.
        rows->swap(kept);
    }
    return ResultOk;
}
