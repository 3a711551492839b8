/*
 * Runs templateCache against a project folder inside a temporary directory and checks both its
 * answers and the files left on disk. A server's list is parsed by readList into entries, and
 * applyList removes cached templates that no longer fit them and reports the usable ones;
 * storeFetched then writes a single template, which cachedPath finds again. Every test and every
 * data row starts with a new, empty project, so no order among the tests is needed. Several tests
 * also look outside the template folder, to show that nothing there was made or removed.
 */
#include "externalTool.h"
#include "testMain.h"

#include "documents/templateCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

// The template folder of an object or form: which templates this machine can use, the cache of a
// project served elsewhere kept in step with the server's list, and fetched templates stored.
class TestTemplateCache : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void folderIsOnePlainNameInsideTheProject_data();
    void folderIsOnePlainNameInsideTheProject();
    void folderLinkedOutsideTheProjectIsNoFolder();
    void subFolderLinkedOutsideIsLeftAlone();
    void usableTemplatesOfAFolder_data();
    void usableTemplatesOfAFolder();
    void documentsOffered_data();
    void documentsOffered();
    void templatesOfTheServersList_data();
    void templatesOfTheServersList();
    void listAnswers_data();
    void listAnswers();
    void subFoldersFollowTheList();
    void emptyListWithoutFolderChangesNothing();
    void emptyListEmptiesTheCache();
    void cachedTemplatesAgeByTheServersTime_data();
    void cachedTemplatesAgeByTheServersTime();
    void projectsServedHereKeepTheirTemplates();
    void fetchedTemplateIsStoredWithTheServersTime();
    void fetchedTemplateReplacesAReadOnlyCopy();
    void fetchedAnswersThatAreNotStored_data();
    void fetchedAnswersThatAreNotStored();

private:
    // Makes missing parent folders as well. The checks in this helper and in touch return only
    // from the helper: a failure is recorded, but the calling test goes on.
    void write(const QString &path, const QByteArray &bytes = "x");
    // Sets the file's modification time with the touch tool.
    void touch(const QString &path, const QDateTime &time);

    // Owns the directory of the current test; replacing or destroying the object deletes the
    // directory with all its content.
    QScopedPointer<QTemporaryDir> m_dir;
    // Path of the project folder, two levels below the temporary directory, so that a file
    // escaping upwards lands where a test can still see it.
    QString m_project;
};

void TestTemplateCache::init()
{
    // Qt Test calls init before each test function and each row; the reset deletes the directory
    // of the run before.
    m_dir.reset(new QTemporaryDir);
    m_project = m_dir->filePath("Project/Demo");
    QVERIFY(QDir().mkpath(m_project));
}

