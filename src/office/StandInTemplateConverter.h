#pragma once

#include "data/OfficeTemplateConverter.h"

// Converts documents through the Word and Excel applications the program's own office stands in
// for (OfficeObject): Word's Find replaces in the whole document, Excel's Replace in every cell
// of every worksheet, the last sheet first, so that the template opens on the first.
class StandInTemplateConverter : public OfficeTemplateConverter
{
public:
    bool convertWord(const QString &source, const QString &target, const Pairs &pairs) override;
    bool convertExcel(const QString &source, const QString &target, const Pairs &pairs) override;

    // The one the program installs.
    static StandInTemplateConverter *instance();
};
