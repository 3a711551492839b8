#include "omFLinkField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

#include <QDomElement>

omFLinkField::omFLinkField(int id, const QString &name) : omField(id, name)
{
    kind = Enums::FFT_LinkToField;
}

void omFLinkField::Load(QDomNode *node)
{
    const QDomElement element = elementOf(node);
    omXml::readInt(element, "olfid", &linkFieldId);
    omXml::readInt(element, "fidlo", &linkedFieldId);
    omXml::readText(element, "p_out", &paramOut);
}

void omFLinkField::LoadMavo(QDomNode *node)
{
    Load(node);
}

QString omFLinkField::serialize()
{
    QString text = opening() + omXml::attr("olfid", linkFieldId)
        + omXml::attr("fidlo", linkedFieldId);
    if (!paramOut.isEmpty())
        text += omXml::attr("p_out", paramOut);
    return text + QLatin1String("/>");
}

omField *omFLinkField::copy() const
{
    return new omFLinkField(*this);
}
