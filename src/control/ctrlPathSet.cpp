/*
 * Converts between the path text in the line and the full paths a chooser works with. browse
 * resolves the line with startLocation, runs the chooser and writes the result back through
 * storedPath, using one base folder for both directions. The line edit itself holds the value.
 */
#include "ctrlPathSet.h"

#include "classes/Translator.h"
#include "host/ProjectContext.h"
#include "host/WindowHost.h"
#include "widgets/fileChooser.h"

#include <QDir>
#include <QLineEdit>

namespace {

const QString relativeMark = QStringLiteral("..");

// The root folder becomes an empty string, so that appending "/a" gives "/a" and not "//a";
// "/opt/app/" becomes "/opt/app".
QString folderWithoutSlash(const QString &folder)
{
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    return clean == QLatin1String("/") ? QString() : clean;
}

} // namespace

ctrlPathSet::ctrlPathSet(QWidget *parent, int fieldId, const QString &path, const QString &editName,
                         const QString &buttonName)
    : ctrlLineButton(parent, editName, buttonName)
    , m_fieldId(fieldId)
{
    m_edit->setText(path);
}

QString ctrlPathSet::path() const
{
    return m_edit->text().trimmed();
}

void ctrlPathSet::setPath(const QString &path)
{
    m_edit->setText(path);
}

QString ctrlPathSet::startLocation(const QString &text, const QString &programFolder)
{
    QString location = text;
    location.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!location.startsWith(relativeMark))
        return location;
    // With the program folder "/opt/app", both "../docs" and "..docs" lead to "/opt/app/docs".
    QString rest = location.mid(relativeMark.size());
    if (!rest.startsWith(QLatin1Char('/')))
        rest.prepend(QLatin1Char('/'));
    return folderWithoutSlash(programFolder) + rest;
}

QString ctrlPathSet::storedPath(const QString &chosen, const QString &programFolder)
{
    const QString path = QDir::cleanPath(QDir::fromNativeSeparators(chosen));
    const QString folder = folderWithoutSlash(programFolder);
    // For a root program folder, folder is empty while the cleaned path is "/", so that pair needs
    // its own test.
    if (path == folder || (folder.isEmpty() && path == QLatin1String("/")))
        return relativeMark;
    // The added "/" keeps sibling folders out: under "/opt/app", "/opt/app/a" is stored as "../a",
    // but "/opt/app2/a" stays absolute.
    if (path.startsWith(folder + QLatin1Char('/')))
        return relativeMark + path.mid(folder.size());
    return path;
}

bool ctrlPathSet::browse(bool folder)
{
    const QString programFolder = ProjectContext::baseFolder();
    const QString start = startLocation(m_edit->text(), programFolder);
    const QString chosen = folder ? fileChooser::existingFolder(this, trc(QStringLiteral("Choose a folder")), start)
                                  : fileChooser::openFile(this, trc(QStringLiteral("Choose a file")), start);
    if (chosen.isEmpty())
        return false;
    // setText does not emit textEdited, so the caller has to announce the change when this returns
    // true.
    m_edit->setText(storedPath(chosen, programFolder));
    return true;
}
