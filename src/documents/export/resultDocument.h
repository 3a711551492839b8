#pragma once

#include "classes/TextFunc.h"
#include "documents/fill/DocumentValues.h"
#include "documents/fill/ExcelDocumentFiller.h"
#include "documents/fill/WordDocumentFiller.h"

#include <QDir>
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
    // The region being filled names a post-calculation.
    bool postCalcRows = false;
    ExcelDocumentFiller::Region region;
    DocumentValues values;
    TextFunc textFunc;
    QTemporaryDir barcodes;
    // The placeholders kept for a picture larger than a page, told once the document shows.
    QStringList refusedPictures;
    // The project's "_resource" folder: project images are named in it.
    QString imageFolder;
    enum Awaiting { Nothing, ListRows, TotalRows, FilterValues };
    Awaiting awaiting = Nothing;
    // The totals of the document's rows, once they are read; asked only when the template
    // names one.
    bool namesTotals = false;
    bool totalsRead = false;
    QHash<QString, QString> totals;

    // Picture files as absolute paths: a project image's name taken in the image folder, a
    // barcode's path as it is.
    QHash<QString, QString> picturePaths(QHash<QString, QString> pictures) const
    {
        for (QString &file : pictures)
            file = QDir(imageFolder).absoluteFilePath(file);
        return pictures;
    }

    OfficeDocumentFiller *filler() const
    {
        return word ? static_cast<OfficeDocumentFiller *>(word.get()) : excel.get();
    }
};

