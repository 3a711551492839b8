// Exports: the records of a filter as CSV lines (code 14) and the values office documents are
// filled with (codes 15 to 18, and a result form's rows, codes 29 and 33).

#include "Germ.h"

#include "GermHost.h"
#include "GermPaths.h"
#include "OM/form/omFormRes.h"
#include "OM/omObject.h"
#include "classes/Str.h"
#include "classes/Translator.h"
#include "classes/compressedData.h"
#include "data/CsvWriter.h"
#include "dbHelper.h"
#include "requestText.h"

#include <QDebug>
#include <QHash>
#include <QMap>

#include <algorithm>
#include <limits>

using namespace Enums;

namespace {

// Answers a single export request with its error code and text, after a diagnostic line.
void refuse(GermHost *host, int code, const QString &text, const QString &diagnostic)
{
    qWarning().noquote() << diagnostic;
    host->Response(code, text.toUtf8());
}

// A field list of a document request: entries "<key>||,<key path>" joined by "||:". A repeated
// key keeps its last path, at the place of its first entry. False for a malformed entry or path.
bool readFieldList(const QString &text, GermPaths *paths, QStringList *keys)
{
    // The paths are collected first and registered only after repeated keys are settled, because
    // the column number in paths has to equal the key's index. Keys a, b, a with paths p1, p2, p3
    // give a with p3 and b with p2.
    QStringList pathTexts;
    for (const QString &entry : Req::splitDrop(text, Req::Item)) {
        const QStringList halves = Req::splitKeep(entry, Req::Pair);
        if (halves.size() != 2)
            return false;
        const int known = keys->indexOf(halves.at(0));
        if (known >= 0) {
            pathTexts[known] = halves.at(1);
        } else {
            keys->append(halves.at(0));
            pathTexts.append(halves.at(1));
        }
    }
    for (const QString &path : qAsConst(pathTexts)) {
        if (!paths->addKeyPath(path))
            return false;
    }
    return true;
}

// The values of one record for a field list: the items "<key>||,<value>" joined by "||:", or an
// empty text when the list is empty. *error is set when the list is malformed or a read refused.
QString recordValues(GermHost *host, QSqlDatabase *db, const omObject *object, int recordId, const QString &fieldList,
                     QString *error)
{
    // Reads one row with a column per key and pairs the two by position. An empty return alone
    // does not mean failure, since an empty field list gives the same text; callers have to test
    // error.
    GermPaths paths(host);
    QStringList keys;
    if (!readFieldList(fieldList, &paths, &keys)) {
        *error = Str::msgWrongRequestFormat();
        return QString();
    }
    // An empty list ends here because there would be no column to read.
    if (keys.isEmpty())
        return QString();
    const QString table = DB::TableName(object);
    // The record id is bound to the placeholder, and f0 is qualified with the table name.
    if (!paths.read(db, table, QLatin1String(" WHERE ") + table + QLatin1String(".f0 = ?"), {recordId})) {
        qWarning().noquote() << "document values refused:" << DB::ErrorText(paths.lastError());
        *error = Str::msgDataReadError();
        return QString();
    }
    // A record that does not exist is not an error: the row stays empty and value(i) then gives an
    // empty text for each key, so the answer still has all its items.
    const QStringList cells = paths.cells().isEmpty() ? QStringList() : paths.cells().first();
    QStringList items;
    items.reserve(keys.size());
    for (int i = 0; i < keys.size(); ++i)
        items.append(keys.at(i) + Req::Pair + cells.value(i));
    return items.join(Req::Item);
}

// Request columns of the list exports: entries "<key>||,<key path>" joined by "||:". A key is an
// integer or, with namedKeys, also a name. The record-id column (key -1) is read for nothing and
// never answered; the others are kept with numbered keys in ascending order, then the named ones
// in order of appearance; a repeated key keeps its last path.
bool readListColumns(const QString &text, bool namedKeys, GermPaths *paths, QStringList *keys)
{
    // The map sorts by number, not by text, so 2 comes before 10, and a second insert under the
    // same key replaces the path. Names need their own two lists because they keep the order of
    // appearance.
    QMap<int, QString> numbered;
    QStringList names;
    QStringList namedPaths;
    for (const QString &entry : Req::splitDrop(text, Req::Item)) {
        const QStringList halves = Req::splitKeep(entry, Req::Pair);
        if (halves.size() != 2)
            return false;
        int key = 0;
        // A number is handled completely here, also when named keys are allowed, so only texts
        // that are no integer reach the name branch.
        if (Req::readInt(halves.at(0), &key)) {
            if (key != -1)
                numbered.insert(key, halves.at(1));
            continue;
        }
        if (!namedKeys || halves.at(0).isEmpty())
            return false;
        const int known = names.indexOf(halves.at(0));
        if (known >= 0) {
            namedPaths[known] = halves.at(1);
        } else {
            names.append(halves.at(0));
            namedPaths.append(halves.at(1));
        }
    }
    // Paths and keys are extended together, numbered columns first. Entries with the keys 3, x and
    // 1 end as 1, 3, x, and columnItems relies on keys.at(i) naming column i of paths.
    for (auto column = numbered.constBegin(); column != numbered.constEnd(); ++column) {
        if (!paths->addKeyPath(column.value()))
            return false;
        keys->append(QString::number(column.key()));
    }
    for (int n = 0; n < names.size(); ++n) {
        if (!paths->addKeyPath(namedPaths.at(n)))
            return false;
        keys->append(names.at(n));
    }
    return true;
}

// What follows "FROM <table>" for the records that pass a filter list, in the order of a sort;
// *ok is false when either is malformed.
QString filteredTail(const QString &table, const QString &filters, const QString &sort, bool *ok)
{
    // The sort is built only when the filter list was well formed, so a later success of
    // buildOrderBy cannot hide a malformed filter. An empty condition adds no WHERE at all.
    const QString condition = Germ::processFilters(filters, table, nullptr, ok);
    return *ok ? Germ::buildOrderBy(table, sort, condition.isEmpty() ? QString() : QLatin1String(" WHERE ") + condition, ok)
               : QString();
}

// The items of a list answer: per column its key, "||," and its cells of all rows joined by
// "||."; keys.at(i) names the column first + i. Columns whose key is left out are not answered.
QStringList columnItems(const QVector<QStringList> &rows, const QStringList &keys, int first,
                        const QStringList &leftOut = QStringList())
{
    // Turns rows into columns. Every row needs at least first + keys.size() cells, since at() does
    // not tolerate a short one. Without rows each answered key still gives an item, with nothing
    // after its separator.
    QStringList items;
    items.reserve(keys.size());
    for (int c = 0; c < keys.size(); ++c) {
        // A column left out is skipped in the answer only; it keeps its place in the row, so the
        // cells of the later columns are still found at first + c.
        if (leftOut.contains(keys.at(c)))
            continue;
        QStringList values;
        values.reserve(rows.size());
        for (const QStringList &row : rows)
            values.append(row.at(first + c));
        items.append(keys.at(c) + Req::Pair + values.join(Req::Element));
    }
    return items;
}

// A cell of an exported column as the file would show it: a date in the user's date format, a
// number with the locale's decimal point, ... as the record window's writer shows it.
QString shownCell(GermHost *host, const GermPaths &paths, int path, const QString &stored, const QString &separator)
{
    const omObject *object = nullptr;
    // A path without a last field has nothing to format by, so its stored value is shown.
    // Otherwise a writer for this single field does the formatting, which is why its index is 0.
    const omField *field = paths.lastField(path, &object);
    const QString value = field ? CsvWriter(host, object, {field}, separator).displayValue(0, stored) : stored;
    return CsvWriter::oneLine(value);
}

// Refuses an export whose cell (index `cell` of the exported columns of line `line`) holds the
// separator. The box shows rich text: what came from the records and the request is escaped,
// and the values are shown as in the file, never in their stored form.
void refuseSeparator(GermHost *host, const GermPaths &paths, const QVector<int> &exported, int cell, int line,
                     const QString &separator, const QString &captionText)
{
    const QStringList &row = paths.cells().at(line);
    // The captions arrive joined by the same separator as the file's columns, in the order of the
    // exported columns. value() gives an empty caption where there are fewer of them than columns.
    const QStringList captions = captionText.split(separator);
    // The value is escaped before it is split, so the separator has to be escaped too in order to
    // be found: a separator "<" stands in the escaped value as an entity. Each occurrence is then
    // put back in bold.
    const QString marked = shownCell(host, paths, exported.at(cell), row.at(exported.at(cell)), separator)
                               .toHtmlEscaped()
                               .split(separator.toHtmlEscaped())
                               .join(QLatin1String("<b>") + separator.toHtmlEscaped() + QLatin1String("</b>"));
    // The first exported column is shown as well, to help the user recognise the record besides
    // its line number.
    const QString first = shownCell(host, paths, exported.first(), row.at(exported.first()), separator);
    // Both arguments are given to one arg call, so a separator that itself contains "%1" is not
    // replaced in turn. Lines are counted from 0 in the code and from 1 in the message.
    const QString text = trc(QStringLiteral("Illegal character ( <b>%2</b> ) in line %1 - data will not be exported"))
                             .arg(QString::number(line + 1), separator.toHtmlEscaped())
                         + QLatin1String("<br/><br/>") + captions.value(0).toHtmlEscaped() + QLatin1String(": \"")
                         + first.toHtmlEscaped() + QLatin1String("\"<br/>") + captions.value(cell).toHtmlEscaped()
                         + QLatin1String(": \"") + marked + QLatin1Char('"');
    refuse(host, RC_Err_CSVExport, text, QStringLiteral("RC_ExportCSV: separator in line %1").arg(line + 1));
}

} // namespace

