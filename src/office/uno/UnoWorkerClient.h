#pragma once

#include "workerCalls.h"

#include <com/sun/star/task/XJob.hpp>

#include <QByteArray>
#include <QDataStream>
#include <QList>

#include <type_traits>

class UnoDocumentHost;

// The program's side of one worker inside the office (UnoWorker): each operation goes over as
// one call, and what it did that the program must see comes back with its answer: the office
// clipboard's new text, and a finished document, which is shown here through the host. A call
// that fails, or an office that is lost, gives the operation's empty result.
class UnoWorkerClient
{
public:
    // kind: "writer" or "calc"; sent: the names of the operations this client may send.
    UnoWorkerClient(const char *kind, QList<QByteArray> sent, UnoDocumentHost *host);
    virtual ~UnoWorkerClient();

    // Whether the office made the worker.
    bool isReady() const { return m_job.is(); }
    // Forgets the worker of a lost office.
    void drop();
    // The names of the operations the worker serves, as it reports them; none when it cannot be asked.
    QList<QByteArray> servedOperations() const;
    // The names this client may send that the worker does not serve: all of them when it cannot be asked.
    QList<QByteArray> unservedOperations() const;
    // The names of sent that are not among served, in sent's order.
    static QList<QByteArray> missingOperations(const QList<QByteArray> &sent, const QList<QByteArray> &served);

protected:
    template <typename R, const workerCalls::Operation &operation, typename... A>
    R call(const A &...arguments) const;
    // The result part of the answer, after its effects were taken; false when the call failed.
    template <const workerCalls::Operation &operation, typename... A>
    bool exchange(QByteArray *result, const A &...arguments) const;
    // Whether the last document the worker stored for showing was shown (true when none was).
    bool lastShowSucceeded() const { return m_shown; }

private:
    bool send(const QByteArray &call, QByteArray *result) const;
    void takeEffects(const workerCalls::Effects &effects) const;

    template <typename... A>
    bool exchangeAny(QByteArray *result, const workerCalls::Operation &operation, const A &...arguments) const;

    UnoDocumentHost *m_host;
    QList<QByteArray> m_sent;
    css::uno::Reference<css::task::XJob> m_job;
    mutable bool m_shown = true;
};

template <typename... A>
bool UnoWorkerClient::exchangeAny(QByteArray *result, const workerCalls::Operation &operation,
                                  const A &...arguments) const
{
    QByteArray call;
    QDataStream out(&call, QIODevice::WriteOnly);
    out.setVersion(workerCalls::streamVersion);
    out << QByteArray(operation.name);
    (void)(out << ... << arguments);
    return send(call, result);
}

template <const workerCalls::Operation &operation, typename... A>
bool UnoWorkerClient::exchange(QByteArray *result, const A &...arguments) const
{
    static_assert(workerCalls::listed(operation), "an operation a worker serves is in the list of its kind");
    return exchangeAny(result, operation, arguments...);
}

template <typename R, const workerCalls::Operation &operation, typename... A>
R UnoWorkerClient::call(const A &...arguments) const
{
    QByteArray result;
    if (!exchange<operation>(&result, arguments...))
        return R();
    if constexpr (!std::is_void_v<R>) {
        QDataStream in(result);
        in.setVersion(workerCalls::streamVersion);
        R value{};
        in >> value;
        return value;
    }
}
