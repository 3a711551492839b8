/*
 * Loads and writes a Number field as the shared list and filter attributes, two filter conditions
 * and a total mode.
 */
#include "omFormResNumberField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

omFormResNumberField::omFormResNumberField() : omFormResField(Enums::FFT_Number) {}

omFormResNumberField::omFormResNumberField(int id) : omFormResNumberField()
{
    this->id = id;
}

void omFormResNumberField::Load(const omXmlElement &element)
{
    loadListAndFilter(element, true);
    // Takes the filter mode as input, so it has to follow loadListAndFilter, which reads "f".
    readConditions(element, m_filterMode);
    totalMode = omXml::intOr(element, "tot", 0);
}

QString omFormResNumberField::serialize()
{
    return elementText();
}

QString omFormResNumberField::pieces() const
{
    QString text = omFormResField::pieces()
        + conditionPieces(m_filterMode);
    // Zero is left out because Load falls back to 0 without "tot".
    if (totalMode != 0)
        text += omXml::attrAfter("tot", totalMode);
    return text;
}

omFormResField *omFormResNumberField::clone() const
{
    return new omFormResNumberField(*this);
}
