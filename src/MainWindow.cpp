// The main window's construction, its menu strip, the status controls and the pages of the
// work area that are not record windows.
#include "MainWindow.h"

#include "classes/Translator.h"
#include "classes/eventEater.h"
#include "classes/iniFile.h"
#include "control/panelProgress.h"
#include "sdi/sdiPromo.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLayoutItem>
#include <QMenu>
#include <QMenuBar>
#include <QSpacerItem>
#include <QToolButton>
#include <QUrl>

namespace {

// Builds the window top down: nested layouts first, then the saved settings, then the menu strip,
// which already needs the settings' language and the help sites from the ini. What remains are
// small operations on two layouts kept as members: the tool bar column, whose buttons are matched
// to ids by their object names, and the work area, whose pages are hidden rather than removed when
// another is to show. The promo page is made on first need, by whichever of setPromoContent() and
// openPromo() comes first. The status controls follow a mode number handed in from outside.
const char statusModeProperty[] = "statusMode";

// The text goes through trc() here, so callers pass the untranslated key. An empty icon path
// leaves the entry without an icon. The menu owns the action.
QAction *addMenuEntry(QMenu *menu, const QString &text, const QString &icon)
{
    QAction *action = menu->addAction(trc(text));
    if (!icon.isEmpty())
        action->setIcon(QIcon(icon));
    return action;
}

QToolButton *makeStripButton(QWidget *parent)
{
    auto button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(48, 24);
    button->setIconSize(QSize(24, 24));
    return button;
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MainWindow"));
    resize(700, 500);
    setMinimumSize(600, 400);

    auto central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    auto verticalLayout = new QVBoxLayout(central);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(3);
    verticalLayout->setContentsMargins(3, 3, 3, 3);
    auto layoutForm = new QHBoxLayout();
    layoutForm->setObjectName(QStringLiteral("layout_Form"));
    layoutForm->setSpacing(3);
    auto layoutLeft = new QVBoxLayout();
    layoutLeft->setObjectName(QStringLiteral("layoutLeft"));
    layoutLeft->setSpacing(3);
    m_toolbarLayout = new QVBoxLayout();
    m_toolbarLayout->setObjectName(QStringLiteral("layoutToolbar"));
    m_toolbarLayout->setSpacing(0);
    // The expanding spacer takes up the spare height of the tool bar column. It is an item without
    // a widget, which is why code that walks this layout tests widget() for null.
    m_toolbarLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    layoutLeft->addLayout(m_toolbarLayout, 1);
    m_mainLayout = new QVBoxLayout();
    m_mainLayout->setObjectName(QStringLiteral("mainLayout"));
    m_mainLayout->setSpacing(6);
    layoutForm->addLayout(layoutLeft);
    // Stretch 1 gives the work area all spare width; the tool bar column on the left keeps the
    // width its content asks for.
    layoutForm->addLayout(m_mainLayout, 1);
    verticalLayout->addLayout(layoutForm, 1);
    setCentralWidget(central);

    setWindowTitle(programTitle());

    settings.load(appIniPath());
    settings.SetAppProxy();
    // An empty or unreadable saved geometry is refused by Qt and leaves the 700 x 500 set above.
    // The 0 given to restoreState() must equal the version the state was saved with, or the state
    // is refused.
    restoreGeometry(settings.windowGeometry);
    restoreState(settings.windowState, 0);
    qApp->setStyleSheet(settings.styleSheet());
    lastFolder = settings.lpText;
    {
        // Must be read before createMenus(), which decides from these addresses whether the Help
        // entry is enabled.
        const auto ini = openIniFile(appIniPath());
        m_helpSite = ini->value(QStringLiteral("HelpSite")).toString();
        m_helpSiteRu = ini->value(QStringLiteral("HelpSiteRu")).toString();
    }
    projectName = settings.lastProject;
    // The language has to be set before createMenus(): each label is passed through trc() once,
    // when its entry is made.
    if (Translator::instance)
        Translator::instance->setCurrentLanguage(settings.language);

    createMenus();

    QDir base(baseFolder());
    // A failure is only logged and construction goes on, so projectsRoot can name a folder that
    // does not exist.
    if (!base.exists(QStringLiteral("Project")) && !base.mkpath(QStringLiteral("Project")))
        qWarning() << "Cannot create the projects folder in" << base.absolutePath();
    projectsRoot = QDir(base.filePath(QStringLiteral("Project"))).absolutePath();

    m_progress = new panelProgress(this);
    m_progress->hide();

    m_groupMenu = new QMenu(this);

    // Comes after createMenus() and the setting of projectsRoot, so that both the menu and the
    // folder path are there.
    buildProjectsMenu();
    m_eventEater = new eventEater(this);
}

// Nothing is freed by hand: widgets and menus made with this window as parent are deleted by Qt
// along with it.
MainWindow::~MainWindow() = default;

QString MainWindow::programTitle()
{
    return QStringLiteral("Vexa 4.5.23");
}

void MainWindow::createMenus()
{
    m_menuBar = new QMenuBar(this);

    m_constructorMenu = m_menuBar->addMenu(trc(QStringLiteral("Constructor")));
    m_constructorMenu->setObjectName(QStringLiteral("menu_Constructor"));
    // While the menu is disabled its entries are out of reach too, Exit included.
    m_constructorMenu->setEnabled(false);
    m_structureAction = addMenuEntry(m_constructorMenu, QStringLiteral("Structure"), QStringLiteral(":/img/img/module.png"));
    m_resourcesAction = addMenuEntry(m_constructorMenu, QStringLiteral("Resources"), QStringLiteral(":/img/img/pic.png"));
    m_constructorMenu->addSeparator();
    connect(addMenuEntry(m_constructorMenu, QStringLiteral("Exit"), QString()), &QAction::triggered, this,
            &QWidget::close);

    m_projectsMenu = m_menuBar->addMenu(trc(QStringLiteral("Projects")));
    m_projectsMenu->setObjectName(QStringLiteral("menu_Projects"));
    QAction *manage = addMenuEntry(m_projectsMenu, QStringLiteral("Management"), QString());
    manage->setObjectName(QStringLiteral("actionManageDb"));
    connect(manage, &QAction::triggered, this, &MainWindow::openBaseManager);

    m_toolsMenu = m_menuBar->addMenu(trc(QStringLiteral("Tools")));
    m_toolsMenu->setObjectName(QStringLiteral("menu_Tools"));
    m_settingsAction = addMenuEntry(m_toolsMenu, QStringLiteral("Settings"), QStringLiteral(":/img/img/settings.png"));
    m_toolsMenu->addSeparator();
    QAction *help = addMenuEntry(m_toolsMenu, QStringLiteral("Help"), QStringLiteral(":/img/img/help.png"));
    // Decided once, when the menu is made; openOnlineHelp() works the address out again on each
    // call.
    help->setEnabled(!helpAddress().isEmpty());
    connect(help, &QAction::triggered, this, &MainWindow::openOnlineHelp);
    m_functionsAction = addMenuEntry(m_toolsMenu, QStringLiteral("Function reference"), QStringLiteral(":/img/img/function.png"));
    m_toolsMenu->addSeparator();
    m_feedbackAction = addMenuEntry(m_toolsMenu, QStringLiteral("Feedback"), QStringLiteral(":/btn/img/btn/email-air.png"));
    m_aboutAction = addMenuEntry(m_toolsMenu, QStringLiteral("About"), QStringLiteral(":/img/img/info.png"));
    // These open dialogs of their own; each entry is enabled once its dialog is connected.
    for (QAction *action : {m_resourcesAction, m_settingsAction, m_functionsAction, m_feedbackAction, m_aboutAction})
        action->setEnabled(false);

    m_chatButton = makeStripButton(this);
    m_chatButton->setObjectName(QStringLiteral("btn_Chat"));
    m_chatButton->setIcon(QIcon(QStringLiteral(":/img/img/chat.png")));
    m_chatButton->hide();

    m_statusButton = makeStripButton(this);
    m_statusButton->setObjectName(QStringLiteral("btn_Status"));

    auto inner = new QHBoxLayout();
    inner->addWidget(m_chatButton);
    inner->addWidget(m_statusButton);
    auto outer = new QHBoxLayout();
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_menuBar, 0, Qt::AlignLeft);
    outer->addLayout(inner);
    outer->setAlignment(inner, Qt::AlignRight);

