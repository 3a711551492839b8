// The office layer against bare UNO calls on the same private office: replaceAll on a text of 300
// paragraphs, block copies of rows (cloneRows), reading 1000 x 26 cells (allCellTexts against one
// getDataArray), and starting the office with a seeded profile against an unseeded one.
#include "office/CalcAutomation.h"
#include "office/OfficeSession.h"
#include "office/WriterAutomation.h"
#include "office/uno/UnoConnection.h"
#include "office/uno/unoText.h"

#include <benchmark/benchmark.h>

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangeMovement.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XReplaceable.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUrl>

using namespace css;
using unoText::toOU;

namespace {

// Replacements counts single calls: each timed pass makes Replacements / 2 = 500 pairs, so 1000
// calls. Columns must stay at 26 as long as the row copies below name their block by the letters A
// to Z.
constexpr int Paragraphs = 300;
constexpr int Replacements = 1000;
constexpr int Copies = 500;
constexpr int Rows = 1000;
constexpr int Columns = 26;

// Each paragraph holds "[a]" once, so one replaceAll has 300 places to change. The carriage return
// is what Writer takes as a paragraph break; it stands only between the lines, so no empty
// paragraph follows the last one.
QString paragraphs()
{
    QStringList lines;
    for (int i = 0; i < Paragraphs; ++i)
        lines << QStringLiteral("Paragraph %1 holds [a] and some words around it").arg(i);
    return lines.join(QLatin1Char('\r'));
}

// Loaded hidden with its views locked, as the automation loads its documents.
uno::Reference<lang::XComponent> loadDocument(const OUString &url)
{
    // UNO_QUERY_THROW raises an exception when the object lacks the interface, which is why no
    // reference is tested for null here or in the helpers below.
    uno::Reference<frame::XComponentLoader> loader(UnoConnection::instance().desktop(), uno::UNO_QUERY_THROW);
    const uno::Reference<lang::XComponent> document =
        loader->loadComponentFromURL(url, "_blank", 0, unoText::toProperties({{"Hidden", true}}));
    // No unlock matches this lock: it lasts until the document is closed.
    uno::Reference<frame::XModel>(document, uno::UNO_QUERY_THROW)->lockControllers();
    return document;
}

uno::Reference<lang::XComponent> newDocument(const char *factory)
{
    return loadDocument(OUString::createFromAscii(factory));
}

void closeDocument(const uno::Reference<lang::XComponent> &document)
{
    // With true, a listener that vetoes the close takes over the duty to close the document later;
    // the veto still reaches the caller as an exception.
    uno::Reference<util::XCloseable>(document, uno::UNO_QUERY_THROW)->close(true);
}

// The descriptor is made anew for every call, so its cost is part of each measured replacement.
void replaceAllBare(const uno::Reference<lang::XComponent> &document, const OUString &from, const OUString &to)
{
    uno::Reference<util::XReplaceable> replaceable(document, uno::UNO_QUERY_THROW);
    uno::Reference<util::XReplaceDescriptor> descriptor = replaceable->createReplaceDescriptor();
    // Case is ignored unless this is set. Regular expressions stay off, so "[a]" is searched as
    // three literal characters; as an expression it would match every single letter a.
    uno::Reference<beans::XPropertySet>(descriptor, uno::UNO_QUERY_THROW)
        ->setPropertyValue("SearchCaseSensitive", uno::Any(true));
    descriptor->setSearchString(from);
    descriptor->setReplaceString(to);
    replaceable->replaceAll(uno::Reference<util::XSearchDescriptor>(descriptor, uno::UNO_QUERY_THROW));
}

uno::Reference<sheet::XSpreadsheet> firstSheet(const uno::Reference<lang::XComponent> &document)
{
    uno::Reference<sheet::XSpreadsheetDocument> spreadsheet(document, uno::UNO_QUERY_THROW);
    uno::Reference<container::XIndexAccess> sheets(spreadsheet->getSheets(), uno::UNO_QUERY_THROW);
    return uno::Reference<sheet::XSpreadsheet>(sheets->getByIndex(0), uno::UNO_QUERY_THROW);
}

// A spreadsheet of Rows x Columns texts, stored once for the automation to open.
QString bigSheetFile()
{
    // Both statics are set up on the first call, which needs a running office: callers start it
    // first. The folder is declared before the path because the lambda writes into it, and it is
    // removed with its file when the process ends.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath("big.ods");
        const uno::Reference<lang::XComponent> document = newDocument("private:factory/scalc");
        // setDataArray accepts only data of exactly the range's shape: 1000 inner sequences of 26
        // values each.
        uno::Sequence<uno::Sequence<uno::Any>> data(Rows);
        for (int r = 0; r < Rows; ++r) {
            data[r].realloc(Columns);
            for (int c = 0; c < Columns; ++c)
                data[r][c] <<= toOU(QStringLiteral("r%1c%2").arg(r).arg(c));
        }
        // Positions count from 0 and include the last one, columns before rows: (0, 0, 25, 999) is
        // A1:Z1000.
        uno::Reference<sheet::XCellRangeData>(firstSheet(document)->getCellRangeByPosition(0, 0, Columns - 1, Rows - 1),
                                              uno::UNO_QUERY_THROW)
            ->setDataArray(data);
        // The URL is percent-encoded and therefore plain ASCII, so fromLatin1 loses nothing even
        // when the temporary path has other letters.
        uno::Reference<frame::XStorable>(document, uno::UNO_QUERY_THROW)
            ->storeAsURL(toOU(QString::fromLatin1(QUrl::fromLocalFile(file).toEncoded())), {});
        // Closed before the path is handed out, so the benchmarks open a finished file that no
        // other document holds.
        closeDocument(document);
        return file;
    }();
    return path;
}

