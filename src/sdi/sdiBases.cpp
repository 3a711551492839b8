/*
 * Shows the list of projects beside a page with the selected project's settings, and starts
 * creating, connecting, editing, optimizing and deleting them. LoadBases() is the centre: it
 * refills the list and the two settings maps from ProjectStore, and the selection it makes leads
 * to selectedBaseChanged(), which chooses the page and fills it. The dialogs do not change
 * projects through this widget directly; they emit a signal that ends in saveDatabase() or
 * saveConnection(), which write through ProjectStore and then call LoadBases() again. The type
 * stored with each list item and the page currently shown decide which actions apply. Menus and
 * widgets must exist before the first LoadBases() call, because filling the page uses them.
 */
#include "sdiBases.h"

#include "classes/Enums.h"
#include "classes/ProjectNameRule.h"
#include "classes/Str.h"
#include "classes/Translator.h"
#include "classes/iniFile.h"
#include "classes/projectIni.h"
#include "data/DBImporter.h"
#include "data/DBOptimizer.h"
#include "host/ProjectContext.h"
#include "host/ProjectOpening.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "modal/modalOwnBase.h"
#include "modal/modalRemoteBase.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Enums;

namespace {

// The text is passed through trc here, so callers hand over the untranslated wording.
QPushButton *button(const QString &objectName, const QString &text, QWidget *parent)
{
    auto widget = new QPushButton(trc(text), parent);
    widget->setObjectName(objectName);
    return widget;
}

QFrame *filler(const QString &objectName, QWidget *parent)
{
    auto frame = new QFrame(parent);
    frame->setObjectName(objectName);
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return frame;
}

// A row of push buttons followed by a frame that takes the rest of the width.
QWidget *buttonRow(const QString &rowName, const QList<QPushButton *> &buttons, const QString &fillerName,
                   QWidget *parent)
{
    auto row = new QWidget(parent);
    row->setObjectName(rowName);
    auto layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Adding a button to the layout makes the row its parent, in place of the tab or page it was
    // created on.
    for (QPushButton *pushButton : buttons)
        layout->addWidget(pushButton);
    layout->addWidget(filler(fillerName, row));
    return row;
}

// One row of a settings grid: a caption and a read-only field.
QLineEdit *addRow(QGridLayout *grid, int row, const QString &labelName, const QString &caption,
                  const QString &fieldName, QWidget *parent)
{
    auto label = new QLabel(trc(caption), parent);
    label->setObjectName(labelName);
    auto field = new QLineEdit(parent);
    field->setObjectName(fieldName);
    field->setReadOnly(true);
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    return field;
}

// Translation comes before lower-casing, so the lookup uses the capitalised "Yes" and "No".
QString yesNo(bool value)
{
    return trc(value ? QStringLiteral("Yes") : QStringLiteral("No")).toLower();
}

// Any type other than remote or shared gets the plain database icon.
QString typeIcon(int type)
{
    if (type == PT_Remote)
        return QStringLiteral(":/db/img/db/db-net.png");
    if (type == PT_Shared)
        return QStringLiteral(":/db/img/db/db-share.png");
    return QStringLiteral(":/db/img/db/db.png");
}

} // namespace

// The order of the steps matters. The splitter must be built before its state is restored, and the
// menu actions must exist before LoadBases(), because selectedBaseChanged() enables and disables
// them.
sdiBases::sdiBases(const WindowHost &host)
    : QWidget(host.window)
    , m_host(host)
{
    setObjectName(QStringLiteral("sdiBases"));
    m_importer = new DBImporter(host.data, host.window);
    buildForm();
    restoreSplitterState();
    createMenus();
    // Connected ahead of LoadBases(), so that the row selected there already fills the settings
    // page.
    connect(m_list, &QListWidget::itemSelectionChanged, this, &sdiBases::selectedBaseChanged);
    LoadBases(QString());
    connect(m_more, &QPushButton::clicked, this, &sdiBases::btnMoreClicked);
    // moreContextMenu has two overloads, so the one taking the click position is picked
    // explicitly.
    connect(m_more, &QPushButton::customContextMenuRequested, this,
            QOverload<const QPoint &>::of(&sdiBases::moreContextMenu));
    connect(m_list, &QListWidget::customContextMenuRequested, this, &sdiBases::dbContextMenu);
    connect(m_create, &QPushButton::clicked, this, &sdiBases::btnCreateClicked);
    connect(m_ownEdit, &QPushButton::clicked, this, &sdiBases::editBase);
    connect(m_connect, &QPushButton::clicked, this, &sdiBases::btnConnectClicked);
    connect(m_remoteEdit, &QPushButton::clicked, this, &sdiBases::editBase);
    connect(m_ownOptimize, &QPushButton::clicked, this, &sdiBases::optimizeBase);
    // A double click does the same as the Edit button of the page shown.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &sdiBases::editBase);
    connect(m_actDelete, &QAction::triggered, this, &sdiBases::deleteBase);
    connect(m_actExport, &QAction::triggered, this, &sdiBases::exportVexaClicked);
}

