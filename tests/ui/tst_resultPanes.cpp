/*
 * Checks, without a server's answer in most cases, how the list and filter panes turn a form into
 * request text and an answer text into table rows. Each test takes a copy of a form, changes it,
 * builds a pane on it, then feeds the pane an answer or typed input and compares the resulting
 * texts. The last test instead goes through the main window and the project's own data. The tests
 * share one opened project and its window, so settings that outlive a test, such as the default
 * locale, are put back between tests.
 */
#include "DocumentsButton.h"
#include "ExampleProject.h"
#include "MessageCatcher.h"
#include "testMain.h"

#include "OM/field/omColorField.h"
#include "OM/form/omFormRes.h"
#include "OM/form/omFormResPostCalc.h"
#include "OM/form/omFormResResField.h"
#include "OM/formResField/omFormResCombiField.h"
#include "OM/formResField/omFormResFLinkField.h"
#include "OM/formResField/omFormResNumberField.h"
#include "OM/omObject.h"
#include "aFilter/avFilterResult.h"
#include "aList/avListResult.h"
#include "classes/usefulFunctions.h"
#include "control/ctrlCombi.h"
#include "control/ctrlFilterNumber.h"
#include "control/ctrlTotal.h"
#include "data/requestText.h"
#include "mainWindow/MainWindow.h"
#include "view/viewFormResult.h"

#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>

#include <memory>

using namespace Enums;

// The list and filter panes of a result form, on the request protocol's example project: form
// 31 lists Clients (3) by Name (5) with the result fields Orders (2 decimals, a total under the
// list) and By truck (2 decimals).
class TestResultPanes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void columnsAndRequestPieces();
    void answers_data();
    void answers();
    void totalsRowAndPostCalculations();
    void allRemainingRowsArePaged();
    void rowColoursFollowTheirRows();
    void filterEntries_data();
    void filterEntries();
    void datesAndHiddenFilters();
    void postCalculatedHalvesRoundAwayFromZero();

private:
    std::unique_ptr<omFormRes> clientOrders() const;
    omFormResField *addField(omFormRes *form, int kind, int id, bool inList, int filterMode = 0) const;
    std::unique_ptr<avListResult> makeList(omFormRes *form) const;
    QStringList rows(const QTableWidget *table) const;

    ExampleProject m_project;
    // Borrowed from m_project and not deleted here. It has to be read again whenever the project
    // is reopened, as the last test does.
    MainWindow *m_window = nullptr;
};

void TestResultPanes::initTestCase()
{
    QString problem;
    QVERIFY2(m_project.open(&problem), qPrintable(problem));
    m_window = m_project.window;
}

// Qt Test runs this after each test function and after each data row, also when a check has
// failed. The default locale is process-wide, so a German one left behind would change the number
// texts the later tests expect.
void TestResultPanes::cleanup()
{
    QLocale::setDefault(QLocale::c());
    m_project.restore();
}

// The copy lets a test change resultKind, buttons or editTabs without touching the window's own
// form. The cast is unchecked: form 31 has to exist and be an omFormRes.
std::unique_ptr<omFormRes> TestResultPanes::clientOrders() const
{
    return std::make_unique<omFormRes>(*static_cast<omFormRes *>(m_window->getForm(31)));
}

// Appends the field to form->fields and returns it as the base type. Callers that cast the result,
// for example to set totalMode, must name the class that belongs to the kind they passed.
omFormResField *TestResultPanes::addField(omFormRes *form, int kind, int id, bool inList, int filterMode) const
{
    omFormResField *field = omFormResField::createField(kind, id);
    field->setInList(inList);
    field->setFilterMode(filterMode);
    form->fields << field;
    return field;
}

std::unique_ptr<avListResult> TestResultPanes::makeList(omFormRes *form) const
{
    auto list = std::make_unique<avListResult>(m_window, form, m_window->getObject(form->objectId));
    // Without a parent the unique_ptr is the list's only owner. For a widget, setParent() also
    // hides it, so show() has to come afterwards. The callers declare the form before the list, so
    // the form is destroyed last.
    list->setParent(nullptr);
    list->resize(600, 400);
    list->show();
    return list;
}

// Gives one string per row with the cells joined by "|". A cell without an item reads "-", while
// an item with empty text reads as nothing: "Ivan||" has three items, "-|-|-" has none.
QStringList TestResultPanes::rows(const QTableWidget *table) const
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << (table->item(row, column) ? table->item(row, column)->text() : QStringLiteral("-"));
        texts << cells.join(QLatin1Char('|'));
    }
    return texts;
}

