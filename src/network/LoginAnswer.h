#pragma once

#include "classes/storageInfo.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// The server's answer to the login (code 2) as the client reads it: parts joined by "|||", at
// least seven of them: the page size, the storage description, the ids of the objects and forms
// the user may see, the structure, the resource list, the user data and the chat flag. An eighth
// part, the server's start page (Base64 of the toolkit's compressed UTF-8 HTML), replaces the
// program's own page.
struct LoginAnswer
{
    // One resource of the project as the list names it: a plain file name and its time.
    struct Resource
    {
        QString name;
        QDateTime time;
    };

    int partCount = 0;
    int pageSize = 1000; // rows per list page; 1000 when the part is no number, at least 1
    storageInfo storage;
    QString visibleIds;
    QString structure;
    QString resources;
    QHash<QString, QString> userData;
    bool chat = false;
    // The answer has the eighth part: startPage is the HTML to show (empty: a blank page),
    // unless startPageRefusal says why the page sent is not taken.
    bool hasStartPage = false;
    QByteArray startPage;
    QString startPageRefusal;

    // False, with only partCount set, when the answer has fewer than seven parts.
    bool read(const QByteArray &payload);

    // The user data: entries "key||,value" joined by "||:"; entries of another form are passed
    // over, and a later entry of a key replaces an earlier one.
    static QHash<QString, QString> readUserData(const QString &text);
    // The resource list: entries "name||,yyyyMMddHHmmss" joined by "||:"; entries of another form
    // and names that are no plain file name are passed over, a name listed again keeps its first
    // place and takes the later time.
    static QList<Resource> readResources(const QString &text);
};
