// What a TextFunc costs to make (the period calculation makes one per call) and how fast it
// writes numbers and money in words.
#include "classes/TextFunc.h"
#include "classes/Translator.h"
#include "classes/vexaResources.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>

// A TextFunc made where its word tables are already built: the common case.
static void BM_constructTextFunc(benchmark::State &state)
{
    TextFunc warm;
    for (auto _ : state) {
        TextFunc tf;
        benchmark::DoNotOptimize(&tf);
    }
}
BENCHMARK(BM_constructTextFunc);

// The first TextFunc after the dictionaries were read: it builds the tables of all seven languages.
static void BM_buildWordTables(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QHash<QString, QString> scratch;
        Translator::instance->loadLanguage(&scratch, "en");
        state.ResumeTiming();
        TextFunc tf;
        benchmark::DoNotOptimize(&tf);
    }
}
BENCHMARK(BM_buildWordTables)->Unit(benchmark::kMicrosecond);

static QStringList makeNumbers(int count)
{
    QStringList numbers;
    numbers.reserve(count);
    for (int i = 0; i < count; ++i)
        numbers << QString("%1.%2").arg(qint64(i) * 7919 % 3000000000LL).arg(i % 100, 2, 10, QChar('0'));
    return numbers;
}

// Words for 100 000 amounts: MoneyW2 (major and minor units in words) in Russian.
static void BM_moneyInWords100k(benchmark::State &state)
{
    const QStringList numbers = makeNumbers(100000);
    TextFunc tf;
    for (auto _ : state) {
        for (const QString &n : numbers)
            benchmark::DoNotOptimize(tf.applyFunction(TextFunc::FK_MoneyW2, "ru", n, true));
    }
    state.SetItemsProcessed(state.iterations() * numbers.size());
}
BENCHMARK(BM_moneyInWords100k)->Unit(benchmark::kMillisecond);

// The same numbers, one TextFunc made per call as the period calculation does.
static void BM_numberInWordsFreshTextFunc100k(benchmark::State &state)
{
    const QStringList numbers = makeNumbers(100000);
    for (auto _ : state) {
        for (const QString &n : numbers) {
            TextFunc tf;
            benchmark::DoNotOptimize(tf.applyFunction(TextFunc::FK_NumW, "pl", n, true));
        }
    }
    state.SetItemsProcessed(state.iterations() * numbers.size());
}
BENCHMARK(BM_numberInWordsFreshTextFunc100k)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    initVexaResources();
    Translator translator("en");
    translator.loadAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