void TestResultPanes::columnsAndRequestPieces()
{
    std::unique_ptr<omFormRes> form = clientOrders();
    static_cast<omFormResNumberField *>(addField(form.get(), FFT_Number, 9, true))->totalMode = 1;
    // This field is not in the list, so it adds no header and no column path, yet its total is
    // still requested: 15 appears in the totals part next to 9.
    static_cast<omFormResNumberField *>(addField(form.get(), FFT_Number, 15, false))->totalMode = 2;
    addField(form.get(), FFT_Object, 7, false);
    auto postCalc = new omFormResPostCalc();
    postCalc->name = "Share";
    // Orders is a column already, but Budget total is not. Only the latter has to be fetched as an
    // extra operand, by its path 3||.16.
    postCalc->formula = "[Orders]/[Budget total]";
    form->postCalcs << postCalc;
    std::unique_ptr<avListResult> list = makeList(form.get());
    QStringList headers;
    for (int column = 0; column < list->table()->columnCount(); ++column)
        headers << list->table()->horizontalHeaderItem(column)->text();
    QCOMPARE(headers, (QStringList{"Name", "Sum", "Orders", "By truck", "Share"}));
    // A path is the object id, "||." and the field id, so field 9 of Clients (3) gives "3||.9".
    // Result fields and post-calculations have headers but no path here.
    QCOMPARE(list->columnPaths, (QStringList{"3||.5", "3||.9"}));
    QCOMPARE(list->totalsRequestPart(), QString("9:2||:15:2"));
    QCOMPARE(list->extraOperandNames, QStringList{"Budget total"});
    QCOMPARE(list->extraOperandPaths, QStringList{"3||.16"});
    QCOMPARE(list->buildListRequest(), QString("0:5:ASC"));
    // The page size is the first piece of the paging part: 10 gives "10||," and the 0 behind it
    // belongs to the first page.
    m_window->pageSize = 10;
    QCOMPARE(list->pagingRequestPart(), QString("10||,0"));
    // Create and Edit need an editable tab with a field of the object.
    QVERIFY(!list->findChild<QPushButton *>("btn_Create")->isHidden());
    form->editTabs = {7};
    std::unique_ptr<avListResult> readOnly = makeList(form.get());
    QVERIFY(readOnly->findChild<QPushButton *>("btn_Create")->isHidden());
    QVERIFY(readOnly->findChild<QPushButton *>("btn_Edit")->isHidden());
}

void TestResultPanes::answers_data()
{
    // An answer has six parts split by "||;": two counts, the page, the rows, a part left empty
    // here, and the totals. Rows are split by "||:" and cells by "||,", with the record id first:
    // "42||,Anna||,399.90||,150.00" is record 42 with three cells.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("total");
    QTest::addColumn<int>("page");
    QTest::newRow("rows and their total") << "3||;3||;1||;42||,Anna||,399.90||,150.00||:57||,Ivan||,||,||;||;980.40"
                                          << QStringList{"Anna|399.90|150.00", "Ivan||"} << "2 of 3" << "980.40" << 1;
    QTest::newRow("a result of 0 shows nothing") << "1||;1||;1||;42||,Anna||,0.00||,0||;||;0"
                                                 << QStringList{"Anna||"} << "1 of 1" << "0" << 1;
    // Anna's row has two cells where four are due, so even the name is left out. The row itself
    // stays in the table, which keeps Ivan at index 1.
    QTest::newRow("a short row stays empty") << "2||;2||;1||;42||,Anna||:57||,Ivan||,1||,2||;||;3"
                                             << QStringList{"-|-|-", "Ivan|1.00|2.00"} << "2 of 2" << "3" << 1;
    QTest::newRow("counts that are no numbers, page 0")
        << "x||;-3||;0||;42||,A||,1||,2||;||;5" << QStringList{"A|1.00|2.00"} << "1 of 0" << "5" << 1;
    // The text ends in separators, so it still splits into six parts, the last three empty. Page 0
    // is taken as page 1.
    QTest::newRow("an empty object answers page 0") << "0||;0||;0||;||;||;" << QStringList{} << "0 of 0" << ""
                                                    << 1;
    // ",," makes three totals for the one field that has a total, so none can be matched and the
    // control ends up empty.
    QTest::newRow("totals of another count are cleared")
        << "1||;1||;1||;42||,A||,1||,2||;||;,," << QStringList{"A|1.00|2.00"} << "1 of 1" << "" << 1;
    QTest::newRow("an empty total keeps its place") << "1||;1||;1||;42||,A||,||,||;||;" << QStringList{"A||"}
                                                    << "1 of 1" << "" << 1;
    // There is only an empty fifth part after the row, so the whole answer is refused: no row
    // appears and the total keeps the 77 that was set before.
    QTest::newRow("five parts are refused, the totals stay")
        << "1||;1||;1||;42||,A||,1||,2||;" << QStringList{} << "0 of 0" << "77" << 1;
}

