/*
 * Copies, reads and writes one post-calculation as a self-closing PC element, and gives its full
 * name and the operands of its formula. The formula is stored in Base64, and extracting its
 * operands is left to omScan.
 */
#include "omFormResPostCalc.h"

#include "OM/formulaScanners.h"
#include "OM/omXml.h"

omFormResPostCalc::omFormResPostCalc(QObject *parent) : QObject(parent) {}

omFormResPostCalc::omFormResPostCalc(const omFormResPostCalc &other)
    : QObject(),
      id(other.id),
      name(other.name),
      prefix(other.prefix),
      decimals(other.decimals),
      totalMode(other.totalMode),
      formula(other.formula)
{
}

void omFormResPostCalc::Load(const omXmlElement &element)
{
    omXml::readInt(element, "id", &id);
    omXml::readText(element, "n", &name);
    omXml::readText(element, "pr", &prefix);
    omXml::readInt(element, "dec", &decimals);
    omXml::readInt(element, "tot", &totalMode);
    omXml::readTested(element, "fla", &formula);
}

QString omFormResPostCalc::serialize() const
{
    QString text = QLatin1String("<PC ") + omXml::attrAfter("id", id) + omXml::attrAfter("n", name)
        + omXml::textPiece("pr", prefix);
    // Zero is the default for decimals and total mode, so neither is written then.
    if (decimals != 0)
        text += omXml::attrAfter("dec", decimals);
    if (totalMode != 0)
        text += omXml::attrAfter("tot", totalMode);
    if (!formula.isEmpty())
        text += omXml::attrAfter("fla", omXml::toBase64(formula));
    text += QLatin1String("/>");
    return text;
}

// Prefix and name are joined without a separator: "Q1" and "Total" give "Q1Total".
QString omFormResPostCalc::fullName() const
{
    return prefix + name;
}

QStringList omFormResPostCalc::formulaOperands() const
{
    return omScan::calcFormulaOperands(formula);
}
