// Result-form rows (code 27) on 100k main records and 1M source records: a page of 1000 rows with
// a linked column and three result fields of two sources each, through the request engine and
// as the very statements the engine ran, replayed by the sqlite3 shell on the same file. The
// counter "statements" is the number of statements the engine ran for one page; "indexed" is 1
// when both source link columns carry their index. The shell's own start is measured apart.
// Run by hand: build/bench/bench_germResult (needs the sqlite3 shell).

#include "GermTestHost.h"
#include "ProjectFixture.h"

#include "OM/form/omForm.h"
#include "OM/omObject.h"
#include "classes/Translator.h"
#include "classes/usefulFunctions.h"
#include "classes/vexaResources.h"
#include "data/Germ.h"
#include "data/dbHelper.h"
#include "sqldriver/SQLiteDriver.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString Structure = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DB ver=\"4.5\" pname=\"Bench\">\n"
    "<OO nid=\"11\" seq=\"1,2,3,4\">"
    "<O id=\"1\" t=\"1\" n=\"Accounts\" sf=\"1\" s=\"1\" sf2=\"-1\" lp=\"1\" ><FF nid=\"4\">"
    "<F id=\"1\" t=\"1\" d=\"1\" tab=\"1\" n=\"Name\" sub=\"1\"/><F id=\"2\" t=\"2\" d=\"1\" tab=\"1\" n=\"Limit\" dec=\"2\"/>"
    "<F id=\"3\" t=\"10\" d=\"1\" tab=\"1\" n=\"Region\" oid=\"4\" def=\"\" /></FF></O>"
    "<O id=\"2\" t=\"1\" n=\"Payments\" sf=\"-1\" sf2=\"-1\" lp=\"1\" ><FF nid=\"5\">"
    "<F id=\"1\" t=\"10\" d=\"1\" tab=\"1\" n=\"Account\" oid=\"1\" def=\"\" /><F id=\"2\" t=\"2\" d=\"1\" tab=\"1\" n=\"Amount\" dec=\"2\"/>"
    "<F id=\"3\" t=\"3\" d=\"1\" tab=\"1\" n=\"Paid\" v=\"0\"/><F id=\"4\" t=\"8\" d=\"1\" tab=\"1\" n=\"Kind\" var=\"Y2FzaCxjYXJk\" v=\"0\" stl=\"0\"/></FF></O>"
    "<O id=\"3\" t=\"1\" n=\"Charges\" sf=\"-1\" sf2=\"-1\" lp=\"1\" ><FF nid=\"4\">"
    "<F id=\"1\" t=\"10\" d=\"1\" tab=\"1\" n=\"Account\" oid=\"1\" def=\"\" /><F id=\"2\" t=\"2\" d=\"1\" tab=\"1\" n=\"Sum\" dec=\"2\"/>"
    "<F id=\"3\" t=\"3\" d=\"1\" tab=\"1\" n=\"Date\" v=\"0\"/></FF></O>"
    "<O id=\"4\" t=\"1\" n=\"Regions\" sf=\"1\" s=\"1\" sf2=\"-1\" lp=\"1\" ><FF nid=\"2\">"
    "<F id=\"1\" t=\"1\" d=\"1\" tab=\"1\" n=\"Title\" sub=\"1\"/></FF></O></OO>\n"
    "<VF><FR t=\"2\" id=\"10\" n=\"Balances\" oid=\"1\" btn=\"1\" etabs=\"1\" rt=\"2\" nrfid=\"4\" ><FF><F id=\"1\" t=\"1\" l=\"1\" /></FF><RF>"
    "<C id=\"1\" n=\"Balance\" dec=\"2\" tot=\"1\" cd=\"1\" cp=\"1\" ><CS oid=\"2\" lfid=\"1\" sfid=\"2\" plus=\"1\" /><CS oid=\"3\" lfid=\"1\" sfid=\"2\" /></C>"
    "<C id=\"2\" n=\"Before\" dec=\"2\" tot=\"1\" cd=\"2\" cp=\"1\" ><CS oid=\"2\" lfid=\"1\" sfid=\"2\" plus=\"1\" date_f=\"[Paid]\" />"
    "<CS oid=\"3\" lfid=\"1\" sfid=\"2\" date_f=\"[Date]\" /></C>"
    "<C id=\"3\" n=\"Cash\" dec=\"2\" cd=\"1\" cp=\"1\" ><CS oid=\"2\" lfid=\"1\" sfid=\"2\" plus=\"1\" cond=\"[Kind]=cash\" />"
    "<CS oid=\"3\" lfid=\"1\" sfid=\"2\" /></C></RF></FR></VF></DB>");

const QString Page = QStringLiteral("1||;10||;1||.0||:1||.1||:1||.3||,4||.1||;||;1000||,50000||;||;||;2457100||;");

// The project base, its structure and the engine's host, built once.
struct Bench
{
    QTemporaryDir dir;
    QList<omObject *> objects;
    QList<omForm *> forms;
    std::unique_ptr<GermTestHost> host;
    QStringList statements;
    bool recording = false;

