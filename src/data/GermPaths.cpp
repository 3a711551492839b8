/*
 * Turns request paths, chains of fields that follow links from table to table, into cell texts for
 * a set of records. Paths are added first; read() then runs one statement on the record table and
 * at most one more per distinct link followed, so the number of statements does not grow with the
 * rows. Paths with a common beginning share value slots, and each row keeps one UTF-8 span per
 * slot, in memory owned by the arena. Results may be taken only after read() returned true, and
 * the next read() discards them. A path added after a read has no slot until read() runs again.
 */
#include "GermPaths.h"

#include "GermHost.h"
#include "OM/field/omField.h"
#include "OM/omObject.h"
#include "classes/Enums.h"
#include "dbHelper.h"
#include "requestText.h"
#include "sqldriver/SQLiteResult.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// A real number as the id of a linked record: a positive integer, else -1.
qint64 linkedId(double number)
{
    // The range test must come before the casts, since casting a double outside the range of
    // qint64 is undefined; NaN fails the first comparison. The bound lies below 2^53, where
    // doubles still hold each integer exactly. So 12.0 gives 12, while 12.5 and 0.0 give -1.
    return number >= 1 && number < 9.0e15 && number == static_cast<double>(static_cast<qint64>(number))
               ? static_cast<qint64>(number)
               : -1;
}

// A value as the id of a linked record: a positive integer, else -1.
qint64 linkedId(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return value.toLongLong() > 0 ? value.toLongLong() : -1;
    case QMetaType::Double:
        return linkedId(value.toDouble());
    // Text is read as an int, so an id written as text is limited to the range of int, unlike the
    // numeric cases.
    case QMetaType::QString: {
        int id = 0;
        return Req::readInt(value.toString(), &id) && id > 0 ? id : -1;
    }
    default:
        return -1;
    }
}


} // namespace

GermPaths::GermPaths(const GermHost *host)
    : m_host(host)
{
}

// Column paths separate steps by Req::Pair and the two pieces of a step by Req::Element; key paths
// use Req::Element between steps and Req::SubValue within one.
bool GermPaths::addColumnPath(const QString &path)
{
    return addSteps(Req::splitKeep(path, Req::Pair), Req::Element);
}

bool GermPaths::addKeyPath(const QString &path)
{
    return addKeyPath(path, Req::Element);
}

bool GermPaths::addKeyPath(const QString &path, const QString &stepSeparator)
{
    return addSteps(Req::splitDrop(path, stepSeparator), Req::SubValue);
}

int GermPaths::firstObjectId(int path) const
{
    return path >= 0 && path < m_firstObjects.size() ? m_firstObjects.at(path) : -1;
}

int GermPaths::singleStepField(int path) const
{
    return path >= 0 && path < m_paths.size() && m_paths.at(path).size() == 1 ? m_paths.at(path).first().fieldId : -1;
}

// Writes *object in every case, so the pointer must not be null. An index out of range or an
// unknown object gives null for both the object and the field. last() can be used because addSteps
// refuses a path without steps.
const omField *GermPaths::lastField(int path, const omObject **object) const
{
    *object = path >= 0 && path < m_paths.size() ? m_host->getObject(m_paths.at(path).last().objectId) : nullptr;
    return *object ? (*object)->fieldById(m_paths.at(path).last().fieldId) : nullptr;
}

// Builds the table name from the parsed numbers and not from the tag's text, so nothing but digits
// of the request reaches the SQL: "3_7" gives t3_7 and "5" gives t5. An equal-link object is the
// exception, as its name comes from DB::TableName. An empty result makes addSteps refuse the path.
QString GermPaths::stepTable(const QString &tag) const
{
    const int bar = tag.indexOf(QLatin1Char('_'));
    int a = -1;
    int b = -1;
    if (bar >= 0) {
        if (!Req::readId(tag.left(bar), &a) || !Req::readId(tag.mid(bar + 1), &b))
            return QString();
        return QStringLiteral("t%1_%2").arg(a).arg(b);
    }
    if (!Req::readId(tag, &a))
        return QString();
    const omObject *object = m_host->getObject(a);
    if (object && object->type == Enums::OT_EqualLink)
        return DB::TableName(object);
    return QLatin1Char('t') + QString::number(a);
}

