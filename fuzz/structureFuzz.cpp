// libFuzzer target of the structure a server sends after the login: each input is the structure
// text, read by the structure owner as a remote project's structure (every id allowed), then
// written out again and read once more. Besides crashes, sanitizer reports and hangs it stops
// when a structure that was read does not read again from the text written of it, when the
// save's check of that text, piece by piece, does not agree with reading it whole, or when the
// text is read into other parts, or checked otherwise, by the XML stream reader than by the quick
// scan.

#include "fuzzStart.h"

#include "StructureHostStub.h"
#include "structureParts.h"

#include "data/dbHelper.h"
#include "structure/StructureOwner.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct World
{
    StructureHostStub *host = nullptr;
    StructureOwner *owner = nullptr;
    QString ids;
};

World world;

[[noreturn]] void die(const char *what)
{
    std::fprintf(stderr, "structureFuzz: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzTarget(argc, argv);
    world.host = new StructureHostStub;
    world.owner = new StructureOwner(world.host);
    QStringList ids;
    for (int id = 0; id <= 64; ++id)
        ids.append(QString::number(id));
    world.ids = ids.join(QLatin1Char(','));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QString streamed = structureParts::forStreamReader(text);
    if (structureParts::of(text) != structureParts::of(streamed)
        || DB::StructureTextSafe(text) != DB::StructureTextSafe(streamed))
        die("the stream reader reads the text otherwise than the quick scan");
    if (!world.owner->LoadStructure(text, world.ids)) {
        world.owner->clearStructure();
        world.owner->releaseRetired();
        return 0;
    }
    const DB::ComposedStructure composed = world.owner->composeStructure();
    const QString &written = composed.text;
    // Read piece by piece, with no piece known before, the text passes as it does when read whole.
    DB::PieceDigests none;
    if (DB::ComposedStructureSafe(composed, &none) != DB::StructureTextSafe(written))
        die("the save's check and the whole text's check disagree");
    const QStringList names = world.owner->takenNames();
    if (!world.owner->LoadStructure(written, world.ids))
        die("the text written of a structure read does not read again");
    if (world.owner->takenNames() != names)
        die("the structure read again has other names");
    world.owner->clearStructure();
    world.owner->releaseRetired();
    return 0;
}
