#pragma once

#include "omFormBalField.h"

// A String filter field of a balance form.
class omFormBalStringField : public omFormBalField
{
    Q_OBJECT
public:
    explicit omFormBalStringField(int id = -1);
    omFormBalStringField(const omFormBalStringField &other) = default;

    // The name of a value of the logged-in user that replaces the initial value.
    QString filterUserField;

    void Load(const omXmlElement &element) override;
    omFormBalField *clone() const override;

protected:
    QString pieces() const override;
};
