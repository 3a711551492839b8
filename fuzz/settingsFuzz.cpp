// libFuzzer target of the readers of settings: each input is an ini file, read as the application
// ini (Settings::load, twice, and the middler hosts, plain and enciphered) and as the ini of a
// project and of a remote connection (ProjectStore::readOwnSettings, readRemoteSettings). Besides
// crashes, sanitizer reports and hangs it stops when a second load reads other settings than the
// first (what the first wrote back must read as it was taken), when settings saved do not load
// again as they were, when a middler host is empty, padded or listed twice, or when a project's or
// connection's settings written do not read back as they were read.
//
// With SETTINGS_FUZZ_SEEDS=<folder> it writes its seeds there, as the program writes its inis,
// and ends.

#include "fuzzStart.h"

#include "classes/Settings.h"
#include "classes/projectIni.h"
#include "classes/usefulFunctions.h"
#include "data/ProjectStore.h"

#include <QDir>
#include <QPair>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

namespace {

// The paths are set once, in LLVMFuzzerInitialize, and stay the same from input to input. The inis
// behind them do not: each is overwritten, or removed and made again, so that an input does not
// read what the one before it left.
struct World
{
    QTemporaryDir *folder = nullptr; // kept for the life of the process
    QString appIni;
    QString savedIni;
    QString root;
};

World world;

// Two lists are the same only when their entries match in the same order; the same storages in
// another order count as different.
bool sameStorages(const QList<storageInfo> &a, const QList<storageInfo> &b)
{
    // Settled before the loop, which indexes b by a's length and would run past the end of a
    // shorter b.
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].type != b[i].type || a[i].url != b[i].url
            || a[i].authorization != b[i].authorization || a[i].folder != b[i].folder)
            return false;
    }
    return true;
}

// The first member that save writes and that differs between the two; empty when none does.
QString differenceInSaved(const Settings &a, const Settings &b)
{
    // All comparisons are made while the list is built; the loop then returns the name of the
    // first that failed, so the order here decides which difference gets reported. The proxy entry
    // looks at a's type alone and skips the address for type 2. That suffices because the proxy
    // type entry stands before it: with a at 2 and b at 3 the answer is already "proxy type".
    const QList<QPair<const char *, bool>> members{
        {"language", a.language == b.language && a.languageName == b.languageName},
        {"font", a.fontFamily == b.fontFamily && a.fontSize == b.fontSize},
        {"proxy type", a.proxyType == b.proxyType},
        {"map services", a.mapServices == b.mapServices},
        {"proxy", a.proxyType == 2 || (a.proxyHost == b.proxyHost && a.proxyPort == b.proxyPort
                                      && a.proxyLogin == b.proxyLogin && a.proxyPassword == b.proxyPassword)},
    };
    for (const auto &member : members) {
        if (!member.second)
            return QString::fromLatin1(member.first);
    }
    return QString();
}

// The first member that differs between the two; empty when none does.
QString difference(const Settings &a, const Settings &b)
{
    // Members that save writes are compared first, so a difference there is the one named even
    // when others follow.
    const QString saved = differenceInSaved(a, b);
    if (!saved.isEmpty())
        return saved;
    // The four proxy members are compared again without regard to the type, so a proxy of type 2,
    // whose address differenceInSaved passes over, is still checked between two loads of the same
    // ini.
    const QList<QPair<const char *, bool>> members{
        {"proxy host", a.proxyHost == b.proxyHost},
        {"proxy port", a.proxyPort == b.proxyPort},
        {"proxy login", a.proxyLogin == b.proxyLogin},
        {"proxy password", a.proxyPassword == b.proxyPassword},
        {"last project", a.lastProject == b.lastProject},
        {"window", a.windowGeometry == b.windowGeometry && a.windowState == b.windowState},
        {"last folder", a.lpText == b.lpText},
        {"separator", a.csvSeparator == b.csvSeparator},
        {"map hosts", a.mapHosts == b.mapHosts},
        {"storages", sameStorages(a.storages, b.storages) && a.cloudStorageUrl == b.cloudStorageUrl},
        {"addresses", a.helpSite == b.helpSite && a.helpSiteRu == b.helpSiteRu && a.catalogSite == b.catalogSite
                          && a.feedbackMail == b.feedbackMail && a.startPage == b.startPage},
    };
    for (const auto &member : members) {
        if (!member.second)
            return QString::fromLatin1(member.first);
    }
    return QString();
}

