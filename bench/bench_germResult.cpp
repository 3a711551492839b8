// Result-form rows (code 27) on 100k main records and 1M source records: a page of 1000 rows with
// a linked column and three result fields of two sources each (two of the six sources give the
// same statement, which runs once), through the request engine and as the very statements the
// engine ran, run through the bare SQLite C API on the same file with the base's collations and
// functions. The counter "statements" is the number of statements the engine ran for one page,
// "vs_reference" the engine's time over the reference's; "indexed" is 1 when both source link
// columns carry their index. Run by hand: build/bench/bench_germResult.
#include "germWorld.h"
#include "referenceStatements.h"

#include "data/Germ.h"
#include "data/requestText.h"

#include <benchmark/benchmark.h>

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

const QStringList Records = {
    "INSERT INTO t4 (f0, f1) VALUES (1, 'North'), (2, 'South')",
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
    "INSERT INTO t1 (f0, f1, f2, f3) SELECT i, 'Account ' || i, i % 500, i % 3 FROM n",
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 700000) "
    "INSERT INTO t2 (f1, f2, f3, f4) SELECT (i * 7919) % 100000 + 1, ((i * 37) % 4001 - 1000) / 4.0, "
    "2457000 + i % 365, CASE i % 3 WHEN 0 THEN 'card' ELSE 'cash' END FROM n",
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) "
    "INSERT INTO t3 (f1, f2, f3) SELECT (i * 104729) % 100000 + 1, (i % 801) / 4.0, 2457000 + i % 365 FROM n",
};

GermWorld &world()
{
    return *currentGermWorld();
}

// The rows of the answer.
int servePage()
{
    GermTestHost *host = world().host.get();
    host->answers.clear();
    Germ::Serve(host, Enums::RC_ReadResult, Page.toUtf8());
    const QByteArray answer = host->answers.value(0).payload;
    return answer.isEmpty() ? 0 : Req::splitDrop(Req::splitKeep(QString::fromUtf8(answer), Req::Part).value(3), Req::Item).size();
}

void BM_ResultPageEngine(benchmark::State &state)
{
    const QStringList statements = referenceStatements::captured(world().host->getDB(false), [] { servePage(); });
    int rows = 0;
    referenceStatements::measure(
        state, [&rows] { rows = servePage(); }, world().fixture.basePath(), statements,
        Translator::instance->currentLanguage());
    state.counters["rows"] = rows;
    state.counters["indexed"] =
        ProjectFixture::firstColumn(world().host->getDB(false),
                                    QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                                                   "('ix_t2_f1', 'ix_t3_f1')"))
            .value(0)
        == QLatin1String("2");
}

} // namespace

BENCHMARK(BM_ResultPageEngine)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    return runGermBenchmarks(argc, argv, Structure, Records);
}
