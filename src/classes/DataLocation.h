#pragma once

#include <QString>

// Where the application settings "Vexa4_5.ini" and the projects folder "Project" live. The
// folder that the environment variable VEXA_BASE_DIR names comes first; else the program's own
// folder, when it holds either of them already (a portable copy, or an installation from before
// they moved, whose projects stay where they are); else the user's data folder,
// "~/.local/share/Vexa" (XDG_DATA_HOME/Vexa), which outlives the program and its build folder.
//
// Without a home (HOME not set, or the root of the file system) there is no data folder: nothing
// is kept, and nothing is written at the root. Neither the settings nor the projects folder is
// taken through a link that leads outside the data folder. Where either cannot be used, a
// private folder of this run stands in for it, removed when the program ends.
class DataLocation
{
public:
    // Empty when there is none.
    static QString baseFolder(const QString &programFolder);
    // The user's data folder of the program, whether or not it is in use; empty without a home.
    static QString userFolder();
    static QString appIniName();
    static QString projectsName();

    // The settings file and the projects folder of the data folder base; nothing is made.
    static QString appIniPath(const QString &base);
    static QString projectsRoot(const QString &base);

    // What the start of the program finds, having made the data folder and its projects folder
    // where they are missing.
    struct Check
    {
        // Why projects cannot be created or imported; empty when they can.
        QString projectsProblem;
        // Everything that keeps the settings or the projects from being kept, for the user;
        // empty when nothing does.
        QString problem;
    };
    static Check prepare(const QString &base);

private:
    // Whether the entry of base is a link (or lies below one) that leads outside base.
    static bool leadsOutside(const QString &base, const QString &name);
    static QString spareFolder();
};
