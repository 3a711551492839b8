#pragma once

#include "classes/Enums.h"
#include "classes/Settings.h"
#include "classes/storageInfo.h"
#include "data/DataHost.h"
#include "data/GermHost.h"
#include "documents/templateCache.h"
#include "host/FileTransfers.h"
#include "host/OfficeState.h"
#include "host/ProjectContext.h"
#include "host/ProjectOpening.h"
#include "host/RequestHub.h"
#include "host/StructureAccess.h"
#include "host/UserMessages.h"
#include "host/WorkArea.h"
#include "sdi/sdiObjects.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QDialog;
class QDir;
class QMenu;
class QMenuBar;
class WholeFile;
class QShortcut;
class QTcpSocket;
class QTimer;
class QToolButton;
class QVBoxLayout;
class RecordDialog;
class StructureOwner;
class Yandex;
class eventEater;
class modalChat;
class modalLogin;
class netThread;
class omField;
class omForm;
class omObject;
class panelProgress;
class sdiBases;
class sdiPromo;
class sdiResources;
struct ServerNotice;
class WorkAreaWindow;

// The program's one top-level window and the owner of the open project: its base connection,
// its structure (through the structure owner), the record windows and form views of its work
// area, the open dialogs, the progress overlay, and the request hub that carries every request
// of every window to the request engine and the answer back.
//
// Its code is split by concern: construction, menus, tool bar and status (MainWindow.cpp);
// the request hub (MainWindowHub.cpp); the work area with its windows and dialogs
// (MainWindowWorkArea.cpp); messages and progress (MainWindowMessages.cpp); project opening
// and closing and the project ini (MainWindowProject.cpp); lookups, paths and value formatting
// (MainWindowLookups.cpp); the connection to the server of a remote project, its login, server
// messages and resources (MainWindowRemote.cpp); attached files moved over the server's file
// port or the cloud storage (MainWindowFiles.cpp); the options, about,
// function reference and feedback windows of the Tools menu (MainWindowTools.cpp).
//
// Windows talk to it through the interfaces of host/ (WindowHost bundles them) and never include
// this header: the open project (ProjectContext), its structure (StructureAccess), messages and the
// progress overlay (UserMessages), the office programs (OfficeState), the opening of projects
// (ProjectOpening); the hub takes their requests (RequestHub) and hands the answers back
// (HubClient); the work area shows record windows and form views (WorkAreaWindow) and opens the
// record dialogs they ask for (WorkArea, RecordDialog); the file transfers carry their attached
// files (FileTransfers).
class MainWindow : public QMainWindow,
                   public GermHost,
                   public DataHost,
                   public ProjectContext,
                   public StructureAccess,
                   public UserMessages,
                   public OfficeState,
                   public ProjectOpening,
                   public RequestHub,
                   public WorkArea,
                   public FileTransfers
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // --- Windows of the work area, made by the classes that provide them
    struct WindowMakers
    {
        // The record window of an object.
        std::function<WorkAreaWindow *(MainWindow *, omObject *)> recordWindow;
        // The view of a form, by form type: 1 link, 2 result, 3 balance.
        QHash<int, std::function<WorkAreaWindow *(MainWindow *, omForm *)>> formViews;
        // A record dialog: form id (-1 none), object id, tabs, active tab, autoSave,
        // return-values-only.
        std::function<RecordDialog *(MainWindow *, int, int, const QList<int> &, int, bool, bool)> recordDialog;
    };
    WindowMakers makers;

    // Kind of the window whose request was sent last, told by its object name.
    enum RequesterKind { RK_None = 0, RK_RecordWindow = 1, RK_RecordPicker = 2, RK_RecordDialog = 3, RK_FormView = 4 };
    static int requesterKindOf(const QString &objectName);
    QObject *requester() const { return m_requester; }
    int requesterKind() const { return m_requesterKind; }

    // --- The open project (ProjectContext)
    QString projectIniPath(const QString &project = QString()) const override;
    QDir projectSubDir(const QString &name, bool create) const override;
    QString findResourceImage(const QString &baseName) const override;

    int projectType() const override { return m_projectType; }
    bool hostsBase() const override { return m_hostsBase; }
    // The kind of the open project as every window sees it: its type (Enums::ProjectType) and
    // whether this program serves its base. Opening a project sets it; so does the connection
    // to the server of a project served elsewhere.
    void setProjectKind(int type, bool hostsBase);
    // The base is served by this program: a local project, or a shared one hosted here.
    bool isLocal() const override;
    bool isLocalBase(bool anyFileBase) const override;
    bool worksOverInternet() const override;
    bool isFileAccessDirect() const override;

    // --- Messages, questions and the progress overlay (UserMessages)
    void showMessage(const QString &text, int kind) override;
    void showMessage(const QString &text, int kind, QWidget *parent) override;
    void showMessageBox(const QString &title, const QString &text, int kind, QWidget *parent) override;
    int askQuestion(const QString &title, const QString &text, const QString &yesText, const QString &noText,
                    bool defaultYes, QWidget *parent = nullptr) override;
    int askYesNo(const QString &title, const QString &text, bool defaultYes) override;
    bool confirmRecordDeletion() override;
    void showUnshownFile(const QString &path) override;
    void showLongMessage(const QString &title, const QString &text, QWidget *parent = nullptr) override;
    void showProgress(bool opaqueEdges, bool showCancel) override;
    void setProgressText(const QString &text) override;
    void hideProgress() override;
    bool isProgressShown() const override;
    panelProgress *progressOverlay() const override { return m_progress; }
    eventEater *inputBlocker() const override { return m_eventEater; }

    // --- Project opening and closing
    // The start-up opening and the switch to another project. Closing the window and a file
    // handed over by a second start wait while a project opens (its daily step runs) or a
    // recalculation runs, and are done when the work ends.
    void Init(const QString &file);
    void LoadProject(const QString &name) override;
    bool isWorking() const;
    bool loadDB(const QString &name, bool *found);
    QSqlDatabase *getDB(bool report) override;
    bool isBaseBusy(const QString &project) override;
    void closeProject();
    void buildProjectsMenu() override;
    // -1 without a folder of that name, 1 without its ini or key, else the ini's "Type".
    int readProjectType(const QString &project) const;

    // --- The loaded structure (forwarded to its owner) and the display of stored values
    StructureOwner *structure() const override { return m_structure; }
    omObject *getObject(int id) const override;
    QList<omObject *> objects() const override;
    omForm *getForm(int id) const override;
    omObject *getObjectByName(const QString &name) const override;
    omForm *getFormByName(const QString &name) const override;
    omObject *findLinkObject(int objectA, int objectB) const override;
    QList<omForm *> getForms() const override;
    QHash<QString, QString> *getConstants() const override;
    QList<int> getObjectFormOrder() const override;
    QList<omObject *> readStructureObjects(const QString &project) override;
    static omObject *findObjectInList(const QList<omObject *> &objects, int id);
    QString projectFolder(const QString &project) const override;

    omField *resolveLinkedField(const omObject *object, const omField *field) const override;
    QString formatFieldValue(const QString &raw, const omObject *object, const omField *field, bool blankZero,
                             bool noGroupSeparator) const override;
    int columnAlignment(const omObject *object, const omField *field) const override;
    QString linkFieldCaption(const omField *objectField, const QString &prefix) const override;
    QString linkedFieldCaption(const omObject *object, const omField *linkField, const QString &prefix) const override;
    QString fieldColumnPath(const omObject *object, const omField *field, const QString &prefix) const override;

    // --- Work area
    void showForm(int id, int recId, bool warnOnNavFail);
    QWidget *windowFor(int id) const;
    void hideWorkArea();
    void setPromoContent(bool fromServer, const QByteArray &html);
    sdiPromo *promoPage() const { return m_promo; }
    sdiBases *projectManager() const;
    // The Constructor panel of the open project's structure.
    sdiObjects *designer() const;
    QMenu *projectsMenu() const { return m_projectsMenu; }
    QMenu *constructorMenu() const { return m_constructorMenu; }
    QMenu *groupMenu() const { return m_groupMenu; }
    QToolButton *statusButton() const { return m_statusButton; }
    QToolButton *chatButton() const { return m_chatButton; }
    void setStatusIcon(bool chatEnabled, int mode);
    void clearToolBar();
    void uncheckToolButtons();
    void checkToolButton(int id);
    QList<QWidget *> toolBarWidgets() const;

    // --- The connection to the server of a remote project (MainWindowRemote.cpp)
    netThread *networkThread() const { return m_net; }
    int netState() const { return m_netState; }
    // The middler hosts of the application ini (Settings::readMiddlerHosts).
    QStringList middlers() const { return m_middlers; }
    // Stops and destroys the network thread, telling the server first with disconnect.
    void stopNetThread(bool disconnect);
    // The user data of the login answer: entries "key||,value" joined by "||:".
    void parseUserData(const QString &text);
    // A box of the server's (kind 1 disconnection, 2 message, 3 change notice): shown at once
    // when no other is open (true), else queued behind it or dropped when one of the same or a
    // more urgent kind waits.
    bool showServerMessage(int kind, const QString &title, const QString &text);
    bool hasQueuedServerMessage(int kind) const;
    // The resources the login answer lists, compared with the copies in "_resource": the ones
    // to fetch.
    void syncResourceList(const QString &list);
    QStringList pendingResources() const { return m_pendingResources; }
    // The chat window, made hidden on first use and kept for the window's life.
    modalChat *chatWindow();

    // --- Attached files of a project served elsewhere (MainWindowFiles.cpp)
    // Sets the cloud-storage client up from the storage record.
    void applyStorageParams();

    // --- Open dialogs
    void registerDialog(QDialog *dialog) override;
    void closeOpenDialogs();
    int openDialogCount() const { return m_openDialogs.size(); }
    // Destroys every record window and form view and empties the tool bar.
    void clearWorkArea();
    // Empties every open window and returns to the state without a project (the server
    // connection was lost).
    void clearOpenForms();

