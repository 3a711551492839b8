#include "archivePaths.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <unistd.h>

namespace MyZip {

namespace {

// Links followed while one path is resolved, as the system limits them.
const int kMaxLinks = 40;

QString parentOf(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString childOf(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? QString(folder + name) : QString(folder + QLatin1Char('/') + name);
}

// Walks the parts of a path from the folder done (absolute, resolved), following links as they
// come; the path reached, or an empty text when links loop. With a fence the walk must stay inside
// it: a ".." above it, or a link that leads by an absolute path or cannot be read, gives an empty
// text too.
QString walk(QString done, QStringList parts, const QString &fence = QString())
{
    int linksLeft = kMaxLinks;
    while (!parts.isEmpty()) {
        const QString part = parts.takeFirst();
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!fence.isEmpty() && done == fence)
                return QString();
            done = parentOf(done);
            continue;
        }
        const QString next = childOf(done, part);
        if (!QFileInfo(next).isSymLink()) {
            done = next;
            continue;
        }
        const QString target = rawLinkTarget(next);
        const bool rooted = target.startsWith(QLatin1Char('/'));
        if (--linksLeft < 0 || (!fence.isEmpty() && (target.isEmpty() || rooted)))
            return QString();
        if (rooted)
            done = QStringLiteral("/");
        parts = target.split(QLatin1Char('/'), Qt::SkipEmptyParts) + parts;
    }
    return done;
}

} // namespace

QString rawLinkTarget(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    QByteArray target(4096, '\0');
    const ssize_t size = ::readlink(encoded.constData(), target.data(), size_t(target.size()));
    return size <= 0 ? QString() : QFile::decodeName(target.left(int(size)));
}

QString resolvedPath(const QString &absolutePath)
{
    return walk(QStringLiteral("/"), absolutePath.split(QLatin1Char('/'), Qt::SkipEmptyParts));
}

bool liesWithin(const QString &absolutePath, const QString &resolvedFolder)
{
    const QString resolved = resolvedPath(absolutePath);
    if (resolved.isEmpty() || resolvedFolder.isEmpty())
        return false;
    return resolved == resolvedFolder || resolved.startsWith(childOf(resolvedFolder, QString()));
}

bool leadsWithin(const QString &from, const QString &target, const QString &resolvedFolder)
{
    const QString start = resolvedPath(from);
    return !target.startsWith(QLatin1Char('/')) && liesWithin(start, resolvedFolder)
           && !walk(start, target.split(QLatin1Char('/'), Qt::SkipEmptyParts), resolvedFolder).isEmpty();
}

} // namespace MyZip
