/*
 * Drives ProjectArchive against real folders and SQLite bases in temporary places, and judges the
 * results from outside with python3, unzip, xmllint and the sqlite3 shell. Each test builds its
 * own ProjectFixture, brings the base or the folder into one situation, calls pack, exportProject
 * or attachedFiles, and then checks what came out or what is left on disk. The connection handed
 * over matters: it is the one that holds the base, or a null pointer when the packing has to reach
 * the base by itself.
 */
#include "KilledChild.h"
#include "MessageCatcher.h"
#include "ProjectFixture.h"
#include "externalTool.h"
#include "testMain.h"

#include "classes/zip/ZipReader.h"
#include "classes/zizip/zizip.h"
#include "data/ProjectArchive.h"
#include "data/dbHelper.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextCodec>

#include <sqlite3.h>

#include <atomic>
#include <thread>

// Packing a project folder, open or not: the base goes in as a copy made through SQLite, so
// the connection that holds it keeps its lock, and the copy is what the base held.
class TestProjectArchive : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls the slot ending in _data first and then runs the slot of the same name without
    // it once for each row, so the two names must stay a pair.
    void packing_data();
    void packing();
    void packingWhileAnotherProgramWrites();
    void exportCarriesTheDescription();
    void failedExportKeepsWhatWasThere_data();
    void failedExportKeepsWhatWasThere();
    void copiesOfStoppedExportsGo();
    void attachedFilesLeftOut();
};

namespace {

// Makes missing parent folders too, so callers can name nested paths directly. A QVERIFY that
// fails in here marks the test as failed but returns from this helper alone; the caller goes on
// with its next line.
void writeFile(const QString &path, const QByteArray &content)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The names come back sorted, so a comparison does not depend on the order of packing.
QStringList entryNames(const QString &archive)
{
    // The locale codec belongs to the whole process, so it is UTF-8 for the reading alone and is
    // put back before the return; otherwise later tests would run with the changed codec.
    QTextCodec *previous = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    QStringList names;
    for (const auto &info : MyZip::ZipReader(archive).fileInfoList())
        names << info.filePath;
    QTextCodec::setCodecForLocale(previous);
    names.sort();
    return names;
}

// A file that cannot be opened gives an empty array, which no real digest equals: a SHA-256 in hex
// has 64 characters.
QByteArray sha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

// A project of the worked example with two records, its structure stored in its container.
void makeProject(ProjectFixture &fixture)
{
    QVERIFY(fixture.createProject(ProjectFixture::workedExample()));
    QVERIFY(fixture.runScript("INSERT INTO t1 (f1) VALUES ('Ann');\nINSERT INTO t1 (f1) VALUES ('Bob');\n"));
    // The connection is given up here, so exports of this project are called with a null
    // connection.
    fixture.closeBase();
    QVERIFY(zizip::write(QFile::encodeName(fixture.folder() + "/Vexa4_5.vst").constData(),
                         ProjectFixture::workedExample().toUtf8()));
}

} // namespace

// The error column holds a fragment of the expected reason, not its whole text. A row with a
// fragment also expects that no archive is left behind.
void TestProjectArchive::packing_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("error"); // empty: the archive is made
    QTest::newRow("the open base, locked by its connection") << "open" << "";
    QTest::newRow("the open base with changes in its write-ahead log") << "log" << "";
    // Here the connection given is the right one and the packing must still refuse.
    QTest::newRow("the open base inside a transaction of its own") << "transaction" << "transaction";
    QTest::newRow("the project is not open") << "closed" << "";
    QTest::newRow("a project without a base") << "no base" << "";
    QTest::newRow("the project folder is a link") << "linked" << "";
    QTest::newRow("another connection holds the base") << "held" << "database is locked";
    QTest::newRow("a connection on another base") << "other" << "the connection given is not on";
    QTest::newRow("the base is no SQLite base") << "garbage" << "file is not a database";
}

