/*
 * Drives the export and import dialogs, and whole export and import runs of a main window, against
 * a project folder on disk. A fresh projects root and output folder are set up before each test,
 * and helpers fill the project "Demo" and open the project manager on it. Dialogs run inside the
 * call that triggers them, so their answers are queued in DialogAnswerer and FileChooserAnswers
 * beforehand, and what was shown is read back once that call returns. The round trip is also
 * checked from outside the program with python3, unzip, xmllint and sqlite3.
 */
#include "DialogAnswerer.h"
#include "FileChooserAnswers.h"
#include "MemoryDisk.h"
#include "MessageCatcher.h"
#include "OverlayCanceller.h"
#include "ProjectFixture.h"
#include "externalTool.h"
#include "testMain.h"

#include "classes/Str.h"
#include "classes/iniFile.h"
#include "classes/zizip/zizip.h"
#include "data/ProjectArchive.h"
#include "mainWindow/MainWindow.h"
#include "modal/modalExport.h"
#include "modal/modalImport.h"
#include "sdi/sdiBases.h"
#include "sdi/sdiPromo.h"

#include <QAction>
#include <QLabel>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Creates the missing parent folders first, so a caller can name a file in a folder that does not
// exist yet. A failed QVERIFY here marks the running test as failed but leaves only this helper;
// the caller goes on with its next statement.
void writeFile(const QString &path, const QByteArray &content)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The digest in hex, or an empty array when the file cannot be opened.
QByteArray sha256(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()
                                          : QByteArray();
}

// Saves a grab of the dialog into the test's home, to be looked at.
void grab(QWidget *dialog)
{
    dialog->grab().save(QDir::home().filePath(dialog->objectName() + ".png"));
}

// The counts and a checksum of the records of a base, by the sqlite3 shell.
QByteArray baseSummary(const QString &base)
{
    // The shell prints the columns of a row separated by "|", so the output begins with the number
    // of records in t1: "3|" for three. total() gives 0.0 where sum() would give NULL for a table
    // without rows.
    return runTool("sqlite3", {base, "SELECT count(*), total(f0), group_concat(f1, '|') FROM t1; SELECT count(*) FROM t2;"
                                     "SELECT count(*) FROM t3; PRAGMA integrity_check;"})
        .out;
}

} // namespace

// Project archives through the project manager: the export and import dialogs found by their
// object names, a whole project exported and imported again under a new name, and an archive
// given at start-up or handed over while an import runs.
class TestProjectArchives : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void importDialogNames_data();
    void importDialogNames();
    void importDialogDescription();
    void exportDialog();
    void exportAndImportAgain();
    void exportSaysWhereItWrote();
    void exportToAFullDiskNamesTheCause();
    void exportFailureNamesItsCause_data();
    void exportFailureNamesItsCause();
    void importTellsWhatIsLeftOut();
    void importCanBeCancelled();
    void archiveGivenAtStartAndHandedOver();
    void handOversBeyondWhatCanWaitAreNamed();

private:
    // Needs the fixture that init creates. Tests that check only the dialogs or a refused import
    // do without it.
    void makeProject();
    MainWindow *makeWindow();
    // The answers to the dialogs that the import brings up have to be queued by the caller first;
    // only the file chooser is answered here.
    void importThroughTheManager(const QString &archive);
    // The project exported as the archive of a project named "Started"; empty when it cannot be.
    QString exportStarted();
    sdiBases *manager();
    // A new window's project manager with the project "Demo" chosen.
    sdiBases *managerWithDemo();
    // Exports the chosen project through the manager's Export action into the archive picked
    // with the dialog's file chooser; the box after the dialog is answered with OK.
    void exportThroughTheManager(DialogAnswerer *answerer, const QString &archive);
    // Usable between init and cleanup only, as it asks the fixture.
    QString root() const { return m_fixture->projectsRoot(); }

    std::unique_ptr<ProjectFixture> m_fixture;
    // Not reset in cleanup: the next init puts a new folder in its place, and that removes the old
    // one with its contents.
    std::unique_ptr<QTemporaryDir> m_out;
    // Owned by the test: cleanup deletes it, and a test that wants a second window has to delete
    // the first one itself.
    MainWindow *m_window = nullptr;
};

void TestProjectArchives::init()
{
    m_fixture.reset(new ProjectFixture("Demo"));
    m_out.reset(new QTemporaryDir);
    // absolutePath() drops the last part of the path, so the variable names the folder that holds
    // the projects root, not the root itself. It is set before a window is made.
    qputenv("VEXA_BASE_DIR", QFileInfo(root()).absolutePath().toUtf8());
    // The tests compare titles, messages and button texts with their English wording, so the
    // language is fixed before a window reads its settings.
    Settings::writeIniValue(MainWindow::appIniPath(), QStringLiteral("Lg"), QStringLiteral("en"));
    QDir().mkpath(QDir::homePath());
}

void TestProjectArchives::cleanup()
{
    // The window goes first, while the folders it works in are still there. For a test that made
    // no window the pointer is null and the delete does nothing.
    delete m_window;
    m_window = nullptr;
    m_fixture.reset();
}

