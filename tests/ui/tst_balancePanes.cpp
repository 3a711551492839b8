/*
 * Checks the card, list and filter panes of a balance form by building each pane on a form,
 * handing it answer texts and comparing what the pane then shows or would send. Each test makes
 * its own forms and panes, while one example project and its window are shared: initTestCase()
 * opens them and cleanup() calls the project's restore(). makeForm() supplies the accounts form,
 * and rows() and day() turn a table and a Julian day into comparable text. The answers are nested
 * lists: ||; splits parts, ||: entries, ||, the cells of an entry and ||. the values within a
 * cell.
 */
#include "ExampleProject.h"
#include "MessageCatcher.h"
#include "RecordingOfficeBackend.h"
#include "testMain.h"

#include "OM/field/omField.h"
#include "OM/form/omFormBal.h"
#include "OM/form/omFormBalExtraField.h"
#include "OM/form/omFormBalObj.h"
#include "OM/formBalField/omFormBalField.h"
#include "OM/omObject.h"
#include "aDetail/avCardBal.h"
#include "aFilter/avFilterBal.h"
#include "aList/avListBal.h"
#include "classes/usefulFunctions.h"
#include "data/requestText.h"
#include "mainWindow/MainWindow.h"
#include "office/OfficeBackend.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>

#include <memory>

using namespace Enums;

// The panes of a balance form on the request protocol's example project: Accounts (2) with the
// incomes (8: link 3, date 4, amount 6) and expenses (9: link 5, date 2, amount 3) that refer to
// them.
class TestBalancePanes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cardColumnsOfTheForm();
    void cardRows_data();
    void cardRows();
    void cardExtraColumnsTakeTheMappedValues();
    void cardLeavesOutSourcesWithoutLinkOrDate();
    void listCountsAllRecordsAndTellsItsSelection();
    void filterRowsAndInitialValues();
    void filterTextsTravelSafely();

private:
    std::unique_ptr<omFormBal> makeForm(bool ascending = true);
    QStringList rows(const QTableWidget *table) const;
    QString day(int julian) const;

    ExampleProject m_project;
    // Null until initTestCase() has opened the project. It is taken from m_project and not deleted
    // here.
    MainWindow *m_window = nullptr;
};

void TestBalancePanes::initTestCase()
{
    QString problem;
    // On failure QVERIFY2 returns before m_window is set. Qt Test then runs none of the test
    // functions, so they may use m_window without a null check.
    QVERIFY2(m_project.open(&problem), qPrintable(problem));
    m_window = m_project.window;
}

// Qt Test calls this after every test function and every data row, also after a failed one. Tests
// such as the list test, which sets pageSize on the shared window, depend on it.
void TestBalancePanes::cleanup()
{
    m_project.restore();
}

// The caller owns the form, and the panes get only a raw pointer to it. Declare the form before
// the pane, as the tests do, so that the pane is destroyed first.
std::unique_ptr<omFormBal> TestBalancePanes::makeForm(bool ascending)
{
    std::unique_ptr<omFormBal> form = ExampleProject::accountBalanceForm();
    form->dateAscending = ascending;
    return form;
}

// Gives one string per table row with the cells joined by a bar. A cell without an item reads "-"
// and an item with empty text reads as nothing, so "||||" stands for five items that exist and are
// empty.
QStringList TestBalancePanes::rows(const QTableWidget *table) const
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

// Uses the date format in force, so the expected texts follow the settings instead of fixing one
// format.
QString TestBalancePanes::day(int julian) const
{
    return QDate::fromJulianDay(julian).toString(usefulFunctions::instance->dateFormat());
}

