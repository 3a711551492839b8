#include "DesignerWindow.h"
#include "DialogAnswerer.h"
#include "FileChooserAnswers.h"
#include "MemoryDisk.h"
#include "ProjectFixture.h"
#include "externalTool.h"
#include "structureText.h"
#include "testMain.h"

#include "OM/field/omField.h"
#include "OM/omObject.h"
#include "OM/omXml.h"
#include "aDetail/areaDetail.h"
#include "aList/areaList.h"
#include "classes/usefulFunctions.h"
#include "control/ctrlFile.h"
#include "form/formModal.h"
#include "form/formSdi.h"
#include "mainWindow/MainWindow.h"
#include "modal/modalImportCsv.h"
#include "modal/modalObjList.h"
#include "structure/StructureOwner.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace structureText;

// A veterinary clinic's project in the main window, worked with through the buttons a user
// presses: owners, their pets with every kind of value a record keeps, and the pets' visits.
// What the user entered is what the base keeps, and what the windows show.
class TestClinicProject : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void deletingAFieldWithValuesAsksFirst();
    void aFailedStructureSaveKeepsTheEditorOpen_data();
    void aFailedStructureSaveKeepsTheEditorOpen();
    void recordsOfAnObjectWithAReminderAreListed();
    void deletingARecordClearsTheLinksToIt();
    void aPeriodIsStoredAsTheDialogShowsIt();
    void importedRecordsGetTheirCalculations();
    void typingReplacesTheSelectedPartOfADate_data();
    void typingReplacesTheSelectedPartOfADate();
    void aDateTypedAsTextIsSavedOrRefused();
    void longTextsAreShownWhole();
    void anAttachedFileNeverReplacesAnotherRecordsFile();
    void aCopyKeepsAFileOfItsOwn();

private:
    // The clinic with its records, open in the main window.
    void openClinic();
    // The record window of an object, opened by its tool bar button.
    formSdi *openRecords(int objectId);
    // An action of the list pane's menus by its text.
    static QAction *listAction(formSdi *window, const QString &text);
    // Runs the modal window the trigger opens: the action gets it while it is shown, once the
    // answerer is free to answer the boxes it brings up.
    template <class Dialog>
    void runModal(const std::function<void()> &trigger, const std::function<void(Dialog *)> &action);
    // Runs the object editor of the object that Constructor - Edit opens, as the action does.
    void runObjectEditor(int objectId, const std::function<void(modalObjList *)> &action);
    // Adds a field of the kind (its toolbox entry) by a double click and names it.
    static void addField(modalObjList *editor, const QString &kind, const QString &name);
    // Selects a row of a record window's list and runs the record dialog that the button of its
    // detail pane opens, as the action does.
    void runRecordDialog(formSdi *window, int row, const QString &button,
                         const std::function<void(formModal *)> &action);
    // Selects a row of the list as a click does.
    static void clickRow(formSdi *window, int row);
    // Constructor - Recalculation - full for the object, answered Yes.
    void recalculateInTheConstructor(int objectId);
    // Closes the project, so that the sqlite3 shell may read the base.
    void closeClinic();
    QString shell(const QString &sql) const;
    QString filesFolder() const { return m_designer->fixture().folder() + "/_files"; }

    usefulFunctions *m_useful = nullptr;
    DesignerWindow *m_designer = nullptr;
    DialogAnswerer *m_answerer = nullptr;
};