// Parses a whole path before storing anything. The three member lists grow together only on
// success, so they share one index and a refused path leaves no trace.
bool GermPaths::addSteps(const QStringList &steps, const QString &innerSeparator)
{
    if (steps.isEmpty())
        return false;
    QVector<Step> path;
    int firstObject = -1;
    bool columnless = false;
    for (int i = 0; i < steps.size(); ++i) {
        const QStringList pieces = innerSeparator == Req::SubValue ? Req::splitDrop(steps.at(i), innerSeparator)
                                                                   : Req::splitKeep(steps.at(i), innerSeparator);
        int fieldId = -1;
        if (pieces.size() != 2 || !Req::readId(pieces.at(1), &fieldId))
            return false;
        const QString table = stepTable(pieces.at(0));
        if (table.isEmpty())
            return false;
        int objectId = -1;
        Req::readId(pieces.at(0), &objectId);
        if (i == 0)
            firstObject = objectId;
        const omObject *owner = objectId > 0 ? m_host->getObject(objectId) : nullptr;
        const omField *field = owner ? owner->fieldById(fieldId) : nullptr;
        // One step without a column makes the whole path empty, since no value could be read at
        // that step or followed further.
        if (field && !omField::hasColumn(field->kind))
            columnless = true;
        // The first step stores no table because read() gets the record table from its caller.
        path.append({i == 0 ? QString() : table, fieldId, objectId});
    }
    m_paths.append(path);
    m_firstObjects.append(firstObject);
    m_columnless.append(columnless);
    return true;
}

