// The connection to the server of a remote project (or of a shared project whose base another
// program serves): the network thread made from the connection settings of the project ini, the
// login with its dialog when the server wants credentials, the login answer that opens the
// project, the server's messages, change notices of other users and the project's resources.
#include "MainWindow.h"

#include "classes/TemplateFolder.h"
#include "classes/Translator.h"
#include "classes/WholeFile.h"
#include "classes/iniFile.h"
#include "classes/projectIni.h"
#include "classes/usefulFunctions.h"
#include "control/ctrlPopupWorkInfo.h"
#include "control/panelProgress.h"
#include "data/requestText.h"
#include "form/formModal.h"
#include "modal/modalChat.h"
#include "modal/modalLogin.h"
#include "network/LoginAnswer.h"
#include "network/ServerNotice.h"
#include "network/netThread.h"
#include "OM/omObject.h"
#include "structure/StructureOwner.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTime>
#include <QUrl>

using namespace Enums;

namespace {

// The pattern pads every field, so five past nine and three seconds reads "09:05:03:000"; the last
// group is milliseconds.
QString timeOfDay()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss:zzz"));
}

} // namespace

// Starts the attempt and returns without a result. The rest arrives as signals of the network
// thread: Bound leads to threadBound, which starts the search for the server, and the server's
// login answer ends in loginAnswer. A failure passes through connectionFailed, setNetStatus or
// requestTimeout, which bring the promo page back.
void MainWindow::connectToDb(const QString &project, int type)
{
    qDebug() << "connectToDb" << project << type;
    const QString iniPath = projectIniPath(project);
    if (iniPath.isEmpty() || !QFileInfo(iniPath).isFile()) {
        // Nothing says where the project is: the user is told rather than left waiting.
        connectionFailed(project);
        return;
    }
    QString login;
    QString password;
    int connType = 0;
    bool notify = true;
    int port = 0;
    {
        const auto ini = openIniFile(iniPath);
        ini->beginGroup(QStringLiteral("Properties"));
        login = ini->value(QStringLiteral("Login")).toString();
        password = projectIni::passwordFromStored(ini->value(QStringLiteral("Dw")));
        // A missing key reads as 0, which becomes CT_LanOnly below; any other number gives
        // CT_LanThenMiddler.
        connType = ini->value(QStringLiteral("Conn"), 0).toInt();
        notify = ini->value(QStringLiteral("Not"), true).toBool();
        port = ini->value(QStringLiteral("PortR"), 0).toInt();
    }
    bool bound = false;
    if (!m_net) {
        m_net = new netThread(project, m_middlers, notify, port);
        connectNetThread(true);
    } else {
        // The notify flag and the port are handed over in the constructor call above, so this
        // method does not pass them to a thread that exists already.
        bound = m_net->isBound();
    }
    // Queued before anything can let the bind result through: the search must find the
    // connection's settings in place.
    m_passwordSent = !password.isEmpty();
    m_net->queueConnectionParams(project, login, password,
                                 connType == 0 ? Enums2::CT_LanOnly : Enums2::CT_LanThenMiddler);
    m_net->start();
    // The wait for the server can be given up.
    m_connecting = true;
    showProgress(false, true);
    setProgressText(trc(QStringLiteral("Connecting to project %1...")).arg(project));
    // A new thread reports its bind by Bound; one that runs already is bound or was stopped.
    if (bound)
        threadBound(true);
}

