/*
 * Plays a project server with its file port, three relays and three middlers on loopback
 * addresses, so that a client can be tested over real sockets. Core runs in a thread of its own
 * and owns the sockets and sessions; the public methods reach it by queued or blocking calls.
 * Settings and records used by both threads are copied under m_lock. A middler tells the client
 * the ports; a packet then passes through read, handle and send, a file command through readFile,
 * fileAnswer and writeSplit. The ports are known only once start has succeeded.
 */
#include "TestProjectServer.h"

#include "GermTestHost.h"

#include "OM/form/omForm.h"
#include "OM/omObject.h"
#include "data/Germ.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <memory>

namespace {

// The wire forms, written from the tables of the protocol: big-endian numbers, the marker "VXA",
// byte arrays as a 32-bit length and the bytes, payloads as the toolkit's compressed form.
void putU16(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value >> 8)).append(char(value));
}

void putU32(QByteArray &bytes, quint32 value)
{
    bytes.append(char(value >> 24)).append(char(value >> 16)).append(char(value >> 8)).append(char(value));
}

// Reads four bytes without a bounds check, so callers first make sure that at + 4 lies within the
// array. Going through uchar keeps bytes above 0x7F from being sign-extended.
quint32 u32At(const QByteArray &bytes, int at)
{
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData() + at);
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | b[3];
}

// Builds a whole packet. The body is 13 bytes of marker, codes and two lengths plus the compressed
// payload, so 20 compressed bytes give an outer length of 33 and 37 bytes on the wire.
QByteArray tcpMessage(int code, int subCode, const QByteArray &payload)
{
    QByteArray body("VXA");
    body.append(char(qint8(code))).append(char(qint8(subCode)));
    // All ones stands for an absent text: no text bytes follow, and parseTcpBody skips none.
    putU32(body, 0xFFFFFFFFu);
    const QByteArray compressed = qCompress(payload, 9);
    putU32(body, quint32(compressed.size()));
    body.append(compressed);
    QByteArray message;
    putU32(message, quint32(body.size()));
    return message + body;
}

// Takes the body without its outer length; false for a wrong marker or a length that runs past the
// end. The codes may already be set by then, so callers use the outputs only after true.
bool parseTcpBody(const QByteArray &body, int *code, int *subCode, QByteArray *payload)
{
    if (body.size() < 13 || !body.startsWith("VXA"))
        return false;
    *code = qint8(body.at(3));
    *subCode = qint8(body.at(4));
    // The offset has 64 bits because a length from the wire can be close to 4 GiB, too much for an
    // int. With a text of 5 bytes the payload length is read at 14 and the payload starts at 18.
    qint64 at = 9;
    const quint32 textLength = u32At(body, 5);
    if (textLength != 0xFFFFFFFFu)
        at += textLength;
    if (at + 4 > body.size())
        return false;
    const quint32 length = u32At(body, int(at));
    at += 4;
    if (at + qint64(length) > body.size())
        return false;
    *payload = qUncompress(body.mid(int(at), int(length)));
    return true;
}

// The length in front counts what follows it: 8 bytes of marker, code and payload length, plus the
// compressed payload. It has 16 bits, so the body has to stay within 65535 bytes.
QByteArray datagram(int code, const QByteArray &payload)
{
    QByteArray body("VXA");
    body.append(char(qint8(code)));
    const QByteArray compressed = qCompress(payload, 9);
    putU32(body, quint32(compressed.size()));
    body.append(compressed);
    QByteArray whole;
    putU16(whole, quint16(body.size()));
    return whole + body;
}

// Offsets count from the start of the datagram: marker at 2, code at 5, payload length at 6,
// payload at 10. Only a datagram that is too short for its lengths is refused; extra bytes at the
// end are let through.
bool parseDatagram(const QByteArray &bytes, int *code, QByteArray *payload)
{
    if (bytes.size() < 2 + 8)
        return false;
    const int length = (uchar(bytes.at(0)) << 8) | uchar(bytes.at(1));
    if (bytes.size() - 2 < length || bytes.mid(2, 3) != "VXA")
        return false;
    *code = qint8(bytes.at(5));
    const quint32 compressedLength = u32At(bytes, 6);
    if (10 + qint64(compressedLength) > bytes.size())
        return false;
    *payload = qUncompress(bytes.mid(10, int(compressedLength)));
    return true;
}

// The header is a zero and then the payload size two times, so the 6 bytes of "stored" travel as
// 18. Requests come with a header of the same size, whose third number readFile takes as the
// length.
QByteArray fileFrame(const QByteArray &payload)
{
    QByteArray frame;
    putU32(frame, 0);
    putU32(frame, quint32(payload.size()));
    putU32(frame, quint32(payload.size()));
    return frame + payload;
}

// Lets a name through only when it can be a single entry of a folder; a separator, a drive colon,
// "." or ".." would lead to another place. The colon also divides the names in lists of files.
bool plainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':'));
}

