#include "DrivenProgram.h"
#include "externalTool.h"
#include "officeTestMain.h"

#include "classes/Translator.h"
#include "classes/mimeApplications.h"
#include "desktop/DesktopEntry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

// The program as `cmake --install` puts it on a machine: installed into a staging folder
// (DESTDIR) it starts from there with a fresh home, imports a project archive handed to it, and
// makes a document in an office that loads the installed worker module. Installed into a prefix
// of its own, whose programs are not on the search path, the desktop takes project archives for
// their type and opens them with the program's entry. `make uninstall` leaves no file of either
// behind, and of the folders only those the install made go, however the prefix is written.
class TestInstalledProgram : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void desktopFilesSpeakEveryLanguage();
    void entryQuotesTheProgram_data();
    void entryQuotesTheProgram();
    void stagedProgramMakesADocument();
    void archivesOpenWithTheProgram_data();
    void archivesOpenWithTheProgram();
    void uninstallRemovesOnlyWhatTheInstallMade_data();
    void uninstallRemovesOnlyWhatTheInstallMade();

private:
    // Runs a command with these environment variables added; its output, or the reason it failed.
    static bool command(const QString &program, const QStringList &arguments, const QStringList &variables,
                        QString *output);
    static bool install(const QString &prefix, const QString &destdir, QString *output);
    static bool uninstall(const QString &prefix, const QString &destdir, QString *output);
    // Every file (or link) under folder, as paths inside it.
    static QStringList filesUnder(const QString &folder);
    // Every entry under folder, folders with a "/" after their name.
    static QStringList entriesUnder(const QString &folder);
    // The lines of the installed desktop entry under the data folder that start with key=.
    static QString entryValue(const QString &dataFolder, const QString &key);

    QTemporaryDir m_root;
    QString m_archive;
    QString m_prefix;
    // The build folder's own list of an install, which the tests' installs overwrite.
    QByteArray m_buildManifest;
    bool m_hadBuildManifest = false;
};

bool TestInstalledProgram::command(const QString &program, const QStringList &arguments, const QStringList &variables,
                                   QString *output)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &variable : variables)
        environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool done = process.waitForFinished(120000);
    *output = QString::fromLocal8Bit(process.readAll());
    if (!done || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *output = QString("%1 %2 failed: %3").arg(program, arguments.join(' '), *output);
        return false;
    }
    return true;
}

bool TestInstalledProgram::install(const QString &prefix, const QString &destdir, QString *output)
{
    return command(VEXA_CMAKE, {"--install", VEXA_BUILD_DIR, "--prefix", prefix}, {"DESTDIR=" + destdir}, output);
}

bool TestInstalledProgram::uninstall(const QString &prefix, const QString &destdir, QString *output)
{
    // As a user uninstalls, from the source folder; the build folder is not needed.
    const QString source = QDir(qEnvironmentVariable("VEXA_TEST_SOURCE_DIR") + "/..").absolutePath();
    return command("make", {"-C", source, "uninstall", "PREFIX=" + prefix}, {"DESTDIR=" + destdir}, output);
}

QStringList TestInstalledProgram::filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

QStringList TestInstalledProgram::entriesUnder(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries << QDir(folder).relativeFilePath(path) + (it.fileInfo().isDir() ? "/" : "");
    }
    entries.sort();
    return entries;
}

QString TestInstalledProgram::entryValue(const QString &dataFolder, const QString &key)
{
    QFile entry(dataFolder + "/applications/vexa.desktop");
    if (!entry.open(QIODevice::ReadOnly))
        return "<no entry>";
    for (const QString &line : QString::fromUtf8(entry.readAll()).split('\n')) {
        if (line.startsWith(key + "="))
            return line.mid(key.size() + 1);
    }
    return "<no " + key + ">";
}

void TestInstalledProgram::initTestCase()
{
    for (const char *tool : {"soffice", "unzip", "make", "desktop-file-validate", "xmllint", "gio",
                             "update-mime-database", "update-desktop-database"})
        VEXA_REQUIRE_TOOL(tool);
    QVERIFY(m_root.isValid());
    QFile manifest(QString(VEXA_BUILD_DIR) + "/install_manifest.txt");
    m_hadBuildManifest = manifest.open(QIODevice::ReadOnly);
    if (m_hadBuildManifest)
        m_buildManifest = manifest.readAll();
    m_archive = m_root.filePath("Shop.vpr");
    QString problem;
    QVERIFY2(DrivenProgram::makeExampleArchive(
                 m_archive, {{"Clients/record Word.dotx", QString(VEXA_OFFICE_FIXTURES) + "/recordtext.dotx"}}, &problem),
             qPrintable(problem));
}

