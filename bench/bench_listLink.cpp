// Filling the record list of a link form from a page of 1000 rows (12 columns, two Paint fields
// whose conditions need their own cells, a picture column) against filling a bare QTableWidget
// with the same texts; the counter "vs_reference" is the pane's time over the reference's.
#include "CoreRuntime.h"
#include "ProjectFixture.h"

#include "OM/form/omFormLink.h"
#include "aList/avListLink.h"
#include "classes/Settings.h"
#include "classes/usefulFunctions.h"
#include "mainWindow/MainWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTableWidget>
#include <QTemporaryDir>

#include <chrono>

namespace {

// Builds one object whose fields 1 to 10 are texts, 11 a number, 12 a choice and 13 and 14
// conditions over Amount and State. The form lists fields 1 to 12 only, which gives the 12
// columns; the ids 1 and 2 used here are the ones main() asks the window for.
QString structure()
{
    QString fields;
    QString formFields;
    for (int id = 1; id <= 10; ++id) {
        fields += QStringLiteral("<F id=\"%1\" t=\"1\" d=\"1\" tab=\"1\" n=\"Text %1\" sub=\"1\"/>").arg(id);
        formFields += QStringLiteral("<F id=\"%1\" t=\"1\" l=\"1\" />").arg(id);
    }
    // The variants and both conditions are stored as Base64, so their quotes, brackets and
    // comparison signs never have to be escaped in the XML.
    fields += QStringLiteral("<F id=\"11\" t=\"2\" d=\"1\" tab=\"1\" n=\"Amount\" dec=\"2\" niv=\"0\"/>"
                             "<F id=\"12\" t=\"8\" d=\"1\" tab=\"1\" n=\"State\" var=\"%1\" v=\"0\" stl=\"1\"/>"
                             "<F id=\"13\" t=\"23\" d=\"1\" tab=\"1\" n=\"Large\" col=\"#ffaaaa\" fla=\"%2\"/>"
                             "<F id=\"14\" t=\"23\" d=\"1\" tab=\"1\" n=\"Open\" col=\"#aaffaa\" fla=\"%3\"/>")
                  .arg(QString::fromLatin1(QByteArray("open,done").toBase64()),
                       QString::fromLatin1(QByteArray("[Amount]>500").toBase64()),
                       QString::fromLatin1(QByteArray("[State]=open").toBase64()));
    formFields += QStringLiteral("<F id=\"11\" t=\"2\" l=\"1\" /><F id=\"12\" t=\"8\" l=\"1\" />");
    return QStringLiteral("<DB ver=\"4.5\"><OO nid=\"2\" seq=\"1,2\"><O id=\"1\" t=\"1\" n=\"Things\" sf=\"1\" s=\"1\" sf2=\"-1\" >"
                          "<FF nid=\"15\">%1</FF></O></OO><VF><FR t=\"1\" id=\"2\" n=\"Things\" oid=\"1\" btn=\"1,3,4\" etabs=\"1\" >"
                          "<FF>%2</FF></FR></VF></DB>")
        .arg(fields, formFields);
}

// Joins four header parts and the rows with "||;", rows with "||:" and cells with "||,". These
// separators must match the splitting in main().
QString answer()
{
    QStringList rows;
    for (int i = 1; i <= 1000; ++i) {
        QStringList cells{QString::number(i)};
        for (int column = 1; column <= 10; ++column)
            cells << QStringLiteral("value %1 of row %2").arg(column).arg(i);
        const QString amount = QString::number(i * 1.25, 'f', 2);
        const QString state = i % 3 ? QStringLiteral("open") : QStringLiteral("done");
        // Amount and State appear twice: cells 11 and 12 are the shown columns, 13 and 14 the
        // copies for the two conditions. Row 3 ends in 3.75, done, 3.75, done. Amount passes 500
        // from row 401 on (401 * 1.25 = 501.25), and State is open in the 667 rows whose number 3
        // does not divide.
        cells << amount << state << amount << state;
        rows << cells.join(QStringLiteral("||,"));
    }
    return QStringLiteral("L||;1000||;1000||;1||;") + rows.join(QStringLiteral("||:"));
}

// Shared by main(), which fills it before the benchmarks run, and fillPane(), which only uses it.
// The raw pointers are owned here and deleted by hand in main().
struct World
{
    QTemporaryDir base;
    ProjectFixture *fixture = nullptr;
    MainWindow *window = nullptr;
    avListLink *pane = nullptr;
    QString text;
    // The rows of text already split, so that the reference spends no time on parsing; index 0 is
    // the record id.
    QList<QStringList> cells;
};

World *world = nullptr;

// Times both fills in each iteration with its own clock, so the time the library reports covers
// the two together and only the counter compares them.
void fillPane(benchmark::State &state)
{
    double reference = 0;
    double own = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        world->pane->FillData(world->text, -1, false);
        own += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        start = std::chrono::steady_clock::now();
        QTableWidget table;
        table.setColumnCount(12);
        table.setRowCount(world->cells.size());
        for (int row = 0; row < world->cells.size(); ++row) {
            const QStringList &cells = world->cells.at(row);
            // Column 0 takes cell 1, skipping the id, and column 11 takes cell 12; the condition
            // copies at 13 and 14 are left out.
            for (int column = 0; column < 12; ++column)
                table.setItem(row, column, new QTableWidgetItem(cells.at(column + 1)));
        }
        table.resizeColumnsToContents();
        // Read while the table still exists, so destroying it and its items is not counted.
        reference += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["vs_reference"] = reference > 0 ? own / reference : 0;
}

} // namespace

BENCHMARK(fillPane)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    // Has to precede QApplication, which picks its platform plugin when constructed; no display is
    // needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CoreRuntime runtime;
    benchmark::Initialize(&argc, argv);
    world = new World;
    // Set before the fixture and the window are created, so that the project lands in the
    // temporary folder.
    qputenv("VEXA_BASE_DIR", world->base.path().toUtf8());
    world->fixture = new ProjectFixture;
    if (!world->fixture->createProject(structure()))
        qFatal("cannot create the project");
    world->fixture->closeBase();
    QDir resources(world->fixture->folder());
    resources.mkpath(QStringLiteral("_resource"));
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::green);
    // Saved before the project is loaded, under the name of the State variant open; done gets no
    // picture.
    picture.save(resources.filePath(QStringLiteral("_resource/open.png")));
    world->window = new MainWindow;
    world->window->projectsRoot = world->fixture->projectsRoot();
    world->window->LoadProject(world->fixture->projectName());
    auto form = dynamic_cast<omFormLink *>(world->window->getForm(2));
    if (!form)
        qFatal("the form is missing");
    world->pane = new avListLink(world->window, form, world->window->getObject(1), true);
    world->text = answer();
    // Section 4 is what follows L, 1000, 1000 and 1, that is, the rows.
    for (const QString &row : world->text.section(QStringLiteral("||;"), 4).split(QStringLiteral("||:")))
        world->cells << row.split(QStringLiteral("||,"));
    benchmark::RunSpecifiedBenchmarks();
    // The pane goes before the window it was built with, and world last, because its QTemporaryDir
    // removes the folder when destroyed.
    delete world->pane;
    world->window->closeProject();
    delete world->window;
    delete world->fixture;
    delete world;
    return 0;
}
