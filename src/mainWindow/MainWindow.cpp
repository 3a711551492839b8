// The main window's construction, its menu strip, the status controls and the pages of the
// work area that are not record windows.
#include "MainWindow.h"

#include "OM/form/omForm.h"
#include "OM/form/omFormLinkChild.h"
#include "OM/form/omFormResPostCalc.h"
#include "OM/form/omFormResResField.h"
#include "OM/form/omFormResResFieldCalc.h"
#include "OM/omObject.h"
#include "classes/DataLocation.h"
#include "classes/Translator.h"
#include "classes/iniFile.h"
#include "control/panelProgress.h"
#include "form/formModal.h"
#include "form/formSdi.h"
#include "modal/modalObjList.h"
#include "modal/modalPassword.h"
#include "modal/modalTemplatesManager.h"
#include "office/OfficeStarter.h"
#include "sdi/sdiBases.h"
#include "sdi/sdiObjects.h"
#include "sdi/sdiPromo.h"
#include "structure/StructureHost.h"
#include "structure/StructureOwner.h"
#include "view/modalBalanceForm.h"
#include "view/modalBalanceFormObj.h"
#include "view/modalLinkForm.h"
#include "view/modalLinkFormChild.h"
#include "view/modalRecalcToday.h"
#include "view/modalResultForm.h"
#include "view/modalResultFormCalc.h"
#include "view/modalResultFormField.h"
#include "view/modalResultFormPostCalc.h"
#include "view/viewFormBal.h"
#include "view/viewFormLink.h"
#include "view/viewFormResult.h"
#include "widgets/eventEater.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLayoutItem>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSpacerItem>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

using namespace Enums;

namespace {

// Takes the untranslated text, since trc is applied here; callers pass the plain string. An empty
// icon path leaves the action without an icon.
QAction *addMenuEntry(QMenu *menu, const QString &text, const QString &icon)
{
    QAction *action = menu->addAction(trc(text));
    if (!icon.isEmpty())
        action->setIcon(QIcon(icon));
    return action;
}

// The button starts as a child of the given parent; createMenus later puts it into the strip's
// layout, which makes the strip its parent. The fixed 48 by 24 size leaves room on both sides of
// the 24 pixel icon.
QToolButton *makeStripButton(QWidget *parent)
{
    auto button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(48, 24);
    button->setIconSize(QSize(24, 24));
    return button;
}

} // namespace

// The structure owner's view of the main window.
class MainWindow::StructureHostAdapter : public StructureHost
{
public:
    explicit StructureHostAdapter(MainWindow *window)
        : m_window(window)
    {
    }
    QString projectFolder(const QString &project) const override { return m_window->projectFolder(project); }
    QList<omObject *> readStructureObjects(const QString &project) override
    {
        return m_window->readStructureObjects(project);
    }
    void showProgress(bool opaqueEdges, bool showCancel) override { m_window->showProgress(opaqueEdges, showCancel); }
    void setProgressText(const QString &text) override { m_window->setProgressText(text); }
    void hideProgress() override { m_window->hideProgress(); }
    void showMessage(const QString &text, int kind) override { m_window->showMessage(text, kind); }
    QSqlDatabase *getDB(bool report) override { return m_window->getDB(report); }
    void processUiEvents() override { MainWindow::processUiEvents(); }
    void showLongMessage(const QString &title, const QString &text) override
    {
        m_window->showLongMessage(title, text);
    }
    bool askYesNo(const QString &title, const QString &text, bool defaultYes) override
    {
        // The window answers with a message box button code; this interface wants a bool. Whatever
        // is not Yes counts as a no.
        return m_window->askYesNo(title, text, defaultYes) == QMessageBox::Yes;
    }

private:
    // Not owned. The window owns this adapter through m_structureHost, so the pointer stays valid
    // for the adapter's whole life.
    MainWindow *m_window;
};

