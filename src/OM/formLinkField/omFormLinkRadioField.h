#pragma once

#include "omFormLinkField.h"

// A Switch field of a link form.
class omFormLinkRadioField : public omFormLinkField
{
    Q_OBJECT
public:
    omFormLinkRadioField();
    explicit omFormLinkRadioField(int id);
    omFormLinkRadioField(const omFormLinkRadioField &other) = default;

    // The variant the filter starts with.
    QString filterInitial;

    void Load(const omXmlElement &element) override;
    QString serialize() override;
    QString pieces() const override;
    omFormLinkField *clone() const override;
};
