#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class OfficeProcess;
class QTemporaryDir;

// The program's one private office: a headless LibreOffice ("soffice.bin" beside the "soffice" on
// the PATH) with a fresh profile of its own, listening on the pipe "vexa-<pid>-<n>". It is started
// on first use from the GUI thread, ends with the program (also when the program is killed), and
// is never the user's own office: nothing of it is found or ended by name.
//
// A job that loses the office (the process ended, or one call took longer than the call limit,
// after which the process is killed by its id) fails; every object of the office is forgotten
// and the next job starts a new office.
class OfficeSession : public QObject
{
    Q_OBJECT
public:
    static OfficeSession &instance();

    // The translated "LibreOffice is not installed or cannot be started.".
    static QString notInstalledText();
    // Why the office did not start when a document or template asked for it, translated: the
    // temporary folder it works in lies on a full disk, which is named; else notInstalledText.
    static QString notStartedText();
    // Why a document export broke off for a reason the user was not told otherwise, translated:
    // the office stopped since the document began (documentBegins), the disk of the folder of
    // finished documents is full, else "The document could not be made from the template.".
    static QString documentFailedText();
    // Why a template did not open: the office stopped while it was loading it, else the file is
    // none the office opens.
    static QString templateFailedText(const QString &templatePath);
    // A document begins: the office stopping from now on is its cause of failure.
    void documentBegins() { m_lossesAtBegin = m_losses; }
    // Whether the office was lost since the document began.
    bool lostSinceBegin() const { return m_losses != m_lossesAtBegin; }
    // Why this program makes no office documents, translated, for the tooltip of a disabled
    // Documents button; empty when its office back end can start an office.
    static QString documentsUnavailableText();
    // The folder of the "soffice" on the PATH, symbolic links resolved; empty without one.
    static QString programFolder();
    // Removes what offices of earlier runs left when their program was killed: the profiles
    // "vexa-office-<pid>-*" (the office's own temporary files among them) in the temporary
    // folder and the pipes "OSL_PIPE_<uid>_vexa-<pid>-<n>", of programs no longer running. Run at
    // start-up.
    static void removeLeftovers();

    // Starts and reaches the office when none answers yet; true when one answers.
    bool start();
    bool isRunning() const;
    qint64 processId() const;
    QString lastError() const { return m_lastError; }
    QString profileFolder() const;

    // Closes the documents, ends the office (3 s), then SIGTERM and SIGKILL to its process;
    // removes the profile. Run after the event loop of the program and of each test program.
    void shutdown();
    // Whether the office that the last shutdown asked to end crashed on its way out, or left with
    // an error code.
    bool crashedAtEnd() const { return m_crashedAtEnd; }
    // The office was lost during a job: every object goes, the process is killed.
    void connectionLost();

    // Limits; tests shorten them.
    void setConnectTimeout(int ms) { m_connectTimeoutMs = ms; }
    void setCallTimeout(int ms) { m_callTimeoutMs = ms; }
    // Whether a new profile is seeded (the default); the speed measurement starts without.
    void setProfileSeeded(bool seeded) { m_seedProfile = seeded; }
    // Whether the running office's profile was seeded: then no document checks its spelling as
    // it is typed.
    bool profileSeeded() const { return m_profile && m_profileSeeded; }

    // How many operations reached an office document since the program started (each a round trip
    // to the office at least); the speed measurements read it.
    quint64 documentCalls() const { return m_documentCalls; }
    void countDocumentCall() { ++m_documentCalls; }

    // Marks one call into the office for the watchdog, which kills the office when it lasts
    // longer than the call limit. A call whose work grows with what it carries asks for that much
    // more time (moreMs); inside another call it lengthens the outer one.
    class CallScope
    {
    public:
        explicit CallScope(int moreMs = 0);
        ~CallScope();
        Q_DISABLE_COPY(CallScope)
    };

signals:
    void officeStarted(qint64 processId);

private:
    OfficeSession();
    ~OfficeSession() override;

    bool startProcess(const QString &programFolder);
    bool seedProfile(const QString &folder);
    static void dropTableFormats(const QString &folder);
    void killProcess();
    void removeProfile();
    void watch();
    void callBegins(int moreMs);
    void callEnds();

    std::unique_ptr<OfficeProcess> m_process;
    std::unique_ptr<QTemporaryDir> m_profile;
    QString m_pipeName;
    QString m_lastError;
    int m_pipeCounter = 0;
    int m_connectTimeoutMs = 20000;
    std::atomic<int> m_callTimeoutMs{60000};
    int m_callDepth = 0;
    quint64 m_documentCalls = 0;
    quint64 m_losses = 0;
    quint64 m_lossesAtBegin = 0;
    bool m_seedProfile = true;
    bool m_profileSeeded = false;
    bool m_crashedAtEnd = false;

    std::mutex m_watchLock;
    std::condition_variable m_watchWake;
    std::thread m_watchdog;
    bool m_watchStop = false;
    bool m_callActive = false;
    std::chrono::steady_clock::time_point m_callStarted;
    int m_callMoreMs = 0;
    std::atomic<qint64> m_watchedPid{0};
};
