/*
 * Keeps one template folder on disk in step with a list and with fetched files. The constructor
 * settles the folder path, and an empty path makes the later operations give up. A list answer
 * goes through readList into entries; applyList sorts these into usable names and, when asked,
 * deletes copies that no longer match by key or time. A fetched file goes through storeFetched,
 * which stamps it with the time that the next applyList compares. Whether the folder is there is
 * asked of the disk on each call, not remembered.
 */
#include "templateCache.h"

#include "classes/TemplateFolder.h"
#include "classes/WholeFile.h"
#include "classes/makeWritable.h"
#include "classes/usefulFunctions.h"
#include "data/requestText.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

// The write protection goes first because Windows refuses to delete a read-only file.
bool removeFile(const QString &path)
{
    makeWritable(path);
    return QFile::remove(path);
}

} // namespace

templateCache::templateCache(const QString &projectFolder, const QString &fullName)
    : m_projectFolder(QDir(projectFolder).absolutePath())
{
    // The argument is tested for emptiness, not m_projectFolder: absolutePath() turns an empty
    // path into the current directory, so the member is filled even then.
    if (Req::isPlainName(fullName) && !projectFolder.isEmpty())
        m_folder = QDir(m_projectFolder).filePath(fullName);
}

bool templateCache::exists() const
{
    return !m_folder.isEmpty() && QFileInfo(m_folder).isDir() && TemplateFolder::liesInside(m_folder, m_projectFolder);
}

bool templateCache::ensureFolder()
{
    if (m_folder.isEmpty())
        return false;
    // Makes the last path component only, so a missing project folder makes this fail. A plain
    // file of that name skips the mkdir and is then turned down by exists().
    if (!QFileInfo::exists(m_folder) && !QDir(m_projectFolder).mkdir(QFileInfo(m_folder).fileName()))
        return false;
    return exists();
}

QStringList templateCache::usableFilters(const Suites &suites)
{
    QStringList filters;
    if (suites.wordVersion != -1) {
        filters << QStringLiteral("*.dot");
        if (suites.wordVersion > 11)
            filters << QStringLiteral("*.dotx") << QStringLiteral("*.dotm");
    }
    if (suites.excelVersion != -1) {
        filters << QStringLiteral("*.xlt");
        if (suites.excelVersion > 11)
            filters << QStringLiteral("*.xltx") << QStringLiteral("*.xltm");
    }
    if (suites.openOffice)
        filters << QStringLiteral("*.ott") << QStringLiteral("*.ots");
    return filters;
}

QStringList templateCache::templateFilters()
{
    return {QStringLiteral("*.ots"),  QStringLiteral("*.ott"),  QStringLiteral("*.xltm"), QStringLiteral("*.xltx"),
            QStringLiteral("*.xlt"),  QStringLiteral("*.dotm"), QStringLiteral("*.dotx"), QStringLiteral("*.dot")};
}

// Only the last suffix counts, in any case, so "a.b.DOT" is a Word template. The filters of
// usableFilters are wider: a "dotm" already in the folder counts there, while one named by a list
// falls through to false here.
bool templateCache::usableFromList(const QString &name, const Suites &suites)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("dot"))
        return suites.wordVersion != -1;
    if (suffix == QLatin1String("dotx"))
        return suites.wordVersion > 11;
    if (suffix == QLatin1String("xlt"))
        return suites.excelVersion != -1;
    if (suffix == QLatin1String("xltx"))
        return suites.excelVersion > 11;
    if (suffix == QLatin1String("ott") || suffix == QLatin1String("ots"))
        return suites.openOffice;
    return false;
}

bool templateCache::holdsUsableTemplate(const Suites &suites) const
{
    const QStringList filters = usableFilters(suites);
    // An empty filter list means that no suite is installed, so the folder is not searched at all.
    if (!exists() || filters.isEmpty())
        return false;
    return !TemplateFolder::templateFiles(m_folder, filters).isEmpty();
}

bool templateCache::offersDocuments(const Suites &suites, bool subfolders) const
{
    if (holdsUsableTemplate(suites))
        return true;
    return subfolders && exists() && !QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
}

QString templateCache::cachedPath(const QString &name) const
{
    if (!exists() || !Req::isPlainName(name))
        return QString();
    const QFileInfo file(QDir(m_folder).filePath(name));
    return TemplateFolder::readable(file.absoluteFilePath()) ? file.absoluteFilePath() : QString();
}

bool templateCache::readList(const QString &answer, int id, QList<Entry> *entries)
{
    const QStringList parts = Req::splitKeep(answer, Req::Part);
    int listed = -1;
    // The caller's entries stay untouched when the answer is refused; they are cleared only after
    // this test.
    if (parts.size() != 2 || !Req::readInt(parts.at(0), &listed) || listed != id)
        return false;
    entries->clear();
    for (const QString &item : Req::splitDrop(parts.at(1), Req::Item)) {
        // Empty pieces are dropped, so "a.dot:<time>:" reads as two pieces and lands in the
        // template folder itself, as value(2) is then an empty string.
        const QStringList pieces = item.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (pieces.size() < 2 || pieces.size() > 3 || !Req::isPlainName(pieces.at(0))
            || (pieces.size() == 3 && !Req::isPlainName(pieces.at(2))))
            continue;
        entries->append({pieces.at(0), QDateTime::fromString(pieces.at(1), stampFormat()), pieces.value(2)});
    }
    return true;
}

