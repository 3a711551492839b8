// libFuzzer target of the zip reader: each input is an archive, read from memory: its index, the
// data of every entry, and the archive unpacked into a folder of its own that lies beside a
// folder it must never reach. Besides crashes, sanitizer reports and hangs it stops when an
// unpacking wrote or linked outside its folder, left anything behind after it failed, or wrote a
// file that is not an entry's data.

#include "fuzzStart.h"

#include "classes/usefulFunctions.h"
#include "classes/zip/ZipReader.h"
#include "classes/zip/archivePaths.h"

#include <QBuffer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QTemporaryDir>

namespace {

struct World
{
    QTemporaryDir *root = nullptr; // kept for the life of the process
    QString destination;
    QString neighbour;
    QStringList neighbourEntries;
};

World world;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzTarget(argc, argv);
    world.root = new QTemporaryDir(QDir::temp().filePath(QStringLiteral("zipFuzz-XXXXXX")));
    if (!world.root->isValid())
        fuzzFinding("no temporary folder");
    const QDir root(world.root->path());
    world.destination = root.filePath(QStringLiteral("unpacked"));
    // The neighbour holds a file of the name the seeds' hostile entries aim at.
    world.neighbour = root.filePath(QStringLiteral("neighbour"));
    QDir().mkpath(world.neighbour + QStringLiteral("/inner"));
    QFile kept(world.neighbour + QStringLiteral("/kept.txt"));
    if (!kept.open(QIODevice::WriteOnly) || kept.write("kept") != 4)
        fuzzFinding("cannot write the neighbour");
    kept.close();
    world.neighbourEntries = entriesBelow(world.neighbour);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    const MyZip::ZipReader reader(&device);
    reader.isIndexComplete();
    const QVector<MyZip::ZipReader::FileInfo> entries = reader.fileInfoList();
    if (entries.size() != reader.count())
        fuzzFinding("the index lists another number of entries than it counts");
    for (int i = 0; i < entries.size(); ++i) {
        if (reader.entryInfoAt(i).filePath != entries.at(i).filePath)
            fuzzFinding("an entry is listed under another name than it is found by");
    }

    MyZip::ArchiveSkips skipped;
    const bool unpacked = reader.extractAll(world.destination, &skipped);
    if (entriesBelow(world.neighbour) != world.neighbourEntries)
        fuzzFinding("unpacking changed the folder beside its own");
    if (!unpacked) {
        if (QFileInfo::exists(world.destination) || QFileInfo(world.destination).isSymLink())
            fuzzFinding("a failed unpacking left its folder behind");
        return 0;
    }
    const QString physical = MyZip::resolvedPath(world.destination);
    // The names of files passed over: every file entry of such a name was, for the decision
    // goes by the name (a link of the name passed over for where it leads is no such file).
    QSet<QString> passed;
    for (const MyZip::ArchiveSkip &skip : qAsConst(skipped)) {
        if (skip.reason == MyZip::ArchiveSkip::UnsafeName || skip.reason == MyZip::ArchiveSkip::PlaceTaken)
            passed.insert(skip.name);
    }
    // The file entries by the place they were written to, links on the way resolved. A place
    // that several entries name (twice one name, a/b and a\b, a/./b, l/b with l a link to a)
    // holds the last of them: files are written in the archive's order.
    QHash<QString, QList<int>> written;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).isFile && !passed.contains(entries.at(i).filePath)) {
            const QString name = QString(entries.at(i).filePath).replace(QLatin1Char('\\'), QLatin1Char('/'));
            written[MyZip::resolvedPath(QDir::cleanPath(physical + QLatin1Char('/') + name))].append(i);
        }
    }
    for (const QString &name : entriesBelow(world.destination)) {
        const QString path = QDir(world.destination).filePath(name);
        const QFileInfo info(path);
        if (info.isSymLink()) {
            const QString raw = MyZip::rawLinkTarget(path);
            const QString target = MyZip::resolvedPath(QDir::isAbsolutePath(raw) ? raw : info.absolutePath() + QLatin1Char('/') + raw);
            if (target.isEmpty() || !MyZip::liesWithin(target, physical))
                fuzzFinding("a link unpacked leads outside its folder:", name);
        } else if (info.isFile()) {
            const QList<int> named = written.value(MyZip::resolvedPath(info.absoluteFilePath()));
            if (named.isEmpty())
                fuzzFinding("an unpacked file is named by no entry:", name);
            QFile file(path);
            file.setPermissions(file.permissions() | QFile::ReadOwner);
            if (!file.open(QIODevice::ReadOnly) || file.readAll() != reader.fileData(named.last()))
                fuzzFinding("an unpacked file does not hold its entry's data:", name);
        }
    }
    if (!usefulFunctions::removeDirRecursive(QDir(world.destination)))
        fuzzFinding("the unpacked folder cannot be removed");
    return 0;
}
