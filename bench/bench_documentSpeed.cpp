// How long a result form's document takes, against what the office itself needs for the same
// document. BM_Document/<kind>/<rows>: the form "Client orders" of the example project listing
// that many clients, its template of the kind (word .dotx, excel .xltx, writer .ott, calc .ots:
// a head line, a list region of five placeholders in one row or paragraph, a total line).
// Counters:
// - vs_floor: our whole export, the office started in a fresh profile for it, against the
//   floor: the same finished document, stored as a flat ODF file beforehand, converted by
//   "soffice --convert-to" into the shown document's format in a fresh profile of its own,
//   office start included; the median of three of each, taken in turns. Goal: at most 1.5 at
//   1000 and 10000 rows.
// - vs_floor_program: the same, the office started as the program starts it, in a new profile it
//   seeds (the office then skips the work of a first start).
// - ms_per_row: an export on the office already running as the program runs it (its seeded
//   profile), the median of five, per row. Goal: at most 1.
// - office_calls: the operations of that export that reached the office document. Goal: the same
//   at 100 and 10000 rows.
// - open_show_ms: what the same office needs to open the template and show it unchanged, stored
//   as an export stores its document (the median of five): the part of every export that is the
//   office's own, whatever the rows.
// BM_DocumentTable/<word|writer>/<rows>: the same, the list region a table of one row of the five
// placeholders below a table of their titles, as the templates manager's starters lay a list out.
// Its floor is the finished document as a person would make it: the head line, one table of the
// titles and a row for each client, the total line, written as flat ODF by the benchmark itself
// (the texts are those of the export's document, read from it as plain text). Goals: vs_floor at
// most 1.5 at every size, ms_per_row at most 1, office_calls the same at every size, running_s at
// 10000 rows at most 12 times that at 1000.
// The time reported is the whole export. Run by hand: build/bench/bench_documentSpeed (minutes;
// pick with --benchmark_filter, e.g. 'BM_Document/(excel|calc)/').
#include "DialogAnswerer.h"
#include "medianTime.h"
#include "officeBench.h"

#include "office/CalcAutomation.h"
#include "office/WriterAutomation.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace {

MainWindow *window = nullptr;
const QString formName = QStringLiteral("Client orders");

struct Kind
{
    const char *name;
    const char *templateSuffix;
    bool sheet;
};
const Kind kinds[] = {{"word", "dotx", false}, {"excel", "xltx", true}, {"writer", "ott", false}, {"calc", "ots", true}};
const Kind textKinds[] = {{"word", "dotx", false}, {"writer", "ott", false}};
const int rowCounts[] = {100, 1000, 10000};
const int warmRuns = 5;
const int coldRuns = 3;

const QList<QStringList> &templateLines()
{
    static const QList<QStringList> lines{
        {QStringLiteral("Clients [Start] - [End]")},
        {QStringLiteral("[Client orders...]")},
        {QStringLiteral("[Name]"), QStringLiteral("[Orders]"), QStringLiteral("[By truck]"), QStringLiteral("[Sum]"),
         QStringLiteral("[City.Title]")},
        {QStringLiteral("[...Client orders]")},
        {QStringLiteral("Total [total.Orders]")}};
    return lines;
}

QString templateName(const Kind &kind, bool table)
{
    return QLatin1String(table ? "speed table." : "speed.") + QLatin1String(kind.templateSuffix);
}

// The text template's lines as flat ODF, the list region's line (and the titles above the
// region) a table row.
// A flat ODF text document of the body's paragraphs and tables.
QByteArray flatText(const QString &body)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                          "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                          "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                          "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" office:version=\"1.3\" "
                          "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text>%1"
                          "</office:text></office:body></office:document>")
        .arg(body)
        .toUtf8();
}

