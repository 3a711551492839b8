#pragma once

#include "OM/omNumberConditions.h"
#include "omFormResField.h"

// A Calculation field of a result form.
class omFormResCalcField : public omFormResField, public omNumberConditions
{
    Q_OBJECT
public:
    omFormResCalcField();
    explicit omFormResCalcField(int id);
    omFormResCalcField(const omFormResCalcField &other) = default;

    // 0 none, 1 a total at the bottom, 2 an additional row.
    int totalMode = 0;

    void Load(const omXmlElement &element) override;
    QString serialize() override;
    QString pieces() const override;
    omFormResField *clone() const override;
};