// The first load is the yardstick: the second load and the load of the saved copy are both
// compared with it. The ini must hold the input's bytes before this runs.
void readApplicationIni()
{
    Settings first;
    first.load(world.appIni);
    // The date format is kept in the shared usefulFunctions instance and not in Settings, so
    // comparing two Settings cannot show a change of it. It is taken here because the next load
    // may set it anew.
    const QString format = usefulFunctions::instance->dateFormat();
    // Sizes 6 and 24 themselves are accepted; 5 and 25 stop the run.
    if (first.fontSize < 6 || first.fontSize > 24 || first.language.isEmpty())
        fuzzFinding("settings loaded outside their range");
    Settings second;
    second.load(world.appIni);
    const QString changed = usefulFunctions::instance->dateFormat() != format ? QStringLiteral("date format")
                                                                            : difference(first, second);
    if (!changed.isEmpty())
        fuzzFinding("a second load reads other settings than the first:", changed);

    // Without this, keys saved for an earlier input could still be in the file and be loaded as if
    // this save had written them.
    QFile::remove(world.savedIni);
    first.save(world.savedIni);
    Settings saved;
    saved.load(world.savedIni);
    // Only the members that save writes can be expected back here. The last project, the window or
    // the storages may differ from the first load without being a finding.
    const QString lost = usefulFunctions::instance->dateFormat() != format ? QStringLiteral("date format")
                                                                         : differenceInSaved(first, saved);
    if (!lost.isEmpty())
        fuzzFinding("settings saved do not load again as they were:", lost);

    QSet<QString> seen;
    for (const QString &host : Settings::readMiddlerHosts(world.appIni)) {
        // An empty host equals its own trimmed form, so it needs a test of its own. Repeats are
        // found by exact comparison: "a.example" twice is a finding, "a.example" and "A.example"
        // are two hosts.
        if (host.isEmpty() || host != host.trimmed() || seen.contains(host))
            fuzzFinding("a middler host is empty, padded or listed twice:", host);
        seen.insert(host);
    }
}

// A folder of the root with nothing in it but what the store writes.
QString freshFolder(const QString &name)
{
    // The path returned is that of the ini, not of the folder, and no file is there yet. Callers
    // take it first and let the store write afterwards; the other way round, the folder just
    // written would be emptied.
    QDir folder(QDir(world.root).filePath(name));
    folder.removeRecursively();
    if (!QDir().mkpath(folder.path()))
        fuzzFinding("cannot make a project folder");
    return folder.filePath(projectIni::fileName());
}

