// A result form's document made in the private office from a list of 100 rows and from one of
// 1000 rows, the same Word and Excel templates (one list region of five placeholders each).
// Goal: the 1000-row document within 12 times the 100-row one (each row's copy is filled inside
// itself: no search of the whole document per row). Run by hand: build/bench/bench_resultDocuments.
#include "DialogAnswerer.h"
#include "officeBench.h"

#include "office/CalcAutomation.h"
#include "office/WriterAutomation.h"

namespace {

MainWindow *window = nullptr;
const QString formName = QStringLiteral("Client orders");

// The Word and the Excel template of the form, made once.
void makeTemplates()
{
    const QDir folder(officeBench::templateFolder(window, formName));
    if (folder.exists(QStringLiteral("orders.xltx")))
        return;
    const QList<QStringList> lines{{QStringLiteral("Clients [Start] - [End]")},
                                   {QStringLiteral("[Client orders...]")},
                                   {QStringLiteral("[Name]"), QStringLiteral("[Orders]"), QStringLiteral("[By truck]"),
                                    QStringLiteral("[Sum]"), QStringLiteral("[City.Title]")},
                                   {QStringLiteral("[...Client orders]")},
                                   {QStringLiteral("Total [total.Orders]")}};
    WriterAutomation writer;
    writer.open(QStringLiteral("private:factory/swriter"), true, false);
    QStringList paragraphs;
    for (const QStringList &line : lines)
        paragraphs << line.join(QLatin1Char(' '));
    writer.insertText(paragraphs.join(QLatin1Char('\n')), true);
    writer.saveAs(folder.filePath(QStringLiteral("orders.dotx")));
    writer.closeDocument();
    CalcAutomation calc;
    calc.open(QStringLiteral("private:factory/scalc"), true, false);
    for (int row = 0; row < lines.size(); ++row) {
        for (int column = 0; column < lines.at(row).size(); ++column)
            calc.setCellText(lines.at(row).at(column), row + 1, column + 1);
    }
    calc.saveAs(folder.filePath(QStringLiteral("orders.xltx")));
    calc.closeDocument();
}

void exportList(benchmark::State &state, const QString &name)
{
    makeTemplates();
    const int rows = int(state.range(0));
    officeBench::setClients(window, rows);
    viewFormResult view(window, window->getForm(31));
    officeBench::showResultView(window, &view);
    officeBench::timeShownDocuments(state, [&view, &name, rows] {
        // More than 100 rows are made only when the user says so.
        DialogAnswerer answerer;
        if (rows > 100)
            answerer.clickButton(QStringLiteral("Yes"));
        view.exportToOfficeClicked(name);
    });
}

void BM_ResultWord(benchmark::State &state)
{
    exportList(state, QStringLiteral("orders.dotx"));
}

void BM_ResultExcel(benchmark::State &state)
{
    exportList(state, QStringLiteral("orders.xltx"));
}

} // namespace

BENCHMARK(BM_ResultWord)->Arg(100)->Arg(1000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ResultExcel)->Arg(100)->Arg(1000)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char **argv)
{
    return officeBench::run(argc, argv, QString(), [](ExampleProject &project) { window = project.window; });
}
