/*
 * Brings a document before the user by the first way that works: the LibreOffice of the office's
 * program folder, the desktop's application for the file, or a message saying where the file is.
 * showNew and showForEditing walk these steps in that order; only showNew moves the file before
 * the message. Three replaceable handlers, kept for the whole process, can take the place of the
 * program start, the desktop's answer and the message. The rest names the files in the cache
 * folder and clears out old ones.
 */
#include "OfficeStarter.h"

#include "OfficeSession.h"
#include "classes/fileOpener.h"
#include "classes/mimeApplications.h"
#include "classes/Translator.h"
#include "classes/usefulFunctions.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

// The handler lives in a function's static, so it is built at first use and can be set from any
// other start-up code. An empty one means that the real desktop is used. desktopCheck() and
// nowhere() work the same way.
OfficeStarter::Starter &installed()
{
    static OfficeStarter::Starter starter;
    return starter;
}

OfficeStarter::DesktopCheck &desktopCheck()
{
    static OfficeStarter::DesktopCheck check;
    return check;
}

OfficeStarter::Nowhere &nowhere()
{
    static OfficeStarter::Nowhere handler;
    return handler;
}

// A variable that is set but empty counts as no display.
bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

// Returns the handler that was in place, so that a caller can put it back afterwards. The other
// two setters do the same.
OfficeStarter::Starter OfficeStarter::setStarter(Starter starter)
{
    Starter previous = installed();
    installed() = std::move(starter);
    return previous;
}

OfficeStarter::DesktopCheck OfficeStarter::setDesktopCheck(DesktopCheck check)
{
    DesktopCheck previous = desktopCheck();
    desktopCheck() = std::move(check);
    return previous;
}

OfficeStarter::Nowhere OfficeStarter::setNowhere(Nowhere handler)
{
    Nowhere previous = nowhere();
    nowhere() = std::move(handler);
    return previous;
}

bool OfficeStarter::canShow()
{
    if (!hasDisplay())
        return false;
    // A starter put in place stands for a desktop LibreOffice.
    if (installed())
        return true;
    const QString folder = OfficeSession::programFolder();
    // An empty folder name has to be ruled out first, because QDir would take it as the current
    // directory.
    return !folder.isEmpty() && !QDir(folder).entryList({QStringLiteral("libvclplug_*")}, QDir::Files).isEmpty();
}

bool OfficeStarter::desktopCanShow(const QString &path)
{
    // A check put in place decides alone, before the opener and the display are looked at.
    if (desktopCheck())
        return desktopCheck()(path);
    if (fileOpener::isReplaced())
        return true;
    if (!hasDisplay())
        return false;
    const QString office = OfficeSession::programFolder();
    for (const mimeApplications::Application &application : mimeApplications::forFile(path)) {
        QString program;
        QStringList arguments;
        // An application whose command line cannot be built for this file is passed over, as is
        // one whose program is not found.
        if (!mimeApplications::commandLine(application, path, &program, &arguments))
            continue;
        const QString found = QStandardPaths::findExecutable(program);
        if (found.isEmpty())
            continue;
        // "libreoffice", "soffice" and the like of the office without a screen show nothing.
        const QString folder = QFileInfo(QFileInfo(found).canonicalFilePath()).absolutePath();
        // The folder compared is that of the real file behind any links, so a link in /usr/bin
        // that leads into the office's folder is still recognised. When no office folder is known,
        // the first program found is enough.
        if (office.isEmpty() || folder != office)
            return true;
    }
    return false;
}

// True means that the handler was called, not that the document was shown.
bool OfficeStarter::tellWhere(const QString &path, const QString &notKept)
{
    if (!nowhere()) {
        qWarning() << "OfficeStarter: nothing here can show" << path;
        return false;
    }
    nowhere()(path, notKept);
    return true;
}

bool OfficeStarter::moveWhole(const QString &path, const QString &target, QString *why)
{
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(target);
    if (::rename(from.constData(), to.constData()) == 0)
        return true;
    // Kept at once, since later calls may overwrite errno.
    const int renameError = errno;
    const QString folder = QFileInfo(target).absolutePath();
    // Only EXDEV, a target on another file system, is worth a copy; any other error ends the move
    // with the original untouched.
    if (renameError != EXDEV) {
        *why = usefulFunctions::writeFailureText(folder, renameError);
        return false;
    }
    // Another disk: a copy that is whole before it takes its name, and only then the original goes.
    // Every write and the flush to the disk are checked, and the copy's size: a full disk can
    // leave a file of no bytes behind a write that seemed to succeed.
    QFile source(path);
    // The partial file lies beside the target, so the rename that ends the copy stays on one file
    // system and replaces the name in one step.
    const QString partial = target + QStringLiteral(".part");
    QFile copy(partial);
    // Unbuffered, so that each write reaches the system at once: its result shows a failure there,
    // and fsync has no data left waiting in Qt.
    bool copied = source.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    while (copied && !source.atEnd()) {
        const QByteArray block = source.read(1024 * 1024);
        copied = !block.isEmpty() && copy.write(block) == block.size();
    }
    // Stays 0 when only the size check or the final rename fails later; the message then uses EIO.
    int error = copied ? 0 : errno;
    if (copied && ::fsync(copy.handle()) != 0) {
        error = errno;
        copied = false;
    }
    copy.close();
    copied = copied && QFileInfo(partial).size() == source.size()
             && ::rename(QFile::encodeName(partial).constData(), to.constData()) == 0;
    if (!copied) {
        QFile::remove(partial);
        *why = usefulFunctions::diskFull(folder) ? usefulFunctions::diskFullText(folder)
                                                 : usefulFunctions::writeFailureText(folder, error ? error : EIO);
        return false;
    }
    // The target is whole by now, so an original that cannot be removed is only logged and the
    // move still counts as done.
    if (!QFile::remove(path))
        qWarning() << "OfficeStarter: the shown copy stays:" << path;
    return true;
}

