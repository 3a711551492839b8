/*
 * Handles a Combination field of a result form, keeping the initially chosen variants as one
 * unsplit text under fini.
 */
#include "omFormResCombiField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

omFormResCombiField::omFormResCombiField() : omFormResField(Enums::FFT_Combination) {}

omFormResCombiField::omFormResCombiField(int id) : omFormResCombiField()
{
    this->id = id;
}

void omFormResCombiField::Load(const omXmlElement &element)
{
    // The filter mode has to be settled before fini is read with it.
    loadListAndFilter(element, true);
    omXml::readFilterText(element, m_filterMode, "fini", &filterInitial);
}

QString omFormResCombiField::serialize()
{
    return elementText();
}

QString omFormResCombiField::pieces() const
{
    // Appends fini after the base pieces under the name that Load uses.
    return omFormResField::pieces() + omXml::filterTextPiece(m_filterMode, "fini", filterInitial);
}

omFormResField *omFormResCombiField::clone() const
{
    return new omFormResCombiField(*this);
}
