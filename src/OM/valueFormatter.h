#pragma once

#include <QString>

class omField;
class omObject;
class omStructureLookup;

// fieldDisplay::formatValue for many values of one field, as a list column shows them: the links
// of an Object or a Link to field are followed once, when the formatter is made.
class valueFormatter
{
public:
    valueFormatter(const omStructureLookup *structure, const omObject *object, const omField *field, bool blankZero,
                   bool noGroupSeparator);

    QString text(const QString &raw) const;

private:
    const omField *m_shown = nullptr;
    bool m_blankZero = false;
    bool m_noGroupSeparator = false;
    // No object or field: values are shown as stored.
    bool m_kept = false;
    // An empty Link to field that shows a number reads 0.
    bool m_emptyIsZero = false;
};
