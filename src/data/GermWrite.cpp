// Saving and deleting records (codes 9, 10, 11 and 24). Each request runs in one transaction; a
// failure rolls all of it back before the error answer.

#include "Germ.h"

#include "GermHost.h"
#include "OM/field/omField.h"
#include "OM/field/omObjField.h"
#include "OM/omObject.h"
#include "ScopedTransaction.h"
#include "classes/Str.h"
#include "dbHelper.h"
#include "requestText.h"
#include "structure/CompositeApplier.h"

#include <QDebug>
#include <QSqlQuery>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Enums;

namespace {

// How an empty value is stored in a column, and what a new record's column starts with.
enum class Storage { Text, Number, Object, Date };

Storage storageOf(int kind)
{
    switch (kind) {
    case FFT_Object:
        return Storage::Object;
    case FFT_Date:
        return Storage::Date;
    case FFT_Number:
    case FFT_Calculation:
        return Storage::Number;
    default:
        return Storage::Text;
    }
}

// Object uses -1 for no record, the same value that clearing a link writes in this file; Date and
// Number use 0.
QVariant noneValue(Storage storage)
{
    switch (storage) {
    case Storage::Object:
        return -1;
    case Storage::Date:
    case Storage::Number:
        return 0;
    default:
        return QString(QLatin1String(""));
    }
}

// A value as the request gives it: empty Object and Date values take their "none" form, every
// other value is stored as given (the column's type turns numeric text into a number).
QVariant storedValue(Storage storage, const QString &text)
{
    // Number is left out although noneValue has a form for it: that 0 is only what a number column
    // of a new record starts with.
    if (text.isEmpty())
        return storage == Storage::Object || storage == Storage::Date ? noneValue(storage) : QString(QLatin1String(""));
    return text;
}

// One reference from a record of a list object to the record being saved. When cleared is set,
// record is not used: all references to the saved record in that column are removed instead.
struct BackLink
{
    QString table;
    QString column;
    int record;
    bool cleared;
};


bool exec(QSqlQuery &query, const QString &sql, const QVariantList &binds = QVariantList())
{
    if (!query.prepare(sql))
        return false;
    for (const QVariant &value : binds)
        query.addBindValue(value);
    return query.exec();
}

// The statements that clear every reference to deleted records of an object: an Object field
// linking to it is set to none, and a pair of an equal-link object that joins a deleted record
// is removed. A later record that takes a deleted record's id is never shown as theirs.
QStringList referenceClearing(GermHost *host, int objectId, const QList<int> &ids)
{
    QStringList idTexts;
    for (int id : ids)
        idTexts.append(QString::number(id));
    const QString idList = QLatin1String(" IN (") + idTexts.join(QLatin1Char(',')) + QLatin1Char(')');
    QStringList statements;
    for (const omObject *object : host->objects()) {
        const QString table = DB::TableName(object);
        if (table.isEmpty())
            continue;
        const QList<omField *> inLinks = object->type == OT_EqualLink ? object->inLinkFields() : QList<omField *>();
        QList<int> pairSides;
        for (const omField *field : inLinks)
            pairSides.append(static_cast<const omObjField *>(field)->linkedObjectId);
        // The two sides of a pair are stored in f1 and f2 by ascending object id. With linked
        // objects 12 and 5 the sorted list is 5, 12, so deleted records of 12 are looked for in
        // f2. An object linked with itself matches both sides and gets two statements.
        std::sort(pairSides.begin(), pairSides.end());
        for (int side = 0; side < pairSides.size() && side < 2; ++side) {
            if (pairSides.at(side) == objectId)
                statements.append(QLatin1String("DELETE FROM ") + table + QLatin1String(" WHERE f")
                                  + QString::number(side + 1) + idList);
        }
        for (const omField *field : object->fieldsOfType(FFT_Object)) {
            // The in-link fields of an equal-link object are skipped here because their pairs are
            // removed as whole rows above.
            if (inLinks.contains(const_cast<omField *>(field))
                || static_cast<const omObjField *>(field)->linkedObjectId != objectId)
                continue;
            const QString column = Req::column(field->id);
            statements.append(QLatin1String("UPDATE ") + table + QLatin1String(" SET ") + column
                              + QLatin1String(" = -1 WHERE ") + column + idList);
        }
    }
    return statements;
}

// Runs the statements that delete records of an object in one transaction, and rewrites the
// Composite texts that read a value through a deleted record: those records are found before
// anything is deleted (a back-link cleared with the records would hide the way) and get their
// new texts once the records are gone. False, with the error met, when a statement is refused
// or the commit fails; nothing of them is kept then.
bool deleteAll(GermHost *host, QSqlDatabase *db, int objectId, const QList<int> &ids, const QStringList &statements,
               QSqlError *error)
{
    ScopedTransaction transaction(*db);
    if (!transaction.isActive()) {
        *error = transaction.lastError();
        return false;
    }
    // Filled inside the transaction, with one applier tried for each Composite field of the
    // objects that have a table. Only appliers that found records to rewrite are kept.
    std::vector<std::unique_ptr<CompositeApplier>> readers;
    for (const omObject *object : host->objects()) {
        if (DB::TableName(object).isEmpty())
            continue;
        for (const omField *field : object->fields) {
            if (field->kind != FFT_Composite)
                continue;
            auto applier = std::make_unique<CompositeApplier>([host](int id) { return host->getObject(id); });
            if (!applier->prepareReadersOf(db, *object, field->id, objectId, ids)) {
                *error = db->lastError();
                return false;
            }
            if (applier->recordTotal() > 0)
                readers.push_back(std::move(applier));
        }
    }
    QSqlQuery query(*db);
    // The caller's statements run first, then the general clearing, which catches references the
    // request did not name.
    for (const QString &statement : statements + referenceClearing(host, objectId, ids)) {
        if (!query.exec(statement)) {
            *error = query.lastError();
            return false;
        }
    }
    // The new texts are written before the commit, so they and the deletions are kept or dropped
    // together.
    for (const auto &reader : readers) {
        if (!reader->applyWithin()) {
            *error = db->lastError();
            return false;
        }
    }
    if (!transaction.commit()) {
        *error = transaction.lastError();
        return false;
    }
    return true;
}

} // namespace