// The same bytes are read once as a project's own ini and once as a connection's, each written to
// a fresh folder and read back from there.
void readProjectIni()
{
    const QString given = QDir(QDir(world.root).filePath(QStringLiteral("Given"))).filePath(projectIni::fileName());
    const ProjectStore store(world.root);

    // Both reads are given the name "Given", though the copy lies in the folder "Own", so that the
    // name cannot be the cause of a difference between them.
    const dbOwn own = ProjectStore::readOwnSettings(given, QStringLiteral("Given"));
    const QString ownCopy = freshFolder(QStringLiteral("Own"));
    if (!store.writeOwnSettings(QStringLiteral("Own"), own))
        fuzzFinding("a project's settings read cannot be written");
    const dbOwn ownBack = ProjectStore::readOwnSettings(ownCopy, QStringLiteral("Given"));
    // The key is compared for type 2 only; for other types a key that does not come back is no
    // finding.
    if (ownBack.type != own.type || ownBack.pageSize != own.pageSize || ownBack.autoArchive != own.autoArchive
        || (own.type == 2 && ownBack.key != own.key) || ownBack.usersObj != own.usersObj
        || ownBack.usersObjName != own.usersObjName || ownBack.login != own.login
        || ownBack.password != own.password || ownBack.chat != own.chat || ownBack.notify != own.notify
        || ownBack.port != own.port)
        fuzzFinding("a project's settings written do not read back as they were read");

    const dbRemote remote = ProjectStore::readRemoteSettings(given, QStringLiteral("Given"));
    const QString remoteCopy = freshFolder(QStringLiteral("Remote"));
    if (!store.writeRemoteSettings(QStringLiteral("Remote"), remote, false))
        fuzzFinding("a connection's settings read cannot be written");
    const dbRemote remoteBack = ProjectStore::readRemoteSettings(remoteCopy, QStringLiteral("Given"));
    if (remoteBack.login != remote.login || remoteBack.password != remote.password
        || remoteBack.notify != remote.notify || remoteBack.connType != remote.connType || remoteBack.port != remote.port)
        fuzzFinding("a connection's settings written do not read back as they were read");
}

void copySeed(const QString &from, const QString &to)
{
    // QFile::copy does not overwrite an existing file, so seeds left by an earlier run must go
    // first.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        fuzzFinding("cannot write a seed:", to);
}

