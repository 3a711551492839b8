/*
 * Adds the fini_usr attribute to the balance form's base filter field: Load reads it and pieces
 * writes it back under the same name.
 */
#include "omFormBalObjField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

omFormBalObjField::omFormBalObjField(int id) : omFormBalField(Enums::FFT_Object, id) {}

void omFormBalObjField::Load(const omXmlElement &element)
{
    // The base load comes first because the next read takes filterMode as input.
    omFormBalField::Load(element);
    omXml::readFilterText(element, filterMode, "fini_usr", &filterUserField);
}

omFormBalField *omFormBalObjField::clone() const
{
    return new omFormBalObjField(*this);
}

QString omFormBalObjField::pieces() const
{
    return omFormBalField::pieces() + omXml::filterTextPiece(filterMode, "fini_usr", filterUserField);
}
