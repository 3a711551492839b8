#include "MessageCatcher.h"
#include "ProjectFixture.h"
#include "externalTool.h"
#include "testMain.h"

#include "classes/zip/ZipReader.h"
#include "data/ProjectArchive.h"
#include "data/dbHelper.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextCodec>

// Packing a project folder, open or not: the base goes in as a copy made through SQLite, so
// the connection that holds it keeps its lock, and the copy is what the base held.
class TestProjectArchive : public QObject
{
    Q_OBJECT
private slots:
    void packing_data();
    void packing();
};

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QStringList entryNames(const QString &archive)
{
    QTextCodec *previous = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    QStringList names;
    for (const auto &info : MyZip::ZipReader(archive).fileInfoList())
        names << info.filePath;
    QTextCodec::setCodecForLocale(previous);
    names.sort();
    return names;
}

} // namespace

void TestProjectArchive::packing_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("error"); // empty: the archive is made
    QTest::newRow("the open base, locked by its connection") << "open" << "";
    QTest::newRow("the project is not open") << "closed" << "";
    QTest::newRow("a project without a base") << "no base" << "";
    QTest::newRow("the project folder is a link") << "linked" << "";
    QTest::newRow("another connection holds the base") << "held" << "database is locked";
    QTest::newRow("a connection on another base") << "other" << "the connection given is not on";
    QTest::newRow("the base is no SQLite base") << "garbage" << "file is not a database";
}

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
    for (const char *name : {"_files/a.pdf", "_cache/b.png", "Vexa4_5.ini", "Vexa4_5.log", "_resource/logo.png",
                             "Shop form/report.ott"})
        writeFile(folder + "/" + name, "content");
    QVERIFY(QFile::setPermissions(fixture.basePath(), QFile::ReadOwner | QFile::WriteOwner));

    ProjectFixture other("Other");
    QSqlDatabase *given = nullptr;
    if (situation == "open" || situation == "held") {
        QVERIFY(DB::LockExclusive(fixture.base()));
        given = situation == "open" ? fixture.base() : nullptr;
    } else if (situation == "other") {
        QVERIFY(other.createProject(ProjectFixture::workedExample()));
        given = other.base();
        fixture.closeBase();
    } else {
        fixture.closeBase();
        if (situation == "no base")
            QVERIFY(QFile::remove(fixture.basePath()));
        if (situation == "garbage")
            writeFile(fixture.basePath(), QByteArray("not a base ").repeated(100));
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
    QVERIFY2(reason.contains(error), qPrintable(reason));
    QVERIFY(skipped.isEmpty());
    // Nothing is left beside the archive but the archive.
    QCOMPARE(QDir(backup.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             packed ? QStringList{"Demo.vpr"} : QStringList());
    if (situation == "open") {
        const ProjectFixture::ShellResult held = fixture.shell("INSERT INTO t1 (f1) VALUES ('Eve');");
        QVERIFY2(held.error.contains("database is locked"), qPrintable(held.error));
    }
    if (!packed)
        return;

    QStringList expected{"Shop form\\", "Shop form\\report.ott", "Vexa4_5.vst", "_resource\\", "_resource\\logo.png"};
    if (situation != "no base")
        expected << "Vexa4_5.vdb";
    expected.sort();
    QCOMPARE(entryNames(archive), expected);
    if (situation == "no base")
        return;
    const ToolResult check = archivedBaseQuery(archive, "PRAGMA integrity_check; SELECT group_concat(f1) FROM t1;");
    QCOMPARE(QString::fromUtf8(check.out).split('\n', Qt::SkipEmptyParts), (QStringList{"ok", "Ann,Bob"}));
    const auto info = MyZip::ZipReader(archive).fileInfoList();
    for (const auto &entry : info) {
        if (entry.filePath == "Vexa4_5.vdb")
            QCOMPARE(entry.permissions, QFile::permissions(fixture.basePath()));
    }
}

VEXA_TEST_MAIN(TestProjectArchive)
#include "tst_projectArchive.moc"
