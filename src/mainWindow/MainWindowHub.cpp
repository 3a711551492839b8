// The request hub: every request of every window passes through sendRequest, every answer
// through Response, which hands it to the window that asked last, or handles it itself.
#include "MainWindow.h"

#include "classes/Translator.h"
#include "control/panelProgress.h"
#include "data/Germ.h"
#include "host/HubClient.h"
#include "network/ServerNotice.h"

#include <QDialog>

using namespace Enums;

namespace {

// The payload as text, up to its first zero byte.
QString payloadText(const QByteArray &payload)
{
    const int end = payload.indexOf('\0');
    return QString::fromUtf8(end < 0 ? payload : payload.left(end));
}

QString fallbackErrorText(int code)
{
    switch (code) {
    case RC_Err_CSVExport:
        return trc(QStringLiteral("CSV export error"));
    case RC_Err_OfficeExport:
        return trc(QStringLiteral("Office export error"));
    case RC_Err_ImportData:
        return trc(QStringLiteral("Import data error"));
    case RC_Err_DeleteRecord:
        return trc(QStringLiteral("Delete record error"));
    case RC_Err_ConnectionLimit:
        return trc(QStringLiteral("Connection limit exceeded"));
    case RC_Err_UserAccess:
        return trc(QStringLiteral("User access not set"));
    default:
        return trc(QStringLiteral("Unknown error"));
    }
}

} // namespace

int MainWindow::requesterKindOf(const QString &objectName)
{
    if (objectName.startsWith(QLatin1String("formSdi")))
        return RK_RecordWindow;
    if (objectName.startsWith(QLatin1String("formModal")))
        return RK_RecordDialog;
    if (objectName.startsWith(QLatin1String("formSelect")))
        return RK_RecordPicker;
    if (objectName.startsWith(QLatin1String("viewForm")))
        return RK_FormView;
    return RK_None;
}

void MainWindow::sendRequest(QObject *from, RCode code, const QByteArray &payload, bool wait)
{
    if (!isLocal() && m_netState != NS_Connected && code != RC_Resources) {
        qDebug() << "nStatus: " << m_netState << " - skip request" << code;
        return;
    }
    bool fromChat = false;
    if (from) {
        const QString name = from->objectName();
        fromChat = name.startsWith(QLatin1String("modalChat"));
        const int kind = fromChat ? RK_None : requesterKindOf(name);
        if (kind != RK_None) {
            m_requester = from;
            m_requesterKind = kind;
            m_checkingSave = false;
        }
    }
    if (!isLocal()) {
        queueRemoteRequest(code, payload, wait);
        return;
    }
    const quint64 answersBefore = m_answerCount;
    Germ::Serve(this, code, payload);
    if (m_answerCount == answersBefore) {
        // The engine could not serve the request: nothing may stay locked waiting for it.
        qWarning() << "Request" << code << "got no answer";
        hideProgress();
        // The chat's requests are not the remembered window's.
        if (!fromChat)
            tellFailure(code);
    }
}

void MainWindow::Response(int code, const QByteArray &payload)
{
    ++m_answerCount;
    if (remoteAnswer(code, payload))
        return;
    if (code == RC_ReadModal && m_checkingSave && m_requesterKind == RK_None) {
        unconfirmedSaveAnswer(payload);
        return;
    }
    switch (code) {
    case RC_ReadList:
    case RC_FilterData:
    case RC_Del:
    case RC_ImportCSV:
    case RC_ExportCSV:
    case RC_ExportOfficeCard:
    case RC_ExportOfficeList:
    case RC_ExportOfficeChildList:
    case RC_ExportOfficeFilters:
    case RC_TemplatesList:
    case RC_GetTemplate:
    case RC_DelSublistRecord:
    case RC_FilterTags:
        if (m_requesterKind == RK_RecordWindow || m_requesterKind == RK_FormView
            || m_requesterKind == RK_RecordPicker)
            deliver(code, payload);
        return;
    case RC_ReadSelect:
        if (m_requesterKind == RK_RecordPicker)
            deliver(code, payload);
        return;
    case RC_ReadModal:
    case RC_Add_Copy:
    case RC_Edit:
    case RC_LockRecord:
        if (m_requesterKind == RK_RecordDialog || m_requesterKind == RK_FormView)
            deliver(code, payload);
        return;
    case 25:
        if (m_requesterKind == RK_RecordDialog)
            deliver(code, payload);
        return;
    case RC_RecalcSums:
    case RC_ReadResult:
    case RC_ReadResultPostCond:
    case RC_ExportOfficeListResult:
        if (m_requesterKind == RK_FormView)
            deliver(code, payload);
        return;
    case RC_Notify:
        handleChangeNotice(payload);
        return;
    default:
        errorAnswer(code, payload);
        return;
    }
}