// The steps depend on each other. The settings are loaded before anything reads them, the menus
// come after the language is set, the progress overlay exists before its Cancel is connected, and
// the structure owner gets its host adapter ready-made.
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
    // The expanding spacer keeps the left column filled until the first tool bar is built.
    // clearToolBar removes it like any other item, and createUi ends its own buttons with a new
    // stretch.
    m_toolbarLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    layoutLeft->addLayout(m_toolbarLayout, 1);
    m_mainLayout = new QVBoxLayout();
    m_mainLayout->setObjectName(QStringLiteral("mainLayout"));
    m_mainLayout->setSpacing(6);
    layoutForm->addLayout(layoutLeft);
    layoutForm->addLayout(m_mainLayout, 1);
    verticalLayout->addLayout(layoutForm, 1);
    setCentralWidget(central);

    setWindowTitle(programTitle());

    // The settings and the projects folder: made in the user's data folder on a first start;
    // what keeps them from being kept is said once the window is shown.
    const QString base = baseFolder();
    const DataLocation::Check data = DataLocation::prepare(base);
    m_dataProblem = data.problem;
    projectsProblem = data.projectsProblem;
    if (!m_dataProblem.isEmpty())
        qWarning().noquote() << m_dataProblem;
    projectsRoot = DataLocation::projectsRoot(base);
    // Everything below that reads settings needs this load first: the proxy, the geometry, the
    // style sheet, the last project and the language, and also the help entry made in createMenus.
    settings.load(appIniPath());
    settings.SetAppProxy();
    restoreGeometry(settings.windowGeometry);
    // The 0 is the state version. Qt applies the saved state only when it was saved under the same
    // version number; otherwise restoreState returns false and the layout stays as built.
    restoreState(settings.windowState, 0);
    qApp->setStyleSheet(settings.styleSheet());
    lastFolder = settings.lpText;
    m_middlers = Settings::readMiddlerHosts(appIniPath());
    projectName = settings.lastProject;
    if (Translator::instance)
        Translator::instance->setCurrentLanguage(settings.language);

    // Comes after the language is chosen, because the menu texts go through trc once, while the
    // entries are being made.
    createMenus();

    m_progress = new panelProgress(this);
    m_progress->hide();

    m_structureHost = std::make_unique<StructureHostAdapter>(this);
    m_structure = new StructureOwner(m_structureHost.get(), this);
    // Each change of the structure rebuilds the tool bar through createUi, which also clears the
    // work area.
    connect(m_structure, &StructureOwner::StructChanged, this, &MainWindow::createUi);
    // The overlay's Cancel stops a recalculation at once; the field in work keeps its values.
    connect(m_progress, &panelProgress::Cancel, m_structure, &StructureOwner::cancelRecalculation);
    // ... and gives up a connection being made.
    connect(m_progress, &panelProgress::Cancel, this, &MainWindow::cancelConnecting);
    // A close or a hand-over that waited for the recalculation follows it, once its signal is done.
    connect(m_structure, &StructureOwner::recalculationFinished, this, &MainWindow::workEnded,
            Qt::QueuedConnection);
    // The designer is a permanent page of m_mainLayout, hidden until openStructReally shows it.
    // Being in that layout matters: hideWorkArea finds the pages to hide by walking it.
    m_designer = new sdiObjects(this);
    m_designer->hide();
    m_mainLayout->addWidget(m_designer, 1);
    connect(m_designer, &sdiObjects::OpenModal, this, &MainWindow::openModalConstructor);
    m_designer->setDialogMakers(designerDialogs());

    // One menu serves all the groups; groupContextMenu refills it each time it opens.
    m_groupMenu = new QMenu(this);

    // The project manager lists the projects and has the Projects menu built.
    m_bases = new sdiBases(this);
    m_bases->hide();
    m_mainLayout->addWidget(m_bases, 1);
    m_eventEater = new eventEater(this, this);

    // These makers tie the work area to its concrete window classes. Form views are looked up by
    // form type, so a new form type that is to have a view needs its own entry here.
    makers.recordWindow = [](MainWindow *window, omObject *object) -> WorkAreaWindow * {
        return new formSdi(window, object);
    };
    makers.recordDialog = [](MainWindow *window, int formId, int objectId, const QList<int> &tabs, int activeTab,
                             bool autoSave, bool returnValuesOnly) -> RecordDialog * {
        return new formModal(window, formId, objectId, tabs, activeTab, autoSave, returnValuesOnly);
    };
    makers.formViews.insert(FT_Link, [](MainWindow *window, omForm *form) -> WorkAreaWindow * {
        return new viewFormLink(window, form);
    });
    makers.formViews.insert(FT_Result, [](MainWindow *window, omForm *form) -> WorkAreaWindow * {
        return new viewFormResult(window, form);
    });
    makers.formViews.insert(FT_Balance, [](MainWindow *window, omForm *form) -> WorkAreaWindow * {
        return new viewFormBal(window, form);
    });
    // Told once the office call that showed the file has returned: a box waiting for the user
    // must not hold the office.
    OfficeStarter::setNowhere([this](const QString &path, const QString &notKept) {
        // The path and the message are captured by value because the lambda runs after the
        // callback has returned. Passing the window as the timer's context drops the call if the
        // window is destroyed first. An empty notKept means the file is reported as unshown;
        // otherwise that text itself is shown.
        QTimer::singleShot(0, this, [this, path, notKept] {
            if (notKept.isEmpty())
                showUnshownFile(path);
            else
                showMessage(notKept, 0);
        });
    });
}

