#pragma once

#include "data/DataHost.h"

#include <QSqlDatabase>
#include <QString>

// What the structure owner asks of the program around it besides what the data layer asks:
// the project base, the overlay kept painted, long messages and questions. The main window
// implements it; tests implement it with a recording stand-in, so the owner runs without
// widgets.
class StructureHost : public DataHost
{
public:
    // The open project's base connection, opened when needed; null when it cannot be opened,
    // after telling the user why when report is set.
    virtual QSqlDatabase *getDB(bool report) = 0;
    // Delivers pending events without user input, so the overlay stays painted.
    virtual void processUiEvents() = 0;
    // A box for a long text the user can copy.
    virtual void showLongMessage(const QString &title, const QString &text) = 0;
    // A question with translated "Yes" and "No"; true for Yes.
    virtual bool askYesNo(const QString &title, const QString &text, bool defaultYes) = 0;
};
