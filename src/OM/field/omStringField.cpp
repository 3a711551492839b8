/*
 * Loads and saves a text field whose subtype decides which other settings apply. Load reads the
 * subtype early and serialize repeats the same subtype tests, so the two must be changed together.
 */
#include "omStringField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

using namespace Enums;

omStringField::omStringField(int id, const QString &name) : omField(id, name)
{
    kind = FFT_String;
}

void omStringField::Load(const omXmlElement &element)
{
    omXml::readTested(element, "def", &defaultText);
    omXml::readInt(element, "sub", &subtype);
    // The SS_Text subtype has no pattern, uniqueness or autofit, and SS_Password has no autofit;
    // serialize skips the same attributes.
    if (subtype != SS_Text) {
        if (omXml::has(element, "regex"))
            regex = omXml::fromBase64(omXml::text(element, "regex"));
        unique = omXml::has(element, "unq");
        if (subtype != SS_Password)
            autofit = omXml::has(element, "afit");
    }
    if (omXml::has(element, "cw")) {
        bool ok = false;
        const uint width = omXml::text(element, "cw").toUInt(&ok, 10);
        // A width that is no decimal number or does not fit 16 bits falls back to automatic: "120"
        // gives 120, "70000" gives 0.
        columnWidth = ok && width <= 0xFFFF ? static_cast<quint16>(width) : 0;
    }
    // For a password inFilter keeps its value, and serialize does not write it.
    if (subtype != SS_Password)
        inFilter = omXml::has(element, "f");
}

void omStringField::LoadMavo(const omXmlElement &element)
{
    omXml::readTested(element, "def", &defaultText);
    // The subtype is derived from marker attributes, and "link" wins when "long" is present too.
    if (omXml::has(element, "link"))
        subtype = SS_WebLink;
    else if (omXml::has(element, "long"))
        subtype = SS_Text;
    else
        subtype = SS_String;
    autofit = false;
    inFilter = omXml::has(element, "f");
}

QString omStringField::serialize()
{
    QString text = opening();
    omXml::appendAttr(&text, "sub", subtype);
    if (subtype != SS_Password && inFilter)
        text += QLatin1String(" f=\"1\"");
    if (!defaultText.isEmpty())
        omXml::appendAttr(&text, "def", omXml::toBase64(defaultText));
    if (subtype != SS_Text) {
        if (subtype != SS_Password && autofit)
            text += QLatin1String(" afit=\"1\"");
        if (!regex.isEmpty())
            omXml::appendAttr(&text, "regex", omXml::toBase64(regex));
        if (unique)
            text += QLatin1String(" unq=\"1\"");
    }
    if (columnWidth != 0)
        omXml::appendAttr(&text, "cw", columnWidth);
    text += QLatin1String("/>");
    return text;
}

omField *omStringField::copy() const
{
    return new omStringField(*this);
}