// The -1 is only a placeholder: the id comes from the insert and is returned as text.
QString Germ::AddRecord(const QString &table, const QString &values, const QString &backLinks)
{
    return saveRecord(true, table, -1, values, backLinks);
}

QString Germ::EditRecord(const QString &table, int recordId, const QString &values, const QString &backLinks)
{
    return saveRecord(false, table, recordId, values, backLinks);
}

// Shared path of adding and editing. Values and back-links are parsed completely first, so a
// malformed request fails before the database is used. Then one transaction writes the record and
// after it the back-links, which need the id of a new record. The result is the saved record's id
// as text.
QString Germ::saveRecord(bool add, const QString &table, int recordId, const QString &values, const QString &backLinks)
{
    const omObject *object = requestObject(&table);
    if (!object)
        return QString();

    QStringList columns;
    QHash<QString, QVariant> given;
    for (const QString &item : Req::splitDrop(values, Req::Item)) {
        const QStringList pieces = Req::splitKeep(item, Req::Pair);
        if (pieces.size() != 2)
            return failMalformed(QStringLiteral("save: value item without value, object %1").arg(objectId));
        const QString &key = pieces.at(0);
        // A Date field has two more columns, named with _d and _m. The key "12_d" is read as field
        // 12 and stored in f12_d; the same suffix on a field of another kind makes the request
        // malformed.
        const bool datePart = key.endsWith(QLatin1String("_d")) || key.endsWith(QLatin1String("_m"));
        int fieldId = -1;
        const omField *field = Req::readId(datePart ? key.chopped(2) : key, &fieldId) ? object->fieldById(fieldId) : nullptr;
        if (!field || !omField::hasColumn(field->kind) || (datePart && field->kind != FFT_Date))
            return failMalformed(QStringLiteral("save: key is no column of object %1").arg(objectId));
        const QString name = Req::column(fieldId) + (datePart ? key.right(2) : QString());
        // A repeated key lists its column once, and the insert below replaces the earlier value,
        // so the last one counts.
        if (!given.contains(name))
            columns.append(name);
        given.insert(name, storedValue(datePart ? Storage::Date : storageOf(field->kind), Req::unDouble(pieces.at(1))));
    }

    QVector<BackLink> links;
    for (const QString &item : backLinks.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList pieces = item.split(QLatin1Char(':'));
        int linkedObject = -1;
        int fieldId = -1;
        // An item is object, field, record and flag, as in "7:15:42:0": field 15 of record 42 of
        // object 7 shall point to the saved record. With flag 1 the record may be empty. For a
        // short item value(3) gives an empty text instead of failing, and the size check then
        // rejects the item.
        BackLink link{QString(), QString(), -1, pieces.value(3) == QLatin1String("1")};
        if (pieces.size() != 4 || !Req::readId(pieces.at(0), &linkedObject) || !Req::readId(pieces.at(1), &fieldId)
            || (pieces.at(3) != QLatin1String("0") && pieces.at(3) != QLatin1String("1"))
            || !(Req::readInt(pieces.at(2), &link.record) || (link.cleared && pieces.at(2).isEmpty())))
            return failMalformed(QStringLiteral("save: malformed back-link item, object %1").arg(objectId));
        const omObject *linked = m_host->getObject(linkedObject);
        if (!linked || linked->type != OT_List || DB::TableName(linked).isEmpty())
            return failMalformed(QStringLiteral("save: back-link object %1 is no list object").arg(linkedObject));
        link.table = DB::TableName(linked);
        link.column = Req::column(fieldId);
        links.append(link);
    }

    QSqlDatabase *db = base();
    if (!db)
        return QString();
    const char *codeName = add ? "RC_Add_Copy" : "RC_Edit";
    ScopedTransaction transaction(*db);
    QSqlQuery query(*db);
    auto failed = [&](const QSqlError &error) {
        qWarning() << codeName << "failed, object" << objectId << DB::ErrorText(error);
        return fail(RC_Err_Request, DB::FailureText(error, *db, Str::msgDatabaseOperationFailed()));
    };
    if (!transaction.isActive())
        return failed(transaction.lastError());

    int saved = recordId;
    if (add) {
        QStringList names;
        QVariantList binds;
        // The insert names each column of the object, given or not, so that none is left to the
        // database's default. A Date field 8 adds f8, f8_d and f8_m.
        for (const omField *field : object->fields) {
            if (!omField::hasColumn(field->kind))
                continue;
            const Storage storage = storageOf(field->kind);
            QStringList fieldColumns{Req::column(field->id)};
            if (field->kind == FFT_Date)
                fieldColumns << Req::column(field->id) + QLatin1String("_d") << Req::column(field->id) + QLatin1String("_m");
            for (const QString &name : qAsConst(fieldColumns)) {
                names.append(name);
                binds.append(given.contains(name) ? given.value(name) : noneValue(storage));
            }
        }
        // An object without columns needs DEFAULT VALUES because an empty column list is not valid
        // SQL. Otherwise the placeholders are cut from a repeated piece: three names give "?, ?,
        // ?, ", and dropping the last two characters leaves "?, ?, ?".
        QString sql = QLatin1String("INSERT INTO ") + table;
        if (names.isEmpty())
            sql += QLatin1String(" DEFAULT VALUES");
        else
            sql += QLatin1String(" (") + names.join(QLatin1String(", ")) + QLatin1String(") VALUES (")
                   + QString(QStringLiteral("?, ")).repeated(names.size()).chopped(2) + QLatin1Char(')');
        if (!exec(query, sql, binds))
            return failed(query.lastError());
        saved = query.lastInsertId().toInt();
    } else {
        // An UPDATE that matches no row still succeeds, so the record's existence is asked first.
        // Without this a deleted record would be reported as saved and the back-links would be set
        // to its id.
        if (!exec(query, QLatin1String("SELECT 1 FROM ") + table + QLatin1String(" WHERE f0 = ?"), {recordId}))
            return failed(query.lastError());
        if (!query.next()) {
            qWarning() << codeName << "no record, object" << objectId;
            return fail(RC_Err_Request, Str::msgRecordGone());
        }
        // With no values the UPDATE would have an empty SET, so only the back-links are written.
        if (!columns.isEmpty()) {
            QVariantList binds;
            for (const QString &name : qAsConst(columns))
                binds.append(given.value(name));
            binds.append(recordId);
            // Columns f3 and f5 give "SET f3 = ?, f5 = ? WHERE f0 = ?"; the binds follow the order
            // of columns, with the record id last.
            if (!exec(query, QLatin1String("UPDATE ") + table + QLatin1String(" SET ") + columns.join(QLatin1String(" = ?, "))
                                 + QLatin1String(" = ? WHERE f0 = ?"),
                      binds))
                return failed(query.lastError());
        }
    }

    for (const BackLink &link : qAsConst(links)) {
        const QString update = QLatin1String("UPDATE ") + link.table + QLatin1String(" SET ") + link.column
                               + QLatin1String(" = ");
        if (link.cleared) {
            if (!exec(query, update + QLatin1String("-1 WHERE ") + link.column + QLatin1String(" = ?"), {saved}))
                return failed(query.lastError());
            continue;
        }
        // Two steps leave the saved record with at most one referrer in this column: with saved 7
        // and record 42, other records pointing to 7 get -1, then record 42 is set to 7 and loses
        // any earlier target.
        if (!exec(query, update + QLatin1String("-1 WHERE ") + link.column + QLatin1String(" = ? AND f0 <> ?"),
                  {saved, link.record})
            || !exec(query, update + QLatin1String("? WHERE f0 = ?"), {saved, link.record}))
            return failed(query.lastError());
    }
    if (!transaction.commit())
        return failed(transaction.lastError());
    return QString::number(saved);
}

