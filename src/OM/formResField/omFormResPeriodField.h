#pragma once

#include "omFormResField.h"

// A Period field of a result form: a list column, never a filter.
class omFormResPeriodField : public omFormResField
{
    Q_OBJECT
public:
    omFormResPeriodField();
    explicit omFormResPeriodField(int id);
    omFormResPeriodField(const omFormResPeriodField &other) = default;

    void Load(const omXmlElement &element) override;
    QString serialize() override;
    QString pieces() const override;
    omFormResField *clone() const override;
};