// The worked example with records, pictures, a template folder and the files of the machine it
// lies on.
void TestProjectArchives::makeProject()
{
    QVERIFY(m_fixture->createProject(ProjectFixture::workedExample()));
    // The third name carries quotes, angle brackets and an ampersand, so that a step which mangles
    // special characters shows up when the bases are compared by baseSummary.
    QVERIFY(m_fixture->runScript("INSERT INTO t1 (f1) VALUES ('Ann');\nINSERT INTO t1 (f1) VALUES ('Bob');\n"
                                 "INSERT INTO t1 (f1) VALUES ('Cy \"q\" <&>');\n"));
    // The connection is closed before the folder is filled up and used by a window or an export.
    m_fixture->closeBase();
    const QString folder = m_fixture->folder();
    QVERIFY(zizip::write(QFile::encodeName(folder + "/Vexa4_5.vst").constData(),
                         ProjectFixture::workedExample().toUtf8()));
    // Near pairs show where the export draws its line: old.tmp stays out but old.TMP goes along,
    // _files stays out but _Files goes along, and .top-hidden stays out while the hidden files in
    // sub-folders go along. Each file holds "content of " and its own name, which makes
    // _files/a.pdf 11 + 12 = 23 bytes long, the "23 B" that the messages are checked for. The
    // pairs that differ in letter case need a case-sensitive file system.
    for (const char *name : {"_resource/logo.png", "_resource/a b.jpg", "_resource/.hidden", "Orders/~$x.docx",
                             "Orders/old.tmp", "Orders/old.TMP", "Orders/invoice.dotx", "Orders/.lock", ".top-hidden",
                             "_files/a.pdf", "_Files/b.pdf", "_cache/c.png", "Vexa4_5.log"})
        writeFile(folder + "/" + name, QByteArray("content of ") + name);
    // Empty, as SQLite leaves it after a transaction; one with content would be rolled back.
    writeFile(folder + "/Vexa4_5.vdb-journal", QByteArray());
    writeFile(folder + "/Vexa4_5.ini", "[Properties]\nType=1\n");
}

MainWindow *TestProjectArchives::makeWindow()
{
    // Overwrites the pointer without deleting an earlier window, so m_window must be null here, as
    // cleanup leaves it.
    m_window = new MainWindow;
    m_window->show();
    return m_window;
}

sdiBases *TestProjectArchives::manager()
{
    // The action is triggered at each call, so this also brings the manager back after a project
    // was opened. It needs a window from makeWindow.
    m_window->projectsMenu()->findChild<QAction *>("actionManageDb")->trigger();
    return m_window->projectManager();
}

sdiBases *TestProjectArchives::managerWithDemo()
{
    makeWindow();
    // A null name starts the window without an archive to import.
    m_window->Init(QString());
    sdiBases *page = manager();
    auto list = page->findChild<QListWidget *>("listBases");
    // first() needs a match: the project "Demo" has to be in the list by now, so a test that
    // exports it calls makeProject before this.
    list->setCurrentItem(list->findItems("Demo", Qt::MatchExactly).first());
    return page;
}

void TestProjectArchives::exportThroughTheManager(DialogAnswerer *answerer, const QString &archive)
{
    // The chooser lives just as long as this call. That is enough, because the dialog opens, asks
    // for the path and closes while trigger() is still running.
    FileChooserAnswers chooser;
    chooser.answer(archive);
    answerer->answerWith([](QWidget *dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton *>("goto_Tree"), Qt::LeftButton);
        // The click is posted rather than made here, so that this callback has returned to the
        // dialog's event loop before the export starts and brings up the next box.
        QTimer::singleShot(0, dialog->findChild<QPushButton *>("ctrl_Export"), &QPushButton::click);
    });
    // Answers are taken in the order they were queued: the export dialog first, then the message
    // box, whether it reports success or an error.
    answerer->clickButton("OK");
    manager()->findChild<QAction *>("actExport")->trigger();
}

void TestProjectArchives::importDialogNames_data()
{
    // The columns are the name stored in the archive, what the user types over it, and the name
    // that the import is confirmed with. A null QString() in the second column differs from an
    // empty one: the test checks isNull().
    QTest::addColumn<QString>("archiveName");
    QTest::addColumn<QString>("typed"); // null: the proposed name stays
    QTest::addColumn<QString>("confirmed"); // empty: refused
    QTest::newRow("the archive's name") << "../x" << QString() << "";
    QTest::newRow("a sub-folder") << "a/b" << QString() << "";
    QTest::newRow("the current folder") << "." << QString() << "";
    QTest::newRow("the work folder") << "_import" << QString() << "";
    // The two rows on either side of the limit: 64 characters are accepted, 65 are refused.
    QTest::newRow("65 characters") << QString(65, 'n') << QString() << "";
    QTest::newRow("64 characters") << QString(64, 'n') << QString() << QString(64, 'n');
    // The dialog is given "Demo" and "_import" as existing names. "Demo" is refused, while "demo"
    // passes because the comparison heeds letter case.
    QTest::newRow("a taken name") << "Demo" << QString() << "";
    QTest::newRow("another letter case") << "demo" << QString() << "demo";
    QTest::newRow("blanks around") << "  Shop  " << QString() << "Shop";
    // Blanks are trimmed off, which leaves nothing here. Unlike the empty name in the next row,
    // this one does not fall back to the file's name but is refused.
    QTest::newRow("only blanks") << "   " << QString() << "";
    QTest::newRow("none: the file's name") << "" << QString() << "Shop.backup";
    QTest::newRow("typed over") << "../x" << "Fine" << "Fine";
}

