#pragma once

#include "omFormLinkField.h"

// A File field of a link form: a list column, never a filter.
class omFormLinkFileField : public omFormLinkField
{
    Q_OBJECT
public:
    omFormLinkFileField();
    explicit omFormLinkFileField(int id);
    omFormLinkFileField(const omFormLinkFileField &other) = default;
    void Load(const omXmlElement &element) override;
    QString serialize() override;
    QString pieces() const override;
    omFormLinkField *clone() const override;
};
