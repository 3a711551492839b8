/*
 * Drives the record dialog of object 22 through its widgets, then compares editor texts, held
 * values, write requests, stored files or database rows with what is expected. Dialogs attached to
 * a FakeHub are judged by their editors and by the request payloads the hub collected; dialogs
 * connected with connectRequests are saved for real and checked with SQL and in the project or
 * cloud folder. The tests share one open project window and change its objects, so cleanup runs
 * after each of them. Fields have to be in the object before a dialog is opened, because editor
 * names end in the field's position in that list.
 */
#include "CraftedFiles.h"
#include "DialogAnswerer.h"
#include "ExampleProject.h"
#include "FakeHub.h"
#include "MessageCatcher.h"
#include "ProjectFixture.h"
#include "WebDavServer.h"
#include "externalTool.h"
#include "testMain.h"

#include "OM/field/omCalcField.h"
#include "OM/field/omCompositeField.h"
#include "OM/field/omDateField.h"
#include "OM/field/omFLinkField.h"
#include "OM/field/omField.h"
#include "OM/field/omNumberField.h"
#include "OM/field/omObjField.h"
#include "OM/field/omPeriodField.h"
#include "OM/field/omRadioField.h"
#include "OM/field/omStringField.h"
#include "OM/field/omTimeField.h"
#include "OM/omObject.h"
#include "classes/storageInfo.h"
#include "classes/usefulFunctions.h"
#include "control/ctrlFile.h"
#include "form/formModal.h"
#include "mainWindow/MainWindow.h"
#include "network/netDefaults.h"
#include "widgets/fileChooser.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace Enums;

using Inputs = QList<QPair<QString, QString>>;

// The record dialog's editors and the values that follow them, on an object of the example
// project whose fields each test sets: the text forms values are read and set in, composite
// texts, calculations (also ones that use each other), and attached files of a local project.
class TestFormModalFields : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test calls this after each test function and, for data-driven tests, after each row, so a
    // row cannot count on what the row before it set up in the window.
    void cleanup();
    // Qt Test pairs a slot with the one of the same name plus "_data": the data slot fills a
    // table, and the test then runs once for each row and reads it with QFETCH.
    void editorValues_data();
    void editorValues();
    void datesTypedIntoTheCalendar_data();
    void datesTypedIntoTheCalendar();
    void compositeTexts_data();
    void compositeTexts();
    void longCompositeIsStoredWhole();
    void calculations_data();
    void calculations();
    void periodsAndCopiedValues_data();
    void periodsAndCopiedValues();
    void valuesOfFieldsWithoutEditors();
    void cyclicCalculationsStop_data();
    void cyclicCalculationsStop();
    void attachedFilesOfALocalProject();
    void tooLargePictureIsKeptAsAFile();
    void attachedFilesInTheCloud_data();
    void attachedFilesInTheCloud();
    void attachedFileAfterARefusedSave_data();
    void attachedFileAfterARefusedSave();
    void emptyDateFeedsItsDependents_data();
    void emptyDateFeedsItsDependents();
    void timeThatIsNoTimeHoldsTheSave();
    void storedFileTakesTheNewName();
    void linkedCalculationKeepsItsSuffix();

private:
    // Notes (object 22) with the fields of these tests; the composite and the calculation take
    // the given formulas.
    omObject *prepareObject(const QString &composite, const QString &calculation);
    // Opens the dialog for a new record of object 22 with its requests going to the hub. The
    // caller deletes the dialog, and does so while the hub still exists.
    formModal *openNew(FakeHub *hub);

    // One project serves the whole class; what a test changes in its objects stays visible to the
    // following tests until it is put back.
    ExampleProject m_project;
    // Borrowed from m_project in initTestCase and not deleted here.
    MainWindow *m_window = nullptr;
};

namespace {

// Types a text into the editor with that object name, as a user does.
void typeInto(QWidget *dialog, const QString &name, const QString &text)
{
    // Searches below the widget it is given, so passing a file control instead of the whole dialog
    // reaches that control's own "lineEdit". When nothing is found, QVERIFY2 records the failure
    // and returns from this helper only; the calling test goes on.
    QWidget *editor = dialog->findChild<QWidget *>(name);
    QVERIFY2(editor, qPrintable(name));
    // Selecting first makes the typed text replace the old one. Editors of other classes get no
    // selection, so the Delete below acts at their cursor only.
    if (auto line = qobject_cast<QLineEdit *>(editor))
        line->selectAll();
    else if (auto spin = qobject_cast<QAbstractSpinBox *>(editor))
        spin->selectAll();
    // Delete is pressed separately so that an empty text also works: the input {"date_5", ""}
    // clears the date, where typing no keys at all would leave it as it was.
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, text);
}

// The date that many days ago in the application's own date format, ready to be typed. A negative
// count goes forward: today(-3) is three days from now.
QString today(int daysBefore)
{
    return QDate::currentDate().addDays(-daysBefore).toString(usefulFunctions::instance->dateFormat());
}

} // namespace

void TestFormModalFields::initTestCase()
{
    // The project is opened once for all tests. If this fails, Qt Test skips the test functions,
    // so m_window is not used while null.
    QString problem;
    QVERIFY2(m_project.open(&problem), qPrintable(problem));
    m_window = m_project.window;
}

void TestFormModalFields::cleanup()
{
    // Tests replace or append fields of objects 22 and 3, which belong to the window and outlive a
    // dialog.
    m_project.restore();
    // The cloud test points the window at a server that ends with that test. A default storageInfo
    // takes away its type, address and authorisation, so tests of local files do not go there, and
    // the row without authorisation starts with none.
    m_window->storage = storageInfo();
    // Put in by compositeTexts for its constant row; removing a key that is absent does nothing,
    // so this suits the other tests too.
    m_window->getConstants()->remove("VAT");
}

// Editors, in control-number order: Name edit_0, City edit_1, Status edit_2, Sum (2 decimals)
// dspin_3, Code edit_4, D (typed date) date_5, Number dspin_6, Comp composite_7, Text text_8,
// T (typed time) ctrlTimeString_9, Calc (2 decimals) lineCalcNum_10, Start (typed date) date_11,
// Sw (list A, B) comboRadio_12.
omObject *TestFormModalFields::prepareObject(const QString &composite, const QString &calculation)
{
    // The object's former fields are deleted, not just taken out of the list, so a field pointer
    // got before this call must not be used afterwards.
    omObject *notes = m_window->getObject(22);
    qDeleteAll(notes->fields);
    notes->fields.clear();
    // Appends in call order, which fixes the control numbers: a field's editor number is its
    // position from 0, while its id is given by hand. Here the id is one more than the number, so
    // field 6 is edited in date_5. A field inserted in the middle would shift the editor names of
    // those after it.
    const auto add = [notes](int kind, int id, const char *name) {
        omField *field = omField::createField(kind, id, name);
        notes->fields.append(field);
        return field;
    };
    add(FFT_String, 1, "Name");
    add(FFT_String, 2, "City");
    add(FFT_String, 3, "Status");
    // The casts are unchecked: each relies on createField returning the class that belongs to the
    // kind passed, so the kind and the cast have to be changed together.
    static_cast<omNumberField *>(add(FFT_Number, 4, "Sum"))->decimals = 2;
    add(FFT_String, 5, "Code");
    // View 1 gives a text line for the date; tests of the calendar editor set it back to 0 before
    // they open the dialog.
    static_cast<omDateField *>(add(FFT_Date, 6, "D"))->view = 1;
    add(FFT_Number, 7, "Number");
    static_cast<omCompositeField *>(add(FFT_Composite, 8, "Comp"))->formula = composite;
    static_cast<omStringField *>(add(FFT_String, 9, "Text"))->subtype = 2;
    static_cast<omTimeField *>(add(FFT_Time, 10, "T"))->view = 1;
    auto calc = static_cast<omCalcField *>(add(FFT_Calculation, 11, "Calc"));
    calc->formula = calculation;
    calc->decimals = 2;
    static_cast<omDateField *>(add(FFT_Date, 12, "Start"))->view = 1;
    auto sw = static_cast<omRadioField *>(add(FFT_Switch, 13, "Sw"));
    sw->view = 1;
    sw->variants = QStringList{"A", "B"};
    // Lies above the ids that tests give to their extra fields of this object, which go up to 18.
    notes->nextFieldId = 20;
    return notes;
}

