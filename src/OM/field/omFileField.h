#pragma once

#include "omField.h"

// A File field (kind 22): a record's attached files.
class omFileField : public omField
{
public:
    omFileField(int id, const QString &name);
    omFileField(const omFileField &other) = default;

    void Load(const omXmlElement &element) override;
    void LoadMavo(const omXmlElement &element) override;
    QString serialize() override;

private:
    omField *copy() const override;
};
