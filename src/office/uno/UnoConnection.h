#pragma once

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/lang/XSingleComponentFactory.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <QString>

#include <mutex>
#include <set>

class UnoDocument;
class UnoDocumentHost;
class UnoWorkerClient;

// The bridge to the private office: the local UNO runtime (made once), the office's component
// context and desktop, the worker that makes documents inside the office, and the documents of
// the running jobs. Inside the office, where the worker runs, it holds the office's own context.
class UnoConnection
{
public:
    static UnoConnection &instance();

    bool connect(const QString &programFolder, const QString &pipeName, QString *error);
    bool isConnected() const;
    void disconnect();
    void terminate();
    // Inside the office: its own context and desktop, reached without a bridge.
    void adopt(const css::uno::Reference<css::uno::XComponentContext> &context);

    // The worker library loaded into the office once it answers; false when it cannot be (the
    // documents are then made through the bridge, call by call).
    bool loadWorker(const QString &library, QString *error);
    const css::uno::Reference<css::lang::XSingleComponentFactory> &worker() const { return m_worker; }
    // Leaves a loaded worker unused: the documents go through the bridge.
    void forgetWorker() { m_worker.clear(); }

    const css::uno::Reference<css::uno::XComponentContext> &context() const { return m_context; }
    const css::uno::Reference<css::frame::XDesktop2> &desktop() const { return m_desktop; }

    void add(UnoDocument *document);
    void remove(UnoDocument *document);
    void add(UnoWorkerClient *client);
    void remove(UnoWorkerClient *client);

private:
    UnoConnection() = default;

    css::uno::Reference<css::uno::XComponentContext> m_local;
    css::uno::Reference<css::uno::XComponentContext> m_context;
    css::uno::Reference<css::frame::XDesktop2> m_desktop;
    css::uno::Reference<css::lang::XSingleComponentFactory> m_worker;
    // Inside the office, workers come and go on the office's threads at once.
    std::mutex m_registered;
    std::set<UnoDocument *> m_documents;
    std::set<UnoWorkerClient *> m_clients;
};

// The documents of the UNO back end (UnoWriter.cpp, UnoCalc.cpp), in the process that makes them.
#include "office/OfficeBackend.h"
#include <memory>
std::unique_ptr<WriterBackend> makeUnoWriter(UnoDocumentHost *host);
std::unique_ptr<CalcBackend> makeUnoCalc(UnoDocumentHost *host);
