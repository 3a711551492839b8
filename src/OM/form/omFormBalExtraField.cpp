/*
 * Builds, copies and writes out one extra column of a balance card, as a self-closing F element
 * that carries its id, kind and title.
 */
#include "omFormBalExtraField.h"

#include "OM/omXml.h"

omFormBalExtraField::omFormBalExtraField(int kind, int id, const QString &title)
    : id(id), kind(kind), title(title)
{
}

omFormBalExtraField::omFormBalExtraField(const omFormBalExtraField &other)
    : QObject(), id(other.id), kind(other.kind), title(other.title)
{
}

QString omFormBalExtraField::serialize() const
{
    return QLatin1String("<F ") + omXml::attrAfter("id", id) + omXml::attrAfter("t", kind)
        + omXml::attrAfter("h", title) + QLatin1String("/>");
}