// Gathers the deletion of the records, the clearing of the named back-link columns and the
// deletion of child rows as finished statements, and hands them to deleteAll in that order. A
// malformed part returns before the database is used.
QString Germ::DelRecords(const QString &table, const QString &ids, const QString &backLinks, const QString &childRows)
{
    if (!requestObject(&table))
        return QString();
    QStringList idTexts;
    QList<int> idNumbers;
    // Empty pieces are not skipped, so an empty list or "3,,5" fails as malformed and the IN list
    // below has at least one id.
    for (const QString &text : ids.split(QLatin1Char(','))) {
        int id = 0;
        if (!Req::readInt(text.trimmed(), &id) || id <= 0)
            return failMalformed(QStringLiteral("RC_Del: record id is no positive number"));
        idTexts.append(QString::number(id));
        idNumbers.append(id);
    }
    const QString idList = idTexts.join(QLatin1Char(','));

    QStringList statements{QLatin1String("DELETE FROM ") + table + QLatin1String(" WHERE f0 IN (") + idList + QLatin1Char(')')};
    for (const QString &item : backLinks.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList pieces = item.split(QLatin1Char(':'));
        int linkedObject = -1;
        int fieldId = -1;
        // Two pieces are enough here, unlike in saving; further ones are ignored, since clearing
        // needs only the object and the field.
        if (pieces.size() < 2 || !Req::readId(pieces.at(0), &linkedObject) || !Req::readId(pieces.at(1), &fieldId))
            return failMalformed(QStringLiteral("RC_Del: malformed back-link item"));
        const omObject *linked = m_host->getObject(linkedObject);
        if (!linked || linked->type != OT_List || DB::TableName(linked).isEmpty())
            return failMalformed(QStringLiteral("RC_Del: back-link object %1 is no list object").arg(linkedObject));
        statements.append(QLatin1String("UPDATE ") + DB::TableName(linked) + QLatin1String(" SET ") + Req::column(fieldId)
                          + QLatin1String(" = -1 WHERE ") + Req::column(fieldId) + QLatin1String(" IN (") + idList + QLatin1Char(')'));
    }
    for (const QString &item : Req::splitDrop(childRows, Req::Item)) {
        const QStringList pieces = Req::splitKeep(item, Req::Pair);
        int fieldId = -1;
        int recordId = 0;
        // A child row item is table, link field and record id: t9, 4, 17 deletes the rows of t9
        // whose f4 is 17.
        if (pieces.size() != 3 || !isStructureTable(m_host, pieces.at(0)) || !Req::readId(pieces.at(1), &fieldId)
            || !Req::readInt(pieces.at(2), &recordId))
            return failMalformed(QStringLiteral("RC_Del: malformed child row"));
        statements.append(QLatin1String("DELETE FROM ") + pieces.at(0) + QLatin1String(" WHERE ") + Req::column(fieldId)
                          + QLatin1String(" = ") + QString::number(recordId));
    }

    QSqlDatabase *db = base();
    if (!db)
        return QString();
    QSqlError error;
    if (!deleteAll(m_host, db, objectId, idNumbers, statements, &error)) {
        qWarning() << "RC_Del failed, object" << objectId << DB::ErrorText(error);
        return fail(RC_Err_DeleteRecord, DB::FailureText(error, *db, Str::msgDatabaseOperationFailed()));
    }
    // Built from a literal so that success is a non-null text, unlike the QString() returned above
    // without an object or a database.
    return QString(QLatin1String(""));
}

// Deletes one record by the same route as DelRecords, leaving references to deleteAll. The
// parameter objectId hides the name the other methods use; it selects whose references are
// cleared, and it is also the result, not the record id.
QString Germ::DelSublistRecord(int objectId, const QString &table, int recordId)
{
    if (!requestObject(&table))
        return QString();
    QSqlDatabase *db = base();
    if (!db)
        return QString();
    QSqlError error;
    if (!deleteAll(m_host, db, objectId, {recordId},
                   {QLatin1String("DELETE FROM ") + table + QLatin1String(" WHERE f0 = ") + QString::number(recordId)},
                   &error)) {
        qWarning() << "RC_DelSublistRecord failed, object" << objectId << DB::ErrorText(error);
        return fail(RC_Err_DeleteRecord, DB::FailureText(error, *db, Str::msgDatabaseOperationFailed()));
    }
    return QString::number(objectId);
}
