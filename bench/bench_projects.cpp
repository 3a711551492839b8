// The project manager's disk work: listing a projects root of 500 projects with their settings,
// creating one real project (ini, base, structure container), and the work factor of the
// structure protection digest (one new digest, one check of a typed password).
#include "classes/StructurePassword.h"
#include "data/ProjectStore.h"
#include "sqldriver/SQLiteDriver.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Used both to build the root and to check the listing, so the two cannot drift apart.
constexpr int ProjectCount = 500;

// Built on the first call, before any timing, and kept until main deletes it.
QTemporaryDir *fixture()
{
    static QTemporaryDir *dir = [] {
        auto *d = new QTemporaryDir;
        QDir root(d->filePath("Project"));
        root.mkpath(".");
        for (int i = 0; i < ProjectCount; ++i) {
            // Padded to three digits: i = 7 gives "Project 007".
            const QString name = QString("Project %1").arg(i, 3, 10, QChar('0'));
            root.mkpath(name);
            // Opening for writing is enough to create the file; it stays empty, since the listing
            // is measured with the settings as its only content.
            QFile base(root.filePath(name + "/Vexa4_5.vdb"));
            base.open(QIODevice::WriteOnly);
            QFile ini(root.filePath(name + "/Vexa4_5.ini"));
            ini.open(QIODevice::WriteOnly);
            // Every tenth project gets Type=2: i = 0, 10, ... 490, so 50 of them against 450 with
            // Type=1.
            ini.write(QString("[Properties]\nType=%1\nPageSize=200\nAutoArchive=true\nUsersObj=3\nUsersObjName=Staff\n"
                              "Chat=true\nNot=false\nLogin=host\nPortR=0\n")
                          .arg(i % 10 == 0 ? 2 : 1)
                          .toUtf8());
        }
        return d;
    }();
    return dir;
}

void BM_listProjects(benchmark::State &state)
{
    const ProjectStore store(fixture()->filePath("Project"));
    for (auto _ : state) {
        // New maps on each pass, so no pass finds entries left by the one before.
        QHash<QString, dbOwn> own;
        QHash<QString, dbRemote> remote;
        const auto entries = store.listProjects(&own, &remote);
        if (entries.size() != ProjectCount)
            state.SkipWithError("not every project was listed");
        benchmark::DoNotOptimize(entries);
    }
    state.counters["projects"] = ProjectCount;
}
BENCHMARK(BM_listProjects)->Unit(benchmark::kMillisecond);

void BM_createProject(benchmark::State &state)
{
    // A folder of its own, which keeps the listing's root at exactly ProjectCount projects and
    // vanishes when the function returns.
    QTemporaryDir dir;
    const ProjectStore store(dir.path());
    int n = 0;
    for (auto _ : state) {
        dbOwn settings;
        // The number grows with each pass, so every project is created under a new name. Earlier
        // ones stay on disk until the end.
        settings.name = QString("New %1").arg(++n);
        if (store.createLocalProject(settings) != ProjectStore::Result::Done)
            state.SkipWithError("the project was not created");
    }
}
BENCHMARK(BM_createProject)->Unit(benchmark::kMillisecond);

void BM_newDigest(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(StructurePassword::digest("Open sesame"));
    // This reports the digest's own work factor, not how often the loop ran.
    state.counters["iterations"] = StructurePassword::Iterations;
}
BENCHMARK(BM_newDigest)->Unit(benchmark::kMillisecond);

void BM_checkTypedPassword(benchmark::State &state)
{
    // The digest is made once, outside the loop, so only the check is timed.
    const QString stored = StructurePassword::digest("Open sesame");
    for (auto _ : state) {
        if (!StructurePassword::matches(stored, "Open sesame"))
            state.SkipWithError("the password did not match");
    }
}
BENCHMARK(BM_checkTypedPassword)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Registered before any benchmark runs, because creating a project makes a real base.
    SQLiteDriver::registerDriver();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    delete fixture();
    return 0;
}
