/*
 * Keeps the tables of an SQLite base in step with the objects of a structure, and turns the
 * structure's text into those objects. Object 5 has the table "t5", its field 3 the column "f3",
 * and a link of objects 4 and 9 the table "t4_9"; table names passed in as text are matched
 * against a pattern before SQL is built from them. The structure text is read from its file, has
 * its entities rewritten, and then goes through walkStructureText(), which checks its limits and,
 * in the same pass, can build objects and forms. SplitStructureText() takes everything from that
 * pass, while ComposedStructureSafe() uses digests of its pieces to check again just what has
 * changed.
 */
#include "dbHelper.h"

#include "OM/field/omField.h"
#include "OM/field/omObjField.h"
#include "OM/field/omStringField.h"
#include "OM/form/omForm.h"
#include "OM/omObject.h"
#include "OM/omXml.h"
#include "DataHost.h"
#include "ScopedTransaction.h"
#include "StructureTextScan.h"
#include "classes/Enums.h"
#include "classes/Translator.h"
#include "classes/textUtils.h"
#include "classes/usefulFunctions.h"
#include "classes/zizip/zizip.h"
#include "sqldriver/SQLiteDriver.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextCodec>
#include <QXmlStreamReader>

#include <sqlite3.h>

namespace {

struct IndexInfo
{
    QString name;
    QString sql; // empty for an index SQLite made for a constraint
    QStringList columns;
};

// error is written only on failure. Callers chain several calls with one shared error, so it ends
// up holding the reason of the statement that broke the chain.
bool run(QSqlDatabase *base, const QString &sql, QSqlError *error = nullptr)
{
    QSqlQuery query(*base);
    if (query.exec(sql))
        return true;
    if (error)
        *error = query.lastError();
    return false;
}

QStringList columnNames(QSqlDatabase *base, const QString &table)
{
    // A table the driver reports no columns for gives an empty list, which AddColumns() takes to
    // mean that the table is still to be made.
    QStringList names;
    const QSqlRecord record = base->record(table);
    for (int i = 0; i < record.count(); ++i)
        names.append(record.fieldName(i));
    return names;
}

QList<IndexInfo> indexesOf(QSqlDatabase *base, const QString &table)
{
    QList<IndexInfo> indexes;
    QSqlQuery query(*base);
    query.prepare(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?"));
    query.addBindValue(table);
    if (!query.exec())
        return indexes;
    while (query.next())
        indexes.append({query.value(0).toString(), query.value(1).toString(), {}});
    QSqlQuery info(*base);
    for (IndexInfo &index : indexes) {
        if (!info.exec(QLatin1String("PRAGMA index_info(")
                       + base->driver()->escapeIdentifier(index.name, QSqlDriver::TableName) + QLatin1Char(')')))
            continue;
        while (info.next())
            index.columns.append(info.value(2).toString());
    }
    return indexes;
}

// Types a schema change may give a column: those of the field kinds.
bool isColumnType(const QString &type)
{
    // The type is joined into SQL as it stands, so just these four spellings pass, in any letter
    // case: "text" is accepted, "TEXT NOT NULL" is not.
    static const QStringList types{QStringLiteral("TEXT"), QStringLiteral("REAL default 0"),
                                   QStringLiteral("INTEGER default 0"), QStringLiteral("INTEGER")};
    return types.contains(type, Qt::CaseInsensitive);
}

// Logs the refusal and also returns it, so that functions answering with an error text can return
// it directly; those answering with a bool or a count ignore the result.
QString refused(const char *operation, const QString &table, const QString &column)
{
    const QString text = QStringLiteral("%1: invalid table or column name \"%2\" \"%3\"")
                             .arg(QLatin1String(operation), table, column);
    qWarning().noquote() << text;
    return text;
}

QString dataTable(int objectId)
{
    return QLatin1Char('t') + QString::number(objectId);
}

// The index of column f3 in t5 is named "ix_t5_f3". With IF NOT EXISTS the call can be repeated
// freely, but an index already there under that name is left as it is. Table and column go in
// unquoted, so they must be names built or checked by the caller.
bool createIndex(QSqlDatabase *base, const QString &table, const QString &column, QSqlError *error)
{
    return run(base,
               QLatin1String("CREATE INDEX IF NOT EXISTS ") + DB::IndexName(table, column) + QLatin1String(" ON ")
                   + table + QLatin1String(" (") + column + QLatin1Char(')'),
               error);
}

// The columns of one field with their types: f<fid>, and for a Date its day and month columns.
QList<QPair<QString, QString>> fieldColumns(int fieldId, int kind)
{
    QList<QPair<QString, QString>> columns;
    // Date field 7 gives f7, f7_d and f7_m; a String field 7 gives f7 alone. A kind without a
    // column type gives an empty list, which the callers' loops pass over.
    const QString type = DB::ColumnSqlType(kind);
    if (type.isEmpty())
        return columns;
    const QString column = QLatin1Char('f') + QString::number(fieldId);
    columns.append({column, type});
    if (kind == Enums::FFT_Date) {
        columns.append({column + QLatin1String("_d"), QStringLiteral("INTEGER default 0")});
        columns.append({column + QLatin1String("_m"), QStringLiteral("INTEGER default 0")});
    }
    return columns;
}

// The two objects an equal-link object joins, the smaller id first; false for any other object.
bool linkedPair(const omObject *object, int *a, int *b)
{
    if (object->type != Enums::OT_EqualLink)
        return false;
    const QList<omField *> links = object->inLinkFields();
    if (links.size() != 2)
        return false;
    // The casts rely on inLinkFields() giving omObjField objects. Links to 9 and 4 give a = 4 and
    // b = 9, so both directions of a link lead to the same table. When the function returns false,
    // a and b are left unset.
    const int first = static_cast<const omObjField *>(links.at(0))->linkedObjectId;
    const int second = static_cast<const omObjField *>(links.at(1))->linkedObjectId;
    *a = qMin(first, second);
    *b = qMax(first, second);
    return true;
}

// The fields whose values live in the object's table: for an equal-link object the in-link
// fields are its link columns f1 and f2, not columns of their own.
bool storedInOwnColumn(const omObject *object, const omField *field)
{
    return !DB::ColumnSqlType(field->kind).isEmpty()
        && !(object->type == Enums::OT_EqualLink && omField::isInLink(field));
}

QString utf8UpToZero(const QByteArray &bytes, bool *invalidBytes)
{
    // memchr: far quicker over a long text than the byte array's own search.
    const char *zero = static_cast<const char *>(std::memchr(bytes.constData(), 0, size_t(bytes.size())));
    // -1 stands for no zero byte, when all bytes are decoded, while 0 means the bytes start with
    // one and the text is empty.
    const int end = zero ? int(zero - bytes.constData()) : -1;
    // MIB 106 is UTF-8. Invalid bytes do not stop the decoding; the state counts them, which is
    // how the caller learns that the text differs from what was stored.
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), end < 0 ? bytes.size() : end, &state);
    if (invalidBytes)
        *invalidBytes = state.invalidChars > 0;
    return text;
}

