/*
 * Drives the local project dialog through its widgets and checks the record it emits. Tests call
 * makeDialog, which builds a dialog over the shared fixture project and a temporary ini file, then
 * find controls by object name and press the save button. The result is read from the third
 * argument of SaveDb, either by saveAndTake or by a spy of the test's own. The structure made in
 * initTestCase has to exist before the first dialog, since the users-object checks depend on its
 * object ids. An accepted save ends with the dialog deleting itself, while a dialog that was
 * refused or not saved is deleted by the test.
 */
#include "DialogAnswerer.h"
#include "ProjectFixture.h"
#include "structureText.h"
#include "testMain.h"

#include "classes/Str.h"
#include "modal/modalOwnBase.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

using namespace structureText;

// The local project dialog alone, over a project whose structure offers users objects: names,
// the type, port and users-object rules, filling for an edit and the record it saves.
class TestModalOwnBase : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void newProjectSavesTheDefaults();
    void names_data();
    void names();
    void liveMarkOfATakenNameWithABlank();
    void typeEnablesTheKeyAndTheNetworkTabs();
    void switchingBackToLocalDropsOnlyTheKey();
    void portChoiceProposes3320();
    void usersObjectsOffered();
    void editingFillsEveryControl();
    void typedPageSizeIsWhatIsStored_data();
    void typedPageSizeIsWhatIsStored();
    void usersObjectHints_data();
    void usersObjectHints();
    void sizeIsKeptInTheIni();

private:
    // A dialog of the fixture's project; edit fills it from settings.
    modalOwnBase *makeDialog(bool edit, const dbOwn &settings = dbOwn());
    // Presses save and returns the emitted record, or a default dbOwn if the dialog refused. After
    // an accepted save the dialog has been destroyed, so neither it nor its widgets may be used
    // again; after a refusal it still belongs to the caller.
    dbOwn saveAndTake(modalOwnBase *dialog, bool *saved = nullptr);
    template <class T>
    static T *child(QWidget *dialog, const char *name)
    {
        // Searches the whole widget tree below the dialog. A renamed or retyped control stops the
        // run through qFatal, which is why callers use the result without a null check.
        T *widget = dialog->findChild<T *>(name);
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }

    // One project for the whole class: it is filled once in initTestCase, and the dialogs of all
    // tests read the same structure.
    ProjectFixture m_fixture;
    // Holds the ini file passed to each dialog. It outlives the single tests, which lets
    // sizeIsKeptInTheIni open a second dialog on what the first one wrote.
    QTemporaryDir m_iniDir;
};

void TestModalOwnBase::initTestCase()
{
    // The record travels as a signal argument, and QSignalSpy can store just those types that the
    // meta-type system knows.
    qRegisterMetaType<dbOwn>();
    // The sub 6 field is what the dialog reports as the password field. It is shared by several
    // objects below so that they differ in their other fields.
    const QString password = field(3, 1, "Entry", " sub=\"6\"");
    // Users and Accounts are the two objects that should be offered. Labelled and Links also hold
    // a plain User field and the sub 6 field, but other fields come first; the leading field of
    // Texts has sub 2, and NoPassword lacks the sub 6 field. Changing ids or names here breaks
    // usersObjectsOffered and usersObjectHints.
    QVERIFY(m_fixture.createProject(structure(
        {object(0, "~Objects and forms", {field(1, 1, "Name")}),
         object(1, "Users", {field(1, 1, "User"), field(2, 2, "Age"), password}),
         object(2, "Labelled", {field(1, 20, "Caption"), field(2, 1, "User"), password}),
         object(3, "Texts", {field(1, 1, "Notes", " sub=\"2\""), password}),
         object(4, "Links", {link(1, "A", 1, true), link(2, "B", 6, true), field(3, 1, "User"), password}, 2),
         object(5, "NoPassword", {field(1, 1, "User")}),
         object(6, "Accounts", {field(1, 1, "Login"), field(2, 1, "Secret", " sub=\"6\"")})})));
}

modalOwnBase *TestModalOwnBase::makeDialog(bool edit, const dbOwn &settings)
{
    // The dialog has no parent, so nothing deletes it on behalf of a test that leaves it open. The
    // list holds the names already taken: Demo, Office and Other.
    auto dialog = new modalOwnBase(nullptr, &m_fixture, {"Demo", "Office", "Other"},
                                   m_iniDir.filePath("Vexa4_5.ini"), edit);
    // Without edit the settings argument is ignored and the dialog keeps the values of a new
    // project.
    if (edit)
        dialog->setDatabase(settings);
    dialog->show();
    return dialog;
}

