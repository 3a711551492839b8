// List pages, record details and balance cards (codes 4 and 5).

#include "Germ.h"

#include "GermHost.h"
#include "GermPaths.h"
#include "OM/omObject.h"
#include "dbHelper.h"
#include "requestText.h"

#include <QSqlQuery>

#include <utility>
#include <vector>

using namespace Enums;

// Checks the request parts before it calls base(), so a malformed request costs no query here.
// parts must hold at least five items; the sixth, the totals, is optional. The reads then run in
// order: counts, the place of the selected record, the page itself. The page decides
// selectedRecordId, which LoadDetail and LoadCard read.
QString Germ::LoadList(const QString &tag, const QStringList &parts)
{
    const QString &table = parts.at(0);
    if (!requestObject(&table))
        return QString();

    GermPaths paths(m_host);
    const QStringList columns = Req::splitDrop(parts.at(1), Req::Item);
    if (columns.isEmpty())
        return failMalformed(QStringLiteral("list without columns"));
    for (const QString &column : columns) {
        if (!paths.addColumnPath(column))
            return failMalformed(QStringLiteral("malformed column path"));
    }
    int selected = -1;
    bool ok = false;
    const QString condition = processFilters(parts.at(2), table, &selected, &ok);
    if (!ok)
        return failMalformed(QStringLiteral("malformed filter"));
    int size = -1;
    int requestedOffset = 0;
    if (!parsePaging(parts.at(3), &size, &requestedOffset))
        return failMalformed(QStringLiteral("malformed paging"));
    Sort sort;
    if (!parseSort(table, parts.at(4), &sort))
        return failMalformed(QStringLiteral("malformed sort"));
    QList<Total> totals;
    const bool withTotals = parts.size() > 5 && !parts.at(5).isEmpty();
    if (withTotals && !parseTotals(parts.at(5), &totals))
        return failMalformed(QStringLiteral("malformed totals"));

    QSqlDatabase *db = base();
    if (!db)
        return QString();
    const QString where = condition.isEmpty() ? QString() : QLatin1String(" WHERE ") + condition;

    QSqlQuery query(*db);
    query.setForwardOnly(true);
    if (!query.exec(QLatin1String("SELECT COUNT(*) FROM ") + table) || !query.next())
        return failRead(query.lastError());
    const qint64 total = query.value(0).toLongLong();
    qint64 filtered = total;
    QStringList totalTexts;
    // The filtered count and the totals come from one statement without sort.joins, so the
    // condition must not rely on a table that only the sort joins. TOTAL gives 0.0 over no rows,
    // where SUM would give NULL. With neither filter nor totals the first count serves as both.
    if (!where.isEmpty() || withTotals) {
        QString select = QStringLiteral("SELECT COUNT(*)");
        for (const Total &entry : qAsConst(totals))
            select += QLatin1String(", TOTAL(") + table + QLatin1Char('.') + Req::column(entry.fieldId) + QLatin1Char(')');
        if (!query.exec(select + QLatin1String(" FROM ") + table + where) || !query.next())
            return failRead(query.lastError());
        filtered = query.value(0).toLongLong();
        for (int i = 0; i < totals.size(); ++i)
            totalTexts.append(Req::fixedNumber(query.value(i + 1).toDouble(), totals.at(i).decimals));
    }

    qint64 offset = requestedOffset;
    // The page that holds the selected record wins over the requested offset. ROW_NUMBER must use
    // the same order, joins and filter as the page statement, or the place would belong to a
    // different list. A record the filter drops yields no row, and the requested offset stays.
    if (size > 0 && selected != -1 && filtered > 0) {
        query.prepare(QLatin1String("SELECT p FROM (SELECT ") + table + QLatin1String(".f0 AS id, ROW_NUMBER() OVER (ORDER BY ")
                      + sort.order + QLatin1String(") AS p FROM ") + table + sort.joins + where
                      + QLatin1String(") WHERE id = ?"));
        query.addBindValue(selected);
        if (!query.exec())
            return failRead(query.lastError());
        if (query.next()) {
            // ROW_NUMBER counts from 1: with a size of 20, place 47 becomes position 46, and 46 -
            // 6 gives offset 40, the start of the third page.
            const qint64 position = query.value(0).toLongLong() - 1;
            offset = position - position % size;
        }
    }
    query.finish();
    // An offset past the end moves to the start of the last page: 41 rows by 20 give 40 / 20 * 20
    // = 40, and 40 rows give 39 / 20 * 20 = 20, not an empty page.
    if (size > 0 && offset >= filtered && filtered > 0)
        offset = (filtered - 1) / size * size;
    const qint64 page = size > 0 ? offset / size + 1 : 1;

    QString tail = sort.joins + where + QLatin1String(" ORDER BY ") + sort.order;
    if (size > 0)
        tail += QLatin1String(" LIMIT ") + QString::number(size) + QLatin1String(" OFFSET ") + QString::number(offset);
    if (!paths.read(db, table, tail))
        return failRead(paths.lastError());

    const QVector<int> &ids = paths.ids();
    // The selection survives only when its record is on the page just read; otherwise it moves to
    // the first row, or to -1 on an empty page.
    selectedRecordId = selected != -1 && ids.contains(selected) ? selected : (ids.isEmpty() ? -1 : ids.first());
    QStringList rows;
    rows.reserve(ids.size());
    for (const QStringList &cells : paths.cells())
        rows.append(cells.join(Req::Pair));
    QStringList answer{tag, QString::number(total), QString::number(filtered), QString::number(page), rows.join(Req::Item)};
    if (withTotals)
        answer.append(totalTexts.join(QLatin1Char(',')));
    return answer.join(Req::Part);
}