// Works through seven parts: a path that is only echoed, the table, the separator, the captions,
// the column paths, the filters and the sort. Everything in the request is checked before the base
// is asked for, and the file text is answered only when every cell has passed the separator test.
void Germ::ExportCSV(GermHost *host, const QByteArray &payload)
{
    const QStringList parts = Req::splitKeep(Req::payloadText(payload), Req::Part);
    if (parts.size() != 7)
        return refuse(host, RC_Err_CSVExport, Str::msgWrongRequestFormat(),
                      QStringLiteral("RC_ExportCSV: partsCount != 7 %1").arg(parts.size()));
    const QString &path = parts.at(0);
    const QString &table = parts.at(1);
    const QString &separator = parts.at(2);
    // The table name becomes part of the statement text, so it has to be one of the structure's
    // tables. With an empty separator the columns could not be told apart.
    if (!isStructureTable(host, table) || separator.isEmpty())
        return refuse(host, RC_Err_CSVExport, Str::msgWrongRequestFormat(),
                      QStringLiteral("RC_ExportCSV: no structure table or an empty separator"));

    GermPaths paths(host);
    QVector<int> exported;
    const QStringList columns = Req::splitDrop(parts.at(4), Req::Item);
    for (int c = 0; c < columns.size(); ++c) {
        if (!paths.addColumnPath(columns.at(c)))
            return refuse(host, RC_Err_CSVExport, Str::msgWrongRequestFormat(), QStringLiteral("RC_ExportCSV: malformed column path"));
        // Every column is added to paths and keeps its number c, but one whose singleStepField is
        // 0 does not get into the file. Exported therefore holds numbers of columns in paths,
        // while captions and the loops below count positions in exported.
        if (paths.singleStepField(c) != 0)
            exported.append(c);
    }
    bool ok = false;
    const QString condition = processFilters(parts.at(5), table, nullptr, &ok);
    if (!ok)
        return refuse(host, RC_Err_CSVExport, Str::msgWrongRequestFormat(), QStringLiteral("RC_ExportCSV: malformed filter"));
    const QString tail =
        buildOrderBy(table, parts.at(6), condition.isEmpty() ? QString() : QLatin1String(" WHERE ") + condition, &ok);
    if (!ok)
        return refuse(host, RC_Err_CSVExport, Str::msgWrongRequestFormat(), QStringLiteral("RC_ExportCSV: malformed sort"));

    // The error code is handed to singleBase, and a null base ends the request here without a
    // further answer.
    QSqlDatabase *db = singleBase(host, RC_Err_CSVExport);
    if (!db)
        return;
    if (!paths.read(db, table, tail))
        return refuse(host, RC_Err_CSVExport, DB::FailureText(paths.lastError(), *db, Str::msgDataReadError()),
                      QLatin1String("RC_ExportCSV: read refused: ") + DB::ErrorText(paths.lastError()));
    // Without records the payload is completely empty; not even the path is echoed.
    if (paths.ids().isEmpty()) {
        host->Response(RC_ExportCSV, QByteArray());
        return;
    }

    // The answer is made once, as UTF-8 straight from the values read: the echoed path, then
    // each record's line. Its room is taken once (only a value on more than one line grows it).
    const std::string separatorUtf8 = separator.toStdString();
    QByteArray answer = (path + Req::Part).toUtf8();
    const int rows = paths.ids().size();
    // Counts one newline per row and one separator per cell, slightly more than is written. With a
    // 10-byte prefix, 2 rows, 3 columns and a 1-byte separator this is 10 + 2 + 6 = 18 before the
    // cells are added, while the lines use 1 newline and 4 separators. The products are 64-bit so
    // that a large export cannot overflow them.
    qint64 room = answer.size() + rows + qint64(rows) * exported.size() * qint64(separatorUtf8.size());
    for (int r = 0; r < rows; ++r) {
        for (int i = 0; i < exported.size(); ++i) {
            int size = 0;
            paths.cellData(r, exported.at(i), &size);
            room += size;
        }
    }
    // A larger sum would not fit the int that reserve is given, so the reservation is then left
    // out.
    if (room < std::numeric_limits<int>::max()) {
        answer.reserve(int(room));
        adviseHugePages(answer);
    }
    for (int r = 0; r < rows; ++r) {
        // The newline goes before every line but the first, so the text does not end with one.
        if (r > 0)
            answer += '\n';
        for (int i = 0; i < exported.size(); ++i) {
            int size = 0;
            const char *cell = paths.cellData(r, exported.at(i), &size);
            // Declared outside the branch because cell may point into it until the append below;
            // inside the branch the pointer would dangle.
            QByteArray oneLine;
            // Most work is avoided by looking at the raw bytes first: only a cell with a line
            // break is decoded, folded to one line and encoded again. In UTF-8 these two bytes
            // cannot be part of a longer character.
            if (std::any_of(cell, cell + size, [](char c) { return c == '\r' || c == '\n'; })) {
                oneLine = CsvWriter::oneLine(QString::fromUtf8(cell, size)).toUtf8();
                cell = oneLine.constData();
                size = oneLine.size();
            }
            // The writer cuts the line at the first separator: a value must not hold one, nor (but
            // the last) end in a beginning of one.
            const bool cut = i + 1 == exported.size()
                                 ? std::search(cell, cell + size, separatorUtf8.cbegin(), separatorUtf8.cend()) != cell + size
                                 : CsvWriter::separatorInside(cell, std::size_t(size), separatorUtf8);
            // The test runs on the folded cell, which is what the file would hold. With the
            // separator "||", a cell "a|" followed by "b" would be written as "a|||b" and read
            // back as "a" and "|b"; in the last column no separator follows, so such an ending
            // does no harm there. One bad cell gives up the whole answer built so far.
            if (cut)
                return refuseSeparator(host, paths, exported, i, r, separator, parts.at(3));
            if (i > 0)
                answer.append(separatorUtf8.data(), int(separatorUtf8.size()));
            answer.append(cell, size);
        }
    }
    host->Response(RC_ExportCSV, answer);
}

