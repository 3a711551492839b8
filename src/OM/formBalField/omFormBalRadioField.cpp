/*
 * Fixes the kind to FFT_Switch and leaves loading and writing to the base.
 */
#include "omFormBalRadioField.h"

#include "classes/Enums.h"

omFormBalRadioField::omFormBalRadioField(int id) : omFormBalField(Enums::FFT_Switch, id) {}

omFormBalField *omFormBalRadioField::clone() const
{
    return new omFormBalRadioField(*this);
}
