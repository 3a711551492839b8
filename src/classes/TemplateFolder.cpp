/*
 * Finds the folders and files of office templates under a project's folder and refuses whatever
 * leads out of it. path builds the template folder, subFolder and subFolderNames go one level
 * deeper, and templateFiles lists the files in either. Names are first checked as text by
 * isPlainComponent, then the resulting path is checked on disk by liesInside, which sees through
 * links. An empty path stands for "no folder" and can be passed on, as the listing methods answer
 * it with an empty list.
 */
#include "TemplateFolder.h"

#include "classes/zip/ZipReader.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

bool TemplateFolder::isPlainComponent(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // The colon is refused because on Windows it separates a drive letter from a path.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool TemplateFolder::liesInside(const QString &path, const QString &folder)
{
    const QString inner = QFileInfo(path).canonicalFilePath();
    const QString outer = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so both must exist. The added
    // slash keeps "/p/ab" from counting as inside "/p/a", and keeps a folder from lying inside
    // itself.
    return !inner.isEmpty() && !outer.isEmpty() && inner.startsWith(outer + QLatin1Char('/'));
}

QString TemplateFolder::path(const QString &projectsRoot, const QString &project, const QString &fullName, bool create)
{
    if (projectsRoot.isEmpty() || !isPlainComponent(project) || !isPlainComponent(fullName))
        return QString();
    QDir folder(projectsRoot);
    // cd fails when the project's folder is missing, so create can add the template folder but not
    // the project's folder.
    if (!folder.cd(project))
        return QString();
    if (!folder.exists(fullName) && !(create && folder.mkdir(fullName)))
        return QString();
    const QString templates = folder.absoluteFilePath(fullName);
    if (!liesInside(templates, folder.absolutePath())) {
        qWarning().noquote() << "the template folder" << templates << "leaves the project's folder; not used";
        return QString();
    }
    return templates;
}

QString TemplateFolder::subFolder(const QString &templateFolder, const QString &name)
{
    if (templateFolder.isEmpty() || !isPlainComponent(name))
        return QString();
    const QFileInfo info(QDir(templateFolder).absoluteFilePath(name));
    // The boundary is the parent of the template folder, so a link to a neighbouring folder of the
    // same project is accepted.
    if (!info.isDir() || !liesInside(info.absoluteFilePath(), QFileInfo(templateFolder).absolutePath()))
        return QString();
    return info.absoluteFilePath();
}

QStringList TemplateFolder::subFolderNames(const QString &templateFolder)
{
    if (templateFolder.isEmpty())
        return QStringList();
    QStringList names;
    for (const QString &name : QDir(templateFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // Asking subFolder here means that a listed name was also one that can be opened.
        if (!subFolder(templateFolder, name).isEmpty())
            names << name;
    }
    return names;
}

QStringList TemplateFolder::namePatterns(int wordVersion, int excelVersion, bool officeSuite)
{
    QStringList patterns;
    if (wordVersion != -1) {
        patterns << QStringLiteral("*.dot");
        // Version 11 gives "*.dot" alone, version 12 all three patterns.
        if (wordVersion > 11)
            patterns << QStringLiteral("*.dotx") << QStringLiteral("*.dotm");
    }
    if (excelVersion != -1) {
        patterns << QStringLiteral("*.xlt");
        if (excelVersion > 11)
            patterns << QStringLiteral("*.xltx") << QStringLiteral("*.xltm");
    }
    if (officeSuite)
        patterns << QStringLiteral("*.ott") << QStringLiteral("*.ots");
    return patterns;
}

QStringList TemplateFolder::templateFiles(const QString &folder, const QStringList &patterns)
{
    if (folder.isEmpty())
        return QStringList();
    QDir dir(folder);
    // An empty pattern list sets no filter, so every file matches.
    dir.setNameFilters(patterns);
    QStringList names = dir.entryList(QDir::Files, QDir::Name);
    // QDir::Name alone does not order by character code; this sort does, so "B.dot" comes before
    // "a.dot".
    std::sort(names.begin(), names.end());
    QStringList paths;
    for (const QString &name : qAsConst(names)) {
        const QString path = dir.absoluteFilePath(name);
        if (readable(path))
            paths << path;
    }
    return paths;
}

qint64 TemplateFolder::unpackedSize(const QString &templatePath)
{
    const MyZip::ZipReader zip(templatePath);
    if (!zip.isIndexComplete())
        return -1;
    // The sizes are added up from the index, without unpacking anything.
    qint64 total = 0;
    for (const MyZip::ZipReader::FileInfo &entry : zip.fileInfoList())
        total += entry.size;
    return total;
}

bool TemplateFolder::readable(const QString &templatePath)
{
    const QFileInfo file(templatePath);
    if (!file.isFile())
        return false;
    // isFile follows links, so a broken link has already been refused. Only a link needs the
    // costlier check of its real path.
    if (file.isSymLink() && !liesInside(templatePath, file.absolutePath())) {
        qWarning().noquote() << "the template" << templatePath << "links to" << file.canonicalFilePath()
                             << "outside its folder; not offered or read";
        return false;
    }
    return true;
}
