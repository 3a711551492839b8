/*
 * Adds the Time kind to the link-form base; loading uses the shared list and filter step, and
 * writing uses the inherited pieces.
 */
#include "omFormLinkTimeField.h"

#include "classes/Enums.h"
#include "OM/omXmlElement.h"

omFormLinkTimeField::omFormLinkTimeField() : omFormLinkField(Enums::FFT_Time) {}

omFormLinkTimeField::omFormLinkTimeField(int id) : omFormLinkTimeField()
{
    this->id = id;
}

void omFormLinkTimeField::Load(const omXmlElement &element)
{
    loadListAndFilter(element, true);
}

QString omFormLinkTimeField::serialize()
{
    return elementText();
}

omFormLinkField *omFormLinkTimeField::clone() const
{
    // A new object without an owner; the caller must take it over.
    return new omFormLinkTimeField(*this);
}
