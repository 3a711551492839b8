#pragma once

#include "host/WindowHost.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QMultiHash>
#include <QPair>
#include <QStringList>
#include <QWidget>

#include <memory>

class QListWidget;
class QListWidgetItem;
class QMenu;
class QSplitter;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;
class attachedFiles;
class omField;
class omFormLink;
class omFormLinkChild;
class omObject;
class rowColours;

// The child records of the record selected in a link-form view, for one child entry of the form:
// the records of the child object that link to the main record (relation 1) or the rows of the
// equal-link object that pair it with records of the other object (relation 2), with row colours
// and the attached files of the selected row beside the table. A child object that holds nothing
// but one file shows only the files of its records. With records management the pane asks the
// view, by its signals, to create, edit, add and delete rows and to go to another window; it
// builds no request and opens no dialog itself.
class avSublist : public QWidget
{
    Q_OBJECT
public:
    avSublist(const WindowHost &host, omFormLink *form, omFormLinkChild *child);
    ~avSublist() override;

    // One "SL" sub-answer: the tag, two counts, the page, the rows.
    void FillData(const QString &answer, int selectId);
    void clear();
    void setButtonsEnabled(bool enabled);
    // The text of column 0 of the current row, fit to travel; null without one.
    QString currentRecordText() const;
    QString pageRequestPart() const;
    QString sortRequestPart() const;
    // The column list of the child-list request: the record id, the columns and operands (not
    // in pure file mode), then the file fields.
    QString columnList() const;

    // Files of one row, or of every row of the page.
    void setFileValues(int recordId, bool all);
    // Refreshes the pictures after thumbnails arrived.
    void DisplayFiles();
    // The file asked to be opened has been fetched.
    void OpenFileReady();
    void markUnsent(const QString &path, bool unsent);

    omObject *shownObject() const { return m_object; }
    omFormLinkChild *child() const { return m_child; }
    int objectId = -1;
    int selectedRecordId = -1;
    int page = 1;
    const bool pureFileMode;
    const bool filesBeside;
    QList<int> columnFieldIds;
    QStringList columnPaths;
    QStringList operandPaths;
    QStringList filePaths;
    QList<int> fileFieldIds;
    // record id -> (file field id, stored name), of the current page
    QMultiHash<int, QPair<int, QString>> fileValues;

    QTableWidget *table() const { return m_table; }
    QListWidget *fileList() const { return m_files; }
    attachedFiles *files() const { return m_attached; }

signals:
    void OpenModalSub(int objectId, int recordId);
    void OpenModalEqual(int objectId, int recordId);
    void SelRecordChanged(int recordId, bool byUser);
    void DoubleClick(int objectId, int recordId);
    void DeleteRecord(int objectId, int recordId);
    void Goto(int targetId, int recordId);
    void DownloadFiles(QStringList names, bool thumbnails);
    void FileChanged(QString path);

public slots:
    void btnCreateClicked();
    void btnEditClicked();
    void btnAddClicked();
    void btnEditEqualClicked();
    void listItemDoubleClicked(QTableWidgetItem *item);
    void listContextMenu(const QPoint &point);
    void listSelectionChanged();
    void deleteOne();
    void gotoActionTriggered();
    void singleFileSelectionChanged();
    void fileContextMenu(const QPoint &point);
    void fileDoubleClicked(QListWidgetItem *item);

private:
    void buildForm();
    void setupColumns();
    void addColumn(omField *valueField, const QString &caption, const QString &path, const omField *shown);
    void setupButtons();
    void fillFileList(int recordId, bool all, QStringList *toFetch);

    WindowHost m_host;
    omFormLink *m_form;
    omFormLinkChild *m_child;
    omObject *m_object;

    QWidget *m_topBar = nullptr;
    QToolButton *m_create = nullptr;
    QToolButton *m_edit = nullptr;
    QToolButton *m_add = nullptr;
    QToolButton *m_editEqual = nullptr;
    QWidget *m_heightProbe = nullptr;
    QSplitter *m_splitter = nullptr;
    QTableWidget *m_table = nullptr;
    QListWidget *m_files = nullptr;
    QMenu *m_menu = nullptr;
    attachedFiles *m_attached = nullptr;

    QList<omField *> m_columnFields;
    // Columns whose cells hold the id of an object or a form.
    QList<int> m_idColumns;
    QStringList m_captions;
    QMap<int, quint16> m_widths;
    QMap<int, QString> m_pictures;
    std::unique_ptr<rowColours> m_colours;
    QHash<QString, QIcon> m_icons;
    bool m_filling = false;
};
