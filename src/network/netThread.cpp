/*
 * Keeps the client's link to a project server from inside its own event loop. A UDP question to
 * the middlers brings the server's ports and addresses; these are tried over TCP one by one, and
 * the middler after them if the connection type allows it. The connection made sends the login,
 * and the packets that follow are passed on by signal. The queue methods post work into this
 * thread, and m_lock guards what the getters hand out. m_stage is 102 during a search and 2 for a
 * connection attempt, and m_dying silences the slots.
 */
#include "netThread.h"

#include "classes/OutsideXml.h"
#include "classes/Translator.h"
#include "classes/usefulFunctions.h"
#include "netDefaults.h"
#include "packet16.h"
#include "packet32.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>
#include <QDomDocument>
#include <QHostAddress>
#include <QHostInfo>
#include <QMutexLocker>
#include <QNetworkProxy>
#include <QSysInfo>
#include <QTcpSocket>
#include <QTime>
#include <QTimer>
#include <QUdpSocket>

#include <limits>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Enums;

namespace {

QString timeOfDay()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss:zzz"));
}

// The text of the first element of that name under the root, taken from its first child when
// that is text; present tells whether the element is there at all.
QString elementText(const QDomElement &root, const QString &name, bool *present)
{
    const QDomElement element = root.firstChildElement(name);
    *present = !element.isNull();
    const QDomNode first = element.firstChild();
    if (first.isText() || first.isCDATASection())
        return first.toCharacterData().data();
    return QString();
}

// toUShort() fails for text that is no number or lies beyond 65535. The port is then 0, which
// connectViaMiddler() takes as no port to connect to.
quint16 portNumber(const QString &text)
{
    bool ok = false;
    const ushort value = text.toUShort(&ok);
    return ok ? value : 0;
}

} // namespace

netThread::netThread(const QString &projectName, const QStringList &middlers, bool notify, int localPort)
    : m_projectName(projectName)
    , m_notify(notify)
    , m_machine(localMachineIdentity())
    , m_middlers(middlers)
    , m_localPort(localPort)
{
    qDebug() << "Name:" << projectName << (notify ? "true" : "false");
    // A signal queued to another thread copies its arguments by their registered type, so the
    // enums must be known to Qt before such a signal is sent.
    qRegisterMetaType<Enums::RCode>("Enums::RCode");
    qRegisterMetaType<Enums::NetState>("Enums::NetState");
    qRegisterMetaType<Enums2::ConnType>("Enums2::ConnType");
    // The object lives in its own thread, so that its slots run there; its sockets and timers are
    // made there by run(), which the owner starts once it has connected the signals.
    moveToThread(this);
}

netThread::~netThread()
{
    // Set before quit(), so that a slot still to run finds it and returns without starting
    // anything new.
    m_dying = true;
    quit();
    // Nothing in the thread blocks: it ends as soon as its event loop sees the request.
    wait();
}

QString netThread::localMachineIdentity()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) {
        if (const passwd *entry = ::getpwuid(::geteuid()))
            user = QString::fromLocal8Bit(entry->pw_name);
    }
    return QSysInfo::machineHostName() + QLatin1Char('\\') + user;
}

QString netThread::projectName() const
{
    const QMutexLocker locker(&m_lock);
    return m_projectName;
}

QString netThread::login() const
{
    const QMutexLocker locker(&m_lock);
    return m_login;
}

QString netThread::lanAddress() const
{
    const QMutexLocker locker(&m_lock);
    return m_lanAddress;
}

quint16 netThread::filePort() const
{
    const QMutexLocker locker(&m_lock);
    return m_filePort;
}

void netThread::setLanAddress(const QString &address)
{
    const QMutexLocker locker(&m_lock);
    m_lanAddress = address;
}

