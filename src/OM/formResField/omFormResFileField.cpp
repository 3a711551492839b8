/*
 * Reads and writes a File column: loading passes false, so "f" is not read, and the own pieces
 * leave the filter out, so a mode set elsewhere is not written either.
 */
#include "omFormResFileField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

omFormResFileField::omFormResFileField() : omFormResField(Enums::FFT_File) {}

omFormResFileField::omFormResFileField(int id) : omFormResFileField()
{
    this->id = id;
}

void omFormResFileField::Load(const omXmlElement &element)
{
    loadListAndFilter(element, false);
}

QString omFormResFileField::serialize()
{
    return elementText();
}

QString omFormResFileField::pieces() const
{
    return omXml::listPiece(m_inList);
}

omFormResField *omFormResFileField::clone() const
{
    return new omFormResFileField(*this);
}
