#include "DataLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString DataLocation::baseFolder(const QString &programFolder)
{
    const QString configured = qEnvironmentVariable("VEXA_BASE_DIR");
    if (!configured.isEmpty())
        return QDir(configured).absolutePath();
    const QDir program(programFolder);
    if (QFileInfo(program.filePath(appIniName())).isFile() || QFileInfo(program.filePath(projectsName())).isDir())
        return program.absolutePath();
    return userFolder();
}

QString DataLocation::userFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("Vexa"));
}

QString DataLocation::appIniName()
{
    return QStringLiteral("Vexa4_5.ini");
}

QString DataLocation::projectsName()
{
    return QStringLiteral("Project");
}
