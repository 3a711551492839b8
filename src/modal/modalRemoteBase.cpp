/*
 * Builds a tabbed form for a server connection and turns it back into a dbRemote. An edit runs
 * constructor, setConnection, user input and save; a new connection skips setConnection, which
 * leaves m_oldName empty. The name meets two checks: nameTextEdited shows a verdict while typing,
 * and save decides whether the dialog may close. The port widgets come from a helper, and their
 * pointers are kept as members so that portTypeChanged can put the same PortChoice together again.
 */
#include "modalRemoteBase.h"

#include "classes/ProjectNameRule.h"
#include "classes/Translator.h"
#include "dialogParts.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

modalRemoteBase::modalRemoteBase(QWidget *parent, const QStringList &takenNames, const QString &iniPath, bool edit)
    : sizeSavingDialog(parent)
    , m_taken(takenNames)
    , m_edit(edit)
{
    setObjectName(QStringLiteral("modalRemoteBase"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(trc(QStringLiteral("Remote project")));
    buildForm();
    // The wrapped comments get the lines they need at the first width, in every language.
    const int width = 326;
    // buildForm() must have run, since the layout asked here is installed there. The height is at
    // least 308: a form that needs 340 at width 326 opens at 340, one that needs 290 opens at 308.
    resize(width, qMax(308, layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                          : layout()->totalSizeHint().height()));
    // Runs after resize(), so that a size it restores replaces the computed one.
    restoreSize(iniPath, false, false);
    m_tabs->setCurrentIndex(0);
    m_name->setFocus();
}

void modalRemoteBase::buildForm()
{
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));

    auto general = new QWidget;
    general->setObjectName(QStringLiteral("tab"));
    auto grid = new QGridLayout(general);
    m_name = lineEdit(QStringLiteral("editName"), false, general);
    grid->addWidget(label(QStringLiteral("labelName"), QStringLiteral("Project"), general), 0, 0);
    grid->addWidget(m_name, 0, 1);
    m_login = lineEdit(QStringLiteral("editLogin"), false, general);
    m_login->setMaxLength(32767);
    m_login->setToolTip(trc(QStringLiteral("Used to identify the user on the project server")));
    grid->addWidget(label(QStringLiteral("labelLogin"), QStringLiteral("Login"), general), 1, 0);
    grid->addWidget(m_login, 1, 1);
    m_password = lineEdit(QStringLiteral("editPass"), true, general);
    m_password->setMaxLength(32767);
    grid->addWidget(label(QStringLiteral("labelPass"), QStringLiteral("Password"), general), 2, 0);
    grid->addWidget(m_password, 2, 1);
    QLabel *notifyComment =
        label(QStringLiteral("labelCommentNotify"), QStringLiteral("When other users modify the records"), general);
    notifyComment->setWordWrap(true);
    grid->addWidget(notifyComment, 3, 0, 1, 2);
    grid->addWidget(label(QStringLiteral("labelNotify"), QStringLiteral("Notify"), general), 4, 0);
    grid->addWidget(choice(QStringLiteral("frameNotify"), &m_notifyYes, QStringLiteral("radio_NotifyYes"),
                           QStringLiteral("yes"), &m_notifyNo, QStringLiteral("radio_NotifyNo"), QStringLiteral("no"),
                           general, yesNoIcons()),
                    4, 1);
    auto line = new QFrame(general);
    line->setObjectName(QStringLiteral("horLine_3"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    grid->addWidget(line, 5, 0, 1, 2);
    grid->addWidget(label(QStringLiteral("labelConnection"), QStringLiteral("Connection"), general), 6, 0);
    grid->addWidget(choice(QStringLiteral("frameConnection"), &m_local, QStringLiteral("radio_ConnectionLocal"),
                           QStringLiteral("localN"), &m_mixed, QStringLiteral("radio_ConnectionMixed"),
                           QStringLiteral("mixedN"), general,
                           {QStringLiteral(":/img/img/net.png"), QStringLiteral(":/img/img/globe.png")}),
                    6, 1);
    auto commentHolder = new QWidget(general);
    commentHolder->setObjectName(QStringLiteral("widget"));
    auto commentLayout = new QVBoxLayout(commentHolder);
    commentLayout->setContentsMargins(0, 0, 0, 0);
    QLabel *connectionComment =
        label(QStringLiteral("labelCommentConnection"),
              QStringLiteral("Mixed way: tries to connect as through local network and through the Internet."),
              commentHolder);
    connectionComment->setWordWrap(true);
    commentLayout->addWidget(connectionComment);
    grid->addWidget(commentHolder, 7, 0, 1, 2);
    grid->setRowStretch(8, 1);
    m_tabs->addTab(general, trc(QStringLiteral("General settings")));

    const PortChoice port = addConnectionTab(m_tabs);
    m_portRandom = port.random;
    m_portFixed = port.fixed;
    m_portLabel = port.label;
    m_port = port.value;
    QPushButton *saveButton = layOutSettingsDialog(this, m_tabs);

    // Links the fields of the first tab in reading order and ends at the save button. A widget
    // added to that tab needs its own link here, or its place in the focus order will not follow
    // the layout.
    setTabOrder(m_name, m_login);
    setTabOrder(m_login, m_password);
    setTabOrder(m_password, m_notifyYes);
    setTabOrder(m_notifyYes, m_notifyNo);
    setTabOrder(m_notifyNo, m_local);
    setTabOrder(m_local, m_mixed);
    setTabOrder(m_mixed, saveButton);

    // textEdited is not emitted by setText(), so setConnection() brings up no verdict on a stored
    // name.
    connect(m_name, &QLineEdit::textEdited, this, &modalRemoteBase::nameTextEdited);
    connect(m_portRandom, &QToolButton::clicked, this, &modalRemoteBase::portTypeChanged);
    connect(m_portFixed, &QToolButton::clicked, this, &modalRemoteBase::portTypeChanged);
    connect(saveButton, &QPushButton::clicked, this, &modalRemoteBase::save);
}

// Any connType other than 0 selects mixed, and save() writes mixed as 1: a stored 2 would be saved
// as 1.
void modalRemoteBase::setConnection(const dbRemote &connection)
{
    m_name->setText(connection.name);
    m_login->setText(connection.login);
    m_password->setText(connection.password);
    (connection.notify ? m_notifyYes : m_notifyNo)->setChecked(true);
    (connection.connType == 0 ? m_local : m_mixed)->setChecked(true);
    (connection.port == 0 ? m_portRandom : m_portFixed)->setChecked(true);
    // setChecked() emits no clicked, so the slot is called by hand to fit the port widgets to the
    // chosen button.
    portTypeChanged();
    // Port 0 means random. The box then shows the nearest value in its range, which save() ignores
    // unless the fixed button is checked.
    m_port->setValue(connection.port);
    // The connection must not collide with its own name: editing Alpha with Alpha and Beta in the
    // list leaves Beta as taken.
    m_taken.removeOne(connection.name);
    m_oldName = connection.name;
}

// Compares the text as typed, while save() trims first. The old name with a blank added is
// therefore checked by the rule here but passes there as unchanged.
void modalRemoteBase::nameTextEdited(const QString &text)
{
    // A connection keeps its own name even where the rule has grown stricter since.
    if (m_edit && text == m_oldName) {
        showNameVerdict(m_name, ProjectNameRule::Valid);
        return;
    }
    showNameVerdict(m_name, ProjectNameRule::checkTyped(text, m_taken));
}

// PortChoice is filled by position, so the order of the four widgets matters.
void modalRemoteBase::portTypeChanged()
{
    PortChoice{m_portRandom, m_portFixed, m_portLabel, m_port}.apply();
}

void modalRemoteBase::save()
{
    const QString name = m_name->text().trimmed();
    // m_edit keeps the empty name of a new connection from matching the empty m_oldName and
    // passing as Valid.
    const ProjectNameRule::Verdict verdict =
        m_edit && name == m_oldName ? ProjectNameRule::Valid : ProjectNameRule::check(name, m_taken);
    if (!confirmNameVerdict(m_name, verdict, this))
        return;
    // Takes over a number that is still being typed, before value() is read below.
    m_port->interpretText();
    dbRemote connection;
    connection.name = name;
    connection.login = m_login->text().trimmed();
    // A password may begin or end with a blank: it is kept as typed.
    connection.password = m_password->text();
    connection.notify = m_notifyYes->isChecked();
    connection.connType = m_local->isChecked() ? 0 : 1;
    // 0 stands for a random port: fixed with 4000 in the box gives 4000, random gives 0.
    connection.port = m_portFixed->isChecked() ? m_port->value() : 0;
    // accept() leaves the object alive until the event loop deletes it, so m_edit and m_oldName
    // can still be read for the signal.
    accept();
    emit SaveDbConn(m_edit, m_oldName, connection);
}
