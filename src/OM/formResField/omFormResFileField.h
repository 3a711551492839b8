#pragma once

#include "omFormResField.h"

// A File field of a result form: a list column, never a filter.
class omFormResFileField : public omFormResField
{
    Q_OBJECT
public:
    omFormResFileField();
    explicit omFormResFileField(int id);
    omFormResFileField(const omFormResFileField &other) = default;

    void Load(const omXmlElement &element) override;
    QString serialize() override;
    QString pieces() const override;
    omFormResField *clone() const override;
};
