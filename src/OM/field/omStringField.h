#pragma once

#include "omField.h"

// A String field (kind 1): one text of one of ten subtypes.
class omStringField : public omField
{
public:
    omStringField(int id, const QString &name);
    omStringField(const omStringField &other) = default;

    QString defaultText;
    int subtype = 1;
    // The pattern (case-sensitive) the record dialog's line editor must match; empty: any input.
    QString regex;
    bool unique = false;
    bool autofit = false;
    // List column width in pixels; 0 automatic.
    quint16 columnWidth = 0;

    void Load(const omXmlElement &element) override;
    void LoadMavo(const omXmlElement &element) override;
    QString serialize() override;

private:
    omField *copy() const override;
};