namespace {

// Owners (1): Name, Address, Phone. Pets (2): Name, Owner, Photo, Born (typed), Next due and
// Given (calendar), Interval between them in days, Price, Qty, Total = Price * Qty, a Reminder.
// Visits (3): Pet, Note.
QString clinic()
{
    const QString owners = object(1, "Owners", {field(1, 1, "Name"), field(2, 1, "Address"), field(3, 1, "Phone")});
    const QString pets = object(
        2, "Pets",
        {field(1, 1, "Name"), link(2, "Owner", 1), field(3, 22, "Photo"), field(4, 3, "Born", omXml::attr("v", 1)),
         field(5, 3, "Next due", omXml::attr("v", 0)), field(6, 3, "Given", omXml::attr("v", 0)),
         field(7, 25, "Interval",
               omXml::attr("df1", 5) + omXml::attr("df2", 6) + omXml::attr("perd", 3)
                   + omXml::attr("neg", omXml::toBase64("overdue"))),
         field(8, 27, "Call back", omXml::attr("goto", -1)), field(9, 2, "Price", omXml::attr("dec", 2)),
         field(10, 2, "Qty", omXml::attr("dec", 0)),
         field(11, 24, "Total", omXml::attr("res", 1) + omXml::attr("dec", 2) + omXml::attr("fla", "[Price]*[Qty]"))});
    const QString visits = object(3, "Visits", {link(1, "Pet", 2), field(2, 1, "Note")});
    // Every object has its button on the tool bar.
    QStringList objects{owners, pets, visits};
    for (QString &text : objects)
        text.replace(" sf=\"-1\"", " lp=\"1\" sf=\"-1\"");
    return structure(objects, "1,2,3");
}

// VEXA_GRAB_DIR keeps a picture of a window for a look.
void keepPicture(QWidget *window, const QString &name)
{
    if (qEnvironmentVariableIsEmpty("VEXA_GRAB_DIR"))
        return;
    // As it is painted next: with the layouts a change asked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    window->grab().save(QDir(qEnvironmentVariable("VEXA_GRAB_DIR")).filePath(name + ".png"));
}

// The first child whose object name begins so.
template <class T>
T *named(QWidget *parent, const QString &prefix)
{
    for (T *child : parent->findChildren<T *>()) {
        if (child->objectName().startsWith(prefix))
            return child;
    }
    return nullptr;
}

QImage picture(Qt::GlobalColor colour)
{
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

bool sameFiles(const QString &a, const QString &b)
{
    QFile first(a);
    QFile second(b);
    return first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly) && first.readAll() == second.readAll();
}

qint64 day(int year, int month, int dayOfMonth)
{
    return QDate(year, month, dayOfMonth).toJulianDay();
}

} // namespace

void TestClinicProject::initTestCase()
{
    m_useful = new usefulFunctions;
    m_useful->assignDateFormat("dd.MM.yyyy");
}

void TestClinicProject::cleanupTestCase()
{
    delete m_useful;
}

void TestClinicProject::init()
{
    m_designer = new DesignerWindow;
    m_answerer = new DialogAnswerer;
    openClinic();
    QVERIFY(!QTest::currentTestFailed());
}

void TestClinicProject::cleanup()
{
    delete m_answerer;
    m_answerer = nullptr;
    delete m_designer;
    m_designer = nullptr;
}

void TestClinicProject::openClinic()
{
    QVERIFY(m_designer->create(clinic()));
    ProjectFixture &fixture = m_designer->fixture();
    for (const QString &name : QStringList{"Ann", "Boris", "Clara"}) {
        const QHash<QString, QVariant> owner{{"f1", name}, {"f2", QString(name + " street 1")}, {"f3", QString()}};
        QVERIFY(fixture.insertRow("t1", owner) > 0);
    }
    const QList<QHash<QString, QVariant>> pets{
        {{"f1", "Rex"}, {"f2", 1}, {"f3", "rex.png"}, {"f4", day(2020, 5, 1)}, {"f5", day(2026, 6, 1)},
         {"f6", day(2025, 6, 1)}, {"f7", ""}, {"f9", 19.19}, {"f10", 1}, {"f11", "19.19"}},
        {{"f1", "Max"}, {"f2", 2}, {"f3", "vacc_record.txt"}, {"f4", day(2021, 1, 2)}, {"f5", day(2026, 1, 10)},
         {"f6", day(2026, 1, 1)}, {"f7", ""}, {"f9", 40.212}, {"f10", 3}, {"f11", "120.64"}}};
    for (const auto &pet : pets) {
        QVERIFY(fixture.insertRow("t2", pet) > 0);
    }
    for (int visit = 0; visit < 3; ++visit) {
        QVERIFY(fixture.insertRow("t3", {{"f1", 2}, {"f2", QString("visit %1").arg(visit)}}) > 0);
    }
    fixture.closeBase();
    // Rex's picture and Max's record are in the project's files.
    QVERIFY(QDir(fixture.folder()).mkpath("_files"));
    QVERIFY(picture(Qt::darkCyan).save(filesFolder() + "/rex.png"));
    QFile record(filesFolder() + "/vacc_record.txt");
    QVERIFY(record.open(QIODevice::WriteOnly));
    record.write("rabies 2025\n");
    record.close();
    QVERIFY(m_designer->reopen());
    QVERIFY(m_designer->window->structure()->saveStructure());
    // The overlay of the daily step takes the input until it has faded.
    QTRY_VERIFY_WITH_TIMEOUT(!m_designer->window->isProgressShown(), 5000);
}

