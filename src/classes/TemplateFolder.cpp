#include "TemplateFolder.h"

#include <QDir>
#include <QFileInfo>

bool TemplateFolder::isPlainComponent(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString TemplateFolder::path(const QString &projectsRoot, const QString &project, const QString &fullName, bool create)
{
    if (projectsRoot.isEmpty() || !isPlainComponent(project) || !isPlainComponent(fullName))
        return QString();
    QDir folder(projectsRoot);
    if (!folder.cd(project))
        return QString();
    if (!folder.exists(fullName) && !(create && folder.mkdir(fullName)))
        return QString();
    return folder.absoluteFilePath(fullName);
}

QString TemplateFolder::subFolder(const QString &templateFolder, const QString &name)
{
    if (templateFolder.isEmpty() || !isPlainComponent(name))
        return QString();
    const QFileInfo info(QDir(templateFolder).absoluteFilePath(name));
    return info.isDir() ? info.absoluteFilePath() : QString();
}

QStringList TemplateFolder::subFolderNames(const QString &templateFolder)
{
    if (templateFolder.isEmpty())
        return QStringList();
    return QDir(templateFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList TemplateFolder::namePatterns(int wordVersion, int excelVersion, bool officeSuite)
{
    QStringList patterns;
    if (wordVersion != -1) {
        patterns << QStringLiteral("*.dot");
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
    dir.setNameFilters(patterns);
    QStringList names = dir.entryList(QDir::Files, QDir::Name);
    std::sort(names.begin(), names.end());
    QStringList paths;
    for (const QString &name : qAsConst(names))
        paths << dir.absoluteFilePath(name);
    return paths;
}
