/*
 * Runs one headless office for the whole program: makes a throw-away profile, starts the process
 * on a pipe named after the program's process id, and tries to connect until the office answers,
 * ends or runs out of time. Calls into the office are bracketed by CallScope, whose start time and
 * extra allowance a watchdog thread reads under m_watchLock; an overdue call gets the process
 * killed by its id. The calling thread then finds the process gone, and connectionLost() counts
 * the loss and clears everything for a new start. The message texts read that count to tell a lost
 * office from a full disk or a bad template. shutdown() has to run last, as it also joins the
 * watchdog.
 */
#include "OfficeSession.h"

#include "OfficeBackend.h"
#include "OfficeProcess.h"
#include "classes/OfficePlatform.h"
#include "OfficeStarter.h"
#include "classes/Translator.h"
#include "classes/usefulFunctions.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Opening of both profiles below; adjacent string literals join into one, so each profile still
// needs its own closing items tag.
#define VEXA_PROFILE_HEAD                                                                                             \
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"                                                                    \
    "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "       \
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
// The private office locks no file it opens: no ".~lock.<name>#" is left beside a template, in a
// project's folder, or in the folder of finished documents when it is killed.
#define VEXA_PROFILE_NO_LOCKS                                                                                         \
    "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"UseLocking\" "                           \
    "oor:op=\"fuse\"><value>false</value></prop></item>\n"                                                            \
    "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"UseDocumentOOoLockFile\" "               \
    "oor:op=\"fuse\"><value>false</value></prop></item>\n"                                                            \
    "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"UseDocumentSystemFileLocking\" "         \
    "oor:op=\"fuse\"><value>false</value></prop></item>\n"

// Even a profile made without the seed turns file locking off. This and kProfileSeed must stay
// char arrays, because seedProfile() compares the bytes written with their sizeof.
const char kUnseededProfile[] = VEXA_PROFILE_HEAD VEXA_PROFILE_NO_LOCKS "</oor:items>\n";

// Turns off recovery, autosave, spell checking while typing and macro execution. Callers rely on
// the spelling entry through profileSeeded(), so it cannot go without changing that promise.
const char kProfileSeed[] =
    VEXA_PROFILE_HEAD VEXA_PROFILE_NO_LOCKS
    "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" "
    "oor:op=\"fuse\"><value>99.0</value></prop></item>\n"
    "<item oor:path=\"/org.openoffice.Office.Recovery/RecoveryInfo\"><prop oor:name=\"Enabled\" "
    "oor:op=\"fuse\"><value>false</value></prop></item>\n"
    "<item oor:path=\"/org.openoffice.Office.Recovery/AutoSave\"><prop oor:name=\"Enabled\" "
    "oor:op=\"fuse\"><value>false</value></prop></item>\n"
    "<item oor:path=\"/org.openoffice.Office.Linguistic/SpellChecking\"><prop oor:name=\"IsSpellAuto\" "
    "oor:op=\"fuse\"><value>false</value></prop></item>\n"
    "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\"><prop oor:name=\"MacroSecurityLevel\" "
    "oor:op=\"fuse\"><value>3</value></prop></item>\n"
    "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\"><prop "
    "oor:name=\"DisableMacrosExecution\" oor:op=\"fuse\"><value>true</value></prop></item>\n"
    "</oor:items>\n";

// The office asks to be started again after it made a new profile.
const int kRestartExitCode = 81;

// Takes whatever bytes have arrived, so a line that comes in two reads is logged as two entries.
// Blank lines are dropped.
void logOutput(const QByteArray &bytes)
{
    for (const QByteArray &line : bytes.split('\n')) {
        if (!line.trimmed().isEmpty())
            qDebug().noquote() << "office:" << QString::fromLocal8Bit(line);
    }
}

} // namespace

OfficeSession &OfficeSession::instance()
{
    // Allocated once and never deleted, so no destructor runs at exit; ending the office and
    // joining the watchdog is left to shutdown().
    static OfficeSession *session = new OfficeSession;
    return *session;
}

OfficeSession::OfficeSession() = default;

// Defined here and not in the header, where OfficeProcess and QTemporaryDir are only declared and
// a unique_ptr could not delete them.
OfficeSession::~OfficeSession() = default;

QString OfficeSession::notInstalledText()
{
    const QString text = QStringLiteral("LibreOffice is not installed or cannot be started.");
    // Falls back to the English text while no Translator exists.
    return Translator::instance ? Translator::instance->trCurrent(text) : text;
}

