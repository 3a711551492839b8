#pragma once

#include "omFormResField.h"

// A Switch field of a result form.
class omFormResRadioField : public omFormResField
{
    Q_OBJECT
public:
    omFormResRadioField();
    explicit omFormResRadioField(int id);
    omFormResRadioField(const omFormResRadioField &other) = default;

    // The filter's initial value.
    QString filterInitial;

    void Load(const omXmlElement &element) override;
    QString serialize() override;
    QString pieces() const override;
    omFormResField *clone() const override;
};