QByteArray tableTemplate()
{
    const auto row = [](const QStringList &cells) -> QString {
        QString xml = QStringLiteral("<table:table-row>");
        for (const QString &cell : cells)
            xml += QStringLiteral("<table:table-cell office:value-type=\"string\"><text:p>%1</text:p></table:table-cell>")
                       .arg(cell.toHtmlEscaped());
        return xml + QStringLiteral("</table:table-row>");
    };
    const auto table = [&](const QString &name, const QStringList &cells) -> QString {
        return QStringLiteral("<table:table table:name=\"") + name
               + QStringLiteral("\"><table:table-column table:number-columns-repeated=\"") + QString::number(cells.size())
               + QStringLiteral("\"/>") + row(cells) + QStringLiteral("</table:table>");
    };
    const auto paragraph = [](const QStringList &line) -> QString {
        return QStringLiteral("<text:p>%1</text:p>").arg(line.join(QLatin1Char(' ')).toHtmlEscaped());
    };
    const QList<QStringList> &lines = templateLines();
    QStringList titles;
    for (QString placeholder : lines.at(2))
        titles << placeholder.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    const QString body = paragraph(lines.at(0)) + table(QStringLiteral("Titles"), titles) + paragraph(lines.at(1))
                         + table(QStringLiteral("Rows"), lines.at(2)) + paragraph(lines.at(3)) + paragraph(lines.at(4));
    return flatText(body);
}

// The template of each kind in the form's folder, made by the office.
void makeTemplates()
{
    const QDir folder(officeBench::templateFolder(window, formName));
    WriterAutomation writer;
    writer.open(QStringLiteral("private:factory/swriter"), true, false);
    QStringList paragraphs;
    for (const QStringList &line : templateLines())
        paragraphs << line.join(QLatin1Char(' '));
    writer.insertText(paragraphs.join(QLatin1Char('\n')), true);
    for (const Kind &kind : kinds) {
        if (!kind.sheet)
            writer.saveAs(folder.filePath(templateName(kind, false)));
    }
    writer.closeDocument();
    QTemporaryDir flat;
    QFile file(QDir(flat.path()).filePath(QStringLiteral("table.fodt")));
    if (!file.open(QIODevice::WriteOnly) || file.write(tableTemplate()) < 0)
        qFatal("the table template cannot be written");
    file.close();
    writer.open(file.fileName(), true, false);
    for (const Kind &kind : textKinds)
        writer.saveAs(folder.filePath(templateName(kind, true)));
    writer.closeDocument();
    CalcAutomation calc;
    calc.open(QStringLiteral("private:factory/scalc"), true, false);
    for (int row = 0; row < templateLines().size(); ++row) {
        for (int column = 0; column < templateLines().at(row).size(); ++column)
            calc.setCellText(templateLines().at(row).at(column), row + 1, column + 1);
    }
    for (const Kind &kind : kinds) {
        if (kind.sheet)
            calc.saveAs(folder.filePath(templateName(kind, false)));
    }
    calc.closeDocument();
}

// The finished document of the table template as a person would lay it out, as flat ODF: the
// head line, one table of the titles and the rows, the total line; each a list of texts. Null
// when the lines do not read as that document.
QByteArray tableDocument(const QStringList &lines)
{
    const int columns = templateLines().at(2).size();
    // The plain text of the shown document: the head line, a line for each cell, the total line.
    if (lines.size() < 2 + 2 * columns || (lines.size() - 2) % columns != 0)
        return QByteArray();
    const auto cell = [](const QString &text) {
        return QStringLiteral("<table:table-cell office:value-type=\"string\"><text:p>%1</text:p></table:table-cell>")
            .arg(text.toHtmlEscaped());
    };
    QString rows;
    for (int line = 1; line + columns <= lines.size() - 1; line += columns) {
        rows += QStringLiteral("<table:table-row>");
        for (int column = 0; column < columns; ++column)
            rows += cell(lines.at(line + column));
        rows += QStringLiteral("</table:table-row>");
    }
    const QString body = QStringLiteral("<text:p>%1</text:p><table:table table:name=\"Clients\"><table:table-column "
                                        "table:number-columns-repeated=\"%2\"/>%3</table:table><text:p>%4</text:p>")
                             .arg(lines.first().toHtmlEscaped())
                             .arg(columns)
                             .arg(rows, lines.last().toHtmlEscaped());
    return flatText(body);
}

