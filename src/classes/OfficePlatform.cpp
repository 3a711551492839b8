/*
 * Finds out which office suite is installed, whether it responds and which application opens text
 * templates, using the PATH, the desktop's configuration files and the process list. Callers reach
 * the checks through OfficePlatform::current, which gives the shared system object unless
 * setCurrent has installed another. Most answers start from officeProgramFolder, the real folder
 * behind the soffice command. The version text made by automationCurVer has the three-part form
 * that officeMajorVersion takes apart.
 */
#include "OfficePlatform.h"
#include "processes.h"

#include <QAtomicPointer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTextStream>

namespace {

const QString ottMimeType = QStringLiteral("application/vnd.oasis.opendocument.text-template");

// Null means that the system platform is used. The pointer is not owned: whoever installs an
// object keeps it alive until it is replaced.
QAtomicPointer<OfficePlatform> installed;

OfficePlatform &systemPlatform()
{
    static OfficePlatform platform;
    return platform;
}

// The values of one key of one group of a desktop-style file ("a.desktop;b.desktop;").
QStringList keyValues(const QString &path, const QString &group, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringList();
    QTextStream in(&file);
    // Desktop files are UTF-8, whereas a text stream would otherwise decode by the system's
    // locale.
    in.setCodec("UTF-8");
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == header;
            continue;
        }
        if (!inGroup)
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        // The first match in the group wins. The key must be equal as a whole, so "Name[de]=..."
        // is not taken for "Name".
        if (eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    return QStringList();
}

QStringList applicationFolders()
{
    QStringList folders;
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders << data + QStringLiteral("/applications");
    return folders;
}

QString desktopFilePath(const QString &desktopId)
{
    // The order of the folders decides: an entry in the user's own data folder hides one of the
    // same name installed for the system.
    for (const QString &folder : applicationFolders()) {
        const QString path = folder + QLatin1Char('/') + desktopId;
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

// The desktop entry that opens the MIME type by default: the user's and the system's
// choices (mimeapps.list) first, then the installed applications that declare it.
QString defaultDesktopFile(const QString &mimeType)
{
    QStringList lists;
    for (const QString &config : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        lists << config + QStringLiteral("/mimeapps.list");
    for (const QString &folder : applicationFolders())
        lists << folder + QStringLiteral("/mimeapps.list");
    for (const QString &list : lists) {
        // An entry may name an application that is no longer installed; it has no file in the
        // folders, so the next one is tried.
        for (const QString &id : keyValues(list, QStringLiteral("Default Applications"), mimeType)) {
            const QString path = desktopFilePath(id);
            if (!path.isEmpty())
                return path;
        }
    }
    for (const QString &folder : applicationFolders()) {
        const QString cache = folder + QStringLiteral("/mimeinfo.cache");
        for (const QString &id : keyValues(cache, QStringLiteral("MIME Cache"), mimeType)) {
            const QString path = desktopFilePath(id);
            if (!path.isEmpty())
                return path;
        }
    }
    return QString();
}

} // namespace

OfficePlatform::OfficePlatform(int probeTimeoutMs)
    : m_probeTimeoutMs(probeTimeoutMs)
{
}

OfficePlatform::~OfficePlatform() = default;

bool OfficePlatform::automationCurVer(const QString &progId, QString *value) const
{
    QString module;
    if (progId == QLatin1String("Word.Application"))
        module = QStringLiteral("libswlo.so");
    else if (progId == QLatin1String("Excel.Application"))
        module = QStringLiteral("libsclo.so");
    // An empty folder must be ruled out before the path is built, or the module would be looked
    // for in the root folder. When the answer is false, *value is left as it was.
    const QString folder = officeProgramFolder();
    if (module.isEmpty() || folder.isEmpty() || !QFileInfo::exists(folder + QLatin1Char('/') + module))
        return false;
    *value = progId + QStringLiteral(".16");
    return true;
}

QString OfficePlatform::ottHandlerName() const
{
    // Once a desktop file is found its name is final, even if empty; the office on the PATH is
    // asked only when there is no such file.
    const QString desktopFile = defaultDesktopFile(ottMimeType);
    if (!desktopFile.isEmpty())
        return keyValues(desktopFile, QStringLiteral("Desktop Entry"), QStringLiteral("Name")).join(QLatin1Char(';'));
    // No application of the desktop (an office without a screen installs none): the office on
    // the PATH, which makes and fills the templates, by the name it gives itself.
    const QString folder = officeProgramFolder();
    if (folder.isEmpty())
        return QString();
    return keyValues(folder + QStringLiteral("/bootstraprc"), QStringLiteral("Bootstrap"), QStringLiteral("ProductKey"))
        .join(QLatin1Char(';'));
}

bool OfficePlatform::officeSuiteAnswers(bool officeRunning) const
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return false;
    // A running office counts as an answer, so no second process is started beside it.
    if (officeRunning)
        return true;
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    // With the null device as input the probe cannot wait for someone to type.
    probe.setStandardInputFile(QProcess::nullDevice());
    probe.start(soffice, {QStringLiteral("--version")});
    if (!probe.waitForStarted(m_probeTimeoutMs))
        return false;
    // Starting and finishing each get the full timeout, so a call can block for twice that, plus
    // the second allowed after the kill.
    if (!probe.waitForFinished(m_probeTimeoutMs)) {
        probe.kill();
        // Gives the killed process time to end before the QProcess is destroyed.
        probe.waitForFinished(1000);
        return false;
    }
    const QString output = QString::fromLocal8Bit(probe.readAll());
    // The exit code means something only after a normal exit, so both are checked. The output
    // includes standard error, as the channels are merged.
    return probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0
           && output.contains(QLatin1String("Office"));
}

OfficePlatform *OfficePlatform::current()
{
    // The acquire pairs with the release in setCurrent, so a thread that sees the new pointer also
    // sees the object fully built.
    OfficePlatform *platform = installed.loadAcquire();
    return platform ? platform : &systemPlatform();
}

void OfficePlatform::setCurrent(OfficePlatform *platform)
{
    installed.storeRelease(platform);
}

QString officeProgramFolder()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return QString();
    // The command on the PATH is often a symbolic link: /usr/bin/soffice pointing to
    // /usr/lib/libreoffice/program/soffice gives /usr/lib/libreoffice/program, where the modules
    // and bootstraprc are looked for.
    return QFileInfo(QFileInfo(soffice).canonicalFilePath()).absolutePath();
}

bool installedOfficeRuns()
{
    const QString folder = officeProgramFolder();
    if (folder.isEmpty())
        return false;
    // A matching process name is not enough, since another installation may be running; its
    // program folder has to be the same too.
    for (const quint32 id : findProcessIds(QStringLiteral("soffice.bin"))) {
        if (processProgramFolder(id) == folder)
            return true;
    }
    return false;
}

int officeMajorVersion(const QString &curVer)
{
    // "Word.Application.16" splits into three parts and gives 16. A null text becomes "0", a
    // single part, and so gives -1; a third part that is no number gives 0.
    const QString text = curVer.isNull() ? QStringLiteral("0") : curVer;
    const QStringList parts = text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return -1;
    return parts.at(2).toInt();
}
