#pragma once

#include <QString>

// Where the application settings "Vexa4_5.ini" and the projects folder "Project" live. The
// folder that the environment variable VEXA_BASE_DIR names comes first; else the program's own
// folder, when it holds either of them already (a portable copy, or an installation from before
// they moved, whose projects stay where they are); else the user's data folder,
// "~/.local/share/Vexa" (XDG_DATA_HOME/Vexa), which outlives the program and its build folder.
class DataLocation
{
public:
    static QString baseFolder(const QString &programFolder);
    // The user's data folder of the program, whether or not it is in use.
    static QString userFolder();
    static QString appIniName();
    static QString projectsName();
};
