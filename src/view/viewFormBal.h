#pragma once

#include "classes/Enums.h"
#include "classes/TextFunc.h"
#include "documents/fill/ExcelDocumentFiller.h"
#include "documents/templateVocabulary.h"
#include "host/WindowHost.h"
#include "view/viewForm.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class BalanceDocument;
class WordDocumentFiller;
class QSplitter;
class QTemporaryDir;
class QTimer;
class avCardBal;
class avFilterBal;
class formTemplates;
class avListBal;
class omForm;
class omFormBal;
class omObject;

// The working view of a balance form: the records of the form's object with the filter pane
// under them on the left, and on the right the balance card of the record selected in the list:
// the records of the form's source objects that refer to it, with income, expense and the
// running balance. The splitter between the two keeps its place per form in the project ini.
//
// Loading goes in stages driven by the answers: the filter pane's values (once per view), the
// list page, the template list (once, for a project served elsewhere), the card of the current
// record, then the end of the load, where a chosen template is looked up.
//
// The view also makes documents from the form's Word and Excel templates: every list region of a
// template is repeated once per row of the balance card, the filters and the records chosen in
// object filters fill their placeholders, and the document is shown. That export lives in its own
// files: the road (viewFormBalExport.cpp), Word (viewFormBalWord.cpp) and Excel
// (viewFormBalExcel.cpp).
class viewFormBal : public viewForm
{
    Q_OBJECT
public:
    viewFormBal(const WindowHost &host, omForm *form);
    ~viewFormBal() override;

    avListBal *listPane() const { return m_list; }
    avFilterBal *filterPane() const { return m_filter; }
    avCardBal *cardPane() const { return m_card; }
    QSplitter *splitter() const { return m_splitter; }
    int currentRecord() const { return m_currentRecord; }
    int loadStage() const { return m_loadStage; }
    int selectedRecordId() const override;
    void connectWorkArea(WorkArea *area, RequestHub *hub) override;
    // One entry per source object the card can read, in ascending source id.
    QStringList balanceSpec;
    QString listRequest();
    QString buildCardRequest() const;

    // --- Document export
    // The template chosen in the Documents dialog, waiting for the reload to end.
    QString pendingTemplateName;
    // The template of the running (or last) export.
    QString templatePath;
    const BalanceDocument &document() const { return *m_document; }

signals:
    void OpenSdi(int objFormId, int recordId);
    // A chosen template is in place (in the form's folder or the cache) and can be filled.
    void TemplateReady(QString path);

public slots:
    void LoadData(int recordId, bool warn) override;
    void LoadData(int recordId) override;
    void LoadData();
    void LoadNext();
    void HandleAnswer(int code, QByteArray payload) override;
    void Clear() override;
    // A request of the view got an error answer or none: the next load starts again.
    void requestFailed(int code) override;
    // Takes a template chosen in the Documents dialog: list and card are reloaded with the
    // current filters first, then the template is looked up.
    void exportToOfficeClicked(const QString &templateName);
    // Looks the pending template up and opens it, or asks the server for it.
    void exportToOffice();
    // Starts Word or Excel with the template at templatePath (Writer and Calc templates take their
    // ways); other kinds make nothing.
    void openTemplate();
    // Answer 18: the values of the records chosen in object filters, then the fields.
    void exportOfficeFiltersResponse(const QByteArray &answer);
    // Fills the placeholders outside the regions, removes the "Del(" rows and shows the document.
    void processFields();

private slots:
    void listRecordChanged(int recordId, bool load);
    void applyFilter();
    void templateReady(const QString &path);
    void documentProgressTimeout();

private:
    void prepareBalanceSpec();
    QString splitterKey() const;

    WindowHost m_host;
    omFormBal *m_form;
    omObject *m_object;
    avListBal *m_list = nullptr;
    avFilterBal *m_filter = nullptr;
    avCardBal *m_card = nullptr;
    QSplitter *m_splitter = nullptr;
    QString m_iniPath;
    int m_currentRecord = -1;
    bool m_templatesAsked = false;
    int m_loadStage = 0;
    bool m_warn = false;
    formTemplates *m_templates = nullptr;

    // --- Document export (viewFormBalExport.cpp)
    QString projectFolder() const;
    QString resourceFolder() const;
    bool isWordTemplate() const;
    // A Word document or an Excel workbook is open for the running export.
    bool exporting() const;
    // The base object's fields, the project's constants and images for a new export; false when
    // the object has no field.
    bool prepareDocument();
    // Values of the placeholders: of the current card row (row >= 0) or of the fields outside
    // the regions; cellMode keeps a one-digit function result as text in a worksheet.
    void prepareReplaceHashes(const QStringList &placeholders, int row, bool cellMode);
    // The placeholders of the document kept for a picture larger than a page.
    QStringList m_refusedPictures;
    // The pictures of m_hashes as absolute paths, those without a file left out.
    QHash<QString, QString> existingPictures() const;
    // The texts and pictures of one card row for a region's placeholders.
    OfficeDocumentFiller::RowResolver cardRowValues(bool cellMode);
    // After the office was asked for a new document from the template: true when it is open,
    // otherwise the export ends with what went wrong.
    bool documentOpened(OfficeDocumentFiller::Opening opened);
    // After the copies of a region were filled: true when all went in, otherwise the export has
    // ended (with a message when another program took the clipboard).
    bool regionFilled(OfficeDocumentFiller::Filling filled);
    // "Field n of N" for the fields' progress text.
    std::function<void(int done, int total)> fieldProgress();
    // After the fields outside the regions were filled: true when the document is to be shown,
    // its deletions carried out; otherwise the export has ended.
    bool fieldsFilled(OfficeDocumentFiller *filler, bool filled);
    // The filter placeholders of the document (replaced by the caller's step), then the filter
    // values request or, without one, the fields.
    void processFilters(const std::function<void(const QHash<QString, QString> &, const QSet<QString> &textFields)> &replace);
    // Ends a running export without a document: the office program quits, the overlay goes and
    // a message, when given, is shown as an error.
    void abortExport(const QString &message = QString());
    // The user's Cancel of the overlay, looked at between the steps of an export: true when the
    // user cancelled; the export has then ended, its document closed unsaved, without a message.
    bool cancelledByUser();
    // The end of an export: the overlay goes and so do the barcode pictures.
    void finishExport();
    void startDocumentProgress(const QString &textTemplate, const QString &arg1, const QString &arg2,
                               const QString &arg3);
    void stopDocumentProgress();

    // --- Word (viewFormBalWord.cpp)
    void word_open();
    bool word_processMainList();
    bool word_pasteMainList();
    void word_processFields();
    void word_showDocument();
    void word_quit();

    // --- Excel (viewFormBalExcel.cpp)
    void excel_open();
    bool excel_processBalTable();
    bool excel_pasteMainList();
    void excel_processFields();
    void excel_showDocument();
    void excel_quit();

    std::unique_ptr<BalanceDocument> m_document;
    TextFunc m_textFunc;
    templateVocabulary::ReplaceHashes m_hashes;
    std::unique_ptr<QTemporaryDir> m_barcodes;
    QTimer *m_documentProgressTimer = nullptr;
    QString m_progressTextTemplate;
    QString m_progressArg1;
    QString m_progressArg2;
    QString m_progressArg3;
    // The length of the region's text the office clipboard holds while its copies are made.
    int m_copiedTextLength = 0;
    std::unique_ptr<WordDocumentFiller> m_wordDoc;
    std::unique_ptr<ExcelDocumentFiller> m_excelBook;
    // The Excel region being repeated.
    ExcelDocumentFiller::Region m_excelRegion;
};