formModal *TestFormModalFields::openNew(FakeHub *hub)
{
    // The first argument after the window, -1, stands where other tests give initForm a record id
    // too: there is no record yet, so nothing has to be read before typing.
    auto dialog = new formModal(m_window, -1, 22, {1}, 1, false, false);
    // Attached before initForm and LoadData, so that requests made while the form is filled
    // already find the hub.
    hub->attach(dialog);
    dialog->initForm(-1, false, true, true);
    dialog->LoadData();
    return dialog;
}

void TestFormModalFields::editorValues_data()
{
    // The editor name matters only in rows with typed set, where keys are sent to that widget; the
    // other rows reach the control by its number.
    QTest::addColumn<QString>("editor");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("ctrlNo");
    QTest::addColumn<int>("fieldId");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("expected");
    // flags: l link record id, d day number, t time display, c combination text
    QTest::newRow("a line loses outer blanks and doubled inner ones")
        << "edit_0" << true << "  a   b  " << 0 << 1 << "" << "a b";
    // In a write request "||" separates the parts, as in "6||,...||:", so a value must not bring
    // its own. From "x||y|" the pair goes first and then the last bar, which leaves "xy"; a text
    // of several lines keeps its line break.
    QTest::newRow("a line loses || and a trailing |") << "edit_0" << true << "x||y|" << 0 << 1 << "" << "xy";
    QTest::newRow("a text loses || and a trailing |") << "text_8" << false << "x||y\nz|" << 8 << 9 << "" << "xy\nz";
    // Comma and point are both taken as the decimal sign, and the value is read back with a point
    // and the field's two decimals: "3,5" gives "3.50".
    QTest::newRow("a number typed with a comma") << "dspin_3" << true << "3,5" << 3 << 4 << "" << "3.50";
    QTest::newRow("a number set with a point") << "dspin_3" << false << "1234.5" << 3 << 4 << "" << "1234.50";
    // The angle brackets mark a day number that the test turns into a date text, since the text
    // depends on the date format in use.
    QTest::newRow("a day number shows as a date") << "date_5" << false << "2457024" << 5 << 6 << "" << "<2457024>";
    QTest::newRow("a date reads as its day number") << "date_5" << false << "2457024" << 5 << 6 << "d" << "2457024";
    // A day number of 0 means no date, so it has to read back as an empty value and not as some
    // day in the far past.
    QTest::newRow("0 empties a typed date") << "date_5" << false << "0" << 5 << 6 << "d" << "";
    QTest::newRow("a date that cannot be read is none") << "date_5" << true << "32.13.2020" << 5 << 6 << "d" << "";
    // The same empty time reads in two ways: "?" for display, but empty for storage, so that the
    // question mark never gets into a record.
    QTest::newRow("an empty time shows ?") << "ctrlTimeString_9" << false << "" << 9 << 10 << "t" << "?";
    QTest::newRow("an empty time is stored empty") << "ctrlTimeString_9" << false << "" << 9 << 10 << "" << "";
    QTest::newRow("a time in both forms") << "ctrlTimeString_9" << false << "0930" << 9 << 10 << "t" << "09:30";
    // Signs that meet are merged before the formula is computed: 1+-2 becomes 1-2, which is -1,
    // and 1--2 becomes 1+2, which is 3. This happens when a negative value is put in after an
    // operator. The two decimals come from the Calc field.
    QTest::newRow("1+-2 is 1-2") << "frameCalc_10" << false << "1+-2" << 10 << 11 << "" << "-1.00";
    QTest::newRow("1--2 is 1+2") << "frameCalc_10" << false << "1--2" << 10 << 11 << "" << "3.00";
    // The list has only A and B; a value outside it, such as X, falls back to the first entry
    // instead of leaving the switch without a choice.
    QTest::newRow("a switch value it has not selects the first") << "comboRadio_12" << false << "X" << 12 << 13 << ""
                                                                 << "A";
    QTest::newRow("a switch value it has") << "comboRadio_12" << false << "B" << 12 << 13 << "" << "B";
}

void TestFormModalFields::editorValues()
{
    QFETCH(QString, editor);
    QFETCH(bool, typed);
    QFETCH(QString, value);
    QFETCH(int, ctrlNo);
    QFETCH(int, fieldId);
    QFETCH(QString, flags);
    QFETCH(QString, expected);
    // For "<2457024>", nine characters, mid(1, 7) cuts out the digits between the brackets, and
    // dateText writes that day as the dialog does.
    if (expected.startsWith('<'))
        expected = formModal::dateText(expected.mid(1, expected.size() - 2).toLongLong());
    prepareObject(QString(), QString());
    FakeHub hub;
    // A QPointer turns null when the dialog is deleted, so a dialog that deletes itself leaves no
    // dangling pointer here, and the delete at the end is harmless on null.
    QPointer<formModal> dialog = openNew(&hub);
    if (typed)
        typeInto(dialog, editor, value);
    else
        dialog->findControlSetValue(ctrlNo, value, false);
    // The last four arguments are the flags l, d, t and c in that order; a flag is on when its
    // letter occurs in the row's text. The rows use none of them, d, or t.
    QCOMPARE(dialog->getControlValue(ctrlNo, fieldId, flags.contains('l'), flags.contains('d'), flags.contains('t'),
                                     flags.contains('c')),
             expected);
    delete dialog;
}

void TestFormModalFields::datesTypedIntoTheCalendar_data()
{
    QTest::addColumn<QString>("typed");
    // Says whether Tab leaves the editor before Save. Without it the typed text has not been
    // through a focus change, so the save itself has to read it.
    QTest::addColumn<bool>("leave");
    QTest::addColumn<QDate>("date");
    QTest::newRow("the user's format, the editor left") << "15.03.1990" << true << QDate(1990, 3, 15);
    QTest::newRow("saved at once, the editor never left") << "15.03.1990" << false << QDate(1990, 3, 15);
    // Day before month also holds with other separators: 5/3/2001 is 5 March, not 3 May.
    QTest::newRow("another separator and one-digit parts") << "5/3/2001" << true << QDate(2001, 3, 5);
    QTest::newRow("a short year") << "15.03.90" << true << QDate(1990, 3, 15);
    // An invalid QDate in the last column means that the text must be refused. 31.02.1990 has the
    // right form but names no day, and it must not be moved to a day in March.
    QTest::newRow("no such day: refused") << "31.02.1990" << true << QDate();
    QTest::newRow("no date at all, saved at once: refused") << "15.3x" << false << QDate();
}

