// The record list pane filling a page of 1000 records with 12 columns, two Paint fields and a
// picture column, held against a bare QTableWidget given the same 12 000 texts. The two fill in
// turns (pane, table, pane, table...); "pane_ms" and "reference_ms" are the medians of their
// fills, "vs_reference" the ratio of the medians (goal: at most 2).
#include "ExampleProject.h"
#include "medianTime.h"

#include "OM/field/omColorField.h"
#include "OM/field/omRadioField.h"
#include "OM/field/omStringField.h"
#include "OM/omObject.h"
#include "aList/areaList.h"
#include "classes/Translator.h"
#include "classes/vexaResources.h"
#include "mainWindow/MainWindow.h"
#include "sqldriver/SQLiteDriver.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Measures how fast the pane turns one prepared answer string into a filled list, beside a plain
// table widget given the same cells. main opens the project through setUp, which extends the
// clients object, builds the pane and writes both the answer and the cell texts; only then does
// main set the world pointer, which the fills read unchecked. BM_fillPane fills each widget once
// beforehand, then alternates timed fills and checks the outcome before it sets a counter.
constexpr int Rows = 1000;
constexpr int Columns = 12;

struct ListWorld
{
    // Declared before the list so that it is destroyed after it: the pane is built on this
    // project's window and object.
    ExampleProject project;
    std::unique_ptr<areaList> list;
    QString answer;
    QList<QStringList> texts;
};

ListWorld *world = nullptr;

// Clients with two more shown texts (12 columns), Status shown as pictures, two Paint fields
// testing Sum and Status.
bool setUp(ListWorld &w)
{
    QString problem;
    if (!w.project.open(&problem)) {
        qWarning("%s", qPrintable(problem));
        return false;
    }
    MainWindow *window = w.project.window;
    omObject *clients = window->getObject(3);
    for (int id = 40; id < 42; ++id) {
        auto text = static_cast<omStringField *>(omField::createField(Enums::FFT_String, id, QStringLiteral("Note %1").arg(id)));
        clients->fields.append(text);
    }
    auto status = static_cast<omRadioField *>(clients->fieldById(10));
    status->style = 1;
    int paintId = 50;
    for (const QString &condition : {QStringLiteral("[Sum]>500"), QStringLiteral("[Status]=Closed")}) {
        auto paint = static_cast<omColorField *>(omField::createField(Enums::FFT_Paint, paintId++, QStringLiteral("Paint")));
        // paintId has already moved on here: 51 means the field just made has id 50 and gets the
        // first colour, while the second field, id 51, sees 52.
        paint->colour = paintId == 51 ? QStringLiteral("#ffd0d0") : QStringLiteral("#d0ffd0");
        paint->condition = condition;
        clients->fields.append(paint);
    }
    QDir folder = window->projectSubDir(window->projectName, false);
    folder.mkpath(QStringLiteral("_resource"));
    for (const QString &name : {QStringLiteral("Open"), QStringLiteral("Closed")}) {
        QImage picture(32, 32, QImage::Format_ARGB32);
        picture.fill(name == QLatin1String("Open") ? Qt::green : Qt::gray);
        picture.save(folder.filePath(QStringLiteral("_resource/%1.png").arg(name)));
    }

    w.list = std::make_unique<areaList>(window, clients, true);
    // Without a parent the pane is a window of its own, and the unique_ptr is its only owner.
    w.list->setParent(nullptr);
    w.list->resize(1200, 800);
    w.list->show();
    if (w.list->listColumnIds.size() != Columns) {
        QStringList ids;
        for (int id : w.list->listColumnIds)
            ids << QString::number(id);
        qWarning("the pane shows the columns %s", qPrintable(ids.join(QLatin1Char(','))));
        return false;
    }

    QStringList rows;
    for (int i = 1; i <= Rows; ++i) {
        // The remainders keep the dates valid: months run from 1 to 12 and days from 1 to 28, so i
        // = 27 gives 2020-04-28. Every third client is Closed.
        const QStringList cells = {
            QStringLiteral("Client %1").arg(i),
            QStringLiteral("2020-%1-%2").arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
            QStringLiteral("City %1").arg(i % 50),
            QStringLiteral("vip,new"),
            QString::number(i * 1.25, 'f', 2),
            i % 3 ? QStringLiteral("Open") : QStringLiteral("Closed"),
            QStringLiteral("red,blue"),
            QString::number(i * 10),
            QString::number(i * 100),
            QStringLiteral("City %1").arg(i % 50),
            QStringLiteral("First note of %1").arg(i),
            QStringLiteral("Second note, a little longer than the others"),
        };
        w.texts << cells;
        // A record is its id, the 12 cells, then the number and the status again for the two Paint
        // conditions: 15 parts. Record 401 carries 501.25, the first above 500; record 400 has
        // exactly 500.00.
        QStringList record{QString::number(i)};
        record << cells << QString::number(i * 1.25, 'f', 2) << cells.at(5);
        rows << record.join(QStringLiteral("||,"));
    }
    // Both %1 take the same number, so the head reads L||;1000||;1000||;1||;. The rows are added
    // after arg, which therefore does not scan their text.
    w.answer = QStringLiteral("L||;%1||;%1||;1||;").arg(Rows) + rows.join(QStringLiteral("||:"));
    return true;
}

// The same texts into a bare QTableWidget of the same size.
void fillReference(QTableWidget &table)
{
    // Deletes the items of the previous fill but keeps the rows, so only the first fill has rows
    // to insert.
    table.clearContents();
    table.setRowCount(Rows);
    for (int row = 0; row < Rows; ++row) {
        const QStringList &cells = world->texts.at(row);
        for (int column = 0; column < Columns; ++column)
            table.setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
}

double secondsOf(const std::function<void()> &fill)
{
    QElapsedTimer timer;
    timer.start();
    fill();
    return timer.nsecsElapsed() / 1e9;
}

void BM_fillPane(benchmark::State &state)
{
    QTableWidget table(0, Columns);
    table.resize(1200, 800);
    table.show();
    const auto pane = [] { world->list->FillData(world->answer, 500, false); };
    const auto reference = [&table] { fillReference(table); };
    // The first fills run untimed, so each timed one replaces a full list and the medians leave
    // out the cost of creating the first rows.
    pane();
    reference();
    std::vector<double> panes;
    std::vector<double> references;
    for (auto _ : state) {
        panes.push_back(secondsOf(pane));
        references.push_back(secondsOf(reference));
    }
    // A fill that did nothing would look fast, so the row counts and the selected record 500 are
    // checked before any counter is set.
    if (world->list->table()->rowCount() != Rows || world->list->selectedId() != 500 || table.rowCount() != Rows) {
        state.SkipWithError("the pane did not fill");
        return;
    }
    state.counters["pane_ms"] = median(panes) * 1000;
    state.counters["reference_ms"] = median(references) * 1000;
    state.counters["vs_reference"] = median(panes) / median(references);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform while the QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VEXA_TEST_SOURCE_DIR", VEXA_TEST_SOURCE_DIR);
    QApplication app(argc, argv);
    initVexaResources();
    Translator translator(QStringLiteral("en"));
    translator.loadAll();
    SQLiteDriver::registerDriver();
    ListWorld w;
    if (!setUp(w))
        return 1;
    world = &w;

    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("fillPane", BM_fillPane)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    w.list.reset();
    return 0;
}