dbOwn TestModalOwnBase::saveAndTake(modalOwnBase *dialog, bool *saved)
{
    // The spy must be connected before the click, because the signal is emitted while the click is
    // being handled.
    QSignalSpy spy(dialog, &modalOwnBase::SaveDb);
    child<QPushButton>(dialog, "ctrl_Save")->click();
    if (saved)
        *saved = spy.count() == 1;
    // Leaves before the flush below, so a refused dialog is still there for the caller to inspect.
    if (spy.count() != 1)
        return dbOwn();
    // A deferred delete waits for an event loop, and none is running here, so it is delivered by
    // hand. The spy keeps its own copy of the arguments and can still be read afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return spy.at(0).at(2).value<dbOwn>();
}

// Saves with nothing but a name entered, which makes the record show the defaults. The login field
// is checked with isEnabledTo because isEnabled would also count the disabled tab page above it.
// The QPointer turns null when the dialog is destroyed, which is how the last check sees that
// saving closed and deleted it.
void TestModalOwnBase::newProjectSavesTheDefaults()
{
    QPointer<modalOwnBase> dialog = makeDialog(false);
    QCOMPARE(dialog->windowTitle(), QString("Local project"));
    auto tabs = child<QTabWidget>(dialog, "tabWidget");
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(!tabs->isTabEnabled(1) && !tabs->isTabEnabled(2));
    QCOMPARE(child<QComboBox>(dialog, "boxObjUsers")->count(), 0);
    // Enabled in their tab, which opens for a shared project.
    QVERIFY(child<QLineEdit>(dialog, "editLogin")->isEnabledTo(child<QWidget>(dialog, "tab_2")));
    QVERIFY(!child<QLineEdit>(dialog, "editKey")->isEnabled());
    QCOMPARE(child<QLineEdit>(dialog, "editKey")->echoMode(), QLineEdit::Password);
    QCOMPARE(child<QLineEdit>(dialog, "editPass")->echoMode(), QLineEdit::Password);
    QCOMPARE(child<QToolButton>(dialog, "radio_Local")->text(), QString("local"));

    QSignalSpy spy(dialog, &modalOwnBase::SaveDb);
    child<QLineEdit>(dialog, "editName")->setText(" Shop ");
    child<QPushButton>(dialog, "ctrl_Save")->click();
    QCOMPARE(spy.count(), 1);
    // The signal carries the edit flag, the former name and the record. A new project has no
    // former name, so the second argument is empty; editingFillsEveryControl expects true and
    // "Demo" there.
    QCOMPARE(spy.at(0).at(0).toBool(), false);
    QCOMPARE(spy.at(0).at(1).toString(), QString());
    const dbOwn saved = spy.at(0).at(2).value<dbOwn>();
    // Blanks around the typed name are cut off before it is stored: " Shop " becomes "Shop".
    QCOMPARE(saved.name, QString("Shop"));
    QCOMPARE(saved.type, 1);
    QCOMPARE(saved.pageSize, 1000);
    QVERIFY(!saved.autoArchive);
    QVERIFY(saved.key.isEmpty());
    QCOMPARE(saved.usersObj, -1);
    QVERIFY(saved.usersObjName.isEmpty());
    QVERIFY(saved.chat && saved.notify);
    QCOMPARE(saved.port, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
}

// Rows with edit set start from a project called Demo, so that name is free for them although it
// is in the list of taken ones. Names are compared with regard to letter case, hence "demo" passes
// next to "Demo".
void TestModalOwnBase::names_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved"); // null: refused
    QTest::newRow("new: a taken name") << false << "Demo" << QString();
    QTest::newRow("new: a taken name with a blank") << false << "Demo " << QString();
    QTest::newRow("new: blanks only") << false << "   " << QString();
    QTest::newRow("new: other letter case") << false << "demo" << "demo";
    QTest::newRow("new: out of the projects folder") << false << "../x" << QString();
    QTest::newRow("new: two components") << false << "a/b" << QString();
    QTest::newRow("new: the parent folder") << false << ".." << QString();
    QTest::newRow("new: the import work folder") << false << "_import" << QString();
    QTest::newRow("edit: keeps its own name") << true << "Demo" << "Demo";
    QTest::newRow("edit: the name of another folder") << true << "Office" << QString();
    QTest::newRow("edit: a new name") << true << "Demo 2" << "Demo 2";
}

