#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>

class omForm;
class omObject;

// The other side of a remote project for the tests, in a thread of its own: three middlers that
// answer the discovery question over UDP on 127.0.0.2, 127.0.0.3 and 127.0.0.4 and relay a
// connection, the project server on 127.0.0.1 that logs users in and answers their requests from
// a real project base through the request engine, and the server's file port. It speaks the
// network protocol with a codec of its own, written from the wire tables, so a fault of the
// program's packets cannot hide behind the same fault here.
//
// Every port is free when it is taken (the middlers' one port is shared by the three addresses);
// the program is pointed at them through the table of network defaults.
class TestProjectServer : public QObject
{
    Q_OBJECT
public:
    // The project the server serves: its base file, its structure (objects and forms, not owned;
    // they must outlive the server) and the structure text the login answer carries, and the
    // server's folder of the project's files ("_resource", "_files", "_thumbs", "templates" with its
    // sub-folders; the templates of every object and form).
    struct Project
    {
        QString name;
        QString basePath;
        QString structureText;
        QList<omObject *> objects;
        QList<omForm *> forms;
        QString filesFolder;
    };

    // What a middler does with a discovery question.
    enum class MiddlerMode { Answer, Silent, Junk, FromOtherAddress, AnswerTwice };

    // How the server behaves; changed at any time, read by the server thread when it acts.
    struct Behaviour
    {
        QString login = QStringLiteral("anna");
        QString password = QStringLiteral("secret");
        // Set: the login is answered with this code (-101, -102) whatever the credentials.
        int loginRefusal = 0;
        // The login answer, part by part; null parts are built (page size, storage, ids,
        // structure, resources, user data, chat flag, and no start page).
        QString pageSize = QStringLiteral("50");
        int storageKind = 1;
        QString cloudUrl;
        QString cloudAuthorization;
        QString cloudFolder;
        QString userData = QStringLiteral("city||,Minsk||:role||,clerk");
        QString chatFlag = QStringLiteral("1");
        bool startPage = false;
        QByteArray startPageHtml;
        // Sent as the login answer's payload instead of the built one, when set.
        QByteArray rawLoginAnswer;
        // The server and its relay read but never answer (login included when silentLogin).
        bool silent = false;
        bool silentLogin = false;
        // Answers go out in pieces of this many bytes (0: whole).
        int splitBytes = 0;
        // The next two answers go out in one write.
        bool mergeAnswers = false;
        // Answers wait this long.
        int delayMs = 0;
        // Written in place of every answer (the login's among them), as they are, when set: what
        // is no answer of a project server.
        QByteArray rawAnswerBytes;
        // Every answer announces 200 MB, and then its bytes come one at a time, this many
        // milliseconds apart, until the connection ends (0: answers come whole).
        int trickleMs = 0;
        // Records locked by another user: "object id||;record id" -> the refusal text.
        QHash<QString, QString> locks;
        // The file port: statuses for uploads of these names (-1, -2, -3), no answer at all, and
        // answers in pieces of this many bytes.
        QHash<QString, int> uploadStatus;
        bool fileSilent = false;
        int fileSplitBytes = 0;
        // The pause between two pieces of a split file answer (a slow download).
        int filePiecePauseMs = 1;
        // A split file answer sends its first piece at once and each next one only when the
        // test releases it (releaseFilePiece), e.g. while the client draws its progress.
        bool fileStepped = false;
        // The file port reads at most this many bytes, then pauses (a slow upload; 0: no limit).
        int fileReadBytes = 0;
        int fileReadPauseMs = 1;
        // Once no more than this many bytes of a frame are still to come, the file port reads
        // them as they arrive: what the link had buffered when the client saw its last bytes go
        // reaches the server at once, not at the slow pace.
        int fileReadQuickTail = 0;
        // Sent on the file port instead of the answer frame, when set.
        QByteArray fileRawAnswer;
        // The answer to a chat history request (36).
        QByteArray chatHistory;
    };

    // One packet as the server or a middler received it.
    struct Received
    {
        int code = 0;
        int subCode = 0;
        QByteArray payload;
        bool relayed = false;
    };

    // One discovery question as a middler received it.
    struct Question
    {
        QString middler;
        QByteArray payload;
    };

    explicit TestProjectServer(const Project &project);
    ~TestProjectServer() override;

    // Takes the ports and starts listening; false with the reason in error.
    bool start(QString *error);

    quint16 middlerPort() const { return m_middlerPort; }
    quint16 serverPort() const { return m_serverPort; }
    quint16 filePort() const { return m_filePort; }
    quint16 relayPort() const { return m_relayPort; }
    static QStringList middlerAddresses();

    // The ServerInfo the middlers answer with: the server's LAN address (none with lan false),
    // its ports and the relay's port (0 with relay false).
    QByteArray serverInfo(bool lan, bool relay) const;
    // What each middler (by its index) does, and the ServerInfo it answers with (null: the
    // default one, over the LAN with the relay).
    void setMiddler(int index, MiddlerMode mode, const QByteArray &answer = QByteArray());

    Behaviour behaviour() const;
    void setBehaviour(const Behaviour &behaviour);
    void changeBehaviour(const std::function<void(Behaviour &)> &change);

    QList<Received> received() const;
    QList<int> receivedCodes() const;
    QList<Question> questions() const;
    void clearReceived();
    int sessionCount() const;

    // Sends an unasked packet to every connected client (wrapped for those of the relay).
    void push(int code, const QByteArray &payload);
    // Writes these bytes as they are to every connected client.
    void pushRaw(const QByteArray &bytes);
    // Closes every client connection, as a server that goes away.
    void closeSessions();
    // Sends the next piece of a stepped file answer, written and flushed when this returns;
    // false when no piece waits.
    bool releaseFilePiece();

signals:
    void packetReceived();

private:
    class Core;
    Project m_project;
    QThread m_thread;
    Core *m_core = nullptr;
    quint16 m_middlerPort = 0;
    quint16 m_serverPort = 0;
    quint16 m_filePort = 0;
    quint16 m_relayPort = 0;

    mutable QMutex m_lock;
    Behaviour m_behaviour;
    QList<Received> m_received;
    QList<Question> m_questions;
    QHash<int, QPair<MiddlerMode, QByteArray>> m_middlers;

    friend class Core;
};