void TestTemplateCache::write(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void TestTemplateCache::touch(const QString &path, const QDateTime &time)
{
    // The time is passed as seconds since the epoch after "@", so no time zone or date format can
    // shift it on the way to the tool.
    const ToolResult result = runTool("touch", {"-d", "@" + QString::number(time.toSecsSinceEpoch()), path});
    QCOMPARE(result.exitCode, 0);
}

void TestTemplateCache::folderIsOnePlainNameInsideTheProject_data()
{
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<bool>("hasFolder");
    QTest::newRow("prefix and name") << "A.Clients" << true;
    QTest::newRow("name with blanks") << "My clients" << true;
    QTest::newRow("climbing out") << "../Other" << false;
    QTest::newRow("two levels") << "a/b" << false;
    QTest::newRow("backslash") << "..\\Other" << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("empty") << "" << false;
}

void TestTemplateCache::folderIsOnePlainNameInsideTheProject()
{
    QFETCH(QString, fullName);
    QFETCH(bool, hasFolder);
    // A name that is not one plain folder name gives an empty folder(), and all later calls must
    // then leave the disk alone.
    templateCache cache(m_project, fullName);
    QCOMPARE(!cache.folder().isEmpty(), hasFolder);
    const QList<templateCache::Entry> list{{"a.ott", QDateTime::currentDateTime()}};
    // The list names one template, which makes applyList create the folder for a valid name; for
    // "../Other" nothing may appear. The second argument says that the project is served
    // elsewhere. The braces give the Word version, the Excel version and whether an office suite
    // is there, with -1 for a missing program.
    cache.applyList(list, true, {-1, -1, true});
    QCOMPARE(cache.exists(), hasFolder);
    // Nothing was made beside the project folder.
    QCOMPARE(QDir(m_dir->filePath("Project")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Demo"});
}

void TestTemplateCache::folderLinkedOutsideTheProjectIsNoFolder()
{
    const QString outside = m_dir->filePath("outside");
    write(outside + "/report.ott");
    // The name is plain, but the entry is a link that leads out of the project, so checking the
    // name alone would not stop it.
    QVERIFY(QFile::link(outside, m_project + "/Clients"));
    templateCache cache(m_project, "Clients");
    QVERIFY(!cache.exists());
    QVERIFY(!cache.holdsUsableTemplate({-1, -1, true}));
    // An empty list normally removes every cached template; through the link that would delete
    // files outside the project.
    cache.applyList({}, true, {-1, -1, true});
    QVERIFY(QFile::exists(outside + "/report.ott"));
}

void TestTemplateCache::subFolderLinkedOutsideIsLeftAlone()
{
    const QString outside = m_dir->filePath("outside");
    write(outside + "/report.ott");
    write(m_project + "/Clients/a.ott");
    QVERIFY(QFile::link(outside, m_project + "/Clients/Out"));
    templateCache cache(m_project, "Clients");
    const templateCache::ListResult result = cache.applyList({}, true, {-1, -1, true});
    QVERIFY(result.applied);
    // The removal of a.ott shows that the list was really carried out, so the outside file was
    // spared because of the link and not because nothing ran.
    QVERIFY(!QFile::exists(m_project + "/Clients/a.ott"));
    QVERIFY(QFile::exists(outside + "/report.ott"));
}

void TestTemplateCache::usableTemplatesOfAFolder_data()
{
    // The columns word and excel are version numbers, with -1 for a program that is not installed.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("excel");
    QTest::addColumn<bool>("openOffice");
    QTest::addColumn<bool>("usable");
    QTest::newRow("Calc template without an office suite") << QStringList{"a.ots"} << -1 << -1 << false << false;
    QTest::newRow("Calc template with an office suite") << QStringList{"a.ots"} << -1 << -1 << true << true;
    // A dotx needs Word 12 or later: with 11 the folder holds nothing usable, with 12 it does. No
    // office suite is present in either row, so Word alone decides.
    QTest::newRow("dotx with Word 11") << QStringList{"a.dotx"} << 11 << -1 << false << false;
    QTest::newRow("dotx with Word 12") << QStringList{"a.dotx"} << 12 << -1 << false << true;
    QTest::newRow("xlt with any Excel") << QStringList{"a.xlt"} << -1 << 9 << false << true;
    // All programs are present here, so only the kind of file can be the reason for the refusal.
    QTest::newRow("document, not a template") << QStringList{"a.odt", "b.docx"} << 16 << 16 << true << false;
    QTest::newRow("no files") << QStringList{} << 16 << 16 << true << false;
}

void TestTemplateCache::usableTemplatesOfAFolder()
{
    QFETCH(QStringList, files);
    QFETCH(int, word);
    QFETCH(int, excel);
    QFETCH(bool, openOffice);
    QFETCH(bool, usable);
    // The folder is made even when the row has no files, so that row tests an empty folder and not
    // a missing one.
    QVERIFY(QDir(m_project).mkdir("Clients"));
    for (const QString &file : files)
        write(m_project + "/Clients/" + file);
    QCOMPARE(templateCache(m_project, "Clients").holdsUsableTemplate({word, excel, openOffice}), usable);
}

void TestTemplateCache::documentsOffered_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("subfolders");
    QTest::addColumn<bool>("offered");
    // An entry ending in '/' becomes a sub-folder, any other a file.
    QTest::newRow("usable template") << QStringList{"a.ott"} << false << true;
    // The sub-folder is empty: when sub-folders count, its mere presence is enough to offer
    // documents.
    QTest::newRow("only a subfolder, counted") << QStringList{"Minsk/"} << true << true;
    QTest::newRow("only a subfolder, not counted") << QStringList{"Minsk/"} << false << false;
    QTest::newRow("a document and no subfolder") << QStringList{"a.odt"} << true << false;
}

void TestTemplateCache::documentsOffered()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, subfolders);
    QFETCH(bool, offered);
    const QString folder = m_project + "/Clients sums/";
    QVERIFY(QDir().mkpath(folder));
    for (const QString &entry : entries) {
        if (entry.endsWith('/'))
            QVERIFY(QDir().mkpath(folder + entry));
        else
            write(folder + entry);
    }
    // The second argument decides whether sub-folders count. With "Minsk/" alone the answer
    // follows that flag, while "a.ott" is enough without it.
    QCOMPARE(templateCache(m_project, "Clients sums").offersDocuments({-1, -1, true}, subfolders), offered);
}

