#pragma once

#include "omFormLinkField.h"

// A String field of a link form.
class omFormLinkStringField : public omFormLinkField
{
    Q_OBJECT
public:
    omFormLinkStringField();
    explicit omFormLinkStringField(int id);
    omFormLinkStringField(const omFormLinkStringField &other) = default;

    // The text a record created through the form starts with.
    QString initialText;

    void Load(const omXmlElement &element) override;
    QString serialize() override;
    QString pieces() const override;
    omFormLinkField *clone() const override;
};