// Child widgets are deleted by the base class destructor, which runs after this body, so the
// splitter can still be read here. The project context reached through m_host must also still
// exist at this point.
sdiBases::~sdiBases()
{
    saveSplitterState();
}

// Creates the widgets and layouts but connects nothing; the constructor does that afterwards. Tabs
// and pages made without a parent get one when they are added to their tab widget or stack.
void sdiBases::buildForm()
{
    auto layout = new QHBoxLayout(this);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->setHandleWidth(4);
    // Keeps either panel from being dragged down to zero width.
    m_splitter->setChildrenCollapsible(false);
    layout->addWidget(m_splitter);

    // Left: the list of projects under its buttons.
    auto left = new QWidget(m_splitter);
    left->setObjectName(QStringLiteral("layoutWidget"));
    auto leftLayout = new QVBoxLayout(left);
    leftLayout->setObjectName(QStringLiteral("layout_bases"));
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_basesTabs = new QTabWidget(left);
    m_basesTabs->setObjectName(QStringLiteral("tabs_Bases"));
    m_basesTabs->setFocusPolicy(Qt::NoFocus);
    auto basesTab = new QWidget;
    basesTab->setObjectName(QStringLiteral("tabBases"));
    auto basesLayout = new QVBoxLayout(basesTab);
    basesLayout->setSpacing(4);
    m_create = button(QStringLiteral("btn_Create"), QStringLiteral("Create"), basesTab);
    m_connect = button(QStringLiteral("btn_Connect"), QStringLiteral("Connect"), basesTab);
    m_more = button(QStringLiteral("btn_More"), QStringLiteral("More"), basesTab);
    // Without this policy the button would not emit customContextMenuRequested, and a right click
    // would not reach moreContextMenu(). The list below needs the same setting for
    // dbContextMenu().
    m_more->setContextMenuPolicy(Qt::CustomContextMenu);
    QWidget *controls =
        buttonRow(QStringLiteral("controlBases"), {m_create, m_connect, m_more}, QStringLiteral("btn_Up"), basesTab);
    m_list = new QListWidget(basesTab);
    m_list->setObjectName(QStringLiteral("listBases"));
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    basesLayout->addWidget(controls);
    basesLayout->addWidget(m_list);
    m_basesTabs->addTab(basesTab, trc(QStringLiteral("Projects")));
    leftLayout->addWidget(m_basesTabs);

    // Right: the settings of the selected entry.
    auto right = new QWidget(m_splitter);
    right->setObjectName(QStringLiteral("layoutWidget1"));
    auto rightLayout = new QVBoxLayout(right);
    rightLayout->setObjectName(QStringLiteral("layout_Prop"));
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_propertiesTabs = new QTabWidget(right);
    m_propertiesTabs->setObjectName(QStringLiteral("tabs_BasesProp"));
    auto propertiesTab = new QWidget;
    propertiesTab->setObjectName(QStringLiteral("tabBasesProp"));
    auto propertiesLayout = new QVBoxLayout(propertiesTab);
    propertiesLayout->setContentsMargins(4, 4, 4, 4);
    // Holds one page for projects with their own database and one for remote connections. Which
    // page is current is more than display: editBase() and optimizeBase() read it to decide what
    // to do.
    m_pages = new QStackedWidget(propertiesTab);
    m_pages->setObjectName(QStringLiteral("stackedWidget"));
    propertiesLayout->addWidget(m_pages);
    m_propertiesTabs->addTab(propertiesTab, trc(QStringLiteral("Project properties")));
    rightLayout->addWidget(m_propertiesTabs);

    m_pageOwn = new QWidget;
    m_pageOwn->setObjectName(QStringLiteral("pageOwn"));
    auto ownLayout = new QVBoxLayout(m_pageOwn);
    m_ownEdit = button(QStringLiteral("btn_OwnEdit"), QStringLiteral("Edit"), m_pageOwn);
    m_ownOptimize = button(QStringLiteral("btn_OwnOptimize"), QStringLiteral("Optimize"), m_pageOwn);
    QWidget *ownControls =
        buttonRow(QStringLiteral("controlOwn"), {m_ownEdit, m_ownOptimize}, QStringLiteral("btn_Up_3"), m_pageOwn);
    ownLayout->addWidget(ownControls);
    auto ownGrid = new QGridLayout;
    ownGrid->setObjectName(QStringLiteral("gridOwn"));
    m_ownName = addRow(ownGrid, 0, QStringLiteral("labelOwnName"), QStringLiteral("Name"), QStringLiteral("lineOwnName"),
                       m_pageOwn);
    // This row is put together by hand because its second column holds a field, a word and a
    // stretch, while addRow() places a single field there.
    auto pageLabel = new QLabel(trc(QStringLiteral("On page")), m_pageOwn);
    pageLabel->setObjectName(QStringLiteral("labelOwnPage"));
    // The 100 is only the initial text; selectedBaseChanged() replaces it with the project's page
    // size or clears it.
    m_ownPaging = new QLineEdit(QStringLiteral("100"), m_pageOwn);
    m_ownPaging->setObjectName(QStringLiteral("lineOwnPaging"));
    m_ownPaging->setReadOnly(true);
    m_ownPaging->setMaximumWidth(100);
    m_ownPaging->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto records = new QLabel(trc(QStringLiteral("records")), m_pageOwn);
    records->setObjectName(QStringLiteral("labelOwnRecords"));
    auto pagingRow = new QHBoxLayout;
    pagingRow->addWidget(m_ownPaging);
    pagingRow->addWidget(records);
    pagingRow->addStretch(1);
    ownGrid->addWidget(pageLabel, 1, 0);
    ownGrid->addLayout(pagingRow, 1, 1);
    m_ownArchive = addRow(ownGrid, 2, QStringLiteral("labelOwnAutoArchive"), QStringLiteral("Autoarchive"),
                          QStringLiteral("lineOwnArchive"), m_pageOwn);
    auto line = new QFrame(m_pageOwn);
    line->setObjectName(QStringLiteral("horLine_3"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // The separator takes row 3 and spans both columns, which is why the rows added after it start
    // at 4.
    ownGrid->addWidget(line, 3, 0, 1, 2);
    m_ownType = addRow(ownGrid, 4, QStringLiteral("labelOwnType"), QStringLiteral("Type"), QStringLiteral("lineOwnType"),
                       m_pageOwn);
    m_ownUsersObj = addRow(ownGrid, 5, QStringLiteral("labelOwnObjUsers"), QStringLiteral("Users object"),
                           QStringLiteral("lineOwnUsersObj"), m_pageOwn);
    m_ownChat = addRow(ownGrid, 6, QStringLiteral("labelOwnChat"), QStringLiteral("Chat"), QStringLiteral("lineOwnChat"),
                       m_pageOwn);
    m_ownLogin = addRow(ownGrid, 7, QStringLiteral("labelOwnLogin"), QStringLiteral("Login"),
                        QStringLiteral("lineOwnLogin"), m_pageOwn);
    m_ownNotify = addRow(ownGrid, 8, QStringLiteral("labelOwnNotify"), QStringLiteral("Notify"),
                         QStringLiteral("lineOwnNotify"), m_pageOwn);
    ownLayout->addLayout(ownGrid);
    ownLayout->addStretch(1);
    m_pages->addWidget(m_pageOwn);

    m_pageRemote = new QWidget;
    m_pageRemote->setObjectName(QStringLiteral("pageRemote"));
    auto remoteLayout = new QVBoxLayout(m_pageRemote);
    m_remoteEdit = button(QStringLiteral("btn_RemoteEdit"), QStringLiteral("Edit"), m_pageRemote);
    QWidget *remoteControls =
        buttonRow(QStringLiteral("controlRemote"), {m_remoteEdit}, QStringLiteral("btn_Up_2"), m_pageRemote);
    remoteLayout->addWidget(remoteControls);
    auto remoteGrid = new QGridLayout;
    remoteGrid->setObjectName(QStringLiteral("gridRemote"));
    m_remoteName = addRow(remoteGrid, 0, QStringLiteral("labelRemoteName"), QStringLiteral("Name"),
                          QStringLiteral("lineRemoteName"), m_pageRemote);
    m_remoteLogin = addRow(remoteGrid, 1, QStringLiteral("labelRemoteLogin"), QStringLiteral("Login"),
                           QStringLiteral("lineRemoteLogin"), m_pageRemote);
    m_remoteNotify = addRow(remoteGrid, 2, QStringLiteral("labelRemoteNotify"), QStringLiteral("Notify"),
                            QStringLiteral("lineRemoteNotify"), m_pageRemote);
    m_remoteConnType = addRow(remoteGrid, 3, QStringLiteral("labelRemoteConnType"), QStringLiteral("Connection"),
                              QStringLiteral("lineRemoteConnType"), m_pageRemote);
    remoteLayout->addLayout(remoteGrid);
    remoteLayout->addStretch(1);
    m_pages->addWidget(m_pageRemote);
    m_pages->setCurrentWidget(m_pageOwn);

    // Nothing is selected yet, so the buttons stay off until selectedBaseChanged() finds a
    // selected row.
    setEditButtonsEnabled(false);
    // Each call places its second widget right after its first, so the calls form one chain. A new
    // control has to be linked on both sides, or the chain breaks at that point.
    QWidget::setTabOrder(m_create, m_connect);
    QWidget::setTabOrder(m_connect, m_more);
    QWidget::setTabOrder(m_more, m_list);
    QWidget::setTabOrder(m_list, m_propertiesTabs);
    QWidget::setTabOrder(m_propertiesTabs, m_ownEdit);
    QWidget::setTabOrder(m_ownEdit, m_ownOptimize);
    QWidget::setTabOrder(m_ownOptimize, m_ownName);
    QWidget::setTabOrder(m_ownName, m_ownPaging);
    QWidget::setTabOrder(m_ownPaging, m_remoteName);
    QWidget::setTabOrder(m_remoteName, m_remoteEdit);
    QWidget::setTabOrder(m_remoteEdit, m_remoteLogin);
}

void sdiBases::createMenus()
{
    // The width is measured from a sample text in the interface font, plus 10 pixels, so the two
    // fields follow the font size. setFixedWidth() sets both the minimum and the maximum, and so
    // overrides the maximum of 100 given to the paging field in buildForm().
    const int width = m_host.project->settings.interfaceTextWidth(QStringLiteral("09.09.2009----")) + 10;
    m_ownType->setFixedWidth(width);
    m_ownPaging->setFixedWidth(width);

    m_menuDb = new QMenu(this);
    m_menuDb->setObjectName(QStringLiteral("menuDb"));
    m_actExport = new QAction(QIcon(QStringLiteral(":/db/img/db/db_export.png")), trc(QStringLiteral("Export")), this);
    m_actExport->setObjectName(QStringLiteral("actExport"));
    m_actDelete = new QAction(QIcon(QStringLiteral(":/img/img/delete.png")), trc(QStringLiteral("Delete")), this);
    m_actDelete->setObjectName(QStringLiteral("actDelete"));
    m_menuDb->addAction(m_actExport);
    m_menuDb->addAction(m_actDelete);

    m_menuMore = new QMenu(this);
    m_menuMore->setObjectName(QStringLiteral("menuMore"));
    const QList<QPair<QString, QString>> imports = {
        {QStringLiteral("Import"), QStringLiteral(":/db/img/db/db_import.png")},
        {QStringLiteral("Import from Mavo"), QStringLiteral(":/img/img/mavo.png")},
        {QStringLiteral("Import from Torel.Doc"), QStringLiteral(":/img/img/torel_doc.png")}};
    // The branches compare the untranslated wording, so they work in any interface language. The
    // last branch takes whatever the first two did not match, so a further import entry needs a
    // branch of its own before it.
    for (const auto &entry : imports) {
        auto action = new QAction(QIcon(entry.second), trc(entry.first), this);
        m_menuMore->addAction(action);
        if (entry.first == QLatin1String("Import")) {
            action->setObjectName(QStringLiteral("actImport"));
            connect(action, &QAction::triggered, this, &sdiBases::importVexaClicked);
        } else if (entry.first == QLatin1String("Import from Mavo")) {
            action->setObjectName(QStringLiteral("actImportMavo"));
            connect(action, &QAction::triggered, this, &sdiBases::importFromMavoClicked);
        } else {
            action->setObjectName(QStringLiteral("actImportTorelDoc"));
            connect(action, &QAction::triggered, this, &sdiBases::importFromTorelDocClicked);
        }
    }
    // Export starts disabled; selectedBaseChanged() enables it once a project that is not remote
    // is selected.
    m_actExport->setEnabled(false);
}

// Chooses the settings file that holds the splitter state: the last project's own file if that
// project can be used, otherwise the one in the projects root. The choice is made again at each
// call, so if the last project changes while the widget lives, the state is saved to a different
// file from the one it was read from.
QString sdiBases::splitterIniPath() const
{
    const QDir root(m_host.project->projectsRoot);
    const QString last = m_host.project->settings.lastProject;
    // The name is checked before it is joined to the root, so a name of invalid form is not used
    // to build a path. The folder must also exist; a last project that has been deleted or renamed
    // leads to the root file.
    if (!last.isEmpty() && ProjectNameRule::checkForm(last) == ProjectNameRule::Valid
        && QFileInfo(root.filePath(last)).isDir())
        return QDir(root.filePath(last)).filePath(projectIni::fileName());
    return root.filePath(projectIni::fileName());
}

void sdiBases::restoreSplitterState()
{
    const auto ini = openIniFile(splitterIniPath());
    const QByteArray state = ini->value(QStringLiteral("Splitters/sdiBases_splitter")).toByteArray();
    // With no stored state the splitter keeps its default sizes.
    if (!state.isEmpty())
        m_splitter->restoreState(state);
}

void sdiBases::saveSplitterState()
{
    const auto ini = openIniFile(splitterIniPath());
    ini->setValue(QStringLiteral("Splitters/sdiBases_splitter"), m_splitter->saveState());
}

// A new store is built from the current projects root at each call, so a changed root takes effect
// with the next operation.
ProjectStore sdiBases::store() const
{
    return ProjectStore(m_host.project->projectsRoot);
}

QStringList sdiBases::projectFolderNames() const
{
    return store().folderNames();
}

// Rebuilds the list and selects the row named selectName, or the first row if the name is empty.
// It has to be called after each change to the projects, since the list and both maps are
// refreshed nowhere else.
void sdiBases::LoadBases(const QString &selectName)
{
    m_list->clear();
    QStringList refused;
    // Both maps are filled by this call, before any row is selected, because selectedBaseChanged()
    // looks up the settings in them by name.
    for (const ProjectStore::Entry &entry : store().listProjects(&m_ownBases, &m_remoteBases)) {
        auto item = new QListWidgetItem(QIcon(typeIcon(entry.type)), entry.name, m_list);
        // The type travels with the item; selectedBaseChanged() and deleteBase() read it back from
        // this role.
        item->setData(Qt::UserRole, entry.type);
        const QString ini = QDir(m_host.project->projectFolder(entry.name)).filePath(projectIni::fileName());
        // Oversized files are gathered over the whole loop, so that several of them give one
        // message and not one each.
        if (iniFileTooLarge(ini) && !m_refusedInis.contains(ini))
            refused << QDir::toNativeSeparators(ini);
    }
    // Each file once a run, not at every listing.
    if (!refused.isEmpty()) {
        m_refusedInis << refused;
        // The leading separator stands before the first path and join() supplies the others, so
        // two files A and B appear as "- A" and "- B" on lines of their own. Both arguments go
        // into a single arg() call, so a "%1" inside a path is not taken for a placeholder.
        m_host.messages->showMessage(trc(QStringLiteral("These settings files are larger than %1 and are not read; their "
                                                 "projects keep their default settings:%2"))
                                  .arg(Str::dataSize(MaxIniFileSize), QStringLiteral("\n- ") + refused.join(QStringLiteral("\n- "))),
                              1);
    }
    if (m_list->count() > 0) {
        if (selectName.isEmpty()) {
            m_list->setCurrentRow(0);
        } else {
            // If no row has this name, nothing becomes selected, and the check after this block
            // deals with it.
            for (int row = 0; row < m_list->count(); ++row) {
                if (m_list->item(row)->text() == selectName) {
                    m_list->setCurrentRow(row);
                    break;
                }
            }
        }
    }
    // When no row gets selected, there is no selection signal to rely on. The direct call clears
    // the fields and disables the buttons, so nothing of a previous project stays visible.
    if (m_list->selectedItems().isEmpty())
        selectedBaseChanged();
    // The projects menu is rebuilt along with the list, so both show the same projects.
    m_host.opening->buildProjectsMenu();
}

// Sets the buttons of both pages together, so the state is right whichever page is brought to the
// front.
void sdiBases::setEditButtonsEnabled(bool enabled)
{
    m_ownEdit->setEnabled(enabled);
    m_ownOptimize->setEnabled(enabled);
    m_remoteEdit->setEnabled(enabled);
}

// Brings the right-hand side in line with the selection: buttons, menu actions, page and field
// texts. It works from the maps filled by LoadBases() and does not read the settings files itself.
void sdiBases::selectedBaseChanged()
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    setEditButtonsEnabled(!selected.isEmpty());
    // The empty check comes first, as first() must not be called on an empty list. Remote projects
    // cannot be exported.
    m_actExport->setEnabled(!selected.isEmpty() && selected.first()->data(Qt::UserRole).toInt() != PT_Remote);
    if (selected.isEmpty()) {
        for (QLineEdit *line : {m_ownName, m_ownPaging, m_ownArchive, m_ownType, m_ownUsersObj, m_ownChat, m_ownLogin,
                                m_ownNotify, m_remoteName, m_remoteLogin, m_remoteNotify, m_remoteConnType})
            line->clear();
        return;
    }
    const QString name = selected.first()->text();
    const int type = selected.first()->data(Qt::UserRole).toInt();
    // Matches the check in deleteBase(), which also refuses shared projects.
    m_actDelete->setEnabled(type != PT_Shared);
    if (type == PT_Remote) {
        m_pages->setCurrentWidget(m_pageRemote);
        // A name missing from the map gives default settings, so the page is still filled.
        const dbRemote settings = m_remoteBases.value(name);
        m_remoteName->setText(name);
        m_remoteLogin->setText(settings.login);
        m_remoteNotify->setText(yesNo(settings.notify));
        // Any connection type other than 0 is shown as mixed.
        m_remoteConnType->setText(trc(settings.connType != 0 ? QStringLiteral("mixedN") : QStringLiteral("localN")));
        return;
    }
    m_pages->setCurrentWidget(m_pageOwn);
    const dbOwn settings = m_ownBases.value(name);
    m_ownName->setText(name);
    // Local and shared projects use the same page; only this text tells them apart there.
    m_ownType->setText(trc(type == PT_Shared ? QStringLiteral("serverW") : QStringLiteral("localW")));
    m_ownPaging->setText(QString::number(settings.pageSize));
    m_ownArchive->setText(trc(settings.autoArchive ? QStringLiteral("daily") : QStringLiteral("not execute")));
    m_ownUsersObj->setText(settings.usersObjName);
    m_ownChat->setText(trc(settings.chat ? QStringLiteral("onM") : QStringLiteral("offM")));
    m_ownNotify->setText(yesNo(settings.notify));
    m_ownLogin->setText(settings.login);
}

void sdiBases::btnMoreClicked()
{
    moreContextMenu();
}

// The click position is ignored, so a right click opens the menu at the same place as a normal
// click.
void sdiBases::moreContextMenu(const QPoint &)
{
    moreContextMenu();
}

void sdiBases::moreContextMenu()
{
    // The size is brought up to date before the menu is shown.
    m_menuMore->adjustSize();
    // The offset is two button heights less 5 pixels: for a button at y 0 with a height of 25, the
    // menu opens at 45.
    const QPoint below(m_more->x(), m_more->y() + 2 * m_more->height() - 5);
    m_menuMore->exec(mapToGlobal(below));
}

// Opens only over an item, not over the empty part of the list. The actions then work on the
// selected row, not on the position passed in.
void sdiBases::dbContextMenu(const QPoint &pos)
{
    if (!m_list->itemAt(pos))
        return;
    // The position is relative to the list's viewport, so it is the viewport that maps it to the
    // screen.
    m_menuDb->exec(m_list->viewport()->mapToGlobal(pos));
}

// A guard for actions that add a project. A non-empty projectsProblem is shown to the user and
// false is returned; notDone, if given, follows it on a new line.
bool sdiBases::projectsCanBeMade(const QString &notDone)
{
    const QString problem = m_host.project->projectsProblem;
    if (problem.isEmpty())
        return true;
    m_host.messages->showMessage(notDone.isEmpty() ? problem : problem + QLatin1Char('\n') + notDone, 0);
    return false;
}

void sdiBases::btnCreateClicked()
{
    if (!projectsCanBeMade())
        return;
    // The existing folder names are passed along with the dialog's other data, and the last
    // argument is false for a new project and true in editBase().
    auto dialog = new modalOwnBase(this, m_host.data, projectFolderNames(), ProjectContext::appIniPath(), false);
    // Connected before exec(), which does not return until the dialog closes; saving happens
    // through this signal.
    connect(dialog, &modalOwnBase::SaveDb, this, &sdiBases::saveDatabase);
    dialog->exec();
}

void sdiBases::btnConnectClicked()
{
    if (!projectsCanBeMade())
        return;
    auto dialog = new modalRemoteBase(this, projectFolderNames(), ProjectContext::appIniPath(), false);
    connect(dialog, &modalRemoteBase::SaveDbConn, this, &sdiBases::saveConnection);
    dialog->exec();
}

// Serves the Edit buttons of both pages and the double click. The page shown decides which dialog
// opens, which works because selectedBaseChanged() switches the page with the selection.
void sdiBases::editBase()
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    const QString name = selected.first()->text();
    // Checked before the dialog opens, so the user does not fill in changes to a project that
    // another application is using.
    if (m_host.opening->isBaseBusy(name)) {
        m_host.messages->showMessage(trc(QStringLiteral("Database is used by another application.")), 0);
        return;
    }
    if (m_pages->currentWidget() == m_pageRemote) {
        // The dialog gets a copy, so cancelling leaves the map as it was. The name is set from the
        // list item, which is also the key in the map.
        dbRemote connection = m_remoteBases.value(name);
        connection.name = name;
        auto dialog = new modalRemoteBase(this, projectFolderNames(), ProjectContext::appIniPath(), true);
        dialog->setConnection(connection);
        connect(dialog, &modalRemoteBase::SaveDbConn, this, &sdiBases::saveConnection);
        dialog->exec();
        return;
    }
    if (m_pages->currentWidget() != m_pageOwn)
        return;
    // As with a connection, this is a copy named after the list item; the map itself changes only
    // when LoadBases() runs after saving.
    dbOwn settings = m_ownBases.value(name);
    settings.name = name;
    auto dialog = new modalOwnBase(this, m_host.data, projectFolderNames(), ProjectContext::appIniPath(), true);
    dialog->setDatabase(settings);
    connect(dialog, &modalOwnBase::SaveDb, this, &sdiBases::saveDatabase);
    dialog->exec();
}

