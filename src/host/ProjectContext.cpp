/*
 * Derives the base folder from the executable's directory, and the ini path from that folder.
 */
#include "ProjectContext.h"

#include "classes/DataLocation.h"

#include <QCoreApplication>

QString ProjectContext::baseFolder()
{
    return DataLocation::baseFolder(QCoreApplication::applicationDirPath());
}

QString ProjectContext::appIniPath()
{
    return DataLocation::appIniPath(baseFolder());
}
