#pragma once

#include "omFormResField.h"

// A Composite field of a result form: a list column; its filter mode is kept.
class omFormResCompositeField : public omFormResField
{
    Q_OBJECT
public:
    omFormResCompositeField();
    explicit omFormResCompositeField(int id);
    omFormResCompositeField(const omFormResCompositeField &other) = default;

    void Load(const omXmlElement &element) override;
    QString serialize() override;
    omFormResField *clone() const override;
};
