#pragma once

#include "classes/fileOpenWith.h"

#include <QList>
#include <QStringList>

// Stands in for the start of programs by "Open with..." while it lives: records every program
// with its arguments and answers with `result`; nothing is started.
class ProcessLaunchRecorder
{
public:
    ProcessLaunchRecorder();
    ~ProcessLaunchRecorder();

    // Each start as the program followed by its arguments.
    QList<QStringList> started;
    bool result = true;

private:
    fileOpenWith::Launcher m_previous;

    Q_DISABLE_COPY(ProcessLaunchRecorder)
};
