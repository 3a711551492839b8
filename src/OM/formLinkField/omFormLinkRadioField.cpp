/*
 * Handles a Switch field whose filter may start on one variant, stored as text under fini.
 */
#include "omFormLinkRadioField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

omFormLinkRadioField::omFormLinkRadioField() : omFormLinkField(Enums::FFT_Switch) {}

omFormLinkRadioField::omFormLinkRadioField(int id) : omFormLinkRadioField()
{
    // The base constructor takes only a kind, so the id is set afterwards; this-> is needed
    // because the parameter hides the member.
    this->id = id;
}

void omFormLinkRadioField::Load(const omXmlElement &element)
{
    loadListAndFilter(element, true);
    omXml::readFilterText(element, m_filterMode, "fini", &filterInitial);
}

QString omFormLinkRadioField::serialize()
{
    return elementText();
}

QString omFormLinkRadioField::pieces() const
{
    // Takes the mode as well as the text, matching the read in Load.
    return omFormLinkField::pieces() + omXml::filterTextPiece(m_filterMode, "fini", filterInitial);
}

omFormLinkField *omFormLinkRadioField::clone() const
{
    return new omFormLinkRadioField(*this);
}