// Writes in pieces of the given size, one piece per turn of the event loop; stepped, the first
// piece goes at once and each next one when released is called.
void writeSplit(QTcpSocket *socket, const QByteArray &bytes, int pieceSize, int pauseMs = 1,
                std::function<void()> *released = nullptr)
{
    // No piece size means no splitting: the bytes go in one write, and released is left as it was.
    if (pieceSize <= 0) {
        socket->write(bytes);
        return;
    }
    // The socket can be deleted between two turns of the event loop, so each step looks at the
    // guard before it writes.
    QPointer<QTcpSocket> guard(socket);
    auto sent = std::make_shared<int>(0);
    auto step = std::make_shared<std::function<void()>>();
    // The turn that is due holds the next step, so a socket that goes before its last piece
    // takes the step along with that turn.
    const std::weak_ptr<std::function<void()>> self = step;
    *step = [guard, bytes, sent, pieceSize, pauseMs, released, self]() {
        if (!guard || *sent >= bytes.size())
            return;
        // Ten bytes in pieces of 4 go as 4, 4 and 2; the count then stands at 12, past the end,
        // which stops the run. The flush hands a piece to the system now instead of letting it
        // join the next one in Qt's buffer.
        guard->write(bytes.constData() + *sent, qMin(pieceSize, bytes.size() - *sent));
        guard->flush();
        *sent += pieceSize;
        if (*sent >= bytes.size())
            return;
        if (released)
            *released = [next = self.lock()]() { (*next)(); };
        else
            QTimer::singleShot(qMax(1, pauseMs), guard, [next = self.lock()]() { (*next)(); });
    };
    (*step)();
}

} // namespace

// The part of the server that lives in m_thread. Its sockets, servers and lists are used without a
// lock, so its methods may run only in that thread once it has been moved there.
class TestProjectServer::Core : public QObject
{
public:
    explicit Core(TestProjectServer *owner)
        : m_owner(owner)
    {
    }

    ~Core() override { delete m_host; }

    bool listen(QString *error);
    void push(int code, const QByteArray &payload);
    // Goes round send, so the bytes get no frame, no relay wrapping, no delay and no splitting.
    void pushRaw(const QByteArray &bytes)
    {
        for (Session *session : qAsConst(m_sessions)) {
            if (session->socket)
                session->socket->write(bytes);
        }
    }
    void closeSessions();
    int sessionCount() const { return m_sessions.size(); }
    // Sends the next piece of a stepped file answer; false when none waits.
    bool releaseFilePiece()
    {
        if (!m_nextFilePiece)
            return false;
        // Taken out and cleared before the call, because the call itself stores the piece after
        // this one in m_nextFilePiece; clearing it afterwards would lose that piece.
        const std::function<void()> next = std::move(m_nextFilePiece);
        m_nextFilePiece = nullptr;
        next();
        return true;
    }

private:
    // One TCP connection, direct or through a relay. The handler of disconnected deletes it, so
    // work put off to a later turn has to hold the socket by QPointer and not the session.
    struct Session
    {
        QPointer<QTcpSocket> socket;
        bool relayed = false;
        QByteArray buffer;
        QString user;
        // A framed packet that mergeAnswers holds back until the next one joins it.
        QByteArray merged;
    };
    struct FileSession
    {
        QPointer<QTcpSocket> socket;
        QByteArray buffer;
        // A slow reader waits between its reads.
        bool resting = false;
    };

    bool bindTrio(quint16 *port);
    bool listenTrio(quint16 *port);
    void middlerRead(int index);
    void accept(QTcpServer *server, bool relayed);
    void read(Session *session);
    void handle(Session *session, int code, const QByteArray &payload);
    void login(Session *session, const QByteArray &payload);
    void serveByEngine(Session *session, int code, const QByteArray &payload);
    void send(Session *session, int code, const QByteArray &payload);
    QByteArray loginAnswer() const;
    QString resourceList() const;
    QString templateList(const QString &id) const;
    void acceptFile();
    void readFile(FileSession *session);
    QByteArray fileAnswer(const QByteArray &command) const;
    Behaviour behaviour() const { return m_owner->behaviour(); }
    QDir folder(const QString &sub) const { return QDir(m_owner->m_project.filesFolder + QLatin1Char('/') + sub); }

    TestProjectServer *m_owner;
    GermTestHost *m_host = nullptr;
    QUdpSocket *m_middlers[3] = {nullptr, nullptr, nullptr};
    QUdpSocket *m_other = nullptr;
    QTcpServer *m_relays[3] = {nullptr, nullptr, nullptr};
    QTcpServer *m_server = nullptr;
    QTcpServer *m_fileServer = nullptr;
    QList<Session *> m_sessions;
    QList<FileSession *> m_fileSessions;
    // One slot for all file sessions: a newer stepped answer takes the place of a piece still
    // waiting.
    std::function<void()> m_nextFilePiece;
};

