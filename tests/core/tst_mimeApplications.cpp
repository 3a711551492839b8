/*
 * Builds a private tree of XDG folders in a temporary folder, then checks which applications are
 * found there for a type and what command each one gives. The environment is pointed at the tree
 * once, before the first test. The entries and choices are cleared before every test function and
 * data row, so each test writes its own desktop entries first and only then asks for the
 * applications. The last test goes one step further and compares what was started with what a
 * ProcessLaunchRecorder noted.
 */
#include "ProcessLaunchRecorder.h"
#include "testMain.h"

#include "classes/fileOpenWith.h"
#include "classes/mimeApplications.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The applications of "Open with...": desktop entries of the XDG data folders, the choices of
// mimeapps.list, and the command line each one starts, as a program and its arguments.
class TestMimeApplications : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void applicationsOfAType();
    void parentTypesOfferTheirApplications();
    void userEntriesHideSystemEntries();
    void commandLines_data();
    void commandLines();
    void startingGoesThroughTheLauncher();

private:
    void write(const QString &path, const QString &text);
    void desktop(const QString &folder, const QString &id, const QString &name, const QString &exec,
                 const QString &types, const QString &extra = QString());
    QStringList idsFor(const QString &type);

    // Owns the whole tree: the folders named below lie inside it and go when it is destroyed.
    QScopedPointer<QTemporaryDir> m_dir;
    QString m_home;
    QString m_system;
    QString m_config;
};

void TestMimeApplications::initTestCase()
{
    m_dir.reset(new QTemporaryDir);
    m_home = m_dir->filePath("home");
    m_system = m_dir->filePath("system");
    m_config = m_dir->filePath("config");
    // These variables hold for the whole process, so they are set before any test asks for
    // applications. The "etc" folder is never created, so no system-wide choices mix with those a
    // test writes.
    qputenv("XDG_DATA_HOME", m_home.toUtf8());
    qputenv("XDG_DATA_DIRS", m_system.toUtf8());
    qputenv("XDG_CONFIG_HOME", m_config.toUtf8());
    qputenv("XDG_CONFIG_DIRS", m_dir->filePath("etc").toUtf8());
    // The MIME database of the system, without the system's applications.
    QVERIFY(QDir().mkpath(m_system));
    QVERIFY(QFile::link("/usr/share/mime", m_system + "/mime"));
}

void TestMimeApplications::init()
{
    // Only the "applications" folder of the system tree is removed, not the tree itself, because
    // the link to the MIME database lies beside it and is made just once. Folders that a test did
    // not create are no error here.
    for (const QString &folder : QStringList{m_home + "/applications", m_system + "/applications", m_config})
        QDir(folder).removeRecursively();
}

