#pragma once

#include "omFormLinkField.h"

// A Date field of a link form.
class omFormLinkDateField : public omFormLinkField
{
    Q_OBJECT
public:
    omFormLinkDateField();
    explicit omFormLinkDateField(int id);
    omFormLinkDateField(const omFormLinkDateField &other) = default;

    // The date filter's initial bounds as signed day offsets from today; empty: no bound.
    QString lowerOffset;
    QString upperOffset;
    // A second filter on day and month only: 0 none, 1 visible, 2 hidden.
    int dayMonthMode = 0;
    // The day/month filter starts on the current day, month.
    bool currentDay = false;
    bool currentMonth = false;

    void Load(const omXmlElement &element) override;
    QString serialize() override;
    QString pieces() const override;
    omFormLinkField *clone() const override;
};