// Plans the slots, reads the record rows, then fills the linked slots lookup by lookup. tail
// follows the table name unchanged and may hold joins, a condition, an order and a limit; binds
// fill its placeholders in order. On false the reason is in lastError() and the results are not to
// be used.
bool GermPaths::read(QSqlDatabase *base, const QString &table, const QString &tail, const QVariantList &binds)
{
    m_ids.clear();
    m_cells.clear();
    m_cellsMade = false;
    m_rowBlocks.clear();
    m_arena.clear();
    m_pathSlots.clear();
    m_rowCount = 0;
    m_error = QSqlError();

    // Where each step's value comes from: a column of the record statement, a column of one
    // linked-table lookup (its number), or nowhere. Equal prefixes share their sources and
    // lookups.
    enum : int { FirstStatement = -1, NoLookup = -2 };
    struct Slot
    {
        int lookup;
        int column;
    };
    struct Lookup
    {
        int sourceSlot;
        QString table;
        QStringList columns;
    };
    QVector<Slot> sources;
    QVector<Lookup> lookups;
    QHash<QString, int> slotByKey;
    QHash<QString, int> lookupByKey;
    // f0 is always column 0 of the record statement, because the record ids are read from there.
    QStringList firstColumns{QStringLiteral("f0")};
    QVector<int> pathSlots;
    // The one slot of every path that keeps no column: never read, always empty.
    int emptySlot = -1;

    for (int p = 0; p < m_paths.size(); ++p) {
        const QVector<Step> &path = m_paths.at(p);
        if (m_columnless.at(p)) {
            if (emptySlot < 0) {
                emptySlot = sources.size();
                sources.append({NoLookup, 0});
            }
            pathSlots.append(emptySlot);
            continue;
        }
        int slot = -1;
        for (int i = 0; i < path.size(); ++i) {
            const QString name = Req::column(path.at(i).fieldId);
            QString key;
            int lookup = FirstStatement;
            if (i == 0) {
                key = name;
            } else {
                // A lookup is known by the slot it starts from and its target table. Take the
                // paths 3, 3 to t5 field 7, and 3 to t5 field 8: field 3 gets slot 0, one lookup
                // "0>t5" collects both columns, and the fields get slots 1 and 2. That makes two
                // statements for three paths.
                const QString lookupKey = QString::number(slot) + QLatin1Char('>') + path.at(i).table;
                lookup = lookupByKey.value(lookupKey, -1);
                if (lookup < 0) {
                    lookup = lookups.size();
                    lookups.append({slot, path.at(i).table, {}});
                    lookupByKey.insert(lookupKey, lookup);
                }
                key = lookupKey + QLatin1Char('.') + name;
            }
            const auto found = slotByKey.constFind(key);
            if (found != slotByKey.constEnd()) {
                slot = found.value();
                continue;
            }
            QStringList &columns = lookup == FirstStatement ? firstColumns : lookups[lookup].columns;
            // A column already listed but without a slot can only be f0, which was placed up
            // front; it is then read from place 0 and not selected twice.
            int index = columns.indexOf(name);
            if (index < 0) {
                index = columns.size();
                columns.append(name);
            }
            slot = sources.size();
            sources.append({lookup, index});
            slotByKey.insert(key, slot);
        }
        pathSlots.append(slot);
    }

    QStringList selected;
    // The names are qualified because tail may join further tables that have columns of the same
    // names.
    for (const QString &name : qAsConst(firstColumns))
        selected.append(table + QLatin1Char('.') + name);
    QSqlQuery query(*base);
    query.setForwardOnly(true);
    if (!query.prepare(QLatin1String("SELECT ") + selected.join(QLatin1String(", ")) + QLatin1String(" FROM ")
                       + table + tail)) {
        m_error = query.lastError();
        return false;
    }
    for (const QVariant &value : binds)
        query.addBindValue(value);
    if (!query.exec()) {
        m_error = query.lastError();
        return false;
    }

    // Each row keeps, per slot, the value as UTF-8 text, and per slot a lookup starts from, the
    // value as the id of a linked record, taken once from the value as read; both in blocks of
    // rows times slots.
    m_slotCount = sources.size();
    // Only slots that some lookup starts from need an id; several lookups from the same slot share
    // one place.
    QVector<int> linkSlots(m_slotCount, -1); // a slot's place in a row of linkIds, or -1
    int linkSlotCount = 0;
    for (const Lookup &lookup : qAsConst(lookups)) {
        if (linkSlots.at(lookup.sourceSlot) < 0)
            linkSlots[lookup.sourceSlot] = linkSlotCount++;
    }
    std::vector<qint64 *> linkBlocks;
    // Rows are kept in blocks because a forward-only query does not tell their number beforehand,
    // and earlier blocks stay where they are as new ones come. If a block held 100 rows, row 250
    // would be row 50 of the third block.
    const auto rowLinkIds = [&](int row) {
        return linkBlocks[std::size_t(row / RowsPerBlock)] + std::size_t(row % RowsPerBlock) * linkSlotCount;
    };
    const auto keep = [this](const char *text, int size) { return Span{m_arena.keep(text, std::size_t(size)), size}; };
    const auto keepText = [&keep](const QByteArray &text) { return keep(text.constData(), text.size()); };
    const auto keepLinkId = [&](qint64 *ids, int slot, qint64 id) {
        if (linkSlots.at(slot) >= 0)
            ids[linkSlots.at(slot)] = id;
    };
    QVector<int> firstSlots;
    for (int s = 0; s < m_slotCount; ++s) {
        if (sources.at(s).lookup == FirstStatement)
            firstSlots.append(s);
    }
    char digits[32];
    for (int row = 0; query.next(); ++row) {
        if (row % RowsPerBlock == 0) {
            m_rowBlocks.push_back(m_arena.take<Span>(std::size_t(RowsPerBlock) * m_slotCount));
            linkBlocks.push_back(m_arena.take<qint64>(std::size_t(RowsPerBlock) * linkSlotCount));
        }
        Span *spans = m_rowBlocks.back() + std::size_t(row % RowsPerBlock) * m_slotCount;
        // Slots filled by a lookup, and the shared empty slot, are not written in this loop. These
        // defaults stand when a link is empty or its record is missing.
        std::fill_n(spans, m_slotCount, Span{"", 0});
        qint64 *ids = rowLinkIds(row);
        std::fill_n(ids, linkSlotCount, -1);
        sqlite3_stmt *statement = SQLiteResult::rowStatement(query);
        for (int s : qAsConst(firstSlots)) {
            const int column = sources.at(s).column;
            // The row's value once (each sqlite3_column_* call takes the connection's lock;
            // the query and its connection stay in this thread).
            sqlite3_value *cell = statement ? sqlite3_column_value(statement, column) : nullptr;
            const int type = cell ? sqlite3_value_type(cell) : SQLITE_NULL;
            // Integers and plain ASCII texts are taken as SQLite holds them; any other value
            // goes through its QVariant so that its text is the one DB::ValueText gives.
            if (type == SQLITE_INTEGER) {
                const qint64 number = sqlite3_value_int64(cell);
                const auto written = std::to_chars(digits, digits + sizeof digits, number);
                spans[s] = keep(digits, int(written.ptr - digits));
                keepLinkId(ids, s, number > 0 ? number : -1);
                continue;
            }
            // A real number of at most 53 bits of integer part other than 0 has one shortest
            // fixed form: the one DB::ValueText gives too.
            if (type == SQLITE_FLOAT) {
                const double number = sqlite3_value_double(cell);
                const auto written = std::to_chars(digits, digits + sizeof digits, number, std::chars_format::fixed);
                // The error test matters for tiny numbers: 1e-40 takes 42 characters in fixed
                // form, more than the buffer holds, so it goes through the QVariant instead.
                // Infinities fail the bound.
                if (number != 0 && std::abs(number) < 9007199254740992.0 && written.ec == std::errc()) {
                    spans[s] = keep(digits, int(written.ptr - digits));
                    keepLinkId(ids, s, linkedId(number));
                    continue;
                }
            }
            // Text that a lookup starts from skips this short way, because its id has to be parsed
            // by linkedId from the QVariant.
            if (type == SQLITE_TEXT && linkSlots.at(s) < 0) {
                // The text must be asked for before its size, since sqlite3_value_bytes reports
                // the length of the form that sqlite3_value_text produced.
                const char *text = reinterpret_cast<const char *>(sqlite3_value_text(cell));
                const int size = sqlite3_value_bytes(cell);
                if (std::all_of(text, text + size, [](char c) { return c > 0; })) {
                    spans[s] = keep(text, size);
                    continue;
                }
            }
            const QVariant value = query.value(column);
            spans[s] = keepText(DB::ValueText(value).toUtf8());
            keepLinkId(ids, s, linkedId(value));
        }
        m_ids.append(statement ? int(sqlite3_column_int64(statement, 0)) : query.value(0).toInt());
    }
    query.finish();
    m_rowCount = m_ids.size();

    // Lookups run in the order they were made. One that starts from a linked slot was made after
    // the lookup filling that slot, so its ids are already in place.
    for (int l = 0; l < lookups.size(); ++l) {
        const Lookup &lookup = lookups.at(l);
        QSet<qint64> seen;
        QStringList idTexts;
        const int source = linkSlots.at(lookup.sourceSlot);
        for (int r = 0; r < m_rowCount; ++r) {
            const qint64 id = rowLinkIds(r)[source];
            // Each id is asked for once: rows linking to 5, 5 and 9 give IN (5,9).
            if (id > 0 && !seen.contains(id)) {
                seen.insert(id);
                idTexts.append(QString::number(id));
            }
        }
        // No row links anywhere, so the statement is skipped and the slots keep their empty texts.
        // Lookups that start from these slots then find no ids either.
        if (idTexts.isEmpty())
            continue;
        QSqlQuery linked(*base);
        linked.setForwardOnly(true);
        if (!linked.exec(QLatin1String("SELECT f0, ") + lookup.columns.join(QLatin1String(", ")) + QLatin1String(" FROM ")
                         + lookup.table + QLatin1String(" WHERE f0 IN (") + idTexts.join(QLatin1Char(','))
                         + QLatin1Char(')'))) {
            m_error = linked.lastError();
            return false;
        }
        // Each linked record's values, as text and as link ids, once per record.
        struct Linked
        {
            QVector<Span> spans;
            QVector<qint64> ids;
        };
        QHash<qint64, Linked> found;
        while (linked.next()) {
            Linked values;
            // Result column 0 is f0, so the lookup's column c - 1 stands at c; appending in this
            // order lets sources' column index be used directly below.
            for (int c = 1; c <= lookup.columns.size(); ++c) {
                const QVariant value = linked.value(c);
                values.spans.append(keepText(DB::ValueText(value).toUtf8()));
                values.ids.append(linkedId(value));
            }
            found.insert(linked.value(0).toLongLong(), values);
        }
        for (int r = 0; r < m_rowCount; ++r) {
            qint64 *ids = rowLinkIds(r);
            // An id of -1 is never found, since only positive ids were asked for. A link to a
            // deleted record is not found either, and its cells stay empty.
            const auto record = found.constFind(ids[source]);
            if (record == found.constEnd())
                continue;
            for (int s = 0; s < m_slotCount; ++s) {
                if (sources.at(s).lookup != l)
                    continue;
                // Only the span is copied: rows linking to the same record share one text in the
                // arena.
                rowSpans(r)[s] = record.value().spans.at(sources.at(s).column);
                keepLinkId(ids, s, record.value().ids.at(sources.at(s).column));
            }
        }
    }
    // Set last, so that after a failed read no path points at a slot.
    m_pathSlots = pathSlots;
    return true;
}

