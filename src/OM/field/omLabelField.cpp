/*
 * Reads and writes a label, whose name is the text it shows. It starts from openingTag because
 * opening would write the name unencoded.
 */
#include "omLabelField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

omLabelField::omLabelField(int id, const QString &name) : omField(id, name)
{
    kind = Enums::FFT_Label;
    display = Enums::DM_Tab;
}

void omLabelField::Load(const omXmlElement &element)
{
    omXml::readText(element, "col", &colour);
}

void omLabelField::LoadMavo(const omXmlElement &) {}

QString omLabelField::serialize()
{
    QString text = openingTag();
    // Encoding lets double quotes in the text survive, where opening would turn them into
    // apostrophes.
    omXml::appendAttr(&text, "n", omXml::toBase64(name));
    if (!prefix.isEmpty())
        omXml::appendAttr(&text, "pr", prefix);
    if (!colour.isEmpty())
        omXml::appendAttr(&text, "col", colour);
    text += QLatin1String("/>");
    return text;
}

omField *omLabelField::copy() const
{
    return new omLabelField(*this);
}
