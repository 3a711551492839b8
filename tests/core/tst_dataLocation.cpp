/*
 * Checks which folder DataLocation picks as the base for settings and projects, and what it says
 * and uses instead when that folder is missing, linked away or locked. The data-driven tests call
 * DataLocation directly on temporary folders. The later ones run the real binary through
 * DrivenProgram with a script of steps, then compare what it said and what lies on disk. The
 * choice of folder depends on environment variables, so the tests share the process environment,
 * and cleanup() puts HOME and VEXA_BASE_DIR back between them. stateOf() takes a picture of a tree
 * before and after a run to show that nothing was written there.
 */
#include "AsNobody.h"
#include "DrivenProgram.h"
#include "testMain.h"

#include "classes/DataLocation.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// Where the settings and the projects live: the user's data folder, unless the program's folder
// already holds them (a portable copy) or VEXA_BASE_DIR names a folder; and a project the real
// program made outlives the removal of its build folder and the next build. Without a home
// nothing is kept, a link out of the data folder is not followed, and a data folder that cannot
// be written is said at start, as the program's boxes tell it.
class TestDataLocation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    // Qt Test runs a slot ending in _data first, then calls the slot of the same name once for
    // each row it added.
    void baseFolder_data();
    void baseFolder();
    void foldersStayInsideTheDataFolder_data();
    void foldersStayInsideTheDataFolder();
    void unwritableFoldersAreSaid_data();
    void unwritableFoldersAreSaid();
    void projectsOutliveTheBuildFolder();
    void startWithoutAHomeKeepsNothing();
    void startWithAHomeThatCannotBeWritten();
    void startWithProjectsLinkedOutside();

private:
    // Every entry under the paths with its size and time, to tell that nothing was written there.
    static QStringList stateOf(const QStringList &paths);

    // HOME as it was before the first test, kept as raw bytes so that it goes back unchanged.
    QByteArray m_home;
};

void TestDataLocation::initTestCase()
{
    m_home = qgetenv("HOME");
}

// Runs after each data row as well as after each plain test, also when a check failed, so a row
// that unset HOME cannot influence the next one.
void TestDataLocation::cleanup()
{
    qunsetenv("VEXA_BASE_DIR");
    qputenv("HOME", m_home);
}

// Gives one line per entry: path, size and modification time to the millisecond. A path that does
// not exist adds no line, so a file that appears later makes the lists differ just as a changed
// one does. The entries come in the iterator's own order, without sorting.
QStringList TestDataLocation::stateOf(const QStringList &paths)
{
    QStringList state;
    for (const QString &path : paths) {
        const QFileInfo top(path);
        // exists() follows a link and is false when its target is missing; isSymLink() keeps such
        // a dangling link in the list.
        if (top.exists() || top.isSymLink())
            state << path + " " + QString::number(top.size()) + " " + top.lastModified().toString(Qt::ISODateWithMs);
        // A link is listed but not entered, so the picture stays within the paths that were asked
        // for.
        if (!top.isDir() || top.isSymLink())
            continue;
        // Hidden and System are needed to see dot files, sockets and broken links too; the plain
        // filter would pass over them. Links to folders are not entered, as FollowSymlinks is not
        // set.
        QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            state << it.filePath() + " " + QString::number(it.fileInfo().size()) + " "
                         + it.fileInfo().lastModified().toString(Qt::ISODateWithMs);
        }
    }
    return state;
}

// The rows fix an order of precedence: VEXA_BASE_DIR wins over a portable copy, a portable copy
// over the user's folder, and with none of these the answer is an empty path.
void TestDataLocation::baseFolder_data()
{
    QTest::addColumn<QStringList>("programHolds"); // a name ending in "/" is a folder
    QTest::addColumn<bool>("configured");          // VEXA_BASE_DIR names the folder "elsewhere"
    QTest::addColumn<QString>("home");             // "own", "none" (HOME not set) or "root" ("/")
    QTest::addColumn<QString>("expected");         // "user", "program", "elsewhere" or "none"
    QTest::newRow("a new program folder: the user's data folder") << QStringList() << false << "own" << "user";
    QTest::newRow("the settings beside the program: a portable copy")
        << QStringList{"Vexa4_5.ini"} << false << "own" << "program";
    QTest::newRow("projects beside the program: a portable copy") << QStringList{"Project/"} << false << "own"
                                                                  << "program";
    // Same name as the row above but without the slash, so a plain file is made: the name alone
    // must not turn the program's folder into a portable copy.
    QTest::newRow("a file named Project holds no projects") << QStringList{"Project"} << false << "own" << "user";
    QTest::newRow("other files beside the program") << QStringList{"vexa", "lib/"} << false << "own" << "user";
    QTest::newRow("VEXA_BASE_DIR over the user's folder") << QStringList() << true << "own" << "elsewhere";
    QTest::newRow("VEXA_BASE_DIR over a portable copy") << QStringList{"Vexa4_5.ini", "Project/"} << true << "own"
                                                        << "elsewhere";
    QTest::newRow("no home: no data folder") << QStringList() << false << "none" << "none";
    // With HOME at "/" the usual place would be /.local/share at the root of the file system, so
    // this counts as having no home at all.
    QTest::newRow("a home at the root: no data folder") << QStringList() << false << "root" << "none";
    QTest::newRow("no home, VEXA_BASE_DIR") << QStringList() << true << "none" << "elsewhere";
    QTest::newRow("no home, a portable copy") << QStringList{"Project/"} << false << "none" << "program";
}

