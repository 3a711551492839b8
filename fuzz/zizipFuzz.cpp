// libFuzzer target of the structure container: each input is read as a container file, and its
// bytes are also written as a structure text into a container and read back. Besides crashes,
// sanitizer reports and hangs it stops when a container that reads gives no structure text
// ended by its zero byte, or a text written does not read back as written.
//
// With ZIZIP_FUZZ_SEEDS=<folder> it writes its seed containers there and ends.

#include "fuzzStart.h"

#include "classes/zizip/zizip.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct World
{
    QTemporaryDir *folder = nullptr; // kept for the life of the process
    QByteArray read;
    QByteArray written;
};

World world;

void writeFile(const QByteArray &path, const QByteArray &bytes)
{
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fuzzFinding("cannot write the input");
}

// Containers as the program writes them, with the current and with the older password.
void writeSeeds(const QString &folder)
{
    QDir().mkpath(folder);
    const QByteArray structure =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DB ver=\"4.5\" guid=\"{1}\"><CC><C n=\"k\" v=\"a\" /></CC>\n"
        "<OO nid=\"4\" seq=\"3\"><O id=\"3\" n=\"Clients\" p=\"\"><FF><F id=\"1\" k=\"1\" n=\"Name\" /></FF></O></OO>\n"
        "<VF></VF></DB>";
    const struct
    {
        const char *name;
        QByteArray text;
        bool older;
    } seeds[] = {{"structure", structure, false},
                 {"structureOlderPassword", structure, true},
                 {"empty", QByteArray(), false},
                 {"textWithZero", QByteArray("before\0after", 12), false}};
    for (const auto &seed : seeds) {
        if (seed.older)
            zizip::setPasswords(zizip::defaultOlderPassword(), zizip::defaultCurrentPassword());
        const QByteArray path = QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(seed.name)));
        if (!zizip::write(path.constData(), seed.text))
            fuzzFinding("cannot write a seed");
        zizip::resetPasswords();
    }
    std::exit(0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzTarget(argc, argv);
    const QByteArray seeds = qgetenv("ZIZIP_FUZZ_SEEDS");
    if (!seeds.isEmpty())
        writeSeeds(QFile::decodeName(seeds));
    world.folder = new QTemporaryDir(QDir::temp().filePath(QStringLiteral("zizipFuzz-XXXXXX")));
    if (!world.folder->isValid())
        fuzzFinding("no temporary folder");
    world.read = QFile::encodeName(world.folder->filePath(QStringLiteral("read.vst")));
    world.written = QFile::encodeName(world.folder->filePath(QStringLiteral("written.vst")));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    writeFile(world.read, bytes);
    zizip::Result result = zizip::Ok;
    const QByteArray structure = zizip::read(world.read.constData(), &result);
    if (result == zizip::Ok && (structure.isEmpty() || structure.indexOf('\0') != structure.size() - 1))
        fuzzFinding("a container that reads gives no text ended by one zero byte");
    if (result != zizip::Ok && !structure.isEmpty())
        fuzzFinding("a container that does not read gives a text");

    const int zero = bytes.indexOf('\0');
    const QByteArray expected = (zero < 0 ? bytes : bytes.left(zero)) + QByteArray(1, '\0');
    if (!zizip::write(world.written.constData(), bytes))
        fuzzFinding("a text cannot be written");
    if (zizip::read(world.written.constData(), &result) != expected || result != zizip::Ok)
        fuzzFinding("a text written does not read back as written");
    return 0;
}
