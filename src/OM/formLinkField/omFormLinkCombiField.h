#pragma once

#include "omFormLinkField.h"

// A Combination field of a link form.
class omFormLinkCombiField : public omFormLinkField
{
    Q_OBJECT
public:
    omFormLinkCombiField();
    explicit omFormLinkCombiField(int id);
    omFormLinkCombiField(const omFormLinkCombiField &other) = default;

    // The variants the filter starts with chosen, separated by ",".
    QString filterInitial;

    void Load(const omXmlElement &element) override;
    QString serialize() override;
    QString pieces() const override;
    omFormLinkField *clone() const override;
};
