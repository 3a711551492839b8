/*
 * Reads a field of fixed variants from either of two XML layouts and writes it back in the layout
 * that Load understands. The list of variants travels as one encoded text, and the filter settings
 * go in and out only while the field is in filter.
 */
#include "omRadioField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

omRadioField::omRadioField(int id, const QString &name) : omField(id, name)
{
    kind = Enums::FFT_Switch;
}

void omRadioField::Load(const omXmlElement &element)
{
    // The text is decoded before it is split, and empty pieces are dropped, so "a,,b" gives the
    // two variants a and b.
    variants = omXml::fromBase64Tested(omXml::text(element, "var"))
                   .split(QLatin1Char(','), Qt::SkipEmptyParts);
    omXml::readInt(element, "v", &view);
    omXml::readInt(element, "stl", &style);
    inFilter = omXml::has(element, "f");
    if (inFilter) {
        omXml::readTested(element, "ini", &filterInitial);
        omXml::readText(element, "p_in", &paramIn);
    }
    omXml::readText(element, "p_out", &paramOut);
}

void omRadioField::LoadMavo(const omXmlElement &element)
{
    // Semicolons separate the variants here, while serialize joins them with commas.
    variants = omXml::fromBase64Tested(omXml::text(element, "var"))
                   .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    inFilter = omXml::has(element, "f");
    if (inFilter)
        omXml::readText(element, "ini", &filterInitial);
}

QString omRadioField::serialize()
{
    QString text = opening();
    omXml::appendAttr(&text, "var", omXml::toBase64(variants.join(QLatin1Char(','))));
    omXml::appendAttr(&text, "v", view);
    omXml::appendAttr(&text, "stl", style);
    // Values still held in filterInitial and paramIn are not written once the field has left the
    // filter.
    if (inFilter) {
        text += QLatin1String(" f=\"1\"");
        omXml::appendAttr(&text, "ini", omXml::toBase64(filterInitial));
        if (!paramIn.isEmpty())
            omXml::appendAttr(&text, "p_in", paramIn);
    }
    if (!paramOut.isEmpty())
        omXml::appendAttr(&text, "p_out", paramOut);
    text += QLatin1String("/>");
    return text;
}

omField *omRadioField::copy() const
{
    return new omRadioField(*this);
}
