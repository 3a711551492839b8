#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QTcpServer;
class QTcpSocket;

// A web server of the tests on loopback whose answers the test makes: a status and a body sent
// whole, in pieces with pauses, cut off after so many bytes, or without end. It runs in the
// thread that made it and serves through its event loop.
class CraftedHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        // Bytes of the body sent a piece at a time (0: whole), with a pause between pieces.
        int pieceBytes = 0;
        int pauseMs = 1;
        // Sends this much of the body and then nothing more, the connection left open (-1: all).
        qint64 stopAfter = -1;
        // The body never ends: pieces of pieceBytes (64 KB when 0) as fast as the client takes
        // them, with no length announced.
        bool endless = false;
        // The length the header announces instead of the body's own (-1: the body's).
        qint64 announced = -1;
    };
    using Handler = std::function<Answer(const QByteArray &method, const QByteArray &path)>;

    explicit CraftedHttpServer(Handler handler, QObject *parent = nullptr);
    ~CraftedHttpServer() override;

    // "http://127.0.0.1:<port>", without a final "/"; empty when no port could be taken.
    QString url() const;
    // The requests so far, as "METHOD path".
    QStringList requests() const { return m_requests; }
    // Connections still open from the client's side.
    int openConnections() const;

private:
    struct Connection;
    void accept();
    void read(Connection *connection);
    void sendMore(Connection *connection);

    Handler m_handler;
    QTcpServer *m_server;
    QList<Connection *> m_connections;
    QStringList m_requests;
};
