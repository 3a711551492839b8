/*
 * Holds one worker in the office process and exchanges byte arrays with it. The constructor asks
 * the loaded library for a worker of a kind, send passes a call and splits the answer into effects
 * and result, and takeEffects carries out in this process what the worker could only ask for. A
 * failed call is logged or simply reported as false; a disposed office is also told to the host.
 */
#include "UnoWorkerClient.h"

#include "UnoConnection.h"
#include "UnoDocumentHost.h"
#include "office/OfficeClipboard.h"
#include "unoText.h"

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/lang/DisposedException.hpp>

#include <QDebug>
#include <QFile>

#include <utility>

using namespace css;

// Without a loaded library, or when the office fails to make the worker, m_job stays empty and the
// client is not added to the connection; send then returns false at once.
UnoWorkerClient::UnoWorkerClient(const char *kind, QList<QByteArray> sent, UnoDocumentHost *host)
    : m_host(host)
    , m_sent(std::move(sent))
{
    UnoConnection &connection = UnoConnection::instance();
    if (!connection.worker().is())
        return;
    try {
        uno::Sequence<uno::Any> arguments(2);
        arguments[0] <<= OUString::createFromAscii(kind);
        arguments[1] <<= unoText::toOU(m_host->shownFolder());
        // The query throws when the office returns nothing or an object that is no job, so both
        // end in the handler below.
        m_job.set(connection.worker()->createInstanceWithArgumentsAndContext(arguments, connection.context()),
                  uno::UNO_QUERY_THROW);
    } catch (const uno::Exception &e) {
        qWarning() << "UnoWorkerClient: the office makes no worker:" << unoText::toQ(e.Message);
        m_job.clear();
        return;
    }
    connection.add(this);
}

UnoWorkerClient::~UnoWorkerClient()
{
    UnoConnection::instance().remove(this);
}

void UnoWorkerClient::drop()
{
    m_job.clear();
}

// A failed exchange gives an empty list, so unservedOperations then reports every sent name as
// missing.
QList<QByteArray> UnoWorkerClient::servedOperations() const
{
    QByteArray result;
    if (!exchangeAny(&result, workerCalls::servedOperations))
        return {};
    QDataStream in(result);
    in.setVersion(workerCalls::streamVersion);
    QList<QByteArray> served;
    in >> served;
    return in.status() == QDataStream::Ok ? served : QList<QByteArray>();
}

QList<QByteArray> UnoWorkerClient::unservedOperations() const
{
    return missingOperations(m_sent, servedOperations());
}

// Keeps the order of sent: with open and saveAs sent and only open served, the result is saveAs.
// Names served but not sent do not matter.
QList<QByteArray> UnoWorkerClient::missingOperations(const QList<QByteArray> &sent, const QList<QByteArray> &served)
{
    QList<QByteArray> missing;
    for (const QByteArray &name : sent) {
        if (!served.contains(name))
            missing << name;
    }
    return missing;
}

// Sets the result only when it returns true.
bool UnoWorkerClient::send(const QByteArray &call, QByteArray *result) const
{
    if (!m_job.is())
        return false;
    QByteArray answer;
    try {
        uno::Sequence<beans::NamedValue> arguments(1);
        arguments[0].Name = "call";
        arguments[0].Value = workerCalls::toAny(call);
        answer = workerCalls::fromAny(m_job->execute(arguments));
    } catch (const lang::DisposedException &e) {
        qWarning() << "UnoWorkerClient: the office is lost:" << unoText::toQ(e.Message);
        m_host->officeLost();
        return false;
    } catch (const uno::Exception &e) {
        qWarning() << "UnoWorkerClient:" << unoText::toQ(e.Message);
        return false;
    }
    QDataStream in(answer);
    in.setVersion(workerCalls::streamVersion);
    workerCalls::Effects effects;
    in >> effects;
    if (in.status() != QDataStream::Ok)
        return false;
    *result = answer.mid(int(in.device()->pos()));
    takeEffects(effects);
    return true;
}

void UnoWorkerClient::takeEffects(const workerCalls::Effects &effects) const
{
    if (effects.clipboardSet)
        OfficeClipboard::setText(effects.clipboardText);
    // A call that shows nothing counts as shown, so an earlier failure does not linger.
    m_shown = true;
    if (!effects.show)
        return;
    if (effects.forEditing) {
        m_shown = m_host->showFile(effects.path, true);
        return;
    }
    // The worker stored the document under a name of its own; it goes under the template's.
    QString path = m_host->shownFilePath(effects.templateName, effects.suffix);
    // The rename fails when, for example, the target already exists; the document is then shown
    // under the worker's name for it.
    if (!QFile::rename(effects.path, path))
        path = effects.path;
    m_shown = m_host->showFile(path, false);
}
