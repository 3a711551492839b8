#include "UnoOfficeBackend.h"

#include "UnoConnection.h"
#include "UnoWorkerCalc.h"
#include "UnoWorkerWriter.h"
#include "office/OfficeSession.h"
#include "office/OfficeStarter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace {

// The worker installed with the program, else the one beside the build's program.
QString workerLibrary()
{
    const QString installed =
        QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(VEXA_OFFICE_WORKER_INSTALLED)));
    return QFileInfo::exists(installed) ? installed : QStringLiteral(VEXA_OFFICE_WORKER);
}

// Whether a worker of the kind serves every operation its client may send.
bool serves(const UnoWorkerClient &worker, const char *kind, QString *error)
{
    if (!worker.isReady()) {
        *error = QStringLiteral("the office makes no %1 worker").arg(QLatin1String(kind));
        return false;
    }
    const QList<QByteArray> missing = worker.unservedOperations();
    if (missing.isEmpty())
        return true;
    *error = QStringLiteral("its %1 worker serves no operation %2")
                 .arg(QLatin1String(kind), QString::fromLatin1(missing.join(", ")));
    return false;
}

// Asked once per office start: a worker of a library that lacks an operation would fail every
// document that needs it.
bool workerServesEverything(UnoDocumentHost *host, QString *error)
{
    return serves(UnoWorkerWriter(host), "Writer", error) && serves(UnoWorkerCalc(host), "Calc", error);
}

} // namespace

bool UnoOfficeBackend::connect(const QString &programFolder, const QString &pipeName, QString *error)
{
    UnoConnection &connection = UnoConnection::instance();
    if (!connection.connect(programFolder, pipeName, error))
        return false;
    // A build without a worker makes its documents here, call by call.
    if (QStringLiteral(VEXA_OFFICE_WORKER).isEmpty())
        return true;
    QString workerError;
    const OfficeSession::CallScope scope;
    if (!connection.loadWorker(workerLibrary(), &workerError)) {
        qWarning() << "UnoOfficeBackend: documents go call by call, the office loads no worker:" << workerError;
    } else if (!workerServesEverything(this, &workerError)) {
        qWarning() << "UnoOfficeBackend: documents go call by call, the office's worker is not this program's:"
                   << workerError;
        connection.forgetWorker();
    }
    return true;
}

bool UnoOfficeBackend::isConnected() const
{
    return UnoConnection::instance().isConnected();
}

void UnoOfficeBackend::disconnect()
{
    UnoConnection::instance().disconnect();
}

void UnoOfficeBackend::terminate()
{
    UnoConnection::instance().terminate();
}

namespace {

// A document of the worker in the office when the office has it, else one through the bridge.
template <typename Worker, typename Backend>
std::unique_ptr<Backend> documentOf(UnoOfficeBackend *backend,
                                    std::unique_ptr<Backend> (*throughBridge)(UnoDocumentHost *host))
{
    if (!backend->isConnected())
        return nullptr;
    if (backend->makesDocumentsInOffice()) {
        // Making the worker is a call into the office: one that hangs ends the office.
        const OfficeSession::CallScope scope;
        auto worker = std::make_unique<Worker>(backend);
        if (worker->isReady())
            return worker;
    }
    return throughBridge(backend);
}

} // namespace

std::unique_ptr<WriterBackend> UnoOfficeBackend::createWriter()
{
    return documentOf<UnoWorkerWriter, WriterBackend>(this, makeUnoWriter);
}

std::unique_ptr<CalcBackend> UnoOfficeBackend::createCalc()
{
    return documentOf<UnoWorkerCalc, CalcBackend>(this, makeUnoCalc);
}

bool UnoOfficeBackend::makesDocumentsInOffice() const
{
    return UnoConnection::instance().worker().is();
}

void UnoOfficeBackend::officeLost()
{
    OfficeSession::instance().connectionLost();
}

QString UnoOfficeBackend::shownFolder()
{
    return OfficeStarter::shownFolder();
}

QString UnoOfficeBackend::shownFilePath(const QString &templateName, const QString &suffix)
{
    return OfficeStarter::shownFilePath(templateName, suffix);
}

bool UnoOfficeBackend::showFile(const QString &path, bool forEditing)
{
    return forEditing ? OfficeStarter::showForEditing(path) : OfficeStarter::showNew(path);
}

OfficeBackend *OfficeBackend::compiledIn()
{
    static UnoOfficeBackend backend;
    return &backend;
}
