/*
 * Moves a period field between its XML attributes and its members. Load and serialize use the same
 * attribute names, so a change in one must be matched in the other.
 */
#include "omPeriodField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

omPeriodField::omPeriodField(int id, const QString &name) : omField(id, name)
{
    kind = Enums::FFT_Period;
}

void omPeriodField::Load(const omXmlElement &element)
{
    omXml::readText(element, "df1", &date1);
    omXml::readText(element, "df2", &date2);
    omXml::readInt(element, "perd", &format);
    omXml::readTested(element, "neg", &negativeText);
}

// Nothing is read here, so a new field keeps the defaults set in the header.
void omPeriodField::LoadMavo(const omXmlElement &) {}

QString omPeriodField::serialize()
{
    QString text = opening();
    // Empty dates are left out of the element, while the format is written every time.
    if (!date1.isEmpty())
        omXml::appendAttr(&text, "df1", date1);
    if (!date2.isEmpty())
        omXml::appendAttr(&text, "df2", date2);
    omXml::appendAttr(&text, "perd", format);
    if (!negativeText.isEmpty())
        omXml::appendAttr(&text, "neg", omXml::toBase64(negativeText));
    text += QLatin1String("/>");
    return text;
}

omField *omPeriodField::copy() const
{
    return new omPeriodField(*this);
}
