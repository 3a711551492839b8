#pragma once

// The main of a benchmark on the example project of the tests (tests/core/data/germ), opened in a
// main window as the tests open it.
#include "CoreRuntime.h"
#include "ExampleProject.h"
#include "ProjectFixture.h"

#include "mainWindow/MainWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <functional>

namespace exampleBench {

// The example project is built; statements, unless empty, run on its base through the sqlite3
// shell before it opens again. ready gets the open project, then the benchmarks run; atEnd runs
// after the project is closed.
inline int run(int argc, char **argv, const QString &statements, const std::function<void(ExampleProject &)> &ready,
               const std::function<void()> &atEnd = {})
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
    if (!statements.isEmpty()) {
        project.close();
        if (project.fixture->shell(statements).exitCode != 0)
            qFatal("the benchmark's records do not go into the example base");
        if (!project.reopen())
            qFatal("the example project does not open again");
    }
    ready(project);
    benchmark::RunSpecifiedBenchmarks();
    project.close();
    if (atEnd)
        atEnd();
    return 0;
}

} // namespace exampleBench