    auto strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("mm_"));
    strip->setFrameShape(QFrame::StyledPanel);
    // Setting the layout makes the strip the parent of the menu bar and both buttons, which were
    // created as children of the window.
    strip->setLayout(outer);
    // The strip, not a QMenuBar, is now the window's menu widget. Use m_menuBar to reach the
    // menus: QMainWindow::menuBar() would find no menu bar here and put a new, empty one in the
    // strip's place.
    setMenuWidget(strip);
    m_menuStrip = strip;
}

// Shows the status button for modes 2 and 3, and the chat button for those modes if chat is
// enabled too. Mode 1 gets its icon but stays hidden; any other mode keeps the previous icon, also
// hidden. The mode is stored as a property of the button in every case.
void MainWindow::setStatusIcon(bool chatEnabled, int mode)
{
    m_statusButton->setProperty(statusModeProperty, mode);
    switch (mode) {
    case 1:
        m_statusButton->setIcon(QIcon(QStringLiteral(":/img/img/local.png")));
        break;
    case 2:
        m_statusButton->setIcon(QIcon(QStringLiteral(":/img/img/net.png")));
        break;
    case 3:
        m_statusButton->setIcon(QIcon(QStringLiteral(":/img/img/globe.png")));
        break;
    default:
        break;
    }
    const bool remote = mode == 2 || mode == 3;
    m_statusButton->setVisible(remote);
    m_chatButton->setVisible(remote && chatEnabled);
}

