/*
 * Tests the detail pane by building it over object 3 of an example project, feeding it answer
 * texts and reading its controls, signals and files back. Each test first changes the shared
 * object or window as it needs and then makes the pane, because the pane lays out its tabs and
 * controls from the object's fields when it is constructed. Answers are composed from the finished
 * pane's own columns and go in through FillData. The window outlives the tests, so cleanup puts
 * back what they changed. Recorders and answerers stand in for the desktop's programs and the
 * user, and have to exist before the action they observe.
 */
#include "DialogAnswerer.h"
#include "MessageCatcher.h"
#include "ExampleProject.h"
#include "FileOpenerRecorder.h"
#include "ProcessLaunchRecorder.h"
#include "externalTool.h"
#include "testMain.h"

#include "OM/field/omCalcField.h"
#include "OM/field/omLabelField.h"
#include "OM/field/omNumberField.h"
#include "OM/field/omObjField.h"
#include "OM/field/omStringField.h"
#include "OM/omObject.h"
#include "aDetail/areaDetail.h"
#include "aDetail/attachedFiles.h"
#include "classes/usefulFunctions.h"
#include "control/ctrlObjGoto.h"
#include "control/scrollPlainTextEdit.h"
#include "mainWindow/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QDate>
#include <QDir>
#include <QFileSystemWatcher>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>

using namespace Enums;

// The detail pane of Clients in the request protocol's example project, with fields of every kind
// added: its tabs and controls, how it shows an answer, its buttons, its attached files and its
// Documents button.
class TestAreaDetail : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase once and cleanup after each test function and each data row; a
    // function ending in _data supplies the rows for its namesake. The helpers further down are
    // not slots, so they are not run as tests.
    void initTestCase();
    void cleanup();
    void tabsAndControls();
    void objectWithoutFields();
    void values_data();
    void values();
    void answersThatDoNotFit();
    void recordButtons();
    void goesToLinkedRecords();
    void filesOfAProjectServedHere();
    void fileWithoutAProgramSaysWhereItIs();
    void namesThatAreNoFileNameTouchNothing();
    void filesOfARemoteProject();
    void watchedFileSavedByRenameIsWatchedAgain();
    void documentsButtonOfAProjectServedHere_data();
    void documentsButtonOfAProjectServedHere();
    void documentsButtonOfARemoteProject();

private:
    // Clients with one more field of each kind the example lacks, tab titles, and Files on tab 2.
    void extendClients();
    // The caller owns the pane.
    areaDetail *makeDetail();
    omField *addField(int kind, int id, const QString &name, int tab = 1);
    QString text(areaDetail *detail, int fieldId) const;
    // Turns a field id into the pane's position for it, or -1 when the field has none, as with
    // hidden and password fields.
    static int positionOf(areaDetail *detail, int fieldId);
    // A detail answer for the pane: the given values by field id, the others empty, then the
    // record 9 for the City link.
    static QString answer(areaDetail *detail, const QHash<int, QString> &values);
    QString filesFolder() const;
    void writePicture(const QString &path, int width, int height);
    QStringList itemTexts(QListWidget *list) const;

    ExampleProject m_project;
    // Points into m_project, which keeps the window; it is not deleted here.
    MainWindow *m_window = nullptr;
};

void TestAreaDetail::initTestCase()
{
    QString problem;
    QVERIFY2(m_project.open(&problem), qPrintable(problem));
    m_window = m_project.window;
    // The expected dates in values_data, such as 01.01.2000, depend on this format.
    usefulFunctions::instance->assignDateFormat("dd.MM.yyyy");
}

// Runs after the test's pane is gone, since the pane is held by a local unique_ptr. m_window is
// taken only once, in initTestCase, so the restored project has to keep the same window. The
// office fields go back to "nothing installed" so that no test inherits the Word version of the
// one before.
void TestAreaDetail::cleanup()
{
    m_project.restore();
    m_window->wordVersion = -1;
    m_window->excelVersion = -1;
    m_window->officeSuiteFound = false;
}

// Appends to the shared object, which holds the field from then on. The pointer is returned so
// that callers can cast it to the class of its kind; the cast is unchecked, so kind and class must
// agree.
omField *TestAreaDetail::addField(int kind, int id, const QString &name, int tab)
{
    omField *field = omField::createField(kind, id, name);
    field->tab = tab;
    m_window->getObject(3)->fields.append(field);
    return field;
}

