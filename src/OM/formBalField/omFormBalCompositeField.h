#pragma once

#include "omFormBalField.h"

// A Composite filter field of a balance form.
class omFormBalCompositeField : public omFormBalField
{
    Q_OBJECT
public:
    explicit omFormBalCompositeField(int id = -1);
    omFormBalCompositeField(const omFormBalCompositeField &other) = default;

    omFormBalField *clone() const override;
};
