// The project base driver against the bare SQLite C API on the same file with the same collations
// and functions registered: a list page of 1000 rows out of a million with an UPPER(...) LIKE
// filter, sorted BINARY and LOCALE, and 100k inserts in one transaction through one prepared
// statement. The counter "vs_reference" is the driver's time over the C API's for the same work.
// Run by hand: build/bench/bench_sqliteDriver.

#include "referenceStatements.h"

#include "sqldriver/SQLiteDriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int TableRows = 1000000;
constexpr int InsertRows = 100000;

// The wildcard on both sides and the UPPER call leave SQLite no choice but to test the name of
// each row. Three of the 16 possible syllable sequences of name() contain "an", so 187500 of the
// million rows pass and have to be sorted.
const QString PageFilter = QStringLiteral("WHERE UPPER(f1) LIKE '%AN%'");
// The sort has to settle the first 3000 matches: 2000 are skipped and 1000 returned.
const QString PageTail = QStringLiteral(" LIMIT 1000 OFFSET 2000");

QTemporaryDir &folder()
{
    // Made at the first call and deleted after main returns, by which time main has closed the
    // connection to the file inside.
    static QTemporaryDir dir;
    return dir;
}

QString basePath()
{
    return folder().filePath(QStringLiteral("bench.vdb"));
}

QSqlDatabase connection()
{
    // The first call opens the connection, later calls find it by name. The driver must already be
    // registered, which main does first.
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
        // The remainder keeps the index within the 16 syllables. For seed 0 the indexes are 0, 9
        // and 14 and the last seed is 2802067423, which gives "Anžuко 423".
        text += QString::fromUtf8(syllables[seed % 16]);
        // Unsigned arithmetic wraps at 32 bits. The low four bits depend only on the previous low
        // four, so there are 16 syllable sequences and, with 1000 numbers, at most 16000 different
        // names: the table holds many equal ones.
        seed = seed * 1103515245u + 12345u;
    }
    text[0] = text[0].toUpper();
    return text + QLatin1Char(' ') + QString::number(seed % 1000);
}

void fillTable()
{
    // Both page benchmarks call this, and the library may enter each of them several times; the
    // flag keeps the million rows from being inserted again.
    static bool filled = false;
    if (filled)
        return;
    QSqlDatabase db = connection();
    QSqlQuery query(db);
    query.exec(QStringLiteral("CREATE TABLE t1 (f0 INTEGER PRIMARY KEY AUTOINCREMENT, f1 TEXT, f2 REAL default 0)"));
    // One transaction for all rows, as otherwise SQLite would commit after each insert.
    db.transaction();
    query.prepare(QStringLiteral("INSERT INTO t1 (f1, f2) VALUES (?, ?)"));
    for (int i = 0; i < TableRows; ++i) {
        // Multiplying by a large odd number, wrapping at 32 bits, spreads neighbouring seeds
        // apart, so the rows are not stored in the order of their names.
        query.addBindValue(name(quint32(i) * 2654435761u));
        query.addBindValue(double(i % 977) * 1.5);
        query.exec();
    }
    db.commit();
    filled = true;
}

QString pageStatement(const QString &collation)
{
    // Both the driver and the C API get their statement from here, so they run the same text. The
    // collation goes in unquoted and has to be a plain name known to the connection.
    return QLatin1String("SELECT f0, f1, f2 FROM t1 ") + PageFilter + QLatin1String(" ORDER BY f1 COLLATE ") + collation
           + PageTail;
}

int readPage(const QString &collation)
{
    QSqlQuery query(connection());
    // Has to be set before exec; the rows are read once in order, so the result need not keep
    // those already passed.
    query.setForwardOnly(true);
    query.exec(pageStatement(collation));
    int rows = 0;
    while (query.next()) {
        benchmark::DoNotOptimize(query.value(1).toString());
        ++rows;
    }
    return rows;
}

void pageThroughTheDriver(benchmark::State &state, const QString &collation)
{
    // Filling comes before measure, so the inserts stay out of the compared times.
    fillTable();
    int rows = 0;
    referenceStatements::measure(
        state, [&rows, &collation] { rows = readPage(collation); }, basePath(), {pageStatement(collation)},
        QStringLiteral("en"));
    // Holds the row count of the last driver run, 1000 when the page is full.
    state.counters["rows"] = rows;
}