// Binds the three middler addresses to one common port. The first socket asks for port 0, so the
// system picks one; if it picks 40000 and that is taken on the second address, the search starts
// again with a new pick, up to 50 times.
bool TestProjectServer::Core::bindTrio(quint16 *port)
{
    const QStringList addresses = middlerAddresses();
    for (int attempt = 0; attempt < 50; ++attempt) {
        bool ok = true;
        quint16 chosen = 0;
        for (int i = 0; i < 3 && ok; ++i) {
            // Frees the socket of a failed attempt and with it its port; on the first attempt the
            // pointer is null and nothing happens.
            delete m_middlers[i];
            m_middlers[i] = new QUdpSocket(this);
            ok = m_middlers[i]->bind(QHostAddress(addresses.at(i)), chosen, QAbstractSocket::DontShareAddress);
            if (ok && i == 0)
                chosen = m_middlers[i]->localPort();
        }
        if (ok) {
            *port = chosen;
            // Connected only when all three are bound, so sockets of failed attempts are not
            // listened to.
            for (int i = 0; i < 3; ++i)
                connect(m_middlers[i], &QUdpSocket::readyRead, this, [this, i]() { middlerRead(i); });
            return true;
        }
    }
    return false;
}

// The same search as in bindTrio, for TCP. The server info has room for a single relay port, so
// the port has to be the same on all three addresses.
bool TestProjectServer::Core::listenTrio(quint16 *port)
{
    const QStringList addresses = middlerAddresses();
    for (int attempt = 0; attempt < 50; ++attempt) {
        bool ok = true;
        quint16 chosen = 0;
        for (int i = 0; i < 3 && ok; ++i) {
            delete m_relays[i];
            m_relays[i] = new QTcpServer(this);
            ok = m_relays[i]->listen(QHostAddress(addresses.at(i)), chosen);
            if (ok && i == 0)
                chosen = m_relays[i]->serverPort();
        }
        if (ok) {
            *port = chosen;
            for (QTcpServer *relay : m_relays)
                connect(relay, &QTcpServer::newConnection, this, [this, relay]() { accept(relay, true); });
            return true;
        }
    }
    return false;
}

// Runs in the server thread while start waits, which is why it may write the owner's ports without
// the lock. Traffic is handled from the event loop, so only after this has returned and the ports
// are set. A failure is written to error, which must not be null.
bool TestProjectServer::Core::listen(QString *error)
{
    // Made here and not in the constructor, which runs in the caller's thread; serveByEngine uses
    // the host in this one.
    m_host = new GermTestHost(m_owner->m_project.objects, m_owner->m_project.basePath, m_owner->m_project.forms);
    if (!bindTrio(&m_owner->m_middlerPort)) {
        *error = QStringLiteral("the middlers found no free UDP port on 127.0.0.2-4");
        return false;
    }
    // Sends the replies of FromOtherAddress, which reach the client from an address it did not
    // ask.
    m_other = new QUdpSocket(this);
    if (!m_other->bind(QHostAddress(QStringLiteral("127.0.0.5")), 0)) {
        *error = QStringLiteral("no UDP port on 127.0.0.5");
        return false;
    }
    if (!listenTrio(&m_owner->m_relayPort)) {
        *error = QStringLiteral("the relay found no free TCP port on 127.0.0.2-4");
        return false;
    }
    m_server = new QTcpServer(this);
    m_fileServer = new QTcpServer(this);
    if (!m_server->listen(QHostAddress::LocalHost, 0) || !m_fileServer->listen(QHostAddress::LocalHost, 0)) {
        *error = QStringLiteral("no TCP port on 127.0.0.1");
        return false;
    }
    m_owner->m_serverPort = m_server->serverPort();
    m_owner->m_filePort = m_fileServer->serverPort();
    connect(m_server, &QTcpServer::newConnection, this, [this]() { accept(m_server, false); });
    connect(m_fileServer, &QTcpServer::newConnection, this, &Core::acceptFile);
    return true;
}

// Handles all waiting datagrams. Only a well-formed question, code 102, is recorded and answered
// in the way set for this middler; anything else is dropped without a trace.
void TestProjectServer::Core::middlerRead(int index)
{
    QUdpSocket *socket = m_middlers[index];
    while (socket->hasPendingDatagrams()) {
        QByteArray bytes(int(socket->pendingDatagramSize()), '\0');
        QHostAddress sender;
        quint16 senderPort = 0;
        socket->readDatagram(bytes.data(), bytes.size(), &sender, &senderPort);
        int code = 0;
        QByteArray payload;
        if (!parseDatagram(bytes, &code, &payload) || code != 102)
            continue;
        QPair<MiddlerMode, QByteArray> setting;
        {
            // The question is stored and the setting copied under one lock, which is given up
            // before the signal, so a slot connected directly can call questions().
            const QMutexLocker locker(&m_owner->m_lock);
            m_owner->m_questions.append({middlerAddresses().at(index), payload});
            setting = m_owner->m_middlers.value(index, qMakePair(index == 0 ? MiddlerMode::Answer : MiddlerMode::Silent,
                                                                 QByteArray()));
        }
        emit m_owner->packetReceived();
        // A null answer stands for the real server info; an empty one that is not null is sent as
        // it is.
        const QByteArray info = setting.second.isNull() ? m_owner->serverInfo(true, true) : setting.second;
        switch (setting.first) {
        case MiddlerMode::Answer:
            socket->writeDatagram(datagram(1, info), sender, senderPort);
            break;
        case MiddlerMode::AnswerTwice:
            socket->writeDatagram(datagram(1, info) + QByteArray(), sender, senderPort);
            socket->writeDatagram(datagram(1, info), sender, senderPort);
            break;
        case MiddlerMode::FromOtherAddress:
            m_other->writeDatagram(datagram(1, info), sender, senderPort);
            break;
        case MiddlerMode::Junk: {
            // Five datagrams that differ from the good answer: a single byte, one cut to 12 bytes
            // so that its lengths promise more than is there, one whose marker reads "WXA", one
            // with code 11 in place of 1, and a well-formed one with code 3.
            QByteArray wrongMarker = datagram(1, info);
            wrongMarker[2] = 'W';
            QByteArray outOfBounds = datagram(1, info);
            outOfBounds[5] = char(11);
            const QByteArray cut = datagram(1, info).left(12);
            for (const QByteArray &junk : {QByteArray("\x01"), cut, wrongMarker, outOfBounds, datagram(3, info)})
                socket->writeDatagram(junk, sender, senderPort);
            break;
        }
        case MiddlerMode::Silent:
            break;
        }
    }
}

