#pragma once

#include <QString>

class OfficeObject;

// The search the Word document exports make with Word's Find object.
class OfficeFind
{
public:
    // A search by the find's properties, literal and forwards, matching case and whole words when
    // exact; true when something is found (the find's range is then what was found).
    static bool wordFind(OfficeObject *find, const QString &text, int wrap, bool exact);
};
