/*
 * Runs ProjectStore against real folders on disk: each test builds project folders, calls the
 * store, then checks its results together with the folders and ini files left behind. init() makes
 * a temporary folder holding the root and cleanup() removes it, so no test sees the projects of
 * another. makeFolder() turns a short text into a project folder, and the tests with data rows
 * take many of their cases as such texts. Written settings are checked through the store's readers
 * and also in the raw file, so a mistake shared by reader and writer still shows.
 */
#include "KilledChild.h"
#include "MessageCatcher.h"
#include "externalTool.h"
#include "testMain.h"

#include "OM/omObject.h"
#include "StructureHostStub.h"
#include "classes/SecretProtector.h"
#include "classes/iniFile.h"
#include "classes/projectIni.h"
#include "data/ProjectStore.h"
#include "data/dbHelper.h"
#include "structure/StructureOwner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QTemporaryDir>

// The projects root as the project manager works on it: listing with the settings of every
// entry, writing them back, creating, renaming and removing project folders on disk.
class TestProjectStore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listing_data();
    void listing();
    void listingCompletesTheIni();
    void folderNamesAreEveryFolder();
    void ownSettings_data();
    void ownSettings();
    void remoteSettingsDefaults();
    void settingsWrittenAndReadBack();
    void keyStaysWhenASharedProjectBecomesLocal();
    void createdProjectIsReal();
    void createdConnectionHoldsOnlyItsIni();
    void creatingNeverTouchesAnExistingFolder_data();
    void creatingNeverTouchesAnExistingFolder();
    void creatingInAMissingRootFails();
    void killedCreationLeavesNoHalfProject();
    void renaming_data();
    void renaming();
    void removingMovesToTheTrash();
    void removingNeverFollowsLinks();
    void deletingForGoodNeverFollowsLinks();

private:
    // A folder of the root: "+db" gives it a base, "+ini:<text>" (last) an ini with that text.
    void makeFolder(const QString &spec);
    // One level below the temporary folder, so a name like "../Escaped" would land beside the
    // root, where a test can list it.
    QString root() const { return m_dir->filePath("Project"); }
    QString path(const QString &relative) const { return root() + '/' + relative; }
    static QString readFile(const QString &path);

    // Held by pointer because a QTemporaryDir deletes its folder when destroyed: reset() is enough
    // both to drop the old folder and to take a new one.
    QScopedPointer<QTemporaryDir> m_dir;
};

void TestProjectStore::init()
{
    // Under the test's private home, so the trash is on the same volume.
    m_dir.reset(new QTemporaryDir(QDir::home().filePath("store-XXXXXX")));
    // A QTemporaryDir that could not be made reports it only here; without the check the tests
    // would go on with an unusable path.
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(root()));
}

void TestProjectStore::cleanup()
{
    m_dir.reset();
}