QString OfficeSession::notStartedText()
{
    // The profile is made in this folder, so a full disk here stops the office even when
    // LibreOffice is installed.
    const QString temporary = QDir::tempPath();
    if (!usefulFunctions::diskFull(temporary))
        return notInstalledText();
    return trc(QStringLiteral("LibreOffice cannot be started: there is not enough space on the disk at %1."))
        .arg(QDir::toNativeSeparators(temporary));
}

QString OfficeSession::documentFailedText()
{
    // The first cause that holds is the one told: a lost office is reported even if the disk is
    // full as well. The answer depends on documentBegins() having been called when the document
    // began.
    if (instance().lostSinceBegin())
        return trc(QStringLiteral("The office stopped while it was making the document. It starts anew with the next one."));
    const QString folder = OfficeStarter::shownFolder();
    if (usefulFunctions::diskFull(folder))
        return usefulFunctions::diskFullText(folder);
    return trc(QStringLiteral("The document could not be made from the template."));
}

QString OfficeSession::templateFailedText(const QString &templatePath)
{
    if (instance().lostSinceBegin())
        return trc(QStringLiteral("The office stopped while it was opening the template %1. It starts anew with the next document."))
            .arg(QDir::toNativeSeparators(templatePath));
    return trc(QStringLiteral("Cannot open file")) + QLatin1Char('\n') + QDir::toNativeSeparators(templatePath);
}

QString OfficeSession::documentsUnavailableText()
{
    if (OfficeBackend::current()->canStart())
        return QString();
    const QString text = QStringLiteral("Documents cannot be made: this program has no office support");
    return Translator::instance ? Translator::instance->trCurrent(text) : text;
}

QString OfficeSession::programFolder()
{
    return officeProgramFolder();
}

