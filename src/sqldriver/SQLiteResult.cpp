/*
 * Runs one prepared SQLite statement for a Qt query and hands its rows over one at a time. A
 * statement is prepared first, then each run resets it, binds the values and takes the first step
 * at once, since that step does the work of an INSERT and shows whether a SELECT fails. A first
 * row found that way waits behind a flag until the caller moves onto it. The statement handle,
 * that flag and the finished flag are shared by running, fetching and reading, and the driver
 * keeps a list of live results so that it can finalize their statements before closing.
 */
#include "SQLiteResult.h"

#include "SQLiteDriver.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QTime>

#include <sqlite3.h>

namespace {

enum class Step { Row, Done, Failed };

// True when nothing but blanks and comments follows the first statement.
bool onlyCommentsLeft(sqlite3 *db, const char *tail)
{
    // SQLite prepares blanks or a comment as OK with a null statement, so each pass skips one such
    // piece. For "SELECT 1; -- x" the tail " -- x" gives no statement and the answer is true; for
    // "SELECT 1; SELECT 2" it gives one and the answer is false.
    while (tail && *tail) {
        sqlite3_stmt *next = nullptr;
        const char *rest = nullptr;
        if (sqlite3_prepare_v2(db, tail, -1, &next, &rest) != SQLITE_OK)
            return false;
        if (next) {
            sqlite3_finalize(next);
            return false;
        }
        // Without progress the loop would never end.
        if (rest == tail)
            break;
        tail = rest;
    }
    return true;
}

} // namespace

SQLiteResult::SQLiteResult(const SQLiteDriver *driver)
    : QSqlResult(driver)
{
    driver->m_results.append(this);
}

SQLiteResult::~SQLiteResult()
{
    if (const SQLiteDriver *driver = sqliteDriver())
        driver->m_results.removeOne(this);
    finalizeStatement();
}

sqlite3_stmt *SQLiteResult::rowStatement(const QSqlQuery &query)
{
    // Gives null for a query of another driver. The test on at() shuts out both positions off a
    // row, which Qt numbers -1 (before the first) and -2 (after the last).
    const auto *result = dynamic_cast<const SQLiteResult *>(query.result());
    return result && result->isActive() && result->at() >= 0 ? result->m_statement : nullptr;
}

const SQLiteDriver *SQLiteResult::sqliteDriver() const
{
    return static_cast<const SQLiteDriver *>(driver());
}

void SQLiteResult::finalizeStatement()
{
    if (m_statement) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
    // With no row pending and the run marked finished, later fetches stop here too. A second call
    // finds a null handle and does no harm.
    m_rowPending = false;
    m_finished = true;
}

void SQLiteResult::setStatementError(const QString &text, int code)
{
    // SQLite keeps the message of the latest call on the connection, so this must run before the
    // failed statement is reset or finalized.
    const SQLiteDriver *driver = sqliteDriver();
    const QString databaseText =
        driver && driver->connection() ? QString::fromUtf8(sqlite3_errmsg(driver->connection())) : QString();
    setLastError(QSqlError(text, databaseText, QSqlError::StatementError, QString::number(code)));
}

bool SQLiteResult::reset(const QString &query)
{
    return prepare(query) && exec();
}

bool SQLiteResult::prepare(const QString &query)
{
    // The old statement goes first, so a failed prepare leaves none behind and a later exec()
    // fails instead of running the previous SQL.
    finalizeStatement();
    setSelect(false);
    const SQLiteDriver *driver = sqliteDriver();
    if (!driver || !driver->connection()) {
        setLastError(QSqlError(QStringLiteral("Driver not open"), QString(), QSqlError::ConnectionError));
        return false;
    }
    sqlite3 *db = driver->connection();
    const QByteArray sql = query.toUtf8();
    const char *tail = nullptr;
    // The length counts the closing zero byte, which spares SQLite a copy of the text. The tail
    // points into sql, so sql has to outlive the check for further statements below.
    const int rc = sqlite3_prepare_v2(db, sql.constData(), sql.size() + 1, &m_statement, &tail);
    if (rc != SQLITE_OK) {
        setStatementError(QStringLiteral("Unable to execute statement"), rc);
        finalizeStatement();
        return false;
    }
    if (!m_statement) {
        setLastError(QSqlError(QStringLiteral("Unable to execute empty query"), QString(),
                               QSqlError::StatementError));
        return false;
    }
    // One statement per query: a second one would run unseen, so it is refused.
    if (!onlyCommentsLeft(db, tail)) {
        finalizeStatement();
        setLastError(QSqlError(QStringLiteral("Unable to execute multiple statements at a time"), QString(),
                               QSqlError::StatementError));
        return false;
    }
    return true;
}

bool SQLiteResult::bindCount(int count)
{
    // SQLite would read an unbound parameter as NULL without complaint, so two values for "VALUES
    // (?, ?, ?)" are refused here.
    if (count == sqlite3_bind_parameter_count(m_statement))
        return true;
    setLastError(QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError));
    return false;
}

