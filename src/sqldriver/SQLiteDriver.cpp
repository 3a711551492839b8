/*
 * Connects Qt's SQL classes to the SQLite library. After registerDriver has run, a connection made
 * under DriverName gets this driver; open sets up the handle m_db, on which transactions and
 * schema queries then work. A connection counts as open only once the Unicode extension is
 * installed in it. close first finalizes the statements of the results listed in m_results and
 * then gives up the handle. Without a handle the schema methods return empty answers and the
 * transaction methods return false.
 */
#include "SQLiteDriver.h"

#include "SQLiteResult.h"
#include "classes/Translator.h"
#include "unicodeExtension.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include <sqlite3.h>

// The type name to pass to QSqlDatabase::addDatabase; it differs from QSQLITE, the name of Qt's
// own SQLite driver.
const QString SQLiteDriver::DriverName = QStringLiteral("SQLITEX");

namespace {

// In milliseconds, so a locked database is retried for up to 5 seconds unless the connect options
// say otherwise.
constexpr int DefaultBusyTimeout = 5000;

} // namespace

void SQLiteDriver::registerDriver()
{
    // QSqlDatabase takes ownership of the creator object.
    QSqlDatabase::registerSqlDriver(DriverName, new QSqlDriverCreator<SQLiteDriver>);
}

SQLiteDriver::SQLiteDriver(QObject *parent)
    : QSqlDriver(parent)
{
}

SQLiteDriver::~SQLiteDriver()
{
    close();
}

// Features not listed are reported as absent. QuerySize is one of them, so QSqlQuery::size() gives
// -1.
bool SQLiteDriver::hasFeature(DriverFeature feature) const
{
    switch (feature) {
    case Transactions:
    case PreparedQueries:
    case PositionalPlaceholders:
    case BLOB:
    case Unicode:
    case LastInsertId:
    case SimpleLocking:
    case FinishQuery:
        return true;
    // Named placeholders are turned into positional ones by the Qt SQL layer before a statement
    // reaches SQLite, so one value per placeholder always arrives in order.
    default:
        return false;
    }
}

// User, password, host and port are ignored, since SQLite opens a plain file. Options are
// separated by semicolons: "QSQLITE_BUSY_TIMEOUT=2000; QSQLITE_OPEN_READONLY" opens read-only with
// a wait of 2 seconds. Unknown or malformed options are logged and skipped and do not make the
// opening fail.
bool SQLiteDriver::open(const QString &db, const QString &, const QString &, const QString &, int,
                        const QString &connectOptions)
{
    if (isOpen())
        close();

    int busyTimeout = DefaultBusyTimeout;
    bool readOnly = false;
    bool noCreate = false;
    const QStringList options = connectOptions.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &entry : options) {
        const QString option = entry.trimmed();
        if (option.isEmpty())
            continue;
        if (option.startsWith(QLatin1String("QSQLITE_BUSY_TIMEOUT"))) {
            const int equals = option.indexOf(QLatin1Char('='));
            bool ok = false;
            // Without an equals sign ok stays false, so the option ends in the warning and the
            // default wait is kept.
            const int value = equals < 0 ? 0 : option.mid(equals + 1).trimmed().toInt(&ok);
            // The name is compared whole here because the test above looks only at the beginning:
            // "QSQLITE_BUSY_TIMEOUTS=5" passes that one and is refused here.
            if (ok && value >= 0 && option.left(equals).trimmed() == QLatin1String("QSQLITE_BUSY_TIMEOUT"))
                busyTimeout = value;
            else
                qWarning() << "SQLITEX: bad busy time-out ignored:" << option;
        } else if (option == QLatin1String("QSQLITE_OPEN_READONLY")) {
            readOnly = true;
        } else if (option == QLatin1String("SQLITEX_NO_CREATE")) {
            noCreate = true;
        } else {
            qWarning() << "SQLITEX: unknown connect option ignored:" << option;
        }
    }

    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    // SQLite allows the create flag only together with read-write access. With SQLITEX_NO_CREATE a
    // missing file is an error instead of a new empty database.
    if (!readOnly && !noCreate)
        flags |= SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(db.toUtf8().constData(), &m_db, flags, nullptr);
    QString extensionError;
    if (rc != SQLITE_OK
        || !installUnicodeExtension(m_db,
                                    Translator::instance ? Translator::instance->currentLanguage()
                                                         : QStringLiteral("en"),
                                    &extensionError)) {
        // The extension's own message is preferred. SQLite's text belongs to the handle, so it has
        // to be read before the handle is closed below.
        const QString databaseText = extensionError.isEmpty() && m_db
                                         ? QString::fromUtf8(sqlite3_errmsg(m_db))
                                         : extensionError;
        setLastError(QSqlError(QStringLiteral("Error opening database"), databaseText,
                               QSqlError::ConnectionError, QString::number(rc)));
        // Needed even when opening failed, because SQLite usually hands out a handle then too; a
        // null handle is accepted. Clearing m_db keeps the other methods from using it.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        setOpenError(true);
        return false;
    }
    sqlite3_busy_timeout(m_db, busyTimeout);
    setOpen(true);
    setOpenError(false);
    return true;
}

