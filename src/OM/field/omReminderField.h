#pragma once

#include "omField.h"

// A Reminder field (kind 27): no value and no filter; a message shown for the records its
// condition holds for, with an object or form to go to.
class omReminderField : public omField
{
public:
    omReminderField(int id, const QString &name);
    omReminderField(const omReminderField &other) = default;

    int gotoId = -1;
    QString condition;
    QString message;

    void Load(const omXmlElement &element) override;
    void LoadMavo(const omXmlElement &element) override;
    QString serialize() override;

private:
    omField *copy() const override;
};
