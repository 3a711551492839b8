// CSV import (code 13): the lines of an import text stored as records of an object, in one
// transaction.

#include "Germ.h"

#include "GermHost.h"
#include "OM/field/omField.h"
#include "OM/field/omObjField.h"
#include "OM/omObject.h"
#include "ScopedTransaction.h"
#include "classes/BlockArena.h"
#include "classes/Str.h"
#include "data/CsvDigits.h"
#include "dbHelper.h"
#include "structure/CompositeApplier.h"
#include "structure/Recalculator.h"
#include "requestText.h"
#include "sqldriver/SQLiteResult.h"

#include <QDate>
#include <QDebug>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace Enums;

namespace {

// Texts (UTF-8) with a record id each, owning their bytes, looked up by pieces of the request.
// An open table probed linearly holds a piece of each text's hash and its place in a dense list;
// the bytes are kept together in an arena: a hundred thousand keys cost neither an allocation
// each nor a walk over scattered memory per lookup.
class TextIds
{
public:
    TextIds() = default;
    TextIds(const TextIds &) = delete;
    TextIds &operator=(const TextIds &) = delete;

    // Adds a text unless it is there: the first id stays.
    void add(std::string_view text, qint64 id)
    {
        if (2 * (m_entries.size() + 1) > m_slots.size())
            grow();
        const std::size_t hash = std::hash<std::string_view>()(text);
        Slot &slot = m_slots[probe(text, hash)];
        if (slot.entry != 0)
            return;
        m_entries.push_back({m_arena.keep(text.data(), text.size()), text.size(), id});
        slot = {quint32(m_entries.size()), quint32(hash)};
    }
    // The id of a text, or null.
    const qint64 *find(std::string_view text) const
    {
        if (m_slots.empty())
            return nullptr;
        const Slot &slot = m_slots[probe(text, std::hash<std::string_view>()(text))];
        return slot.entry == 0 ? nullptr : &m_entries[slot.entry - 1].id;
    }

private:
    struct Slot
    {
        quint32 entry; // place in m_entries plus one; 0 for a free slot
        quint32 hash;  // the low bits of the text's hash
    };
    struct Entry
    {
        const char *data;
        std::size_t size;
        qint64 id;
    };

    // The slot of the text, or the free slot where it belongs.
    std::size_t probe(std::string_view text, std::size_t hash) const
    {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot &slot = m_slots[i];
            if (slot.entry == 0)
                return i;
            const Entry &entry = m_entries[slot.entry - 1];
            if (slot.hash == quint32(hash) && entry.size == text.size()
                && std::memcmp(entry.data, text.data(), text.size()) == 0)
                return i;
        }
    }
    void grow()
    {
        std::vector<Slot> table(std::max<std::size_t>(64, 2 * m_slots.size()), Slot{0, 0});
        const std::size_t mask = table.size() - 1;
        for (std::size_t e = 0; e < m_entries.size(); ++e) {
            const Entry &entry = m_entries[e];
            const std::size_t hash = std::hash<std::string_view>()(std::string_view(entry.data, entry.size));
            std::size_t i = hash & mask;
            while (table[i].entry != 0)
                i = (i + 1) & mask;
            table[i] = {quint32(e + 1), quint32(hash)};
        }
        m_slots.swap(table);
    }

    BlockArena m_arena;
    std::vector<Entry> m_entries;
    std::vector<Slot> m_slots; // a power of two in size, at most half full
};

// The records of a linked object by the text of their key field, read once per request and
// grown by the records the import creates.
struct LinkCache
{
    QString table;
    QString keyColumn;
    TextIds idOfText;
};

struct Column
{
    int index;             // position in the import text's lines
    const omField *field;
    LinkCache *links;      // Object fields only
};

// Statements of one request, each prepared once under its key.
class Statements
{
public:
    explicit Statements(const QSqlDatabase &base)
        : m_base(base)
    {
    }

    // Runs the statement of the key, made by sql() the first time, with the values bound in
    // order; null when the base refuses it.
    QSqlQuery *run(int key, const std::function<QString()> &sql, const std::vector<SQLiteResult::Bound> &values,
                   QSqlError *error)
    {
        auto found = m_queries.find(key);
        if (found == m_queries.end()) {
            auto query = std::make_shared<QSqlQuery>(m_base);
            if (!query->prepare(sql())) {
                *error = query->lastError();
                return nullptr;
            }
            found = m_queries.insert(key, query);
        }
        QSqlQuery *query = found.value().get();
        if (!SQLiteResult::execWith(query, values)) {
            *error = query->lastError();
            return nullptr;
        }
        return query;
    }

private:
    QSqlDatabase m_base;
    QHash<int, std::shared_ptr<QSqlQuery>> m_queries;
};