void netThread::run()
{
    // The object can be the parent only because it was moved to this thread: Qt takes no parent
    // that lives in another one.
    m_udp = new QUdpSocket(this);
    m_tcp = new QTcpSocket(this);
    m_middlerTimer = new QTimer(this);
    m_heartbitTimer = new QTimer(this);
    m_attemptTimer = new QTimer(this);
    // The attempt, answer and whole-message timers each bring one decision and are started anew
    // for the next; the middler and keep-alive timers repeat until stopped.
    m_attemptTimer->setSingleShot(true);
    m_answerTimer = new QTimer(this);
    m_answerTimer->setSingleShot(true);
    m_wholeTimer = new QTimer(this);
    m_wholeTimer->setSingleShot(true);

    // Datagrams go around a proxy that cannot carry them (an HTTP proxy would fail the bind).
    if (!(QNetworkProxy::applicationProxy().capabilities() & QNetworkProxy::UdpTunnelingCapability))
        m_udp->setProxy(QNetworkProxy::NoProxy);
    // Not shared: a port that another program holds must fail here, not be shared with it.
    const bool bound = m_udp->bind(QHostAddress::Any, quint16(m_localPort), QAbstractSocket::DontShareAddress);
    m_bound = bound;
    qDebug() << timeOfDay() << "bind to" << m_localPort << bound << m_udp->localPort();
    if (!bound)
        emit Message(trc(QStringLiteral("Port is unreachable")));
    // Told in both cases: the event loop below runs even without the port.
    emit Bound(bound);
    connectSignals(true);

    exec();

    // The signals are cut before the deletes, since deleting a connected socket closes it and its
    // state change would call back into this object halfway through the teardown.
    connectSignals(false);
    delete m_udp;
    delete m_tcp;
    delete m_middlerTimer;
    delete m_heartbitTimer;
    delete m_attemptTimer;
    delete m_answerTimer;
    delete m_wholeTimer;
    m_udp = nullptr;
    m_tcp = nullptr;
    m_middlerTimer = m_heartbitTimer = m_attemptTimer = m_answerTimer = m_wholeTimer = nullptr;
    // The object is destroyed by the thread that made it.
    moveToThread(QCoreApplication::instance()->thread());
}

void netThread::connectSignals(bool on)
{
    if (on) {
        connect(m_udp, &QUdpSocket::readyRead, this, &netThread::udpReadyRead);
        connect(m_tcp, &QTcpSocket::stateChanged, this, &netThread::tcpStateChanged);
        connect(m_tcp, &QTcpSocket::readyRead, this, &netThread::tcpReadyRead);
        connect(m_tcp, &QTcpSocket::connected, this, &netThread::tcpConnected);
        // A refused connection and the attempt timer share one slot. It stops the timer and clears
        // m_attempting, so one attempt does not fail twice.
        connect(m_tcp, &QTcpSocket::errorOccurred, this, &netThread::attemptFailed);
        connect(m_middlerTimer, &QTimer::timeout, this, &netThread::middlerResponseTimeout);
        connect(m_heartbitTimer, &QTimer::timeout, this, &netThread::heartbitTimeout);
        connect(m_attemptTimer, &QTimer::timeout, this, &netThread::attemptFailed);
        connect(m_answerTimer, &QTimer::timeout, this, &netThread::answerTimeout);
        connect(m_wholeTimer, &QTimer::timeout, this, &netThread::checkMessagePace);
    } else {
        // The null signal and null method stand for all connections from that source to this
        // object. Calls posted by the queue methods are no such connections and still arrive.
        for (QObject *source : {static_cast<QObject *>(m_udp), static_cast<QObject *>(m_tcp),
                                static_cast<QObject *>(m_middlerTimer), static_cast<QObject *>(m_heartbitTimer),
                                static_cast<QObject *>(m_attemptTimer), static_cast<QObject *>(m_answerTimer),
                                static_cast<QObject *>(m_wholeTimer)})
            disconnect(source, nullptr, this, nullptr);
    }
}

QString netThread::middlerAt(int index) const
{
    if (index < 0 || index >= m_middlers.size())
        return QString();
    return m_middlers.at(index);
}

// Steps round the list: with three middlers and index 1, two calls give 2 and then 0. An empty
// list gives index 0 and an empty name.
QString netThread::nextMiddler()
{
    m_middlerIndex = m_middlerIndex + 1 < m_middlers.size() ? m_middlerIndex + 1 : 0;
    return middlerAt(m_middlerIndex);
}

// Finds the middler a datagram came from among the addresses noted by lookForServer(). The result
// -1 lets udpReadyRead() drop an answer from anyone else.
int netThread::middlerIndexOf(const QHostAddress &sender) const
{
    for (auto it = m_middlerAddresses.cbegin(); it != m_middlerAddresses.cend(); ++it) {
        // A dual-stack socket reports an IPv4 sender in its IPv6 form: compare addresses, not texts.
        for (const QHostAddress &address : it.value()) {
            if (sender.isEqual(address, QHostAddress::TolerantConversion))
                return it.key();
        }
    }
    return -1;
}

