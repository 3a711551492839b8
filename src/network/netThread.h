#pragma once

#include "classes/Enums.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>

class QTcpSocket;
class QTimer;
class QUdpSocket;

// The connection of a remote project. The thread asks the middler hosts over UDP where the
// project's server is, connects a TCP socket to one of the server's LAN addresses or, when the
// connection type allows it, to the middler that answered, which relays the traffic; then it logs
// in, carries the requests of the windows and hands back the server's answers, and keeps the
// connection alive.
//
// The object lives in its own thread: the main window reaches it only through the queue* calls
// below, each of which runs one of its slots in that thread (setConnectionParams, lookForServer,
// setCredentials, connectToServer, clearConnectionParams, request, disconnectFromServer (the
// caller waits for it), preparingToDie), and hears from it only through its signals. Every wait is a timer of the thread's own event loop, so the
// thread ends at once when it is told to.
class netThread : public QThread
{
    Q_OBJECT
public:
    // The project's name, the middler hosts (addresses or host names), whether the user wants to be
    // told of other users' changes, and the local UDP port (0: any free port). The owner connects
    // the signals, then starts the thread, which binds the UDP socket and reports it by Bound.
    netThread(const QString &projectName, const QStringList &middlers, bool notify, int localPort);
    ~netThread() override;

    // Read from the main window's thread.
    QString projectName() const;
    QString login() const;
    // The server's address that accepted the connection; empty through a middler or without one.
    QString lanAddress() const;
    // The server's file port from its last description.
    quint16 filePort() const;
    bool notify() const { return m_notify; }
    int localPort() const { return m_localPort; }
    QString machineIdentity() const { return m_machine; }
    // Whether the UDP socket is bound; the result of the bind comes as Bound first.
    bool isBound() const { return m_bound.load(); }

    // Why the connection ended, read by the main window when it hears of the end.
    // LR_NotFound: no middler answered the search for the server, or none is set.
    // LR_LanRefused: no address of the local network took the connection, and the connection
    // may not go through a middler.
    // LR_NotAnswer: the server sent what is no answer of a project server (a message too long,
    // too short or without its marker). LR_Slow: an answer came slower than the least rate.
    enum LossReason {
        LR_None = 0,
        LR_Closed = 1,
        LR_Unanswered = 2,
        LR_LinkLost = 3,
        LR_NotFound = 4,
        LR_LanRefused = 5,
        LR_NotAnswer = 6,
        LR_Slow = 7
    };
    // The middler hosts asked where the server is, as they were given.
    QStringList middlerHosts() const { return m_middlers; }
    LossReason lossReason() const { return LossReason(m_loss.load()); }

    // This machine as the server sees it: its host name and the user's login name joined by a
    // backslash.
    static QString localMachineIdentity();

    // Where the project's server is, as a middler's ServerInfo answer tells it.
    struct ServerInfo
    {
        quint16 lanPort = 0;
        quint16 filePort = 0;
        quint16 middlerPort = 0;
        QStringList ipv4;
        QStringList further;
    };
    // Reads a ServerInfo answer, an XML text: the server's version "V", its ports "LP" and "FP",
    // its IPv4 addresses "L" (Base64, four bytes each) and further addresses "L6" (Base64 of a data
    // stream), the middler's port "MP" (when it names none, info's stays), or "LEX" when the server
    // takes no more connections. False when the answer cannot be used, with the translated reason
    // in refusal, or an empty one when there is nothing to tell but that the connection failed.
    static bool readServerInfo(const QByteArray &payload, const QString &projectName, ServerInfo *info,
                               QString *refusal);