// Turns a store result into a message. The failure text is used only for Failed; the other
// refusals are explained by ProjectNameRule.
void sdiBases::reportRefusal(ProjectStore::Result result, const QString &name, const QString &failure)
{
    switch (result) {
    case ProjectStore::Result::Done:
        return;
    case ProjectStore::Result::BadName:
        // The result says only that the name is bad, so the form is checked again here to find out
        // which rule it breaks.
        m_host.messages->showMessage(ProjectNameRule::explanation(ProjectNameRule::checkForm(name)), 1);
        return;
    case ProjectStore::Result::Exists:
        m_host.messages->showMessage(ProjectNameRule::explanation(ProjectNameRule::Taken), 1);
        return;
    case ProjectStore::Result::Failed:
        m_host.messages->showMessage(failure, 0);
        return;
    }
}

// Receives the result of the project dialog. For a new project isEdit is false and oldName is not
// used; for an edit oldName is the name the project still has on disk.
void sdiBases::saveDatabase(bool isEdit, const QString &oldName, const dbOwn &settings)
{
    const ProjectStore projects = store();
    if (!isEdit) {
        const ProjectStore::Result result = projects.createLocalProject(settings);
        if (result != ProjectStore::Result::Done) {
            reportRefusal(result, settings.name, trc(QStringLiteral("Cannot create project %1")).arg(settings.name));
            return;
        }
        // The list is refreshed before the widget hides and the new project opens, so it already
        // contains the project when it is shown again.
        LoadBases(settings.name);
        hide();
        m_host.opening->LoadProject(settings.name);
        return;
    }
    // Settings are written under the old name, since the project carries it until renameProject()
    // runs. Swapping the two steps would address a name that no longer exists.
    projects.writeOwnSettings(oldName, settings);
    // An unchanged name needs no rename; the list is only reloaded to show the new settings.
    if (settings.name == oldName) {
        LoadBases(settings.name);
        return;
    }
    const ProjectStore::Result result = projects.renameProject(oldName, settings.name);
    if (result != ProjectStore::Result::Done) {
        reportRefusal(result, settings.name,
                      trc(QStringLiteral("Cannot rename project. Files are used by other application.")));
        return;
    }
    LoadBases(settings.name);
}

