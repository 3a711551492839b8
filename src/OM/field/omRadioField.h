#pragma once

#include "omField.h"

#include <QStringList>

// A Switch field (kind 8): one choice out of a fixed list of variants.
class omRadioField : public omField
{
public:
    omRadioField(int id, const QString &name);
    omRadioField(const omRadioField &other) = default;

    // 0 a row, 1 a list.
    int view = 0;
    // 0 text, 1 each variant shown as the project image of that base name.
    int style = 0;
    QStringList variants;
    // Kept only while the field is in filter.
    QString filterInitial;
    QString paramIn;
    QString paramOut;

    void Load(const omXmlElement &element) override;
    void LoadMavo(const omXmlElement &element) override;
    QString serialize() override;

private:
    omField *copy() const override;
};
