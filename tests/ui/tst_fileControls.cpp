/*
 * The controls are driven as a user would, by keys and button clicks on child widgets found by
 * object name, while signal spies count what they report and FileChooserAnswers stands in for the
 * dialogs. The file control tests follow a name from loading through typing to its signals, and
 * show when typing is taken back. The path control tests cover both directions: a chosen path
 * becomes a stored one, in which ".." stands for the program folder, and a stored text becomes the
 * chooser's start. They all rely on initTestCase having set that folder.
 */
#include "CurrentLanguage.h"
#include "FileChooserAnswers.h"
#include "testMain.h"

#include "control/ctrlDirSet.h"
#include "control/ctrlFile.h"
#include "control/ctrlFileSet.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

// The File field control and the folder and file path controls, with the choosers answered.
class TestFileControls : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fileControlNamesAndSignals();
    void readOnlyFileControlTellsNothing();
    void noNameStandsWithoutItsFile_data();
    void noNameStandsWithoutItsFile();
    void chosenPathIsStoredAgainstTheProgramFolder_data();
    void chosenPathIsStoredAgainstTheProgramFolder();
    void chooserStartsAtTheStoredPath_data();
    void chooserStartsAtTheStoredPath();
    void typingAndSetting_data();
    void typingAndSetting();

private:
    // Removed from disk together with the test object. Here it only supplies a unique path, as the
    // App folder inside it is not created.
    QTemporaryDir m_dir;
    QString m_program;
};

void TestFileControls::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_program = m_dir.filePath("App");
    // Runs before all the other tests, so every control in them sees the same program folder.
    qputenv("VEXA_BASE_DIR", m_program.toUtf8());
}

void TestFileControls::fileControlNamesAndSignals()
{
    ctrlFile control(nullptr, 22, false);
    auto *line = control.findChild<QLineEdit *>("lineEdit");
    auto *add = control.findChild<QPushButton *>("obj_Add");
    QVERIFY(line && add);
    QCOMPARE(add->minimumWidth(), 51);
    QCOMPARE(control.fieldId(), 22);
    // A new record: nothing yet.
    QVERIFY(control.currentName().isNull());
    // Null, not just empty: the control can tell a record that never had a file.
    QVERIFY(control.loadedName().isNull());

    QSignalSpy edited(&control, &ctrlFile::NameEdited);
    QSignalSpy added(&control, &ctrlFile::Add);
    // With true the name becomes both the shown and the loaded one. With false, as below, only the
    // shown name changes and "scan.pdf" stays the loaded one.
    control.setFileName("scan.pdf", true);
    QCOMPARE(line->text(), QString("scan.pdf"));
    QCOMPARE(control.loadedName(), QString("scan.pdf"));
    control.setFileName("photo.jpg", false);
    QCOMPARE(control.currentName(), QString("photo.jpg"));
    QCOMPARE(control.loadedName(), QString("scan.pdf"));
    // Setting a name from the program does not signal an edit.
    QCOMPARE(edited.count(), 0);

    // The name of a chosen file may be typed over.
    control.sourcePath = "/tmp/photo.jpg";
    // Clearing from the program is no edit either: the three signals below come from the three
    // keys. The keys are accepted because sourcePath was set first. Without it they would be taken
    // back, since setRenamesStored is not called here.
    line->clear();
    QTest::keyClicks(line, "a.t");
    QCOMPARE(edited.count(), 3);
    QCOMPARE(control.currentName(), QString("a.t"));
    QCOMPARE(control.loadedName(), QString("scan.pdf"));
    add->click();
    QCOMPARE(added.count(), 1);
}

void TestFileControls::readOnlyFileControlTellsNothing()
{
    ctrlFile control(nullptr, 22, true);
    // A child widget counts as hidden until its parent is shown, so the isHidden check below means
    // something only with the control on the screen.
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    auto *line = control.findChild<QLineEdit *>("lineEdit");
    QSignalSpy edited(&control, &ctrlFile::NameEdited);
    QSignalSpy added(&control, &ctrlFile::Add);
    control.setFileName("scan.pdf", true);
    QVERIFY(line->isReadOnly());
    QVERIFY(control.findChild<QPushButton *>("obj_Add")->isHidden());
    QTest::keyClicks(line, "x");
    // click() works on a hidden button too, so this also covers a click that comes from code.
    control.findChild<QPushButton *>("obj_Add")->click();
    QCOMPARE(line->text(), QString("scan.pdf"));
    // Counts cannot be negative, so a sum of zero means that neither signal was sent.
    QCOMPARE(edited.count() + added.count(), 0);
}

