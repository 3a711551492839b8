#pragma once

#include "classes/Enums.h"
#include "documents/fill/ExcelDocumentFiller.h"
#include "documents/fill/WordDocumentFiller.h"
#include "documents/templateVocabulary.h"
#include "host/WindowHost.h"
#include "office/OfficeObject.h"
#include "view/viewForm.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CardDocument;
class QTemporaryDir;
class TextFunc;
class omFormLinkChild;
class QSplitter;
class QTabWidget;
class QTimer;
class QVBoxLayout;
class avDetail;
class avFilterLink;
class avListLink;
class avSublist;
class omForm;
class omFormLink;
class omObject;

// The working view of a link form: on the left the paged record list of the form's object with
// the filter pane under it, on the right the read-only card of the selected record above one tab
// per child object, each with its child list. The view builds every request from its panes'
// pieces, sends it with RequestData and hands the answers that come back to the panes; it asks
// the main window for record dialogs with its OpenModal signals and hears back through
// AfterAddEdit and cancelModal.
//
// A project served by this program answers inside the emission of RequestData, so the view sets
// its state before every emission and relies on nothing after it.
//
// Its code is split by concern: construction, layout and splitters (viewFormLink.cpp); loading
// and answers (viewFormLinkLoad.cpp); record dialogs, equal links, deletion and summed fields
// (viewFormLinkRecords.cpp); attached files and templates (viewFormLinkFiles.cpp); documents: the
// driver and its stages (viewFormLinkExport.cpp), name tables, requests and answers
// (viewFormLinkExportRequests.cpp), placeholder values (viewFormLinkExportValues.cpp), Word and
// Writer (viewFormLinkWord.cpp), and Excel and Calc (viewFormLinkExcel.cpp).
class viewFormLink : public viewForm
{
    Q_OBJECT
public:
    viewFormLink(const WindowHost &host, omForm *form);
    ~viewFormLink() override;

    int selectedRecordId() const override { return currentRecordId; }
    void connectWorkArea(WorkArea *area, RequestHub *hub) override;

    // The record selected in the list (the main record); -1 none.
    int currentRecordId = -1;
    avListLink *listPane = nullptr;
    avDetail *cardPane = nullptr;
    avFilterLink *filterPane = nullptr;
    // child-list pane by its tab index
    QMap<int, avSublist *> sublists;
    bool childSplitterActive = false;
    // Step of the loading chain: 1 filter lookups, 2 list, 3 card or template list, 4 child list,
    // 5 and more: done.
    int loadStep = 0;
    int sublistSelectId = -1;

    // The request texts the view sends.
    QString listBatch() const;
    QString cardRequest(int recordId) const;
    // The filter pane's entries of the list request, without the record to select.
    QStringList filterItems() const;
    // The child list of the current tab; empty when there is none to ask for.
    QString childListRequest() const;
    // The condition that selects the children of the main record for a pane; empty when the
    // child object has no way to name it.
    QString childListFilter(const avSublist *pane) const;
    // The first child-list pane showing that object; null when none does.
    avSublist *findSublist(int objectId) const;
    QTabWidget *sublistTabs() const { return m_tabs; }

    // The template and template sub-folder of the last Documents choice, kept until the export
    // runs at the end of the loading chain.
    QString pendingTemplateName;
    QString pendingTemplateFolder;
    // Drives the progress text of a running export.
    QTimer *documentTimer = nullptr;

    // --- Documents of the form: a template filled with the listed records or the current card.
    // One export runs at a time; its state lives here from the template's opening to showing the
    // document or breaking off (abortExport). The stages continue one another: a project served
    // by this program answers inside RequestData, so a stage that sent a request goes on when the
    // answer's handler has already run the next stages; a remote answer runs them when it comes.
    // Close frees the kind's office objects (the document closes unsaved); it runs on every break-off.
    enum class ExportStage { Open, MainList, PasteMainList, ChildList, PasteChildList, Fields, Totals, Filters, Close };

