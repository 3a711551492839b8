#include "omColorField.h"

#include "OM/formulaScanners.h"
#include "OM/omXml.h"
#include "classes/Enums.h"

omColorField::omColorField(int id, const QString &name)
    : omField(id, name), operators(omScan::conditionOperators())
{
    kind = Enums::FFT_Paint;
}

void omColorField::Load(const omXmlElement &element)
{
    omXml::readText(element, "col", &colour);
    if (omXml::readInt(element, "fid", &legacyFieldId)) {
        omXml::readInt(element, "cond", &legacyComparison);
        omXml::readText(element, "val", &legacyValue);
    }
    omXml::readTested(element, "fla", &condition);
}

void omColorField::LoadMavo(const omXmlElement &) {}

QString omColorField::serialize()
{
    QString text = opening();
    if (!colour.isEmpty())
        text += omXml::attr("col", colour);
    if (!condition.isEmpty())
        text += omXml::attr("fla", omXml::toBase64(condition));
    return text + QLatin1String("/>");
}

QStringList omColorField::conditionTerms() const
{
    return omScan::paintConditionTerms(condition);
}

QStringList omColorField::splitCondition(const QString &term) const
{
    return omScan::splitPaintCondition(term);
}

omField *omColorField::copy() const
{
    return new omColorField(*this);
}
