/*
 * Builds a small project with clients and orders, lets StructureOwner back it up, load it or
 * recalculate it, and compares the archive, the stored rows, the ini file and the shown messages
 * with fixed expectations. StructureHostStub stands in for the user interface: it owns the project
 * fixture, gives prepared answers and records in order what would have been shown. The key "td" in
 * the project's ini links the tests: a load that finds today's date there skips the daily step,
 * and the step writes the date only when it succeeds. Tests of other behaviour therefore set it
 * before loading. Each test makes its own host, so no project data passes between tests.
 */
#include "KilledChild.h"
#include "MemoryDisk.h"
#include "MessageCatcher.h"
#include "StructureHostStub.h"
#include "classes/FileSync.h"
#include "classes/iniFile.h"
#include "classes/usefulFunctions.h"
#include "classes/zizip/zizip.h"
#include "data/dbHelper.h"
#include "externalTool.h"
#include "structure/StructureOwner.h"
#include "structureText.h"
#include "testMain.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

using namespace structureText;

// What a project load does once a day (the backup archive and the recalculation of the fields
// that depend on "~today"), and the recalculation of computed fields in stored records.
class TestDailyStep : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void backupArchive();
    void backupKeepsTheOpenBaseLocked();
    // Qt Test calls the slot with the _data suffix first and then runs the test of the same name
    // once for each row it added, so the two names must stay paired.
    void backupThatCannotBeWritten_data();
    void backupThatCannotBeWritten();
    void noBackupWithoutTheSwitch();
    void unfinishedBackupsAreRemoved();
    void killedBackupLeavesOnlyWholeArchives();
    void recalculationGivesTheGoldenValues();
    void cancelledFieldKeepsItsValues();
    void interactiveQuestion_data();
    void interactiveQuestion();
    void dailyStepOncePerDay();
    void failedDailyRecalculationIsRepeated();
    void failedBackupIsToldAndMadeAtTheNextStart_data();
    void failedBackupIsToldAndMadeAtTheNextStart();

private:
    // Owned by the class through a raw pointer: made in initTestCase and deleted in
    // cleanupTestCase. The tests do not use it directly.
    usefulFunctions *m_useful = nullptr;
};