// The counterpart of saveDatabase() for connections. A new connection is listed and selected but
// not opened, unlike a new local project.
void sdiBases::saveConnection(bool isEdit, const QString &oldName, const dbRemote &settings)
{
    const ProjectStore projects = store();
    if (!isEdit) {
        const ProjectStore::Result result = projects.createConnection(settings);
        if (result != ProjectStore::Result::Done) {
            reportRefusal(result, settings.name, trc(QStringLiteral("Cannot create project %1")).arg(settings.name));
            return;
        }
        LoadBases(settings.name);
        return;
    }
    // As in saveDatabase(), the old name is still the valid one here, so writing comes before
    // renaming.
    projects.writeRemoteSettings(oldName, settings, false);
    projects.renameProject(oldName, settings.name);
    LoadBases(settings.name);
}

// Works for local and shared projects only, which is why the remote page ends it early. A project
// in use by another application is refused before the optimizer is created.
void sdiBases::optimizeBase()
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    if (selected.isEmpty() || m_pages->currentWidget() == m_pageRemote)
        return;
    const QString name = selected.first()->text();
    if (m_host.opening->isBaseBusy(name)) {
        m_host.messages->showMessage(trc(QStringLiteral("Database is used by another application.")), 0);
        return;
    }
    DBOptimizer optimizer(m_host.data);
    if (optimizer.OptimizeDatabase(name))
        m_host.messages->showMessage(trc(QStringLiteral("Optimization completed.")), 2);
    else
        m_host.messages->showMessage(trc(QStringLiteral("Optimization failed.")), 0);
}

