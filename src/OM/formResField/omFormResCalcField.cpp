/*
 * Loads and writes a Calculation field of a result form, combining the base pieces, the number
 * conditions and a total mode.
 */
#include "omFormResCalcField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

omFormResCalcField::omFormResCalcField() : omFormResField(Enums::FFT_Calculation) {}

omFormResCalcField::omFormResCalcField(int id) : omFormResCalcField()
{
    this->id = id;
}

void omFormResCalcField::Load(const omXmlElement &element)
{
    loadListAndFilter(element, true);
    readConditions(element, m_filterMode);
    // Read as a number because more than one kind of total exists. Mode 2 is written as 2 and read
    // back as 2; a missing attribute gives 0, which pieces omits.
    totalMode = omXml::intOr(element, "tot", 0);
}

QString omFormResCalcField::serialize()
{
    return elementText();
}

QString omFormResCalcField::pieces() const
{
    QString text = omFormResField::pieces()
        + conditionPieces(m_filterMode);
    if (totalMode != 0)
        text += omXml::attrAfter("tot", totalMode);
    return text;
}

omFormResField *omFormResCalcField::clone() const
{
    return new omFormResCalcField(*this);
}
