#pragma once

#include "classes/Translator.h"
#include "classes/vexaResources.h"
#include "sqldriver/SQLiteDriver.h"

#include <QtTest>

#ifdef VEXA_TEST_WIDGETS
#include <QApplication>
using VexaTestApplication = QApplication;
#else
#include <QGuiApplication>
using VexaTestApplication = QGuiApplication;
#endif

// The main of every test program: the application object, the compiled-in resources and
// the translator with all dictionaries, English as the current language, and the project base
// driver "SQLITEX", as the start-up of the program makes them.
#define VEXA_TEST_MAIN(TestObject)                                                                 \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        VexaTestApplication app(argc, argv);                                                       \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        initVexaResources();                                                                       \
        Translator translator(QStringLiteral("en"));                                               \
        translator.loadAll();                                                                      \
        SQLiteDriver::registerDriver();                                                            \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
