#pragma once

#include "OM/omNumberConditions.h"
#include "omFormLinkField.h"

// A Number field of a link form.
class omFormLinkNumberField : public omFormLinkField, public omNumberConditions
{
    Q_OBJECT
public:
    omFormLinkNumberField();
    explicit omFormLinkNumberField(int id);
    omFormLinkNumberField(const omFormLinkNumberField &other) = default;

    // "Sum by": an object whose records link to the form's object, and its Number or Calculation
    // field summed over the main record's records; -1: the field is entered normally.
    int sumObjectId = -1;
    int sumFieldId = -1;
    // The record list shows the column's total.
    bool total = false;

    void Load(const omXmlElement &element) override;
    QString serialize() override;
    QString pieces() const override;
    omFormLinkField *clone() const override;
};