// Raises the page cache of a connection for its lifetime (up to 64 MB, taken as pages are
// used) and sets the size it had back after.
class PageCache
{
public:
    explicit PageCache(const QSqlDatabase &base)
        : m_base(base)
    {
        QSqlQuery query(m_base);
        if (!query.exec(QStringLiteral("PRAGMA page_size")) || !query.next())
            return;
        const qint64 pageSize = query.value(0).toLongLong();
        if (!query.exec(QStringLiteral("PRAGMA cache_size")) || !query.next())
            return;
        // A positive size counts pages, a negative one KiB.
        m_size = query.value(0).toLongLong();
        const qint64 kib = m_size < 0 ? -m_size : m_size * pageSize / 1024;
        m_raised = kib < 65536 && query.exec(QStringLiteral("PRAGMA cache_size = -65536"));
    }
    ~PageCache()
    {
        if (m_raised)
            QSqlQuery(m_base).exec(QLatin1String("PRAGMA cache_size = ") + QString::number(m_size));
    }
    PageCache(const PageCache &) = delete;
    PageCache &operator=(const PageCache &) = delete;

private:
    QSqlDatabase m_base;
    qint64 m_size = 0;
    bool m_raised = false;
};

// A piece of the request's bytes.
struct Piece
{
    const char *begin;
    int size;
};

// The pieces of bytes between separators; empty ones too.
void splitPieces(const char *begin, const char *end, const QByteArray &separator, QVector<Piece> *pieces)
{
    pieces->clear();
    while (true) {
        const char *cut = std::search(begin, end, separator.cbegin(), separator.cend());
        pieces->append({begin, int(cut - begin)});
        if (cut == end)
            return;
        begin = cut + separator.size();
    }
}

QString pieceText(const Piece &piece)
{
    return QString::fromUtf8(piece.begin, piece.size);
}

std::string_view pieceView(const Piece &piece)
{
    return std::string_view(piece.begin, std::size_t(piece.size));
}

// A column of the row a query stands on as the UTF-8 of its DB::ValueText: texts straight from
// the statement.
QByteArray valueBytes(const QSqlQuery &query, int column)
{
    sqlite3_stmt *statement = SQLiteResult::rowStatement(query);
    if (statement && sqlite3_column_type(statement, column) == SQLITE_TEXT)
        return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                          sqlite3_column_bytes(statement, column));
    return DB::ValueText(query.value(column)).toUtf8();
}

// A whole number "-?digits" that fits an int, as Req::readInt reads one.
bool readInt(const Piece &piece, int *value)
{
    const char *end = piece.begin + piece.size;
    const auto read = std::from_chars(piece.begin, end, *value);
    return piece.size > 0 && read.ec == std::errc() && read.ptr == end;
}



// The Calculation and Period values of the records an import stored, computed as the record
// dialog computes them for a saved record: for every record added after lastId, and for every
// record of the object when lines updated some. False when a statement is refused.
bool computeImportedValues(GermHost *host, QSqlDatabase *db, const omObject *object, qint64 lastId, bool updated)
{
    if (object->fieldsOfTypes({FFT_Calculation, FFT_Period}).isEmpty())
        return true;
    Recalculator recalc(host);
    recalc.withinCallerTransaction = true;
    QString message;
    QString linkError;
    if (!recalc.prepare(db, object->id, &message, &linkError)) {
        // Formulas the recalculation refuses too (an operand the object does not reach, fields
        // that use each other): the values stay as imported.
        qWarning().noquote() << "RC_ImportCSV: calculated values not computed:" << message << linkError;
        return true;
    }
    if (!updated) {
        for (auto it = recalc.records.begin(); it != recalc.records.end();)
            it = it.key() <= lastId ? recalc.records.erase(it) : std::next(it);
    }
    recalc.start(db);
    while (recalc.step(std::numeric_limits<int>::max())) {
    }
    return recalc.succeeded();
}

