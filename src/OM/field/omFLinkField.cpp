/*
 * Carries two field ids through XML that together name a shown value: the linking field in this
 * object, then the field in the object it points to.
 */
#include "omFLinkField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

omFLinkField::omFLinkField(int id, const QString &name) : omField(id, name)
{
    kind = Enums::FFT_LinkToField;
}

void omFLinkField::Load(const omXmlElement &element)
{
    omXml::readInt(element, "olfid", &linkFieldId);
    omXml::readInt(element, "fidlo", &linkedFieldId);
    omXml::readText(element, "p_out", &paramOut);
}

void omFLinkField::LoadMavo(const omXmlElement &element)
{
    Load(element);
}

QString omFLinkField::serialize()
{
    QString text = opening();
    // Both ids are written even when unset, so an unlinked field is saved with -1 twice.
    omXml::appendAttr(&text, "olfid", linkFieldId);
    omXml::appendAttr(&text, "fidlo", linkedFieldId);
    if (!paramOut.isEmpty())
        omXml::appendAttr(&text, "p_out", paramOut);
    text += QLatin1String("/>");
    return text;
}

omField *omFLinkField::copy() const
{
    return new omFLinkField(*this);
}
