/*
 * Reads and writes a number field's format and the rule for its initial value. The mode decides
 * which attributes count: a fixed value uses niv, max plus one may use max_dep, and the
 * last-record mode uses neither.
 */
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
    // The mode must be read before this point. serialize omits ni for a fixed value, so a new
    // field without ni takes this branch.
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
    // A non-zero aut becomes max plus one; 0 or a missing aut becomes the fixed value 0.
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
        omXml::appendAttr(&text, "dec", decimals);
    if (initialMode != NIM_Value) {
        omXml::appendAttr(&text, "ni", initialMode);
        if (initialMode == NIM_MaxPlusOne && dependsField != -1)
            omXml::appendAttr(&text, "max_dep", dependsField);
    } else {
        omXml::appendAttr(&text, "niv", omXml::number(initialValue));
    }
    if (!suffix.isEmpty())
        omXml::appendAttr(&text, "suf", suffix);
    if (!copySource.isEmpty())
        omXml::appendAttr(&text, "copy", copySource);
    text += QLatin1String("/>");
    return text;
}

omField *omNumberField::copy() const
{
    return new omNumberField(*this);
}