// soffice on the PATH in a fresh profile of its own: converts the file into the folder; the
// milliseconds it took, or -1.
qint64 convert(const QString &file, const QString &filter, const QString &folder)
{
    QTemporaryDir profile;
    QProcess soffice;
    soffice.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    soffice.start(QStringLiteral("soffice"),
                  {QStringLiteral("-env:UserInstallation=") + QString::fromLatin1(QUrl::fromLocalFile(profile.path()).toEncoded()),
                   QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"), filter,
                   QStringLiteral("--outdir"), folder, file});
    if (!soffice.waitForFinished(-1) || soffice.exitCode() != 0)
        return -1;
    return timer.elapsed();
}

// One export of the template; the document it showed, removed from where it was shown, in the
// folder; empty when it showed none.
QString exportOnce(viewFormResult &view, const Kind &kind, bool table, const QString &keepIn)
{
    FileOpenerRecorder desktop;
    // More than 100 rows are made only when the user says so.
    DialogAnswerer answerer;
    answerer.clickButton(QStringLiteral("Yes"));
    view.exportToOfficeClicked(templateName(kind, table));
    if (desktop.opened.size() != 1)
        return QString();
    const QString shown = desktop.opened.first();
    const QString kept = QDir(keepIn).filePath(QStringLiteral("shown.") + QFileInfo(shown).suffix());
    QFile::remove(kept);
    return QFile::rename(shown, kept) ? kept : QString();
}

// The median time the running office takes to open the template as a new document and show it
// unchanged, stored as the export stores its document: what any document of the template costs
// before a row goes in.
double openAndShowMs(const Kind &kind, bool table)
{
    const QString path = QDir(officeBench::templateFolder(window, formName)).filePath(templateName(kind, table));
    std::vector<double> times;
    for (int run = 0; run < warmRuns; ++run) {
        FileOpenerRecorder desktop;
        QElapsedTimer timer;
        timer.start();
        bool done = false;
        if (kind.sheet) {
            CalcAutomation calc;
            done = calc.open(path, true, true) && calc.setVisible(true);
        } else {
            WriterAutomation writer;
            done = writer.open(path, true, true) && writer.setVisible(true);
        }
        times.push_back(double(timer.elapsed()));
        if (!done || desktop.opened.size() != 1)
            return -1;
        QFile::remove(desktop.opened.first());
    }
    return median(times);
}

