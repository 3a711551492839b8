// A link form's list documents of 1000 clients, each record with ten placeholders of which two
// read through the client's city link, on the request engine and the private office.
// - ListValues against ListBareSplit: the list answer read into display texts and every
//   record's placeholders resolved, against the same answer only split into one text per
//   placeholder and record. Goal: within 3 times.
// - ListDocument of the .ott list against WriterBare (the region cut once, then per record one
//   copy inserted and one replaceAll per placeholder), and of the .ots list against CalcBare (the
//   rows cloned, then per record one replacing per placeholder in its rows): the office part per
//   record within 3 times. Both bare ones open and show their document as the export does.
// - ListDocument of the .dotx list against the .ott list, and of the .xltx list against the .ots
//   list, the same data: within 2 times.
// Run by hand: build/bench/bench_linkFormDocuments (the office ones take minutes; pick with
// --benchmark_filter).
#include "officeBench.h"
#include "structureText.h"

#include "OM/omLinkTree.h"
#include "aList/avListLink.h"
#include "data/requestText.h"
#include "documents/CardDocument.h"
#include "documents/templateVocabulary.h"
#include "office/CalcAutomation.h"
#include "office/WriterAutomation.h"
#include "structure/StructureOwner.h"
#include "view/viewFormLink.h"

#include <QHash>

using namespace Enums;

namespace {

const int kClients = 1000;
const int kRosterForm = 45;
const QString kRoster = QStringLiteral("Roster");
// The region of the templates (tests/office/data/linkrows.fodt and linkcalcrows.fods).
const QStringList kPlaceholders{"[Name]",   "[Born]",         "[Tags]",         "[Sum]",        "[Status]",
                                "[Groups]", "[Orders total]", "[Budget total]", "[City.Title]", "[City title]"};

ExampleProject *project = nullptr;

// Clients 1001 to 2000 next to the example's three; the list shows the first page of 1000.
QString clientRows()
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                          "INSERT INTO t3 (f0, f5, f6, f6_d, f6_m, f7, f8, f9, f10, f11, f15, f16) "
                          "SELECT 1000 + i, 'Client ' || i, 2451545 + i, CAST(strftime('%d', 2451545 + i) AS INTEGER), "
                          "CAST(strftime('%m', 2451545 + i) AS INTEGER), CASE i % 2 WHEN 0 THEN 9 ELSE 11 END, "
                          "'tag ' || (i % 7), i * 1.25, CASE i % 3 WHEN 0 THEN 'Closed' ELSE 'Open' END, '#red#', "
                          "i % 50, i * 2.5 FROM n;")
        .arg(kClients);
}

viewFormLink *openRoster()
{
    MainWindow *window = project->window;
    window->showForm(kRosterForm, -1, false);
    auto view = window->findChild<viewFormLink *>(QStringLiteral("viewForm_%1").arg(kRosterForm));
    if (!view || view->listPane->recordIds().size() != kClients)
        qFatal("the roster does not list %d clients", kClients);
    return view;
}

// The engine's answer to the list request of the roster's region, the view's tables narrowed to
// the names the region uses as an export narrows them.
QString listAnswer(viewFormLink *view)
{
    view->collectExportNames();
    viewFormLink::keepFields(view->exportTables.get(), viewFormLink::usedSns(*view->exportTables, kPlaceholders));
    if (view->exportTables->tree().keyPaths.size() != kPlaceholders.size())
        qFatal("the roster's region names %s", qPrintable(QStringList(view->exportTables->tree().displayPaths.values()).join(", ")));
    QByteArray request;
    const QMetaObject::Connection caught =
        QObject::connect(view, &viewForm::RequestData, [&request](Enums::RCode, const QByteArray &payload) { request = payload; });
    view->sendListExportRequest(view->listPane->recordIds());
    QObject::disconnect(caught);
    QByteArray answer;
    if (!project->serve(RC_ExportOfficeList, request, &answer))
        qFatal("the engine does not answer the list request");
    return Req::payloadText(answer);
}

// The plain reading of a list answer: per record one text per placeholder, taken by position.
QVector<QHash<QString, QString>> bareSplit(const QString &answer, const QHash<QString, QString> &placeholderOfSn)
{
    QHash<QString, QStringList> columns;
    int rows = 0;
    for (const QString &item : answer.split(Req::Item)) {
        const QStringList pair = item.split(Req::Pair);
        const QString placeholder = placeholderOfSn.value(pair.first());
        if (pair.size() != 2 || placeholder.isEmpty())
            continue;
        columns.insert(placeholder, pair.at(1).split(Req::Element));
        rows = qMax(rows, columns.value(placeholder).size());
    }
    QVector<QHash<QString, QString>> records(rows);
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it) {
        for (int r = 0; r < it.value().size(); ++r)
            records[r].insert(it.key(), it.value().at(r));
    }
    return records;
}

QHash<QString, QString> placeholdersBySn(const viewFormLink &view)
{
    QHash<QString, QString> placeholders;
    const QHash<int, QString> &paths = view.exportTables->tree().displayPaths;
    for (auto it = paths.constBegin(); it != paths.constEnd(); ++it)
        placeholders.insert(QString::number(it.key()), QLatin1Char('[') + it.value() + QLatin1Char(']'));
    return placeholders;
}