GermPaths::Span *GermPaths::rowSpans(int row) const
{
    return m_rowBlocks[std::size_t(row / RowsPerBlock)] + std::size_t(row % RowsPerBlock) * m_slotCount;
}

// Gives the text without making a QString. Neither index is checked, and the pointer holds only
// until the next read(). Use size for the end, as the text may contain zero characters.
const char *GermPaths::cellData(int row, int path, int *size) const
{
    const Span &span = rowSpans(row)[m_pathSlots.at(path)];
    *size = span.size;
    return span.data;
}

// Makes the strings on the first call after a read and keeps them, so callers that use only
// cellData never pay for them. The outer index is the row, as in ids(), and the inner one the
// order in which paths were added.
const QVector<QStringList> &GermPaths::cells() const
{
    if (!m_cellsMade) {
        m_cellsMade = true;
        m_cells.reserve(m_rowCount);
        for (int r = 0; r < m_rowCount; ++r) {
            QStringList cells;
            cells.reserve(m_pathSlots.size());
            for (int p = 0; p < m_pathSlots.size(); ++p) {
                int size = 0;
                const char *text = cellData(r, p, &size);
                // By size: a text may hold a zero character; an empty one is empty, never null.
                cells.append(size == 0 ? QString(QLatin1String("")) : QString::fromUtf8(text, size));
            }
            m_cells.append(cells);
        }
    }
    return m_cells;
}