void TestProjectArchives::importDialogNames()
{
    QFETCH(QString, archiveName);
    QFETCH(QString, typed);
    QFETCH(QString, confirmed);
    projectInfo info;
    info.name = archiveName;
    // "Shop.backup" is the file's name, proposed when the archive holds no name of its own. The
    // dialog is on the heap with no parent, because a confirmed one deletes itself.
    auto dialog = new modalImport("4.5", "Shop.backup", info, {"Demo", "_import"}, nullptr);
    QPointer<modalImport> alive(dialog);
    QSignalSpy confirm(dialog, &modalImport::ImportConfirm);
    dialog->show();
    auto edit = dialog->findChild<QLineEdit *>("editName");
    // Read before anything is typed: the mark must be there as soon as the dialog opens, not just
    // after a click on Import.
    const bool refusedAtOnce = edit->styleSheet() == Str::styleInvalid();
    if (!typed.isNull()) {
        edit->selectAll();
        QTest::keyClicks(edit, typed);
    } else {
        // Checked only for rows that keep the proposed name. In the "typed over" row the proposed
        // "../x" is refused although the row ends with the confirmed name "Fine".
        QCOMPARE(refusedAtOnce, confirmed.isEmpty());
    }
    QTest::mouseClick(dialog->findChild<QPushButton *>("ctrl_Import"), Qt::LeftButton);
    if (confirmed.isEmpty()) {
        QCOMPARE(confirm.count(), 0);
        // A refused name leaves the dialog open for correction, so it has not deleted itself and
        // the test has to do it.
        QVERIFY(alive && dialog->isVisible());
        QCOMPARE(edit->styleSheet(), Str::styleInvalid());
        delete dialog;
        return;
    }
    QCOMPARE(confirm.count(), 1);
    QCOMPARE(confirm.first().first().toString(), confirmed);
    // The deletion comes through the event loop after the click, so the test waits for it instead
    // of checking at once.
    QTRY_VERIFY(alive.isNull());
}

void TestProjectArchives::importDialogDescription()
{
    projectInfo info;
    info.name = "Shop";
    info.author = "Ann";
    info.site = "shop.example";
    info.email = "ann@shop.example";
    info.password = "$pbkdf2-sha256$1$AA$AA";
    info.remarks = "First line\nsecond \"line\" <b>";
    // The closed case has to come first, since the second pass clears the password in the shared
    // info. A password that is set reads as "Closed", an empty one as "Open".
    for (bool closed : {true, false}) {
        if (!closed)
            info.password.clear();
        auto dialog = new modalImport("4.3", "x", info, {}, nullptr);
        dialog->show();
        QCOMPARE(dialog->windowTitle(), QString("Import project"));
        QCOMPARE(dialog->findChild<QLineEdit *>("editStructure")->text(), QString(closed ? "Closed" : "Open"));
        QCOMPARE(dialog->findChild<QLineEdit *>("editAuthor")->text(), QString("Ann"));
        QCOMPARE(dialog->findChild<QLineEdit *>("editEmail")->text(), QString("ann@shop.example"));
        // The remarks hold a line break, quotes and a tag; they must come back as typed, with
        // "<b>" shown as text and not taken for markup.
        QCOMPARE(dialog->findChild<QPlainTextEdit *>("plainTextRemarks")->toPlainText(), info.remarks);
        QCOMPARE(dialog->findChild<QLineEdit *>("editVexaVersion")->text(), QString("4.3"));
        if (closed)
            grab(dialog);
        // The Cancel button says so; closing otherwise says nothing.
        QSignalSpy cancelled(dialog, &modalImport::ImportCancel);
        QSignalSpy confirmed(dialog, &modalImport::ImportConfirm);
        if (closed)
            QTest::mouseClick(dialog->findChild<QPushButton *>("ctrl_Cancel"), Qt::LeftButton);
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
        QCOMPARE(cancelled.count(), closed ? 1 : 0);
        QCOMPARE(confirmed.count(), 0);
    }
}

