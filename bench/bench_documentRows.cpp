// What a document's list rows cost before any office call: reading a 5000-row answer of the
// document data request (ten columns) and resolving the ten placeholders of a list region for
// every row, against a bare split of the same answer.
#include "classes/TextFunc.h"
#include "classes/Translator.h"
#include "classes/vexaResources.h"
#include "documents/fill/DocumentValues.h"
#include "documents/templateVocabulary.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>

namespace {

const int rows = 5000;
const int columns = 10;

// "<sn>||,<v>||.<v>...||:<sn>||,..." with texts and numbers.
QString makeAnswer()
{
    QStringList items;
    for (int c = 0; c < columns; ++c) {
        QStringList values;
        values.reserve(rows);
        for (int r = 0; r < rows; ++r)
            values << (c % 2 ? QString::number(r * 1.25, 'f', 2) : QStringLiteral("Client %1").arg(r));
        items << QString::number(c) + QStringLiteral("||,") + values.join(QStringLiteral("||."));
    }
    return items.join(QStringLiteral("||:"));
}

const QString &answer()
{
    static const QString text = makeAnswer();
    return text;
}

QHash<QString, QStringList> split(const QString &text)
{
    QHash<QString, QStringList> columnValues;
    for (const QString &item : text.split(QStringLiteral("||:"))) {
        const int pair = item.indexOf(QStringLiteral("||,"));
        columnValues.insert(QStringLiteral("[C%1]").arg(item.left(pair)), item.mid(pair + 3).split(QStringLiteral("||.")));
    }
    return columnValues;
}

} // namespace

// The answer split into its columns and values, nothing more.
static void BM_splitAnswer(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(split(answer()));
}
BENCHMARK(BM_splitAnswer)->Unit(benchmark::kMillisecond);

// The answer read and every row's ten placeholders resolved, as a region's rows are filled.
static void BM_readAndResolveRows(benchmark::State &state)
{
    TextFunc textFunc;
    QStringList placeholders;
    for (int c = 0; c < columns; ++c)
        placeholders << QStringLiteral("[C%1]").arg(c);
    for (auto _ : state) {
        DocumentValues values;
        values.columns = split(answer());
        for (int c = 0; c < columns; ++c)
            values.fields.insert(QStringLiteral("C%1").arg(c),
                                 c % 2 ? templateVocabulary::Source::OtherField : templateVocabulary::Source::TextField);
        templateVocabulary vocabulary(values, textFunc, QString());
        templateVocabulary::ReplaceHashes hashes;
        for (int r = 0; r < values.rowCount(); ++r) {
            values.setRow(r);
            vocabulary.prepareReplaceHashes(placeholders, &hashes);
        }
        benchmark::DoNotOptimize(hashes);
    }
}
BENCHMARK(BM_readAndResolveRows)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    initVexaResources();
    Translator translator(QStringLiteral("en"));
    translator.loadAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
