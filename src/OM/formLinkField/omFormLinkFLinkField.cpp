/*
 * Binds the shared field wrapper to link-form fields and makes copies of itself.
 */
#include "omFormLinkFLinkField.h"

omFormLinkFLinkField::omFormLinkFLinkField() = default;

omFormLinkFLinkField::omFormLinkFLinkField(int id) : omFieldWrapper(id) {}

omFormLinkField *omFormLinkFLinkField::clone() const
{
    return new omFormLinkFLinkField(*this);
}
