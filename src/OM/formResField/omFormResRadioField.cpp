/*
 * Loads and writes a Switch field as the shared list and filter attributes plus one initial filter
 * text.
 */
#include "omFormResRadioField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

omFormResRadioField::omFormResRadioField() : omFormResField(Enums::FFT_Switch) {}

omFormResRadioField::omFormResRadioField(int id) : omFormResRadioField()
{
    this->id = id;
}

void omFormResRadioField::Load(const omXmlElement &element)
{
    loadListAndFilter(element, true);
    // Uses the mode that loadListAndFilter has just read, so the two calls cannot change places.
    omXml::readFilterText(element, m_filterMode, "fini", &filterInitial);
}

QString omFormResRadioField::serialize()
{
    return elementText();
}

QString omFormResRadioField::pieces() const
{
    return omFormResField::pieces() + omXml::filterTextPiece(m_filterMode, "fini", filterInitial);
}

omFormResField *omFormResRadioField::clone() const
{
    return new omFormResRadioField(*this);
}
