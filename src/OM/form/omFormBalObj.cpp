/*
 * Reads and writes the BO element of one source object. Load replaces the whole state, with -1 as
 * the fallback for the ids, and serialize gives the element back. The extra-column map travels in
 * a single attribute as "column:field" pairs joined by ";".
 */
#include "omFormBalObj.h"

#include "OM/omXml.h"

#include <QStringList>

omFormBalObj::omFormBalObj() = default;

omFormBalObj::omFormBalObj(const omFormBalObj &other)
    : QObject(),
      objectId(other.objectId),
      linkFieldId(other.linkFieldId),
      dateFieldId(other.dateFieldId),
      incomeFieldId(other.incomeFieldId),
      expenseFieldId(other.expenseFieldId),
      extraMap(other.extraMap)
{
}

void omFormBalObj::Load(const omXmlElement &element)
{
    objectId = omXml::intOr(element, "oid", -1);
    linkFieldId = omXml::intOr(element, "lfid", -1);
    dateFieldId = omXml::intOr(element, "ofid_d", -1);
    incomeFieldId = omXml::intOr(element, "ofid_i", -1);
    expenseFieldId = omXml::intOr(element, "ofid_e", -1);
    extraMap.clear();
    // "5:12;7:30" gives column 5 field 12 and column 7 field 30. Empty pieces are dropped, so a
    // trailing ";" adds nothing.
    const QStringList pairs = omXml::text(element, "ofid_ex").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &pair : pairs) {
        const QStringList parts = pair.split(QLatin1Char(':'));
        bool columnOk = false;
        bool fieldOk = false;
        const int column = parts.value(0).toInt(&columnOk, 10);
        const int field = parts.value(1).toInt(&fieldOk, 10);
        // "5", "5:1:2" and "x:3" are all passed over without a message. For a repeated column the
        // last pair wins.
        if (parts.size() == 2 && columnOk && fieldOk)
            extraMap.insert(column, field);
    }
}

QString omFormBalObj::serialize() const
{
    QStringList pairs;
    // QMap iterates by ascending key, so equal maps give equal text.
    for (auto it = extraMap.cbegin(); it != extraMap.cend(); ++it)
        pairs << QString::number(it.key()) + QLatin1Char(':') + QString::number(it.value());
    return QLatin1String("<BO ") + omXml::attrAfter("oid", objectId)
        + omXml::attrAfter("lfid", linkFieldId) + omXml::attrAfter("ofid_d", dateFieldId)
        + omXml::attrAfter("ofid_i", incomeFieldId) + omXml::attrAfter("ofid_e", expenseFieldId)
        + omXml::attrAfter("ofid_ex", pairs.join(QLatin1Char(';'))) + QLatin1String("/>");
}
