/*
 * Walks an object's fields depth first through its Object fields and records the value fields it
 * reaches in tables that share one running index. The chain of objects on the current path detects
 * circles, and the paths grow by one step per level. A separate index from path to number speeds
 * up searches and is rebuilt when it no longer fits the public tables. Call clear before walking
 * from another start object, because the start object stays in the chain after build returns.
 */
#include "omLinkTree.h"

#include "OM/field/omFLinkField.h"
#include "OM/field/omObjField.h"
#include "OM/omObject.h"
#include "OM/omStructureLookup.h"
#include "classes/Enums.h"
#include "classes/Translator.h"

#include <QSet>

#include <utility>

using namespace Enums;

omLinkTree::omLinkTree(const omStructureLookup *structure)
    : m_lookup([structure](int id) { return structure ? structure->getObject(id) : nullptr; })
{
}

omLinkTree::omLinkTree(ObjectLookup lookup) : m_lookup(std::move(lookup)) {}

void omLinkTree::clear()
{
    displayPaths.clear();
    fields.clear();
    fieldIds.clear();
    keyPaths.clear();
    objectFields.clear();
    error.clear();
    objectChain.clear();
    m_pathIndex.clear();
    m_indexedSize = 0;
}

void omLinkTree::build(int objectId, omField *field, const QString &displayPath,
                       const QString &keyPath, int parentObjectId, bool skipFieldLinks)
{
    if (!field || !omField::hasValue(field->kind)
        || (skipFieldLinks && field->kind == FFT_LinkToField))
        return;
    // Parent -1 marks a call from outside. The start object is added just once, although build
    // runs again for each of its fields.
    if (parentObjectId == -1) {
        if (!m_lookup(objectId))
            return;
        if (!objectChain.contains(objectId))
            objectChain << objectId;
    }
    const QString path = displayPath.isEmpty() ? field->fullName()
                                               : displayPath + QLatin1Char('.') + field->fullName();
    // Field 5 of object 3 gives "3||+5"; going on to field 2 of object 7 gives "3||+5||.7||+2".
    const QString step = QString::number(objectId) + QLatin1String("||+") + QString::number(field->id);
    const QString key = keyPath.isEmpty() ? step : keyPath + QLatin1String("||.") + step;

    // Recursion ends here; Object fields themselves get no entry, only the fields behind them.
    if (field->kind != FFT_Object) {
        addEntry(objectId, field, path, key);
        return;
    }
    const auto link = dynamic_cast<const omObjField *>(field);
    // A link straight back to the object the walk came from is skipped without an error.
    if (!link || link->linkedObjectId == parentObjectId)
        return;
    const omObject *linked = m_lookup(link->linkedObjectId);
    if (!linked)
        return;
    // Longer circles and links of an object to itself end here. The walk goes on with the other
    // fields, and a later circle overwrites the message.
    if (objectChain.contains(linked->id)) {
        if (const omObject *object = m_lookup(objectId)) {
            error = trc(QStringLiteral(
                            "Structure contains circular reference: object %1 has reference to object %2"))
                        .arg(object->fullName(), linked->fullName());
        }
        return;
    }
    // Added before and removed after the descent, so two fields may lead to the same object
    // without it counting as a circle.
    objectChain << linked->id;
    for (omField *linkedField : linked->fields)
        build(linked->id, linkedField, path, key, objectId, true);
    objectChain.removeLast();
}

void omLinkTree::addEntry(int objectId, omField *field, const QString &displayPath,
                          const QString &keyPath)
{
    // The count before inserting becomes the index under which the tables keep this entry.
    const int index = displayPaths.size();
    displayPaths.insert(index, displayPath);
    fields.insert(index, field);
    fieldIds.insert(index, qMakePair(objectId, field ? field->id : -1));
    keyPaths.insert(index, keyPath);
    objectFields.insert(objectId, qMakePair(field ? field->id : -1, index));
    // The path index is extended only if it was up to date; otherwise the differing sizes make
    // indexOfPath rebuild it.
    if (m_indexedSize == index) {
        if (!m_pathIndex.contains(displayPath))
            m_pathIndex.insert(displayPath, index);
        m_indexedSize = displayPaths.size();
    }
}

int omLinkTree::indexOfPath(const QString &displayPath) const
{
    if (m_indexedSize != displayPaths.size())
        rebuildPathIndex();
    const auto found = m_pathIndex.constFind(displayPath);
    if (found == m_pathIndex.cend())
        return -1;
    // Equal sizes do not prove the index current, so the hit is compared with the table itself.
    const auto recorded = displayPaths.constFind(found.value());
    if (recorded != displayPaths.cend() && recorded.value() == displayPath)
        return found.value();
    // An entry was removed or replaced: index the table again and look once more.
    rebuildPathIndex();
    return m_pathIndex.value(displayPath, -1);
}

void omLinkTree::rebuildPathIndex() const
{
    m_pathIndex.clear();
    for (auto it = displayPaths.cbegin(); it != displayPaths.cend(); ++it) {
        const auto known = m_pathIndex.find(it.value());
        // QHash iterates in no fixed order, so the smallest index has to be picked by comparison.
        if (known == m_pathIndex.end())
            m_pathIndex.insert(it.value(), it.key());
        else if (it.key() < known.value())
            known.value() = it.key();
    }
    m_indexedSize = displayPaths.size();
}

omField *omLinkTree::resolveLinkedField(const ObjectLookup &lookup, const omObject *object,
                                        const omField *field)
{
    QSet<QPair<int, int>> visited;
    while (object && field && field->kind == FFT_LinkToField) {
        // Meeting the same object and field again means that the links loop, which would otherwise
        // never end.
        if (visited.contains(qMakePair(object->id, field->id)))
            return nullptr;
        visited.insert(qMakePair(object->id, field->id));
        const auto fieldLink = dynamic_cast<const omFLinkField *>(field);
        if (!fieldLink || !lookup)
            return nullptr;
        // One step goes from the link's Object field in this object to the linked object, then to
        // the target field there. A target that is itself a Link-to-field field starts the next
        // step.
        const auto objectLink = dynamic_cast<const omObjField *>(object->fieldById(fieldLink->linkFieldId));
        if (!objectLink || objectLink->kind != FFT_Object)
            return nullptr;
        object = lookup(objectLink->linkedObjectId);
        omField *target = object ? object->fieldById(fieldLink->linkedFieldId) : nullptr;
        if (!target || target->kind != FFT_LinkToField)
            return target;
        field = target;
    }
    // Reached only when the loop never ran: a null argument or a field of another kind.
    return nullptr;
}
