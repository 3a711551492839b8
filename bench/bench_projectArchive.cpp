// The export of a project into its archive against zipDir of the same folder, and the import of
// that archive against unzipToDir of it: a project with a 200 MB base and 1 000 pictures. The
// export adds reading the base under a read transaction and the described structure; the import
// adds the generation and version steps. Peak memory must not grow with the base.
#include "classes/folderArchive.h"
#include "classes/zizip/zizip.h"
#include "data/ArchiveImport.h"
#include "data/DBImporter.h"
#include "data/ProjectArchive.h"
#include "sqldriver/SQLiteDriver.h"

#include "BenchDataHost.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

// Built once, by whichever benchmark runs first, and always before its timing. All four share this
// folder: the export leaves exported.vpr in it, which the import and the unzip then read, so the
// order of registration matters.
QTemporaryDir *fixture()
{
    static QTemporaryDir *dir = [] {
        auto *d = new QTemporaryDir;
        QDir(d->path()).mkpath("Project/Shop/_resource");
        const QString folder = d->filePath("Project/Shop");
        {
            // The connection and its query live in this inner block because removeDatabase below
            // must not find them in use.
            QSqlDatabase base = QSqlDatabase::addDatabase(SQLiteDriver::DriverName, "bench");
            base.setDatabaseName(folder + "/Vexa4_5.vdb");
            base.open();
            QSqlQuery query(base);
            query.exec("CREATE TABLE t1 (f0 INTEGER PRIMARY KEY AUTOINCREMENT, f1 TEXT, f2 BLOB)");
            // One transaction around all rows; otherwise each of the 204,800 inserts would be
            // committed to disk by itself.
            base.transaction();
            query.prepare("INSERT INTO t1 (f1, f2) VALUES (?, ?)");
            QByteArray noise(1024, Qt::Uninitialized);
            // 200 * 1024 rows with a blob of 1024 bytes each make 209,715,200 bytes, the 200 MB of
            // the base.
            for (int row = 0; row < 200 * 1024; ++row) {
                QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 8);
                // Values are bound by position, f1 and then f2; the key f0 is numbered by the
                // base.
                query.addBindValue(QString("Stock item %1").arg(row));
                query.addBindValue(noise);
                query.exec();
            }
            base.commit();
            base.close();
        }
        QSqlDatabase::removeDatabase("bench");
        const QByteArray structure = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DB ver=\"4.5\" pname=\"Shop\"><CC><C "
                                     "n=\"k\" v=\"v\" /></CC>\n<OO nid=\"2\" seq=\"1\"></OO>\n<VF></VF></DB>";
        zizip::write(QFile::encodeName(folder + "/Vexa4_5.vst").constData(), structure);
        // 40,000 random bytes per picture, 10,000 numbers of 4 bytes, come to 40 MB over 1000
        // files. Like real pictures, they leave deflate almost nothing to gain. The buffer is
        // refilled for each file, so no two are alike.
        QByteArray picture(40000, Qt::Uninitialized);
        for (int i = 0; i < 1000; ++i) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(picture.data()), picture.size() / 4);
            QFile file(QString("%1/_resource/picture%2.png").arg(folder).arg(i));
            file.open(QIODevice::WriteOnly);
            file.write(picture);
        }
        return d;
    }();
    return dir;
}

// On Linux ru_maxrss is in kilobytes. It is the highest value since the process began and never
// falls.
long peakRssKb()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Growth is counted from the peak before the loop: 307200 KB before and 312320 KB after give 5 MB.
// A benchmark that stays under an earlier one's peak shows 0, so run it alone with a filter to see
// its own need.
void memoryCounters(benchmark::State &state, long before)
{
    state.counters["peak_rss_MB"] = peakRssKb() / 1024.0;
    state.counters["peak_rss_growth_MB"] = (peakRssKb() - before) / 1024.0;
}

void BM_exportProject(benchmark::State &state)
{
    QTemporaryDir *dir = fixture();
    BenchDataHost host(dir->filePath("Project"));
    projectInfo info;
    info.name = "Shop";
    // The archive lies outside Project/Shop, so it does not become part of the folder being
    // packed.
    info.archivePath = dir->filePath("exported.vpr");
    // Taken after fixture(), so the memory used to build the project is not counted as growth.
    const long before = peakRssKb();
    for (auto _ : state) {
        if (!ProjectArchive::exportProject(&host, nullptr, "Shop", info))
            state.SkipWithError("the export failed");
    }
    memoryCounters(state, before);
}
BENCHMARK(BM_exportProject)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_zipDirOfTheProject(benchmark::State &state)
{
    QTemporaryDir *dir = fixture();
    const long before = peakRssKb();
    for (auto _ : state) {
        // A file name of its own, so that exported.vpr stays as the export wrote it for the
        // import.
        if (!zipDir(dir->filePath("Project/Shop"), dir->filePath("zipped.vpr"), false))
            state.SkipWithError("zipDir failed");
    }
    memoryCounters(state, before);
}
BENCHMARK(BM_zipDirOfTheProject)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_importArchive(benchmark::State &state)
{
    QTemporaryDir *dir = fixture();
    BenchDataHost host(dir->filePath("Project"));
    DBImporter importer(&host);
    const long before = peakRssKb();
    for (auto _ : state) {
        ArchiveImport import(&host, &importer, dir->filePath("Project"));
        ArchiveImport::Found found;
        // finish runs only when unpack ended with Done, since || stops at the first failure.
        if (import.unpack(dir->filePath("exported.vpr"), &found) != ArchiveImport::Outcome::Done
            || import.finish("Imported") != ArchiveImport::Outcome::Done)
            state.SkipWithError("the import failed (run with the export first)");
        state.PauseTiming();
        // The imported project is removed, untimed, so that each pass finds the name free and
        // writes all of its files again.
        QDir(dir->filePath("Project/Imported")).removeRecursively();
        state.ResumeTiming();
    }
    memoryCounters(state, before);
}
BENCHMARK(BM_importArchive)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_unzipToDirOfTheArchive(benchmark::State &state)
{
    QTemporaryDir *dir = fixture();
    const long before = peakRssKb();
    for (auto _ : state) {
        if (!unzipToDir(dir->filePath("exported.vpr"), dir->filePath("unzipped")))
            state.SkipWithError("unzipToDir failed (run with the export first)");
        state.PauseTiming();
        // Removed so that every pass unpacks into a folder that does not exist yet.
        QDir(dir->filePath("unzipped")).removeRecursively();
        state.ResumeTiming();
    }
    memoryCounters(state, before);
}
BENCHMARK(BM_unzipToDirOfTheArchive)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Has to come before the benchmarks run, as the fixture opens its base through this driver's
    // name.
    SQLiteDriver::registerDriver();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The fixture is held by a plain static pointer that nothing else frees; deleting it removes
    // the folder with the base, the archives and the pictures.
    delete fixture();
    return 0;
}
