#pragma once

#include <QList>
#include <QString>

// A named value handed from a record dialog to the record picker and its filter pane: the name
// is the p_out name of a field of the dialog; the pane presets its Switch and Object filters
// whose p_in equals it.
struct filterParam
{
    QString name;
    // A field kind code (Enums::FormFieldType).
    int kind = -1;
    QString value;
};

using filterParams = QList<filterParam>;