void TestFileControls::noNameStandsWithoutItsFile_data()
{
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<bool>("renamesStored");
    QTest::addColumn<bool>("erase");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a chosen file's name") << "scan.pdf" << true << false << false << "b.png";
    QTest::newRow("the stored file's name, kept again under the new one") << "scan.pdf" << false << true << false
                                                                          << "b.png";
    // No file was chosen and the stored one cannot be renamed, so every key is taken back and the
    // old name stays.
    QTest::newRow("the stored file's name, where it cannot be kept again") << "scan.pdf" << false << false << false
                                                                           << "scan.pdf";
    // Renaming is allowed here, but there is no stored file to rename, so the typing is still
    // refused.
    QTest::newRow("a name without a file") << "" << false << true << false << "";
    // Neither condition for typing holds in this row, yet erasing goes through.
    QTest::newRow("the name erased") << "scan.pdf" << false << false << true << "";
}

// A name is typed only where it keeps its file: over a chosen file's name, or over the stored
// file's name where the dialog keeps that file under the new name too. Any name may be erased.
// Other typing is taken back, and the control says why beside it.
void TestFileControls::noNameStandsWithoutItsFile()
{
    QFETCH(QString, loaded);
    QFETCH(bool, chosen);
    QFETCH(bool, renamesStored);
    QFETCH(bool, erase);
    QFETCH(QString, shown);
    ctrlFile control(nullptr, 22, false);
    control.setRenamesStored(renamesStored);
    control.setFileName(loaded, true);
    if (chosen)
        control.sourcePath = "/tmp/scan.pdf";
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    auto *line = control.findChild<QLineEdit *>("lineEdit");
    QSignalSpy edited(&control, &ctrlFile::NameEdited);
    // With everything selected, the first key replaces the old name instead of adding to it.
    line->selectAll();
    if (erase)
        QTest::keyClick(line, Qt::Key_Delete);
    else
        QTest::keyClicks(line, "b.png");
    QCOMPARE(line->text(), shown);
    QCOMPARE(control.currentName(), shown);
    // Typing was refused where the loaded name is still shown: "scan.pdf" in the third row, the
    // empty name in the fourth. Erasing is never counted as refused, even if nothing had been
    // loaded.
    const bool refused = shown == loaded && !erase;
    QCOMPARE(edited.isEmpty(), refused);
    // The note appears only after a refusal. Accepted typing leaves no tooltip.
    QCOMPARE(line->toolTip(), refused ? ctrlFile::typingRefusedNote() : QString());
}

void TestFileControls::chosenPathIsStoredAgainstTheProgramFolder_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("chosen"); // "@" stands for the program folder
    QTest::addColumn<QString>("stored");
    QTest::newRow("a folder under it") << true << "@/Docs" << "../Docs";
    // The stored form of the program folder is ".." alone, without a slash.
    QTest::newRow("the program folder itself") << true << "@" << "..";
    QTest::newRow("a folder elsewhere") << true << "/srv/Data" << "/srv/Data";
    // With the folder named App this is Apps/X. A bare prefix comparison would take it for a path
    // inside, so the match has to end at a folder boundary.
    QTest::newRow("a sibling whose name begins alike") << true << "@s/X" << "@s/X";
    QTest::newRow("a folder given with a trailing slash") << true << "@/Docs/" << "../Docs";
    // The trailing slash is dropped in the row above, but here it is the whole path and must stay.
    QTest::newRow("the root") << true << "/" << "/";
    QTest::newRow("a file two levels down") << false << "@/Docs/a b.txt" << "../Docs/a b.txt";
    QTest::newRow("a file elsewhere") << false << "/home/u/x.pdf" << "/home/u/x.pdf";
}

