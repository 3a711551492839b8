// The CSV exchange of a record window on 100k records of an object with String, Date, Number,
// Object and Combination fields, each held against the sqlite3 shell on the same base file:
// - the export, from the request (code 14, answered by the engine) to the written file (CsvWriter
//   with every value in display form), against `sqlite3 -csv` of the same SELECT with a LEFT JOIN
//   for the linked title;
// - the import, from the file's bytes (decoded, read and prepared by CsvImport, stored by code 13
//   with the duplicate check, committed) against the shell's `.import` into a table of the same
//   layout and indexes.
// The counter "vs_reference" is our time over the shell's (goals: export 1.5, import 2).
#include "germWorld.h"

#include "OM/omObject.h"
#include "classes/Enums.h"
#include "classes/usefulFunctions.h"
#include "data/CsvImport.h"
#include "data/CsvWriter.h"
#include "data/Germ.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <functional>

namespace {

const QString Structure = QStringLiteral(
    "<DB ver=\"4.5\"><OO nid=\"3\" seq=\"1,2\">"
    "<O id=\"1\" t=\"1\" n=\"Cities\" sf=\"1\" s=\"1\" sf2=\"-1\" ><FF nid=\"2\"><F id=\"1\" t=\"1\" d=\"1\" tab=\"1\" n=\"Title\" sub=\"1\"/></FF></O>"
    "<O id=\"2\" t=\"1\" n=\"People\" sf=\"1\" s=\"1\" sf2=\"-1\" ><FF nid=\"6\">"
    "<F id=\"1\" t=\"1\" d=\"1\" tab=\"1\" n=\"Name\" sub=\"1\"/>"
    "<F id=\"2\" t=\"3\" d=\"1\" tab=\"1\" n=\"Born\" v=\"0\"/>"
    "<F id=\"3\" t=\"2\" d=\"1\" tab=\"1\" n=\"Amount\" dec=\"2\" niv=\"0\"/>"
    "<F id=\"4\" t=\"10\" d=\"1\" tab=\"1\" n=\"City\" oid=\"1\" def=\"\" />"
    "<F id=\"5\" t=\"21\" d=\"1\" tab=\"1\" n=\"Groups\" var=\"cmVkLGdyZWVuLGJsdWU=\"/>"
    "</FF></O></OO><VF></VF></DB>");

const int Count = 100000;

const QStringList Records = {
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
    "INSERT INTO t1 (f1) SELECT 'City ' || i FROM n",
    QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                   "INSERT INTO t2 (f1, f2, f2_d, f2_m, f3, f4, f5) SELECT 'Person ' || i, 2440000 + i % 20000, "
                   "CAST(strftime('%d', 2440000 + i % 20000) AS INTEGER), "
                   "CAST(strftime('%m', 2440000 + i % 20000) AS INTEGER), (i % 10000) / 100.0, i % 1000 + 1, "
                   "CASE i % 3 WHEN 0 THEN '#red#' WHEN 1 THEN '#green##blue#' ELSE '' END FROM n")
        .arg(Count),
};

GermWorld &world()
{
    return *currentGermWorld();
}

// The engine's host as the main window is one: an answer is handed on as it is (the test host
// also keeps a printable transcript of every answer, which a benchmark must not pay for).
class PlainHost : public GermTestHost
{
public:
    using GermTestHost::GermTestHost;
    void Response(int code, const QByteArray &payload) override { answers.append({code, payload}); }
};

std::unique_ptr<GermTestHost> plainHost()
{
    return std::make_unique<PlainHost>(world().fixture.objects(), world().fixture.basePath(), world().fixture.forms());
}

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// Runs the sqlite3 shell on the base; its seconds, negative when it fails.
double shell(const QStringList &arguments, const QByteArray &input, const QString &outputFile = QString())
{
    QProcess process;
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral("sqlite3"), arguments);
    if (!process.waitForStarted())
        return -1;
    process.write(input);
    process.closeWriteChannel();
    const bool finished = process.waitForFinished(-1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const QByteArray errors = process.readAllStandardError();
    if (!finished || process.exitCode() != 0 || !errors.isEmpty()) {
        qWarning("sqlite3: %s", errors.constData());
        return -1;
    }
    return seconds;
}