// Builds the program folder a row describes, sets the environment to match, and compares paths
// only. Neither "data/Vexa" nor "elsewhere" is created, so both must be named without existing
// yet.
void TestDataLocation::baseFolder()
{
    QFETCH(QStringList, programHolds);
    QFETCH(bool, configured);
    QFETCH(QString, home);
    QFETCH(QString, expected);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir program(root.filePath("program"));
    QVERIFY(QDir().mkpath(program.path()));
    for (const QString &entry : programHolds) {
        if (entry.endsWith('/')) {
            QVERIFY(program.mkpath(entry));
        } else {
            QFile file(program.filePath(entry));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
    // Points the user's data location into the temporary folder, so the "own" rows expect
    // data/Vexa below it whatever the real HOME is.
    qputenv("XDG_DATA_HOME", root.filePath("data").toUtf8());
    if (home != "own") {
        // The data folder then comes from the home alone.
        qunsetenv("XDG_DATA_HOME");
        // An unset HOME and a HOME of "/" are separate cases, and both must lead to an empty user
        // folder.
        if (home == "none")
            qunsetenv("HOME");
        else
            qputenv("HOME", "/");
    }
    if (configured)
        qputenv("VEXA_BASE_DIR", root.filePath("elsewhere").toUtf8());
    // Turns the words of the rows into paths of this run. A word that is not in the table also
    // reads as an empty path, the same as "none", so a new word in the rows needs an entry here.
    const QHash<QString, QString> folders{{"user", root.filePath("data/Vexa")},
                                          {"program", program.path()},
                                          {"elsewhere", root.filePath("elsewhere")},
                                          {"none", QString()}};
    // userFolder() depends on the home alone: it stays data/Vexa even in the rows where
    // VEXA_BASE_DIR or a portable copy decides the base folder.
    QCOMPARE(DataLocation::userFolder(), home == "own" ? folders.value("user") : QString());
    QCOMPARE(DataLocation::baseFolder(program.path()), folders.value(expected));
}

// The temporary folder is known only when a row runs, so the expected texts carry {base}, which
// the test replaces with the real path.
void TestDataLocation::foldersStayInsideTheDataFolder_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("problem");   // what the start says; empty: nothing
    QTest::addColumn<bool>("iniInside");     // the settings file is the data folder's
    QTest::addColumn<bool>("projectsInside"); // the projects folder is the data folder's
    QTest::newRow("a new data folder") << "new" << "" << true << true;
    QTest::newRow("no home") << "no home"
                             << "There is no home folder (the environment variable HOME is not set): Vexa keeps no "
                                "settings and no projects. Set HOME, or VEXA_BASE_DIR to a folder for them."
                             << false << false;
    // Settings and projects are judged apart: a bad projects link leaves the settings file in the
    // data folder, and the settings row below shows the reverse.
    QTest::newRow("the projects folder is a link to the root")
        << "projects to the root" << "{base}/Project is a link that leads outside the data folder {base}: Vexa does not follow it."
        << true << false;
    QTest::newRow("the settings file is a link outside")
        << "settings outside" << "{base}/Vexa4_5.ini is a link that leads outside the data folder {base}: Vexa does not follow it."
        << false << true;
    QTest::newRow("the projects folder is a link inside the data folder") << "projects inside" << "" << true << true;
}

void TestDataLocation::foldersStayInsideTheDataFolder()
{
    QFETCH(QString, situation);
    QFETCH(QString, problem);
    QFETCH(bool, iniInside);
    QFETCH(bool, projectsInside);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString base = situation == "no home" ? QString() : root.filePath("data/Vexa");
    // In the "new" row the base is left unmade on purpose: the projects folder must exist at the
    // end, so the code under test has to create the whole path.
    if (situation != "new" && !base.isEmpty())
        QVERIFY(QDir().mkpath(base));
    if (situation == "projects to the root")
        QVERIFY(QFile::link("/", base + "/Project"));
    // The target does not exist, so the link dangles. Opening the settings through it would create
    // outside.ini, which the last check of this test looks for.
    if (situation == "settings outside")
        QVERIFY(QFile::link(root.filePath("outside.ini"), base + "/Vexa4_5.ini"));
    // A link is not refused for being a link: this one ends inside the base, so Project is still
    // used under its own name.
    if (situation == "projects inside") {
        QVERIFY(QDir().mkpath(base + "/kept"));
        QVERIFY(QFile::link(base + "/kept", base + "/Project"));
    }

    const DataLocation::Check check = DataLocation::prepare(base);
    QCOMPARE(check.problem, QString(problem).replace("{base}", base));
    // projectsProblem is narrower than problem: with the settings linked outside, problem has a
    // text while projectsProblem stays empty.
    QCOMPARE(check.projectsProblem.isEmpty(), projectsInside);
    const QString ini = DataLocation::appIniPath(base);
    const QString projects = DataLocation::projectsRoot(base);
    // With no home the base is empty and the right side becomes "/Vexa4_5.ini". A settings path at
    // the root would thus count as inside and fail the row, which expects false.
    QCOMPARE(ini == base + "/Vexa4_5.ini", iniInside);
    QCOMPARE(projects == base + "/Project", projectsInside);
    // What stands in for them lies in a folder of this run, never at the root or through the link.
    for (const auto &[path, inside] : {std::pair{ini, iniInside}, std::pair{projects, projectsInside}}) {
        if (!inside)
            QVERIFY2(path.startsWith(QDir::tempPath() + "/"), qPrintable(path));
    }
    QVERIFY(QFileInfo(projects).isDir());
    QVERIFY(!QFileInfo::exists(root.filePath("outside.ini")));
}

void TestDataLocation::unwritableFoldersAreSaid_data()
{
    QTest::addColumn<QString>("locked");  // the folder that cannot be written: "data" or "projects"
    QTest::addColumn<QString>("problem");
    QTest::newRow("the data folder") << "data"
                                     << "The data folder {base} cannot be made or written: no project can be created or "
                                        "imported there.";
    QTest::newRow("the projects folder") << "projects"
                                         << "The projects folder {base}/Project cannot be made or written: no project can "
                                            "be created or imported there.";
}

// Takes the write permission from one folder, runs prepare(), and expects the message to name that
// folder.
void TestDataLocation::unwritableFoldersAreSaid()
{
    // Root is not bound by permission bits: run as root, the locked folder would still be writable
    // and the test would prove nothing.
    VEXA_AS_NOBODY();
    QFETCH(QString, locked);
    QFETCH(QString, problem);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString base = root.filePath("Vexa");
    QVERIFY(QDir().mkpath(base + "/Project"));
    const QString folder = locked == "data" ? base : base + "/Project";
    // Read and execute without write: the folder can be listed and entered, but no entry can be
    // added. In the "data" row Project below it stays writable, yet the message must be about the
    // data folder.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    const DataLocation::Check check = DataLocation::prepare(base);
    // Unlocked before the comparisons, because a failing QCOMPARE leaves the function at once and
    // the temporary folder could then not be emptied.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(check.problem, QString(problem).replace("{base}", base));
    QCOMPARE(check.projectsProblem, check.problem);
}

// Plays a developer's cycle with the real binary: build, first start with an archive, removal of
// the build folder, new build, second start. Both starts share one home, which is where the
// project has to survive.
void TestDataLocation::projectsOutliveTheBuildFolder()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString archive = root.filePath("Shop.vpr");
    QString problem;
    QVERIFY2(DrivenProgram::makeExampleArchive(archive, {}, &problem), qPrintable(problem));
    const QString buildFolder = root.filePath("build");
    const QString vexa = buildFolder + "/src/vexa";
    // QFile::copy does not overwrite, so a second build() succeeds only after the build folder was
    // removed.
    const auto build = [&] { return QDir().mkpath(buildFolder + "/src") && QFile::copy(VEXA_BINARY, vexa); };
    QVERIFY(build());

    // The archive handed to a first start is imported as a project, which opens.
    DrivenProgram program(root.filePath("home"));
    QVERIFY2(program.run(vexa, {archive}, {"click:ctrl_Import", "wait:tool_3", "close"}), qPrintable(program.output()));
    QCOMPARE(program.said("shown").size(), 1);
    const QString projects = root.filePath("home/.local/share/Vexa/Project");
    // The database file shows that the import really filled the project, beyond making its folder.
    QVERIFY2(QFileInfo(projects + "/Shop/Vexa4_5.vdb").isFile(), qPrintable(program.output()));
    QVERIFY(QFileInfo(root.filePath("home/.local/share/Vexa/Vexa4_5.ini")).isFile());
    // The binary must be alone in its folder. Settings or a Project folder beside it would make
    // this a portable copy, and the next removal of the build folder would take the projects
    // along.
    QCOMPARE(QDir(buildFolder + "/src").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"vexa"});

    // "make clean" and a new build: the next start opens the project again.
    QVERIFY(QDir(buildFolder).removeRecursively());
    QVERIFY(build());
    // No archive is passed this time, so the project can only come from what the first start left
    // in the home.
    QVERIFY2(program.run(vexa, {}, {"wait:tool_3", "close"}), qPrintable(program.output()));
    const QStringList shown = program.said("shown");
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().contains("Shop"), qPrintable(shown.first()));
}