void TestProjectArchives::exportDialog()
{
    makeProject();
    makeWindow();
    // With no folder chosen before, or one that is gone, the archive is proposed in the
    // documents folder, or in the home folder of a user who has none yet: a folder that exists,
    // never one relative to where the program was started.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The first pass of the loop below needs a user without a documents folder; the second pass
    // creates it.
    QVERIFY(!QFileInfo::exists(documents));
    for (const QString &proposed : {QDir::homePath(), documents}) {
        if (proposed == documents)
            QVERIFY(QDir().mkpath(documents));
        // Nothing chosen yet, a relative folder, and a folder that was never created: each must
        // lead to the same proposal.
        for (const QString &last : {QString(), QString("."), m_out->filePath("gone")}) {
            m_window->lastFolder = last;
            // These dialogs are never shown or closed, so the scoped pointer deletes them.
            QScopedPointer<modalExport> fresh(new modalExport("Demo", projectInfo(), m_window, nullptr));
            QCOMPARE(fresh->findChild<QLineEdit *>("editPath")->text(), proposed + "/Demo.vpr");
        }
    }
    // Removed again, because exportFailureNamesItsCause relies on a home without a documents
    // folder.
    QVERIFY(QDir(documents).removeRecursively());
    m_window->lastFolder = m_out->path();
    writeFile(m_out->filePath("Taken.vpr"), "old");
    projectInfo info;
    info.name = "Shop";
    info.author = "Ann";
    info.code = "C-1";
    info.password = "$pbkdf2-sha256$1$AA$AA";
    info.remarks = "old remarks";
    // As in the import dialog test, the protected case comes first because the second pass clears
    // the password.
    for (bool isProtected : {true, false}) {
        if (!isProtected)
            info.password.clear();
        // The two names have different uses: "Demo" gives the proposed file name and the project's
        // folder, while "Shop" from the info is the name that is sent with the export.
        auto dialog = new modalExport("Demo", info, m_window, nullptr);
        QSignalSpy exported(dialog, &modalExport::Export);
        dialog->show();
        auto path = dialog->findChild<QLineEdit *>("editPath");
        auto name = dialog->findChild<QLineEdit *>("editName");
        auto remarks = dialog->findChild<QPlainTextEdit *>("plainTextRemarks");
        QCOMPARE(path->text(), m_out->filePath("Demo.vpr"));
        // No Demo.vpr lies in the output folder yet, so the proposed path carries no mark.
        QCOMPARE(path->styleSheet(), QString());
        QCOMPARE(name->isReadOnly(), isProtected);
        // One file of 23 bytes, _files/a.pdf. The file in _Files is not counted, since it goes
        // into the archive.
        QCOMPARE(dialog->findChild<QLabel *>("labelAttachedFiles")->text(),
                 "Attached files left out of the archive: 1 (23 B). They stay only in the folder " + m_fixture->folder()
                     + "/_files.");
        if (isProtected)
            grab(dialog);
        // A file inside the project is no place for its archive; an existing file is marked.
        FileChooserAnswers chooser;
        chooser.answer(m_fixture->folder() + "/_resource/Demo.vpr");
        QTest::mouseClick(dialog->findChild<QPushButton *>("goto_Tree"), Qt::LeftButton);
        QCOMPARE(path->styleSheet(), Str::styleChanged());
        QTest::mouseClick(dialog->findChild<QPushButton *>("ctrl_Export"), Qt::LeftButton);
        // For a path inside the project the click does nothing: no signal is sent, and no question
        // is asked either, as the answerer is created only further down.
        QCOMPARE(exported.count(), 0);
        chooser.answer(m_out->filePath("Taken.vpr"));
        QTest::mouseClick(dialog->findChild<QPushButton *>("goto_Tree"), Qt::LeftButton);
        QCOMPARE(path->styleSheet(), Str::styleChanged());
        QCOMPARE(chooser.requests().last().filter, QString("Vexa project (*.vpr)"));
        remarks->setPlainText("  new & better  ");
        // Created anew in each pass, so seenTexts() further down holds just the two questions of
        // this pass.
        DialogAnswerer answerer;
        answerer.clickButton("Cancel");
        QTest::mouseClick(dialog->findChild<QPushButton *>("ctrl_Export"), Qt::LeftButton);
        QCOMPARE(exported.count(), 0);
        // Refusing to replace the file returns the user to the dialog with the path still there,
        // so the next click asks the same question again.
        QVERIFY(dialog->isVisible());
        answerer.clickButton("Replace");
        QPointer<modalExport> alive(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton *>("ctrl_Export"), Qt::LeftButton);
        QCOMPARE(answerer.seenTexts(), (QStringList{"Replace existing file?", "Replace existing file?"}));
        QCOMPARE(exported.count(), 1);
        const projectInfo sent = exported.first().first().value<projectInfo>();
        // The signal's last argument is true for an unprotected project and false for a protected
        // one.
        QCOMPARE(exported.first().last().toBool(), !isProtected);
        QCOMPARE(sent.archivePath, m_out->filePath("Taken.vpr"));
        QCOMPARE(sent.name, QString("Shop"));
        // The outer blanks are trimmed and the ampersand is dropped, but the two blanks around it
        // stay: "  new & better  " becomes "new  better" with two blanks in the middle.
        QCOMPARE(sent.remarks, QString("new  better"));
        // Author and code are sent for a protected project; without a password both are emptied,
        // although the info passed in still holds them.
        QCOMPARE(sent.author, isProtected ? QString("Ann") : QString());
        QCOMPARE(sent.code, isProtected ? QString("C-1") : QString());
        QCOMPARE(sent.password, info.password);
        QTRY_VERIFY(alive.isNull());
        // The folder of the confirmed archive is remembered, not the _resource folder picked and
        // refused before. The second pass needs this for its proposed path.
        QCOMPARE(m_window->lastFolder, m_out->path());
    }
}

