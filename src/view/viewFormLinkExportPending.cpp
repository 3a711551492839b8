// The documents of a link form from Word and Excel templates are not made yet: such an export
// ends as soon as it starts. Their fillers take every stage here (wordStage, excelStage).
#include "viewFormLink.h"

void viewFormLink::wordStage(ExportStage stage)
{
    if (stage != ExportStage::Close)
        abortExport(QStringLiteral("Word templates are not filled yet"));
}

void viewFormLink::excelStage(ExportStage stage)
{
    if (stage != ExportStage::Close)
        abortExport(QStringLiteral("Excel templates are not filled yet"));
}
