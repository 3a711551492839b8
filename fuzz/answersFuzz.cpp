// libFuzzer target of the client's readers of what a server or middler answers: the first byte of
// each input chooses the reader, the rest is the answer. 0: a template list, applied to the cache
// of a template folder; 1: a fetched template, stored in that cache; 2: a middler's ServerInfo;
// 3: a storage description, as the login answer carries it and as the storage list of the
// application ini holds it (the bytes as they are, and compressed); 4: the login answer with its
// resource list, user data and start page; 5: a message of the server; 6: a change notice; 7: a
// byte stream of the file port, cut into its frames, each read as an existence check's and an
// upload's answer.
// Besides crashes, sanitizer reports and hangs it stops when a template list or fetched template
// writes outside its cache or offers a template the list does not name, when a template is stored
// under another name or with other bytes, when an address read is no address, when a storage
// keeps credentials it would send in the clear, when a login answer's parts, user data or
// resources do not read again as they were read, a resource name is no plain file name, a start
// page passes its bound or is refused without a reason, or when a box of the server does not
// show the server's words whole, or when a file frame beyond its bound is taken, a name of an
// existence check is empty or holds its separator, or an upload's status is taken for a file.

#include "fuzzStart.h"

#include "classes/TemplateFolder.h"
#include "classes/Translator.h"
#include "classes/compressedData.h"
#include "classes/storageInfo.h"
#include "data/requestText.h"
#include "documents/templateCache.h"
#include "network/FileFrame.h"
#include "network/LoginAnswer.h"
#include "network/ServerNotice.h"
#include "network/netThread.h"

#include <QHostAddress>
#include <QSet>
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

QString userDataText(const QHash<QString, QString> &data)
{
    QStringList entries;
    for (auto it = data.constBegin(); it != data.constEnd(); ++it)
        entries << it.key() + Req::Pair + it.value();
    return entries.join(Req::Item);
}

QString resourcesText(const QList<LoginAnswer::Resource> &resources)
{
    QStringList entries;
    for (const LoginAnswer::Resource &resource : resources) {
        const QString time = resource.time.isValid() ? resource.time.toString(QStringLiteral("yyyyMMddHHmmss"))
                                                     : QStringLiteral("none");
        entries << resource.name + Req::Pair + time;
    }
    return entries.join(Req::Item);
}

bool sameResources(const QList<LoginAnswer::Resource> &a, const QList<LoginAnswer::Resource> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i).name != b.at(i).name || a.at(i).time != b.at(i).time)
            return false;
    }
    return true;
}

void readLoginAnswer(const QByteArray &answer)
{
    LoginAnswer login;
    const QStringList parts = QString::fromUtf8(answer).split(Req::Batch);
    if (login.read(answer) != (parts.size() >= 7))
        fuzzFinding("a login answer is taken or refused by another count of parts");
    if (parts.size() < 7)
        return;
    if (login.pageSize < 1 || login.visibleIds != parts.at(2) || login.structure != parts.at(3)
        || login.resources != parts.at(4))
        fuzzFinding("a login answer's parts are not the parts it holds");
    checkStorage(login.storage);
    if (LoginAnswer::readUserData(userDataText(login.userData)) != login.userData)
        fuzzFinding("the user data read do not read again as they were read");
    const QList<LoginAnswer::Resource> resources = LoginAnswer::readResources(login.resources);
    QSet<QString> names;
    for (const LoginAnswer::Resource &resource : resources) {
        if (!TemplateFolder::isPlainComponent(resource.name) || names.contains(resource.name))
            fuzzFinding("a resource to fetch has no plain file name of its own:", resource.name);
        names.insert(resource.name);
    }
    if (!sameResources(LoginAnswer::readResources(resourcesText(resources)), resources))
        fuzzFinding("the resources read do not read again as they were read");
    if (login.hasStartPage != (parts.size() == 8))
        fuzzFinding("a start page is taken from an answer of other parts");
    if (login.startPage.size() > inflateBound::startPage)
        fuzzFinding("a start page passes its bound");
    if (!login.startPageRefusal.isEmpty() && !login.startPage.isEmpty())
        fuzzFinding("a start page refused is kept");
    if (login.hasStartPage && login.startPageRefusal.isEmpty() && login.startPage.isEmpty()
        && !parts.at(7).isEmpty() && !uncompressBounded(QByteArray::fromBase64(parts.at(7).toLatin1()),
                                                         inflateBound::startPage).isEmpty())
        fuzzFinding("a start page is lost without a reason");
}

void readServerMessage(const QByteArray &answer)
{
    ServerNotice notice;
    const QStringList parts = QString::fromUtf8(answer).split(Req::Part);
    if (notice.readMessage(answer) != (parts.size() == 2))
        fuzzFinding("a server message is taken or refused by another count of parts");
    if (parts.size() != 2)
        return;
    if (notice.kind == ServerNotice::Message ? notice.text != parts.at(1)
                                             : !notice.text.startsWith(trc(QStringLiteral("You are disconnected from the server")))
                                                   || !notice.text.endsWith(parts.at(1).trimmed().isEmpty() ? QString() : parts.at(1)))
        fuzzFinding("a server message's box does not show the server's words whole");
}

void readChangeNotice(const QByteArray &answer)
{
    ServerNotice notice;
    const QStringList parts = Req::payloadText(answer).split(Req::Part);
    if (notice.readChange(answer) != (parts.size() == 3))
        fuzzFinding("a change notice is taken or refused by another count of parts");
    if (parts.size() != 3 || notice.text.isEmpty())
        return;
    if (!notice.text.contains(parts.at(1)) || !notice.text.contains(parts.at(2)))
        fuzzFinding("a change notice's box does not show the record and the user whole");
}

void readFileFrames(const QByteArray &stream)
{
    int at = 0;
    while (stream.size() - at >= FileFrame::headerSize) {
        const qint64 size = FileFrame::size(stream.mid(at, FileFrame::headerSize));
        if (size < 0)
            return; // the link is given up
        if (size > FileFrame::maxSize)
            fuzzFinding("a file frame beyond its bound is taken");
        at += FileFrame::headerSize;
        if (stream.size() - at < size)
            return; // the rest has not come
        const QByteArray payload = stream.mid(at, int(size));
        at += int(size);
        const QStringList names = FileFrame::existingNames(payload);
        for (const QString &name : names) {
            if (name.isEmpty() || name.contains(QLatin1Char(':')))
                fuzzFinding("a name of an existence check is empty or holds its separator:", name);
        }
        if (FileFrame::existingNames(names.join(QLatin1Char(':')).toUtf8()) != names)
            fuzzFinding("the names of an existence check do not read again as they were read");
        if (FileFrame::uploadFailure(payload).isEmpty() != (payload.size() > 3))
            fuzzFinding("an upload's status is taken for a file, or a file for a status");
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
    switch (data[0] % 8) {
    case 0:
        readTemplateList(QString::fromUtf8(answer));
        break;
    case 1:
        storeFetched(answer);
        break;
    case 2:
        readServerInfo(answer);
        break;
    case 3:
        readStorages(answer);
        break;
    case 4:
        readLoginAnswer(answer);
        break;
    case 5:
        readServerMessage(answer);
        break;
    case 6:
        readChangeNotice(answer);
        break;
    default:
        readFileFrames(answer);
        break;
    }
    return 0;
}