void TestProjectArchives::exportAndImportAgain()
{
    VEXA_REQUIRE_TOOL("python3");
    VEXA_REQUIRE_TOOL("sqlite3");
    VEXA_REQUIRE_TOOL("unzip");
    VEXA_REQUIRE_TOOL("xmllint");
    makeProject();
    // The project's own settings beside what belongs to this machine and its user.
    writeFile(m_fixture->folder() + "/Vexa4_5.ini",
              "[Properties]\nType=1\nPageSize=25\nAutoArchive=true\nChat=false\nLogin=anna\nPortR=5000\n"
              "[Geometry]\nsdiBases=@ByteArray(x)\n");
    sdiBases *page = managerWithDemo();
    QVERIFY(page->isVisible());
    QCOMPARE(page->findChild<QLineEdit *>("lineOwnArchive")->text(), QString("daily"));
    // Taken before the export, which writes changed remarks into the archive's structure. The
    // project's own structure file must stay byte for byte the same.
    const QByteArray liveStructure = sha256(m_fixture->folder() + "/Vexa4_5.vst");

    // Export, with new remarks.
    const QString archive = m_out->filePath("Demo export.vpr");
    DialogAnswerer answerer;
    FileChooserAnswers chooser;
    chooser.answer(archive);
    answerer.answerWith([](QWidget *dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton *>("goto_Tree"), Qt::LeftButton);
        dialog->findChild<QPlainTextEdit *>("plainTextRemarks")->setPlainText("Exported \"today\" <b>");
        grab(dialog);
        QTimer::singleShot(0, dialog->findChild<QPushButton *>("ctrl_Export"), &QPushButton::click);
    });
    // The attached file stays behind, and the done message says so.
    answerer.clickButton("OK");
    QAction *exportAction = page->findChild<QAction *>("actExport");
    QVERIFY(exportAction->isEnabled());
    exportAction->trigger();
    QCOMPARE(answerer.seenTitles(), (QStringList{"Export project", "Information"}));
    QCOMPARE(answerer.seenTexts().last(),
             "The project is exported to " + archive
                 + ".\nAttached files left out of the archive: 1 (23 B). They stay only in the folder "
                 + m_fixture->folder() + "/_files.");
    QCOMPARE(sha256(m_fixture->folder() + "/Vexa4_5.vst"), liveStructure);

    // The archive is listed by another program's zip reader. Its entry names use backslashes,
    // folders have entries of their own that end in one, and the sorting by code point puts
    // capitals before the underscore.
    const ToolResult names = runTool("python3", {"-c", "import sys,zipfile; print('\\n'.join(sorted(zipfile.ZipFile("
                                                       "sys.argv[1]).namelist())))",
                                                 archive});
    QCOMPARE(QString::fromUtf8(names.out).split('\n', Qt::SkipEmptyParts),
             (QStringList{"Orders\\", "Orders\\.lock", "Orders\\invoice.dotx", "Orders\\old.TMP", "Vexa4_5.ini",
                          "Vexa4_5.vdb", "Vexa4_5.vst", "_Files\\", "_Files\\b.pdf", "_resource\\", "_resource\\.hidden",
                          "_resource\\a b.jpg", "_resource\\logo.png"}));
    QCOMPARE(runTool("unzip", {"-tq", archive}).exitCode, 0);
    // The structure file is a zip of its own inside the archive, with the XML in its entry "v4".
    // The password goes through Latin-1 in both directions, so its bytes arrive unchanged, and the
    // trailing zero bytes are cut off because an XML parser would refuse them.
    const ToolResult inner = runTool(
        "python3", {"-c", "import io,sys,zipfile\n"
                          "z=zipfile.ZipFile(sys.argv[1]); v=zipfile.ZipFile(io.BytesIO(z.read('Vexa4_5.vst')))\n"
                          "open(sys.argv[3],'wb').write(v.read('v4',pwd=sys.argv[2].encode('latin-1')).rstrip(b'\\0'))\n",
                    archive, QString::fromLatin1(zizip::defaultCurrentPassword()), m_out->filePath("inner.xml")});
    QCOMPARE(inner.exitCode, 0);
    QCOMPARE(runTool("xmllint", {"--noout", m_out->filePath("inner.xml")}).exitCode, 0);
    // Reading the attribute with an XML parser undoes the escaping, so the quotes and the tag must
    // come out exactly as they were typed in the dialog.
    const ToolResult remarks = runTool("python3", {"-c", "import sys,xml.etree.ElementTree as E;"
                                                         "print(E.parse(sys.argv[1]).getroot().get('prem'))",
                                                   m_out->filePath("inner.xml")});
    QCOMPARE(remarks.out.trimmed(), QByteArray("Exported \"today\" <b>"));

    // Import under a new name: it opens at once.
    chooser.answer(archive);
    answerer.answerWith([](QWidget *dialog) {
        // The proposed text is selected first so that typing replaces it. "Demo", the exported
        // project, is still there, and its name would be refused.
        auto name = dialog->findChild<QLineEdit *>("editName");
        name->selectAll();
        QTest::keyClicks(name, "Imported");
        QTimer::singleShot(0, dialog->findChild<QPushButton *>("ctrl_Import"), &QPushButton::click);
    });
    QAction *importAction = page->findChild<QAction *>("actImport");
    QVERIFY(page->findChild<QMenu *>("menuMore")->actions().contains(importAction));
    QVERIFY(importAction && importAction->isEnabled());
    QVERIFY(page->findChild<QPushButton *>("btn_More")->isEnabled());
    importAction->trigger();
    // The chooser shows archives of both generations.
    const QString filter = chooser.requests().last().filter;
    QVERIFY2(FileChooserAnswers::filterShows(filter, "Demo export.vpr"), qPrintable(filter));
    QVERIFY2(FileChooserAnswers::filterShows(filter, "older.vp4"), qPrintable(filter));
    QCOMPARE(answerer.seenTitles(), (QStringList{"Export project", "Information", "Import project"}));
    QCOMPARE(m_window->projectName, QString("Imported"));
    QVERIFY(m_window->hostsBase());
    QVERIFY(!page->isVisible());
    // The work area speaks of the imported project, not of opening one.
    const QString startPage = m_window->promoPage()->pageHtml();
    QVERIFY(m_window->promoPage()->isVisible());
    QVERIFY2(startPage.contains("Project Imported is open."), qPrintable(startPage));
    // The work folder of the import must be gone once the project has its final name.
    QVERIFY(!QFileInfo::exists(root() + "/_import"));
    QCOMPARE(answerer.unexpected(), 0);
    // The imported project keeps the exported one's own settings, and nothing of the machine's.
    auto list = manager()->findChild<QListWidget *>("listBases");
    list->setCurrentItem(list->findItems("Imported", Qt::MatchExactly).first());
    QCOMPARE(page->findChild<QLineEdit *>("lineOwnArchive")->text(), QString("daily"));
    QCOMPARE(page->findChild<QLineEdit *>("lineOwnPaging")->text(), QString("25"));
    QCOMPARE(page->findChild<QLineEdit *>("lineOwnChat")->text(), QString("off"));
    QCOMPARE(page->findChild<QLineEdit *>("lineOwnLogin")->text(), QString());
    QStringList keys = openIniFile(root() + "/Imported/Vexa4_5.ini")->allKeys();
    // The day of the daily step the imported project took when it opened.
    keys.removeOne("Properties/td");
    QCOMPARE(keys, (QStringList{"Properties/AutoArchive", "Properties/Chat", "Properties/PageSize", "Properties/Type"}));
    // The project is closed before the sqlite3 shell reads its base, so that the window no longer
    // holds it.
    m_window->closeProject();
    QCOMPARE(baseSummary(root() + "/Imported/Vexa4_5.vdb"), baseSummary(m_fixture->basePath()));
    // Two failed calls of the shell would both give empty output and compare equal. The leading
    // "3|" proves that the records Ann, Bob and Cy were really read.
    QVERIFY(baseSummary(m_fixture->basePath()).startsWith("3|"));
}

