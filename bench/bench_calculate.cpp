// Rate of the calculation-formula evaluator on "[a]*[b]+[c]"-style formulas whose field
// references were replaced by values, as the recalculation of stored records runs them.
#include "classes/usefulFunctions.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>

// Times the evaluator over a fixed list of ready formulas: makeFormulas writes them in threes, a
// product plus a number, a bracketed sum multiplied and divided, and a date plus days, and the
// benchmark evaluates the whole list once per iteration.
static QStringList makeFormulas(int count)
{
    QStringList formulas;
    formulas.reserve(count);
    for (int i = 0; i < count; ++i) {
        formulas << QString("%1*%2+%3").arg(i % 977 + 0.25).arg(i % 13 + 1).arg(i % 101)
                 << QString("(%1+%2)*%3/4").arg(i % 50).arg(i % 7).arg(i % 9 + 1)
                 << QString("01.03.2020+%1").arg(i % 365);
    }
    return formulas;
}

static void BM_calculate100k(benchmark::State &state)
{
    usefulFunctions useful;
    // The format in which the 01.03.2020+n formulas are written; the two must stay in step.
    useful.assignDateFormat("dd.MM.yyyy");
    // 33334 rounds of three give 100002 formulas; the cut leaves exactly 100000.
    const QStringList formulas = makeFormulas(100000 / 3 + 1).mid(0, 100000);
    for (auto _ : state) {
        for (const QString &formula : formulas)
            benchmark::DoNotOptimize(useful.calculate(formula, nullptr, nullptr, QString()));
    }
    state.SetItemsProcessed(state.iterations() * formulas.size());
}
BENCHMARK(BM_calculate100k)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