namespace {

const QString Container = QStringLiteral("Vexa4_5.vst");
// 2024 is a leap year, so from this day to 1 March 2024 there are ten days, not nine. The expected
// values of Late and Age rest on that.
const QDate Due(2024, 2, 20);

// Clients and Orders: numbers, a date, a time, calculations using calculations and a linked
// number, a period to today, a date result and, when asked, a formula the evaluator rejects.
QString ordersStructure(bool withBadFormula)
{
    // Total (8) is listed before Sum (7), the field it uses, so the right result cannot come from
    // calculating in list order. Six of these fields are computed, which is the "of 6" in the
    // progress texts.
    QStringList orders{field(1, 2, "No"),
                       link(2, "Client", 1),
                       field(3, 2, "Price"),
                       field(4, 2, "Qty"),
                       field(5, 3, "Due", omXml::attr("v", 0)),
                       field(6, 5, "At", omXml::attr("v", 0)),
                       calc(8, "Total", "[Sum]-[Sum]*[Client.Discount]/100"),
                       calc(7, "Sum", "[Price]*[Qty]"),
                       calc(9, "Late", "[~today]-[Due]"),
                       period(10, "Age", "~today", "5"),
                       calc(11, "Minutes", "[At]-08:00"),
                       calc(12, "Next", "[Due]+7", 2)};
    // Adding two dates has no meaning and is rejected with "Addition of dates". The extra field
    // makes seven computed fields instead of six.
    if (withBadFormula)
        orders << calc(13, "Bad", "[Due]+[Due]");
    return structure({object(1, "Clients", {field(1, 1, "Name"), field(2, 2, "Discount")}),
                      object(2, "Orders", orders)},
                     "1,2");
}

// A project with the orders structure in its container, its base and two orders.
void makeOrdersProject(StructureHostStub *host, bool withBadFormula)
{
    // The same text goes to the fixture and into the container, so the base and the structure that
    // a load reads agree.
    const QString text = ordersStructure(withBadFormula);
    QVERIFY(host->fixture.createProject(text));
    const QString path = host->fixture.folder() + '/' + Container;
    // Any container already at this path goes first, so the write below starts without an old
    // file.
    QFile::remove(path);
    QVERIFY(zizip::write(QFile::encodeName(path).constData(), text.toUtf8()));
    // The new row's id is kept because the first order stores it in its link field f2; the
    // discount of 10 reaches Total through that link.
    const int client = host->fixture.insertRow("t1", {{"f1", "Ann"}, {"f2", 10}});
    QHash<QString, QVariant> first{{"f1", 1}, {"f2", client}, {"f3", 100}, {"f4", 3},
                                   {"f5", Due.toJulianDay()}, {"f6", "0930"}};
    // The second order has no client, no date (0) and no time (empty text). It shows what the
    // formulas give for missing input: Late, Age, Minutes and Next stay empty, while Total equals
    // Sum.
    QHash<QString, QVariant> second{{"f1", 2}, {"f3", 5}, {"f4", 2}, {"f5", 0}, {"f6", ""}};
    if (withBadFormula) {
        // 42 is a marker that no formula here would produce. If it is still there after a
        // recalculation, the rejected field was left alone.
        first.insert("f13", 42);
        second.insert("f13", 42);
    }
    QVERIFY(host->fixture.insertRow("t2", first) > 0);
    QVERIFY(host->fixture.insertRow("t2", second) > 0);
}

// Runs the query in the external SQLite shell and returns its non-empty output lines, one per row
// with columns parted by "|". The host's own connection is closed first, because a base it holds
// locked would refuse the shell.
QStringList shellRows(StructureHostStub *host, const QString &sql)
{
    host->fixture.closeBase();
    const ProjectFixture::ShellResult result = host->fixture.shell(sql);
    return result.output.split('\n', Qt::SkipEmptyParts);
}

// Creates missing parent folders and replaces a file that already exists, since WriteOnly
// truncates. The content is complete on disk for other readers once the QFile is closed at the end
// of the function.
void writeFile(const QString &path, const QByteArray &content)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

void setIni(StructureHostStub *host, const QString &key, const QVariant &value)
{
    const auto ini = openIniFile(host->fixture.folder() + "/Vexa4_5.ini");
    ini->setValue("Properties/" + key, value);
}

// A key that is not there reads as an empty string, which is how the tests see that the day has
// not been recorded.
QString iniValue(StructureHostStub *host, const QString &key)
{
    return openIniFile(host->fixture.folder() + "/Vexa4_5.ini")->value("Properties/" + key).toString();
}

} // namespace

void TestDailyStep::initTestCase()
{
    m_useful = new usefulFunctions;
    m_useful->assignDateFormat("dd.MM.yyyy");
}

void TestDailyStep::cleanupTestCase()
{
    delete m_useful;
}