void TestTemplateCache::templatesOfTheServersList_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("word");
    QTest::addColumn<bool>("usable");
    QTest::newRow("dot with Word") << "a.dot" << 9 << true;
    QTest::newRow("DOTX in capitals with Word 14") << "a.DOTX" << 14 << true;
    QTest::newRow("dotx with Word 11") << "a.dotx" << 11 << false;
    // Word 16 could open it, so the refusal comes from the extension and not from the version. The
    // xltm row does the same with Excel, which the test always gives as 16.
    QTest::newRow("dotm never") << "a.dotm" << 16 << false;
    QTest::newRow("xltm never") << "a.xltm" << 16 << false;
    QTest::newRow("dot without Word") << "a.dot" << -1 << false;
}

void TestTemplateCache::templatesOfTheServersList()
{
    QFETCH(QString, name);
    QFETCH(int, word);
    QFETCH(bool, usable);
    // Only the name is judged, without a folder or a file, because a listed template need not be
    // on this machine yet.
    QCOMPARE(templateCache::usableFromList(name, {word, 16, false}), usable);
}

void TestTemplateCache::listAnswers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QStringList>("names");
    // "||;" parts the object's id from the list, "||:" parts the entries, and ':' parts name, time
    // and an optional sub-folder within an entry.
    QTest::newRow("two templates") << "7||;report.dotx:20240101120000||:sheet.xltm:20240101120000" << true
                                   << QStringList{"report.dotx", "sheet.xltm"};
    QTest::newRow("no templates") << "7||;" << true << QStringList{};
    // The test asks for object 7, so an answer for 8 is refused as a whole and gives no entries.
    QTest::newRow("another object") << "8||;report.dotx:20240101120000" << false << QStringList{};
    QTest::newRow("no id") << "x||;report.dotx:20240101120000" << false << QStringList{};
    // The second "||;" makes a third part. A broken frame spoils the whole answer, while a bad
    // entry in a good frame is only passed over.
    QTest::newRow("three parts") << "7||;a.ott:20240101120000||;" << false << QStringList{};
    QTest::newRow("a path instead of a name is passed over")
        << "7||;../../x.ott:20240101120000||:a.ott:20240101120000" << true << QStringList{"a.ott"};
    // "a.ott" has no time field and is dropped. "b.ott:2024" has one that does not read; it stays
    // listed, which later keeps its cached copy from being removed by age.
    QTest::newRow("entry without time is passed over, one whose time does not read is kept")
        << "7||;a.ott||:b.ott:2024" << true << QStringList{"b.ott"};
    QTest::newRow("templates of sub-folders") << "7||;a.ott:20240101120000:Minsk||:b.ott:20240101120000:Vilnius"
                                              << true << QStringList{"Minsk/a.ott", "Vilnius/b.ott"};
    // The first entry names ".." as its sub-folder and the third has four fields; only b.ott
    // remains.
    QTest::newRow("a sub-folder that is no plain name is passed over")
        << "7||;a.ott:20240101120000:..||:b.ott:20240101120000:Minsk||:c.ott:20240101120000:Minsk:x" << true
        << QStringList{"Minsk/b.ott"};
}

void TestTemplateCache::listAnswers()
{
    QFETCH(QString, answer);
    QFETCH(bool, read);
    QFETCH(QStringList, names);
    QList<templateCache::Entry> entries;
    // Checked for refused answers as well: the names compared below are then empty, so a failed
    // reading must not leave entries behind.
    QCOMPARE(templateCache::readList(answer, 7, &entries), read);
    QStringList got;
    for (const auto &entry : entries)
        got << (entry.folder.isEmpty() ? entry.name : entry.folder + "/" + entry.name);
    QCOMPARE(got, names);
}

