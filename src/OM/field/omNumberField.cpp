#include "omNumberField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

using namespace Enums;

omNumberField::omNumberField(int id, const QString &name) : omField(id, name)
{
    kind = FFT_Number;
}

void omNumberField::Load(const omXmlElement &element)
{
    omXml::readInt(element, "dec", &decimals);
    omXml::readInt(element, "ni", &initialMode);
    if (initialMode == NIM_Value) {
        if (omXml::has(element, "niv"))
            initialValue = omXml::text(element, "niv").toDouble();
    } else if (initialMode == NIM_MaxPlusOne) {
        omXml::readInt(element, "max_dep", &dependsField);
    }
    omXml::readText(element, "suf", &suffix);
    omXml::readText(element, "copy", &copySource);
}

void omNumberField::LoadMavo(const omXmlElement &element)
{
    omXml::readInt(element, "dec", &decimals);
    if (omXml::intOr(element, "aut", 0) != 0) {
        initialMode = NIM_MaxPlusOne;
    } else {
        initialMode = NIM_Value;
        initialValue = 0;
    }
}

QString omNumberField::serialize()
{
    QString text = opening();
    if (decimals != 0)
        text += omXml::attr("dec", decimals);
    if (initialMode != NIM_Value) {
        text += omXml::attr("ni", initialMode);
        if (initialMode == NIM_MaxPlusOne && dependsField != -1)
            text += omXml::attr("max_dep", dependsField);
    } else {
        text += omXml::attr("niv", omXml::number(initialValue));
    }
    if (!suffix.isEmpty())
        text += omXml::attr("suf", suffix);
    if (!copySource.isEmpty())
        text += omXml::attr("copy", copySource);
    return text + QLatin1String("/>");
}

omField *omNumberField::copy() const
{
    return new omNumberField(*this);
}