// Takes all waiting connections, as one signal can stand for several. Whether a session is relayed
// is fixed here and decides in read and send how its packets are wrapped.
void TestProjectServer::Core::accept(QTcpServer *server, bool relayed)
{
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto session = new Session;
        session->socket = socket;
        session->relayed = relayed;
        m_sessions.append(session);
        connect(socket, &QTcpSocket::readyRead, this, [this, session]() { read(session); });
        // Ends the session's life: it leaves the list before it is deleted. The socket goes by
        // deleteLater, since it is still in the middle of its own signal.
        connect(socket, &QTcpSocket::disconnected, this, [this, session]() {
            m_sessions.removeOne(session);
            if (session->socket)
                session->socket->deleteLater();
            delete session;
        });
    }
}

// TCP keeps no packet borders, so bytes gather in the buffer until a 4-byte length and that many
// bytes are there; one call may handle several packets or none. A body that does not parse is
// dropped, and reading goes on at the next length.
void TestProjectServer::Core::read(Session *session)
{
    session->buffer.append(session->socket->readAll());
    while (session->buffer.size() >= 4) {
        const quint32 length = u32At(session->buffer, 0);
        if (length > 256u * 1024u * 1024u) {
            // abort brings up disconnected, whose handler deletes the session, so nothing may
            // touch it after this.
            session->socket->abort();
            return;
        }
        if (quint32(session->buffer.size() - 4) < length)
            return;
        const QByteArray body = session->buffer.mid(4, int(length));
        session->buffer.remove(0, int(length) + 4);
        int code = 0;
        int subCode = 0;
        QByteArray payload;
        if (!parseTcpBody(body, &code, &subCode, &payload))
            continue;
        // Recorded before it is handled, so a packet that gets no answer shows up in received()
        // too.
        Received received;
        received.relayed = session->relayed;
        received.payload = payload;
        if (session->relayed) {
            // The relay takes only wrapped packets; it hands their inner code to the server.
            if (code != 106)
                continue;
            received.code = subCode;
        } else {
            received.code = code;
            received.subCode = subCode;
        }
        {
            const QMutexLocker locker(&m_owner->m_lock);
            m_owner->m_received.append(received);
        }
        emit m_owner->packetReceived();
        handle(session, received.code, payload);
    }
}