// Attaches the window to the current thread's signals, or detaches it. Each lambda keeps the
// generation number of the moment it was connected: if that was 4 and stopNetThread has since
// counted to 5, a signal still waiting in the event queue compares 4 with 5 and does nothing.
void MainWindow::connectNetThread(bool on)
{
    if (!m_net)
        return;
    if (!on) {
        disconnect(m_net, nullptr, this, nullptr);
        return;
    }
    // Signals that were queued before the thread stopped must not reach a later connection.
    const quint64 generation = ++m_netGeneration;
    const auto current = [this, generation]() { return generation == m_netGeneration; };
    connect(m_net, &netThread::SetStatus, this, [this, current](Enums::NetState state, bool report) {
        if (current())
            setNetStatus(state, report);
    });
    connect(m_net, &netThread::ReadyRead, this, [this, current](int code, const QByteArray &payload) {
        if (!current())
            return;
        // Taken down before the answer is handled, because the handler may put up a progress
        // overlay of its own, which must stay.
        hideLateOverlay();
        Response(code, payload);
    });
    connect(m_net, &netThread::RequestTimeout, this, [this, current](const QString &text) {
        if (current())
            requestTimeout(text);
    });
    connect(m_net, &netThread::Message, this, [this, current](const QString &text) {
        if (current())
            threadMessage(text);
    });
    connect(m_net, &netThread::Bound, this, [this, current](bool bound) {
        if (current())
            threadBound(bound);
    });
    connect(m_net, &netThread::AnswerLate, this, [this, current]() {
        if (current())
            answerLate();
    });
}

// Runs from the thread's Bound signal, or directly from connectToDb when the thread was bound
// earlier. Without a bound port the attempt ends here and the promo page comes back.
void MainWindow::threadBound(bool bound)
{
    qDebug() << timeOfDay() << "nThread port binded:" << bound;
    if (bound) {
        if (m_net)
            m_net->queueLookForServer();
        return;
    }
    // The thread said why ("Port is unreachable").
    hideProgress();
    stopNetThread(false);
    setPromoContent(false, QByteArray());
    openPromo();
}

// Ends the connection and deletes the thread. With true, a running thread is first made to
// disconnect, and the call waits for it. Callers that need lossText() or the thread's project name
// must read them before this call, because m_net is null afterwards. The project type becomes -1
// even when there is no thread.
void MainWindow::stopNetThread(bool disconnect)
{
    m_projectType = -1;
    m_connecting = false;
    if (!m_net)
        return;
    endTransfersOfTheConnection();
    m_fileLossText.clear();
    netThread *thread = m_net;
    // Counted up before the calls below, so that signals already queued by this thread are stale
    // whenever the event loop delivers them.
    ++m_netGeneration;
    // A login dialog of this connection has nothing left to log in to.
    if (m_loginDialog) {
        // The dialog's rejected signal leads to authCancel, which calls this method. Cutting it
        // first keeps reject() from starting a second stop inside this one. The call is qualified
        // because the parameter named disconnect hides the member function.
        QObject::disconnect(m_loginDialog, nullptr, this, nullptr);
        m_loginDialog->reject();
    }
    hideLateOverlay();
    m_heldNotices.clear();
    if (disconnect && thread->isRunning())
        thread->disconnectAndWait();
    connectNetThread(false);
    // The member is cleared before the thread is deleted, so code that tests m_net cannot reach an
    // object that is being destroyed.
    m_net = nullptr;
    thread->queuePreparingToDie();
    delete thread;
    m_netState = NS_Disconnected;
    userData.clear();
}

// Turns the thread's loss reason into a sentence for the user. It is empty when there is no thread
// or the reason has no text here, and callers then leave the line out. Since the reason lives in
// the thread, it has to be asked for before stopNetThread.
QString MainWindow::lossText() const
{
    if (!m_net)
        return QString();
    switch (m_net->lossReason()) {
    case netThread::LR_Closed:
        return trc(QStringLiteral("The server closed the connection."));
    case netThread::LR_Unanswered:
        return trc(QStringLiteral("The server stopped answering."));
    case netThread::LR_NotAnswer:
        return trc(QStringLiteral("The server sent data that is no answer of a project server."));
    case netThread::LR_Slow:
        return trc(QStringLiteral("An answer of the server came too slowly."));
    case netThread::LR_LinkLost:
        return trc(QStringLiteral("The network link to the server was lost."));
    case netThread::LR_LanRefused:
        return trc(QStringLiteral("No address of the local network accepted the connection, and the project allows "
                                  "only the local network."));
    case netThread::LR_NotFound: {
        const QStringList hosts = m_net->middlerHosts();
        if (hosts.isEmpty())
            return trc(QStringLiteral("No middler host is set: the key \"MiddlerHosts\" of the file %1 names them."))
                .arg(QDir::toNativeSeparators(appIniPath()));
        return trc(QStringLiteral("No middler host knew where the server is; asked: %1."))
            .arg(hosts.join(QStringLiteral(", ")));
    }
    default:
        return QString();
    }
}

