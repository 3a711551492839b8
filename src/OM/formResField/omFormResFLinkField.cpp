/*
 * Binds the shared field wrapper to result-form fields and makes copies of itself.
 */
#include "omFormResFLinkField.h"

omFormResFLinkField::omFormResFLinkField() = default;

omFormResFLinkField::omFormResFLinkField(int id) : omFieldWrapper(id) {}

omFormResField *omFormResFLinkField::clone() const
{
    return new omFormResFLinkField(*this);
}
