#pragma once

#include "classes/Enums.h"
#include "view/viewForm.h"

#include <QString>
#include <QStringList>

class MainWindow;
class QSplitter;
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
class viewFormBal : public viewForm
{
    Q_OBJECT
public:
    viewFormBal(MainWindow *mainWindow, omForm *form);
    ~viewFormBal() override;

    avListBal *listPane() const { return m_list; }
    avFilterBal *filterPane() const { return m_filter; }
    avCardBal *cardPane() const { return m_card; }
    QSplitter *splitter() const { return m_splitter; }
    int currentRecord() const { return m_currentRecord; }
    int loadStage() const { return m_loadStage; }
    int selectedRecordId() const override;
    // One entry per source object the card can read, in ascending source id.
    QStringList balanceSpec;
    QString listRequest();
    QString buildCardRequest() const;

signals:
    void OpenSdi(int objFormId, int recordId);
    // A chosen template is in place (in the form's folder or the cache) and can be filled.
    void TemplateReady(QString path);

public slots:
    void LoadData(int recordId, bool warn);
    void LoadData(int recordId) override;
    void LoadData();
    void LoadNext();
    void HandleAnswer(int code, QByteArray payload) override;
    void Clear() override;
    // A request of the view got an error answer or none: the next load starts again.
    void requestFailed(int code);
    // Takes a template chosen in the Documents dialog: list and card are reloaded with the
    // current filters first, then the template is looked up.
    void exportToOfficeClicked(const QString &templateName);

private slots:
    void listRecordChanged(int recordId, bool load);
    void applyFilter();

private:
    void prepareBalanceSpec();
    QString splitterKey() const;

    MainWindow *m_mainWindow;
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
};
