#include "omCompositeField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

#include <QDomElement>

omCompositeField::omCompositeField(int id, const QString &name) : omField(id, name)
{
    kind = Enums::FFT_Composite;
}

void omCompositeField::Load(QDomNode *node)
{
    const QDomElement element = elementOf(node);
    inFilter = omXml::has(element, "f");
    omXml::readText(element, "fla", &formula);
}

void omCompositeField::LoadMavo(QDomNode *) {}

QString omCompositeField::serialize()
{
    QString text = opening();
    if (inFilter)
        text += QLatin1String(" f=\"1\"");
    if (!formula.isEmpty()) {
        formula.replace(QLatin1Char('"'), QLatin1String("''"));
        text += omXml::attr("fla", formula);
    }
    return text + QLatin1String("/>");
}

omField *omCompositeField::copy() const
{
    return new omCompositeField(*this);
}