void TestDailyStep::backupArchive()
{
    VEXA_REQUIRE_TOOL("zipinfo");
    VEXA_REQUIRE_TOOL("python3");
    StructureHostStub host;
    makeOrdersProject(&host, false);
    setIni(&host, "AutoArchive", true);
    const QString folder = host.fixture.folder();
    // The log, the journal, _files and _cache must stay out of the archive; _resource and the
    // folder "Shop form" must go in. One file of each kind is laid out to show both sides.
    writeFile(folder + "/Vexa4_5.log", "log");
    writeFile(folder + "/Vexa4_5.vdb-journal", "journal");
    writeFile(folder + "/_files/a.txt", "attached");
    writeFile(folder + "/_cache/b.txt", "cached");
    writeFile(folder + "/_resource/logo.png", "png");
    writeFile(folder + "/Shop form/report.ott", "template");
    host.fixture.closeBase();
    QFile live(folder + '/' + Container);
    QVERIFY(live.open(QIODevice::ReadOnly));
    // The container's bytes are kept to show later that archiving only reads it.
    const QByteArray before = live.readAll();
    live.close();

    StructureOwner owner(&host);
    const QString current = QDir::currentPath();
    // The archive name carries hours and minutes but no seconds: 09:05:40 gives "09-05". Fifteen
    // seconds later it is 09:05:55, still the same name, so the second call returns an empty
    // string.
    const QDateTime moment(QDate(2015, 3, 3), QTime(9, 5, 40));
    const QString archive = owner.autoArchive("Demo", moment);
    const QString backup = QDir::cleanPath(host.fixture.projectsRoot() + "/../Backup");
    QCOMPARE(archive, backup + "/Demo_2015-03-03_09-05.vpr");
    // The current folder belongs to the whole process, so a backup that left it changed would
    // break relative paths elsewhere.
    QCOMPARE(QDir::currentPath(), current);
    // A second load within the same minute makes no second archive.
    QCOMPARE(owner.autoArchive("Demo", moment.addSecs(15)), QString());
    QCOMPARE(QDir(backup).entryList(QDir::Files), QStringList{"Demo_2015-03-03_09-05.vpr"});
    QVERIFY(live.open(QIODevice::ReadOnly));
    QCOMPARE(live.readAll(), before);

    // The project's own settings go with it, daily archiving and all.
    const QStringList expected{"Shop form\\report.ott", "Vexa4_5.ini", "Vexa4_5.vdb", "Vexa4_5.vst", "_resource\\logo.png"};
    const ToolResult listing = runTool("zipinfo", {"-1", archive});
    QCOMPARE(listing.exitCode, 0);
    QStringList names = QString::fromUtf8(listing.out).split('\n', Qt::SkipEmptyParts);
    // Folders have entries of their own, ending in a backslash. They are taken out so that the
    // list compares files alone.
    names.removeAll("Shop form\\");
    names.removeAll("_resource\\");
    // The sort goes by character code, which puts capital letters before the underscore. The
    // expected list is written in that order, and Python's sorted gives the same one.
    names.sort();
    QCOMPARE(names, expected);

    QTemporaryDir out;
    // A second, independent reader opens the archive and also unpacks the base for the check
    // below. The four backslashes in the C++ text reach Python as two, which is one backslash in
    // its string, so folder entries are filtered out here too.
    const ToolResult python = runTool(
        "python3", {"-c",
                    "import sys, zipfile\n"
                    "z = zipfile.ZipFile(sys.argv[1])\n"
                    "print('\\n'.join(sorted(n for n in z.namelist() if not n.endswith('\\\\'))))\n"
                    "open(sys.argv[2], 'wb').write(z.read('Vexa4_5.vdb'))\n",
                    archive, out.filePath("base.vdb")});
    QCOMPARE(python.exitCode, 0);
    QCOMPARE(QString::fromUtf8(python.out).split('\n', Qt::SkipEmptyParts), expected);
    VEXA_REQUIRE_TOOL("sqlite3");
    const ToolResult check = runTool("sqlite3", {out.filePath("base.vdb"), "PRAGMA integrity_check"});
    QCOMPARE(QString::fromUtf8(check.out).trimmed(), "ok");
}