// A column definition as it stands in a rebuilt table.
QString columnDefinition(const QString &name, const QString &type, bool notNull, const QVariant &defaultValue,
                         QSqlDriver *driver)
{
    // Names of the form "f3" stay unquoted, so the stored schema keeps its plain form; any other
    // name a table may hold is quoted.
    QString definition = DB::IsColumnName(name) ? name : driver->escapeIdentifier(name, QSqlDriver::FieldName);
    if (!type.isEmpty())
        definition += QLatin1Char(' ') + type;
    if (notNull)
        definition += QLatin1String(" NOT NULL");
    // SQLite reports a default as SQL text, quotes included, so it goes back in without further
    // quoting.
    if (!defaultValue.isNull())
        definition += QLatin1String(" DEFAULT ") + defaultValue.toString();
    return definition;
}

} // namespace

namespace DB {

QString ErrorText(const QSqlError &error)
{
    return QStringLiteral("%1(%2)").arg(error.databaseText(), error.driverText());
}

QString FailureText(const QSqlError &error, const QSqlDatabase &base, const QString &generic)
{
    bool isNumber = false;
    // SQLite may give an extended code whose low byte is the basic one: 778, a failed write, &
    // 0xff gives 10, which is SQLITE_IOERR. An error without a number gets the generic text.
    const int code = error.nativeErrorCode().toInt(&isNumber) & 0xff;
    if (!isNumber)
        return generic;
    const QString folder = QDir::toNativeSeparators(QFileInfo(base.databaseName()).absolutePath());
    switch (code) {
    case SQLITE_FULL:
        return usefulFunctions::diskFullText(folder);
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return usefulFunctions::folderUnwritableText(folder);
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
        // These two codes have several causes, so the disk and then the folder are looked at
        // before settling for the generic text.
        if (usefulFunctions::diskFull(folder))
            return usefulFunctions::diskFullText(folder);
        if (!QFileInfo(folder).isWritable())
            return usefulFunctions::folderUnwritableText(folder);
        return generic;
    // SQLITE_ERROR covers many faults, so the message tells them apart. "no such table: t5" leaves
    // group 1 empty and puts "t5" in group 2; the two column messages fill group 1.
    case SQLITE_ERROR: {
        static const QRegularExpression missing(
            QStringLiteral("(?:no such column: |has no column named )([A-Za-z0-9_.]+)|no such table: ([A-Za-z0-9_.]+)"));
        const QRegularExpressionMatch found = missing.match(error.databaseText());
        if (!found.hasMatch())
            return generic;
        if (!found.captured(1).isEmpty())
            return trc(QStringLiteral("The base lacks a column of the structure: %1.")).arg(found.captured(1));
        return trc(QStringLiteral("The base lacks a table of the structure: %1.")).arg(found.captured(2));
    }
    default:
        return generic;
    }
}

// An empty result means that a field of this kind has no column. The other functions use it as
// that test, so a new stored kind has to be added here first, with a type that isColumnType() also
// accepts.
QString ColumnSqlType(int kind)
{
    switch (kind) {
    case Enums::FFT_String:
    case Enums::FFT_Time:
    case Enums::FFT_Switch:
    case Enums::FFT_Composite:
    case Enums::FFT_Combination:
    case Enums::FFT_File:
    case Enums::FFT_Period:
        return QStringLiteral("TEXT");
    case Enums::FFT_Number:
    case Enums::FFT_Calculation:
        return QStringLiteral("REAL default 0");
    case Enums::FFT_Date:
        return QStringLiteral("INTEGER default 0");
    case Enums::FFT_Object:
        return QStringLiteral("INTEGER");
    default:
        return QString();
    }
}

bool IsTableName(const QString &table)
{
    // \A and \z hold the pattern to the whole string; "$" would let a trailing line feed through.
    // "t12" and "t3_7" match, "t3_" and "struct" do not.
    static const QRegularExpression pattern(QStringLiteral("\\At[0-9]+(_[0-9]+)?\\z"));
    return pattern.match(table).hasMatch();
}

bool IsColumnName(const QString &column)
{
    // "f7", "f7_d" and "f7_m" match, "f7_x" does not. The key column f0 matches as well.
    static const QRegularExpression pattern(QStringLiteral("\\Af[0-9]+(_[dm])?\\z"));
    return pattern.match(column).hasMatch();
}

QString IndexName(const QString &table, const QString &column)
{
    return QLatin1String("ix_") + table + QLatin1Char('_') + column;
}

QString ValueText(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Fixed notation with as few digits as give the same number back: 0.1 becomes "0.1", 2.0
        // becomes "2", and large numbers come out without an exponent.
        return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(value.toLongLong());
    default:
        // A null value becomes an empty string that is not a null QString.
        return value.isNull() ? QString(QLatin1String("")) : value.toString();
    }
}

Probe ProbeExclusive(QSqlDatabase *base)
{
    QSqlQuery query(*base);
    // In this mode the connection keeps the lock it gains after the transaction has ended. That is
    // why an empty exclusive transaction is enough to hold the file from here on, and why the mode
    // is set before it begins.
    query.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    // Reads the last error of the query, so it has to be called before a ROLLBACK runs on the same
    // query and replaces that error.
    const auto failed = [&query] { return IsDamage(query.lastError()) ? Probe::Damaged : Probe::Locked; };
    if (!query.exec(QStringLiteral("BEGIN EXCLUSIVE")))
        return failed();
    // A file cut short may still begin a transaction; reading the schema finds it out.
    if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        const Probe result = failed();
        query.exec(QStringLiteral("ROLLBACK"));
        return result;
    }
    // Ends the SELECT, which still has its row open, before the transaction is committed.
    query.finish();
    if (!query.exec(QStringLiteral("COMMIT"))) {
        const Probe result = failed();
        query.exec(QStringLiteral("ROLLBACK"));
        return result;
    }
    return Probe::Held;
}

bool LockExclusive(QSqlDatabase *base)
{
    return ProbeExclusive(base) == Probe::Held;
}

bool IsDamage(const QSqlError &error)
{
    bool ok = false;
    // The low byte is the basic code, so 267, a form of SQLITE_CORRUPT, counts as 11. An error
    // without a number is not taken for damage.
    const int code = error.nativeErrorCode().toInt(&ok) & 0xFF;
    return ok && (code == SQLITE_CORRUPT || code == SQLITE_NOTADB);
}

bool CreateTableWithPK(QSqlDatabase *base, int objectId, const QStringList &columns)
{
    // The key comes first; AUTOINCREMENT keeps the id of a deleted record from being given again.
    // The columns are complete definitions, joined in as the caller wrote them. A table that
    // already exists counts as success and its columns are not compared with these.
    QStringList definitions{QStringLiteral("f0 INTEGER PRIMARY KEY AUTOINCREMENT")};
    definitions << columns;
    QSqlError error;
    if (run(base,
            QLatin1String("CREATE TABLE IF NOT EXISTS ") + dataTable(objectId) + QLatin1String(" (")
                + definitions.join(QLatin1String(", ")) + QLatin1Char(')'),
            &error))
        return true;
    qWarning().noquote() << QStringLiteral("Create table error: %1.").arg(ErrorText(error));
    return false;
}

bool CreateTable(QSqlDatabase *base, int a, int b)
{
    // The smaller id goes first, so (9, 4) and (4, 9) both mean "t4_9". For a table that is
    // already there, the chain below merely adds the indexes it lacks.
    const QString table = dataTable(qMin(a, b)) + QLatin1Char('_') + QString::number(qMax(a, b));
    QSqlError error;
    if (run(base,
            QLatin1String("CREATE TABLE IF NOT EXISTS ") + table
                + QLatin1String(" (f0 INTEGER PRIMARY KEY AUTOINCREMENT, f1 INTEGER NOT NULL, f2 INTEGER NOT NULL)"),
            &error)
        && createIndex(base, table, QStringLiteral("f1"), &error)
        && createIndex(base, table, QStringLiteral("f2"), &error))
        return true;
    qWarning().noquote() << QStringLiteral("Create table error: %1.").arg(ErrorText(error));
    return false;
}

