#include "OfficeSession.h"

#include "OfficeBackend.h"
#include "OfficeProcess.h"
#include "classes/OfficePlatform.h"
#include "classes/Translator.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QUrl>

#include <algorithm>
#include <csignal>
#include <sys/types.h>

namespace {

const char kProfileSeed[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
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
    static OfficeSession *session = new OfficeSession;
    return *session;
}

OfficeSession::OfficeSession() = default;

OfficeSession::~OfficeSession() = default;

QString OfficeSession::notInstalledText()
{
    const QString text = QStringLiteral("LibreOffice is not installed or cannot be started.");
    return Translator::instance ? Translator::instance->trCurrent(text) : text;
}

QString OfficeSession::documentFailedText()
{
    const QString text = QStringLiteral("The document could not be made from the template.");
    return Translator::instance ? Translator::instance->trCurrent(text) : text;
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

bool OfficeSession::isRunning() const
{
    OfficeBackend *backend = OfficeBackend::current();
    if (!backend->isConnected())
        return false;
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
    if (m_process)
        connectionLost();
    const QString folder = programFolder();
    if (folder.isEmpty() || !QFileInfo::exists(folder + QStringLiteral("/soffice.bin"))
        || !QFileInfo::exists(folder + QStringLiteral("/fundamentalrc"))) {
        m_lastError = QStringLiteral("no LibreOffice (soffice.bin, fundamentalrc) beside an soffice on the PATH");
        return false;
    }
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
            if (m_process->waitForFinished(50))
                break;
            if (waited.elapsed() > m_connectTimeoutMs) {
                m_lastError = QStringLiteral("the office does not answer: %1").arg(error);
                qWarning() << "OfficeSession::start:" << m_lastError;
                killProcess();
                removeProfile();
                return false;
            }
        }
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
    if (!m_profile) {
        m_profile = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vexa-office-XXXXXX"));
        if (!m_profile->isValid() || !seedProfile(m_profile->path())) {
            m_lastError = QStringLiteral("cannot make the office profile");
            m_profile.reset();
            return false;
        }
        m_profileSeeded = m_seedProfile;
    }
    m_pipeName = QStringLiteral("vexa-%1-%2").arg(QCoreApplication::applicationPid()).arg(++m_pipeCounter);
    m_process = std::make_unique<OfficeProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("URE_BOOTSTRAP"));
    if (QTextCodec::codecForLocale()->mibEnum() != 106)
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    m_process->setProcessEnvironment(environment);
    m_process->setStandardInputFile(QProcess::nullDevice());
    QProcess *process = m_process.get();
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
    m_watchedPid = m_process->processId();
    if (!m_watchdog.joinable())
        m_watchdog = std::thread([this] { watch(); });
    return true;
}

bool OfficeSession::seedProfile(const QString &folder)
{
    if (!QDir().mkpath(folder + QStringLiteral("/user")))
        return false;
    if (!m_seedProfile)
        return true;
    QFile file(folder + QStringLiteral("/user/registrymodifications.xcu"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(kProfileSeed) == qint64(sizeof(kProfileSeed) - 1);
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
        CallScope scope;
        backend->terminate();
    }
    backend->disconnect();
    m_crashedAtEnd = false;
    if (m_process) {
        const qint64 pid = m_process->processId();
        if (m_process->waitForFinished(3000)) {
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
    OfficeBackend::current()->disconnect();
    killProcess();
    removeProfile();
}

void OfficeSession::killProcess()
{
    m_watchedPid = 0;
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        ::kill(pid_t(m_process->processId()), SIGKILL);
        m_process->waitForFinished(3000);
    }
    m_process.reset();
}

void OfficeSession::removeProfile()
{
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
    if (m_callDepth++ > 0) {
        if (moreMs <= 0)
            return;
        std::lock_guard<std::mutex> lock(m_watchLock);
        m_callMoreMs += moreMs;
    } else {
        std::lock_guard<std::mutex> lock(m_watchLock);
        m_callActive = true;
        m_callStarted = std::chrono::steady_clock::now();
        m_callMoreMs = std::max(moreMs, 0);
    }
    m_watchWake.notify_all();
}

void OfficeSession::callEnds()
{
    if (--m_callDepth > 0)
        return;
    std::lock_guard<std::mutex> lock(m_watchLock);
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
        const auto deadline = [this] {
            return m_callStarted + std::chrono::milliseconds(qint64(m_callTimeoutMs.load()) + m_callMoreMs);
        };
        if (m_watchWake.wait_until(lock, deadline()) == std::cv_status::timeout && m_callActive
            && std::chrono::steady_clock::now() >= deadline()) {
            const qint64 pid = m_watchedPid;
            if (pid > 0)
                ::kill(pid_t(pid), SIGKILL);
            m_callActive = false;
        }
    }
}
