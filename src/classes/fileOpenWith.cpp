/*
 * Starts a program detached, or passes the call to a launcher held in one static slot;
 * startApplication first builds the command line, then goes through start as well.
 */
#include "fileOpenWith.h"

#include <QDebug>
#include <QProcess>

namespace {

// Empty until setLauncher fills it; an empty std::function tests false, so start then runs the
// real process.
fileOpenWith::Launcher &installedLauncher()
{
    static fileOpenWith::Launcher launcher;
    return launcher;
}

} // namespace

bool fileOpenWith::start(const QString &program, const QStringList &arguments)
{
    if (program.isEmpty())
        return false;
    if (installedLauncher())
        return installedLauncher()(program, arguments);
    const bool started = QProcess::startDetached(program, arguments);
    if (!started)
        qWarning() << "Cannot start" << program;
    return started;
}

bool fileOpenWith::startApplication(const mimeApplications::Application &application, const QString &path)
{
    QString program;
    QStringList arguments;
    if (!mimeApplications::commandLine(application, path, &program, &arguments)) {
        qWarning() << "The command of" << application.id << "cannot be read:" << application.exec;
        return false;
    }
    return start(program, arguments);
}

fileOpenWith::Launcher fileOpenWith::setLauncher(Launcher launcher)
{
    // Copied out first, because the next line overwrites the slot.
    Launcher previous = installedLauncher();
    installedLauncher() = std::move(launcher);
    return previous;
}
