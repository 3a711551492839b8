#pragma once

#include "omField.h"

// A File field (kind 22): a record's attached files.
class omFileField : public omField
{
public:
    omFileField(int id, const QString &name);
    omFileField(const omFileField &other) = default;

    void Load(QDomNode *node) override;
    void LoadMavo(QDomNode *node) override;
    QString serialize() override;

private:
    omField *copy() const override;
};