void TestDailyStep::backupKeepsTheOpenBaseLocked()
{
    VEXA_REQUIRE_TOOL("python3");
    VEXA_REQUIRE_TOOL("sqlite3");
    StructureHostStub host;
    makeOrdersProject(&host, false);
    setIni(&host, "AutoArchive", true);
    // The project is open as the main window opens it: its connection holds the base alone.
    QVERIFY(DB::LockExclusive(host.fixture.base()));
    StructureOwner owner(&host);
    const QString archive = owner.autoArchive("Demo", QDateTime(QDate(2015, 3, 3), QTime(9, 5)));
    QVERIFY(!archive.isEmpty());

    // The insert must fail: another process still finds the base locked after the backup has
    // finished.
    const ProjectFixture::ShellResult held = host.fixture.shell("INSERT INTO t2 (f1) VALUES (3);");
    QVERIFY2(held.error.contains("database is locked"), qPrintable(held.error));
    const ToolResult check = archivedBaseQuery(archive, "PRAGMA integrity_check; SELECT group_concat(f1) FROM t2;");
    // The archived base is whole and holds both orders. The numbers read "1.0" and "2.0" because
    // SQLite writes real values with a decimal point when it joins them as text.
    QCOMPARE(QString::fromUtf8(check.out).split('\n', Qt::SkipEmptyParts), (QStringList{"ok", "1.0,2.0"}));
}

void TestDailyStep::backupThatCannotBeWritten_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder stands where the archive is written") << "part" << "cannot be written";
    QTest::newRow("the base is no SQLite base") << "garbage" << "file is not a database";
}

void TestDailyStep::backupThatCannotBeWritten()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    StructureHostStub host;
    makeOrdersProject(&host, false);
    setIni(&host, "AutoArchive", true);
    StructureOwner owner(&host);
    const QDateTime moment(QDate(2015, 3, 3), QTime(9, 5));
    const QString backup = QDir::cleanPath(host.fixture.projectsRoot() + "/../Backup");
    const QByteArray garbage = QByteArray("not a base ").repeated(100);
    if (fault == "part") {
        // The path of the unfinished archive is taken by a folder. The subfolder inside keeps it
        // from being empty, so a plain folder removal cannot clear it either.
        QVERIFY(QDir().mkpath(backup + "/Demo_2015-03-03_09-05.vpr.part/blocked"));
    } else {
        host.fixture.closeBase();
        // 1100 bytes that do not begin with SQLite's file header, so SQLite reports "file is not a
        // database" when it reads them.
        writeFile(host.fixture.basePath(), garbage);
    }
    MessageCatcher catcher;
    QString failure;
    // An empty result is also what a switched-off backup gives; the failure text is what tells the
    // caller that something went wrong.
    QCOMPARE(owner.autoArchive("Demo", moment, &failure), QString());
    QVERIFY(catcher.contains("the daily backup of Demo could not be written"));
    QVERIFY(catcher.contains(reason));
    QVERIFY2(failure.startsWith("The daily backup of the project Demo could not be made in the folder " + backup
                                + ". It is made again at the next start.\n"),
             qPrintable(failure));
    QVERIFY(!QFile::exists(backup + "/Demo_2015-03-03_09-05.vpr"));
    if (fault == "garbage") {
        // A backup that fails on the base leaves nothing behind, not even a hidden or partial
        // file, and the unreadable base keeps its bytes.
        QCOMPARE(QDir(backup).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        host.fixture.closeBase();
        QFile base(host.fixture.basePath());
        QVERIFY(base.open(QIODevice::ReadOnly));
        QCOMPARE(base.readAll(), garbage);
    }
}

