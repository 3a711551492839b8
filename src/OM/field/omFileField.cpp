/*
 * Supports a field kind that writes no attributes of its own, so serialize closes the text from
 * opening at once.
 */
#include "omFileField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

omFileField::omFileField(int id, const QString &name) : omField(id, name)
{
    kind = Enums::FFT_File;
}

void omFileField::Load(const omXmlElement &element)
{
    inFilter = omXml::has(element, "f");
}

void omFileField::LoadMavo(const omXmlElement &) {}

QString omFileField::serialize()
{
    return opening() + QLatin1String("/>");
}

omField *omFileField::copy() const
{
    return new omFileField(*this);
}
