#pragma once

#include "omField.h"

// An Object field (kind 10): its value refers to one record of the linked object.
class omObjField : public omField
{
public:
    omObjField(int id, const QString &name);
    omObjField(const omObjField &other) = default;

    // -1 none; 0: the value is the id of an object or a form of the structure.
    int linkedObjectId = -1;
    // The key-field text a new record starts with.
    QString initialValue;
    int backLinkFieldId = -1;
    // Kept only while the field is in filter.
    QString filterInitial;
    // Ties a child object to a link form's object, or is a key field of an equal-link object.
    bool inLink = false;
    QString paramIn;
    QString paramOut;

    void Load(const omXmlElement &element) override;
    void LoadMavo(const omXmlElement &element) override;
    QString serialize() override;

private:
    omField *copy() const override;
};