// Expects the object id, the record id, a text that is sent back unchanged before the values, and
// the field list. Further parts are ignored.
void Germ::ExportOfficeCard(GermHost *host, const QByteArray &payload)
{
    const QStringList parts = Req::splitKeep(Req::payloadText(payload), Req::Part);
    int objectId = -1;
    int recordId = -1;
    // The size is tested first, so the at() calls after it cannot go out of range.
    if (parts.size() < 4 || !Req::readInt(parts.at(0), &objectId) || !Req::readInt(parts.at(1), &recordId))
        return refuse(host, RC_Err_OfficeExport, Str::msgWrongRequestFormat(),
                      QStringLiteral("RC_ExportOfficeCard: partsCount < 4 or ids no numbers"));
    const omObject *object = host->getObject(objectId);
    if (DB::TableName(object).isEmpty())
        return refuse(host, RC_Err_OfficeExport, Str::msgObjectNotFound(),
                      QStringLiteral("RC_ExportOfficeCard: no object %1").arg(objectId));
    QSqlDatabase *db = singleBase(host, RC_Err_OfficeExport);
    if (!db)
        return;
    QString error;
    const QString values = recordValues(host, db, object, recordId, parts.at(3), &error);
    // Success is judged by the error text, because an empty field list also gives empty values and
    // is answered normally.
    if (!error.isEmpty())
        return refuse(host, RC_Err_OfficeExport, error, QStringLiteral("RC_ExportOfficeCard: field list not read"));
    host->Response(RC_ExportOfficeCard, (parts.at(2) + Req::Part + values).toUtf8());
}

