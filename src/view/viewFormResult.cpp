/*
 * Joins a list pane, a filter pane and a template lookup into one view and turns their signals
 * into requests. RequestData carries a request out, HandleAnswer sorts the answers by code, and
 * LoadNext moves a load on to its next stage. Between these calls a load lives in m_loadStage,
 * m_recordToSelect and m_warn, which LoadData sets. A successful deletion and a changed filter
 * reload the list by the same path.
 */
#include "viewFormResult.h"

#include "OM/field/omObjField.h"
#include "OM/form/omFormRes.h"
#include "OM/form/omFormResResField.h"
#include "OM/form/omFormResResFieldCalc.h"
#include "OM/omLinkTree.h"
#include "OM/omObject.h"
#include "aFilter/avFilterResult.h"
#include "aList/avListResult.h"
#include "classes/Translator.h"
#include "data/dbHelper.h"
#include "data/requestText.h"
#include "documents/export/resultDocument.h"
#include "host/ProjectContext.h"
#include "host/StructureAccess.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "host/WorkArea.h"
#include "view/formTemplates.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

using namespace Enums;

// A form of another type makes the cast give null, and m_object then stays null without a lookup.
// The initialisers depend on m_form being declared before m_object.
viewFormResult::viewFormResult(const WindowHost &host, omForm *form)
    : viewForm(host.window, 2)
    , m_host(host)
    , m_form(dynamic_cast<omFormRes *>(form))
    , m_object(m_form ? host.structure->getObject(m_form->objectId) : nullptr)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("viewFormResult"));
    resize(400, 300);
    auto layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(4, 4, 4, 4);
    auto listAndFilter = new QVBoxLayout();
    listAndFilter->setObjectName(QStringLiteral("lv_ListFilter"));
    layout->addLayout(listAndFilter);
    if (m_form) {
        formId = m_form->id;
        objectId = m_form->objectId;
    }

    m_list = new avListResult(host, m_form, m_object);
    if (m_form && m_form->buttons.contains(FB_Delete))
        m_list->installEventFilter(this);
    connect(m_list, &avListResult::OpenModal, this, &viewFormResult::openModal);
    connect(m_list, &avListResult::DeleteRecord, this, &viewFormResult::deleteRecord);
    connect(m_list, &avListResult::PageChanged, this, qOverload<>(&viewFormResult::LoadData));
    connect(m_list, &avListResult::Goto, this, &viewFormResult::OpenSdi);
    connect(m_list, &avListResult::ExportToOffice, this, &viewFormResult::exportToOfficeClicked);
    listAndFilter->addWidget(m_list, 1);

    m_filter = new avFilterResult(host, m_form);
    connect(m_filter, &avFilterResult::FilterChanged, this, &viewFormResult::applyFilter);
    connect(m_filter, &avFilterResult::RequestData, this, &viewFormResult::RequestData);
    // The pane exists even without filters, because resultRequest and exportToOfficeClicked call
    // it regardless; it is then only hidden and kept out of the layout.
    if (!m_filter->isEmpty())
        listAndFilter->addWidget(m_filter, 0);
    else
        m_filter->hide();

    m_templates = new formTemplates(host, m_form, this);
    connect(m_templates, &formTemplates::RequestData, this, &viewFormResult::RequestData);
    connect(m_templates, &formTemplates::TemplateReady, this, &viewFormResult::TemplateReady);
    connect(m_templates, &formTemplates::TemplateReady, this, &viewFormResult::openTemplate);
    m_linkTree = new omLinkTree(host.structure);
    m_linkTree->setParent(this);
    m_documentProgressTimer = new QTimer(this);
    connect(m_documentProgressTimer, &QTimer::timeout, this, &viewFormResult::documentProgressTimeout);
    // A null form has to stop here, as validateResultCalcs reads m_form unchecked. While the
    // result is false, LoadData returns at once.
    m_calculationsValid = m_form && validateResultCalcs();
}

void viewFormResult::connectWorkArea(WorkArea *area, RequestHub *hub)
{
    viewForm::connectWorkArea(area, hub);
    connect(this, &viewFormResult::OpenModal, this,
            [this, area](int formId, int objId, int recId, QList<int> tabs, int activeTab, bool copy, int mainObjId) {
                area->openModal(this, formId, objId, recId, tabs, activeTab, copy, mainObjId, -1, false);
            });
    connect(this, &viewFormResult::OpenSdi, this, [area](int id, int recordId) { area->openSdi(id, recordId); });
}

int viewFormResult::selectedRecordId() const
{
    return m_list->selectedId();
}

QString viewFormResult::selectedRecordText() const
{
    return m_list->selectedId() == -1 ? QString() : QString::number(m_list->selectedId());
}