// Example: "P+db+ini:X" makes the folder P with an empty base file and an ini holding X, while
// "Empty" makes a bare folder. The QVERIFYs return from this helper only, so after a failure here
// the calling test runs on, already marked as failed.
void TestProjectStore::makeFolder(const QString &spec)
{
    // The ini text is cut off before the split, so it may contain '+' itself. Without an ini part
    // indexOf() gives -1, and left(-1) returns the whole text.
    const int iniAt = spec.indexOf("+ini:");
    const QStringList parts = spec.left(iniAt).split('+');
    QVERIFY(QDir().mkpath(path(parts.first())));
    if (parts.contains("db")) {
        QFile base(path(parts.first()) + "/Vexa4_5.vdb");
        QVERIFY(base.open(QIODevice::WriteOnly));
    }
    if (iniAt >= 0) {
        QFile ini(path(parts.first()) + "/Vexa4_5.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // 5 is the length of "+ini:". The file is opened without the Text flag, so line ends are
        // stored as given.
        ini.write(spec.mid(iniAt + 5).toUtf8());
    }
}

QString TestProjectStore::readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty string as an empty file.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void TestProjectStore::listing_data()
{
    // Each folder text goes to makeFolder(). Each expected entry is "name:type", in the order in
    // which the store must return them.
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("empty root") << QStringList() << QStringList();
    QTest::newRow("sorted ignoring letter case") << QStringList{"Beta+db", "alpha+db", "Gamma+db"}
                                                 << QStringList{"alpha:1", "Beta:1", "Gamma:1"};
    // The two names differ only in letter case, so this row needs a file system that keeps them
    // apart.
    QTest::newRow("the import work folder is never listed, _Import is")
        << QStringList{"_import+db+ini:[Properties]\nType=1\n", "_Import+db"} << QStringList{"_Import:1"};
    QTest::newRow("a base alone is a local project") << QStringList{"Only+db"} << QStringList{"Only:1"};
    QTest::newRow("an ini without base and type is no project")
        << QStringList{"NoBase+ini:[Properties]\nPageSize=5\n"} << QStringList();
    QTest::newRow("a remote connection has no base") << QStringList{"Office+ini:[Properties]\nType=3\n"}
                                                     << QStringList{"Office:3"};
    QTest::newRow("shared project") << QStringList{"Shared+db+ini:[Properties]\nType=2\n"}
                                    << QStringList{"Shared:2"};
    // The unreadable type comes back as 0 and the project stays in the list; only a missing type
    // is taken as 1 when there is a base.
    QTest::newRow("a type that is no number") << QStringList{"Odd+db+ini:[Properties]\nType=abc\n"}
                                              << QStringList{"Odd:0"};
    QTest::newRow("a local ini without its base") << QStringList{"Lost+ini:[Properties]\nType=1\n"} << QStringList();
    QTest::newRow("neither ini nor base, hidden folders") << QStringList{"Empty", ".hidden+db"} << QStringList();
}

void TestProjectStore::listing()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, listed);
    for (const QString &folder : folders)
        makeFolder(folder);
    // A plain file directly in the root must not turn up as a project, whatever the row.
    QFile stray(path("notes.txt"));
    QVERIFY(stray.open(QIODevice::WriteOnly));
    stray.close();

    QHash<QString, dbOwn> own;
    QHash<QString, dbRemote> remote;
    QStringList actual;
    for (const ProjectStore::Entry &entry : ProjectStore(root()).listProjects(&own, &remote)) {
        actual << QString("%1:%2").arg(entry.name).arg(entry.type);
        // Settings of type 3 belong in the remote hash and those of the other types in the own
        // hash, both under the folder name.
        QCOMPARE(entry.type == 3 ? remote.value(entry.name).name : own.value(entry.name).name, entry.name);
    }
    QCOMPARE(actual, listed);
    // Together with the check in the loop this shows that each entry sits in one hash only, and
    // that a skipped folder such as "Empty" left no settings behind.
    QCOMPARE(own.size() + remote.size(), listed.size());
}

// Listing also writes: a project without an ini gets one, and an ini without a type gets Type=1,
// even when its folder has no base and is left out of the list.
void TestProjectStore::listingCompletesTheIni()
{
    makeFolder("Only+db");
    makeFolder("NoBase+ini:[Properties]\nPageSize=5\n");
    QHash<QString, dbOwn> own;
    QHash<QString, dbRemote> remote;
    // Must exist before the listing, since the message it looks for is raised during that call.
    MessageCatcher catcher;
    ProjectStore(root()).listProjects(&own, &remote);
    QVERIFY(catcher.contains("Has INI, no DB"));
    QCOMPARE(projectIni::readType(path("Only")), 1);
    // Looks for the key in the file itself, because a type of 1 read back could also come from a
    // default.
    QVERIFY(openIniFile(path("Only/Vexa4_5.ini"))->contains("Properties/Type"));
    // 0x0077 covers the group bits (0x0070) and the bits of all others (0x0007) in Qt's permission
    // flags; none of them may be set.
    QCOMPARE(QFileInfo(path("Only/Vexa4_5.ini")).permissions() & 0x0077, QFileDevice::Permissions());
    QCOMPARE(openIniFile(path("NoBase/Vexa4_5.ini"))->value("Properties/Type").toInt(), 1);
    // Adding the type must keep the keys that were already there.
    QCOMPARE(openIniFile(path("NoBase/Vexa4_5.ini"))->value("Properties/PageSize").toInt(), 5);
}

