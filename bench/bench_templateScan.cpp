// Reading the placeholders of a template's text: one paragraph holding 100 000 different
// placeholders, and the cells of a sheet holding as many. The scan grows with the text, not with
// the square of the placeholders found.
#include "documents/templateVocabulary.h"

#include <benchmark/benchmark.h>

#include <QStringList>

static QString paragraph(int placeholders)
{
    QString text;
    text.reserve(placeholders * 12);
    for (int n = 0; n < placeholders; ++n)
        text += QStringLiteral("[Field%1] ").arg(n);
    return text;
}

static void BM_documentPlaceholders(benchmark::State &state)
{
    const QString text = paragraph(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(templateVocabulary::documentPlaceholders(text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_documentPlaceholders)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_spreadsheetPlaceholders(benchmark::State &state)
{
    QStringList cells;
    for (int n = 0; n < state.range(0); ++n)
        cells << QStringLiteral("[Field%1]").arg(n);
    for (auto _ : state)
        benchmark::DoNotOptimize(templateVocabulary::spreadsheetPlaceholders(cells));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_spreadsheetPlaceholders)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