void netThread::sendDatagram(qint8 code, const QByteArray &payload, const QHostAddress &host, quint16 port)
{
    m_udp->writeDatagram(packet16::datagram(code, payload), host, port);
}

// Asks the middlers without waiting for one before the next; the first ServerInfo from one of them
// ends the search, whether it is usable or not. The loop takes as many steps as there are
// middlers, so each is asked once: from index 0 of three the order is 1, 2, 0.
void netThread::lookForServer()
{
    if (m_dying)
        return;
    qDebug() << "T lookForServer";
    m_stage = 102;
    // setLoss() stores a reason only over LR_None, so the reason of an earlier loss must go before
    // this search can record its own.
    m_loss = LR_None;
    // With no middler to ask there is nothing to wait for.
    if (m_middlers.isEmpty()) {
        m_stage = -1;
        setLoss(LR_NotFound);
        emit RequestTimeout();
        return;
    }
    const QByteArray question =
        usefulFunctions::hashToXml({{QStringLiteral("S"), projectName()}}).toUtf8();
    // The lookups below finish later, perhaps after a newer search has begun. Each compares its
    // number with m_search and sends nothing when it belongs to an older one.
    const quint64 search = ++m_search;
    for (int i = 0; i < m_middlers.size(); ++i) {
        const QString host = nextMiddler();
        const int index = m_middlerIndex;
        const QHostAddress literal(host);
        if (!literal.isNull()) {
            // Noted before the question is sent, as the sender of the answer is recognised by this
            // entry.
            m_middlerAddresses.insert(index, {literal});
            sendDatagram(qint8(RC_LookForServer), question, literal, netDefaults::current().middlerPort);
            continue;
        }
        // A host name is asked once its addresses are known; the wait for an answer runs meanwhile.
        QHostInfo::lookupHost(host, this, [this, search, index, question](const QHostInfo &info) {
            if (m_dying || search != m_search || m_stage != 102)
                return;
            if (info.addresses().isEmpty()) {
                qDebug() << "middler host" << info.hostName() << "not found:" << info.errorString();
                return;
            }
            m_middlerAddresses.insert(index, info.addresses());
            for (const QHostAddress &address : info.addresses())
                sendDatagram(qint8(RC_LookForServer), question, address, netDefaults::current().middlerPort);
        });
    }
    m_middlerTimer->start(netDefaults::current().middlerAnswer);
}

void netThread::middlerResponseTimeout()
{
    // This timer repeats, so without the stop the timeout would be reported again after every
    // period.
    m_middlerTimer->stop();
    qDebug() << "middlerResponseTimeout";
    m_stage = -1;
    setLoss(LR_NotFound);
    emit RequestTimeout();
}

void netThread::udpReadyRead()
{
    if (m_dying)
        return;
    // All waiting datagrams are read in one go, because readyRead does not come again for those
    // left behind.
    while (m_udp->hasPendingDatagrams()) {
        // pendingDatagramSize() can be -1, which must not become the size of an array.
        QByteArray datagram(int(qMax<qint64>(m_udp->pendingDatagramSize(), 0)), '\0');
        QHostAddress sender;
        m_udp->readDatagram(datagram.data(), datagram.size(), &sender);
        // Nothing that is not a usable answer of a middler ends the wait for one.
        packet16 packet;
        if (!packet.readDatagram(datagram)) {
            qDebug() << "datagram of" << datagram.size() << "bytes does not hold its packet";
            continue;
        }
        if (packet.magic != "VXA") {
            qDebug() << QStringLiteral("READ DATAGRAM NOT FROM VEXA! %1 %2 %3")
                            .arg(uchar(packet.magic.at(0)))
                            .arg(uchar(packet.magic.at(1)))
                            .arg(uchar(packet.magic.at(2)))
                     << int('V') << int('X') << int('A');
            continue;
        }
        // As an unsigned value a negative code such as -1 reads as 255, so the one comparison
        // below catches it too.
        const uchar code = uchar(packet.code);
        if (code > 10) {
            qDebug() << QStringLiteral("rcode out of bounds: %1").arg(code);
            continue;
        }
        if (code != RC_ServerInfo) {
            qDebug() << "unhandled udp code" << code;
            continue;
        }
        // Several middlers may answer the same question. After the first answer the stage is no
        // longer 102, so the later ones end here.
        if (m_stage != 102) {
            qDebug() << "ServerInfo outside a search ignored, from" << sender.toString();
            continue;
        }
        const int index = middlerIndexOf(sender);
        if (index < 0) {
            qDebug() << "ServerInfo from" << sender.toString() << "ignored: no middler";
            continue;
        }
        m_middlerTimer->stop();
        // The middler that answered is the one connectViaMiddler() goes through if no address of
        // the server can be reached.
        m_middlerIndex = index;
        if (takeServerInfo(packet.payload))
            connectToServer();
        else
            m_stage = -1;
    }
}