bool OfficeStarter::showNew(const QString &path)
{
    if (canShow())
        return start({QStringLiteral("-n"), path});
    if (desktopCanShow(path))
        return fileOpener::open(path);
    // Shown documents go with the cache: this one is kept where the user finds it again.
    QString kept = QDir(keptFolder()).filePath(QFileInfo(path).fileName());
    // A kept document is not overwritten: if "a.b.odt" is taken, "a.b (2).odt" is tried, then "a.b
    // (3).odt". completeBaseName cuts only at the last dot.
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = QDir(keptFolder()).filePath(QStringLiteral("%1 (%2).%3").arg(QFileInfo(path).completeBaseName()).arg(n).arg(QFileInfo(path).suffix()));
    QString why;
    if (!QDir().mkpath(keptFolder())) {
        why = usefulFunctions::diskFull(keptFolder()) ? usefulFunctions::diskFullText(keptFolder())
                                                      : usefulFunctions::folderUnwritableText(keptFolder());
    } else if (moveWhole(path, kept, &why)) {
        return tellWhere(kept);
    }
    qWarning().noquote() << "OfficeStarter: the document" << path << "cannot be kept in" << keptFolder() << why;
    // Whole where it was made: the user learns that it is not where documents are kept.
    const QString notKept = trc(QStringLiteral("The document \"%1\" could not be kept in the folder %2."))
                                .arg(QFileInfo(path).fileName(), QDir::toNativeSeparators(keptFolder()))
                            + (why.isEmpty() ? QString() : QLatin1Char('\n') + why) + QLatin1Char('\n')
                            + trc(QStringLiteral("Until tomorrow it is in the folder %1."))
                                  .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    // The file was not moved, so its old path is passed on, and a told user still makes this
    // return true.
    return tellWhere(path, notKept);
}

bool OfficeStarter::showForEditing(const QString &path)
{
    if (canShow())
        return start({QStringLiteral("-o"), path});
    if (desktopCanShow(path))
        return fileOpener::open(path);
    // Unlike in showNew the file is not moved, because it is to be worked on in place.
    return tellWhere(path);
}

bool OfficeStarter::start(const QStringList &arguments)
{
    const QString program = OfficeSession::programFolder() + QStringLiteral("/soffice");
    // An installed starter gets the same program and arguments, but none of the environment set up
    // below.
    if (installed())
        return installed()(program, arguments);
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removed from the child's copy only; this program's own environment keeps it.
    environment.remove(QStringLiteral("URE_BOOTSTRAP"));
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    // True says that the process was launched, not that the document could be opened.
    const bool started = process.startDetached();
    if (!started)
        qWarning() << "OfficeStarter::start: cannot start" << program << arguments;
    return started;
}

QString OfficeStarter::shownFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/documents");
}

QString OfficeStarter::keptFolder()
{
    return usefulFunctions::documentsFolder() + QStringLiteral("/Vexa");
}

QString OfficeStarter::shownFilePath(const QString &templateName, const QString &suffix)
{
    QDir().mkpath(shownFolder());
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    const QString base = shownFolder() + QLatin1Char('/') + templateName + QLatin1Char(' ') + stamp;
    QString path = base + QLatin1Char('.') + suffix;
    // The stamp counts whole seconds, so a second file of one template within the same second gets
    // " (2)" before its suffix, the next " (3)".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = base + QStringLiteral(" (%1).").arg(n) + suffix;
    return path;
}

void OfficeStarter::removeOldShownFiles()
{
    const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
    // Hidden adds the names that start with a dot, which QDir would leave out; subfolders are not
    // entered.
    const QFileInfoList files = QDir(shownFolder()).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &file : files) {
        // Age goes by the last change, so a document saved again within the day stays.
        if (file.lastModified() < dayAgo)
            QFile::remove(file.absoluteFilePath());
    }
}
