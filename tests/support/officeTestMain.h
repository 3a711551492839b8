#pragma once

#include "office/OfficeSession.h"
#include "testMain.h"

#include <QFileInfo>

// The main of the office test programs: as VEXA_TEST_MAIN, then the private office is shut down
// as the program does after its event loop: a running office must end by itself, without a crash,
// and no office process the tests started may be left.
#define VEXA_OFFICE_TEST_MAIN(TestObject)                                                          \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        VexaTestApplication app(argc, argv);                                                       \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        initVexaResources();                                                                       \
        Translator translator(QStringLiteral("en"));                                               \
        translator.loadAll();                                                                      \
        SQLiteDriver::registerDriver();                                                            \
        QList<qint64> offices;                                                                     \
        QObject::connect(&OfficeSession::instance(), &OfficeSession::officeStarted,                \
                         [&offices](qint64 pid) { offices << pid; });                              \
        int result = 0;                                                                            \
        VEXA_TEST_RUN(TestObject, result);                                                         \
        const bool officeRunning = OfficeSession::instance().isRunning();                          \
        OfficeSession::instance().shutdown();                                                      \
        if (officeRunning && !OfficeSession::instance().endedCleanly()) {                          \
            qCritical("the office did not end cleanly when asked");                                \
            result = 1;                                                                            \
        }                                                                                          \
        for (const qint64 pid : offices) {                                                         \
            if (QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid))) {                          \
                qCritical("the office %lld is still running", pid);                                \
                result = 1;                                                                        \
            }                                                                                      \
        }                                                                                          \
        return result;                                                                             \
    }