// A date typed into the calendar editor, wherever the click put the cursor, is read as typed;
// a text that is no date is refused where it stands, and the record waits for a date.
void TestFormModalFields::datesTypedIntoTheCalendar()
{
    QFETCH(QString, typed);
    QFETCH(bool, leave);
    QFETCH(QDate, date);
    omObject *notes = prepareObject(QString(), QString());
    // prepareObject makes D a text line; view 0 gives the QDateEdit this test looks for. It must
    // be set before openNew builds the editors.
    static_cast<omDateField *>(notes->fieldById(6))->view = 0;
    FakeHub hub;
    QPointer<formModal> dialog = openNew(&hub);
    // Runs on every way out, including the early return of a failed check. It is declared after
    // the hub and so runs before the hub is destroyed.
    const auto closing = qScopeGuard([&dialog] { delete dialog; });
    dialog->show();
    // Focus can only be tested in an active window, and the checks of hasFocus below depend on it.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    auto editor = dialog->findChild<QDateEdit *>("date_5");
    QVERIFY(editor);
    // Kept to show later that a refused text leaves the editor's date unchanged.
    const QDate before = editor->date();
    auto line = editor->findChild<QLineEdit *>();
    // The click lands in the middle of the line and puts the cursor inside the text or behind it;
    // the typed date must still replace what was there rather than be mixed into it.
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() / 2, line->height() / 2));
    QVERIFY(editor->hasFocus());
    QTest::keyClicks(editor, typed);
    if (leave)
        QTest::keyClick(editor, Qt::Key_Tab);
    auto save = dialog->findChild<QPushButton *>("ctrl_Save");
    // click() triggers the button without moving the focus, unlike a real mouse click, so in the
    // rows without Tab the editor is still the focused widget while the save runs.
    save->click();
    const QList<QByteArray> writes = hub.payloads(RC_Add_Copy);
    if (date.isValid()) {
        QCOMPARE(editor->date(), date);
        QCOMPARE(editor->text(), date.toString(usefulFunctions::instance->dateFormat()));
        QVERIFY(editor->styleSheet().isEmpty());
        QCOMPARE(writes.size(), 1);
        // The request carries the field id and the Julian day number, not the text: 15 March 1990
        // goes out as "6||,2447966||:".
        QVERIFY2(writes.first().contains("6||," + QByteArray::number(date.toJulianDay()) + "||:"), writes.first().constData());
    } else {
        // Date and text differ on purpose after a refusal: the editor keeps its former date, while
        // the typed text stays visible for the user to correct.
        QCOMPARE(editor->date(), before);
        QCOMPARE(editor->text(), typed);
        QVERIFY(editor->styleSheet().contains("255, 170, 170"));
        QVERIFY(writes.isEmpty());
        // Holds in the row with Tab as well, so the refusal brings the user back to the field that
        // needs correcting.
        QVERIFY(editor->hasFocus());
        // A day picked in the calendar replaces the refused text.
        emit editor->calendarWidget()->clicked(QDate(2001, 2, 3));
        QCOMPARE(editor->date(), QDate(2001, 2, 3));
        QCOMPARE(editor->text(), QDate(2001, 2, 3).toString(usefulFunctions::instance->dateFormat()));
        QVERIFY(editor->styleSheet().isEmpty());
    }
    // VEXA_GRAB_DIR keeps a picture of the dialog for a look.
    if (!qEnvironmentVariableIsEmpty("VEXA_GRAB_DIR"))
        dialog->grab().save(QDir(qEnvironmentVariable("VEXA_GRAB_DIR")).filePath(QString("calendarDate_%1.png").arg(date.isValid())));
}

void TestFormModalFields::compositeTexts_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<Inputs>("inputs");
    QTest::addColumn<QString>("expected");
    // City is typed twice, and only the later value may show, so the composite has to be worked
    // out again on each change.
    QTest::newRow("values and a function, following a change")
        << "[Name] [Upper(City)]" << Inputs{{"edit_0", "Anna"}, {"edit_1", "Riga"}, {"edit_1", "Oslo"}} << "Anna OSLO";
    // Texts inside a formula stand between doubled single quotes; the part before the colon is
    // taken when the condition holds, the part after it otherwise.
    QTest::newRow("a condition that holds") << "[String(Status=Open?''Yes'':''No'')]" << Inputs{{"edit_2", "Open"}}
                                            << "Yes";
    QTest::newRow("a condition that fails") << "[String(Status=Open?''Yes'':''No'')]"
                                            << Inputs{{"edit_2", "Closed"}} << "No";
    // Sum has two decimals, so its text is not simply "0"; the comparison has to be by number, or
    // this row would show the value instead of "none".
    QTest::newRow("a zero number compares with 0") << "[String(Sum=0?''none'':Sum)]" << Inputs{{"dspin_3", "0"}}
                                                   << "none";
    QTest::newRow("otherwise the value") << "[String(Sum=0?''none'':Sum)]" << Inputs{{"dspin_3", "5"}} << "5.00";
    // The width counts all characters: 42 is two long, so three zeros go in front. Where the width
    // is no number, the item stays as it was written.
    QTest::newRow("Fill pads with zeros") << "[Fill(Number,5)]" << Inputs{{"dspin_6", "42"}} << "00042";
    QTest::newRow("Fill without a width stays") << "[Fill(Number,x)]" << Inputs{{"dspin_6", "42"}}
                                                << "[Fill(Number,x)]";
    // Positions count from 1, and negative ones from the end: in XYZ, 2 is Y and -1 is Z. Position
    // 9 lies behind the end and 0 is no position; both give an empty text, which leaves the two
    // bars side by side.
    QTest::newRow("characters by position") << "[2(Code)][-1(Code)]|[9(Code)]|[0(Code)]" << Inputs{{"edit_4", "XYZ"}}
                                            << "YZ||";
    // A date follows other rules than a string: [3(D)] gives 1, though the third character of the
    // typed 13.12.2026 is a point, and [0(D)] stays as written where [0(Code)] turns empty.
    QTest::newRow("parts of a date") << "[Day(D)]/[Month(D)]/[Year(D)] [3(D)] [0(D)]"
                                     << Inputs{{"date_5", "13.12.2026"}} << "13/12/2026 1 [0(D)]";
    QTest::newRow("parts of an empty date are empty") << "[Day(D)]/[Month(D)]/[Year(D)]" << Inputs{} << "//";
    // An item with an unknown field or function, or a function that does not suit the field, is
    // left in brackets, so a mistake in a formula stays visible in the text.
    QTest::newRow("unknown items stay") << "[Nowhere] [Frobnicate(Name)] [Image(Name)]" << Inputs{{"edit_0", "A"}}
                                        << "[Nowhere] [Frobnicate(Name)] [Image(Name)]";
    QTest::newRow("a constant") << "[VAT]%" << Inputs{} << "21%";
    // The name typed is itself "[City]". Values are put in during one pass over the formula, so
    // the brackets in a value are plain text and do not become Oslo.
    QTest::newRow("a value is never read again") << "[Name]/[City]" << Inputs{{"edit_0", "[City]"}, {"edit_1", "Oslo"}}
                                                 << "[City]/Oslo";
}

void TestFormModalFields::compositeTexts()
{
    QFETCH(QString, formula);
    QFETCH(Inputs, inputs);
    QFETCH(QString, expected);
    // Set for every row, though only the VAT row uses it; cleanup takes it out again.
    m_window->getConstants()->insert("VAT", "21");
    prepareObject(formula, QString());
    FakeHub hub;
    QPointer<formModal> dialog = openNew(&hub);
    for (const auto &input : inputs)
        typeInto(dialog, input.first, input.second);
    // Typing is followed at once: the text is compared without waiting for events.
    QCOMPARE(dialog->findChild<QLineEdit *>("composite_7")->text(), expected);
    delete dialog;
}

// A composite text longer than a line can hold (32767 characters) is written to the record whole.
void TestFormModalFields::longCompositeIsStoredWhole()
{
    // The typed 7 is padded to 40000 characters, which is more than a QLineEdit accepts by
    // default, so the stored value cannot simply be taken from the editor.
    prepareObject("[Fill(Number,40000)]", QString());
    QSqlQuery sql(*m_window->getDB(false));
    // The fields made by prepareObject need columns in table t22, named f plus the id; the date
    // fields 6 and 12 have a _d and an _m column besides. The results are not checked, because a
    // column that exists already makes its statement fail without harm.
    for (const QString &column : QString("1 2 3 4 5 6 6_d 6_m 7 8 9 10 11 12 12_d 12_m 13").split(' '))
        sql.exec(QString("ALTER TABLE t22 ADD COLUMN f%1").arg(column));
    DialogAnswerer answerer;
    QPointer<formModal> dialog = new formModal(m_window, -1, 22, {1}, 1, false, false);
    // Here the window handles the requests instead of a FakeHub, so the record really reaches the
    // database and can be read back.
    m_window->connectRequests(dialog.data());
    // UpdateCaller tells that the record was saved. The spy has to be in place before Save is
    // clicked, or the signal could be missed.
    QSignalSpy updated(dialog.data(), SIGNAL(UpdateCaller(bool, int, int, int)));
    dialog->initForm(-1, false, true, true);
    dialog->LoadData();
    typeInto(dialog, "edit_0", "long");
    typeInto(dialog, "dspin_6", "7");
    dialog->findChild<QPushButton *>("ctrl_Save")->click();
    QTRY_COMPARE(updated.size(), 1);
    // No message box may have come up on the way: a text cut short with a warning would count as a
    // failure too.
    QCOMPARE(answerer.seenTexts(), QStringList());
    QVERIFY(sql.exec("SELECT f8 FROM t22 WHERE f1 = 'long'") && sql.next());
    const QString stored = sql.value(0).toString();
    QCOMPARE(stored.size(), 40000);
    // Both ends of the value are covered by size and ending together: 39999 zeros and then the 7.
    QVERIFY(stored.endsWith("07"));
    sql.exec("DELETE FROM t22 WHERE f1 = 'long'");
    delete dialog;
}

