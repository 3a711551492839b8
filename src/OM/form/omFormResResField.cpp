/*
 * Copies, reads and writes one result field as a C element whose child elements are its
 * calculation sources. The field owns the sources: the copy constructor duplicates them, so that
 * each copy's destructor deletes its own.
 */
#include "omFormResResField.h"

#include "OM/form/omFormResResFieldCalc.h"
#include "OM/omParts.h"
#include "OM/omXml.h"

omFormResResField::omFormResResField() = default;

omFormResResField::omFormResResField(const omFormResResField &other)
    : QObject(),
      id(other.id),
      name(other.name),
      prefix(other.prefix),
      decimals(other.decimals),
      totalMode(other.totalMode),
      dateCondition(other.dateCondition),
      periodMode(other.periodMode),
      sources(omParts::copyAll(other.sources))
{
}

omFormResResField::~omFormResResField()
{
    qDeleteAll(sources);
}

void omFormResResField::Load(const omXmlElement &element)
{
    omXml::readInt(element, "id", &id);
    omXml::readText(element, "n", &name);
    omXml::readText(element, "pr", &prefix);
    omXml::readInt(element, "dec", &decimals);
    omXml::readInt(element, "tot", &totalMode);
    omXml::readInt(element, "cd", &dateCondition);
    omXml::readInt(element, "cp", &periodMode);
    // Each child element is taken as a source, whatever its tag. Sources are appended, so Load
    // expects a newly made field.
    for (const omXmlElement &child : element.children()) {
        auto *source = new omFormResResFieldCalc;
        source->Load(child);
        sources << source;
    }
}

QString omFormResResField::serialize() const
{
    QString text = QLatin1String("<C ") + omXml::attrAfter("id", id) + omXml::attrAfter("n", name)
        + omXml::textPiece("pr", prefix);
    if (decimals != 0)
        text += omXml::attrAfter("dec", decimals);
    if (totalMode != 0)
        text += omXml::attrAfter("tot", totalMode);
    // Both modes are written even at their default of 1, unlike decimals and total mode, which are
    // left out at 0.
    return text + omXml::attrAfter("cd", dateCondition) + omXml::attrAfter("cp", periodMode)
        + QLatin1Char('>') + omParts::serializeAll(sources) + QLatin1String("</C>");
}

// No separator is put between the two, so a prefix has to bring its own space if one is wanted.
QString omFormResResField::fullName() const
{
    return prefix + name;
}
