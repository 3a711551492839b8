#pragma once

#include "omFormResField.h"

// A String field of a result form: a list column and a filter (mode 0 or 1).
class omFormResStringField : public omFormResField
{
    Q_OBJECT
public:
    omFormResStringField();
    explicit omFormResStringField(int id);
    omFormResStringField(const omFormResStringField &other) = default;

    void Load(const omXmlElement &element) override;
    QString serialize() override;
    omFormResField *clone() const override;
};