namespace {

// Whether no process of that id runs (a process of another user counts as running).
bool processGone(const QString &digits)
{
    bool ok = false;
    const qint64 pid = digits.toLongLong(&ok);
    // Signal 0 delivers nothing and only tests for the process. ESRCH means there is none, while
    // EPERM means it exists under another user, so its files stay. Digits too long for a number
    // fail the conversion and count as not gone.
    return ok && pid > 0 && pid != QCoreApplication::applicationPid() && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

void OfficeSession::removeLeftovers()
{
    // Matches the template in startProcess(), with the six characters QTemporaryDir puts in place
    // of XXXXXX: "vexa-office-4711-AbCdEf" gives process 4711. Change both together, or leftovers
    // are no longer found.
    static const QRegularExpression profile(QStringLiteral("^vexa-office-(\\d+)-[A-Za-z0-9]{6}$"));
    const QDir temporary(QDir::tempPath());
    // Symbolic links are left out, so a link with a matching name never leads the recursive
    // removal to another folder.
    for (const QFileInfo &entry : temporary.entryInfoList({QStringLiteral("vexa-office-*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const QRegularExpressionMatch match = profile.match(entry.fileName());
        if (match.hasMatch() && processGone(match.captured(1))) {
            qDebug().noquote() << "removing the office profile of an ended run:" << entry.absoluteFilePath();
            usefulFunctions::removeDirRecursive(QDir(entry.absoluteFilePath()));
        }
    }
    // The office makes its pipes in the system's temporary folder, whatever TMPDIR says.
    const QString prefix = QStringLiteral("OSL_PIPE_%1_vexa-").arg(::getuid());
    // The tail is the pipe name from startProcess(): "OSL_PIPE_1000_vexa-4711-2" belongs to user
    // 1000 and process 4711, and was its second start.
    const QRegularExpression pipe(QStringLiteral("^") + QRegularExpression::escape(prefix) + QStringLiteral("(\\d+)-\\d+$"));
    // A set, so that /tmp is searched once when it is also the temporary folder.
    QSet<QString> folders{temporary.absolutePath(), QStringLiteral("/tmp")};
    for (const QString &folder : qAsConst(folders)) {
        // QDir::System is needed to have sockets listed; QDir::Files alone would pass over them.
        for (const QFileInfo &entry : QDir(folder).entryInfoList({prefix + QLatin1Char('*')}, QDir::System | QDir::Files)) {
            const QRegularExpressionMatch match = pipe.match(entry.fileName());
            if (match.hasMatch() && !entry.isDir() && processGone(match.captured(1)))
                QFile::remove(entry.absoluteFilePath());
        }
    }
}

bool OfficeSession::isRunning() const
{
    OfficeBackend *backend = OfficeBackend::current();
    if (!backend->isConnected())
        return false;
    // A back end without a process of its own runs as long as it is connected. Otherwise both must
    // hold, since a connection can still look open after the process died.
    return !backend->usesProcess() || (m_process && m_process->state() == QProcess::Running);
}

qint64 OfficeSession::processId() const
{
    return m_process ? m_process->processId() : 0;
}

QString OfficeSession::profileFolder() const
{
    return m_profile ? m_profile->path() : QString();
}

// Gives up on the first failure with the reason in m_lastError; only an office that exits with
// kRestartExitCode gets a second attempt.
bool OfficeSession::start()
{
    OfficeBackend *backend = OfficeBackend::current();
    if (isRunning())
        return true;
    m_lastError.clear();
    if (!backend->canStart()) {
        m_lastError = QStringLiteral("this build has no office back end");
        return false;
    }
    if (!backend->usesProcess())
        return backend->connect(QString(), QString(), &m_lastError);
    // A process left over here has ended or lost its connection. Clearing it through
    // connectionLost() also counts a loss, so a document already begun sees it in
    // lostSinceBegin().
    if (m_process)
        connectionLost();
    const QString folder = programFolder();
    if (folder.isEmpty() || !QFileInfo::exists(folder + QStringLiteral("/soffice.bin"))
        || !QFileInfo::exists(folder + QStringLiteral("/fundamentalrc"))) {
        m_lastError = QStringLiteral("no LibreOffice (soffice.bin, fundamentalrc) beside an soffice on the PATH");
        return false;
    }
    // The second attempt keeps the profile of the first, which is the one the office asked to be
    // restarted with, but gets a new process and a new pipe name.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!startProcess(folder))
            return false;
        QElapsedTimer waited;
        waited.start();
        QString error;
        while (true) {
            if (backend->connect(folder, m_pipeName, &error)) {
                qDebug() << "OfficeSession::start: office" << processId() << "answers on" << m_pipeName << "after"
                         << waited.elapsed() << "ms";
                dropTableFormats(m_profile->path());
                emit officeStarted(processId());
                return true;
            }
            // Serves as the pause between two tries to connect and also notices an office that has
            // ended, so the loop does not sit out the whole time limit for a dead process.
            if (m_process->waitForFinished(50))
                break;
            // The limit is counted anew for each attempt; with 20000 ms, an office that restarts
            // once may take up to about 40 seconds in all.
            if (waited.elapsed() > m_connectTimeoutMs) {
                m_lastError = QStringLiteral("the office does not answer: %1").arg(error);
                qWarning() << "OfficeSession::start:" << m_lastError;
                killProcess();
                removeProfile();
                return false;
            }
        }
        // A crash becomes -1, which cannot equal the restart code. The code must be read before
        // killProcess() destroys the process object.
        const int code = m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
        killProcess();
        if (code != kRestartExitCode || attempt > 0) {
            m_lastError = QStringLiteral("the office ended with code %1").arg(code);
            qWarning() << "OfficeSession::start:" << m_lastError;
            removeProfile();
            return false;
        }
        qDebug() << "OfficeSession::start: the office asks to be started again";
    }
    return false;
}

bool OfficeSession::startProcess(const QString &folder)
{
    // A profile that already exists is used again as it is, without another seeding; this is the
    // case on the second attempt of start().
    if (!m_profile) {
        // Named by the program's process, so that a later run can tell a profile left by a killed
        // one from the profile of a program still running.
        m_profile = std::make_unique<QTemporaryDir>(
            QDir::tempPath() + QStringLiteral("/vexa-office-%1-XXXXXX").arg(QCoreApplication::applicationPid()));
        if (!m_profile->isValid() || !seedProfile(m_profile->path())) {
            m_lastError = QStringLiteral("cannot make the office profile");
            m_profile.reset();
            return false;
        }
        // Remembers how this profile was made, as setProfileSeeded() may change the wish while the
        // office runs.
        m_profileSeeded = m_seedProfile;
    }
    // The counter is never reset, so each start listens on a name of its own: "vexa-4711-1", then
    // "vexa-4711-2". A new office cannot be confused with the pipe of the one before.
    m_pipeName = QStringLiteral("vexa-%1-%2").arg(QCoreApplication::applicationPid()).arg(++m_pipeCounter);
    m_process = std::make_unique<OfficeProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An inherited value could point the office at the bootstrap settings of another installation.
    environment.remove(QStringLiteral("URE_BOOTSTRAP"));
    // 106 is the registered number of UTF-8. Under any other locale encoding the office is given a
    // UTF-8 locale, so that file names outside that encoding can still be expressed.
    if (QTextCodec::codecForLocale()->mibEnum() != 106)
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // The office's own temporary files ("lu*.tmp") go inside its profile, and go with it.
    const QString temporary = m_profile->path() + QStringLiteral("/tmp");
    // If the folder cannot be made, the office keeps the inherited TMPDIR and still starts.
    if (QDir().mkpath(temporary))
        environment.insert(QStringLiteral("TMPDIR"), temporary);
    m_process->setProcessEnvironment(environment);
    m_process->setStandardInputFile(QProcess::nullDevice());
    QProcess *process = m_process.get();
    // The process is also the context object of both connections, so they end with it and the
    // captured pointer cannot outlive it.
    QObject::connect(process, &QProcess::readyReadStandardOutput, process,
                     [process] { logOutput(process->readAllStandardOutput()); });
    QObject::connect(process, &QProcess::readyReadStandardError, process,
                     [process] { logOutput(process->readAllStandardError()); });
    const QStringList arguments = {
        QStringLiteral("--headless"), QStringLiteral("--invisible"), QStringLiteral("--nocrashreport"),
        QStringLiteral("--nodefault"), QStringLiteral("--nofirststartwizard"), QStringLiteral("--nologo"),
        QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
        QStringLiteral("--accept=pipe,name=%1;urp;StarOffice.ComponentContext").arg(m_pipeName),
        QStringLiteral("-env:UserInstallation=")
            + QString::fromLatin1(QUrl::fromLocalFile(m_profile->path()).toEncoded())};
    m_process->start(folder + QStringLiteral("/soffice.bin"), arguments);
    if (!m_process->waitForStarted(10000)) {
        m_lastError = QStringLiteral("the office cannot be started: %1").arg(m_process->errorString());
        qWarning() << "OfficeSession::startProcess:" << m_lastError;
        m_process.reset();
        removeProfile();
        return false;
    }
    // The watchdog knows the office by this number alone and never touches the QProcess, which
    // belongs to the thread that made it.
    m_watchedPid = m_process->processId();
    // One watchdog serves all offices in turn: it outlives a lost office and is joined in
    // shutdown(), after which the next start makes a new one.
    if (!m_watchdog.joinable())
        m_watchdog = std::thread([this] { watch(); });
    return true;
}

bool OfficeSession::seedProfile(const QString &folder)
{
    if (!QDir().mkpath(folder + QStringLiteral("/user")))
        return false;
    QFile file(folder + QStringLiteral("/user/registrymodifications.xcu"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The terminating zero is not written, hence sizeof less one. A short write counts as failure
    // and makes startProcess() drop the profile.
    const bool written = m_seedProfile ? file.write(kProfileSeed) == qint64(sizeof(kProfileSeed) - 1)
                                       : file.write(kUnseededProfile) == qint64(sizeof(kUnseededProfile) - 1);
    // Flushed here: a buffered write the disk refuses would pass unseen at close.
    return written && file.flush();
}

void OfficeSession::dropTableFormats(const QString &folder)
{
    // Every text document the office opens reads the table formats of the profile, and every
    // copy or store walks through each of their cells' styles: most of the time of storing a
    // small document. No document we make picks a table format from this list (a template keeps
    // those of its own tables), so an empty list is read instead of the office's sample formats.
    // The office copies them into a new profile when it first starts, so they go after that.
    QFile formats(folder + QStringLiteral("/user/config/autotbl.fmt"));
    if (formats.exists() && !formats.resize(0))
        qWarning() << "OfficeSession::dropTableFormats: cannot empty" << formats.fileName();
}

void OfficeSession::shutdown()
{
    OfficeBackend *backend = OfficeBackend::current();
    if (backend->isConnected() && (!m_process || m_process->state() == QProcess::Running)) {
        // An office that hangs while closing is also killed at the call limit, which is why the
        // watchdog is stopped only further down.
        CallScope scope;
        backend->terminate();
    }
    backend->disconnect();
    m_crashedAtEnd = false;
    if (m_process) {
        // Read before waiting, as the id becomes 0 once the process has finished.
        const qint64 pid = m_process->processId();
        if (m_process->waitForFinished(3000)) {
            // Judges only an office that left within the 3 seconds; one that has to be signalled
            // leaves the flag false.
            m_crashedAtEnd = m_process->exitStatus() != QProcess::NormalExit || m_process->exitCode() != 0;
            if (m_crashedAtEnd)
                qWarning() << "OfficeSession::shutdown: the office" << pid << "ended with a crash or code"
                           << m_process->exitCode();
        } else if (pid > 0) {
            ::kill(pid_t(pid), SIGTERM);
            if (!m_process->waitForFinished(1000)) {
                ::kill(pid_t(pid), SIGKILL);
                m_process->waitForFinished(1000);
            }
        }
        m_process.reset();
    }
    m_watchedPid = 0;
    removeProfile();
    {
        // Set under the lock, so that the change cannot fall between the watchdog's test of the
        // flag and its wait, where the wake-up would be missed and join() would block.
        std::lock_guard<std::mutex> lock(m_watchLock);
        m_watchStop = true;
    }
    m_watchWake.notify_all();
    if (m_watchdog.joinable())
        m_watchdog.join();
    m_watchStop = false;
}

void OfficeSession::connectionLost()
{
    qWarning() << "OfficeSession::connectionLost: the office" << processId() << "is lost; the next job starts anew";
    // Makes lostSinceBegin() true until the next documentBegins(): begun at 2 losses, now 3.
    ++m_losses;
    OfficeBackend::current()->disconnect();
    // The process goes before the profile, so that it writes nothing more into a folder being
    // removed.
    killProcess();
    removeProfile();
}

void OfficeSession::killProcess()
{
    // Cleared first, so that an overdue call does not signal a number the system may since have
    // given to another process.
    m_watchedPid = 0;
    if (!m_process)
        return;
    // Without a running process the id is 0, and kill() with 0 would signal the program's own
    // process group.
    if (m_process->state() != QProcess::NotRunning) {
        ::kill(pid_t(m_process->processId()), SIGKILL);
        m_process->waitForFinished(3000);
    }
    m_process.reset();
}

void OfficeSession::removeProfile()
{
    // QTemporaryDir deletes the folder with all its contents when it is destroyed.
    m_profile.reset();
}

OfficeSession::CallScope::CallScope(int moreMs)
{
    OfficeSession::instance().callBegins(moreMs);
}

OfficeSession::CallScope::~CallScope()
{
    OfficeSession::instance().callEnds();
}

void OfficeSession::callBegins(int moreMs)
{
    // The depth needs no lock because the watchdog does not read it; the fields set below are
    // shared with it. A nested call without extra time changes nothing, so the clock runs on from
    // the outermost call.
    if (m_callDepth++ > 0) {
        if (moreMs <= 0)
            return;
        std::lock_guard<std::mutex> lock(m_watchLock);
        // Added time stays with the outer call after the inner one ends. An outer call asking 5000
        // ms and an inner one 2000 ms, with a limit of 60000, fall due 67 seconds after the outer
        // one began.
        m_callMoreMs += moreMs;
    } else {
        std::lock_guard<std::mutex> lock(m_watchLock);
        m_callActive = true;
        m_callStarted = std::chrono::steady_clock::now();
        m_callMoreMs = std::max(moreMs, 0);
    }
    // Wakes the watchdog from its idle wait, or has it work out the deadline again.
    m_watchWake.notify_all();
}

void OfficeSession::callEnds()
{
    if (--m_callDepth > 0)
        return;
    std::lock_guard<std::mutex> lock(m_watchLock);
    // No wake-up is needed: the watchdog comes round at the old deadline at the latest and finds
    // no active call.
    m_callActive = false;
}

void OfficeSession::watch()
{
    std::unique_lock<std::mutex> lock(m_watchLock);
    while (!m_watchStop) {
        if (!m_callActive) {
            m_watchWake.wait(lock);
            continue;
        }
        // Worked out anew at each use, since the limit, the start and the extra time may all
        // change while the watchdog waits and has released the lock.
        const auto deadline = [this] {
            return m_callStarted + std::chrono::milliseconds(qint64(m_callTimeoutMs.load()) + m_callMoreMs);
        };
        // A timeout alone is not enough: by the time the lock is taken again the call may have
        // ended, or been lengthened or replaced by a newer one.
        if (m_watchWake.wait_until(lock, deadline()) == std::cv_status::timeout && m_callActive
            && std::chrono::steady_clock::now() >= deadline()) {
            const qint64 pid = m_watchedPid;
            // 0 means no office process is being watched, as with a back end that uses none.
            if (pid > 0)
                ::kill(pid_t(pid), SIGKILL);
            // Each overdue call is dealt with once; left active, its past deadline would keep this
            // loop spinning. Clearing up is left to the calling thread.
            m_callActive = false;
        }
    }
}