void TestBalancePanes::cardColumnsOfTheForm()
{
    std::unique_ptr<omFormBal> form = makeForm();
    avCardBal card(m_window, form.get(), m_window->getObject(2));
    const QList<QStringList> empty = card.getTableData();
    // A card that has not been filled still returns its heading row, so the table data is one row
    // and not an empty list.
    QCOMPARE(empty, (QList<QStringList>{{"Operation", "Date", "Income", "Expense", "Balance"}}));
    QCOMPARE(card.decimals(), 2);
    auto documents = card.findChild<QToolButton *>("btn_Documents");
    QVERIFY(documents->isHidden());
    // Documents are made where the program has an office library; elsewhere the button says why not.
    const bool office = OfficeBackend::current()->canStart();
    QCOMPARE(documents->isEnabled(), office);
    QCOMPARE(documents->toolTip().isEmpty(), office);
    // Either way round, whatever this program was built with.
    for (const bool startable : {true, false}) {
        RecordingOfficeBackend backend;
        backend.startable = startable;
        // The backend is replaced only while the card is constructed. The checks below run after
        // the reset and still see the recorded state, so the button is settled in the constructor.
        // The reset also has to come before the local backend goes out of scope.
        OfficeBackend::setCurrent(&backend);
        avCardBal other(m_window, form.get(), m_window->getObject(2));
        OfficeBackend::setCurrent(nullptr);
        auto button = other.findChild<QToolButton *>("btn_Documents");
        QCOMPARE(button->isEnabled(), startable);
        QCOMPARE(button->toolTip(),
                 startable ? QString() : QString("Documents cannot be made: this program has no office support"));
    }

    // Without the operation, Operation goes; without money, Income, Expense and Balance go
    // together. Date is the one column left of the five.
    form->showOperation = false;
    form->showMoney = false;
    avCardBal bare(m_window, form.get(), m_window->getObject(2));
    QCOMPARE(bare.getTableData(), (QList<QStringList>{{"Date"}}));
}

void TestBalancePanes::cardRows_data()
{
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("expected");
    const QString income = "Incomes|" + day(2457085) + "|1500.00||1500.00";
    const QString expense = "Expenses|" + day(2457090) + "||200.00|1300.00";
    // Record 11 of source 8 has 1500 on day 2457085 and record 12 of source 9 has 200 on day
    // 2457090. The balance runs 1500.00, then 1500 - 200 = 1300.00.
    const QString twoSources = "C||;8||,11||.2457085||.1500||:9||,12||.2457090||.200";
    QTest::newRow("an income, then a later expense") << true << twoSources << QStringList{income, expense};
    // Only the order of display is turned round. The balance is still summed from the oldest
    // record on, so the top row shows 1300.00 and the income below it 1500.00.
    QTest::newRow("newest first without ascending dates")
        << false << twoSources << QStringList{"Expenses|" + day(2457090) + "||200.00|1300.00", income};
    // Record 11 (10) stands before record 14 (5) in the answer, yet 14 is shown and summed first:
    // 5.00, then 5 + 10 = 15.00.
    QTest::newRow("on one date the later record of the answer comes first")
        << true << "C||;8||,11||.2457085||.10||,14||.2457085||.5"
        << QStringList{"Incomes|" + day(2457085) + "|5.00||5.00", "Incomes|" + day(2457085) + "|10.00||15.00"};
    QTest::newRow("an empty entry list") << true << "C||;" << QStringList{};
    QTest::newRow("three parts are refused") << true << "C||;8||,11||.2457085||.1||;x" << QStringList{};
    // Source 8 comes once without a record and once with a record that lacks its amount. Neither
    // gives a row or touches the balance, which therefore starts at 0 - 200 = -200.00.
    QTest::newRow("short entries and cells are passed over")
        << true << "C||;8||:8||,11||.2457085||:9||,12||.2457090||.200"
        << QStringList{"Expenses|" + day(2457090) + "||200.00|-200.00"};
    // The record keeps its row: the unreadable date is left blank and the unreadable amount counts
    // as 0.
    QTest::newRow("an amount and a date that do not read")
        << true << "C||;8||,11||.abc||.abc" << QStringList{"Incomes||0.00||0.00"};
    QTest::newRow("no date shows nothing") << true << "C||;9||,12||.0||.7" << QStringList{"Expenses|||7.00|-7.00"};
    // The amount 5 of the unknown source 77 stays out of the balance: the next row shows 3.00 and
    // not 8.00.
    QTest::newRow("a source the form does not have gives an empty row")
        << true << "C||;77||,1||.2457085||.5||:8||,11||.2457090||.3"
        << QStringList{"||||", "Incomes|" + day(2457090) + "|3.00||3.00"};
}

