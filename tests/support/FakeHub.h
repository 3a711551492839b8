#pragma once

#include "classes/Enums.h"
#include "host/RecordDialog.h"
#include "host/RequestHub.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>

#include <functional>

// Stands in for the main window's request hub between a window and its answers: every request a
// window emits is recorded with the sender's object name, and answered with what the test queued
// for its code. In the synchronous mode the answer reaches the sender's HandleAnswer (HubClient)
// before the emission returns, as a project served by this program answers; in the deferred mode
// answers wait for flush, as a remote project's do.
class FakeHub : public QObject, public RequestHub
{
    Q_OBJECT
public:
    enum Mode { Sync, Deferred };

    struct Request
    {
        int code;
        QByteArray payload;
        QString from;
    };

    explicit FakeHub(Mode mode = Sync, QObject *parent = nullptr);

    // Ties the window's RequestData to the hub.
    template <class Window>
    void attach(Window *window)
    {
        connectRequests(window);
    }
    void attach(RecordDialog *dialog) { dialog->connectHub(this); }
    // The next request with that code is answered with the payload under the same code.
    void answer(int code, const QByteArray &payload);
    // Computes answers the queue does not give; return false to give none.
    std::function<bool(const Request &request, QByteArray *payload)> responder;
    // Delivers the answers that wait (deferred mode), and those of the requests their handling
    // sends meanwhile; the number delivered.
    int flush();

    Mode mode;
    QList<Request> requests;
    // The payloads of the requests with that code, in order.
    QList<QByteArray> payloads(int code) const;
    QList<int> codes() const;

    void sendRequest(QObject *from, Enums::RCode code, const QByteArray &payload, bool wait) override;

private:
    struct Pending
    {
        QPointer<QObject> to;
        int code;
        QByteArray payload;
    };
    void deliver(const Pending &answer);

    QList<QPair<int, QByteArray>> m_queued;
    QQueue<Pending> m_pending;
};
