#pragma once

#include "classes/Enums.h"
#include "host/WindowHost.h"

#include <QByteArray>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <QWidget>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QTabWidget;
class columnWidthEstimate;
class omField;
class omObject;
class rowColours;

// The paged record list of one object, in a record window (editable: with its button bar, list
// menu and Create shortcut) or in a record picker. The pane never talks to the data side: its
// owner builds the list request from the pieces it supplies (columnList, pagingValue,
// sortValue), sends it and hands the list part of the answer to FillData. Rows are painted in
// the colour of the first Paint field whose condition holds for the record; the values the
// conditions test travel as extra columns after the shown ones.
class areaList : public QWidget
{
    Q_OBJECT
public:
    areaList(const WindowHost &host, omObject *object, bool editable);
    ~areaList() override;

    // The list sub-answer: "L", the total count, the filtered count, the page, the rows.
    void FillData(const QString &answer, int recordIdToSelect, bool warn);
    // Page size and offset of the current page, "size||,offset"; also keeps the offset.
    QString pagingValue();
    // The object's sort fields: up to two entries "numeric:field:direction[:object:key]".
    QString sortValue() const;
    // The column list of a list request: the record-id column, the shown columns, then the
    // columns the row colours need.
    QString columnList() const;
    // The whole list sub-request: object id, "L", the table, the columns, the filter part, the
    // paging value of the current page and the sort value.
    QString listRequest(const QString &table, const QString &filterPart);
    void resetPaging();
    void clearList();
    bool isEmpty() const;
    // The first cell's text of the current row; empty when there is none.
    QString currentRowKeyText() const;
    int selectedId() const { return m_selectedId; }
    // The text of the first selected cell, left to right, that shows no picture.
    QString selectedTitle() const;
    int currentPage() const { return m_currentPage; }
    int pageCount() const { return m_pageCount; }
    int filteredCount() const { return m_filteredCount; }

    // The shown fields (list columns, display mode 1) and every other field that could be one,
    // with their column paths, in field order.
    QList<int> listColumnIds;
    QStringList listColumnPaths;
    QList<int> otherColumnIds;
    QStringList otherColumnPaths;
    // The column paths of the values the row colours test, in the order of the extra cells.
    QStringList extraColumnPaths;

    QTableWidget *table() const { return m_table; }

    // The sort fields of an object as a list request gives them; empty when the object has none or
    // a linked sort object has no key field.
    static QString sortValueOf(const WindowHost &host, const omObject *object);
    // The pictures of the open project's "_resource" folder by lower-case name without suffix.
    static QHash<QString, QString> resourcePictures(const WindowHost &host);
    // Columns sized to their contents, then the fixed widths, then the narrow picture columns
    // with a one-letter caption and the field's name as tool tip.
    static void fitColumns(QTableWidget *table, const QMap<int, quint16> &widths, const QMap<int, QString> &pictures);
    // The same with the texts of the cells already estimated while they were made.
    static void fitColumns(QTableWidget *table, const QMap<int, quint16> &widths, const QMap<int, QString> &pictures,
                           const columnWidthEstimate &estimate);
    // Sizes each text column as Qt's sizing to contents does, laying out only the column's
    // widest texts (in a hidden probe table of the table's style) instead of every cell, and at
    // most some 60 characters wide; the columns a long value cut.
    static QList<int> sizeColumnsToWidestTexts(QTableWidget *table, const QMap<int, quint16> &widths,
                                               const QMap<int, QString> &pictures, const columnWidthEstimate &estimate);
    // While the columns of a list on show are wider than its view, narrows the cut columns, the
    // widest first, down to their caption or a short text: a long value leaves the columns after
    // it in sight.
    static void keepColumnsInSight(QTableWidget *table, QList<int> cut);

signals:
    void OpenModal(int objId, int recId, int tabCode, bool copy);
    void Export();
    void Import();
    void SelRecordChanged(int recId, bool requestData);
    void Click(int recId);
    void DoubleClick(int recId);
    void DeleteRecord(int recId);
    void DeleteRecords(QString recList);
    void RequestData(Enums::RCode code, QByteArray data, bool wait);
    void PageChanged();

private slots:
    void btnCreateClicked();
    void btnMoreClicked();
    void moreContextMenu(const QPoint &point);
    void moreContextMenu();
    void listContextMenu(const QPoint &point);
    void listSelectionChanged();
    void listItemClicked(QTableWidgetItem *item);
    void listItemDoubleClicked(QTableWidgetItem *item);
    void deleteOne();
    void deleteAll();
    void gotoNextPage();
    void gotoPreviousPage();

private:
    void buildForm(bool editable);
    void setupColumns();
    void updateCounter();
    // Export and Import are enabled only while an owner handles them (Export also needs rows).
    void updateExchangeActions();
    int pageSize() const;

    WindowHost m_host;
    omObject *m_object;
    int m_objectId;
    bool m_editable;

    QTabWidget *m_tabs = nullptr;
    QWidget *m_buttonBar = nullptr;
    QPushButton *m_create = nullptr;
    QPushButton *m_more = nullptr;
    QTableWidget *m_table = nullptr;
    QWidget *m_paging = nullptr;
    QPushButton *m_prev = nullptr;
    QPushButton *m_next = nullptr;
    QLabel *m_counter = nullptr;
    QWidget *m_heightProbe = nullptr;
    QMenu *m_listMenu = nullptr;
    QMenu *m_moreMenu = nullptr;
    QAction *m_exportAction = nullptr;
    QAction *m_importAction = nullptr;

    QList<omField *> m_visibleFields;
    QStringList m_headers;
    // column -> the field name shown as the column's tool tip
    QMap<int, QString> m_pictureColumns;
    // column -> fixed width in pixels
    QMap<int, quint16> m_columnWidths;

    std::unique_ptr<rowColours> m_colours;
    QHash<QString, QIcon> m_iconCache;

    int m_totalCount = 0;
    int m_filteredCount = 0;
    int m_currentPage = 1;
    int m_pageCount = 1;
    int m_offset = 0;
    int m_selectedId = -1;
    bool m_clearing = false;

protected:
    // The counter reads "<rows> of <all records>" instead of "of <filtered records>".
    bool m_counterShowsTotal = false;
    QLabel *counter() const { return m_counter; }
};
