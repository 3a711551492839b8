#pragma once

#include "classes/Enums.h"
#include "documents/templateCache.h"
#include "host/WindowHost.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QWidget>

class QBoxLayout;
class QFileSystemWatcher;
class attachedFiles;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class omField;
class omForm;
class omObject;

// The read-only detail of one record of an object: its values field by field on tabs laid out
// like the object's tabs, its attached files beside them (thumbnails of pictures, file-type icons
// of other files), and the Edit, Copy and Documents buttons. It never asks for data itself: the
// record window sends the detail request built from the pane's columns and hands the answer to
// FillData. Every per-field control is named by a kind prefix and its position in the detail
// request ("line_3", "goto_5", ...).
class areaDetail : public QWidget
{
    Q_OBJECT
public:
    // What decides the tabs and buttons. The record window shows every tab with an Edit button,
    // Copy on the first, and a go-to button on every object link; a link form shows only its
    // tabs, Edit where a tab is editable, Copy when records may be made, go-to buttons where it
    // names a target, and keeps the templates of the form.
    struct Shape
    {
        // Tab numbers shown; empty: every tab.
        QList<int> tabs;
        // With allEdit false, the tabs that get an Edit button.
        bool allEdit = true;
        QList<int> editTabs;
        bool copy = true;
        // With everyLinkGoes false, only the object links named here (field id -> target) get a
        // go-to button.
        bool everyLinkGoes = true;
        QHash<int, int> gotoTargets;
        // The form whose templates the Documents button offers (its folder, the id its template
        // list names); null: the object's own.
        omForm *form = nullptr;
    };

    areaDetail(const WindowHost &host, omObject *object);
    areaDetail(const WindowHost &host, omObject *object, const Shape &shape);
    ~areaDetail() override;

    // The values of the detail answer, one per column then one per link column.
    void FillData(const QString &answer);
    // Record buttons enabled or disabled, every value and file emptied.
    void clear(bool enableButtons);
    void setRecordId(int id);
    int recordId() const { return m_recordId; }
    int objectId() const { return m_objectId; }
    // Tabs left after construction.
    int tabCount() const;
    // The tab number (1 to 8, the fields' tab) of the tab on show.
    int currentTabNumber() const;
    void findControlSetValue(int position, const QString &value);
    // The detail sub-request's column part: the columns, then the link columns.
    QString columnPart() const;

    // Templates of the server's list (a project served elsewhere), of the template folder and of
    // its sub-folders.
    void ProcessTemplatesList(const QByteArray &answer);
    void updateDocumentsButton();
    // Shows the Documents button, only where the first tab is shown.
    void setDocumentsVisible(bool visible);
    // A saved copy of a file could not be sent (true) or was sent (false).
    void markUnsent(const QString &path, bool unsent);
    void refreshThumbnails();
    void OpenFileReady();

    // position -> field id, column path, column path of the linked record's id
    QMap<int, int> fieldIds;
    QMap<int, QString> columns;
    QMap<int, QString> linkColumns;
    QMap<int, int> linkRecordIds;
    // The template file names of the server's list usable here.
    templateCache::ListResult templates;
    QList<int> fileIndexes;
    QMap<int, QString> fileValues;

    QWidget *findControl(int position) const;
    QListWidget *fileList(int tabIndex) const { return m_fileLists.value(tabIndex); }
    QFileSystemWatcher *watcher() const;

signals:
    void OpenModal(int objId, int recId, int tabCode, bool copy);
    void Goto(int objectId, int recordId);
    // The template chosen and the template sub-folder it was chosen in (empty: the folder itself).
    void ExportToOffice(QString templateName, QString subFolder);
    void RequestData(Enums::RCode code, QByteArray data);
    void DownloadFiles(QStringList names, bool thumbnails);
    void FileChanged(QString path);

public slots:
    void btnEditClicked();
    void btnCopyClicked();
    // Runs the documents dialog; the template chosen leaves through ExportToOffice.
    void btnDocumentsClicked();
    void gotoObjForm(int position, int objectId);
    void fileContextMenu(const QPoint &point);
    void fileDoubleClicked(QListWidgetItem *item);

protected:
    const WindowHost &host() const { return m_host; }
    // The template sub-folder of the record shown; empty: the template folder itself.
    virtual QString documentsFolder() const;
    omObject *object() const { return m_object; }

private:
    struct Tab
    {
        QWidget *page = nullptr;
        QPushButton *edit = nullptr;
        QSplitter *splitter = nullptr;
        QWidget *fieldSide = nullptr;
        QBoxLayout *filesLayout = nullptr;
    };

    void buildForm();
    void buildTabs();
    void addFieldControl(QBoxLayout *box, omField *field, int tabIndex);
    QWidget *makeControl(omField *field, int position);
    QWidget *numberFrame(int position, const QString &suffix, Qt::Alignment alignment);
    QWidget *valueLine(const QString &prefix, int position);
    void setButtonsEnabled(bool enabled);
    void setFileValues();
    // A list of attached files as wide as its widest name needs.
    static void fitFileNames(QListWidget *list);
    void clearFileLists();
    bool findFileRow(int position, QListWidget **list, int *row) const;
    bool tabShown(int number) const;
    bool documentsAllowed() const;
    QString templateFolderName() const;
    int textWidth(const QString &text) const;

    WindowHost m_host;
    omObject *m_object;
    int m_objectId;
    int m_recordId = -1;

    QTabWidget *m_tabs = nullptr;
    Tab m_tab[8];
    QPushButton *m_copy = nullptr;
    QPushButton *m_documents = nullptr;
    QMap<int, QList<omField *>> m_fieldsByTab;
    QHash<int, QWidget *> m_controls;
    QHash<int, QListWidget *> m_fileLists;
    QHash<int, QList<int>> m_filePositionsByTab;
    Shape m_shape;
    attachedFiles *m_files = nullptr;
};
