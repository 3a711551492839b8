// libFuzzer target of the import of project archives, older generations included: each input
// describes an archive, which the target packs and the import unpacks into its work folder, names
// by generation, converts (a structure of the oldest generation in a .vpr) and checks; an archive
// that passes becomes a project, one that does not is thrown away. Besides crashes, sanitizer
// reports and hangs it stops when the import reached outside the projects root, touched the
// project beside it, left its work folder behind, or made a project whose structure does not read
// as the current version.
//
// An input is the archive's file name on its first line, then its entries, each a line
// "== <name>" followed by the entry's data up to the next such line. A name ending in "/" is a
// folder; a name that begins with "*" is a structure text that goes into its container.

#include "fuzzStart.h"

#include "ProjectFixture.h"

#include "classes/usefulFunctions.h"
#include "classes/zip/ZipWriter.h"
#include "classes/zizip/zizip.h"
#include "data/ArchiveImport.h"
#include "data/DBImporter.h"
#include "data/dbHelper.h"

#include <QDomDocument>
#include <QTemporaryDir>

namespace {

struct World
{
    ProjectFixture *fixture = nullptr; // kept for the life of the process
    DBImporter *importer = nullptr;
    QTemporaryDir *archives = nullptr;
    QString neighbour;
    QStringList neighbourEntries;
    QStringList existingEntries;
};

World world;

// The archive the input describes, written into the archives folder; its path.
QString packArchive(const QByteArray &input)
{
    const int firstLine = input.indexOf('\n');
    QString name = QString::fromUtf8(firstLine < 0 ? input : input.left(firstLine)).section(QLatin1Char('/'), -1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("archive.vpr");
    const QString path = QDir(world.archives->path()).filePath(name);
    MyZip::ZipWriter writer(path);
    const QByteArray marker("\n== ");
    int at = firstLine < 0 ? -1 : input.indexOf(marker, firstLine);
    while (at >= 0) {
        const int nameEnd = input.indexOf('\n', at + marker.size());
        const int next = nameEnd < 0 ? -1 : input.indexOf(marker, nameEnd);
        QString entry = QString::fromUtf8(input.mid(at + marker.size(), nameEnd < 0 ? -1 : nameEnd - at - marker.size()));
        const QByteArray data = nameEnd < 0 ? QByteArray() : input.mid(nameEnd + 1, next < 0 ? -1 : next - nameEnd - 1);
        if (entry.endsWith(QLatin1Char('/'))) {
            writer.addDirectory(entry);
        } else if (entry.startsWith(QLatin1Char('*'))) {
            entry.remove(0, 1);
            const QByteArray container = QFile::encodeName(world.archives->filePath(QStringLiteral("container")));
            QFile file(QFile::decodeName(container));
            if (!zizip::write(container.constData(), data) || !file.open(QIODevice::ReadOnly))
                fuzzFinding("cannot write a structure container");
            writer.addFile(entry, file.readAll());
        } else {
            writer.addFile(entry, data);
        }
        at = next;
    }
    writer.close();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzTarget(argc, argv);
    world.fixture = new ProjectFixture(QStringLiteral("Existing"));
    world.archives = new QTemporaryDir(QDir::temp().filePath(QStringLiteral("archiveFuzz-XXXXXX")));
    if (!world.fixture->isValid() || !world.archives->isValid())
        fuzzFinding("cannot make the projects root");
    for (const QString &name : {QStringLiteral("Vexa4_5.vst"), QStringLiteral("Vexa4_5.vdb")}) {
        QFile file(QDir(world.fixture->folder()).filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write("the project beside") <= 0)
            fuzzFinding("cannot make the project beside");
    }
    world.importer = new DBImporter(world.fixture);
    // A folder beside the projects root, where hostile entries of the seeds aim.
    world.neighbour = QFileInfo(world.fixture->projectsRoot()).absolutePath() + QStringLiteral("/neighbour");
    QDir().mkpath(world.neighbour);
    QFile kept(world.neighbour + QStringLiteral("/kept.txt"));
    if (!kept.open(QIODevice::WriteOnly) || kept.write("kept") != 4)
        fuzzFinding("cannot write the neighbour");
    kept.close();
    world.neighbourEntries = entriesBelow(world.neighbour);
    world.existingEntries = entriesBelow(world.fixture->folder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString archive = packArchive(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    const QString root = world.fixture->projectsRoot();
    const QString work = QDir(root).filePath(ArchiveImport::WorkFolder);
    const QString imported = QDir(root).filePath(QStringLiteral("Imported"));

    ArchiveImport import(world.fixture, world.importer, root);
    ArchiveImport::Found found;
    const ArchiveImport::Outcome outcome = import.unpack(archive, &found);
    QFile::remove(archive);
    if (outcome == ArchiveImport::Outcome::Done) {
        const ArchiveImport::Outcome finished = import.finish(QStringLiteral("Imported"));
        if (finished == ArchiveImport::Outcome::Done) {
            if (QFileInfo::exists(work))
                fuzzFinding("a finished import left its work folder");
            QDomDocument document;
            if (!DB::ParseStructureText(DB::LoadStructureText(world.fixture, QStringLiteral("Imported")), &document)
                || document.documentElement().attribute(QStringLiteral("ver")) != QLatin1String("4.5"))
                fuzzFinding("an imported project's structure does not read as the current version");
        } else if (QFileInfo::exists(imported)) {
            fuzzFinding("an import that did not finish made its project");
        }
    }
    if (QFileInfo::exists(work) && !import.cancel())
        fuzzFinding("the work folder of an import cannot be removed");
    if (QFileInfo::exists(work) || QFileInfo(work).isSymLink())
        fuzzFinding("a cancelled import left its work folder");
    if (entriesBelow(world.neighbour) != world.neighbourEntries)
        fuzzFinding("the import reached outside the projects root");
    if (entriesBelow(world.fixture->folder()) != world.existingEntries)
        fuzzFinding("the import touched the project beside it");
    const QStringList projects = QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &project : projects) {
        if (project != world.fixture->projectName() && project != QLatin1String("Imported"))
            fuzzFinding("the import left something in the projects root:", project);
    }
    if (QFileInfo::exists(imported) && !usefulFunctions::removeDirRecursive(QDir(imported)))
        fuzzFinding("the imported project cannot be removed");
    return 0;
}