bool SQLiteResult::bindValues(const std::vector<Bound> &values)
{
    if (!bindCount(int(values.size())))
        return false;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Bound &value = values[i];
        // SQLite numbers parameters from 1.
        const int index = int(i) + 1;
        // The pointer alone chooses the type: an empty text needs a non-null pointer with size 0,
        // or the number is bound instead. SQLITE_STATIC makes SQLite read the caller's bytes in
        // place during the run.
        const int rc = value.text ? sqlite3_bind_text(m_statement, index, value.text, value.size, SQLITE_STATIC)
                                  : sqlite3_bind_int64(m_statement, index, value.number);
        if (rc != SQLITE_OK) {
            setStatementError(QStringLiteral("Unable to bind parameters"), rc);
            return false;
        }
    }
    return true;
}

bool SQLiteResult::bindValues(const QVector<QVariant> &values)
{
    const int count = values.size();
    if (!bindCount(count))
        return false;
    for (int i = 0; i < count; ++i) {
        const QVariant &value = values.at(i);
        const int index = i + 1;
        int rc;
        const int type = value.userType();
        // Tested before the null check, because a null QString must be stored as an empty text and
        // not as NULL.
        if (type == QMetaType::QString) {
            const QByteArray text = value.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy; the local byte array is gone before
            // the statement is stepped.
            rc = sqlite3_bind_text64(m_statement, index, text.constData(), sqlite3_uint64(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
        } else if (!value.isValid() || value.isNull()) {
            rc = sqlite3_bind_null(m_statement, index);
        } else {
            switch (type) {
            case QMetaType::Bool:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::ULong:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                rc = sqlite3_bind_int64(m_statement, index, value.toLongLong());
                break;
            case QMetaType::Float:
            case QMetaType::Double:
                rc = sqlite3_bind_double(m_statement, index, value.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                rc = sqlite3_bind_blob64(m_statement, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            default: {
                QString text;
                // Dates and times are stored as ISO text, such as "2024-03-05T10:20:30.000" with
                // milliseconds, or "2024-03-05" for a date alone.
                if (type == QMetaType::QDateTime)
                    text = value.toDateTime().toString(Qt::ISODateWithMs);
                else if (type == QMetaType::QTime)
                    text = value.toTime().toString(Qt::ISODateWithMs);
                else if (type == QMetaType::QDate)
                    text = value.toDate().toString(Qt::ISODate);
                else
                    text = value.toString();
                const QByteArray utf8 = text.toUtf8();
                rc = sqlite3_bind_text64(m_statement, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            }
        }
        if (rc != SQLITE_OK) {
            setStatementError(QStringLiteral("Unable to bind parameters"), rc);
            return false;
        }
    }
    return true;
}

bool SQLiteResult::step(const QString &failureText)
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    // The statement is reset below, and stepping it again would run it from the start. This flag
    // keeps fetchNext() from doing so.
    m_finished = true;
    if (rc != SQLITE_DONE)
        setStatementError(failureText, rc);
    // Releases the statement's locks at once; the bindings stay for a later run.
    sqlite3_reset(m_statement);
    return false;
}

bool SQLiteResult::exec()
{
    return run(boundValues());
}

SQLiteResult *SQLiteResult::ofQuery(QSqlQuery *query)
{
    // QSqlQuery gives out its result as const, while a run has to change it. The result stays
    // inactive until stepRun() succeeds, so a failed run leaves no readable query.
    auto *result = dynamic_cast<SQLiteResult *>(const_cast<QSqlResult *>(query->result()));
    if (result)
        result->setActive(false);
    return result;
}

bool SQLiteResult::execWith(QSqlQuery *query, const std::vector<Bound> &values)
{
    SQLiteResult *result = ofQuery(query);
    return result && result->startRun() && result->bindValues(values) && result->stepRun();
}

bool SQLiteResult::run(const QVector<QVariant> &values)
{
    return startRun() && bindValues(values) && stepRun();
}

bool SQLiteResult::startRun()
{
    if (!m_statement) {
        // An error left by prepare() says more than this general one, so it is kept.
        if (!lastError().isValid())
            setLastError(QSqlError(QStringLiteral("Unable to execute statement"), QString(),
                                   QSqlError::StatementError));
        return false;
    }
    // SQLite refuses to bind to a statement that is still running, so the reset comes first. A
    // reset keeps the old bindings; clearing them also drops pointers to texts the caller of an
    // earlier execWith() may have freed.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    m_rowPending = false;
    m_finished = false;
    setAt(QSql::BeforeFirstRow);
    return true;
}

bool SQLiteResult::stepRun()
{
    // step() returns false both at the end and on failure, so the error is cleared first and its
    // presence afterwards means failure.
    setLastError(QSqlError());
    m_rowPending = step(QStringLiteral("Unable to execute statement"));
    if (lastError().isValid())
        return false;
    // Columns, not rows, mark a select: one that finds no rows still counts as one.
    const bool select = sqlite3_column_count(m_statement) > 0;
    sqlite3 *db = sqliteDriver()->connection();
    // Both figures belong to the connection, so they are read before another statement can replace
    // them. After a select SQLite would still report the changes of an earlier statement, hence
    // the 0.
    m_changes = select ? 0 : sqlite3_changes(db);
    m_lastInsertId = m_changes > 0 ? sqlite3_last_insert_rowid(db) : 0;
    setSelect(select);
    setActive(true);
    return true;
}

bool SQLiteResult::restart()
{
    if (!m_statement)
        return false;
    // Unlike startRun(), this keeps the bindings, so the same values apply again. Texts bound
    // through execWith() must therefore still exist.
    sqlite3_reset(m_statement);
    m_rowPending = false;
    m_finished = false;
    setAt(QSql::BeforeFirstRow);
    return true;
}

bool SQLiteResult::fetchNext()
{
    if (!m_statement || !isSelect())
        return false;
    // The statement already stands on this row, so just the position moves; another step would
    // lose the row.
    if (m_rowPending) {
        m_rowPending = false;
        setAt(at() + 1);
        return true;
    }
    // A failed fetch leaves at() unchanged, which fetchLast() relies on.
    if (m_finished || !step(QStringLiteral("Unable to fetch row")))
        return false;
    setAt(at() + 1);
    return true;
}

bool SQLiteResult::fetch(int index)
{
    if (index < 0 || !m_statement || !isSelect())
        return false;
    if (index == at())
        return true;
    // The after-last position is negative, so the comparison alone would miss it. Going from row 5
    // to row 2 restarts and then fetches rows 0, 1 and 2.
    if (at() == QSql::AfterLastRow || index < at())
        restart();
    while (at() < index) {
        if (!fetchNext())
            return false;
    }
    return true;
}

bool SQLiteResult::fetchFirst()
{
    return fetch(0);
}

bool SQLiteResult::fetchLast()
{
    if (!m_statement || !isSelect())
        return false;
    // Rows are not kept: count them, then run the statement again up to the last one.
    int last = at() >= 0 ? at() : -1;
    if (at() == QSql::AfterLastRow)
        restart();
    // With three rows and the query on row 0, last goes from 0 to 2.
    while (fetchNext())
        last = at();
    if (last < 0)
        return false;
    // Reaching the end has reset the statement, so the last row's values are gone and must be read
    // anew.
    restart();
    while (at() < last) {
        if (!fetchNext())
            return false;
    }
    return true;
}

QVariant SQLiteResult::data(int index)
{
    if (!m_statement || at() < 0 || index < 0 || index >= sqlite3_column_count(m_statement))
        return QVariant();
    switch (sqlite3_column_type(m_statement, index)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_statement, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_statement, index));
    case SQLITE_TEXT: {
        // The text is fetched before its byte count, since fetching may convert it and change the
        // count. The QString is a copy, as SQLite's buffer lasts no longer than the row.
        const char *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, index));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_statement, index)));
    }
    case SQLITE_BLOB: {
        const char *blob = static_cast<const char *>(sqlite3_column_blob(m_statement, index));
        return QVariant(QByteArray(blob, sqlite3_column_bytes(m_statement, index)));
    }
    default:
        return QVariant();
    }
}