void TestResultPanes::answers()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, expected);
    QFETCH(QString, counter);
    QFETCH(QString, total);
    QFETCH(int, page);
    std::unique_ptr<omFormRes> form = clientOrders();
    std::unique_ptr<avListResult> list = makeList(form.get());
    // The preset value tells a total that was cleared (empty) from one that was never touched
    // (77).
    list->totalControls().first()->setValue("77");
    // Has to exist before FillData() so that the message about a wrong number of parts is caught.
    MessageCatcher catcher;
    list->FillData(answer, -1, false);
    QCOMPARE(rows(list->table()), expected);
    QCOMPARE(list->findChild<QLabel *>("labelRecCount")->text(), counter);
    QCOMPARE(list->totalControls().first()->value, total);
    QCOMPARE(list->page(), page);
    QCOMPARE(list->pagingRequestPart().section("||,", 1), QString("0"));
    if (Req::splitKeep(answer, Req::Part).size() != 6)
        QVERIFY(catcher.contains("list.count() != 6"));
}

void TestResultPanes::totalsRowAndPostCalculations()
{
    QLocale::setDefault(QLocale(QLocale::German));
    std::unique_ptr<omFormRes> form = clientOrders();
    form->buttons = {4};
    // The second result field, By truck, gets its total in the totals row. Orders keeps its own
    // control under the list, which is why its cell in that row reads "-".
    form->resultFields.at(1)->totalMode = 2;
    auto doubled = new omFormResPostCalc();
    doubled->name = "Double";
    doubled->decimals = 2;
    doubled->totalMode = 2;
    doubled->formula = "[Orders]*2";
    form->postCalcs << doubled;
    std::unique_ptr<avListResult> list = makeList(form.get());
    QVERIFY(list->hasTotalsRow());
    // The totals part holds one value per totalled field, split by commas, and none for Double.
    // That total comes from the rows: 1200.5 * 2 = 2401, and Ivan's empty Orders adds nothing.
    list->FillData("2||;2||;1||;42||,Anna||,1200.5||,150||:57||,Ivan||,||,||;||;1200.50,150.00", -1, false);
    QCOMPARE(rows(list->table()),
             (QStringList{"Anna|1.200,50|150,00|2.401,00", "Ivan|||", "-|-|150,00|2.401,00"}));
    // The kept values have the locale's decimal comma but no thousands separator, unlike the cell
    // text "2.401,00".
    QCOMPARE(list->postCalcValues.value("[Double]"), (QStringList{"2401,00", ""}));
    // The counter tells the rows of the page, not the totals row.
    QCOMPARE(list->findChild<QLabel *>("labelRecCount")->text(), QString("2 of 2"));
    QTableWidgetItem *total = list->table()->item(2, 2);
    QVERIFY(total->font().bold());
    // Qt::UserRole carries the record id in ordinary rows; -1 marks a row without a record.
    QCOMPARE(total->data(Qt::UserRole).toInt(), -1);

    // The totals row names no record: Delete sends nothing for it.
    QSignalSpy deletion(list.get(), &avListResult::DeleteRecord);
    list->table()->selectRow(2);
    QCOMPARE(list->selectedId(), -1);
    // deleteOne is called by name, and a name that does not resolve would also send no signal. The
    // second call, on Anna's row, shows that the name works, with object 3 and record 42 as the
    // arguments.
    QMetaObject::invokeMethod(list.get(), "deleteOne");
    QCOMPARE(deletion.count(), 0);
    list->table()->selectRow(0);
    QMetaObject::invokeMethod(list.get(), "deleteOne");
    QCOMPARE(deletion.count(), 1);
    QCOMPARE(deletion.first(), (QList<QVariant>{3, 42}));

    // A page where every post-calculation is 0 still shows its total of 0.
    list->FillData("1||;1||;1||;57||,Ivan||,||,||;||;,", -1, false);
    QCOMPARE(rows(list->table()), (QStringList{"Ivan|||", "-|-|-|0,00"}));
}

