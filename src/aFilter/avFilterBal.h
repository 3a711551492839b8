#pragma once

#include "aFilter/areaFilter.h"

#include <QHash>
#include <QString>

class omFormBal;

// The filter pane of a balance form: one row per filter field of the form (String, Switch,
// Composite and Object), started with the form's initial values; a user value named by the form
// replaces the initial text of String and Object rows. Hidden rows still apply their values and
// keep them on Clear. Every collection the user asks for tells FilterChanged.
class avFilterBal : public areaFilter
{
    Q_OBJECT
public:
    avFilterBal(const WindowHost &host, omFormBal *form);

    void setFilterTags(const QString &answer) { setTagValues(answer); }
    // The text of every row as a document shows it, by field id, unset rows included: String and
    // Composite the typed text (tags joined by ", "), Switch the chosen item, Object the chosen
    // record's id; empty when not set.
    QHash<int, QString> filterValuesForExport() const;
};