    // The name tables of the form's object (display paths, fields, request paths, object index)
    // with the card's values and those of the records chosen in object-link filters.
    std::unique_ptr<CardDocument> exportTables;
    // One value per listed record, by placeholder key.
    QHash<QString, QStringList> exportValuesList;
    // The child list being exported: its name, its source object's tables and its values.
    QString currentChildName;
    std::unique_ptr<CardDocument> childTables;
    QHash<QString, QStringList> child_exportValuesList;
    // What the current step writes: texts, picture files and attached file names by placeholder.
    QHash<QString, QString> replaceHash;
    QHash<QString, QString> replaceHashImages;
    QHash<QString, QString> replaceHashFiles;
    QString templatePath;
    int templateType = -1;
    QString documentText;
    QStringList templatePlaceholders;
    int clipboardTextLength = 0;
    QString copiedRegionText;
    int childListSteps = 0;
    // Child lists whose region is in the document and still to be done, in the form's order.
    QList<omFormLinkChild *> childListQueue;
    QString progressFormat;
    QString progressListName;
    QString progressRecord;
    QString progressTotal;
    // The barcode pictures of the running export; they go with it.
    std::unique_ptr<QTemporaryDir> exportPictures;
    // The placeholders of the document kept for a picture larger than a page.
    QStringList refusedPictures;
    std::unique_ptr<TextFunc> textFunc;

    bool exportRunning() const { return m_exportRunning; }
    // The field name a region placeholder names: the text in its brackets, or for a function
    // the text between its first "(" and last ")" cut before a "="; null without ")".
    static QString placeholderFieldName(const QString &placeholder);

    // Driver
    void openTemplate();
    void templateReceived(const QByteArray &answer);
    // The opening of a filler: the overlay, the office reached, the template opened as a new
    // document and the name tables built; false when the export broke off at one of them.
    bool startDocument(const QString &program, const std::function<bool()> &reachOffice,
                       const std::function<OfficeDocumentFiller::Opening()> &open);
    // A list document cuts its main regions one after the other; a card document first fills
    // the child regions it holds, in the form's order, then asks for the card.
    void chooseRoad(int mainRegions, const std::function<bool(const QString &childName)> &hasChildRegion);
    // Hands a stage to the filler of the template's kind; nothing once the export has ended.
    void runStage(ExportStage stage);
    // A main list region is done: the next one is cut, or after the last the totals and
    // filters follow.
    void mainListDone();
    void processChildList(bool dropFirst);
    // The next child list: the back end copies the child's region (empty when the document has
    // none) and its records are asked for; after the last child the card is.
    void childListStep(const std::function<QString(const QString &child)> &copyRegion);
    // The stages the text and spreadsheet fillers share, each given its way to replace a
    // placeholder everywhere in the document.
    void totalsStage(const std::function<void(const QString &, const QString &)> &replace);
    void filtersStage(const std::function<void(const QString &, const QString &)> &replace);
    void downloadFilesUsedInTemplate();
    void makeTemplateContinue();
    // Breaks the running export off: the document closes unsaved, the automation, timer, pictures
    // and overlay go; a text is shown as an error box.
    void abortExport(const QString &why, const QString &message = QString());
    // The end of a shown document: overlay and pictures go, Documents is offered again.
    void finishExport();
    // The user's Cancel of the overlay, looked at between the steps of an export: true when the
    // user cancelled; the export has then been broken off without a message.
    bool cancelledByUser();
    void removeBarcodeImages();
    QString barcodeFolder() const;
    // The progress text of a loop, refreshed every second.
    void startProgress(const QString &format, const QString &listName, int total);
    static QString clipboardWarning();
    static QString clipboardBrokenText();

    // Name tables
    void collectExportNames();
    // Builds a table set and gives it the project's constants and pictures.
    void prepareTables(CardDocument *tables);
    // The source object id and table of a child list; (-1, null) when it has none.
    QPair<int, QString> collectChildExportFields(omFormLinkChild *child);
    static void keepFields(CardDocument *tables, const QList<int> &sns);
    // The sns of the tables whose name the placeholders use.
    static QList<int> usedSns(const CardDocument &tables, const QStringList &placeholders);