// A killed backup leaves its ".part" file; the project's next backup removes it, and flushes the
// new archive before the archive takes its name.
void TestDailyStep::unfinishedBackupsAreRemoved()
{
    StructureHostStub host;
    makeOrdersProject(&host, false);
    setIni(&host, "AutoArchive", true);
    host.fixture.closeBase();
    const QString backup = QDir::cleanPath(host.fixture.projectsRoot() + "/../Backup");
    // Names the cleanup must spare: one without a date, one of a project whose name merely begins
    // with Demo, a finished archive, and one of another project. Only the two names added in the
    // loop below are unfinished backups of Demo itself.
    const QStringList kept{"Demo_notes.vpr.part", "Demo2_2015-03-01_08-00.vpr.part", "Demo_2015-03-01_08-00.vpr",
                           "Other_2015-03-01_08-00.vpr.part"};
    for (const QString &name : kept + QStringList{"Demo_2015-03-01_08-00.vpr.part", "Demo_2015-03-02_23-59.vpr.part"})
        writeFile(backup + '/' + name, "partial");

    QStringList seen;
    // The observer holds a reference to the local list, so it is taken off again before the first
    // check that could leave the function early.
    FileSync::setObserver([&seen](const QString &line) { seen << line; });
    StructureOwner owner(&host);
    const QString archive = owner.autoArchive("Demo", QDateTime(QDate(2015, 3, 3), QTime(9, 5)));
    FileSync::setObserver(nullptr);
    QCOMPARE(archive, backup + "/Demo_2015-03-03_09-05.vpr");
    QStringList left = QDir(backup).entryList(QDir::Files);
    left.sort();
    QStringList expected = kept + QStringList{"Demo_2015-03-03_09-05.vpr"};
    expected.sort();
    QCOMPARE(left, expected);
    // The order matters: the data is flushed under the temporary name, then the file is renamed,
    // then the folder is flushed so that the new name itself survives a power loss.
    const QStringList flushed{"sync " + archive + ".part", "rename " + archive + ".part " + archive, "sync " + backup};
    QCOMPARE(seen, flushed);
}

// A backup killed at each of its flushes and renames in turn: the base stays whole with its rows,
// an archive under its final name is always a whole one, and the next backup clears the rest.
void TestDailyStep::killedBackupLeavesOnlyWholeArchives()
{
    VEXA_REQUIRE_TOOL("python3");
    VEXA_REQUIRE_TOOL("sqlite3");
    StructureHostStub host;
    makeOrdersProject(&host, false);
    setIni(&host, "AutoArchive", true);
    host.fixture.closeBase();
    const QString backup = QDir::cleanPath(host.fixture.projectsRoot() + "/../Backup");
    const QDateTime moment(QDate(2015, 3, 3), QTime(9, 5));
    const QString archive = backup + "/Demo_2015-03-03_09-05.vpr";
    const QStringList rows{"ok", "1.0,2.0"};
    int step = 1;
    // Each pass kills the backup one step later than the one before. The loop ends at the first
    // step number the backup does not reach, so that last run goes through to the end.
    for (; KilledChild::stopsAt(step, [&] { StructureOwner(&host).autoArchive("Demo", moment); }); ++step) {
        const QByteArray context = "killed at step " + QByteArray::number(step);
        // Depending on the step, the archive may or may not have its final name yet. Both are
        // allowed, but if the name exists the content must be complete.
        if (QFile::exists(archive)) {
            const ToolResult whole = archivedBaseQuery(archive, "PRAGMA integrity_check; SELECT group_concat(f1) FROM t2;");
            QVERIFY2(QString::fromUtf8(whole.out).split('\n', Qt::SkipEmptyParts) == rows, context.constData());
        }
        const ProjectFixture::ShellResult live = host.fixture.shell("PRAGMA integrity_check; SELECT group_concat(f1) FROM t2;");
        QVERIFY2(live.output.split('\n', Qt::SkipEmptyParts) == rows, context.constData());

        // The date is moved on because an archive of the same minute may already exist, and the
        // call would then return an empty string without making a new one.
        const QString next = StructureOwner(&host).autoArchive("Demo", moment.addDays(step));
        QVERIFY2(!next.isEmpty(), context.constData());
        QVERIFY2(QDir(backup).entryList({"*.part"}, QDir::Files | QDir::Hidden).isEmpty(), context.constData());
        // The next pass starts without a backup folder, so nothing left by this one can hide a
        // fault or change the number of steps.
        QVERIFY(QDir(backup).removeRecursively());
    }
    // The archive's flush, its rename and the flush of the folder.
    QVERIFY2(step > 3, qPrintable(QString::number(step)));
    // Left by the last run, the one that was not killed.
    QVERIFY(QFile::exists(archive));
}