// The situation first decides which connection, folder and rows apply, then pack is called once,
// and the checks split by outcome: refused rows leave before the archive is opened.
void TestProjectArchive::packing()
{
    QFETCH(QString, situation);
    QFETCH(QString, error);
    VEXA_REQUIRE_TOOL("python3");
    VEXA_REQUIRE_TOOL("sqlite3");
    ProjectFixture fixture;
    QVERIFY(fixture.createProject(ProjectFixture::workedExample()));
    QVERIFY(fixture.runScript("INSERT INTO t1 (f1) VALUES ('Ann');\nINSERT INTO t1 (f1) VALUES ('Bob');\n"));
    QString folder = fixture.folder();
    // The first four must stay out of the archive and the last two must go in, as the expected
    // list further down shows.
    for (const char *name : {"_files/a.pdf", "_cache/b.png", "Vexa4_5.ini", "Vexa4_5.log", "_resource/logo.png",
                             "Shop form/report.ott"})
        writeFile(folder + "/" + name, "content");
    // Owner-only access differs from what a new file usually gets, so the comparison at the end
    // can tell permissions taken from the base from default ones.
    QVERIFY(QFile::setPermissions(fixture.basePath(), QFile::ReadOwner | QFile::WriteOwner));

    ProjectFixture other("Other");
    // Stays null where pack has to open the base itself, and where there is no base at all.
    QSqlDatabase *given = nullptr;
    QString rows = "Ann,Bob";
    if (situation == "open" || situation == "held") {
        QVERIFY(DB::LockExclusive(fixture.base()));
        // Both situations lock the base in the same way. For "held" the connection is kept from
        // pack, which then meets the lock like any stranger.
        given = situation == "open" ? fixture.base() : nullptr;
    } else if (situation == "log" || situation == "transaction") {
        // The base's file alone is not what the connection holds.
        QSqlQuery query(*fixture.base());
        if (situation == "log") {
            QVERIFY(query.exec("PRAGMA journal_mode=WAL"));
            // Without automatic checkpoints the new row stays in the log, so a plain copy of the
            // base's file would give "Ann,Bob" instead of "Ann,Bob,Cy".
            QVERIFY(query.exec("PRAGMA wal_autocheckpoint=0"));
            rows += ",Cy";
        } else {
            QVERIFY(fixture.base()->transaction());
        }
        // In the log situation this commits on its own; inside the transaction it stays pending
        // until the commit after the packing.
        QVERIFY(query.exec("INSERT INTO t1 (f1) VALUES ('Cy')"));
        given = fixture.base();
    } else if (situation == "other") {
        QVERIFY(other.createProject(ProjectFixture::workedExample()));
        given = other.base();
        // With its own connection closed the project could be packed, so the wrong connection is
        // the one thing left to refuse.
        fixture.closeBase();
    } else {
        // The connection must let go of the file before it is removed or overwritten below.
        fixture.closeBase();
        if (situation == "no base")
            QVERIFY(QFile::remove(fixture.basePath()));
        // The 11 bytes repeated 100 times give 1100, more than the 100 bytes of an SQLite header,
        // so the content is what is wrong and not a file too short to judge.
        if (situation == "garbage")
            writeFile(fixture.basePath(), QByteArray("not a base ").repeated(100));
        // Only the folder given to pack changes; fixture.basePath() is still the real path, which
        // the later checks use.
        if (situation == "linked") {
            QVERIFY(QFile::link(folder, fixture.projectsRoot() + "/Linked"));
            folder = fixture.projectsRoot() + "/Linked";
        }
    }

    QTemporaryDir backup;
    const QString archive = backup.filePath("Demo.vpr");
    MyZip::ArchiveSkips skipped;
    QString reason;
    MessageCatcher catcher;
    const bool packed = ProjectArchive::pack(given, folder, archive, &skipped, &reason);
    QCOMPARE(packed, error.isEmpty());
    // Every string contains the empty one, so rows without an expected error pass here whatever
    // the reason holds.
    QVERIFY2(reason.contains(error), qPrintable(reason));
    QVERIFY(skipped.isEmpty());
    // Nothing is left beside the archive but the archive.
    QCOMPARE(QDir(backup.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             packed ? QStringList{"Demo.vpr"} : QStringList());
    // The shell is a separate process, so its refusal proves that the lock outlived the packing.
    // On POSIX systems closing any descriptor of a file drops the process's locks on it, which is
    // how reading the base as an ordinary file would lose it.
    if (situation == "open") {
        const ProjectFixture::ShellResult held = fixture.shell("INSERT INTO t1 (f1) VALUES ('Eve');");
        QVERIFY2(held.error.contains("database is locked"), qPrintable(held.error));
    }
    if (situation == "closed") {
        // The base is free again for writers.
        const ProjectFixture::ShellResult written = fixture.shell("INSERT INTO t1 (f1) VALUES ('Eve');");
        QVERIFY2(written.exitCode == 0 && written.error.isEmpty(), qPrintable(written.error));
    }
    if (situation == "transaction") {
        // The connection's own transaction is left to it.
        QVERIFY(fixture.base()->commit());
        // The shell can see Cy only if the commit worked, so the transaction was neither rolled
        // back nor ended by the refused packing.
        QCOMPARE(fixture.shell("SELECT group_concat(f1) FROM t1;").output.trimmed(), QString("Ann,Bob,Cy"));
    }
    if (!packed)
        return;

    // Entries use backslashes, and a folder has an entry of its own that ends in one. The attached
    // files, the cache, the ini and the log are missing on purpose.
    QStringList expected{"Shop form\\", "Shop form\\report.ott", "Vexa4_5.vst", "_resource\\", "_resource\\logo.png"};
    if (situation != "no base")
        expected << "Vexa4_5.vdb";
    expected.sort();
    QCOMPARE(entryNames(archive), expected);
    if (situation == "no base")
        return;
    const ToolResult check = archivedBaseQuery(archive, "PRAGMA integrity_check; SELECT group_concat(f1) FROM t1;");
    // A sound base answers integrity_check with the single line "ok"; the second line holds the
    // rows, with Cy only in the log situation.
    QCOMPARE(QString::fromUtf8(check.out).split('\n', Qt::SkipEmptyParts), (QStringList{"ok", rows}));
    const auto info = MyZip::ZipReader(archive).fileInfoList();
    for (const auto &entry : info) {
        if (entry.filePath == "Vexa4_5.vdb")
            QCOMPARE(entry.permissions, QFile::permissions(fixture.basePath()));
    }
}

void TestProjectArchive::packingWhileAnotherProgramWrites()
{
    VEXA_REQUIRE_TOOL("python3");
    VEXA_REQUIRE_TOOL("sqlite3");
    // A writer of its own connection adds rows to t1 and counts them in k, one transaction each,
    // as fast as it can while the closed project is packed. k lies near the file's start, the
    // new rows at its end: the archive's base is sound and its count agrees with its rows,
    // whatever moment it was taken at.
    ProjectFixture fixture;
    QVERIFY(fixture.createProject(ProjectFixture::workedExample()));
    // The 4000 rows of 500 digits make about 2 MB, so the copy spans many pages. The counter
    // starts at 0 although the rows are there, which fixes the difference at 4000.
    QVERIFY(fixture.runScript("CREATE TABLE k (n INTEGER);\nINSERT INTO k VALUES (0);\n"
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                              "INSERT INTO t1 (f1) SELECT printf('%.500d', i) FROM n;\n"));
    fixture.closeBase();
    // A raw SQLite handle is used because a QSqlDatabase connection may be used only from the
    // thread that created it.
    sqlite3 *writer = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(fixture.basePath()).constData(), &writer, SQLITE_OPEN_READWRITE,
                             nullptr),
             SQLITE_OK);
    // The writer waits up to 20 seconds for a lock instead of failing as soon as the packing holds
    // the base.
    sqlite3_busy_timeout(writer, 20000);
    // Commits do not wait for the disk, so more of them fall into the time of the packing.
    QCOMPARE(sqlite3_exec(writer, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr), SQLITE_OK);
    std::atomic<bool> stop(false);
    std::atomic<int> commits(0);
    std::thread writing([&] {
        while (!stop) {
            // sqlite3_exec stops at the first failing statement and can leave the transaction
            // open. The ROLLBACK ends it, or the next BEGIN would fail as well.
            if (sqlite3_exec(writer,
                             "BEGIN IMMEDIATE; UPDATE k SET n = n + 1; INSERT INTO t1 (f1) VALUES ('a'); COMMIT;",
                             nullptr, nullptr, nullptr)
                == SQLITE_OK)
                ++commits;
            else
                sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    });
    // The packing starts after a first commit, so the writer is known to be at work by then.
    QTRY_VERIFY(commits > 0);
    QTemporaryDir out;
    QString reason;
    MessageCatcher catcher;
    const bool packed = ProjectArchive::pack(nullptr, fixture.folder(), out.filePath("Demo.vpr"), nullptr, &reason);
    const int before = commits;
    QTRY_VERIFY(commits > before); // the writer went on after the packing
    // The order counts: the thread has to end before its handle is closed.
    stop = true;
    writing.join();
    sqlite3_close(writer);
    // Looked at only after the join, since a failed check returns at once and a std::thread
    // destroyed while still joinable ends the process.
    QVERIFY2(packed, qPrintable(reason));
    // Each commit raises both numbers by one: after 37 commits 4037 - 37 is still 4000. A copy
    // mixing pages of two moments could give another number.
    const ToolResult check = archivedBaseQuery(out.filePath("Demo.vpr"),
                                               "PRAGMA integrity_check; SELECT (SELECT count(*) FROM t1) - n FROM k;");
    QCOMPARE(QString::fromUtf8(check.out).split('\n', Qt::SkipEmptyParts), (QStringList{"ok", "4000"}));
}

