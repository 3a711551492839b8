// A balance form's document made in the private office from the card of an account with 100
// rows and from one with 1000 rows, the same Excel and Word templates (one list region each).
// Goal: the 1000-row document within 12 times the 100-row one (the copies and replacements per
// row stay flat). Run by hand: build/bench/bench_balanceDocuments.
#include "officeBench.h"

#include "OM/form/omFormBal.h"
#include "view/viewFormBal.h"

#include <memory>

namespace {

MainWindow *window = nullptr;

// Accounts 42 and 43 get that many incomes each, one a day.
QString cardRows(int account, int rows, int firstId)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                          "INSERT INTO t8 (f0, f3, f4, f6) SELECT %2 + i, %3, 2457000 + i, i * 1.5 FROM n;")
        .arg(rows)
        .arg(firstId)
        .arg(account);
}

void exportCard(benchmark::State &state, const QString &fixture, const QString &name)
{
    const int account = state.range(0) == 1000 ? 42 : 43;
    std::unique_ptr<omFormBal> form = ExampleProject::accountBalanceForm();
    officeBench::placeTemplate(window, form->fullName(), fixture, name);
    viewFormBal view(window, form.get());
    window->connectRequests(&view);
    view.show();
    view.LoadData(account);
    officeBench::timeShownDocuments(state, [&] { view.exportToOfficeClicked(name); });
}

void BM_BalanceExcel(benchmark::State &state)
{
    exportCard(state, QStringLiteral("balancesheet.xltx"), QStringLiteral("Stock.xltx"));
}

void BM_BalanceWord(benchmark::State &state)
{
    exportCard(state, QStringLiteral("balancetext.dotx"), QStringLiteral("Statement.dotx"));
}

} // namespace

BENCHMARK(BM_BalanceExcel)->Arg(100)->Arg(1000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_BalanceWord)->Arg(100)->Arg(1000)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char **argv)
{
    return officeBench::run(argc, argv,
                            "INSERT INTO t2 (f0, f1) VALUES (43, 'Hundred');" + cardRows(42, 1000, 1000)
                                + cardRows(43, 100, 5000),
                            [](ExampleProject &project) { window = project.window; });
}
