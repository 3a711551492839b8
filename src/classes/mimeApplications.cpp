/*
 * Works out which installed programs can open a file and how to start one of them. forFile turns a
 * path into a MIME type name, and forMimeType scans the desktop entries, reads the mimeapps.list
 * files and merges both into one ranked list. An Application from that list then goes to
 * commandLine, which splits its Exec text and fills in the path. No state is kept between calls,
 * so folders and files are read afresh for every query. Precedence rests on order throughout:
 * folders, files and types are walked from strongest to weakest, and the first hit wins.
 */
#include "mimeApplications.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>
#include <QTextStream>
#include <QUrl>

namespace {

// The groups of a desktop or mimeapps file: group -> key -> raw value (locale variants left out).
using IniGroups = QHash<QString, QHash<QString, QString>>;

// A file that cannot be opened gives an empty result, the same as an empty file, so callers can
// pass paths that may not exist.
IniGroups readIni(const QString &path)
{
    IniGroups groups;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return groups;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    QString group;
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        // Drops lines without "=" and lines with nothing before it. The first "=" splits, so
        // "Exec=view --mode=1" gives the key "Exec" and the value "view --mode=1".
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // "Name[de]" is skipped for its bracket, which leaves the plain "Name" as the one read.
        // For a key repeated within a group the first value stays.
        if (key.contains(QLatin1Char('[')) || groups.value(group).contains(key))
            continue;
        groups[group].insert(key, line.mid(equals + 1).trimmed());
    }
    return groups;
}

// The escapes of a desktop entry's string values: \s \n \t \r and \\.
QString unescapeValue(const QString &value)
{
    QString result;
    result.reserve(value.size());
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash that ends the text has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            result += c;
            continue;
        }
        // An unknown escape keeps both characters, because Exec has a second level of quoting that
        // splitExec undoes later. Inside quotes, four backslashes in the file become two here and
        // one there, while a backslash before a double quote passes through here unchanged and
        // becomes a plain quote there.
        const QChar next = value.at(++i);
        if (next == QLatin1Char('s'))
            result += QLatin1Char(' ');
        else if (next == QLatin1Char('n'))
            result += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            result += QLatin1Char('\t');
        else if (next == QLatin1Char('r'))
            result += QLatin1Char('\r');
        else if (next == QLatin1Char('\\'))
            result += QLatin1Char('\\');
        else
            result += QLatin1Char('\\') + next;
    }
    return result;
}

