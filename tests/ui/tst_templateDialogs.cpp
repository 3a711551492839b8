/*
 * Runs the dialogs that create, rename, manage and open office templates against a project on
 * disk, and checks their lists, signals and the resulting files. Before each test init builds a
 * new project and a MainWindow that loads it, and cleanup removes both. The office programs are
 * simulated by setOffice, which overwrites the versions in the window; tests that need other
 * programs call it before they build the dialog. A modal box blocks the call that opens it, so a
 * DialogAnswerer is told its answer before the click that brings the box up. File names come from
 * folder and touch, which work below the folder of the object under test.
 */
#include "DesignerWindow.h"
#include "DialogAnswerer.h"
#include "FileOpenerRecorder.h"
#include "ProjectFixture.h"
#include "TestWindows.h"
#include "testMain.h"

#include "OM/form/omForm.h"
#include "OM/omObject.h"
#include "classes/Settings.h"
#include "mainWindow/MainWindow.h"
#include "modal/modalDocuments.h"
#include "modal/modalName.h"
#include "modal/modalTemplate.h"
#include "modal/modalTemplatesManager.h"
#include "office/OfficeSession.h"
#include "office/OfficeStarter.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Makes the missing folders on the way, so a test can name a file in a folder that does not exist
// yet, and empties a file that is already there. A failed QVERIFY marks the test as failed but
// leaves only this helper; the test itself runs on.
void touch(const QString &path, const QByteArray &content = QByteArray())
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Keeps the order of the rows, so comparing the result checks the sorting as well as the entries.
QStringList texts(const QListWidget *list)
{
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        result << list->item(i)->text();
    return result;
}

} // namespace

class TestTemplateDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void kindsFollowTheOfficePrograms_data();
    void kindsFollowTheOfficePrograms();
    void namesThatAreNoFileNameAreRefused_data();
    void namesThatAreNoFileNameAreRefused();
    void takenNameIsWarned();
    void renameKeepsTheSuffix();
    void missingSubFolderMeansTheFolderItself();

    void managerListsFoldersFirst();
    void managerWalksSubFolders();
    void managerMakesRenamesAndDeletesFolders();
    void managerRenamesAndDeletesTemplates();
    void editingLoadsTheTemplateFirst_data();
    void editingLoadsTheTemplateFirst();
    void formWithoutObjectOnlyCloses();

    void documentsTitleFitsAtFirstSize();
    void documentsOfTheInstalledKinds_data();
    void documentsOfTheInstalledKinds();
    void documentChoiceIsTheFileName();
    void remoteDocumentsComeFromTheServer();

    void lookOfTheDialogs();
    void designerOpensTheManager_data();
    void designerOpensTheManager();

private:
    // Needs m_fixture and m_object, so it works only once init has run.
    QString folder(const QString &sub = QString()) const;
    void setOffice(int word, int excel, bool suite);

    // Lives as long as the test object and is shared by all tests, unlike the project and the
    // window, which are new for each.
    QTemporaryDir m_base;
    ProjectFixture *m_fixture = nullptr;
    MainWindow *m_window = nullptr;
    omObject *m_object = nullptr;
};

void TestTemplateDialogs::initTestCase()
{
    QVERIFY(m_base.isValid());
    // Lets QSignalSpy record the enum argument of a signal so that it can be read back with
    // value().
    qRegisterMetaType<Enums::TemplateType>();
    // Set before the ini path is asked for and before the first MainWindow is made.
    qputenv("VEXA_BASE_DIR", m_base.path().toUtf8());
    Settings::writeIniValue(MainWindow::appIniPath(), QStringLiteral("Lg"), QStringLiteral("en"));
}

