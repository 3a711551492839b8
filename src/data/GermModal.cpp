// Record-dialog data (code 6): one sub-answer per sub-request, its error text before "||m;".

#include "Germ.h"

#include "GermHost.h"
#include "GermPaths.h"
#include "OM/field/omField.h"
#include "OM/field/omNumberField.h"
#include "OM/omObject.h"
#include "classes/Str.h"
#include "dbHelper.h"
#include "requestText.h"

#include <QDebug>
#include <QSqlQuery>

using namespace Enums;

// Picks the handler for one sub-request and wraps its result. The handlers return an error text or
// data and never build the message frame themselves, so the frame and the echoed subcode are the
// same for success and failure.
QString Germ::LoadModal(RSubCode subCode, const QString &table, const QString &data)
{
    ModalAnswer answer;
    const omObject *object = m_host->getObject(objectId);
    QSqlDatabase *db = nullptr;
    // The handlers put table into their SQL text as it stands, so it is accepted only when it
    // equals the name DB::TableName gives for the object in objectId. The empty name is ruled out
    // separately, since an object without a table would otherwise match an empty request part.
    if (!object || DB::TableName(object).isEmpty() || DB::TableName(object) != table) {
        qWarning() << "Germ::LoadModal: table is not the table of object" << objectId;
        answer.error = Str::msgWrongRequestFormat();
    } else if (!(db = base())) {
        // No base at all is no answer of one sub-request: the batch ends with the error answer.
        return QString();
    } else {
        switch (subCode) {
        case RSC_RecordValues:
            // The last argument picks the item form: false for items that pair a control with a
            // field, true for bare field ids.
            answer = modalRecordValues(db, table, Req::splitDrop(data, Req::Item), false);
            break;
        case RSC_HiddenValues:
            answer = modalRecordValues(db, table, Req::splitDrop(data, Req::Item), true);
            break;
        case RSC_NextNumber:
            answer = modalNextNumber(db, object, table, data);
            break;
        case RSC_LinkLookup:
            answer = modalLinkLookup(db, table, Req::splitKeep(data, Req::Item));
            break;
        case RSC_DistinctValues:
            answer = modalDistinctValues(db, table, Req::splitKeep(data, Req::Item));
            break;
        case RSC_Unique:
            answer = modalUnique(db, table, Req::splitDrop(data, Req::Item));
            break;
        // Both subcodes share one handler; their answers differ only in the subcode echoed below.
        case RSC_LinkedValues:
        case RSC_LinkFieldValues:
            answer = modalLinkedValues(db, table, Req::splitDrop(data, Req::Item));
            break;
        case RSC_EditorValue:
        case RSC_LinkText:
            answer = modalLinkText(db, Req::splitKeep(data, Req::Item));
            break;
        case RSC_MainRecordText:
            answer = modalMainRecordText(db, table, Req::splitKeep(data, Req::Item));
            break;
        default:
            qWarning() << "Germ::LoadModal unknown subcode" << subCode;
            answer.error = Str::msgWrongRequestFormat();
            break;
        }
    }
    // An answer carries either an error or data, so whatever a handler left in data goes when it
    // also set an error.
    if (!answer.error.isEmpty())
        answer.data.clear();
    return answer.error + Req::Message + QString::number(subCode) + Req::Part + answer.data;
}

// The detail in what goes to the log only; the answer carries the general wrong-format text.
Germ::ModalAnswer Germ::modalMalformed(const char *what)
{
    qWarning() << "Germ::LoadModal:" << what;
    return {Str::msgWrongRequestFormat(), QString()};
}

// Logs the driver's error and builds the answer's text through DB::FailureText, handing it the
// general read error as well.
Germ::ModalAnswer Germ::modalRefused(const QSqlError &error, const QSqlDatabase &db)
{
    qWarning().noquote() << "Germ::LoadModal: read refused:" << DB::ErrorText(error);
    return {DB::FailureText(error, db, Str::msgDataReadError()), QString()};
}

