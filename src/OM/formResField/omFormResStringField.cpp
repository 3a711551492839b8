/*
 * Loads and writes a String field with nothing beyond the list flag and filter mode, so the base
 * class's pieces serve unchanged and are not overridden here.
 */
#include "omFormResStringField.h"

#include "classes/Enums.h"
#include "OM/omXmlElement.h"

omFormResStringField::omFormResStringField() : omFormResField(Enums::FFT_String) {}

omFormResStringField::omFormResStringField(int id) : omFormResStringField()
{
    this->id = id;
}

void omFormResStringField::Load(const omXmlElement &element)
{
    loadListAndFilter(element, true);
}

QString omFormResStringField::serialize()
{
    return elementText();
}

omFormResField *omFormResStringField::clone() const
{
    return new omFormResStringField(*this);
}