QList<const omField *> peopleFields(const omObject *people)
{
    QList<const omField *> fields;
    for (int id = 1; id <= 5; ++id)
        fields.append(people->fieldById(id));
    return fields;
}

// Times the work once per iteration and, outside the timing, what must happen between two runs
// and the shell's reference; the counters tell the shell's best time and our mean over it.
void compare(benchmark::State &state, const std::function<bool()> &work, const std::function<void()> &between,
             const std::function<double()> &reference)
{
    double ours = 0;
    double best = -1;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(work());
        ours += timer.nsecsElapsed() / 1e9;
        ++runs;
        state.PauseTiming();
        between();
        const double seconds = reference();
        if (seconds > 0 && (best < 0 || seconds < best))
            best = seconds;
        state.ResumeTiming();
    }
    state.counters["reference_ms"] = best * 1000;
    state.counters["vs_reference"] = ours / runs / best;
}

// The export request of every record with the five columns, the city through its link.
QString exportRequest(const QString &path)
{
    return QStringList{path, QStringLiteral("t2"), QStringLiteral(";"), QStringLiteral("Name;Born;Amount;City;Groups"),
                       QStringLiteral("2||.0||:2||.1||:2||.2||:2||.3||:2||.4||,1||.1||:2||.5"), QString(), QString()}
        .join(QStringLiteral("||;"));
}

// The engine's answer to an export request: the record lines after the echoed path, as the
// record window hands them to the writer (not copied: valid until the next request).
QByteArray exportedLines(GermTestHost *host, const QString &request)
{
    host->answers.clear();
    Germ::ProcessRequest(host, Enums::RC_ExportCSV, request.toUtf8());
    if (host->answers.isEmpty())
        return QByteArray();
    const QByteArray &answer = host->answers.first().payload;
    const int cut = answer.indexOf("||;");
    return cut < 0 ? QByteArray() : QByteArray::fromRawData(answer.constData() + cut + 3, answer.size() - cut - 3);
}

void BM_ExportCsv(benchmark::State &state)
{
    const std::unique_ptr<GermTestHost> plain = plainHost();
    GermTestHost *host = plain.get();
    const omObject *people = host->getObject(2);
    const QString path = scratch().filePath(QStringLiteral("people.csv"));
    const QString request = exportRequest(path);
    const CsvWriter writer(host, people, peopleFields(people), QStringLiteral(";"));
    const auto exportOnce = [&] {
        const QByteArray lines = exportedLines(host, request);
        QString error;
        return !lines.isEmpty() && writer.write(path, lines, &error);
    };
    const QStringList reference{QStringLiteral("-csv"), world().fixture.basePath(),
                                QStringLiteral("SELECT t2.f1, t2.f2, t2.f3, t1.f1, t2.f5 FROM t2 LEFT JOIN t1 ON "
                                               "t1.f0 = t2.f4 ORDER BY t2.f0")};
    const QString referenceFile = scratch().filePath(QStringLiteral("reference.csv"));
    if (!exportOnce() || shell(reference, QByteArray(), referenceFile) < 0) {
        state.SkipWithError("the export or the sqlite3 shell failed");
        return;
    }
    // Where the time goes: the engine's answer, then the writing.
    QElapsedTimer phase;
    phase.start();
    const QByteArray answered = exportedLines(host, request);
    const double engineMs = phase.nsecsElapsed() / 1e6;
    phase.restart();
    QString error;
    writer.write(path, answered, &error);
    const double writeMs = phase.nsecsElapsed() / 1e6;
    compare(state, exportOnce, [] {}, [&] { return shell(reference, QByteArray(), referenceFile); });
    QFile written(path);
    written.open(QIODevice::ReadOnly);
    int lines = 0;
    while (!written.atEnd()) {
        written.readLine();
        ++lines;
    }
    state.counters["lines"] = lines;
    state.counters["engine_ms"] = engineMs;
    state.counters["write_ms"] = writeMs;
}