formSdi *TestClinicProject::openRecords(int objectId)
{
    auto tool = m_designer->window->findChild<QToolButton *>(QString("tool_%1").arg(objectId));
    if (!tool)
        return nullptr;
    tool->click();
    auto window = m_designer->window->findChild<formSdi *>(QString("formSdi_%1").arg(objectId));
    return window && window->isVisible() ? window : nullptr;
}

QAction *TestClinicProject::listAction(formSdi *window, const QString &text)
{
    for (QAction *action : window->findChildren<QAction *>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

template <class Dialog>
void TestClinicProject::runModal(const std::function<void()> &trigger, const std::function<void(Dialog *)> &action)
{
    bool ran = false;
    m_answerer->answerWith([&](QWidget *widget) {
        auto dialog = qobject_cast<Dialog *>(widget);
        if (!dialog) {
            widget->close();
            QFAIL(qPrintable("another window came: " + widget->objectName()));
        }
        // The test drives the dialog; the answerer answers only the boxes it brings up.
        m_answerer->leaveAlone(dialog);
        QTimer::singleShot(0, dialog, [&, dialog] {
            ran = true;
            action(dialog);
            // A failed check leaves the dialog open: it goes, and the test with it.
            if (QTest::currentTestFailed())
                dialog->reject();
        });
    });
    trigger();
    QVERIFY(ran);
}

void TestClinicProject::runObjectEditor(int objectId, const std::function<void(modalObjList *)> &action)
{
    MainWindow *window = m_designer->window;
    window->openStruct();
    QVERIFY(DesignerWindow::select(m_designer->find<QListWidget>("listObjForm"),
                                   window->getObject(objectId)->fullName()));
    runModal<modalObjList>([this] { m_designer->find<QToolButton>("btn_Edit")->click(); }, action);
}

void TestClinicProject::addField(modalObjList *editor, const QString &kind, const QString &name)
{
    auto toolbox = editor->findChild<QListWidget *>("listToolbox");
    QListWidgetItem *tool = toolbox->findItems(kind, Qt::MatchExactly).value(0);
    QVERIFY(tool);
    toolbox->setCurrentItem(tool);
    emit toolbox->itemDoubleClicked(tool);
    auto edit = editor->findChild<QLineEdit *>("edit" + kind + "Name");
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClicks(edit, name);
}

void TestClinicProject::runRecordDialog(formSdi *window, int row, const QString &button,
                                        const std::function<void(formModal *)> &action)
{
    clickRow(window, row);
    runModal<formModal>([&] { window->findChild<QPushButton *>(button)->click(); }, action);
}

void TestClinicProject::clickRow(formSdi *window, int row)
{
    QTableWidget *table = window->list()->table();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(row, 0)).center());
}

void TestClinicProject::recalculateInTheConstructor(int objectId)
{
    MainWindow *window = m_designer->window;
    window->openStruct();
    QVERIFY(DesignerWindow::select(m_designer->find<QListWidget>("listObjForm"),
                                   window->getObject(objectId)->fullName()));
    auto menu = m_designer->designer()->findChild<QMenu *>("menu_Recalc");
    QVERIFY(menu);
    QAction *full = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == "full")
            full = action;
    }
    QVERIFY(full);
    m_answerer->clickButton("Yes");
    full->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!window->structure()->isRecalculating(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!window->isProgressShown(), 5000);
    QVERIFY2(m_answerer->seenTexts().last().contains("records will be updated"),
             qPrintable(m_answerer->seenTexts().last()));
}

void TestClinicProject::closeClinic()
{
    m_designer->closeProject();
}

QString TestClinicProject::shell(const QString &sql) const
{
    return m_designer->fixture().shell(sql).output.trimmed();
}