QString AddColumn(QSqlDatabase *base, const QString &table, const QString &column, const QString &type)
{
    // The one column outside the t and f name patterns that may be added; EnsureStructTable()
    // needs it.
    const bool structGuid = table == QLatin1String("struct") && column == QLatin1String("guid");
    if (!(structGuid || (IsTableName(table) && IsColumnName(column))) || !isColumnType(type))
        return refused("AddColumn", table, column);
    QSqlError error;
    if (run(base, QLatin1String("ALTER TABLE ") + table + QLatin1String(" ADD ") + column + QLatin1Char(' ') + type,
            &error))
        return QString();
    return ErrorText(error);
}

QString AddFieldColumn(QSqlDatabase *base, int objectId, int fieldId, int kind)
{
    // A kind without a column is a success with nothing to do; the empty text stands for no error
    // throughout.
    if (ColumnSqlType(kind).isEmpty())
        return QString();
    const QString table = dataTable(objectId);
    const QString column = QLatin1Char('f') + QString::number(fieldId);
    // Columns already present are passed over, so a call that failed after adding f7 of a Date
    // field can be repeated and adds just f7_d and f7_m.
    const QStringList existing = columnNames(base, table);
    for (const auto &entry : fieldColumns(fieldId, kind)) {
        if (existing.contains(entry.first))
            continue;
        const QString error = AddColumn(base, table, entry.first, entry.second);
        if (!error.isEmpty())
            return error;
    }
    // Object fields hold the ids of other records and are indexed, as in IndexedColumns(). This
    // also happens when the column was there before.
    if (kind == Enums::FFT_Object) {
        QSqlError error;
        if (!createIndex(base, table, column, &error))
            return ErrorText(error);
    }
    return QString();
}

QString TableName(const omObject *object)
{
    // An empty name means that the object has no table: it is null, has id 0, or is an equal link
    // without exactly two in-link fields. IndexedColumns() and AddColumns() then do nothing.
    if (!object || object->id == 0)
        return QString();
    if (object->type != Enums::OT_EqualLink)
        return dataTable(object->id);
    int a;
    int b;
    if (!linkedPair(object, &a, &b))
        return QString();
    return dataTable(a) + QLatin1Char('_') + QString::number(b);
}

QStringList IndexedColumns(const omObject *object)
{
    QStringList columns;
    if (TableName(object).isEmpty())
        return columns;
    // The two link columns come from the table itself, not from fields, so the loop below would
    // miss them.
    if (object->type == Enums::OT_EqualLink)
        columns << QStringLiteral("f1") << QStringLiteral("f2");
    const omField *key = object->keyField();
    for (const omField *field : object->fields) {
        if (!storedInOwnColumn(object, field))
            continue;
        const auto *text = dynamic_cast<const omStringField *>(field);
        const bool unique = field->kind == Enums::FFT_String && text && text->unique;
        // Three cases get an index: the key field, links to other objects, and texts marked
        // unique.
        if (field == key || field->kind == Enums::FFT_Object || unique) {
            const QString column = QLatin1Char('f') + QString::number(field->id);
            // An equal link has listed f1 and f2 already, so a field with id 1 or 2 must not put
            // them in twice.
            if (!columns.contains(column))
                columns.append(column);
        }
    }
    return columns;
}

QStringList TableColumns(QSqlDatabase *base, const QString &table)
{
    return IsTableName(table) ? columnNames(base, table) : QStringList();
}

bool AddColumns(QSqlDatabase *base, const omObject *object)
{
    const QString table = TableName(object);
    // An object without a table has nothing to add, which counts as complete.
    if (table.isEmpty())
        return true;
    int a;
    int b;
    const bool linked = linkedPair(object, &a, &b);
    QStringList existing = columnNames(base, table);
    if (!linked && existing.isEmpty()) {
        // A new table is made with its columns in one statement: every column added later makes
        // the base read its whole schema again, which grows with each table of the project.
        QStringList definitions;
        // Starting with f0 keeps a field of id 0 from defining the key column a second time; the
        // list also catches two fields that share an id.
        QStringList names{QStringLiteral("f0")};
        for (const omField *field : object->fields) {
            if (!storedInOwnColumn(object, field))
                continue;
            for (const auto &entry : fieldColumns(field->id, field->kind)) {
                if (names.contains(entry.first) || !IsColumnName(entry.first) || !isColumnType(entry.second))
                    continue;
                names << entry.first;
                definitions << entry.first + QLatin1Char(' ') + entry.second;
            }
        }
        // On success the names stand in for reading the table again, and the loop below finds
        // nothing missing. On failure existing stays empty, so a table with f0 alone is tried next
        // and the columns are added to it one at a time.
        if (CreateTableWithPK(base, object->id, definitions))
            existing = names;
    }
    // A link table is made, or given its indexes, whether it was there or not.
    if (linked ? !CreateTable(base, a, b) : existing.isEmpty() && !CreateTableWithPK(base, object->id))
        return false;
    // For a link table or a bare table made just now, the columns are read back from the base.
    if (existing.isEmpty())
        existing = columnNames(base, table);
    // A column that cannot be added does not stop the others; it is logged and turns the result
    // false.
    bool complete = true;
    for (const omField *field : object->fields) {
        if (!storedInOwnColumn(object, field))
            continue;
        for (const auto &entry : fieldColumns(field->id, field->kind)) {
            if (existing.contains(entry.first))
                continue;
            const QString error = AddColumn(base, table, entry.first, entry.second);
            if (error.isEmpty()) {
                existing.append(entry.first);
            } else {
                qWarning().noquote() << QStringLiteral("Edit table error: %1.").arg(error);
                complete = false;
            }
        }
    }
    for (const QString &column : IndexedColumns(object)) {
        QSqlError error;
        // Columns that could not be added are left out here. A failed index is logged but leaves
        // the result alone, since the table holds its data without it.
        if (existing.contains(column) && !createIndex(base, table, column, &error))
            qWarning().noquote() << QStringLiteral("Edit table error: %1.").arg(ErrorText(error));
    }
    return complete;
}

bool EnsureStructTable(QSqlDatabase *base, QSqlError *createError)
{
    QSqlError error;
    if (!run(base, QStringLiteral("CREATE TABLE IF NOT EXISTS struct (guid TEXT, version TEXT)"), &error)) {
        qWarning().noquote() << QStringLiteral("Create table error: %1.").arg(ErrorText(error));
        // Set only when the table itself cannot be made; a failure to add the column further down
        // is logged and shows just in the result.
        if (createError)
            *createError = error;
        return false;
    }
    if (columnNames(base, QStringLiteral("struct")).contains(QLatin1String("guid")))
        return true;
    const QString failure = AddColumn(base, QStringLiteral("struct"), QStringLiteral("guid"), QStringLiteral("TEXT"));
    if (!failure.isEmpty())
        qWarning().noquote() << QStringLiteral("Edit table error: %1.").arg(failure);
    return failure.isEmpty();
}

QString DeleteColumn(QSqlDatabase *base, int objectId, const QString &column)
{
    return DeleteColumn(base, dataTable(objectId), column);
}

