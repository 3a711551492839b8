/*
 * Carries one attribute beyond the base filter field, fini_usr, which Load and pieces must keep
 * under the same name to round-trip.
 */
#include "omFormBalStringField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

omFormBalStringField::omFormBalStringField(int id) : omFormBalField(Enums::FFT_String, id) {}

void omFormBalStringField::Load(const omXmlElement &element)
{
    omFormBalField::Load(element);
    omXml::readFilterText(element, filterMode, "fini_usr", &filterUserField);
}

omFormBalField *omFormBalStringField::clone() const
{
    return new omFormBalStringField(*this);
}

QString omFormBalStringField::pieces() const
{
    // The base pieces come first, so fini_usr ends the text.
    return omFormBalField::pieces() + omXml::filterTextPiece(filterMode, "fini_usr", filterUserField);
}
