#pragma once

#include "documents/templateCache.h"

// The office programs of this machine, as the program found them at start: the major versions of
// Word and Excel (-1 when not installed), whether an office suite is, and whether the ".ott"
// templates belong to LibreOffice. MainWindow keeps them.
class OfficeState
{
public:
    virtual ~OfficeState() = default;

    int wordVersion = -1;
    int excelVersion = -1;
    bool officeSuiteFound = false;
    bool ottIsLibreOffice = false;
    // As the template caches take them.
    templateCache::Suites officeSuites() const { return {wordVersion, excelVersion, officeSuiteFound}; }
};