void TestModalOwnBase::names()
{
    QFETCH(bool, edit);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    dbOwn settings;
    settings.name = "Demo";
    QPointer<modalOwnBase> dialog = makeDialog(edit, settings);
    auto name = child<QLineEdit>(dialog, "editName");
    name->setText(typed);
    bool accepted = false;
    DialogAnswerer answerer;
    // Queued before saving, because the refusal box opens inside the click on the save button and
    // has to be answered there.
    answerer.clickButton("OK");
    const dbOwn record = saveAndTake(dialog, &accepted);
    // A null string stands for a refusal and differs from an empty one, so the column needs
    // QString() and not "" in such rows.
    QCOMPARE(accepted, !saved.isNull());
    if (saved.isNull()) {
        QCOMPARE(name->styleSheet(), Str::styleInvalid());
        QVERIFY(dialog->isVisible());
        // The refusal says why in a box.
        QCOMPARE(answerer.seenTexts(), QStringList{name->toolTip()});
        delete dialog;
        return;
    }
    QCOMPARE(answerer.answered(), 0);
    QCOMPARE(record.name, saved);
}

// The mark set while typing judges the text as it stands, blanks included. "Demo" is taken, "Demo
// " is not marked, and "Demo /" is marked again for the slash. Saving trims first, which is why
// names_data expects "Demo " to be refused all the same.
void TestModalOwnBase::liveMarkOfATakenNameWithABlank()
{
    modalOwnBase *dialog = makeDialog(false);
    auto name = child<QLineEdit>(dialog, "editName");
    QTest::keyClicks(name, "Demo");
    QCOMPARE(name->styleSheet(), Str::styleInvalid());
    QTest::keyClicks(name, " ");
    QCOMPARE(name->styleSheet(), QString());
    QTest::keyClicks(name, "/");
    QCOMPARE(name->styleSheet(), Str::styleInvalid());
    delete dialog;
}

void TestModalOwnBase::typeEnablesTheKeyAndTheNetworkTabs()
{
    modalOwnBase *dialog = makeDialog(false);
    auto tabs = child<QTabWidget>(dialog, "tabWidget");
    child<QToolButton>(dialog, "radio_Server")->click();
    QVERIFY(child<QLineEdit>(dialog, "editKey")->isEnabled());
    QVERIFY(child<QLabel>(dialog, "labelKey")->isEnabled());
    QVERIFY(tabs->isTabEnabled(1) && tabs->isTabEnabled(2));
    child<QToolButton>(dialog, "radio_Local")->click();
    QVERIFY(!child<QLineEdit>(dialog, "editKey")->isEnabled());
    QVERIFY(!tabs->isTabEnabled(1) && !tabs->isTabEnabled(2));
    delete dialog;
}

// Everything is set as for a shared project before the type goes back to local. Type 1 is stored
// without the key, but the choices made on the tabs that are now closed survive. The second half
// keeps the shared type and shows that the key is then stored, trimmed from " k3y " to "k3y".
void TestModalOwnBase::switchingBackToLocalDropsOnlyTheKey()
{
    modalOwnBase *dialog = makeDialog(false);
    child<QLineEdit>(dialog, "editName")->setText("Shared");
    child<QToolButton>(dialog, "radio_Server")->click();
    child<QLineEdit>(dialog, "editKey")->setText(" k3y ");
    child<QToolButton>(dialog, "radio_ChatOff")->click();
    child<QLineEdit>(dialog, "editLogin")->setText(" host ");
    child<QLineEdit>(dialog, "editPass")->setText("pw");
    child<QToolButton>(dialog, "radio_NotifyNo")->click();
    child<QToolButton>(dialog, "radio_PortFixed")->click();
    child<QToolButton>(dialog, "radio_ArchiveDaily")->click();
    child<QSpinBox>(dialog, "spinPage")->setValue(50);
    child<QToolButton>(dialog, "radio_Local")->click();
    const dbOwn saved = saveAndTake(dialog);
    QCOMPARE(saved.type, 1);
    QVERIFY(saved.key.isEmpty());
    QVERIFY(!saved.chat && !saved.notify);
    QCOMPARE(saved.login, QString("host"));
    QCOMPARE(saved.password, QString("pw"));
    // The port was not typed: choosing the fixed port proposed it.
    QCOMPARE(saved.port, 3320);
    QVERIFY(saved.autoArchive);
    QCOMPARE(saved.pageSize, 50);

    dialog = makeDialog(false);
    child<QLineEdit>(dialog, "editName")->setText("Shared");
    child<QToolButton>(dialog, "radio_Server")->click();
    child<QLineEdit>(dialog, "editKey")->setText(" k3y ");
    const dbOwn shared = saveAndTake(dialog);
    QCOMPARE(shared.type, 2);
    QCOMPARE(shared.key, QString("k3y"));
}

