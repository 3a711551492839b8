// libFuzzer target of the readers of a record's document answers, on the request engine's fixture
// project (the card of its Clients, with the fields reached through its links): the first byte of
// each input chooses the reader, the rest is the answer. Even: the answer of the card export
// request (CardDocument::readAnswer); odd: the answer of a list export request, as a link form's
// document reads its list and child lists (CardDocument::readListAnswer). Besides crashes,
// sanitizer reports and hangs it stops when an answer without its echo is taken or one with it
// refused, when the echo read is not the text before the first separator, when a value or a column
// is kept under a name that is no field of the card, when a column is longer than the rows counted,
// or when the rows are counted for an answer that names no field.
//
// With CARD_FUZZ_SEEDS=<folder> it writes the engine's own answers for the fixture's records there
// and ends.

#include "fuzzStart.h"
#include "GermTestHost.h"
#include "ProjectFixture.h"

#include "OM/omLinkTree.h"
#include "classes/Enums.h"
#include "data/Germ.h"
#include "data/requestText.h"
#include "documents/CardDocument.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace {

struct World
{
    ProjectFixture *fixture = nullptr;
    GermTestHost *host = nullptr;
    QSet<QString> names; // "[path]" of every field of the card
};

World world;

const int Clients = 3;

void writeSeeds(const QString &folder)
{
    QDir().mkpath(folder);
    for (int record : {42, 57, 63, 99}) {
        CardDocument document(world.host, world.host->getObject(Clients));
        document.buildFieldTree();
        world.host->answers.clear();
        Germ::ProcessRequest(world.host, Enums::RC_ExportOfficeCard,
                             document.cardRequest(record, QStringLiteral("/t/card.dotx")).toUtf8());
        if (world.host->answers.size() != 1)
            fuzzFinding("the engine gives no card answer for a seed");
        writeFuzzFile(QDir(folder).filePath(QStringLiteral("card%1").arg(record)),
                      QByteArray(1, '\0') + world.host->answers.first().payload);
    }
    std::exit(0);
}

void readCard(const QString &answer)
{
    CardDocument document(world.host, world.host->getObject(Clients));
    document.buildFieldTree();
    QString echo;
    const int cut = answer.indexOf(Req::Part);
    if (document.readAnswer(answer, &echo) != (cut > 0))
        fuzzFinding("a card answer is taken without its echo, or refused with it");
    if (cut <= 0)
        return;
    if (echo != answer.left(cut))
        fuzzFinding("the echo read is not the text before the first separator");
    for (auto it = document.values().constBegin(); it != document.values().constEnd(); ++it) {
        if (!world.names.contains(it.key()))
            fuzzFinding("a value is kept under a name that is no field of the card:", it.key());
    }
}

void readList(const QString &answer)
{
    CardDocument document(world.host, world.host->getObject(Clients));
    document.buildFieldTree();
    QHash<QString, QStringList> columns;
    const int rows = document.readListAnswer(answer, &columns);
    if ((rows < 0) != columns.isEmpty())
        fuzzFinding("rows are counted for a list answer that names no field, or none for one that does");
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it) {
        if (!world.names.contains(it.key()))
            fuzzFinding("a column is kept under a name that is no field of the card:", it.key());
        if (it.value().size() > rows)
            fuzzFinding("a column is longer than the rows counted:", it.key());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzTarget(argc, argv);
    world.fixture = new ProjectFixture;
    if (!buildGermFixture(world.fixture, QStringLiteral(VEXA_GERM_DATA)).isEmpty())
        fuzzFinding("cannot build the fixture project");
    world.host = new GermTestHost(world.fixture->objects(), world.fixture->basePath(), world.fixture->forms());
    const QByteArray seeds = qgetenv("CARD_FUZZ_SEEDS");
    if (!seeds.isEmpty())
        writeSeeds(QFile::decodeName(seeds));
    CardDocument document(world.host, world.host->getObject(Clients));
    if (document.buildFieldTree() == 0)
        fuzzFinding("the card of Clients has no field");
    for (const QString &path : document.tree().displayPaths)
        world.names.insert(QLatin1Char('[') + path + QLatin1Char(']'));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString answer = Req::payloadText(QByteArray(reinterpret_cast<const char *>(data + 1), int(size - 1)));
    if (data[0] % 2 == 0)
        readCard(answer);
    else
        readList(answer);
    return 0;
}
