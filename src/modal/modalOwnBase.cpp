/*
 * Builds a tabbed form for the settings of one project and turns it back into a dbOwn. An edit
 * runs constructor, setDatabase, user input and save; a new project skips setDatabase and so has
 * an empty users object list and an empty m_previousName. That name serves three tasks: it exempts
 * the unchanged name from the name rule, tells which project's structure is read for the users
 * object, and tells the receiver of SaveDb which project was edited. The type and port buttons
 * reach their slots by clicked, which setChecked does not emit, so code that sets them calls the
 * slot itself.
 */
#include "modalOwnBase.h"

#include "OM/field/omStringField.h"
#include "OM/omObject.h"
#include "classes/Enums.h"
#include "classes/ProjectNameRule.h"
#include "classes/Str.h"
#include "classes/Translator.h"
#include "data/DataHost.h"
#include "dialogParts.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Enums;

namespace {

// Gives the first object with the id, or null. The pointer is borrowed from the list and must not
// be used after the caller's qDeleteAll().
const omObject *findObject(const QList<omObject *> &objects, int id)
{
    for (const omObject *object : objects) {
        if (object->id == id)
            return object;
    }
    return nullptr;
}

// Answers -1 for a field that is not an omStringField, and for null too, since a dynamic_cast of
// null is null.
int stringSubtype(const omField *field)
{
    const auto string = dynamic_cast<const omStringField *>(field);
    return string ? string->subtype : -1;
}

} // namespace

