#pragma once

#include <QGenericPlugin>

// Puts a UiDriver into a program the tests start as a user would (the built or the installed
// program, not one linked for the test): QT_PLUGIN_PATH names the folder of this plugin's folder
// "generic", QT_QPA_GENERIC_PLUGINS=vexadriver loads it, VEXA_DRIVER_STEPS says what to do.
class UiDriverPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "uiDriver.json")
public:
    QObject *create(const QString &name, const QString &spec) override;
};