void documentSpeed(benchmark::State &state, const Kind &kind, bool table, int rows)
{
    officeBench::setClients(window, rows);
    viewFormResult view(window, window->getForm(31));
    officeBench::showResultView(window, &view);
    QTemporaryDir out;
    OfficeSession &office = OfficeSession::instance();
    // The whole export: the office starts for it, in a fresh profile as the floor's does, or in
    // the new profile the program seeds. The milliseconds it took, or -1 when it showed no
    // document.
    const auto coldExport = [&](bool seeded = false) {
        office.shutdown();
        office.setProfileSeeded(seeded);
        QElapsedTimer timer;
        timer.start();
        return exportOnce(view, kind, table, out.path()).isEmpty() ? -1.0 : double(timer.elapsed());
    };
    for (auto _ : state) {
        std::vector<double> wholeTimes{coldExport()};
        if (wholeTimes.front() < 0) {
            state.SkipWithError("no document shown");
            return;
        }
        state.PauseTiming();
        QElapsedTimer timer;
        // The office as the program runs it, in the profile it seeds.
        office.shutdown();
        office.setProfileSeeded(true);
        if (!office.start()) {
            state.SkipWithError("the office does not start");
            return;
        }

        // The same export on the running office, the median of a few: the first after a start
        // also pays for the office loading the code of the document's format.
        std::vector<double> warmTimes;
        QString warm;
        quint64 calls = 0;
        for (int run = 0; run < warmRuns; ++run) {
            const quint64 callsBefore = office.documentCalls();
            timer.start();
            warm = exportOnce(view, kind, table, out.path());
            warmTimes.push_back(double(timer.elapsed()));
            calls = office.documentCalls() - callsBefore;
            if (warm.isEmpty()) {
                state.SkipWithError("no document shown on the running office");
                return;
            }
        }
        const double warmMs = median(warmTimes);
        const double openShowMs = openAndShowMs(kind, table);
        if (openShowMs < 0) {
            state.SkipWithError("the office cannot open and show the template");
            return;
        }

        // The floor: the finished document as a flat ODF file, converted back by soffice: the
        // export's own document, or for a table template the one a person would make.
        const char *flatSuffix = kind.sheet ? "fods" : "fodt";
        const QString flatFolder = QDir(out.path()).filePath(QStringLiteral("flat"));
        const QString floorFolder = QDir(out.path()).filePath(QStringLiteral("floor"));
        QDir().mkpath(flatFolder);
        QDir().mkpath(floorFolder);
        const QString flat = QDir(flatFolder).filePath(QStringLiteral("shown.") + QLatin1String(flatSuffix));
        if (table) {
            if (convert(warm, QStringLiteral("txt:Text (encoded):UTF8"), flatFolder) < 0) {
                state.SkipWithError("the document does not convert to text");
                return;
            }
            QFile text(QDir(flatFolder).filePath(QStringLiteral("shown.txt")));
            QFile document(flat);
            QStringList lines = text.open(QIODevice::ReadOnly)
                                    ? QString::fromUtf8(text.readAll()).remove(QChar(0xFEFF)).remove(QLatin1Char('\r')).split(QLatin1Char('\n'))
                                    : QStringList();
            while (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
            const QByteArray written = tableDocument(lines);
            if (written.isEmpty() || !document.open(QIODevice::WriteOnly) || document.write(written) != written.size()) {
                state.SkipWithError("the floor's document cannot be written");
                return;
            }
        } else if (convert(warm, QLatin1String(flatSuffix), flatFolder) < 0) {
            state.SkipWithError("the document does not convert to flat ODF");
            return;
        }
        // Both the whole export and the floor vary by half from run to run on a shared machine:
        // each is the median of a few, taken in turns.
        std::vector<double> floorTimes;
        std::vector<double> programTimes;
        for (int run = 0; run < coldRuns; ++run) {
            if (run > 0)
                wholeTimes.push_back(coldExport());
            floorTimes.push_back(double(convert(flat, QFileInfo(warm).suffix(), floorFolder)));
            programTimes.push_back(coldExport(true));
            if (wholeTimes.back() < 0 || floorTimes.back() <= 0 || programTimes.back() < 0) {
                state.SkipWithError("a whole export or the floor's conversion failed");
                return;
            }
        }
        office.setProfileSeeded(true);
        const double wholeMs = median(wholeTimes);
        const double floorMs = median(floorTimes);
        state.counters["vs_floor"] = wholeMs / floorMs;
        state.counters["vs_floor_program"] = median(programTimes) / floorMs;
        state.counters["ms_per_row"] = warmMs / rows;
        state.counters["office_calls"] = double(calls);
        state.counters["open_show_ms"] = openShowMs;
        state.counters["floor_s"] = floorMs / 1000;
        state.counters["running_s"] = warmMs / 1000;
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char **argv)
{
    return officeBench::run(argc, argv, QString(), [](ExampleProject &project) {
        window = project.window;
        makeTemplates();
        for (const Kind &kind : kinds) {
            for (const int rows : rowCounts) {
                benchmark::RegisterBenchmark(
                    QStringLiteral("BM_Document/%1/%2").arg(QLatin1String(kind.name)).arg(rows).toUtf8().constData(),
                    [&kind, rows](benchmark::State &state) { documentSpeed(state, kind, false, rows); })
                    ->UseRealTime()
                    ->Unit(benchmark::kSecond);
            }
        }
        for (const Kind &kind : textKinds) {
            for (const int rows : rowCounts) {
                benchmark::RegisterBenchmark(
                    QStringLiteral("BM_DocumentTable/%1/%2").arg(QLatin1String(kind.name)).arg(rows).toUtf8().constData(),
                    [&kind, rows](benchmark::State &state) { documentSpeed(state, kind, true, rows); })
                    ->UseRealTime()
                    ->Unit(benchmark::kSecond);
            }
        }
    });
}
