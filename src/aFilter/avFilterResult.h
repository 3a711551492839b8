#pragma once

#include "aFilter/areaFilter.h"
#include "control/ctrlDateEdit.h"

#include <QPair>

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
    avFilterResult(const WindowHost &host, omFormRes *form);

    // The date as a day number (forRequest) or as the configured date format; empty without one.
    // The dates are read as the editors show them: a date being typed is taken first.
    QString getDateValue(bool forRequest) const;
    // "<start>:<end>" in day numbers; empty without a period.
    QString periodText() const;
    void setFilterTags(const QString &answer) { setTagValues(answer); }

    QDateEdit *dateEdit() const { return m_dateEdit; }
    QDateEdit *periodStartEdit() const { return m_periodStart; }
    QDateEdit *periodEndEdit() const { return m_periodEnd; }

private:
    ctrlDateEdit *addDateRow(const QString &label);
    // Takes the dates being typed in the editors, as leaving them does.
    void takeTypedDates() const;

    omFormRes *m_form;
    ctrlDateEdit *m_dateEdit = nullptr;
    ctrlDateEdit *m_periodStart = nullptr;
    ctrlDateEdit *m_periodEnd = nullptr;
};
