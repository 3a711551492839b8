#pragma once

#include "mimeApplications.h"

#include <QString>
#include <QStringList>

#include <functional>

// Starts a chosen program on a file, as "Open with..." does: the program and its arguments go
// as a list to a detached process, never through a shell, so no character of a file name can
// change what runs. Tests put a launcher of their own in place (tests/support
// ProcessLaunchRecorder) so that nothing is started.
class fileOpenWith
{
public:
    // True when the program was started.
    using Launcher = std::function<bool(const QString &program, const QStringList &arguments)>;

    static bool start(const QString &program, const QStringList &arguments);
    // The application's command line for the file (mimeApplications::commandLine), started.
    static bool startApplication(const mimeApplications::Application &application, const QString &path);

    // Replaces the process start by the launcher; an empty one brings it back. Returns the
    // launcher installed before, so that a scope can put it back.
    static Launcher setLauncher(Launcher launcher);
};