QString DeleteColumn(QSqlDatabase *base, const QString &table, const QString &column)
{
    if (!IsTableName(table) || !IsColumnName(column))
        return refused("DeleteColumn", table, column);
    const QStringList existing = columnNames(base, table);
    QStringList doomed;
    // For "f7" all three names are tried, so a Date loses its day and month columns with it. For
    // "f7_d" the loop stops at the second candidate and that column goes alone.
    const QStringList candidates{column, column + QLatin1String("_d"), column + QLatin1String("_m")};
    for (const QString &candidate : candidates) {
        // The day and month columns belong to a Date column "f<fid>", never to "f<fid>_d" itself.
        if (candidate != column && column.contains(QLatin1Char('_')))
            break;
        if (existing.contains(candidate))
            doomed.append(candidate);
    }
    // A column that is not there is a success, so deleting it twice does no harm.
    if (doomed.isEmpty())
        return QString();

    ScopedTransaction transaction(*base);
    if (!transaction.isActive())
        return ErrorText(transaction.lastError());
    QSqlError error;
    // SQLite refuses to drop a column that an index uses, so the indexes go first. An index over
    // several columns goes whole when one of them is to be dropped. Those without a statement
    // belong to a constraint and cannot be dropped by name.
    for (const IndexInfo &index : indexesOf(base, table)) {
        const bool onDoomed = std::any_of(index.columns.cbegin(), index.columns.cend(),
                                          [&](const QString &c) { return doomed.contains(c); });
        if (onDoomed && !index.sql.isEmpty()
            && !run(base,
                    QLatin1String("DROP INDEX ")
                        + base->driver()->escapeIdentifier(index.name, QSqlDriver::TableName),
                    &error))
            return ErrorText(error);
    }
    for (const QString &name : qAsConst(doomed)) {
        if (!run(base, QLatin1String("ALTER TABLE ") + table + QLatin1String(" DROP COLUMN ") + name, &error))
            return ErrorText(error);
    }
    if (!transaction.commit())
        return ErrorText(transaction.lastError());
    return QString();
}

bool DeleteTable(QSqlDatabase *base, const QString &table)
{
    if (!IsTableName(table)) {
        refused("DeleteTable", table, QString());
        return false;
    }
    QSqlError error;
    // There is no IF EXISTS here, so a table that is not there is logged and gives false.
    if (run(base, QLatin1String("DROP TABLE ") + table, &error))
        return true;
    qWarning().noquote() << QStringLiteral("Delete table error: %1.").arg(ErrorText(error));
    return false;
}

QString ModifyColumnType(QSqlDatabase *base, int objectId, const QString &column, const QString &type)
{
    return ModifyColumnType(base, dataTable(objectId), column, type);
}

