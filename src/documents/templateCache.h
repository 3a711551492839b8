#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The office templates of one object or form, kept in its template folder: the folder named by
// the object's or form's full name (prefix and name) inside the project folder. A project served
// by this program keeps its templates there; for a project served elsewhere the folder is a local
// cache of the server's templates, kept in step with the server's list by file name and
// modification time.
//
// Names that come from the structure or from answers become paths only when they are one plain
// path component, and the folder must lie inside the project folder; otherwise the cache has no
// folder and every operation does nothing.
class templateCache
{
public:
    // The office programs of this machine: the major versions of Word and Excel (-1 when not
    // installed) and whether OpenOffice or LibreOffice is.
    struct Suites
    {
        int wordVersion = -1;
        int excelVersion = -1;
        bool openOffice = false;
    };

    // One template of the server's list: its file name, its modification time there (invalid
    // when the server's time does not read) and its sub-folder (empty: the template folder
    // itself).
    struct Entry
    {
        QString name;
        QDateTime stamp;
        QString folder;
    };

    // What a server list left behind: the templates usable here, in the list's order, those of
    // the template folder itself and those of each sub-folder, and whether the list changed
    // anything at all (an empty list without a folder does not).
    struct ListResult
    {
        bool applied = false;
        QStringList usable;
        QMap<QString, QStringList> subFolders;

        // The usable templates of a sub-folder; of the template folder itself for an empty name.
        QStringList usableIn(const QString &folder) const
        {
            return folder.isEmpty() ? usable : subFolders.value(folder);
        }
        // Nothing usable, in the folder or in a sub-folder.
        bool isEmpty() const { return usable.isEmpty() && subFolders.isEmpty(); }
    };

    templateCache(const QString &projectFolder, const QString &fullName);

    // The template folder's absolute path; empty when there is none for this name.
    QString folder() const { return m_folder; }
    bool exists() const;

    // Name filters of the templates the suites can open: Word "*.dot" (with a version above 11
    // also "*.dotx" and "*.dotm"), Excel "*.xlt" (above 11 also "*.xltx" and "*.xltm"),
    // OpenOffice or LibreOffice "*.ott" and "*.ots".
    static QStringList usableFilters(const Suites &suites);
    // The filters of every template kind.
    static QStringList templateFilters();
    // Whether a template named by the server's list can be used here. Templates with macros
    // ("dotm", "xltm") are never taken from a server.
    static bool usableFromList(const QString &name, const Suites &suites);

    // The folder holds at least one file that the suites can open.
    bool holdsUsableTemplate(const Suites &suites) const;
    // A Documents button has something to offer: a usable template or, with subfolders (a link
    // form's templates per value of its template-folder field), any folder inside.
    bool offersDocuments(const Suites &suites, bool subfolders) const;
    // The path of the cached template with exactly that file name; empty when there is none.
    QString cachedPath(const QString &name) const;

    // Reads a template list answer: the id, "||;", entries "<name>:<yyyyMMddHHmmss>" or
    // "<name>:<yyyyMMddHHmmss>:<sub-folder>" joined by "||:". False for an answer that is
    // malformed or names another id; entries without a time, or whose name or sub-folder is not
    // a plain name, are passed over. An entry whose time does not read is kept without a time.
    static bool readList(const QString &answer, int id, QList<Entry> *entries);

    // Brings the cache in step with the server's list: the folder is made unless the list is
    // empty and there is no folder; with removeStale, cached templates of the folder and of its
    // sub-folders that the list does not name are removed, and so are those whose time differs
    // from the list's by anything but 0 or exactly one hour (a clock moved by daylight saving);
    // an entry without a time keeps its copy. Sub-folders themselves stay. A file that cannot be
    // removed stays.
    ListResult applyList(const QList<Entry> &entries, bool removeStale, const Suites &suites);
    // readList, then applyList on the cache of that folder; not applied when the answer is refused.
    static ListResult syncFromAnswer(const QString &projectFolder, const QString &fullName, int id,
                                     const QString &answer, bool removeStale, const Suites &suites);

    // Stores a fetched template: the answer is the file name, ":", an unused text, "|||", the
    // time "yyyyMMddHHmmss", "|||", the file's bytes. The file is written whole or not at all and
    // gets the server's time once it is in place. Its path, or empty when the answer is malformed,
    // names another file than askedName, or cannot be written.
    QString storeFetched(const QString &askedName, const QByteArray &answer);

    static QString stampFormat() { return QStringLiteral("yyyyMMddHHmmss"); }

private:
    bool ensureFolder();
    // The sub-folders of the template folder that lie inside the project folder, by name.
    QStringList subFolderNames() const;

    QString m_projectFolder;
    QString m_folder;
};
