/*
 * Gives a result form's Composite field its kind and clone; its loading is the shared list and
 * filter step alone.
 */
#include "omFormResCompositeField.h"

#include "classes/Enums.h"
#include "OM/omXmlElement.h"

omFormResCompositeField::omFormResCompositeField() : omFormResField(Enums::FFT_Composite) {}

omFormResCompositeField::omFormResCompositeField(int id) : omFormResCompositeField()
{
    this->id = id;
}

void omFormResCompositeField::Load(const omXmlElement &element)
{
    // True here, whereas the result form's Date field passes false and writes only its list piece.
    loadListAndFilter(element, true);
}

QString omFormResCompositeField::serialize()
{
    return elementText();
}

omFormResField *omFormResCompositeField::clone() const
{
    return new omFormResCompositeField(*this);
}