// Ends an attempt that did not open a project. The whole text, with the reason, is built first,
// because stopNetThread deletes the thread that holds the reason and may also hold the name.
void MainWindow::connectionFailed(const QString &name)
{
    hideProgress();
    QString text = trc(QStringLiteral("Cannot connect to project %1")).arg(name);
    const QString reason = lossText();
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    stopNetThread(false);
    showMessage(text, 0);
    setPromoContent(false, QByteArray());
    openPromo();
}

// Takes a new connection state. What a disconnection does depends on m_projectType: at -1 no
// project is open yet, so it counts as a failed attempt; otherwise the work on an open project was
// interrupted. With report false no message is shown. While the project type is 1 the call changes
// nothing.
void MainWindow::setNetStatus(Enums::NetState state, bool report)
{
    if (m_projectType == 1) {
        qDebug() << "nStatus: " << m_netState << " - skip setNetStatus";
        return;
    }
    m_netState = state;
    if (state == NS_Connected) {
        if (m_net)
            setWindowTitle(m_net->projectName());
        return;
    }
    if (state != NS_Disconnected)
        return;
    if (m_projectType == -1) {
        setWindowTitle(programTitle());
        setStatusIcon(false, -1);
        if (report) {
            hideProgress();
            if (m_net)
                connectionFailed(m_net->projectName());
        }
        return;
    }
    // With a project open and no report wanted, the new state is stored and the forms stay as they
    // are.
    if (!report)
        return;
    hideProgress();
    // Name, reason and file text are collected while the thread still exists; stopNetThread below
    // removes the first two and clears the third.
    const QString name = m_net ? m_net->projectName() : projectName;
    QString text = trc(QStringLiteral("Connection with the project %1 interrupted.")).arg(name);
    const QString reason = lossText();
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    // A transfer under way ends with the connection, and the box names its file.
    endTransfersOfTheConnection();
    if (!m_fileLossText.isEmpty())
        text += QLatin1Char('\n') + m_fileLossText;
    m_fileLossText.clear();
    stopNetThread(true);
    QApplication::alert(this, 0);
    // The typed values have to be read from the dialogs before clearOpenForms, and the message
    // shows them so that the user can copy what was not saved.
    const QString unsaved = closeRecordDialogsOnLoss();
    if (!unsaved.isEmpty())
        text += QStringLiteral("\n\n") + unsaved;
    showMessage(text, 0);
    clearOpenForms();
}

// An empty text means the connection itself is lost, and setNetStatus reports it. A text of its
// own is shown here instead, so the state is set without a report, or the user would get two
// messages for one failure.
void MainWindow::requestTimeout(const QString &text)
{
    qDebug() << "requestTimeout" << text;
    hideProgress();
    if (text.isEmpty()) {
        setNetStatus(NS_Disconnected, true);
        return;
    }
    setNetStatus(NS_Disconnected, false);
    stopNetThread(false);
    showMessageBox(trc(QStringLiteral("Connection impossible")), text, 4, this);
    setPromoContent(false, QByteArray());
    openPromo();
}

void MainWindow::threadMessage(const QString &text)
{
    showMessage(text, 0);
}

// Shows that an answer is overdue. m_lateOverlay is set only when the overlay was put up here, so
// that hideLateOverlay leaves alone an overlay that a window had already shown.
void MainWindow::answerLate()
{
    // The windows' own overlay may be up already; the text says what is waited for.
    if (!isProgressShown()) {
        showProgress(false, false);
        m_lateOverlay = true;
    }
    const QString name = m_net ? m_net->projectName() : projectName;
    setProgressText(trc(QStringLiteral("Waiting for the server of project %1...")).arg(name));
}

void MainWindow::hideLateOverlay()
{
    if (!m_lateOverlay)
        return;
    m_lateOverlay = false;
    hideProgress();
}

