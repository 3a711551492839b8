/*
 * Keeps the state of one office export together, so that its steps share the same document, values
 * and awaited answer.
 */
#pragma once

#include "classes/TextFunc.h"
#include "office/DocumentValues.h"
#include "office/ExcelDocumentFiller.h"
#include "office/WordDocumentFiller.h"

#include <QTemporaryDir>

#include <memory>

// One running export: its office document and what its steps share.
class resultDocument
{
public:
    std::unique_ptr<WordDocumentFiller> word;
    std::unique_ptr<ExcelDocumentFiller> excel;
    int regionsLeft = 0;
    int regionTextLength = 0;
    ExcelDocumentFiller::Region region;
    DocumentValues values;
    TextFunc textFunc;
    // The folder is removed with this object, so its files must not be needed afterwards.
    QTemporaryDir barcodes;
    enum Awaiting { Nothing, ListRows, FilterValues };
    Awaiting awaiting = Nothing;

    // Word comes first if both are set; null if neither is. The caller does not own the result.
    OfficeDocumentFiller *filler() const
    {
        return word ? static_cast<OfficeDocumentFiller *>(word.get()) : excel.get();
    }
};

