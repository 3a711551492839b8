// The imports from other products against the bare statements they come down to:
// - a Torel.Doc document of 20 000 stored forms imported as a project, against the same rows
//   inserted into the same table by one prepared statement in one transaction, the two run in
//   turns; the medians of their wall and CPU (all threads) times and the ratios of the medians
//   (goal: wall within 1.5x, CPU within 2x);
// - the conversion of a Mavo Switch column of 200 000 rows and 10 variants from numbers to texts,
//   against one bare CASE update (goal: within 1.5x).
#include "runCoreBenchmarks.h"
#include "medianTime.h"

#include "OM/omObject.h"
#include "data/DBImporter.h"
#include "data/TorelDocConfig.h"
#include "data/dbHelper.h"
#include "sqldriver/SQLiteDriver.h"

#include "BenchDataHost.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

constexpr int Forms = 20000;
constexpr int SwitchRows = 200000;
constexpr int Variants = 10;

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString formValue(int i, int field)
{
    switch (field) {
    case 0: return QStringLiteral("Customer %1 \"Ltd\"").arg(i);
    case 1: return QString::number(i * 3);
    default: return QStringLiteral("%1.%2.2021").arg(1 + i % 28, 2, 10, QLatin1Char('0')).arg(1 + i % 12, 2, 10, QLatin1Char('0'));
    }
}

// A Torel.Doc installation with one document of Forms stored forms; the program file's path.
QString torelDoc()
{
    static const QString program = [] {
        const QString folder = workDir().filePath("Torel");
        QDir().mkpath(folder + "/Invoices");
        QFile(folder + "/Torel.Doc.exe").open(QIODevice::WriteOnly);
        QByteArray config = "<D><Name>Invoice</Name><Fields><F><Name>Customer</Name></F><F><Name>Sum</Name></F>"
                            "<F><Name>Due</Name></F></Fields><FormValues>";
        for (int i = 0; i < Forms; ++i) {
            config += "<V><Values>";
            for (int field = 0; field < 3; ++field)
                config += "<string>" + formValue(i, field).toHtmlEscaped().toUtf8() + "</string>";
            config += "</Values><Created>2021-03-04T10:00:00</Created></V>";
        }
        QFile file(folder + "/Invoices/config.xml");
        file.open(QIODevice::WriteOnly);
        file.write(config + "</FormValues></D>");
        return QString(folder + "/Torel.Doc.exe");
    }();
    return program;
}

// The object of the document as the import dialog hands it over: Due a Date, Sum a Number.
std::unique_ptr<omObject> invoiceObject()
{
    std::unique_ptr<omObject> invoice(TorelDocConfig::readDocument(QFileInfo(torelDoc()).absolutePath() + "/Invoices/config.xml", 1));
    TorelDocConfig::changeFieldKind(invoice.get(), 2, 2);
    TorelDocConfig::changeFieldKind(invoice.get(), 3, 3);
    return invoice;
}

// The CPU time of the process, all its threads, in seconds.
double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Times
{
    std::vector<double> wall;
    std::vector<double> cpu;

    // Runs the work once and keeps its times; false when the work failed.
    template <typename Work>
    bool measure(const Work &work)
    {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = processSeconds();
        const bool done = work();
        cpu.push_back(processSeconds() - cpuStart);
        wall.push_back(double(timer.nsecsElapsed()) / 1e9);
        return done;
    }
};

// The whole import of the document as a new project.
bool importOnce(DBImporter *importer, const omObject *invoice, const QString &name)
{
    const QString program = torelDoc();
    QString message;
    const bool done = importer->importTorelDoc(program, name,
                                               {{"Invoices", QFileInfo(program).absolutePath() + "/Invoices/config.xml"}},
                                               {{"Invoices", 1}}, 2, {const_cast<omObject *>(invoice)}, {}, message);
    return done;
}

// The same table as the import makes (its key column indexed) and the same rows, converted
// beforehand, in one transaction.
bool insertOnce(const omObject *invoice, const QList<QVariantList> &rows, const QString &path)
{
    bool done = true;
    {
        QSqlDatabase base = QSqlDatabase::addDatabase(SQLiteDriver::DriverName, "plain");
        base.setDatabaseName(path);
        base.open();
        base.transaction();
        DB::CreateTableWithPK(&base, invoice->id);
        DB::AddColumns(&base, invoice);
        QSqlQuery query(base);
        query.prepare("INSERT INTO t1 (f1, f2, f3, f3_d, f3_m, f4, f4_d, f4_m) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        for (const QVariantList &row : rows) {
            for (int i = 0; i < row.size(); ++i)
                query.bindValue(i, row.at(i));
            done = query.exec() && done;
        }
        done = base.commit() && done;
    }
    QSqlDatabase::removeDatabase("plain");
    return done;
}

