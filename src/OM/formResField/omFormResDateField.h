#pragma once

#include "omFormResField.h"

// A Date field of a result form: a list column, never a filter.
class omFormResDateField : public omFormResField
{
    Q_OBJECT
public:
    omFormResDateField();
    explicit omFormResDateField(int id);
    omFormResDateField(const omFormResDateField &other) = default;

    void Load(const omXmlElement &element) override;
    QString serialize() override;
    QString pieces() const override;
    omFormResField *clone() const override;
};