// Gives up at the first failure, so a form with several mistakes shows only one message. The
// sources of the result fields are checked first, then the post-condition.
bool viewFormResult::validateResultCalcs()
{
    auto fail = [this](const QString &text) {
        m_host.messages->showMessageBox(trc(QStringLiteral("Wrong conditions")), text, 0, this);
        return false;
    };
    omLinkTree tree(m_host.structure);
    const QString missingField = trc(QStringLiteral("Object \"%1\" doesn't have field \"%2\""));
    for (const omFormResResField *result : qAsConst(m_form->resultFields)) {
        if (result->sources.isEmpty())
            return fail(trc(QStringLiteral("Calculations not set for field \"%1\"")).arg(result->fullName()));
        for (const omFormResResFieldCalc *source : result->sources) {
            // An empty date condition passes only when resultKind is 1 or the result field's own
            // dateCondition is 1.
            if (source->dateCondition.isEmpty() && m_form->resultKind != 1) {
                if (result->dateCondition != 1)
                    return fail(trc(QStringLiteral("Condition by date not set for field \"%1\"")).arg(result->fullName()));
                continue;
            }
            omObject *object = m_host.structure->getObject(source->objectId);
            if (!object)
                return fail(trc(QStringLiteral("Object not found")));
            // Rebuilt for each source, so that a path left over from another object can't let a
            // wrong name pass. Of the object's own fields only switches, objects and dates are put
            // in.
            tree.clear();
            for (omField *field : qAsConst(object->fields)) {
                if (field->kind == FFT_Switch || field->kind == FFT_Object || field->kind == FFT_Date)
                    tree.build(object->id, field, QString(), QString(), -1, true);
            }
            if (!source->condition.isEmpty()) {
                for (const QString &term : source->condTerms()) {
                    const QStringList parts = omFormRes::splitCondition(term);
                    const QString name = parts.value(0);
                    if (tree.indexOfPath(name) < 0)
                        return fail(missingField.arg(object->fullName(), name));
                }
            }
            if (!source->dateCondition.isEmpty() && tree.indexOfPath(source->dateFieldName()) < 0)
                return fail(missingField.arg(object->fullName(), source->dateFieldName()));
        }
    }
    if (m_form->postCondition.isEmpty())
        return true;
    for (const QString &term : m_form->postCondTerms()) {
        const QStringList parts = omFormRes::splitCondition(term);
        const QString name = parts.value(0);
        // Either a result field or a post-calculation may stand on the left; fields of the object
        // are accepted only on the right, in brackets.
        if (!m_form->resultFieldByName(name) && !m_form->postCalcByName(name))
            return fail(trc(QStringLiteral("Form \"%1\" doesn't have result field \"%2\"")).arg(m_form->name, name));
        const QString value = parts.value(2).trimmed();
        if (value.startsWith(QLatin1Char('[')) && value.endsWith(QLatin1Char(']'))) {
            // "[Price]" has 7 characters, so mid(1, 5) leaves "Price".
            const QString path = value.mid(1, value.size() - 2);
            tree.clear();
            if (m_object) {
                for (omField *field : qAsConst(m_object->fields)) {
                    if (field->kind == FFT_Calculation || field->kind == FFT_Number)
                        tree.build(m_object->id, field, QString(), QString(), -1, true);
                }
            }
            if (tree.indexOfPath(path) < 0)
                return fail(missingField.arg(m_object ? m_object->fullName() : QString(), path));
            continue;
        }
        bool number = false;
        value.toDouble(&number);
        if (!number)
            return fail(trc(QStringLiteral("Right operand in condition must be a number or link to field")));
    }
    return true;
}

void viewFormResult::LoadData()
{
    LoadData(-1, false);
}

void viewFormResult::LoadData(int recordId)
{
    LoadData(recordId, false);
}

// The two shorter overloads end here with warn false. The checks that refuse a load stand before
// showProgress, because the progress is taken down in LoadNext, which a refused load never
// reaches.
void viewFormResult::LoadData(int recordId, bool warn)
{
    if (!m_form || objectId == 0 || !m_calculationsValid)
        return;
    if (m_host.project->isLocal())
        m_list->setDocumentsButtonVisible(m_templates->hasUsableTemplate());
    m_host.messages->showProgress(false, false);
    m_warn = warn;
    m_loadStage = 1;
    if (askFilterDataFirst(m_filter))
        return;
    m_loadStage = 2;
    // Has to be set before resultRequest runs, which reads it through filterRequestPart.
    // HandleAnswer uses it again to select the row when the answer comes.
    m_recordToSelect = recordId;
    // The code tells the two request layouts apart, and HandleAnswer passes the same distinction
    // on to FillData.
    emit RequestData(m_form->postCondition.isEmpty() ? RC_ReadResult : RC_ReadResultPostCond,
                     resultRequest().toUtf8());
}

QString viewFormResult::filterRequestPart() const
{
    return m_filter->filterPart(m_recordToSelect);
}