void TestFormModalFields::calculations_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<Inputs>("inputs");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("marked");
    QTest::newRow("numbers") << "[Sum]*[Number]" << Inputs{{"dspin_3", "2.5"}, {"dspin_6", "4"}} << "10.00" << false;
    // Number is left empty: 2.5 * 0 + 1 is 1, so the field still gives a result and is not marked.
    QTest::newRow("a number not entered counts as 0") << "[Sum]*[Number]+1" << Inputs{{"dspin_3", "2.5"}} << "1.00"
                                                      << false;
    // Dates enter a formula as day numbers, so a difference is in days: 13 December less 3
    // December is 10.
    QTest::newRow("days between dates") << "[D]-[Start]" << Inputs{{"date_5", "13.12.2026"}, {"date_11", "03.12.2026"}}
                                        << "10.00" << false;
    // The start is computed when the table is filled, so the row gives 10 on whatever day it runs.
    QTest::newRow("today") << "[~today]-[Start]" << Inputs{{"date_11", today(10)}} << "10.00" << false;
    QTest::newRow("an operand that is no number stays, and is marked")
        << "[Name]+[Sum]" << Inputs{{"edit_0", "x"}, {"dspin_3", "1"}} << "" << true;
    // An empty date is treated unlike an empty number: as 0 it would give a huge day count, so the
    // result is empty and the editor is marked.
    QTest::newRow("a date not entered is marked") << "[D]-[Start]" << Inputs{{"date_11", "03.12.2026"}} << "" << true;
}

void TestFormModalFields::calculations()
{
    QFETCH(QString, formula);
    QFETCH(Inputs, inputs);
    QFETCH(QString, expected);
    QFETCH(bool, marked);
    prepareObject(QString(), formula);
    FakeHub hub;
    QPointer<formModal> dialog = openNew(&hub);
    for (const auto &input : inputs)
        typeInto(dialog, input.first, input.second);
    auto line = dialog->findChild<QLineEdit *>("lineCalcNum_10");
    QCOMPARE(line->text(), expected);
    // Compared in both directions: a row that computes must also be free of the marking colour.
    QCOMPARE(line->styleSheet().contains("255, 248, 153"), marked);
    delete dialog;
}

void TestFormModalFields::periodsAndCopiedValues_data()
{
    // Each end of the period is the id of a date field, as text, or "~today": "12" is Start,
    // edited in date_11, and "6" is D, edited in date_5.
    QTest::addColumn<QString>("date1");
    QTest::addColumn<QString>("date2");
    QTest::addColumn<Inputs>("inputs");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("copiedDate");
    QTest::addColumn<QString>("copiedNumber");
    // Period P (days) calcPeriod_13 between date1 and date2; DC date_14 copies [D]; NC dspin_15
    // copies [Sum].
    QTest::newRow("from a date to today") << "12" << "~today" << Inputs{{"date_11", today(-10)}} << "10 days" << ""
                                          << "0.0";
    // The period is date1 less date2. With Start three days ago, today less Start is 3 days; had
    // the two ends been swapped, the result would be negative.
    QTest::newRow("from today to a date") << "~today" << "12" << Inputs{{"date_11", today(3)}} << "3 days" << ""
                                          << "0.0";
    // Start lies three days ahead, so today less Start is -3, and the field's negativeText appears
    // in place of a number of days.
    QTest::newRow("a negative period shows its text") << "~today" << "12" << Inputs{{"date_11", today(-3)}}
                                                      << "(before)" << "" << "0.0";
    QTest::newRow("nothing while the date is empty") << "~today" << "12" << Inputs{} << "" << "" << "0.0";
    // Start less D is 13 less 3 December, 10 days. Sum is typed with a comma and shown with two
    // decimals, but the copy uses its own single decimal: 2.5.
    QTest::newRow("two dates of the record, then copies")
        << "12" << "6" << Inputs{{"date_5", "03.12.2026"}, {"date_11", "13.12.2026"}, {"dspin_3", "2,5"}} << "10 days"
        << "03.12.2026" << "2.5";
    // D is typed and then cleared. Its dependents must not keep the old 10 days and date; the
    // number copy shows "0.0" because Sum was never entered.
    QTest::newRow("a date emptied again empties the period and the copy")
        << "12" << "6" << Inputs{{"date_5", "03.12.2026"}, {"date_11", "13.12.2026"}, {"date_5", ""}} << "" << ""
        << "0.0";
    // A period with no date field at either end has nothing to follow, so it stays empty although
    // Start is filled in.
    QTest::newRow("both today: no expression") << "~today" << "~today" << Inputs{{"date_11", today(10)}} << "" << ""
                                               << "0.0";
    // No field has the id 99. The period must stay empty, and opening the dialog and typing into
    // Start must still work.
    QTest::newRow("a field the object lacks: never set up") << "99" << "~today" << Inputs{{"date_11", today(-10)}}
                                                            << "" << "" << "0.0";
}

void TestFormModalFields::periodsAndCopiedValues()
{
    QFETCH(QString, date1);
    QFETCH(QString, date2);
    QFETCH(Inputs, inputs);
    QFETCH(QString, period);
    QFETCH(QString, copiedDate);
    QFETCH(QString, copiedNumber);
    omObject *notes = prepareObject(QString(), QString());
    auto p = static_cast<omPeriodField *>(omField::createField(FFT_Period, 14, "P"));
    p->date1 = date1;
    p->date2 = date2;
    p->format = PF_Days;
    p->negativeText = "(before)";
    auto dc = static_cast<omDateField *>(omField::createField(FFT_Date, 15, "DC"));
    dc->view = 1;
    dc->copySource = "[D]";
    auto nc = static_cast<omNumberField *>(omField::createField(FFT_Number, 16, "NC"));
    nc->decimals = 1;
    nc->copySource = "[Sum]";
    // Appended behind the thirteen fields of prepareObject, which gives the control numbers 13, 14
    // and 15 for the ids 14, 15 and 16, and done before the dialog is opened.
    notes->fields << p << dc << nc;
    FakeHub hub;
    QPointer<formModal> dialog = openNew(&hub);
    for (const auto &input : inputs)
        typeInto(dialog, input.first, input.second);
    QCOMPARE(dialog->findChild<QLineEdit *>("calcPeriod_13")->text(), period);
    QCOMPARE(dialog->getControlValue(14, 15, false, false, false, false), copiedDate);
    QCOMPARE(dialog->getControlValue(15, 16, false, false, false, false), copiedNumber);
    delete dialog;
}

