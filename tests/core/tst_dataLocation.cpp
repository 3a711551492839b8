#include "DrivenProgram.h"
#include "testMain.h"

#include "classes/DataLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// Where the settings and the projects live: the user's data folder, unless the program's folder
// already holds them (a portable copy) or VEXA_BASE_DIR names a folder; and a project the real
// program made outlives the removal of its build folder and the next build.
class TestDataLocation : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void baseFolder_data();
    void baseFolder();
    void projectsOutliveTheBuildFolder();
};

void TestDataLocation::cleanup()
{
    qunsetenv("VEXA_BASE_DIR");
}

void TestDataLocation::baseFolder_data()
{
    QTest::addColumn<QStringList>("programHolds"); // a name ending in "/" is a folder
    QTest::addColumn<bool>("configured");          // VEXA_BASE_DIR names the folder "elsewhere"
    QTest::addColumn<QString>("expected");         // "user", "program" or "elsewhere"
    QTest::newRow("a new program folder: the user's data folder") << QStringList() << false << "user";
    QTest::newRow("the settings beside the program: a portable copy") << QStringList{"Vexa4_5.ini"} << false << "program";
    QTest::newRow("projects beside the program: a portable copy") << QStringList{"Project/"} << false << "program";
    QTest::newRow("a file named Project holds no projects") << QStringList{"Project"} << false << "user";
    QTest::newRow("other files beside the program") << QStringList{"vexa", "lib/"} << false << "user";
    QTest::newRow("VEXA_BASE_DIR over the user's folder") << QStringList() << true << "elsewhere";
    QTest::newRow("VEXA_BASE_DIR over a portable copy") << QStringList{"Vexa4_5.ini", "Project/"} << true << "elsewhere";
}

void TestDataLocation::baseFolder()
{
    QFETCH(QStringList, programHolds);
    QFETCH(bool, configured);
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
    qputenv("XDG_DATA_HOME", root.filePath("data").toUtf8());
    if (configured)
        qputenv("VEXA_BASE_DIR", root.filePath("elsewhere").toUtf8());
    const QHash<QString, QString> folders{
        {"user", root.filePath("data/Vexa")}, {"program", program.path()}, {"elsewhere", root.filePath("elsewhere")}};
    QCOMPARE(DataLocation::userFolder(), folders.value("user"));
    QCOMPARE(DataLocation::baseFolder(program.path()), folders.value(expected));
}

void TestDataLocation::projectsOutliveTheBuildFolder()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString archive = root.filePath("Shop.vpr");
    QString problem;
    QVERIFY2(DrivenProgram::makeExampleArchive(archive, {}, &problem), qPrintable(problem));
    const QString buildFolder = root.filePath("build");
    const QString vexa = buildFolder + "/src/vexa";
    const auto build = [&] { return QDir().mkpath(buildFolder + "/src") && QFile::copy(VEXA_BINARY, vexa); };
    QVERIFY(build());

    // The archive handed to a first start is imported as a project, which opens.
    DrivenProgram program(root.filePath("home"));
    QVERIFY2(program.run(vexa, {archive}, {"click:ctrl_Import", "wait:tool_3", "close"}), qPrintable(program.output()));
    QCOMPARE(program.said("shown").size(), 1);
    const QString projects = root.filePath("home/.local/share/Vexa/Project");
    QVERIFY2(QFileInfo(projects + "/Shop/Vexa4_5.vdb").isFile(), qPrintable(program.output()));
    QVERIFY(QFileInfo(root.filePath("home/.local/share/Vexa/Vexa4_5.ini")).isFile());
    QCOMPARE(QDir(buildFolder + "/src").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"vexa"});

    // "make clean" and a new build: the next start opens the project again.
    QVERIFY(QDir(buildFolder).removeRecursively());
    QVERIFY(build());
    QVERIFY2(program.run(vexa, {}, {"wait:tool_3", "close"}), qPrintable(program.output()));
    const QStringList shown = program.said("shown");
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().contains("Shop"), qPrintable(shown.first()));
}

VEXA_TEST_MAIN(TestDataLocation)
#include "tst_dataLocation.moc"