void TestResultPanes::allRemainingRowsArePaged()
{
    std::unique_ptr<omFormRes> form = clientOrders();
    std::unique_ptr<avListResult> list = makeList(form.get());
    m_window->pageSize = 10;
    QStringList rows25;
    for (int id = 1; id <= 25; ++id)
        rows25 << QString("%1||,C%1||,1||,").arg(id);
    const QString body = "||;" + rows25.join("||:") + "||;||;25";
    QStringList seen;
    QList<int> sizes;
    for (int page = 1; page <= 3; ++page) {
        // With the last argument true the answer holds all 25 rows each time, and the list cuts
        // out the page itself: page 2 shows rows 11 to 20.
        list->FillData(QString("30||;25||;%1").arg(page) + body, -1, false, true);
        sizes << list->table()->rowCount();
        for (int row = 0; row < list->table()->rowCount(); ++row)
            seen << list->table()->item(row, 0)->text();
        QCOMPARE(list->page(), page);
    }
    QCOMPARE(sizes, (QList<int>{10, 10, 5}));
    // The sizes add up to 25, so 25 different names mean that no row was shown twice and none was
    // left out.
    seen.removeDuplicates();
    QCOMPARE(seen.size(), 25);
    QVERIFY(!list->findChild<QPushButton *>("btn_Next")->isEnabled());
    // The record to select decides the page.
    list->FillData("30||;25||;1" + body, 15, true, true);
    QCOMPARE(list->page(), 2);
    QCOMPARE(list->selectedId(), 15);
}

void TestResultPanes::rowColoursFollowTheirRows()
{
    omObject *clients = m_window->getObject(3);
    auto paint = static_cast<omColorField *>(omField::createField(FFT_Paint, 40, "Paint"));
    paint->colour = "#ff0000";
    paint->condition = "[Status]!=Open";
    // The colour field goes into the window's own Clients object, not into a copy, and has to be
    // there before the list is built, since the list derives its colour operands from it.
    clients->fields << paint;
    std::unique_ptr<omFormRes> form = clientOrders();
    std::unique_ptr<avListResult> list = makeList(form.get());
    QCOMPARE(list->colourOperandPaths(), QStringList{"3||.10"});
    // The first row is short: the colour of the second row is still its own.
    list->FillData("3||;3||;1||;41||,X||:42||,Anna||,Closed||,1||,2||:43||,Bob||,Open||,3||,4||;||;6", -1, false);
    QCOMPARE(list->table()->item(1, 0)->background().color(), QColor("#ff0000"));
    QCOMPARE(list->table()->item(2, 0)->background().style(), Qt::NoBrush);
}

void TestResultPanes::filterEntries_data()
{
    // Qt Test checks the type of each value against its column, hence the int() around the enum
    // values in the rows.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("fieldId");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // An entry is a number that goes with the filter's kind, "||,", the field id, "||." and the
    // condition. Typed text is put in upper case.
    QTest::newRow("a String filter") << int(FFT_String) << 5 << "abc" << "1||,5||.ABC";
    QTest::newRow("typed separators are dropped") << int(FFT_String) << 5 << "a||b|" << "1||,5||.AB";
    QTest::newRow("quotes and wildcards stay literal") << int(FFT_String) << 5 << "5% 'x'_*" << "1||,5||.5% 'X'_*";
    QTest::newRow("a Number filter from its initial condition") << int(FFT_Number) << 9 << "" << "2||,9||.>=5;";
    // The initial text " red, ,blue" is split at the commas and trimmed, and the blank item is
    // dropped; each remaining item is wrapped in "#".
    QTest::newRow("a Combination filter with its initial items") << int(FFT_Combination) << 11 << ""
                                                                  << "21||,11||.1||+#red##blue#";
    QTest::newRow("a Link-to-field filter through City") << int(FFT_LinkToField) << 18 << "abc"
                                                          << "26||,18||.7||^4||^2||^1||^ABC";
}

void TestResultPanes::filterEntries()
{
    QFETCH(int, kind);
    QFETCH(int, fieldId);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    std::unique_ptr<omFormRes> form = clientOrders();
    // With this kind the pane has no date line, so isEmpty() depends on the filter alone.
    form->resultKind = 1;
    omFormResField *field = addField(form.get(), kind, fieldId, false, 1);
    if (kind == FFT_Number) {
        static_cast<omFormResNumberField *>(field)->op1 = 2;
        static_cast<omFormResNumberField *>(field)->value1 = 5;
    } else if (kind == FFT_Combination) {
        static_cast<omFormResCombiField *>(field)->filterInitial = " red, ,blue";
    } else if (kind == FFT_LinkToField) {
        // The link field wraps a String field of the same id. The wrapped field needs its own
        // filter mode, as the one given to addField() reaches only the outer field.
        omFormResField *wrapped = static_cast<omFormResFLinkField *>(field)->setField(
            omFormResField::createField(FFT_String, fieldId));
        wrapped->setFilterMode(1);
    }
    avFilterResult filter(m_window, form.get());
    QVERIFY(!filter.isEmpty());
    // Rows without typed text leave the line alone, so the entry comes from the initial condition.
    if (!typed.isEmpty())
        filter.findChild<QLineEdit *>()->setText(typed);
    filter.btnApplyClicked();
    QCOMPARE(filter.filterPart(), expected);
}