// A list value: entries separated by ";", empty ones dropped.
QStringList listValue(const QString &value)
{
    return unescapeValue(value).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// The words of an Exec line: blanks separate, double quotes group, and inside quotes a backslash
// keeps the next character. False for an unclosed quote.
bool splitExec(const QString &exec, QStringList *words)
{
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (int i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size())
                word += exec.at(++i);
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                word += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            // Marks a word as begun even if nothing follows between the quotes, so that "" yields
            // an empty argument instead of vanishing.
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                words->append(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // Words found before the unclosed quote are already in the list by now, so the list must not
    // be used after false.
    if (quoted)
        return false;
    if (inWord)
        words->append(word);
    return true;
}

QString environmentList(const char *name, const QString &fallback)
{
    // A variable that is set but empty counts as unset and takes the fallback.
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

} // namespace

// The user's own folder comes first, then the system folders in their listed order. forMimeType
// relies on this order to let a user's entry hide a system one.
QStringList mimeApplications::dataFolders()
{
    QStringList folders;
    folders << environmentList("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
    folders << environmentList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"))
                   .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return folders;
}

QStringList mimeApplications::configFolders()
{
    QStringList folders;
    folders << environmentList("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
    folders << environmentList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return folders;
}

mimeApplications::Application mimeApplications::readDesktopFile(const QString &path, const QString &id)
{
    const QHash<QString, QString> entry = readIni(path).value(QStringLiteral("Desktop Entry"));
    Application application;
    if (entry.value(QStringLiteral("Type")) != QLatin1String("Application")
        || entry.value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return application;
    application.exec = unescapeValue(entry.value(QStringLiteral("Exec")));
    if (application.exec.isEmpty())
        return application;
    // The id is filled in only after the checks above have passed, since callers recognise an
    // unusable entry by its empty id.
    application.id = id;
    application.name = unescapeValue(entry.value(QStringLiteral("Name")));
    if (application.name.isEmpty())
        application.name = QFileInfo(path).completeBaseName();
    application.icon = unescapeValue(entry.value(QStringLiteral("Icon")));
    application.desktopFile = path;
    application.mimeTypes = listValue(entry.value(QStringLiteral("MimeType")));
    return application;
}

QList<mimeApplications::Application> mimeApplications::forFile(const QString &path)
{
    return forMimeType(QMimeDatabase().mimeTypeForFile(path).name());
}

QList<mimeApplications::Application> mimeApplications::forMimeType(const QString &mimeType)
{
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    QStringList types{mimeType};
    if (type.isValid()) {
        // The name is taken from the database, so an alias is replaced by the type's main name.
        // The type itself stands before its ancestors, which makes the more specific match rank
        // higher below. A name unknown to the database is looked up alone, as given.
        types = QStringList{type.name()} + type.allAncestors();
        types.removeDuplicates();
    }

    // Every desktop entry by id; an earlier folder hides an entry of the same id in a later one.
    QHash<QString, Application> entries;
    QStringList scanOrder;
    QSet<QString> seenIds;
    for (const QString &data : dataFolders()) {
        const QString folder = data + QStringLiteral("/applications");
        QDirIterator files(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        QStringList found;
        while (files.hasNext())
            found << files.next();
        // The iterator promises no order. Sorting keeps the result stable and settles which file
        // wins when two in one folder give the same id, such as "a-b.desktop" and "a/b.desktop":
        // the first sorts lower and is taken.
        found.sort();
        for (const QString &file : found) {
            QString id = QDir(folder).relativeFilePath(file);
            // Subfolders become part of the id: "tools/view.desktop" turns into
            // "tools-view.desktop", the form in which mimeapps.list names it.
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seenIds.contains(id))
                continue;
            // Noted before the entry is read, so that an unusable one still blocks its id. A
            // user's entry with Hidden=true thereby switches off the system entry of the same id.
            seenIds.insert(id);
            const Application application = readDesktopFile(file, id);
            if (application.id.isEmpty())
                continue;
            entries.insert(id, application);
            scanOrder << id;
        }
    }

    // Configuration folders precede data folders, so the user's choices outrank lists installed
    // beside the desktop entries.
    QStringList associationFiles;
    for (const QString &config : configFolders())
        associationFiles << config + QStringLiteral("/mimeapps.list");
    for (const QString &data : dataFolders())
        associationFiles << data + QStringLiteral("/applications/mimeapps.list");
    QList<IniGroups> associations;
    for (const QString &file : associationFiles)
        associations << readIni(file);

    QStringList ordered;
    QSet<QString> removed;
    // Removals are gathered from all files and all types before any ranking starts. They are
    // checked for added associations and for the entries' own MimeType lists, not for defaults.
    for (const IniGroups &groups : associations) {
        for (const QString &name : types)
            for (const QString &id : listValue(groups.value(QStringLiteral("Removed Associations")).value(name)))
                removed.insert(id);
    }
    // The type is the outer loop, so everything found for the exact type precedes anything found
    // for a parent. For a C source file, a program that merely lists text/x-csrc comes before the
    // default of text/plain.
    for (const QString &name : types) {
        for (const IniGroups &groups : associations)
            ordered << listValue(groups.value(QStringLiteral("Default Applications")).value(name));
        for (const IniGroups &groups : associations) {
            for (const QString &id : listValue(groups.value(QStringLiteral("Added Associations")).value(name)))
                if (!removed.contains(id))
                    ordered << id;
        }
        for (const QString &id : qAsConst(scanOrder)) {
            if (!removed.contains(id) && entries.value(id).mimeTypes.contains(name))
                ordered << id;
        }
    }

    QList<Application> result;
    QSet<QString> taken;
    for (const QString &id : qAsConst(ordered)) {
        // An id may appear several times, or name a program that is not installed. The first
        // appearance counts, as it is the strongest, and ids without a usable entry are dropped.
        if (taken.contains(id) || !entries.contains(id))
            continue;
        taken.insert(id);
        result << entries.value(id);
    }
    return result;
}

// Splitting comes before filling in, so a path with blanks stays one argument. With the Exec text
// "view --title %c %U", the name "Viewer" and a file "a b.txt", the program is "view" and the
// arguments are "--title", "Viewer" and the file's URL ending in "a%20b.txt". The outputs are set
// only on success.
bool mimeApplications::commandLine(const Application &application, const QString &path, QString *program,
                                   QStringList *arguments)
{
    QStringList words;
    if (!splitExec(application.exec, &words) || words.isEmpty())
        return false;
    const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    QStringList result;
    bool fileGiven = false;
    for (const QString &word : qAsConst(words)) {
        // Standing alone, this code becomes two arguments or none, which the character loop below
        // could not produce, as it makes one word from one word.
        if (word == QLatin1String("%i")) {
            if (!application.icon.isEmpty())
                result << QStringLiteral("--icon") << application.icon;
            continue;
        }
        QString expanded;
        // Inserted text is not scanned again, so a percent sign within a path or name stays
        // literal.
        for (int i = 0; i < word.size(); ++i) {
            const QChar c = word.at(i);
            if (c != QLatin1Char('%') || i + 1 == word.size()) {
                expanded += c;
                continue;
            }
            const QChar code = word.at(++i);
            if (code == QLatin1Char('f') || code == QLatin1Char('F')) {
                expanded += path;
                fileGiven = true;
            } else if (code == QLatin1Char('u') || code == QLatin1Char('U')) {
                expanded += url;
                fileGiven = true;
            } else if (code == QLatin1Char('c')) {
                expanded += application.name;
            } else if (code == QLatin1Char('k')) {
                expanded += application.desktopFile;
            } else if (code == QLatin1Char('%')) {
                expanded += QLatin1Char('%');
            }
        }
        // A word such as "%d" that expands to nothing is left out, while an argument written as ""
        // is kept as an empty one.
        if (!expanded.isEmpty() || !word.startsWith(QLatin1Char('%')))
            result << expanded;
    }
    // The first word becomes the program, so it must exist and have text.
    if (result.isEmpty() || result.first().isEmpty())
        return false;
    if (!fileGiven)
        result << path;
    *program = result.takeFirst();
    *arguments = result;
    return true;
}
