#pragma once

#include "omField.h"

// A Number field (kind 2).
class omNumberField : public omField
{
public:
    omNumberField(int id, const QString &name);
    omNumberField(const omNumberField &other) = default;

    // 0 the fixed initial value, 1 max+1 (per value of the depends field when one is set),
    // 2 the value of the record added last.
    int initialMode = 0;
    double initialValue = 0;
    int dependsField = -1;
    int decimals = 0;
    QString suffix;
    // A display path, bare or in brackets, whose value the record dialog copies into the field.
    QString copySource;

    void Load(const omXmlElement &element) override;
    void LoadMavo(const omXmlElement &element) override;
    QString serialize() override;

private:
    omField *copy() const override;
};
