/*
 * Reads and writes a Period column: Load leaves the filter mode at its default of 0, and the own
 * pieces write just the list flag, so no filter reaches the text.
 */
#include "omFormResPeriodField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

omFormResPeriodField::omFormResPeriodField() : omFormResField(Enums::FFT_Period) {}

omFormResPeriodField::omFormResPeriodField(int id) : omFormResPeriodField()
{
    this->id = id;
}

void omFormResPeriodField::Load(const omXmlElement &element)
{
    loadListAndFilter(element, false);
}

QString omFormResPeriodField::serialize()
{
    return elementText();
}

QString omFormResPeriodField::pieces() const
{
    return omXml::listPiece(m_inList);
}

omFormResField *omFormResPeriodField::clone() const
{
    return new omFormResPeriodField(*this);
}
