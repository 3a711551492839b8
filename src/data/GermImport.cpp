// CSV import (code 13): the lines of an import text stored as records of an object, in one
// transaction.

#include "Germ.h"

#include "GermHost.h"
#include "OM/field/omField.h"
#include "OM/field/omObjField.h"
#include "OM/omObject.h"
#include "ScopedTransaction.h"
#include "classes/Str.h"
#include "dbHelper.h"
#include "requestText.h"

#include <QDate>
#include <QDebug>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <memory>

using namespace Enums;

namespace {

// The records of a linked object by the text of their key field, read once per request and
// grown by the records the import creates.
struct LinkCache
{
    QString table;
    QString keyColumn;
    QHash<QString, qint64> idOfText;
};

struct Column
{
    int index;             // position in the import text's lines
    const omField *field;
    LinkCache *links;      // Object fields only
};

// Statements of one request, prepared once per column list.
class Statements
{
public:
    explicit Statements(const QSqlDatabase &base)
        : m_base(base)
    {
    }

    // Runs the statement with the values bound in order; null when the base refuses it.
    QSqlQuery *run(const QString &sql, const QVariantList &values, QSqlError *error)
    {
        auto found = m_queries.find(sql);
        if (found == m_queries.end()) {
            auto query = std::make_shared<QSqlQuery>(m_base);
            if (!query->prepare(sql)) {
                *error = query->lastError();
                return nullptr;
            }
            found = m_queries.insert(sql, query);
        }
        QSqlQuery *query = found.value().get();
        for (int i = 0; i < values.size(); ++i)
            query->bindValue(i, values.at(i));
        if (!query->exec()) {
            *error = query->lastError();
            return nullptr;
        }
        return query;
    }

private:
    QSqlDatabase m_base;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_queries;
};

} // namespace

void Germ::ImportCSV(GermHost *host, const QByteArray &payload)
{
    const auto refuse = [host](const QString &text, const char *diagnostic) {
        qWarning() << "RC_ImportCSV:" << diagnostic;
        host->Response(RC_Err_ImportData, text.toUtf8());
    };
    const QStringList parts = Req::splitDrop(Req::payloadText(payload), Req::Part);
    if (parts.size() != 3)
        return refuse(Str::msgWrongRequestFormat(), "partsCount != 3");
    QStringList lines = parts.at(1).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    int mode = 0;
    if (!Req::readInt(lines.first().trimmed(), &mode))
        return refuse(Str::msgWrongRequestFormat(), "duplicate mode is no number");
    int objectId = -1;
    const omObject *object = Req::readInt(parts.at(0), &objectId) ? host->getObject(objectId) : nullptr;
    const QString table = DB::TableName(object);
    if (table.isEmpty())
        return refuse(Str::msgObjectNotFound(), "no object");
    const QString &separator = parts.at(2);
    const QStringList header = lines.value(1).trimmed().split(separator);

    // Each caption goes to the first field of that caption, each field takes its first column.
    QVector<Column> columns;
    QHash<int, LinkCache> caches;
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
    for (LinkCache &links : caches) {
        if (!query.exec(QLatin1String("SELECT f0, ") + links.keyColumn + QLatin1String(" FROM ") + links.table))
            return refuse(Str::msgDataReadError(), "linked records not read");
        while (query.next()) {
            const QString text = DB::ValueText(query.value(1));
            if (!links.idOfText.contains(text))
                links.idOfText.insert(text, query.value(0).toLongLong());
        }
    }

    // The key values stored before the request: lines are duplicates of these only, never of
    // each other. An Object key field holds record ids, so its lines compare by the id found.
    // The key values stored before the request: lines are duplicates of these only, never of
    // each other. An Object key field holds record ids, so its lines compare by the id found.
    QSet<QString> storedKeys;
    if (checkKeys) {
        if (!query.exec(QLatin1String("SELECT DISTINCT ") + Req::column(keyField->id) + QLatin1String(" FROM ") + table))
            return refuse(Str::msgDataReadError(), "key values not read");
        while (query.next())
            storedKeys.insert(DB::ValueText(query.value(0)));
    }
    query.finish();

    ScopedTransaction transaction(*db);
    Statements statements(*db);
    QSqlError error;
    bool failed = !transaction.isActive();
    if (failed)
        error = transaction.lastError();
    for (int l = 2; l < lines.size() && !failed; ++l) {
        const QStringList values = lines.at(l).split(separator);
        QStringList names;
        QVariantList bound;
        QString keyValue;
        bool update = false;
        bool skip = false;
        for (const Column &column : qAsConst(columns)) {
            if (column.index >= values.size())
                continue;
            const QString stored = Req::unDouble(values.at(column.index));
            const int fieldId = column.field->id;
            QVariant value = stored;
            if (column.field->kind == FFT_Object) {
                const auto found = column.links->idOfText.constFind(stored);
                if (found != column.links->idOfText.constEnd()) {
                    value = found.value();
                } else if (stored.isEmpty()) {
                    value = -1;
                } else {
                    const QSqlQuery *created =
                        statements.run(QLatin1String("INSERT INTO ") + column.links->table + QLatin1String(" (")
                                           + column.links->keyColumn + QLatin1String(") VALUES (?)"),
                                       {stored}, &error);
                    if (!created) {
                        failed = true;
                        break;
                    }
                    const qint64 id = created->lastInsertId().toLongLong();
                    column.links->idOfText.insert(stored, id);
                    value = id;
                }
            }
            if (checkKeys && &column == &columns.first() && !stored.isEmpty()) {
                keyValue = column.field->kind == FFT_Object ? value.toString() : stored;
                if (storedKeys.contains(keyValue)) {
                    update = mode == 1;
                    skip = !update;
                }
            }
            if (skip)
                break;
            names.append(Req::column(fieldId));
            bound.append(value);
            if (column.field->kind == FFT_Date) {
                int day = 0;
                const QDate date = Req::readInt(stored, &day) && day > 0 ? QDate::fromJulianDay(day) : QDate();
                names << Req::column(fieldId) + QLatin1String("_d") << Req::column(fieldId) + QLatin1String("_m");
                bound << (date.isValid() ? date.day() : 0) << (date.isValid() ? date.month() : 0);
            }
        }
        if (failed || skip || names.isEmpty())
            continue;
        QString sql;
        if (update) {
            sql = QLatin1String("UPDATE ") + table + QLatin1String(" SET ") + names.join(QLatin1String(" = ?, "))
                  + QLatin1String(" = ? WHERE ") + Req::column(keyField->id) + QLatin1String(" = ?");
            bound.append(keyValue);
        } else {
            sql = QLatin1String("INSERT INTO ") + table + QLatin1String(" (") + names.join(QLatin1String(", "))
                  + QLatin1String(") VALUES (?") + QStringLiteral(", ?").repeated(names.size() - 1) + QLatin1Char(')');
        }
        failed = statements.run(sql, bound, &error) == nullptr;
    }
    if (!failed && !transaction.commit()) {
        failed = true;
        error = transaction.lastError();
    }
    if (failed) {
        qWarning().noquote() << "RC_ImportCSV: import rolled back:" << DB::ErrorText(error);
        transaction.rollback();
        host->Response(RC_Err_ImportData, Str::msgDatabaseOperationFailed().toUtf8());
    }
    host->Response(RC_ImportCSV, QByteArrayLiteral("13"));
}
