// libFuzzer target of the client's readers of what a server or middler answers: the first byte of
// each input chooses the reader, the rest is the answer. 0: a template list, applied to the cache
// of a template folder; 1: a fetched template, stored in that cache; 2: a middler's ServerInfo;
// 3: a storage description, as the login answer carries it and as the storage list of the
// application ini holds it (the bytes as they are, and compressed). Besides crashes, sanitizer
// reports and hangs it stops when a template list or fetched template writes outside its cache or
// offers a template the list does not name, when a template is stored under another name or with
// other bytes, when an address read is no address, or when a storage keeps credentials it would
// send in the clear.

#include "fuzzStart.h"

#include "classes/storageInfo.h"
#include "data/requestText.h"
#include "documents/templateCache.h"
#include "network/netThread.h"

#include <QHostAddress>
#include <QTemporaryDir>

namespace {

struct World
{
    QTemporaryDir *folder = nullptr; // kept for the life of the process
    QString project;
};

World world;

const QString FullName = QStringLiteral("Clients");
const int ListId = 7;

// Everything of the temporary folder but the template folder of the project.
QStringList outsideTheCache()
{
    QStringList outside;
    for (const QString &entry : entriesBelow(world.folder->path())) {
        if (!entry.startsWith(QStringLiteral("project/") + FullName + QLatin1Char('/')))
            outside << entry;
    }
    return outside;
}

void checkOnlyTheCacheChanged(const QStringList &before)
{
    if (outsideTheCache() != before)
        fuzzFinding("an answer changed something outside its template folder");
}

void readTemplateList(const QString &answer)
{
    const QStringList before = outsideTheCache();
    templateCache::Suites suites;
    suites.wordVersion = 16;
    suites.excelVersion = 16;
    suites.openOffice = true;
    QList<templateCache::Entry> entries;
    const bool read = templateCache::readList(answer, ListId, &entries);
    const templateCache::ListResult result =
        templateCache::syncFromAnswer(world.project, FullName, ListId, answer, true, suites);
    checkOnlyTheCacheChanged(before);
    if (!read) {
        if (result.applied)
            fuzzFinding("a list refused was applied");
        return;
    }
    QStringList named;
    for (const templateCache::Entry &entry : qAsConst(entries)) {
        if (!Req::isPlainName(entry.name) || (!entry.folder.isEmpty() && !Req::isPlainName(entry.folder)))
            fuzzFinding("a list entry read has a name that is no plain name:", entry.name + QLatin1Char('/') + entry.folder);
        named << entry.folder + QLatin1Char('/') + entry.name;
    }
    for (const QString &name : result.usable) {
        if (!named.contains(QLatin1Char('/') + name))
            fuzzFinding("a template offered that the list does not name:", name);
    }
    for (auto it = result.subFolders.constBegin(); it != result.subFolders.constEnd(); ++it) {
        for (const QString &name : it.value()) {
            if (!named.contains(it.key() + QLatin1Char('/') + name))
                fuzzFinding("a template of a sub-folder offered that the list does not name:", name);
        }
    }
}

void storeFetched(const QByteArray &answer)
{
    const QStringList before = outsideTheCache();
    const QString asked = QString::fromUtf8(answer.left(answer.indexOf("|||"))).section(QLatin1Char(':'), 0, 0);
    templateCache cache(world.project, FullName);
    const QString path = cache.storeFetched(asked, answer);
    checkOnlyTheCacheChanged(before);
    if (path.isEmpty())
        return;
    const QFileInfo stored(path);
    if (stored.absolutePath() != cache.folder() || stored.fileName() != asked || stored.isSymLink())
        fuzzFinding("a fetched template was stored under another name than asked:", path);
    QFile file(path);
    const int data = answer.indexOf("|||", answer.indexOf("|||") + 3) + 3;
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != answer.mid(data))
        fuzzFinding("a fetched template was stored with other bytes");
}

void readServerInfo(const QByteArray &answer)
{
    netThread::ServerInfo info;
    info.middlerPort = 4321;
    QString refusal;
    if (!netThread::readServerInfo(answer, QStringLiteral("Shop"), &info, &refusal))
        return;
    if (!refusal.isEmpty())
        fuzzFinding("a server info read carries a refusal");
    for (const QString &address : info.ipv4 + info.further) {
        if (QHostAddress(address).isNull())
            fuzzFinding("an address read is no address:", address);
    }
}

void checkStorage(const storageInfo &storage)
{
    if (!storage.authorization.isEmpty() && !storageUrlMayCarryCredentials(storage.url))
        fuzzFinding("a storage keeps credentials it would send in the clear:", storage.url);
}

void readStorages(const QByteArray &answer)
{
    checkStorage(parseStorageXml(QString::fromUtf8(answer)));
    checkStorage(parseStorageXml(QString::fromLatin1(qCompress(answer).toBase64())));
    for (const QByteArray &list : {answer, qCompress(answer)}) {
        for (const QString &url : {defaultCloudStorageUrl(), QStringLiteral("http://storage.example.com/dav")}) {
            for (const storageInfo &storage : parseStorageList(list, url))
                checkStorage(storage);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzTarget(argc, argv);
    world.folder = new QTemporaryDir(QDir::temp().filePath(QStringLiteral("answersFuzz-XXXXXX")));
    if (!world.folder->isValid())
        fuzzFinding("no temporary folder");
    world.project = world.folder->filePath(QStringLiteral("project"));
    QDir().mkpath(world.project + QLatin1Char('/') + FullName);
    for (const QString &name : {QStringLiteral("project/Orders/card.ott"), QStringLiteral("neighbour/kept.ott"),
                                QStringLiteral("project/Vexa4_5.ini")}) {
        QDir().mkpath(QFileInfo(world.folder->filePath(name)).absolutePath());
        QFile file(world.folder->filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write("kept") != 4)
            fuzzFinding("cannot write the project");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray answer(reinterpret_cast<const char *>(data + 1), int(size - 1));
    switch (data[0] % 4) {
    case 0:
        readTemplateList(QString::fromUtf8(answer));
        break;
    case 1:
        storeFetched(answer);
        break;
    case 2:
        readServerInfo(answer);
        break;
    default:
        readStorages(answer);
        break;
    }
    return 0;
}
