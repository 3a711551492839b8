#pragma once

#include <QString>

class QSqlDatabase;

// The opening and closing of projects as the project manager and the dialogs reach it: open a
// project, whether a project's base is held by another program, the Projects menu, and the open
// project's base connection. MainWindow implements it.
class ProjectOpening
{
public:
    virtual ~ProjectOpening() = default;

    // Closes the open project and opens the one of that name.
    virtual void LoadProject(const QString &name) = 0;
    // The project's base is held by another program.
    virtual bool isBaseBusy(const QString &project) = 0;
    // Builds the Projects menu again from the projects root.
    virtual void buildProjectsMenu() = 0;
    // The open project's base connection; null when it cannot be had. With report set the user is
    // told why.
    virtual QSqlDatabase *getDB(bool report) = 0;
};