// Deleting a field whose values records hold asks first, naming the field and how many: No
// keeps the field and the values, Yes lets them go when the object is saved. A field no record
// fills goes without a question.
void TestClinicProject::deletingAFieldWithValuesAsksFirst()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    runObjectEditor(1, [&](modalObjList *editor) {
        auto fields = editor->findChild<QListWidget *>("listFields");
        const auto deleteField = [&](const QString &name) {
            QVERIFY(DesignerWindow::select(fields, name));
            QTest::keyClick(fields, Qt::Key_Delete);
        };
        m_answerer->clickButton("No");
        deleteField("Address");
        QCOMPARE(m_answerer->seenTexts().last(),
                 QString("The field <b>Address</b> holds a value in 3 of the records. The values are lost when the "
                         "object is saved. Delete the field?"));
        QCOMPARE(fields->findItems("Address", Qt::MatchExactly).size(), 1);
        const int asked = m_answerer->seenTexts().size();
        deleteField("Phone");
        QCOMPARE(m_answerer->seenTexts().size(), asked);
        QCOMPARE(fields->findItems("Phone", Qt::MatchExactly).size(), 0);
        keepPicture(editor, "objectEditorOfOwners");
        editor->findChild<QPushButton *>("ctrl_Save")->click();
    });
    QCOMPARE(m_answerer->unexpected(), 0);
    closeClinic();
    QCOMPARE(shell("SELECT group_concat(f2, ';') FROM t1;"), QString("Ann street 1;Boris street 1;Clara street 1"));
    QCOMPARE(shell("SELECT COUNT(*) FROM pragma_table_info('t1') WHERE name = 'f3';"), QString("0"));

    QVERIFY(m_designer->reopen());
    QTRY_VERIFY_WITH_TIMEOUT(!m_designer->window->isProgressShown(), 5000);
    runObjectEditor(1, [&](modalObjList *editor) {
        auto fields = editor->findChild<QListWidget *>("listFields");
        QVERIFY(DesignerWindow::select(fields, "Address"));
        m_answerer->clickButton("Yes");
        QTest::keyClick(fields, Qt::Key_Delete);
        QCOMPARE(fields->findItems("Address", Qt::MatchExactly).size(), 0);
        editor->findChild<QPushButton *>("ctrl_Save")->click();
    });
    closeClinic();
    QCOMPARE(shell("SELECT COUNT(*) FROM pragma_table_info('t1') WHERE name = 'f2';"), QString("0"));
    QCOMPARE(m_answerer->unexpected(), 0);
}

void TestClinicProject::aFailedStructureSaveKeepsTheEditorOpen_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("columns");
    QTest::newRow("a field added to Owners") << "Owners" << "btn_Edit" << "f0,f1,f2,f3,f%1,f%1_d,f%1_m";
    QTest::newRow("a new object") << "Vets" << "btn_Object" << "f0,f%1,f%1_d,f%1_m";
}

// The project lies on a full disk (a small memory disk of its own, filled): Save names the full
// disk and leaves the object editor open with the new field; once there is room, Save stores the
// object, its table's columns and the structure.
void TestClinicProject::aFailedStructureSaveKeepsTheEditorOpen()
{
    QFETCH(QString, object);
    QFETCH(QString, button);
    QFETCH(QString, columns);
    VEXA_REQUIRE_TOOL("sqlite3");
    const QString folder = m_designer->fixture().folder();
    closeClinic();
    MemoryDisk disk(folder, "1m");
    QVERIFY2(disk.isReady(), "a memory disk is mounted over the project folder (the suite runs as root, as CI does)");
    // The project is closed before its disk goes.
    const auto close = qScopeGuard([this] { closeClinic(); });
    QVERIFY(m_designer->reopen());
    QTRY_VERIFY_WITH_TIMEOUT(!m_designer->window->isProgressShown(), 5000);
    QVERIFY(disk.fill());

    MainWindow *window = m_designer->window;
    window->openStruct();
    QVERIFY(DesignerWindow::select(m_designer->find<QListWidget>("listObjForm"), "Owners"));
    const auto fieldNames = [&] {
        QStringList names;
        if (const omObject *stored = window->getObjectByName(object))
            for (const omField *field : stored->fields)
                names << field->fullName();
        return names;
    };
    const QStringList before = fieldNames();
    runModal<modalObjList>([&] { m_designer->find<QToolButton>(button)->click(); }, [&](modalObjList *editor) {
        editor->findChild<QLineEdit *>("editName")->setText(object);
        addField(editor, "Date", "Last visit");
        // The box that tells the cause.
        m_answerer->answerWith([](QWidget *box) {
            keepPicture(box, "errorSaveStructureOnAFullDisk");
            static_cast<QDialog *>(box)->accept();
        });
        auto save = editor->findChild<QPushButton *>("ctrl_Save");
        save->click();
        QCOMPARE(m_answerer->seenTexts().last(),
                 "Error save structure\nThere is not enough space on the disk at " + folder + ".");
        QVERIFY(editor->isVisible());
        QCOMPARE(fieldNames(), before);
        QCOMPARE(editor->findChild<QListWidget *>("listFields")->findItems("Last visit", Qt::MatchExactly).size(), 1);
        keepPicture(editor, "objectEditorAfterAFailedSave");
        QVERIFY(disk.makeRoom());
        save->click();
        QVERIFY(!editor->isVisible());
    });
    QCOMPARE(m_answerer->unexpected(), 0);
    const QStringList after = before + QStringList{"Last visit"};
    QCOMPARE(fieldNames(), after);
    const omObject *stored = window->getObjectByName(object);
    const QString table = QString("t%1").arg(stored->id);
    columns = columns.arg(stored->fields.last()->id);
    closeClinic();
    QCOMPARE(shell(QString("SELECT group_concat(name) FROM pragma_table_info('%1');").arg(table)), columns);
    QVERIFY(m_designer->reopen());
    QCOMPARE(fieldNames(), after);
}

