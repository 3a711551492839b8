/*
 * Reads and writes the XML attributes of a field whose value comes from a formula. Load fills the
 * members, serialize writes them behind the shared opening, and formulaOperands leaves the parsing
 * to omScan.
 */
#include "omCalcField.h"

#include "OM/formulaScanners.h"
#include "OM/omXml.h"
#include "classes/Enums.h"

omCalcField::omCalcField(int id, const QString &name) : omField(id, name)
{
    kind = Enums::FFT_Calculation;
}

void omCalcField::Load(const omXmlElement &element)
{
    omXml::readInt(element, "res", &resultKind);
    omXml::readInt(element, "dec", &decimals);
    omXml::readText(element, "suf", &suffix);
    omXml::readText(element, "fla", &formula);
    showCalculation = omXml::has(element, "sc");
}

void omCalcField::LoadMavo(const omXmlElement &) {}

QString omCalcField::serialize()
{
    QString text = opening();
    omXml::appendAttr(&text, "res", resultKind);
    // A date result has no use for decimals: with resultKind 2 and decimals 3, no dec is written.
    if (resultKind == Enums2::CRT_Number && decimals != 0)
        omXml::appendAttr(&text, "dec", decimals);
    if (!suffix.isEmpty())
        omXml::appendAttr(&text, "suf", suffix);
    if (!formula.isEmpty())
        omXml::appendAttr(&text, "fla", formula);
    // Written only when true, because Load takes the presence of sc as the flag.
    if (showCalculation)
        text += QLatin1String(" sc=\"1\"");
    text += QLatin1String("/>");
    return text;
}

QStringList omCalcField::formulaOperands() const
{
    return omScan::calcFormulaOperands(formula);
}

omField *omCalcField::copy() const
{
    return new omCalcField(*this);
}
