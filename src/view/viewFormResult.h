#pragma once

#include "classes/Enums.h"
#include "host/WindowHost.h"
#include "view/viewForm.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class avFilterResult;
class formTemplates;
class avListResult;
class omForm;
class omFormRes;
class omObject;
class omField;
class omLinkTree;
class QTimer;
class resultDocument;

// The working view of a result form: its computed rows page by page with totals and
// post-calculations, the filter pane under them, record dialogs for the form's object and the
// deletion of its records. The form's calculation settings are checked once when the view is
// made; a form that fails shows one "Wrong conditions" box and never loads.
//
// Loading goes in stages driven by the answers: the filter pane's values (once per view), the
// result rows, the template list (once, for a project served elsewhere), then the end of the
// load, where a chosen template is looked up.
class viewFormResult : public viewForm
{
    Q_OBJECT
public:
    viewFormResult(const WindowHost &host, omForm *form);
    ~viewFormResult() override;
    using viewForm::AfterAddEdit;

    avListResult *listPane() const { return m_list; }
    avFilterResult *filterPane() const { return m_filter; }
    bool calculationsValid() const { return m_calculationsValid; }
    int loadStage() const { return m_loadStage; }
    int selectedRecordId() const override;
    void connectWorkArea(WorkArea *area, RequestHub *hub) override;
    // The result request of the current state, its parts joined.
    QString resultRequest() const;

    // --- Documents (viewFormResultExport.cpp)
    // A document export is running: its office document is open.
    bool exporting() const;
    // The columns of the form's documents: the link tree's fields (sn from 0), the resolved
    // Link-to-field fields after them (one number left out), the result fields, the
    // post-calculations.
    void prepareListColumns();
    omLinkTree *linkTree() const { return m_linkTree; }
    QMap<int, QPair<QString, int>> resultColumns;
    QMap<int, QPair<QString, int>> postCalcColumns;
    // The document data request (29, or 33 with a post-condition) for the columns left in the
    // link tree.
    QString exportOfficeListRequestText() const;
    // The filter placeholders of the pane's texts into replaceValues (those of text fields into
    // replaceTexts too); the ids of the object filters whose linked records' values are still to
    // be asked.
    QList<int> prepareFiltersReplaceHash(const QHash<int, QString> &filters);
    QHash<QString, QString> replaceValues;
    QSet<QString> replaceTexts;
    QHash<QString, QString> exportValues;
    QHash<QString, QStringList> exportValuesList;
    QString templatePath() const { return m_templatePath; }

signals:
    void OpenModal(int formId, int objId, int recId, QList<int> tabs, int activeTab, bool copy, int mainObjId);
    void OpenSdi(int objFormId, int recordId);
    // A chosen template is in place (in the form's folder or the cache) and can be filled.
    void TemplateReady(QString path);

public slots:
    // A record stored through the view's record dialog: the view reloads on it.
    void AfterAddEdit(bool isNewOrCopy, int objectId, int recordId, int subRecordId) override;
    void LoadData(int recordId, bool warn) override;
    void LoadData(int recordId) override;
    void LoadData();
    void LoadNext();
    void HandleAnswer(int code, QByteArray payload) override;
    void Clear() override;
    // A request of the view got an error answer or none: the next load starts again.
    void requestFailed(int code) override;
    // Takes a template chosen in the Documents dialog: the list is reloaded with the current
    // filters first, then the template is looked up.
    void exportToOfficeClicked(const QString &templateName);
    // Fills the template found or fetched for the chosen name and shows the document.
    void openTemplate(const QString &path);
    // Ends a running export: the document is closed unsaved, nothing is shown; a message, when
    // given, is shown as an error.
    void abortExport(const QString &message = QString());

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void openModal(int recordId, int tab);
    void deleteRecord(int objectId, int recordId);
    void applyFilter();

private slots:
    void documentProgressTimeout();

private:
    bool validateResultCalcs();
    QString filterRequestPart() const;
    // The id of the selected record as a template request names it; empty without one.
    QString selectedRecordText() const;

    // Documents
    void nextListRegion();
    void exportOfficeListResponse(const QString &answer);
    // The post-calculations' list columns, computed row by row from their operands' columns.
    void addPostCalcColumns(const QHash<QString, QStringList> &operandColumns);
    // The document's values learn which paths name fields and which of them hold dates.
    void describeDocumentFields();
    void pasteMainList();
    void restrictLinkTree(const QList<int> &columns);
    // What a template may name besides the filters' words: the object's fields, the form's
    // result fields and post-calculations, the project's constants.
    QSet<QString> namesInTemplates() const;
    // The totals of the document's rows: every row of the filter asked for with the columns
    // the list's totals read, and summed.
    void askTotalRows();
    void readTotalRows(const QString &answer);
    void processTotalsAndFilters();
    void exportOfficeFiltersResponse(const QString &answer);
    void processFields();
    void finishExport();
    // The user's Cancel of the overlay, looked at between the steps of an export: true when the
    // user cancelled; the export then ends with its document closed unsaved and no message.
    bool cancelledByUser();
    QString documentValue(const QString &raw, const omField *field, bool listColumn) const;
    void setProgressFormat(const QString &format, const QString &first, const QString &count);

    WindowHost m_host;
    omFormRes *m_form;
    omObject *m_object;
    avListResult *m_list = nullptr;
    avFilterResult *m_filter = nullptr;
    int m_recordToSelect = -1;
    bool m_calculationsValid = false;
    bool m_templatesAsked = false;
    int m_loadStage = 0;
    bool m_warn = false;
    formTemplates *m_templates = nullptr;

    omLinkTree *m_linkTree = nullptr;
    QTimer *m_documentProgressTimer = nullptr;
    QString m_progressFormat;
    QString m_progressFormName;
    QString m_progressRecordNo;
    QString m_progressRecordCount;
    QString m_templatePath;
    std::unique_ptr<resultDocument> m_document;
};