// Unlike the project list, the names include folders that are no projects and "_import"; only the
// hidden folder is left out. They are ordered by character code, which puts capitals first, then
// '_', then small letters: "Alpha", "Empty", "_import", "beta".
void TestProjectStore::folderNamesAreEveryFolder()
{
    for (const char *folder : {"beta", "Alpha", "_import", "Empty", ".hidden"})
        makeFolder(folder);
    QCOMPARE(ProjectStore(root()).folderNames(), (QStringList{"Alpha", "Empty", "_import", "beta"}));
}

void TestProjectStore::ownSettings_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("expected");
    // All settings in one line, in the format ownSettings() builds. The double blanks are empty
    // values: the key after "key", the name after "users -1", and the login and password further
    // on.
    const QString defaults = "type 1 page 1000 archive 0 key  users -1  chat 1 notify 1 login  password  port 0";
    QTest::newRow("only the type") << "[Properties]\nType=1\n" << defaults;
    QTest::newRow("values that cannot be read take the defaults")
        << "[Properties]\nType=1\nPageSize=many\nAutoArchive=perhaps\nUsersObj=x\nChat=maybe\nNot=?\nPortR=high\n"
        << defaults;
    // %1, %2 and %3 stand for stored secrets that ownSettings() fills in, as their bytes cannot be
    // written plainly in a row.
    QTest::newRow("every key") << "[Properties]\nType=2\nPageSize=50\nAutoArchive=true\nKey=@ByteArray(%1)\n"
                                  "UsersObj=7\nUsersObjName=Staff\nChat=false\nNot=false\nLogin=admin\nDw=%2\nPortR=3320\n"
                               << "type 2 page 50 archive 1 key k3y users 7 Staff chat 0 notify 0 login admin "
                                  "password s3cret port 3320";
    QTest::newRow("a password of the earlier compressed form")
        << "[Properties]\nType=1\nDw=@ByteArray(%3)\n"
        << "type 1 page 1000 archive 0 key  users -1  chat 1 notify 1 login  password old port 0";
    // The bytes are no qCompress() data. The reader must give an empty key and still deliver the
    // other settings.
    QTest::newRow("a key that does not uncompress reads as empty")
        << "[Properties]\nType=2\nKey=@ByteArray(garbage)\n"
        << "type 2 page 1000 archive 0 key  users -1  chat 1 notify 1 login  password  port 0";
}

void TestProjectStore::ownSettings()
{
    QFETCH(QString, ini);
    QFETCH(QString, expected);
    // Byte arrays as the ini writer escapes them.
    const auto escaped = [](const QByteArray &bytes) {
        QString text;
        // Unsigned, since a byte from 0x80 up would otherwise turn into a negative number and come
        // out with more than two digits.
        for (unsigned char c : bytes)
            text += QString("\\x%1").arg(c, 2, 16, QChar('0'));
        return text;
    };
    // The key and the earlier password form are compressed bytes, while the current password form
    // is the text that protect() returns.
    ini = ini.replace("%1", escaped(qCompress(QByteArray("k3y"))))
              .replace("%2", SecretProtector().protect("s3cret"))
              .replace("%3", escaped(qCompress(QByteArray("old"))));
    makeFolder("P+db+ini:" + ini);
    const dbOwn s = ProjectStore::readOwnSettings(path("P/Vexa4_5.ini"), "P");
    QCOMPARE(s.name, QString("P"));
    // Comparing one text shows all settings at once when a row fails. arg() fills the lowest
    // marker left, so the calls must keep the order of the numbers; login and password go in
    // together as %9 and %10.
    QCOMPARE(QString("type %1 page %2 archive %3 key %4 users %5 %6 chat %7 notify %8 login %9 password %10 port %11")
                 .arg(s.type)
                 .arg(s.pageSize)
                 .arg(int(s.autoArchive))
                 .arg(s.key)
                 .arg(s.usersObj)
                 .arg(s.usersObjName)
                 .arg(int(s.chat))
                 .arg(int(s.notify))
                 .arg(s.login, s.password)
                 .arg(s.port),
             expected);
}