void TestTemplateDialogs::init()
{
    m_fixture = new ProjectFixture;
    QVERIFY(m_fixture->createProject(ProjectFixture::workedExample()));
    // The fixture lets go of the project's base before the window loads the same project.
    m_fixture->closeBase();
    m_window = new MainWindow;
    m_window->projectsRoot = m_fixture->projectsRoot();
    // Whatever asks for a record window gets a plain TestWindow instead.
    m_window->makers.recordWindow = [](MainWindow *, omObject *) { return new TestWindow; };
    m_window->LoadProject(m_fixture->projectName());
    // Checked here so that a project that did not load fails at once and not as a puzzling error
    // inside a test.
    QCOMPARE(m_window->projectType(), 1);
    m_object = m_window->getObject(1);
    QVERIFY(m_object);
    // Comes after the load and replaces whatever versions the window holds, so the tests do not
    // depend on the machine. By default every kind of program is there.
    setOffice(16, 16, true);
}

void TestTemplateDialogs::cleanup()
{
    // The window goes first, as it works on the project that the fixture holds. Both pointers stay
    // dangling until the next init.
    delete m_window;
    delete m_fixture;
}

QString TestTemplateDialogs::folder(const QString &sub) const
{
    // With "2015.01" this gives the project folder, the object's full name and then 2015.01; with
    // no argument it stops at the object's name.
    const QString top = m_fixture->folder() + "/" + m_object->fullName();
    return sub.isEmpty() ? top : top + "/" + sub;
}

// A version of -1 means that the program is absent.
void TestTemplateDialogs::setOffice(int word, int excel, bool suite)
{
    m_window->wordVersion = word;
    m_window->excelVersion = excel;
    m_window->officeSuiteFound = suite;
    m_window->ottIsLibreOffice = true;
}

void TestTemplateDialogs::kindsFollowTheOfficePrograms_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("excel");
    QTest::addColumn<bool>("suite");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("path"); // of "Invoice" in the first kind
    QTest::addColumn<int>("type");
    // The test does not choose a kind, so path and type belong to the first entry. The type is the
    // number of the enum value: 1 for the Word kind, 3 for Writer.
    QTest::newRow("LibreOffice standing in for Word and Excel 16")
        << 16 << 16 << true
        << QStringList{"Microsoft Word", "Microsoft Excel", "LibreOffice Writer", "LibreOffice Calc"}
        << "Invoice.dotx" << 1;
    // The version decides the suffix of the same kind: .dot for 11, .dotx for 16.
    QTest::newRow("Word 11") << 11 << -1 << false << QStringList{"Microsoft Word"} << "Invoice.dot" << 1;
    QTest::newRow("suite only") << -1 << -1 << true << QStringList{"LibreOffice Writer", "LibreOffice Calc"}
                                << "Invoice.ott" << 3;
    // An empty path tells the test that nothing may be created, so the type of 0 is never looked
    // at.
    QTest::newRow("nothing") << -1 << -1 << false << QStringList{} << "" << 0;
}

void TestTemplateDialogs::kindsFollowTheOfficePrograms()
{
    QFETCH(int, word);
    QFETCH(int, excel);
    QFETCH(bool, suite);
    QFETCH(QStringList, entries);
    QFETCH(QString, path);
    QFETCH(int, type);
    setOffice(word, excel, suite);
    auto dialog = new modalTemplate(m_window, m_window, m_object->fullName(), QString());
    auto kinds = dialog->findChild<QComboBox *>("boxTemplateType");
    QStringList shown;
    for (int i = 0; i < kinds->count(); ++i)
        shown << kinds->itemText(i);
    QCOMPARE(shown, entries);
    QSignalSpy created(dialog, &modalTemplate::CreateTemplate);
    // The blanks around the name have to be trimmed, since the expected file is "Invoice.dotx" and
    // not "  Invoice .dotx".
    dialog->findChild<QLineEdit *>("editName")->setText("  Invoice ");
    auto save = dialog->findChild<QPushButton *>("ctrl_Save");
    QCOMPARE(save->shortcut(), QKeySequence(QKeySequence::Save));
    save->click();
    if (path.isEmpty()) {
        QCOMPARE(created.count(), 0);
        // The dialog was never shown, so in practice this says that its result is still 0: it has
        // not been accepted.
        QVERIFY(dialog->isVisible() || !dialog->result());
        delete dialog;
        return;
    }
    QCOMPARE(created.count(), 1);
    QCOMPARE(created.first().at(0).value<Enums::TemplateType>(), Enums::TemplateType(type));
    QCOMPARE(created.first().at(1).toString(), folder() + "/" + path);
    // The signal only carries a path. The folder for it must exist by then, though the test itself
    // never makes it.
    QVERIFY(QFileInfo(folder()).isDir());
}