void TestDataLocation::startWithoutAHomeKeepsNothing()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString archive = root.filePath("Shop.vpr");
    QString problem;
    QVERIFY2(DrivenProgram::makeExampleArchive(archive, {}, &problem), qPrintable(problem));
    // Where the program wrote before: the data folder of a home at the root, and the root itself.
    const QStringList places{"/.local", "/Vexa4_5.ini", "/Project", "/.cache", "/.config", "/Documents"};
    // These are real places at the root of this machine and may exist already, so the test asks
    // for no change rather than for absence.
    const QStringList before = stateOf(places);
    const QString folder = root.filePath("started here");
    DrivenProgram program(folder, DrivenProgram::Home::Without);

    // Two messages are expected, one for the start and one for the archive, and the script has a
    // "told" step for each.
    QVERIFY2(program.run(VEXA_BINARY, {archive}, {"told", "told", "close"}), qPrintable(program.output()));
    const QString noHome = "There is no home folder (the environment variable HOME is not set): Vexa keeps no settings "
                           "and no projects. Set HOME, or VEXA_BASE_DIR to a folder for them.";
    // The second, for the archive given, says so on its second line.
    QCOMPARE(program.said("told"), (QStringList{noHome, noHome}));
    QVERIFY2(program.output().contains("\nThe archive " + archive + " is not imported.\n"), qPrintable(program.output()));
    QCOMPARE(stateOf(places), before);
    // Its working folder holds only the runtime folder of the run (its single-instance guard).
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"runtime"});
}

