#pragma once

#include "CoreRuntime.h"

#include <QCoreApplication>

// The start of every fuzz target: the application object and the core runtime for the life of
// the process, dates typed as "dd.MM.yyyy", and no message written (an input may ask for many).
inline void startFuzzTarget(int *argc, char ***argv)
{
    static QCoreApplication *app = new QCoreApplication(*argc, *argv);
    static CoreRuntime *runtime = new CoreRuntime;
    Q_UNUSED(app);
    runtime->useful.assignDateFormat(QStringLiteral("dd.MM.yyyy"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}
