// The project base driver against the sqlite3 shell on the same file: a list page of 1000 rows
// out of a million with an UPPER(...) LIKE filter, sorted BINARY and LOCALE, and 100k inserts in
// one transaction. Run by hand: build/bench/bench_sqliteDriver (needs the sqlite3 shell).

#include "sqldriver/SQLiteDriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int TableRows = 1000000;
constexpr int InsertRows = 100000;

const QString PageFilter = QStringLiteral("WHERE UPPER(f1) LIKE '%AN%'");
const QString PageTail = QStringLiteral(" LIMIT 1000 OFFSET 2000");

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString basePath()
{
    return folder().filePath(QStringLiteral("bench.vdb"));
}

QSqlDatabase connection()
{
    if (!QSqlDatabase::contains(QStringLiteral("bench"))) {
        QSqlDatabase db = QSqlDatabase::addDatabase(SQLiteDriver::DriverName, QStringLiteral("bench"));
        db.setDatabaseName(basePath());
        db.open();
    }
    return QSqlDatabase::database(QStringLiteral("bench"));
}

// Names of clients in three scripts: Latin, Lithuanian and Cyrillic syllables.
QString name(quint32 seed)
{
    static const char *const syllables[] = {"an", "ber", "kas", "mi", "to", "ras", "li", "ne",
                                            "ša", "žu", "ėl", "ių", "ан", "ёл", "ко", "ри"};
    QString text;
    for (int i = 0; i < 3; ++i) {
        text += QString::fromUtf8(syllables[seed % 16]);
        seed = seed * 1103515245u + 12345u;
    }
    text[0] = text[0].toUpper();
    return text + QLatin1Char(' ') + QString::number(seed % 1000);
}

void fillTable()
{
    static bool filled = false;
    if (filled)
        return;
    QSqlDatabase db = connection();
    QSqlQuery query(db);
    query.exec(QStringLiteral("CREATE TABLE t1 (f0 INTEGER PRIMARY KEY AUTOINCREMENT, f1 TEXT, f2 REAL default 0)"));
    db.transaction();
    query.prepare(QStringLiteral("INSERT INTO t1 (f1, f2) VALUES (?, ?)"));
    for (int i = 0; i < TableRows; ++i) {
        query.addBindValue(name(quint32(i) * 2654435761u));
        query.addBindValue(double(i % 977) * 1.5);
        query.exec();
    }
    db.commit();
    filled = true;
}

// Wall time of the sqlite3 shell running the script on the base, output discarded.
double shellSeconds(const QString &script)
{
    QProcess shell;
    QElapsedTimer timer;
    timer.start();
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), basePath()});
    shell.waitForStarted();
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (shell.exitCode() != 0 || !shell.readAllStandardError().isEmpty())
        return -1;
    return seconds;
}

int readPage(const QString &collation)
{
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    query.exec(QLatin1String("SELECT f0, f1, f2 FROM t1 ") + PageFilter + QLatin1String(" ORDER BY f1 COLLATE ")
               + collation + PageTail);
    int rows = 0;
    while (query.next()) {
        benchmark::DoNotOptimize(query.value(1).toString());
        ++rows;
    }
    return rows;
}

void BM_PageBinaryDriver(benchmark::State &state)
{
    fillTable();
    for (auto _ : state)
        state.counters["rows"] = readPage(QStringLiteral("BINARY"));
}

void BM_PageLocaleDriver(benchmark::State &state)
{
    fillTable();
    for (auto _ : state)
        state.counters["rows"] = readPage(QStringLiteral("LOCALE"));
}

void BM_PageBinaryShell(benchmark::State &state)
{
    fillTable();
    connection().close(); // the shell reads the file alone, as the driver did
    const QString script = QLatin1String(".output /dev/null\nSELECT f0, f1, f2 FROM t1 ") + PageFilter
                           + QLatin1String(" ORDER BY f1 COLLATE BINARY") + PageTail + QLatin1String(";\n");
    for (auto _ : state) {
        const double seconds = shellSeconds(script);
        if (seconds < 0) {
            state.SkipWithError("the sqlite3 shell failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
    connection().open();
}

void prepareInsertTable()
{
    QSqlQuery query(connection());
    query.exec(QStringLiteral("DROP TABLE IF EXISTS t2"));
    query.exec(QStringLiteral("CREATE TABLE t2 (f0 INTEGER PRIMARY KEY AUTOINCREMENT, f1 TEXT, f2 REAL default 0, "
                              "f3 INTEGER default 0)"));
}

void BM_InsertDriver(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        prepareInsertTable();
        state.ResumeTiming();
        QSqlDatabase db = connection();
        db.transaction();
        QSqlQuery query(db);
        query.prepare(QStringLiteral("INSERT INTO t2 (f1, f2, f3) VALUES (?, ?, ?)"));
        for (int i = 0; i < InsertRows; ++i) {
            query.addBindValue(name(quint32(i)));
            query.addBindValue(i * 0.5);
            query.addBindValue(2451545 + i);
            query.exec();
        }
        db.commit();
    }
}

void BM_InsertShell(benchmark::State &state)
{
    QString script = QStringLiteral("BEGIN;\n");
    for (int i = 0; i < InsertRows; ++i)
        script += QStringLiteral("INSERT INTO t2 (f1, f2, f3) VALUES ('%1', %2, %3);\n")
                      .arg(name(quint32(i)), QString::number(i * 0.5), QString::number(2451545 + i));
    script += QStringLiteral("COMMIT;\n");
    for (auto _ : state) {
        prepareInsertTable();
        connection().close();
        const double seconds = shellSeconds(script);
        connection().open();
        if (seconds < 0) {
            state.SkipWithError("the sqlite3 shell failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

} // namespace

BENCHMARK(BM_PageBinaryDriver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageBinaryShell)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_PageLocaleDriver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertDriver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertShell)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SQLiteDriver::registerDriver();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QSqlDatabase::database(QStringLiteral("bench")).close();
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return 0;
}