// The pages are deleted here by hand rather than left to Qt's clean-up of children, which runs in
// the base class destructor, when the members of MainWindow are already gone. A deleted child
// leaves its parent's list, so nothing is deleted twice.
MainWindow::~MainWindow()
{
    // The callback set in the constructor captures this window and is held outside it, so it has
    // to be taken back before the window goes.
    OfficeStarter::setNowhere(nullptr);
    stopNetThread(false);
    // The manager, the designer and the owner reach the window until they are gone.
    delete m_bases;
    delete m_designer;
    // Goes after the designer. The host adapter the owner was given is a member, destroyed only
    // after this body, so it outlives the owner.
    delete m_structure;
}

sdiBases *MainWindow::projectManager() const
{
    return m_bases;
}

sdiObjects *MainWindow::designer() const
{
    return m_designer;
}

// Builds the menus and the two status buttons, then lays them out in one frame that takes the
// place of the usual menu bar. The settings must be loaded by then, since the help entry depends
// on them.
void MainWindow::createMenus()
{
    m_menuBar = new QMenuBar(this);

    m_constructorMenu = m_menuBar->addMenu(trc(QStringLiteral("Constructor")));
    m_constructorMenu->setObjectName(QStringLiteral("menu_Constructor"));
    // Stays disabled until createUi runs for a project whose base this program serves
    // (m_hostsBase).
    m_constructorMenu->setEnabled(false);
    m_structureAction = addMenuEntry(m_constructorMenu, QStringLiteral("Structure"), QStringLiteral(":/img/img/module.png"));
    m_resourcesAction = addMenuEntry(m_constructorMenu, QStringLiteral("Resources"), QStringLiteral(":/img/img/pic.png"));
    m_constructorMenu->addSeparator();
    // Exit goes through QWidget::close, so it passes closeEvent just as closing the window by its
    // frame does.
    connect(addMenuEntry(m_constructorMenu, QStringLiteral("Exit"), QString()), &QAction::triggered, this,
            &QWidget::close);

    m_projectsMenu = m_menuBar->addMenu(trc(QStringLiteral("Projects")));
    m_projectsMenu->setObjectName(QStringLiteral("menu_Projects"));
    QAction *manage = addMenuEntry(m_projectsMenu, QStringLiteral("Management"), QString());
    manage->setObjectName(QStringLiteral("actionManageDb"));
    connect(manage, &QAction::triggered, this, &MainWindow::openBaseManager);
    // Another window of the program may have added or deleted projects meanwhile.
    connect(m_projectsMenu, &QMenu::aboutToShow, this, &MainWindow::buildProjectsMenu);

    m_toolsMenu = m_menuBar->addMenu(trc(QStringLiteral("Tools")));
    m_toolsMenu->setObjectName(QStringLiteral("menu_Tools"));
    m_settingsAction = addMenuEntry(m_toolsMenu, QStringLiteral("Settings"), QStringLiteral(":/img/img/settings.png"));
    m_toolsMenu->addSeparator();
    QAction *help = addMenuEntry(m_toolsMenu, QStringLiteral("Help"), QStringLiteral(":/img/img/help.png"));
    // Set from the site address known at this moment; without one the entry is greyed out.
    // openOnlineHelp still checks the address again when it is called.
    help->setEnabled(!helpAddress().isEmpty());
    connect(help, &QAction::triggered, this, &MainWindow::openOnlineHelp);
    m_functionsAction = addMenuEntry(m_toolsMenu, QStringLiteral("Function reference"), QStringLiteral(":/img/img/function.png"));
    m_toolsMenu->addSeparator();
    m_feedbackAction = addMenuEntry(m_toolsMenu, QStringLiteral("Feedback"), QStringLiteral(":/btn/img/btn/email-air.png"));
    m_aboutAction = addMenuEntry(m_toolsMenu, QStringLiteral("About"), QStringLiteral(":/img/img/info.png"));
    m_structureAction->setObjectName(QStringLiteral("actionStructure"));
    connect(m_structureAction, &QAction::triggered, this, &MainWindow::openStruct);
    m_resourcesAction->setObjectName(QStringLiteral("actionResources"));
    connect(m_resourcesAction, &QAction::triggered, this, &MainWindow::openResources);
    // Has to follow the creation of the Tools entries, because their action members are null
    // before that.
    connectToolsMenu();

    m_chatButton = makeStripButton(this);
    m_chatButton->setObjectName(QStringLiteral("btn_Chat"));
    m_chatButton->setIcon(QIcon(QStringLiteral(":/img/img/chat.png")));
    m_chatButton->hide();

    m_statusButton = makeStripButton(this);
    m_statusButton->setObjectName(QStringLiteral("btn_Status"));
    // Shown with the icon of a connection, once there is one.
    m_statusButton->hide();
    // A lambda is used because clicked carries a bool of its own, which a direct connection would
    // hand to openChatWindow as its minimized argument.
    connect(m_chatButton, &QToolButton::clicked, this, [this]() { openChatWindow(false); });
    connect(m_statusButton, &QToolButton::clicked, this, &MainWindow::openWorkInfo);

    auto inner = new QHBoxLayout();
    inner->addWidget(m_chatButton);
    inner->addWidget(m_statusButton);
    auto outer = new QHBoxLayout();
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_menuBar, 0, Qt::AlignLeft);
    outer->addLayout(inner);
    // The alignment can be set only once inner has been added to outer; before that Qt would not
    // find it there and would change nothing.
    outer->setAlignment(inner, Qt::AlignRight);

    auto strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("mm_"));
    strip->setFrameShape(QFrame::StyledPanel);
    strip->setLayout(outer);
    // setMenuWidget takes ownership of the strip and puts it where a menu bar would be, which lets
    // the two buttons share the row with the menus.
    setMenuWidget(strip);
}

