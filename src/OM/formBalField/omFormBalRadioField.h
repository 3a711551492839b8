#pragma once

#include "omFormBalField.h"

// A Switch filter field of a balance form.
class omFormBalRadioField : public omFormBalField
{
    Q_OBJECT
public:
    explicit omFormBalRadioField(int id = -1);
    omFormBalRadioField(const omFormBalRadioField &other) = default;

    omFormBalField *clone() const override;
};
