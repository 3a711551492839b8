/*
 * Records each request before looking for its answer, then takes one from the queue, else from
 * responder, else gives none. Sync mode delivers inside sendRequest; deferred mode stores the
 * answer with its sender until flush.
 */
#include "FakeHub.h"

FakeHub::FakeHub(Mode mode, QObject *parent)
    : QObject(parent)
    , mode(mode)
{
}

void FakeHub::answer(int code, const QByteArray &payload)
{
    m_queued.append({code, payload});
}

QList<QByteArray> FakeHub::payloads(int code) const
{
    QList<QByteArray> found;
    for (const Request &request : requests) {
        if (request.code == code)
            found << request.payload;
    }
    return found;
}

QList<int> FakeHub::codes() const
{
    QList<int> found;
    for (const Request &request : requests)
        found << request.code;
    return found;
}

void FakeHub::sendRequest(QObject *from, Enums::RCode code, const QByteArray &payload, bool)
{
    const Request request{int(code), payload, from ? from->objectName() : QString()};
    requests << request;
    QByteArray answerPayload;
    bool answered = false;
    // The first queued answer of this code is taken and the others keep their places, so answers
    // of one code go out in the order queued.
    for (int i = 0; i < m_queued.size(); ++i) {
        if (m_queued.at(i).first == int(code)) {
            answerPayload = m_queued.takeAt(i).second;
            answered = true;
            break;
        }
    }
    if (!answered && responder)
        answered = responder(request, &answerPayload);
    if (!answered)
        return;
    const Pending pending{from, int(code), answerPayload};
    if (mode == Sync)
        deliver(pending);
    else
        m_pending.enqueue(pending);
}

int FakeHub::flush()
{
    int delivered = 0;
    // Tested anew each round, as a delivery may send requests that queue further answers.
    while (!m_pending.isEmpty()) {
        deliver(m_pending.dequeue());
        ++delivered;
    }
    return delivered;
}

void FakeHub::deliver(const Pending &answer)
{
    // A sender deleted meanwhile reads as null through the QPointer and gets nothing, yet flush
    // counts the answer.
    if (HubClient *client = dynamic_cast<HubClient *>(answer.to.data()))
        client->HandleAnswer(answer.code, answer.payload);
}
