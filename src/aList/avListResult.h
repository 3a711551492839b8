#pragma once

#include "host/WindowHost.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLayout;
class QMenu;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;
class ctrlTotal;
class omField;
class omFormRes;
class omObject;
class rowColours;

// The list of a result form: one page of the form's rows with the object's fields marked for the
// list, the result fields the request engine computes and the post-calculations the pane computes
// from each row, the totals of fields, result fields and post-calculations (under the list or as
// a bold last row), go-to actions to linked records and row colours. Everything the rows need is
// worked out once from the form; the view builds the result request from the pane's pieces and
// hands the answer to FillData. The pane sends no request itself.
class avListResult : public QWidget
{
    Q_OBJECT
public:
    avListResult(const WindowHost &host, omFormRes *form, omObject *object);
    ~avListResult() override;

    // A result answer of six parts: record count, filtered count, page, rows, field totals,
    // result totals. allRows: the answer holds every remaining row (a post-condition was applied
    // by the engine), of which the pane shows the page holding the record to select, else its
    // current page.
    void FillData(const QString &answer, int recordIdToSelect, bool warn, bool allRows = false);

    int objectId() const { return m_objectId; }
    // The request pieces.
    QString buildListRequest() const;
    QString pagingRequestPart();
    QString totalsRequestPart() const;
    QStringList columnPaths;
    QStringList colourOperandPaths() const;
    QStringList gotoPaths;
    QStringList extraOperandPaths;
    QStringList extraOperandNames;
    QStringList postCondOperandPaths;
    QStringList postCondOperandNames;

    int selectedId() const { return m_selectedId; }
    QString currentRecordText() const;
    void resetPaging();
    void clearList();
    void updatePaging();
    void setDocumentsButtonVisible(bool visible);
    void ProcessTemplatesList(const QByteArray &answer);
    // The post-calculation step of one row: per post-calculation in form order, its formula with
    // the row's operands put in (names of the object's fields and of result fields to their
    // plain values, an empty one as 0), calculated and shown with its decimals; empty for zero
    // or what does not calculate. sums, when given, adds the results of those with totals.
    QStringList postCalcTexts(const QHash<QString, QString> &operands, QHash<QString, double> *sums = nullptr) const;
    // The names of the object's fields the post-calculations read (result fields are the others).
    QStringList postCalcFieldOperands() const;
    // The totals of a document's rows, given as the plain values of their columns (the object's
    // fields and the result fields by name, one value per row): every total of the list, under
    // it or in its totals row, by its placeholder "[total.<key>]", to its sum over the rows
    // written with its decimals, "." the locale's decimal point; a total of the totals row that
    // is zero, and every total of no row, is empty, as the list shows them.
    QHash<QString, QString> totalsOfRows(const QHash<QString, QStringList> &columns, int rows) const;
    // Those placeholders to their decimals.
    QHash<QString, int> totalsDecimals() const;
    // The names of the object's fields those totals read (summed, or operands of summed
    // post-calculations); the result fields are read always.
    QStringList totalsFieldOperands() const;

    QStringList availableTemplates;
    // Per post-calculation "[<full name>]", the texts of its cells in row order.
    QHash<QString, QStringList> postCalcValues;
    // Column key -> text of the totals row.
    QMap<QString, QString> totalsRowTexts;

    int page() const { return m_page; }
    int pageCount() const { return m_pageCount; }
    int filteredPageCount() const { return m_filteredPageCount; }
    int totalCount() const { return m_totalCount; }
    int filteredCount() const { return m_filteredCount; }
    QTableWidget *table() const { return m_table; }
    bool hasTotalsRow() const;
    QList<ctrlTotal *> totalControls() const;

signals:
    void OpenModal(int recordId, int tab);
    void DeleteRecord(int objectId, int recordId);
    void PageChanged();
    void Goto(int targetId, int recordId);
    // A template was chosen in the Documents dialog.
    void ExportToOffice(QString templateName);

private slots:
    void gotoActionTriggered();
    void btnCreateClicked();
    void btnEditClicked();
    void btnDocumentsClicked();
    void listContextMenu(const QPoint &point);
    void listSelectionChanged();
    void listItemDoubleClicked(QTableWidgetItem *item);
    void deleteOne();
    void gotoNextPage();
    void gotoPreviousPage();

private:
    struct RowTotal
    {
        int id;
        int decimals;
    };
    struct Row
    {
        int recordId;
        QStringList cells;
    };

    void buildForm();
    void setupFields();
    void setupPostCalcs();
    void setupResultColumns();
    void setupPostCondition();
    void setupMenu();
    int pageSize() const;
    bool fillRow(int row, const Row &data, int recordIdToSelect, const QHash<QString, QString> &pictures,
                 QHash<QString, double> *sums);
    void applyPostCondition();
    void fillTotals(const QStringList &fieldValues, const QStringList &resultValues, const QHash<QString, double> &sums);
    QString localNumber(double value, int decimals) const;

    WindowHost m_host;
    omFormRes *m_form;
    omObject *m_object;
    int m_objectId;

    QPushButton *m_create = nullptr;
    QPushButton *m_edit = nullptr;
    QToolButton *m_documents = nullptr;
    QTableWidget *m_table = nullptr;
    QPushButton *m_prev = nullptr;
    QPushButton *m_next = nullptr;
    QLabel *m_counter = nullptr;
    QWidget *m_heightProbe = nullptr;
    QLayout *m_totalsLayout = nullptr;
    QMenu *m_menu = nullptr;

    QList<omField *> m_columnFields;
    QList<int> m_candidateIds;
    QStringList m_headers;
    QStringList m_headerKeys;
    QMap<int, quint16> m_columnWidths;
    QMap<int, QString> m_pictureColumns;
    QHash<QString, int> m_postCalcColumns;

    // Every total of the list with its key and decimals; inRow: one of the totals row, else one
    // under the list.
    void eachTotal(const std::function<void(const QString &key, int decimals, bool inRow)> &take) const;
    static QString totalPlaceholder(const QString &key);
    QList<QPair<int, ctrlTotal *>> m_fieldTotals;
    QList<ctrlTotal *> m_resultTotals;
    QList<ctrlTotal *> m_postCalcTotals;
    QMap<QString, RowTotal> m_fieldRowTotals;
    QMap<QString, RowTotal> m_resultRowTotals;
    QMap<QString, RowTotal> m_postCalcRowTotals;
    QHash<QString, int> m_postCalcTotalKinds;

    QList<int> m_operandFieldIds;
    QList<int> m_operandResultFieldIds;
    QList<int> m_gotoFieldIds;
    QHash<int, int> m_gotoTargetIds;
    QHash<int, QHash<int, int>> m_gotoTargets;
    std::unique_ptr<rowColours> m_colours;
    QHash<QString, QIcon> m_iconCache;

    int m_page = 1;
    int m_totalCount = 0;
    int m_filteredCount = 0;
    int m_pageCount = 1;
    int m_filteredPageCount = 1;
    int m_offset = 0;
    int m_selectedId = -1;
};
