#pragma once

#include "classes/Settings.h"
#include "classes/storageInfo.h"

#include <QDir>
#include <QHash>
#include <QString>

// The open project as a window sees it: where the projects and this one live, its ini and
// folders, the program's settings and the folders the user chose last, and the project's kind.
// MainWindow implements it.
class ProjectContext
{
public:
    virtual ~ProjectContext() = default;

    // The folder that holds the application ini "Vexa4_5.ini" and the projects root "Project"
    // (DataLocation): the user's data folder, the program's own in a portable copy, or the
    // folder the environment variable VEXA_BASE_DIR names; empty without a home. The ini is
    // the private one of this run where that folder has none it can use.
    static QString baseFolder();
    static QString appIniPath();

    QString projectsRoot;
    // Why no project can be created or imported under the projects root (DataLocation); empty
    // when they can.
    QString projectsProblem;
    QString projectName;
    QString lastFolder;
    QString lastCsvFolder;
    Settings settings;
    int pageSize = 1000;
    storageInfo storage;
    // The user data of the login answer of a remote project.
    QHash<QString, QString> userData;

    // The ini of a project ("Vexa4_5.ini" in its folder); the open project for an empty name.
    // Empty when the projects root has no folder of that name.
    virtual QString projectIniPath(const QString &project = QString()) const = 0;
    // The project's folder; when it does not exist it is made with create, else the projects
    // root itself is returned.
    virtual QDir projectSubDir(const QString &name, bool create) const = 0;
    // The absolute path of a project's folder under the projects root; never created.
    virtual QString projectFolder(const QString &project) const = 0;
    // The first picture (png, jpg, jpeg) of the open project's "_resource" folder whose name
    // without its last suffix is baseName; its file name, or empty.
    virtual QString findResourceImage(const QString &baseName) const = 0;

    // The kind of the open project: its type (Enums::ProjectType, -1 none) and whether this
    // program serves its base.
    virtual int projectType() const = 0;
    virtual bool hostsBase() const = 0;
    // The base is served by this program: a local project, or a shared one hosted here.
    virtual bool isLocal() const = 0;
    // anyFileBase false: isLocal(); true: a local or shared project wherever it is hosted.
    virtual bool isLocalBase(bool anyFileBase) const = 0;
    // The connection to the server goes through a middler.
    virtual bool worksOverInternet() const = 0;
    // Attached files are at hand in the project's folder, not behind the server's file port.
    virtual bool isFileAccessDirect() const = 0;
};