void TestInstalledProgram::cleanupTestCase()
{
    QFile manifest(QString(VEXA_BUILD_DIR) + "/install_manifest.txt");
    if (!m_hadBuildManifest)
        manifest.remove();
    else if (manifest.open(QIODevice::WriteOnly))
        manifest.write(m_buildManifest);
}

void TestInstalledProgram::desktopFilesSpeakEveryLanguage()
{
    QString output;
    QVERIFY2(command("desktop-file-validate", {VEXA_DESKTOP_ENTRY}, {}, &output), qPrintable(output));
    QVERIFY2(output.trimmed().isEmpty(), qPrintable(output));
    QVERIFY2(command("xmllint", {"--noout", VEXA_MIME_PACKAGE}, {}, &output), qPrintable(output));

    QFile entryFile(VEXA_DESKTOP_ENTRY);
    QVERIFY(entryFile.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(entryFile.readAll());
    QFile packageFile(VEXA_MIME_PACKAGE);
    QVERIFY(packageFile.open(QIODevice::ReadOnly));
    const QString package = QString::fromUtf8(packageFile.readAll());
    // The program by its full path, where the configured prefix puts it.
    const QRegularExpressionMatch program = QRegularExpression("\nTryExec=(/[^\n]+/bin/vexa)\n").match(entry);
    QVERIFY2(program.hasMatch(), qPrintable(entry));
    QVERIFY(entry.contains("\nExec=" + program.captured(1) + " %f\n"));
    QVERIFY(entry.contains("\nMimeType=application/x-vexa-project;\n"));
    QVERIFY(package.contains("<glob pattern=\"*.vpr\"/>") && package.contains("<glob pattern=\"*.vp4\"/>"));
    // Every language of the interface, in the dictionaries' words, none left in English.
    const QStringList locales{"be", "kk", "lt", "pl", "ru", "uk"};
    for (const QString &code : Translator::instance->languages()) {
        if (code == "en")
            continue;
        const QString locale = DesktopEntry::localeName(code);
        QVERIFY2(locales.contains(locale), qPrintable(code));
        for (const auto &[key, text] : {std::pair{"GenericName", "Database application builder"},
                                        std::pair{"Comment", "Build and run database applications without programming"}}) {
            const QString translated = Translator::instance->Tr(text, code);
            QVERIFY2(translated != text, qPrintable(code + ": " + text));
            QVERIFY2(entry.contains(QString("\n%1[%2]=%3\n").arg(key, locale, translated)), qPrintable(code + ": " + key));
        }
        const QString archive = Translator::instance->Tr("Vexa project archive", code);
        QVERIFY2(archive != "Vexa project archive", qPrintable(code));
        QVERIFY2(package.contains(QString("<comment xml:lang=\"%1\">%2</comment>").arg(locale, archive)), qPrintable(code));
    }
}

void TestInstalledProgram::entryQuotesTheProgram_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec"); // as the entry's line holds it
    QTest::newRow("a plain path") << "/opt/vexa/bin/vexa" << "/opt/vexa/bin/vexa";
    QTest::newRow("a space") << "/srv/with space/bin/vexa" << "\"/srv/with space/bin/vexa\"";
    QTest::newRow("a double quote and a dollar sign") << "/srv/a\"b$c/bin/vexa" << "\"/srv/a\\\\\"b\\\\$c/bin/vexa\"";
    QTest::newRow("a backslash") << "/srv/a\\b/bin/vexa" << "\"/srv/a\\\\\\\\b/bin/vexa\"";
    QTest::newRow("a percent sign") << "/srv/100%/bin/vexa" << "/srv/100%%/bin/vexa";
}

void TestInstalledProgram::entryQuotesTheProgram()
{
    QFETCH(QString, program);
    QFETCH(QString, exec);
    QCOMPARE(DesktopEntry::execProgram(program), exec);
    // Read back as a desktop reads the whole entry, it starts that program with the file.
    QTemporaryDir folder;
    QFile entry(folder.filePath("vexa.desktop"));
    QVERIFY(entry.open(QIODevice::WriteOnly));
    entry.write(DesktopEntry::desktopFile(*Translator::instance, program));
    entry.close();
    const mimeApplications::Application application = mimeApplications::readDesktopFile(entry.fileName(), "vexa.desktop");
    QString started;
    QStringList arguments;
    QVERIFY(mimeApplications::commandLine(application, "/home/u/Shop 1.vpr", &started, &arguments));
    QCOMPARE(started, program);
    QCOMPARE(arguments, QStringList{"/home/u/Shop 1.vpr"});
}

