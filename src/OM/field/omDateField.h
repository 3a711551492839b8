#pragma once

#include "omField.h"

// A Date field (kind 3).
class omDateField : public omField
{
public:
    omDateField(int id, const QString &name);
    omDateField(const omDateField &other) = default;

    // 0 calendar (a new record starts with today), 1 a text line (a new record starts empty).
    int view = 0;
    QString copySource;

    void Load(const omXmlElement &element) override;
    void LoadMavo(const omXmlElement &element) override;
    QString serialize() override;

private:
    omField *copy() const override;
};
