#pragma once

#include <QList>
#include <QSqlDriver>
#include <QVariant>

struct sqlite3;
class SQLiteResult;

// The program's own Qt SQL driver for project bases, over the system SQLite 3 library,
// registered as "SQLITEX". Every connection it opens carries the Unicode extension
// (UPPER, LOWER, LIKE, UNACCENT, the collations LOCALE and NOCASE).
//
// Connect options, joined by ";": "QSQLITE_BUSY_TIMEOUT=<ms>" (how long a statement waits on a
// locked file, 5000 ms when not given), "QSQLITE_OPEN_READONLY", "SQLITEX_NO_CREATE" (open an
// existing file only, never create one). Other options are ignored with a diagnostic line.
class SQLiteDriver : public QSqlDriver
{
    Q_OBJECT
public:
    static const QString DriverName;

    // Makes "SQLITEX" known to QSqlDatabase; done once at start-up.
    static void registerDriver();

    explicit SQLiteDriver(QObject *parent = nullptr);
    ~SQLiteDriver() override;

    bool hasFeature(DriverFeature feature) const override;
    bool open(const QString &db, const QString &user, const QString &password, const QString &host,
              int port, const QString &connectOptions) override;
    void close() override;
    QSqlResult *createResult() const override;

    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;

    QStringList tables(QSql::TableType type) const override;
    QSqlRecord record(const QString &tableName) const override;
    QString escapeIdentifier(const QString &identifier, IdentifierType type) const override;

    sqlite3 *connection() const { return m_db; }

    // The value type of a column declared with this SQL type, by SQLite's affinity rules.
    static QVariant::Type typeOfDeclaration(const QString &declaredType);

private:
    friend class SQLiteResult;

    bool runStatement(const char *sql, const QString &failureText);
    QStringList namesOf(const char *sql) const;

    sqlite3 *m_db = nullptr;
    // Results made on this connection; their statements are finalized before it closes.
    mutable QList<SQLiteResult *> m_results;
};
