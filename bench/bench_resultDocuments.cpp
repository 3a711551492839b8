// A result form's document made in the private office from a list of 100 rows and from one of
// 1000 rows, the same Word and Excel templates (one list region of five placeholders each).
// Goal: the 1000-row document within 12 times the 100-row one (each row's copy is filled inside
// itself: no search of the whole document per row). Run by hand: build/bench/bench_resultDocuments.
#include "DialogAnswerer.h"
#include "officeBench.h"

#include "aFilter/avFilterResult.h"
#include "office/CalcAutomation.h"
#include "office/WriterAutomation.h"
#include "view/viewFormResult.h"

#include <QDateEdit>
#include <QSqlQuery>

namespace {

MainWindow *window = nullptr;
const QString formName = QStringLiteral("Client orders");

// Form 31 lists every client: the example's three and the added ones, rows in all.
void setClients(int rows)
{
    QSqlQuery query(*window->getDB(false));
    query.exec(QStringLiteral("DELETE FROM t3 WHERE f5 LIKE 'Extra %'"));
    query.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO t3 (f5, f9) SELECT printf('Extra %04d', i), i * 1.5 FROM n")
                   .arg(rows - 3));
}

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
    setClients(rows);
    viewFormResult view(window, window->getForm(31));
    QObject::connect(&view, SIGNAL(RequestData(Enums::RCode, QByteArray)), window,
                     SLOT(sendRequest(Enums::RCode, QByteArray)));
    view.show();
    view.filterPane()->periodStartEdit()->setDate(QDate::fromJulianDay(2457050));
    view.filterPane()->periodEndEdit()->setDate(QDate::fromJulianDay(2457060));
    view.LoadData();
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