void BM_ReplaceAll_Automation(benchmark::State &state)
{
    OfficeSession::instance().start();
    WriterAutomation writer;
    writer.open(QStringLiteral("private:factory/swriter"), true, false);
    writer.replaceRange(0, 0, paragraphs());
    for (auto _ : state) {
        // The second call undoes the first. Every call thus finds its 300 matches, and each pass
        // begins with the text the previous one began with.
        for (int i = 0; i < Replacements / 2; ++i) {
            writer.replaceAll(QStringLiteral("[a]"), QStringLiteral("[b]"));
            writer.replaceAll(QStringLiteral("[b]"), QStringLiteral("[a]"));
        }
    }
    writer.closeDocument();
}
BENCHMARK(BM_ReplaceAll_Automation)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ReplaceAll_BareUno(benchmark::State &state)
{
    OfficeSession::instance().start();
    // The document is made and filled before the loop, so only the replacements are timed.
    const uno::Reference<lang::XComponent> document = newDocument("private:factory/swriter");
    uno::Reference<text::XText> text = uno::Reference<text::XTextDocument>(document, uno::UNO_QUERY_THROW)->getText();
    text->setString(toOU(paragraphs()));
    for (auto _ : state) {
        // The same pairs as in the automation's loop, so the two figures differ only by the layer
        // between.
        for (int i = 0; i < Replacements / 2; ++i) {
            replaceAllBare(document, "[a]", "[b]");
            replaceAllBare(document, "[b]", "[a]");
        }
    }
    closeDocument(document);
}
BENCHMARK(BM_ReplaceAll_BareUno)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CloneRows_Automation(benchmark::State &state)
{
    OfficeSession::instance().start();
    // Cloning makes the sheet longer, so every pass gets a new document; opening, filling and
    // closing it are kept out of the time.
    for (auto _ : state) {
        state.PauseTiming();
        CalcAutomation calc;
        calc.open(QStringLiteral("private:factory/scalc"), true, false);
        // Row and column count from 1 here, so the two texts land in A1 and A2. The bare version
        // reaches the same cells as (0, 0) and (0, 1), column first and from 0.
        calc.setCellText(QStringLiteral("[row]"), 1, 1);
        calc.setCellText(QStringLiteral("[next]"), 2, 1);
        state.ResumeTiming();
        // Copies + 1 = 501 matches what the bare loop leaves behind: the original block and 500
        // copies, 1002 rows in all.
        calc.cloneRows(1, 2, Copies + 1);
        state.PauseTiming();
        calc.closeDocument();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CloneRows_Automation)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CloneRows_BareUno(benchmark::State &state)
{
    OfficeSession::instance().start();
    for (auto _ : state) {
        state.PauseTiming();
        const uno::Reference<lang::XComponent> document = newDocument("private:factory/scalc");
        uno::Reference<sheet::XSpreadsheet> sheet = firstSheet(document);
        uno::Reference<text::XText>(sheet->getCellByPosition(0, 0), uno::UNO_QUERY_THROW)->setString("[row]");
        uno::Reference<text::XText>(sheet->getCellByPosition(0, 1), uno::UNO_QUERY_THROW)->setString("[next]");
        // The block is selected, as the automation selects it to copy it: the office moves the
        // selection with every inserted row, which costs more than the copies themselves.
        uno::Reference<frame::XController> controller =
            uno::Reference<frame::XModel>(document, uno::UNO_QUERY_THROW)->getCurrentController();
        uno::Reference<view::XSelectionSupplier>(controller, uno::UNO_QUERY_THROW)
            ->select(uno::Any(sheet->getCellRangeByName("A1:Z2")));
        state.ResumeTiming();
        for (int i = 0; i < Copies; ++i) {
            // Two empty rows at the top push the newest block from rows 1-2 down to rows 3-4. That
            // is why the source is A3:Z4 on every pass, and why the copy goes back to the top.
            uno::Reference<table::XColumnRowRange>(sheet, uno::UNO_QUERY_THROW)->getRows()->insertByIndex(0, 2);
            const table::CellRangeAddress source =
                uno::Reference<sheet::XCellRangeAddressable>(sheet->getCellRangeByName("A3:Z4"), uno::UNO_QUERY_THROW)
                    ->getRangeAddress();
            // A new CellAddress is all zeros, so with the sheet set it means A1 of that sheet.
            // copyRange takes the target first and the source second.
            table::CellAddress target;
            target.Sheet = source.Sheet;
            uno::Reference<sheet::XCellRangeMovement>(sheet, uno::UNO_QUERY_THROW)->copyRange(target, source);
        }
        state.PauseTiming();
        closeDocument(document);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CloneRows_BareUno)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_AllCellTexts_Automation(benchmark::State &state)
{
    OfficeSession::instance().start();
    CalcAutomation calc;
    // The file is made inside this call if no earlier benchmark needed it, still before the timed
    // loop.
    calc.open(bigSheetFile(), true, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(calc.allCellTexts());
    calc.closeDocument();
}
BENCHMARK(BM_AllCellTexts_Automation)->Unit(benchmark::kMillisecond);

void BM_AllCellTexts_BareGetDataArray(benchmark::State &state)
{
    OfficeSession::instance().start();
    // The loader wants a URL, while the automation above is given the plain path of the same file.
    const uno::Reference<lang::XComponent> document =
        loadDocument(toOU(QString::fromLatin1(QUrl::fromLocalFile(bigSheetFile()).toEncoded())));
    // The range is fetched once and covers just the filled cells, so the loop times a single call
    // that returns 26,000 values.
    uno::Reference<sheet::XCellRangeData> range(firstSheet(document)->getCellRangeByPosition(0, 0, Columns - 1, Rows - 1),
                                                uno::UNO_QUERY_THROW);
    for (auto _ : state)
        benchmark::DoNotOptimize(range->getDataArray());
    closeDocument(document);
}
BENCHMARK(BM_AllCellTexts_BareGetDataArray)->Unit(benchmark::kMillisecond);

// Starting and ending the office, its profile seeded (range 1) or left for the office to make (0).
void BM_OfficeStart(benchmark::State &state)
{
    // Earlier benchmarks leave the office running. It has to be down before the loop, so that the
    // first timed start is a real one and takes place with the seeding chosen on the next line.
    OfficeSession::instance().shutdown();
    OfficeSession::instance().setProfileSeeded(state.range(0) != 0);
    for (auto _ : state) {
        if (!OfficeSession::instance().start())
            state.SkipWithError("the office does not start");
        // The shutdown is needed before the next start but is not timed: the figure is the start
        // alone.
        state.PauseTiming();
        OfficeSession::instance().shutdown();
        state.ResumeTiming();
    }
    // The setting lives in the shared session, so it is put back to seeded for whatever starts the
    // office next.
    OfficeSession::instance().setProfileSeeded(true);
}
BENCHMARK(BM_OfficeStart)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The benchmarks close their documents but mostly leave the office up; it is ended here while
    // the application object still exists.
    OfficeSession::instance().shutdown();
    return 0;
}