bool netThread::takeServerInfo(const QByteArray &payload)
{
    ServerInfo info;
    // An answer without the MP element leaves the port alone, so the one already known is carried
    // over.
    info.middlerPort = m_server.middlerPort;
    QString refusal;
    if (!readServerInfo(payload, projectName(), &info, &refusal)) {
        emit RequestTimeout(refusal);
        return false;
    }
    // Replaced as a whole and only after the answer was accepted; a refused one leaves the former
    // server data in place.
    m_server = info;
    const QMutexLocker locker(&m_lock);
    m_filePort = info.filePort;
    return true;
}

// Checks the answer step by step and stops at the first thing that does not fit, so on false the
// info may be partly filled and should not be used. A false with a text in refusal is a reason to
// show the user; a false with an empty one is an answer that lacks a required element.
bool netThread::readServerInfo(const QByteArray &payload, const QString &projectName, ServerInfo *info,
                               QString *refusal)
{
    refusal->clear();
    QDomDocument document;
    OutsideXml::read(payload, &document, "ServerInfo answer");
    const QDomElement root = document.documentElement();
    bool present = false;
    elementText(root, QStringLiteral("LEX"), &present);
    if (present) {
        *refusal = trc(QStringLiteral("Connection limit exceeded"));
        return false;
    }
    const QString version = elementText(root, QStringLiteral("V"), &present);
    if (!present)
        return false;
    if (version != QLatin1String("4.5")) {
        *refusal = trc(QStringLiteral("Base \"%1\" works under the control of Vexa v%2.")).arg(projectName, version);
        return false;
    }
    info->lanPort = portNumber(elementText(root, QStringLiteral("LP"), &present));
    if (!present)
        return false;
    info->filePort = portNumber(elementText(root, QStringLiteral("FP"), &present));
    if (!present)
        return false;
    bool hasL = false;
    bool hasL6 = false;
    const QString l = elementText(root, QStringLiteral("L"), &hasL);
    const QString l6 = elementText(root, QStringLiteral("L6"), &hasL6);
    // One of the two lists is enough: an absent one is read as empty text and yields no address.
    if (!hasL && !hasL6)
        return false;
    const QByteArray ipv4 = QByteArray::fromBase64(l.toLatin1());
    info->ipv4.clear();
    // Four bytes an address; a piece left over at the end is no address.
    for (int at = 0; at + 4 <= ipv4.size(); at += 4) {
        // The cast keeps a byte such as 192 from coming out as -64 where char is signed. Ten bytes
        // give two addresses, at 0 and 4; at 8 the loop's test, 12 <= 10, fails.
        info->ipv4.append(QStringLiteral("%1.%2.%3.%4")
                              .arg(uchar(ipv4.at(at)))
                              .arg(uchar(ipv4.at(at + 1)))
                              .arg(uchar(ipv4.at(at + 2)))
                              .arg(uchar(ipv4.at(at + 3))));
    }
    info->further.clear();
    QDataStream further(QByteArray::fromBase64(l6.toLatin1()));
    // A fixed version keeps the format the same whichever Qt the program is built with.
    further.setVersion(QDataStream::Qt_4_8);
    while (!further.atEnd()) {
        QHostAddress address;
        further >> address;
        // An entry cut short sets the status and ends the loop; the addresses read before it are
        // kept.
        if (further.status() != QDataStream::Ok)
            break;
        if (!address.isNull())
            info->further.append(address.toString());
    }
    const QString middlerPort = elementText(root, QStringLiteral("MP"), &present);
    if (present)
        info->middlerPort = portNumber(middlerPort);
    return true;
}

// Works from the server data already stored, so queueConnectToServer() can start another attempt
// without a new search.
void netThread::connectToServer()
{
    if (m_dying)
        return;
    // From here on late ServerInfo answers are ignored, and endWhatIsNoAnswer() knows that a
    // failure belongs to a connection attempt.
    m_stage = 2;
    // An address of an earlier connection must not make this one look direct.
    setLanAddress(QString());
    connectViaLAN();
}