// Three cases return an empty string: the switch not set, the switch off, and an unknown project.
// The backup folder must not even be created.
void TestDailyStep::noBackupWithoutTheSwitch()
{
    StructureHostStub host;
    StructureOwner owner(&host);
    QCOMPARE(owner.autoArchive("Demo"), QString());
    setIni(&host, "AutoArchive", false);
    QCOMPARE(owner.autoArchive("Demo"), QString());
    QCOMPARE(owner.autoArchive("Missing"), QString());
    QVERIFY(!QDir(host.fixture.projectsRoot() + "/../Backup").exists());
}

void TestDailyStep::recalculationGivesTheGoldenValues()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    StructureHostStub host;
    makeOrdersProject(&host, true);
    StructureOwner owner(&host);
    bool loaded = false;
    // Today's date marks the daily step as done, so the load neither backs up nor recalculates,
    // and the messages checked below come from the explicit call alone.
    setIni(&host, "td", QDate::currentDate().toString("yyyyMMdd"));
    QVERIFY(owner.LoadStructure("Demo", &loaded, true));

    QSignalSpy finished(&owner, &StructureOwner::recalculationFinished);
    QVERIFY(owner.recalcObjectForDate(2, QDate(2024, 3, 1)));
    // The signal may already have come before the wait starts, and wait sees only new ones, so the
    // count is looked at first.
    QVERIFY(finished.count() == 1 || finished.wait(10000));
    // One rejected field makes the whole run report failure, although the other fields are
    // written.
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(!owner.isRecalculating());

    const QString next = QString::number(QDate(2024, 2, 27).toJulianDay());
    // First order: Sum 100*3 = 300, Total 300-300*10/100 = 270, 10 days from 20 February to 1
    // March, 09:30 less 08:00 = 90 minutes, Next 27 February as a Julian day. Second order: 5*2 =
    // 10 with no discount. Bad keeps 42 in both rows.
    QCOMPARE(shellRows(&host, "SELECT f0, f8, f7, f9, f10, f11, f12, f13 FROM t2 ORDER BY f0;"),
             (QStringList{"1|270.0|300.0|10.0|10 days|90.0|" + next + ".0|42.0", "2|10.0|10.0|||||42.0"}));
    const QStringList messages = host.messages();
    // The rejected field is told once, for its first record, and not again for the second.
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith("long:Error:Database update failed.\n\nAddition of dates"),
             qPrintable(messages.first()));
    QVERIFY2(messages.first().endsWith("(Object Orders, record: 1)"), qPrintable(messages.first()));
    QCOMPARE(host.shown.first(), "show cancel");
    QVERIFY(host.shown.contains("text:Processing field 1 of 7"));
    QCOMPARE(host.shown.filter("text:").last(), "text:Processing field 7 of 7");
}

void TestDailyStep::cancelledFieldKeepsItsValues()
{
    StructureHostStub host;
    makeOrdersProject(&host, false);
    StructureOwner owner(&host);
    setIni(&host, "td", QDate::currentDate().toString("yyyyMMdd"));
    bool loaded = false;
    QVERIFY(owner.LoadStructure("Demo", &loaded, true));
    Recalculator &recalc = owner.recalculator();
    QString message;
    QString linkError;
    // The order of calls is prepare, start, then step until the work ends or is cancelled; here
    // the test drives the steps itself instead of waiting for the signal.
    QVERIFY(recalc.prepare(host.fixture.base(), 2, &message, &linkError));
    recalc.start(host.fixture.base());
    // A step of no length does one record.
    QVERIFY(recalc.step(0));
    QVERIFY(recalc.isRunning());
    // With two orders and one record done, the cancel falls in the middle of a field. Both rows
    // must still show the 0 they had before.
    recalc.cancel();
    QVERIFY(recalc.wasCancelled());
    QVERIFY(!recalc.succeeded());
    QCOMPARE(ProjectFixture::firstColumn(host.fixture.base(), "SELECT f7 FROM t2 ORDER BY f0"),
             (QStringList{"0", "0"}));
}