void TestResultPanes::datesAndHiddenFilters()
{
    std::unique_ptr<omFormRes> form = clientOrders();
    // A period form: start and end, no line without filters.
    avFilterResult period(m_window, form.get());
    QVERIFY(period.periodStartEdit() && period.periodEndEdit() && !period.dateEdit());
    period.periodStartEdit()->setDate(QDate(2015, 3, 3));
    period.periodEndEdit()->setDate(QDate(2015, 3, 8));
    // Dates travel as Julian day numbers: 3 March 2015 is 2457085, and 8 March, five days later,
    // is 2457090.
    QCOMPARE(period.periodText(), QString("2457085:2457090"));
    QVERIFY(!period.findChild<QFrame *>("horLine_"));
    QVERIFY(!period.isEmpty());

    form->resultKind = 2;
    // Mode 2 hides the filter. The field stays in the form, so the third pane below is built with
    // it too.
    addField(form.get(), FFT_String, 5, false, 2)->setFilterMode(2);
    avFilterResult onDate(m_window, form.get());
    onDate.dateEdit()->setDate(QDate(2015, 3, 3));
    // The argument picks the form of the date: true gives the Julian day for the request, false
    // the text in the application's date format.
    QCOMPARE(onDate.getDateValue(true), QString("2457085"));
    QCOMPARE(onDate.getDateValue(false), QDate(2015, 3, 3).toString(usefulFunctions::instance->dateFormat()));
    QVERIFY(onDate.findChild<QFrame *>("horLine_"));

    // Only a hidden filter and no date: nothing to show, the filter still applies after Clear.
    form->resultKind = 1;
    avFilterResult hidden(m_window, form.get());
    QVERIFY(hidden.isEmpty());
    hidden.findChild<QLineEdit *>()->setText("ab");
    hidden.btnClearClicked();
    QCOMPARE(hidden.filterPart(), QString("1||,5||.AB"));
}

// The account's balance is 238.82: its quarter, 59.705, and half of 93.33, 46.665, are halves
// whose doubles lie below them. The form opened from the tool bar shows them rounded away from
// zero, in the rows and in the totals row.
void TestResultPanes::postCalculatedHalvesRoundAwayFromZero()
{
    bool reopened = false;
    // The statement runs while the project is closed, and reopening brings a new window, so
    // m_window is set again before any form is fetched.
    m_project.shellWhileClosed("UPDATE t8 SET f6 = 438.82 WHERE f0 = 11;", &reopened);
    QVERIFY(reopened);
    m_window = m_project.window;
    // This is the window's own form, not a copy, because the tool bar opens that one. The
    // calculations added to it have to be taken off again.
    auto form = static_cast<omFormRes *>(m_window->getForm(30));
    QVERIFY(form);
    // Rounding the stored doubles directly would give 59.70 and 46.66; the expected texts are
    // 59.71 and 46.67.
    const QList<QPair<QString, QString>> calculations{{"Quarter", "[Balance]/4"}, {"Half", "([Balance]-145.49)/2"}};
    for (const auto &calculation : calculations) {
        auto postCalc = new omFormResPostCalc();
        postCalc->name = calculation.first;
        postCalc->formula = calculation.second;
        postCalc->decimals = 2;
        postCalc->totalMode = 2;
        form->postCalcs << postCalc;
    }
    QAbstractButton *documents = nullptr;
    auto view = static_cast<viewFormResult *>(ExampleProject::openForDocuments(m_window, 30, &documents));
    QVERIFY(view);
    const QTableWidget *table = view->listPane()->table();
    // The rows arrive through the event loop after the form has opened, so the check polls until
    // there is at least one.
    QTRY_VERIFY(table->rowCount() > 0);
    // The texts are read first and the calculations removed before the comparison, since a failing
    // QCOMPARE leaves the function at once and would leave them in the shared form.
    const QStringList shown = rows(table);
    qDeleteAll(form->postCalcs);
    form->postCalcs.clear();
    QCOMPARE(shown, (QStringList{"Main|238.82|59.71|46.67", "-|-|59.71|46.67"}));
}

VEXA_TEST_MAIN(TestResultPanes)
#include "tst_resultPanes.moc"
