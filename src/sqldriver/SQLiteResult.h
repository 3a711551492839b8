#pragma once

#include <QSqlQuery>
#include <QSqlResult>

#include <vector>

struct sqlite3_stmt;
class SQLiteDriver;

// One statement of an "SQLITEX" connection. Rows are read straight from SQLite as the caller
// moves forward; nothing is cached. Moving backwards runs the statement again from its start.
// Values read: INTEGER as qlonglong, REAL as double, TEXT as QString, BLOB as QByteArray, NULL
// as a null QVariant. Values bound: texts (also an empty or null QString) as TEXT, integers and
// booleans as INTEGER, floating-point numbers as REAL, byte arrays as BLOB, an invalid or
// otherwise null variant as NULL.
class SQLiteResult : public QSqlResult
{
public:
    explicit SQLiteResult(const SQLiteDriver *driver);
    ~SQLiteResult() override;

    // The statement of a query of this driver while it stands on a row, for reading columns
    // without making a QVariant of each; null otherwise. Valid until the query moves on.
    static sqlite3_stmt *rowStatement(const QSqlQuery &query);

    // A value bound without a QVariant: UTF-8 text when text is set (the bytes are not copied:
    // the caller keeps them until the query is run again or left), else the integer.
    struct Bound
    {
        const char *text = nullptr;
        int size = 0;
        qint64 number = 0;

        static Bound ofText(const char *text, int size) { return Bound{text, size, 0}; }
        static Bound ofNumber(qint64 number) { return Bound{nullptr, 0, number}; }
    };
    // Runs the prepared statement of a query of this driver with the values bound in order,
    // without keeping them in the query: for statements run once per line of a large input.
    // False with the query's last error set when it fails or the query is not of this driver.
    static bool execWith(QSqlQuery *query, const std::vector<Bound> &values);

    // Releases the statement; called by the driver before the connection closes.
    void finalizeStatement();

protected:
    bool reset(const QString &query) override;
    bool prepare(const QString &query) override;
    bool exec() override;
    bool fetch(int index) override;
    bool fetchFirst() override;
    bool fetchLast() override;
    bool fetchNext() override;
    QVariant data(int index) override;
    bool isNull(int index) override;
    int size() override;
    int numRowsAffected() override;
    QVariant lastInsertId() const override;
    QSqlRecord record() const override;
    void detachFromResultSet() override;

private:
    const SQLiteDriver *sqliteDriver() const;
    static SQLiteResult *ofQuery(QSqlQuery *query);
    bool bindValues(const QVector<QVariant> &values);
    bool bindValues(const std::vector<Bound> &values);
    bool bindCount(int count);
    bool run(const QVector<QVariant> &values);
    // A run in three steps: the statement reset and unbound, its values bound, then stepped.
    bool startRun();
    bool stepRun();
    bool step(const QString &failureText);
    bool restart();
    void setStatementError(const QString &text, int code);

    sqlite3_stmt *m_statement = nullptr;
    bool m_rowPending = false; // exec() already stepped onto the first row
    bool m_finished = true;
    int m_changes = 0;
    qint64 m_lastInsertId = 0;
};
