#pragma once

#include "OM/omNumberConditions.h"
#include "omFormResField.h"

// A Number field of a result form.
class omFormResNumberField : public omFormResField, public omNumberConditions
{
    Q_OBJECT
public:
    omFormResNumberField();
    explicit omFormResNumberField(int id);
    omFormResNumberField(const omFormResNumberField &other) = default;

    // 0 none, 1 a total at the bottom, 2 an additional row.
    int totalMode = 0;

    void Load(const omXmlElement &element) override;
    QString serialize() override;
    QString pieces() const override;
    omFormResField *clone() const override;
};
