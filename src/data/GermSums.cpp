// Summed fields (code 26), tag lists (code 30) and the records of preset filter texts (code 8).

#include "Germ.h"

#include "GermHost.h"
#include "OM/field/omField.h"
#include "OM/omObject.h"
#include "ScopedTransaction.h"
#include "classes/Str.h"
#include "classes/usefulFunctions.h"
#include "dbHelper.h"
#include "requestText.h"

#include <QDate>
#include <QDebug>
#include <QSet>
#include <QSqlQuery>

using namespace Enums;

// Finds, for each readable item of the request, the lowest f0 among the records whose column
// equals the item's value. The items are parsed into lookups before the database is asked for;
// then one query runs for each lookup that has a table. An unreadable item gets no entry in the
// answer, so entries are told apart by their key and not by their position.
void Germ::GetFilterData(GermHost *host, const QByteArray &payload)
{
    // An empty table marks a lookup that cannot be queried; it is still answered, with -1.
    struct Lookup
    {
        QString key;
        QString table;
        QString column;
        QVariant value;
    };
    QVector<Lookup> lookups;
    for (const QString &item : Req::splitDrop(Req::payloadText(payload), Req::Part)) {
        int numbers[3] = {0, 0, 0};
        // Only the first three semicolons separate, so the value may hold more of them: in
        // "3;12;7;a;b" they are at 1, 4 and 6, and the value text is "a;b".
        const int first = item.indexOf(QLatin1Char(';'));
        const int second = first < 0 ? -1 : item.indexOf(QLatin1Char(';'), first + 1);
        const int third = second < 0 ? -1 : item.indexOf(QLatin1Char(';'), second + 1);
        if (third < 0 || !Req::readInt(item.left(first), &numbers[0])
            || !Req::readInt(item.mid(first + 1, second - first - 1), &numbers[1])
            || !Req::readInt(item.mid(second + 1, third - second - 1), &numbers[2])) {
            qDebug() << "filter data item skipped";
            continue;
        }
        Lookup lookup{QString::number(numbers[0]), QString(), QString(), Req::unDouble(item.mid(third + 1))};
        const omObject *object = host->getObject(numbers[1]);
        const omField *field = object ? object->fieldById(numbers[2]) : nullptr;
        if (field && omField::hasColumn(field->kind) && !DB::TableName(object).isEmpty()) {
            lookup.table = DB::TableName(object);
            lookup.column = Req::column(field->id);
            // Dates are compared as Julian day numbers, so a text in the program's date format is
            // converted first: 1 January 2000 becomes 2451545. A text that is no date in that
            // format is bound unchanged.
            if (field->kind == FFT_Date && usefulFunctions::instance) {
                const QDate date = QDate::fromString(lookup.value.toString(), usefulFunctions::instance->dateFormat());
                if (date.isValid())
                    lookup.value = date.toJulianDay();
            }
        }
        lookups.append(lookup);
    }

    QSqlDatabase *db = singleBase(host, RC_Err_Request);
    if (!db)
        return;
    QStringList answer;
    QSqlQuery query(*db);
    query.setForwardOnly(true);
    for (const Lookup &lookup : qAsConst(lookups)) {
        QString found = QStringLiteral("-1");
        if (!lookup.table.isEmpty()) {
            // Table and column names cannot be bound, so they come from the structure and only the
            // value is a parameter. With several matches the ordering makes the lowest f0 the
            // answer.
            query.prepare(QLatin1String("SELECT f0 FROM ") + lookup.table + QLatin1String(" WHERE ") + lookup.column
                          + QLatin1String(" = ? ORDER BY f0 LIMIT 1"));
            query.addBindValue(lookup.value);
            if (!query.exec()) {
                qWarning().noquote() << "RC_FilterData:" << DB::ErrorText(query.lastError());
                host->Response(RC_Err_Request,
                               DB::FailureText(query.lastError(), *db, Str::msgDatabaseOperationFailed()).toUtf8());
                return;
            }
            if (query.next())
                found = QString::number(query.value(0).toLongLong());
        }
        answer.append(lookup.key + Req::Item + found);
    }
    host->Response(RC_FilterData, answer.join(Req::Part).toUtf8());
}

