#pragma once

#include "omFormResField.h"

// A Time field of a result form: a list column, never a filter.
class omFormResTimeField : public omFormResField
{
    Q_OBJECT
public:
    omFormResTimeField();
    explicit omFormResTimeField(int id);
    omFormResTimeField(const omFormResTimeField &other) = default;

    void Load(const omXmlElement &element) override;
    QString serialize() override;
    QString pieces() const override;
    omFormResField *clone() const override;
};
