#pragma once

#include "omField.h"

// A Label (kind 20): no value, only its text (the name) on the record card and dialog.
class omLabelField : public omField
{
public:
    // The name is taken as given; the object readers decode a stored Base64 text.
    omLabelField(int id, const QString &name);
    omLabelField(const omLabelField &other) = default;

    // "#" and six hexadecimal digits; empty: the standard colour.
    QString colour;

    void Load(const omXmlElement &element) override;
    void LoadMavo(const omXmlElement &element) override;
    QString serialize() override;

private:
    omField *copy() const override;
};
