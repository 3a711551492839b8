#pragma once

#include "omField.h"

// A Link-to-field field (kind 26): shows a field of the record an Object field links to. It has
// no column of its own; omLinkTree::resolveLinkedField finds the field it finally shows.
class omFLinkField : public omField
{
public:
    omFLinkField(int id, const QString &name);
    omFLinkField(const omFLinkField &other) = default;

    // An Object field of the same object.
    int linkFieldId = -1;
    // The shown field of the object that link points to.
    int linkedFieldId = -1;
    QString paramOut;

    void Load(const omXmlElement &element) override;
    void LoadMavo(const omXmlElement &element) override;
    QString serialize() override;

private:
    omField *copy() const override;
};
