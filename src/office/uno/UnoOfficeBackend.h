#pragma once

#include "UnoDocumentHost.h"
#include "office/OfficeBackend.h"

// The LibreOffice back end of the program: the bridge to the private office (UnoConnection), and
// its documents, made by the worker the office loads from this program's library (UnoWorkerWriter,
// UnoWorkerCalc), or through the bridge when the office cannot load it. Hosts the documents: a lost
// office ends the session's connection, finished documents are shown through OfficeStarter.
class UnoOfficeBackend : public OfficeBackend, public UnoDocumentHost
{
public:
    bool canStart() const override { return true; }
    bool connect(const QString &programFolder, const QString &pipeName, QString *error) override;
    bool isConnected() const override;
    void disconnect() override;
    void terminate() override;
    std::unique_ptr<WriterBackend> createWriter() override;
    std::unique_ptr<CalcBackend> createCalc() override;
    bool makesDocumentsInOffice() const override;

    void officeLost() override;
    QString shownFolder() override;
    QString shownFilePath(const QString &templateName, const QString &suffix) override;
    bool showFile(const QString &path, bool forEditing) override;
};
