#pragma once

#include "CoreRuntime.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

// The whole main function of a benchmark of the core library: the application object and what
// start-up makes for the core library, then the benchmarks the command line selects.
inline int runCoreBenchmarks(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    CoreRuntime runtime;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
