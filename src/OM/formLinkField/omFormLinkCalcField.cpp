/*
 * Loads and writes a Calculation field by combining the link-form base, the shared number
 * conditions and a total flag.
 */
#include "omFormLinkCalcField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

omFormLinkCalcField::omFormLinkCalcField() : omFormLinkField(Enums::FFT_Calculation) {}

omFormLinkCalcField::omFormLinkCalcField(int id) : omFormLinkCalcField()
{
    this->id = id;
}

void omFormLinkCalcField::Load(const omXmlElement &element)
{
    // Must run before readConditions, which is given m_filterMode.
    loadListAndFilter(element, true);
    readConditions(element, m_filterMode);
    // A flag here, not a number: pieces writes it as 1 when set and leaves it out otherwise.
    total = omXml::has(element, "tot");
}

QString omFormLinkCalcField::serialize()
{
    return elementText();
}

QString omFormLinkCalcField::pieces() const
{
    QString text = omFormLinkField::pieces()
        + conditionPieces(m_filterMode);
    if (total)
        text += QLatin1String("tot=\"1\" ");
    return text;
}

omFormLinkField *omFormLinkCalcField::clone() const
{
    return new omFormLinkCalcField(*this);
}
