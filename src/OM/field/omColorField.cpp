/*
 * Carries a row-colouring rule between XML and memory, and passes its condition to the omScan
 * functions that split it into terms and a term into its parts.
 */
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
    // The comparison code and value mean something only beside a field id, so without fid they are
    // not read.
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
        omXml::appendAttr(&text, "col", colour);
    // Base64 keeps quotes and comparison signs of the condition out of the XML text.
    if (!condition.isEmpty())
        omXml::appendAttr(&text, "fla", omXml::toBase64(condition));
    text += QLatin1String("/>");
    return text;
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
