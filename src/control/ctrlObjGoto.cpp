/*
 * Sends a click on the button to the target that the shown text names. An object id takes
 * precedence over the kind and emits Goto; otherwise the kind selects a mail, web, folder or file
 * address for the desktop, or opens the map menu. A choice in that menu passes from
 * mapActionTriggered through mapHost and mapUrl to the desktop.
 */
#include "ctrlObjGoto.h"

#include "classes/Enums.h"
#include "classes/Settings.h"
#include "classes/Translator.h"
#include "host/ProjectContext.h"
#include "host/WindowHost.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QUrl>

using namespace Enums;

namespace {

// One map service: its settings id, menu text, icon resource and the part of the address after the
// host, where %1 takes the encoded place.
struct MapService
{
    int id;
    const char *text;
    const char *icon;
    const char *pathAndQuery;
};

// In menu order.
const MapService mapServiceTable[] = {
    {Settings::Bing, "Bing", ":/map/img/map/bing.png", "/maps/?v=2&where1=%1"},
    {Settings::Google, "Google", ":/map/img/map/google.png", "/maps?q=%1&ie=UTF8"},
    {Settings::MapQuest, "MapQuest", ":/map/img/map/mapquest.png", "/?q=%1"},
    {Settings::Yahoo, "Yahoo", ":/map/img/map/yahoo.png", "/map?q1=%1"},
    {Settings::Yandex, "Yandex", ":/map/img/map/yandex.png", "/?text=%1&l=map"},
};

// Null means an unknown id, which mapUrl answers with an invalid address. The result points into
// the static table, so it stays valid and is not owned by the caller.
const MapService *findService(int id)
{
    for (const MapService &service : mapServiceTable) {
        if (service.id == id)
            return &service;
    }
    return nullptr;
}

} // namespace

ctrlObjGoto::ctrlObjGoto(QWidget *parent, int number, const QList<int> *mapServices,
                         const QHash<int, QString> *mapHosts)
    : ctrlLineButton(parent, QStringLiteral("lineEdit"), QStringLiteral("obj_Right"))
    , m_number(number)
    , m_mapServices(mapServices)
    , m_mapHosts(mapHosts)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ctrlObjGoto"));
    resize(255, 34);
    m_edit->setReadOnly(true);
    // The line starts empty; ctrlTextChanged enables the button once there is text.
    m_button->setEnabled(false);
    // With this policy a right click emits customContextMenuRequested, which setKind connects for
    // the map kind alone.
    m_button->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_edit, &QLineEdit::textChanged, this, &ctrlObjGoto::ctrlTextChanged);
    connect(m_button, &QPushButton::clicked, this, &ctrlObjGoto::btnRightClicked);
}

// From here on btnRightClicked ignores the kind, as long as the id is not -1.
void ctrlObjGoto::setObjectId(int objectId)
{
    m_objectId = objectId;
    m_button->setObjectName(QStringLiteral("goto_Obj"));
}

// The button's object name selects its picture in the style sheet, so each kind renames the
// button. An unknown kind is stored but keeps the name, and a click on it does nothing.
void ctrlObjGoto::setKind(int kind)
{
    m_kind = kind;
    switch (kind) {
    case SS_Email:
        m_button->setObjectName(QStringLiteral("goto_Email"));
        break;
    case SS_WebLink:
        m_button->setObjectName(QStringLiteral("goto_Web"));
        break;
    case SS_FolderLink:
        m_button->setObjectName(QStringLiteral("goto_Dir"));
        break;
    case SS_FileLink:
        m_button->setObjectName(QStringLiteral("goto_File"));
        break;
    case SS_Map: {
        // With no service to offer, the button is hidden and no menu is made.
        if (!m_mapServices || m_mapServices->isEmpty()) {
            m_button->hide();
            return;
        }
        m_button->setObjectName(QStringLiteral("goto_Map"));
        // A repeated call keeps the existing menu; building another would connect the button a
        // second time and open two menus on one right click.
        if (m_mapMenu)
            return;
        m_mapMenu = new QMenu(this);
        connect(m_mapMenu, &QMenu::triggered, this, &ctrlObjGoto::mapActionTriggered);
        connect(m_button, &QWidget::customContextMenuRequested, this,
                qOverload<const QPoint &>(&ctrlObjGoto::mapContextMenu));
        // Every service gets an action, chosen or not, because mapContextMenu decides at each
        // opening which ones are visible. The id in the action's data links it back to the table.
        for (const MapService &service : mapServiceTable) {
            const QString text = service.id == Settings::Yandex ? trc(QStringLiteral("Yandex"))
                                                                : QString::fromLatin1(service.text);
            QAction *action = m_mapMenu->addAction(QIcon(QString::fromLatin1(service.icon)), text);
            action->setData(service.id);
        }
        break;
    }
    default:
        break;
    }
}

