#pragma once

#include <QMetaType>
#include <QString>

// The description of a project, kept as attributes of the root element "DB" of its
// structure: name, author, site, e-mail, code, the stored form of the structure password
// (empty for an open structure) and remarks. The archive path is where an export writes
// and is never stored in the structure.
struct projectInfo
{
    QString name;        // "pname"
    QString archivePath;
    QString author;      // "pauth"
    QString site;        // "psite"
    QString email;       // "pemail"
    QString code;        // "pcode"
    QString password;    // "ppass"
    QString remarks;     // "prem"
};

Q_DECLARE_METATYPE(projectInfo)
