/*
 * Finds the link object between two objects by the ids in its two in-link fields: a link holding 3
 * and 7 answers for 7 and 3 as well, and one without exactly two such fields is passed over.
 */
#include "structureLookups.h"

#include "OM/field/omObjField.h"
#include "OM/omObject.h"
#include "classes/Enums.h"

omObject *findEqualLinkObject(const QList<omObject *> &objects, int a, int b)
{
    for (omObject *object : objects) {
        if (object->type != Enums::OT_EqualLink)
            continue;
        const QList<omField *> links = object->inLinkFields();
        if (links.size() != 2)
            continue;
        const int first = static_cast<const omObjField *>(links.at(0))->linkedObjectId;
        const int second = static_cast<const omObjField *>(links.at(1))->linkedObjectId;
        if ((first == a && second == b) || (first == b && second == a))
            return object;
    }
    return nullptr;
}
