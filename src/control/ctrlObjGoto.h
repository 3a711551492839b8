#pragma once

#include "ctrlLineButton.h"

#include <QHash>
#include <QList>
#include <QString>

class QAction;
class QMenu;
class QUrl;

// A field value shown read-only, with a button that goes to what the value names: the linked
// record (the owner opens it on Goto), a mail program, a web page, a folder or file, or a map
// service chosen from a menu. Every address is opened by the desktop's handler of its scheme.
class ctrlObjGoto : public ctrlLineButton
{
    Q_OBJECT
public:
    // number: the owner's number for the field, told by Goto. mapServices: the map services
    // chosen in the settings (ids of Settings::MapService, read each time the menu opens);
    // mapHosts: each service's host, as the settings hold them; null for the built-in ones.
    ctrlObjGoto(QWidget *parent, int number, const QList<int> *mapServices,
                const QHash<int, QString> *mapHosts = nullptr);

    // Makes the control an object link to records of that object.
    void setObjectId(int objectId);
    // A String subtype: 3 e-mail, 4 web link, 5 folder, 7 map, 9 file; any other does nothing.
    void setKind(int kind);

    int number() const { return m_number; }
    int objectId() const { return m_objectId; }
    QLineEdit *line() const { return m_edit; }

    // The address of a map service for a place; invalid for an unknown service.
    static QUrl mapUrl(int service, const QString &place, const QString &host);
    // The built-in host of a map service.
    static QString defaultMapHost(int service);
    // The local address a folder or file value names: "/" and "\" both separate; a value
    // beginning with ".." lies inside the program's base folder (every ".." is dropped).
    static QUrl folderUrl(const QString &value, const QString &baseFolder);

signals:
    void Goto(int number, int objectId);

public slots:
    void ctrlTextChanged(const QString &text);
    void btnRightClicked();
    void mapContextMenu(const QPoint &point);
    void mapContextMenu();
    void mapActionTriggered(QAction *action);

private:
    QString mapHost(int service) const;

    int m_number;
    int m_kind = -1;
    int m_objectId = -1;
    const QList<int> *m_mapServices;
    const QHash<int, QString> *m_mapHosts;
    QMenu *m_mapMenu = nullptr;
};
