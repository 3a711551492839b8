/*
 * Stores a list of variants as one Base64 attribute, joined by commas, plus settings that matter
 * only while the field is in filter.
 */
#include "omCombiField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

omCombiField::omCombiField(int id, const QString &name) : omField(id, name)
{
    kind = Enums::FFT_Combination;
}

void omCombiField::Load(const omXmlElement &element)
{
    // Empty parts are dropped, so a decoded "a,,b" gives the two variants a and b, and an empty
    // text gives none.
    variants = omXml::fromBase64Tested(omXml::text(element, "var"))
                   .split(QLatin1Char(','), Qt::SkipEmptyParts);
    inFilter = omXml::has(element, "f");
    // In filter, a missing logic means OR; out of filter, conditionAnd is left as it was.
    if (inFilter) {
        omXml::readTested(element, "ini", &initialText);
        conditionAnd = omXml::has(element, "logic");
    }
}

void omCombiField::LoadMavo(const omXmlElement &element)
{
    Load(element);
}

QString omCombiField::serialize()
{
    QString text = opening();
    omXml::appendAttr(&text, "var", omXml::toBase64(variants.join(QLatin1Char(','))));
    if (inFilter) {
        text += QLatin1String(" f=\"1\"");
        omXml::appendAttr(&text, "ini", omXml::toBase64(initialText));
        if (conditionAnd)
            text += QLatin1String(" logic=\"1\"");
    }
    text += QLatin1String("/>");
    return text;
}

omField *omCombiField::copy() const
{
    return new omCombiField(*this);
}
