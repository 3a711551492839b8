#pragma once

#include <QString>
#include <QStringList>

// Where the office templates of an object or a form live: the folder named by its full name
// (prefix and name) inside the open project's folder, with at most one level of sub-folders.
// Names that come from outside (typed, stored, answered) are used only when they are one plain
// path component: not empty, no "/", "\", ":" or control character, not "." or "..". Nothing is
// ever resolved outside the project's folder, and a missing project folder is no template folder.
// Symbolic links are followed only where they stay inside: a template folder or sub-folder whose
// real path leaves the project's folder, and a template file whose real path leaves its folder,
// are neither listed nor read.
class TemplateFolder
{
public:
    static bool isPlainComponent(const QString &name);
    // Whether the real path (links resolved) of the existing path lies strictly inside the real
    // path of the folder.
    static bool liesInside(const QString &path, const QString &folder);

    // "<projectsRoot>/<project>/<fullName>", made when create is set; empty when a name is not a
    // plain component, the project's folder does not exist, the folder is missing (and not made),
    // or it is a link leaving the project's folder.
    static QString path(const QString &projectsRoot, const QString &project, const QString &fullName, bool create);
    // The sub-folder of a template folder; empty unless it is a plain component that exists and
    // lies inside the project's folder (the template folder's parent).
    static QString subFolder(const QString &templateFolder, const QString &name);
    // The names of the sub-folders of a template folder that subFolder gives, sorted.
    static QStringList subFolderNames(const QString &templateFolder);

    // The name patterns of the templates the installed office programs take: Word present (version
    // not -1) "*.dot", above 11 also "*.dotx", "*.dotm"; Excel alike with "*.xlt", "*.xltx",
    // "*.xltm"; an office suite "*.ott", "*.ots". Empty when there is none: then every file counts.
    static QStringList namePatterns(int wordVersion, int excelVersion, bool officeSuite);
    // The plain files of a folder matching the patterns regardless of case, sorted by name with
    // case significant; absolute paths. Links whose target lies outside the folder are left out.
    static QStringList templateFiles(const QString &folder, const QStringList &patterns);
    // Whether a template file may be read: it exists, and is no link leaving its folder.
    static bool readable(const QString &templatePath);

    // The most a template's parts may unpack to: 256 MiB, far above any document's text, styles
    // and pictures, and far below what would keep the office busy for minutes.
    static const qint64 MaxUnpackedSize = 256LL * 1024 * 1024;
    // What the parts of a zip-packed template (the OpenDocument and Office Open XML kinds) unpack
    // to by its index, which the reader of the parts holds them to; -1 for a file that is no zip
    // archive (an older binary template, or a flat one).
    static qint64 unpackedSize(const QString &templatePath);
};