// Picks the answer by the packet's code; codes not named here go to the engine. silent holds back
// every answer, silentLogin only the one to a login.
void TestProjectServer::Core::handle(Session *session, int code, const QByteArray &payload)
{
    const Behaviour b = behaviour();
    if (code == 2) {
        if (!b.silent && !b.silentLogin)
            login(session, payload);
        return;
    }
    if (b.silent)
        return;
    const QString text = QString::fromUtf8(payload);
    switch (code) {
    // Taken without an answer; a test sees them only in the record.
    case 103:
    case 107:
    case 22:
        return;
    case 12: {
        QFile file(folder(QStringLiteral("_resource")).filePath(text));
        // A name that is not plain or a file that cannot be opened gives an empty answer, not an
        // error code.
        send(session, 12, plainName(text) && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        return;
    }
    case 19:
        // The id comes back in front of the list, so a request for 7 is answered with "7||;" and
        // then the entries.
        send(session, 19, (text + QStringLiteral("||;") + templateList(text)).toUtf8());
        return;
    case 20: {
        // The first part of the request is not used: "7||;sub||;a.docx" asks for a.docx in the
        // folder sub, and an empty second part means the templates folder itself.
        const QStringList parts = text.split(QStringLiteral("||;"));
        const QString subFolder = parts.value(1);
        const QString name = parts.value(2);
        const QDir templates = folder(QStringLiteral("templates"));
        QFile file(subFolder.isEmpty() ? templates.filePath(name) : templates.filePath(subFolder + QLatin1Char('/') + name));
        if (!plainName(name) || (!subFolder.isEmpty() && !plainName(subFolder)) || !file.open(QIODevice::ReadOnly)) {
            send(session, -112, QByteArray());
            return;
        }
        const QString stamp = QFileInfo(file).lastModified().toString(QStringLiteral("yyyyMMddHHmmss"));
        // The file's bytes are added after the header has become UTF-8; sent through a QString, a
        // binary template would be damaged.
        send(session, 20, (name + QStringLiteral(":x|||") + stamp + QStringLiteral("|||")).toUtf8() + file.readAll());
        return;
    }
    case 21:
        send(session, 21, b.locks.value(text).toUtf8());
        return;
    case 35: {
        const QStringList parts = text.split(QStringLiteral("||;"));
        // Goes out by push and not by send, so that all sessions get the message, the sender's
        // too, with the server's UTC time in front.
        push(38, (QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("||:")
                  + parts.value(0) + QStringLiteral("||:") + parts.value(1))
                     .toUtf8());
        return;
    }
    case 36:
        send(session, 36, b.chatHistory);
        return;
    default:
        serveByEngine(session, code, payload);
    }
}

// A refusal set by the test comes before the check of name and password, so it meets right and
// wrong credentials alike. A payload with fewer than four parts is refused as a wrong password is.
void TestProjectServer::Core::login(Session *session, const QByteArray &payload)
{
    const Behaviour b = behaviour();
    const QStringList parts = QString::fromUtf8(payload).split(QLatin1Char(':'));
    if (parts.size() < 4) {
        send(session, -100, QByteArray());
        return;
    }
    const QString user = parts.first();
    // The password is what lies between the user and the last two parts, joined again because it
    // may hold colons itself: "ann:a:b:x:y" gives "a:b".
    const QString password = parts.mid(1, parts.size() - 3).join(QLatin1Char(':'));
    if (b.loginRefusal != 0) {
        send(session, b.loginRefusal, QByteArray());
        return;
    }
    if (user != b.login || password != b.password) {
        send(session, -100, QByteArray());
        return;
    }
    // Kept for the notices of serveByEngine; it stays empty until a login succeeds.
    session->user = user;
    send(session, 2, b.rawLoginAnswer.isNull() ? loginAnswer() : b.rawLoginAnswer);
}

// Joins seven parts, or eight with a start page. The parts carry no names, so their order is their
// meaning. The storage XML and the start page are Base64 text, in which the separator cannot turn
// up.
QByteArray TestProjectServer::Core::loginAnswer() const
{
    const Behaviour b = behaviour();
    QStringList ids;
    for (const omObject *object : m_owner->m_project.objects)
        ids << QString::number(object->id);
    for (const omForm *form : m_owner->m_project.forms)
        ids << QString::number(form->id);
    QString storageXml;
    if (b.storageKind == 2) {
        // Base64 spares the first two values any escaping inside an attribute; the folder goes in
        // as it stands.
        storageXml = QStringLiteral("<s><x n=\"cloud\" t=\"2\" yu=\"%1\" ya=\"%2\" yd=\"%3\"/></s>")
                         .arg(QString::fromLatin1(b.cloudUrl.toUtf8().toBase64()),
                              QString::fromLatin1(b.cloudAuthorization.toUtf8().toBase64()), b.cloudFolder);
    } else {
        storageXml = QStringLiteral("<s><x n=\"server\" t=\"%1\"/></s>").arg(b.storageKind);
    }
    QStringList parts{b.pageSize,
                      QString::fromLatin1(qCompress(storageXml.toUtf8(), 9).toBase64()),
                      ids.join(QLatin1Char(',')),
                      m_owner->m_project.structureText,
                      resourceList(),
                      b.userData,
                      b.chatFlag};
    if (b.startPage)
        parts << QString::fromLatin1(qCompress(b.startPageHtml, 9).toBase64());
    return parts.join(QStringLiteral("|||")).toUtf8();
}

// Entries have the form "name||,stamp" in the order of names; a folder that does not exist gives
// an empty text.
QString TestProjectServer::Core::resourceList() const
{
    QStringList entries;
    const QFileInfoList files = folder(QStringLiteral("_resource")).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &file : files)
        entries << file.fileName() + QStringLiteral("||,")
                + file.lastModified().toString(QStringLiteral("yyyyMMddHHmmss"));
    return entries.join(QStringLiteral("||:"));
}

// The id is ignored, so each request gets all templates. A file of the main folder is listed as
// "a.docx:STAMP", one of a sub-folder as "a.docx:STAMP:sub"; folders below that are not searched.
QString TestProjectServer::Core::templateList(const QString &id) const
{
    Q_UNUSED(id)
    QStringList entries;
    const QDir templates = folder(QStringLiteral("templates"));
    for (const QFileInfo &file : templates.entryInfoList(QDir::Files, QDir::Name))
        entries << file.fileName() + QLatin1Char(':') + file.lastModified().toString(QStringLiteral("yyyyMMddHHmmss"));
    // A template of a sub-folder names it third.
    for (const QString &subFolder : templates.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        for (const QFileInfo &file : QDir(templates.filePath(subFolder)).entryInfoList(QDir::Files, QDir::Name))
            entries << file.fileName() + QLatin1Char(':')
                           + file.lastModified().toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char(':') + subFolder;
    }
    return entries.join(QStringLiteral("||:"));
}

