/*
 * Swaps the launcher of fileOpenWith for a recording one that captures this object, and restores
 * the previous one on destruction.
 */
#include "ProcessLaunchRecorder.h"

ProcessLaunchRecorder::ProcessLaunchRecorder()
{
    m_previous = fileOpenWith::setLauncher([this](const QString &program, const QStringList &arguments) {
        started << (QStringList{program} + arguments);
        return result;
    });
}

ProcessLaunchRecorder::~ProcessLaunchRecorder()
{
    fileOpenWith::setLauncher(m_previous);
}