void TestTemplateDialogs::namesThatAreNoFileNameAreRefused_data()
{
    QTest::addColumn<QString>("name");
    // Three blanks are nothing once trimmed. The other rows hold characters or dots that would
    // lead out of the folder or cannot stand in a file name.
    QTest::newRow("blanks") << "   ";
    QTest::newRow("parent folder") << "..";
    QTest::newRow("a path") << "../x";
    QTest::newRow("a separator") << "a/b";
    QTest::newRow("a backslash") << "a\\b";
    QTest::newRow("a colon") << "a:b";
}

void TestTemplateDialogs::namesThatAreNoFileNameAreRefused()
{
    QFETCH(QString, name);
    auto dialog = new modalTemplate(m_window, m_window, m_object->fullName(), QString());
    QSignalSpy created(dialog, &modalTemplate::CreateTemplate);
    auto edit = dialog->findChild<QLineEdit *>("editName");
    // Typed key by key as a user would, so that the check made during input runs too.
    QTest::keyClicks(edit, name);
    // The field's own style sheet is the sign of a refused name: set while the name is bad, empty
    // once it is good.
    QVERIFY(!edit->styleSheet().isEmpty());
    dialog->findChild<QPushButton *>("ctrl_Save")->click();
    QCOMPARE(created.count(), 0);
    // The click must not clear the mark either.
    QVERIFY(!edit->styleSheet().isEmpty());
    edit->clear();
    QTest::keyClicks(edit, "ok");
    QVERIFY(edit->styleSheet().isEmpty());
    delete dialog;
    // For "../x" the path would climb from the object's folder to the project folder and end as
    // x.dotx there.
    QVERIFY(!QFileInfo::exists(m_fixture->folder() + "/x.dotx"));
}

void TestTemplateDialogs::takenNameIsWarned()
{
    // Has the suffix of the kind chosen by default with Word 16, so the new name meets exactly
    // this file.
    touch(folder() + "/Invoice.dotx");
    DialogAnswerer answers;
    answers.clickButton("OK");
    auto dialog = new modalTemplate(m_window, m_window, m_object->fullName(), QString());
    QSignalSpy created(dialog, &modalTemplate::CreateTemplate);
    dialog->findChild<QLineEdit *>("editName")->setText("Invoice");
    dialog->findChild<QPushButton *>("ctrl_Save")->click();
    QCOMPARE(created.count(), 0);
    QCOMPARE(answers.seenTexts(), QStringList{"Template with the same name already exists."});
    delete dialog;
}

void TestTemplateDialogs::renameKeepsTheSuffix()
{
    // A .dotm is a suffix that the dialog does not give to new templates in these tests, so a
    // rename that took it from the kind box would change it to .dotx.
    touch(folder() + "/Old.dotm");
    auto dialog = new modalTemplate(m_window, m_window, m_object->fullName(), QString());
    dialog->setTemplate(folder() + "/Old.dotm");
    // The kind is fixed during a rename; only the name can change.
    QVERIFY(!dialog->findChild<QComboBox *>("boxTemplateType")->isEnabled());
    QCOMPARE(dialog->findChild<QLineEdit *>("editName")->text(), QString("Old"));
    QSignalSpy renamed(dialog, &modalTemplate::RenameTemplate);
    dialog->findChild<QLineEdit *>("editName")->setText("New");
    dialog->findChild<QPushButton *>("ctrl_Save")->click();
    QCOMPARE(renamed.count(), 1);
    QCOMPARE(renamed.first().at(0).toString(), folder() + "/New.dotm");
}