// Can be called repeatedly, and after a failed open: with no handle it returns at once.
void SQLiteDriver::close()
{
    if (!m_db)
        return;
    // Statements are finalized before the handle goes, because sqlite3_close_v2 keeps the
    // connection alive in the background as long as one of them remains.
    for (SQLiteResult *result : qAsConst(m_results))
        result->finalizeStatement();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    setOpen(false);
    setOpenError(false);
}

QSqlResult *SQLiteDriver::createResult() const
{
    return new SQLiteResult(this);
}

// Serves the three transaction methods. With no open database it returns false and leaves the last
// error as it was; a failing statement sets it, for instance BEGIN inside a running transaction.
bool SQLiteDriver::runStatement(const char *sql, const QString &failureText)
{
    if (!m_db)
        return false;
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    if (rc == SQLITE_OK)
        return true;
    // The message is copied into a QString before it is freed below; if SQLite gave none, the
    // handle's latest error text is used.
    setLastError(QSqlError(failureText, QString::fromUtf8(message ? message : sqlite3_errmsg(m_db)),
                           QSqlError::TransactionError, QString::number(rc)));
    sqlite3_free(message);
    return false;
}

bool SQLiteDriver::beginTransaction()
{
    return runStatement("BEGIN", QStringLiteral("Unable to begin transaction"));
}

bool SQLiteDriver::commitTransaction()
{
    return runStatement("COMMIT", QStringLiteral("Unable to commit transaction"));
}

bool SQLiteDriver::rollbackTransaction()
{
    return runStatement("ROLLBACK", QStringLiteral("Unable to rollback transaction"));
}

// Returns the first column of every row read. An SQL error while preparing gives an empty list,
// with no statement to finalize.
QStringList SQLiteDriver::namesOf(const char *sql) const
{
    QStringList names;
    sqlite3_stmt *statement = nullptr;
    if (!m_db || sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return names;
    while (sqlite3_step(statement) == SQLITE_ROW)
        names.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))));
    sqlite3_finalize(statement);
    return names;
}

// The type is a set of bits, so AllTables passes all three tests and gets tables, views and system
// tables in that order.
QStringList SQLiteDriver::tables(QSql::TableType type) const
{
    QStringList names;
    if (type & QSql::Tables)
        names += namesOf("SELECT name FROM sqlite_master WHERE type = 'table' "
                         "AND substr(name, 1, 7) <> 'sqlite_' ORDER BY name");
    if (type & QSql::Views)
        names += namesOf("SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY name");
    if (type & QSql::SystemTables) {
        // Added by hand because sqlite_master does not list itself.
        names.append(QStringLiteral("sqlite_master"));
        names += namesOf("SELECT name FROM sqlite_master WHERE type = 'table' "
                         "AND substr(name, 1, 7) = 'sqlite_' ORDER BY name");
    }
    return names;
}

QSqlRecord SQLiteDriver::record(const QString &tableName) const
{
    QSqlRecord record;
    if (!m_db)
        return record;
    const QByteArray sql =
        QString(QLatin1String("PRAGMA table_info(") + escapeIdentifier(tableName, TableName) + QLatin1Char(')'))
            .toUtf8();
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
        return record;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1)));
        const QString declared =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 2)));
        QSqlField field(name, typeOfDeclaration(declared), tableName);
        field.setRequired(sqlite3_column_int(statement, 3) != 0);
        // The default is the SQL text from the table definition: DEFAULT 'x' arrives with its
        // quotes.
        if (sqlite3_column_type(statement, 4) != SQLITE_NULL)
            field.setDefaultValue(
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 4))));
        // The declared type must be exactly INTEGER, in any case: SQLite fills in the row number
        // for an INTEGER primary key but not for one declared INT.
        field.setAutoValue(sqlite3_column_int(statement, 5) != 0
                           && declared.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0);
        record.append(field);
    }
    sqlite3_finalize(statement);
    return record;
}

// A name already in double quotes is returned unchanged, so quoting twice does no harm. Otherwise
// inner quotes are doubled: a"b becomes "a""b".
QString SQLiteDriver::escapeIdentifier(const QString &identifier, IdentifierType) const
{
    if (identifier.size() > 1 && identifier.startsWith(QLatin1Char('"')) && identifier.endsWith(QLatin1Char('"')))
        return identifier;
    QString escaped = identifier;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// The order of the tests decides when several words match, and it follows SQLite's affinity rules:
// "FLOATING POINT" contains INT and becomes LongLong, although it also contains FLOA. VARCHAR(20)
// becomes String, and a column without a type ByteArray.
QVariant::Type SQLiteDriver::typeOfDeclaration(const QString &declaredType)
{
    const QString type = declaredType.toUpper();
    if (type.contains(QLatin1String("INT")))
        return QVariant::LongLong;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB"))
        || type.contains(QLatin1String("TEXT")))
        return QVariant::String;
    if (type.isEmpty() || type.contains(QLatin1String("BLOB")))
        return QVariant::ByteArray;
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA"))
        || type.contains(QLatin1String("DOUB")))
        return QVariant::Double;
    // Declarations such as DECIMAL(10,2) or DATE match none of the words and are reported as text.
    return QVariant::String;
}
