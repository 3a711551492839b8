#pragma once

#include "omFormLinkField.h"

// A Time field of a link form: a list column; its filter mode is kept.
class omFormLinkTimeField : public omFormLinkField
{
    Q_OBJECT
public:
    omFormLinkTimeField();
    explicit omFormLinkTimeField(int id);
    omFormLinkTimeField(const omFormLinkTimeField &other) = default;
    void Load(const omXmlElement &element) override;
    QString serialize() override;
    omFormLinkField *clone() const override;
};
