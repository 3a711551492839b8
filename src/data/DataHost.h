#pragma once

#include <QList>
#include <QString>

class omObject;

// What the data layer asks of the program around it: where projects live, a project's
// structure, the progress overlay and message boxes. The data layer itself never talks to the
// user; the main window implements this, tests implement it with a recording stand-in.
class DataHost
{
public:
    virtual ~DataHost() = default;

    // The absolute path of a project's folder under the projects root; never created.
    virtual QString projectFolder(const QString &project) const = 0;
    // The objects of a project's structure, new instances the caller owns; empty when the
    // structure cannot be read.
    virtual QList<omObject *> readStructureObjects(const QString &project) = 0;

    virtual void showProgress(bool opaqueEdges, bool showCancel) = 0;
    virtual void setProgressText(const QString &text) = 0;
    virtual void hideProgress() = 0;
    // A box with one OK button: kind 0 error, 1 warning, 4 alert, any other information.
    virtual void showMessage(const QString &text, int kind) = 0;
};
