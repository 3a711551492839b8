#pragma once

#include "classes/dbOwn.h"
#include "classes/dbRemote.h"
#include "classes/projectInfo.h"
#include "data/ProjectStore.h"
#include "host/WindowHost.h"

#include <QHash>
#include <QWidget>

class DBImporter;
class QAction;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTabWidget;

// The project manager page of the work area: on the left every project folder under the projects
// root (local projects, shared projects, remote connections), on the right the settings of the
// selected one. It creates, edits, renames, optimises and deletes projects; it opens a project
// only right after creating it (other projects open from the Projects menu, which it has the main
// window rebuild after every refill of its list), and right after importing it from a project
// archive or a Mavo project. It also exports projects into archives and builds projects from
// Torel.Doc installations. The disk work is the project store's and the
// archive classes'; the page asks and tells the user.
class sdiBases : public QWidget
{
    Q_OBJECT
public:
    explicit sdiBases(const WindowHost &host);
    ~sdiBases() override;

    // Refills the list and selects the entry named exactly selectName, or the first entry for an
    // empty name.
    void LoadBases(const QString &selectName);
    // Every folder of the projects root: the names a new project or connection cannot take.
    QStringList projectFolderNames() const;
    // Whether an archive import runs (from unpacking until its dialog closes); a file handed to
    // the program meanwhile waits.
    bool isImporting() const { return m_importing; }

public slots:
    // The settings of a local or shared project from its dialog: written into its ini, its
    // folder renamed or, for a new project, created and opened.
    void saveDatabase(bool isEdit, const QString &oldName, const dbOwn &settings);
    // The settings of a remote connection from its dialog: written into its ini, its folder
    // renamed or created.
    void saveConnection(bool isEdit, const QString &oldName, const dbRemote &settings);
    // Imports a project archive (any file name) as a new project, which opens (sdiBasesArchives.cpp).
    void importVexa(const QString &archivePath);

private slots:
    void selectedBaseChanged();
    void btnCreateClicked();
    void btnMoreClicked();
    void moreContextMenu(const QPoint &pos);
    void btnConnectClicked();
    void moreContextMenu();
    void dbContextMenu(const QPoint &pos);
    void editBase();
    void optimizeBase();
    void deleteBase();
    void exportVexaClicked();
    void exportVexa(const projectInfo &info, bool encodePassword);
    void importVexaClicked();
    void importVexaReally(const QString &destName);
    void importVexaCancel();
    // Imports from other products (sdiBasesImports.cpp).
    void importFromMavoClicked();
    void importFromMavo(const QString &newName, const QString &filePath);
    void importFromTorelDocClicked();
    void importFromTorelDoc(bool ok, const QString &message, const QString &name);

private:
    void buildForm();
    void createMenus();
    QString splitterIniPath() const;
    void restoreSplitterState();
    void saveSplitterState();
    void setEditButtonsEnabled(bool enabled);
    ProjectStore store() const;
    // Tells the user why the store refused an operation on name.
    void reportRefusal(ProjectStore::Result result, const QString &name, const QString &failure);
    // False, and the user told why (with what is not done, when given), when no project can be
    // created or imported under the projects root.
    bool projectsCanBeMade(const QString &notDone = QString());

    // The name of the first selected entry; empty without one.
    QString selectedProject() const;

    QHash<QString, dbOwn> m_ownBases;
    QHash<QString, dbRemote> m_remoteBases;
    WindowHost m_host;
    DBImporter *m_importer = nullptr;
    bool m_importing = false;
    // The project settings files refused for their size that the user was told of.
    QStringList m_refusedInis;

    QSplitter *m_splitter = nullptr;
    QTabWidget *m_basesTabs = nullptr;
    QTabWidget *m_propertiesTabs = nullptr;
    QPushButton *m_create = nullptr;
    QPushButton *m_connect = nullptr;
    QPushButton *m_more = nullptr;
    QListWidget *m_list = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_pageOwn = nullptr;
    QWidget *m_pageRemote = nullptr;
    QPushButton *m_ownEdit = nullptr;
    QPushButton *m_ownOptimize = nullptr;
    QPushButton *m_remoteEdit = nullptr;
    QLineEdit *m_ownName = nullptr;
    QLineEdit *m_ownPaging = nullptr;
    QLineEdit *m_ownArchive = nullptr;
    QLineEdit *m_ownType = nullptr;
    QLineEdit *m_ownUsersObj = nullptr;
    QLineEdit *m_ownChat = nullptr;
    QLineEdit *m_ownLogin = nullptr;
    QLineEdit *m_ownNotify = nullptr;
    QLineEdit *m_remoteName = nullptr;
    QLineEdit *m_remoteLogin = nullptr;
    QLineEdit *m_remoteNotify = nullptr;
    QLineEdit *m_remoteConnType = nullptr;

    QMenu *m_menuDb = nullptr;
    QMenu *m_menuMore = nullptr;
    QAction *m_actExport = nullptr;
    QAction *m_actDelete = nullptr;
};