QString ModifyColumnType(QSqlDatabase *base, const QString &table, const QString &column, const QString &type)
{
    if (!IsTableName(table) || !IsColumnName(column) || !isColumnType(type))
        return refused("ModifyColumnType", table, column);

    // SQLite has no statement that changes a column's type, so the table is rebuilt: definitions
    // read, old table renamed, new one made and filled, old one dropped, then counter and indexes
    // restored. All of it is one transaction, committed at the very end, and the early returns
    // come before that commit.
    ScopedTransaction transaction(*base);
    if (!transaction.isActive())
        return ErrorText(transaction.lastError());

    QSqlQuery query(*base);
    query.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"));
    query.addBindValue(table);
    if (!query.exec() || !query.next())
        return ErrorText(query.lastError().isValid() ? query.lastError()
                                                     : QSqlError(QStringLiteral("ModifyColumnType"),
                                                                 QLatin1String("no such table: ") + table));
    const bool autoIncrement = query.value(0).toString().contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);

    // The table's columns as SQLite reports them: name, declared type, not-null, default, key.
    QStringList definitions;
    QStringList names;
    bool found = false;
    if (!query.exec(QLatin1String("PRAGMA table_info(") + table + QLatin1Char(')')))
        return ErrorText(query.lastError());
    while (query.next()) {
        const QString name = query.value(1).toString();
        const bool primaryKey = query.value(5).toInt() != 0;
        // Kept in the same order and quoting as the definitions, for the copy names its columns on
        // both sides.
        names.append(IsColumnName(name) ? name : base->driver()->escapeIdentifier(name, QSqlDriver::FieldName));
        if (name == column) {
            found = true;
            // The old default is left out because the new type brings its own: "REAL default 0"
            // followed by another DEFAULT would set it twice. NOT NULL is carried over.
            definitions.append(columnDefinition(name, type, query.value(3).toInt() != 0, QVariant(), base->driver()));
        } else if (primaryKey) {
            // The key is written out anew because table_info reports it as a flag apart from the
            // type.
            definitions.append(columnDefinition(name,
                                                autoIncrement ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                                                              : QStringLiteral("INTEGER PRIMARY KEY"),
                                                false, QVariant(), base->driver()));
        } else {
            definitions.append(columnDefinition(name, query.value(2).toString(), query.value(3).toInt() != 0,
                                                query.value(4), base->driver()));
        }
    }
    if (!found)
        return ErrorText(QSqlError(QStringLiteral("ModifyColumnType"), QLatin1String("no such column: ") + column));

    // The highest id ever given must survive, since dropping the table removes it. With seq 50 and
    // records left up to 48, the copy alone would set it to 48 and give 49 again; restored, the
    // next id is 51. If there is no such row or table, the value stays invalid and nothing is
    // restored.
    QVariant sequence;
    query.prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"));
    query.addBindValue(table);
    if (query.exec() && query.next())
        sequence = query.value(0);
    query.finish(); // a statement still reading the table would keep it from being dropped
    // Read before the rename, while the indexes are still listed under this table's name; dropping
    // the old table takes them with it.
    const QList<IndexInfo> indexes = indexesOf(base, table);

    // The old table moves aside, so the new one is created under its own name and the stored
    // schema keeps the plain form every other table has (a renamed table's name is stored quoted).
    const QString old = table + QLatin1String("_old");
    const QString columnList = names.join(QLatin1String(", "));
    QSqlError error;
    // The chain stops at the first failure. A left-over "_old" table would make the rename fail,
    // so it is dropped first. The copy includes f0, so records keep their ids and links to them
    // still hold.
    if (!run(base, QLatin1String("DROP TABLE IF EXISTS ") + old, &error)
        || !run(base, QLatin1String("ALTER TABLE ") + table + QLatin1String(" RENAME TO ") + old, &error)
        || !run(base,
                QLatin1String("CREATE TABLE ") + table + QLatin1String(" (") + definitions.join(QLatin1String(", "))
                    + QLatin1Char(')'),
                &error)
        || !run(base,
                QLatin1String("INSERT INTO ") + table + QLatin1String(" (") + columnList + QLatin1String(") SELECT ")
                    + columnList + QLatin1String(" FROM ") + old,
                &error)
        || !run(base, QLatin1String("DROP TABLE ") + old, &error))
        return ErrorText(error);

    if (sequence.isValid() && autoIncrement) {
        // Copying the records may already have made a row for this table, and sqlite_sequence does
        // not keep names unique, so that row is removed before the saved one goes in.
        query.prepare(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"));
        query.addBindValue(table);
        if (!query.exec())
            return ErrorText(query.lastError());
        query.prepare(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"));
        query.addBindValue(table);
        query.addBindValue(sequence);
        if (!query.exec())
            return ErrorText(query.lastError());
    }
    // This waits until the old table is gone, because index names are unique in the whole base.
    // The saved statements name the table as before, which is again the new one.
    for (const IndexInfo &index : indexes) {
        if (!index.sql.isEmpty() && !run(base, index.sql, &error))
            return ErrorText(error);
    }
    if (!transaction.commit())
        return ErrorText(transaction.lastError());
    return QString();
}

QList<int> ObjectTableIds(QSqlDatabase *base)
{
    QList<int> ids;
    QSqlQuery query(*base);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name GLOB 't[0-9]*'"))) {
        qWarning().noquote() << "ObjectTableIds:" << ErrorText(query.lastError());
        return ids;
    }
    while (query.next()) {
        bool ok = false;
        // The GLOB also lets link tables through: "t12" leaves "12" and gives 12, while "t3_7"
        // leaves "3_7", which is no number and drops out.
        const int id = query.value(0).toString().mid(1).toInt(&ok, 10);
        // The largest id leaves room for the next one.
        if (ok && id > 0 && id < std::numeric_limits<int>::max())
            ids << id;
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

int RowCount(QSqlDatabase *base, const QString &table)
{
    if (!IsTableName(table)) {
        refused("RowCount", table, QString());
        return 0;
    }
    QSqlQuery query(*base);
    // A query that fails gives 0, just as an empty table does, so the result cannot tell the two
    // apart.
    if (!query.exec(QLatin1String("SELECT COUNT(*) FROM ") + table) || !query.next())
        return 0;
    return query.value(0).toInt();
}

int RowsWithValue(QSqlDatabase *base, const QString &table, int fieldId, int kind)
{
    if (!IsTableName(table) || ColumnSqlType(kind).isEmpty()) {
        refused("RowsWithValue", table, QString());
        // -1 means the count is unknown, as distinct from 0 for a column without values.
        return -1;
    }
    const QString column = QLatin1Char('f') + QString::number(fieldId);
    // What counts as a value depends on the kind. A number or date column has 0 as its default, so
    // 0 is no value there: for field 3 the condition ends in "f3 <> 0". A link counts from 1 up,
    // and a text when it is not empty.
    QString holds = column + QLatin1String(" IS NOT NULL AND ") + column + QLatin1String(" <> ''");
    if (kind == Enums::FFT_Object)
        holds += QLatin1String(" AND ") + column + QLatin1String(" > 0");
    else if (!ColumnSqlType(kind).startsWith(QLatin1String("TEXT")))
        holds += QLatin1String(" AND ") + column + QLatin1String(" <> 0");
    QSqlQuery query(*base);
    if (!query.exec(QLatin1String("SELECT COUNT(*) FROM ") + table + QLatin1String(" WHERE ") + holds)
        || !query.next()) {
        qWarning().noquote() << "RowsWithValue:" << ErrorText(query.lastError());
        return -1;
    }
    return query.value(0).toInt();
}

QHash<int, QString> ReadColumn(QSqlDatabase *base, const QString &table, int fieldId)
{
    // Record id to value text. An empty result may mean no records, a refused name or a failed
    // query; the last two are logged.
    QHash<int, QString> values;
    if (!IsTableName(table)) {
        refused("ReadColumn", table, QString());
        return values;
    }
    QSqlQuery query(*base);
    // The rows are read once from first to last, so the query need not keep those already passed.
    query.setForwardOnly(true);
    if (!query.exec(QLatin1String("SELECT f0, f") + QString::number(fieldId) + QLatin1String(" FROM ") + table
                    + QLatin1String(" ORDER BY f0"))) {
        qWarning().noquote() << "ReadColumn:" << ErrorText(query.lastError());
        return values;
    }
    while (query.next())
        values.insert(query.value(0).toInt(), ValueText(query.value(1)));
    return values;
}

QString LoadStructureText(DataHost *host, const QString &project, bool *invalidBytes)
{
    if (invalidBytes)
        *invalidBytes = false;
    const QString path = host->projectFolder(project) + QStringLiteral("/Vexa4_5.vst");
    // A project without the file gives an empty text and no message; a file that exists but cannot
    // be opened is reported to the user below.
    if (!QFileInfo::exists(path))
        return QString();
    QString text = ReadStructureContainer(path, invalidBytes);
    // No text from the container means the file is read again as plain UTF-8 text. That second
    // reading sets invalidBytes afresh.
    if (text.isEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning().noquote() << "Cannot read the structure file" << path << file.errorString();
            host->showMessage(trc(QStringLiteral("Cannot open file %1")).arg(path), 0);
            return QString();
        }
        // A longer file is read only far enough to be refused as too large.
        text = utf8UpToZero(file.read(qint64(MaxStructureTextSize) + 1), invalidBytes);
    }
    return RewriteStructureText(text);
}

QString ReadStructureContainer(const QString &path, bool *invalidBytes)
{
    return utf8UpToZero(zizip::read(QFile::encodeName(path).constData()), invalidBytes);
}

namespace {

// Where the parts of a structure text stand, found while it is checked.
struct PartOffsets
{
    QString rootName;
    // Offsets count the characters of the QString. A start stands on the "<", an end just past the
    // ">", and -1 means that the part was not met.
    int rootStart = -1;
    int rootEnd = -1;      // after the root's start tag
    bool rootClosed = false; // the root's start tag ends in "/>"
    int constantsStart = -1;
    int constantsEnd = -1;
    int objectListStart = -1;
    int objectListEnd = -1; // after the start tag of "OO"
    bool objectListClosed = false;
};

// The position after the first occurrence of the marker at or after from; end when there is none.
const QChar *after(const QChar *from, const QChar *end, QLatin1String marker)
{
    const QStringView rest(from, end - from);
    const qsizetype at = rest.indexOf(marker);
    // Returning end for a missing marker also ends the caller's search, so an unclosed comment
    // finishes the pass and the fault is left to the readers.
    return at < 0 ? end : from + at + marker.size();
}

// Whether no start tag of the text carries more than MaxStructureAttributes attributes, and no
// document type is declared: one pass over the raw text, in which every attribute of a start tag
// shows as one "=" outside quoted values. Comments, character data sections and processing
// instructions are passed over; a text that is no XML is left to the reader to refuse.
bool markupWithinLimits(const QString &text)
{
    const QChar *c = text.constData();
    const QChar *const end = c + text.size();
    while ((c = std::find(c, end, QLatin1Char('<'))) != end) {
        ++c;
        const QStringView tag(c, end - c);
        if (tag.startsWith(QLatin1String("!--"))) {
            c = after(c, end, QLatin1String("-->"));
        } else if (tag.startsWith(QLatin1String("![CDATA["))) {
            c = after(c, end, QLatin1String("]]>"));
        } else if (tag.startsWith(QLatin1Char('?'))) {
            c = after(c, end, QLatin1String("?>"));
        } else if (tag.startsWith(QLatin1Char('!'))) {
            // Comments and CDATA sections were tested before this, so the order of the branches
            // matters: what still begins with "<!" is taken for a document type.
            qWarning() << "structure text refused: it has a document type";
            return false;
        } else {
            int attributes = 0;
            QChar quote;
            // Inside quotes neither ">" nor "=" counts: <a x="1>2" y="="> has two attributes and
            // ends at the last ">". End tags come through here too and simply have none.
            for (; c != end && (!quote.isNull() || *c != QLatin1Char('>')); ++c) {
                if (!quote.isNull()) {
                    if (*c == quote)
                        quote = QChar();
                } else if (*c == QLatin1Char('"') || *c == QLatin1Char('\'')) {
                    quote = *c;
                } else if (*c == QLatin1Char('=') && ++attributes > MaxStructureAttributes) {
                    qWarning() << "structure text refused: an element has more than" << MaxStructureAttributes
                               << "attributes";
                    return false;
                }
            }
        }
    }
    return true;
}

// The element of one part (a child of "OO" or "VF"), built from the tags while the text is read:
// namespace declarations ("xmlns", "xmlns:p") and attributes as written, text between elements
// left out (the model reads none). The names of elements and attributes, and short values (ids,
// kinds, flags), are made once each, for a structure repeats a few dozen of them tens of
// thousands of times.
class PartBuilder
{
public:
    // In characters; values up to this length are shared, longer ones are copied for the attribute
    // they belong to.
    static const int ShortValue = 4;

    template <typename Attributes>
    void start(QStringView name, const Attributes &attributes)
    {
        omXmlElement *element = nullptr;
        if (m_open.empty()) {
            // A new part replaces the one before, so what end() returned must be used before the
            // next part starts.
            m_part = omXmlElement(shared(name));
            element = &m_part;
        } else {
            // Children are added to the innermost open element alone, so the pointers kept for the
            // elements around it stay good.
            element = &m_open.back()->addChild(shared(name));
        }
        element->reserveAttributes(int(attributes.size()));
        for (const StructureTextScan::Attribute &attribute : attributes) {
            const QStringView value = attribute.value;
            element->addAttribute(shared(attribute.name), value.size() <= ShortValue ? shared(value) : value.toString());
        }
        m_open.push_back(element);
    }
    // The part, when this is the end of its element; null before.
    const omXmlElement *end()
    {
        // Needs one call for each start(), self-closing elements included; the part is complete
        // when the last open element is taken off.
        m_open.pop_back();
        return m_open.empty() ? &m_part : nullptr;
    }

private:
    const QString &shared(QStringView written)
    {
        // The lookup works on the view, so a name met before costs no new string.
        auto found = m_names.find(written);
        if (found == m_names.end()) {
            auto made = std::make_unique<QString>(written.toString());
            // The key has to view the string that the entry itself owns, not written, whose
            // characters may be gone by the next tag. For the same reason a stored string must not
            // be changed.
            const QStringView key(*made);
            found = m_names.emplace(key, std::move(made)).first;
        }
        return *found->second;
    }

    struct ViewHash
    {
        size_t operator()(QStringView view) const { return qHash(view); }
    };

    omXmlElement m_part;
    std::vector<omXmlElement *> m_open;
    std::unordered_map<QStringView, std::unique_ptr<QString>, ViewHash> m_names;
};

// What one pass over a structure text finds besides its checks, told the start and end of each
// element: the offsets of the skeleton's pieces and the objects and forms.
class PartsWalk : public StructureTextScan::Visitor
{
public:
    // Keeps a reference to the text and the two pointers, so all three must outlive the walk.
    PartsWalk(const QString &text, PartOffsets *offsets, StructureParts *parts)
        : m_text(text)
        , m_offsets(offsets)
        , m_parts(parts)
    {
    }

    bool namespaced() const { return m_namespaced; }

    void startElement(const StructureTextScan::StartTag &tag) override
    {
        // The quick scan gives one name per tag, so it serves both as the local and as the written
        // name.
        start(tag.name, tag.name, tag.attributes, tag.start, tag.end, tag.closed, false);
    }

    // name: the local name, qualifiedName as written.
    template <typename Attributes>
    void start(QStringView name, QStringView qualifiedName, const Attributes &attributes, int tagStart, int tagEnd,
               bool closed, bool declaresNamespaces)
    {
        // The root is depth 1, the lists depth 2 and the parts depth 3. Everything from depth 3 on
        // inside the objects or the forms goes to the builder; the content of the constants is
        // passed over, as its offsets are enough.
        ++m_depth;
        if (m_depth >= 3 && (m_inList == 1 || m_inList == 2)) {
            if (m_depth == 3)
                m_partStart = tagStart;
            m_part.start(qualifiedName, attributes);
            return;
        }
        // A declaration on the root or on a list also applies to the parts inside, whose own text
        // does not show it. Their digests would then say too little, so walkStructureText() drops
        // them.
        if (m_depth <= 2 && declaresNamespaces)
            m_namespaced = true;
        if (m_depth == 1) {
            m_offsets->rootName = name.toString();
            m_offsets->rootStart = tagStart;
            m_offsets->rootEnd = tagEnd;
            m_offsets->rootClosed = closed;
        } else if (m_depth == 2) {
            // The first list of each name counts. A second "OO" leaves m_inList at 0, and its
            // content is passed over.
            if (name == QLatin1String("OO") && !m_seenObjects) {
                m_seenObjects = true;
                m_inList = 1;
                m_offsets->objectListStart = tagStart;
                m_offsets->objectListEnd = tagEnd;
                m_offsets->objectListClosed = closed;
            } else if (name == QLatin1String("VF") && !m_seenForms) {
                m_seenForms = true;
                m_inList = 2;
            } else if (name == QLatin1String("CC") && !m_seenConstants) {
                m_seenConstants = true;
                m_inList = 3;
                m_offsets->constantsStart = tagStart;
            }
        }
    }

    void endElement(int end) override
    {
        // m_depth is still that of the element being closed; it goes down at the very end.
        if (m_depth >= 3 && (m_inList == 1 || m_inList == 2)) {
            const omXmlElement *element = m_part.end();
            // The digest covers the part exactly as written, from its "<" through the end of its
            // last tag, for objects and forms alike.
            if (element)
                m_parts->pieces.push_back(PieceDigest(QStringView(m_text).mid(m_partStart, end - m_partStart)));
            if (element && m_inList == 2) {
                if (omForm *form = ReadForm(*element))
                    m_parts->forms << form;
            } else if (element) {
                // An object that is not valid goes in as null, unlike a form, which is left out;
                // users of the list must expect that, and StructureObjects() takes the nulls away.
                m_parts->objects << ReadObject(*element);
            }
        } else if (m_depth == 2) {
            if (m_inList == 3)
                m_offsets->constantsEnd = end;
            m_inList = 0;
        }
        --m_depth;
    }

private:
    const QString &m_text;
    PartOffsets *m_offsets;
    StructureParts *m_parts;
    int m_depth = 0;
    // 1: inside the first "OO", 2: inside the first "VF", 3: inside the first "CC"; 0 elsewhere.
    int m_inList = 0;
    bool m_seenObjects = false;
    bool m_seenForms = false;
    bool m_seenConstants = false;
    PartBuilder m_part;
    int m_partStart = 0;
    bool m_namespaced = false;
};

// The pass of the stream reader, for every text the quick scan leaves to it.
bool readStructureText(const QString &text, PartsWalk *walk)
{
    QXmlStreamReader reader(text);
    int depth = 0;
    // Set by the first start tag, so that a text without an element is not accepted.
    bool root = false;
    std::vector<StructureTextScan::Attribute> attributes;
    // The attributes of the current tag are views into these strings, so they are kept until the
    // next start tag is read.
    std::vector<QString> declared;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        switch (token) {
        case QXmlStreamReader::DTD:
            qWarning() << "structure text refused: it has a document type";
            return false;
        case QXmlStreamReader::StartElement: {
            root = true;
            // Checked before the element reaches the walk, and also when there is no walk and the
            // text is merely being checked.
            if (++depth > MaxStructureDepth) {
                qWarning() << "structure text refused: elements nested deeper than" << MaxStructureDepth;
                return false;
            }
            if (!walk)
                break;
            // The reader may have taken the "<" with the text before it; values hold no "<".
            const int tokenEnd = int(reader.characterOffset());
            const int tokenStart = text.lastIndexOf(QLatin1Char('<'), tokenEnd - 1);
            const bool closed = text.midRef(tokenEnd - 2, 2) == QLatin1String("/>");
            const QXmlStreamNamespaceDeclarations declarations = reader.namespaceDeclarations();
            const QXmlStreamAttributes written = reader.attributes();
            attributes.clear();
            declared.clear();
            // Two strings per declaration, name and address; reserving them all keeps them in
            // place while views to them are handed out.
            declared.reserve(size_t(2 * declarations.size()));
            for (const QXmlStreamNamespaceDeclaration &declaration : declarations) {
                const QStringRef prefix = declaration.prefix();
                declared.push_back(prefix.isEmpty() ? QStringLiteral("xmlns") : QLatin1String("xmlns:") + prefix);
                declared.push_back(declaration.namespaceUri().toString());
                attributes.push_back({declared[declared.size() - 2], declared.back()});
            }
            for (const QXmlStreamAttribute &attribute : written)
                attributes.push_back({attribute.qualifiedName(), attribute.value()});
            // Namespace declarations come first among the attributes, as the stream reader keeps
            // them apart from the others and the part should carry them as written.
            walk->start(reader.name(), reader.qualifiedName(), attributes, tokenStart, tokenEnd, closed,
                        !declarations.isEmpty());
            break;
        }
        case QXmlStreamReader::EndElement:
            if (walk)
                walk->endElement(int(reader.characterOffset()));
            --depth;
            break;
        default:
            break;
        }
    }
    // The loop also ends at a fault, so the error has to be asked for afterwards.
    if (reader.hasError())
        qWarning().noquote() << "structure text refused:" << reader.errorString() << "at line" << reader.lineNumber();
    return root && !reader.hasError();
}

// The objects and forms read so far go, and nothing is left of the parts.
void dropParts(StructureParts *parts)
{
    // The lists are emptied after the deletion because the destructor of StructureParts deletes
    // whatever they still hold.
    qDeleteAll(parts->objects);
    qDeleteAll(parts->forms);
    parts->objects.clear();
    parts->forms.clear();
    parts->pieces.clear();
}

// One pass over a structure text: the checks of StructureTextSafe and, when parts is given, the
// offsets of the skeleton's pieces and the objects and forms. A text written as this program
// writes structures is read by the quick scan, any other by the stream reader.
bool walkStructureText(const QString &text, int maxSize, PartOffsets *offsets, StructureParts *parts)
{
    // The plain checks run before any parsing: the length first, then one pass over the raw
    // markup.
    if (text.size() > maxSize) {
        qWarning() << "structure text refused: longer than" << maxSize << "characters";
        return false;
    }
    if (!markupWithinLimits(text))
        return false;
    // Without parts there is no walk and the text is just checked; with parts, offsets must be
    // given too.
    std::unique_ptr<PartsWalk> walk(parts ? new PartsWalk(text, offsets, parts) : nullptr);
    if (!StructureTextScan::scan(text, MaxStructureDepth, walk.get())) {
        // What the quick scan read before it gave up goes: the stream reader reads the text anew.
        if (parts) {
            dropParts(parts);
            *offsets = PartOffsets();
            // A fresh walk is needed, since the old one still carries the depth and the lists it
            // had seen when the scan stopped.
            walk.reset(new PartsWalk(text, offsets, parts));
        }
        if (!readStructureText(text, walk.get()))
            return false;
    }
    // Sorted, because ComposedStructureSafe() finds digests by binary search.
    if (walk && walk->namespaced())
        parts->pieces.clear();
    else if (parts)
        std::sort(parts->pieces.begin(), parts->pieces.end());
    return true;
}

// Whether the element text, the only child of the list element of a root of its own, passes the
// checks of StructureTextSafe.
bool pieceSafe(QStringView piece, QLatin1String list)
{
    // A piece <a/> of "OO" becomes <DB><OO><a/></OO></DB>, which puts it at depth 3 as in a whole
    // structure, so the nesting limit counts the same. The added markup is 14 characters besides
    // the two list names, within the 16 reserved.
    QString wrapped;
    wrapped.reserve(int(piece.size()) + 2 * list.size() + 16);
    wrapped += QLatin1String("<DB><") + list + QLatin1Char('>');
    wrapped.append(piece.data(), int(piece.size()));
    wrapped += QLatin1String("</") + list + QLatin1String("></DB>");
    return walkStructureText(wrapped, MaxStructureTextSize, nullptr, nullptr);
}

} // namespace

