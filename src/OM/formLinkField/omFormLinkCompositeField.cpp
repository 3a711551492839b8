/*
 * Needs no attributes beyond the list and filter settings, so Load only calls the shared loader
 * and pieces is inherited.
 */
#include "omFormLinkCompositeField.h"

#include "classes/Enums.h"
#include "OM/omXmlElement.h"

omFormLinkCompositeField::omFormLinkCompositeField() : omFormLinkField(Enums::FFT_Composite) {}

omFormLinkCompositeField::omFormLinkCompositeField(int id) : omFormLinkCompositeField()
{
    this->id = id;
}

void omFormLinkCompositeField::Load(const omXmlElement &element)
{
    // Passes true, where the File field, which writes no filter piece, passes false.
    loadListAndFilter(element, true);
}

QString omFormLinkCompositeField::serialize()
{
    return elementText();
}

omFormLinkField *omFormLinkCompositeField::clone() const
{
    return new omFormLinkCompositeField(*this);
}
