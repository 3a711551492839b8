#pragma once

#include "host/WindowHost.h"

#include <QHash>
#include <QString>
#include <QWidget>

class QAction;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QToolButton;
class QTabWidget;
class QTableWidget;

// The Constructor's page of the open project's resources: its constants ("Strings", a table of
// names and values) and its images ("Images", the pictures of the folder "_resource"). The
// constants live in the structure owner's container, which the page changes in place; after
// every change it emits ConstChanged, which the main window connects to the structure's save.
// Images are files; the page asks the user and ResourceImages does the disk work.
class sdiResources : public QWidget
{
    Q_OBJECT
public:
    sdiResources(const WindowHost &host, QHash<QString, QString> *constants);

    // Fills the table and the image view; called each time the page is opened.
    void LoadData();
    // Empties both views and makes "Strings" current; called when the project closes.
    void Clear();

    void loadConstants();
    // Refills the image view; the items captioned selectName become current.
    void loadImages(const QString &selectName);
    void updateEditButton();

signals:
    void ConstChanged();

private slots:
    void stringContextMenu(const QPoint &pos);
    void imageContextMenu(const QPoint &pos);
    void createConstClicked();
    void editConstClicked();
    void deleteConst();
    void addConst(const QString &name, const QString &value);
    void editConst(const QString &name, const QString &value, const QString &oldName);
    void addImageClicked();
    void renameImage();
    void renameImageReally(const QString &newName, const QString &oldPath);
    void deleteImage();
    void pictureDblClicked(QListWidgetItem *item);

private:
    void buildForm();
    // Refills the table and makes the name's cell current.
    void showConstant(const QString &name);
    QString projectFolder() const;

    WindowHost m_host;
    QHash<QString, QString> *m_constants;
    QTabWidget *m_tabs = nullptr;
    QToolButton *m_create = nullptr;
    QToolButton *m_edit = nullptr;
    QToolButton *m_addImage = nullptr;
    QTableWidget *m_table = nullptr;
    QListWidget *m_images = nullptr;
    QMenu *m_constMenu = nullptr;
    QMenu *m_imageMenu = nullptr;
    QAction *m_deleteConst = nullptr;
    QAction *m_renameImage = nullptr;
    QAction *m_deleteImage = nullptr;
};