// Collects the distinct tags stored in one field as comma-separated texts. The request is exactly
// three numbers: one that is echoed before the tags, the object and the field. Records holding
// "red, blue" and then "blue,green" give red, blue, green.
void Germ::GetFilterTags(GermHost *host, const QByteArray &payload)
{
    const QStringList pieces = Req::payloadText(payload).split(QLatin1Char(';'));
    int numbers[3] = {0, 0, 0};
    if (pieces.size() != 3 || !Req::readInt(pieces.at(0), &numbers[0]) || !Req::readInt(pieces.at(1), &numbers[1])
        || !Req::readInt(pieces.at(2), &numbers[2])) {
        qWarning() << "RC_FilterTags: wrong request format";
        host->Response(RC_Err_Request, Str::msgWrongRequestFormat().toUtf8());
        return;
    }
    const omObject *object = host->getObject(numbers[1]);
    const QString table = DB::TableName(object);
    // The object may be null here. It is dereferenced only after the table name has proved not to
    // be empty, so this check has to stay ahead of the field lookup.
    if (table.isEmpty()) {
        qWarning() << "RC_FilterTags: no object" << numbers[1];
        host->Response(RC_Err_Request, Str::msgObjectNotFound().toUtf8());
        return;
    }
    const omField *field = object->fieldById(numbers[2]);
    if (!field || !omField::hasColumn(field->kind)) {
        qWarning() << "RC_FilterTags: no field" << numbers[2];
        host->Response(RC_Err_Request, Str::msgWrongRequestFormat().toUtf8());
        return;
    }
    QSqlDatabase *db = singleBase(host, RC_Err_Request);
    if (!db)
        return;
    // Each distinct stored text once, in the order of the first record that holds it: the tags
    // then come in the order they are first seen.
    const QString name = Req::column(field->id);
    QSqlQuery query(*db);
    query.setForwardOnly(true);
    if (!query.exec(QLatin1String("SELECT ") + name + QLatin1String(", MIN(f0) AS first FROM ") + table
                    + QLatin1String(" WHERE ") + name + QLatin1String(" IS NOT NULL AND ") + name
                    + QLatin1String(" <> '' GROUP BY ") + name + QLatin1String(" ORDER BY first"))) {
        qWarning().noquote() << "RC_FilterTags:" << DB::ErrorText(query.lastError());
        host->Response(RC_Err_Request, DB::FailureText(query.lastError(), *db, Str::msgDatabaseOperationFailed()).toUtf8());
        return;
    }
    QStringList tags;
    QSet<QString> seen;
    while (query.next()) {
        // The query removes only repeated whole texts; a tag shared by different texts is caught
        // here. The set tells whether a tag was seen, the list keeps the order, and trimming makes
        // "blue" and " blue" one tag. Case still tells tags apart.
        for (const QString &piece : DB::ValueText(query.value(0)).split(QLatin1Char(','))) {
            const QString tag = piece.trimmed();
            if (!tag.isEmpty() && !seen.contains(tag)) {
                seen.insert(tag);
                tags.append(tag);
            }
        }
    }
    host->Response(RC_FilterTags, (QString::number(numbers[0]) + Req::Part + tags.join(Req::Item)).toUtf8());
}

