#include "UnoConnection.h"

#include "UnoDocument.h"
#include "unoText.h"

#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>

#include <QDebug>

using namespace css;

UnoConnection &UnoConnection::instance()
{
    static UnoConnection *connection = new UnoConnection;
    return *connection;
}

bool UnoConnection::connect(const QString &, const QString &pipeName, QString *error)
{
    try {
        if (!m_local.is()) {
            // The UNO runtime of this process is the one the program was built with; it reads that
            // installation's bootstrap file, and without it the first UNO call ends the process.
            qputenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:" VEXA_LO_PROGRAM "/fundamentalrc");
            m_local = cppu::defaultBootstrap_InitialComponentContext();
        }
        uno::Reference<bridge::XUnoUrlResolver> resolver = bridge::UnoUrlResolver::create(m_local);
        const uno::Reference<uno::XInterface> remote =
            resolver->resolve(unoText::toOU(QStringLiteral("uno:pipe,name=%1;urp;StarOffice.ComponentContext").arg(pipeName)));
        m_context.set(remote, uno::UNO_QUERY_THROW);
        m_desktop = frame::Desktop::create(m_context);
        return true;
    } catch (const uno::Exception &e) {
        *error = unoText::toQ(e.Message);
    } catch (const cppu::BootstrapException &e) {
        *error = unoText::toQ(e.getMessage());
    }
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
    for (UnoDocument *document : m_documents)
        document->drop();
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
            uno::Reference<util::XCloseable> closeable(components->nextElement(), uno::UNO_QUERY);
            if (closeable.is())
                closeable->close(true);
        }
        m_desktop->terminate();
    } catch (const uno::Exception &e) {
        qDebug() << "UnoConnection::terminate:" << unoText::toQ(e.Message);
    }
}

void UnoConnection::add(UnoDocument *document)
{
    m_documents.insert(document);
}

void UnoConnection::remove(UnoDocument *document)
{
    m_documents.erase(document);
}

namespace {

class UnoOfficeBackend : public OfficeBackend
{
public:
    bool canStart() const override { return true; }
    bool connect(const QString &programFolder, const QString &pipeName, QString *error) override
    {
        return UnoConnection::instance().connect(programFolder, pipeName, error);
    }
    bool isConnected() const override { return UnoConnection::instance().isConnected(); }
    void disconnect() override { UnoConnection::instance().disconnect(); }
    void terminate() override { UnoConnection::instance().terminate(); }
    std::unique_ptr<WriterBackend> createWriter() override
    {
        return isConnected() ? makeUnoWriter() : nullptr;
    }
    std::unique_ptr<CalcBackend> createCalc() override { return isConnected() ? makeUnoCalc() : nullptr; }
};

} // namespace

OfficeBackend *OfficeBackend::compiledIn()
{
    static UnoOfficeBackend backend;
    return &backend;
}
