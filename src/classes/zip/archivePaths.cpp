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

QString resolve(const QString &path, int *linksLeft)
{
    QString done = QStringLiteral("/");
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            done = parentOf(done);
            continue;
        }
        const QString next = childOf(done, part);
        if (!QFileInfo(next).isSymLink()) {
            done = next;
            continue;
        }
        if (--*linksLeft < 0)
            return QString();
        const QString target = rawLinkTarget(next);
        QString rest = target.startsWith(QLatin1Char('/')) ? target : childOf(done, target);
        for (int j = i + 1; j < parts.size(); ++j)
            rest = childOf(rest, parts.at(j));
        return resolve(rest, linksLeft);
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
    int linksLeft = kMaxLinks;
    return resolve(absolutePath, &linksLeft);
}

bool liesWithin(const QString &absolutePath, const QString &resolvedFolder)
{
    const QString resolved = resolvedPath(absolutePath);
    if (resolved.isEmpty() || resolvedFolder.isEmpty())
        return false;
    return resolved == resolvedFolder || resolved.startsWith(childOf(resolvedFolder, QString()));
}

} // namespace MyZip