void TestTemplateDialogs::missingSubFolderMeansTheFolderItself()
{
    QDir().mkpath(folder("2015.01"));
    // One folder that exists, one that does not, and one that climbs out of the object's folder.
    // The last two must both fall back to the object's folder.
    for (const QString sub : {"2015.01", "gone", "../.."}) {
        auto dialog = new modalTemplate(m_window, m_window, m_object->fullName(), sub);
        QSignalSpy created(dialog, &modalTemplate::CreateTemplate);
        dialog->findChild<QLineEdit *>("editName")->setText("T");
        dialog->findChild<QPushButton *>("ctrl_Save")->click();
        QCOMPARE(created.count(), 1);
        const QString expected = sub == "2015.01" ? folder(sub) + "/T.dotx" : folder() + "/T.dotx";
        QCOMPARE(created.first().at(1).toString(), expected);
    }
}

void TestTemplateDialogs::managerListsFoldersFirst()
{
    // Word 11 without Excel but with the suite: .dot, .ott and .ots belong to a program, .dotx and
    // .txt do not.
    setOffice(11, -1, true);
    for (const QString name : {"b.ott", "A.ots", "c.dot", "hidden.dotx", "Report.DOT", "note.txt"})
        touch(folder() + "/" + name);
    QDir().mkpath(folder("zeta"));
    QDir().mkpath(folder("2015.01"));
    modalTemplatesManager manager(m_window, m_window, m_object, nullptr);
    auto list = manager.findChild<QListWidget *>("listTemplates");
    // Folders come first, then the templates with capitals before small letters, so "Report"
    // stands before "b". The suffix is matched in either case, as Report.DOT is listed.
    QCOMPARE(texts(list), (QStringList{"2015.01", "zeta", "A", "Report", "b", "c"}));
    QVERIFY(manager.findChild<QToolButton *>("btn_CreateDir")->isEnabled());
    QVERIFY(manager.findChild<QToolButton *>("btn_Create")->isEnabled());
    auto edit = manager.findChild<QToolButton *>("btn_Edit");
    // Row 0 is a folder, which cannot be edited. Row 2 is the first template, "A".
    list->setCurrentRow(0);
    QVERIFY(!edit->isEnabled());
    list->setCurrentRow(2);
    QVERIFY(edit->isEnabled());
    QCOMPARE(manager.subDirNames(), (QStringList{"2015.01", "zeta"}));
}

void TestTemplateDialogs::managerWalksSubFolders()
{
    touch(folder("2015.01") + "/Act.dotx");
    touch(folder() + "/Top.dotx");
    modalTemplatesManager manager(m_window, m_window, m_object, nullptr);
    auto list = manager.findChild<QListWidget *>("listTemplates");
    list->setCurrentRow(0);
    // The signal is sent by hand in place of a real double click, which would need the manager to
    // be on screen.
    emit list->itemDoubleClicked(list->item(0));
    QCOMPARE(texts(list), (QStringList{"..", "Act"}));
    QCOMPARE(manager.currentSubFolder, QString("2015.01"));
    // Folders go one level deep, so none can be made inside another.
    QVERIFY(!manager.findChild<QToolButton *>("btn_CreateDir")->isEnabled());
    list->setCurrentRow(0);
    QVERIFY(!manager.findChild<QToolButton *>("btn_Edit")->isEnabled());
    // The first row in a folder is "..", and opening it leads back to the top.
    emit list->itemDoubleClicked(list->item(0));
    QCOMPARE(texts(list), (QStringList{"2015.01", "Top"}));
    // The folder vanishes behind the manager's back. Filling the list for it must still leave the
    // way up.
    QDir(folder("2015.01")).removeRecursively();
    manager.fillList("2015.01");
    QCOMPARE(texts(list), QStringList{".."});
}

