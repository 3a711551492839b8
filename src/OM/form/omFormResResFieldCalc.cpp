/*
 * Copies, reads and writes one calculation source as a self-closing CS element, and takes its
 * conditions apart through omScan. The ids fall back to -1 on loading, and both conditions are
 * stored in Base64.
 */
#include "omFormResResFieldCalc.h"

#include "OM/formulaScanners.h"
#include "OM/omXml.h"

omFormResResFieldCalc::omFormResResFieldCalc(QObject *parent) : QObject(parent) {}

omFormResResFieldCalc::omFormResResFieldCalc(const omFormResResFieldCalc &other)
    : QObject(),
      objectId(other.objectId),
      linkFieldId(other.linkFieldId),
      sumFieldId(other.sumFieldId),
      plus(other.plus),
      condition(other.condition),
      dateCondition(other.dateCondition)
{
}

void omFormResResFieldCalc::Load(const omXmlElement &element)
{
    objectId = omXml::intOr(element, "oid", -1);
    linkFieldId = omXml::intOr(element, "lfid", -1);
    sumFieldId = omXml::intOr(element, "sfid", -1);
    // Presence alone means that the sum is added, so even plus="0" would count as added.
    plus = omXml::has(element, "plus");
    omXml::readTested(element, "cond", &condition);
    omXml::readTested(element, "date_f", &dateCondition);
}

QString omFormResResFieldCalc::serialize() const
{
    QString text = QLatin1String("<CS ") + omXml::attrAfter("oid", objectId)
        + omXml::attrAfter("lfid", linkFieldId) + omXml::attrAfter("sfid", sumFieldId);
    // A subtracted source is marked by the missing attribute.
    if (plus)
        text += QLatin1String("plus=\"1\" ");
    if (!condition.isEmpty())
        text += omXml::attrAfter("cond", omXml::toBase64(condition));
    if (!dateCondition.isEmpty())
        text += omXml::attrAfter("date_f", omXml::toBase64(dateCondition));
    text += QLatin1String("/>");
    return text;
}

QStringList omFormResResFieldCalc::condTerms() const
{
    return omScan::resultConditionTerms(condition);
}

// For a date condition of "[Order.Date]" the result is "Order.Date".
QString omFormResResFieldCalc::dateFieldName() const
{
    return omScan::firstBracketItem(dateCondition);
}