// Removes the records an import added (ids above the fixture's).
void removeImported(QSqlDatabase *base)
{
    QSqlQuery query(*base);
    query.exec(QStringLiteral("DELETE FROM t2 WHERE f0 > %1").arg(Count));
}

void BM_ImportCsv(benchmark::State &state)
{
    const std::unique_ptr<GermTestHost> plain = plainHost();
    GermTestHost *host = plain.get();
    const omObject *people = host->getObject(2);
    // The file: the records under new names (none is a duplicate), as the export writes them.
    const QString path = scratch().filePath(QStringLiteral("import.csv"));
    {
        const CsvWriter writer(host, people, peopleFields(people), QStringLiteral(";"));
        const QByteArray text = exportedLines(host, exportRequest(path)).replace("Person ", "New ");
        QString error;
        if (!writer.write(path, text, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    const QString dateFormat = usefulFunctions::instance->dateFormat();
    double prepareMs = 0;
    double storeMs = 0;
    const auto importOnce = [&] {
        QElapsedTimer phase;
        phase.start();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        CsvImport reader(people, QStringLiteral(";"), dateFormat);
        reader.setText(QString::fromUtf8(file.readAll()));
        // As the import dialog and the record window make the request.
        const CsvImport::Text text = reader.importUtf8(0, [] { QCoreApplication::processEvents(); });
        const QByteArray request = "2||;" + text.utf8 + "||;;";
        prepareMs = phase.nsecsElapsed() / 1e6;
        phase.restart();
        host->answers.clear();
        Germ::ProcessRequest(host, Enums::RC_ImportCSV, request);
        storeMs = phase.nsecsElapsed() / 1e6;
        return text.records == Count && host->answers.value(0).code == Enums::RC_ImportCSV;
    };

    // The shell's table: the file's five columns with the indexes the base has on them, filled
    // by .import from the same file.
    QSqlDatabase *base = host->getDB(false);
    QStringList layout{QStringLiteral("DROP TABLE IF EXISTS shell_t2;"),
                       QStringLiteral("CREATE TABLE shell_t2 (f1, f2, f3, f4, f5);")};
    QSqlQuery query(*base);
    query.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 't2' AND sql IS NOT NULL"));
    while (query.next()) {
        QString sql = query.value(0).toString();
        const QString columns = sql.mid(sql.lastIndexOf(QLatin1Char('(')));
        if (columns.contains(QLatin1Char('_')) || columns.contains(QLatin1String("f0")))
            continue;
        layout.append(sql.replace(QStringLiteral("t2"), QStringLiteral("shell_t2")) + QLatin1Char(';'));
    }
    query.finish();
    const QByteArray prepare = layout.join(QLatin1Char('\n')).toUtf8();
    const QByteArray import = QStringLiteral(".mode csv\n.separator ;\n.import --skip 1 %1 shell_t2\n").arg(path).toUtf8();
    const QStringList arguments{world().fixture.basePath()};
    const auto reference = [&] {
        if (shell(arguments, prepare) < 0)
            return -1.0;
        return shell(arguments, import);
    };
    if (reference() < 0) {
        state.SkipWithError("the sqlite3 shell failed");
        return;
    }
    if (!importOnce()) {
        state.SkipWithError("the import failed");
        return;
    }
    removeImported(base);
    state.counters["indexes"] = layout.size() - 2;
    compare(state, importOnce, [&] { removeImported(base); }, reference);
    // Where the time of the last import went: the file read and prepared, then stored.
    state.counters["prepare_ms"] = prepareMs;
    state.counters["store_ms"] = storeMs;
}

} // namespace

BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return runGermBenchmarks(argc, argv, Structure, Records);
}
