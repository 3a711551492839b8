#pragma once

#include "aFilter/filterParam.h"
#include "classes/Enums.h"

#include <QByteArray>
#include <QHash>
#include <QMultiHash>
#include <QPair>
#include <QStringList>
#include <QWidget>

class MainWindow;
class QFormLayout;
class QLineEdit;
class omField;
class omObject;

// The filter pane of an object's records: one row for each field marked for the filter whose
// kind has a filter control, with Apply and Clear. Its owner (a record window or a record picker)
// reads the conditions (filters), puts them into its list request and reloads on FilterChanged;
// the pane never sends a list request itself. Object-link filters with a preset text are
// resolved to records by the filter-values request the owner sends once (filterDataRequest).
class areaFilter : public QWidget
{
    Q_OBJECT
public:
    areaFilter(MainWindow *mainWindow, omObject *object, const filterParams &params);

    // The pane has no row.
    bool isEmpty() const;

    // The current conditions: field kind -> "field id||.value"; a tags field has one entry per
    // tag.
    QMultiHash<int, QString> filters;
    // The conditions as the filter part of a list request: "kind||,condition" joined by "||:",
    // and, for a record to select, the selection entry "100||,<record>||.-1" after them.
    QString filterPart(int recordToSelect = -1) const;

    // The value one row's control gives for its condition; empty for none.
    virtual QString getFilterValue(int fieldId) const;
    // Rebuilds the conditions; with notify tells FilterChanged or, when nothing changed, DblEnter.
    void collectFilters(bool notify);
    // Rewrites typed dates in the configured form and checks every range; false (with the edits
    // marked) for a date that cannot be read or a begin after its end.
    bool checkDates();
    // The lookups of object-link filters with a preset text, joined by "||;"; empty for none.
    QString filterDataRequest() const;
    void setFilterValues(const QString &answer);
    virtual void setFilterControlValue(int fieldId, const QString &value);
    void setTagValues(const QString &answer);

    // The control of a field; the begin edit of a date range.
    QWidget *control(int fieldId) const;

signals:
    void FilterChanged();
    void DblEnter();
    void RequestData(Enums::RCode code, QByteArray data);

public slots:
    void btnApplyClicked();
    void btnClearClicked();
    void dateTextEdited();
    void objFilterClicked();
    void linkObjSelect(int fieldId, int id, const QString &text);

protected:
    // The frame alone: the owner adds the rows.
    areaFilter(MainWindow *mainWindow, omObject *object);

    bool eventFilter(QObject *watched, QEvent *event) override;

    // One row keyed by rowId: its label and the control the field's kind decides, preset with a
    // Switch variant, an Object key text or Combination items (comma-separated); a tags control
    // lists the tags of the field in ownerObjectId. Null (and no row) for a kind without a
    // control.
    QWidget *addRow(int rowId, omField *field, const QString &label, const QString &preset, int ownerObjectId,
                    bool focus);
    virtual QWidget *makeControl(omField *field, int rowId, const QString &preset, int ownerObjectId);
    QWidget *makeDateRange(int rowId);
    // The kind an entry of a row travels under: its field's kind.
    virtual int entryKind(int rowId) const;
    // Empties one control for Clear.
    virtual void clearControl(int rowId, QWidget *control);
    QLineEdit *dateEdit(int fieldId, bool begin) const;
    int dayOf(const QString &text) const;

    MainWindow *m_mainWindow;
    omObject *m_object;
    // row -> the field whose kind decides its control
    QHash<int, omField *> m_fields;
    QMultiHash<int, QWidget *> m_controls;
    // The rows in their order.
    QList<int> m_rowFields;
    QStringList m_filterDataItems;
    QFormLayout *m_filterLayout = nullptr;
    // Apply, Clear and the filter values tell FilterChanged also when the entries stayed the same.
    bool m_notifyUnchanged = false;

private:
    void buildFrame();
    void addFilterField(omField *field, bool focus);
    QWidget *makeSwitch(omField *field, const QString &preset);
    QWidget *makeObjectFilter(omField *field, int rowId, const QString &preset);
    QString presetOf(const QString &initial, const QString &paramIn) const;

    filterParams m_params;
    // The conditions of the last collection in the order they were made: (kind, condition).
    QList<QPair<int, QString>> m_conditions;
    bool m_suppressDblEnter = true;
};
