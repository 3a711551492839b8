/*
 * Joins the link-form field with the number conditions and adds a total flag. The QObject-derived
 * base must stay first in the base list, as moc requires.
 */
#pragma once

#include "OM/omNumberConditions.h"
#include "omFormLinkField.h"

// A Calculation field of a link form.
class omFormLinkCalcField : public omFormLinkField, public omNumberConditions
{
    Q_OBJECT
public:
    omFormLinkCalcField();
    explicit omFormLinkCalcField(int id);
    // clone copies through this, so a new member is carried along without extra code.
    omFormLinkCalcField(const omFormLinkCalcField &other) = default;

    bool total = false;

    void Load(const omXmlElement &element) override;
    QString serialize() override;
    QString pieces() const override;
    omFormLinkField *clone() const override;
};