void TestDailyStep::interactiveQuestion_data()
{
    QTest::addColumn<bool>("records");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("shown");

    const QString question = "ask:2 records will be updated. Fields with ~today will be recalculated on "
                             "current date. Continue?";
    QTest::newRow("no records: nothing asked") << false << true << QStringList();
    QTest::newRow("answered No: nothing done") << true << false << QStringList{question};
    QTest::newRow("answered Yes") << true << true
                                  << QStringList{question, "show cancel", "text:Processing field 1 of 6", "hide"};
}

void TestDailyStep::interactiveQuestion()
{
    QFETCH(bool, records);
    QFETCH(bool, answer);
    QFETCH(QStringList, shown);

    StructureHostStub host;
    makeOrdersProject(&host, false);
    if (!records)
        QSqlQuery(*host.fixture.base()).exec("DELETE FROM t2");
    // Without this the load would already recalculate, and the rows answered with No would no
    // longer show 0.
    setIni(&host, "td", QDate::currentDate().toString("yyyyMMdd"));
    StructureOwner owner(&host);
    bool loaded = false;
    QVERIFY(owner.LoadStructure("Demo", &loaded, true));
    // The reply is queued before the call that asks for it. In the case without records nothing is
    // asked and it stays unused.
    host.answers << answer;
    QSignalSpy finished(&owner, &StructureOwner::recalculationFinished);
    owner.recalcObjFull(2);
    // Only a recalculation that really starts sends the signal; waiting in the other cases would
    // run into the time limit.
    if (records && answer)
        QVERIFY(finished.count() == 1 || finished.wait(10000));
    QStringList seen = host.shown;
    // Progress lines after the first are dropped, so the expected list needs only "1 of 6" between
    // showing and hiding the window.
    seen.erase(std::remove_if(seen.begin(), seen.end(),
                              [](const QString &line) {
                                  return line.startsWith("text:Processing") && !line.endsWith(" 1 of 6");
                              }),
               seen.end());
    QCOMPARE(seen, shown);
    QCOMPARE(ProjectFixture::firstColumn(host.fixture.base(), "SELECT f7 FROM t2 ORDER BY f0"),
             records ? (answer ? QStringList{"300", "10"} : QStringList{"0", "0"}) : QStringList());
}

void TestDailyStep::dailyStepOncePerDay()
{
    StructureHostStub host;
    makeOrdersProject(&host, false);
    setIni(&host, "AutoArchive", true);
    StructureOwner owner(&host);
    bool loaded = false;
    QVERIFY(owner.LoadStructure("Demo", &loaded, true));
    QVERIFY(loaded);
    QCOMPARE(owner.recalcDate(), QDate::currentDate());
    // The backup comes before the recalculation, so the archive holds the base as it was before
    // its fields were rewritten.
    QCOMPARE(host.shown, (QStringList{"show opaque", "text:Creating daily backup", "text:Recalculating the database"}));
    QCOMPARE(iniValue(&host, "td"), QDate::currentDate().toString("yyyyMMdd"));
    QCOMPARE(QDir(host.fixture.projectsRoot() + "/../Backup").entryList(QDir::Files).size(), 1);
    QCOMPARE(ProjectFixture::firstColumn(host.fixture.base(), "SELECT f7 FROM t2 ORDER BY f0"),
             (QStringList{"300", "10"}));

    // The second load on the same day finds the recorded date and shows nothing at all.
    host.shown.clear();
    QVERIFY(owner.LoadStructure("Demo", &loaded, true));
    QVERIFY(host.shown.isEmpty());
}