// Handles several card-like requests in one message, each with object id, record id and field
// list. The answers keep the order of the requests and are sent together, so the first refused
// request discards those already collected.
void Germ::ExportOfficeFilters(GermHost *host, const QByteArray &payload)
{
    const QStringList requests = Req::splitDrop(Req::payloadText(payload), Req::Batch);
    // The base is asked for once for all requests, and not at all when there are none; an empty
    // payload is then answered with an empty text.
    QSqlDatabase *db = requests.isEmpty() ? nullptr : singleBase(host, RC_Err_OfficeExport);
    if (!requests.isEmpty() && !db)
        return;
    QStringList answers;
    answers.reserve(requests.size());
    for (const QString &request : requests) {
        const QStringList parts = Req::splitKeep(request, Req::Part);
        int objectId = -1;
        int recordId = -1;
        if (parts.size() < 3 || !Req::readInt(parts.at(0), &objectId) || !Req::readInt(parts.at(1), &recordId))
            return refuse(host, RC_Err_OfficeExport, Str::msgWrongRequestFormat(),
                          QStringLiteral("RC_ExportOfficeFilters: partsCount < 3 or ids no numbers"));
        const omObject *object = host->getObject(objectId);
        if (DB::TableName(object).isEmpty())
            return refuse(host, RC_Err_OfficeExport, Str::msgObjectNotFound(),
                          QStringLiteral("RC_ExportOfficeFilters: no object %1").arg(objectId));
        QString error;
        // A request with an empty field list still adds an empty answer, so the other answers keep
        // their positions in the batch.
        answers.append(recordValues(host, db, object, recordId, parts.at(2), &error));
        if (!error.isEmpty())
            return refuse(host, RC_Err_OfficeExport, error, QStringLiteral("RC_ExportOfficeFilters: field list not read"));
    }
    host->Response(RC_ExportOfficeFilters, answers.join(Req::Batch).toUtf8());
}

