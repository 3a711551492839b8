#pragma once

// The fair reference of engine work: the statements the engine ran on its connection, captured
// with their bound values, and run again through the bare SQLite C API on the same file with the
// project base's collations and functions registered (LOCALE, NOCASE, the Unicode UPPER, LOWER
// and LIKE), reading every column of every row as text as the driver does. The engine's time
// against this one is what the engine adds to the SQL itself. Shared by the engine benchmarks.

#include "sqldriver/SQLiteDriver.h"
#include "sqldriver/unicodeExtension.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <limits>

namespace referenceStatements {

inline int traceStatement(unsigned, void *context, void *statement, void *)
{
    char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
    if (sql) {
        static_cast<QStringList *>(context)->append(QString::fromUtf8(sql));
        sqlite3_free(sql);
    }
    return 0;
}

// Every statement run on the connection while work runs, with its bound values filled in.
inline QStringList captured(QSqlDatabase *base, const std::function<void()> &work)
{
    QStringList statements;
    sqlite3 *connection = static_cast<SQLiteDriver *>(base->driver())->connection();
    sqlite3_trace_v2(connection, SQLITE_TRACE_STMT, traceStatement, &statements);
    work();
    sqlite3_trace_v2(connection, 0, nullptr, nullptr);
    return statements;
}

// A connection of the bare C API on the base file with the base's collations and functions.
class Connection
{
public:
    Connection(const QString &basePath, const QString &language, bool readOnly = true)
    {
        const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
        QString error;
        if (sqlite3_open_v2(basePath.toUtf8().constData(), &m_db, flags, nullptr) != SQLITE_OK
            || !installUnicodeExtension(m_db, language, &error)) {
            sqlite3_close_v2(m_db);
            m_db = nullptr;
        }
    }
    ~Connection() { sqlite3_close_v2(m_db); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    sqlite3 *handle() const { return m_db; }

    // Runs one statement to its end, reading every column of every row as text; false when
    // SQLite refuses it.
    bool run(const QByteArray &sql) const
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), sql.size(), &statement, nullptr) != SQLITE_OK)
            return false;
        int rc = SQLITE_ROW;
        const int columns = sqlite3_column_count(statement);
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
        }
        sqlite3_finalize(statement);
        return rc == SQLITE_DONE;
    }

private:
    sqlite3 *m_db = nullptr;
};

// The seconds the statements take through the C API, the best of a few runs after a first one
// that warms the cache as the engine's has been; negative when a statement is refused.
inline double seconds(const QString &basePath, const QStringList &statements, const QString &language)
{
    const Connection connection(basePath, language);
    QList<QByteArray> texts;
    for (const QString &statement : statements)
        texts.append(statement.toUtf8());
    double best = std::numeric_limits<double>::max();
    for (int run = 0; run < 4; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (const QByteArray &text : qAsConst(texts)) {
            if (!connection.handle() || !connection.run(text))
                return -1;
        }
        if (run > 0)
            best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

// Times the engine's work per iteration and reports, besides the counter "statements", the ratio
// of its mean time to the reference's ("vs_reference"; 1 adds nothing to the SQL).
inline void measure(benchmark::State &state, const std::function<void()> &work, const QString &basePath,
                    const QStringList &statements, const QString &language)
{
    // Once first, so that both sides find the cache warm.
    work();
    double total = 0;
    int iterations = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        work();
        total += timer.nsecsElapsed() / 1e9;
        ++iterations;
    }
    const double reference = seconds(basePath, statements, language);
    if (reference <= 0) {
        state.SkipWithError("the reference statements were refused");
        return;
    }
    state.counters["statements"] = statements.size();
    state.counters["reference_ms"] = reference * 1000;
    state.counters["vs_reference"] = total / iterations / reference;
}

} // namespace referenceStatements
