// The request engine on a base of 1M records of an object with two Object fields: a list page
// ("L" with a text filter, LOCALE sort, two link columns, totals, then "D") and the page of a
// record selected deep in the sorted list. Each is compared with the statements the engine ran,
// captured from the connection and run by the sqlite3 shell with BINARY in place of LOCALE (the
// shell has no LOCALE collation), timed by the shell itself (".timer on", second run of two).
// The engine is also timed with a BINARY sort, which leaves only its own work on top of the
// same statements.
#include "germWorld.h"
#include "shellStatements.h"

#include "data/Germ.h"

#include <benchmark/benchmark.h>

namespace {

const QString Structure = QStringLiteral(
    "<DB ver=\"4.5\"><OO nid=\"4\" seq=\"1,2,3\">"
    "<O id=\"1\" t=\"1\" n=\"Cities\" sf=\"1\" s=\"1\" sf2=\"-1\" ><FF nid=\"2\"><F id=\"1\" t=\"1\" d=\"1\" tab=\"1\" n=\"Title\" sub=\"1\"/></FF></O>"
    "<O id=\"2\" t=\"1\" n=\"Companies\" sf=\"1\" s=\"1\" sf2=\"-1\" ><FF nid=\"2\"><F id=\"1\" t=\"1\" d=\"1\" tab=\"1\" n=\"Name\" sub=\"1\"/></FF></O>"
    "<O id=\"3\" t=\"1\" n=\"People\" sf=\"1\" s=\"1\" sf2=\"-1\" ><FF nid=\"5\"><F id=\"1\" t=\"1\" d=\"1\" tab=\"1\" n=\"Name\" sub=\"1\"/>"
    "<F id=\"2\" t=\"10\" d=\"1\" tab=\"1\" n=\"City\" oid=\"1\" def=\"\" /><F id=\"3\" t=\"10\" d=\"1\" tab=\"1\" n=\"Company\" oid=\"2\" def=\"\" />"
    "<F id=\"4\" t=\"2\" d=\"1\" tab=\"1\" n=\"Amount\" dec=\"2\" niv=\"0\"/></FF></O></OO><VF></VF></DB>");

const QStringList Records = {
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
    "INSERT INTO t1 (f1) SELECT 'City ' || i FROM n",
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
    "INSERT INTO t2 (f1) SELECT 'Company ' || i FROM n",
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
    "INSERT INTO t3 (f1, f2, f3, f4) SELECT CASE i % 6 WHEN 0 THEN 'Anna' WHEN 1 THEN 'Ivan' WHEN 2 THEN 'Bob' "
    "WHEN 3 THEN 'Olga' WHEN 4 THEN 'Dana' ELSE 'Petr' END || ' ' || ((i * 7919) % 1000003), "
    "i % 1000 + 1, (i * 31) % 1000 + 1, (i % 10000) / 100.0 FROM n",
};

QString listRequest(const QString &collation, const QString &select)
{
    return QStringLiteral("3||;L||;t3||;3||.0||:3||.1||:3||.2||,1||.1||:3||.3||,2||.1||:3||.4||;1||,1||.ANNA%1||;"
                          "1000||,0||;%2:1:ASC||;4:2|||3||;D||;||;3||.1||:3||.2||,1||.1||:3||.3||,2||.1||:3||.4")
        .arg(select, collation);
}

GermWorld &world()
{
    return *currentGermWorld();
}

QByteArray serve(const QString &payload)
{
    GermTestHost *host = world().host.get();
    host->answers.clear();
    Germ::Serve(host, 4, payload.toUtf8());
    return host->answers.isEmpty() ? QByteArray() : host->answers.first().payload;
}

// The statements the engine runs for the request, as the shell can run them.
QStringList capturedStatements(const QString &payload)
{
    QStringList statements = shellStatements::captured(world().host->getDB(false), [&payload] { serve(payload); });
    statements.replaceInStrings(QStringLiteral("COLLATE LOCALE"), QStringLiteral("COLLATE BINARY"));
    return statements;
}

void runEngine(benchmark::State &state, const QString &payload)
{
    QByteArray answer;
    for (auto _ : state)
        answer = serve(payload);
    if (!answer.startsWith("L||;1000000||;"))
        state.SkipWithError(answer.left(200).constData());
    state.counters["statements"] = capturedStatements(payload).size();
}

void runShell(benchmark::State &state, const QString &payload)
{
    const QStringList statements = capturedStatements(payload);
    for (auto _ : state)
        state.SetIterationTime(shellStatements::shellSeconds(world().fixture.basePath(), statements));
    state.counters["statements"] = statements.size();
}

// A record deep in the list: an Anna whose name sorts about two thirds down.
const QString Deep = QStringLiteral("||:100||,600000||.-1");

void BM_EngineListPage(benchmark::State &state) { runEngine(state, listRequest(QStringLiteral("0"), QString())); }
void BM_EngineListPageBinary(benchmark::State &state) { runEngine(state, listRequest(QStringLiteral("1"), QString())); }
void BM_ShellListPage(benchmark::State &state) { runShell(state, listRequest(QStringLiteral("0"), QString())); }
void BM_EngineSelectedPage(benchmark::State &state) { runEngine(state, listRequest(QStringLiteral("0"), Deep)); }
void BM_EngineSelectedPageBinary(benchmark::State &state) { runEngine(state, listRequest(QStringLiteral("1"), Deep)); }
void BM_ShellSelectedPage(benchmark::State &state) { runShell(state, listRequest(QStringLiteral("0"), Deep)); }

} // namespace

BENCHMARK(BM_EngineListPage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EngineListPageBinary)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShellListPage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_EngineSelectedPage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EngineSelectedPageBinary)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShellSelectedPage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

int main(int argc, char **argv)
{
    return runGermBenchmarks(argc, argv, Structure, Records);
}