// Fields without editors follow too: a period and a copy are stored values, and a calculation
// that another one uses is computed before it.
void TestFormModalFields::valuesOfFieldsWithoutEditors()
{
    // The fields P, NC, Twice and Next are added with ids that leave out 15, which shows that the
    // values below are looked up by field id and not by position.
    omObject *notes = prepareObject(QString(), QString());
    auto p = static_cast<omPeriodField *>(omField::createField(FFT_Period, 14, "P"));
    p->date1 = "12";
    p->date2 = "6";
    p->format = PF_Days;
    auto nc = static_cast<omNumberField *>(omField::createField(FFT_Number, 16, "NC"));
    nc->copySource = "[Sum]";
    auto first = static_cast<omCalcField *>(omField::createField(FFT_Calculation, 17, "Twice"));
    first->formula = "[Sum]*2";
    auto second = static_cast<omCalcField *>(omField::createField(FFT_Calculation, 18, "Next"));
    second->formula = "[Twice]+1";
    notes->fields << p << nc << first << second;
    // The casts give the list one common element type; without them the compiler could not deduce
    // it from pointers to different field classes.
    for (omField *field : {static_cast<omField *>(p), static_cast<omField *>(nc), static_cast<omField *>(first),
                           static_cast<omField *>(second)})
        field->display = DM_Hidden;
    FakeHub hub;
    QPointer<formModal> dialog = openNew(&hub);
    typeInto(dialog, "date_5", "03.12.2026");
    typeInto(dialog, "date_11", "13.12.2026");
    typeInto(dialog, "dspin_3", "3");
    // Start less D, 13 less 3 December. With no editor to read, the result is taken from values(),
    // which is keyed by field id.
    QCOMPARE(dialog->values().value(14), QString("10 days"));
    // NC has no decimals of its own set here; the hidden copy holds the text of Sum as that field
    // writes it.
    QCOMPARE(dialog->values().value(16), QString("3.00"));
    QCOMPARE(dialog->values().value(17), QString("6"));
    // Needs Twice to be up to date first: 3 * 2 is 6, and 6 + 1 is 7. In the wrong order Next
    // would work with a stale or empty Twice.
    QCOMPARE(dialog->values().value(18), QString("7"));
    delete dialog;
}

void TestFormModalFields::cyclicCalculationsStop_data()
{
    QTest::addColumn<int>("display");
    QTest::newRow("with editors") << 1;
    QTest::newRow("without editors") << 3;
}

// A = B + Number and B = A + 1 use each other: a change computes each once and ends.
void TestFormModalFields::cyclicCalculationsStop()
{
    QFETCH(int, display);
    omObject *notes = prepareObject(QString(), "[B]+[Number]");
    // Field 11 is made by prepareObject as "Calc". Formulas find fields by name, so it has to be
    // renamed for "[A]" in the other formula to close the circle.
    notes->fieldById(11)->name = "A";
    auto b = static_cast<omCalcField *>(omField::createField(FFT_Calculation, 14, "B"));
    b->formula = "[A]+1";
    notes->fields.append(b);
    notes->fieldById(11)->display = display;
    b->display = display;
    FakeHub hub;
    QPointer<formModal> dialog = openNew(&hub);
    // The change enters the circle through A. Getting past this line at all is part of the test,
    // since an endless recalculation would hang or overflow the stack here.
    typeInto(dialog, "dspin_6", "5");
    QVERIFY(dialog);
    // Neither can be computed before the other: both stay empty.
    if (display == 1) {
        for (const char *name : {"lineCalcNum_10", "lineCalcNum_13"}) {
            auto line = dialog->findChild<QLineEdit *>(name);
            QVERIFY(line);
            QCOMPARE(line->text(), QString());
            QVERIFY(line->styleSheet().contains("255, 248, 153"));
        }
    } else {
        // value() gives an empty string for a missing key too, so the keys are checked first;
        // otherwise the comparisons below would pass with nothing computed.
        QVERIFY(dialog->values().contains(11) && dialog->values().contains(14));
        QCOMPARE(dialog->values().value(11), QString());
        QCOMPARE(dialog->values().value(14), QString());
    }
    delete dialog;
}

// A picture is copied into "_files" with a thumbnail; a picked file renamed in its editor is
// stored under the name the record saves; a replaced file is kept when its copy fails; a name
// that leaves the folder is refused.
void TestFormModalFields::attachedFilesOfALocalProject()
{
    // The checks use the external commands cmp and file.
    VEXA_REQUIRE_TOOL("cmp");
    VEXA_REQUIRE_TOOL("file");
    // The object's own fields are kept here and Scan goes behind its first field, so the name is
    // still edit_0 and the file control is ctrlFile_1.
    omObject *notes = m_window->getObject(22);
    notes->fields.append(omField::createField(FFT_File, 2, "Scan"));
    QSqlQuery(*m_window->getDB(false)).exec("ALTER TABLE t22 ADD COLUMN f2 TEXT");
    QTemporaryDir source;
    const QString picture = source.filePath("a.png");
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(picture));
    const QDir project = m_window->projectSubDir(m_window->projectName, false);
    const QString stored = project.filePath("_files/a.png");
    // The answerer holds this variable by reference, so assigning another path later changes what
    // the next file dialog returns.
    QString chosen = picture;
    fileChooser::setAnswerer([&chosen](fileChooser::Request &) { return QStringList{chosen}; });

    // Fills in and saves one new note: the name, a file picked through the chooser and, if given,
    // a new name typed over the picked one. The dialog comes back as a QPointer, which is null if
    // it was deleted after the save.
    const auto saveNote = [&](const QString &name, const QString &renamed) {
        QPointer<formModal> dialog = new formModal(m_window, -1, 22, {1}, 1, false, false);
        m_window->connectRequests(dialog.data());
        dialog->initForm(-1, false, true, true);
        dialog->LoadData();
        typeInto(dialog, "edit_0", name);
        auto file = dialog->findChild<ctrlFile *>("ctrlFile_1");
        file->findChild<QPushButton *>("obj_Add")->click();
        if (!renamed.isEmpty())
            typeInto(file, "lineEdit", renamed);
        dialog->findChild<QPushButton *>("ctrl_Save")->click();
        return dialog;
    };
    {
        DialogAnswerer answerer;
        QPointer<formModal> dialog = saveNote("first", QString());
        // A null pointer counts as success: a dialog that has saved may already be gone, while a
        // refused one would remain with another result.
        QVERIFY(!dialog || dialog->result() == QDialog::Accepted);
        QCOMPARE(answerer.unexpected(), 0);
    }
    // cmp exits with 0 only when both files exist and are the same byte for byte.
    QCOMPARE(QProcess::execute("cmp", {picture, stored}), 0);
    QVERIFY(QFile(stored).permissions().testFlag(QFileDevice::WriteOwner));
    QVERIFY(QFile(stored).permissions().testFlag(QFileDevice::ReadOwner));
    QProcess file;
    file.start("file", {project.filePath("_cache/_thumbs/a.png")});
    QVERIFY(file.waitForFinished());
    // The size is read from a line like "PNG image data, 94 x 62", so the thumbnail is judged by
    // another program than the one that wrote it.
    const auto size = QRegularExpression("PNG image data, (\\d+) x (\\d+)").match(QString::fromUtf8(file.readAllStandardOutput()));
    QVERIFY2(size.hasMatch(), "the thumbnail is a picture");
    // The picture is 300 x 200, so its longer side, the width, becomes 94 and the height must stay
    // within the same limit.
    QCOMPARE(size.captured(1).toInt(), 94);
    QVERIFY(size.captured(2).toInt() <= 94);

    {
        DialogAnswerer answerer;
        QPointer<formModal> dialog = saveNote("second", "b.png");
        QVERIFY(!dialog || dialog->result() == QDialog::Accepted);
    }
    // The renamed copy has the content of the picked a.png, although no file called b.png was ever
    // chosen.
    QCOMPARE(QProcess::execute("cmp", {picture, project.filePath("_files/b.png")}), 0);

    // A picked "a.png", the name of the first note's file, that cannot be copied: it is to be
    // stored under a free name, with no question, fails, and the stored file stays whole.
    QTemporaryDir other;
    // A folder with the name of a picture: it can be picked here, but not copied as a file, which
    // makes the copy fail reliably.
    QVERIFY(QDir(other.path()).mkdir("a.png"));
    chosen = other.filePath("a.png");
    {
        DialogAnswerer answerer;
        answerer.clickButton("OK");
        QPointer<formModal> dialog = saveNote("third", QString());
        // The failed copy does not stop the record: the note is saved, and the user is told about
        // the file in one message.
        QVERIFY(!dialog || dialog->result() == QDialog::Accepted);
        QCOMPARE(answerer.seenTexts().size(), 1);
        QVERIFY2(answerer.seenTexts().at(0).contains("\n- a (2).png"), qPrintable(answerer.seenTexts().at(0)));
    }
    QCOMPARE(QProcess::execute("cmp", {picture, stored}), 0);

    chosen = picture;
    {
        DialogAnswerer answerer;
        answerer.clickButton("OK");
        // Seen from "_files" this name points to a.png in the project folder itself, which is why
        // that place is checked afterwards.
        QPointer<formModal> dialog = saveNote("fourth", "../a.png");
        // The dialog must still exist after the refusal, with Save enabled, so that the user can
        // correct the name. It is then deleted here, as nothing else has closed it.
        QVERIFY(dialog && dialog->isVisible() == false && dialog->result() != QDialog::Accepted);
        QVERIFY(dialog->findChild<QPushButton *>("ctrl_Save")->isEnabled());
        QCOMPARE(answerer.seenTexts().size(), 1);
        delete dialog;
    }
    QVERIFY(!QFile::exists(project.filePath("a.png")));
    // The answerer refers to variables of this function and must not outlive them; an empty one
    // takes its place.
    fileChooser::setAnswerer(fileChooser::Answerer());
}

