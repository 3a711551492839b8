/*
 * Redirects the base folder variable before appIniPath is asked for the ini to write, and on
 * destruction restores the old value, telling a variable that was unset from one that was empty.
 */
#include "TemporaryBaseFolder.h"

#include "classes/Settings.h"
#include "mainWindow/MainWindow.h"

namespace {
const char *const BaseVariable = "VEXA_BASE_DIR";
}

TemporaryBaseFolder::TemporaryBaseFolder()
    : m_hadPrevious(qEnvironmentVariableIsSet(BaseVariable))
    , m_previous(qgetenv(BaseVariable))
{
    qputenv(BaseVariable, m_folder.path().toUtf8());
    Settings::writeIniValue(MainWindow::appIniPath(), QStringLiteral("Lg"), QStringLiteral("en"));
}

TemporaryBaseFolder::~TemporaryBaseFolder()
{
    if (m_hadPrevious)
        qputenv(BaseVariable, m_previous);
    else
        qunsetenv(BaseVariable);
}