    QString basePath() const { return dir.filePath(QStringLiteral("Vexa4_5.vdb")); }
};

int traced(unsigned type, void *context, void *, void *sql)
{
    auto *bench = static_cast<Bench *>(context);
    const char *text = static_cast<const char *>(sql);
    if (type == SQLITE_TRACE_STMT && text[0] != '-' && bench->recording)
        bench->statements.append(QString::fromUtf8(text));
    return 0;
}

Bench *made = nullptr;

Bench &bench()
{
    if (made)
        return *made;
    made = new Bench;
    made->objects = DB::StructureObjects(Structure);
    made->forms = DB::StructureForms(Structure);
    {
        QSqlDatabase base = QSqlDatabase::addDatabase(SQLiteDriver::DriverName, QStringLiteral("fill"));
        base.setDatabaseName(made->basePath());
        base.open();
        for (const omObject *object : qAsConst(made->objects))
            DB::AddColumns(&base, object);
        QSqlQuery query(base);
        base.transaction();
        query.exec(QStringLiteral("INSERT INTO t4 (f0, f1) VALUES (1, 'North'), (2, 'South')"));
        query.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                                  "INSERT INTO t1 (f0, f1, f2, f3) SELECT i, 'Account ' || i, i % 500, i % 3 FROM n"));
        query.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 700000) "
                                  "INSERT INTO t2 (f1, f2, f3, f4) SELECT (i * 7919) % 100000 + 1, ((i * 37) % 4001 - 1000) / 4.0, "
                                  "2457000 + i % 365, CASE i % 3 WHEN 0 THEN 'card' ELSE 'cash' END FROM n"));
        query.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) "
                                  "INSERT INTO t3 (f1, f2, f3) SELECT (i * 104729) % 100000 + 1, (i % 801) / 4.0, 2457000 + i % 365 FROM n"));
        base.commit();
        query.finish();
        base.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    made->host = std::make_unique<GermTestHost>(made->objects, made->basePath(), made->forms);
    QSqlDatabase *db = made->host->getDB(false);
    sqlite3_trace_v2(static_cast<SQLiteDriver *>(db->driver())->connection(), SQLITE_TRACE_STMT, traced, made);
    return *made;
}

int servePage(Bench &b)
{
    b.host->answers.clear();
    Germ::Serve(b.host.get(), Enums::RC_ReadResult, Page.toUtf8());
    const QByteArray &answer = b.host->answers.value(0).payload;
    return answer.count("||:") + (answer.isEmpty() ? 0 : 1);
}

// Wall time of the sqlite3 shell running the script on the base, output discarded; -1 on failure.
double shellSeconds(const QString &basePath, const QString &script)
{
    QProcess shell;
    QElapsedTimer timer;
    timer.start();
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), basePath});
    shell.waitForStarted();
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (shell.exitCode() != 0 || !shell.readAllStandardError().isEmpty())
        return -1;
    return seconds;
}

void runShell(benchmark::State &state, const QString &script)
{
    Bench &b = bench();
    b.host->closeBase(); // the shell reads the file alone, as the engine did
    for (auto _ : state) {
        const double seconds = shellSeconds(b.basePath(), script);
        if (seconds < 0) {
            state.SkipWithError("the sqlite3 shell failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
    QSqlDatabase *db = b.host->getDB(false);
    sqlite3_trace_v2(static_cast<SQLiteDriver *>(db->driver())->connection(), SQLITE_TRACE_STMT, traced, &b);
}

void BM_ResultPageEngine(benchmark::State &state)
{
    Bench &b = bench();
    b.statements.clear();
    b.recording = true;
    state.counters["rows"] = servePage(b);
    b.recording = false;
    state.counters["statements"] = b.statements.size();
    state.counters["indexed"] =
        ProjectFixture::firstColumn(b.host->getDB(false),
                                    QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                                                   "('ix_t2_f1', 'ix_t3_f1')"))
                .value(0)
            == QLatin1String("2");
    for (auto _ : state)
        benchmark::DoNotOptimize(servePage(b));
}

void BM_ResultPageShell(benchmark::State &state)
{
    Bench &b = bench();
    if (b.statements.isEmpty()) {
        b.recording = true;
        servePage(b);
        b.recording = false;
    }
    runShell(state, QLatin1String(".output /dev/null\n") + b.statements.join(QLatin1String(";\n"))
                        + QLatin1String(";\n"));
}

void BM_ShellStart(benchmark::State &state)
{
    runShell(state, QStringLiteral(".output /dev/null\nSELECT 1;\n"));
}

} // namespace

BENCHMARK(BM_ResultPageEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultPageShell)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ShellStart)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    initVexaResources();
    Translator translator(QStringLiteral("en"));
    translator.loadAll();
    usefulFunctions useful;
    SQLiteDriver::registerDriver();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (made) {
        qDeleteAll(made->objects);
        qDeleteAll(made->forms);
        delete made;
    }
    return 0;
}
