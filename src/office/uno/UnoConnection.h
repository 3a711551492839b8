#pragma once

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <QString>

#include <set>

class UnoDocument;

// The bridge to the private office: the local UNO runtime (made once), the office's component
// context and desktop, and the documents of the running jobs.
class UnoConnection
{
public:
    static UnoConnection &instance();

    bool connect(const QString &programFolder, const QString &pipeName, QString *error);
    bool isConnected() const;
    void disconnect();
    void terminate();

    const css::uno::Reference<css::uno::XComponentContext> &context() const { return m_context; }
    const css::uno::Reference<css::frame::XDesktop2> &desktop() const { return m_desktop; }

    void add(UnoDocument *document);
    void remove(UnoDocument *document);

private:
    UnoConnection() = default;

    css::uno::Reference<css::uno::XComponentContext> m_local;
    css::uno::Reference<css::uno::XComponentContext> m_context;
    css::uno::Reference<css::frame::XDesktop2> m_desktop;
    std::set<UnoDocument *> m_documents;
};

// The documents of the UNO back end (UnoWriter.cpp, UnoCalc.cpp).
#include "office/OfficeBackend.h"
#include <memory>
std::unique_ptr<WriterBackend> makeUnoWriter();
std::unique_ptr<CalcBackend> makeUnoCalc();