// A reminder keeps no column: the list and the detail of its object are read without it.
void TestClinicProject::recordsOfAnObjectWithAReminderAreListed()
{
    formSdi *pets = openRecords(2);
    QVERIFY(pets);
    QTableWidget *table = pets->list()->table();
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, 0)->text(), QString("Rex"));
    QCOMPARE(table->item(1, 0)->text(), QString("Max"));
    QCOMPARE(m_answerer->seenTexts(), QStringList());
    keepPicture(m_designer->window, "petsWithAReminder");
}

// The question says the references to the record are lost: they are, in the same deletion, so
// the next pet that takes Max's id is no pet of Max's visits.
void TestClinicProject::deletingARecordClearsTheLinksToIt()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    formSdi *pets = openRecords(2);
    QVERIFY(pets);
    QTableWidget *table = pets->list()->table();
    QCOMPARE(table->item(1, 0)->text(), QString("Max"));
    clickRow(pets, 1);
    QAction *deletion = listAction(pets, "Delete");
    QVERIFY(deletion);
    m_answerer->clickButton("Yes");
    deletion->trigger();
    QCOMPARE(m_answerer->answered(), 1);
    QVERIFY2(m_answerer->seenTexts().value(0).contains("references"), qPrintable(m_answerer->seenTexts().value(0)));
    QCOMPARE(table->rowCount(), 1);
    closeClinic();
    QCOMPARE(shell("SELECT f0 FROM t2;"), QString("1"));
    QCOMPARE(shell("SELECT group_concat(f1) FROM t3;"), QString("-1,-1,-1"));
    QCOMPARE(m_answerer->unexpected(), 0);
}

// Next due minus Given, in days: what the dialog shows is what the base keeps, and a full
// recalculation in the Constructor computes the same for every record.
void TestClinicProject::aPeriodIsStoredAsTheDialogShowsIt()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    recalculateInTheConstructor(2);
    formSdi *pets = openRecords(2);
    QVERIFY(pets);
    QString shown;
    runRecordDialog(pets, 1, "btn_Edit", [&](formModal *dialog) {
        auto period = named<QLineEdit>(dialog, "calcPeriod_");
        QVERIFY(period);
        shown = period->text();
        keepPicture(dialog, "periodInTheDialog");
        dialog->findChild<QPushButton *>("ctrl_Save")->click();
    });
    QCOMPARE(shown, QString("9 days"));
    QCOMPARE(m_answerer->unexpected(), 0);
    closeClinic();
    QCOMPARE(shell("SELECT f0, f7 FROM t2;"), QString("1|365 days\n2|9 days"));
}