void ctrlObjGoto::ctrlTextChanged(const QString &text)
{
    m_button->setEnabled(!text.isEmpty());
}

QString ctrlObjGoto::defaultMapHost(int service)
{
    switch (service) {
    case Settings::Google:
        return QStringLiteral("maps.google.com");
    case Settings::Bing:
        return QStringLiteral("www.bing.com");
    case Settings::Yahoo:
        return QStringLiteral("maps.yahoo.com");
    case Settings::MapQuest:
        return QStringLiteral("www.mapquest.com");
    case Settings::Yandex:
        return QStringLiteral("maps.yandex.ru");
    default:
        return QString();
    }
}

QString ctrlObjGoto::mapHost(int service) const
{
    // A missing host table, a missing entry and an empty entry all fall back to the built-in host.
    const QString configured = m_mapHosts ? m_mapHosts->value(service) : QString();
    return configured.isEmpty() ? defaultMapHost(service) : configured;
}

QUrl ctrlObjGoto::mapUrl(int service, const QString &place, const QString &host)
{
    const MapService *entry = findService(service);
    if (!entry || host.isEmpty())
        return QUrl();
    // The place is one query value: everything but the unreserved characters is encoded, so
    // "&", "#" or "=" in it cannot change the address.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(place));
    // The place "A & B" arrives here as "A%20%26%20B"; arg() does not scan inserted text again, so
    // these percent signs survive. Strict parsing yields an invalid address for a malformed host,
    // and mapActionTriggered then opens nothing.
    return QUrl(QStringLiteral("http://") + host + QString::fromLatin1(entry->pathAndQuery).arg(encoded),
                QUrl::StrictMode);
}

QUrl ctrlObjGoto::folderUrl(const QString &value, const QString &baseFolder)
{
    QString path = value.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(path);
    if (path.startsWith(QLatin1String(".."))) {
        // Removes the inner ".." as well as the leading one. With the base folder "/opt/app",
        // "../a/../b" becomes "/a//b" and, after cleanPath, "/opt/app/a/b".
        path.remove(QStringLiteral(".."));
        if (!path.startsWith(QLatin1Char('/')))
            path.prepend(QLatin1Char('/'));
        return QUrl::fromLocalFile(QDir::cleanPath(baseFolder + path));
    }
    // Values with a drive letter and complete addresses end up here; fromUserInput works out the
    // scheme and returns an invalid address if it cannot.
    return QUrl::fromUserInput(path);
}

void ctrlObjGoto::btnRightClicked()
{
    if (m_objectId != -1) {
        emit Goto(m_number, m_objectId);
        return;
    }
    const QString text = m_edit->text().trimmed();
    switch (m_kind) {
    case SS_Email:
        QDesktopServices::openUrl(QUrl::fromUserInput(QStringLiteral("mailto:") + text));
        break;
    case SS_WebLink:
        QDesktopServices::openUrl(QUrl::fromUserInput(text));
        break;
    case SS_FolderLink:
    case SS_FileLink: {
        QDesktopServices::openUrl(folderUrl(text, ProjectContext::baseFolder()));
        break;
    }
    case SS_Map:
        mapContextMenu();
        break;
    default:
        break;
    }
}

void ctrlObjGoto::mapContextMenu(const QPoint &)
{
    mapContextMenu();
}

void ctrlObjGoto::mapContextMenu()
{
    if (!m_mapMenu)
        return;
    for (QAction *action : m_mapMenu->actions())
        action->setVisible(m_mapServices && m_mapServices->contains(action->data().toInt()));
    // The menu's width is needed for the position before the menu is shown, so it is sized after
    // the visibility is settled.
    m_mapMenu->adjustSize();
    const QRect button = m_button->geometry();
    // Aligns the menu's right edge with the button's, just below it. QRect::right() is one less
    // than left plus width, hence the + 1: a right() of 254 and a menu 100 wide give x = 155.
    const QPoint at = mapToGlobal(QPoint(button.right() + 1 - m_mapMenu->width(), button.bottom() + 1));
    m_mapMenu->exec(at);
}

void ctrlObjGoto::mapActionTriggered(QAction *action)
{
    const int service = action->data().toInt();
    const QUrl url = mapUrl(service, m_edit->text().trimmed(), mapHost(service));
    if (url.isValid())
        QDesktopServices::openUrl(url);
}
