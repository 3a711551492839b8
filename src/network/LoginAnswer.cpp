/*
 * Cuts the login answer into its parts and fills the fields from them. The storage description and
 * the user data are parsed at once, while the resource list is kept as text that readResources()
 * can turn into entries.
 */
#include "LoginAnswer.h"

#include "classes/TemplateFolder.h"
#include "classes/compressedData.h"
#include "data/requestText.h"

#include <QStringList>

bool LoginAnswer::read(const QByteArray &payload)
{
    const QStringList parts = QString::fromUtf8(payload).split(Req::Batch);
    partCount = parts.size();
    if (parts.size() < 7)
        return false;
    bool ok = false;
    const int size = parts.at(0).toInt(&ok);
    pageSize = ok ? qMax(1, size) : 1000;
    storage = parseStorageXml(parts.at(1));
    visibleIds = parts.at(2);
    structure = parts.at(3);
    resources = parts.at(4);
    userData = readUserData(parts.at(5));
    chat = parts.at(6).toInt() != 0;
    hasStartPage = parts.size() == 8;
    // Both are cleared first, so that an object read a second time does not keep the page of the
    // first.
    startPage.clear();
    startPageRefusal.clear();
    if (hasStartPage && !parts.at(7).isEmpty()) {
        InflateRefusal refusal = InflateRefusal::None;
        startPage = uncompressBounded(QByteArray::fromBase64(parts.at(7).toLatin1()), inflateBound::startPage, &refusal);
        startPageRefusal = inflateRefusalText(refusal, inflateBound::startPage);
    }
    return true;
}

QHash<QString, QString> LoginAnswer::readUserData(const QString &text)
{
    QHash<QString, QString> data;
    for (const QString &entry : text.split(Req::Item, Qt::SkipEmptyParts)) {
        const QStringList pair = entry.split(Req::Pair);
        if (pair.size() == 2)
            data.insert(pair.at(0), pair.at(1));
    }
    return data;
}

QList<LoginAnswer::Resource> LoginAnswer::readResources(const QString &text)
{
    QList<Resource> list;
    // The index of each name in the list, so that a repeated name is found without a search.
    QHash<QString, int> places;
    for (const QString &entry : text.split(Req::Item, Qt::SkipEmptyParts)) {
        // Empty parts are dropped here, so "name||," has one part and is passed over, while
        // readUserData() keeps "key||," as a key with an empty value.
        const QStringList pair = entry.split(Req::Pair, Qt::SkipEmptyParts);
        if (pair.size() != 2 || !TemplateFolder::isPlainComponent(pair.at(0)))
            continue;
        const Resource resource{pair.at(0), QDateTime::fromString(pair.at(1), QStringLiteral("yyyyMMddHHmmss"))};
        const auto place = places.constFind(resource.name);
        if (place != places.constEnd()) {
            list[place.value()].time = resource.time;
            continue;
        }
        places.insert(resource.name, list.size());
        list.append(resource);
    }
    return list;
}