modalOwnBase::modalOwnBase(QWidget *parent, DataHost *host, const QStringList &takenNames, const QString &iniPath,
                           bool edit)
    : sizeSavingDialog(parent)
    , m_host(host)
    , m_taken(takenNames)
    , m_edit(edit)
{
    setObjectName(QStringLiteral("modalOwnBase"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(trc(QStringLiteral("Local project")));
    resize(400, 262);
    setMinimumWidth(400);
    buildForm();
    restoreSize(iniPath, false, false);

    m_tabs->setCurrentIndex(0);
    // A new project starts without the two tabs for shared projects, just as buildForm() starts
    // with the key disabled; typeChanged() switches all of them together.
    m_tabs->setTabEnabled(1, false);
    m_tabs->setTabEnabled(2, false);
    m_name->setFocus();
}

void modalOwnBase::buildForm()
{
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));

    // General settings
    auto general = new QWidget;
    general->setObjectName(QStringLiteral("tab"));
    auto grid = new QGridLayout(general);
    m_name = lineEdit(QStringLiteral("editName"), false, general);
    grid->addWidget(label(QStringLiteral("labelName"), QStringLiteral("Name"), general), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(label(QStringLiteral("labelState"), QStringLiteral("Type"), general), 1, 0);
    grid->addWidget(choice(QStringLiteral("frameState"), &m_local, QStringLiteral("radio_Local"), QStringLiteral("localW"),
                           &m_server, QStringLiteral("radio_Server"), QStringLiteral("serverW"), general),
                    1, 1);
    m_keyLabel = label(QStringLiteral("labelKey"), QStringLiteral("Key"), general);
    m_key = lineEdit(QStringLiteral("editKey"), true, general);
    m_keyLabel->setEnabled(false);
    m_key->setEnabled(false);
    grid->addWidget(m_keyLabel, 2, 0);
    grid->addWidget(m_key, 2, 1);
    grid->addWidget(label(QStringLiteral("labelArchive"), QStringLiteral("Autoarchive"), general), 3, 0);
    grid->addWidget(choice(QStringLiteral("frameArchive"), &m_archiveNot, QStringLiteral("radio_ArchiveNot"),
                           QStringLiteral("not execute"), &m_archiveDaily, QStringLiteral("radio_ArchiveDaily"),
                           QStringLiteral("daily"), general),
                    3, 1);
    auto pageRow = new QWidget(general);
    pageRow->setObjectName(QStringLiteral("widgetPage"));
    auto pageLayout = new QHBoxLayout(pageRow);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    m_page = spinBox(QStringLiteral("spinPage"), 10, 1000, 1000, pageRow);
    pageLayout->addWidget(m_page);
    pageLayout->addWidget(label(QStringLiteral("labelRecords"), QStringLiteral("records"), pageRow));
    pageLayout->addStretch(1);
    grid->addWidget(label(QStringLiteral("labelPage"), QStringLiteral("On page"), general), 4, 0);
    grid->addWidget(pageRow, 4, 1);
    grid->setRowStretch(5, 1);
    m_tabs->addTab(general, trc(QStringLiteral("General settings")));

    // Networking
    auto network = new QWidget;
    network->setObjectName(QStringLiteral("tab_2"));
    grid = new QGridLayout(network);
    grid->addWidget(label(QStringLiteral("labelChat"), QStringLiteral("Chat"), network), 0, 0);
    grid->addWidget(choice(QStringLiteral("frameChat"), &m_chatOn, QStringLiteral("radio_ChatOn"), QStringLiteral("onM"),
                           &m_chatOff, QStringLiteral("radio_ChatOff"), QStringLiteral("offM"), network, yesNoIcons()),
                    0, 1);
    m_usersObject = new QComboBox(network);
    m_usersObject->setObjectName(QStringLiteral("boxObjUsers"));
    grid->addWidget(label(QStringLiteral("labelObjUsers"), QStringLiteral("Users object"), network), 1, 0);
    grid->addWidget(m_usersObject, 1, 1);
    m_usersHint = new QLabel(network);
    m_usersHint->setObjectName(QStringLiteral("labelObjUsersHint"));
    // The hint carries italic markup, which is why the field names put into it are escaped.
    m_usersHint->setTextFormat(Qt::RichText);
    grid->addWidget(m_usersHint, 2, 0, 1, 2);
    QLabel *serverHeading = label(QStringLiteral("labelConnServer"), QStringLiteral("Connection to server project"), network);
    grid->addWidget(serverHeading, 3, 0, 1, 2);
    QLabel *loginLabel = label(QStringLiteral("labelLogin"), QStringLiteral("Login"), network);
    m_login = lineEdit(QStringLiteral("editLogin"), false, network);
    grid->addWidget(loginLabel, 4, 0);
    grid->addWidget(m_login, 4, 1);
    QLabel *passwordLabel = label(QStringLiteral("labelPass"), QStringLiteral("Password"), network);
    m_password = lineEdit(QStringLiteral("editPass"), true, network);
    grid->addWidget(passwordLabel, 5, 0);
    grid->addWidget(m_password, 5, 1);
    // The heading and the labels are in the list too, so that setLoginEnabled() greys the whole
    // block and not just the two edits.
    m_loginWidgets = {serverHeading, loginLabel, m_login, passwordLabel, m_password};
    QLabel *comment = label(QStringLiteral("labelCommentNotify"), QStringLiteral("When other users modify the records"),
                            network);
    comment->setWordWrap(true);
    grid->addWidget(comment, 6, 0, 1, 2);
    grid->addWidget(label(QStringLiteral("labelNotify"), QStringLiteral("Notify"), network), 7, 0);
    grid->addWidget(choice(QStringLiteral("frameNotify"), &m_notifyYes, QStringLiteral("radio_NotifyYes"),
                           QStringLiteral("yes"), &m_notifyNo, QStringLiteral("radio_NotifyNo"), QStringLiteral("no"),
                           network, yesNoIcons()),
                    7, 1);
    grid->setRowStretch(8, 1);
    m_tabs->addTab(network, trc(QStringLiteral("Networking")));

    const PortChoice port = addConnectionTab(m_tabs);
    m_portRandom = port.random;
    m_portFixed = port.fixed;
    m_portLabel = port.label;
    m_port = port.value;
    QPushButton *saveButton = layOutSettingsDialog(this, m_tabs);

    // textEdited fires on typing but not on setText(), so setDatabase() can fill in the name
    // without a verdict being shown.
    connect(m_name, &QLineEdit::textEdited, this, &modalOwnBase::nameEdited);
    connect(m_local, &QToolButton::clicked, this, &modalOwnBase::typeChanged);
    connect(m_server, &QToolButton::clicked, this, &modalOwnBase::typeChanged);
    // Connected before setDatabase() fills the list, so adding and selecting entries there runs
    // usersObjChanged() without an explicit call.
    connect(m_usersObject, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &modalOwnBase::usersObjChanged);
    connect(m_portRandom, &QToolButton::clicked, this, &modalOwnBase::portTypeChanged);
    connect(m_portFixed, &QToolButton::clicked, this, &modalOwnBase::portTypeChanged);
    connect(saveButton, &QPushButton::clicked, this, &modalOwnBase::save);
}

// Null counts as a no. Labels are not skipped in the first-field test: an object that starts with
// a label fails even if a String field follows. Fields Name (SS_String) and Code (SS_Password)
// pass; the same two in reverse order fail at the first field.
bool modalOwnBase::isUsersObject(const omObject *object)
{
    if (!object || object->id == 0 || object->type == OT_EqualLink || object->fields.isEmpty())
        return false;
    const omField *first = object->fields.first();
    if (first->kind != FFT_String || stringSubtype(first) != SS_String)
        return false;
    for (const omField *field : object->fields) {
        if (field->kind == FFT_String && stringSubtype(field) == SS_Password)
            return true;
    }
    return false;
}

void modalOwnBase::setDatabase(const dbOwn &settings)
{
    m_name->setText(settings.name);
    (settings.type == PT_Shared ? m_server : m_local)->setChecked(true);
    // setChecked() emits no clicked, so the key and the tabs are brought in line by hand.
    typeChanged();
    m_key->setText(settings.key);
    m_page->setValue(settings.pageSize);
    (settings.autoArchive ? m_archiveDaily : m_archiveNot)->setChecked(true);
    // The project's own name must not count as taken against itself. With Alpha and Beta in the
    // list and Alpha being edited, Beta is what stays.
    m_taken.removeOne(settings.name);
    // Needed before the list is filled: the first addItem() makes its entry current and so runs
    // usersObjChanged(), which reads the structure of m_previousName.
    m_previousName = settings.name;

    // The blank entry is the choice of no users object. Its -1 is a valid number, so it goes
    // through the lookup as well and comes back NotFound unless an object has that id; the login
    // block is then off.
    m_usersObject->addItem(QString(), -1);
    const QList<omObject *> objects = m_host->readStructureObjects(settings.name);
    for (const omObject *object : objects) {
        if (isUsersObject(object))
            m_usersObject->addItem(object->name, object->id);
    }
    // The objects belong to this method once they are read. The combo box holds its own copies of
    // name and id, so they can be deleted now.
    qDeleteAll(objects);
    // An id that is not offered gives -1, and the blank entry stays current. Selecting another
    // entry emits the change signal, which fills the hint and sets the login block.
    const int current = m_usersObject->findData(settings.usersObj);
    if (current >= 0)
        m_usersObject->setCurrentIndex(current);

    (settings.chat ? m_chatOn : m_chatOff)->setChecked(true);
    (settings.notify ? m_notifyYes : m_notifyNo)->setChecked(true);
    m_login->setText(settings.login);
    m_password->setText(settings.password);
    (settings.port == 0 ? m_portRandom : m_portFixed)->setChecked(true);
    // Called by hand, again because setChecked() does not emit clicked.
    portTypeChanged();
    // For port 0 the box takes the nearest value in its range; save() writes 0 regardless, unless
    // the fixed button is checked.
    m_port->setValue(settings.port);
}

// The text is compared as typed, while save() trims first: the old name with a blank added goes
// through checkTyped() here, yet save() takes it as unchanged.
void modalOwnBase::nameEdited(const QString &text)
{
    // A project keeps its own name even where the rule has grown stricter since.
    if (m_edit && text == m_previousName) {
        showNameVerdict(m_name, ProjectNameRule::Valid);
        return;
    }
    showNameVerdict(m_name, ProjectNameRule::checkTyped(text, m_taken));
}

// Changes only what can be reached. The contents of the key field and of the two tabs stay, so
// switching to local and back loses no input.
void modalOwnBase::typeChanged()
{
    const bool shared = m_server->isChecked();
    m_keyLabel->setEnabled(shared);
    m_key->setEnabled(shared);
    m_tabs->setTabEnabled(1, shared);
    m_tabs->setTabEnabled(2, shared);
}

void modalOwnBase::setLoginEnabled(bool enabled)
{
    for (QWidget *widget : qAsConst(m_loginWidgets))
        widget->setEnabled(enabled);
}

// Reads the structure afresh on each call and deletes it before returning, so name and hint leave
// as copies. The name is set whenever the object is found, even an Inappropriate one, and left
// untouched on NotFound; the hint is set in all three cases. The test is looser than
// isUsersObject(): one field that is not a label is enough for Usable, and a password field only
// adds to the hint.
modalOwnBase::UsersObject modalOwnBase::lookUpUsersObject(int id, QString *name, QString *hint)
{
    const QList<omObject *> objects = m_host->readStructureObjects(m_previousName);
    const omObject *object = findObject(objects, id);
    UsersObject result = UsersObject::NotFound;
    if (!object) {
        *hint = Str::msgObjectNotFound();
    } else {
        *name = object->name;
        const QList<omField *> fields = object->fieldsExceptType(FFT_Label);
        if (fields.isEmpty()) {
            result = UsersObject::Inappropriate;
            *hint = trc(QStringLiteral("Inappropriate object"));
        } else {
            // The first field that is not a label counts as the name field: a label, Name and Code
            // (SS_Password) give Name as the name field and Code as the password field.
            result = UsersObject::Usable;
            *hint = trc(QStringLiteral("Name field: <i>%1</i>")).arg(fields.first()->name.toHtmlEscaped());
            for (const omField *field : fields) {
                if (field->kind == FFT_String && stringSubtype(field) == SS_Password) {
                    *hint += QStringLiteral(", ")
                             + trc(QStringLiteral("password field: <i>%1</i>")).arg(field->name.toHtmlEscaped());
                    // The hint names one password field, the first; later ones are passed over.
                    break;
                }
            }
            *hint += QLatin1Char('.');
        }
    }
    qDeleteAll(objects);
    return result;
}

// An index of -1 has no item data; toInt() then reports no number, the hint stays empty and the
// login block goes off.
void modalOwnBase::usersObjChanged(int index)
{
    m_usersHint->clear();
    bool isNumber = false;
    const int id = m_usersObject->itemData(index).toInt(&isNumber);
    if (!isNumber) {
        setLoginEnabled(false);
        return;
    }
    QString name;
    QString hint;
    const UsersObject usersObject = lookUpUsersObject(id, &name, &hint);
    m_usersHint->setText(hint);
    setLoginEnabled(usersObject == UsersObject::Usable);
}

// PortChoice is filled by position, so the four widgets must keep this order.
void modalOwnBase::portTypeChanged()
{
    PortChoice{m_portRandom, m_portFixed, m_portLabel, m_port}.apply();
}

void modalOwnBase::save()
{
    const QString name = m_name->text().trimmed();
    // m_edit is part of the test because a new project has an empty m_previousName: without it an
    // empty name would match and pass as Valid.
    const ProjectNameRule::Verdict verdict = m_edit && name == m_previousName
                                                 ? ProjectNameRule::Valid
                                                 : ProjectNameRule::check(name, m_taken);
    // A refused name leaves the dialog open, with no signal sent.
    if (!confirmNameVerdict(m_name, verdict, this))
        return;
    // Typed numbers count as they are corrected, also while the box still has the focus.
    m_page->interpretText();
    m_port->interpretText();
    dbOwn settings;
    settings.name = name;
    settings.pageSize = m_page->value();
    settings.autoArchive = m_archiveDaily->isChecked();
    // For a local project type and key keep what a fresh dbOwn holds, so a key typed before
    // switching back to local is dropped. The fields below are taken from the form for both types.
    if (m_server->isChecked()) {
        settings.type = PT_Shared;
        settings.key = m_key->text().trimmed();
    }
    bool isNumber = false;
    // A new project has no entries in the list, so currentData() is invalid and isNumber ends up
    // false.
    const int id = m_usersObject->currentData().toInt(&isNumber);
    QString objectName;
    QString hint;
    // The structure is read again, so an object that has vanished since the list was filled is not
    // saved. An Inappropriate one still is. Testing isNumber first spares the read when there is
    // no id.
    if (isNumber && lookUpUsersObject(id, &objectName, &hint) != UsersObject::NotFound) {
        settings.usersObj = id;
        settings.usersObjName = objectName;
    }
    settings.chat = m_chatOn->isChecked();
    settings.notify = m_notifyYes->isChecked();
    settings.login = m_login->text().trimmed();
    settings.password = m_password->text().trimmed();
    // 0 is the stored form of a random port, as setDatabase() reads it: the fixed button with 4000
    // in the box gives 4000, the random button gives 0.
    settings.port = m_portFixed->isChecked() ? m_port->value() : 0;
    // WA_DeleteOnClose deletes through the event loop and not inside accept(), so the members can
    // still be read for the signal.
    accept();
    emit SaveDb(m_edit, m_previousName, settings);
}
