/*
 * Gives Composite fields their own kind, loading and clone, while the pieces they write come from
 * the base unchanged.
 */
#pragma once

#include "omFormLinkField.h"

// A Composite field of a link form.
class omFormLinkCompositeField : public omFormLinkField
{
    Q_OBJECT
public:
    omFormLinkCompositeField();
    // Explicit, so a bare int never converts silently into a field.
    explicit omFormLinkCompositeField(int id);
    omFormLinkCompositeField(const omFormLinkCompositeField &other) = default;
    void Load(const omXmlElement &element) override;
    QString serialize() override;
    omFormLinkField *clone() const override;
};
