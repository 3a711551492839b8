#pragma once

#include "omFormBalField.h"

// An Object filter field of a balance form.
class omFormBalObjField : public omFormBalField
{
    Q_OBJECT
public:
    explicit omFormBalObjField(int id = -1);
    omFormBalObjField(const omFormBalObjField &other) = default;

    // The name of a value of the logged-in user that replaces the initial value.
    QString filterUserField;

    void Load(const omXmlElement &element) override;
    omFormBalField *clone() const override;

protected:
    QString pieces() const override;
};
