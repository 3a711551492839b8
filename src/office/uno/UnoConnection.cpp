/*
 * Links a process to an office through a named pipe, or directly to a given context when it
 * already runs inside one, and keeps the resulting context, desktop and worker for other code to
 * use. connect() or adopt() has to come first, since loadWorker() builds the worker from the
 * context they set. Documents and worker clients register themselves here so that disconnect() can
 * drop them before the references are released. The mutex guards just the two registration sets,
 * not the UNO references.
 */
#include "UnoConnection.h"

#include "UnoDocument.h"
#include "UnoWorkerClient.h"
#include "workerCalls.h"
#include "unoText.h"

#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/loader/XImplementationLoader.hpp>
#include <com/sun/star/registry/XRegistryKey.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>

#include <QDebug>

using namespace css;

UnoConnection &UnoConnection::instance()
{
    // Allocated once and never deleted, so no destructor releases UNO references while the process
    // is exiting.
    static UnoConnection *connection = new UnoConnection;
    return *connection;
}

bool UnoConnection::connect(const QString &, const QString &pipeName, QString *error)
{
    try {
        // The local context outlives a failed attempt or a disconnect, so a later connect() skips
        // this step.
        if (!m_local.is()) {
            // The UNO runtime of this process is the one the program was built with; it reads that
            // installation's bootstrap file, and without it the first UNO call ends the process.
            qputenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:" VEXA_LO_PROGRAM "/fundamentalrc");
            m_local = cppu::defaultBootstrap_InitialComponentContext();
        }
        uno::Reference<bridge::XUnoUrlResolver> resolver = bridge::UnoUrlResolver::create(m_local);
        const uno::Reference<uno::XInterface> remote =
            resolver->resolve(unoText::toOU(QStringLiteral("uno:pipe,name=%1;urp;StarOffice.ComponentContext").arg(pipeName)));
        // UNO_QUERY_THROW turns a missing interface into an exception, so a bad answer ends in the
        // same cleanup as a failed resolve.
        m_context.set(remote, uno::UNO_QUERY_THROW);
        m_desktop = frame::Desktop::create(m_context);
        return true;
    } catch (const uno::Exception &e) {
        *error = unoText::toQ(e.Message);
    } catch (const cppu::BootstrapException &e) {
        *error = unoText::toQ(e.getMessage());
    }
    // Reached only after an exception: clearing both makes isConnected() false even if the context
    // had already been set.
    m_context.clear();
    m_desktop.clear();
    return false;
}

bool UnoConnection::isConnected() const
{
    return m_desktop.is();
}

void UnoConnection::disconnect()
{
    {
        // drop() runs with this non-recursive mutex held, so it must not call add() or remove() on
        // the same thread.
        const std::lock_guard<std::mutex> lock(m_registered);
        for (UnoDocument *document : m_documents)
            document->drop();
        for (UnoWorkerClient *client : m_clients)
            client->drop();
    }
    m_worker.clear();
    m_desktop.clear();
    m_context.clear();
}

void UnoConnection::terminate()
{
    if (!m_desktop.is())
        return;
    try {
        uno::Reference<container::XEnumeration> components = m_desktop->getComponents()->createEnumeration();
        while (components->hasMoreElements()) {
            // A component without XCloseable gives an empty reference here and is passed over.
            uno::Reference<util::XCloseable> closeable(components->nextElement(), uno::UNO_QUERY);
            if (closeable.is())
                closeable->close(true);
        }
        m_desktop->terminate();
    } catch (const uno::Exception &e) {
        qDebug() << "UnoConnection::terminate:" << unoText::toQ(e.Message);
    }
}

void UnoConnection::adopt(const uno::Reference<uno::XComponentContext> &context)
{
    m_context = context;
    // Nothing is caught here, so a failure to create the desktop reaches the caller with m_context
    // already replaced.
    m_desktop = frame::Desktop::create(context);
}

bool UnoConnection::loadWorker(const QString &library, QString *error)
{
    // Cleared first, so a failed load leaves worker() empty rather than returning an earlier one.
    m_worker.clear();
    try {
        // The office's own loader of component libraries, which puts the worker into its process.
        uno::Reference<loader::XImplementationLoader> loader(
            m_context->getServiceManager()->createInstanceWithContext("com.sun.star.loader.SharedLibrary", m_context),
            uno::UNO_QUERY_THROW);
        m_worker.set(loader->activate(OUString::createFromAscii(workerCalls::implementationName), OUString(),
                                      unoText::fileUrl(library),
                                      uno::Reference<registry::XRegistryKey>()),
                     uno::UNO_QUERY_THROW);
        return true;
    } catch (const uno::Exception &e) {
        *error = unoText::toQ(e.Message);
    }
    return false;
}

void UnoConnection::add(UnoDocument *document)
{
    const std::lock_guard<std::mutex> lock(m_registered);
    // The set holds plain pointers and owns nothing: a document must be removed before it is
    // destroyed, or disconnect() would call through a dangling pointer. Adding twice keeps one
    // entry.
    m_documents.insert(document);
}

void UnoConnection::remove(UnoDocument *document)
{
    const std::lock_guard<std::mutex> lock(m_registered);
    m_documents.erase(document);
}

void UnoConnection::add(UnoWorkerClient *client)
{
    const std::lock_guard<std::mutex> lock(m_registered);
    m_clients.insert(client);
}

void UnoConnection::remove(UnoWorkerClient *client)
{
    const std::lock_guard<std::mutex> lock(m_registered);
    // Erasing a client that is not registered does nothing.
    m_clients.erase(client);
}
