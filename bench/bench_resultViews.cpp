// The fills of the result list and of the balance card against a bare QTableWidget fill of the same
// texts. avListResult::FillData of a 1000-row page (10 columns, 3 result fields, 3
// post-calculations, a colour field) is set against the same texts placed in a bare table plus its
// 3000 formula evaluations; avCardBal::FillData of 10,000 records against a bare table of the card's
// texts. Goal: each within 1.5 times its reference. Run by hand: build/bench/bench_resultViews.
#include "exampleBench.h"

#include "OM/field/omColorField.h"
#include "OM/form/omFormBal.h"
#include "OM/form/omFormBalObj.h"
#include "OM/form/omFormRes.h"
#include "OM/form/omFormResPostCalc.h"
#include "OM/form/omFormResResField.h"
#include "OM/formResField/omFormResField.h"
#include "OM/omObject.h"
#include "aDetail/avCardBal.h"
#include "aList/avListResult.h"
#include "classes/usefulFunctions.h"
#include "mainWindow/MainWindow.h"

#include <benchmark/benchmark.h>

#include <QTableWidget>

#include <memory>

namespace {

// Null until the callback in main sets it; the form builders below read it, so they are called
// from inside the benchmarks and not from static initialisers.
MainWindow *window = nullptr;

// Clients (3) with ten columns, the three result fields of a copy of form 31 and three
// post-calculations; a Paint field tests Sum.
std::unique_ptr<omFormRes> resultForm()
{
    // The copy is changed freely while form 31 keeps its fields. The cast is unchecked: form 31
    // has to be a result form.
    auto form = std::make_unique<omFormRes>(*static_cast<omFormRes *>(window->getForm(31)));
    // qDeleteAll frees the fields but leaves their pointers in the list, so clear() must follow.
    qDeleteAll(form->fields);
    form->fields.clear();
    // Ten columns, in the order in which resultAnswer writes their cells. Each id must exist in
    // object 3, as its kind is read without a null test.
    for (int id : {5, 6, 7, 8, 9, 10, 11, 15, 16, 18}) {
        omFormResField *field = omFormResField::createField(window->getObject(3)->fieldById(id)->kind, id);
        field->setInList(true);
        form->fields << field;
    }
    form->resultFields << new omFormResResField(*form->resultFields.first());
    form->resultFields.last()->name = QStringLiteral("Third");
    for (const char *formula : {"[Orders]*2", "[Sum]+[Orders]", "[Orders]-[By truck]"}) {
        auto postCalc = new omFormResPostCalc();
        postCalc->name = QString::fromLatin1(formula);
        postCalc->formula = QString::fromLatin1(formula);
        postCalc->decimals = 2;
        form->postCalcs << postCalc;
    }
    // Object 3 belongs to the window and outlives this form. The library may call a benchmark
    // function several times to settle its number of passes, and without this test each call would
    // add field 40 again.
    if (!window->getObject(3)->fieldById(40)) {
        auto paint = static_cast<omColorField *>(omField::createField(Enums::FFT_Paint, 40, QStringLiteral("Paint")));
        paint->colour = QStringLiteral("#ffe0e0");
        paint->condition = QStringLiteral("[Sum]>10");
        window->getObject(3)->fields << paint;
    }
    return form;
}

// A row has 15 cells: the id, ten columns, one more value at index 11, and the three result fields
// at 12 to 14. Row i = 4 begins with 5 and Name 5, has 4.5 at indexes 5, 11 and 12, and ends with
// 5.25 and 4.
QString resultAnswer(int rows)
{
    QStringList lines;
    for (int i = 0; i < rows; ++i) {
        lines << QStringLiteral("%1||,Name %1||,2457085||,9||,tag||,%2.5||,Open||,#red#||,1||,2||,3||,%2.5||,%2.5||,%1.25||,%2")
                     .arg(i + 1)
                     .arg(i % 97);
    }
    return QStringLiteral("5000||;5000||;1||;") + lines.join(QStringLiteral("||:")) + QStringLiteral("||;||;1");
}

void BM_ResultFill(benchmark::State &state)
{
    // Declared before the list, which gets only the bare pointer, so the form is destroyed after
    // it.
    std::unique_ptr<omFormRes> form = resultForm();
    avListResult list(window, form.get(), window->getObject(3));
    const QString answer = resultAnswer(1000);
    for (auto _ : state)
        list.FillData(answer, -1, false);
    // Shows in the report that the rows really reached the table.
    state.counters["rows"] = list.table()->rowCount();
}

void BM_ResultBare(benchmark::State &state)
{
    QTableWidget table;
    const QString answer = resultAnswer(1000);
    // Section 3, counted from 0, is the rows; the two totals and the page come before it. This
    // split is done once, while splitting a row into cells is timed as part of the fill.
    const QStringList rows = answer.section(QStringLiteral("||;"), 3, 3).split(QStringLiteral("||:"));
    for (auto _ : state) {
        table.clearContents();
        table.setRowCount(rows.size());
        // 10 columns, 3 result fields and 3 post-calculations. The table owns its items, so
        // clearContents above has deleted those of the previous pass.
        table.setColumnCount(16);
        for (int r = 0; r < rows.size(); ++r) {
            const QStringList cells = rows.at(r).split(QStringLiteral("||,"));
            // The shift by 1 passes over the id in cell 0.
            for (int c = 0; c < 10; ++c)
                table.setItem(r, c, new QTableWidgetItem(cells.at(c + 1)));
            // Table columns 10 to 12 take cells 12 to 14; cell 11 is not shown.
            for (int c = 10; c < 13; ++c)
                table.setItem(r, c, new QTableWidgetItem(cells.at(c + 2)));
            // One formula, such as 4.5*2 for row i = 4, is evaluated three times per row to give
            // the reference the same number of evaluations, 3000 for the page. The results go to
            // columns 13 to 15.
            for (int p = 0; p < 3; ++p) {
                bool error = false;
                QStringList errors;
                const QString value = usefulFunctions::instance->calculate(cells.at(12) + QStringLiteral("*2"), &error,
                                                                           &errors, QString());
                table.setItem(r, 13 + p, new QTableWidgetItem(value));
            }
        }
    }
}

std::unique_ptr<omFormBal> balanceForm()
{
    auto form = std::make_unique<omFormBal>(60, QStringLiteral("Balance"), 2);
    auto incomes = new omFormBalObj();
    incomes->objectId = 8;
    incomes->linkFieldId = 3;
    incomes->dateFieldId = 4;
    incomes->incomeFieldId = 6;
    // The key equals the objectId above and the 8 that cardAnswer writes before its records.
    form->sources.insert(8, incomes);
    return form;
}

// Record i = 5 becomes 6||.2457005||.5: a running number, a day out of 400 and an amount from 0 to
// 999.
QString cardAnswer(int records)
{
    QStringList cells;
    for (int i = 0; i < records; ++i)
        cells << QStringLiteral("%1||.%2||.%3").arg(i + 1).arg(2457000 + i % 400).arg(i % 1000);
    return QStringLiteral("C||;8||,") + cells.join(QStringLiteral("||,"));
}

void BM_CardFill(benchmark::State &state)
{
    // As with the result list, the form must outlive the card that points to it.
    std::unique_ptr<omFormBal> form = balanceForm();
    avCardBal card(window, form.get(), window->getObject(2));
    const QString answer = cardAnswer(10000);
    for (auto _ : state)
        card.FillData(answer);
    state.counters["rows"] = card.table()->rowCount();
}

void BM_CardBare(benchmark::State &state)
{
    QTableWidget table;
    // What follows the first ||; starts with the source number 8, and mid(1) drops it, leaving one
    // string per record.
    const QStringList cells = cardAnswer(10000).section(QStringLiteral("||;"), 1).split(QStringLiteral("||,")).mid(1);
    for (auto _ : state) {
        table.clearContents();
        table.setRowCount(cells.size());
        table.setColumnCount(5);
        // Starts again on every pass. The amounts 0, 1, 2, 3 give the balances 0.00, 1.00, 3.00
        // and 6.00.
        double balance = 0;
        for (int r = 0; r < cells.size(); ++r) {
            const QStringList values = cells.at(r).split(QStringLiteral("||."));
            balance += values.at(2).toDouble();
            // Five texts for the five columns, the fourth left empty; the record's number in
            // values.at(0) is not shown.
            const QStringList texts{QStringLiteral("Incomes"), values.at(1), values.at(2), QString(),
                                    QString::number(balance, 'f', 2)};
            for (int c = 0; c < texts.size(); ++c)
                table.setItem(r, c, new QTableWidgetItem(texts.at(c)));
        }
    }
}

} // namespace

// No fixed number of passes here: the library repeats each fill until the time is steady, which
// works because a fill replaces what the previous one left.
BENCHMARK(BM_ResultFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardBare)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The callback hands over the example project's window, which the form and list code above
    // depends on.
    return exampleBench::run(argc, argv, QString(), [](ExampleProject &project) { window = project.window; });
}