void TestTemplateDialogs::managerMakesRenamesAndDeletesFolders()
{
    touch(folder("old") + "/Inside.dotx");
    DialogAnswerer answers;
    modalTemplatesManager manager(m_window, m_window, m_object, nullptr);
    auto list = manager.findChild<QListWidget *>("listTemplates");
    // A taken name is refused by the name dialog, which says why in a box; a new one is made
    // and selected.
    answers.answerWith([](QWidget *w) {
        w->findChild<QLineEdit *>("editName")->setText("old");
        // The box comes while this answer runs: an answerer of its own takes it.
        DialogAnswerer box;
        // Told before the click on Save, because that click does not return until the box is
        // closed.
        box.clickButton("OK");
        w->findChild<QPushButton *>("ctrl_Save")->click();
        // A refused name leaves the dialog open, so the same answer can go on with another one.
        QVERIFY(w->isVisible());
        QCOMPARE(box.seenTexts(), QStringList{"This name is already taken"});
        w->findChild<QLineEdit *>("editName")->setText("new");
        w->findChild<QPushButton *>("ctrl_Save")->click();
    });
    manager.findChild<QToolButton *>("btn_CreateDir")->click();
    QVERIFY(QFileInfo(folder("new")).isDir());
    QCOMPARE(list->currentItem()->text(), QString("new"));

    // "new" sorts before "old", so the older folder is now in row 1.
    list->setCurrentRow(1);
    QCOMPARE(list->currentItem()->text(), QString("old"));
    answers.answerWith([](QWidget *w) {
        w->findChild<QLineEdit *>("editName")->setText("renamed");
        w->findChild<QPushButton *>("ctrl_Save")->click();
    });
    // The slot is called by its name through the meta object. In the same thread this is a direct
    // call, so it returns only when the name dialog has been answered.
    QMetaObject::invokeMethod(&manager, "renameClicked");
    // The content has to move along with the folder.
    QVERIFY(QFileInfo::exists(folder("renamed") + "/Inside.dotx"));
    QCOMPARE(list->currentItem()->text(), QString("renamed"));

    // First declined, then confirmed: Cancel must leave the folder alone.
    answers.clickButton("Cancel");
    QMetaObject::invokeMethod(&manager, "deleteClicked");
    QVERIFY(QFileInfo(folder("renamed")).isDir());
    answers.clickButton("Delete");
    QMetaObject::invokeMethod(&manager, "deleteClicked");
    // The folder still held Inside.dotx, so deleting has to work on a folder that is not empty.
    QVERIFY(!QFileInfo::exists(folder("renamed")));
    QCOMPARE(texts(list), QStringList{"new"});
    QVERIFY(answers.seenTexts().contains("Delete directory <b>renamed</b>?"));
    // No box came up that the test had not foreseen.
    QCOMPARE(answers.unexpected(), 0);
}

void TestTemplateDialogs::managerRenamesAndDeletesTemplates()
{
    touch(folder() + "/Bill.dotx");
    touch(folder() + "/Taken.dotx");
    DialogAnswerer answers;
    modalTemplatesManager manager(m_window, m_window, m_object, nullptr);
    auto list = manager.findChild<QListWidget *>("listTemplates");
    // Row 0 is "Bill", as it sorts before "Taken".
    list->setCurrentRow(0);
    answers.answerWith([](QWidget *w) {
        w->findChild<QLineEdit *>("editName")->setText("Invoice");
        w->findChild<QPushButton *>("ctrl_Save")->click();
    });
    QMetaObject::invokeMethod(&manager, "renameClicked");
    QVERIFY(QFileInfo::exists(folder() + "/Invoice.dotx"));
    QCOMPARE(list->item(0)->text(), QString("Invoice"));
    // The item keeps the full path beside its text. If it stayed the old one after a rename, the
    // delete below would aim at a file that is gone.
    QCOMPARE(list->item(0)->data(Qt::UserRole).toString(), folder() + "/Invoice.dotx");
    answers.clickButton("Delete");
    // Works on the current row, so the renamed template must still be selected.
    QMetaObject::invokeMethod(&manager, "deleteClicked");
    QVERIFY(!QFileInfo::exists(folder() + "/Invoice.dotx"));
    QCOMPARE(texts(list), QStringList{"Taken"});
    QVERIFY(answers.seenTexts().contains("Delete template <b>Invoice</b>?"));
}

void TestTemplateDialogs::editingLoadsTheTemplateFirst_data()
{
    QTest::addColumn<bool>("desktopOffice");
    QTest::newRow("a desktop LibreOffice") << true;
    QTest::newRow("only the office without a screen") << false;
}

