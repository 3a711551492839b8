#pragma once

#include "UnoDocumentHost.h"
#include "office/OfficeBackend.h"
#include "workerCalls.h"

#include <com/sun/star/lang/XInitialization.hpp>
#include <com/sun/star/task/XJob.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <cppuhelper/implbase2.hxx>

#include <QHash>

#include <functional>
#include <memory>

class QDataStream;

// One document job, made inside the office: the program's library loaded into the office process
// runs the Writer or Calc back end there, so each operation the program asks for is one call over
// the bridge, and the many small steps it takes reach the office's objects directly. Made with the
// arguments "writer" or "calc" and the folder of shown documents; execute takes one call
// (workerCalls) and gives its answer.
class UnoWorker : public cppu::WeakImplHelper2<css::task::XJob, css::lang::XInitialization>, public UnoDocumentHost
{
public:
    explicit UnoWorker(const css::uno::Reference<css::uno::XComponentContext> &context);
    ~UnoWorker() override;

    void SAL_CALL initialize(const css::uno::Sequence<css::uno::Any> &arguments) override;
    css::uno::Any SAL_CALL execute(const css::uno::Sequence<css::beans::NamedValue> &arguments) override;

    void officeLost() override;
    QString shownFolder() override;
    QString shownFilePath(const QString &templateName, const QString &suffix) override;
    bool showFile(const QString &path, bool forEditing) override;

private:
    using Handler = std::function<void(QDataStream &in, QDataStream &out)>;
    void addWriterOperations();
    void addCalcOperations();
    template <typename B, typename R, typename... P>
    void add(const workerCalls::Operation &operation, B *backend, R (B::*method)(P...));
    template <typename B, typename R, typename... P>
    void add(const workerCalls::Operation &operation, B *backend, R (B::*method)(P...) const);

    std::unique_ptr<WriterBackend> m_writer;
    std::unique_ptr<CalcBackend> m_calc;
    QHash<QByteArray, Handler> m_operations;
    QString m_shownFolder;
    workerCalls::Effects m_effects;
};