StructureParts::~StructureParts()
{
    // The parts own what was read; whoever wants to keep a list has to take it out first, as
    // StructureObjects() does.
    qDeleteAll(objects);
    qDeleteAll(forms);
}

bool StructureTextSafe(const QString &text, int maxSize)
{
    return walkStructureText(text, maxSize, nullptr, nullptr);
}

bool ContainerReadsAs(const QString &path, const QByteArray &bytes, const ComposedStructure &structure)
{
    const QString &text = structure.text;
    // A zero would end the text when it is read back, and half of a surrogate pair has no UTF-8
    // form, so such a text does not come back as it was.
    const auto decodesOtherwise = [](QChar c) { return c.isNull() || c.isSurrogate(); };
    // While nothing changes the text on its way through the file, comparing bytes is enough. A
    // leading byte order mark rules that out because decoding removes it.
    bool asItStands = structure.rewriteKeepsIt && !text.startsWith(QChar(0xFEFF));
    for (int i = 0; asItStands && i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A complete pair is stepped over as one character; what is left for the test below is a
        // lone half.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (decodesOtherwise(c))
            asItStands = false;
    }
    if (asItStands) {
        // The container holds the text's bytes and a zero byte after them.
        const QByteArray stored = zizip::read(QFile::encodeName(path).constData());
        // For bytes "abc" the container must hold four bytes, "abc" and the zero. The text itself
        // is not looked at here, so bytes must be its UTF-8 form.
        return stored.size() == bytes.size() + 1 && stored.startsWith(bytes) && stored.endsWith('\0');
    }
    // Otherwise the file is read the way LoadStructureText() reads a container, and the texts are
    // compared.
    return RewriteStructureText(ReadStructureContainer(path)) == text;
}