// Lets the engine serve the request. The host's list of answers keeps growing, so its size before
// the call marks where the new ones begin; these are sent in their order.
void TestProjectServer::Core::serveByEngine(Session *session, int code, const QByteArray &payload)
{
    const int before = m_host->answers.size();
    Germ::Serve(m_host, code, payload);
    const QList<GermTestHost::Answer> answers = m_host->answers.mid(before);
    for (const GermTestHost::Answer &answer : answers)
        send(session, answer.code, answer.payload);
    // Every other user hears of a saved or deleted record.
    const bool written = (code == 9 || code == 10 || code == 11) && !answers.isEmpty() && answers.last().code == code;
    // A write counts only when the last answer bears the code of the request; after any other
    // outcome nobody is told.
    if (!written)
        return;
    // Holds the code, the first 40 bytes of the last answer and the login, as in "9||;...||;ann".
    // Only the writing session is left out, so a second session of the same user hears of the
    // change as well.
    const QByteArray notice = QByteArray::number(code) + "||;" + answers.last().payload.left(40) + "||;"
        + session->user.toUtf8();
    for (Session *other : qAsConst(m_sessions)) {
        if (other != session)
            send(other, 23, notice);
    }
}

// The way out for answers and pushes alike. Raw bytes, trickling and holding back for a merge each
// end the call, in this order of precedence; delay and splitting apply to what gets past them and
// can be combined.
void TestProjectServer::Core::send(Session *session, int code, const QByteArray &payload)
{
    if (!session->socket)
        return;
    const Behaviour b = behaviour();
    if (!b.rawAnswerBytes.isNull()) {
        session->socket->write(b.rawAnswerBytes);
        return;
    }
    if (b.trickleMs > 0) {
        QPointer<QTcpSocket> socket = session->socket;
        // Announces a body of 200 MiB, below the limit that read itself sets, and then sends one
        // byte per tick. The connection stays busy but the packet does not get complete: even at a
        // byte per millisecond it would take over two days. The timer is the socket's child and
        // ends with it.
        socket->write(QByteArray::fromHex("0c800000"));
        auto trickle = new QTimer(socket);
        connect(trickle, &QTimer::timeout, socket, [socket] { socket->write("x", 1); });
        trickle->start(b.trickleMs);
        return;
    }
    // For a relayed session the outer code is 105 and the real code moves into the sub-code, the
    // counterpart of 106 in read.
    QByteArray message = session->relayed ? tcpMessage(105, code, payload) : tcpMessage(code, 0, payload);
    // The first packet is held, the second goes out behind it in the same run of bytes, the third
    // is held again. One still held when mergeAnswers is switched off leaves with the next packet.
    if (b.mergeAnswers && session->merged.isEmpty()) {
        session->merged = message;
        return;
    }
    message = session->merged + message;
    session->merged.clear();
    QPointer<QTcpSocket> socket = session->socket;
    const int pieces = b.splitBytes;
    if (b.delayMs > 0) {
        // Holds the socket and not the session, which may be deleted before the delay is over.
        QTimer::singleShot(b.delayMs, this, [socket, message, pieces]() {
            if (socket)
                writeSplit(socket, message, pieces);
        });
        return;
    }
    writeSplit(socket, message, pieces);
}

// Each session gets the packet through send, so relay wrapping and the behaviour settings apply as
// they do to an answer.
void TestProjectServer::Core::push(int code, const QByteArray &payload)
{
    for (Session *session : qAsConst(m_sessions))
        send(session, code, payload);
}

void TestProjectServer::Core::closeSessions()
{
    for (Session *session : qAsConst(m_sessions)) {
        if (session->socket)
            session->socket->close();
    }
    for (FileSession *session : qAsConst(m_fileSessions)) {
        if (session->socket)
            session->socket->close();
    }
}

// Sessions live and die as in accept, but in a list of their own, so pushes do not reach them and
// sessionCount leaves them out.
void TestProjectServer::Core::acceptFile()
{
    while (QTcpSocket *socket = m_fileServer->nextPendingConnection()) {
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto session = new FileSession;
        session->socket = socket;
        m_fileSessions.append(session);
        connect(socket, &QTcpSocket::readyRead, this, [this, session]() { readFile(session); });
        connect(socket, &QTcpSocket::disconnected, this, [this, session]() {
            m_fileSessions.removeOne(session);
            if (session->socket)
                session->socket->deleteLater();
            delete session;
        });
    }
}

