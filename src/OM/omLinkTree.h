#pragma once

#include <QHash>
#include <QMultiHash>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVector>

#include <functional>

class omField;
class omObject;
class omStructureLookup;

// The walk of an object's fields through its Object fields. Every reachable field with a value
// gets a running index, a display path (the full names on the way joined by "."), a key path
// (steps "objectId||+fieldId" joined by "||.") and the ids of its owner object and itself.
// Circular references between objects are reported through the error text.
//
// The tables are public: users read them directly. Entries are added by build and addEntry; a
// user may empty or restrict tables, but changes a recorded display path only through them.
class omLinkTree : public QObject
{
public:
    using ObjectLookup = std::function<omObject *(int)>;

    explicit omLinkTree(const omStructureLookup *structure);
    explicit omLinkTree(ObjectLookup lookup);

    QHash<int, QString> displayPaths;
    QHash<int, omField *> fields;
    // index -> (id of the object that owns the field, field id)
    QHash<int, QPair<int, int>> fieldIds;
    QHash<int, QString> keyPaths;
    // object id -> (field id, index), one entry per recorded field of that object
    QMultiHash<int, QPair<int, int>> objectFields;
    // The message of the last circular reference found; empty when none.
    QString error;
    // Ids of the objects on the current path of the walk, the start object first.
    QVector<int> objectChain;

    void clear();
    // Walks one field of object objectId. Users start with the start object's id, one of its
    // fields, two empty paths and -1, once per field, in field order; skipFieldLinks leaves the
    // start object's Link-to-field fields out (those of linked objects are never recorded).
    void build(int objectId, omField *field, const QString &displayPath, const QString &keyPath,
               int parentObjectId, bool skipFieldLinks);
    // Records an entry from outside a walk.
    void addEntry(int objectId, omField *field, const QString &displayPath, const QString &keyPath);
    // The smallest index whose display path is the text (brackets removed); -1 when none.
    int indexOfPath(const QString &displayPath) const;

    // For a Link-to-field field of object, the field it finally shows; null when a step is
    // missing or the chain of Link-to-field fields loops.
    static omField *resolveLinkedField(const ObjectLookup &lookup, const omObject *object,
                                       const omField *field);

private:
    ObjectLookup m_lookup;
    // display path -> smallest index; rebuilt when the public tables changed under it
    mutable QHash<QString, int> m_pathIndex;
    mutable int m_indexedSize = 0;

    void rebuildPathIndex() const;
};
