/*
 * Keeps the formula and filter flag of a composed text field, reading them from XML and writing
 * them behind the shared opening.
 */
#include "omCompositeField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

omCompositeField::omCompositeField(int id, const QString &name) : omField(id, name)
{
    kind = Enums::FFT_Composite;
}

void omCompositeField::Load(const omXmlElement &element)
{
    inFilter = omXml::has(element, "f");
    omXml::readText(element, "fla", &formula);
}

void omCompositeField::LoadMavo(const omXmlElement &) {}

QString omCompositeField::serialize()
{
    QString text = opening();
    if (inFilter)
        text += QLatin1String(" f=\"1\"");
    if (!formula.isEmpty()) {
        // A raw double quote would end the attribute value early; the formula a"b is written as
        // a''b.
        formula.replace(QLatin1Char('"'), QLatin1String("''"));
        omXml::appendAttr(&text, "fla", formula);
    }
    text += QLatin1String("/>");
    return text;
}

omField *omCompositeField::copy() const
{
    return new omCompositeField(*this);
}