// With nothing but the type in the ini, notify has to come out on, the connection type and port 0,
// and the login and password empty.
void TestProjectStore::remoteSettingsDefaults()
{
    makeFolder("Office+ini:[Properties]\nType=3\n");
    const dbRemote s = ProjectStore::readRemoteSettings(path("Office/Vexa4_5.ini"), "Office");
    QCOMPARE(s.name, QString("Office"));
    QVERIFY(s.login.isEmpty() && s.password.isEmpty());
    QVERIFY(s.notify);
    QCOMPARE(s.connType, 0);
    QCOMPARE(s.port, 0);
}

void TestProjectStore::settingsWrittenAndReadBack()
{
    makeFolder("Demo+db");
    dbOwn settings;
    settings.name = "Demo";
    // Type 2 matters here: a local project gets no "Key" entry, so the key could not be read back.
    settings.type = 2;
    settings.key = "shared key";
    settings.pageSize = 200;
    settings.autoArchive = true;
    settings.usersObj = 4;
    settings.usersObjName = "Users";
    settings.login = "host";
    settings.password = "pa55 word";
    settings.chat = false;
    settings.notify = false;
    settings.port = 3320;
    const ProjectStore store(root());
    QVERIFY(store.writeOwnSettings("Demo", settings));

    // Read through the static reader from the path, so the values come from disk and not from
    // anything the store object may hold.
    const dbOwn read = ProjectStore::readOwnSettings(path("Demo/Vexa4_5.ini"), "Demo");
    QCOMPARE(read.type, 2);
    QCOMPARE(read.key, QString("shared key"));
    QCOMPARE(read.pageSize, 200);
    QVERIFY(read.autoArchive);
    QCOMPARE(read.usersObj, 4);
    QCOMPARE(read.usersObjName, QString("Users"));
    QCOMPARE(read.login, QString("host"));
    QCOMPARE(read.password, QString("pa55 word"));
    QVERIFY(!read.chat && !read.notify);
    QCOMPARE(read.port, 3320);

    // Neither secret may be readable in the file: the key is stored as a compressed byte array and
    // the password in the form marked "vxs1:".
    const QString text = readFile(path("Demo/Vexa4_5.ini"));
    QVERIFY(!text.contains("pa55"));
    QVERIFY(!text.contains("shared key"));
    QVERIFY(text.contains("@ByteArray("));
    QVERIFY(text.contains("vxs1:"));
    // Pins the stored form of the key itself, so that files written earlier with it stay readable.
    QCOMPARE(openIniFile(path("Demo/Vexa4_5.ini"))->value("Properties/Key").toByteArray(),
             qCompress(QByteArray("shared key")));

    // The file is the owner's alone, and other readers of ini files read its group.
    QCOMPARE(QFileInfo(path("Demo/Vexa4_5.ini")).permissions() & 0x0077, QFileDevice::Permissions());
    VEXA_REQUIRE_TOOL("python3");
    // Turning interpolation off makes configparser take a '%' in a value as it is, instead of as a
    // reference to another key.
    const ToolResult python = runTool(
        "python3",
        {"-c", "import configparser,sys; c=configparser.ConfigParser(interpolation=None); c.read(sys.argv[1]); "
               "p=c['Properties']; print(p['Type'], p['PageSize'], p['AutoArchive'], p['Login'])",
         path("Demo/Vexa4_5.ini")});
    QCOMPARE(python.exitCode, 0);
    // The flag has to be written as the lowercase word "true", not as 1.
    QCOMPARE(python.out.trimmed(), QByteArray("2 200 true host"));
}