// The calculations of imported records are made as a saved record's are, and rounded alike by
// the import, the dialog and the recalculation.
void TestClinicProject::importedRecordsGetTheirCalculations()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    formSdi *pets = openRecords(2);
    QVERIFY(pets);
    const QString path = QDir(m_designer->fixture().folder()).filePath("pets.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Name;Price;Qty;Next due;Given\nBella;10.105;2;01.03.2026;01.02.2026\nCharlie;3;3;;\n");
    file.close();
    FileChooserAnswers files;
    files.answer(path);
    QAction *import = listAction(pets, "Import");
    QVERIFY(import);
    m_answerer->answerWith([this](QWidget *window) {
        auto dialog = qobject_cast<modalImportCsv *>(window);
        QVERIFY(dialog);
        keepPicture(dialog, "importOfPets");
        // The answerer answers the box the import brings up.
        m_answerer->leaveAlone(dialog);
        QTimer::singleShot(0, dialog, [dialog] { dialog->findChild<QPushButton *>("ctrl_Ok")->click(); });
    });
    m_answerer->clickButton("OK");
    import->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(pets->list()->table()->rowCount(), 4, 5000);
    QTRY_COMPARE(m_answerer->seenTexts().last(), QString("Lines of the file: 2 added, 0 updated, 0 skipped."));
    QCOMPARE(m_answerer->unexpected(), 0);
    closeClinic();
    QCOMPARE(shell("SELECT f1, f11, f7 FROM t2 ORDER BY f0;"),
             QString("Rex|19.19|\nMax|120.64|\nBella|20.22|28 days\nCharlie|9.0|"));

    QVERIFY(m_designer->reopen());
    QTRY_VERIFY_WITH_TIMEOUT(!m_designer->window->isProgressShown(), 5000);
    recalculateInTheConstructor(2);
    closeClinic();
    QCOMPARE(shell("SELECT f1, f11, f7 FROM t2 ORDER BY f0;"),
             QString("Rex|19.19|365 days\nMax|120.64|9 days\nBella|20.22|28 days\nCharlie|9.0|"));
}

void TestClinicProject::typingReplacesTheSelectedPartOfADate_data()
{
    QTest::addColumn<QKeySequence>("selection");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QDate>("date");
    QTest::newRow("Ctrl+A over a text that is no date") << QKeySequence(QKeySequence::SelectAll) << "14122026"
                                                         << "13.12.2026" << QDate(2026, 12, 13);
    QTest::newRow("Shift+Home over a text that is no date") << QKeySequence(Qt::SHIFT | Qt::Key_Home) << "14122026"
                                                            << "13.12.2026" << QDate(2026, 12, 13);
    QTest::newRow("Ctrl+A over a date, then a short date") << QKeySequence(QKeySequence::SelectAll) << ""
                                                            << "1.2.2027" << QDate(2027, 2, 1);
}

// Ctrl+A or Shift+Home in the calendar date editor, then typing: the typed text takes the
// place of what is selected, as in any line edit, and the record keeps that date.
void TestClinicProject::typingReplacesTheSelectedPartOfADate()
{
    QFETCH(QKeySequence, selection);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QDate, date);
    VEXA_REQUIRE_TOOL("sqlite3");
    formSdi *pets = openRecords(2);
    QVERIFY(pets);
    runRecordDialog(pets, 1, "btn_Edit", [&](formModal *dialog) {
        auto nextDue = dialog->findChild<QDateEdit *>("date_4");
        QVERIFY(nextDue);
        auto line = nextDue->findChild<QLineEdit *>();
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() / 2, line->height() / 2));
        QTest::keyClicks(nextDue, first);
        QTest::keySequence(nextDue, selection);
        QTest::keyClicks(nextDue, second);
        QCOMPARE(nextDue->text(), second);
        QTest::keyClick(nextDue, Qt::Key_Tab);
        QCOMPARE(nextDue->date(), date);
        dialog->findChild<QPushButton *>("ctrl_Save")->click();
    });
    QCOMPARE(m_answerer->unexpected(), 0);
    closeClinic();
    QCOMPARE(shell("SELECT f5 FROM t2 WHERE f0 = 2;"), QString::number(date.toJulianDay()));
}