// Recomputes sums stored in main records. Every sub-request is first checked and turned into a
// SELECT and an UPDATE, so a malformed one rejects the request before anything is written. The
// pairs then run in order inside one transaction, where a later sum already sees the values
// written by an earlier one. Success is answered with an empty payload.
void Germ::RecalcSums(GermHost *host, const QByteArray &payload)
{
    struct Sum
    {
        QString select; // the sum, with one bound value: the main record
        QString update; // the summing field of the main record, bound to the text and the record
        int record;
        int decimals;
    };
    QVector<Sum> sums;
    // List tables have no underscore in their names; the link table of the second form must have
    // one.
    auto listTable = [host](const QString &table) {
        return isStructureTable(host, table) && !table.contains(QLatin1Char('_'));
    };
    for (const QString &subRequest : Req::splitDrop(Req::payloadText(payload), Req::Batch)) {
        const QStringList parts = Req::splitKeep(subRequest, Req::Part);
        int summed = -1;
        int mainObject = -1;
        int summing = -1;
        Sum sum{QString(), QString(), -1, 0};
        bool ok = false;
        // First form: the child rows point to the main record themselves. The parts 1, t5, 7, 9,
        // 3, 4, 21, 2 sum f7 of the t5 rows whose f9 is 21 and write the result with 2 decimals to
        // f4 of record 21 in t3.
        if (parts.size() == 8 && parts.at(0) == QLatin1String("1")) {
            // the child table, its summed field, its in-link field, O, F, R, the decimals of F
            int inLink = -1;
            ok = isStructureTable(host, parts.at(1)) && Req::readId(parts.at(2), &summed) && Req::readId(parts.at(3), &inLink)
                 && Req::readId(parts.at(4), &mainObject) && Req::readId(parts.at(5), &summing)
                 && Req::readInt(parts.at(6), &sum.record) && Req::readId(parts.at(7), &sum.decimals);
            // TOTAL gives 0.0 when no row matches, where SUM would give NULL, so a main record
            // without children gets a zero. The text is assembled even if a part failed its check,
            // but the test after both forms returns before it could run.
            sum.select = QLatin1String("SELECT TOTAL(") + Req::column(summed) + QLatin1String(") FROM ") + parts.at(1)
                         + QLatin1String(" WHERE ") + Req::column(inLink) + QLatin1String(" = ?");
        } else if (parts.size() == 10 && parts.at(0) == QLatin1String("2")) {
            // t<w>, the summed field of w, the link table, its column of w's records (v) and of the
            // form object's records (u), O, F, R, the decimals of F
            int childColumn = -1;
            int mainColumn = -1;
            ok = listTable(parts.at(1)) && Req::readId(parts.at(2), &summed) && isStructureTable(host, parts.at(3))
                 && parts.at(3).contains(QLatin1Char('_')) && Req::readInt(parts.at(4), &childColumn)
                 && (childColumn == 1 || childColumn == 2) && Req::readInt(parts.at(5), &mainColumn)
                 && (mainColumn == 1 || mainColumn == 2) && Req::readId(parts.at(6), &mainObject)
                 && Req::readId(parts.at(7), &summing) && Req::readInt(parts.at(8), &sum.record)
                 && Req::readId(parts.at(9), &sum.decimals);
            // The IN subquery counts a child once even when several pairs join it to the main
            // record; a join would add its value for each pair.
            sum.select = QLatin1String("SELECT TOTAL(w.") + Req::column(summed) + QLatin1String(") FROM ") + parts.at(1)
                         + QLatin1String(" AS w WHERE w.f0 IN (SELECT l.") + Req::column(childColumn) + QLatin1String(" FROM ")
                         + parts.at(3) + QLatin1String(" AS l WHERE l.") + Req::column(mainColumn) + QLatin1String(" = ?)");
        }
        const QString mainTable = QLatin1Char('t') + QString::number(mainObject);
        if (!ok || !listTable(mainTable) || sum.decimals > Req::MaxDecimals) {
            qWarning() << "RC_RecalcSums: wrong request format";
            host->Response(RC_Err_RecalcSums, Str::msgWrongRequestFormat().toUtf8());
            return;
        }
        sum.update = QLatin1String("UPDATE ") + mainTable + QLatin1String(" SET ") + Req::column(summing)
                     + QLatin1String(" = ? WHERE f0 = ?");
        sums.append(sum);
    }

    QSqlDatabase *db = singleBase(host, RC_Err_RecalcSums);
    if (!db)
        return;
    ScopedTransaction transaction(*db);
    QSqlQuery query(*db);
    QSqlError error = transaction.lastError();
    bool done = transaction.isActive();
    // A transaction that did not start leaves done false, so no sum runs and its error is the one
    // reported.
    for (int i = 0; done && i < sums.size(); ++i) {
        const Sum &sum = sums.at(i);
        done = query.prepare(sum.select);
        query.addBindValue(sum.record);
        done = done && query.exec() && query.next();
        if (done) {
            // The result is read before the same query object is prepared for the UPDATE, which
            // discards it.
            const QString value = Req::fixedNumber(query.value(0).toDouble(), sum.decimals);
            done = query.prepare(sum.update);
            query.addBindValue(value);
            query.addBindValue(sum.record);
            done = done && query.exec();
        }
        error = query.lastError();
    }
    if (done && !transaction.commit()) {
        done = false;
        error = transaction.lastError();
    }
    if (!done) {
        qWarning() << "RC_RecalcSums failed" << DB::ErrorText(error);
        host->Response(RC_Err_RecalcSums, DB::FailureText(error, *db, Str::msgDatabaseOperationFailed()).toUtf8());
        return;
    }
    host->Response(RC_RecalcSums, QByteArray());
}