// Edit has the private office load the template before it goes to the desktop's LibreOffice
// ("soffice -o" with its path) or, without one, to whatever can show it: a file that is no
// template is told and goes nowhere.
void TestTemplateDialogs::editingLoadsTheTemplateFirst()
{
    QFETCH(bool, desktopOffice);
    // Begins with the signature of a zip file, the container of an .ott, but no archive follows.
    // The blank after \x04 also ends the hex escape, which would otherwise take in any hex digits
    // next to it.
    touch(folder() + "/Broken.ott", "PK\x03\x04 no document");
    DialogAnswerer answers;
    QStringList started;
    OfficeStarter::Starter previous;
    // Kept so that the variable can be put back afterwards; an unset one reads as empty.
    const QByteArray display = qgetenv("DISPLAY");
    if (desktopOffice) {
        // Notes the arguments and claims success, so no desktop program is really started.
        previous = OfficeStarter::setStarter([&started](const QString &, const QStringList &args) {
            started << args;
            return true;
        });
        qputenv("DISPLAY", ":99");
    } else {
        qunsetenv("DISPLAY");
    }
    // A QPointer turns null when the manager is deleted, which is how the test sees that it has
    // gone.
    QPointer<modalTemplatesManager> manager = new modalTemplatesManager(m_window, m_window, m_object, nullptr);
    manager->findChild<QListWidget *>("listTemplates")->setCurrentRow(0);
    answers.clickButton("OK");
    manager->findChild<QToolButton *>("btn_Edit")->click();
    // Starter and DISPLAY are put back before the checks, since a failing check leaves the
    // function at once.
    if (desktopOffice)
        OfficeStarter::setStarter(previous);
    if (display.isEmpty())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", display);
    QTRY_VERIFY(manager.isNull());
    // Both outcomes are right: where the private office runs, it reports the broken file; where it
    // is not installed, the user is told that instead.
    QCOMPARE(answers.seenTexts(), QStringList{OfficeSession::instance().isRunning()
                                                  ? "Cannot open file\n" + folder() + "/Broken.ott"
                                                  : OfficeSession::notInstalledText()});
    QVERIFY(started.isEmpty());
    // The session is one shared object, so it would outlive this test. It is stopped last because
    // isRunning is asked above.
    OfficeSession::instance().shutdown();
}

void TestTemplateDialogs::formWithoutObjectOnlyCloses()
{
    // A template is on disk, so the empty list below comes from the missing object and not from an
    // empty folder.
    touch(folder() + "/Any.dotx");
    // The third argument is the id of the form's object, and the project has no object 999.
    omForm orphan(7, "Orphan", 999);
    QPointer<modalTemplatesManager> manager = new modalTemplatesManager(m_window, m_window, nullptr, &orphan);
    QCOMPARE(manager->findChild<QListWidget *>("listTemplates")->count(), 0);
    QVERIFY(!manager->findChild<QToolButton *>("btn_CreateDir")->isEnabled());
    QVERIFY(!manager->findChild<QToolButton *>("btn_Create")->isEnabled());
    manager->show();
    manager->findChild<QPushButton *>("ctrl_Close")->click();
    // Polled, as the dialog may be deleted only when control is back in the event loop.
    QTRY_VERIFY(manager.isNull());

    QPointer<modalDocuments> documents = new modalDocuments(m_window, nullptr, &orphan);
    QCOMPARE(documents->findChild<QListWidget *>("listDocuments")->count(), 0);
    documents->show();
    documents->findChild<QPushButton *>("ctrl_Cancel")->click();
    QTRY_VERIFY(documents.isNull());
}

