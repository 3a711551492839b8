#pragma once

// The project of an engine benchmark: a base built from a structure text and filled by record
// statements, and the engine's host on it with the structure's objects and forms. The main of
// such a benchmark is runGermBenchmarks, which makes the world once for every benchmark.

#include "CoreRuntime.h"
#include "GermTestHost.h"
#include "ProjectFixture.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>
#include <QStringList>

#include <memory>

class GermWorld
{
public:
    GermWorld(const QString &structure, const QStringList &records)
    {
        if (!fixture.createProject(structure))
            qFatal("cannot create the project");
        for (const QString &sql : records) {
            QSqlQuery query(*fixture.base());
            if (!query.exec(sql))
                qFatal("cannot fill the base");
        }
        fixture.closeBase();
        host = std::make_unique<GermTestHost>(fixture.objects(), fixture.basePath(), fixture.forms());
    }

    ProjectFixture fixture;
    std::unique_ptr<GermTestHost> host;
};

// The world of the benchmarks running now.
inline GermWorld *&currentGermWorld()
{
    static GermWorld *world = nullptr;
    return world;
}

// The application, the core runtime and the world, then the benchmarks the command line asks for.
inline int runGermBenchmarks(int argc, char **argv, const QString &structure, const QStringList &records)
{
    QCoreApplication app(argc, argv);
    CoreRuntime runtime;
    benchmark::Initialize(&argc, argv);
    currentGermWorld() = new GermWorld(structure, records);
    benchmark::RunSpecifiedBenchmarks();
    delete currentGermWorld();
    currentGermWorld() = nullptr;
    return 0;
}