// Reads the listed records of one object, column by column. The parts are the object id, the
// columns, the record ids separated by commas, and the sort, which alone decides the order of the
// answer.
void Germ::ExportOfficeList(GermHost *host, const QByteArray &payload)
{
    const QStringList parts = Req::splitKeep(Req::payloadText(payload), Req::Part);
    int objectId = -1;
    if (parts.size() < 4 || !Req::readInt(parts.at(0), &objectId))
        return refuse(host, RC_Err_OfficeExport, Str::msgWrongRequestFormat(),
                      QStringLiteral("RC_ExportOfficeList: partsCount < 4 or object id no number"));
    const QString table = DB::TableName(host->getObject(objectId));
    if (table.isEmpty())
        return refuse(host, RC_Err_OfficeExport, Str::msgObjectNotFound(),
                      QStringLiteral("RC_ExportOfficeList: no object %1").arg(objectId));
    GermPaths paths(host);
    QStringList keys;
    if (!readListColumns(parts.at(1), false, &paths, &keys))
        return refuse(host, RC_Err_OfficeExport, Str::msgWrongRequestFormat(),
                      QStringLiteral("RC_ExportOfficeList: malformed column"));
    QStringList ids;
    // The ids are written into the statement text instead of being bound, so each is parsed and
    // written again as a number. Empty entries are dropped: "5,,7" becomes f0 IN (5,7). A single
    // entry that is no number refuses the whole request.
    for (const QString &text : parts.at(2).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        int id = 0;
        if (!Req::readInt(text, &id))
            return refuse(host, RC_Err_OfficeExport, Str::msgWrongRequestFormat(),
                          QStringLiteral("RC_ExportOfficeList: a listed id is no number"));
        ids.append(QString::number(id));
    }
    bool ok = false;
    const QString tail = buildOrderBy(table, parts.at(3),
                                      QLatin1String(" WHERE ") + table + QLatin1String(".f0 IN (")
                                          + ids.join(QLatin1Char(',')) + QLatin1Char(')'),
                                      &ok);
    if (!ok)
        return refuse(host, RC_Err_OfficeExport, Str::msgWrongRequestFormat(),
                      QStringLiteral("RC_ExportOfficeList: malformed sort"));
    QSqlDatabase *db = singleBase(host, RC_Err_OfficeExport);
    if (!db)
        return;
    // With no ids the read is skipped, so no statement with an empty IN list is run and the
    // request is answered instead of refused.
    if (!ids.isEmpty() && !paths.read(db, table, tail))
        return refuse(host, RC_Err_OfficeExport, DB::FailureText(paths.lastError(), *db, Str::msgDataReadError()),
                      QLatin1String("RC_ExportOfficeList: read refused: ") + DB::ErrorText(paths.lastError()));
    host->Response(RC_ExportOfficeList, columnItems(paths.cells(), keys, 0).join(Req::Item).toUtf8());
}

