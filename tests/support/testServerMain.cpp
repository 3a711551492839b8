// The test server as a process of its own, for the tests that kill it as a crash or a power cut
// stops a server: it serves the engine fixture as the project "Demo" on loopback (middler 0
// answering the discovery question), writes its middlers' port on one line of its output and
// serves until it is stopped. Its base and files go below TMPDIR, which the test removes.
#include "CoreRuntime.h"
#include "GermTestHost.h"
#include "ProjectFixture.h"
#include "TestProjectServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    CoreRuntime runtime;
    const QString data = qEnvironmentVariable("VEXA_TEST_SOURCE_DIR") + "/core/data/germ";
    ProjectFixture fixture;
    const QString error = buildGermFixture(&fixture, data);
    QFile structure(data + "/structure.xml");
    QTemporaryDir files;
    if (!error.isEmpty() || !structure.open(QIODevice::ReadOnly) || !files.isValid()) {
        std::fprintf(stderr, "no project to serve: %s\n", qPrintable(error));
        return 1;
    }
    TestProjectServer server({"Demo", fixture.basePath(), QString::fromUtf8(structure.readAll()), fixture.objects(),
                              fixture.forms(), files.path()});
    QString reason;
    if (!server.start(&reason)) {
        std::fprintf(stderr, "%s\n", qPrintable(reason));
        return 1;
    }
    std::printf("%u\n", unsigned(server.middlerPort()));
    std::fflush(stdout);
    return app.exec();
}
