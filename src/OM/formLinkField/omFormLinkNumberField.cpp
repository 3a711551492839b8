/*
 * Loads and writes a Number field: list and filter settings, number conditions, an optional sum
 * source and a total flag.
 */
#include "omFormLinkNumberField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

omFormLinkNumberField::omFormLinkNumberField() : omFormLinkField(Enums::FFT_Number) {}

omFormLinkNumberField::omFormLinkNumberField(int id) : omFormLinkNumberField()
{
    this->id = id;
}

void omFormLinkNumberField::Load(const omXmlElement &element)
{
    loadListAndFilter(element, true);
    readConditions(element, m_filterMode);
    // Both ids fall back to -1, the value that pieces treats as no sum source.
    sumObjectId = omXml::intOr(element, "c_oid", -1);
    sumFieldId = omXml::intOr(element, "c_fid", -1);
    total = omXml::has(element, "tot");
}

QString omFormLinkNumberField::serialize()
{
    return elementText();
}

QString omFormLinkNumberField::pieces() const
{
    QString text = omXml::listPiece(m_inList) + omXml::filterPiece(m_filterMode)
        + conditionPieces(m_filterMode);
    // sumObjectId alone decides for the pair: 12 with field 3 writes both attributes, while -1
    // writes neither, whatever sumFieldId holds.
    if (sumObjectId != -1)
        text += omXml::attrAfter("c_oid", sumObjectId) + omXml::attrAfter("c_fid", sumFieldId);
    if (total)
        text += QLatin1String("tot=\"1\" ");
    return text;
}

omFormLinkField *omFormLinkNumberField::clone() const
{
    return new omFormLinkNumberField(*this);
}
