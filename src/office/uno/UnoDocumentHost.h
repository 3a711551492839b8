#pragma once

#include <QString>

// What a document of the UNO back end hands to the program around it: a lost office, and the
// file of a finished document to show. In the program's own process that is the session and the
// desktop (UnoOfficeBackend); inside the office it is the worker, which passes both on to the
// program with its answer (UnoWorker).
class UnoDocumentHost
{
public:
    virtual ~UnoDocumentHost() = default;
    virtual void officeLost() = 0;
    // The folder of finished documents, and where one made from the template goes in it, before
    // it is shown.
    virtual QString shownFolder() = 0;
    virtual QString shownFilePath(const QString &templateName, const QString &suffix) = 0;
    // Shows the stored file: as a new document made from it, or to edit in place.
    virtual bool showFile(const QString &path, bool forEditing) = 0;
};