void TestInstalledProgram::stagedProgramMakesADocument()
{
    const QString stage = m_root.filePath("stage");
    QString output;
    QVERIFY2(install("/usr/local", stage, &output), qPrintable(output));
    const QStringList installed = filesUnder(stage);
    QStringList expected{"usr/local/bin/vexa", "usr/local/lib/vexa/libvexaofficeworker.so",
                         "usr/local/share/applications/vexa.desktop", "usr/local/share/mime/packages/vexa.xml",
                         "usr/local/share/vexa/installed-files"};
    for (const int size : {16, 32, 48, 64, 128}) {
        const QString icons = QString("usr/local/share/icons/hicolor/%1x%1/").arg(size);
        expected << icons + "apps/vexa.png" << icons + "mimetypes/application-x-vexa-project.png";
        QCOMPARE(QImage(stage + "/" + icons + "apps/vexa.png").size(), QSize(size, size));
    }
    for (const QString &file : qAsConst(expected))
        QVERIFY2(installed.contains(file), qPrintable(file + " is not in: " + installed.join(", ")));
    // Where the program runs once the staged files are in place.
    QCOMPARE(entryValue(stage + "/usr/local/share", "Exec"), QString("/usr/local/bin/vexa %f"));
    QCOMPARE(entryValue(stage + "/usr/local/share", "TryExec"), QString("/usr/local/bin/vexa"));

    // Started from the staging folder with a fresh home: the archive is imported, the record
    // window of Clients opened on its first record and the Word template chosen for it.
    const QString home = m_root.filePath("home");
    DrivenProgram program(home);
    QVERIFY2(program.run(stage + "/usr/local/bin/vexa", {m_archive},
                         {"click:ctrl_Import", "click:tool_3", "click:btn_Documents", "choose:listDocuments:record Word",
                          "click:ctrl_OpenClose", "told", "worker", "close"}),
             qPrintable(program.output()));
#ifndef VEXA_SANITIZE_BUILD
    // (A sanitized program loads no worker into the office, which has no sanitizer.)
    QVERIFY2(program.said("worker").contains(stage + "/usr/local/lib/vexa/libvexaofficeworker.so"),
             qPrintable(program.output()));
#endif
    const QStringList told = program.said("told");
    QCOMPARE(told.size(), 1);
    const QRegularExpression where("the file \"(.+)\"\\. It is in the folder (.+)\\.$");
    const QRegularExpressionMatch match = where.match(told.first());
    QVERIFY2(match.hasMatch(), qPrintable(told.first()));
    QCOMPARE(match.captured(2), home + "/Documents/Vexa");
    const QString document = QDir(match.captured(2)).filePath(match.captured(1));
    QVERIFY2(document.endsWith(".docx"), qPrintable(document));
    QVERIFY2(command("unzip", {"-p", document, "word/document.xml"}, {}, &output), qPrintable(output));
    QVERIFY2(output.contains("Anna") && !output.contains("[Name]"), qPrintable(output));
    QVERIFY(QFileInfo(home + "/.local/share/Vexa/Project/Shop/Vexa4_5.vdb").isFile());

    QVERIFY2(uninstall("/usr/local", stage, &output), qPrintable(output));
    QCOMPARE(filesUnder(stage), QStringList());
}

void TestInstalledProgram::archivesOpenWithTheProgram_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("prefixName");
    QTest::addColumn<QString>("opener");
    QTest::newRow("an archive opened as a plain window-manager session opens it") << "Shop.vpr" << "prefix"
                                                                                 << "xdg-open";
    QTest::newRow("an archive of the earlier generation opened by GIO, from a prefix with a space")
        << "Shop.vp4" << "prefix with space" << "gio";
}

