#pragma once

// What the benchmarks of documents made in the private office share: the example project opened
// in a main window with extra records, templates put into a form's folder, and exports timed
// with the documents they show thrown away outside the timing.
#include "exampleBench.h"

#include "FileOpenerRecorder.h"
#include "aFilter/avFilterResult.h"
#include "office/OfficeSession.h"
#include "view/viewFormResult.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <functional>

namespace officeBench {

// The main of such a program (exampleBench::run); the office ends with it.
inline int run(int argc, char **argv, const QString &statements, const std::function<void(ExampleProject &)> &ready)
{
    return exampleBench::run(argc, argv, statements, ready, [] { OfficeSession::instance().shutdown(); });
}

// The folder of a form's templates, made when missing.
inline QString templateFolder(MainWindow *window, const QString &formFolder)
{
    const QString folder = QDir(window->projectFolder(window->projectName)).filePath(formFolder);
    QDir().mkpath(folder);
    return folder;
}

// Copies the template made at build time from the test data into the folder of the form's
// templates under the name.
inline void placeTemplate(MainWindow *window, const QString &formFolder, const QString &fixture, const QString &name)
{
    const QDir folder(templateFolder(window, formFolder));
    QFile::remove(folder.filePath(name));
    if (!QFile::copy(QDir(QStringLiteral(VEXA_OFFICE_FIXTURES)).filePath(fixture), folder.filePath(name)))
        qFatal("the template %s is missing", qPrintable(fixture));
}

// Times one export per iteration; what it shows is removed outside the timing, and an export
// that shows nothing fails the benchmark.
inline void timeShownDocuments(benchmark::State &state, const std::function<void()> &exportOnce)
{
    FileOpenerRecorder desktop;
    for (auto _ : state) {
        exportOnce();
        state.PauseTiming();
        if (desktop.opened.isEmpty())
            state.SkipWithError("no document shown");
        for (const QString &shown : qAsConst(desktop.opened))
            QFile::remove(shown);
        desktop.opened.clear();
        state.ResumeTiming();
    }
}

// The result form "Client orders" (31) lists every client: the example's three and added ones,
// rows in all.
inline void setClients(MainWindow *window, int rows)
{
    QSqlQuery query(*window->getDB(false));
    query.exec(QStringLiteral("DELETE FROM t3 WHERE f5 LIKE 'Extra %'"));
    query.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO t3 (f5, f9) SELECT printf('Extra %05d', i), i * 1.5 FROM n")
                   .arg(rows - 3));
}

// The view of a result form shown and loaded on the engine, its period the example's orders'.
inline void showResultView(MainWindow *window, viewFormResult *view)
{
    window->connectRequests(view);
    view->show();
    view->filterPane()->periodStartEdit()->setDate(QDate::fromJulianDay(2457050));
    view->filterPane()->periodEndEdit()->setDate(QDate::fromJulianDay(2457060));
    view->LoadData();
}

} // namespace officeBench
