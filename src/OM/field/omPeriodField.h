#pragma once

#include "omField.h"

// A Period field (kind 25): the period between two dates of the record, or today, in words.
class omPeriodField : public omField
{
public:
    omPeriodField(int id, const QString &name);
    omPeriodField(const omPeriodField &other) = default;

    // "~today", the id of a Date field of the same object in decimal, or "-1".
    QString date1;
    QString date2;
    // Enums::PeriodFormat.
    int format = 1;
    // Shown instead of a negative period.
    QString negativeText;

    void Load(const omXmlElement &element) override;
    void LoadMavo(const omXmlElement &element) override;
    QString serialize() override;

private:
    omField *copy() const override;
};
