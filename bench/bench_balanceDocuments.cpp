// A balance form's document made in the private office from the card of an account with 100
// rows and from one with 1000 rows, the same Excel and Word templates (one list region each).
// Goal: the 1000-row document within 12 times the 100-row one (the copies and replacements per
// row stay flat). Run by hand: build/bench/bench_balanceDocuments.
#include "CoreRuntime.h"
#include "ExampleProject.h"
#include "FileOpenerRecorder.h"
#include "ProjectFixture.h"

#include "MainWindow.h"
#include "OM/form/omFormBal.h"
#include "office/OfficeSession.h"
#include "view/viewFormBal.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>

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
    const QDir folder(QDir(window->projectFolder(window->projectName)).filePath(form->fullName()));
    QDir().mkpath(folder.path());
    QFile::remove(folder.filePath(name));
    QFile::copy(QDir(QStringLiteral(VEXA_OFFICE_FIXTURES)).filePath(fixture), folder.filePath(name));
    viewFormBal view(window, form.get());
    QObject::connect(&view, SIGNAL(RequestData(Enums::RCode, QByteArray)), window,
                     SLOT(sendRequest(Enums::RCode, QByteArray)));
    view.show();
    view.LoadData(account);
    FileOpenerRecorder desktop;
    for (auto _ : state) {
        view.exportToOfficeClicked(name);
        state.PauseTiming();
        if (desktop.opened.isEmpty())
            state.SkipWithError("no document shown");
        for (const QString &shown : qAsConst(desktop.opened))
            QFile::remove(shown);
        desktop.opened.clear();
        state.ResumeTiming();
    }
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VEXA_TEST_SOURCE_DIR", VEXA_TESTS_DIR);
    QApplication app(argc, argv);
    CoreRuntime runtime;
    benchmark::Initialize(&argc, argv);
    ExampleProject project;
    QString problem;
    if (!project.open(&problem))
        qFatal("%s", qPrintable(problem));
    project.close();
    project.fixture->shell("INSERT INTO t2 (f0, f1) VALUES (43, 'Hundred');" + cardRows(42, 1000, 1000)
                           + cardRows(43, 100, 5000));
    if (!project.reopen())
        qFatal("the example project does not open again");
    window = project.window;
    benchmark::RunSpecifiedBenchmarks();
    project.close();
    OfficeSession::instance().shutdown();
    return 0;
}