// Empty when no site is configured for the language. Russian has its own site, and "ru" and "en"
// use the plain "/help"; another language is put into the path, so "de" gives site + "/de/help".
QString MainWindow::helpAddress() const
{
    const QString site = settings.language == QLatin1String("ru") ? m_helpSiteRu : m_helpSite;
    if (site.isEmpty())
        return QString();
    if (settings.language == QLatin1String("ru") || settings.language == QLatin1String("en"))
        return site + QStringLiteral("/help");
    return site + QStringLiteral("/%1/help").arg(settings.language);
}

void MainWindow::openOnlineHelp()
{
    const QString address = helpAddress();
    if (!address.isEmpty())
        QDesktopServices::openUrl(QUrl(address));
}

// Takes items from the front until takeAt() returns null. A layout item does not own its widget,
// so both are deleted; for the spacer widget() is null and that delete does nothing. The
// constructor's spacer goes as well, and pointers got earlier from toolBarWidgets() are dangling
// afterwards.
void MainWindow::clearToolBar()
{
    while (QLayoutItem *item = m_toolbarLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

QList<QWidget *> MainWindow::toolBarWidgets() const
{
    QList<QWidget *> widgets;
    for (int i = 0; i < m_toolbarLayout->count(); ++i) {
        if (QWidget *widget = m_toolbarLayout->itemAt(i)->widget())
            widgets.append(widget);
    }
    return widgets;
}

void MainWindow::uncheckToolButtons()
{
    for (QWidget *widget : toolBarWidgets()) {
        if (auto button = qobject_cast<QToolButton *>(widget))
            button->setChecked(false);
    }
}

// The id is the number after the first underscore of the object name: "x_12" matches id 12. A
// button whose rest is no number, as in "x_y" or "x_y_12", is unchecked; one without an underscore
// is left as it was.
void MainWindow::checkToolButton(int id)
{
    for (QWidget *widget : toolBarWidgets()) {
        auto button = qobject_cast<QToolButton *>(widget);
        const int underscore = widget->objectName().indexOf(QLatin1Char('_'));
        if (!button || underscore < 0)
            continue;
        bool ok = false;
        const int buttonId = widget->objectName().mid(underscore + 1).toInt(&ok);
        button->setChecked(ok && buttonId == id);
    }
}

// Pages stay in the layout and keep their state, so showing one again is enough to bring it back.
void MainWindow::hideWorkArea()
{
    for (int i = 0; i < m_mainLayout->count(); ++i) {
        if (QWidget *widget = m_mainLayout->itemAt(i)->widget())
            widget->hide();
    }
}

void MainWindow::ensurePromo()
{
    if (m_promo)
        return;
    m_promo = new sdiPromo(this);
    // Hidden explicitly before it joins the layout, since Qt would otherwise show a widget added
    // to a visible window.
    m_promo->hide();
    m_mainLayout->addWidget(m_promo, 0);
}

// Sets the content without showing the page; openPromo() does that. html is ignored unless
// fromServer is set.
void MainWindow::setPromoContent(bool fromServer, const QByteArray &html)
{
    ensurePromo();
    if (fromServer) {
        // The page ends at the first zero byte, so "abc\0xyz" gives "abc"; without one all bytes
        // are taken.
        const int end = html.indexOf('\0');
        m_promo->setServerPage(QString::fromUtf8(end < 0 ? html : html.left(end)));
    } else {
        m_promo->showOwnPage();
    }
}

void MainWindow::openPromo()
{
    uncheckToolButtons();
    // Must precede show(): the promo page lies in the same layout and would be hidden with the
    // rest.
    hideWorkArea();
    ensurePromo();
    m_promo->show();
}