// Both buttons are shown for modes 2 and 3 only, and the chat button also needs chatEnabled. With
// (true, 2) both appear, the status button with net.png; with (true, 1) the icon changes to
// local.png but both are hidden. A mode outside 1 to 3 keeps the previous icon and hides both.
void MainWindow::setStatusIcon(bool chatEnabled, int mode)
{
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

// Returns an empty string when no site is set. Callers rely on that as the sign that there is no
// help to open, so the suffix must not be added to an empty address.
QString MainWindow::helpAddress() const
{
    const QString site = settings.siteAddress();
    return site.isEmpty() ? QString() : site + QStringLiteral("/help");
}

void MainWindow::openOnlineHelp()
{
    const QString address = helpAddress();
    if (!address.isEmpty())
        QDesktopServices::openUrl(QUrl(address));
}

// Takes items from the front until the layout is empty. A layout item does not own its widget, so
// both are deleted; for a spacer, widget() is null and deleting it does nothing. The widgets go at
// once, so pointers got earlier from toolBarWidgets are dangling afterwards.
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
        // Spacers and stretches are layout items too, but have no widget and are left out.
        if (QWidget *widget = m_toolbarLayout->itemAt(i)->widget())
            widgets.append(widget);
    }
    return widgets;
}

// Group buttons are in the list as well, but they are not checkable, so Qt ignores setChecked on
// them.
void MainWindow::uncheckToolButtons()
{
    for (QWidget *widget : toolBarWidgets()) {
        if (auto button = qobject_cast<QToolButton *>(widget))
            button->setChecked(false);
    }
}