    // The owner's calls, from its own thread: each runs the slot of that name in the network
    // thread, after what is queued there already; false when it could not be queued.
    bool queueConnectionParams(const QString &projectName, const QString &login, const QString &password,
                               Enums2::ConnType type);
    bool queueLookForServer();
    bool queueCredentials(const QString &login, const QString &password);
    bool queueConnectToServer();
    bool queueClearConnectionParams();
    bool queueRequest(Enums::RCode code, const QByteArray &payload, bool wait);
    // wait: the caller waits until it has run.
    bool queuePreparingToDie(bool wait = false);
    // Waits until the thread has told the server and closed the connection.
    bool disconnectAndWait();

signals:
    // The connection was lost (state 0); report is true when it happened outside a connection
    // attempt. The state 1 is the main window's to set after the login answer.
    void SetStatus(Enums::NetState state, bool report = false);
    // One answer or unasked message of the server.
    void ReadyRead(int code, QByteArray payload);
    // The connection attempt or a request failed; an empty text lets the main window choose its
    // message, any other text is the translated reason.
    void RequestTimeout(QString text = QString());
    // A translated error text to show.
    void Message(QString text);
    // The UDP socket was bound, or could not be.
    void Bound(bool bound);
    // An awaited answer (or the login answer) has not begun within its wait: it is still waited
    // for, until the server has been silent for the give-up time (then RequestTimeout comes).
    void AnswerLate();

private slots:
    void lookForServer();
    void middlerResponseTimeout();
    void udpReadyRead();
    void connectToServer();
    void setConnectionParams(QString projectName, QString login, QString password, Enums2::ConnType type);
    void setCredentials(QString login, QString password);
    void clearConnectionParams();
    void preparingToDie();
    void tcpStateChanged(QAbstractSocket::SocketState state);
    void request(Enums::RCode code, QByteArray payload, bool wait);
    void tcpReadyRead();
    void heartbitTimeout();
    void disconnectFromServer();
    void attemptFailed();
    void tcpConnected();
    void answerTimeout();
    void checkMessagePace();

protected:
    void run() override;

private:
    void connectSignals(bool connect);
    void sendDatagram(qint8 code, const QByteArray &payload, const QHostAddress &host, quint16 port);
    // The next middler entry deciphered, advancing the index.
    QString nextMiddler();
    QString middlerAt(int index) const;
    int middlerIndexOf(const QHostAddress &sender) const;
    // A ServerInfo answer; false, with RequestTimeout emitted, when it is not usable.
    bool takeServerInfo(const QByteArray &payload);
    // The connection order: the LAN addresses one by one, then the middler.
    void connectViaLAN();
    void tryNextAddress();
    void connectViaMiddler();
    void startAttempt(const QString &host, quint16 port, int wait);
    void sendLogin();
    void writePacket(Enums::RCode code, const QByteArray &payload);
    void failAttempt(const char *logLine);
    void setLanAddress(const QString &address);
    // Starts the wait for an answer to begin; its first expiry tells AnswerLate.
    void awaitAnswer(int firstWait);
    void setLoss(LossReason reason);
    // A message has begun and not fully come: its silence and its pace are watched.
    void messageUnderWay();
    // The waits for an answer end: its beginning, its pace and its whole.
    void endAnswerWait();
    // The server sent what is no answer: the connection ends, as a loss of the link (what was
    // sent is named in a diagnostic line).
    void endWhatIsNoAnswer(const char *what);

    // Read from the main window's thread while the network thread writes them.
    mutable QMutex m_lock;
    QString m_projectName;
    QString m_login;
    QString m_lanAddress;
    quint16 m_filePort = 0;

    QString m_password;
    bool m_credentialsTyped = false;
    Enums2::ConnType m_connType = Enums2::CT_LanOnly;
    const bool m_notify;
    const QString m_machine;
    const QStringList m_middlers;
    int m_middlerIndex = -1;
    // The addresses of each middler host (by its index) as they were asked.
    QHash<int, QList<QHostAddress>> m_middlerAddresses;
    // Counts the searches, so a host name looked up for an earlier one is not asked again.
    quint64 m_search = 0;
    const int m_localPort;
    std::atomic<bool> m_bound{false};
    ServerInfo m_server;
    // -1 idle or connected, 102 discovery under way, 2 connecting and logging in.
    int m_stage = -1;
    quint32 m_pending = 0;
    std::atomic<bool> m_dying{false};
    std::atomic<int> m_loss{LR_None};
    // The answer awaited has passed its first wait; the timer now runs for the give-up time.
    bool m_answerLate = false;

    // The connection attempt under way: the addresses still to try, and whether it goes to the
    // middler.
    QStringList m_addresses;
    QString m_attemptHost;
    bool m_viaMiddler = false;
    bool m_attempting = false;
    bool m_awaitingLogin = false;

    QUdpSocket *m_udp = nullptr;
    QTcpSocket *m_tcp = nullptr;
    QTimer *m_middlerTimer = nullptr;
    QTimer *m_heartbitTimer = nullptr;
    QTimer *m_attemptTimer = nullptr;
    QTimer *m_answerTimer = nullptr;
    // The pace of a message under way, from its first bytes.
    QTimer *m_wholeTimer = nullptr;
    QElapsedTimer m_messageClock;
};