// A date field shown as text refuses to save a text that is no date, as the calendar editor
// does, and reads the ISO form. A refused calendar date is marked, its calendar is not.
void TestClinicProject::aDateTypedAsTextIsSavedOrRefused()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    formSdi *pets = openRecords(2);
    QVERIFY(pets);
    runRecordDialog(pets, 1, "btn_Edit", [&](formModal *dialog) {
        auto born = dialog->findChild<QLineEdit *>("date_3");
        QVERIFY(born);
        auto save = dialog->findChild<QPushButton *>("ctrl_Save");
        for (const QString &typed : QStringList{"31.02.2026", "2026-02-30"}) {
            born->selectAll();
            QTest::keyClicks(born, typed);
            save->click();
            QVERIFY(dialog->isVisible());
            QVERIFY(born->styleSheet().contains("255, 170, 170"));
            QVERIFY(born->hasFocus());
        }

        auto nextDue = dialog->findChild<QDateEdit *>("date_4");
        QTest::mouseClick(nextDue->findChild<QLineEdit *>(), Qt::LeftButton);
        QTest::keyClicks(nextDue, "31.02.2026");
        QTest::keyClick(nextDue, Qt::Key_Tab);
        QVERIFY(nextDue->styleSheet().contains("255, 170, 170"));
        QCalendarWidget *calendar = nextDue->calendarWidget();
        calendar->resize(calendar->sizeHint());
        const QImage picture = calendar->grab().toImage();
        keepPicture(calendar, "calendarOfARefusedDate");
        int pink = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                pink += picture.pixelColor(x, y) == QColor(255, 170, 170);
        }
        QCOMPARE(pink, 0);
        const QImage editor = nextDue->grab().toImage();
        QCOMPARE(editor.pixelColor(4, editor.height() / 2), QColor(255, 170, 170));
        emit calendar->clicked(QDate(2026, 6, 2));
        QCOMPARE(nextDue->date(), QDate(2026, 6, 2));
        QCOMPARE(nextDue->text(), QString("02.06.2026"));

        born->selectAll();
        QTest::keyClicks(born, "2026-03-01");
        QVERIFY(born->styleSheet().isEmpty());
        QCOMPARE(named<QLabel>(dialog, "hintDate_")->text(), QString("01.03.2026"));
        keepPicture(dialog, "dateTypedInTheIsoForm");
        save->click();
    });
    QCOMPARE(m_answerer->unexpected(), 0);
    closeClinic();
    QCOMPARE(shell("SELECT f4, f5 FROM t2 WHERE f0 = 2;"),
             QString("%1|%2").arg(day(2026, 3, 1)).arg(day(2026, 6, 2)));
}