// Acts as an exclusive choice: the button whose name carries the id is checked and the other
// numbered ones are unchecked. The id is read from the object name that createUi gives, so
// "tool_12" yields 12. An id shown inside a group has no button of its own, and then none ends up
// checked.
void MainWindow::checkToolButton(int id)
{
    for (QWidget *widget : toolBarWidgets()) {
        auto button = qobject_cast<QToolButton *>(widget);
        const int underscore = widget->objectName().indexOf(QLatin1Char('_'));
        if (!button || underscore < 0)
            continue;
        // The flag matters for group buttons, whose name is just "tool_". The empty rest converts
        // to 0 with ok false, so without the flag they would match an id of 0.
        bool ok = false;
        const int buttonId = widget->objectName().mid(underscore + 1).toInt(&ok);
        button->setChecked(ok && buttonId == id);
    }
}

// Hides each page but destroys none, so a page keeps its contents and can simply be shown again.
// Callers hide everything first and then show the one page they want.
void MainWindow::hideWorkArea()
{
    for (int i = 0; i < m_mainLayout->count(); ++i) {
        if (QWidget *widget = m_mainLayout->itemAt(i)->widget())
            widget->hide();
    }
}

// Makes the start page on first use and does nothing later. Both openPromo and setPromoContent
// call it, so content may be set before the page has ever been shown.
void MainWindow::ensurePromo()
{
    if (m_promo)
        return;
    m_promo = new sdiPromo(this);
    m_promo->hide();
    m_mainLayout->addWidget(m_promo, 0);
}

void MainWindow::setPromoContent(bool fromServer, const QByteArray &html)
{
    ensurePromo();
    if (fromServer) {
        // The page ends at the first zero byte and the rest is dropped: with one at index 3 of 7
        // bytes, the first 3 are kept. Without one, indexOf gives -1 and the whole array is used.
        const int end = html.indexOf('\0');
        m_promo->setServerPage(QString::fromUtf8(end < 0 ? html : html.left(end)));
    } else {
        m_promo->showOwnPage();
    }
}