void BM_importTorelDocAgainstPreparedInserts(benchmark::State &state)
{
    const QString root = workDir().filePath("Project");
    QDir().mkpath(root);
    BenchDataHost host(root);
    // Made once, as its dictionaries for other imports are: what is measured is the import.
    DBImporter importer(&host);
    const std::unique_ptr<omObject> invoice = invoiceObject();
    QList<QVariantList> rows;
    for (int i = 0; i < Forms; ++i) {
        const QDate due = QDate::fromString(formValue(i, 2), "dd.MM.yyyy");
        rows << QVariantList{formValue(i, 0), formValue(i, 1), due.toJulianDay(), due.day(), due.month(),
                             QDate(2021, 3, 4).toJulianDay(), 4, 3};
    }
    Times import;
    Times inserts;
    int run = 0;
    for (auto _ : state) {
        const QString name = QStringLiteral("Torel %1").arg(++run);
        const QString path = workDir().filePath(QStringLiteral("plain%1.vdb").arg(run));
        const bool done = import.measure([&] { return importOnce(&importer, invoice.get(), name); })
                          && inserts.measure([&] { return insertOnce(invoice.get(), rows, path); });
        QDir(root + "/" + name).removeRecursively();
        QFile::remove(path);
        if (!done) {
            state.SkipWithError("the import or the inserts failed");
            return;
        }
    }
    state.counters["import_ms"] = median(import.wall) * 1000;
    state.counters["inserts_ms"] = median(inserts.wall) * 1000;
    state.counters["vs_inserts"] = median(import.wall) / median(inserts.wall);
    state.counters["import_cpu_ms"] = median(import.cpu) * 1000;
    state.counters["inserts_cpu_ms"] = median(inserts.cpu) * 1000;
    state.counters["cpu_vs_inserts"] = median(import.cpu) / median(inserts.cpu);
}
BENCHMARK(BM_importTorelDocAgainstPreparedInserts)->Unit(benchmark::kMillisecond)->Iterations(9);

// A base whose Switch column (TEXT, as the conversion leaves its type) holds variant numbers.
QString switchBase()
{
    static const QString path = [] {
        const QString file = workDir().filePath("switch.vdb");
        {
            QSqlDatabase base = QSqlDatabase::addDatabase(SQLiteDriver::DriverName, "switch");
            base.setDatabaseName(file);
            base.open();
            QSqlQuery query(base);
            query.exec("CREATE TABLE t1 (f0 INTEGER PRIMARY KEY AUTOINCREMENT, f1 TEXT)");
            base.transaction();
            query.prepare("INSERT INTO t1 (f1) VALUES (?)");
            for (int i = 0; i < SwitchRows; ++i) {
                query.bindValue(0, i % (Variants + 1));
                query.exec();
            }
            base.commit();
        }
        QSqlDatabase::removeDatabase("switch");
        return file;
    }();
    return path;
}

QStringList variants()
{
    QStringList texts;
    for (int i = 0; i < Variants; ++i)
        texts << QStringLiteral("variant %1").arg(i);
    return texts;
}

// Runs update on a fresh copy of the Switch base in every iteration.
template <typename Update>
void onFreshCopy(benchmark::State &state, Update update)
{
    const QString copy = workDir().filePath("switch-copy.vdb");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(copy);
        QFile::copy(switchBase(), copy);
        state.ResumeTiming();
        {
            QSqlDatabase base = QSqlDatabase::addDatabase(SQLiteDriver::DriverName, "copy");
            base.setDatabaseName(copy);
            base.open();
            base.transaction();
            if (!update(&base))
                state.SkipWithError("the update failed");
            base.commit();
        }
        QSqlDatabase::removeDatabase("copy");
    }
}

void BM_switchConversion(benchmark::State &state)
{
    const QStringList texts = variants();
    onFreshCopy(state, [&](QSqlDatabase *base) { return DBImporter::convertSwitchColumn(base, 1, 1, texts); });
}
BENCHMARK(BM_switchConversion)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_bareCaseUpdate(benchmark::State &state)
{
    QString sql = "UPDATE t1 SET f1 = CASE f1";
    for (int i = 0; i < Variants; ++i)
        sql += QStringLiteral(" WHEN '%1' THEN 'variant %1'").arg(i);
    sql += " ELSE f1 END";
    onFreshCopy(state, [&](QSqlDatabase *base) { return QSqlQuery(*base).exec(sql); });
}
BENCHMARK(BM_bareCaseUpdate)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runCoreBenchmarks(argc, argv);
}
