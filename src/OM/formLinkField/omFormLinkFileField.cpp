/*
 * Handles a File field as a pure list column, so neither loading nor writing deals with filter
 * attributes of its own.
 */
#include "omFormLinkFileField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

omFormLinkFileField::omFormLinkFileField() : omFormLinkField(Enums::FFT_File) {}

omFormLinkFileField::omFormLinkFileField(int id) : omFormLinkFileField()
{
    this->id = id;
}

void omFormLinkFileField::Load(const omXmlElement &element)
{
    // False goes together with pieces below, which writes no filter piece.
    loadListAndFilter(element, false);
}

QString omFormLinkFileField::serialize()
{
    return elementText();
}

QString omFormLinkFileField::pieces() const
{
    return omXml::listPiece(m_inList);
}

omFormLinkField *omFormLinkFileField::clone() const
{
    return new omFormLinkFileField(*this);
}
