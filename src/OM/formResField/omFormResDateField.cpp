/*
 * Treats a Date field of a result form as a list column only, unlike the link form's Date field
 * with its offsets.
 */
#include "omFormResDateField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

omFormResDateField::omFormResDateField() : omFormResField(Enums::FFT_Date) {}

omFormResDateField::omFormResDateField(int id) : omFormResDateField()
{
    this->id = id;
}

void omFormResDateField::Load(const omXmlElement &element)
{
    loadListAndFilter(element, false);
}

QString omFormResDateField::serialize()
{
    return elementText();
}

QString omFormResDateField::pieces() const
{
    // Replaces the base pieces so that no filter piece is written.
    return omXml::listPiece(m_inList);
}

omFormResField *omFormResDateField::clone() const
{
    return new omFormResDateField(*this);
}
