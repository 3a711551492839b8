#pragma once

#include "classes/Translator.h"
#include "classes/usefulFunctions.h"
#include "classes/vexaResources.h"
#include "sqldriver/SQLiteDriver.h"

// What the program's start-up makes for the core library, for the developer tools, benchmarks and
// fuzzers that run without the main window: the resources, the translator with all dictionaries
// (English current), the utility object and the base driver "SQLITEX". Make it after the
// application object.
class CoreRuntime
{
public:
    CoreRuntime()
        : translator((initVexaResources(), QStringLiteral("en")))
    {
        translator.loadAll();
        SQLiteDriver::registerDriver();
    }

    Translator translator;
    usefulFunctions useful;

private:
    Q_DISABLE_COPY(CoreRuntime)
};