// Writing a local project skips the key rather than clearing it: the second write has type 1 and
// an empty key, yet "k" from the first write is still in the file.
void TestProjectStore::keyStaysWhenASharedProjectBecomesLocal()
{
    makeFolder("Demo+db");
    dbOwn settings;
    settings.name = "Demo";
    settings.type = 2;
    settings.key = "k";
    const ProjectStore store(root());
    QVERIFY(store.writeOwnSettings("Demo", settings));
    settings.type = 1;
    settings.key.clear();
    QVERIFY(store.writeOwnSettings("Demo", settings));
    const dbOwn read = ProjectStore::readOwnSettings(path("Demo/Vexa4_5.ini"), "Demo");
    QCOMPARE(read.type, 1);
    QCOMPARE(read.key, QString("k"));
}

void TestProjectStore::createdProjectIsReal()
{
    // The type is left at its default, which has to be stored as 1.
    dbOwn settings;
    settings.name = "Shop";
    settings.autoArchive = true;
    const ProjectStore store(root());
    QCOMPARE(store.createLocalProject(settings), ProjectStore::Result::Done);
    // The exact list also shows that no lock, journal or other work file stays in the finished
    // folder.
    QCOMPARE(QDir(path("Shop")).entryList(QDir::Files, QDir::Name),
             (QStringList{"Vexa4_5.ini", "Vexa4_5.vdb", "Vexa4_5.vst"}));
    QCOMPARE(QFileInfo(path("Shop/Vexa4_5.ini")).permissions() & 0x0077, QFileDevice::Permissions());

    // The ini holds the settings; no "Key" for a local project.
    const QHash<QString, QString> properties = projectIni::readProperties(path("Shop"));
    QCOMPARE(properties.value("Type"), QString("1"));
    QCOMPARE(properties.value("AutoArchive"), QString("true"));
    QVERIFY(!properties.contains("Key"));
    // The password entry is written even though no password was set.
    QVERIFY(properties.contains("Dw"));

    // The structure container holds the first structure, named like the project.
    const QString structure = DB::ReadStructureContainer(path("Shop/Vexa4_5.vst"));
    QVERIFY2(structure.contains("pname=\"Shop\""), qPrintable(structure));

    // The structure owner opens it as a complete project.
    StructureHostStub host("Shop");
    host.fixture.closeBase();
    // A base file that was not there to begin with is fine too; what counts is that the path is
    // free.
    QVERIFY(QFile::remove(host.fixture.basePath()) || !QFileInfo::exists(host.fixture.basePath()));
    QVERIFY(QFile::copy(path("Shop/Vexa4_5.vdb"), host.fixture.basePath()));
    QVERIFY(QFile::copy(path("Shop/Vexa4_5.vst"), host.fixture.folder() + "/Vexa4_5.vst"));
    StructureOwner owner(&host);
    bool loaded = false;
    // The return value and the flag are checked separately, since each reports on the load.
    QVERIFY(owner.LoadStructure("Shop", &loaded, true));
    QVERIFY(loaded);
    QCOMPARE(owner.description.name, QString("Shop"));
    QVERIFY(owner.getObject(0));
    QCOMPARE(host.messages(), QStringList());

    VEXA_REQUIRE_TOOL("sqlite3");
    // Asks the sqlite3 program instead of Qt. integrity_check prints "ok" for a sound base, and
    // the second query lists its only schema entry, "struct"; simplified() joins the two lines
    // with a blank.
    const ToolResult check = runTool("sqlite3", {path("Shop/Vexa4_5.vdb"), "PRAGMA integrity_check; "
                                                                           "SELECT name FROM sqlite_master;"});
    QCOMPARE(check.exitCode, 0);
    QCOMPARE(check.out.simplified(), QByteArray("ok struct"));
}

// A connection gets no base and no structure container, and its type 3 is set by the store, as the
// test leaves it out.
void TestProjectStore::createdConnectionHoldsOnlyItsIni()
{
    dbRemote settings;
    settings.name = "Office";
    settings.login = "ann";
    settings.password = "secret";
    settings.connType = 1;
    const ProjectStore store(root());
    QCOMPARE(store.createConnection(settings), ProjectStore::Result::Done);
    QCOMPARE(QDir(path("Office")).entryList(QDir::Files), QStringList{"Vexa4_5.ini"});
    const QHash<QString, QString> properties = projectIni::readProperties(path("Office"));
    QCOMPARE(properties.value("Type"), QString("3"));
    QCOMPARE(properties.value("Name"), QString("Office"));
    // readProperties() gives the password back in clear, while the raw text checked below must not
    // contain it.
    QCOMPARE(properties.value("Dw"), QString("secret"));
    QCOMPARE(properties.value("Conn"), QString("1"));
    QVERIFY(!readFile(path("Office/Vexa4_5.ini")).contains("secret"));

    // Editing keeps the type.
    settings.login = "bob";
    QVERIFY(store.writeRemoteSettings("Office", settings, false));
    QCOMPARE(projectIni::readProperties(path("Office")).value("Login"), QString("bob"));
    QCOMPARE(projectIni::readType(path("Office")), 3);
}

