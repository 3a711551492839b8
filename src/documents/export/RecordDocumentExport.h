#pragma once

#include "classes/Enums.h"
#include "classes/TextFunc.h"
#include "documents/CardDocument.h"
#include "documents/fill/OfficeDocumentFiller.h"
#include "documents/templateVocabulary.h"
#include "host/WindowHost.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ExcelDocumentFiller;
class QTemporaryDir;
class WordDocumentFiller;
class omObject;

// The record window's documents: the current record's card filled into one of the object's
// templates and shown in the office program of its kind. The road: the template is found in the
// object's template folder (a project served elsewhere fetches a missing one, code 20, into that
// folder as its cache); the card export request (code 15) asks for the values of every field the
// template can name; the answer's values resolve the template's placeholders into texts,
// pictures (barcodes drawn into a folder of this export's own) and attached files; the filler
// of the template's kind replaces them and shows the document, which then belongs to the user.
//
// Word and Writer templates are filled through the form documents' Word filler, Excel and Calc
// templates through their Excel filler. Without an office, or with a template that does not
// open, the user is told so.
//
// The window hands its answers 15 and 20 and the end of a file download to the export; the
// export's requests and downloads leave through its signals. Its code is split by concern: the
// road (RecordDocumentExport.cpp), Word and Writer (RecordDocumentExportWord.cpp), Excel and
// Calc (RecordDocumentExportExcel.cpp).
class RecordDocumentExport : public QObject
{
    Q_OBJECT
public:
    // The text of an attached ".txt" file in the system's 8-bit code page, up to its first zero
    // byte; null when it cannot be read. Shared with the link-form documents.
    static QString attachedText(const QString &path);
    static bool isPictureSuffix(const QString &suffix);
    // The attached files that placeholders name (plain file names in the folder): a picture's
    // path goes to pictures, a text file's text to texts; a name that is a path, or a file of
    // any other kind, leaves its placeholder (a diagnostic line says why).
    static void sortAttachedFiles(const QHash<QString, QString> &files, const QString &folder,
                                  QHash<QString, QString> *texts, QHash<QString, QString> *pictures);

    RecordDocumentExport(const WindowHost &host, omObject *object, QObject *parent);
    ~RecordDocumentExport() override;

    // A template chosen by its file name for the record; rowKey is the list's first cell of the
    // record, which a server's template request carries.
    void start(const QString &templateName, int recordId, const QString &rowKey);
    // Answer 20: the fetched template.
    void templateReceived(const QByteArray &answer);
    // Answer 15: the record's values.
    void cardAnswered(const QByteArray &answer);
    // The attached files the template shows were fetched.
    void filesDownloaded();

    QString templatePath() const { return m_templatePath; }
    int templateKind() const { return m_templateKind; }
    const CardDocument &card() const { return m_card; }
    const templateVocabulary::ReplaceHashes &hashes() const { return m_hashes; }
    // The folder of this export's barcode pictures; empty when there is none (any more).
    QString barcodeFolder() const;

signals:
    void RequestData(Enums::RCode code, QByteArray data);
    // Attached files to fetch into the project's "_files" folder before the filling goes on.
    void DownloadFiles(QStringList names);

private:
    QString projectFolder() const;
    QString resourceFolder() const;
    QString filesFolder() const;
    void sendCardRequest();
    void prepareReplaceHashes(const QStringList &placeholders);
    void downloadFilesUsedInTemplate();
    void continueOfficeExport();
    // Ends the export: the overlay goes and so do the barcode pictures; a text is shown as an
    // error box.
    void finish(const QString &message = QString());
    // The absolute path of an attached file named by a record, or empty for a name that is not
    // one plain file name.
    QString attachedFile(const QString &name) const;
    // True when the filler opened the template; else the export ends, the user told why.
    bool documentOpened(OfficeDocumentFiller::Opening opened);
    // The card's texts and pictures as a filler takes them: project images and attached
    // pictures by their absolute paths (those that are no file left out), attached text files
    // by their text.
    void cardValues(QHash<QString, QString> *texts, QHash<QString, QString> *pictures, bool attachedFiles = true) const;

    // Word and Writer
    void makeWord();
    void wordCreateDocument();
    void quitWord();

    // Excel and Calc
    void makeExcel();
    void excelCreateDocument();
    void quitExcel();

    WindowHost m_host;
    omObject *m_object;
    CardDocument m_card;
    TextFunc m_textFunc;
    templateVocabulary::ReplaceHashes m_hashes;
    std::unique_ptr<QTemporaryDir> m_barcodes;
    // The placeholders of the document kept for a picture larger than a page.
    QStringList m_refusedPictures;
    QString m_templateName;
    QString m_templatePath;
    int m_templateKind = Enums::TT_None;
    int m_recordId = -1;

    std::unique_ptr<WordDocumentFiller> m_word;
    std::unique_ptr<ExcelDocumentFiller> m_excel;
};