// Deletes in two stages: first to the trash after one confirmation, then, only if that fails,
// permanently after a second one. Answering anything but Yes at either question stops without
// further change.
void sdiBases::deleteBase()
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    const QString name = selected.first()->text();
    const int type = selected.first()->data(Qt::UserRole).toInt();
    // A shared project is served to others; it is not deleted from here.
    if (type == PT_Shared)
        return;
    // A project another program holds open is not pulled away from under it.
    if (m_host.opening->isBaseBusy(name)) {
        m_host.messages->showMessage(trc(QStringLiteral("Database is used by another application.")), 0);
        return;
    }
    // The question contains markup, so the name is escaped: a project called a<b is inserted as
    // a&lt;b and shown as typed. The pattern is translated before the name goes in, so the lookup
    // does not depend on the name.
    const QString question = trc(type == PT_Remote ? QStringLiteral("Delete connection <b>%1</b>?")
                                                   : QStringLiteral("Delete project <b>%1</b>?"))
                                 .arg(name.toHtmlEscaped());
    if (m_host.messages->askQuestion(trc(QStringLiteral("Confirmation")), question, trc(QStringLiteral("Delete")),
                              trc(QStringLiteral("Cancel")), true)
        != QMessageBox::Yes)
        return;
    const ProjectStore projects = store();
    if (!projects.trashProject(name)) {
        // Nothing is deleted for good without being asked.
        const QString forGood = trc(QStringLiteral("Cannot move project %1 to the trash. Delete it permanently?"))
                                    .arg(QStringLiteral("<b>%1</b>").arg(name.toHtmlEscaped()));
        if (m_host.messages->askQuestion(trc(QStringLiteral("Confirmation")), forGood, trc(QStringLiteral("Delete")),
                                  trc(QStringLiteral("Cancel")), false)
            != QMessageBox::Yes)
            return;
        // After an incomplete deletion the list is not reloaded, so the entry stays selected and
        // the user can try again once the files are closed.
        if (!projects.deleteProject(name)) {
            m_host.messages->showMessage(trc(QStringLiteral("The project is deleted incompletely. Probably some files are "
                                                     "open. Close them and retry to delete.")),
                                  1);
            return;
        }
    }
    // The deleted name can no longer be selected, so the empty name makes the first remaining
    // project current.
    LoadBases(QString());
}