// A picture of 20000 x 20000 pixels in a file of a few kilobytes is stored as a file without a
// thumbnail, shown with the plain icon of its type, and the user is told once.
void TestFormModalFields::tooLargePictureIsKeptAsAFile()
{
    omObject *notes = m_window->getObject(22);
    notes->fields.append(omField::createField(FFT_File, 2, "Scan"));
    QSqlQuery(*m_window->getDB(false)).exec("ALTER TABLE t22 ADD COLUMN f2 TEXT");
    QTemporaryDir source;
    const QString picture = source.filePath("huge.png");
    {
        // The block closes the file before it is picked; otherwise part of the picture might still
        // be unwritten in the buffer.
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // That is 400 million pixels, or 1.6 GB at four bytes each once decoded, however small the
        // file is.
        file.write(CraftedFiles::blankPng(20000, 20000));
    }
    const QDir project = m_window->projectSubDir(m_window->projectName, false);
    fileChooser::setAnswerer([&picture](fileChooser::Request &) { return QStringList{picture}; });
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    QPointer<formModal> dialog = new formModal(m_window, -1, 22, {1}, 1, false, false);
    m_window->connectRequests(dialog.data());
    dialog->initForm(-1, false, true, true);
    dialog->LoadData();
    typeInto(dialog, "edit_0", "huge picture");
    dialog->findChild<ctrlFile *>("ctrlFile_1")->findChild<QPushButton *>("obj_Add")->click();
    dialog->findChild<QPushButton *>("ctrl_Save")->click();
    QTRY_VERIFY(!dialog || dialog->result() == QDialog::Accepted);
    // The list is compared as a whole, so a second message would fail the test as well.
    QCOMPARE(answerer.seenTexts(), QStringList{"These pictures are too large to show; they are kept as files and shown "
                                               "with a plain icon:\n- huge.png"});
    QVERIFY(QFileInfo(project.filePath("_files/huge.png")).size() > 0);
    // The missing thumbnail shows that the picture was not scaled, while the size check on the
    // stored file shows that it was kept.
    QVERIFY(!QFileInfo::exists(project.filePath("_cache/_thumbs/huge.png")));
    QSqlQuery sql(*m_window->getDB(false));
    QVERIFY(sql.exec("SELECT f2 FROM t22 WHERE f1 = 'huge picture'") && sql.next());
    QCOMPARE(sql.value(0).toString(), QString("huge.png"));
    // Row and file are removed, so that later tests find neither the note nor a file that takes
    // this name.
    sql.exec("DELETE FROM t22 WHERE f1 = 'huge picture'");
    QFile::remove(project.filePath("_files/huge.png"));
    fileChooser::setAnswerer(fileChooser::Answerer());
}

void TestFormModalFields::attachedFilesInTheCloud_data()
{
    QTest::addColumn<QString>("storage");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("kept");
    // An empty message marks a row in which the save succeeds; otherwise it is the exact text the
    // user must see, and nothing is kept.
    QTest::addColumn<QString>("message");
    QTest::newRow("stored under the name the record saves") << "dav" << QStringList() << "page-1.txt" << "";
    // The typed name and its first free form are both taken, so counting has to go on: page-1.txt,
    // page-1 (2).txt, then page-1 (3).txt.
    QTest::newRow("a name other records' files have: stored under a free one")
        << "dav" << QStringList{"page-1.txt", "page-1 (2).txt"} << "page-1 (3).txt" << "";
    QTest::newRow("a storage without authorisation")
        << "unauthorised" << QStringList() << "" << "The cloud storage has no authorisation.";
    QTest::newRow("a storage that never answers") << "silent" << QStringList() << "" << "Request timeout";
}

// A picked file renamed in its editor goes to the cloud storage under the new name before the
// record is written, or under a free name when other records' files have that one; a storage
// that cannot take it ends the save pass with the reason, the record unwritten and Save usable
// again.
void TestFormModalFields::attachedFilesInTheCloud()
{
    QFETCH(QString, storage);
    QFETCH(QStringList, taken);
    QFETCH(QString, kept);
    QFETCH(QString, message);
    WebDavServer dav;
    QString error;
    QVERIFY2(dav.start(&error), qPrintable(error));
    // Files of other records, put straight into the server's folder. Their content differs from
    // the picked file's, so an overwritten one would be noticed.
    for (const QString &name : taken) {
        QFile other(QDir(dav.folder()).filePath(name));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("another record's page");
    }
    // It listens, so connecting works, but nobody reads or answers the request; only a time limit
    // can end the wait.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    m_window->storage.type = 2;
    m_window->storage.folder = WebDavServer::root();
    if (storage == "silent")
        m_window->storage.url = QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort());
    else
        m_window->storage.url = dav.httpUrl();
    if (storage != "unauthorised")
        m_window->storage.authorization = basicAuthorization(WebDavServer::login(), WebDavServer::password());
    // A reference to the settings in use and a copy of them: the short waits apply to all requests
    // until the copy is written back at the end. They keep the row with the silent server brief.
    netDefaults &waits = netDefaults::current();
    const netDefaults usual = waits;
    waits.cloudCheck = 300;
    waits.cloudUpload = 300;

    omObject *notes = m_window->getObject(22);
    notes->fields.append(omField::createField(FFT_File, 2, "Scan"));
    QSqlQuery(*m_window->getDB(false)).exec("ALTER TABLE t22 ADD COLUMN f2 TEXT");
    QTemporaryDir source;
    const QString picked = source.filePath("scan.txt");
    QFile file(picked);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("scanned page");
    file.close();
    fileChooser::setAnswerer([&picked](fileChooser::Request &) { return QStringList{picked}; });

    DialogAnswerer answerer;
    answerer.clickButton("OK");
    QPointer<formModal> dialog = new formModal(m_window, -1, 22, {1}, 1, false, false);
    m_window->connectRequests(dialog.data());
    QSignalSpy updated(dialog.data(), SIGNAL(UpdateCaller(bool, int, int, int)));
    dialog->initForm(-1, false, true, true);
    dialog->LoadData();
    // The row's name makes the note unique, so the queries below find only the record of this row.
    const QString note = QString("cloudy %1").arg(QTest::currentDataTag());
    typeInto(dialog, "edit_0", note);
    auto editor = dialog->findChild<ctrlFile *>("ctrlFile_1");
    QVERIFY(editor);
    editor->findChild<QPushButton *>("obj_Add")->click();
    typeInto(editor, "lineEdit", "page-1.txt");
    auto save = dialog->findChild<QPushButton *>("ctrl_Save");
    save->click();
    if (message.isEmpty()) {
        // The upload and the write run through the event loop, so the test waits for the signal,
        // for up to 10 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(updated.size(), 1, 10000);
        QCOMPARE(answerer.seenTexts(), QStringList());
        QFile stored(QDir(dav.folder()).filePath(kept));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), QByteArray("scanned page"));
        for (const QString &name : taken) {
            QFile other(QDir(dav.folder()).filePath(name));
            QVERIFY(other.open(QIODevice::ReadOnly));
            QCOMPARE(other.readAll(), QByteArray("another record's page"));
        }
        QSqlQuery query(*m_window->getDB(false));
        QVERIFY(query.prepare("SELECT f2 FROM t22 WHERE f1 = ?"));
        query.addBindValue(note);
        QVERIFY(query.exec() && query.next());
        // The record must hold the name the file was really stored under, even where that differs
        // from the typed page-1.txt.
        QCOMPARE(query.value(0).toString(), kept);
    } else {
        // The dialog is tested before the button: save is a plain pointer to one of its children
        // and would dangle if the dialog were gone.
        QTRY_VERIFY_WITH_TIMEOUT(dialog && save->isEnabled(), 10000);
        QCOMPARE(answerer.seenTexts(), QStringList{message});
        QVERIFY(!dialog->isSaving());
        QVERIFY(updated.isEmpty());
        // The rows that fail put no files of others on the server, so the folder must be empty: no
        // partial upload may be left behind.
        QVERIFY(QDir(dav.folder()).entryList(QDir::Files).isEmpty());
        QSqlQuery query(*m_window->getDB(false));
        QVERIFY(query.prepare("SELECT count(*) FROM t22 WHERE f1 = ?"));
        query.addBindValue(note);
        QVERIFY(query.exec() && query.next());
        QCOMPARE(query.value(0).toInt(), 0);
        delete dialog;
    }
    waits = usual;
    fileChooser::setAnswerer(fileChooser::Answerer());
}