// Reads several fields of one record with a single statement and returns them in request order.
// Each value is keyed by the control number in the editor form and by the field id in the hidden
// form. A request with only the record id is valid: it still checks that the record exists and
// returns empty data.
Germ::ModalAnswer Germ::modalRecordValues(QSqlDatabase *db, const QString &table, const QStringList &items, bool hidden)
{
    int recordId = 0;
    if (items.isEmpty() || !Req::readInt(items.at(0), &recordId))
        return modalMalformed("record values: no record id");
    QStringList keys;
    // f0 comes first so that the statement has a column even when no field keeps one. Requested
    // columns therefore start at place 1: two stored fields with a columnless one between them get
    // places 1, -1 and 2.
    QStringList columns{QStringLiteral("f0")};
    // Per key, the place of its column in the statement; -1 for a field that keeps no column,
    // which reads as empty.
    QVector<int> places;
    const omObject *object = m_host->getObject(objectId);
    for (int i = 1; i < items.size(); ++i) {
        int fieldId = 0;
        if (hidden) {
            if (!Req::readId(items.at(i), &fieldId))
                return modalMalformed("hidden values: field id is no id");
            keys.append(QString::number(fieldId));
        } else {
            const QStringList pieces = Req::splitKeep(items.at(i), Req::SubValue);
            int control = 0;
            if (pieces.size() != 2 || !Req::readInt(pieces.at(0), &control) || !Req::readId(pieces.at(1), &fieldId))
                return modalMalformed("record values: malformed editor item");
            keys.append(QString::number(control));
        }
        const omField *field = object ? object->fieldById(fieldId) : nullptr;
        // Only a field known to keep no column is left out. An id the object does not know still
        // goes into the statement, and the base decides whether such a column exists.
        if (field && !omField::hasColumn(field->kind)) {
            places.append(-1);
            continue;
        }
        places.append(columns.size());
        columns.append(Req::column(fieldId));
    }
    QSqlQuery query(*db);
    query.setForwardOnly(true);
    query.prepare(QLatin1String("SELECT ") + columns.join(QLatin1String(", ")) + QLatin1String(" FROM ") + table
                  + QLatin1String(" WHERE f0 = ?"));
    query.addBindValue(recordId);
    if (!query.exec())
        return modalRefused(query.lastError(), *db);
    // A missing record is an error here, unlike in modalLinkedValues and modalLinkText, which
    // answer with empty texts.
    if (!query.next()) {
        qWarning() << "Germ::LoadModal: no record" << recordId << "in" << table;
        return {Str::msgDataReadError(), QString()};
    }
    QStringList values;
    for (int i = 0; i < keys.size(); ++i)
        values.append(keys.at(i) + Req::SubValue
                      + (places.at(i) < 0 ? QString(QLatin1String("")) : DB::ValueText(query.value(places.at(i)))));
    return {QString(), values.join(Req::Item)};
}

// Proposes a value for a new record's field. The argument has two pieces, field and mode, or four
// when the maximum is to be taken only among records whose depends field equals a given number. A
// mode other than the two handled below returns the field id with an empty value.
Germ::ModalAnswer Germ::modalNextNumber(QSqlDatabase *db, const omObject *object, const QString &table,
                                        const QString &data)
{
    const QStringList pieces = Req::splitKeep(data, Req::Pair);
    int fieldId = 0;
    int mode = 0;
    int dependsField = -1;
    int dependsValue = -1;
    if ((pieces.size() != 2 && pieces.size() != 4) || !Req::readId(pieces.at(0), &fieldId)
        || !Req::readInt(pieces.at(1), &mode)
        || (pieces.size() == 4 && (!Req::readId(pieces.at(2), &dependsField) || !Req::readInt(pieces.at(3), &dependsValue))))
        return modalMalformed("next number: malformed argument");
    const omField *field = object->fieldById(fieldId);
    if (!field)
        return modalMalformed("next number: no such field");
    const int decimals = field->kind == FFT_Number ? static_cast<const omNumberField *>(field)->decimals : 0;

    QString value;
    QSqlQuery query(*db);
    query.setForwardOnly(true);
    if (mode == NIM_MaxPlusOne) {
        // The cast makes the comparison numeric: as texts, '9' would be greater than '10'. A text
        // that does not start with a number casts to 0, so a column holding only such texts
        // proposes 1.
        QString sql = QLatin1String("SELECT MAX(CAST(") + Req::column(fieldId) + QLatin1String(" AS REAL)) FROM ") + table;
        if (dependsField >= 0)
            sql += QLatin1String(" WHERE ") + Req::column(dependsField) + QLatin1String(" = ?");
        query.prepare(sql);
        if (dependsField >= 0)
            query.addBindValue(dependsValue);
        // MAX without GROUP BY returns one row even for an empty table, so a failing next() is a
        // read error and not an empty result.
        if (!query.exec() || !query.next())
            return modalRefused(query.lastError(), *db);
        // NULL means there was no value to compare, so numbering starts at 1; otherwise a maximum
        // of 41 gives 42, written with the field's decimals.
        value = query.value(0).isNull() ? QStringLiteral("1") : Req::fixedNumber(query.value(0).toDouble() + 1, decimals);
    } else if (mode == NIM_Last) {
        // Takes the value of the record with the highest f0, whatever its size; the depends pair
        // plays no part in this mode. An empty table leaves the value empty.
        if (!query.exec(QLatin1String("SELECT ") + Req::column(fieldId) + QLatin1String(" FROM ") + table
                        + QLatin1String(" ORDER BY f0 DESC LIMIT 1")))
            return modalRefused(query.lastError(), *db);
        if (query.next())
            value = DB::ValueText(query.value(0));
    }
    return {QString(), QString::number(fieldId) + Req::Part + value};
}