void TestProjectStore::creatingNeverTouchesAnExistingFolder_data()
{
    // The result is held as an int so that a row can carry it without registering the enum with
    // Qt's meta types.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("result");
    QTest::newRow("an existing project") << "Demo" << int(ProjectStore::Result::Exists);
    QTest::newRow("a folder that is no project") << "Empty" << int(ProjectStore::Result::Exists);
    // A hidden folder is left out of the listings, but its name still counts as taken.
    QTest::newRow("a hidden folder") << ".hidden" << int(ProjectStore::Result::Exists);
    QTest::newRow("up and out of the root") << "../Escaped" << int(ProjectStore::Result::BadName);
    QTest::newRow("a path below a project") << "Demo/Inner" << int(ProjectStore::Result::BadName);
    QTest::newRow("the root itself") << "." << int(ProjectStore::Result::BadName);
    QTest::newRow("the import work folder") << "_import" << int(ProjectStore::Result::BadName);
    // Blanks are refused, not trimmed, so the folder name is exactly the name asked for.
    QTest::newRow("blanks around the name") << " Shop " << int(ProjectStore::Result::BadName);
    // 0xD83D is the first half of a surrogate pair; without its second half it is not valid text
    // and has no proper UTF-8 form for a file name.
    QTest::newRow("half of a character") << QString("Shop") + QChar(0xD83D) << int(ProjectStore::Result::BadName);
}

