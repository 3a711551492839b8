#pragma once

// What the benchmarks of form documents made in the private office share: the example project
// opened with rows of their own, a template put in a form's folder, and the timing of exports
// that each show one document.
#include "CoreRuntime.h"
#include "ExampleProject.h"
#include "FileOpenerRecorder.h"

#include "MainWindow.h"
#include "office/OfficeSession.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>

#include <functional>

namespace formDocumentsBench {

// The folder of a form's templates, made when missing.
inline QString templateFolder(MainWindow *window, const QString &formFullName)
{
    const QString folder = QDir(window->projectFolder(window->projectName)).filePath(formFullName);
    QDir().mkpath(folder);
    return folder;
}

// The office fixture (tests/officefixtures) copied into the form's template folder as name.
inline void placeFixture(MainWindow *window, const QString &formFullName, const QString &fixture, const QString &name)
{
    const QDir folder(templateFolder(window, formFullName));
    QFile::remove(folder.filePath(name));
    QFile::copy(QDir(QStringLiteral(VEXA_OFFICE_FIXTURES)).filePath(fixture), folder.filePath(name));
}

// Times one export per iteration; each must show a document, which is removed untimed.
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

// Runs the registered benchmarks offscreen on the example project, whose base first gets the
// statements, if any (run by the sqlite3 shell); *window is the project's main window meanwhile. The
// private office ends with the program.
inline int run(int argc, char **argv, const QString &statements, MainWindow **window)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VEXA_TEST_SOURCE_DIR", VEXA_TESTS_DIR);
    QApplication app(argc, argv);
    CoreRuntime runtime;
    benchmark::Initialize(&argc, argv);
    ExampleProject project;
    QString problem;
    if (!project.open(&problem))
        qFatal("%s", qPrintable(problem));
    bool reopened = true;
    if (!statements.isEmpty())
        project.shellWhileClosed(statements, &reopened);
    if (!reopened)
        qFatal("the example project does not open again");
    *window = project.window;
    benchmark::RunSpecifiedBenchmarks();
    *window = nullptr;
    project.close();
    OfficeSession::instance().shutdown();
    return 0;
}

} // namespace formDocumentsBench