// At its first size the Documents dialog is wide enough for a title bar to show its whole title
// ("Documents - " and the form's name) in a bold title font, beside the window's buttons.
void TestTemplateDialogs::documentsTitleFitsAtFirstSize()
{
    omForm form(7, "Sales by customer", m_object->id);
    QPointer<modalDocuments> documents = new modalDocuments(m_window, nullptr, &form);
    QCOMPARE(documents->windowTitle(), QString("Documents - Sales by customer"));
    QFont titleFont = documents->font();
    titleFont.setBold(true);
    // Bold letters are usually wider than the dialog's own, and 150 pixels are added for the
    // window's buttons.
    const int needed = QFontMetrics(titleFont).horizontalAdvance(documents->windowTitle()) + 150;
    QVERIFY2(documents->width() >= needed, qPrintable(QString("%1 < %2").arg(documents->width()).arg(needed)));
    documents->show();
    const QString grabs = qEnvironmentVariable("VEXA_GRAB_DIR");
    if (!grabs.isEmpty())
        QVERIFY(documents->grab().save(QDir(grabs).filePath("documentsDialog.png")));
    documents->findChild<QPushButton *>("ctrl_Cancel")->click();
    QTRY_VERIFY(documents.isNull());
}

void TestTemplateDialogs::documentsOfTheInstalledKinds_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("excel");
    QTest::addColumn<bool>("suite");
    QTest::addColumn<QStringList>("entries");
    // Of the eight files only Old.dot belongs to Word 11; New.dotx needs a later one.
    QTest::newRow("Word 11 only") << 11 << -1 << false << QStringList{"Old"};
    // Everything but notes.txt. Only the last suffix is cut off, so "Act.2014.dotx" shows as
    // "Act.2014".
    QTest::newRow("all of LibreOffice") << 16 << 16 << true
                                        << QStringList{"Act.2014", "Book", "Calc", "New", "Old", "Report", "Writer"};
    QTest::newRow("nothing found yet: every file") << -1 << -1 << false
                                                   << QStringList{"Act.2014", "Book", "Calc", "New", "Old", "Report",
                                                                  "Writer", "notes"};
}

void TestTemplateDialogs::documentsOfTheInstalledKinds()
{
    QFETCH(int, word);
    QFETCH(int, excel);
    QFETCH(bool, suite);
    QFETCH(QStringList, entries);
    for (const QString name : {"Old.dot", "New.dotx", "Report.DOTX", "Act.2014.dotx", "Book.xltm", "Writer.ott",
                                "Calc.ots", "notes.txt"})
        touch(folder() + "/" + name);
    // A folder among the files, which no row expects in the list.
    QDir().mkpath(folder("sub"));
    setOffice(word, excel, suite);
    modalDocuments documents(m_window, m_object, nullptr);
    QCOMPARE(texts(documents.findChild<QListWidget *>("listDocuments")), entries);
    QCOMPARE(documents.windowTitle(), "Documents - " + m_object->name);
    // Asks isHidden because the dialog is not shown: isVisible would be false for any button in
    // it.
    QVERIFY(documents.findChild<QToolButton *>("btn_MakePdf")->isHidden());
}

void TestTemplateDialogs::documentChoiceIsTheFileName()
{
    touch(folder("2015.01") + "/Act.2014.dotx");
    touch(folder() + "/Top.dotx");
    auto documents = new modalDocuments(m_window, m_object, nullptr, "2015.01");
    auto list = documents->findChild<QListWidget *>("listDocuments");
    // Only the files of the given sub folder are listed; Top.dotx lies one level up.
    QCOMPARE(texts(list), QStringList{"Act.2014"});
    QSignalSpy chosen(documents, &modalDocuments::ExportToOffice);
    // No row is chosen yet, so the button must not send anything.
    documents->findChild<QPushButton *>("ctrl_OpenClose")->click();
    QCOMPARE(chosen.count(), 0);
    list->setCurrentRow(0);
    emit list->itemDoubleClicked(list->item(0));
    QCOMPARE(chosen.count(), 1);
    // The list shows the name without its suffix, but the signal carries the whole file name, with
    // the sub folder as a second argument.
    QCOMPARE(chosen.first(), (QList<QVariant>{"Act.2014.dotx", "2015.01"}));
}

