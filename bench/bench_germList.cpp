// The request engine on a base of 1M records of an object with two Object fields: a list page
// ("L" with a text filter, LOCALE sort, two link columns, totals, then "D") and the page of a
// record selected deep in the sorted list. Each is held against the very statements the engine
// ran, captured from its connection and run through the bare SQLite C API on the same file with
// the base's collations and functions (LOCALE among them); the counter "vs_reference" is the
// engine's time over the reference's.
#include "germWorld.h"
#include "referenceStatements.h"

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

// The list page sorted by name (LOCALE), with select naming a record to select.
QString listRequest(const QString &select)
{
    return QStringLiteral("3||;L||;t3||;3||.0||:3||.1||:3||.2||,1||.1||:3||.3||,2||.1||:3||.4||;1||,1||.ANNA%1||;"
                          "1000||,0||;0:1:ASC||;4:2|||3||;D||;||;3||.1||:3||.2||,1||.1||:3||.3||,2||.1||:3||.4")
        .arg(select);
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

void runEngine(benchmark::State &state, const QString &payload)
{
    const QByteArray answer = serve(payload);
    if (!answer.startsWith("L||;1000000||;")) {
        state.SkipWithError(answer.left(200).constData());
        return;
    }
    const QStringList statements =
        referenceStatements::captured(world().host->getDB(false), [&payload] { serve(payload); });
    referenceStatements::measure(
        state, [&payload] { benchmark::DoNotOptimize(serve(payload)); }, world().fixture.basePath(), statements,
        Translator::instance->currentLanguage());
}

// A record deep in the list: an Anna whose name sorts about two thirds down.
const QString Deep = QStringLiteral("||:100||,600000||.-1");

void BM_EngineListPage(benchmark::State &state) { runEngine(state, listRequest(QString())); }
void BM_EngineSelectedPage(benchmark::State &state) { runEngine(state, listRequest(Deep)); }

} // namespace

BENCHMARK(BM_EngineListPage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EngineSelectedPage)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return runGermBenchmarks(argc, argv, Structure, Records);
}