void TestFormModalFields::attachedFileAfterARefusedSave_data()
{
    QTest::addColumn<bool>("copy");
    // The file chosen before the refused save and the one chosen after it; an empty text means
    // that none is chosen at that point.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("new record, file chosen after the refusal") << false << "" << "scan.txt";
    QTest::newRow("copy, file chosen after the refusal") << true << "" << "scan.txt";
    QTest::newRow("new record, file chosen before the refusal") << false << "scan.txt" << "";
    QTest::newRow("copy, file chosen before and replaced after the refusal") << true << "draft.txt" << "scan.txt";
}

// A save refused because the name is taken leaves the dialog open; the next save stores every
// file chosen since the files were last stored, each once, and the record names what is stored.
void TestFormModalFields::attachedFileAfterARefusedSave()
{
    QFETCH(bool, copy);
    QFETCH(QString, before);
    QFETCH(QString, after);
    omObject *notes = m_window->getObject(22);
    // Makes the save refuse a name that another record has, which is the refusal this test needs.
    static_cast<omStringField *>(notes->fieldById(1))->unique = true;
    notes->fields.append(omField::createField(FFT_File, 2, "Scan"));
    QSqlQuery sql(*m_window->getDB(false));
    sql.exec("ALTER TABLE t22 ADD COLUMN f2 TEXT");
    QVERIFY(sql.exec("INSERT INTO t22 (f1, f2) VALUES ('taken', '')"));
    const int takenId = sql.lastInsertId().toInt();
    QTemporaryDir source;
    // Each file's content contains its own name, so comparing the content later tells which of the
    // two was stored.
    for (const QString &name : {QString("draft.txt"), QString("scan.txt")}) {
        QFile file(source.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8() + " content");
    }
    const QDir files(m_window->projectSubDir(m_window->projectName, false).filePath("_files"));
    // A scan.txt left over from an earlier row would make the dialog choose a free name such as
    // "scan (2).txt", and the expected name would no longer match.
    for (const QString &name : files.entryList(QDir::Files))
        QVERIFY(QFile::remove(files.filePath(name)));
    QString chosen;
    fileChooser::setAnswerer([&chosen, &source](fileChooser::Request &) { return QStringList{source.filePath(chosen)}; });

    DialogAnswerer answerer;
    QPointer<formModal> dialog = new formModal(m_window, -1, 22, {1}, 1, false, false);
    m_window->connectRequests(dialog.data());
    QSignalSpy updated(dialog.data(), SIGNAL(UpdateCaller(bool, int, int, int)));
    // A copy starts from the existing record and so brings its name along, which then collides
    // with the original.
    dialog->initForm(copy ? takenId : -1, copy, true, true);
    dialog->LoadData();
    auto name = dialog->findChild<QLineEdit *>("edit_0");
    QVERIFY(name);
    // A copied record's values may arrive later through the event loop; typing before that could
    // be overwritten by them.
    QTRY_COMPARE(name->text(), copy ? QString("taken") : QString());
    if (!copy)
        typeInto(dialog, "edit_0", "taken");
    auto editor = dialog->findChild<ctrlFile *>("ctrlFile_1");
    QVERIFY(editor);
    auto save = dialog->findChild<QPushButton *>("ctrl_Save");
    if (!before.isEmpty()) {
        chosen = before;
        editor->findChild<QPushButton *>("obj_Add")->click();
    }
    save->click();
    // Save is usable again once the refusal has been dealt with; until then the second click would
    // have no effect.
    QTRY_VERIFY(save->isEnabled());
    QVERIFY(name->styleSheet().contains("255, 170, 170"));
    QVERIFY(updated.isEmpty());

    typeInto(dialog, "edit_0", "fresh");
    if (!after.isEmpty()) {
        chosen = after;
        editor->findChild<QPushButton *>("obj_Add")->click();
    }
    save->click();
    QTRY_COMPARE(updated.size(), 1);
    QCOMPARE(answerer.seenTexts(), QStringList());
    // What counts is the last file chosen: with draft.txt before and scan.txt after the refusal,
    // the record names scan.txt.
    const QString kept = after.isEmpty() ? before : after;
    QVERIFY(sql.exec("SELECT f2 FROM t22 WHERE f1 = 'fresh'") && sql.next());
    QCOMPARE(sql.value(0).toString(), kept);
    QFile stored(files.filePath(kept));
    QVERIFY2(stored.open(QIODevice::ReadOnly), qPrintable(stored.fileName()));
    QCOMPARE(stored.readAll(), kept.toUtf8() + " content");
    sql.exec("DELETE FROM t22 WHERE f1 IN ('taken', 'fresh')");
    delete dialog;
    fileChooser::setAnswerer(fileChooser::Answerer());
}

void TestFormModalFields::emptyDateFeedsItsDependents_data()
{
    QTest::addColumn<int>("view");
    QTest::newRow("a calendar") << 0;
    QTest::newRow("a text line") << 1;
}

// A record's empty date reaches the values that use it alike whichever way the date is shown:
// no date in the editor, an empty value in composites, no period.
void TestFormModalFields::emptyDateFeedsItsDependents()
{
    QFETCH(int, view);
    // The exclamation mark separates an empty date from a composite that was never worked out: the
    // first gives "!", the second an empty line.
    omObject *notes = prepareObject("[D]!", QString());
    static_cast<omDateField *>(notes->fieldById(6))->view = view;
    auto p = static_cast<omPeriodField *>(omField::createField(FFT_Period, 14, "P"));
    p->date1 = "6";
    p->date2 = "~today";
    p->format = PF_Days;
    notes->fields << p;
    FakeHub hub;
    QPointer<formModal> dialog = openNew(&hub);
    // The date of a record that has none, as the record's values bring it.
    dialog->findControlSetValue(5, "0", true);
    // Read with the day number flag: the 0 that came in must go out as an empty value, so that the
    // record is not given a day 0.
    QCOMPARE(dialog->getControlValue(5, 6, false, true, false, false), QString());
    QCOMPARE(dialog->findChild<QLineEdit *>("composite_7")->text(), QString("!"));
    QCOMPARE(dialog->findChild<QLineEdit *>("calcPeriod_13")->text(), QString());
    // A date set afterwards reaches them too.
    dialog->findControlSetValue(5, QString::number(QDate::currentDate().addDays(3).toJulianDay()), true);
    // today(-3) is the date three days ahead, the same day that was just set by its number.
    QCOMPARE(dialog->findChild<QLineEdit *>("composite_7")->text(), today(-3) + "!");
    QCOMPARE(dialog->findChild<QLineEdit *>("calcPeriod_13")->text(), QString("3 days"));
    delete dialog;
}

