/*
 * Fixes the field kind to Composite and keeps that type when cloned.
 */
#include "omFormBalCompositeField.h"

#include "classes/Enums.h"

omFormBalCompositeField::omFormBalCompositeField(int id) : omFormBalField(Enums::FFT_Composite, id) {}

omFormBalField *omFormBalCompositeField::clone() const
{
    return new omFormBalCompositeField(*this);
}
