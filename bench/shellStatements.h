#pragma once

// The statements a piece of engine work runs on its connection, captured so that the sqlite3
// shell can run the very same statements on the same file, and the time the shell takes for
// them. Shared by the benchmarks that hold the engine against the shell.

#include "sqldriver/SQLiteDriver.h"

#include <sqlite3.h>

#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QStringList>

#include <functional>

namespace shellStatements {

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

// The seconds the shell reports for the statements on the base file, on the second of two runs in
// one process (a warm cache, as the engine has it; the shell's own start is not counted).
inline double shellSeconds(const QString &basePath, const QStringList &statements)
{
    QString script = QStringLiteral(".output /dev/null\n");
    for (int run = 0; run < 2; ++run) {
        if (run == 1)
            script += QStringLiteral(".timer on\n");
        for (const QString &statement : statements)
            script += statement + QStringLiteral(";\n");
    }
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), basePath});
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    static const QRegularExpression real(QStringLiteral("Run Time: real ([0-9.]+)"));
    double seconds = 0;
    auto matches = real.globalMatch(QString::fromUtf8(shell.readAllStandardOutput() + shell.readAllStandardError()));
    while (matches.hasNext())
        seconds += matches.next().captured(1).toDouble();
    return seconds;
}

} // namespace shellStatements
