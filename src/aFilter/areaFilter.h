#pragma once

#include "aFilter/filterParam.h"
#include "classes/Enums.h"
#include "host/WindowHost.h"

#include <QByteArray>
#include <QHash>
#include <QMultiHash>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QWidget>

class QFormLayout;
class QLineEdit;
class omField;
class omObject;
struct omNumberConditions;

// The filter pane of an object's records: one row for each field marked for the filter whose
// kind has a filter control, with Apply and Clear. Its owner (a record window or a record picker)
// reads the conditions (filters), puts them into its list request and reloads on FilterChanged;
// the pane never sends a list request itself. Object-link filters with a preset text are
// resolved to records by the filter-values request the owner sends once (filterDataRequest).
class areaFilter : public QWidget
{
    Q_OBJECT
public:
    areaFilter(const WindowHost &host, omObject *object, const filterParams &params);

    // The pane shows no row: it has none, or only hidden ones.
    bool isEmpty() const;

    // The current conditions: field kind -> "field id||.value"; a tags field has one entry per
    // tag.
    QMultiHash<int, QString> filters;
    // The conditions as the filter part of a list request: "kind||,condition" joined by "||:",
    // and, for a record to select, the selection entry "100||,<record>||.-1" after them.
    QString filterPart(int recordToSelect = -1) const;

    // The value a row gives for its condition; empty for none. A Link-to-field row (kind
    // FFT_LinkToField in m_keyKinds) gives the chain of links from the pane's object to the field
    // it shows, the last step carrying the control's value.
    QString getFilterValue(int key) const;
    // Every row's text as a document shows it, set or not, by the id of the field it filters:
    // String and Composite the typed text (a tags row its tags), Number and Calculation
    // "first;second" when a bound is set, Date "begin;end;day;month" (this pane has no day or
    // month, so those parts are empty), Switch the chosen item, Object the chosen record's id,
    // Combination the chosen items joined by ", ", a Link-to-field row its condition.
    QHash<int, QString> filterValuesForExport() const;
    // Rebuilds the conditions; with notify tells FilterChanged or, when nothing changed, DblEnter.
    void collectFilters(bool notify);
    // Takes the dates being typed in the date editors, rewrites typed dates in the configured
    // form and checks every range; false (with the edits marked) for a date that cannot be read
    // or a begin after its end.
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
    // The frame alone: the panes of the forms add their own rows.
    struct FrameOnly
    {
    };
    areaFilter(const WindowHost &host, omObject *object, FrameOnly);

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Adds the row of a key (the id of the field it filters) whose control is made for field;
    // the control, or null when the field's kind has none. A hidden row still applies its value.
    QWidget *addFilterField(int key, omField *field, const QString &label, bool focus, bool hidden = false);
    // The control of a row by its field's kind; Number and Calculation rows only for the keys
    // of m_numberConditions.
    virtual QWidget *makeControl(int key, omField *field);
    // The value of a row's own control.
    virtual QString controlValue(int key) const;
    QWidget *makeDateRange(int key);
    QLineEdit *dateEdit(int fieldId, bool begin) const;
    // The day number of a date in the configured format; -1 when it cannot be read.
    int dayOf(const QString &text) const;
    // The object that holds the field a Link-to-field field of the pane's object finally shows
    // (the field itself when it is no Link-to-field); null when a step is missing.
    const omObject *shownObject(const omField *field) const;
    QFormLayout *filterLayout() const { return m_filterLayout; }
    omField *rowField(int key) const { return m_fields.value(key); }
    // The keys with a row, in row order.
    const QList<int> &rowKeys() const { return m_rowFields; }
    // The initial text of a Switch or Object row: the text the pane was given for its key, else
    // the field's own initial text (replaced by a preset value named by paramIn).
    QString initialOf(int key, const QString &fieldInitial, const QString &paramIn) const;

    WindowHost m_host;
    omObject *m_object;
    // Initial texts of rows by key, given by a form (Combination rows: items joined by commas).
    QHash<int, QString> m_initials;
    // The Number and Calculation rows of a form with their initial conditions (may be null).
    QHash<int, const omNumberConditions *> m_numberConditions;
    // The kind a row's conditions go under when it is not its field's kind.
    QHash<int, int> m_keyKinds;
    // The object that holds a row's field when it is not the pane's object.
    QHash<int, int> m_keyObjects;
    // FilterChanged after every collection asked to tell, also when nothing changed.
    bool m_alwaysNotify = false;
    // The controls of each row (a date row: each of its edits).
    QMultiHash<int, QWidget *> m_controls;

private:
    QWidget *makeSwitch(int key, omField *field);
    QWidget *makeObjectFilter(int key, omField *field);
    void buildFrame();
    QString linkChain(int key, const omObject *object, const omField *field, QString chain) const;

    filterParams m_params;
    QHash<int, omField *> m_fields;
    // The keys with a row, in row order.
    QList<int> m_rowFields;
    // Rows that are hidden: Clear leaves their values.
    QSet<int> m_hiddenKeys;
    // The conditions of the last collection in the order they were made: (kind, condition).
    QList<QPair<int, QString>> m_conditions;
    QStringList m_filterDataItems;
    bool m_suppressDblEnter = true;
    QFormLayout *m_filterLayout = nullptr;
};