void TestTemplateCache::subFoldersFollowTheList()
{
    VEXA_REQUIRE_TOOL("touch");
    const QDateTime stamp = QDateTime::fromString("20240315103000", "yyyyMMddHHmmss");
    const QString folder = m_project + "/Clients/";
    // Minsk/c.ott is not in the list below, and Vilnius/a.ott shares its name with a listed
    // template of the top folder. Both must go, so templates are matched by sub-folder and name
    // together.
    for (const QString &file : {"a.ott", "Minsk/b.ott", "Minsk/c.ott", "Minsk/d.ott", "Vilnius/a.ott"}) {
        write(folder + file);
        touch(folder + file, stamp);
    }
    // Three days off the listed times, an age at which a copy with a readable time would be
    // removed.
    touch(folder + "Minsk/d.ott", stamp.addDays(-3));
    templateCache cache(m_project, "Clients");
    QList<templateCache::Entry> entries;
    // d.ott's time does not read: its copy stays whatever its age.
    QVERIFY(templateCache::readList("7||;a.ott:20240315103000||:b.ott:20240315103000:Minsk||:d.ott:soon:Minsk"
                                    "||:e.dotx:20240315103000:Minsk",
                                    7, &entries));
    // applyList only removes and reports, it does not fetch: e.dotx is usable in Minsk although no
    // such file is on disk, as the file list below shows.
    const templateCache::ListResult result = cache.applyList(entries, true, {16, 16, true});
    QCOMPARE(result.usable, QStringList{"a.ott"});
    QCOMPARE(result.usableIn("Minsk"), (QStringList{"b.ott", "d.ott", "e.dotx"}));
    QVERIFY(result.usableIn("Vilnius").isEmpty());
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"a.ott"});
    QCOMPARE(QDir(folder + "Minsk").entryList(QDir::Files), (QStringList{"b.ott", "d.ott"}));
    // A sub-folder the list does not name loses its templates and stays.
    QVERIFY(QDir(folder + "Vilnius").exists());
    QVERIFY(QDir(folder + "Vilnius").entryList(QDir::Files).isEmpty());
}

void TestTemplateCache::emptyListWithoutFolderChangesNothing()
{
    templateCache cache(m_project, "Clients");
    // With no folder and nothing listed there is nothing to do, so applied is false and no empty
    // folder is left behind.
    QVERIFY(!cache.applyList({}, true, {16, 16, true}).applied);
    QVERIFY(!QFileInfo::exists(m_project + "/Clients"));
}

void TestTemplateCache::emptyListEmptiesTheCache()
{
    write(m_project + "/Clients/a.ott");
    write(m_project + "/Clients/b.dotx");
    write(m_project + "/Clients/notes.txt");
    write(m_project + "/Clients/Minsk/c.ots");
    templateCache cache(m_project, "Clients");
    const templateCache::ListResult result = cache.applyList({}, true, {16, 16, true});
    QVERIFY(result.applied);
    QVERIFY(result.isEmpty());
    // Only templates are removed. notes.txt stays, so files a user put into the folder survive an
    // empty list.
    QCOMPARE(QDir(m_project + "/Clients").entryList(QDir::Files), QStringList{"notes.txt"});
    // The sub-folder itself stays and is empty; listing all kinds of entries would also show
    // leftovers that are not templates.
    QCOMPARE(QDir(m_project + "/Clients/Minsk").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestTemplateCache::cachedTemplatesAgeByTheServersTime_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("stays");
    // The offset is the copy's time minus the server's, in seconds. Equal times and a difference
    // of one full hour either way keep the copy; -1 and 3601 do not, so this is no range of up to
    // an hour.
    QTest::newRow("same time") << 0 << true;
    QTest::newRow("one hour earlier") << -3600 << true;
    QTest::newRow("one hour later") << 3600 << true;
    QTest::newRow("one second earlier") << -1 << false;
    QTest::newRow("one hour and a second later") << 3601 << false;
}

void TestTemplateCache::cachedTemplatesAgeByTheServersTime()
{
    QFETCH(int, offset);
    QFETCH(bool, stays);
    VEXA_REQUIRE_TOOL("touch");
    const QDateTime stamp = QDateTime::fromString("20240315103000", "yyyyMMddHHmmss");
    const QString path = m_project + "/Clients/report.ott";
    write(path);
    touch(path, stamp.addSecs(offset));
    // A read-only copy goes as well.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    templateCache cache(m_project, "Clients");
    const auto result = cache.applyList({{"report.ott", stamp}, {"macro.dotm", stamp}}, true, {16, 16, true});
    QCOMPARE(QFile::exists(path), stays);
    // The template stays usable even after its copy was removed, because the result follows the
    // server's list and the programs here; the file can be fetched again. macro.dotm is listed but
    // never usable.
    QCOMPARE(result.usable, QStringList{"report.ott"});
}

void TestTemplateCache::projectsServedHereKeepTheirTemplates()
{
    write(m_project + "/Clients/own.ott");
    templateCache cache(m_project, "Clients");
    // With false as second argument the project is served from this machine, so its folder holds
    // the originals and not copies. own.ott is missing from the list and would be deleted with
    // true.
    cache.applyList({{"other.ott", QDateTime::currentDateTime()}}, false, {-1, -1, true});
    QVERIFY(QFile::exists(m_project + "/Clients/own.ott"));
}

void TestTemplateCache::fetchedTemplateIsStoredWithTheServersTime()
{
    templateCache cache(m_project, "Clients");
    // The contents hold the separator "|||" themselves, so only the first two in the answer may
    // split it; splitting at each one would cut the file short.
    const QByteArray contents = QByteArrayLiteral("PK\x03\x04 bytes with ||| inside");
    // The answer is the file name with a suffix after ':', the time and then the raw bytes. The
    // template folder does not exist yet, so storing has to create it.
    const QString path = cache.storeFetched("report.ott", "report.ott:x|||20240101120000|||" + contents);
    QCOMPARE(path, m_project + "/Clients/report.ott");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), contents);
    // The file must carry the server's time and not the moment of storing, or the next applyList
    // would take the fresh copy for outdated and remove it.
    QCOMPARE(QFileInfo(path).lastModified(), QDateTime::fromString("20240101120000", "yyyyMMddHHmmss"));
    QCOMPARE(cache.cachedPath("report.ott"), path);
    QVERIFY(cache.cachedPath("other.ott").isEmpty());
    // This path leads to the very file just stored and is still refused, since only a plain name
    // is looked up.
    QVERIFY(cache.cachedPath("../Clients/report.ott").isEmpty());
}

