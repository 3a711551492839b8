/*
 * Handles a String field whose own attribute, ini, concerns new records and not the filter.
 */
#include "omFormLinkStringField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

omFormLinkStringField::omFormLinkStringField() : omFormLinkField(Enums::FFT_String) {}

omFormLinkStringField::omFormLinkStringField(int id) : omFormLinkStringField()
{
    this->id = id;
}

void omFormLinkStringField::Load(const omXmlElement &element)
{
    loadListAndFilter(element, true);
    // Read without the filter mode, so the starting text does not depend on whether the field is
    // filtered.
    omXml::readText(element, "ini", &initialText);
}

QString omFormLinkStringField::serialize()
{
    return elementText();
}

QString omFormLinkStringField::pieces() const
{
    // The ini piece stands between the list and filter pieces, so the text is built here in full.
    return omXml::listPiece(m_inList) + omXml::textPiece("ini", initialText)
        + omXml::filterPiece(m_filterMode);
}

omFormLinkField *omFormLinkStringField::clone() const
{
    return new omFormLinkStringField(*this);
}
