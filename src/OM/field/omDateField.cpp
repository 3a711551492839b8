/*
 * Reads and writes the view, filter flag and copy source of a date field. omField::defaultValue
 * later uses the view to choose between today and an empty text.
 */
#include "omDateField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

omDateField::omDateField(int id, const QString &name) : omField(id, name)
{
    kind = Enums::FFT_Date;
}

void omDateField::Load(const omXmlElement &element)
{
    inFilter = omXml::has(element, "f");
    omXml::readInt(element, "v", &view);
    omXml::readText(element, "copy", &copySource);
}

void omDateField::LoadMavo(const omXmlElement &element)
{
    Load(element);
}

QString omDateField::serialize()
{
    QString text = opening();
    // Written even at its default 0, unlike the copy source.
    omXml::appendAttr(&text, "v", view);
    if (inFilter)
        text += QLatin1String(" f=\"1\"");
    if (!copySource.isEmpty())
        omXml::appendAttr(&text, "copy", copySource);
    text += QLatin1String("/>");
    return text;
}

omField *omDateField::copy() const
{
    return new omDateField(*this);
}
