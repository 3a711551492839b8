#pragma once

#include <QHash>
#include <QMap>
#include <QString>

class omObject;

// What a Torel.Doc installation holds, read from its files: every immediate sub-folder of the
// program's folder with a "config.xml" is one kind of document (its name, fields and stored
// forms), and "constants.xml" beside the program holds the constants. Files are read as UTF-8
// whatever they declare; what cannot be read gives nothing, and nothing is ever written.
class TorelDocConfig
{
public:
    // The document folders of the program folder: folder name to the absolute path of its
    // "config.xml" (a regular file), in name order.
    static QMap<QString, QString> documentFolders(const QString &programFolder);
    // The object of one document with the given id: one String or (automatically numbered)
    // Number field per Torel.Doc field, then the Date field "Created" (translated); null when
    // the file cannot be read or names no document. The caller owns it.
    static omObject *readDocument(const QString &configPath, int id);
    // The constants of "constants.xml", name to value; empty when it cannot be read.
    static QHash<QString, QString> readConstants(const QString &path);
    // Gives the object's field fieldId the kind 1 String, 2 Number or 3 Date (a new Date field
    // starts empty), keeping its id, name, place, display and filter flags; nothing else of the
    // old field stays. False when there is no such field or it has that kind already.
    static bool changeFieldKind(omObject *object, int fieldId, int kind);
};
