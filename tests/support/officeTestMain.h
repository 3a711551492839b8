#pragma once

#include "office/OfficeSession.h"
#include "testMain.h"

#include <QFileInfo>

// The main of the office test programs: as VEXA_TEST_MAIN, then the private office is shut down
// as the program does after its event loop: the office must not crash on its way out, and no
// office process the tests started may be left.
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
        OfficeSession::instance().shutdown();                                                      \
        if (OfficeSession::instance().crashedAtEnd()) {                                            \
            qCritical("the office crashed when it was asked to end");                              \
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
