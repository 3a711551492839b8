#pragma once

#include "classes/sizeSavingDialog.h"

#include <QString>
#include <QStringList>

class MainWindow;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QToolButton;
class omForm;
class omObject;

// The designer's manager of the office templates of one object or form: lists the template
// folder (sub-folders first, then the templates the installed office programs take) or one
// sub-folder with ".." first, opens a template for editing in the desktop's LibreOffice, and
// renames and deletes templates and sub-folders and makes sub-folders. The template folder is
// "<project folder>/<full name>" and nothing outside it: a folder or file name that is not one
// plain path component is never used. A form whose object does not exist gives an empty list in
// which only Close works. Creating a template comes with the template generator; until then the
// Create button is disabled.
class modalTemplatesManager : public sizeSavingDialog
{
    Q_OBJECT
public:
    // One of object and form is given; a form's object is looked up by the form's object id.
    modalTemplatesManager(QWidget *parent, MainWindow *mainWindow, const omObject *object, const omForm *form);

    // The top of the template folder (empty text) or one of its sub-folders.
    void fillList(const QString &subFolder);
    // The names of the sub-folders of the template folder.
    QStringList subDirNames() const;

    MainWindow *mainWindow;
    const omObject *object;
    const omForm *form;
    QString templateFolderName;
    QString currentSubFolder;

private slots:
    void editTemplate();
    void renameClicked();
    void renameTemplate(const QString &path);
    void renameTemplateReally(const QString &newPath);
    void renameSubDir(const QString &name, const QString &path);
    void renameSubDirReally(const QString &newName, const QString &oldPath);
    void createSubDirClicked();
    void createSubDir(const QString &name);
    void deleteClicked();
    void listSelectionChanged();
    void showContextMenu(const QPoint &position);

private:
    enum EntryKind { TemplateEntry = 0, FolderEntry = 1, UpEntry = 2 };
    QString templateFolder(bool create) const;
    QListWidgetItem *selectedEntry() const;
    static int kindOf(const QListWidgetItem *item);
    void openForEditing(const QString &path);

    QListWidget *m_list = nullptr;
    QToolButton *m_create = nullptr;
    QToolButton *m_edit = nullptr;
    QToolButton *m_createDir = nullptr;
    QMenu *m_menu = nullptr;
};