// Has to run before makeDetail, and once per test, since each call appends the same ids again.
void TestAreaDetail::extendClients()
{
    omObject *clients = m_window->getObject(3);
    // Titles go by tab number from 1, so a field with tab 2 lands under Files.
    clients->tabTitles = "Main,Files,Hidden,Secret";
    static_cast<omNumberField *>(clients->fieldById(9))->suffix = "EUR";
    static_cast<omStringField *>(addField(FFT_String, 30, "Notes"))->subtype = SS_Text;
    static_cast<omStringField *>(addField(FFT_String, 31, "Mail"))->subtype = SS_Email;
    addField(FFT_Time, 32, "At");
    auto days = static_cast<omCalcField *>(addField(FFT_Calculation, 33, "Due"));
    // With this result kind the value is shown as a date: 2451546 becomes 02.01.2000.
    days->resultKind = 2;
    // A label named with dashes becomes a horizontal line instead of a text, which tabsAndControls
    // checks through horLine_.
    auto line = static_cast<omLabelField *>(addField(FFT_Label, 34, "---"));
    Q_UNUSED(line)
    static_cast<omLabelField *>(addField(FFT_Label, 35, "Coloured"))->colour = "#00ff00";
    addField(FFT_File, 36, "Photo", 2);
    addField(FFT_File, 37, "Contract", 2);
    addField(FFT_File, 38, "Scan", 2);
    // This is the sole field of tab 3, so hiding it makes the whole tab disappear.
    addField(FFT_Number, 39, "Hidden number", 3)->display = DM_Hidden;
    static_cast<omStringField *>(addField(FFT_String, 40, "Password", 4))->subtype = SS_Password;
    auto kind = static_cast<omObjField *>(addField(FFT_Object, 41, "Kind"));
    // Without a linked object the value is taken as the id of an object or form of the structure,
    // and its name is shown. It also adds no record column to the request.
    kind->linkedObjectId = 0;
}

// The pane is detached from the window so that the test's unique_ptr is its only owner. setParent
// hides a widget, so show() has to come after it; without it the isVisible checks on the buttons
// would fail whatever the pane did.
areaDetail *TestAreaDetail::makeDetail()
{
    auto detail = new areaDetail(m_window, m_window->getObject(3));
    detail->setParent(nullptr);
    detail->resize(700, 500);
    detail->show();
    return detail;
}

// fieldIds maps position to field id, so this is a search by value.
int TestAreaDetail::positionOf(areaDetail *detail, int fieldId)
{
    return detail->fieldIds.key(fieldId, -1);
}

// Walks the columns in the pane's own order and looks each one up by field id. A field without a
// value still adds an empty part, because the number of parts has to match the request. With only
// field 36 given as photo.png, the text starts with photo.png, goes on with empty parts and ends
// in 9.
QString TestAreaDetail::answer(areaDetail *detail, const QHash<int, QString> &values)
{
    QStringList parts;
    for (auto it = detail->columns.constBegin(); it != detail->columns.constEnd(); ++it)
        parts << values.value(detail->fieldIds.value(it.key()));
    parts << "9";
    return parts.join("||,");
}

// Reads the shown text whatever the kind of control. Controls that are neither a line edit, a link
// control nor a text box are frames around a line edit, and the last branch relies on finding one
// there.
QString TestAreaDetail::text(areaDetail *detail, int fieldId) const
{
    QWidget *control = detail->findControl(positionOf(detail, fieldId));
    if (auto line = qobject_cast<QLineEdit *>(control))
        return line->text();
    if (auto go = qobject_cast<ctrlObjGoto *>(control))
        return go->line()->text();
    if (auto box = qobject_cast<scrollPlainTextEdit *>(control))
        return box->toPlainText();
    if (control)
        return control->findChild<QLineEdit *>()->text();
    return "(none)";
}

QString TestAreaDetail::filesFolder() const
{
    return m_window->projectSubDir(m_window->projectName, false).filePath("_files");
}

// The file format follows the suffix of the path. A failed QVERIFY returns from this helper only:
// the test counts as failed, but its remaining steps still run.
void TestAreaDetail::writePicture(const QString &path, int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QVERIFY(picture.save(path));
}

