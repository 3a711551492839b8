#pragma once

#include "aFilter/areaFilter.h"

#include <QHash>
#include <QList>

class omFormLink;
class omFormLinkDateField;
class omFormLinkField;

// The filter pane of a link-form view: one row for each form field the form puts into its filter,
// preset with the form's initial values (a date range in days from today, a day and month, number
// conditions, a Switch variant, Combination items, an object's key text or the user's own value).
// Rows the form hides take part with their initial values and stay when the user clears the
// filter. A Link-to-field row filters the records through the chain of links to the field it
// shows. The view reads the entries (filters) for its list request and reloads on FilterChanged.
class avFilterLink : public areaFilter
{
    Q_OBJECT
public:
    avFilterLink(const WindowHost &host, omFormLink *form);

    // An object looked up for a preset text: -1 (no such record) filters on the record 0, which
    // none has, and marks the control, instead of dropping the condition.
    void setFilterControlValue(int key, const QString &value) override;
    // The shown filter of every row by its key, as a document shows it: a number or calculation
    // row "from;to" (empty when neither is set), a date row "begin;end;day;month" with the
    // month's name, an object row the chosen record's id (empty for none), any other row its
    // control's text.
    QHash<int, QString> filterTexts() const;

protected:
    QWidget *makeControl(int key, omField *field) override;
    QString controlValue(int key) const override;

private:
    void addFormRow(int key, omFormLinkField *formField, omField *field, const QString &label);
    QWidget *makeDateControl(int key, const omFormLinkDateField *date);
    // "begin;end;day;month": day numbers of the range, the day and the month number; empty when
    // all four are.
    QString dateValue(int key) const;

    omFormLink *m_form;
    // Date rows -> the form field that sets them up
    QHash<int, const omFormLinkDateField *> m_dateFields;
};
