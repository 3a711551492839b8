/*
 * Keeps the program to one running instance: the constructor probes for a server under the shared
 * name and either notes that one answers or starts listening itself. A later instance sends its
 * file through postMessage; the listening one gathers the bytes in checkForMessage, and
 * handleMessage raises the window and passes the file to the import callback. Termination signals
 * are turned into an ordinary closing of the windows.
 */
#include "SingleApplication.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The signal handler only writes a byte here; the event loop reads it and closes the windows.
int terminationPipe[2] = {-1, -1};

// Signal context allows only async-signal-safe calls such as write. A failed write can be ignored:
// the pipe doesn't block, and when it is full there are bytes waiting already.
void terminationRequested(int)
{
    const char byte = 1;
    const ssize_t written = ::write(terminationPipe[1], &byte, 1);
    static_cast<void>(written);
}

const char bufferProperty[] = "handOverBytes";
const int connectTimeoutMs = 3000;
// A connection that sends nothing complete within this time is dropped.
const int readTimeoutMs = 5000;

} // namespace

SingleApplication::SingleApplication(int &argc, char **argv, const QString &key)
    : QApplication(argc, argv)
{
    closeOnTermination();
    m_name = serverName(key);
    QLocalSocket probe;
    probe.connectToServer(m_name);
    if (probe.waitForConnected(connectTimeoutMs)) {
        m_isRunning = true;
        probe.disconnectFromServer();
        return;
    }
    // Nobody answers: the name is free or was left behind by an instance that ended abnormally.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    // Has to be set before listen to take effect; it limits the socket to the same user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        qWarning() << "Unable to create single instance." << m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleApplication::checkForMessage);
}

SingleApplication::~SingleApplication() = default;

void SingleApplication::closeOnTermination()
{
    if (terminationPipe[0] >= 0 || ::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [] {
        char bytes[16];
        // Empties the pipe so that several signals cause one close. O_NONBLOCK ends the loop, as
        // read gives -1 on an empty pipe instead of waiting.
        while (::read(terminationPipe[0], bytes, sizeof(bytes)) > 0) {
        }
        qDebug() << "asked to end: the windows close";
        closeAllWindows();
    });
    struct sigaction action = {};
    action.sa_handler = terminationRequested;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

QString SingleApplication::serverName(const QString &key)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return key;
    return QDir(runtime).filePath(key + QStringLiteral(".instance"));
}

// The path is made absolute because the running instance may have another working directory.
QString SingleApplication::handOverMessage(const QString &file)
{
    return QStringLiteral("1.") + QFileInfo(file).absoluteFilePath();
}

bool SingleApplication::postMessage(const QString &message)
{
    if (!m_isRunning)
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(connectTimeoutMs)) {
        qWarning() << "The running instance cannot be reached:" << socket.errorString();
        return false;
    }
    // Cut before the zero byte is added, so that even a long message carries the terminator the
    // receiver looks for.
    QByteArray bytes = message.toUtf8().left(maxMessageBytes);
    bytes.append('\0');
    socket.write(bytes);
    const bool sent = socket.waitForBytesWritten(connectTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(connectTimeoutMs);
    return sent;
}

void SingleApplication::checkForMessage()
{
    if (!m_server)
        return;
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const auto take = [this, socket](bool ended) {
            QByteArray bytes = socket->property(bufferProperty).toByteArray() + socket->readAll();
            const int end = bytes.indexOf('\0');
            // A message may come in pieces: "1./tmp/a" is kept on the socket, and when ".txt" and
            // the zero byte follow, the whole is handled.
            if (end < 0 && bytes.size() <= maxMessageBytes && !ended) {
                socket->setProperty(bufferProperty, bytes);
                return;
            }
            socket->setProperty(bufferProperty, QByteArray());
            bytes = bytes.left(end < 0 ? maxMessageBytes : qMin(end, maxMessageBytes));
            // Must come before abort, which emits disconnected and would run this lambda again.
            // Only connections to this object are cut, so the socket's own deleteLater still runs.
            socket->disconnect(this);
            socket->abort();
            if (!bytes.isEmpty())
                handleMessage(QString::fromUtf8(bytes));
        };
        connect(socket, &QLocalSocket::readyRead, this, [take] { take(false); });
        connect(socket, &QLocalSocket::disconnected, this, [take] { take(true); });
        QTimer::singleShot(readTimeoutMs, socket, [socket] { socket->abort(); });
        // Bytes that arrived before readyRead was connected may bring no further signal, so they
        // are taken now.
        if (socket->bytesAvailable() > 0)
            take(false);
    }
}

void SingleApplication::setHandOverTarget(QWidget *window, std::function<void(const QString &)> importFile)
{
    m_target = window;
    m_importFile = std::move(importFile);
}

void SingleApplication::handleMessage(const QString &message)
{
    // Every message reaches the window, also while it is busy with an earlier one (an import
    // shows boxes): the window keeps the files to import in turn.
    qDebug() << "Message from another instance:" << message;
    QWidget *window = m_target;
    if (!window)
        return;
    window->activateWindow();
    window->showNormal();
    if (message.startsWith(QLatin1String("1."))) {
        const QString path = message.mid(2);
        // The file may have vanished since it was sent, and calling an empty std::function would
        // throw.
        if (QFileInfo(path).isFile() && m_importFile)
            m_importFile(path);
    }
}