void netThread::connectViaLAN()
{
    if (m_dying)
        return;
    m_viaMiddler = false;
    // The IPv4 addresses come first. The list is a copy that tryNextAddress() uses up, so m_server
    // stays whole for a later attempt.
    m_addresses = m_server.ipv4 + m_server.further;
    tryNextAddress();
}

// Starts one attempt and returns. attemptFailed() calls it again after each failure, until the
// list is empty and the middler's turn comes.
void netThread::tryNextAddress()
{
    if (m_addresses.isEmpty()) {
        qDebug() << "validLanIP:" << lanAddress();
        connectViaMiddler();
        return;
    }
    startAttempt(m_addresses.takeFirst(), m_server.lanPort, netDefaults::current().lanConnect);
}

void netThread::connectViaMiddler()
{
    if (m_connType == Enums2::CT_LanOnly) {
        // The refusal of the last address is no loss of a link: the user hears why nothing
        // else was tried.
        m_loss = LR_LanRefused;
        failAttempt("cannot connect via LAN ips, and connection type allow only local conn");
        return;
    }
    if (m_server.middlerPort == 0) {
        failAttempt("ServerInfo.midPort == 0");
        return;
    }
    const QString host = middlerAt(m_middlerIndex);
    if (host.isEmpty()) {
        failAttempt("no middler to connect through");
        return;
    }
    qDebug() << "connect via tcp" << host << m_server.middlerPort;
    // Set before the attempt starts, since attemptFailed() decides by it: a failure now ends the
    // whole attempt instead of asking for a next address.
    m_viaMiddler = true;
    startAttempt(host, m_server.middlerPort, netDefaults::current().middlerConnect);
}

void netThread::startAttempt(const QString &host, quint16 port, int wait)
{
    m_attempting = true;
    m_attemptHost = host;
    endAnswerWait();
    m_awaitingLogin = false;
    m_loss = LR_None;
    // Started before connectToHost(): a refusal inside that call may already begin the next
    // attempt, whose timer a later start here would overwrite.
    m_attemptTimer->start(wait);
    m_tcp->abort();
    // The count belongs to an unfinished message of the former connection, whose bytes abort() has
    // just thrown away.
    m_pending = 0;
    // Nothing may follow: a refusal can come back inside this call and start the next attempt.
    m_tcp->connectToHost(host, port);
}

// Serves both the socket's errors and the attempt timer. Errors of an established connection are
// let through without effect, as m_attempting is false by then; tcpStateChanged() deals with
// those.
void netThread::attemptFailed()
{
    if (!m_attempting || m_dying)
        return;
    m_attemptTimer->stop();
    m_attempting = false;
    if (!m_viaMiddler) {
        tryNextAddress();
        return;
    }
    failAttempt("Timeout");
}

void netThread::failAttempt(const char *logLine)
{
    qDebug() << logLine;
    emit RequestTimeout();
}