// An export that leaves nothing out still says where the archive was written.
void TestProjectArchives::exportSaysWhereItWrote()
{
    makeProject();
    // The one attached file goes, so the message must end after the path, without the sentence
    // about files left out.
    QVERIFY(QDir(m_fixture->folder() + "/_files").removeRecursively());
    managerWithDemo();
    const QString archive = m_out->filePath("Demo.vpr");
    DialogAnswerer answerer;
    exportThroughTheManager(&answerer, archive);
    QCOMPARE(answerer.seenTitles(), (QStringList{"Export project", "Information"}));
    QCOMPARE(answerer.seenTexts().last(), "The project is exported to " + archive + ".");
    QVERIFY(QFileInfo(archive).size() > 0);
    QCOMPARE(answerer.unexpected(), 0);
}

// An export to a disk with no room left for the archive names the cause, as the structure save
// does, and leaves no part of the archive behind.
void TestProjectArchives::exportToAFullDiskNamesTheCause()
{
    makeProject();
    managerWithDemo();
    const QString folder = m_out->filePath("full");
    MemoryDisk disk(folder, "64k");
    QVERIFY2(disk.isReady(), "a memory disk is mounted over the folder (the suite runs as root, as CI does)");
    // The room is used up before the export starts, so that the archive cannot be written.
    QVERIFY(disk.fill());
    const QString archive = QDir(folder).filePath("Demo.vpr");
    DialogAnswerer answerer;
    exportThroughTheManager(&answerer, archive);
    QCOMPARE(answerer.seenTexts().last(),
             "Export project error\nThere is not enough space on the disk at " + folder + ".");
    // Once the room is made again, a file still listed here would be a leftover of the failed
    // archive.
    QVERIFY(disk.makeRoom());
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(answerer.unexpected(), 0);
}

void TestProjectArchives::exportFailureNamesItsCause_data()
{
    QTest::addColumn<QString>("path"); // typed in the dialog; empty: the one proposed
    QTest::addColumn<QString>("told"); // OUT: the test's output folder, HOME: the home folder
    QTest::newRow("the first export of a new user, who has no documents folder")
        << "" << "The project is exported to HOME/Demo.vpr.";
    QTest::newRow("into a folder that does not exist")
        << "OUT/missing/Demo.vpr" << "Export project error\nThe folder OUT/missing does not exist.";
    QTest::newRow("into a file taken for a folder")
        << "OUT/plain.txt/Demo.vpr" << "Export project error\nThe folder OUT/plain.txt does not exist.";
}

