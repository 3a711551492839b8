/*
 * Handles a Combination field whose filter can start with chosen variants, kept as one text under
 * fini in both Load and pieces.
 */
#include "omFormLinkCombiField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

omFormLinkCombiField::omFormLinkCombiField() : omFormLinkField(Enums::FFT_Combination) {}

omFormLinkCombiField::omFormLinkCombiField(int id) : omFormLinkCombiField()
{
    this->id = id;
}

void omFormLinkCombiField::Load(const omXmlElement &element)
{
    // Sets up the list and filter state first, since reading fini depends on m_filterMode.
    loadListAndFilter(element, true);
    omXml::readFilterText(element, m_filterMode, "fini", &filterInitial);
}

QString omFormLinkCombiField::serialize()
{
    return elementText();
}

QString omFormLinkCombiField::pieces() const
{
    // The filter mode goes along with the text, just as in Load.
    return omFormLinkField::pieces() + omXml::filterTextPiece(m_filterMode, "fini", filterInitial);
}

omFormLinkField *omFormLinkCombiField::clone() const
{
    return new omFormLinkCombiField(*this);
}
