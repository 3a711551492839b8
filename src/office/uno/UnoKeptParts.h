#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>

// The packages of parts kept from templates as they were loaded, by the template file's content
// and the part's bounds: the office packages the part of a template that documents are made from
// again and again once, and no view of the document is needed to keep it after that. The newest
// few are kept, for the life of the process.
class UnoKeptParts
{
public:
    static UnoKeptParts &instance();

    // The key of the part start..end of a template of that content hash.
    static QByteArray key(const QByteArray &templateHash, int start, int end);
    // The key of a whole template of that content hash as the office read it, kept in that
    // form (the same file is read apart as a text and as a sheet); empty for an empty hash.
    static QByteArray wholeKey(const QByteArray &templateHash, const QByteArray &form);
    // The hash of a template file's content; empty for anything but a readable file.
    static QByteArray contentHash(const QString &path);

    // Empty when the part is not known.
    QByteArray find(const QByteArray &key) const;
    // An empty or too big package is not kept, and its key is refused from then on.
    void insert(const QByteArray &key, const QByteArray &package);
    bool refused(const QByteArray &key) const;

private:
    UnoKeptParts() = default;

    static constexpr int maxPackages = 16;
    static constexpr qint64 maxBytes = 64 * 1024 * 1024;
    static constexpr int maxRefused = 64;
    mutable QMutex m_mutex;
    QHash<QByteArray, QByteArray> m_packages;
    QList<QByteArray> m_order;
    QSet<QByteArray> m_refused;
    qint64 m_bytes = 0;
};
