#pragma once

#include "omFormLinkField.h"

// A Period field of a link form: a list column; its filter mode is kept.
class omFormLinkPeriodField : public omFormLinkField
{
    Q_OBJECT
public:
    omFormLinkPeriodField();
    explicit omFormLinkPeriodField(int id);
    omFormLinkPeriodField(const omFormLinkPeriodField &other) = default;
    void Load(const omXmlElement &element) override;
    QString serialize() override;
    omFormLinkField *clone() const override;
};
