#pragma once

#include <QMetaType>
#include <QString>

// The settings of a local or shared project, as its project ini holds them (group
// "Properties") and as the local project dialog edits them. The name is the project's folder
// name under the projects root. The key and the password are secrets: they are shown only in
// hidden fields and stored only in their protected or compressed forms.
struct dbOwn
{
    QString name;
    int pageSize = 1000;      // "PageSize": records per list page, 10 to 1000
    bool autoArchive = false; // "AutoArchive": a daily backup archive
    int type = 1;             // "Type": Enums::ProjectType, 1 local or 2 shared
    QString key;              // "Key": the key of a shared project, empty for a local one
    int usersObj = -1;        // "UsersObj": id of the users object, -1 none
    QString usersObjName;     // "UsersObjName"
    QString login;            // "Login": the hosting side's login to its shared project
    QString password;         // "Dw"
    bool chat = true;         // "Chat"
    bool notify = true;       // "Not": tell the user of other users' changes
    int port = 0;             // "PortR": 0 a random port, else the fixed one
};

Q_DECLARE_METATYPE(dbOwn)
