/*
 * Copies, reads and writes one child entry of a link form as a self-closing C element, leaving out
 * the optional attributes that do not apply.
 */
#include "omFormLinkChild.h"

#include "OM/omXml.h"

omFormLinkChild::omFormLinkChild() = default;

omFormLinkChild::omFormLinkChild(const omFormLinkChild &other)
    : QObject(),
      name(other.name),
      childObjectId(other.childObjectId),
      relation(other.relation),
      manageRecords(other.manageRecords),
      gotoId(other.gotoId)
{
}

void omFormLinkChild::Load(const omXmlElement &element)
{
    omXml::readText(element, "n", &name);
    omXml::readInt(element, "c_oid", &childObjectId);
    omXml::readInt(element, "rel", &relation);
    omXml::readInt(element, "goto", &gotoId);
    // The flag is the presence of the attribute; its value is not looked at, so serialize must
    // omit it to say false.
    manageRecords = omXml::has(element, "ctrl");
}

QString omFormLinkChild::serialize() const
{
    QString text = QLatin1String("<C ") + omXml::attrAfter("n", name)
        + omXml::attrAfter("c_oid", childObjectId) + omXml::attrAfter("rel", relation);
    if (manageRecords)
        text += QLatin1String("ctrl=\"1\" ");
    // -1 means no target and is expressed by leaving the attribute out.
    if (gotoId != -1)
        text += omXml::attrAfter("goto", gotoId);
    text += QLatin1String("/>");
    return text;
}
