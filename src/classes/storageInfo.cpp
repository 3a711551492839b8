/*
 * Turns compressed XML descriptions of storages into storageInfo records with an address and a
 * ready Authorization value. Both parsers get their root element from storageRoot and pass records
 * that carry credentials through guarded, which applies storageUrlMayCarryCredentials.
 * parseStorageList collects every complete entry and gives them all the caller's address, while
 * parseStorageXml returns the first usable entry with the address it holds itself. Damaged input
 * yields an empty list or a default record.
 */
#include "storageInfo.h"

#include "OutsideXml.h"
#include "SecretProtector.h"
#include "compressedData.h"

#include <QDebug>
#include <QDomDocument>
#include <QHostAddress>
#include <QUrl>

namespace {

// UTF-8 text up to the first zero byte.
QString utf8UpToZero(const QByteArray &bytes)
{
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

// The caller supplies the document so that it outlives the returned element and the walk over its
// children. On failure the element is null and has no children, so the callers' loops end at once.
QDomElement storageRoot(const QByteArray &compressed, QDomDocument *doc)
{
    const QByteArray plain = compressed.isEmpty()
                                 ? QByteArray()
                                 : uncompressBounded(compressed, inflateBound::storageList, "A storage description");
    if (plain.isEmpty() || !OutsideXml::read(utf8UpToZero(plain), doc, "storage description"))
        return QDomElement();
    return doc->documentElement();
}

// A record whose url would carry the credentials in the clear keeps no credentials.
storageInfo guarded(storageInfo record)
{
    if (!record.authorization.isEmpty() && !storageUrlMayCarryCredentials(record.url)) {
        // The address is logged without its user part, since a url can itself contain a login and
        // password.
        qWarning() << "storage" << record.name << ": credentials are sent only over https; address"
                   << QUrl(record.url).toDisplayString(QUrl::RemoveUserInfo) << "gets none";
        record.authorization.clear();
    }
    return record;
}

} // namespace

QString defaultCloudStorageUrl()
{
    return QStringLiteral("https://webdav.yandex.ru");
}

// Builds the HTTP Basic value: login "a" and password "b" are joined to "a:b" and give "Basic
// YTpi".
QString basicAuthorization(const QString &login, const QString &password)
{
    const QString pair = login + QLatin1Char(':') + password;
    return QStringLiteral("Basic ") + QString::fromLatin1(pair.toUtf8().toBase64());
}

bool storageUrlMayCarryCredentials(const QString &url)
{
    // QUrl lowers the scheme's case, so "HTTPS" passes the comparison below as well.
    const QUrl parsed(url);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    if (parsed.scheme() == QLatin1String("https"))
        return true;
    if (parsed.scheme() != QLatin1String("http"))
        return false;
    const QString host = parsed.host();
    // Plain http is accepted when the traffic stays on this machine. "localhost" is compared by
    // name because QHostAddress parses numeric addresses and does not resolve names; any other
    // host name gives a null address, which is no loopback.
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

QList<storageInfo> parseStorageList(const QByteArray &compressed, const QString &cloudUrl)
{
    QList<storageInfo> records;
    QDomDocument doc;
    const QDomElement root = storageRoot(compressed, &doc);
    const SecretProtector protector;
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement e = node.toElement();
        // An entry lacking any of the five attributes is skipped and the rest are still read. Text
        // and comment nodes convert to a null element and are skipped too.
        if (e.isNull() || !e.hasAttribute(QStringLiteral("n")) || !e.hasAttribute(QStringLiteral("t"))
            || !e.hasAttribute(QStringLiteral("l")) || !e.hasAttribute(QStringLiteral("p"))
            || !e.hasAttribute(QStringLiteral("d")))
            continue;
        storageInfo record;
        record.name = e.attribute(QStringLiteral("n"));
        record.type = e.attribute(QStringLiteral("t")).toInt();
        record.folder = e.attribute(QStringLiteral("d"));
        record.url = cloudUrl;
        record.authorization = basicAuthorization(e.attribute(QStringLiteral("l")),
                                                  protector.unprotect(e.attribute(QStringLiteral("p"))));
        // A refused address costs the record its credentials, not its place in the list.
        records.append(guarded(record));
    }
    return records;
}

storageInfo parseStorageXml(const QString &description)
{
    QDomDocument doc;
    const QDomElement root = storageRoot(QByteArray::fromBase64(description.toUtf8()), &doc);
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement e = node.toElement();
        if (e.isNull() || !e.hasAttribute(QStringLiteral("n")) || !e.hasAttribute(QStringLiteral("t")))
            continue;
        storageInfo record;
        record.name = e.attribute(QStringLiteral("n"));
        record.type = e.attribute(QStringLiteral("t")).toInt();
        // Other types need just name and type, so the search ends here with address, folder and
        // credentials unset. A type that is no number reads as 0 and also ends here.
        if (record.type != 2)
            return record;
        // An incomplete entry of type 2 does not end the search; a later sibling may still be
        // usable.
        if (!e.hasAttribute(QStringLiteral("yu")) || !e.hasAttribute(QStringLiteral("ya"))
            || !e.hasAttribute(QStringLiteral("yd")))
            continue;
        record.url = utf8UpToZero(QByteArray::fromBase64(e.attribute(QStringLiteral("yu")).toUtf8()));
        record.authorization = utf8UpToZero(QByteArray::fromBase64(e.attribute(QStringLiteral("ya")).toUtf8()));
        record.folder = e.attribute(QStringLiteral("yd"));
        return guarded(record);
    }
    return storageInfo();
}
