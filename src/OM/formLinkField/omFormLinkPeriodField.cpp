/*
 * Loads the list and filter settings of a Period field and inherits pieces, as it has no
 * attributes of its own.
 */
#include "omFormLinkPeriodField.h"

#include "classes/Enums.h"
#include "OM/omXmlElement.h"

omFormLinkPeriodField::omFormLinkPeriodField() : omFormLinkField(Enums::FFT_Period) {}

omFormLinkPeriodField::omFormLinkPeriodField(int id) : omFormLinkPeriodField()
{
    this->id = id;
}

void omFormLinkPeriodField::Load(const omXmlElement &element)
{
    // True is passed, unlike for File fields, whose text has no filter piece.
    loadListAndFilter(element, true);
}

QString omFormLinkPeriodField::serialize()
{
    return elementText();
}

omFormLinkField *omFormLinkPeriodField::clone() const
{
    return new omFormLinkPeriodField(*this);
}