void TestFileControls::chosenPathIsStoredAgainstTheProgramFolder()
{
    QFETCH(bool, folder);
    QFETCH(QString, chosen);
    QFETCH(QString, stored);
    chosen.replace("@", m_program);
    stored.replace("@", m_program);
    // A language other than English, so that the caption check below can tell a translated caption
    // from the English source text.
    CurrentLanguage russian("ru");
    FileChooserAnswers chooser;
    chooser.answer(chosen);
    std::unique_ptr<ctrlPathSet> control;
    std::unique_ptr<QSignalSpy> spy;
    if (folder) {
        auto *dir = new ctrlDirSet(nullptr, 14, "old");
        // The signal belongs to the derived class, so the spy is attached through the typed
        // pointer before the object is handed to the base pointer. That pointer owns it, as the
        // control has no parent.
        spy = std::make_unique<QSignalSpy>(dir, &ctrlDirSet::DirEdited);
        control.reset(dir);
        control->findChild<QPushButton *>("goto_Dir")->click();
    } else {
        auto *file = new ctrlFileSet(nullptr, 14, "old");
        spy = std::make_unique<QSignalSpy>(file, &ctrlFileSet::FileEdited);
        control.reset(file);
        control->findChild<QPushButton *>("goto_File")->click();
    }
    QCOMPARE(control->path(), stored);
    QCOMPARE(spy->count(), 1);
    // The signal carries the field id given to the constructor, which tells a dialog with several
    // controls which one changed.
    QCOMPARE(spy->first().first().toInt(), 14);
    QCOMPARE(chooser.requests().size(), 1);
    const fileChooser::Request &asked = chooser.requests().first();
    QCOMPARE(asked.parent, control.get());
    QCOMPARE(int(asked.kind), int(folder ? fileChooser::ExistingFolder : fileChooser::OpenFile));
    QCOMPARE(asked.caption, Translator::instance->Tr(folder ? "Choose a folder" : "Choose a file"));
    QVERIFY(asked.caption != (folder ? "Choose a folder" : "Choose a file"));
    QVERIFY(asked.filter.isEmpty());
    QCOMPARE(asked.options.testFlag(QFileDialog::ShowDirsOnly), folder);

    // Cancelling changes nothing and tells nothing.
    chooser.cancel();
    // The path and the signal count must be the same as after the first choice.
    control->findChild<QPushButton *>(folder ? "goto_Dir" : "goto_File")->click();
    QCOMPARE(control->path(), stored);
    QCOMPARE(spy->count(), 1);
}

void TestFileControls::chooserStartsAtTheStoredPath_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("start");
    // The doubled backslash is one character in the text. Both separators must lead to the same
    // start with forward slashes.
    QTest::newRow("relative with a backslash") << "..\\Docs" << "@/Docs";
    QTest::newRow("relative with a slash") << "../Docs" << "@/Docs";
    // Here the start ends in a slash, unlike the stored form, which is ".." alone.
    QTest::newRow("the program folder") << ".." << "@/";
    QTest::newRow("an older value with backslashes") << "..\\Docs\\2020" << "@/Docs/2020";
    QTest::newRow("absolute") << "/srv/Data" << "/srv/Data";
    QTest::newRow("the root") << "/" << "/";
    QTest::newRow("empty") << "" << "";
    // With a leading blank the text does not begin with "..", so it is passed on unresolved and
    // untrimmed.
    QTest::newRow("blanks are kept") << " ../x" << " ../x";
}

void TestFileControls::chooserStartsAtTheStoredPath()
{
    QFETCH(QString, text);
    QFETCH(QString, start);
    start.replace("@", m_program);
    FileChooserAnswers chooser;
    // One cancel for each of the two clicks. Only the recorded start matters here, not the result.
    chooser.cancel();
    chooser.cancel();
    ctrlDirSet dir(nullptr, 1, text);
    ctrlFileSet file(nullptr, 2, text);
    dir.findChild<QPushButton *>("goto_Dir")->click();
    file.findChild<QPushButton *>("goto_File")->click();
    QCOMPARE(chooser.requests().size(), 2);
    // Requests are kept in the order of the clicks: the folder control first, then the file
    // control.
    QCOMPARE(chooser.requests().at(0).start, start);
    QCOMPARE(chooser.requests().at(1).start, start);
}

void TestFileControls::typingAndSetting_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("folder") << true;
    QTest::newRow("file") << false;
}

void TestFileControls::typingAndSetting()
{
    QFETCH(bool, folder);
    // The cast is needed because pointers to two different derived classes have no common type for
    // the conditional operator.
    std::unique_ptr<ctrlPathSet> control(folder ? static_cast<ctrlPathSet *>(new ctrlDirSet(nullptr, 8, " a "))
                                                : new ctrlFileSet(nullptr, 8, " a "));
    auto *line = control->findChild<QLineEdit *>(folder ? "editDir" : "editFile");
    QVERIFY(line);
    QCOMPARE(line->text(), QString(" a "));
    // path() trims the blanks at both ends, while the line edit keeps the text as it was given.
    QCOMPARE(control->path(), QString("a"));
    // The signals have different names in different classes, so the spy looks them up by text at
    // run time. A wrong name would compile and only then count nothing.
    QSignalSpy spy(control.get(), folder ? SIGNAL(DirEdited(int)) : SIGNAL(FileEdited(int)));
    control->setPath("  /x  ");
    QCOMPARE(line->text(), QString("  /x  "));
    QCOMPARE(control->path(), QString("/x"));
    // As with the file control, setting a path from the program sends no signal.
    QCOMPARE(spy.count(), 0);
    QTest::keyClicks(line, "yz");
    // One signal for each key, so the second entry read below exists.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).first().toInt(), 8);
}

VEXA_TEST_MAIN(TestFileControls)
#include "tst_fileControls.moc"