// Gathers bytes, slowly if the test wants it, until a 12-byte header and its command are complete;
// then records the command and answers it. Several commands in the buffer are served in turn.
void TestProjectServer::Core::readFile(FileSession *session)
{
    const Behaviour slow = behaviour();
    // The tail is what the current command still lacks. For a length of 1000 with 912 bytes
    // buffered, header included, 100 are missing; with fileReadQuickTail at 100 or more, the rest
    // is read at full speed.
    const bool inTail = session->buffer.size() >= 12
        && qint64(u32At(session->buffer, 8)) + 12 - session->buffer.size() <= slow.fileReadQuickTail;
    if (slow.fileReadBytes > 0 && !inTail) {
        // Takes so many bytes at a time, the kernel's buffers kept small, so that the client
        // sees its bytes go as slowly as they are read.
        session->socket->setReadBufferSize(slow.fileReadBytes);
        session->socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, slow.fileReadBytes);
        // readyRead can come during the pause; the bytes then stay in the socket until the timer
        // reads on.
        if (session->resting)
            return;
        session->buffer.append(session->socket->read(slow.fileReadBytes));
        session->resting = true;
        QTimer::singleShot(qMax(1, slow.fileReadPauseMs), this, [this, session]() {
            // The session may have been deleted during the pause, so the pointer is looked up in
            // the list before it is used.
            if (!m_fileSessions.contains(session) || !session->socket)
                return;
            session->resting = false;
            readFile(session);
        });
    } else {
        // Zero means no limit and undoes the one set by slow reads.
        session->socket->setReadBufferSize(0);
        session->buffer.append(session->socket->readAll());
    }
    while (session->buffer.size() >= 12) {
        const quint32 length = u32At(session->buffer, 8);
        if (quint32(session->buffer.size() - 12) < length)
            return;
        const QByteArray command = session->buffer.mid(12, int(length));
        session->buffer.remove(0, int(length) + 12);
        Received received;
        // File commands share the record with packets, so a command "2|..." is listed with code 2,
        // just like a login.
        received.code = command.left(command.indexOf('|')).toInt();
        received.payload = command;
        {
            const QMutexLocker locker(&m_owner->m_lock);
            m_owner->m_received.append(received);
        }
        emit m_owner->packetReceived();
        const Behaviour b = behaviour();
        if (b.fileSilent)
            continue;
        const QByteArray answer = b.fileRawAnswer.isNull() ? fileFrame(fileAnswer(command)) : b.fileRawAnswer;
        // Drops a piece left over from an earlier stepped answer, so that releaseFilePiece goes on
        // with this one.
        m_nextFilePiece = nullptr;
        writeSplit(session->socket, answer, b.fileSplitBytes, b.filePiecePauseMs,
                   b.fileStepped ? &m_nextFilePiece : nullptr);
    }
}