void TestProjectArchive::exportCarriesTheDescription()
{
    VEXA_REQUIRE_TOOL("python3");
    VEXA_REQUIRE_TOOL("xmllint");
    VEXA_REQUIRE_TOOL("unzip");
    ProjectFixture fixture;
    makeProject(fixture);
    // The description belongs in the packed container alone; the project's own container must keep
    // the same bytes.
    const QByteArray liveBefore = sha256(fixture.folder() + "/Vexa4_5.vst");
    QTemporaryDir out;
    projectInfo info;
    info.name = "Shop & Co";
    info.archivePath = out.filePath("Shop.vpr");
    info.author = "Ann";
    info.code = "C-1";
    // These characters need escaping in an XML attribute. A raw line break would be read back as a
    // blank, so it survives only as a character reference.
    info.remarks = "line one\nsaid \"hi\" <b> > &";
    QString error;
    QVERIFY2(ProjectArchive::exportProject(&fixture, nullptr, "Demo", info, &error), qPrintable(error));
    QCOMPARE(sha256(fixture.folder() + "/Vexa4_5.vst"), liveBefore);
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"Shop.vpr"});
    QCOMPARE(runTool("unzip", {"-tq", info.archivePath}).exitCode, 0);

    // The packed container, opened with its password, holds well-formed XML with the description.
    const ToolResult inner = runTool(
        "python3", {"-c", "import io,sys,zipfile\n"
                          "z=zipfile.ZipFile(sys.argv[1]); v=zipfile.ZipFile(io.BytesIO(z.read('Vexa4_5.vst')))\n"
                          "t=v.read('v4',pwd=sys.argv[2].encode('latin-1')).rstrip(b'\\0')\n"
                          "open(sys.argv[3],'wb').write(t)\n",
                    info.archivePath, QString::fromLatin1(zizip::defaultCurrentPassword()), out.filePath("inner.xml")});
    QVERIFY2(inner.exitCode == 0, inner.err.constData());
    // inner.xml lies in the same folder as the archive, so it may be written only after the
    // listing above has found the archive alone.
    const ToolResult lint = runTool("xmllint", {"--noout", out.filePath("inner.xml")});
    QVERIFY2(lint.exitCode == 0, lint.err.constData());
    const ToolResult root = runTool(
        "python3", {"-c", "import sys,xml.etree.ElementTree as E; r=E.parse(sys.argv[1]).getroot()\n"
                          "print('|'.join(r.get(k,'<none>') for k in ('ver','pname','pauth','psite','pemail','pcode','ppass','prem')))",
                    out.filePath("inner.xml")});
    QCOMPARE(QString::fromUtf8(root.out).trimmed(),
             QString("4.5|Shop & Co|Ann|||C-1||line one\nsaid \"hi\" <b> > &"));
    const ToolResult rows = archivedBaseQuery(info.archivePath, "SELECT group_concat(f1) FROM t1;");
    QCOMPARE(rows.out.trimmed(), QByteArray("Ann,Bob"));
}

