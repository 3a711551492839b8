/*
 * Reads and writes a Time column: neither Load nor the own pieces touch the filter, so a filter
 * mode set on the field is lost when it is written and loaded again.
 */
#include "omFormResTimeField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

omFormResTimeField::omFormResTimeField() : omFormResField(Enums::FFT_Time) {}

omFormResTimeField::omFormResTimeField(int id) : omFormResTimeField()
{
    this->id = id;
}

void omFormResTimeField::Load(const omXmlElement &element)
{
    loadListAndFilter(element, false);
}

QString omFormResTimeField::serialize()
{
    return elementText();
}

QString omFormResTimeField::pieces() const
{
    return omXml::listPiece(m_inList);
}

omFormResField *omFormResTimeField::clone() const
{
    return new omFormResTimeField(*this);
}
