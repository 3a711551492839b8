/*
 * Lets the first running instance of the program receive the file that a later start was given.
 * The constructor tries to connect to a local server of the agreed name: an answer marks this
 * process as a later one, otherwise it tries to become the server itself. A later process sends
 * the text built by handOverMessage through postMessage. In the first one, checkForMessage gathers
 * the bytes of each connection up to a zero byte, and handleMessage raises the main window and
 * passes the file to it.
 */
#include "SingleApplication.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

namespace {

const char bufferProperty[] = "handOverBytes";
const int connectTimeoutMs = 3000;
// A connection that sends nothing complete within this time is dropped.
const int readTimeoutMs = 5000;

} // namespace

SingleApplication::SingleApplication(int &argc, char **argv, const QString &key)
    : QApplication(argc, argv)
{
    m_name = serverName(key);
    // The running instance sees this probe as a connection that closes without bytes, which
    // checkForMessage discards.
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

// Both processes must arrive at the same name, so it is made from the key and the user's runtime
// directory alone: /run/user/1000 and the key abc give /run/user/1000/abc.instance.
QString SingleApplication::serverName(const QString &key)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return key;
    return QDir(runtime).filePath(key + QStringLiteral(".instance"));
}

// The path is made absolute because the receiving process may have another working directory;
// handleMessage strips the two characters of the prefix again.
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
            if (end < 0 && bytes.size() <= maxMessageBytes && !ended) {
                socket->setProperty(bufferProperty, bytes);
                return;
            }
            socket->setProperty(bufferProperty, QByteArray());
            bytes = bytes.left(end < 0 ? maxMessageBytes : qMin(end, maxMessageBytes));
            // abort emits disconnected, which would run take a second time; cutting the links to
            // this object first prevents that. The link to deleteLater has the socket as its
            // receiver and stays, so the socket is still freed.
            socket->disconnect(this);
            socket->abort();
            if (!bytes.isEmpty())
                handleMessage(QString::fromUtf8(bytes));
        };
        connect(socket, &QLocalSocket::readyRead, this, [take] { take(false); });
        connect(socket, &QLocalSocket::disconnected, this, [take] { take(true); });
        QTimer::singleShot(readTimeoutMs, socket, [socket] { socket->abort(); });
        // Bytes that arrived before readyRead was connected raised their signal unheard, so they
        // are fetched here.
        if (socket->bytesAvailable() > 0)
            take(false);
    }
}

void SingleApplication::handleMessage(const QString &message)
{
    if (m_handling) {
        // The window is still busy with the last hand-over (an import may show boxes): the
        // newest message waits, and an older waiting one is replaced.
        m_waitingMessage = message;
        return;
    }
    m_handling = true;
    QString current = message;
    while (!current.isEmpty()) {
        qDebug() << "Message from another instance:" << current;
        QWidget *window = nullptr;
        for (QWidget *widget : topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("MainWindow")) {
                window = widget;
                break;
            }
        }
        if (window) {
            window->activateWindow();
            window->showNormal();
            if (current.startsWith(QLatin1String("1."))) {
                const QString path = current.mid(2);
                // importFile is looked up by name at run time, so it has to stay invokable with
                // one QString.
                if (QFileInfo(path).isFile())
                    QMetaObject::invokeMethod(window, "importFile", Qt::DirectConnection, Q_ARG(QString, path));
            }
        }
        // Taken and cleared before the next round, so a message that arrives during that round can
        // wait in its turn.
        current = m_waitingMessage;
        m_waitingMessage.clear();
    }
    m_handling = false;
}