void TestModalOwnBase::portChoiceProposes3320()
{
    modalOwnBase *dialog = makeDialog(false);
    child<QToolButton>(dialog, "radio_Server")->click();
    auto port = child<QSpinBox>(dialog, "spinPortValue");
    QVERIFY(!port->isEnabled());
    child<QToolButton>(dialog, "radio_PortFixed")->click();
    QVERIFY(port->isEnabled());
    QCOMPARE(port->value(), 3320);
    QCOMPARE(port->minimum(), 1);
    port->setValue(4000);
    // Pressing the choice that is already active proposes the port again and overwrites the 4000
    // just entered.
    child<QToolButton>(dialog, "radio_PortFixed")->click();
    QCOMPARE(port->value(), 3320);
    child<QToolButton>(dialog, "radio_PortRandom")->click();
    QVERIFY(!port->isEnabled());
    // 0 stands for a random port. The spin box clamps to its range, so the minimum of 1 set for a
    // fixed port has to be lowered before this value can be shown.
    QCOMPARE(port->value(), 0);
    child<QLineEdit>(dialog, "editName")->setText("P");
    QCOMPARE(saveAndTake(dialog).port, 0);
}

void TestModalOwnBase::usersObjectsOffered()
{
    dbOwn settings;
    settings.name = "Demo";
    modalOwnBase *dialog = makeDialog(true, settings);
    auto box = child<QComboBox>(dialog, "boxObjUsers");
    QStringList offered;
    for (int i = 0; i < box->count(); ++i)
        offered << QString("%1:%2").arg(box->itemText(i)).arg(box->itemData(i).toInt());
    // The first entry is blank with the data -1, the same value a record without a users object
    // holds. The others carry the object id, not their position in the box.
    QCOMPARE(offered, (QStringList{":-1", "Users:1", "Accounts:6"}));
    delete dialog;
}

// The settings differ from the defaults of a new project, so a control that was not filled shows
// up. Saving untouched must give the same values back; port 5000 in particular must not be
// replaced by the proposed 3320 when the fixed choice is set during filling.
void TestModalOwnBase::editingFillsEveryControl()
{
    dbOwn settings;
    settings.name = "Demo";
    settings.type = 2;
    settings.key = "k";
    settings.pageSize = 25;
    settings.autoArchive = true;
    settings.usersObj = 6;
    settings.usersObjName = "Accounts";
    settings.login = "admin";
    settings.password = "secret";
    settings.chat = false;
    settings.notify = false;
    settings.port = 5000;
    QPointer<modalOwnBase> dialog = makeDialog(true, settings);
    QVERIFY(child<QToolButton>(dialog, "radio_Server")->isChecked());
    QVERIFY(child<QTabWidget>(dialog, "tabWidget")->isTabEnabled(1));
    QCOMPARE(child<QLineEdit>(dialog, "editKey")->text(), QString("k"));
    QCOMPARE(child<QSpinBox>(dialog, "spinPage")->value(), 25);
    QVERIFY(child<QToolButton>(dialog, "radio_ArchiveDaily")->isChecked());
    QCOMPARE(child<QComboBox>(dialog, "boxObjUsers")->currentText(), QString("Accounts"));
    QVERIFY(child<QToolButton>(dialog, "radio_ChatOff")->isChecked());
    QVERIFY(child<QToolButton>(dialog, "radio_NotifyNo")->isChecked());
    QCOMPARE(child<QLineEdit>(dialog, "editLogin")->text(), QString("admin"));
    QCOMPARE(child<QLineEdit>(dialog, "editPass")->text(), QString("secret"));
    QVERIFY(child<QToolButton>(dialog, "radio_PortFixed")->isChecked());
    QCOMPARE(child<QSpinBox>(dialog, "spinPortValue")->value(), 5000);

    QSignalSpy spy(dialog, &modalOwnBase::SaveDb);
    child<QPushButton>(dialog, "ctrl_Save")->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(0).at(1).toString(), QString("Demo"));
    const dbOwn saved = spy.at(0).at(2).value<dbOwn>();
    QCOMPARE(saved.usersObj, 6);
    QCOMPARE(saved.usersObjName, QString("Accounts"));
    QCOMPARE(saved.port, 5000);
    QCOMPARE(saved.key, QString("k"));
}