void TestTemplateCache::fetchedTemplateReplacesAReadOnlyCopy()
{
    const QString path = m_project + "/Clients/report.ott";
    write(path, "old");
    // Opening a file of this mode for writing fails for an ordinary user, so the old copy has to
    // be replaced and not written over.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    templateCache cache(m_project, "Clients");
    QCOMPARE(cache.storeFetched("report.ott", "report.ott:x|||20240101120000|||new"), path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("new"));
}

void TestTemplateCache::fetchedAnswersThatAreNotStored_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("stored");
    // An empty last column means that nothing may be stored and the returned path is empty.
    QTest::newRow("another file") << "report.ott" << QByteArray("other.ott:x|||20240101120000|||data") << "";
    // With one separator there are only two parts, so "data" would stand in the place of the time.
    QTest::newRow("no time") << "report.ott" << QByteArray("report.ott:x|||data") << "";
    QTest::newRow("bad time") << "report.ott" << QByteArray("report.ott:x|||yesterday|||data") << "";
    // Asked and answered names agree here, so the refusal has to come from the asked name not
    // being plain.
    QTest::newRow("asked for a path") << "../report.ott" << QByteArray("../report.ott:x|||20240101120000|||data")
                                      << "";
    // Only the last component of the answer's name counts: the asked file lands in the folder.
    QTest::newRow("answer naming a path") << "evil.ott" << QByteArray("../../evil.ott:x|||20240101120000|||data")
                                          << "evil.ott";
}

void TestTemplateCache::fetchedAnswersThatAreNotStored()
{
    QFETCH(QString, asked);
    QFETCH(QByteArray, answer);
    QFETCH(QString, stored);
    templateCache cache(m_project, "Clients");
    const QString path = cache.storeFetched(asked, answer);
    QCOMPARE(path, stored.isEmpty() ? QString() : m_project + "/Clients/" + stored);
    const QStringList files = QDir(m_project + "/Clients").entryList(QDir::Files);
    // Listing a folder that does not exist gives an empty list, so the check holds whether or not
    // the refused answer led to the folder being made.
    QCOMPARE(files, stored.isEmpty() ? QStringList() : QStringList{stored});
    // The two levels above the template folder must have no files: "../report.ott" would land in
    // the project folder and "../../evil.ott" one level higher.
    QCOMPARE(QDir(m_project).entryList(QDir::Files), QStringList());
    QCOMPARE(QDir(m_dir->filePath("Project")).entryList(QDir::Files), QStringList());
}

VEXA_TEST_MAIN(TestTemplateCache)
#include "tst_templateCache.moc"