// Relies on applyList having passed ensureFolder: with an empty m_folder, QDir would list the
// current directory.
QStringList templateCache::subFolderNames() const
{
    QStringList names;
    const QDir folder(m_folder);
    for (const QString &name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (TemplateFolder::liesInside(folder.filePath(name), m_projectFolder))
            names << name;
    }
    return names;
}

templateCache::ListResult templateCache::applyList(const QList<Entry> &entries, bool removeStale,
                                                   const Suites &suites)
{
    ListResult result;
    if (m_folder.isEmpty() || (entries.isEmpty() && !QFileInfo::exists(m_folder)))
        return result;
    if (!ensureFolder())
        return result;
    result.applied = true;
    // Keyed by "<sub-folder>/<name>", the folder itself by "/<name>".
    QHash<QString, QDateTime> stamps;
    for (const Entry &entry : entries) {
        // Stamped before the usability test, so a listed template that this machine cannot open is
        // still known to the list and its copy is not taken for a stale one. If a key comes twice,
        // the later time counts.
        stamps.insert(entry.folder + QLatin1Char('/') + entry.name, entry.stamp);
        if (!usableFromList(entry.name, suites))
            continue;
        if (entry.folder.isEmpty())
            result.usable << entry.name;
        else
            result.subFolders[entry.folder] << entry.name;
    }
    if (!removeStale)
        return result;
    const QDir top(m_folder);
    // The empty name stands for the template folder itself and gives keys such as "/a.dot"; a
    // sub-folder "x" gives "x/a.dot". The walk goes one level deep. Files that match none of the
    // template filters are left alone.
    for (const QString &subFolder : QStringList{QString()} + subFolderNames()) {
        const QDir folder(subFolder.isEmpty() ? m_folder : top.filePath(subFolder));
        for (const QString &name : folder.entryList(templateFilters(), QDir::Files, QDir::Name)) {
            const QString path = folder.filePath(name);
            const auto listed = stamps.constFind(subFolder + QLatin1Char('/') + name);
            if (listed == stamps.constEnd()) {
                qDebug() << "redundant template, remove" << subFolder << name;
                removeFile(path);
                continue;
            }
            // A time that did not read keeps the copy.
            const qint64 difference =
                listed.value().isValid() ? QFileInfo(path).lastModified().secsTo(listed.value()) : 0;
            // A copy from 12:00:00 listed with 13:00:00 differs by 3600 seconds and stays; listed
            // with 12:00:01 it differs by 1 and goes. The sign does not matter, so an hour earlier
            // is accepted too.
            if (difference != 0 && qAbs(difference) != 3600) {
                qDebug() << "time differ, remove" << subFolder << name;
                removeFile(path);
            }
        }
    }
    return result;
}

templateCache::ListResult templateCache::syncFromAnswer(const QString &projectFolder, const QString &fullName,
                                                       int id, const QString &answer, bool removeStale,
                                                       const Suites &suites)
{
    QList<Entry> entries;
    if (!readList(answer, id, &entries))
        return ListResult();
    return templateCache(projectFolder, fullName).applyList(entries, removeStale, suites);
}

// Only the first two separators are looked for, so the file's bytes may hold "|||" themselves. In
// "a.dot:x|||<14 digits>|||bytes" headerEnd is 7, the time starts at 10, stampEnd is 24 and the
// bytes start at 27.
QString templateCache::storeFetched(const QString &askedName, const QByteArray &answer)
{
    const QByteArray batch("|||");
    const int headerEnd = answer.indexOf(batch);
    const int stampEnd = headerEnd < 0 ? -1 : answer.indexOf(batch, headerEnd + batch.size());
    if (stampEnd < 0) {
        qDebug() << "templateCache::storeFetched: malformed answer";
        return QString();
    }
    const QString header = QString::fromUtf8(answer.left(headerEnd));
    QString name = header.section(QLatin1Char(':'), 0, 0);
    // Keeps what follows the last slash of either kind. Without one both searches give -1, and
    // mid(0) leaves the name whole.
    name = name.mid(qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
    const QDateTime stamp = QDateTime::fromString(
        QString::fromLatin1(answer.mid(headerEnd + batch.size(), stampEnd - headerEnd - batch.size())), stampFormat());
    if (!Req::isPlainName(askedName) || name != askedName || !stamp.isValid()) {
        qDebug() << "templateCache::storeFetched: answer for" << name << "does not fit" << askedName;
        return QString();
    }
    if (!ensureFolder())
        return QString();
    const QString path = QDir(m_folder).filePath(name);
    // A link in the place of the file is removed first, so the new template stands in this folder
    // and is not written through to the link's target.
    if (QFileInfo(path).isSymLink())
        QFile::remove(path);
    WholeFile file(path);
    if (!file.open()) {
        qDebug() << "templateCache::storeFetched: cannot write" << path << file.errorString();
        return QString();
    }
    file.write(answer.constData() + stampEnd + batch.size(), answer.size() - stampEnd - batch.size());
    if (!file.commit()) {
        qDebug() << "templateCache::storeFetched: cannot write" << path << file.errorString();
        return QString();
    }
    // Has to follow the commit, since writing the file sets a new modification time. With the
    // server's time in place, applyList finds a difference of 0 and keeps the copy.
    usefulFunctions::SetFileTime(QFile::encodeName(path), stamp);
    return path;
}