    // Requests and answers
    void sendCardExportRequest();
    void sendListExportRequest(const QStringList &recordIds);
    // The records of a list region: those the list shows when they are the whole filter, else
    // every record of the filter, a page at a time (its record ids, then their values), the
    // values of all pages gathered in exportValuesList. False when there is none.
    bool askListRecords();
    // The tag of the list requests of a list document's pages.
    static QString documentListTag();
    void sendListPageRequest();
    void listPageAnswered(const QString &answer);
    // Asks for the child list's rows with the fields the copied region names; nothing to ask goes on
    // to the next child list.
    void sendChildListExportRequest(omFormLinkChild *child, const QPair<int, QString> &source, const QString &regionText);
    // Registers the linked objects of the pending object-link filters and sends their values'
    // request; false when none names a record.
    bool sendFiltersExportRequest(const QList<int> &pending, const QHash<int, QString> &texts);
    void exportOfficeResponse(const QByteArray &answer);
    void exportOfficeListResponse(const QByteArray &answer);
    void exportOfficeChildListResponse(const QByteArray &answer);
    void exportOfficeFiltersResponse(const QByteArray &answer);

    // Placeholder values
    // The texts and pictures of the values the replace hashes hold, as the fillers take them:
    // project images, barcodes and attached pictures by their paths, attached text files by
    // their text.
    void sortValues(QHash<QString, QString> *texts, QHash<QString, QString> *pictures) const;
    void resolvePlaceholders(const templateVocabulary::Source &source, const QStringList &placeholders, bool forExcel);
    void prepareReplaceHashes(const QStringList &placeholders, bool listRow, bool forExcel);
    void prepareChildReplaceHashes(const QStringList &placeholders);
    QList<int> prepareFiltersReplaceHash(const QHash<int, QString> &texts);

    // Word (Writer too) and Excel (Calc too): the office layer's automation objects of the running
    // export, null outside one. Word's are the document filler's, Excel's the workbook filler's;
    // the band being exported is its region.
    QPointer<OfficeObject> wordApp;
    QPointer<OfficeObject> wordDoc;
    std::unique_ptr<WordDocumentFiller> wordFiller;
    QPointer<OfficeObject> excelApp;
    QPointer<OfficeObject> excelWorkbook;
    std::unique_ptr<ExcelDocumentFiller> excelBook;
    ExcelDocumentFiller::Region excelRegion;

    // Word, and Writer the same way
    void word_open(const QString &path);
    void word_processMainObjList();
    // Pastes the cut part once per record of the list or child list, each copy filled.
    void word_pasteRegion(const QString &listName, bool child);
    // After a step of the filler: false when the export goes on; else it has ended, cancelled by
    // the user, broken off by another program's use of the clipboard, or failed (why).
    bool word_ended(OfficeDocumentFiller::Filling filled, const QString &why);
    void word_processChildList();
    void word_processFields();
    void word_quit();

    // Excel, and Calc the same way
    void excel_open(const QString &path);
    // Every worksheet, the last first, activated; each returns false to stop the walk.
    void excel_forEachSheet(const std::function<bool(OfficeObject *sheet, int index)> &each);
    // The texts of the sheet's used area from A1, row by row.
    QList<QStringList> excel_sheetRows(OfficeObject *sheet);
    QStringList excel_usedCellTexts();
    void excel_replaceAll(const QString &what, const QString &replacement);
    void excel_fixQuotes();
    void excel_processTotals();
    void excel_processFilters();
    void excel_showDocument();
    void excel_quit();
    // Finds the band of the list into excelRegion (its marker rows go); false when a marker row
    // was not found or no row lies between them.
    bool excel_findBand(const QString &listName);
    // The band stands `copies` times (none: it goes); a clipboard changed since the band was
    // copied breaks the export off (false).
    bool excel_repeatBand(int copies);
    // Fills the copies of the band with the records of the list or child list being pasted.
    void excel_fillBand(const QString &listName, bool child);
    void excel_processMainObjList();
    void excel_pasteMainList();
    void excel_processChildList();
    void excel_pasteChildList();
    void excel_processFields();
    void excel_processDelFunction();

