#include "OfficeStarter.h"

#include "OfficeSession.h"
#include "classes/fileOpener.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

OfficeStarter::Starter &installed()
{
    static OfficeStarter::Starter starter;
    return starter;
}

} // namespace

OfficeStarter::Starter OfficeStarter::setStarter(Starter starter)
{
    Starter previous = installed();
    installed() = std::move(starter);
    return previous;
}

bool OfficeStarter::canShow()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    // A starter put in place stands for a desktop LibreOffice.
    if (installed())
        return true;
    const QString folder = OfficeSession::programFolder();
    return !folder.isEmpty() && !QDir(folder).entryList({QStringLiteral("libvclplug_*")}, QDir::Files).isEmpty();
}

bool OfficeStarter::showNew(const QString &path)
{
    if (canShow())
        return start({QStringLiteral("-n"), path});
    return fileOpener::open(path);
}

bool OfficeStarter::showForEditing(const QString &path)
{
    if (canShow())
        return start({QStringLiteral("-o"), path});
    return fileOpener::open(path);
}

bool OfficeStarter::start(const QStringList &arguments)
{
    const QString program = OfficeSession::programFolder() + QStringLiteral("/soffice");
    if (installed())
        return installed()(program, arguments);
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("URE_BOOTSTRAP"));
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    const bool started = process.startDetached();
    if (!started)
        qWarning() << "OfficeStarter::start: cannot start" << program << arguments;
    return started;
}

QString OfficeStarter::shownFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/documents");
}

QString OfficeStarter::shownFilePath(const QString &templateName, const QString &suffix)
{
    QDir().mkpath(shownFolder());
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    const QString base = shownFolder() + QLatin1Char('/') + templateName + QLatin1Char(' ') + stamp;
    QString path = base + QLatin1Char('.') + suffix;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = base + QStringLiteral(" (%1).").arg(n) + suffix;
    return path;
}

void OfficeStarter::removeOldShownFiles()
{
    const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
    const QFileInfoList files = QDir(shownFolder()).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &file : files) {
        if (file.lastModified() < dayAgo)
            QFile::remove(file.absoluteFilePath());
    }
}