// Each maker builds a dialog for the panel, hands on the callback that receives the result, fills
// in the existing data if there is any, and returns the dialog without running it. A null data
// pointer stands for a new item. The makers that capture this are held by the designer, which the
// destructor deletes while the window still exists.
sdiObjects::DialogMakers MainWindow::designerDialogs()
{
    using Makers = sdiObjects::DialogMakers;
    Makers makers;
    makers.objectEditor = [this](sdiObjects *panel, int type, const QStringList &taken, const omObject *object,
                                 const QString &fieldName, Makers::ObjectSaved saved) -> QDialog * {
        // The last argument is true when there is no object yet. The form editors below take the
        // opposite sense, true when a form is given, so the two must not be mixed up when copying
        // a maker.
        auto editor = new modalObjList(panel, this, type, taken, object == nullptr);
        // This editor takes its callback through setStore, where the other editors connect a
        // signal to theirs.
        editor->setStore(std::move(saved));
        if (object)
            editor->SetObject(object, fieldName);
        return editor;
    };
    makers.formEditors.insert(FT_Link, [](sdiObjects *panel, const QStringList &taken, const omForm *form,
                                          const QString &fieldName, Makers::FormSaved saved) -> QDialog * {
        auto editor = new modalLinkForm(panel, taken, form != nullptr);
        // The panel is the context of the connection, so the callback is no longer called once the
        // panel is gone. saved is moved into the connection and must not be used after this line.
        connect(editor, &modalLinkForm::SaveForm, panel, std::move(saved));
        // The cast to the concrete form class is unchecked. It holds because this maker is filed
        // under FT_Link, so the caller must pick the maker by the form's own type; the balance and
        // result editors rely on the same rule.
        if (form)
            editor->SetForm(static_cast<const omFormLink *>(form), fieldName);
        return editor;
    });
    makers.formEditors.insert(FT_Balance, [](sdiObjects *panel, const QStringList &taken, const omForm *form,
                                             const QString &fieldName, Makers::FormSaved saved) -> QDialog * {
        auto editor = new modalBalanceForm(panel, taken, form != nullptr);
        connect(editor, &modalBalanceForm::SaveForm, panel, std::move(saved));
        if (form)
            editor->SetForm(static_cast<const omFormBal *>(form), fieldName);
        return editor;
    });
    makers.formEditors.insert(FT_Result, [](sdiObjects *panel, const QStringList &taken, const omForm *form,
                                            const QString &fieldName, Makers::FormSaved saved) -> QDialog * {
        auto editor = new modalResultForm(panel, taken, form != nullptr);
        connect(editor, &modalResultForm::SaveForm, panel, std::move(saved));
        if (form)
            editor->SetForm(static_cast<const omFormRes *>(form), fieldName);
        return editor;
    });
    makers.resultField = [](sdiObjects *panel, const QStringList &taken, int resultKind,
                            const omFormResResField *field, Makers::ResultFieldSaved saved) -> QDialog * {
        auto dialog = new modalResultFormField(panel, taken, resultKind, field != nullptr);
        connect(dialog, &modalResultFormField::SaveResultField, panel, std::move(saved));
        if (field)
            dialog->SetData(field);
        return dialog;
    };
    makers.resultCalc = [](sdiObjects *panel, int objectId, int resultFieldId, bool dateCondition,
                           const omFormResResFieldCalc *calc, int row, Makers::ResultCalcSaved saved) -> QDialog * {
        auto dialog = new modalResultFormCalc(panel, objectId, resultFieldId, dateCondition);
        connect(dialog, &modalResultFormCalc::SaveResultCalc, panel, std::move(saved));
        // The row goes along only with an existing calculation; for a new one it is ignored.
        // resultPostCalc treats its row the same way.
        if (calc)
            dialog->SetData(calc, row);
        return dialog;
    };
    makers.resultPostCalc = [](sdiObjects *panel, const QStringList &taken, const omFormResPostCalc *postCalc,
                               int row, Makers::PostCalcSaved saved) -> QDialog * {
        auto dialog = new modalResultFormPostCalc(panel, taken);
        connect(dialog, &modalResultFormPostCalc::SaveResultPostCalc, panel, std::move(saved));
        if (postCalc)
            dialog->SetData(postCalc, row);
        return dialog;
    };
    makers.recalcDate = [](sdiObjects *panel, Makers::DateChosen chosen) -> QDialog * {
        auto dialog = new modalRecalcToday(panel);
        connect(dialog, &modalRecalcToday::SetToday, panel, std::move(chosen));
        return dialog;
    };
    makers.balanceSource = [](sdiObjects *panel, const QString &iniPath, const omFormBal *form,
                              const omFormBalObj *source, Makers::BalanceSourceSaved saved) -> QDialog * {
        auto dialog = new modalBalanceFormObj(panel, iniPath, form, source != nullptr);
        connect(dialog, &modalBalanceFormObj::SaveBalObj, panel, std::move(saved));
        if (source)
            dialog->SetObj(source);
        return dialog;
    };
    makers.linkChild = [](sdiObjects *panel, int objectId, const QStringList &names, const QList<int> &objects,
                          const omFormLinkChild *child, const omObject *childObject,
                          Makers::ChildSaved saved) -> QDialog * {
        auto dialog = new modalLinkFormChild(panel, objectId, child != nullptr, names, objects);
        connect(dialog, &modalLinkFormChild::SaveFormChild, panel, std::move(saved));
        // childObject is used only together with child; when a new child is added it is not looked
        // at.
        if (child)
            dialog->SetChild(child, childObject);
        return dialog;
    };
    // Unlike the other makers this one gets no callback, so nothing is reported back to the panel
    // from here.
    makers.templates = [this](sdiObjects *panel, const omObject *object, const omForm *form) -> QDialog * {
        return new modalTemplatesManager(panel, this, object, form);
    };
    return makers;
}