// Does not return: the process ends here before libFuzzer tries an input. It writes its projects
// under world.root, which must be set by then.
void writeSeeds(const QString &folder)
{
    QDir().mkpath(folder);
    const QString app = QDir(folder).filePath(QStringLiteral("application"));
    QFile::remove(app);
    Settings settings;
    settings.language = QStringLiteral("en");
    settings.fontFamily = QStringLiteral("DejaVu Sans");
    settings.fontSize = 11;
    // Any type but 2 makes differenceInSaved compare the host, port, login and password set below.
    settings.proxyType = 3;
    settings.proxyHost = QStringLiteral("proxy.example");
    settings.proxyPort = 3128;
    settings.proxyLogin = QStringLiteral("anna");
    // The semicolon and the equals sign have a meaning of their own in an ini, so this value shows
    // whether they survive writing.
    settings.proxyPassword = QStringLiteral("s3cret;=");
    settings.mapServices = {1, 5};
    settings.save(app);
    SimpleCrypt &cipher = usefulFunctions::instance->textCipher();
    // Keys added on top of what save wrote. The middler hosts come in two forms: MiddlerHosts is
    // one plain text with both comma and semicolon between hosts, while in MH each host is
    // enciphered by itself and the results are joined with semicolons.
    const QList<QPair<QString, QVariant>> keys{
        {QStringLiteral("DB"), QStringLiteral("Склад №1")},
        {QStringLiteral("Si"), QByteArray("\x01\xd9\xd0\xcb\0\x03", 6)},
        {QStringLiteral("LP"), QStringLiteral("/home/anna/Документы")},
        {QStringLiteral("Se"), QStringLiteral(",")},
        {QStringLiteral("SF"), qCompress(QByteArray(R"(<r><s n="Cloud" t="2" l="anna" p="pass" d="/vexa"/>)"
                                                    R"(<s n="Disk" t="1" l="" p="" d=""/></r>)"))},
        {QStringLiteral("StorageUrl"), QStringLiteral("https://dav.example.test")},
        {QStringLiteral("HelpSite"), QStringLiteral("https://vexa.example")},
        {QStringLiteral("StartPage"), QStringLiteral("https://vexa.example/start/%1/")},
        {QStringLiteral("MapHost2"), QStringLiteral("maps.example")},
        {QStringLiteral("MiddlerHosts"), QStringLiteral("a.example, 192.0.2.7;b.example")},
        {QStringLiteral("MH"), QStringList{cipher.encryptToBase64(QStringLiteral("middler.example")),
                                           cipher.encryptToBase64(QStringLiteral("198.51.100.4"))}
                                   .join(QLatin1Char(';'))},
    };
    for (const auto &key : keys)
        Settings::writeIniValue(app, key.first, key.second);

    // Written as raw text, which allows values that do not come from a Settings object: a port
    // above 65535, a list with 5 twice and an x among its numbers, and a password in plain text.
    writeFuzzFile(QDir(folder).filePath(QStringLiteral("applicationPlainPassword")),
                  "[General]\nLg=ru\nFS=40\nProxyType=1\nProxyHost=proxy\nProxyPort=99999\nProxyPwd=plain\n"
                  "MT=5;5;x;2\nDF=yyyy MM dd\n");

    const ProjectStore store(world.root);
    dbOwn own;
    // Type 2 is the one for which readProjectIni compares the key, so this seed reaches that
    // check.
    own.type = 2;
    own.key = QStringLiteral("ключ");
    own.pageSize = 250;
    own.autoArchive = true;
    own.usersObj = 3;
    own.usersObjName = QStringLiteral("Users");
    own.login = QStringLiteral("host");
    own.password = QStringLiteral("pass");
    own.port = 5001;
    const QString ownIni = freshFolder(QStringLiteral("Own"));
    if (!store.writeOwnSettings(QStringLiteral("Own"), own))
        fuzzFinding("cannot write a seed: project");
    copySeed(ownIni, QDir(folder).filePath(QStringLiteral("project")));
    dbRemote remote;
    remote.name = QStringLiteral("Remote");
    remote.login = QStringLiteral("anna");
    remote.password = QStringLiteral("pass:word");
    remote.connType = 1;
    remote.notify = false;
    const QString remoteIni = freshFolder(QStringLiteral("Remote"));
    if (!store.writeRemoteSettings(QStringLiteral("Remote"), remote, true))
        fuzzFinding("cannot write a seed: remote");
    copySeed(remoteIni, QDir(folder).filePath(QStringLiteral("remote")));
    std::exit(0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzTarget(argc, argv);
    world.folder = new QTemporaryDir(QDir::temp().filePath(QStringLiteral("settingsFuzz-XXXXXX")));
    if (!world.folder->isValid())
        fuzzFinding("no temporary folder");
    // The key of protected passwords is made in a configuration folder of the run, not the user's.
    const QString home = world.folder->filePath(QStringLiteral("home"));
    QDir().mkpath(home + QStringLiteral("/.config"));
    qputenv("HOME", QFile::encodeName(home));
    // XDG_CONFIG_HOME takes precedence over .config in the home folder, so changing HOME alone
    // would leave a value from the user's environment in force.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    world.appIni = world.folder->filePath(QStringLiteral("Vexa4_5.ini"));
    world.savedIni = world.folder->filePath(QStringLiteral("saved.ini"));
    world.root = world.folder->filePath(QStringLiteral("Project"));
    // Makes the root as well. Given only ever receives the input; freshFolder empties Own and
    // Remote and leaves it alone.
    QDir().mkpath(world.root + QStringLiteral("/Given"));
    const QByteArray seeds = qgetenv("SETTINGS_FUZZ_SEEDS");
    // Comes after the paths and the environment are set, since the seeds are written through the
    // same store and cipher as the settings under test.
    if (!seeds.isEmpty())
        writeSeeds(QFile::decodeName(seeds));
    return 0;
}

// An empty input is not skipped: it is read as an empty ini.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    writeFuzzFile(world.appIni, bytes);
    readApplicationIni();
    // Written from the input's bytes and not copied from the application ini, which loading may
    // have changed by now.
    writeFuzzFile(QDir(world.root).filePath(QStringLiteral("Given/") + projectIni::fileName()), bytes);
    readProjectIni();
    return 0;
}