void TestBalancePanes::cardRows()
{
    QFETCH(bool, ascending);
    QFETCH(QString, answer);
    QFETCH(QStringList, expected);
    std::unique_ptr<omFormBal> form = makeForm(ascending);
    avCardBal card(m_window, form.get(), m_window->getObject(2));
    MessageCatcher catcher;
    card.FillData(answer);
    QCOMPARE(rows(card.table()), expected);
    // mid(1) drops the heading row, so the exported data must have as many records as the table.
    QCOMPARE(card.getTableData().mid(1).size(), expected.size());
    // The parts are counted with empty ones kept, so "C||;" has two and is a valid empty list. An
    // answer with another number of parts must also leave a message, since an empty table alone
    // would look the same as no records.
    if (Req::splitKeep(answer, Req::Part).size() != 2)
        QVERIFY(catcher.contains("list.count() != 2"));
    if (!expected.isEmpty())
        QCOMPARE(card.table()->item(expected.size() - 1, 1)->data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
}

void TestBalancePanes::cardExtraColumnsTakeTheMappedValues()
{
    std::unique_ptr<omFormBal> form = makeForm();
    form->extraFields << new omFormBalExtraField(2, 1, "Amount again") << new omFormBalExtraField(1, 2, "Unmapped")
                      << new omFormBalExtraField(3, 3, "Date again");
    // Source 8 fills two of the three extra columns, so its records carry two more values after
    // the amount. The column without a mapping takes none of them and stays blank, and the date
    // still lands in the last column.
    form->sources.value(8)->extraMap = {{1, 6}, {3, 4}};
    // A mapped field the object does not have counts as none, in the request and in the card.
    form->sources.value(9)->extraMap = {{2, 99}};
    avCardBal::SourceColumns expenses;
    QVERIFY(avCardBal::sourceColumns(m_window, form.get(), form->sources.value(9), &expenses));
    // There is one entry for each extra column of the form even when nothing is mapped, so
    // positions keep matching the columns.
    QCOMPARE(expenses.extras, (QList<const omField *>{nullptr, nullptr, nullptr}));

    avCardBal card(m_window, form.get(), m_window->getObject(2));
    card.FillData("C||;8||,11||.2457085||.1500||.1500||.2457085||:9||,12||.2457090||.200");
    omObject *incomes = m_window->getObject(8);
    QCOMPARE(rows(card.table()).first(),
             "Incomes|" + day(2457085) + "|1500.00||1500.00|"
                 + m_window->formatFieldValue("1500", incomes, incomes->fieldById(6), true, false) + "||"
                 + m_window->formatFieldValue("2457085", incomes, incomes->fieldById(4), true, false));
    QCOMPARE(card.getTableData().first().last(), QString("Date again"));
}

void TestBalancePanes::cardLeavesOutSourcesWithoutLinkOrDate()
{
    std::unique_ptr<omFormBal> form = makeForm();
    avCardBal::SourceColumns columns;
    // Each step breaks one thing: the date field, then the link field, then the object. The link
    // is put back to 5 before the object becomes 77, so that the last refusal is due to the object
    // alone.
    form->sources.value(8)->dateFieldId = 99;
    QVERIFY(!avCardBal::sourceColumns(m_window, form.get(), form->sources.value(8), &columns));
    form->sources.value(9)->linkFieldId = 99;
    QVERIFY(!avCardBal::sourceColumns(m_window, form.get(), form->sources.value(9), &columns));
    form->sources.value(9)->linkFieldId = 5;
    form->sources.value(9)->objectId = 77;
    QVERIFY(!avCardBal::sourceColumns(m_window, form.get(), form->sources.value(9), &columns));
    // A money field that is gone counts as none: the expense is read instead of the income.
    form->sources.value(8)->dateFieldId = 4;
    form->sources.value(8)->incomeFieldId = 99;
    form->sources.value(8)->expenseFieldId = 6;
    QVERIFY(avCardBal::sourceColumns(m_window, form.get(), form->sources.value(8), &columns));
    // income is false because the amount now comes from expenseFieldId, although field 6 is the
    // one that served as income before.
    QVERIFY(!columns.income);
    QCOMPARE(columns.money, m_window->getObject(8)->fieldById(6));
}

void TestBalancePanes::listCountsAllRecordsAndTellsItsSelection()
{
    std::unique_ptr<omFormBal> form = makeForm();
    m_window->pageSize = 1000;
    avListBal list(m_window, form.get(), m_window->getObject(2));
    // The spy is set up before the first fill, because the fill itself sends a signal that is
    // counted below.
    QSignalSpy selection(&list, &areaList::SelRecordChanged);
    list.FillData("L||;2500||;1200||;1||;42||,Main||:43||,Side", -1, false);
    // The 2 is the number of rows in this answer and the 2500 is its second part. The 1200 that
    // follows does not appear in the label.
    QCOMPARE(list.findChild<QLabel *>("labelRecCount")->text(), QString("2 of 2500"));
    QCOMPARE(list.getSelectedId(), QString("42"));
    QCOMPARE(list.currentRecordText(), QString("Main"));
    // The fill tells its selection without asking for a load.
    QCOMPARE(selection.count(), 1);
    QCOMPARE(selection.first(), (QList<QVariant>{42, false}));
    list.table()->selectRow(1);
    // A row chosen in the table sends true, where the fill sent false for the first row.
    QCOMPARE(selection.last(), (QList<QVariant>{43, true}));
    list.FillData("L||;0||;0||;0||;", -1, false);
    // Filling with no records also drops the old selection, so the id is an empty string and not
    // the earlier 43.
    QCOMPARE(list.getSelectedId(), QString());

    form->hideRecordCount = true;
    avListBal hidden(m_window, form.get(), m_window->getObject(2));
    QVERIFY(hidden.findChild<QLabel *>("labelRecCount")->isHidden());
}

void TestBalancePanes::filterRowsAndInitialValues()
{
    // Clients (3): Name 5, City 7 (Cities, key field Name 2), Status 10.
    omFormBal form(61, "Clients", 3);
    auto name = omFormBalField::createField(FFT_String, 5);
    name->filterInitial = "abc";
    auto status = omFormBalField::createField(FFT_Switch, 10);
    status->filterInitial = "Closed";
    status->filterMode = 2;
    form.filterFields << name << status;
    avFilterBal filter(m_window, &form);
    QVERIFY(!filter.isEmpty());
    // Typed text is sent in capitals ("abc" as ABC), while the switch value Closed keeps its case.
    // The hidden status filter is part of the result from the start.
    QCOMPARE(filter.findChild<QLineEdit *>()->text(), QString("abc"));
    // Collected at once, without telling.
    QCOMPARE(filter.filterPart(), QString("1||,5||.ABC||:8||,10||.Closed"));

    // Clear leaves the hidden filter as it is and tells every time.
    QSignalSpy changed(&filter, &areaFilter::FilterChanged);
    // The second press finds the text already empty and must still send the signal, hence the
    // count of 2.
    filter.btnClearClicked();
    filter.btnClearClicked();
    QCOMPARE(changed.count(), 2);
    // Passing a record id adds one more entry for record 42 behind the filters. The entry of the
    // cleared name is gone altogether, not sent empty.
    QCOMPARE(filter.filterPart(42), QString("8||,10||.Closed||:100||,42||.-1"));

    // Hidden filters only: the pane shows nothing, its Object filter still asks for its record.
    omFormBal hiddenOnly(62, "Clients", 3);
    auto city = omFormBalField::createField(FFT_Object, 7);
    city->filterInitial = "Min\"sk";
    city->filterMode = 2;
    hiddenOnly.filterFields << city;
    avFilterBal quiet(m_window, &hiddenOnly);
    QVERIFY(quiet.isEmpty());
    // The request names the filter's field 7, the object 4 it links to, that object's key field 2
    // and the text to look up. The quote inside the text is doubled.
    QCOMPARE(quiet.filterDataRequest(), QString("7;4;2;Min\"\"sk"));
    // An object filter is sent as a record id and not as text, so it adds nothing until
    // setFilterValues() brings the id 57 for field 7.
    QVERIFY(quiet.filterPart().isEmpty());
    quiet.setFilterValues("7||:57");
    QCOMPARE(quiet.filterPart(), QString("10||,7||.57"));
}

void TestBalancePanes::filterTextsTravelSafely()
{
    omFormBal form(61, "Clients", 3);
    form.filterFields << omFormBalField::createField(FFT_String, 5);
    avFilterBal filter(m_window, &form);
    auto edit = filter.findChild<QLineEdit *>();
    // Bars are taken out because the protocol builds its separators from them: "a||b|" becomes AB.
    // Percent sign, quote, underscore and star pass unchanged, and a text of bars alone gives no
    // entry, just as an empty one does.
    const QList<QPair<QString, QString>> cases{{"a||b|", "1||,5||.AB"},
                                               {"50% o'k_*", "1||,5||.50% O'K_*"},
                                               {"|", ""},
                                               {"", ""}};
    for (const auto &typed : cases) {
        edit->setText(typed.first);
        // The new text is applied first, and filterPart() is read after that.
        filter.btnApplyClicked();
        QCOMPARE(filter.filterPart(), typed.second);
    }
}

// The class with Q_OBJECT is declared in this source file, so moc's code for it has to be included
// after the class, as the last line does.
VEXA_TEST_MAIN(TestBalancePanes)
#include "tst_balancePanes.moc"
