#pragma once

#include "classes/dbOwn.h"
#include "classes/dbRemote.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QDir;

// The projects root as the project manager works on it: every folder directly under it is a
// local or shared project (its ini "Vexa4_5.ini" and base "Vexa4_5.vdb"), a remote connection
// (the ini alone) or no project at all. The store lists them with their settings, writes the
// settings back, and creates, renames and removes the folders. It never asks the user anything;
// the project manager page shows what it reports.
//
// Names of new and renamed folders pass ProjectNameRule, so no operation reaches outside the
// root, and no operation writes into a folder that exists already. Project ini files the store
// creates are readable by their owner only; passwords go in protected, keys compressed.
class ProjectStore
{
public:
    // Removes the work folders that creations and imports killed before they finished left
    // behind (their lock no program holds); run at start-up and before the projects are listed.
    void removeStaleWorkFolders() const;
    // The lock a program holds while it imports into the work folder "_import" of the root; it
    // lies in the temporary folder, named by the root, so that the root holds only projects.
    QString importLockPath() const;
    // Removes the import locks of the temporary folder that programs killed while they imported
    // left (their program is gone); run at start-up.
    static void removeStaleImportLocks();
    explicit ProjectStore(const QString &projectsRoot);

    struct Entry
    {
        QString name;
        int type = 1; // Enums::ProjectType; any type but 3 is worked with as a local project
    };

    enum class Result {
        Done,
        BadName,  // the name breaks ProjectNameRule
        Exists,   // a folder of that name is there already
        Failed    // the file system refused; nothing half-made is left behind
    };

    const QString &root() const { return m_root; }
    QString folderPath(const QString &name) const;

    // The names of every folder of the root (hidden ones excluded, "_import" and folders that
    // are no projects included), case-sensitively sorted: the names a new project cannot take.
    QStringList folderNames() const;

    // The projects and connections of the root, sorted by name ignoring case: the one listing of
    // the project manager and the Projects menu. The work folder "_import" and folders with
    // neither a base nor a remote connection's ini are left out. Reads, never writes.
    QList<Entry> projects() const;
    // The same listing with the settings of every entry put into own and remote under their
    // names (earlier entries of other names stay). A base without an ini gets an ini of a local
    // project; an ini without "Type" gets "Type" 1.
    QList<Entry> listProjects(QHash<QString, dbOwn> *own, QHash<QString, dbRemote> *remote) const;

    // The settings of a listed folder's ini, with the defaults of the keys it lacks.
    static dbOwn readOwnSettings(const QString &iniPath, const QString &name);
    static dbRemote readRemoteSettings(const QString &iniPath, const QString &name);
    // The settings that are the project's own and travel with it in its archives ("PageSize",
    // "AutoArchive", "UsersObj", "UsersObjName", "Chat", "Not" of "Properties"), copied from
    // one ini into a new ini at toIni, readable by its owner only. What belongs to the machine
    // or its user stays behind: the kind of project and a shared project's key, the login and
    // password, the port, the windows' layout. False, with nothing written, when fromIni holds
    // none of them or toIni cannot be written. toIni may be fromIni, which is then written anew.
    static bool copyTravellingSettings(const QString &fromIni, const QString &toIni);

    // Writes the settings of a local or shared project into the ini of the folder name; "Key"
    // only for a shared project, so a local one keeps an earlier key.
    bool writeOwnSettings(const QString &name, const dbOwn &settings) const;
    // Writes a connection's settings into the ini of the folder name; "Type" 3 only with isNew.
    bool writeRemoteSettings(const QString &name, const dbRemote &settings, bool isNew) const;

    // A new local or shared project named by settings.name: its folder, its ini with the
    // settings, its base with the table "struct", and its first structure container. The folder
    // is made in a hidden work folder of the root and takes its name only when complete.
    Result createLocalProject(const dbOwn &settings) const;
    // A new remote connection: its folder and its ini, made the same way.
    Result createConnection(const dbRemote &settings) const;
    // Makes the project folder name through a hidden work folder of the root: make fills the
    // work folder (named by its own folder name under the root), which takes the project's name
    // only when make succeeded; otherwise it is removed, and nothing of name is left behind.
    Result makeProject(const QString &name, const std::function<bool(const QString &work)> &make) const;
    // Gives a folder a new name; equal names are Done at once.
    Result renameProject(const QString &oldName, const QString &newName) const;
    // Moves the folder, or a link standing in its place, to the user's trash. True when it lies
    // there now or was gone already; false when it cannot go to the trash (it then stays).
    bool trashProject(const QString &name) const;
    // Removes the folder for good, with everything in it; a link is taken away as a link,
    // never followed. True when the folder is gone (also when it was gone already).
    bool deleteProject(const QString &name) const;

private:
    // The listing; completeInis: with the ini completions of listProjects.
    QList<Entry> scan(bool completeInis) const;
    // A folder of the root by a single-component name; empty for any other name.
    QString existingEntryPath(const QString &name) const;
    // Takes the folder of name (or a link standing in its place) away with remove; true when
    // it is gone, also when it was gone already.
    bool takeAway(const QString &name, bool (*remove)(const QDir &)) const;
    void discardFolder(const QString &name) const;
    bool createBaseAndStructure(const QString &work, const QString &name) const;

    QString m_root;
};