void TestMimeApplications::write(const QString &path, const QString &text)
{
    // A failed QVERIFY leaves only this helper, not the test that called it; the test runs on with
    // the file absent.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

void TestMimeApplications::desktop(const QString &folder, const QString &id, const QString &name,
                                   const QString &exec, const QString &types, const QString &extra)
{
    // The translated name and the second group are decoys: a reader that took the last Name or
    // Exec it met would return "New" and "other". The extra text stands before the action group so
    // that its keys, such as Hidden or Icon, belong to the main entry.
    write(folder + "/applications/" + id,
          "[Desktop Entry]\nType=Application\nName=" + name + "\nName[de]=Anders\nExec=" + exec + "\nMimeType=" + types
              + "\n" + extra + "\n[Desktop Action New]\nName=New\nExec=other\n");
}

QStringList TestMimeApplications::idsFor(const QString &type)
{
    QStringList ids;
    for (const auto &application : mimeApplications::forMimeType(type))
        ids << application.id;
    return ids;
}

void TestMimeApplications::applicationsOfAType()
{
    desktop(m_system, "viewer.desktop", "Viewer", "viewer %f", "image/png;image/jpeg;");
    desktop(m_system, "editor.desktop", "Editor", "editor %U", "image/png;");
    desktop(m_system, "hidden.desktop", "Hidden", "hidden %f", "image/png;", "Hidden=true");
    write(m_system + "/applications/link.desktop", "[Desktop Entry]\nType=Link\nName=Link\nExec=link\n"
                                                   "MimeType=image/png;\n");
    desktop(m_system, "unwanted.desktop", "Unwanted", "unwanted %f", "image/png;");
    desktop(m_system, "extra.desktop", "Extra", "extra %f", "text/plain;");
    // An entry in a subfolder gets its id from the relative path, with a dash for the slash:
    // kde/tool.desktop is expected as kde-tool.desktop.
    desktop(m_system, "kde/tool.desktop", "Tool", "tool %f", "image/png;");
    write(m_config + "/mimeapps.list", "[Default Applications]\nimage/png=editor.desktop;\n"
                                       "[Added Associations]\nimage/png=extra.desktop;missing.desktop;\n"
                                       "[Removed Associations]\nimage/png=unwanted.desktop;\n");
    // The default comes first, then the added association, although extra.desktop itself declares
    // only text/plain, then the others that declare the type. The hidden entry, the link, the
    // removed one and the id without a file are left out.
    QCOMPARE(idsFor("image/png"), (QStringList{"editor.desktop", "extra.desktop", "kde-tool.desktop", "viewer.desktop"}));
    const auto applications = mimeApplications::forMimeType("image/png");
    QCOMPARE(applications.first().name, QString("Editor"));
    QCOMPARE(idsFor("image/jpeg"), QStringList{"viewer.desktop"});
}

void TestMimeApplications::parentTypesOfferTheirApplications()
{
    desktop(m_system, "text.desktop", "Text", "text %f", "text/plain;");
    desktop(m_system, "csv.desktop", "Sheet", "sheet %f", "text/csv;");
    // The entry for text/csv itself stands before the one inherited from text/plain.
    QCOMPARE(idsFor("text/csv"), (QStringList{"csv.desktop", "text.desktop"}));
}

void TestMimeApplications::userEntriesHideSystemEntries()
{
    desktop(m_system, "viewer.desktop", "Viewer", "viewer %f", "image/png;");
    desktop(m_home, "viewer.desktop", "My viewer", "myviewer %f", "image/png;");
    const auto applications = mimeApplications::forMimeType("image/png");
    // Both files have the same id, so they count as one application, and the one under
    // XDG_DATA_HOME wins.
    QCOMPARE(applications.size(), 1);
    QCOMPARE(applications.first().name, QString("My viewer"));
}

void TestMimeApplications::commandLines_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QStringList>("command");
    // The blank, semicolon, dollar sign and quote would split or run in a shell; here the path has
    // to arrive as one unchanged argument. commandLines() repeats this literal, so both must
    // change together.
    const QString path = "/tmp/a b;$(rm -rf x)'.png";
    const QString url = "file:///tmp/a%20b;$(rm%20-rf%20x)'.png";
    QTest::newRow("file code") << "viewer %f" << QStringList{"viewer", path};
    QTest::newRow("file list code") << "viewer --new %F" << QStringList{"viewer", "--new", path};
    QTest::newRow("url code") << "viewer %U" << QStringList{"viewer", url};
    QTest::newRow("no code: the file is appended") << "viewer" << QStringList{"viewer", path};
    QTest::newRow("quoted program and argument") << "\"/opt/my app/run\" \"--title=a b\" %f"
                                                 << QStringList{"/opt/my app/run", "--title=a b", path};
    QTest::newRow("escaped quote inside quotes") << "sh -c \"echo \\\"x\\\"\" %f"
                                                 << QStringList{"sh", "-c", "echo \"x\"", path};
    // %i becomes two arguments, --icon and the Icon value that commandLines() writes; %c becomes
    // the entry's name.
    QTest::newRow("icon, name, percent") << "viewer %i --caption %c --ratio 100%% %f"
                                         << QStringList{"viewer", "--icon", "viewer-icon", "--caption", "Viewer",
                                                        "--ratio", "100%", path};
    QTest::newRow("deprecated codes dropped") << "viewer %d %D %n %N %v %m %f" << QStringList{"viewer", path};
    // Two rounds of unescaping: the file holds four backslashes and \s, the first round leaves two
    // backslashes and a blank, and the second, inside the quotes, leaves one backslash.
    QTest::newRow("escapes of the value, then of the quotes") << "viewer \"a\\\\\\\\b\\sc\" %f"
                                                              << QStringList{"viewer", "a\\b c", path};
}

void TestMimeApplications::commandLines()
{
    QFETCH(QString, exec);
    QFETCH(QStringList, command);
    desktop(m_system, "viewer.desktop", "Viewer", exec, "image/png;", "Icon=viewer-icon");
    const auto applications = mimeApplications::forMimeType("image/png");
    QCOMPARE(applications.size(), 1);
    QString program;
    QStringList arguments;
    QVERIFY(mimeApplications::commandLine(applications.first(), "/tmp/a b;$(rm -rf x)'.png", &program, &arguments));
    QCOMPARE(QStringList{program} + arguments, command);
}

void TestMimeApplications::startingGoesThroughTheLauncher()
{
    desktop(m_system, "viewer.desktop", "Viewer", "viewer \"unclosed %f", "image/png;");
    desktop(m_system, "good.desktop", "Good", "good %f", "image/png;");
    ProcessLaunchRecorder recorder;
    const auto applications = mimeApplications::forMimeType("image/png");
    QCOMPARE(applications.size(), 2);
    // Good is listed before Viewer although it was written second. Viewer's quote is never closed,
    // so starting it must fail and leave nothing in the recorder.
    QVERIFY(fileOpenWith::startApplication(applications.at(0), "/tmp/x.png"));
    QVERIFY(!fileOpenWith::startApplication(applications.at(1), "/tmp/x.png"));
    QCOMPARE(recorder.started, (QList<QStringList>{{"good", "/tmp/x.png"}}));
}

VEXA_TEST_MAIN(TestMimeApplications)
#include "tst_mimeApplications.moc"
