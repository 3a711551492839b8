#pragma once

#include "omFormResField.h"

// A Combination field of a result form.
class omFormResCombiField : public omFormResField
{
    Q_OBJECT
public:
    omFormResCombiField();
    explicit omFormResCombiField(int id);
    omFormResCombiField(const omFormResCombiField &other) = default;

    // The variants the filter starts with chosen, separated by ",".
    QString filterInitial;

    void Load(const omXmlElement &element) override;
    QString serialize() override;
    QString pieces() const override;
    omFormResField *clone() const override;
};