size_t PieceDigest(QStringView piece)
{
    // std::hash promises equal results within one run of the program only, so digests must not be
    // stored and compared in a later run.
    return std::hash<std::u16string_view>()(
        std::u16string_view(reinterpret_cast<const char16_t *>(piece.utf16()), size_t(piece.size())));
}

// Splits the check: the text without its pieces is walked whole, then each piece whose digest is
// not in proven is walked by itself. After one object has changed, just that piece is read again.
// proven must come in sorted, and it is replaced only when everything has passed.
bool ComposedStructureSafe(const ComposedStructure &structure, PieceDigests *proven)
{
    const QString &text = structure.text;
    if (text.isEmpty())
        return false;
    if (text.size() > MaxStructureTextSize) {
        qWarning() << "structure text refused: longer than" << MaxStructureTextSize << "characters";
        return false;
    }
    struct Piece
    {
        int start;
        int length;
        QLatin1String list;
    };
    std::vector<Piece> pieces;
    pieces.reserve(structure.objectPieces.size() + structure.formPieces.size());
    for (const auto &piece : structure.objectPieces)
        pieces.push_back({piece.first, piece.second, QLatin1String("OO")});
    for (const auto &piece : structure.formPieces)
        pieces.push_back({piece.first, piece.second, QLatin1String("VF")});
    // Objects and forms come as two lists, but cutting them out needs one run from front to back.
    std::sort(pieces.begin(), pieces.end(), [](const Piece &a, const Piece &b) { return a.start < b.start; });
    // The skeleton: the text with its pieces left out.
    QString skeleton;
    int copied = 0;
    for (const Piece &piece : pieces) {
        // Refuses pieces that overlap or leave the text: with (10, 5) copied becomes 15, so a next
        // piece starting at 12 is rejected.
        if (piece.start < copied || piece.length < 0 || piece.start + piece.length > text.size())
            return false;
        skeleton += text.midRef(copied, piece.start - copied);
        copied = piece.start + piece.length;
    }
    skeleton += text.midRef(copied);
    if (!walkStructureText(skeleton, MaxStructureTextSize, nullptr, nullptr))
        return false;
    PieceDigests digests;
    digests.reserve(pieces.size());
    for (const Piece &piece : pieces) {
        const QStringView view = QStringView(text).mid(piece.start, piece.length);
        const size_t digest = PieceDigest(view);
        if (!std::binary_search(proven->cbegin(), proven->cend(), digest) && !pieceSafe(view, piece.list))
            return false;
        // Digests of pieces no longer in the text are not carried over, so proven does not grow
        // from one text to the next.
        digests.push_back(digest);
    }
    std::sort(digests.begin(), digests.end());
    *proven = std::move(digests);
    return true;
}

