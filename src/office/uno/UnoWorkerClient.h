#pragma once

#include "workerCalls.h"

#include <com/sun/star/task/XJob.hpp>

#include <QByteArray>
#include <QDataStream>

#include <type_traits>

class UnoDocumentHost;

// The program's side of one worker inside the office (UnoWorker): each operation goes over as
// one call, and what it did that the program must see comes back with its answer: the office
// clipboard's new text, and a finished document, which is shown here through the host. A call
// that fails, or an office that is lost, gives the operation's empty result.
class UnoWorkerClient
{
public:
    // kind: "writer" or "calc".
    UnoWorkerClient(const char *kind, UnoDocumentHost *host);
    virtual ~UnoWorkerClient();

    // Whether the office made the worker.
    bool isReady() const { return m_job.is(); }
    // Forgets the worker of a lost office.
    void drop();

protected:
    template <typename R, typename... A>
    R call(const char *operation, const A &...arguments) const;
    // The result part of the answer, after its effects were taken; false when the call failed.
    template <typename... A>
    bool exchange(QByteArray *result, const char *operation, const A &...arguments) const;
    // Whether the last document the worker stored for showing was shown (true when none was).
    bool lastShowSucceeded() const { return m_shown; }

private:
    bool send(const QByteArray &call, QByteArray *result) const;
    void takeEffects(const workerCalls::Effects &effects) const;

    UnoDocumentHost *m_host;
    css::uno::Reference<css::task::XJob> m_job;
    mutable bool m_shown = true;
};

template <typename... A>
bool UnoWorkerClient::exchange(QByteArray *result, const char *operation, const A &...arguments) const
{
    QByteArray call;
    QDataStream out(&call, QIODevice::WriteOnly);
    out.setVersion(workerCalls::streamVersion);
    out << QByteArray(operation);
    (void)(out << ... << arguments);
    return send(call, result);
}

template <typename R, typename... A>
R UnoWorkerClient::call(const char *operation, const A &...arguments) const
{
    QByteArray result;
    if (!exchange(&result, operation, arguments...))
        return R();
    if constexpr (!std::is_void_v<R>) {
        QDataStream in(result);
        in.setVersion(workerCalls::streamVersion);
        R value{};
        in >> value;
        return value;
    }
}
