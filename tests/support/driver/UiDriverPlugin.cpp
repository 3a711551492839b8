/*
 * Answers the key "vexadriver", in any letter case, with a UiDriver and others with null.
 */
#include "UiDriverPlugin.h"

#include "UiDriver.h"

QObject *UiDriverPlugin::create(const QString &name, const QString &)
{
    if (name.compare(QLatin1String("vexadriver"), Qt::CaseInsensitive) != 0)
        return nullptr;
    return new UiDriver(qEnvironmentVariable("VEXA_DRIVER_STEPS").split(QLatin1Char(';'), Qt::SkipEmptyParts));
}