void TestProjectStore::creatingNeverTouchesAnExistingFolder()
{
    QFETCH(QString, name);
    QFETCH(int, result);
    makeFolder("Demo+db+ini:[Properties]\nType=1\nPageSize=7\n");
    makeFolder("Empty");
    makeFolder(".hidden");
    // Taken one level above the root, so a folder made through "../Escaped" would change the list.
    const QStringList before = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    dbOwn settings;
    settings.name = name;
    dbRemote connection;
    connection.name = name;
    const ProjectStore store(root());
    // Both ways of creating get the same name in turn and must refuse it with the same result.
    QCOMPARE(int(store.createLocalProject(settings)), result);
    QCOMPARE(int(store.createConnection(connection)), result);
    // The ini must keep its exact text, so not even a missing key may be filled in.
    QCOMPARE(readFile(path("Demo/Vexa4_5.ini")), QString("[Properties]\nType=1\nPageSize=7\n"));
    QVERIFY(QDir(path("Empty")).isEmpty());
    QVERIFY(QDir(path(".hidden")).isEmpty());
    QVERIFY(!QFileInfo::exists(path("Demo/Inner")));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

// The root is not made on demand: creation reports Failed and leaves the missing folder missing.
void TestProjectStore::creatingInAMissingRootFails()
{
    dbOwn settings;
    settings.name = "Shop";
    QCOMPARE(ProjectStore(path("missing")).createLocalProject(settings), ProjectStore::Result::Failed);
    QVERIFY(!QFileInfo::exists(path("missing")));
}

// A creation killed at any of its steps leaves either nothing under the project's name or the
// complete project; the next listing removes the work folder it left, but not one in use.
void TestProjectStore::killedCreationLeavesNoHalfProject()
{
    const ProjectStore store(root());
    dbOwn settings;
    settings.name = "Shop";
    const QDir rootFolder(root());
    const auto everything = [&] { return rootFolder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
    int step = 1;
    // Starts a creation that is stopped at step 1, then one stopped at step 2, and so on. The loop
    // ends with the first step number the creation no longer reaches, so its last run went through
    // to the end.
    for (; KilledChild::stopsAt(step, [&] { store.createLocalProject(settings); }); ++step) {
        // Read before the listing below, which changes the root by clearing away work folders.
        const bool placed = QFileInfo::exists(path("Shop"));
        if (placed)
            QCOMPARE(QDir(path("Shop")).entryList(QDir::Files, QDir::Name),
                     (QStringList{"Vexa4_5.ini", "Vexa4_5.vdb", "Vexa4_5.vst"}));
        QHash<QString, dbOwn> own;
        QHash<QString, dbRemote> remote;
        QCOMPARE(store.listProjects(&own, &remote).size(), placed ? 1 : 0);
        // Hidden entries count as well, so a work folder or lock that the listing failed to remove
        // would show here.
        QCOMPARE(everything(), placed ? QStringList{"Shop"} : QStringList());
        // Frees the name for the next round; otherwise that creation would stop at Exists without
        // reaching its later steps.
        QVERIFY(!placed || QDir(path("Shop")).removeRecursively());
    }
    // Every flush of the ini, the base and the container, and the steps of both renames.
    QVERIFY2(step >= 12, qPrintable(QString::number(step)));
    // The child that was not stopped made the whole project, and left nothing else.
    QCOMPARE(everything(), QStringList{"Shop"});
    QCOMPARE(QDir(path("Shop")).entryList(QDir::Files, QDir::Name),
             (QStringList{"Vexa4_5.ini", "Vexa4_5.vdb", "Vexa4_5.vst"}));

    // Plays a second creation still at work: the lock is held until the test ends, so the listing
    // must leave both the lock and its folder alone. tryLock(0) does not wait.
    QLockFile inUse(path(".vexa-new-0123456789ab.lock"));
    QVERIFY(inUse.tryLock(0));
    QVERIFY(rootFolder.mkdir(".vexa-new-0123456789ab"));
    QHash<QString, dbOwn> own;
    QHash<QString, dbRemote> remote;
    // The count stays at 1 because the work folder is not taken for a project.
    QCOMPARE(store.listProjects(&own, &remote).size(), 1);
    QCOMPARE(everything(), (QStringList{".vexa-new-0123456789ab", ".vexa-new-0123456789ab.lock", "Shop"}));
}

void TestProjectStore::renaming_data()
{
    // The folders are what the root holds afterwards, ordered by character code. That is why
    // "Other" comes before "demo" but after "Demo".
    QTest::addColumn<QString>("newName");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("folders");
    QTest::newRow("a new name") << "Demo2" << int(ProjectStore::Result::Done) << QStringList{"Demo2", "Other"};
    QTest::newRow("the same name") << "Demo" << int(ProjectStore::Result::Done) << QStringList{"Demo", "Other"};
    QTest::newRow("another letter case") << "demo" << int(ProjectStore::Result::Done) << QStringList{"Other", "demo"};
    QTest::newRow("the name of another folder") << "Other" << int(ProjectStore::Result::Exists)
                                                << QStringList{"Demo", "Other"};
    QTest::newRow("a path out of the root") << "../Demo" << int(ProjectStore::Result::BadName)
                                            << QStringList{"Demo", "Other"};
    QTest::newRow("into another folder") << "Other/Demo" << int(ProjectStore::Result::BadName)
                                         << QStringList{"Demo", "Other"};
    QTest::newRow("a blank after the name") << "Demo2 " << int(ProjectStore::Result::BadName)
                                            << QStringList{"Demo", "Other"};
}

void TestProjectStore::renaming()
{
    QFETCH(QString, newName);
    QFETCH(int, result);
    QFETCH(QStringList, folders);
    makeFolder("Demo+db");
    // Left empty on purpose: on POSIX systems a plain rename may replace an empty folder, so
    // "Other" is the case where only a check by the store gives Exists.
    makeFolder("Other");
    QCOMPARE(int(ProjectStore(root()).renameProject("Demo", newName)), result);
    QCOMPARE(ProjectStore(root()).folderNames(), folders);
    // A rename to "../Demo" would leave a second entry beside the root.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Project"});
    QVERIFY(QDir(path("Other")).isEmpty());
}

void TestProjectStore::removingMovesToTheTrash()
{
    makeFolder("Demo+db+ini:[Properties]\nType=1\n");
    makeFolder("Other+db");
    const ProjectStore store(root());
    QVERIFY(store.trashProject("Demo"));
    QCOMPARE(store.folderNames(), QStringList{"Other"});
    // The usual desktop trash keeps the folder under files and a matching .trashinfo entry under
    // info.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
    // The plain name "Demo" holds while the trash has no earlier one. Qt Test runs slots in the
    // order of their declaration, and the other tests that trash a "Demo" come later.
    QVERIFY(QFileInfo::exists(trash + "/files/Demo/Vexa4_5.vdb"));
    QVERIFY(QFileInfo::exists(trash + "/info/Demo.trashinfo"));
    // "Gone" is a valid name without a folder, so removing it counts as done. "..", the empty name
    // and "a/b" do not name a folder directly in the root and are refused by both calls.
    for (const char *name : {"Gone", "..", "", "a/b"}) {
        QCOMPARE(store.trashProject(name), QByteArray(name) == "Gone");
        QCOMPARE(store.deleteProject(name), QByteArray(name) == "Gone");
    }
    QVERIFY(QFileInfo::exists(path("Other/Vexa4_5.vdb")));
}

void TestProjectStore::removingNeverFollowsLinks()
{
    const QString outside = m_dir->filePath("Outside");
    QVERIFY(QDir().mkpath(outside));
    QFile keep(outside + "/keep.txt");
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.close();
    // One link stands in the root like a project and one lies inside a project. Removing either
    // may take the link away but not what it points to.
    QVERIFY(QFile::link(outside, path("Linked")));
    makeFolder("Demo+db");
    QVERIFY(QFile::link(outside, path("Demo/files")));

    const ProjectStore store(root());
    QVERIFY(store.trashProject("Linked"));
    QVERIFY(store.trashProject("Demo"));
    QVERIFY(store.folderNames().isEmpty());
    QVERIFY(QFileInfo::exists(outside + "/keep.txt"));
}

void TestProjectStore::deletingForGoodNeverFollowsLinks()
{
    const QString outside = m_dir->filePath("Outside");
    QVERIFY(QDir().mkpath(outside + "/inner"));
    QFile keep(outside + "/inner/keep.txt");
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.close();
    makeFolder("Demo+db");
    // The link sits two levels down, so the recursive delete has to check for links at every depth
    // and not just at the top.
    QVERIFY(QDir().mkpath(path("Demo/_files/sub")));
    QVERIFY(QFile::link(outside, path("Demo/_files/sub/out")));
    QVERIFY(QFile::link(outside, path("Linked")));

    // A data folder that is a file: no trash can be made.
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    // A folder cannot be made below a regular file, so every attempt to set up a trash in this
    // data home fails.
    QFile blocker(m_dir->filePath("no-data-home"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_DATA_HOME", blocker.fileName().toUtf8());
    const ProjectStore store(root());
    // The results are only stored here, because a failing QVERIFY returns at once and would leave
    // the changed variable in place for the tests that follow.
    const bool demoTrashed = store.trashProject("Demo");
    const bool linkTrashed = store.trashProject("Linked");
    qputenv("XDG_DATA_HOME", savedDataHome);
    QVERIFY(!demoTrashed && !linkTrashed);
    // A failed move to the trash leaves both entries where they are; it does not turn into a
    // deletion.
    QCOMPARE(store.folderNames(), (QStringList{"Demo", "Linked"}));

    // Deleting for good is a separate call. It needs no trash, and for "Linked" it removes the
    // link alone.
    QVERIFY(store.deleteProject("Demo"));
    QVERIFY(store.deleteProject("Linked"));
    QVERIFY(store.folderNames().isEmpty());
    QVERIFY(QFileInfo::exists(outside + "/inner/keep.txt"));
}

VEXA_TEST_MAIN(TestProjectStore)
#include "tst_projectStore.moc"
