#pragma once

#include "omFormResField.h"

// An Object field of a result form.
class omFormResObjField : public omFormResField
{
    Q_OBJECT
public:
    omFormResObjField();
    explicit omFormResObjField(int id);
    omFormResObjField(const omFormResObjField &other) = default;

    // A form of the linked object, or the linked object, to go to; -1 none.
    int gotoId = -1;
    // The filter's initial key-field text and the user value that replaces it.
    QString filterInitial;
    QString filterUserField;

    void Load(const omXmlElement &element) override;
    QString serialize() override;
    QString pieces() const override;
    omFormResField *clone() const override;
};