// A command is a kind, a field that is not looked at, and the rest, divided by bars. "-1" answers
// a kind that is not known, a command with fewer than two bars and a file that cannot be read.
QByteArray TestProjectServer::Core::fileAnswer(const QByteArray &command) const
{
    const int first = command.indexOf('|');
    const int second = command.indexOf('|', first + 1);
    if (first < 0 || second < 0)
        return "-1";
    const QByteArray kind = command.left(first);
    const QByteArray rest = command.mid(second + 1);
    if (kind == "1") {
        // Split at the last bar: the rest "a.png|1" asks for a.png from the thumbnails, any other
        // ending for the file itself.
        const int last = rest.lastIndexOf('|');
        const QString name = QString::fromUtf8(rest.left(last));
        const bool thumbnail = rest.mid(last + 1) == "1";
        QFile file(folder(thumbnail ? QStringLiteral("_thumbs") : QStringLiteral("_files")).filePath(name));
        if (!plainName(name) || !file.open(QIODevice::ReadOnly))
            return "-1";
        return file.readAll();
    }
    if (kind == "2") {
        // Answers with those of the asked names that exist, in the order asked: "a:b:c" gives
        // "a:c" when b is not there, and an empty text when none is.
        QStringList existing;
        for (const QString &name : QString::fromUtf8(rest).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
            if (plainName(name) && folder(QStringLiteral("_files")).exists(name))
                existing << name;
        }
        return existing.join(QLatin1Char(':')).toUtf8();
    }
    if (kind == "3") {
        // Only the first bar divides the name from the content, whose bytes may hold bars of their
        // own.
        const int end = rest.indexOf('|');
        const QString name = QString::fromUtf8(rest.left(end));
        // A status set by the test is returned before anything is written; 0, also the value for a
        // name without one, lets the upload go ahead.
        const int status = behaviour().uploadStatus.value(name);
        if (status != 0)
            return QByteArray::number(status);
        if (!plainName(name) || end < 0)
            return "-3";
        QDir().mkpath(folder(QStringLiteral("_files")).path());
        QFile file(folder(QStringLiteral("_files")).filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return "-3";
        file.write(rest.mid(end + 1));
        return "stored";
    }
    return "-1";
}

// Core gets no parent, since moveToThread refuses an object that has one. Its sockets are made
// later, in listen, and so belong to the server thread from the start.
TestProjectServer::TestProjectServer(const Project &project)
    : m_project(project)
{
    m_thread.setObjectName(QStringLiteral("testProjectServer"));
    m_thread.start();
    m_core = new Core(this);
    m_core->moveToThread(&m_thread);
}

// Core has to be deleted in its own thread, where its sockets and timers live. That needs a
// running event loop, so the thread is told to quit only after the blocking call has returned.
TestProjectServer::~TestProjectServer()
{
    QMetaObject::invokeMethod(
        m_core, [this]() { delete m_core; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

// Waits until listen is done, so the references captured stay valid. A blocking call made from the
// server thread would wait for itself, so this, sessionCount and releaseFilePiece must not be
// called from a slot that runs there.
bool TestProjectServer::start(QString *error)
{
    bool ok = false;
    QMetaObject::invokeMethod(
        m_core, [this, &ok, error]() { ok = m_core->listen(error); }, Qt::BlockingQueuedConnection);
    return ok;
}

// The position in this list is the index that setMiddler takes and that picks the socket; the
// first one answers unless told otherwise.
QStringList TestProjectServer::middlerAddresses()
{
    return {QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3"), QStringLiteral("127.0.0.4")};
}

// The ports are filled in by listen, so this is of use only after start. Without lan the address
// is left empty, without relay the relay port is 0.
QByteArray TestProjectServer::serverInfo(bool lan, bool relay) const
{
    // The length is given because the address contains zero bytes, which would otherwise end the
    // literal early.
    const QByteArray address = lan ? QByteArray("\x7f\x00\x00\x01", 4).toBase64() : QByteArray();
    return QStringLiteral("<r><V>4.5</V><LP>%1</LP><FP>%2</FP><L>%3</L><MP>%4</MP></r>")
        .arg(m_serverPort)
        .arg(m_filePort)
        .arg(QString::fromLatin1(address))
        .arg(relay ? m_relayPort : 0)
        .toUtf8();
}

// Replaces this middler's earlier setting and holds for the questions read from now on.
void TestProjectServer::setMiddler(int index, MiddlerMode mode, const QByteArray &answer)
{
    const QMutexLocker locker(&m_lock);
    m_middlers.insert(index, qMakePair(mode, answer));
}

// Returns a copy, so the server works on one consistent state while a test changes the settings.
TestProjectServer::Behaviour TestProjectServer::behaviour() const
{
    const QMutexLocker locker(&m_lock);
    return m_behaviour;
}

void TestProjectServer::setBehaviour(const Behaviour &behaviour)
{
    const QMutexLocker locker(&m_lock);
    m_behaviour = behaviour;
}

// Reads and changes under one lock, so no other change slips in between, as it could between
// behaviour() and setBehaviour(). The server thread waits at its next look at the settings until
// the function returns.
void TestProjectServer::changeBehaviour(const std::function<void(Behaviour &)> &change)
{
    const QMutexLocker locker(&m_lock);
    change(m_behaviour);
}

QList<TestProjectServer::Received> TestProjectServer::received() const
{
    const QMutexLocker locker(&m_lock);
    return m_received;
}

QList<int> TestProjectServer::receivedCodes() const
{
    QList<int> codes;
    for (const Received &packet : received())
        codes << packet.code;
    return codes;
}

QList<TestProjectServer::Question> TestProjectServer::questions() const
{
    const QMutexLocker locker(&m_lock);
    return m_questions;
}

// Empties the packets and the middlers' questions together; behaviour and middler settings stay.
void TestProjectServer::clearReceived()
{
    const QMutexLocker locker(&m_lock);
    m_received.clear();
    m_questions.clear();
}

// Counts direct and relayed connections, logged in or not. Calls to Core run in the order they
// were made, so a push queued earlier by the same thread has been carried out when this returns.
int TestProjectServer::sessionCount() const
{
    int count = 0;
    QMetaObject::invokeMethod(
        m_core, [this, &count]() { count = m_core->sessionCount(); }, Qt::BlockingQueuedConnection);
    return count;
}

// Returns before anything is sent. The lambda holds copies, as the caller's arguments may be gone
// when it runs.
void TestProjectServer::push(int code, const QByteArray &payload)
{
    QMetaObject::invokeMethod(m_core, [this, code, payload]() { m_core->push(code, payload); }, Qt::QueuedConnection);
}

void TestProjectServer::pushRaw(const QByteArray &bytes)
{
    QMetaObject::invokeMethod(m_core, [this, bytes]() { m_core->pushRaw(bytes); }, Qt::QueuedConnection);
}

// False when no piece waits: the answer is complete, was not stepped or has not been started.
bool TestProjectServer::releaseFilePiece()
{
    bool released = false;
    QMetaObject::invokeMethod(
        m_core, [this, &released]() { released = m_core->releaseFilePiece(); }, Qt::BlockingQueuedConnection);
    return released;
}

// Only queued, so the sockets may still be open when this returns.
void TestProjectServer::closeSessions()
{
    QMetaObject::invokeMethod(m_core, [this]() { m_core->closeSessions(); }, Qt::QueuedConnection);
}
