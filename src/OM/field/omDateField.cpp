#include "omDateField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

#include <QDomElement>

omDateField::omDateField(int id, const QString &name) : omField(id, name)
{
    kind = Enums::FFT_Date;
}

void omDateField::Load(QDomNode *node)
{
    const QDomElement element = elementOf(node);
    inFilter = omXml::has(element, "f");
    omXml::readInt(element, "v", &view);
    omXml::readText(element, "copy", &copySource);
}

void omDateField::LoadMavo(QDomNode *node)
{
    Load(node);
}

QString omDateField::serialize()
{
    QString text = opening() + omXml::attr("v", view);
    if (inFilter)
        text += QLatin1String(" f=\"1\"");
    if (!copySource.isEmpty())
        text += omXml::attr("copy", copySource);
    return text + QLatin1String("/>");
}

omField *omDateField::copy() const
{
    return new omDateField(*this);
}
