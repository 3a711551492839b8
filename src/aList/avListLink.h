#pragma once

#include <QByteArray>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <QWidget>

#include "documents/templateCache.h"
#include "host/WindowHost.h"

#include <memory>

class QLabel;
class QMenu;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;
class QPushButton;
class QTabWidget;
class ctrlTotal;
class flowLayout;
class omField;
class omFormLink;
class omObject;
class rowColours;

// The paged record list of a link-form view: the form's list fields as columns, row colours from
// the object's Paint fields, the totals of the summed fields under the table, and buttons, a
// context menu, double-click and keys that ask the view to create, edit, copy, delete and go to
// linked records. It runs no request: the view joins its request parts into the list request and
// hands the "L" part of the answer to FillData.
class avListLink : public QWidget
{
    Q_OBJECT
public:
    avListLink(const WindowHost &host, omFormLink *form, omObject *object, bool showTopBar);
    ~avListLink() override;

    // One "L" sub-answer: "L", the total count, the filtered count, the page, the rows and, when
    // totals were asked for, the totals.
    void FillData(const QString &answer, int selectId, bool warnIfMissing);
    void clear();
    void resetPaging();
    bool isEmpty() const;
    // The text of column 0 of the current row, fit to travel; null without one.
    QString currentRecordText() const;
    // The record ids of the rows, top to bottom; a row left blank by a bad answer row is skipped.
    QStringList recordIds() const;
    // "[total.<key>]" -> the total's value, one entry per total.
    QHash<QString, QString> totalsReplaceHash() const;
    QString sortRequestPart() const;
    QString pageRequestPart() const;
    // "<field id>:<decimals>" per total, joined by "||:".
    QString totalsRequestPart() const;
    void setEditCopyVisible(bool edit, bool copy);
    void setDocumentsVisible(bool visible);
    void selectFirstRow();
    // Finds the field the form's template-folder placeholder names; the view asks it only when
    // it keeps no card.
    void prepareTemplateFolderField();
    // The server's template list (a project served elsewhere), of the form's template folder and
    // of its sub-folders: the cache follows it and the Documents button shows whether a template
    // is left.
    void ProcessTemplatesList(const QByteArray &answer);

    const int objectId;
    int selectedRecordId = -1;
    int page = 1;
    int totalCount = 0;
    int filteredCount = 0;
    int pageCount = 1;
    int filteredPageCount = 1;
    // One per column: the field id and its column path.
    QList<int> columnFieldIds;
    QStringList columnPaths;
    QStringList operandPaths;
    // Object form fields with a go-to target: their ids and the paths of the linked record's id.
    QList<int> gotoFieldIds;
    QStringList gotoPaths;
    int templateFolderFieldId = -1;
    QString templateFolderPath;
    // record id -> the template-folder field's value, from the last answer
    QHash<int, QString> templateFolderValues;
    templateCache::ListResult remoteTemplates;

    QTableWidget *table() const { return m_table; }
    QMenu *contextMenu() const { return m_menu; }

signals:
    void OpenModal(int formId, int objectId, int recordId, int tab, bool copy, int mainObjectId);
    void SelRecordChanged(int recordId, bool byUser);
    void Click(int recordId);
    void DoubleClick(int recordId);
    void DeleteRecord(int objectId, int recordId);
    void PageChanged();
    void ExportToOffice(QString templateName, QString folder);
    void Goto(int targetId, int recordId);

public slots:
    void btnCreateClicked();
    void btnEditClicked();
    void btnCopyClicked();
    void btnDocumentsClicked();
    void listContextMenu(const QPoint &point);
    void listSelectionChanged();
    void listItemClicked(QTableWidgetItem *item);
    void listItemDoubleClicked(QTableWidgetItem *item);
    void deleteOne();
    void gotoActionTriggered();
    void gotoNextPage();
    void gotoPreviousPage();

private:
    void buildForm(bool showTopBar);
    void setupColumns();
    void setupObjectsAndForms();
    void setupButtons();
    void refreshPaging();
    int pageSize() const;

    WindowHost m_host;
    omFormLink *m_form;
    omObject *m_object;

    QWidget *m_topBar = nullptr;
    QToolButton *m_create = nullptr;
    QToolButton *m_edit = nullptr;
    QToolButton *m_copy = nullptr;
    QToolButton *m_documents = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTableWidget *m_table = nullptr;
    QWidget *m_paging = nullptr;
    QPushButton *m_prev = nullptr;
    QPushButton *m_next = nullptr;
    QLabel *m_counter = nullptr;
    QWidget *m_heightProbe = nullptr;
    flowLayout *m_totalsLayout = nullptr;
    QMenu *m_menu = nullptr;
    bool m_showTopBar = true;

    QList<omField *> m_columnFields;
    QStringList m_captions;
    QMap<int, quint16> m_widths;
    QMap<int, QString> m_pictures;
    QList<QPair<int, ctrlTotal *>> m_totals;
    // go-to field id -> target (an object or a form)
    QHash<int, int> m_gotoTargets;
    // go-to field id -> (record id -> linked record id)
    QHash<int, QHash<int, int>> m_linkedIds;
    std::unique_ptr<rowColours> m_colours;
    QHash<QString, QIcon> m_icons;
    bool m_filling = false;
    bool m_pagingRefresh = false;
};