void perRecord(benchmark::State &state, int records)
{
    state.counters["records"] = records;
    state.counters["perRecord"] =
        benchmark::Counter(records, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ListValues(benchmark::State &state)
{
    viewFormLink *view = openRoster();
    const QString answer = listAnswer(view);
    int rows = 0;
    for (auto _ : state) {
        rows = view->exportTables->readListAnswer(answer, &view->exportValuesList);
        for (int r = 0; r < rows; ++r)
            view->prepareReplaceHashes(kPlaceholders, true, false);
    }
    if (rows != kClients || view->replaceHash.size() != kPlaceholders.size())
        state.SkipWithError("not every record and placeholder was resolved");
    perRecord(state, rows);
}

void BM_ListBareSplit(benchmark::State &state)
{
    viewFormLink *view = openRoster();
    const QString answer = listAnswer(view);
    const QHash<QString, QString> placeholders = placeholdersBySn(*view);
    int rows = 0;
    for (auto _ : state) {
        const QVector<QHash<QString, QString>> records = bareSplit(answer, placeholders);
        benchmark::DoNotOptimize(records.data());
        rows = records.size();
    }
    perRecord(state, rows);
}

void BM_ListDocument(benchmark::State &state, const char *fixture, const char *name)
{
    officeBench::placeTemplate(project->window, kRoster, QString::fromLatin1(fixture), QString::fromLatin1(name));
    viewFormLink *view = openRoster();
    officeBench::timeShownDocuments(state, [view, name] {
        QMetaObject::invokeMethod(view, "exportToOfficeClicked", Q_ARG(QString, QString::fromLatin1(name)),
                                  Q_ARG(QString, QString()));
    });
    perRecord(state, kClients);
}

// The records' texts as the bare office references write them.
QVector<QHash<QString, QString>> rosterRecords()
{
    viewFormLink *view = openRoster();
    const QString answer = listAnswer(view);
    return bareSplit(answer, placeholdersBySn(*view));
}

QString fixturePath(const char *name)
{
    return QDir(QStringLiteral(VEXA_OFFICE_FIXTURES)).filePath(QString::fromLatin1(name));
}

void BM_WriterBare(benchmark::State &state)
{
    const QVector<QHash<QString, QString>> records = rosterRecords();
    officeBench::timeShownDocuments(state, [&records] {
        WriterAutomation writer;
        writer.open(fixturePath("linkrows.ott"), true, true);
        writer.copyBetween(templateVocabulary::listStartMarker(kRoster), templateVocabulary::listEndMarker(kRoster));
        for (const QHash<QString, QString> &record : records) {
            writer.pasteCopied({});
            for (auto it = record.constBegin(); it != record.constEnd(); ++it)
                writer.replaceAll(it.key(), it.value());
        }
        writer.setUnmodified();
        writer.setVisible(true);
    });
    perRecord(state, records.size());
}

void BM_CalcBare(benchmark::State &state)
{
    const QVector<QHash<QString, QString>> records = rosterRecords();
    officeBench::timeShownDocuments(state, [&records] {
        CalcAutomation calc;
        calc.open(fixturePath("linkcalcrows.ots"), true, true);
        const int end = calc.deleteLine(templateVocabulary::listEndMarker(kRoster));
        const int start = calc.deleteLine(templateVocabulary::listStartMarker(kRoster));
        const int row = start + 1;
        const int rows = end - start - 1;
        calc.cloneRows(row, row + rows - 1, records.size());
        for (int k = 0; k < records.size(); ++k) {
            const int top = row - 1 + k * rows;
            for (auto it = records.at(k).constBegin(); it != records.at(k).constEnd(); ++it)
                calc.replaceInBlock(0, top, -1, top + rows - 1, -1, it.key(), it.value(), false, true);
        }
        calc.setVisible(true);
    });
    perRecord(state, records.size());
}

} // namespace

BENCHMARK(BM_ListValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListBareSplit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListDocument, ott, "linkrows.ott", "list.ott")->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_WriterBare)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ListDocument, ots, "linkcalcrows.ots", "list.ots")->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_CalcBare)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ListDocument, dotx, "linkrows.dotx", "list.dotx")->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ListDocument, xltx, "linkcalcrows.xltx", "list.xltx")->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char **argv)
{
    return officeBench::run(argc, argv, clientRows(), [](ExampleProject &opened) {
        project = &opened;
        const QString form = QStringLiteral("<FR t=\"1\" id=\"%1\" n=\"%2\" oid=\"3\" btn=\"1,3,4\" etabs=\"1\" >"
                                            "<FF><F id=\"5\" t=\"1\" l=\"1\" /></FF></FR>")
                                 .arg(kRosterForm)
                                 .arg(kRoster);
        if (!opened.window->structure()->storeChanges({}, {structureText::form(form)}))
            qFatal("the roster form is not stored");
    });
}