void TestProjectArchive::failedExportKeepsWhatWasThere_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("the base is no SQLite base") << "garbage base";
    QTest::newRow("the archive inside the project") << "inside";
    QTest::newRow("an older structure") << "version";
}

void TestProjectArchive::failedExportKeepsWhatWasThere()
{
    QFETCH(QString, failure);
    ProjectFixture fixture;
    makeProject(fixture);
    QTemporaryDir out;
    projectInfo info;
    info.name = "Shop";
    // The inside case puts the archive in _resource, a folder that is itself packed.
    info.archivePath = failure == "inside" ? fixture.folder() + "/_resource/Shop.vpr" : out.filePath("Shop.vpr");
    // An earlier archive stands at the target, so a failed export has something to destroy.
    writeFile(info.archivePath, "the archive made before");
    if (failure == "garbage base")
        writeFile(fixture.basePath(), QByteArray("not a base ").repeated(100));
    // Only the version text differs from a good project: ver="4.5" becomes ver="4.50".
    if (failure == "version")
        QVERIFY(zizip::write(QFile::encodeName(fixture.folder() + "/Vexa4_5.vst").constData(),
                             ProjectFixture::workedExample().replace("ver=\"4.5\"", "ver=\"4.50\"").toUtf8()));
    // Taken after the container was rewritten for the version case, so it is compared with the
    // state the export found.
    const QByteArray liveBefore = sha256(fixture.folder() + "/Vexa4_5.vst");
    QString error;
    MessageCatcher catcher;
    QVERIFY(!ProjectArchive::exportProject(&fixture, nullptr, "Demo", info, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(sha256(fixture.folder() + "/Vexa4_5.vst"), liveBefore);
    QFile archive(info.archivePath);
    QVERIFY(archive.open(QIODevice::ReadOnly));
    QCOMPARE(archive.readAll(), QByteArray("the archive made before"));
    QCOMPARE(QFileInfo(info.archivePath).absoluteDir().entryList(QDir::Files | QDir::Hidden), QStringList{"Shop.vpr"});
}

// An export killed midway leaves its folder of copies beside the archive; the next export beside
// it removes that, and leaves what is in use or not its own.
void TestProjectArchive::copiesOfStoppedExportsGo()
{
    ProjectFixture fixture;
    makeProject(fixture);
    QTemporaryDir beside;
    projectInfo info;
    info.name = "Demo";
    info.archivePath = beside.filePath("Demo.vpr");
    // The leading dot makes these folders hidden on Unix, hence QDir::Hidden in the listing;
    // sorting by name keeps the comparison stable.
    const QStringList before{".vexa-base-*"};
    const auto copyFolders = [&] {
        return QDir(beside.path()).entryList(before, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    };
    QVERIFY(KilledChild::stopsAt(1, [&] { ProjectArchive::exportProject(&fixture, nullptr, "Demo", info); }));
    const QStringList killed = copyFolders();
    // Without a folder left by the killed export, its absence at the end would prove nothing.
    QCOMPARE(killed.size(), 1);

    // This one has a matching name but foreign content, so the name alone must not be enough for
    // removal.
    writeFile(beside.filePath(".vexa-base-keep/notes.txt"), "not a folder of copies");
    QVERIFY(QDir().mkpath(beside.filePath(".vexa-base-Held01")));
    // The lock is held by this test until it returns, so the folder counts as in use during the
    // next export. QLockFile does not make the folder, which therefore comes first.
    QLockFile held(beside.filePath(".vexa-base-Held01/.lock"));
    QVERIFY(held.tryLock(0));
    QString error;
    QVERIFY2(ProjectArchive::exportProject(&fixture, nullptr, "Demo", info, &error), qPrintable(error));
    // Both the killed export's folder and the one the finished export may have used are gone.
    QCOMPARE(copyFolders(), (QStringList{".vexa-base-Held01", ".vexa-base-keep"}));
    QVERIFY(QFileInfo::exists(beside.filePath("Demo.vpr")));
}

void TestProjectArchive::attachedFilesLeftOut()
{
    ProjectFixture fixture;
    QCOMPARE(ProjectArchive::attachedFiles(fixture.folder()).files, 0);
    writeFile(fixture.folder() + "/_files/a.pdf", QByteArray(1000, 'a'));
    writeFile(fixture.folder() + "/_files/1/.hidden.png", QByteArray(24, 'h'));
    writeFile(fixture.folder() + "/_cache/a.pdf", QByteArray(5000, 'c'));
    // A link in _files to a cached file must add neither to the count nor to the bytes; followed,
    // it would bring 5000 more.
    QVERIFY(QFile::link(fixture.folder() + "/_cache/a.pdf", fixture.folder() + "/_files/copy.pdf"));
    const ProjectArchive::AttachedFiles attached = ProjectArchive::attachedFiles(fixture.folder());
    // The hidden file in a subfolder counts: 1000 + 24 bytes in two files.
    QCOMPARE(attached.files, 2);
    QCOMPARE(attached.bytes, qint64(1024));
}

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included after
// it.
VEXA_TEST_MAIN(TestProjectArchive)
#include "tst_projectArchive.moc"