// The parts carry no names, so their order is their meaning and must not change. With a
// post-condition the operand paths join the columns and one more part, the operand names, follows
// them, which moves the later parts one place on.
QString viewFormResult::resultRequest() const
{
    QStringList columns{QString::number(m_list->objectId()) + Req::Element + QLatin1Char('0')};
    columns << m_list->columnPaths << m_list->colourOperandPaths() << m_list->gotoPaths << m_list->extraOperandPaths;
    QStringList parts{QString::number(m_list->objectId()), QString::number(m_form->id)};
    if (m_form->postCondition.isEmpty()) {
        parts << columns.join(Req::Item);
    } else {
        columns << m_list->postCondOperandPaths;
        parts << columns.join(Req::Item) << m_list->postCondOperandNames.join(Req::Item);
    }
    parts << filterRequestPart() << m_list->pagingRequestPart() << m_list->buildListRequest()
          << m_list->totalsRequestPart() << m_filter->getDateValue(true) << m_filter->periodText();
    return parts.join(Req::Part);
}

// Called after the rows and after the template list. With the rows in, the stage is 2: a project
// that isn't local asks for the templates once and waits at 3, and their answer brings it to 4.
// Otherwise the second increment skips that stage, from 2 straight to 4. Both ways end by hiding
// the progress and using a pending template.
void viewFormResult::LoadNext()
{
    const int stage = m_loadStage++;
    if (stage == 2) {
        if (!m_host.project->isLocal() && !m_templatesAsked) {
            m_templatesAsked = true;
            emit RequestData(RC_TemplatesList, QByteArray::number(m_form->id));
            return;
        }
        ++m_loadStage;
    }
    m_host.messages->hideProgress();
    if (m_templates->hasPending())
        m_templates->usePending(selectedRecordText());
}

void viewFormResult::HandleAnswer(int code, QByteArray payload)
{
    if (isHidden()) {
        // A document waiting for an answer the hidden view drops would stay open.
        abortExport();
        return;
    }
    const QString text = Req::payloadText(payload);
    switch (code) {
    case RC_ExportOfficeListResult:
    case RC_ExportOfficeListResultPostCond:
        exportOfficeListResponse(text);
        break;
    case RC_ExportOfficeFilters:
        exportOfficeFiltersResponse(text);
        break;
    case RC_FilterData:
        takeFilterData(m_filter, text);
        break;
    case RC_Del:
        // An empty answer means the record is gone, so the reload selects nothing; any other text
        // leaves the list as it is.
        if (text.isEmpty())
            LoadData(-1, false);
        break;
    case RC_TemplatesList:
        m_list->ProcessTemplatesList(payload);
        LoadNext();
        break;
    case RC_GetTemplate:
        m_templates->received(payload);
        break;
    case RC_Notify:
        qDebug() << "viewFormResult::RC_Notify, LoadData";
        LoadData(m_recordToSelect, false);
        break;
    case RC_ReadResult:
    case RC_ReadResultPostCond:
        m_list->FillData(text, m_recordToSelect, m_warn, code == RC_ReadResultPostCond);
        LoadNext();
        break;
    case RC_FilterTags:
        m_filter->setFilterTags(text);
        break;
    default:
        qDebug() << "viewFormResult::HandleAnswer unknown code" << code;
        break;
    }
}

// Stage 0 means no load is under way. abortExport gets no message, so a running export ends
// without a box of its own.
void viewFormResult::requestFailed(int code)
{
    qDebug() << "viewFormResult: request failed" << code << "at stage" << m_loadStage;
    forgetUnansweredFilterData();
    m_loadStage = 0;
    abortExport();
}

void viewFormResult::Clear()
{
    m_list->clearList();
}

void viewFormResult::AfterAddEdit(bool, int, int recordId, int)
{
    LoadData(recordId, false);
}

void viewFormResult::applyFilter()
{
    // Paging is reset first because LoadData builds the request from it straight away; with the
    // old page kept, a narrower filter could ask for a page past its end.
    m_list->resetPaging();
    LoadData(m_recordToSelect, false);
}

void viewFormResult::openModal(int recordId, int tab)
{
    emit OpenModal(m_form->id, objectId, recordId, m_form->editTabs, tab, false, -1);
}

void viewFormResult::deleteRecord(int objId, int recordId)
{
    // Without a record (or on the totals row) there is nothing to delete and nothing to ask.
    if (recordId == -1 || !m_object)
        return;
    if (!m_host.messages->confirmRecordDeletion())
        return;
    // The empty last part makes the request end in a separator: "a", "b" and an empty string join
    // to a, separator, b, separator.
    const QString request = QStringList{QString::number(objId), DB::TableName(m_object), QString::number(recordId),
                                        backLinksReset(m_object), m_list->currentRecordText(), QString()}
                                .join(Req::Part);
    emit RequestData(RC_Del, request.toUtf8());
}

// Installed on the list only when the form has the FB_Delete button, so the Delete key does
// nothing on other forms. Returning false lets the list still receive the key release.
bool viewFormResult::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        if (watched == m_list && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete)
            deleteRecord(objectId, m_list->selectedId());
        return false;
    }
    return QObject::eventFilter(watched, event);
}

// The name is chosen first so that it is pending when the reload ends and LoadNext looks for it.
// Without filters there is nothing to apply, and the template is used at once with the rows
// already shown.
void viewFormResult::exportToOfficeClicked(const QString &templateName)
{
    m_templates->choose(templateName);
    if (m_filter->isEmpty())
        m_templates->usePending(selectedRecordText());
    else
        m_filter->btnApplyClicked();
}