public slots:
    // The request hub.
    void sendRequest(QObject *from, Enums::RCode code, const QByteArray &payload, bool wait) override;
    void Response(int code, const QByteArray &payload) override;

    void createUi();
    void openPromo();
    // The Constructor: a protected structure asks for its password first, once per project and
    // program run.
    void openStruct();
    void openStructReally(const QString &password = QString());
    void openBaseManager();
    // The entries of the Tools menu (MainWindowTools.cpp).
    void openSettings();
    void openAbout();
    void openFunctionsHelp();
    void openFeedback();
    // Imports a project archive handed over (at start, by a second start, by the desktop): every
    // one in turn, the next once the last is done; one that cannot wait is named to the user.
    void importFile(const QString &path);
    // The page of the open project's constants and images (MainWindowResources.cpp).
    void openResources();

    // The work area (WorkArea).
    void openSdi(int objFormId, int rIdToSel) override;
    void openModal(QObject *from, int formId, int objId, int recId, QList<int> tabs, int activeTab, bool copy,
                   int mainObjId, int mainRecId, bool autoSave) override;
    void openModalSub(QObject *from, int formId, int objId, int recId, QList<int> tabs, int activeTab, bool copy,
                      int mainObjId, int mainRecId) override;
    void openModalSubBatch(QObject *from, QList<int> childObjIds, int mainObjId, int mainRecId) override;
    // The Constructor's record dialog of an initial record, whose values go back to it.
    void openModalConstructor(int objId, QHash<int, QString> fidsValues, int idx);
    // Files over the server's file port (storage kind 1): a record window's or form view's
    // downloads into "_files" (thumbnails into "_cache/_thumbs"), a record dialog's uploads and
    // its question which names exist on the server.
    void DownloadFiles(QWidget *requester, const QStringList &names, bool thumbnails, bool forTemplate) override;
    void UploadFiles(QWidget *requester, const QStringList &paths) override;
    void checkFilesExistence(QWidget *requester, const QStringList &names) override;
    // Stops the transfer under way for that window, when there is one: nothing is called back,
    // the overlay goes and the connection to the server stays.
    void cancelFileTransfer(QObject *requester) override;
    // The same downloads from the cloud storage (kind 2), and the re-upload of a changed copy.
    void YandexDownloadFiles(QWidget *requester, const QStringList &files, bool thumbnails,
                             bool forTemplate) override;
    void yandexUploadFile(const QString &localPath) override;
    // The chat of the remote project; a new message shows a hidden chat minimised.
    void openChatWindow(bool minimized = false);
    // The popup under the status button: the user, the route, the storage and a fixed port.
    void openWorkInfo();

