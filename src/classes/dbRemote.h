#pragma once

#include <QMetaType>
#include <QString>

// The settings of a connection to a project on a server, as the connection's project ini holds
// them (group "Properties"). The name is the connection's folder name under the projects root.
struct dbRemote
{
    QString name;
    QString login;      // "Login"
    QString password;   // "Dw", a secret
    bool notify = true; // "Not"
    int connType = 0;   // "Conn": Enums2::ConnType
    int port = 0;       // "PortR": 0 a random port, else the fixed one
};

Q_DECLARE_METATYPE(dbRemote)