void TestInstalledProgram::archivesOpenWithTheProgram()
{
    QFETCH(QString, name);
    QFETCH(QString, prefixName);
    QFETCH(QString, opener);
    // Installed where it runs from, the desktop's indexes of types and entries are made at once.
    const QString prefix = m_root.filePath(prefixName);
    QString output;
    QVERIFY2(install(prefix, QString(), &output), qPrintable(output));
    QVERIFY(QFileInfo(prefix + "/share/mime/mime.cache").isFile());
    QVERIFY(QFileInfo(prefix + "/share/applications/mimeinfo.cache").isFile());
    QCOMPARE(entryValue(prefix + "/share", "TryExec"), prefix + "/bin/vexa");

    const QString file = m_root.filePath("double-clicked/" + name);
    QVERIFY(QDir().mkpath(m_root.filePath("double-clicked")));
    QFile::remove(file);
    QVERIFY(QFile::copy(m_archive, file));
    // A desktop whose data folders are the prefix's and the system's, its user with no choices,
    // and the prefix's programs not on the search path (a prefix of its own, or ~/.local before
    // the next login).
    const QString user = m_root.filePath("desktop user " + opener);
    QVERIFY(QDir().mkpath(user));
    const QStringList desktop{"XDG_DATA_DIRS=" + prefix + "/share:/usr/share", "XDG_DATA_HOME=" + user + "/data",
                              "XDG_CONFIG_HOME=" + user + "/config", "XDG_CURRENT_DESKTOP=", "HOME=" + user};
    QVERIFY2(command("gio", {"info", "-a", "standard::content-type", file}, desktop, &output), qPrintable(output));
    QVERIFY2(output.contains("standard::content-type: application/x-vexa-project"), qPrintable(output));
    QVERIFY2(command("gio", {"mime", "application/x-vexa-project"}, desktop, &output), qPrintable(output));
    QVERIFY2(output.contains("Default application for “application/x-vexa-project”: vexa.desktop")
                 || output.contains("Default application for 'application/x-vexa-project': vexa.desktop"),
             qPrintable(output));
    // What xdg-open asks in a session of no desktop environment.
    QVERIFY2(command("xdg-mime", {"query", "filetype", file}, desktop, &output), qPrintable(output));
    QCOMPARE(output.trimmed(), QString("application/x-vexa-project"));

    // Opened: the program starts with the archive and imports it as a project.
    DrivenProgram program(user);
    const QStringList steps{"click:ctrl_Import", "wait:tool_3", "close"};
    const QStringList session{"XDG_DATA_DIRS=" + prefix + "/share:/usr/share", "XDG_DATA_HOME=" + user + "/data",
                              "XDG_CONFIG_HOME=" + user + "/config", "WAYLAND_DISPLAY=vexa-test-none"};
    const bool opened = opener == "gio"
                            ? program.launch("gio", {"launch", prefix + "/share/applications/vexa.desktop", file},
                                             session, steps)
                            : program.launch("xdg-open", {file}, session, steps);
    QVERIFY2(opened, qPrintable(program.output()));
    QCOMPARE(program.said("shown").size(), 1);
    QVERIFY2(QFileInfo(user + "/data/Vexa/Project/Shop/Vexa4_5.vdb").isFile(), qPrintable(program.output()));

    QVERIFY2(uninstall(prefix, QString(), &output), qPrintable(output));
    QVERIFY2(!QFileInfo::exists(prefix), qPrintable(entriesUnder(prefix).join(", ")));
}

void TestInstalledProgram::uninstallRemovesOnlyWhatTheInstallMade_data()
{
    QTest::addColumn<QStringList>("before"); // entries in the test's folder; a folder ends in "/"
    QTest::addColumn<QString>("prefix");     // as written to make, in the test's folder
    QTest::newRow("a new prefix in a folder of its own") << QStringList{"srv/apps/"} << "srv/apps/vexa";
    QTest::newRow("the prefix written with a slash after it") << QStringList{"srv/apps/"} << "srv/apps/vexa/";
    QTest::newRow("a prefix whose parents the install made") << QStringList{} << "new/deeper/vexa/";
    QTest::newRow("a prefix that holds other programs")
        << QStringList{"usr/bin/other", "usr/lib/", "usr/share/doc/other/README"} << "usr";
    QTest::newRow("a prefix with a space") << QStringList{"with space/"} << "with space/vexa";
}

void TestInstalledProgram::uninstallRemovesOnlyWhatTheInstallMade()
{
    QFETCH(QStringList, before);
    QFETCH(QString, prefix);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (const QString &entry : qAsConst(before)) {
        if (entry.endsWith('/')) {
            QVERIFY(QDir().mkpath(folder.filePath(entry)));
        } else {
            QVERIFY(QDir().mkpath(QFileInfo(folder.filePath(entry)).absolutePath()));
            QFile file(folder.filePath(entry));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
    const QStringList entries = entriesUnder(folder.path());
    const QString at = folder.path() + "/" + prefix;
    const QString source = QDir(qEnvironmentVariable("VEXA_TEST_SOURCE_DIR") + "/..").absolutePath();
    // As a user installs from the source folder, the program built already.
    QString output;
    QVERIFY2(command("make", {"-C", source, "install", "-o", "program", QString("BUILD_DIR=") + VEXA_BUILD_DIR,
                              "PREFIX=" + at},
                     {}, &output),
             qPrintable(output));
    QVERIFY2(QFileInfo(at + "/bin/vexa").isExecutable(), qPrintable(output));
    QCOMPARE(entryValue(at + "/share", "TryExec"), QDir::cleanPath(at) + "/bin/vexa");
    QVERIFY2(uninstall(at, QString(), &output), qPrintable(output));
    QCOMPARE(entriesUnder(folder.path()), entries);
}

VEXA_OFFICE_TEST_MAIN(TestInstalledProgram)
#include "tst_installedProgram.moc"
