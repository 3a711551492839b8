// Starter templates. The Calc help starter of an object with 300 entries and 50 constants, from
// opening a new spreadsheet to the saved template: as the templates manager writes it (its cells
// as one block), cell by cell as before, and the same cells put by one bare setDataArray. Then
// the help walk (placeholderList) over a fan-out ten levels deep against a flat object with as
// many entries, per entry.
#include "StructureHostStub.h"
#include "structureText.h"

#include "OM/omObject.h"
#include "classes/usefulFunctions.h"
#include "documents/TemplateStarter.h"
#include "office/CalcAutomation.h"
#include "office/OfficeSession.h"
#include "office/uno/UnoConnection.h"
#include "office/uno/unoText.h"
#include "structure/StructureOwner.h"

#include <benchmark/benchmark.h>

#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

using namespace css;
using unoText::toOU;

namespace {

constexpr int HelpEntries = 300;
constexpr int Constants = 50;
constexpr int Levels = 10;

// One loaded structure and the starter of its first object.
struct Structure
{
    std::unique_ptr<StructureHostStub> host;
    std::unique_ptr<StructureOwner> owner;

    explicit Structure(const QStringList &objects)
        : host(std::make_unique<StructureHostStub>())
        , owner(std::make_unique<StructureOwner>(host.get()))
    {
        QStringList ids;
        for (int id = 1; id <= objects.size(); ++id)
            ids << QString::number(id);
        owner->LoadStructure(structureText::structure(objects, ids.join(QLatin1Char(','))), ids.join(QLatin1Char(',')));
    }
    TemplateStarter starter(const QStringList &constants = {}) const
    {
        StructureOwner *o = owner.get();
        return TemplateStarter(
            o->getObject(1), nullptr, [o](int id) { return o->getObject(id); },
            [o](int a, int b) { return o->getEqualLinkObject(a, b); }, constants);
    }
};

// An object of `count` text fields.
QString flatObject(int id, int count)
{
    QStringList fields;
    for (int f = 1; f <= count; ++f)
        fields << structureText::field(f, 1, QStringLiteral("Field %1").arg(f));
    return structureText::object(id, QStringLiteral("Object %1").arg(id), fields);
}

// Objects 1 to levels + 1: each of the first `levels` has two text fields and two links to the
// next, so that the walk reaches the last one along 2^levels paths.
QStringList fanOut(int levels)
{
    QStringList objects;
    for (int level = 1; level <= levels + 1; ++level) {
        QStringList fields{structureText::field(1, 1, QStringLiteral("Title")),
                           structureText::field(2, 1, QStringLiteral("Note"))};
        if (level <= levels) {
            fields << structureText::link(3, QStringLiteral("Left"), level + 1)
                   << structureText::link(4, QStringLiteral("Right"), level + 1);
        }
        objects << structureText::object(level, QStringLiteral("Level %1").arg(level), fields);
    }
    return objects;
}

QStringList constantNames()
{
    QStringList names;
    for (int c = 1; c <= Constants; ++c)
        names << QStringLiteral("constant%1").arg(c, 2, 10, QLatin1Char('0'));
    return names;
}

// The help starter's cells as the templates manager lays them out in Calc, end mark included.
QList<StarterCell> helpStarterCells()
{
    static const Structure help({flatObject(1, HelpEntries)});
    int next = 1;
    QList<StarterCell> cells = help.starter(constantNames()).helpCells(1, &next);
    cells.append({next + 1, 1, QStringLiteral("~~~")});
    return cells;
}

QTemporaryDir &outFolder()
{
    static QTemporaryDir folder;
    return folder;
}

// Calc's help starter written by the layer: open, write, save, close.
void BM_CalcHelpStarter(benchmark::State &state)
{
    const bool cellByCell = state.range(0) != 0;
    if (!OfficeSession::instance().start()) {
        state.SkipWithError("the office does not start");
        return;
    }
    const QList<StarterCell> cells = helpStarterCells();
    const QString path = outFolder().filePath(QStringLiteral("help.ots"));
    for (auto _ : state) {
        CalcAutomation calc;
        calc.open(QStringLiteral("private:factory/scalc"), true, false);
        if (cellByCell) {
            for (const StarterCell &cell : cells)
                calc.setCellText(cell.text, cell.row, cell.column);
        } else {
            int top = 1;
            const QList<QStringList> rows = TemplateStarter::cellRows(cells, &top);
            calc.setSheetBlock(0, top - 1, 0, rows);
        }
        if (!calc.saveAs(path))
            state.SkipWithError("not saved");
        calc.closeDocument();
    }
    state.counters["cells"] = double(cells.size());
}
BENCHMARK(BM_CalcHelpStarter)->ArgName("cellByCell")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same cells by one bare setDataArray: the reference.
void BM_CalcHelpStarter_BareSetDataArray(benchmark::State &state)
{
    if (!OfficeSession::instance().start()) {
        state.SkipWithError("the office does not start");
        return;
    }
    int top = 1;
    const QList<QStringList> rows = TemplateStarter::cellRows(helpStarterCells(), &top);
    int width = 0;
    const uno::Sequence<uno::Sequence<uno::Any>> data = unoText::toDataArray(rows, &width);
    const OUString url = toOU(QString::fromLatin1(QUrl::fromLocalFile(outFolder().filePath(QStringLiteral("bare.ots"))).toEncoded()));
    uno::Reference<frame::XComponentLoader> loader(UnoConnection::instance().desktop(), uno::UNO_QUERY_THROW);
    for (auto _ : state) {
        const uno::Reference<lang::XComponent> document =
            loader->loadComponentFromURL("private:factory/scalc", "_blank", 0, unoText::toProperties({{"Hidden", true}}));
        uno::Reference<frame::XModel>(document, uno::UNO_QUERY_THROW)->lockControllers();
        uno::Reference<sheet::XSpreadsheetDocument> book(document, uno::UNO_QUERY_THROW);
        uno::Reference<container::XIndexAccess> sheets(book->getSheets(), uno::UNO_QUERY_THROW);
        uno::Reference<sheet::XSpreadsheet> sheet(sheets->getByIndex(0), uno::UNO_QUERY_THROW);
        uno::Reference<sheet::XCellRangeData>(
            sheet->getCellRangeByPosition(0, top - 1, width - 1, top - 2 + int(rows.size())), uno::UNO_QUERY_THROW)
            ->setDataArray(data);
        uno::Reference<frame::XStorable>(document, uno::UNO_QUERY_THROW)
            ->storeAsURL(url, unoText::toProperties({{"FilterName", QStringLiteral("calc8_template")}, {"Overwrite", true}}));
        uno::Reference<util::XCloseable>(document, uno::UNO_QUERY_THROW)->close(true);
    }
}
BENCHMARK(BM_CalcHelpStarter_BareSetDataArray)->Unit(benchmark::kMillisecond)->Iterations(5);

// The help walk, per entry: range 1 the ten-level fan-out, 0 a flat object with as many entries.
void BM_PlaceholderList(benchmark::State &state)
{
    static const Structure deep(fanOut(Levels));
    static const int entries = int(deep.starter().placeholderList().size());
    static const Structure flat({flatObject(1, entries)});
    const TemplateStarter starter = (state.range(0) ? deep : flat).starter();
    qsizetype listed = 0;
    for (auto _ : state) {
        const auto list = starter.placeholderList();
        listed = list.size();
        benchmark::DoNotOptimize(list.constFirst());
    }
    state.SetItemsProcessed(state.iterations() * listed);
    state.counters["entries"] = double(listed);
}
BENCHMARK(BM_PlaceholderList)->ArgName("fanOut")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    usefulFunctions useful;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    OfficeSession::instance().shutdown();
    return 0;
}
