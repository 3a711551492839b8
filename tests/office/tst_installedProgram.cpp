#include "DrivenProgram.h"
#include "externalTool.h"
#include "officeTestMain.h"

#include "classes/Translator.h"
#include "desktop/DesktopEntry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

// The program as `cmake --install` puts it on a machine: installed into a staging folder
// (DESTDIR) it starts from there with a fresh home, imports a project archive handed to it, and
// makes a document in an office that loads the installed worker module. Installed into a prefix
// of its own, the desktop takes project archives for its type and opens them with the program's
// entry. `make uninstall` leaves no file of either behind.
class TestInstalledProgram : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void desktopFilesSpeakEveryLanguage();
    void stagedProgramMakesADocument();
    void archivesOpenWithTheProgram_data();
    void archivesOpenWithTheProgram();

private:
    // Runs a command with these environment variables added; its output, or the reason it failed.
    static bool command(const QString &program, const QStringList &arguments, const QStringList &variables,
                        QString *output);
    static bool install(const QString &prefix, const QString &destdir, QString *output);
    static bool uninstall(const QString &prefix, const QString &destdir, QString *output);
    // Every file (or link) under folder, as paths inside it.
    static QStringList filesUnder(const QString &folder);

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
    QVERIFY(entry.contains("\nExec=vexa %f\n"));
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

void TestInstalledProgram::stagedProgramMakesADocument()
{
    const QString stage = m_root.filePath("stage");
    QString output;
    QVERIFY2(install("/usr/local", stage, &output), qPrintable(output));
    const QStringList installed = filesUnder(stage);
    for (const char *file : {"usr/local/bin/vexa", "usr/local/lib/vexa/libvexaofficeworker.so",
                             "usr/local/share/applications/vexa.desktop", "usr/local/share/mime/packages/vexa.xml",
                             "usr/local/share/icons/hicolor/128x128/apps/vexa.png",
                             "usr/local/share/icons/hicolor/128x128/mimetypes/application-x-vexa-project.png",
                             "usr/local/share/vexa/installed-files"})
        QVERIFY2(installed.contains(file), qPrintable(QString(file) + " is not in: " + installed.join(", ")));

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
    QTest::newRow("an archive") << "Shop.vpr";
    QTest::newRow("an archive of the earlier generation") << "Shop.vp4";
}

void TestInstalledProgram::archivesOpenWithTheProgram()
{
    QFETCH(QString, name);
    // Installed where it runs from, the desktop's indexes of types and entries are made at once.
    const QString prefix = m_root.filePath("prefix");
    QString output;
    QVERIFY2(install(prefix, QString(), &output), qPrintable(output));
    QVERIFY(QFileInfo(prefix + "/share/mime/mime.cache").isFile());
    QVERIFY(QFileInfo(prefix + "/share/applications/mimeinfo.cache").isFile());

    const QString file = m_root.filePath("double-clicked/" + name);
    QVERIFY(QDir().mkpath(m_root.filePath("double-clicked")));
    QFile::remove(file);
    QVERIFY(QFile::copy(m_archive, file));
    // A desktop whose data folders are the prefix's and the system's, its user with no choices and
    // the prefix's programs on the search path.
    const QString user = m_root.filePath("desktop user");
    const QStringList desktop{"PATH=" + prefix + "/bin:" + qEnvironmentVariable("PATH"),
                              "XDG_DATA_DIRS=" + prefix + "/share:/usr/share", "XDG_DATA_HOME=" + user + "/data",
                              "XDG_CONFIG_HOME=" + user + "/config", "XDG_CURRENT_DESKTOP=", "HOME=" + user};
    QVERIFY2(command("gio", {"info", "-a", "standard::content-type", file}, desktop, &output), qPrintable(output));
    QVERIFY2(output.contains("standard::content-type: application/x-vexa-project"), qPrintable(output));
    QVERIFY2(command("gio", {"mime", "application/x-vexa-project"}, desktop, &output), qPrintable(output));
    QVERIFY2(output.contains("Default application for “application/x-vexa-project”: vexa.desktop")
                 || output.contains("Default application for 'application/x-vexa-project': vexa.desktop"),
             qPrintable(output));

    QVERIFY2(uninstall(prefix, QString(), &output), qPrintable(output));
    QCOMPARE(filesUnder(prefix), QStringList());
}

VEXA_OFFICE_TEST_MAIN(TestInstalledProgram)
#include "tst_installedProgram.moc"