// The same two messages as without a home, but for a home that exists and refuses new entries, so
// the program cannot make .local inside it.
void TestDataLocation::startWithAHomeThatCannotBeWritten()
{
    VEXA_AS_NOBODY();
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString archive = root.filePath("Shop.vpr");
    QString problem;
    QVERIFY2(DrivenProgram::makeExampleArchive(archive, {}, &problem), qPrintable(problem));
    const QString home = root.filePath("home");
    DrivenProgram program(home);
    // The home has to exist before it can be locked, and only the DrivenProgram above can have
    // made it, so the lock comes after its construction.
    QVERIFY(QFile::setPermissions(home, QFile::ReadOwner | QFile::ExeOwner));
    // The result is kept and checked only after the home is writable again; a failing check here
    // would leave the folder locked.
    const bool ran = program.run(VEXA_BINARY, {archive}, {"told", "told", "close"});
    QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY2(ran, qPrintable(program.output()));
    const QString unwritable = "The data folder " + home + "/.local/share/Vexa cannot be made or written: no "
                               "project can be created or imported there.";
    QCOMPARE(program.said("told"), (QStringList{unwritable, unwritable}));
    QVERIFY2(program.output().contains("\nThe archive " + archive + " is not imported.\n"), qPrintable(program.output()));
}

void TestDataLocation::startWithProjectsLinkedOutside()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // A folder that stands for the root of the file system, which the link would have the program fill.
    const QString outside = root.filePath("outside");
    // Gives the outside folder some content, so its picture has two lines, the folder and etc. A
    // new entry would add a line and also change the time of the folder that holds it.
    QVERIFY(QDir().mkpath(outside + "/etc"));
    const QString home = root.filePath("home");
    const QString data = home + "/.local/share/Vexa";
    // The data folder is made beforehand because the link has to lie inside it before the program
    // starts.
    QVERIFY(QDir().mkpath(data));
    QVERIFY(QFile::link(outside, data + "/Project"));
    const QStringList before = stateOf({outside});
    DrivenProgram program(home);
    QVERIFY2(program.run(VEXA_BINARY, {}, {"told", "close"}), qPrintable(program.output()));
    QCOMPARE(program.said("told"),
             QStringList{data + "/Project is a link that leads outside the data folder " + data
                         + ": Vexa does not follow it."});
    QCOMPARE(stateOf({outside}), before);
    // Only the projects are turned away; the settings are still written to the data folder itself.
    QVERIFY(QFileInfo(data + "/Vexa4_5.ini").isFile());
}

VEXA_TEST_MAIN(TestDataLocation)
#include "tst_dataLocation.moc"