QStringList TestAreaDetail::itemTexts(QListWidget *list) const
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

void TestAreaDetail::tabsAndControls()
{
    extendClients();
    std::unique_ptr<areaDetail> detail(makeDetail());
    auto tabs = detail->findChild<QTabWidget *>("tabs_Detail");
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    // The tab whose only field is hidden goes; the one with only a password stays, empty.
    QCOMPARE(titles, (QStringList{"Main", "Files", "Secret"}));
    // Tabs are laid out from the last: the files of tab 2 come first in the request.
    const QList<QPair<int, QString>> names{{36, "ctrlFile"}, {5, "line_"},  {6, "date_"},   {7, "goto_"},
                                           {8, "line_"},     {9, "frameNumber_"}, {10, "radio_"}, {11, "combi_"},
                                           {15, "frameNumber_"}, {18, "flink_"}, {30, "text_"}, {31, "goto_"},
                                           {32, "time_"},    {33, "frameNumber_"}, {41, "goto_"}};
    QCOMPARE(positionOf(detail.get(), 36), 0);
    for (const auto &name : names) {
        const int position = positionOf(detail.get(), name.first);
        // File fields have no control of their own by position; they are items of the list checked
        // further down.
        if (name.first == 36)
            continue;
        // The object name is a prefix plus the position. The three file fields take 0 to 2, so
        // field 5 comes next and its control is line_3.
        QCOMPARE(detail->findControl(position)->objectName(), name.second + QString::number(position));
    }
    // Neither the password nor the hidden number gets a position, so neither is asked for or
    // filled.
    QCOMPARE(positionOf(detail.get(), 40), -1);
    QCOMPARE(positionOf(detail.get(), 39), -1);
    // The three file fields share one list, one item for each field.
    QCOMPARE(detail->fileIndexes, (QList<int>{0, 1, 2}));
    QVERIFY(detail->fileList(1));
    QCOMPARE(detail->fileList(1)->objectName(), QString("ctrlFile_1"));
    QCOMPARE(detail->fileList(1)->iconSize(), QSize(94, 94));
    QVERIFY(detail->findChild<QFrame *>("horLine_"));
    // Label fields: the example's own "Notes" and the coloured one added here.
    QStringList labels;
    for (const QLabel *label : detail->findChildren<QLabel *>("ll_")) {
        labels << label->text();
        // Checks both directions: the coloured label has its colour and the plain one does not.
        QCOMPARE(label->styleSheet().contains("#00ff00"), label->text() == "Coloured");
    }
    QCOMPARE(labels, (QStringList{"Notes", "Coloured"}));
    const auto control = [&](int fieldId) { return detail->findControl(positionOf(detail.get(), fieldId)); };
    QCOMPARE(control(9)->findChild<QLabel *>()->text(), QString("EUR"));
    QCOMPARE(control(9)->findChild<QLineEdit *>()->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    // A calculated date is centred, while a plain number is aligned to the right.
    QCOMPARE(control(33)->findChild<QLineEdit *>()->alignment(), Qt::Alignment(Qt::AlignCenter));
    QCOMPARE(control(31)->findChild<QPushButton *>()->objectName(), QString("goto_Email"));
    QCOMPARE(control(7)->findChild<QPushButton *>()->objectName(), QString("goto_Obj"));
    // The detail request asks for every column, then the record of each object link.
    QCOMPARE(detail->columnPart().split("||:").size(), 18 + 1);
    // Ten columns come from the example's own fields and eight from the twelve added ones: the two
    // labels, the hidden number and the password have none. A column is written as object and
    // field id. The City link, field 7, also names field 2 of object 4, which supplies the text it
    // shows.
    QVERIFY(detail->columnPart().startsWith("3||.36||:3||.37||:3||.38||:3||.5||:3||.6||:3||.7||,4||.2||:3||.8"));
    // The closing entry is field 7 once more, this time for the linked record. Field 41 is a link
    // as well but has no linked object, so it is not repeated.
    QVERIFY(detail->columnPart().endsWith("||:3||.41||:3||.7"));
    // The project's file folders are made for an object with files.
    const QDir project = m_window->projectSubDir(m_window->projectName, false);
    QVERIFY(project.exists("_files"));
    QVERIFY(project.exists("_cache/_thumbs"));
}

void TestAreaDetail::objectWithoutFields()
{
    omObject *clients = m_window->getObject(3);
    // The fields belong to the object, so they are deleted first, and the list is cleared at once
    // to leave no dangling pointers for the pane.
    qDeleteAll(clients->fields);
    clients->fields.clear();
    std::unique_ptr<areaDetail> detail(makeDetail());
    // Even with nothing to lay out, one tab remains to carry the buttons.
    QCOMPARE(detail->findChild<QTabWidget *>("tabs_Detail")->count(), 1);
    detail->setRecordId(42);
    QVERIFY(detail->findChild<QPushButton *>("btn_Edit")->isEnabled());
    QSignalSpy edits(detail.get(), &areaDetail::OpenModal);
    detail->findChild<QPushButton *>("btn_Edit")->click();
    // The button is enabled by the record id, yet with no fields a click must not ask for the
    // record dialog.
    QCOMPARE(edits.count(), 0);
}

void TestAreaDetail::values_data()
{
    QTest::addColumn<int>("fieldId");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("text") << 5 << "Anna" << "Anna";
    // Dates travel as Julian day numbers; 2451545 is 1 January 2000.
    QTest::newRow("date") << 6 << "2451545" << "01.01.2000";
    // Zero means no date and shows nothing, while for a number field it is a real value and shows
    // as 0.00.
    QTest::newRow("no date") << 6 << "0" << "";
    QTest::newRow("a date that is no number") << 6 << "x" << "";
    QTest::newRow("object link shows the linked key") << 7 << "Minsk" << "Minsk";
    QTest::newRow("number with its decimals") << 9 << "1234.5" << "1,234.50";
    QTest::newRow("zero shown") << 9 << "0" << "0.00";
    QTest::newRow("switch") << 10 << "Open" << "Open";
    // Each chosen value is enclosed in its own pair of # signs, and the pane joins them with a
    // comma.
    QTest::newRow("combination") << 11 << "#red##blue#" << "red, blue";
    QTest::newRow("multi-line text") << 30 << "line 1\nline 2" << "line 1\nline 2";
    // Times travel as four digits, 0930; a value that already has a colon is not read as a time
    // and leaves the control empty.
    QTest::newRow("time") << 32 << "0930" << "09:30";
    QTest::newRow("time with a colon") << 32 << "09:30" << "";
    QTest::newRow("calculated date") << 33 << "2451546" << "02.01.2000";
    // Field 41 tries the value as an object id, then as a form id, and shows the value itself when
    // neither exists.
    QTest::newRow("an object of the structure") << 41 << "4" << "Cities";
    QTest::newRow("a form of the structure") << 41 << "31" << "Client orders";
    QTest::newRow("neither") << 41 << "99" << "99";
}

void TestAreaDetail::values()
{
    QFETCH(int, fieldId);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    extendClients();
    std::unique_ptr<areaDetail> detail(makeDetail());
    // The answer needs the finished pane, because it is composed from the pane's columns.
    detail->FillData(answer(detail.get(), {{fieldId, value}}));
    QCOMPARE(text(detail.get(), fieldId), shown);
    QVERIFY(detail->findChild<QPushButton *>("btn_Copy")->isEnabled());
}

void TestAreaDetail::answersThatDoNotFit()
{
    std::unique_ptr<areaDetail> detail(makeDetail());
    // Without extendClients the pane has ten columns, and the record of the City link makes eleven
    // parts.
    const QString fitting = "Anna||,2451545||,Minsk||,vip||,1234.5||,Open||,#red#||,0||,0||,Minsk||,9";
    detail->FillData(fitting);
    QCOMPARE(text(detail.get(), 5), QString("Anna"));
    MessageCatcher catcher;
    // Twelve parts do not fit eleven places: nothing of the answer is shown, the former values go,
    // and Edit is disabled.
    detail->FillData(fitting + "||,extra");
    QCOMPARE(text(detail.get(), 5), QString());
    QVERIFY(!detail->findChild<QPushButton *>("btn_Edit")->isEnabled());
    // Fills the pane again, so that the next check proves that the empty answer cleared it.
    detail->FillData(fitting);
    // An empty answer also clears the controls but, unlike one of the wrong length, leaves Edit
    // enabled.
    detail->FillData(QString());
    QCOMPARE(text(detail.get(), 5), QString());
    QVERIFY(detail->findChild<QPushButton *>("btn_Edit")->isEnabled());
}

void TestAreaDetail::recordButtons()
{
    extendClients();
    std::unique_ptr<areaDetail> detail(makeDetail());
    QSignalSpy opens(detail.get(), &areaDetail::OpenModal);
    auto edit = detail->findChild<QPushButton *>("btn_Edit");
    // Before a record is set there is nothing to edit.
    QVERIFY(!edit->isEnabled());
    detail->setRecordId(42);
    edit->click();
    detail->findChild<QPushButton *>("btn_Copy")->click();
    // The Secret tab is the fourth: its own number goes to the record dialog.
    detail->findChild<QTabWidget *>("tabs_Detail")->setCurrentIndex(2);
    detail->findChild<QPushButton *>("btn_Edit4")->click();
    QCOMPARE(opens.count(), 3);
    // The arguments are the object, the record, the tab number and whether to copy; Edit and Copy
    // differ only in the last one.
    QCOMPARE(opens.at(0), (QList<QVariant>{3, 42, 1, false}));
    QCOMPARE(opens.at(1), (QList<QVariant>{3, 42, 1, true}));
    QCOMPARE(opens.at(2), (QList<QVariant>{3, 42, 4, false}));
    QCOMPARE(edit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    QVERIFY(!detail->findChild<QPushButton *>("btn_Documents")->isVisible());
    // A record id of -1 means no record and takes the buttons back to their first state.
    detail->setRecordId(-1);
    QVERIFY(!edit->isEnabled());
}

void TestAreaDetail::goesToLinkedRecords()
{
    std::unique_ptr<areaDetail> detail(makeDetail());
    QSignalSpy gotos(detail.get(), &areaDetail::Goto);
    // The third part is the text that the City link shows, and the last part is the record it
    // leads to.
    detail->FillData("Anna||,||,Minsk||,||,||,||,||,||,||,||,9");
    qobject_cast<ctrlObjGoto *>(detail->findControl(2))->findChild<QPushButton *>()->click();
    // A record part that is no number still lets the button emit, with -1 as the record.
    detail->FillData("Anna||,||,Minsk||,||,||,||,||,||,||,||,x");
    qobject_cast<ctrlObjGoto *>(detail->findControl(2))->findChild<QPushButton *>()->click();
    QCOMPARE(gotos.count(), 2);
    // The first argument is the linked object, 4, not the object of the pane.
    QCOMPARE(gotos.at(0), (QList<QVariant>{4, 9}));
    QCOMPARE(gotos.at(1), (QList<QVariant>{4, -1}));
}

void TestAreaDetail::filesOfAProjectServedHere()
{
    VEXA_REQUIRE_TOOL("file");
    extendClients();
    QVERIFY(QDir().mkpath(filesFolder()));
    writePicture(filesFolder() + "/photo.png", 400, 200);
    QFile gif(filesFolder() + "/anim.gif");
    // The file stays empty: the test only needs its name in the list and no thumbnail made from
    // it.
    QVERIFY(gif.open(QIODevice::WriteOnly));
    gif.close();
    std::unique_ptr<areaDetail> detail(makeDetail());
    QSignalSpy downloads(detail.get(), &areaDetail::DownloadFiles);
    detail->FillData(answer(detail.get(), {{36, "photo.png"}, {37, ""}, {38, "anim.gif"}}));
    QListWidget *list = detail->fileList(1);
    // The empty value keeps its item, so the rows stay in step with the file fields.
    QCOMPARE(itemTexts(list), (QStringList{"photo.png", "", "anim.gif"}));
    QCOMPARE(list->item(0)->toolTip(), QString("Photo"));
    const QString thumb = m_window->projectSubDir(m_window->projectName, false).filePath("_cache/_thumbs/photo.png");
    // With -b the tool prints no file name, just the description with the size. The 400 x 200
    // picture has to fit a square of 94, so it becomes 94 x 47.
    const ToolResult described = runTool("file", {"-b", thumb});
    QVERIFY2(described.out.contains("94 x 47"), described.out.constData());
    QVERIFY(!QFileInfo::exists(m_window->projectSubDir(m_window->projectName, false).filePath("_cache/_thumbs/anim.gif")));
    // The files already lie in the project folder, so nothing has to be fetched.
    QCOMPARE(downloads.count(), 0);

    FileOpenerRecorder opener;
    detail->fileDoubleClicked(list->item(0));
    QCOMPARE(opener.opened, QStringList{filesFolder() + "/photo.png"});
    // The original itself was opened rather than a fetched copy, so no watch is set, in contrast
    // to a remote project.
    QVERIFY(detail->watcher()->files().isEmpty());
}

// A double click on a file that no program of the desktop shows tells where the file is.
void TestAreaDetail::fileWithoutAProgramSaysWhereItIs()
{
    extendClients();
    QVERIFY(QDir().mkpath(filesFolder()));
    QFile file(filesFolder() + "/notes.xyz");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("notes");
    file.close();
    std::unique_ptr<areaDetail> detail(makeDetail());
    detail->FillData(answer(detail.get(), {{36, "notes.xyz"}, {37, ""}, {38, ""}}));
    QListWidget *list = detail->fileList(1);
    FileOpenerRecorder opener;
    // Makes the recorder report that no program took the file.
    opener.result = false;
    DialogAnswerer answerer;
    // Set up before the double click, because the message appears and is answered while the signal
    // is being handled.
    answerer.finishWith(0);
    // Emits the list's own signal, so the connection to the pane is tested too; other tests call
    // fileDoubleClicked directly.
    emit list->itemDoubleClicked(list->item(0));
    QCOMPARE(opener.opened, QStringList{filesFolder() + "/notes.xyz"});
    QCOMPARE(answerer.seenTexts(), QStringList{"No program on this computer can show the file \"notes.xyz\". It is in the folder "
                                               + QDir::toNativeSeparators(filesFolder()) + "."});
}

void TestAreaDetail::namesThatAreNoFileNameTouchNothing()
{
    extendClients();
    QVERIFY(QDir().mkpath(filesFolder()));
    const QDir project = m_window->projectSubDir(m_window->projectName, false);
    // A file beside the project folder that a "../" name would reach.
    QFile outside(project.filePath("../x.png"));
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.close();
    // Removed before the pane is made, so that a thumbnail found at the end can only come from
    // this test.
    QDir(project.filePath("_cache/_thumbs")).removeRecursively();
    std::unique_ptr<areaDetail> detail(makeDetail());
    QSignalSpy downloads(detail.get(), &areaDetail::DownloadFiles);
    // One name leads a folder up, one leads two folders up, and one is an absolute path.
    const QHash<int, QString> names{{36, "../x.png"}, {37, "../../x.png"}, {38, "/etc/passwd"}};
    detail->FillData(answer(detail.get(), names));
    FileOpenerRecorder opener;
    ProcessLaunchRecorder launcher;
    for (int row = 0; row < 3; ++row)
        detail->fileDoubleClicked(detail->fileList(1)->item(row));
    // No file is awaited at this point, so the call must open nothing.
    detail->OpenFileReady();
    // The same names are tried again as a remote project, where a double click would otherwise ask
    // for a download.
    m_window->setProjectKind(PT_Remote, false);
    detail->FillData(answer(detail.get(), names));
    for (int row = 0; row < 3; ++row)
        detail->fileDoubleClicked(detail->fileList(1)->item(row));
    QVERIFY(opener.opened.isEmpty());
    QVERIFY(launcher.started.isEmpty());
    QCOMPARE(downloads.count(), 0);
    // The file beside the project folder must be neither opened nor removed.
    QVERIFY(QFileInfo::exists(project.filePath("../x.png")));
    QCOMPARE(QDir(project.filePath("_cache/_thumbs")).entryList(QDir::Files), QStringList());
    QVERIFY(detail->watcher()->files().isEmpty());
}

void TestAreaDetail::filesOfARemoteProject()
{
    extendClients();
    m_window->setProjectKind(PT_Remote, false);
    QVERIFY(QDir().mkpath(filesFolder()));
    const QDir project = m_window->projectSubDir(m_window->projectName, false);
    // Emptied so that no thumbnail of an earlier test counts as already present, then made anew
    // for the file written next.
    QDir(project.filePath("_cache/_thumbs")).removeRecursively();
    QVERIFY(project.mkpath("_cache/_thumbs"));
    // A thumbnail of zero bytes is no thumbnail.
    QFile empty(project.filePath("_cache/_thumbs/scan.png"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    // The file itself is here but its thumbnail is not, so contract.png still belongs in the
    // request.
    writePicture(filesFolder() + "/contract.png", 10, 10);
    std::unique_ptr<areaDetail> detail(makeDetail());
    QSignalSpy downloads(detail.get(), &areaDetail::DownloadFiles);
    detail->FillData(answer(detail.get(), {{36, "photo.png"}, {37, "contract.png"}, {38, "scan.png"}}));
    QCOMPARE(downloads.count(), 1);
    // The flag is true when thumbnails are wanted and false when the files themselves are. All
    // three missing thumbnails go into one request.
    QCOMPARE(downloads.first(), (QList<QVariant>{QStringList{"photo.png", "contract.png", "scan.png"}, true}));
    QVERIFY(!QFileInfo::exists(project.filePath("_cache/_thumbs/scan.png")));
    // The thumbnails arrive.
    writePicture(project.filePath("_cache/_thumbs/photo.png"), 94, 47);
    detail->refreshThumbnails();
    QCOMPARE(detail->fileList(1)->item(0)->icon().availableSizes().value(0), QSize(94, 47));

    // A copy opened before is fetched again on a double click, and kept until the fresh one
    // has come...
    downloads.clear();
    // Row 1 is field 37, contract.png.
    detail->fileDoubleClicked(detail->fileList(1)->item(1));
    QVERIFY(QFileInfo::exists(filesFolder() + "/contract.png"));
    QCOMPARE(downloads.first(), (QList<QVariant>{QStringList{"contract.png"}, false}));
    FileOpenerRecorder opener;
    // Plays the part of the download: the fresh copy is in place before OpenFileReady says so.
    writePicture(filesFolder() + "/contract.png", 10, 10);
    detail->OpenFileReady();
    QCOMPARE(opener.opened, QStringList{filesFolder() + "/contract.png"});
    // A fetched copy is watched once opened, so that changes made to it can be noticed.
    QCOMPARE(detail->watcher()->files(), QStringList{filesFolder() + "/contract.png"});

    // ...and opened with another program as it is.
    downloads.clear();
    ProcessLaunchRecorder launcher;
    DialogAnswerer answerer;
    answerer.clickButton("ctrl_Cancel");
    QListWidget *list = detail->fileList(1);
    // The file menu opens on the list and is closed unused: it only tells the pane which list.
    QTimer::singleShot(0, [] {
        // Queued before the signal is emitted, so that it can fire while the menu is open.
        if (QWidget *menu = QApplication::activePopupWidget())
            menu->close();
    });
    emit list->customContextMenuRequested(list->visualItemRect(list->item(1)).center());
    // The action works on the selected files, so the item is selected before it is triggered.
    list->item(1)->setSelected(true);
    auto files = detail->findChild<attachedFiles *>();
    QVERIFY(files);
    QAction *openWith = nullptr;
    // Found by its shown text, which holds because the test program runs with English as the
    // current language.
    for (QAction *action : files->menu()->actions())
        if (action->text() == QLatin1String("Open with..."))
            openWith = action;
    QVERIFY(openWith);
    openWith->trigger();
    QCOMPARE(answerer.answered(), 1);
    // Choosing another program uses the copy at hand, unlike the double click before, and a
    // cancelled choice leaves that copy in place.
    QCOMPARE(downloads.count(), 0);
    QVERIFY(QFileInfo::exists(filesFolder() + "/contract.png"));
}

void TestAreaDetail::watchedFileSavedByRenameIsWatchedAgain()
{
    extendClients();
    m_window->setProjectKind(PT_Remote, false);
    QVERIFY(QDir().mkpath(filesFolder()));
    const QString path = filesFolder() + "/letter.txt";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("one");
    file.close();
    std::unique_ptr<areaDetail> detail(makeDetail());
    detail->FillData(answer(detail.get(), {{36, "letter.txt"}}));
    FileOpenerRecorder opener;
    detail->fileDoubleClicked(detail->fileList(1)->item(0));
    // Stands for the arriving download; OpenFileReady then opens the file and starts the watch.
    QFile again(path);
    QVERIFY(again.open(QIODevice::WriteOnly));
    again.write("two");
    again.close();
    detail->OpenFileReady();
    QCOMPARE(detail->watcher()->files(), QStringList{path});
    // Made only now, so that the writes before the watch do not count as changes.
    QSignalSpy changes(detail.get(), &areaDetail::FileChanged);
    // An editor saves by writing a new file and renaming it over the old one.
    QFile fresh(path + ".new");
    QVERIFY(fresh.open(QIODevice::WriteOnly));
    fresh.write("three");
    fresh.close();
    // QFile::rename does not overwrite, so the old file has to go first. QFileSystemWatcher drops
    // a path whose file is removed, so the pane must add it again.
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::rename(path + ".new", path));
    // The notice arrives through the event loop, hence the waiting check, and one save may be
    // noticed more than once.
    QTRY_VERIFY(changes.count() >= 1);
    QCOMPARE(changes.first().first().toString(), path);
    QTRY_COMPARE(detail->watcher()->files(), QStringList{path});
}

void TestAreaDetail::documentsButtonOfAProjectServedHere_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("word");
    QTest::addColumn<bool>("openOffice");
    QTest::addColumn<bool>("shown");
    // A Word version of -1 means no Word. The Calc rows depend on the office suite alone, the dotx
    // rows on the Word version alone.
    QTest::newRow("a Calc template without an office suite") << "card.ots" << -1 << false << false;
    QTest::newRow("a Calc template with one") << "card.ots" << -1 << true << true;
    QTest::newRow("a dotx with Word 11") << "card.dotx" << 11 << false << false;
    QTest::newRow("a dotx with Word 14") << "card.dotx" << 14 << false << true;
}

void TestAreaDetail::documentsButtonOfAProjectServedHere()
{
    QFETCH(QString, file);
    QFETCH(int, word);
    QFETCH(bool, openOffice);
    QFETCH(bool, shown);
    const QDir project = m_window->projectSubDir(m_window->projectName, false);
    // The rows share one project folder, so it is made anew to hold just the template of this row.
    QDir(project.filePath("Clients")).removeRecursively();
    QVERIFY(project.mkpath("Clients"));
    QFile templateFile(project.filePath("Clients/" + file));
    QVERIFY(templateFile.open(QIODevice::WriteOnly));
    templateFile.close();
    m_window->wordVersion = word;
    m_window->officeSuiteFound = openOffice;
    std::unique_ptr<areaDetail> detail(makeDetail());
    // An empty answer is enough to make the pane look for templates.
    detail->FillData(QString());
    QCOMPARE(detail->findChild<QPushButton *>("btn_Documents")->isVisible(), shown);
}

void TestAreaDetail::documentsButtonOfARemoteProject()
{
    m_window->setProjectKind(PT_Remote, false);
    m_window->wordVersion = 16;
    const QDir project = m_window->projectSubDir(m_window->projectName, false);
    // Removed so that the checks below show when the pane itself makes the folder.
    QDir(project.filePath("Clients")).removeRecursively();
    std::unique_ptr<areaDetail> detail(makeDetail());
    auto button = detail->findChild<QPushButton *>("btn_Documents");
    // The list starts with the object id; nothing after it means no templates, and then no folder
    // is made.
    detail->ProcessTemplatesList("3||;");
    QVERIFY(!project.exists("Clients"));
    detail->ProcessTemplatesList("3||;report.dotx:20240101120000||:macro.dotm:20240101120000");
    QVERIFY(button->isVisible());
    // Entries are a name and a time stamp. Of the two, only the dotx is usable, although Word 16
    // is set; the dotm is passed over.
    QCOMPARE(detail->templates.usable, QStringList{"report.dotx"});
    QVERIFY(project.exists("Clients"));
    // A list for another object, here 4, must leave the templates of this pane as they are.
    detail->ProcessTemplatesList("4||;other.dotx:20240101120000");
    QCOMPARE(detail->templates.usable, QStringList{"report.dotx"});
    // A new list for the same object replaces the old one; with only a dotm in it nothing usable
    // is left and the button goes.
    detail->ProcessTemplatesList("3||;macro.dotm:20240101120000");
    QVERIFY(!button->isVisible());
}

// The pane is a widget, so this program has to be built with VEXA_TEST_WIDGETS, which makes the
// application object a QApplication. The moc file follows because the Q_OBJECT class is defined in
// this source file.
VEXA_TEST_MAIN(TestAreaDetail)
#include "tst_areaDetail.moc"