    // Every stage of a template of the kind enters here.
    void wordStage(ExportStage stage);
    void excelStage(ExportStage stage);

signals:
    void OpenModal(int formId, int objectId, int recordId, QList<int> tabs, int activeTab, bool copy, int mainObjectId,
                   int mainRecordId, bool silent);
    void OpenModalSub(int formId, int objectId, int recordId, QList<int> tabs, int activeTab, bool copy,
                      int mainObjectId, int mainRecordId);
    void OpenModalSubBatch(QList<int> childObjectIds, int mainObjectId, int mainRecordId);
    void OpenSdi(int objectOrFormId, int recordId);

public slots:
    void AfterAddEdit(bool isNewOrCopy, int savedObjectId, int recordId, int subRecordId) override;
    void LoadData(int recordId, bool warnIfMissing) override;
    void LoadData(int recordId) override;
    void LoadData();
    void LoadNext();
    void Clear() override;
    void HandleAnswer(int code, QByteArray payload) override;
    // The hub's request was answered with an error or not at all: the chain ends here.
    void requestFailed(int code) override;
    // Called by the main window when a download this view asked for has ended.
    void DownloadFilesReady(bool thumbnails, bool forTemplate) override;
    // Called by the main window when an upload this view asked for has ended.
    void UploadFilesReady(QStringList paths, bool succeeded);

private slots:
    void openModal(int formId, int objectId, int recordId, int tab, bool copy, int mainObjectId);
    void openModalSub(int objectId, int recordId);
    void openModalEqual(int objectId, int recordId);
    void cancelModal(int objectId, int recordId) override;
    void equalLinkSelect(int objectId, int recordId, const QString &text);
    void equalLinkEditExtraFields(int objectId, int recordId, bool deleteOnCancel);
    void listRecordChanged(int recordId, bool requestData);
    void listRecordDblClicked(int recordId);
    void subListRecordDblClicked(int objectId, int recordId);
    void deleteRecord(int objectId, int recordId);
    void deleteSublistRecord(int objectId, int recordId);
    void deleteSublistRecordReally(int objectId, int recordId);
    void tabSublistChanged(int index);
    void exportToOfficeClicked(const QString &templateName, const QString &folder);
    void exportToOffice();
    void applyFilter();
    void documentProgressTimeout();
    void downloadFiles(const QStringList &names, bool thumbnails, bool forTemplate);
    void downloadFiles(const QStringList &names, bool thumbnails);
    void fileChanged(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void makePanes();
    void restoreSplitters();
    void storeSplitters();
    QString splitterKey(const QSplitter *splitter) const;
    void clearSublists();
    void checkLocalTemplates();
    void handleBatch(const QString &text);
    void recalcSums(int savedObjectId, bool continueChain);
    void finishRecalc(bool continueChain);
    void reloadAfterSave(int objectId);
    void sumsRecalculated();
    void linkRowAdded(int newId);
    QList<int> childObjectsWithInitialRecords() const;
    // The link table of an equal-link object ("t<a>_<b>", smaller first); empty unless it has
    // exactly two in-link fields.
    QString linkTable(const omObject *linkObject) const;

    WindowHost m_host;
    omFormLink *m_form;
    omObject *m_object;

    QVBoxLayout *m_listFilterLayout = nullptr;
    QVBoxLayout *m_detailLayout = nullptr;
    QSplitter *m_splitterVer = nullptr;
    QSplitter *m_splitterHor = nullptr;
    QTabWidget *m_tabs = nullptr;
    bool m_templatesAsked = false;
    bool m_warnIfMissing = false;
    // The list batch asked for a card.
    bool m_cardAsked = false;
    bool m_deleteLinkOnCancel = false;
    int m_newLinkObjectId = -1;
    int m_newLinkRecordId = -1;
    // A silent store of the main record runs once per save, so a record whose sums feed its own
    // Calculation fields does not store itself without end.
    bool m_silentStoreDone = false;
    bool m_silentStoreRunning = false;
    QPointer<QWidget> m_filesAsker;
    bool m_exportRunning = false;
    // The template asked from the server.
    QString m_fetchName;
    QString m_fetchFolder;
    // The records a list request asked for, and the copies the paste stage makes.
    int m_listIdCount = 0;
    int m_pasteCount = 0;
    // The page of the filter's records a list region asks for (from 1; 0: those the list shows),
    // and the pages the filter had at the first one.
    int m_listPage = 0;
    int m_listPages = 0;
    // A page's request goes out from within the answer to the one before: it is sent once that
    // request has returned, so that a project served here is not asked ever deeper.
    bool m_sendingPage = false;
    bool m_pageWanted = false;
    void beginExport();
    QString formFolder() const;
    // A remote list document: the list regions still to be cut, and whether one was cut.
    int m_listRegionsLeft = 0;
    void setDocumentsEnabled(bool enabled);
    QString formName() const;
    QString m_iniPath;
};