// Finds the first record, by f0, whose match field equals the given text and returns its read
// field. The object id in the request must be the current objectId, because table belongs to that
// object. No match gives an empty result, not an error.
Germ::ModalAnswer Germ::modalLinkLookup(QSqlDatabase *db, const QString &table, const QStringList &items)
{
    int object = 0;
    int readField = 0;
    int matchField = 0;
    int flag = 0;
    if (items.size() != 6 || !Req::readId(items.at(1), &object) || object != objectId || !Req::readId(items.at(2), &readField)
        || !Req::readId(items.at(3), &matchField) || !Req::readInt(items.at(5), &flag) || (flag != 0 && flag != 1))
        return modalMalformed("link lookup: malformed argument");
    QSqlQuery query(*db);
    query.setForwardOnly(true);
    query.prepare(QLatin1String("SELECT ") + Req::column(readField) + QLatin1String(" FROM ") + table + QLatin1String(" WHERE ")
                  + Req::column(matchField) + QLatin1String(" = ? ORDER BY f0 LIMIT 1"));
    // The flag tells in which form the text arrived: with 1 it goes through Req::unDouble before
    // the comparison, with 0 it is compared as sent. The flag is also echoed unchanged in the
    // answer.
    query.addBindValue(flag == 1 ? Req::unDouble(items.at(4)) : items.at(4));
    if (!query.exec())
        return modalRefused(query.lastError(), *db);
    const QString result = query.next() ? DB::ValueText(query.value(0)) : QString();
    return {QString(), QStringList{items.at(0), result, items.at(5)}.join(Req::Item)};
}

// Lists the different non-empty values of one field, sorted for display, with the field id in
// front so that the receiver can match the answer to its field.
Germ::ModalAnswer Germ::modalDistinctValues(QSqlDatabase *db, const QString &table, const QStringList &items)
{
    int fieldId = 0;
    int object = 0;
    if (items.size() != 2 || !Req::readId(items.at(0), &fieldId) || !Req::readId(items.at(1), &object))
        return modalMalformed("distinct values: malformed argument");
    const QString name = Req::column(fieldId);
    QSqlQuery query(*db);
    query.setForwardOnly(true);
    // LOCALE is not one of SQLite's built-in collations, so this statement works only on a
    // connection that has a collation registered under that name.
    if (!query.exec(QLatin1String("SELECT DISTINCT ") + name + QLatin1String(" FROM ") + table + QLatin1String(" WHERE ")
                    + name + QLatin1String(" IS NOT NULL AND ") + name + QLatin1String(" <> '' ORDER BY ") + name
                    + QLatin1String(" COLLATE LOCALE")))
        return modalRefused(query.lastError(), *db);
    QStringList values;
    while (query.next())
        values.append(DB::ValueText(query.value(0)));
    return {QString(), QString::number(fieldId) + Req::Item + values.join(Req::Pair)};
}

// Reports the control of the first value that another record already holds, in request order;
// later items are then not checked. Items are all parsed before the first read, so a malformed one
// is reported even if an earlier one clashes.
Germ::ModalAnswer Germ::modalUnique(QSqlDatabase *db, const QString &table, const QStringList &items)
{
    int recordId = 0;
    if (items.isEmpty() || !Req::readInt(items.at(0), &recordId))
        return modalMalformed("unique: no record id");
    struct Check
    {
        int control;
        int fieldId;
        QString value;
    };
    QVector<Check> checks;
    for (int i = 1; i < items.size(); ++i) {
        const QStringList pieces = Req::splitKeep(items.at(i), Req::Pair);
        Check check{0, 0, QString()};
        if (pieces.size() != 3 || !Req::readInt(pieces.at(0), &check.control) || !Req::readId(pieces.at(1), &check.fieldId))
            return modalMalformed("unique: malformed item");
        check.value = Req::unDouble(pieces.at(2));
        checks.append(check);
    }
    QSqlQuery query(*db);
    query.setForwardOnly(true);
    for (const Check &check : qAsConst(checks)) {
        // Empty values are exempt, so any number of records may leave the field empty.
        if (check.value.isEmpty())
            continue;
        // The record's own row is left out by f0 <> ?, or saving a record unchanged would clash
        // with itself. LIMIT 1 is enough because only existence matters.
        query.prepare(QLatin1String("SELECT 1 FROM ") + table + QLatin1String(" WHERE ") + Req::column(check.fieldId)
                      + QLatin1String(" = ? AND f0 <> ? LIMIT 1"));
        query.addBindValue(check.value);
        query.addBindValue(recordId);
        if (!query.exec())
            return modalRefused(query.lastError(), *db);
        if (query.next())
            return {QString(), QString::number(check.control)};
    }
    // No error and no data together mean that no clash was found.
    return {};
}

