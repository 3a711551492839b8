#pragma once

#include "omField.h"

#include <QStringList>

// A Combination field (kind 21): any set of its variants, stored as "#a##b#".
class omCombiField : public omField
{
public:
    omCombiField(int id, const QString &name);
    omCombiField(const omCombiField &other) = default;

    // A variant holds neither "," nor "#".
    QStringList variants;
    // Stored with the filter settings; kept only while the field is in filter.
    QString initialText;
    // The filter joins chosen variants by AND (true) or OR.
    bool conditionAnd = true;

    void Load(const omXmlElement &element) override;
    void LoadMavo(const omXmlElement &element) override;
    QString serialize() override;

private:
    omField *copy() const override;
};