// Reads the one record that selectedRecordId names. No selection and a record that is no longer in
// the table both return an empty string without reporting a failure.
QString Germ::LoadDetail(const QString &tag, const QString &part)
{
    const omObject *object = requestObject();
    if (!object)
        return QString();
    GermPaths paths(m_host);
    for (const QString &column : Req::splitDrop(part, Req::Item)) {
        if (!paths.addColumnPath(column))
            return failMalformed(QStringLiteral("malformed detail path"));
    }
    // Tested after the paths are parsed, so a malformed path is reported even when nothing is
    // selected.
    if (selectedRecordId == -1)
        return QString();
    QSqlDatabase *db = base();
    if (!db)
        return QString();
    const QString table = DB::TableName(object);
    if (!paths.read(db, table, QLatin1String(" WHERE ") + table + QLatin1String(".f0 = ?"), {selectedRecordId}))
        return failRead(paths.lastError());
    if (paths.ids().isEmpty())
        return QString();
    return tag + Req::Part + paths.cells().first().join(Req::Pair);
}

QString Germ::LoadCard(const QString &tag, const QStringList &parts)
{
    if (!requestObject())
        return QString();
    int record = -1;
    if (!parts.at(0).isEmpty() && !Req::readInt(parts.at(0), &record))
        return failMalformed(QStringLiteral("card: record id is no number"));

    // One source table of the card with its parsed paths. All entries are parsed before the first
    // read, so a malformed last entry stops the request before any card query runs.
    struct Entry
    {
        int source;
        int linkField;
        QString table;
        GermPaths paths;
    };
    std::vector<Entry> entries;
    for (const QString &text : Req::splitDrop(parts.value(1), Req::Item)) {
        const QStringList items = Req::splitKeep(text, Req::Pair);
        Entry entry{-1, -1, QString(), GermPaths(m_host)};
        if (items.size() < 3 || !Req::readId(items.at(0), &entry.source) || !Req::readId(items.at(1), &entry.linkField))
            return failMalformed(QStringLiteral("malformed card entry"));
        entry.table = DB::TableName(m_host->getObject(entry.source));
        if (entry.table.isEmpty())
            return failMalformed(QStringLiteral("card source object %1 not found").arg(entry.source));
        for (int i = 2; i < items.size(); ++i) {
            if (!entry.paths.addKeyPath(items.at(i)))
                return failMalformed(QStringLiteral("malformed card path"));
        }
        entries.push_back(std::move(entry));
    }

    // An id in the request wins; an empty part leaves -1 and falls back to the list's selection.
    // With neither, the answer is the tag with no entries, and base() is not called.
    const int recordId = record != -1 ? record : selectedRecordId;
    if (recordId == -1)
        return tag + Req::Part;
    QSqlDatabase *db = base();
    if (!db)
        return QString();
    QStringList answer;
    for (Entry &entry : entries) {
        const QString linkColumn = entry.table + QLatin1Char('.') + Req::column(entry.linkField);
        if (!entry.paths.read(db, entry.table,
                              QLatin1String(" WHERE ") + linkColumn + QLatin1String(" = ? ORDER BY ") + entry.table
                                  + QLatin1String(".f0"),
                              {recordId}))
            return failRead(entry.paths.lastError());
        // The source id leads even when no record links here: source 12 with two linked records
        // gives three pieces, 12 and then one per record in f0 order.
        QStringList cells{QString::number(entry.source)};
        for (const QStringList &values : entry.paths.cells())
            cells.append(values.join(Req::Element));
        answer.append(cells.join(Req::Pair));
    }
    return tag + Req::Part + answer.join(Req::Item);
}