// The Composite texts of the records an import stored, computed as the record dialog computes
// them for a saved record: for every record added after lastId, and for every record of the
// object when lines updated some. False when a statement is refused.
bool composeImportedTexts(GermHost *host, QSqlDatabase *db, const omObject *object, qint64 lastId, bool updated)
{
    // An equal-link object keeps its records in a link table of its own: it has no texts here.
    if (object->type != OT_List)
        return true;
    for (const omField *field : object->fieldsOfType(FFT_Composite)) {
        CompositeApplier applier([host](int id) { return host->getObject(id); });
        if (!applier.prepare(db, *object, field->id))
            continue;
        if (!updated)
            applier.keepRecordsAfter(int(lastId));
        if (!applier.applyWithin())
            return false;
    }
    return true;
}

} // namespace

void Germ::ImportCSV(GermHost *host, const QByteArray &payload)
{
    const auto refuse = [host](const QString &text, const char *diagnostic) {
        qWarning() << "RC_ImportCSV:" << diagnostic;
        host->Response(RC_Err_ImportData, text.toUtf8());
    };
    // The request is read as bytes up to a NUL: its parts, the lines of the import text and
    // their values; each value becomes text only when it is stored.
    const char *const begin = payload.constData();
    const char *const end = std::find(begin, begin + payload.size(), '\0');
    QVector<Piece> parts;
    splitPieces(begin, end, Req::Part.toUtf8(), &parts);
    parts.erase(std::remove_if(parts.begin(), parts.end(), [](const Piece &part) { return part.size == 0; }),
                parts.end());
    if (parts.size() != 3)
        return refuse(Str::msgWrongRequestFormat(), "partsCount != 3");
    QVector<Piece> lines;
    splitPieces(parts.at(1).begin, parts.at(1).begin + parts.at(1).size, QByteArrayLiteral("\n"), &lines);
    for (Piece &line : lines) {
        if (line.size > 0 && line.begin[line.size - 1] == '\r')
            --line.size;
    }
    if (lines.size() > 1 && lines.last().size == 0)
        lines.removeLast();
    int mode = 0;
    if (!Req::readInt(pieceText(lines.first()).trimmed(), &mode))
        return refuse(Str::msgWrongRequestFormat(), "duplicate mode is no number");
    int objectId = -1;
    const omObject *object = Req::readInt(pieceText(parts.at(0)), &objectId) ? host->getObject(objectId) : nullptr;
    const QString table = DB::TableName(object);
    if (table.isEmpty())
        return refuse(Str::msgObjectNotFound(), "no object");
    const QByteArray separator(parts.at(2).begin, parts.at(2).size);
    const QStringList header =
        lines.size() > 1 ? pieceText(lines.at(1)).trimmed().split(QString::fromUtf8(separator)) : QStringList{QString()};

    // Each caption goes to the first field of that caption, each field takes its first column.
    QVector<Column> columns;
    std::map<int, LinkCache> caches;
    QSet<int> mapped;
    for (int c = 0; c < header.size(); ++c) {
        const omField *field = nullptr;
        for (const omField *candidate : object->fields) {
            if (omField::hasColumn(candidate->kind) && candidate->fullName() == header.at(c)) {
                field = candidate;
                break;
            }
        }
        if (!field || mapped.contains(field->id))
            continue;
        mapped.insert(field->id);
        LinkCache *links = nullptr;
        if (field->kind == FFT_Object) {
            const omObject *linked = host->getObject(static_cast<const omObjField *>(field)->linkedObjectId);
            const omField *key = omObject::keyField(linked);
            if (DB::TableName(linked).isEmpty() || !key || !omField::hasColumn(key->kind))
                continue;
            links = &caches[field->id];
            links->table = DB::TableName(linked);
            links->keyColumn = Req::column(key->id);
        }
        columns.append({c, field, links});
    }
    // The key column is read first in every line, so that nothing is done for a line it skips.
    const omField *keyField = object->keyField();
    std::stable_partition(columns.begin(), columns.end(),
                          [keyField](const Column &column) { return column.field == keyField; });
    const bool checkKeys = mode != -1 && !columns.isEmpty() && columns.first().field == keyField;
    if (columns.isEmpty()) {
        host->Response(RC_ImportCSV, QByteArrayLiteral("13"));
        return;
    }

    QSqlDatabase *db = singleBase(host, RC_Err_ImportData);
    if (!db)
        return;
    QSqlQuery query(*db);
    query.setForwardOnly(true);
    // Records added by the import are those after the last one stored before it.
    if (!query.exec(QLatin1String("SELECT MAX(f0) FROM ") + table) || !query.next())
        return refuse(Str::msgDataReadError(), "last record id not read");
    const qint64 lastId = query.value(0).toLongLong();
    for (auto &cache : caches) {
        LinkCache &links = cache.second;
        if (!query.exec(QLatin1String("SELECT f0, ") + links.keyColumn + QLatin1String(" FROM ") + links.table))
            return refuse(Str::msgDataReadError(), "linked records not read");
        while (query.next()) {
            const QByteArray text = valueBytes(query, 1);
            links.idOfText.add(std::string_view(text.constData(), std::size_t(text.size())), query.value(0).toLongLong());
        }
    }

    // The key values stored before the request: lines are duplicates of these only, never of
    // each other. An Object key field holds record ids, so its lines compare by the id found.
    TextIds storedKeys;
    if (checkKeys) {
        if (!query.exec(QLatin1String("SELECT DISTINCT ") + Req::column(keyField->id) + QLatin1String(" FROM ") + table))
            return refuse(Str::msgDataReadError(), "key values not read");
        while (query.next()) {
            const QByteArray key = valueBytes(query, 0);
            storedKeys.add(std::string_view(key.constData(), std::size_t(key.size())), 0);
        }
    }
    query.finish();

    // The statement of a line is the same for every line of as many values and kind (insert
    // or update): its names are made once.
    const auto recordSql = [&](int valueCount, bool update, int rows) {
        QStringList names;
        for (const Column &column : qAsConst(columns)) {
            if (column.index >= valueCount)
                continue;
            names.append(Req::column(column.field->id));
            if (column.field->kind == FFT_Date)
                names << Req::column(column.field->id) + QLatin1String("_d")
                      << Req::column(column.field->id) + QLatin1String("_m");
        }
        if (update)
            return QString(QLatin1String("UPDATE ") + table + QLatin1String(" SET ") + names.join(QLatin1String(" = ?, "))
                           + QLatin1String(" = ? WHERE ") + Req::column(keyField->id) + QLatin1String(" = ?"));
        const QString row = QLatin1String("(?") + QStringLiteral(", ?").repeated(names.size() - 1) + QLatin1Char(')');
        QStringList values;
        for (int r = 0; r < rows; ++r)
            values.append(row);
        return QString(QLatin1String("INSERT INTO ") + table + QLatin1String(" (") + names.join(QLatin1String(", "))
                       + QLatin1String(") VALUES ") + values.join(QLatin1String(", ")));
    };

    // A large import changes pages all over the table and its indexes: they are kept in memory
    // until the commit instead of being written out and read again on the way.
    PageCache pageCache(*db);
    ScopedTransaction transaction(*db);
    Statements statements(*db);
    QSqlError error;
    bool failed = !transaction.isActive();
    if (failed)
        error = transaction.lastError();
    QVector<Piece> values;
    std::vector<SQLiteResult::Bound> bound;
    // The texts a line binds that are not pieces of the request (values with doubled quotation
    // marks undoubled), and the record id of an Object key.
    std::vector<QByteArray> lineTexts;
    char idDigits[24];
    // Lines inserted alike (as many values) are stored in batches of rows, one statement per
    // batch. A batch is stored before any other statement runs, so that the statements change
    // the base in the order of the lines.
    std::vector<SQLiteResult::Bound> batch;
    std::vector<QByteArray> batchTexts;
    // What became of the lines, for the answer: added, updated, skipped as holding a stored key.
    int added = 0;
    int updated = 0;
    int skipped = 0;
    int batchShape = 0;
    int batchRows = 0;
    const auto storeBatch = [&] {
        if (batchRows == 0)
            return true;
        const int count = batchShape;
        const int rows = batchRows;
        batchRows = 0;
        const bool stored =
            statements.run(count * 1024 + rows * 2, [&] { return recordSql(count, false, rows); }, batch, &error);
        batch.clear();
        batchTexts.clear();
        return stored;
    };
    for (int l = 2; l < lines.size() && !failed; ++l) {
        splitPieces(lines.at(l).begin, lines.at(l).begin + lines.at(l).size, separator, &values);
        bound.clear();
        lineTexts.clear();
        Piece keyValue{nullptr, 0};
        bool update = false;
        bool skip = false;
        for (int c = 0; c < columns.size(); ++c) {
            const Column &column = columns.at(c);
            if (column.index >= values.size())
                continue;
            Piece stored = values.at(column.index);
            // Doubled quotation marks come back single; a carriage return inside a text is the
            // line break of a multi-line text.
            const bool quotes = std::memchr(stored.begin, '"', std::size_t(stored.size));
            const bool breaks = column.field->kind == FFT_String && std::memchr(stored.begin, '\r', std::size_t(stored.size));
            if (quotes || breaks) {
                QByteArray text(stored.begin, stored.size);
                if (quotes)
                    text.replace("\"\"", "\"");
                if (breaks)
                    text.replace('\r', '\n');
                lineTexts.push_back(text);
                stored = {lineTexts.back().constData(), lineTexts.back().size()};
            }
            SQLiteResult::Bound value = SQLiteResult::Bound::ofText(stored.begin, stored.size);
            if (column.field->kind == FFT_Object) {
                if (const qint64 *found = column.links->idOfText.find(pieceView(stored))) {
                    value = SQLiteResult::Bound::ofNumber(*found);
                } else if (stored.size == 0) {
                    value = SQLiteResult::Bound::ofNumber(-1);
                } else {
                    const QSqlQuery *created = nullptr;
                    if (storeBatch()) {
                        created = statements.run(
                            -1 - c,
                            [&column] {
                                return QString(QLatin1String("INSERT INTO ") + column.links->table + QLatin1String(" (")
                                               + column.links->keyColumn + QLatin1String(") VALUES (?)"));
                            },
                            {value}, &error);
                    }
                    if (!created) {
                        failed = true;
                        break;
                    }
                    const qint64 id = created->lastInsertId().toLongLong();
                    column.links->idOfText.add(pieceView(stored), id);
                    value = SQLiteResult::Bound::ofNumber(id);
                }
            }
            if (checkKeys && c == 0 && stored.size > 0) {
                keyValue = stored;
                if (column.field->kind == FFT_Object) {
                    const auto written = std::to_chars(idDigits, idDigits + sizeof idDigits, value.number);
                    keyValue = {idDigits, int(written.ptr - idDigits)};
                }
                if (storedKeys.find(pieceView(keyValue))) {
                    update = mode == 1;
                    skip = !update;
                }
            }
            if (skip)
                break;
            bound.push_back(value);
            if (column.field->kind == FFT_Date) {
                int julianDay = 0;
                int year = 0;
                int month = 0;
                int day = 0;
                if (!readInt(stored, &julianDay) || julianDay <= 0
                    || !CsvDigits::civilDate(julianDay, &year, &month, &day))
                    month = day = 0;
                bound.push_back(SQLiteResult::Bound::ofNumber(day));
                bound.push_back(SQLiteResult::Bound::ofNumber(month));
            }
        }
        if (skip)
            ++skipped;
        if (failed || skip || bound.empty())
            continue;
        const int count = qMin(values.size(), header.size());
        if (update) {
            ++updated;
            bound.push_back(SQLiteResult::Bound::ofText(keyValue.begin, keyValue.size));
            failed = !storeBatch()
                     || !statements.run(count * 1024 + 1, [&] { return recordSql(count, true, 1); }, bound, &error);
            continue;
        }
        if (count != batchShape && !storeBatch()) {
            failed = true;
            continue;
        }
        batchShape = count;
        ++added;
        batch.insert(batch.end(), bound.cbegin(), bound.cend());
        std::move(lineTexts.begin(), lineTexts.end(), std::back_inserter(batchTexts));
        // As many rows as keep a statement within 999 values, at most 64.
        if (++batchRows == qBound(1, 999 / int(bound.size()), 64))
            failed = !storeBatch();
    }
    failed = failed || !storeBatch();
    if (!failed && !computeImportedValues(host, db, object, lastId, updated > 0)) {
        failed = true;
        error = db->lastError();
    }
    if (!failed && !composeImportedTexts(host, db, object, lastId, updated > 0)) {
        failed = true;
        error = db->lastError();
    }
    if (!failed && !transaction.commit()) {
        failed = true;
        error = transaction.lastError();
    }
    if (failed) {
        qWarning().noquote() << "RC_ImportCSV: import rolled back:" << DB::ErrorText(error);
        transaction.rollback();
        host->Response(RC_Err_ImportData, DB::FailureText(error, *db, Str::msgDatabaseOperationFailed()).toUtf8());
        host->Response(RC_ImportCSV, QByteArrayLiteral("13"));
        return;
    }
    // The answer tells what became of the lines.
    const QByteArray part = Req::Part.toUtf8();
    host->Response(RC_ImportCSV, QByteArrayLiteral("13") + part + QByteArray::number(added) + part
                                     + QByteArray::number(updated) + part + QByteArray::number(skipped));
}
