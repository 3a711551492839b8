#pragma once

#include "OM/omStructureLookup.h"

#include <QHash>
#include <QList>
#include <QString>

class StructureOwner;
class omField;
class omForm;

// The loaded structure of the open project as a window sees it: its objects, forms and constants,
// and the display of stored values by the structure's fields. MainWindow implements it by
// forwarding to the structure owner.
class StructureAccess : public virtual omStructureLookup
{
public:
    virtual StructureOwner *structure() const = 0;
    virtual QList<omObject *> objects() const = 0;
    // Null when there is none.
    virtual omForm *getForm(int id) const = 0;
    virtual QList<omForm *> getForms() const = 0;
    virtual omObject *getObjectByName(const QString &name) const = 0;
    virtual omForm *getFormByName(const QString &name) const = 0;
    // The equal-link object joining objects a and b, in either order; null when none.
    virtual omObject *findLinkObject(int objectA, int objectB) const = 0;
    virtual QHash<QString, QString> *getConstants() const = 0;
    // The ids of the objects and forms in display order.
    virtual QList<int> getObjectFormOrder() const = 0;

    // The field a link field shows, followed through the links; null when it cannot be found.
    virtual omField *resolveLinkedField(const omObject *object, const omField *field) const = 0;
    // A stored value as the field shows it.
    virtual QString formatFieldValue(const QString &raw, const omObject *object, const omField *field,
                                     bool blankZero, bool noGroupSeparator) const = 0;
    virtual int columnAlignment(const omObject *object, const omField *field) const = 0;
    virtual QString linkFieldCaption(const omField *objectField, const QString &prefix) const = 0;
    virtual QString linkedFieldCaption(const omObject *object, const omField *linkField,
                                       const QString &prefix) const = 0;
    virtual QString fieldColumnPath(const omObject *object, const omField *field, const QString &prefix) const = 0;
};