private slots:
    void setNetStatus(Enums::NetState state, bool report);
    void requestTimeout(const QString &text = QString());
    void threadMessage(const QString &text);
    void openAuthDialog();
    void reLogin(const QString &login, const QString &password);
    void authCancel();
    // The overlay's Cancel while a connection is being made: the attempt is given up.
    void cancelConnecting();
    void serverMsgClosed();
    void socketFilesReadyRead();
    void timerFileTimeout();
    void yandexReady(int status, const QString &verb, const QString &path, const QByteArray &body);
    void yandexProgress(const QString &path, qint64 received, qint64 total);
    void yandexTimeout();
    // The overlay's Cancel or Escape during a download.
    void cancelDownload();
    void formToolClicked(bool pressed);
    void groupContextMenu(const QPoint &pos);
    void groupContextMenu();
    void groupedFormClicked();
    void dlgFinished(int result);
    void baseMenuClicked();
    void ooCheckFinished(bool installed);
    void openOnlineHelp();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    class StructureHostAdapter;

    void createMenus();
    void connectToolsMenu();
    QString helpAddress() const;
    void ensurePromo();
    QToolButton *makeToolButton(const QString &objectName, const QString &text, const QString &icon);
    QString toolIcon(int id) const;

    // The hub's own handling of some answers.
    void handleChangeNotice(const QByteArray &payload);
    // The change notices held while a dialog was open, shown and acted on in their order.
    void releaseHeldNotices();
    // The hub's side of a remote project: queues a request to the thread; takes the answers
    // that belong to the connection (login, server messages, credentials, resources), true
    // when it did.
    void queueRemoteRequest(Enums::RCode code, const QByteArray &payload, bool wait);
    bool remoteAnswer(int code, const QByteArray &payload);
    // With notices on and no dialog open, the notice as a server message; whether the open
    // window reloads.
    bool showChangeNotice(const ServerNotice &notice);
    void forgetCredentials();
    void errorAnswer(int code, const QByteArray &payload);
    void deliver(int code, const QByteArray &payload);
    // Tells the window that asked last that its request failed.
    void tellFailure(int code);

    // Opens a project by its type: a local or shared one here (its base, then its structure),
    // a remote one, or a shared one whose base is held elsewhere, through the server.
    enum class Opening { Opened, Failed, ThroughServer, NoProject };
    Opening openByType(const QString &name, int type);
    void openAtStartUp(const QString &file);
    void switchToProject(const QString &name);
    // Does what waited for the work to end: closing the window, else importing a handed-over file.
    void workEnded();
    // Imports the handed-over archives that wait, while nothing else runs and no record dialog
    // holds typed values the user wants to keep; then names those that could not wait.
    void takeWaitingImports();
    // True when no record dialog holds typed values, or the user lets them go for the archive.
    bool recordDialogsMayClose(const QString &archive);
    void connectToDb(const QString &project, int type);
    void connectNetThread(bool connect);
    void threadBound(bool bound);
    void loginAnswer(const QByteArray &payload);
    void serverMessage(const QByteArray &payload);
    void requestNextResource();
    void saveResourceFile(const QByteArray &bytes);
    void openServerBox();
    void connectionFailed(const QString &name);
    // Why the connection ended or could not be made, as the thread found; empty when it did not say.
    QString lossText() const;
    // An awaited answer is late: the overlay shows what is waited for.
    void answerLate();
    // Hides the overlay that answerLate showed, once an answer came or the connection ended.
    void hideLateOverlay();
    // Closes the record dialogs of a lost connection; what each held that was not saved, told
    // for the box of the loss (empty when nothing was lost).
    QString closeRecordDialogsOnLoss();
    // New records whose save was under way when a connection ended: once connected again to
    // their project, the server is asked whether each is there, and the user is told.
    void checkUnconfirmedSaves();
    void unconfirmedSaveAnswer(const QByteArray &payload);

    void ensureFileTransfers();
    void setFileRequester(QObject *requester, int kind);
    // A download's requester and its kind: a record window or a form view, else none.
    int setDownloadRequester(QObject *requester);
    // Connects the file socket to the server's LAN address and file port; false without them.
    bool connectFileSocket();
    QByteArray fileCommand(int job, const QString &tail) const;
    void sendFileCommand(const QByteArray &payload);
    void fileLinkLost();
    // Ends the transfer over the file port, whatever it was doing, and says what it left undone.
    QString endFileTransfer();
    void endCloudDownload();
    // The connection to the server ends: so do its transfers, and a record dialog hears of it.
    void endTransfersOfTheConnection();
    void resetFileFrame();
    // Takes what the file socket holds of the frame under way; false when the transfer ended.
    bool takeFileBytes();
    void skipOversizedThumbnail();
    void fileBytesWritten(qint64 bytes);
    // The overlay's text for a transfer of that many bytes done of the total, drawn once the
    // bytes in hand are taken.
    void showTransferProgress(const QString &text, const QString &name, qint64 done, qint64 total);
    void drawTransferProgress();
    // Lays the overlay over the window for a transfer: until the transfer ends (or is given
    // up), other work neither hides it nor takes its Cancel away.
    void coverForTransfer(bool showCancel);
    void uncoverAfterTransfer();
    void downloadNextFile();
    void socketFilesReadyDownload(const QByteArray &payload, qint64 size);
    void downloadFileFinish();
    void uploadNextFile();
    void socketFilesReadyUpload(const QByteArray &payload);
    void socketFilesReadyCheckExistence(const QByteArray &payload);
    void yandexDownloadNextFile();
    // Where a received file of that name goes ("_files", or "_cache/_thumbs" for a thumbnail);
    // empty unless the name is one plain file name.
    QString receivedFilePath(const QString &name, bool thumbnail) const;
    bool writeReceivedFile(const QString &name, bool thumbnail, const QByteArray &bytes) const;
    // A received file is written beside its older copy and takes its place once it is whole.
    WholeFile *openReceivedFile(const QString &name, bool thumbnail) const;
    bool commitReceivedFile(WholeFile *file) const;
    void noteUnwrittenDownload(const QString &name, const QString &failure);
    void closeBaseConnection();
    // Opens the project base connection and takes the exclusive lock; what stood in the way
    // otherwise (the connection is then closed).
    enum class BaseAccess { Held, CannotOpen, Locked, Damaged };
    BaseAccess holdBase();
    // The page an opened project starts on: the Constructor while its structure has no object,
    // else the start page.
    void showOpenedProject();
    // The dialogs the Constructor opens, made by the program's editors.
    sdiObjects::DialogMakers designerDialogs();
    void createResourcePictures(const QDir &projectFolder);
    // Empties the resources page, when there is one, as the project closes.
    void clearResources();

    // The record dialog of a window's request, wired back to the window that asked.
    RecordDialog *makeRecordDialog(int formId, int objId, const QList<int> &tabs, int activeTab, bool autoSave,
                              bool returnValuesOnly);
    static void runModal(QDialog *dialog);

    QVBoxLayout *m_mainLayout = nullptr;
    QVBoxLayout *m_toolbarLayout = nullptr;
    QMenuBar *m_menuBar = nullptr;
    QMenu *m_constructorMenu = nullptr;
    QMenu *m_projectsMenu = nullptr;
    QMenu *m_toolsMenu = nullptr;
    QMenu *m_groupMenu = nullptr;
    QToolButton *m_chatButton = nullptr;
    QToolButton *m_statusButton = nullptr;
    QAction *m_structureAction = nullptr;
    QAction *m_resourcesAction = nullptr;
    QAction *m_settingsAction = nullptr;
    QAction *m_functionsAction = nullptr;
    QAction *m_feedbackAction = nullptr;
    QAction *m_aboutAction = nullptr;
    panelProgress *m_progress = nullptr;
    sdiPromo *m_promo = nullptr;
    QPointer<sdiBases> m_bases;
    QPointer<sdiResources> m_resources;
    eventEater *m_eventEater = nullptr;

    std::unique_ptr<StructureHostAdapter> m_structureHost;
    StructureOwner *m_structure = nullptr;
    QPointer<sdiObjects> m_designer;
    // The protected structures opened in this run: project name to the stored password value.
    QHash<QString, QString> m_unlockedStructures;

    QSqlDatabase m_db;
    // What the last attempt to hold the base found.
    BaseAccess m_baseAccess = BaseAccess::CannotOpen;
    bool m_hostsBase = false;
    int m_projectType = -1;
    // What keeps the settings or the projects from being kept (DataLocation), said at start.
    QString m_dataProblem;
    bool m_opening = false;
    bool m_closeRequested = false;
    // The handed-over archives waiting for their import (at most maxWaitingImports), and those
    // that could not wait.
    static constexpr int maxWaitingImports = 100;
    QStringList m_waitingImports;
    QStringList m_notImported;
    bool m_takingImports = false;
    int m_netState = 0;
    netThread *m_net = nullptr;
    // Counts the threads made and stopped: a signal still queued from a stopped thread is ignored.
    quint64 m_netGeneration = 0;
    QStringList m_middlers;
    bool m_chatEnabled = false;
    // The last login carried a password (stored or typed).
    bool m_passwordSent = false;
    // The overlay was shown for a late answer, not by a window.
    bool m_lateOverlay = false;
    // A connection is being made: from the start of the search or a new login to its answer.
    bool m_connecting = false;
    QPointer<modalLogin> m_loginDialog;
    struct UnconfirmedSave
    {
        QString project;
        int objectId;
        QString key;
    };
    QList<UnconfirmedSave> m_unconfirmedSaves;
    QList<QByteArray> m_heldNotices;
    // The answer awaited is the one of checkUnconfirmedSaves.
    bool m_checkingSave = false;
    QPointer<modalChat> m_chat;

    // One file transfer at a time, over the file port or the cloud storage.
    QTcpSocket *m_fileSocket = nullptr;
    QTimer *m_fileTimer = nullptr;
    // The header of the frame under way, or its payload when it is kept in memory.
    QByteArray m_fileBuffer;
    // The size the frame's header announced (-1 before it), the bytes of it taken so far, and
    // the file its bytes go into.
    qint64 m_frameSize = -1;
    qint64 m_frameReceived = 0;
    WholeFile *m_fileTarget = nullptr;
    bool m_fileReading = false;
    // The progress text still to draw, and whether its drawing is on its way.
    QString m_progressText;
    bool m_progressDue = false;
    QShortcut *m_cancelShortcut = nullptr;
    // The overlay is the running transfer's.
    bool m_transferCovers = false;
    bool m_cloudDownloading = false;
    qint64 m_fileSent = 0;
    qint64 m_fileToSend = 0;
    // What the file link's loss left undone, for the box of the loss.
    QString m_fileLossText;
    // Downloads that came whole but could not be written (a full disk), told once all have ended.
    QStringList m_unwrittenDownloads;
    int m_fileJob = 0;
    QPointer<QObject> m_fileRequester;
    int m_fileRequesterKind = RK_None;
    QStringList m_downloads;
    QString m_currentDownload;
    bool m_thumbnails = false;
    bool m_forTemplate = false;
    QStringList m_uploads;
    QStringList m_uploaded;
    QStringList m_failed;
    QString m_currentUpload;
    Yandex *m_cloud = nullptr;
    QTimer *m_cloudTimer = nullptr;
    struct ServerMessage
    {
        int kind;
        QString title;
        QString text;
    };
    QList<ServerMessage> m_serverMessages;
    QMap<QString, QDateTime> m_resourceTimes;
    QStringList m_pendingResources;
    QString m_currentResource;
    bool m_officeCheckFinished = false;

    QPointer<QObject> m_requester;
    int m_requesterKind = RK_None;
    // Counts every answer, so the hub sees a request the engine left unanswered.
    quint64 m_answerCount = 0;

    // Record windows and form views by object or form id.
    QMap<int, WorkAreaWindow *> m_windows;
    int m_lastShownId = -1;
    QList<QPointer<QDialog>> m_openDialogs;
    // Tool-bar groups in order of first appearance, each with its ids in display order.
    QStringList m_groupNames;
    QHash<QString, QList<int>> m_groups;
};
