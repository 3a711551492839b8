#pragma once

#include "omField.h"

// A Composite field (kind 9): a text composed from other fields by a formula.
class omCompositeField : public omField
{
public:
    omCompositeField(int id, const QString &name);
    omCompositeField(const omCompositeField &other) = default;

    QString formula;

    void Load(const omXmlElement &element) override;
    void LoadMavo(const omXmlElement &element) override;
    // Replaces double quotes in the formula by two apostrophes, in the field itself.
    QString serialize() override;

private:
    omField *copy() const override;
};