// Asks for the password when the structure carries a code and the value remembered for this
// project differs from the structure's present one. A changed password therefore makes the
// remembered value stale, and the question comes again. The dialog's signal leads on to
// openStructReally while exec is still running.
void MainWindow::openStruct()
{
    const projectInfo &info = m_structure->description;
    if (!info.code.isEmpty() && m_unlockedStructures.value(projectName) != info.password) {
        auto dialog = new modalPassword(this, info);
        connect(dialog, &modalPassword::SaveAndOpen, this, &MainWindow::openStructReally);
        dialog->exec();
        return;
    }
    openStructReally();
}

void MainWindow::openStructReally(const QString &password)
{
    // An empty argument means openStruct came here without asking, so there is nothing new to
    // remember. Otherwise the value is stored under the project's name, for openStruct to compare
    // next time.
    if (!password.isEmpty())
        m_unlockedStructures.insert(projectName, password);
    uncheckToolButtons();
    hideWorkArea();
    // The list is refilled on each opening, before the page is shown, and is given the id of the
    // window shown last.
    m_designer->fillObjFormList(m_lastShownId);
    m_designer->show();
}

void MainWindow::openPromo()
{
    uncheckToolButtons();
    hideWorkArea();
    ensurePromo();
    m_promo->show();
}

// Objects are tried first, and an id that is no object gets the form icon without a check that
// such a form exists. Object types other than the two named yield an empty path, which
// makeToolButton takes as no icon.
QString MainWindow::toolIcon(int id) const
{
    if (const omObject *object = getObject(id)) {
        if (object->type == OT_List)
            return QStringLiteral(":/om/img/om/obj_list.png");
        if (object->type == OT_EqualLink)
            return QStringLiteral(":/om/img/om/obj_link.png");
        return QString();
    }
    return QStringLiteral(":/om/img/om/form.png");
}

// Appends the button at the end of the tool bar, so the order of calls is the order on screen. The
// object name matters beyond styling: the click handlers and checkToolButton read the id from it.
QToolButton *MainWindow::makeToolButton(const QString &objectName, const QString &text, const QString &icon)
{
    auto button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (!icon.isEmpty())
        button->setIcon(QIcon(icon));
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    button->setText(text);
    m_toolbarLayout->addWidget(button);
    return button;
}