bool ParseStructureText(const QString &text, QDomDocument *document)
{
    // The checks come first, so a refused text never reaches the document, which then stays as it
    // was.
    return StructureTextSafe(text) && document->setContent(text);
}

bool SplitStructureText(const QString &text, StructureParts *parts)
{
    PartOffsets offsets;
    if (!walkStructureText(text, MaxStructureTextSize, &offsets, parts)) {
        // A text refused halfway may already have given objects and forms, so they are removed
        // here.
        dropParts(parts);
        return false;
    }
    // The root's start tag, the constants and the start tag of "OO", closed again.
    QString skeleton = text.mid(offsets.rootStart, offsets.rootEnd - offsets.rootStart);
    // A root that closes itself is a complete document already. Otherwise the constants go before
    // the object list, whatever their order in the text, giving for example
    // <DB><CC>...</CC><OO></OO></DB>.
    if (!offsets.rootClosed) {
        if (offsets.constantsStart >= 0)
            skeleton += text.midRef(offsets.constantsStart, offsets.constantsEnd - offsets.constantsStart);
        if (offsets.objectListStart >= 0) {
            skeleton += text.midRef(offsets.objectListStart, offsets.objectListEnd - offsets.objectListStart);
            // "<OO/>" is complete, while "<OO>" was cut from its content and needs an end tag.
            if (!offsets.objectListClosed)
                skeleton += QLatin1String("</OO>");
        }
        skeleton += QLatin1String("</") + offsets.rootName + QLatin1Char('>');
    }
    return parts->skeleton.setContent(skeleton);
}

omObject *ReadObject(const omXmlElement &element)
{
    // Starts with the id -1 and an empty name and lets Load() fill them; the result is null unless
    // the object is valid afterwards. The caller owns it.
    auto *object = new omObject(-1, QString(), -1);
    object->Load(element);
    if (object->isValid())
        return object;
    delete object;
    return nullptr;
}

omForm *ReadForm(const omXmlElement &element)
{
    // -1 stands for a missing number, so a form that has -1 written there is refused as well. All
    // four values must be present before the form is created, and a type that createForm() does
    // not make gives null.
    const int type = omXml::intOr(element, "t", -1);
    const int id = omXml::intOr(element, "id", -1);
    const int objectId = omXml::intOr(element, "oid", -1);
    const QString name = omXml::text(element, "n");
    if (type == -1 || id == -1 || objectId == -1 || name.isEmpty())
        return nullptr;
    omForm *form = omForm::createForm(type, id, name, objectId);
    if (form)
        form->Load(element);
    return form;
}

QString RewriteStructureText(const QString &text)
{
    return decodeHtmlEntities(text, true);
}

QList<omObject *> StructureObjects(const QString &structureText)
{
    StructureParts parts;
    if (!SplitStructureText(structureText, &parts))
        return QList<omObject *>();
    // Taking the list out leaves an empty one behind, so the destructor of parts does not delete
    // what the caller now owns. The forms read along with the objects are deleted there.
    QList<omObject *> objects = std::exchange(parts.objects, QList<omObject *>());
    objects.removeAll(nullptr);
    return objects;
}

QList<omForm *> StructureForms(const QString &structureText)
{
    StructureParts parts;
    if (!SplitStructureText(structureText, &parts))
        return QList<omForm *>();
    // The counterpart of StructureObjects(): the forms pass to the caller and the objects are
    // deleted with parts. A text that cannot be read gives an empty list, as does one without
    // forms.
    return std::exchange(parts.forms, QList<omForm *>());
}

projectInfo ReadProjectProperties(const QDomElement &root)
{
    return usefulFunctions::readProjectInfo(root);
}

bool BackupInto(QSqlDatabase &base, const QString &copy, QString *error)
{
    // The backup functions need SQLite's own handle, which only the SQLiteDriver class gives here;
    // with another driver or a closed connection there is nothing to copy from. error is written
    // without a test and must not be null.
    auto driver = dynamic_cast<SQLiteDriver *>(base.driver());
    sqlite3 *source = driver ? driver->connection() : nullptr;
    if (!source) {
        *error = QStringLiteral("the connection is no open SQLite connection");
        return false;
    }
    return BackupInto(source, copy, error);
}

bool BackupInto(sqlite3 *source, const QString &copy, QString *error)
{
    sqlite3 *target = nullptr;
    int result = sqlite3_open_v2(QFile::encodeName(copy).constData(), &target,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result == SQLITE_OK) {
        // Whatever the target file held as a base is replaced by the copy.
        sqlite3_backup *backup = sqlite3_backup_init(target, "main", source, "main");
        if (backup) {
            // -1 copies all pages in one step, and SQLITE_DONE is its success. The backup is
            // finished whatever the step gave, since that frees it. If the step failed, say with
            // SQLITE_BUSY, its code is kept; otherwise the code of the finish decides.
            result = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            result = result == SQLITE_DONE ? finished : result;
        } else {
            // When a backup cannot be started, SQLite leaves the reason with the target
            // connection.
            result = sqlite3_errcode(target);
        }
    }
    if (result != SQLITE_OK)
        *error = QString::fromUtf8(sqlite3_errstr(result));
    // Opening may leave a handle even when it fails, so it is closed on both paths; closing null
    // does nothing. A copy that failed partway is not removed here.
    sqlite3_close(target);
    return result == SQLITE_OK;
}

QString TextUpToZero(const QByteArray &bytes)
{
    return utf8UpToZero(bytes, nullptr);
}

} // namespace DB
