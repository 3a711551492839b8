/*
 * Serves one crafted answer per TCP connection, driven by socket signals and timers. accept makes
 * a Connection for each socket, read gathers bytes until the request is complete and asks the
 * handler, and sendMore writes the body step by step. An endless answer is carried on by
 * bytesWritten, a paced one by a single-shot timer. The Connection records stay in the list until
 * the server is destroyed, so the lambdas can hold plain pointers to them.
 */
#include "CraftedHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

struct CraftedHttpServer::Connection
{
    QPointer<QTcpSocket> socket;
    QByteArray request;
    Answer answer;
    bool answering = false;
    qint64 sent = 0;
    bool waiting = false;
};

CraftedHttpServer::CraftedHttpServer(Handler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_server(new QTcpServer(this))
{
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, &CraftedHttpServer::accept);
}

CraftedHttpServer::~CraftedHttpServer()
{
    qDeleteAll(m_connections);
}

QString CraftedHttpServer::url() const
{
    return m_server->isListening() ? QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort()) : QString();
}

int CraftedHttpServer::openConnections() const
{
    int open = 0;
    for (const Connection *connection : m_connections) {
        if (connection->socket && connection->socket->state() == QAbstractSocket::ConnectedState)
            ++open;
    }
    return open;
}

void CraftedHttpServer::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        auto connection = new Connection;
        connection->socket = socket;
        socket->setParent(this);
        m_connections.append(connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, connection]() { read(connection); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, connection]() {
            if (connection->answer.endless)
                sendMore(connection);
        });
    }
}

void CraftedHttpServer::read(Connection *connection)
{
    connection->request.append(connection->socket->readAll());
    // A request may come in parts, so each call searches the whole buffer again. Once answering is
    // set, later bytes are kept but start no second answer.
    const int end = connection->request.indexOf("\r\n\r\n");
    if (connection->answering || end < 0)
        return;
    // A request body, when announced, is taken whole before the answer.
    const QByteArray head = connection->request.left(end);
    qint64 length = 0;
    for (const QByteArray &line : head.split('\n')) {
        // The prefix is 15 characters long. Trimming also drops the "\r" that splitting at "\n"
        // leaves, so " 5\r" is read as 5.
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    }
    // The 4 is the length of "\r\n\r\n": with end at 40 and a body of 5 bytes the request is
    // complete at 49.
    if (connection->request.size() < end + 4 + length)
        return;
    const QList<QByteArray> first = head.left(head.indexOf("\r\n")).split(' ');
    const QByteArray method = first.value(0);
    const QByteArray path = first.value(1);
    m_requests << QString::fromUtf8(method + ' ' + path);
    connection->answering = true;
    connection->answer = m_handler(method, path);
    const Answer &answer = connection->answer;
    // One answer a connection: the client opens a new one for its next request.
    QByteArray header = "HTTP/1.1 " + QByteArray::number(answer.status) + " Crafted\r\nConnection: close\r\n";
    if (!answer.endless) {
        // A body of 10 bytes announced as 100 is closed after 10, which the client sees as a
        // transfer cut short.
        const qint64 announced = answer.announced >= 0 ? answer.announced : answer.body.size();
        header += "Content-Length: " + QByteArray::number(announced) + "\r\n";
    }
    header += "Content-Type: application/octet-stream\r\n\r\n";
    connection->socket->write(header);
    sendMore(connection);
}

void CraftedHttpServer::sendMore(Connection *connection)
{
    QTcpSocket *socket = connection->socket;
    if (!socket || connection->waiting)
        return;
    const Answer &answer = connection->answer;
    if (answer.endless) {
        // Only as much as the client takes is held here.
        const int piece = answer.pieceBytes > 0 ? answer.pieceBytes : 64 * 1024;
        // Tops the queue up to four pieces, 256 KB at the default size; bytesWritten calls again
        // once the client has taken some.
        while (socket->bytesToWrite() < 4 * piece)
            socket->write(QByteArray(piece, 'e'));
        return;
    }
    const qint64 limit = answer.stopAfter >= 0 ? qMin<qint64>(answer.stopAfter, answer.body.size()) : answer.body.size();
    // A body of 10 bytes in pieces of 4 goes out as 4, 4 and 2 and then closes. With stopAfter 6
    // it goes out as 4 and 2, and the connection stays open. An empty body passes this test and
    // reaches the disconnect below.
    if (connection->sent >= limit && limit < answer.body.size())
        return;
    const qint64 piece = answer.pieceBytes > 0 ? answer.pieceBytes : limit;
    const QByteArray bytes = answer.body.mid(int(connection->sent), int(qMin(piece, limit - connection->sent)));
    socket->write(bytes);
    connection->sent += bytes.size();
    if (connection->sent >= answer.body.size()) {
        socket->disconnectFromHost();
        return;
    }
    if (connection->sent >= limit)
        return;
    connection->waiting = true;
    QTimer::singleShot(qMax(1, answer.pauseMs), this, [this, connection]() {
        connection->waiting = false;
        sendMore(connection);
    });
}
