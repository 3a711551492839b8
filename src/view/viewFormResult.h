#pragma once

#include "classes/Enums.h"
#include "view/viewForm.h"

#include <QList>
#include <QString>

class MainWindow;
class avFilterResult;
class formTemplates;
class avListResult;
class omForm;
class omFormRes;
class omObject;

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
    viewFormResult(MainWindow *mainWindow, omForm *form);
    using viewForm::AfterAddEdit;

    avListResult *listPane() const { return m_list; }
    avFilterResult *filterPane() const { return m_filter; }
    bool calculationsValid() const { return m_calculationsValid; }
    int loadStage() const { return m_loadStage; }
    int selectedRecordId() const override;
    // The result request of the current state, its parts joined.
    QString resultRequest() const;

signals:
    void OpenModal(int formId, int objId, int recId, QList<int> tabs, int activeTab, bool copy, int mainObjId);
    void OpenSdi(int objFormId, int recordId);
    // A chosen template is in place (in the form's folder or the cache) and can be filled.
    void TemplateReady(QString path);

public slots:
    // A record stored through the view's record dialog: the view reloads on it.
    void AfterAddEdit(bool isNewOrCopy, int objectId, int recordId, int subRecordId) override;
    void LoadData(int recordId, bool warn);
    void LoadData(int recordId) override;
    void LoadData();
    void LoadNext();
    void HandleAnswer(int code, QByteArray payload) override;
    void Clear() override;
    // A request of the view got an error answer or none: the next load starts again.
    void requestFailed(int code);
    // Takes a template chosen in the Documents dialog: the list is reloaded with the current
    // filters first, then the template is looked up.
    void exportToOfficeClicked(const QString &templateName);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void openModal(int recordId, int tab);
    void deleteRecord(int objectId, int recordId);
    void applyFilter();

private:
    bool validateResultCalcs();
    QString filterRequestPart() const;

    MainWindow *m_mainWindow;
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
};