void netThread::tcpConnected()
{
    if (!m_attempting || m_dying)
        return;
    m_attemptTimer->stop();
    m_attempting = false;
    // A non-empty LAN address is the mark of a direct link. writePacket() chooses the form of the
    // packet by it, so it must be set before the login is sent.
    if (!m_viaMiddler)
        setLanAddress(m_attemptHost);
    // Sent bytes (the keep-alives among them) left unacknowledged for the give-up time end the
    // connection, as does a silent peer that no longer acknowledges the kernel's own probes.
    const netDefaults &defaults = netDefaults::current();
    m_tcp->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    const int descriptor = int(m_tcp->socketDescriptor());
    // This option counts in milliseconds, and 0 would mean the system's default, hence at least 1.
    const unsigned int userTimeout = unsigned(qMax(1, defaults.answerGiveUp));
    // The kernel takes these two in seconds. With 60000 ms the idle time is 30 and the interval
    // 10, so three unanswered probes end at 30 + 3 * 10 = 60 seconds. A shortened wait of 1500 ms
    // would divide to 0, which the kernel refuses, hence at least 1.
    const int idle = qMax(1, defaults.answerGiveUp / 2000);
    const int interval = qMax(1, defaults.answerGiveUp / 6000);
    const int probes = 3;
    ::setsockopt(descriptor, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof userTimeout);
    ::setsockopt(descriptor, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(descriptor, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(descriptor, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    sendLogin();
    m_awaitingLogin = true;
    awaitAnswer(m_viaMiddler ? defaults.loginAnswerMiddler : defaults.loginAnswerLan);
    if (m_viaMiddler)
        qDebug() << "start heartbit timer with middler" << defaults.keepAlive;
    // start() also restarts a timer still running from an earlier connection, so the period counts
    // from this login.
    m_heartbitTimer->start(defaults.keepAlive);
}

void netThread::sendLogin()
{
    const QString text = QStringList{login(), m_password, m_machine,
                                     m_credentialsTyped ? QStringLiteral("1") : QStringLiteral("0")}
                             .join(QLatin1Char(':'));
    writePacket(RC_Login, text.toUtf8());
}

// On a direct link the request code is the packet's own code. Through a middler the packet carries
// RC_ClientToManager and the request code moves to the sub-code; tcpReadyRead() unwraps the
// answers in the same manner.
void netThread::writePacket(RCode code, const QByteArray &payload)
{
    const packet32 packet = lanAddress().isEmpty() ? packet32(qint8(RC_ClientToManager), qint8(code), QString(), payload)
                                                   : packet32(qint8(code), payload);
    m_tcp->write(packet.message());
}

// Begins the first of two waits. With m_answerLate cleared, the next answerTimeout() only
// announces the delay and starts the longer second wait.
void netThread::awaitAnswer(int firstWait)
{
    m_answerLate = false;
    m_answerTimer->start(firstWait);
}

void netThread::setLoss(LossReason reason)
{
    // The first reason holds: what follows from it (the socket closed by us) is no other cause.
    int none = LR_None;
    // After LR_Slow, for instance, the LR_LinkLost of the closing socket is dropped. On a mismatch
    // the call writes the held value into none, which is why that is a throwaway variable.
    m_loss.compare_exchange_strong(none, int(reason));
}

// Runs up to twice for one answer: the first time it reports the delay and waits on, the second
// time it gives up. For a request over the LAN the defaults make that 3000 + 60000 ms. Once bytes
// of a message have come, messageUnderWay() has set m_answerLate, and the first timeout already
// gives up.
void netThread::answerTimeout()
{
    if (m_dying)
        return;
    if (!m_answerLate) {
        // A slow server is waited for; the windows hear that the answer is late.
        qDebug() << (m_awaitingLogin ? "T login answer late" : "T request answer late");
        m_answerLate = true;
        m_answerTimer->start(netDefaults::current().answerGiveUp);
        emit AnswerLate();
        return;
    }
    if (m_awaitingLogin) {
        m_awaitingLogin = false;
        qDebug() << "emit ConnectTimeout";
    } else {
        qDebug() << "T request timeout";
    }
    endAnswerWait();
    setLoss(LR_Unanswered);
    emit RequestTimeout();
}

void netThread::setConnectionParams(QString projectName, QString login, QString password, Enums2::ConnType type)
{
    {
        // The lock covers what the getters hand out. The password and the type are read by
        // sendLogin() and connectViaMiddler(), which run in this thread.
        const QMutexLocker locker(&m_lock);
        m_projectName = projectName;
        m_login = login;
    }
    m_password = password;
    m_connType = type;
    m_credentialsTyped = false;
}

void netThread::setCredentials(QString login, QString password)
{
    {
        const QMutexLocker locker(&m_lock);
        m_login = login;
    }
    m_password = password;
    // Stays set for later logins too, until setConnectionParams() clears it.
    m_credentialsTyped = true;
}

void netThread::clearConnectionParams()
{
    // projectName() takes m_lock itself, so the log line has to come before the locker: with a
    // plain QMutex a second lock by the same thread would never return.
    qDebug() << projectName() << "clearConnectionParams";
    const QMutexLocker locker(&m_lock);
    m_projectName.clear();
    m_login.clear();
    m_password.clear();
}

// The lambda holds copies, so the caller's strings may be gone by the time it runs. Posted calls
// run in the order they were posted, so parameters queued before queueLookForServer() are in place
// when the search begins. The result tells only that the call was posted, not how it ended.
bool netThread::queueConnectionParams(const QString &projectName, const QString &login, const QString &password,
                                      Enums2::ConnType type)
{
    return QMetaObject::invokeMethod(
        this, [this, projectName, login, password, type] { setConnectionParams(projectName, login, password, type); },
        Qt::QueuedConnection);
}

bool netThread::queueLookForServer()
{
    return QMetaObject::invokeMethod(this, &netThread::lookForServer, Qt::QueuedConnection);
}

bool netThread::queueCredentials(const QString &login, const QString &password)
{
    return QMetaObject::invokeMethod(
        this, [this, login, password] { setCredentials(login, password); }, Qt::QueuedConnection);
}

bool netThread::queueConnectToServer()
{
    return QMetaObject::invokeMethod(this, &netThread::connectToServer, Qt::QueuedConnection);
}

bool netThread::queueClearConnectionParams()
{
    return QMetaObject::invokeMethod(this, &netThread::clearConnectionParams, Qt::QueuedConnection);
}

bool netThread::queueRequest(RCode code, const QByteArray &payload, bool wait)
{
    return QMetaObject::invokeMethod(
        this, [this, code, payload, wait] { request(code, payload, wait); }, Qt::QueuedConnection);
}

// With wait set the caller is blocked until the slot has run, so it must not be called from this
// thread, which would wait for itself, and it needs the event loop to be running.
bool netThread::queuePreparingToDie(bool wait)
{
    return QMetaObject::invokeMethod(this, &netThread::preparingToDie,
                                     wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

bool netThread::disconnectAndWait()
{
    return QMetaObject::invokeMethod(this, &netThread::disconnectFromServer, Qt::BlockingQueuedConnection);
}

void netThread::preparingToDie()
{
    m_dying = true;
    // Cut before the sockets are aborted, so that their closing is not reported as a lost
    // connection.
    connectSignals(false);
    m_middlerTimer->stop();
    m_attemptTimer->stop();
    m_answerTimer->stop();
    m_wholeTimer->stop();
    m_tcp->abort();
    m_udp->abort();
}

// Only the fall to the unconnected state matters here. The socket's error gives the cause, unless
// a method that gave up on the server has recorded a more exact one before.
void netThread::tcpStateChanged(QAbstractSocket::SocketState state)
{
    if (m_dying || state != QAbstractSocket::UnconnectedState)
        return;
    switch (m_tcp->error()) {
    case QAbstractSocket::RemoteHostClosedError:
        setLoss(LR_Closed);
        break;
    // Also the value of a socket that has met no error, so it names no cause.
    case QAbstractSocket::UnknownSocketError:
        break;
    default:
        setLoss(LR_LinkLost);
        break;
    }
    // A refused address ends in this state as well. The flag is false while a search or a
    // connection attempt is under way, which lets the receiver tell that from the loss of a
    // working link.
    emit SetStatus(NS_Disconnected, m_stage == -1);
}

void netThread::request(RCode code, QByteArray payload, bool wait)
{
    if (m_dying)
        return;
    m_stage = -1;
    writePacket(code, payload);
    if (!wait)
        return;
    // Without a link no answer can come, so the failure is told now and not after the wait. A
    // request sent without the wait flag has returned above and reports nothing.
    if (m_tcp->state() != QAbstractSocket::ConnectedState) {
        qDebug() << "T request timeout";
        setLoss(LR_LinkLost);
        emit RequestTimeout();
        return;
    }
    // The answer should begin within the wait; any data that arrives counts as its beginning.
    if (!m_answerTimer->isActive()) {
        // A wait already running is left alone: a second request must not push back the deadline
        // of the first.
        const netDefaults &defaults = netDefaults::current();
        awaitAnswer(lanAddress().isEmpty() ? defaults.requestAnswerMiddler : defaults.requestAnswerLan);
    }
}

void netThread::tcpReadyRead()
{
    if (m_dying)
        return;
    bool first = true;
    // One signal may bring several messages or only a piece of one, hence the loop. Both
    // conditions are tested before each message, because a slot called by ReadyRead may have ended
    // the connection.
    while (!m_dying && m_tcp->state() == QAbstractSocket::ConnectedState) {
        QByteArray body;
        const packet32::Frame frame = packet32::takeFrame(m_tcp, &m_pending, &body);
        if (frame == packet32::Frame::NeedMore) {
            if (m_pending != 0)
                messageUnderWay();
            return;
        }
        if (frame == packet32::Frame::TooLong) {
            endWhatIsNoAnswer("a message longer than the largest one taken");
            return;
        }
        if (!first)
            qDebug() << "T RE-Read";
        first = false;
        packet32 packet;
        // What is no packet of a project server (too short to hold one, or without its marker)
        // is no answer: a peer that sends it is no server to go on with.
        if (!packet.readBody(body) || packet.magic != "VXA") {
            endWhatIsNoAnswer("a message that is no packet of a project server");
            return;
        }
        // An answer has come whole: the waits for it end.
        endAnswerWait();
        // The first whole packet after the login counts as its answer, whatever its code, and ends
        // the connecting stage.
        if (m_awaitingLogin) {
            m_awaitingLogin = false;
            m_stage = -1;
        }
        // Through a middler the server's code comes as the sub-code. A keep-alive request may come
        // wrapped or bare; in both forms it is answered here and not passed on.
        if (packet.code == qint8(RC_ManagerToClient)) {
            if (packet.subCode == qint8(RC_HeartbitRequest))
                request(RC_Heartbit, QByteArray(), false);
            else
                emit ReadyRead(packet.subCode, packet.payload);
        } else if (packet.code == qint8(RC_HeartbitRequest)) {
            request(RC_Heartbit, QByteArray(), false);
        } else {
            emit ReadyRead(packet.code, packet.payload);
        }
    }
}

void netThread::messageUnderWay()
{
    // Its silence counts from its last bytes; its whole has a deadline of its own.
    m_answerLate = true;
    // Each arrival restarts this wait, so it measures silence and not the length of the message.
    m_answerTimer->start(netDefaults::current().answerGiveUp);
    // Started by the first piece only, since the pace is that of the message as a whole.
    if (!m_messageClock.isValid())
        m_messageClock.start();
    checkMessagePace();
}

void netThread::checkMessagePace()
{
    if (m_dying || !m_messageClock.isValid() || m_pending == 0)
        return;
    // By any moment the message must have brought the least rate's worth of bytes for the time
    // it has taken beyond the give-up time: a peer that trickles it is given up, one that sends
    // it at a working pace is waited for however long it is.
    const netDefaults &defaults = netDefaults::current();
    // At least 1, as the next step divides by it.
    const qint64 rate = qMax(1, defaults.answerLeastRate);
    const qint64 received = m_tcp->bytesAvailable();
    // With the defaults, 163840 bytes received earn 163840 * 1000 / 16384 = 10000 ms on top of the
    // 60000, so the message is given up only after 70000 ms without more.
    const qint64 due = defaults.answerGiveUp + received * 1000 / rate;
    const qint64 elapsed = m_messageClock.elapsed();
    if (elapsed < due) {
        // Set to look again one millisecond after the due moment: 20000 ms into a message due at
        // 70000, that is in 50001 ms. Bytes that come earlier lead here again through
        // messageUnderWay() and move the moment on. The limit keeps the value within the timer's
        // int.
        m_wholeTimer->start(int(qMin<qint64>(due - elapsed + 1, std::numeric_limits<int>::max())));
        return;
    }
    qDebug() << "T a message of" << m_pending << "bytes has brought" << received << "in" << elapsed << "ms: given up";
    endAnswerWait();
    m_awaitingLogin = false;
    setLoss(LR_Slow);
    emit RequestTimeout();
}

// Ends the wait for silence and the one for pace together. Were the clock left running, the next
// message would be charged with the time this one took.
void netThread::endAnswerWait()
{
    m_answerTimer->stop();
    m_answerLate = false;
    m_wholeTimer->stop();
    m_messageClock.invalidate();
}

void netThread::endWhatIsNoAnswer(const char *what)
{
    qWarning() << "the server sent" << what << ": the connection is ended";
    // Recorded before the abort, whose state change would otherwise store the socket's own error
    // as the first reason.
    setLoss(LR_NotAnswer);
    endAnswerWait();
    const bool connecting = m_stage != -1;
    m_awaitingLogin = false;
    // A loss outside a connection attempt is told by the socket's end; one during the login by
    // this, since the attempt then ends without a connection.
    m_tcp->abort();
    m_pending = 0;
    if (connecting)
        emit RequestTimeout();
}

void netThread::heartbitTimeout()
{
    if (m_dying)
        return;
    // Sent without the wait flag, so no answer is timed. A dead link shows by the unacknowledged
    // bytes instead, which end the connection by the limit set in tcpConnected().
    request(RC_Heartbit, QByteArray(), false);
}

void netThread::disconnectFromServer()
{
    if (m_dying)
        return;
    m_stage = -1;
    request(RC_Disconnect, QByteArray(), false);
    // write() only fills the socket's buffer. flush() hands over what the system takes at once, so
    // the request need not wait for another turn of the event loop before disconnectAndWait()
    // returns.
    m_tcp->flush();
}