// Sorts the structure's ids into groups and single entries, then makes one button per group
// followed by one per ungrouped id. For the order 5 (group A), 7 (no group), 9 (group A), 8 (group
// B), the buttons are A, B and 7, and the menu of A lists 5 and 9.
void MainWindow::createUi()
{
    // Painting is held back while the old buttons go and the new ones come; the matching call at
    // the end must be reached, or the window would stay unpainted.
    setUpdatesEnabled(false);
    m_constructorMenu->setEnabled(m_hostsBase);
    clearWorkArea();
    m_groupNames.clear();
    m_groups.clear();

    QList<int> ungrouped;
    for (int id : m_structure->order()) {
        QString group;
        if (const omObject *object = getObject(id)) {
            // Objects can be kept out of the tool bar by inMenu; forms have no such check here. An
            // id that is neither an object nor a form is passed over.
            if (!object->inMenu)
                continue;
            group = object->group;
        } else if (const omForm *form = getForm(id)) {
            group = form->group;
        } else {
            continue;
        }
        if (group.isEmpty()) {
            ungrouped.append(id);
            continue;
        }
        // The hash of groups has no order of its own, so this list records each name once, when it
        // first appears.
        if (!m_groupNames.contains(group))
            m_groupNames.append(group);
        m_groups[group].append(id);
    }

    for (const QString &group : qAsConst(m_groupNames)) {
        // The button's text is the key under which groupContextMenu looks up the ids, so it has to
        // stay exactly the group's name.
        QToolButton *button = makeToolButton(QStringLiteral("tool_"), group, QStringLiteral(":/dir/img/dir/group.png"));
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        // Right click and left click open the same menu. QOverload is needed to choose between the
        // two slots of that name.
        connect(button, &QToolButton::customContextMenuRequested, this,
                QOverload<const QPoint &>::of(&MainWindow::groupContextMenu));
        connect(button, &QToolButton::clicked, this, QOverload<>::of(&MainWindow::groupContextMenu));
    }
    for (int id : qAsConst(ungrouped)) {
        const omObject *object = getObject(id);
        // getForm needs no null check here: the loop above put an id into ungrouped only after
        // finding an object or a form for it.
        const QString name = object ? object->name : getForm(id)->name;
        QToolButton *button = makeToolButton(QStringLiteral("tool_%1").arg(id), name, toolIcon(id));
        button->setCheckable(true);
        connect(button, &QToolButton::clicked, this, &MainWindow::formToolClicked);
    }
    m_toolbarLayout->addStretch(1);
    setUpdatesEnabled(true);
}

// Qt toggles a checkable button before it emits clicked, so pressed is the new state. True means
// another entry was active: the form is shown. False means the active button was clicked again:
// nothing is reloaded.
void MainWindow::formToolClicked(bool pressed)
{
    auto button = qobject_cast<QToolButton *>(sender());
    if (!button)
        return;
    if (pressed) {
        // This unchecks the clicked button too, which is why it is checked again at the end.
        uncheckToolButtons();
        const int underscore = button->objectName().indexOf(QLatin1Char('_'));
        if (underscore < 0)
            return;
        showForm(button->objectName().mid(underscore + 1).toInt(), -1, false);
    }
    // A click on the button that is checked already leaves it checked.
    button->setChecked(true);
}

// The position is not used, as the menu is placed by the button. A plain call from within the slot
// keeps sender() valid in the other overload.
void MainWindow::groupContextMenu(const QPoint &)
{
    groupContextMenu();
}

void MainWindow::groupContextMenu()
{
    auto button = qobject_cast<QToolButton *>(sender());
    if (!button)
        return;
    QList<QAction *> actions;
    for (int id : m_groups.value(button->text())) {
        QString name;
        if (const omObject *object = getObject(id))
            name = object->name;
        else if (const omForm *form = getForm(id))
            name = form->name;
        else
            continue;
        auto action = new QAction(QIcon(toolIcon(id)), name, m_groupMenu);
        action->setObjectName(QStringLiteral("tool_%1").arg(id));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, &MainWindow::groupedFormClicked);
        actions.append(action);
    }
    // clear deletes the previous actions, which the menu owns. The new ones have the same parent
    // but are not yet in the menu, so they survive and are added next.
    m_groupMenu->clear();
    m_groupMenu->addActions(actions);
    // Opens at the button's top right corner: for a button 120 wide, at (120, 0) in its own
    // coordinates. exec returns when the menu closes.
    m_groupMenu->exec(button->mapToGlobal(QPoint(button->width(), 0)));
}

// The action's name carries the id as a button's does, so "tool_9" shows id 9. The tool buttons
// are unchecked first, because an entry of a group has no button of its own to mark.
void MainWindow::groupedFormClicked()
{
    auto action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    uncheckToolButtons();
    const int underscore = action->objectName().indexOf(QLatin1Char('_'));
    if (underscore < 0)
        return;
    showForm(action->objectName().mid(underscore + 1).toInt(), -1, false);
    action->setChecked(true);
}
