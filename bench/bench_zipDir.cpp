// zipDir against `zip -rq` on a folder with one 200 MB file and 1 000 small files, and the
// peak memory of the process while it packs (it must not grow with the largest file).
#include "classes/folderArchive.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

QTemporaryDir *fixture()
{
    static QTemporaryDir *dir = [] {
        auto *d = new QTemporaryDir;
        QDir(d->path()).mkpath("project/_resource");
        QDir(d->path()).mkpath("project/docs");
        // A mix of text and noise, written in pieces, so deflate has real work.
        QFile big(d->filePath("project/Vexa4_5.vdb"));
        big.open(QIODevice::WriteOnly);
        QByteArray noise(1 << 20, Qt::Uninitialized);
        const QByteArray text = QByteArray("INSERT INTO t12 VALUES (1, 'Stock item', 12.5, '2020-03-01');\n").repeated(16000);
        for (int mb = 0; mb < 200; mb += 2) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
            big.write(noise.left(1 << 19));
            big.write(text.left((3 << 19)));
        }
        big.close();
        for (int i = 0; i < 1000; ++i) {
            QFile small(d->filePath(QString("project/%1/file%2.txt").arg(i % 2 ? "docs" : "_resource").arg(i)));
            small.open(QIODevice::WriteOnly);
            small.write(QByteArray("note ").repeated(i % 300 + 1));
        }
        return d;
    }();
    return dir;
}

long peakRssKb(int who)
{
    rusage usage;
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

void BM_zipDir(benchmark::State &state)
{
    QTemporaryDir *dir = fixture();
    const long before = peakRssKb(RUSAGE_SELF);
    for (auto _ : state) {
        if (!zipDir(dir->filePath("project"), dir->filePath("ours.zip"), false))
            state.SkipWithError("zipDir failed");
    }
    state.counters["archive_MB"] = QFileInfo(dir->filePath("ours.zip")).size() / 1e6;
    state.counters["peak_rss_MB"] = peakRssKb(RUSAGE_SELF) / 1024.0;
    state.counters["peak_rss_growth_MB"] = (peakRssKb(RUSAGE_SELF) - before) / 1024.0;
}
BENCHMARK(BM_zipDir)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_zipRq(benchmark::State &state)
{
    QTemporaryDir *dir = fixture();
    for (auto _ : state) {
        QFile::remove(dir->filePath("theirs.zip"));
        QProcess zip;
        zip.setWorkingDirectory(dir->filePath("project"));
        zip.start("zip", {"-rq", dir->filePath("theirs.zip"), "."});
        if (!zip.waitForFinished(-1) || zip.exitCode() != 0)
            state.SkipWithError("zip -rq failed or is not installed");
    }
    state.counters["archive_MB"] = QFileInfo(dir->filePath("theirs.zip")).size() / 1e6;
    state.counters["child_peak_rss_MB"] = peakRssKb(RUSAGE_CHILDREN) / 1024.0;
}
BENCHMARK(BM_zipRq)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    delete fixture();
    return 0;
}