void TestTemplateDialogs::remoteDocumentsComeFromTheServer()
{
    // A form's documents: the form's object names the dialog.
    omForm *form = m_window->getForm(m_window->getObjectFormOrder().value(3));
    // Checked at once, because the dialog below is built on this form.
    QVERIFY2(form, "the worked example has no form");
    auto documents = new modalDocuments(m_window, nullptr, form, "sub");
    documents->setTemplates({"report.dotx", "sheet.xltm"});
    auto list = documents->findChild<QListWidget *>("listDocuments");
    // The given names follow whatever the list already holds, so only its last two rows are
    // compared.
    QCOMPARE(texts(list).mid(texts(list).size() - 2), (QStringList{"report", "sheet"}));
    QString received;
    connect(documents, SIGNAL(ExportToOffice(QString)), this, SLOT(deleteLater()));
    // The lambda takes only the first argument of the signal; Qt drops the sub folder.
    connect(documents, &modalDocuments::ExportToOffice, this, [&received](const QString &name) { received = name; });
    list->setCurrentRow(list->count() - 1);
    disconnect(documents, SIGNAL(ExportToOffice(QString)), this, SLOT(deleteLater()));
    documents->findChild<QPushButton *>("ctrl_OpenClose")->click();
    // Only the end is compared, so a path in front of the file name is accepted.
    QVERIFY(received.endsWith("sheet.xltm"));
}

void TestTemplateDialogs::lookOfTheDialogs()
{
    touch(folder() + "/Invoice.dotx");
    touch(folder() + "/Sheet.ots");
    QDir().mkpath(folder("2015.01"));
    const QString out = qEnvironmentVariable("VEXA_GRAB_DIR");
    // Waits until the window is exposed and checks that it draws into a picture, which is saved
    // only when a folder was named. A failed QVERIFY leaves the lambda, not the test.
    auto grab = [&out](QWidget *w, const QString &name) {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QImage image = w->grab().toImage();
        QVERIFY(!image.isNull());
        if (!out.isEmpty())
            image.save(out + "/" + name + ".png");
    };
    auto dialog = new modalTemplate(m_window, m_window, m_object->fullName(), QString());
    grab(dialog, "modalTemplate");
    delete dialog;
    modalTemplatesManager manager(m_window, m_window, m_object, nullptr);
    grab(&manager, "modalTemplatesManager");
    modalDocuments documents(m_window, m_object, nullptr);
    grab(&documents, "modalDocuments");
}

void TestTemplateDialogs::designerOpensTheManager_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("folder"); // the manager's template folder name
    // An object and three kinds of form, each reached by a button of its own. The manager must
    // take its folder name from the chosen entry.
    QTest::newRow("object") << "Orders" << "btn_Templates" << "Orders";
    QTest::newRow("link form") << "Order book" << "btn_FormLink_Templates" << "Order book";
    QTest::newRow("result form") << "Sales by client" << "btn_FormResult_Templates" << "Sales by client";
    QTest::newRow("balance form") << "Client balance" << "btn_FormBalance_Templates" << "Client balance";
}

void TestTemplateDialogs::designerOpensTheManager()
{
    QFETCH(QString, entry);
    QFETCH(QString, button);
    // This local hides the member function folder, which cannot be called by its plain name in
    // this test.
    QFETCH(QString, folder);
    DesignerWindow designer;
    QVERIFY(designer.open(ProjectFixture::workedExample()));
    QVERIFY(DesignerWindow::select(designer.find<QListWidget>("listObjForm"), entry));
    DialogAnswerer answerer;
    QString shown;
    // Set up before the click, which returns only when the modal window is closed. If something
    // other than the manager opens, shown stays empty and the last comparison fails.
    answerer.answerWith([&shown](QWidget *modal) {
        if (auto *manager = qobject_cast<modalTemplatesManager *>(modal))
            shown = manager->objectName() + " " + manager->templateFolderName;
        // Closes whatever opened, so that a wrong window cannot hang the test.
        modal->close();
    });
    auto *templates = designer.find<QToolButton>(button);
    QVERIFY(templates && templates->isEnabled());
    templates->click();
    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(shown, "modalTemplatesManager " + folder);
}

VEXA_TEST_MAIN(TestTemplateDialogs)
#include "tst_templateDialogs.moc"