// A new project starts at 1000, so the rows also show that a bad entry does not fall back to the
// former value: "5" and an empty box become the lower limit 10. For "5000" the first three digits
// are accepted and the last zero is rejected, which leaves 500.
void TestModalOwnBase::typedPageSizeIsWhatIsStored_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::newRow("within the range") << "250" << 250;
    QTest::newRow("below the range") << "5" << 10;
    QTest::newRow("nothing") << "" << 10;
    QTest::newRow("above the range cannot be typed") << "5000" << 500;
}

void TestModalOwnBase::typedPageSizeIsWhatIsStored()
{
    QFETCH(QString, typed);
    QFETCH(int, stored);
    modalOwnBase *dialog = makeDialog(false);
    child<QLineEdit>(dialog, "editName")->setText("Paged");
    auto page = child<QSpinBox>(dialog, "spinPage");
    dialog->show();
    page->setFocus();
    // Selecting and deleting empties the box first; otherwise the typed digits would be added to
    // the number already shown.
    page->selectAll();
    QTest::keyClick(page, Qt::Key_Delete);
    QTest::keyClicks(page, typed);
    // Saved with the box still in focus (Enter on the dialog), the box shows what is stored.
    QSignalSpy spy(dialog, &modalOwnBase::SaveDb);
    child<QPushButton>(dialog, "ctrl_Save")->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(2).value<dbOwn>().pageSize, stored);
    // Read before the deferred delete is delivered, as the box goes away with its dialog. This is
    // why the test has its own spy instead of calling saveAndTake.
    QCOMPARE(page->text(), QString::number(stored));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// An id missing from the structure, such as 42, is treated like no choice at all: same hint, login
// disabled, and -1 in the saved record. The names in the last hint come from the Users object
// built in initTestCase.
void TestModalOwnBase::usersObjectHints_data()
{
    QTest::addColumn<int>("usersObj");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("loginEnabled");
    QTest::addColumn<int>("savedId");
    QTest::newRow("no users object") << -1 << "Object not found" << false << -1;
    QTest::newRow("an object no longer in the structure") << 42 << "Object not found" << false << -1;
    QTest::newRow("a users object") << 1 << "Name field: <i>User</i>, password field: <i>Entry</i>." << true << 1;
}

void TestModalOwnBase::usersObjectHints()
{
    QFETCH(int, usersObj);
    QFETCH(QString, hint);
    QFETCH(bool, loginEnabled);
    QFETCH(int, savedId);
    dbOwn settings;
    settings.name = "Demo";
    // The shared type opens the network tabs. With a local project the login field would count as
    // disabled through its page, whatever the users object is.
    settings.type = 2;
    settings.usersObj = usersObj;
    modalOwnBase *dialog = makeDialog(true, settings);
    QCOMPARE(child<QLabel>(dialog, "labelObjUsersHint")->text(), hint);
    QCOMPARE(child<QLineEdit>(dialog, "editLogin")->isEnabled(), loginEnabled);
    QCOMPARE(child<QLabel>(dialog, "labelConnServer")->isEnabled(), loginEnabled);
    const dbOwn saved = saveAndTake(dialog);
    QCOMPARE(saved.usersObj, savedId);
}

void TestModalOwnBase::sizeIsKeptInTheIni()
{
    modalOwnBase *dialog = makeDialog(false);
    dialog->resize(560, 420);
    dialog->findChild<QPushButton *>("ctrl_Cancel")->click();
    // Delivers the pending delete, so the first dialog is finished with before the ini file is
    // read and a second dialog is opened on it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QSettings ini(m_iniDir.filePath("Vexa4_5.ini"), QSettings::IniFormat);
    QCOMPARE(ini.value("Geometry/modalOwnBase").toSize(), QSize(560, 420));
    dialog = makeDialog(false);
    QCOMPARE(dialog->size(), QSize(560, 420));
    delete dialog;
}

// The moc output has to be included after the class, since a Q_OBJECT class declared in a source
// file has no header from which its meta-object could be built.
VEXA_TEST_MAIN(TestModalOwnBase)
#include "tst_modalOwnBase.moc"
