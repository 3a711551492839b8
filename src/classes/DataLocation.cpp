/*
 * Chooses the folder for settings and projects and turns it into the paths the program uses.
 * baseFolder gives the base that prepare, appIniPath and projectsRoot take; an empty base means
 * there is no folder to use. prepare creates the folders and collects messages for the user, while
 * the two path methods decide again on each call whether to hand out the real path or one in the
 * temporary folder.
 */
#include "DataLocation.h"

#include "Translator.h"
#include "usefulFunctions.h"
#include "zip/archivePaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// The path is cleaned first, so a spelling such as "/." also counts as the root.
bool hasHome()
{
    const QString home = qEnvironmentVariable("HOME");
    return !home.isEmpty() && QDir::cleanPath(home) != QLatin1String("/");
}

} // namespace

// The first match wins. VEXA_BASE_DIR is taken without checking that the folder exists, and a
// relative value is resolved against the current directory.
QString DataLocation::baseFolder(const QString &programFolder)
{
    const QString configured = qEnvironmentVariable("VEXA_BASE_DIR");
    if (!configured.isEmpty())
        return QDir(configured).absolutePath();
    const QDir program(programFolder);
    // Either entry is enough, but the settings have to be a file and the projects a folder.
    if (QFileInfo(program.filePath(appIniName())).isFile() || QFileInfo(program.filePath(projectsName())).isDir())
        return program.absolutePath();
    return userFolder();
}

QString DataLocation::userFolder()
{
    // The toolkit takes the root of the file system for a home that is not set.
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // An absolute XDG_DATA_HOME works without a home; an unset or relative one does not count.
    if (!QDir::isAbsolutePath(dataHome) && !hasHome())
        return QString();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("Vexa"));
}

QString DataLocation::appIniName()
{
    return QStringLiteral("Vexa4_5.ini");
}

QString DataLocation::projectsName()
{
    return QStringLiteral("Project");
}

bool DataLocation::leadsOutside(const QString &base, const QString &name)
{
    const QString folder = MyZip::resolvedPath(QDir::cleanPath(QDir(base).absolutePath()));
    // Only the base goes through resolvedPath here; the entry is passed on with its path merely
    // cleaned.
    return !MyZip::liesWithin(QDir::cleanPath(QDir(base).absoluteFilePath(name)), folder);
}

QString DataLocation::spareFolder()
{
    // Made on the first call and kept until the program ends, so settings and projects share one
    // folder.
    static QTemporaryDir spare;
    return spare.path();
}

QString DataLocation::appIniPath(const QString &base)
{
    // An empty base has to be caught first, because QDir takes an empty path for the current
    // directory.
    if (base.isEmpty() || leadsOutside(base, appIniName()))
        return QDir(spareFolder()).filePath(appIniName());
    return QDir(base).filePath(appIniName());
}

QString DataLocation::projectsRoot(const QString &base)
{
    if (base.isEmpty() || leadsOutside(base, projectsName())) {
        const QDir spare(spareFolder());
        spare.mkpath(projectsName());
        return spare.absoluteFilePath(projectsName());
    }
    return QDir(QDir(base).filePath(projectsName())).absolutePath();
}

DataLocation::Check DataLocation::prepare(const QString &base)
{
    Check check;
    if (base.isEmpty()) {
        check.problem = trc(QStringLiteral("There is no home folder (the environment variable HOME is not set): Vexa "
                                           "keeps no settings and no projects. Set HOME, or VEXA_BASE_DIR to a "
                                           "folder for them."));
        check.projectsProblem = check.problem;
        return check;
    }
    QStringList problems;
    const QString linkOut = trc(QStringLiteral("%1 is a link that leads outside the data folder %2: Vexa does not "
                                               "follow it."));
    const QDir folder(base);
    if (!QDir().mkpath(base) || !usefulFunctions::canWriteIn(base)) {
        check.projectsProblem = trc(QStringLiteral("The data folder %1 cannot be made or written: no project can be "
                                                   "created or imported there."))
                                    .arg(QDir::toNativeSeparators(base));
        problems << check.projectsProblem;
    }
    // A settings link that leads outside is reported but leaves projectsProblem alone, so projects
    // can still be created.
    if (leadsOutside(base, appIniName()))
        problems << linkOut.arg(QDir::toNativeSeparators(folder.filePath(appIniName())), QDir::toNativeSeparators(base));
    const QString projects = folder.filePath(projectsName());
    // The link is checked before mkpath, so no folder is made through it. The last case runs only
    // if the data folder itself was usable; otherwise one cause would be reported twice.
    if (leadsOutside(base, projectsName())) {
        check.projectsProblem = linkOut.arg(QDir::toNativeSeparators(projects), QDir::toNativeSeparators(base));
        problems << check.projectsProblem;
    } else if (check.projectsProblem.isEmpty() && (!QDir().mkpath(projects) || !usefulFunctions::canWriteIn(projects))) {
        check.projectsProblem = trc(QStringLiteral("The projects folder %1 cannot be made or written: no project "
                                                   "can be created or imported there."))
                                    .arg(QDir::toNativeSeparators(projects));
        problems << check.projectsProblem;
    }
    check.problem = problems.join(QLatin1Char('\n'));
    return check;
}
