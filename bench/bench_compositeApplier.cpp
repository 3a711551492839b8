// Rewriting a Composite field in every record after its formula changed: "[Name] [City.Title]"
// (one link step) over 100k records, against the same texts written by one set-based UPDATE in the
// sqlite3 shell on the same file; vs_shell is the ratio of the two times.
#include "runCoreBenchmarks.h"
#include "OM/omObject.h"
#include "data/dbHelper.h"
#include "sqldriver/SQLiteDriver.h"
#include "structure/CompositeApplier.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace {

// Compares two ways of filling the Card of each client on one temporary base. World creates the
// file with its tables and records; the benchmark then lets CompositeApplier work step by step
// over the open connection, and afterwards hands the same file to the sqlite3 shell in a separate
// process. The Card is empty only before the first run; later runs overwrite the texts the shell
// left there.
const int Records = 100000;
const int Cities = 1000;

// Cities (1) with a Title, Clients (2) with a Name, a City and the Card to rewrite.
const QString Structure = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DB ver=\"4.5\">\n<OO nid=\"3\" seq=\"1,2\">"
    "<O id=\"1\" t=\"1\" n=\"Cities\" sf=\"-1\" sf2=\"-1\" ><FF nid=\"2\">"
    "<F id=\"1\" t=\"1\" d=\"1\" tab=\"1\" n=\"Title\" sub=\"1\"/></FF></O>"
    "<O id=\"2\" t=\"1\" n=\"Clients\" sf=\"-1\" sf2=\"-1\" ><FF nid=\"4\">"
    "<F id=\"1\" t=\"1\" d=\"1\" tab=\"1\" n=\"Name\" sub=\"1\"/>"
    "<F id=\"2\" t=\"10\" d=\"1\" tab=\"1\" n=\"City\" oid=\"1\" def=\"\" />"
    "<F id=\"3\" t=\"9\" d=\"2\" tab=\"1\" n=\"Card\" fla=\"[Name] [City.Title]\"/></FF></O></OO>\n<VF></VF></DB>");

class World
{
public:
    World()
    {
        objects = DB::StructureObjects(Structure);
        base = QSqlDatabase::addDatabase(SQLiteDriver::DriverName, QStringLiteral("bench"));
        base.setDatabaseName(path());
        base.open();
        QSqlQuery query(base);
        query.exec(QStringLiteral("CREATE TABLE t1 (f0 INTEGER PRIMARY KEY AUTOINCREMENT, f1 TEXT)"));
        query.exec(QStringLiteral("CREATE TABLE t2 (f0 INTEGER PRIMARY KEY AUTOINCREMENT, f1 TEXT, f2 INTEGER, f3 TEXT)"));
        query.exec(QStringLiteral("CREATE INDEX ix_t2_f2 ON t2 (f2)"));
        // One transaction holds all 101000 inserts; otherwise SQLite would commit each one alone.
        // It must be committed before the shell opens the file, since another process sees only
        // committed rows.
        base.transaction();
        query.prepare(QStringLiteral("INSERT INTO t1 (f1) VALUES (?)"));
        for (int k = 1; k <= Cities; ++k) {
            query.addBindValue(QStringLiteral("City %1").arg(k));
            query.exec();
        }
        query.prepare(QStringLiteral("INSERT INTO t2 (f1, f2) VALUES (?, ?)"));
        for (int k = 1; k <= Records; ++k) {
            query.addBindValue(QStringLiteral("Client %1").arg(k));
            // Client 1 gets city 2, client 999 city 1000 and client 1000 city 1, so every city has
            // 100 clients and each link finds a record.
            query.addBindValue(k % Cities + 1);
            query.exec();
        }
        base.commit();
    }
    // The member handle has to be emptied before removeDatabase, because Qt warns of a connection
    // still in use while a copy of it exists. The directory is removed after this body, once the
    // base is closed.
    ~World()
    {
        qDeleteAll(objects);
        base.close();
        base = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    }
    QString path() const { return dir.filePath(QStringLiteral("Vexa4_5.vdb")); }
    omObject *object(int id) const
    {
        for (omObject *each : objects) {
            if (each->id == id)
                return each;
        }
        return nullptr;
    }

    QTemporaryDir dir;
    QSqlDatabase base;
    QList<omObject *> objects;
};

// The seconds the shell reports for the set-based UPDATE that writes the same texts (its own
// start not counted); -1 when the shell cannot run it.
double shellSeconds(const QString &basePath)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), basePath});
    // IFNULL keeps a null name or a missing city from turning the whole text null. Client 1,
    // linked to city 2, becomes "Client 1 City 2".
    shell.write(".timer on\nUPDATE t2 SET f3 = IFNULL(f1, '') || ' ' || "
                "IFNULL((SELECT f1 FROM t1 WHERE t1.f0 = t2.f2), '');\n");
    // The end of input is what makes the shell quit; without it the unlimited wait below would not
    // end.
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    static const QRegularExpression real(QStringLiteral("Run Time: real ([0-9.]+)"));
    const QRegularExpressionMatch match = real.match(QString::fromUtf8(shell.readAllStandardOutput()));
    return shell.exitCode() == 0 && match.hasMatch() ? match.captured(1).toDouble() : -1;
}

void BM_applyComposite100k(benchmark::State &state)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty()) {
        state.SkipWithError("the sqlite3 shell is not installed");
        return;
    }
    World world;
    double applied = 0;
    double shell = 0;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        CompositeApplier applier([&world](int id) { return world.object(id); });
        applier.prepare(&world.base, *world.object(2), 3);
        applier.start();
        while (applier.step(40))
            QCoreApplication::processEvents();
        applied += timer.nsecsElapsed() / 1e9;
        if (!applier.succeeded()) {
            state.SkipWithError("the application failed");
            break;
        }
        // Keeps the shell's run out of the benchmark's own time. The shell writes to the same
        // file, so no write transaction may still be open on the connection here.
        state.PauseTiming();
        const double seconds = shellSeconds(world.path());
        state.ResumeTiming();
        if (seconds < 0) {
            state.SkipWithError("the shell failed");
            break;
        }
        shell += seconds;
        ++runs;
    }
    state.SetItemsProcessed(state.iterations() * Records);
    // After three full runs with totals of 1.2 s applied and 0.6 s in the shell, shell_ms is 200
    // and vs_shell is 2.
    if (runs > 0 && shell > 0) {
        state.counters["shell_ms"] = shell / runs * 1000;
        state.counters["vs_shell"] = applied / shell;
    }
}
// A fixed count keeps the framework from calling the function repeatedly to find one, which would
// build the whole base anew each time.
BENCHMARK(BM_applyComposite100k)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runCoreBenchmarks(argc, argv);
}
