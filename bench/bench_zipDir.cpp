// zipDir against `zip -rq` on a folder with one 200 MB file and 1 000 small files, and the
// peak memory of the process while it packs (it must not grow with the largest file).
// BM_archiveOf1000Files: a folder of 10 MB in 1 000 files of text and noise packed by zipDir,
// against `zip -rq` of it and against bare zlib deflating the same files' bytes in this process
// (read, deflated, written to one file), taken in turns in the same run; vs_zip and vs_zlib are
// the ratios of the medians (goal: vs_zip at most 1.2).
#include "classes/folderArchive.h"
#include "medianTime.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The fixtures made so far, removed at the end.
std::vector<std::unique_ptr<QTemporaryDir>> &madeFixtures()
{
    static std::vector<std::unique_ptr<QTemporaryDir>> made;
    return made;
}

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
        madeFixtures().emplace_back(d);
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

// 1 000 files of 10 KB, each of text with some noise in it.
QTemporaryDir *smallFiles()
{
    static QTemporaryDir *dir = [] {
        auto *d = new QTemporaryDir;
        QDir(d->path()).mkpath("project/_resource");
        QDir(d->path()).mkpath("project/docs");
        QByteArray noise(2048, Qt::Uninitialized);
        for (int i = 0; i < 1000; ++i) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
            QByteArray data = QByteArray("Record ").append(QByteArray::number(i)).append(": stock item, 12.5, 2020-03-01;\n").repeated(200);
            data = data.left(8192) + noise;
            QFile file(d->filePath(QString("project/%1/file%2.txt").arg(i % 2 ? "docs" : "_resource").arg(i)));
            file.open(QIODevice::WriteOnly);
            file.write(data);
        }
        madeFixtures().emplace_back(d);
        return d;
    }();
    return dir;
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Every file below the folder read and deflated raw with one zlib stream, the output written to
// one file: what packing them costs without any archive around it.
bool bareZlib(const QString &folder, const QString &out)
{
    QFile target(out);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    z_stream stream = {};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    bool ok = true;
    while (ok && files.hasNext()) {
        QFile file(files.next());
        ok = file.open(QIODevice::ReadOnly);
        const QByteArray data = file.readAll();
        crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size()));
        deflateReset(&stream);
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
        stream.avail_in = uInt(data.size());
        int result = Z_OK;
        while (ok && result != Z_STREAM_END) {
            stream.next_out = reinterpret_cast<Bytef *>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            result = deflate(&stream, Z_FINISH);
            ok = result == Z_OK || result == Z_STREAM_END;
            ok = ok && target.write(buffer.constData(), buffer.size() - int(stream.avail_out)) >= 0;
        }
    }
    deflateEnd(&stream);
    return ok;
}

void BM_archiveOf1000Files(benchmark::State &state)
{
    QTemporaryDir *dir = smallFiles();
    const QString folder = dir->filePath("project");
    std::vector<double> ours;
    std::vector<double> zip;
    std::vector<double> zlib;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (!zipDir(folder, dir->filePath("ours.zip"), false)) {
            state.SkipWithError("zipDir failed");
            return;
        }
        ours.push_back(msSince(timer));
        QFile::remove(dir->filePath("theirs.zip"));
        QProcess process;
        process.setWorkingDirectory(folder);
        timer.start();
        process.start("zip", {"-rq", dir->filePath("theirs.zip"), "."});
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError("zip -rq failed or is not installed");
            return;
        }
        zip.push_back(msSince(timer));
        timer.start();
        if (!bareZlib(folder, dir->filePath("bare.deflate"))) {
            state.SkipWithError("bare zlib failed");
            return;
        }
        zlib.push_back(msSince(timer));
    }
    state.counters["ours_ms"] = median(ours);
    state.counters["zip_ms"] = median(zip);
    state.counters["zlib_ms"] = median(zlib);
    state.counters["vs_zip"] = median(ours) / median(zip);
    state.counters["vs_zlib"] = median(ours) / median(zlib);
    state.counters["archive_MB"] = QFileInfo(dir->filePath("ours.zip")).size() / 1e6;
}
BENCHMARK(BM_archiveOf1000Files)->Unit(benchmark::kMillisecond)->Iterations(15)->UseRealTime();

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
    madeFixtures().clear();
    return 0;
}