// Nothing is cut or pushed away: the sort box of a new object grows with its fields' names, a
// long address leaves the list's later columns in sight.
void TestClinicProject::longTextsAreShownWhole()
{
    MainWindow *window = m_designer->window;
    window->openStruct();
    runModal<modalObjList>([this] { m_designer->find<QToolButton>("btn_Object")->click(); }, [&](modalObjList *editor) {
        // The editor as it first shows: laid out with its boxes empty.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        editor->findChild<QLineEdit *>("editName")->setText("Vets");
        addField(editor, "String", "Full name");
        auto sort = editor->findChild<QComboBox *>("boxSortField1");
        sort->setCurrentIndex(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QComboBox probe;
        probe.setFont(sort->font());
        probe.setIconSize(sort->iconSize());
        probe.addItem(sort->itemIcon(1), "Full name");
        probe.setSizeAdjustPolicy(QComboBox::AdjustToContents);
        QCOMPARE(sort->itemText(1), QString("Full name"));
        QVERIFY2(sort->width() >= probe.sizeHint().width(),
                 qPrintable(QString("%1 < %2").arg(sort->width()).arg(probe.sizeHint().width())));
        keepPicture(editor, "objectEditorOfANewObject");
        editor->reject();
    });
    QCOMPARE(m_answerer->unexpected(), 0);

    formSdi *owners = openRecords(1);
    QVERIFY(owners);
    const QString address = QString("Long lane ").repeated(500) + "7";
    runRecordDialog(owners, 2, "btn_Edit", [&](formModal *dialog) {
        auto line = dialog->findChild<QLineEdit *>("edit_1");
        line->setText(address.chopped(1));
        QTest::keyClicks(line, address.right(1));
        dialog->findChild<QPushButton *>("ctrl_Save")->click();
    });
    QTableWidget *table = owners->list()->table();
    QTRY_COMPARE_WITH_TIMEOUT(table->item(2, 1)->text(), address, 5000);
    keepPicture(window, "ownersWithALongAddress");
    QVERIFY2(table->columnViewportPosition(2) + table->columnWidth(2) <= table->viewport()->width(),
             qPrintable(QString("Phone ends at %1 of %2")
                            .arg(table->columnViewportPosition(2) + table->columnWidth(2))
                            .arg(table->viewport()->width())));

    // An attached file's name in the detail pane.
    formSdi *pets = openRecords(2);
    QVERIFY(pets);
    clickRow(pets, 1);
    auto files = named<QListWidget>(pets->detail(), "ctrlFile_");
    QVERIFY(files);
    QTRY_COMPARE_WITH_TIMEOUT(files->count(), 1, 5000);
    QCOMPARE(files->item(0)->text(), QString("vacc_record.txt"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    keepPicture(pets, "detailWithAnAttachedFile");
    const QRect item = files->visualItemRect(files->item(0));
    QVERIFY2(item.width() >= files->fontMetrics().horizontalAdvance("vacc_record.txt")
                 && item.right() < files->viewport()->width(),
             qPrintable(QString("%1 to %2 of %3").arg(item.left()).arg(item.right()).arg(files->viewport()->width())));

    // A Total of fifteen digits, in a larger font of the program's style than the desktop's.
    runRecordDialog(pets, 0, "btn_Edit", [&](formModal *dialog) {
        dialog->setStyleSheet("QWidget { font: 12pt; }");
        auto price = named<QDoubleSpinBox>(dialog, "dspin_8");
        QVERIFY(price);
        price->setValue(148148146814814);
        auto total = named<QLineEdit>(dialog, "lineCalcNum_");
        QCOMPARE(total->text(), QLocale::system().toString(148148146814814.0, 'f', 2));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        keepPicture(dialog, "fifteenDigitsInTheDialog");
        for (QWidget *number : QList<QWidget *>{price, total}) {
            const QString text = number == price ? price->text() : total->text();
            QVERIFY2(number->fontMetrics().horizontalAdvance(text) + 8 <= number->width(),
                     qPrintable(QString("%1 in %2").arg(text).arg(number->width())));
        }
        dialog->reject();
    });
}

// Max gets a file called rex.png: Rex's file of that name stays Rex's, Max's is kept under a
// free name. Only a record's own file is replaced, after the question.
void TestClinicProject::anAttachedFileNeverReplacesAnotherRecordsFile()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    QTemporaryDir chosen;
    QVERIFY(QDir(chosen.path()).mkpath("green") && QDir(chosen.path()).mkpath("red"));
    const QString green = chosen.filePath("green/rex.png");
    const QString red = chosen.filePath("red/rex.png");
    QVERIFY(picture(Qt::green).save(green) && picture(Qt::red).save(red));
    QFile::copy(filesFolder() + "/rex.png", chosen.filePath("rex.png"));
    FileChooserAnswers files;
    formSdi *pets = openRecords(2);
    QVERIFY(pets);
    const auto attach = [&](int row, const QString &path, const QString &question, const QString &shown) {
        files.answer(path);
        runRecordDialog(pets, row, "btn_Edit", [&](formModal *dialog) {
            auto file = named<ctrlFile>(dialog, "ctrlFile_");
            QVERIFY(file);
            file->findChild<QPushButton *>("obj_Add")->click();
            QCOMPARE(file->currentName(), QString("rex.png"));
            const int seen = m_answerer->seenTexts().size();
            if (!question.isEmpty())
                m_answerer->clickButton("Yes");
            dialog->findChild<QPushButton *>("ctrl_Save")->click();
            QCOMPARE(m_answerer->seenTexts().mid(seen).join(" | "), question);
            QCOMPARE(file->currentName(), shown);
        });
    };
    attach(1, green, QString(), "rex (2).png");
    attach(0, red, "Files already exist: \n- rex.png\nReplace?", "rex.png");
    QCOMPARE(m_answerer->unexpected(), 0);
    QVERIFY(sameFiles(filesFolder() + "/rex.png", red));
    QVERIFY(sameFiles(filesFolder() + "/rex (2).png", green));
    closeClinic();
    QCOMPARE(shell("SELECT f3 FROM t2 ORDER BY f0;"), QString("rex.png\nrex (2).png"));
}

// A copy of Rex shows his picture and keeps it: a copy of its own, under a free name.
void TestClinicProject::aCopyKeepsAFileOfItsOwn()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    formSdi *pets = openRecords(2);
    QVERIFY(pets);
    runRecordDialog(pets, 0, "btn_Copy", [&](formModal *dialog) {
        auto file = named<ctrlFile>(dialog, "ctrlFile_");
        QVERIFY(file);
        QCOMPARE(file->currentName(), QString("rex (2).png"));
        keepPicture(dialog, "copyOfRex");
        dialog->findChild<QPushButton *>("ctrl_Save")->click();
    });
    QCOMPARE(m_answerer->unexpected(), 0);
    QVERIFY(sameFiles(filesFolder() + "/rex (2).png", filesFolder() + "/rex.png"));
    QVERIFY(QFile::exists(m_designer->fixture().folder() + "/_cache/_thumbs/rex (2).png"));
    closeClinic();
    QCOMPARE(shell("SELECT f1, f3 FROM t2 ORDER BY f0;"), QString("Rex|rex.png\nMax|vacc_record.txt\nRex|rex (2).png"));
}

VEXA_TEST_MAIN(TestClinicProject)
#include "tst_clinicProject.moc"
