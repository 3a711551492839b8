// libFuzzer target of the request engine: each input is one request, its first byte the code
// (a signed byte, as the network carries it) and the rest the payload, served by Germ::Serve over
// the golden corpus's fixture project with its objects and forms. Besides crashes, sanitizer reports and hangs it stops on a
// broken promise of the protocol: a request of a code with a local handler gets exactly one
// answer, any other none; an error answer carries a text.
//
// The base is restored from its pristine copy every few thousand inputs, so writes do not pile up.

#include "fuzzStart.h"
#include "GermTestHost.h"
#include "ProjectFixture.h"

#include "classes/Enums.h"
#include "data/Germ.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

struct World
{
    ProjectFixture *fixture = nullptr;
    GermTestHost *host = nullptr;
    QString pristine;
    int served = 0;
};

World world;

[[noreturn]] void die(const char *what)
{
    std::fprintf(stderr, "germFuzz: %s\n", what);
    std::abort();
}

void restoreBase()
{
    delete world.host;
    world.host = nullptr;
    QFile::remove(world.fixture->basePath());
    if (!QFile::copy(world.pristine, world.fixture->basePath()))
        die("cannot restore the base");
    world.host = new GermTestHost(world.fixture->objects(), world.fixture->basePath(), world.fixture->forms());
}

// Every code the engine serves gets exactly one answer; an unknown code gets none.
bool answeredLocally(int code)
{
    switch (code) {
    case Enums::RC_FilterData:
    case Enums::RC_RecalcSums:
    case Enums::RC_FilterTags:
    case Enums::RC_ImportCSV:
    case Enums::RC_ExportCSV:
    case Enums::RC_ExportOfficeCard:
    case Enums::RC_ExportOfficeList:
    case Enums::RC_ExportOfficeChildList:
    case Enums::RC_ExportOfficeFilters:
    case Enums::RC_ExportOfficeListResult:
    case Enums::RC_ExportOfficeListResultPostCond:
        return true;
    default:
        return Germ::isBatchCode(code);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzTarget(argc, argv);

    world.fixture = new ProjectFixture;
    if (!buildGermFixture(world.fixture, QStringLiteral(VEXA_GERM_DATA)).isEmpty())
        die("cannot build the fixture project");
    world.pristine = world.fixture->folder() + QStringLiteral("/pristine.vdb");
    if (!QFile::copy(world.fixture->basePath(), world.pristine))
        die("cannot copy the base");
    restoreBase();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    if (++world.served % 4000 == 0)
        restoreBase();
    const int code = static_cast<signed char>(data[0]);
    const QByteArray payload(reinterpret_cast<const char *>(data + 1), static_cast<int>(size - 1));
    world.host->answers.clear();
    world.host->messages.clear();
    world.host->transcript.clear();
    Germ::Serve(world.host, code, payload);
    const int expected = answeredLocally(code) ? 1 : 0;
    // A failed import answers its error and then 13, so that the window reloads.
    const auto &answers = world.host->answers;
    const bool failedImport = code == Enums::RC_ImportCSV && answers.size() == 2
                              && answers.at(0).code == Enums::RC_Err_ImportData && answers.at(1).code == Enums::RC_ImportCSV;
    if (answers.size() != expected && !failedImport)
        die("wrong number of answers");
    if (expected == 1 && world.host->answers.first().code < 0 && world.host->answers.first().payload.isEmpty())
        die("an error answer without text");
    return 0;
}