// Like the list export, but the records are chosen by a filter list instead of ids. The parts are
// the object id, its table, the columns, the filters and the sort.
void Germ::ExportOfficeChildList(GermHost *host, const QByteArray &payload)
{
    const QStringList parts = Req::splitKeep(Req::payloadText(payload), Req::Part);
    int objectId = -1;
    if (parts.size() < 5 || !Req::readInt(parts.at(0), &objectId))
        return refuse(host, RC_Err_OfficeExport, Str::msgWrongRequestFormat(),
                      QStringLiteral("RC_ExportOfficeChildList: partsCount < 5 or object id no number"));
    const QString &table = parts.at(1);
    // The request names the table besides the object id; the two have to agree, otherwise filters
    // and columns could be applied to another object's table.
    if (!isStructureTable(host, table) || DB::TableName(host->getObject(objectId)) != table)
        return refuse(host, RC_Err_OfficeExport, Str::msgWrongRequestFormat(),
                      QStringLiteral("RC_ExportOfficeChildList: the table is not the object's"));
    GermPaths paths(host);
    QStringList keys;
    if (!readListColumns(parts.at(2), false, &paths, &keys))
        return refuse(host, RC_Err_OfficeExport, Str::msgWrongRequestFormat(),
                      QStringLiteral("RC_ExportOfficeChildList: malformed column"));
    bool ok = false;
    const QString tail = filteredTail(table, parts.at(3), parts.at(4), &ok);
    if (!ok)
        return refuse(host, RC_Err_OfficeExport, Str::msgWrongRequestFormat(),
                      QStringLiteral("RC_ExportOfficeChildList: malformed filter or sort"));
    QSqlDatabase *db = singleBase(host, RC_Err_OfficeExport);
    if (!db)
        return;
    if (!paths.read(db, table, tail))
        return refuse(host, RC_Err_OfficeExport, DB::FailureText(paths.lastError(), *db, Str::msgDataReadError()),
                      QLatin1String("RC_ExportOfficeChildList: read refused: ") + DB::ErrorText(paths.lastError()));
    host->Response(RC_ExportOfficeChildList, columnItems(paths.cells(), keys, 0).join(Req::Item).toUtf8());
}

void Germ::ExportOfficeListResult(GermHost *host, const QByteArray &payload)
{
    exportResult(host, payload, false);
}

void Germ::ExportOfficeListResultPostCond(GermHost *host, const QByteArray &payload)
{
    exportResult(host, payload, true);
}

