#pragma once

#include <QString>
#include <QStringList>

// Where the office templates of an object or a form live: the folder named by its full name
// (prefix and name) inside the open project's folder, with at most one level of sub-folders.
// Names that come from outside (typed, stored, answered) are used only when they are one plain
// path component: not empty, no "/", "\", ":" or control character, not "." or "..". Nothing is
// ever resolved outside the project's folder, and a missing project folder is no template folder.
class TemplateFolder
{
public:
    static bool isPlainComponent(const QString &name);

    // "<projectsRoot>/<project>/<fullName>", made when create is set; empty when a name is not a
    // plain component, the project's folder does not exist, or the folder is missing (and not
    // made).
    static QString path(const QString &projectsRoot, const QString &project, const QString &fullName, bool create);
    // The sub-folder of a template folder; empty unless it is a plain component that exists.
    static QString subFolder(const QString &templateFolder, const QString &name);
    // The names of the sub-folders of a template folder, sorted.
    static QStringList subFolderNames(const QString &templateFolder);

    // The name patterns of the templates the installed office programs take: Word present (version
    // not -1) "*.dot", above 11 also "*.dotx", "*.dotm"; Excel alike with "*.xlt", "*.xltx",
    // "*.xltm"; an office suite "*.ott", "*.ots". Empty when there is none: then every file counts.
    static QStringList namePatterns(int wordVersion, int excelVersion, bool officeSuite);
    // The plain files of a folder matching the patterns regardless of case, sorted by name with
    // case significant; absolute paths.
    static QStringList templateFiles(const QString &folder, const QStringList &patterns);
};
