// libFuzzer target of the request engine: each input is one request, its first byte the code
// (a signed byte, as the network carries it) and the rest the payload, served by Germ::Serve over
// the golden corpus's fixture project. Besides crashes, sanitizer reports and hangs it stops on a
// broken promise of the protocol: a request of a code with a local handler gets exactly one
// answer, any other none; an error answer carries a text.
//
// The base is restored from its pristine copy every few thousand inputs, so writes do not pile up.

#include "GermTestHost.h"
#include "ProjectFixture.h"

#include "classes/Enums.h"
#include "classes/Translator.h"
#include "classes/usefulFunctions.h"
#include "classes/vexaResources.h"
#include "data/Germ.h"
#include "sqldriver/SQLiteDriver.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>

#include <cstdio>
#include <cstdlib>

namespace {

struct World
{
    QCoreApplication *app = nullptr;
    Translator *translator = nullptr;
    usefulFunctions *useful = nullptr;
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

QByteArray readFile(const QString &name)
{
    QFile file(QStringLiteral(VEXA_GERM_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        die("cannot read the fixture files");
    return file.readAll();
}

void restoreBase()
{
    delete world.host;
    world.host = nullptr;
    QFile::remove(world.fixture->basePath());
    if (!QFile::copy(world.pristine, world.fixture->basePath()))
        die("cannot restore the base");
    world.host = new GermTestHost(world.fixture->objects(), world.fixture->basePath());
}

bool answeredLocally(int code)
{
    return Germ::isBatchCode(code) || code == Enums::RC_FilterData || code == Enums::RC_RecalcSums
           || code == Enums::RC_FilterTags;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    world.app = new QCoreApplication(*argc, *argv);
    initVexaResources();
    world.translator = new Translator(QStringLiteral("en"));
    world.translator->loadAll();
    world.useful = new usefulFunctions;
    world.useful->assignDateFormat(QStringLiteral("dd.MM.yyyy"));
    SQLiteDriver::registerDriver();
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    world.fixture = new ProjectFixture;
    if (!world.fixture->createProject(QString::fromUtf8(readFile(QStringLiteral("structure.xml")))))
        die("cannot create the fixture project");
    QString statement;
    for (const QString &line : QString::fromUtf8(readFile(QStringLiteral("fixture.sql"))).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("--")))
            continue;
        statement += line + QLatin1Char('\n');
        if (!line.trimmed().endsWith(QLatin1Char(';')))
            continue;
        QSqlQuery query(*world.fixture->base());
        if (!query.exec(statement))
            die("a fixture statement failed");
        statement.clear();
    }
    world.fixture->closeBase();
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
    if (world.host->answers.size() != expected)
        die("wrong number of answers");
    if (expected == 1 && world.host->answers.first().code < 0 && world.host->answers.first().payload.isEmpty())
        die("an error answer without text");
    return 0;
}
