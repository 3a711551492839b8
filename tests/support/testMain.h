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

// Runs the tests of a test object made for the run and gone after it, their result in result.
#define VEXA_TEST_RUN(TestObject, result)                                                          \
    {                                                                                              \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        result = QTest::qExec(&tc, argc, argv);                                                    \
    }

// The main of every test program: the application object, the compiled-in resources and
// the translator with all dictionaries, English as the current language, and the project base
// driver "SQLITEX", as the start-up of the program makes them.
// In the sanitizer build, once the test object and its windows are gone, the event loop turns a
// little longer: fades the toolkit runs without a parent (a line edit's clear button) end on a
// tick of the animation timer, also when their widget is gone, and would otherwise be reported
// as leaks. Other builds end at once.
#ifdef VEXA_SANITIZE_BUILD
#define VEXA_TEST_SETTLE() QTest::qWait(100)
#else
#define VEXA_TEST_SETTLE() ((void)0)
#endif

#define VEXA_TEST_MAIN(TestObject)                                                                 \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        VexaTestApplication app(argc, argv);                                                       \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        initVexaResources();                                                                       \
        Translator translator(QStringLiteral("en"));                                               \
        translator.loadAll();                                                                      \
        SQLiteDriver::registerDriver();                                                            \
        int result = 0;                                                                            \
        VEXA_TEST_RUN(TestObject, result);                                                         \
        VEXA_TEST_SETTLE();                                                                        \
        return result;                                                                             \
    }