// An export that fails says why in its box; the first one of a new user does not fail.
void TestProjectArchives::exportFailureNamesItsCause()
{
    QFETCH(QString, path);
    QFETCH(QString, told);
    // Takes the text by value, because replace() changes the string it is called on. It serves
    // both columns, so the typed path and the expected message get the same folders.
    const auto placed = [this](QString text) {
        return text.replace("OUT", m_out->path()).replace("HOME", QDir::homePath());
    };
    makeProject();
    QVERIFY(QDir(m_fixture->folder() + "/_files").removeRecursively());
    writeFile(m_out->filePath("plain.txt"), "a file");
    // The first row depends on this: without a documents folder the proposed path lies in the home
    // folder.
    QVERIFY(!QFileInfo::exists(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    sdiBases *page = managerWithDemo();
    DialogAnswerer answerer;
    answerer.answerWith([&](QWidget *dialog) {
        if (!path.isEmpty())
            dialog->findChild<QLineEdit *>("editPath")->setText(placed(path));
        QTimer::singleShot(0, dialog->findChild<QPushButton *>("ctrl_Export"), &QPushButton::click);
    });
    answerer.clickButton("OK");
    page->findChild<QAction *>("actExport")->trigger();
    // Index 0 is the export dialog and 1 the box after it. value() gives an empty text if no
    // second box came, so the comparison fails instead of reading past the end.
    QCOMPARE(answerer.seenTexts().value(1), placed(told));
    QCOMPARE(answerer.unexpected(), 0);
    // The first row leaves its archive in the home folder, where it would count as an existing
    // file for a later export. For the other rows there is nothing to remove.
    QFile::remove(QDir::homePath() + "/Demo.vpr");
}

// Imports an archive through the project manager's Import action.
void TestProjectArchives::importThroughTheManager(const QString &archive)
{
    FileChooserAnswers chooser;
    chooser.answer(archive);
    manager()->findChild<QAction *>("actImport")->trigger();
    // The import has run to its end when trigger() returns, so this also covers requests made late
    // in it.
    QCOMPARE(chooser.unexpected(), 0);
}

void TestProjectArchives::importTellsWhatIsLeftOut()
{
    VEXA_REQUIRE_TOOL("python3");
    makeWindow();
    const QString structure = "<DB ver=\"4.5\"><OO nid=\"1\" seq=\"\"/><VF/></DB>";
    const QString withLink = m_out->filePath("link.vpr");
    // Content that begins with "->" stands for a link to the path after it. The link "back" leaves
    // the folder and returns into it by name, yet it must be left out as well. The base is no real
    // one, which does not matter because this import is cancelled before a project is opened.
    QVERIFY(pythonZip(withLink, {{"Vexa4_5.vst", structure},
                                 {"Vexa4_5.vdb", "base"},
                                 {"back", "->../_import/Vexa4_5.vst"},
                                 {"../up.txt", "out"}}));
    DialogAnswerer answerer;
    QString leftOut;
    const auto readLeftOut = [&leftOut](QWidget *box) {
        grab(box);
        leftOut = box->findChild<QPlainTextEdit *>("plainTextEdit")->toPlainText();
        QTimer::singleShot(0, box->findChild<QPushButton *>("ctrl_Close"), &QPushButton::click);
    };
    // The list of left-out entries comes up before the dialog that asks for the name, so the
    // answers are queued in this order.
    answerer.answerWith(readLeftOut);
    answerer.clickButton("ctrl_Cancel");
    importThroughTheManager(withLink);
    QCOMPARE(answerer.seenTitles(), (QStringList{"Import project", "Import project"}));
    QCOMPARE(leftOut, QString("These entries of the archive were left out:\n"
                              "back - a link that leads outside the project folder\n"
                              "../up.txt - its name leads outside the project folder"));
    QVERIFY(!QFileInfo::exists(root() + "/_import"));

    // Without its base the archive makes no project.
    const QString baseOut = m_out->filePath("base out.vpr");
    // Here the base itself is the link. Leaving it out takes away what a project needs, so the
    // name is not asked and an error follows the list.
    QVERIFY(pythonZip(baseOut, {{"Vexa4_5.vst", structure}, {"Vexa4_5.vdb", "->../../Demo/Vexa4_5.vdb"}}));
    answerer.answerWith(readLeftOut);
    answerer.clickButton("OK");
    importThroughTheManager(baseOut);
    QCOMPARE(leftOut, QString("These entries of the archive were left out:\n"
                              "Vexa4_5.vdb - a link that leads outside the project folder"));
    QCOMPARE(answerer.seenTexts().last(), QString("The archive holds no project base - import is impossible."));
    QCOMPARE(answerer.unexpected(), 0);
    // "_import" is in the list beside "Demo", which keeps an archive from taking the work folder's
    // name; importDialogNames passes the same pair.
    QCOMPARE(m_window->projectManager()->projectFolderNames(), (QStringList{"Demo", "_import"}));
}

void TestProjectArchives::importCanBeCancelled()
{
    VEXA_REQUIRE_TOOL("python3");
    makeWindow();
    const QString archive = m_out->filePath("big.vpr");
    // The base makes up nearly the whole size: about 3000000 / 1048576 = 2.86, which the overlay
    // shows as "2.9 MB".
    QVERIFY(pythonZip(archive, {{"Vexa4_5.vst", "<DB ver=\"4.5\"/>"}, {"Vexa4_5.vdb", QString(3000000, 'b')}}));
    // The overlay's Cancel button is pressed as soon as the overlay tells how far the unpacking is.
    OverlayCanceller user(m_window->progressOverlay(), "Import project:");
    DialogAnswerer answerer;
    importThroughTheManager(archive);
    QVERIFY(user.cancelShown());
    QCOMPARE(user.told(), QString("Import project: 0 B of 2.9 MB"));
    // The cancel comes during the unpacking, before the name is asked, so no dialog may appear,
    // not even one that reports the cancel.
    QCOMPARE(answerer.seenTitles(), QStringList());
    // Hidden entries are listed too, so a work folder or a partly unpacked project under some
    // other name would also show up here.
    QCOMPARE(QDir(root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"Demo"});
}

QString TestProjectArchives::exportStarted()
{
    makeProject();
    const QString archive = m_out->filePath("Shop.vpr");
    projectInfo info;
    // Unlike both the folder "Demo" and the file "Shop.vpr", so a test can tell that the name was
    // read from the archive.
    info.name = "Started";
    info.archivePath = archive;
    QString error;
    // Called directly, without a window or dialog. QVERIFY cannot be used in a method that returns
    // a value, so a failure is logged and passed on as an empty path, which the callers check.
    if (!ProjectArchive::exportProject(m_fixture.get(), nullptr, "Demo", info, &error)) {
        qWarning().noquote() << "the project cannot be exported:" << error;
        return QString();
    }
    return archive;
}

void TestProjectArchives::archiveGivenAtStartAndHandedOver()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    const QString archive = exportStarted();
    QVERIFY(!archive.isEmpty());

    // Given at start-up: the dialog asks, the confirmed project opens.
    makeWindow();
    {
        DialogAnswerer answerer;
        // Buttons in the import dialog are chosen by object name, those in message boxes by their
        // text.
        answerer.clickButton("ctrl_Import");
        m_window->Init(archive);
        QCOMPARE(answerer.seenTitles(), QStringList{"Import project"});
        QCOMPARE(m_window->projectName, QString("Started"));
        QVERIFY(m_window->hostsBase());
        QVERIFY(!m_window->projectManager()->isVisible());
        // The start page speaks of the project that is open, not of opening one.
        QVERIFY(m_window->promoPage()->isVisible());
        const QString page = m_window->promoPage()->pageHtml();
        QVERIFY2(page.contains("Project Started is open."), qPrintable(page));
        QVERIFY(!page.contains("Open a project from the Projects menu."));
    }
    // The window has the project open, so it is deleted before the folder is removed. Without the
    // removal "Started" would be a taken name, and the second part could not confirm it.
    delete m_window;
    m_window = nullptr;
    QVERIFY(QDir(root() + "/Started").removeRecursively());

    makeWindow();
    DialogAnswerer answerer;
    // While the first import asks for its name, the same archive is handed over: it waits.
    answerer.answerWith([this, archive](QWidget *dialog) {
        // Called from within the first dialog. It must return without opening a second one, which
        // would use up the answer queued for later.
        m_window->importFile(archive);
        QCOMPARE(dialog->findChild<QLineEdit *>("editName")->text(), QString("Started"));
        QTimer::singleShot(0, dialog->findChild<QPushButton *>("ctrl_Import"), &QPushButton::click);
    });
    answerer.clickButton("ctrl_Cancel");
    // Returns after both imports: the first is confirmed in the callback, the waiting one then
    // gets the queued Cancel.
    m_window->Init(archive);
    QCOMPARE(answerer.seenTitles(), (QStringList{"Import project", "Import project"}));
    QCOMPARE(answerer.unexpected(), 0);
    // The first one became the project "Started"; the second, cancelled, left nothing behind.
    QVERIFY(QFileInfo::exists(root() + "/Started/Vexa4_5.vdb"));
    QVERIFY(!QFileInfo::exists(root() + "/_import"));
    QVERIFY(m_window->projectManager()->isVisible());
}

// While an import asks for its name, 151 more archives are handed over (one of them twice): the
// first 100 wait and are taken in turn (these name no file, so each says its error), the other 50
// are named in one box.
void TestProjectArchives::handOversBeyondWhatCanWaitAreNamed()
{
    const QString archive = exportStarted();
    QVERIFY(!archive.isEmpty());
    makeWindow();
    m_window->Init(QString());
    QStringList handed;
    // The paths run from "gone 1.vpr" to "gone 150.vpr"; none of these files is created.
    for (int i = 1; i <= 150; ++i)
        handed << m_out->filePath(QString("gone %1.vpr").arg(i));
    DialogAnswerer answerer;
    answerer.answerWith([this, handed](QWidget *dialog) {
        for (const QString &path : handed)
            m_window->importFile(path);
        // Already waiting, so it is neither queued a second time nor named as left over: the
        // counts below stay at 100 and 50.
        m_window->importFile(handed.first());
        QTimer::singleShot(0, dialog->findChild<QPushButton *>("ctrl_Cancel"), &QPushButton::click);
    });
    // One answer for each archive that waited. Together with the first dialog and the closing box
    // that makes 102 answers, and pending() must end at 0.
    for (int i = 0; i < 100; ++i)
        answerer.clickButton("OK");
    QString named;
    answerer.answerWith([&named](QWidget *box) {
        named = box->findChild<QPlainTextEdit *>("plainTextEdit")->toPlainText();
        grab(box);
        qobject_cast<QDialog *>(box)->reject();
    });
    // Blocks until the whole queue has been worked off, which is why the callbacks can write into
    // local variables.
    m_window->importFile(archive);
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.seenTexts().count("Import project error"), 100);
    QCOMPARE(answerer.seenTitles().last(), QString("Import project"));
    // mid(100) skips the first hundred paths, so the list has to begin with "gone 101.vpr" and end
    // with "gone 150.vpr", in the order they were handed over.
    QCOMPARE(named, "More than 100 archives waited to be imported; these were not imported:\n- " + handed.mid(100).join("\n- "));
}

// The class with Q_OBJECT is declared in a source file and not in a header, so the moc output has
// to be included after it.
VEXA_TEST_MAIN(TestProjectArchives)
#include "tst_projectArchives.moc"