// A time typed as text that is no time is refused as a date is: marked, and the record waits
// for a time; a time without its leading zero is read.
void TestFormModalFields::timeThatIsNoTimeHoldsTheSave()
{
    prepareObject(QString(), QString());
    FakeHub hub;
    QPointer<formModal> dialog = openNew(&hub);
    const auto closing = qScopeGuard([&dialog] { delete dialog; });
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    // The time control is a frame around its line, so the line is looked up inside it and gets the
    // keys directly.
    auto line = dialog->findChild<QWidget *>("ctrlTimeString_9")->findChild<QLineEdit *>("editTime");
    QVERIFY(line);
    typeInto(dialog, "edit_0", "Ann");
    QTest::keyClicks(line, "25:00");
    // Marked while typing, before the line is left or Save is clicked.
    QCOMPARE(line->styleSheet(), QString("QWidget { background: rgb(255, 170, 170);}"));
    auto save = dialog->findChild<QPushButton *>("ctrl_Save");
    save->click();
    QVERIFY(hub.payloads(RC_Add_Copy).isEmpty());
    // Save moves the focus from wherever it was to the time that holds it up.
    QCOMPARE(QApplication::focusWidget(), line);
    // Selected first so that the new time replaces 25:00 instead of being added to it.
    line->selectAll();
    QTest::keyClicks(line, "9:15");
    QVERIFY(line->styleSheet().isEmpty());
    save->click();
    const QList<QByteArray> writes = hub.payloads(RC_Add_Copy);
    QCOMPARE(writes.size(), 1);
    // Stored as four digits without the colon: 9:15 gets its leading zero and becomes 0915, under
    // field id 10.
    QVERIFY2(writes.first().contains("10||,0915||:"), writes.first().constData());
}

// Typing another name over a stored file's name keeps the file under that name (a free one when
// another file has it), so that no record holds a name without its file; the file under the
// former name stays.
void TestFormModalFields::storedFileTakesTheNewName()
{
    VEXA_REQUIRE_TOOL("cmp");
    omObject *notes = m_window->getObject(22);
    notes->fields.append(omField::createField(FFT_File, 2, "Scan"));
    QSqlQuery sql(*m_window->getDB(false));
    // An earlier test may have made the column.
    sql.exec("ALTER TABLE t22 ADD COLUMN f2 TEXT");
    const QDir files(m_window->projectSubDir(m_window->projectName, true).filePath("_files"));
    QVERIFY(QDir().mkpath(files.path()));
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // Both files are written past the dialog, as the files of existing records, so neither has
    // gone through its copying.
    QVERIFY(image.save(files.filePath("cover.png")));
    QVERIFY(image.save(files.filePath("taken.png")));
    QVERIFY(sql.exec("INSERT INTO t22 (f1, f2) VALUES ('first', 'cover.png')"));
    const int id = sql.lastInsertId().toInt();

    // The name the record keeps after the user typed one over its file's name and saved; a
    // note of what went otherwise than a user expects.
    QStringList odd;
    // Opens the same record again, types the name over the old one, saves, and returns what the
    // database then holds. It returns a string, so QVERIFY cannot be used inside it; trouble is
    // collected in odd and checked by the caller.
    const auto rename = [&](const QString &name) {
        QPointer<formModal> dialog = new formModal(m_window, -1, 22, {1}, 1, false, false);
        m_window->connectRequests(dialog.data());
        dialog->initForm(id, false, true, true);
        dialog->LoadData();
        auto file = dialog->findChild<ctrlFile *>("ctrlFile_1");
        auto line = file->findChild<QLineEdit *>("lineEdit");
        line->selectAll();
        QTest::keyClicks(line, name);
        // Read before the save, to tell a refused typing from a name changed during the save.
        if (file->currentName() != name)
            odd << "typing refused";
        DialogAnswerer answerer;
        dialog->findChild<QPushButton *>("ctrl_Save")->click();
        if (answerer.unexpected() != 0 || (dialog && dialog->result() != QDialog::Accepted))
            odd << "not saved at once";
        // A new query for each call; it returns an empty string when the row cannot be read, which
        // no expected name matches.
        QSqlQuery stored(*m_window->getDB(false));
        return stored.exec(QString("SELECT f2 FROM t22 WHERE f0 = %1").arg(id)) && stored.next() ? stored.value(0).toString()
                                                                                                 : QString();
    };
    QCOMPARE(rename("emil-cover.png"), QString("emil-cover.png"));
    QCOMPARE(odd, QStringList());
    // Needs cover.png to exist still, so it also shows that the file was copied under its new name
    // and not moved.
    QCOMPARE(QProcess::execute("cmp", {files.filePath("cover.png"), files.filePath("emil-cover.png")}), 0);
    QVERIFY(QFile::exists(m_window->projectSubDir(m_window->projectName, false).filePath("_cache/_thumbs/emil-cover.png")));
    // Starts from emil-cover.png, the name the record got in the first round. The wanted name
    // belongs to another file, so the record gets the free name "taken (2).png".
    QCOMPARE(rename("taken.png"), QString("taken (2).png"));
    QCOMPARE(odd, QStringList());
    QCOMPARE(QProcess::execute("cmp", {files.filePath("cover.png"), files.filePath("taken (2).png")}), 0);
    QVERIFY(QFile::exists(files.filePath("taken.png")));
}

// A Link to field of a Calculation shows the computed value of the linked record with the
// calculation's suffix: the calculation is shown only where the field computes it itself.
void TestFormModalFields::linkedCalculationKeepsItsSuffix()
{
    omObject *clients = m_window->getObject(3);
    // The calculation belongs to the linked object 3; the dialog opened below is on object 22 and
    // only shows its result.
    auto fine = static_cast<omCalcField *>(omField::createField(FFT_Calculation, 21, "Fine"));
    fine->formula = "[Sum]*2";
    fine->resultKind = 1;
    fine->decimals = 2;
    fine->suffix = "EUR";
    // Switched on so that the test can tell the difference: in the field that shows the linked
    // value, the text must still be the bare result.
    fine->showCalculation = true;
    clients->fields.append(fine);
    omObject *notes = m_window->getObject(22);
    auto loan = static_cast<omObjField *>(omField::createField(FFT_Object, 3, "Loan"));
    loan->linkedObjectId = 3;
    auto shown = static_cast<omFLinkField *>(omField::createField(FFT_LinkToField, 4, "Loan fine"));
    // Two ids from different objects: 3 is the Loan field of the notes, through which the record
    // is linked, and 21 is the Fine field in object 3.
    shown->linkFieldId = 3;
    shown->linkedFieldId = 21;
    // Behind the object's first field, Loan gets control number 1 and the field with the linked
    // value gets 2, which the names below end in.
    notes->fields << loan << shown;
    FakeHub hub;
    QPointer<formModal> dialog = openNew(&hub);
    // The linked record's value arrives as the engine answers it.
    dialog->HandleAnswer(RC_ReadModal, "||m;9||;1||:1||:4||,4.50");
    QCOMPARE(dialog->findChild<QLineEdit *>("lineCalcNum_2")->text(), QString("4.50"));
    QCOMPARE(dialog->findChild<QLabel *>("labelSuffix_2")->text(), QString("EUR"));
    delete dialog;
}

// The class with Q_OBJECT is defined in a .cpp, so the .moc generated for it has to be included
// below, after the class is complete.
VEXA_TEST_MAIN(TestFormModalFields)
#include "tst_formModalFields.moc"