// Collects one paragraph for each open record dialog that has something to lose. It reads the
// dialogs and leaves them open; setNetStatus calls clearOpenForms after it.
QString MainWindow::closeRecordDialogsOnLoss()
{
    QStringList paragraphs;
    for (const QPointer<QDialog> &dialog : qAsConst(m_openDialogs)) {
        auto record = qobject_cast<formModal *>(dialog.data());
        if (!record)
            continue;
        const QStringList values = record->typedValues();
        const QString key = record->keyFieldText();
        const omObject *object = getObject(record->objectId());
        const QString objectName = object ? object->name : QString();
        QString paragraph;
        // Only a new record with a key can be looked up later, so it alone is queued for
        // checkUnconfirmedSaves. An edited record exists on the server either way, and its key
        // would prove nothing about the changes.
        if (record->isWriteUnanswered() && record->currentMode() != FM_Edit && !key.isEmpty() && object) {
            // Whether the new record reached the server is asked at the next connection.
            m_unconfirmedSaves.append({projectName, record->objectId(), key});
            paragraph = trc(QStringLiteral("The record \"%1\" of %2 was being saved when the connection ended: the "
                                           "next connection to the project tells whether it reached the server."))
                            .arg(key, objectName);
        } else if (record->isWriteUnanswered()) {
            paragraph = trc(QStringLiteral("The record of %1 was being saved when the connection ended: open it "
                                           "again to see whether the changes reached the server."))
                            .arg(objectName);
        } else if (!values.isEmpty()) {
            paragraph = trc(QStringLiteral("The record dialog of %1 was closed: the values typed were not saved."))
                            .arg(objectName);
        } else {
            // Nothing typed and no write pending: the dialog is not mentioned.
            continue;
        }
        // Values "A" and "B" add the lines "- A" and "- B" under the paragraph.
        if (!values.isEmpty())
            paragraph += QStringLiteral("\n- ") + values.join(QStringLiteral("\n- "));
        paragraphs << paragraph;
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

// Asks the server about the first waiting save and returns; unconfirmedSaveAnswer takes that entry
// off and calls this method again. One request is out at a time, because the answer is matched to
// the head of the list and not by an id.
void MainWindow::checkUnconfirmedSaves()
{
    while (!m_unconfirmedSaves.isEmpty()) {
        const UnconfirmedSave &save = m_unconfirmedSaves.first();
        const omObject *object = getObject(save.objectId);
        const int keyId = omObject::keyFieldId(object);
        if (save.project != projectName || keyId == -1) {
            if (save.project != projectName)
                return;
            // Without a key field there is nothing to search by, so the entry is dropped and the
            // loop tries the next one.
            m_unconfirmedSaves.removeFirst();
            continue;
        }
        // A record of the object whose key is the one typed: record id -1 excludes none.
        const QString item = QStringList{QStringLiteral("0"), QString::number(keyId),
                                         QString(save.key).replace(QLatin1Char('"'), QLatin1String("\"\""))}
                                 .join(Req::Pair);
        const QString request = QStringList{QString::number(save.objectId), QStringLiteral("t%1").arg(save.objectId),
                                            QString::number(RSC_Unique),
                                            QStringList{QStringLiteral("-1"), item}.join(Req::Item)}
                                    .join(Req::Part);
        // No window asked for this, so the requester is cleared; m_checkingSave marks the answer
        // as one for the check until unconfirmedSaveAnswer resets it.
        m_requester = nullptr;
        m_requesterKind = RK_None;
        m_checkingSave = true;
        sendRequest(nullptr, RC_ReadModal, request.toUtf8(), true);
        return;
    }
}

// Handles the answer to the request of checkUnconfirmedSaves. The entry is taken off the list
// whatever the answer holds, so an unreadable answer cannot make the same question repeat without
// end; in that case the user is told nothing.
void MainWindow::unconfirmedSaveAnswer(const QByteArray &payload)
{
    m_checkingSave = false;
    if (m_unconfirmedSaves.isEmpty())
        return;
    const UnconfirmedSave save = m_unconfirmedSaves.takeFirst();
    const omObject *object = getObject(save.objectId);
    const QString objectName = object ? object->name : QString();
    bool found = false;
    bool answered = false;
    for (const QString &part : Req::splitDrop(QString::fromUtf8(payload), Req::Batch)) {
        const QStringList halves = Req::splitKeep(part, Req::Message);
        const QStringList pieces = Req::splitKeep(halves.value(1), Req::Part);
        // A usable part has exactly two halves around Req::Message, with the first one empty, and
        // at least two pieces in the second. A filled second piece means a record with the key was
        // found. If several parts are usable, the last one decides.
        if (halves.size() != 2 || !halves.first().isEmpty() || pieces.size() < 2)
            continue;
        answered = true;
        found = !pieces.at(1).isEmpty();
    }
    if (answered) {
        showMessage(found ? trc(QStringLiteral("The record \"%1\" of %2 reached the server before the connection "
                                               "ended: it is saved."))
                                .arg(save.key, objectName)
                          : trc(QStringLiteral("The record \"%1\" of %2 did not reach the server before the "
                                               "connection ended: it was not saved."))
                                .arg(save.key, objectName),
                    1);
    }
    checkUnconfirmedSaves();
}

// Asks for credentials after RC_Err_Auth. The dialog runs its own event loop inside exec(), so
// reLogin, authCancel and even stopNetThread can run before exec() returns; m_net must not be
// taken as still valid after it.
void MainWindow::openAuthDialog()
{
    if (!m_net)
        return;
    auto dialog = new modalLogin(this, m_net->projectName(), m_net->login(), appIniPath());
    // A login that carried a password was refused: the user is told before typing again.
    if (m_passwordSent)
        dialog->setNotice(trc(QStringLiteral("The server refused the login or the password.")));
    m_loginDialog = dialog;
    connect(dialog, &modalLogin::Login, this, &MainWindow::reLogin);
    connect(dialog, &QDialog::rejected, this, &MainWindow::authCancel);
    dialog->exec();
}

// Tries again on the same thread with what the dialog returned. m_passwordSent is set so that
// another refusal opens the dialog with its notice.
void MainWindow::reLogin(const QString &login, const QString &password)
{
    if (!m_net)
        return;
    qDebug() << "RELogin " << login << "call connectToServer, progress already visible: " << isProgressShown()
             << m_progress->isAnimating();
    m_connecting = true;
    showProgress(false, true);
    setProgressText(trc(QStringLiteral("Connecting to project %1...")).arg(m_net->projectName()));
    m_passwordSent = true;
    // The credentials must be queued ahead of the connect order, which would otherwise go out with
    // the old ones.
    m_net->queueCredentials(login, password);
    m_net->queueConnectToServer();
}

// Gives up a connection attempt at the user's wish. loginAnswer clears m_connecting, so once the
// login is answered a late call does nothing and the open project stays.
void MainWindow::cancelConnecting()
{
    if (!m_connecting || !m_net)
        return;
    qDebug() << "the connection to" << m_net->projectName() << "is given up";
    stopNetThread(true);
    hideProgress();
    setPromoContent(false, QByteArray());
    openPromo();
}

void MainWindow::authCancel()
{
    qDebug() << "authCancel";
    stopNetThread(true);
    setPromoContent(false, QByteArray());
    openPromo();
}

void MainWindow::forgetCredentials()
{
    if (m_net)
        m_net->queueClearConnectionParams();
}

// A request that cannot be queued is logged and dropped. The caller gets no result, so it must not
// count on an answer.
void MainWindow::queueRemoteRequest(Enums::RCode code, const QByteArray &payload, bool wait)
{
    if (!m_net || !m_net->queueRequest(code, payload, wait))
        qDebug() << "No connection to the server of project" << projectName << "- request dropped:" << code;
}

// Handles the answers that concern the connection, the resources and the chat. It returns false
// for any other code, which leaves that answer to the caller.
bool MainWindow::remoteAnswer(int code, const QByteArray &payload)
{
    switch (code) {
    case RC_Login:
        loginAnswer(payload);
        return true;
    case RC_ServerMessage:
        serverMessage(payload);
        return true;
    case RC_Err_Auth:
        hideProgress();
        openAuthDialog();
        return true;
    case RC_Resources:
        // Each saved file triggers the request for the next, so the pending list is worked off one
        // answer at a time.
        saveResourceFile(payload);
        requestNextResource();
        return true;
    case RC_ChatSend:
    case RC_ChatMessages:
    case RC_ChatUsers:
        chatWindow()->HandleAnswer(code, payload);
        return true;
    case RC_ChatNewMessage:
        // The call in the condition also creates the window if needed, so m_chat can be used
        // directly below. A new message opens it minimized, so that it does not cover the user's
        // work.
        if (!chatWindow()->isVisible())
            openChatWindow(true);
        m_chat->HandleAnswer(code, payload);
        QApplication::alert(m_chat, 0);
        return true;
    case RC_ManagerToClient:
        qDebug() << "TODO : handle RC_ManagerToClient";
        return true;
    default:
        return false;
    }
}

// Opens the project from the login answer. An answer that cannot be read, or a structure that
// cannot be loaded, ends the connection before any project state is set. The structure is loaded
// before createUi.
void MainWindow::loginAnswer(const QByteArray &payload)
{
    if (!m_net)
        return;
    m_connecting = false;
    LoginAnswer answer;
    if (!answer.read(payload)) {
        qDebug() << "list count < 7" << answer.partCount;
        // Nothing can be opened from it: the connection ends and the user is told.
        connectionFailed(m_net->projectName());
        return;
    }
    pageSize = answer.pageSize;
    storage = answer.storage;
    // The storage's name and host only: its access data never reach the log.
    qDebug() << "Storage:" << storage.name << QUrl(storage.url).host();
    applyStorageParams();
    if (!m_structure->LoadStructure(answer.structure, answer.visibleIds)) {
        connectionFailed(m_net->projectName());
        return;
    }
    userData = answer.userData;
    qDebug() << "UserData:" << userData;
    m_chatEnabled = answer.chat;
    if (!answer.startPageRefusal.isEmpty())
        qWarning() << "The start page of the server is refused:" << qPrintable(answer.startPageRefusal);
    if (answer.hasStartPage && answer.startPageRefusal.isEmpty())
        setPromoContent(true, answer.startPage);
    else
        setPromoContent(false, QByteArray());
    createUi();
    // From here on the project counts as open. The name has to be set before the steps below,
    // because the project type, the resource folder and the check of unconfirmed saves all use it.
    projectName = m_net->projectName();
    settings.lastProject = projectName;
    Settings::writeIniValue(appIniPath(), QStringLiteral("DB"), projectName);
    m_projectType = readProjectType(projectName);
    m_hostsBase = false;
    openPromo();
    setStatusIcon(m_chatEnabled, worksOverInternet() ? 3 : 2);
    syncResourceList(answer.resources);
    // The progress overlay is still up and goes away when the last resource has arrived, or at
    // once if none is pending.
    requestNextResource();
}

void MainWindow::parseUserData(const QString &text)
{
    userData = LoginAnswer::readUserData(text);
    qDebug() << "UserData:" << userData;
}

void MainWindow::serverMessage(const QByteArray &payload)
{
    ServerNotice notice;
    if (!notice.readMessage(payload))
        return;
    const QString title = trc(QStringLiteral("Message from server"));
    if (notice.kind != ServerNotice::Disconnection) {
        showServerMessage(notice.kind, title, notice.text);
        return;
    }
    qDebug() << "Enums::RC_ServerMessage_Disconnect, curDBType:" << m_projectType;
    // The connection is ended before the box appears, because a box opened here blocks until the
    // user closes it.
    stopNetThread(true);
    showServerMessage(notice.kind, title, notice.text);
    clearOpenForms();
}

// Shows a notice about another user's change. It returns true when the notice was shown or the
// project wants none, and false when a dialog is open, the text is empty or another server box is
// up.
bool MainWindow::showChangeNotice(const ServerNotice &notice)
{
    if (!m_net || !m_net->notify())
        return true;
    for (const QPointer<QDialog> &dialog : qAsConst(m_openDialogs)) {
        if (dialog)
            return false;
    }
    if (notice.text.isEmpty())
        return false;
    qDebug() << "open serverMsgBox";
    const bool shown = showServerMessage(notice.kind, trc(QStringLiteral("Alert")), notice.text);
    qDebug() << "close serverMsgBox";
    return shown;
}

// Tells whether the list holds a message whose kind number is the same or lower, counting the one
// now on screen. With kind 2 listed, a new 2 or 3 finds a match and a new 1 does not.
bool MainWindow::hasQueuedServerMessage(int kind) const
{
    for (const ServerMessage &message : m_serverMessages) {
        if (message.kind <= kind)
            return true;
    }
    return false;
}

// The first list entry is the box on screen and stays there until serverMsgClosed removes it. With
// an empty list the box opens now, and true is returned after it closes. Otherwise the message is
// queued, or dropped when one of the same or a lower kind number is listed, and false is returned.
bool MainWindow::showServerMessage(int kind, const QString &title, const QString &text)
{
    if (m_serverMessages.isEmpty()) {
        m_serverMessages.append({kind, title, text});
        openServerBox();
        return true;
    }
    if (!hasQueuedServerMessage(kind))
        m_serverMessages.append({kind, title, text});
    return false;
}

void MainWindow::openServerBox()
{
    // This reference points into the list, and serverMsgClosed removes the entry while exec() is
    // still running. It must not be used after exec().
    const ServerMessage &message = m_serverMessages.first();
    auto box = new QMessageBox;
    box->setObjectName(QStringLiteral("serverMessageBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(message.title);
    // The server's words are shown as they came, never read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(message.text);
    box->setIconPixmap(QPixmap(QStringLiteral(":/img/img/alert.png")));
    box->setStandardButtons(QMessageBox::Ok);
    connect(box, &QMessageBox::finished, this, &MainWindow::serverMsgClosed);
    if (message.kind == 1 || message.kind == 2)
        QApplication::alert(this, 0);
    box->exec();
}

// Runs when a server box finishes. The box is disconnected first, so that one box can take no more
// than one entry off the list.
void MainWindow::serverMsgClosed()
{
    if (auto box = qobject_cast<QMessageBox *>(sender()))
        disconnect(box, &QMessageBox::finished, this, &MainWindow::serverMsgClosed);
    if (!m_serverMessages.isEmpty())
        m_serverMessages.removeFirst();
    // The next box opens once this one is gone.
    if (!m_serverMessages.isEmpty())
        QMetaObject::invokeMethod(this, &MainWindow::openServerBox, Qt::QueuedConnection);
}

// Compares the server's list of resources with the local copies and fills m_pendingResources with
// those to fetch. If the folder cannot be made, the list stays empty and the project opens without
// them.
void MainWindow::syncResourceList(const QString &list)
{
    if (list.isEmpty())
        return;
    m_resourceTimes.clear();
    m_pendingResources.clear();
    QDir folder = projectSubDir(projectName, true);
    if (!folder.exists(QStringLiteral("_resource")) && !folder.mkdir(QStringLiteral("_resource"))) {
        qWarning() << "Cannot create the folder _resource in" << folder.absolutePath();
        return;
    }
    folder.cd(QStringLiteral("_resource"));
    for (const LoginAnswer::Resource &resource : LoginAnswer::readResources(list)) {
        m_resourceTimes.insert(resource.name, resource.time);
        const QFileInfo local(folder.filePath(resource.name));
        // The difference is in whole seconds. A missing file counts as 1 and is fetched; 12:00:00
        // against 12:00:05 gives 5 and is fetched; 12:00:00 against 13:00:00 gives 3600 and is
        // kept.
        const qint64 difference = local.exists() ? qAbs(local.lastModified().secsTo(resource.time)) : 1;
        // A copy an hour off is the same file seen across a change of summer time.
        if (difference != 0 && difference != 3600)
            m_pendingResources.append(resource.name);
    }
}

// Asks for the next file, or finishes the login when none is left: the overlay goes, the state
// becomes connected, and saves left open by an earlier loss are checked.
void MainWindow::requestNextResource()
{
    if (m_pendingResources.isEmpty()) {
        hideProgress();
        setNetStatus(NS_Connected, false);
        checkUnconfirmedSaves();
        return;
    }
    // The answer carries the bytes without a name, so the name is kept here for saveResourceFile.
    // A second request before the answer would put the bytes under the wrong name.
    m_currentResource = m_pendingResources.takeFirst();
    sendRequest(nullptr, RC_Resources, m_currentResource.toUtf8(), true);
}

void MainWindow::saveResourceFile(const QByteArray &bytes)
{
    // The name comes from the server's list and becomes part of a path, so one that is no plain
    // component is skipped. The caller still goes on to the next file.
    if (!TemplateFolder::isPlainComponent(m_currentResource))
        return;
    const QDir folder(projectSubDir(projectName, true).filePath(QStringLiteral("_resource")));
    const QString path = folder.filePath(m_currentResource);
    // The older copy stays until the new one is whole. One that cannot be written (a full disk)
    // keeps its older time too, so that the next login asks for it again.
    WholeFile file(path);
    if (!file.open() || !file.write(bytes) || !file.commit()) {
        qWarning() << "Cannot write" << path << file.errorString();
        return;
    }
    // The file gets the server's time instead of the time of writing. That is what lets
    // syncResourceList find a difference of 0 at the next login and not fetch it again.
    usefulFunctions::SetFileTime(QFile::encodeName(path), m_resourceTimes.value(m_currentResource));
}

// Creates the chat window on first use, hidden, and connects its requests just that once. Code
// that may run before the chat was opened should go through this method and not use m_chat.
modalChat *MainWindow::chatWindow()
{
    if (!m_chat) {
        m_chat = new modalChat(this);
        m_chat->hide();
        connectRequests(m_chat.data());
    }
    return m_chat;
}

void MainWindow::openChatWindow(bool minimized)
{
    modalChat *chat = chatWindow();
    // A window that is already minimized is restored, even when minimized is true; the flag
    // matters only for a hidden one.
    if (chat->isMinimized())
        chat->showNormal();
    else if (chat->isHidden())
        minimized ? chat->showMinimized() : chat->showNormal();
    QString base;
    QString user;
    if (m_net) {
        base = m_net->projectName();
        // Without a login name the machine's identity stands for the user, as it does in
        // openWorkInfo.
        user = m_net->login().isEmpty() ? m_net->machineIdentity() : m_net->login();
    }
    chat->open(base, user);
    chat->raise();
    chat->activateWindow();
}

void MainWindow::openWorkInfo()
{
    if (!m_net)
        return;
    QList<QPair<QString, QString>> rows;
    rows.append({trc(QStringLiteral("User")), m_net->login().isEmpty() ? m_net->machineIdentity() : m_net->login()});
    rows.append({trc(QStringLiteral("Connection")),
                 trc(worksOverInternet() ? QStringLiteral("work in Internet") : QStringLiteral("work in LAN"))});
    QString kind;
    if (storage.type == 2)
        kind = trc(QStringLiteral("Yandex.Disk"));
    else if (storage.type == 3)
        kind = QStringLiteral("FTP");
    else
        kind = trc(QStringLiteral("local drive"));
    rows.append({trc(QStringLiteral("Storage")), kind});
    // Port 0 means there is none to show, so the row is left out.
    if (m_net->localPort() != 0)
        rows.append({trc(QStringLiteral("Port")), QString::number(m_net->localPort())});
    auto popup = new ctrlPopupWorkInfo(this, rows);
    popup->setObjectName(QStringLiteral("ctrlPopupWorkInfo"));
    const QWidget *strip = menuWidget();
    // Places the popup under the strip with the right edges in line: a strip 1000 wide and 30 high
    // with a popup 200 wide gives the point (800, 30), then mapped to the screen.
    popup->move(strip->mapToGlobal(QPoint(strip->width() - popup->width(), strip->height())));
    popup->show();
}
