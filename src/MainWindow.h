#pragma once

#include "classes/Settings.h"
#include "classes/storageInfo.h"
#include "data/DataHost.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QMultiMap>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QDialog;
class QDir;
class QMenu;
class QMenuBar;
class QToolButton;
class QVBoxLayout;
class eventEater;
class omField;
class omObject;
class panelProgress;
class sdiPromo;

// The program's one top-level window and the owner of the open project: its base connection,
// its structure (through the structure owner), the record windows and form views of its work
// area, the open dialogs, the progress overlay, and the request hub that carries every request
// of every window to the request engine and the answer back.
//
// Its code is split by concern: construction, menus, tool bar and status (MainWindow.cpp);
// messages and progress (MainWindowMessages.cpp); project opening and closing and the project
// ini (MainWindowProject.cpp); lookups, paths and value formatting (MainWindowLookups.cpp).
class MainWindow : public QMainWindow, public DataHost
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    static QString programTitle();

    // The folder that holds the application ini "Vexa4_5.ini" and the projects root "Project":
    // the program's folder, unless the environment variable VEXA_BASE_DIR names another.
    static QString baseFolder();
    static QString appIniPath();
    // The ini of a project ("Vexa4_5.ini" in its folder); the open project for an empty name.
    // Empty when the projects root has no folder of that name.
    QString projectIniPath(const QString &project = QString()) const;
    // The project's folder; when it does not exist it is made with create, else the projects
    // root itself is returned.
    QDir projectSubDir(const QString &name, bool create) const;
    // The first picture (png, jpg, jpeg) of the open project's "_resource" folder whose name
    // without its last suffix is baseName; its file name, or empty.
    QString findResourceImage(const QString &baseName) const;

    // --- Project state
    QString projectsRoot;
    QString projectName;
    QString lastFolder;
    QString lastCsvFolder;
    Settings settings;
    int pageSize = 1000;
    storageInfo storage;
    QHash<QString, QString> userData;
    int wordVersion = -1;
    int excelVersion = -1;
    bool officeSuiteFound = false;
    bool ottIsLibreOffice = false;

    int projectType() const { return m_projectType; }
    // The base is served by this program: a local project, or a shared one hosted here.
    bool isLocal() const;
    // anyFileBase false: isLocal(); true: a local or shared project wherever it is hosted.
    bool isLocalBase(bool anyFileBase) const;
    bool worksOverInternet() const;
    bool isFileAccessDirect() const;

    // --- Messages, questions and the progress overlay
    void showMessage(const QString &text, int kind) override;
    void showMessage(const QString &text, int kind, QWidget *parent);
    void showMessageBox(const QString &title, const QString &text, int kind, QWidget *parent);
    int askQuestion(const QString &title, const QString &text, const QString &yesText, const QString &noText,
                    bool defaultYes, QWidget *parent = nullptr);
    int askYesNo(const QString &title, const QString &text, bool defaultYes);
    void showLongMessage(const QString &title, const QString &text, QWidget *parent = nullptr);
    void showProgress(bool opaqueEdges, bool showCancel) override;
    void setProgressText(const QString &text) override;
    void hideProgress() override;
    bool isProgressShown() const;
    panelProgress *progressOverlay() const { return m_progress; }
    // Delivers posted events, then pending events other than user input.
    static void processUiEvents();
    eventEater *inputBlocker() const { return m_eventEater; }

    // --- Project opening and closing
    void Init(const QString &file);
    void LoadProject(const QString &name);
    bool loadDB(const QString &name, bool *found);
    QSqlDatabase *getDB(bool report);
    bool isBaseBusy(const QString &project);
    void closeProject();
    void buildProjectsMenu();
    // -1 without a folder of that name, 1 without its ini or key, else the ini's "Type".
    int readProjectType(const QString &project) const;
    QHash<QString, QString> readProjectProperties(const QString &project) const;

    // --- Lookups, paths and value formatting
    QString projectFolder(const QString &project) const override;
    QList<omObject *> readStructureObjects(const QString &project) override;
    static omObject *findObjectInList(const QList<omObject *> &objects, int id);

    // --- Work area
    void hideWorkArea();
    void setPromoContent(bool fromServer, const QByteArray &html);
    sdiPromo *promoPage() const { return m_promo; }
    QMenu *projectsMenu() const { return m_projectsMenu; }
    QMenu *constructorMenu() const { return m_constructorMenu; }
    QToolButton *statusButton() const { return m_statusButton; }
    QToolButton *chatButton() const { return m_chatButton; }
    void setStatusIcon(bool chatEnabled, int mode);
    void clearToolBar();
    void uncheckToolButtons();
    void checkToolButton(int id);
    QList<QWidget *> toolBarWidgets() const;

    // --- Open dialogs
    void registerDialog(QDialog *dialog);
    void closeOpenDialogs();
    int openDialogCount() const { return m_openDialogs.size(); }
    // Destroys every record window and form view and empties the tool bar.
    void clearWorkArea();

public slots:
    void openPromo();
    void openBaseManager();
    void importFile(const QString &path);

private slots:
    void dlgFinished(int result);
    void ooCheckFinished(bool installed);
    void openOnlineHelp();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createMenus();
    QString helpAddress() const;
    void ensurePromo();
    void closeBaseConnection();
    void connectToDb(const QString &project, int type);
    void createResourcePictures(const QDir &projectFolder);

    QVBoxLayout *m_mainLayout = nullptr;
    QVBoxLayout *m_toolbarLayout = nullptr;
    QMenuBar *m_menuBar = nullptr;
    QMenu *m_constructorMenu = nullptr;
    QMenu *m_projectsMenu = nullptr;
    QMenu *m_toolsMenu = nullptr;
    QToolButton *m_chatButton = nullptr;
    QToolButton *m_statusButton = nullptr;
    QWidget *m_menuStrip = nullptr;
    panelProgress *m_progress = nullptr;
    sdiPromo *m_promo = nullptr;
    eventEater *m_eventEater = nullptr;
    QMenu *m_groupMenu = nullptr;
    QAction *m_structureAction = nullptr;
    QAction *m_resourcesAction = nullptr;
    QAction *m_settingsAction = nullptr;
    QAction *m_functionsAction = nullptr;
    QAction *m_feedbackAction = nullptr;
    QAction *m_aboutAction = nullptr;
    QString m_helpSite;
    QString m_helpSiteRu;

    // Record windows and form views by object or form id.
    QMap<int, QWidget *> m_windows;
    QList<QPointer<QDialog>> m_openDialogs;

    QSqlDatabase m_db;
    bool m_hostsBase = false;
    int m_projectType = -1;
    int m_netState = 0;
    bool m_officeCheckFinished = false;
};
