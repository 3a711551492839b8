#pragma once

#include "classes/Enums.h"
#include "view/viewForm.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

class MainWindow;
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
// (viewFormLinkRecords.cpp); attached files and templates (viewFormLinkFiles.cpp).
class viewFormLink : public viewForm
{
    Q_OBJECT
public:
    viewFormLink(MainWindow *mainWindow, omForm *form);
    ~viewFormLink() override;

    int selectedRecordId() const override { return currentRecordId; }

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

signals:
    void OpenModal(int formId, int objectId, int recordId, QList<int> tabs, int activeTab, bool copy, int mainObjectId,
                   int mainRecordId, bool silent);
    void OpenModalSub(int formId, int objectId, int recordId, QList<int> tabs, int activeTab, bool copy,
                      int mainObjectId, int mainRecordId);
    void OpenModalSubBatch(QList<int> childObjectIds, int mainObjectId, int mainRecordId);
    void OpenSdi(int objectOrFormId, int recordId);

public slots:
    void AfterAddEdit(bool isNewOrCopy, int savedObjectId, int recordId, int subRecordId) override;
    void LoadData(int recordId, bool warnIfMissing);
    void LoadData(int recordId) override;
    void LoadData();
    void LoadNext();
    void Clear() override;
    void HandleAnswer(int code, QByteArray payload) override;
    // The hub's request was answered with an error or not at all: the chain ends here.
    void requestFailed(int code);
    // Called by the main window when a download this view asked for has ended.
    void DownloadFilesReady(bool thumbnails, bool forTemplate);
    // Called by the main window when an upload this view asked for has ended.
    void UploadFilesReady(QStringList paths, bool succeeded);

private slots:
    void openModal(int formId, int objectId, int recordId, int tab, bool copy, int mainObjectId);
    void openModalSub(int objectId, int recordId);
    void openModalEqual(int objectId, int recordId);
    void cancelModal(int objectId, int recordId);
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
    void exportToOfficeClicked(const QString &templateName);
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

    MainWindow *m_mainWindow;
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
    QString m_iniPath;
};
