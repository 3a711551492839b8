#pragma once

#include "aFilter/areaFilter.h"

#include <QPair>

class QDateEdit;
class omFormRes;
class omFormResField;

// The filter pane of a result form: the date of a form computed for a date, or the start and
// end of one computed for a period, then one row per filter field of the form (String, Number,
// Calculation, Switch, Object, Combination, and Link-to-field fields by the kind of the field
// they show), started with the form's initial values. A Link-to-field row gives its condition as
// the chain of links that leads to the shown field. Hidden rows still apply their values and
// keep them on Clear; the dates take effect on the next load.
class avFilterResult : public areaFilter
{
    Q_OBJECT
public:
    avFilterResult(MainWindow *mainWindow, omFormRes *form);

    // The date as a day number (forRequest) or as the configured date format; empty without one.
    QString getDateValue(bool forRequest) const;
    // "<start>:<end>" in day numbers; empty without a period.
    QString periodText() const;
    void setFilterTags(const QString &answer) { setTagValues(answer); }

    QDateEdit *dateEdit() const { return m_dateEdit; }
    QDateEdit *periodStartEdit() const { return m_periodStart; }
    QDateEdit *periodEndEdit() const { return m_periodEnd; }

private:
    QDateEdit *addDateRow(const QString &label);

    omFormRes *m_form;
    QDateEdit *m_dateEdit = nullptr;
    QDateEdit *m_periodStart = nullptr;
    QDateEdit *m_periodEnd = nullptr;
};