void BM_PageBinaryDriver(benchmark::State &state)
{
    pageThroughTheDriver(state, QStringLiteral("BINARY"));
}

void BM_PageLocaleDriver(benchmark::State &state)
{
    pageThroughTheDriver(state, QStringLiteral("LOCALE"));
}

void prepareInsertTable()
{
    // Dropping the table gives each side an empty one whose f0 starts at 1 again, so neither pays
    // for the rows of the other.
    QSqlQuery query(connection());
    query.exec(QStringLiteral("DROP TABLE IF EXISTS t2"));
    query.exec(QStringLiteral("CREATE TABLE t2 (f0 INTEGER PRIMARY KEY AUTOINCREMENT, f1 TEXT, f2 REAL default 0, "
                              "f3 INTEGER default 0)"));
}

const QString InsertStatement = QStringLiteral("INSERT INTO t2 (f1, f2, f3) VALUES (?, ?, ?)");

void insertThroughTheDriver()
{
    QSqlDatabase db = connection();
    db.transaction();
    QSqlQuery query(db);
    query.prepare(InsertStatement);
    // The names are built inside the loop here and in insertThroughTheCApi, so their cost weighs
    // on both sides. The three values must stay the same in both.
    for (int i = 0; i < InsertRows; ++i) {
        query.addBindValue(name(quint32(i)));
        query.addBindValue(i * 0.5);
        query.addBindValue(2451545 + i);
        query.exec();
    }
    db.commit();
}

// The same rows through one prepared statement of the C API; false when SQLite refuses one.
bool insertThroughTheCApi(sqlite3 *db)
{
    sqlite3_stmt *statement = nullptr;
    const QByteArray sql = InsertStatement.toUtf8();
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(db, sql.constData(), sql.size(), &statement, nullptr) != SQLITE_OK)
        return false;
    bool ok = true;
    for (int i = 0; i < InsertRows && ok; ++i) {
        const QByteArray text = name(quint32(i)).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since the binding stays after the reset
        // while text is gone at the end of the pass.
        sqlite3_bind_text(statement, 1, text.constData(), text.size(), SQLITE_TRANSIENT);
        sqlite3_bind_double(statement, 2, i * 0.5);
        sqlite3_bind_int64(statement, 3, 2451545 + i);
        ok = sqlite3_step(statement) == SQLITE_DONE;
        // A statement that has been stepped must be reset before new values can be bound.
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    // The exec comes first in the condition, so the transaction is ended either way; a successful
    // ROLLBACK still returns false because of ok.
    return sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
}

void BM_InsertDriver(benchmark::State &state)
{
    double driver = 0;
    double reference = 0;
    int iterations = 0;
    const referenceStatements::Connection api(basePath(), QStringLiteral("en"), false);
    for (auto _ : state) {
        // The library's own time covers only the driver's inserts. The C API's part runs while
        // that clock is paused and is timed by the QElapsedTimer alone.
        state.PauseTiming();
        prepareInsertTable();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        insertThroughTheDriver();
        driver += timer.nsecsElapsed() / 1e9;

        state.PauseTiming();
        prepareInsertTable();
        // Restarted after the table is made anew, so only the inserts count.
        timer.restart();
        if (!api.handle() || !insertThroughTheCApi(api.handle())) {
            state.SkipWithError("the C API refused the inserts");
            break;
        }
        reference += timer.nsecsElapsed() / 1e9;
        ++iterations;
        // The clock must run again here, because the next pass begins by pausing it.
        state.ResumeTiming();
    }
    // A failure in the first pass leaves both at zero, and there is nothing to divide by.
    if (iterations > 0 && reference > 0) {
        state.counters["reference_ms"] = reference / iterations * 1000;
        // Sums over the same passes give the ratio of the means: 0.6 s against 0.5 s is 1.2.
        state.counters["vs_reference"] = driver / reference;
    }
}

} // namespace

BENCHMARK(BM_PageBinaryDriver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageLocaleDriver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertDriver)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SQLiteDriver::registerDriver();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The temporary handle is gone at the end of this statement, so no copy is in use when
    // removeDatabase runs.
    QSqlDatabase::database(QStringLiteral("bench")).close();
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return 0;
}
