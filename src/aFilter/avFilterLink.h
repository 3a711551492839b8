#pragma once

#include "aFilter/areaFilter.h"

#include <QHash>
#include <QList>

class omFormLink;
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
    avFilterLink(MainWindow *mainWindow, omFormLink *form);

    QString getFilterValue(int rowId) const override;
    // An object looked up for a preset text: -1 (no such record) filters on the record 0, which
    // none has, and marks the control, instead of dropping the condition.
    void setFilterControlValue(int rowId, const QString &value) override;

protected:
    QWidget *makeControl(omField *field, int rowId, const QString &preset, int ownerObjectId) override;
    int entryKind(int rowId) const override;
    void clearControl(int rowId, QWidget *control) override;

private:
    void addFormRow(int rowId, omFormLinkField *formField, omField *field, const QString &label, int ownerObjectId);
    QWidget *makeDateControl(int rowId, const omFormLinkField *formField);
    QString dateValue(int rowId) const;
    // The object that holds the field a Link-to-field field finally shows; -1 when a step is missing.
    int ownerOfTarget(const omField *field) const;
    // The link chain of a Link-to-field row: one step per link from the form's object to the field
    // shown, the last carrying the row's value.
    QString linkPath(int rowId, const omObject *object, const omField *field, const QString &path) const;

    omFormLink *m_form;
    // row -> the form field that configured it (for a Link-to-field row, the one it wraps)
    QHash<int, omFormLinkField *> m_formFields;
    QList<int> m_linkRows;
    bool m_readingLink = false;
};