bool SQLiteResult::isNull(int index)
{
    if (!m_statement || at() < 0 || index < 0 || index >= sqlite3_column_count(m_statement))
        return true;
    return sqlite3_column_type(m_statement, index) == SQLITE_NULL;
}

int SQLiteResult::size()
{
    // Tells Qt that the number of rows is unknown, since finding it would mean reading them all.
    return -1;
}

int SQLiteResult::numRowsAffected()
{
    return m_changes;
}

QVariant SQLiteResult::lastInsertId() const
{
    if (!isActive() || m_lastInsertId == 0)
        return QVariant();
    return QVariant(m_lastInsertId);
}

QSqlRecord SQLiteResult::record() const
{
    QSqlRecord record;
    if (!m_statement)
        return record;
    const int count = sqlite3_column_count(m_statement);
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(m_statement, i));
        // An expression such as count(*) has no declared type; SQLite returns null and the
        // declaration becomes an empty string.
        const QString declared = QString::fromUtf8(sqlite3_column_decltype(m_statement, i));
        record.append(QSqlField(name, SQLiteDriver::typeOfDeclaration(declared)));
    }
    return record;
}

void SQLiteResult::detachFromResultSet()
{
    // Ends the reading and frees the locks but keeps the statement prepared, so it can be run
    // again. Marking it finished stops a later fetch from restarting it.
    if (m_statement)
        sqlite3_reset(m_statement);
    m_rowPending = false;
    m_finished = true;
}