void TestDailyStep::failedDailyRecalculationIsRepeated()
{
    StructureHostStub host;
    makeOrdersProject(&host, true);
    StructureOwner owner(&host);
    bool loaded = false;
    // The second pass meets the same state as the first: the date was not recorded, so the
    // recalculation runs and fails again with its one message. The load itself still succeeds.
    for (int load = 0; load < 2; ++load) {
        host.shown.clear();
        QVERIFY(owner.LoadStructure("Demo", &loaded, true));
        QVERIFY(loaded);
        QCOMPARE(host.messages().size(), 1);
        QVERIFY(host.messages().first().startsWith("long:Error:Database update failed.\n\n"));
        QVERIFY(iniValue(&host, "td").isEmpty());
    }
    // The other fields were written; the rejected one kept its values.
    QCOMPARE(ProjectFixture::firstColumn(host.fixture.base(), "SELECT f7 || ':' || f13 FROM t2 ORDER BY f0"),
             (QStringList{"300.0:42.0", "10.0:42.0"}));
}

void TestDailyStep::failedBackupIsToldAndMadeAtTheNextStart_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    // A name of 255 bytes is still a valid folder name on common Linux file systems, where that is
    // the limit for one name. The archive name adds 21 more, such as "_2015-03-03_09-05.vpr", and
    // no longer fits.
    QTest::newRow("a project folder name of 255 bytes") << "long name" << "File name too long";
    QTest::newRow("the disk of the backups is full") << "full disk" << "There is not enough space on the disk at";
}

// A daily backup that fails is told in one box and the day is not recorded as done: the next start
// of the project makes it.
void TestDailyStep::failedBackupIsToldAndMadeAtTheNextStart()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    const QString name = fault == "long name" ? QString(255, 'p') : QStringLiteral("Demo");
    StructureHostStub host(name);
    makeOrdersProject(&host, false);
    setIni(&host, "AutoArchive", true);
    const QString backup = QDir::cleanPath(host.fixture.projectsRoot() + "/../Backup");
    // Empty in the long-name case, which also serves as the test for leaving early further down.
    // Being declared after the host, it is destroyed before it.
    std::unique_ptr<MemoryDisk> disk;
    if (fault == "full disk") {
        disk = std::make_unique<MemoryDisk>(backup, "64k");
        QVERIFY2(disk->isReady(), "a memory disk is mounted over the folder (the suite runs as root, as CI does)");
        QVERIFY(disk->fill());
    }
    for (int start = 0; start < 2; ++start) {
        host.shown.clear();
        // A new owner for each pass, as after a restart, so the second attempt can only come from
        // what the ini file says and not from memory.
        StructureOwner owner(&host);
        bool loaded = false;
        QVERIFY(owner.LoadStructure(name, &loaded, true));
        // A failed backup does not keep the project from opening.
        QVERIFY(loaded);
        QCOMPARE(host.messages().size(), 1);
        QVERIFY2(host.messages().first().startsWith("message0:The daily backup of the project " + name
                                                    + " could not be made in the folder " + backup + "."),
                 qPrintable(host.messages().first()));
        QVERIFY2(host.messages().first().contains(reason), qPrintable(host.messages().first()));
        QVERIFY(iniValue(&host, "td").isEmpty());
    }
    if (!disk)
        return;
    // Room again: the next start makes the backup and records the day.
    QVERIFY(disk->makeRoom());
    host.shown.clear();
    StructureOwner owner(&host);
    bool loaded = false;
    QVERIFY(owner.LoadStructure(name, &loaded, true));
    QVERIFY(host.messages().isEmpty());
    QCOMPARE(iniValue(&host, "td"), QDate::currentDate().toString("yyyyMMdd"));
    // The pattern counts finished archives alone: other files on the disk and names ending in
    // ".part" do not match.
    QCOMPARE(QDir(backup).entryList({"Demo_*.vpr"}, QDir::Files).size(), 1);
}

// The moc file is included after it because the Q_OBJECT class is defined in this source file and
// not in a header.
VEXA_TEST_MAIN(TestDailyStep)
#include "tst_dailyStep.moc"
