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

    // The value one field's control gives for its condition; empty for none.
    QString getFilterValue(int fieldId) const;
    // Rebuilds the conditions; with notify tells FilterChanged or, when nothing changed, DblEnter.
    void collectFilters(bool notify);
    // Rewrites typed dates in the configured form and checks every range; false (with the edits
    // marked) for a date that cannot be read or a begin after its end.
    bool checkDates();
    // The lookups of object-link filters with a preset text, joined by "||;"; empty for none.
    QString filterDataRequest() const;
    void setFilterValues(const QString &answer);
    void setFilterControlValue(int fieldId, const QString &value);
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
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addFilterField(omField *field, bool focus);
    QWidget *makeControl(omField *field);
    QWidget *makeDateRange(omField *field);
    QWidget *makeSwitch(omField *field);
    QWidget *makeObjectFilter(omField *field);
    QString presetOf(const QString &initial, const QString &paramIn) const;
    QLineEdit *dateEdit(int fieldId, bool begin) const;
    int dayOf(const QString &text) const;

    MainWindow *m_mainWindow;
    omObject *m_object;
    filterParams m_params;
    QHash<int, omField *> m_fields;
    QMultiHash<int, QWidget *> m_controls;
    // The fields with a row, in the object's field order.
    QList<int> m_rowFields;
    // The conditions of the last collection in the order they were made: (kind, condition).
    QList<QPair<int, QString>> m_conditions;
    QStringList m_filterDataItems;
    bool m_suppressDblEnter = true;
    QFormLayout *m_filterLayout = nullptr;
};