// Builds rows made of the requested columns followed by one value per result field. The order of
// the steps matters: read, add the sums, drop rows by the post-condition, then turn the remaining
// rows into columns. Both public variants end here and answer with the same code; postCondition
// adds an eighth part and allows named columns.
void Germ::exportResult(GermHost *host, const QByteArray &payload, bool postCondition)
{
    const QString name =
        postCondition ? QStringLiteral("RC_ExportOfficeListResultPostCond") : QStringLiteral("RC_ExportOfficeListResult");
    const QStringList parts = Req::splitKeep(Req::payloadText(payload), Req::Part);
    const int least = postCondition ? 8 : 7;
    int formId = -1;
    if (parts.size() < least || !Req::readInt(parts.at(0), &formId))
        return refuse(host, RC_Err_OfficeExport, Str::msgWrongRequestFormat(),
                      name + QStringLiteral(": partsCount < %1 or form id no number").arg(least));
    // The cast gives null both when there is no such form and when the form is of another type.
    const auto *form = dynamic_cast<const omFormRes *>(host->getForm(formId));
    if (!form)
        return refuse(host, RC_Err_OfficeExport, Str::msgWrongRequestFormat(),
                      name + QStringLiteral(": no result form %1").arg(formId));
    const QString table = DB::TableName(host->getObject(form->objectId));
    if (table.isEmpty())
        return refuse(host, RC_Err_OfficeExport, Str::msgObjectNotFound(),
                      name + QStringLiteral(": the form's object has no table"));
    // Result keys and result fields are paired by position alone, so their numbers have to be
    // equal; with more keys than fields, columnItems would read past the end of a row. Empty keys
    // are dropped before counting, so they show up as a mismatch.
    const QStringList resultKeys = parts.at(2).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (resultKeys.size() != form->resultFields.size())
        return refuse(host, RC_Err_OfficeExport, Str::msgWrongRequestFormat(),
                      name + QStringLiteral(": %1 result keys for %2 result fields")
                                 .arg(resultKeys.size())
                                 .arg(form->resultFields.size()));
    GermPaths paths(host);
    QStringList keys;
    // Named columns are accepted only with a post-condition, where a name can serve as one of its
    // operands.
    if (!readListColumns(parts.at(1), postCondition, &paths, &keys))
        return refuse(host, RC_Err_OfficeExport, Str::msgWrongRequestFormat(), name + QStringLiteral(": malformed column"));
    bool ok = false;
    const QString tail = filteredTail(table, parts.at(3), parts.at(4), &ok);
    if (!ok)
        return refuse(host, RC_Err_OfficeExport, Str::msgWrongRequestFormat(),
                      name + QStringLiteral(": malformed filter or sort"));
    QSqlDatabase *db = singleBase(host, RC_Err_OfficeExport);
    if (!db)
        return;
    if (!paths.read(db, table, tail))
        return refuse(host, RC_Err_OfficeExport, Str::msgDataReadError(),
                      name + QStringLiteral(": read refused: ") + DB::ErrorText(paths.lastError()));

    // A copy, because sums are added and rows may be dropped. While addResultSums runs, row i
    // still has to belong to the id at i in paths, so nothing may be removed or sorted before it.
    QVector<QStringList> rows = paths.cells();
    // Filled by addResultSums but not used for this answer.
    QVector<double> running;
    if (addResultSums(host, db, *form, paths.ids(), false, parts.at(5), parts.at(6), &rows, &running) != ResultOk)
        return refuse(host, RC_Err_OfficeExport, Str::msgWrongConditions(),
                      name + QStringLiteral(": a calculation source cannot be resolved"));
    QStringList operandNames;
    if (postCondition) {
        // The last part lists the operand names. Each name found among the keys is mapped to its
        // column number; one that is not found is left out of the map, yet stays in operandNames.
        operandNames = Req::splitDrop(parts.at(7), Req::Item);
        QHash<QString, int> operands;
        for (const QString &operand : qAsConst(operandNames)) {
            const int column = keys.indexOf(operand);
            if (column >= 0)
                operands.insert(operand, column);
        }
        // Runs after the sums because the post-condition is evaluated on rows that already hold
        // the result values, which start at column keys.size().
        if (keepPostCondition(*form, keys.size(), operands, &rows) != ResultOk)
            return refuse(host, RC_Err_OfficeExport, Str::msgWrongConditions(),
                          name + QStringLiteral(": a post-condition term cannot be resolved"));
    }
    // The operand columns were read for the post-condition only and are left out here. With the
    // keys 1 and x, the operand x and one result key 9, a row holds three cells: key 1 answers
    // cell 0, x is skipped, and 9 answers cell 2. Without a post-condition operandNames is empty
    // and every column is answered.
    host->Response(RC_ExportOfficeListResult,
                   (columnItems(rows, keys, 0, operandNames) + columnItems(rows, resultKeys, keys.size()))
                       .join(Req::Item)
                       .toUtf8());
}
