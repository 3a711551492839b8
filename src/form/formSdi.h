#pragma once

#include "classes/Enums.h"
#include "host/WindowHost.h"
#include "host/WorkAreaWindow.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QSplitter;
class RecordDocumentExport;
class areaDetail;
class areaFilter;
class areaList;
class omField;
class omObject;

// The record window of one object: on the left the paged list of its records with the filter
// pane under it, on the right the read-only detail of the selected record with its attached
// files. It runs no SQL: it builds requests from its panes' pieces, sends them with RequestData
// and hands the answers that come back to HandleAnswer on to its panes. One list request
// brings both the page and the detail of the record the page selects.
//
// Its code is split by concern: construction, panes and splitter (formSdi.cpp); loading and
// answers (formSdiLoad.cpp); record operations and attached files (formSdiRecords.cpp); CSV
// export and import (formSdiCsv.cpp); documents of the current record are made by
// RecordDocumentExport.
class formSdi : public QWidget, public RecordWindow
{
    Q_OBJECT
    Q_PROPERTY(int selectedRecordId READ selectedRecordId)
public:
    formSdi(const WindowHost &host, omObject *object);
    ~formSdi() override;

    // The window's side of the work area (WorkAreaWindow, RecordWindow).
    QWidget *widget() override { return this; }
    void connectWorkArea(WorkArea *area, RequestHub *hub) override;
    // Empties the list and the detail (the connection to the data was lost); the window keeps
    // its state.
    void clearPanes() override;

    int selectedRecordId() const override { return m_recordId; }
    QString tableName() const { return m_tableName; }
    areaList *list() const { return m_list; }
    areaDetail *detail() const { return m_detail; }
    areaFilter *filter() const { return m_filter; }

    // Part 4 of the list sub-request: the filter pane's conditions and the record to select.
    QString buildFilterPart(int recordId) const;
    // The detail sub-request, for a record or (empty id) for the record the list selects.
    QString buildDetailRequest(int recordId) const;
    // The back-link items of a deletion: "<linked object>:<back-link field>:<field>:1" for each
    // Object field with a back-link field, joined by ";".
    QString backLinkItems() const;

signals:
    void OpenModal(int formId, int objId, int recId, QList<int> tabs, int activeTab, bool copy, int mainObjId);
    void OpenSdi(int objFormId, int recordId);
    void RequestData(Enums::RCode code, QByteArray data);

public slots:
    void AfterAddEdit(bool afterAdd, int objId, int recordId) override;
    void LoadData(int recordId, bool warnIfOutOfFilter) override;
    void LoadData();
    void LoadNext();
    void HandleAnswer(int code, QByteArray payload) override;
    void openModal(int objId, int recId, int tabCode, bool copy);
    void listRecordChanged(int recordId, bool requestData);
    void listRecordDblClicked(int recordId);
    void deleteRecord(int recordId);
    void deleteVisibleRecords(const QString &ids);
    void applyFilter();
    void downloadFiles(const QStringList &names, bool thumbnails, bool forTemplate);
    void downloadFiles(const QStringList &names, bool thumbnails);
    void fileChanged(const QString &path);
    // Called by the main window when a download this window asked for has ended.
    void DownloadFilesReady(bool thumbnails, bool forTemplate) override;
    // CSV: the export of the filtered, sorted records asks for a file and sends the request,
    // whose answer writes it; the import reads a file into the import dialog, whose text goes
    // out as the import request.
    void exportToCSV();
    void importFromCSV();
    void importData(int objectId, const QByteArray &text);
    // The current record's card filled into the object's template of that file name.
    void exportToOffice(const QString &templateName);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    // The list pane's shown fields, then its other fields; empty when one no longer exists.
    QList<const omField *> exportedFields() const;
    // False, after telling the user, for a separator the requests cannot carry.
    bool csvSeparatorUsable();
    void processExportCSVResponse(const QByteArray &payload);
    // The import's answer: the user is told how many lines were added, updated and skipped, and
    // why lines were skipped (a server's answer without the numbers tells nothing).
    void importAnswered(const QString &text);
    QString splitterKey() const;
    void sendDelete(const QString &ids);

    WindowHost m_host;
    omObject *m_object;
    int m_objectId;
    QString m_tableName;
    int m_recordId = -1;
    areaList *m_list = nullptr;
    areaDetail *m_detail = nullptr;
    areaFilter *m_filter = nullptr;
    bool m_filterDataRequested = false;
    bool m_templatesRequested = false;
    bool m_keepRecordOnFilter = true;
    // A detail was asked for in the request whose answer is awaited.
    bool m_detailRequested = false;
    int m_loadStep = 0;
    bool m_warnIfOutOfFilter = false;
    QList<int> m_editableTabs{1, 2, 3, 4, 5, 6, 7, 8};
    QSplitter *m_splitter = nullptr;
    QString m_iniPath;
    // The file of the CSV export whose answer is awaited.
    QString m_csvPath;
    RecordDocumentExport *m_documents = nullptr;
};