// Reads several key paths starting from one record. The first two head numbers are only echoed;
// the third is the record id.
Germ::ModalAnswer Germ::modalLinkedValues(QSqlDatabase *db, const QString &table, const QStringList &items)
{
    int numbers[3] = {0, 0, 0};
    if (items.size() < 3 || !Req::readInt(items.at(0), &numbers[0]) || !Req::readInt(items.at(1), &numbers[1])
        || !Req::readInt(items.at(2), &numbers[2]))
        return modalMalformed("linked values: malformed head");
    GermPaths paths(m_host);
    QStringList keys;
    for (int i = 3; i < items.size(); ++i) {
        const QStringList pieces = Req::splitKeep(items.at(i), Req::Pair);
        int key = 0;
        if (pieces.size() != 2 || !Req::readInt(pieces.at(0), &key) || !paths.addKeyPath(pieces.at(1)))
            return modalMalformed("linked values: malformed item");
        // The key is added only after its path was accepted, so keys and paths keep the same
        // index, which the answer loop relies on.
        keys.append(QString::number(key));
    }
    if (!paths.read(db, table, QLatin1String(" WHERE ") + table + QLatin1String(".f0 = ?"), {numbers[2]}))
        return modalRefused(paths.lastError(), *db);
    QStringList data{QString::number(numbers[0]), QString::number(numbers[1])};
    // When the record does not exist, each key is still answered, with an empty text.
    for (int i = 0; i < keys.size(); ++i)
        data.append(keys.at(i) + Req::Pair + (paths.cells().isEmpty() ? QString() : paths.cells().first().at(i)));
    return {QString(), data.join(Req::Item)};
}

// The argument is control, key path and record id, or just control and record id; items.last() is
// the record id in both forms. The short form runs no query and answers with an empty value.
Germ::ModalAnswer Germ::modalLinkText(QSqlDatabase *db, const QStringList &items)
{
    int control = 0;
    int recordId = 0;
    if ((items.size() != 2 && items.size() != 3) || !Req::readInt(items.at(0), &control)
        || !Req::readInt(items.last(), &recordId))
        return modalMalformed("link text: malformed argument");
    QString value;
    if (items.size() == 3) {
        GermPaths paths(m_host);
        if (!paths.addKeyPath(items.at(1)))
            return modalMalformed("link text: malformed key path");
        // The path starts at its own first object, which need not be the object of the request, so
        // the table is looked up here and not taken from LoadModal.
        const QString table = DB::TableName(m_host->getObject(paths.firstObjectId(0)));
        if (table.isEmpty())
            return modalMalformed("link text: the key path's object has no table");
        if (!paths.read(db, table, QLatin1String(" WHERE ") + table + QLatin1String(".f0 = ?"), {recordId}))
            return modalRefused(paths.lastError(), *db);
        // One path was added, so a found row has exactly one cell.
        if (!paths.cells().isEmpty())
            value = paths.cells().first().first();
    }
    return {QString(), QString::number(control) + Req::Part + value};
}

// Reads one key path for one record and returns the text with the link field. The steps of this
// path are separated by Req::Pair, unlike other key paths. A missing record gives an empty text.
Germ::ModalAnswer Germ::modalMainRecordText(QSqlDatabase *db, const QString &table, const QStringList &items)
{
    int recordId = 0;
    int linkField = 0;
    GermPaths paths(m_host);
    if (items.size() != 4 || !paths.addKeyPath(items.at(0), Req::Pair) || !Req::readInt(items.at(1), &recordId)
        || !Req::readInt(items.at(2), &linkField))
        return modalMalformed("main record text: malformed argument");
    if (!paths.read(db, table, QLatin1String(" WHERE ") + table + QLatin1String(".f0 = ?"), {recordId}))
        return modalRefused(paths.lastError(), *db);
    const QString value = paths.cells().isEmpty() ? QString() : paths.cells().first().first();
    return {QString(), QStringList{QString::number(linkField), value, QStringLiteral("0")}.join(Req::Item)};
}
