/*
 * Keeps byte packages in memory for the whole process, keyed by content hash, so an edited
 * template misses its old entries. A caller tries find, then refused, and only then builds a
 * package for insert; one mutex guards all three.
 */
#include "UnoKeptParts.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>

UnoKeptParts &UnoKeptParts::instance()
{
    static UnoKeptParts parts;
    return parts;
}

QByteArray UnoKeptParts::key(const QByteArray &templateHash, int start, int end)
{
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << templateHash << qint32(start) << qint32(end);
    return key;
}

QByteArray UnoKeptParts::wholeKey(const QByteArray &templateHash, const QByteArray &form)
{
    // The range -1, -1 marks a whole form; an empty hash gives an empty key, which load takes as
    // nothing to look up or keep.
    return templateHash.isEmpty() ? QByteArray() : key(templateHash + form, -1, -1);
}

QByteArray UnoKeptParts::contentHash(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return hash.addData(&file) ? hash.result() : QByteArray();
}

QByteArray UnoKeptParts::find(const QByteArray &key) const
{
    const QMutexLocker locker(&m_mutex);
    // Empty means not kept, since insert stores no empty package.
    return m_packages.value(key);
}

bool UnoKeptParts::refused(const QByteArray &key) const
{
    const QMutexLocker locker(&m_mutex);
    return m_refused.contains(key);
}

void UnoKeptParts::insert(const QByteArray &key, const QByteArray &package)
{
    const QMutexLocker locker(&m_mutex);
    if (package.isEmpty() || package.size() > maxBytes) {
        // A few refusals are remembered, the newest of them.
        if (m_refused.size() >= maxRefused)
            m_refused.clear();
        m_refused.insert(key);
        return;
    }
    // A second insert would count the key's bytes twice in m_bytes.
    if (m_packages.contains(key))
        return;
    m_packages.insert(key, package);
    m_order.append(key);
    m_bytes += package.size();
    // The oldest inserted goes first; find does not renew a package's place.
    while (m_order.size() > maxPackages || m_bytes > maxBytes)
        m_bytes -= m_packages.take(m_order.takeFirst()).size();
}