void MainWindow::deliver(int code, const QByteArray &payload)
{
    if (!m_requester) {
        // The window that asked was closed meanwhile.
        qDebug() << "Answer" << code << "dropped: the window that asked is gone";
        return;
    }
    if (HubClient *client = dynamic_cast<HubClient *>(m_requester.data()))
        client->HandleAnswer(code, payload);
    else
        qWarning() << m_requester->objectName() << "takes no answers";
}

void MainWindow::tellFailure(int code)
{
    if (HubClient *client = dynamic_cast<HubClient *>(m_requester.data()))
        client->requestFailed(code);
}

void MainWindow::handleChangeNotice(const QByteArray &payload)
{
    ServerNotice notice;
    if (!notice.readChange(payload))
        return;
    qDebug() << "RC_NOTIFY" << int(RC_Notify) << ", nThread:" << (m_net != nullptr) << ", progress: "
             << (isProgressShown() ? "true" : "false");
    if (isProgressShown())
        return;
    // While a dialog is open the notice waits: it is shown and acted on once the last one closes.
    for (const QPointer<QDialog> &dialog : qAsConst(m_openDialogs)) {
        if (dialog) {
            m_heldNotices.append(payload);
            return;
        }
    }
    const bool reload = showChangeNotice(notice);
    qDebug() << "*** readyReload" << reload << ", curFormType:" << m_requesterKind;
    if (m_requesterKind == RK_RecordWindow || m_requesterKind == RK_FormView)
        deliver(RC_Notify, payload);
}

void MainWindow::releaseHeldNotices()
{
    for (const QPointer<QDialog> &dialog : qAsConst(m_openDialogs)) {
        if (dialog)
            return;
    }
    const QList<QByteArray> notices = m_heldNotices;
    m_heldNotices.clear();
    // The dialog asked last; the notices reload the window shown behind it.
    if (QWidget *shown = windowFor(m_lastShownId)) {
        if (shown->isVisible()) {
            m_requester = shown;
            m_requesterKind = requesterKindOf(shown->objectName());
        }
    }
    for (const QByteArray &notice : notices) {
        // A box of an earlier notice may have let a connection end or a dialog open meanwhile.
        if (!m_net) {
            m_heldNotices.clear();
            return;
        }
        handleChangeNotice(notice);
    }
}

void MainWindow::errorAnswer(int code, const QByteArray &payload)
{
    qDebug() << "code:" << code;
    hideProgress();
    if (code == RC_Err_UserAccess || code == RC_Err_ConnectionLimit) {
        forgetCredentials();
        // A refused login ends the connection: it would hold one of the server's places.
        if (m_net && m_netState != NS_Connected)
            stopNetThread(true);
    }
    // The window that asked is told, so it can offer its action again (a dialog its Save).
    tellFailure(code);
    // A refused request leaves the project open and what the user works with in front; without
    // a project the start page shows.
    if (m_projectType == -1) {
        setPromoContent(false, QByteArray());
        openPromo();
    }
    const QString text = payloadText(payload);
    showMessage(text.isEmpty() ? fallbackErrorText(code) : text, 0);
}
