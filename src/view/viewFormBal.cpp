/*
 * Shows a list of records beside a card with the balance of the selected one, and loads both
 * through a chain of requests. LoadData asks for the filter lookups if needed and then for the
 * list; each list, card or template answer reaches HandleAnswer, which fills the pane and calls
 * LoadNext for the next step. m_loadStage records how far the chain has come, so it must be set
 * before a request goes out. Selecting a record enters the chain at the card step, while a filter
 * or page change starts it again.
 */
#include "viewFormBal.h"

#include "OM/form/omFormBal.h"
#include "OM/form/omFormBalObj.h"
#include "OM/omObject.h"
#include "aDetail/avCardBal.h"
#include "aFilter/avFilterBal.h"
#include "aList/avListBal.h"
#include "classes/Translator.h"
#include "classes/iniFile.h"
#include "data/dbHelper.h"
#include "data/requestText.h"
#include "documents/BalanceDocument.h"
#include "documents/fill/WordDocumentFiller.h"
#include "host/ProjectContext.h"
#include "host/StructureAccess.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "host/WorkArea.h"
#include "view/formTemplates.h"

#include <QDebug>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

using namespace Enums;

namespace {

// A column path one nesting level down, as a card entry carries it.
QString nestedPath(const QString &columnPath)
{
    // The order matters: Element must become SubValue before Pair becomes Element. A Pair b
    // Element c turns into a Element b SubValue c; the other way round, both separators would end
    // as SubValue.
    return QString(columnPath).replace(Req::Element, Req::SubValue).replace(Req::Pair, Req::Element);
}

} // namespace

// m_form is null when the form passed in is not a balance form, and m_object then is null too.
// m_object is derived from m_form, so m_form has to be initialized first.
viewFormBal::viewFormBal(const WindowHost &host, omForm *form)
    : viewForm(host.window, 2)
    , m_host(host)
    , m_form(dynamic_cast<omFormBal *>(form))
    , m_object(m_form ? host.structure->getObject(m_form->objectId) : nullptr)
    , m_iniPath(host.project->projectIniPath())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("viewFormBal"));
    resize(400, 300);
    if (m_form) {
        formId = m_form->id;
        objectId = m_form->objectId;
    }
    auto layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout_3"));
    layout->setSpacing(3);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("splitterHor"));
    auto left = new QWidget(m_splitter);
    left->setObjectName(QStringLiteral("verticalLayoutWidget"));
    auto listBase = new QVBoxLayout(left);
    listBase->setObjectName(QStringLiteral("lv_ListBase"));
    listBase->setContentsMargins(0, 0, 0, 0);
    auto right = new QWidget(m_splitter);
    right->setObjectName(QStringLiteral("verticalLayoutWidget_2"));
    auto listBalance = new QVBoxLayout(right);
    listBalance->setObjectName(QStringLiteral("lv_ListBalance"));
    listBalance->setContentsMargins(0, 0, 0, 0);
    m_splitter->addWidget(left);
    m_splitter->addWidget(right);
    layout->addWidget(m_splitter);

    m_list = new avListBal(host, m_form, m_object);
    connect(m_list, &areaList::SelRecordChanged, this, &viewFormBal::listRecordChanged);
    connect(m_list, &areaList::PageChanged, this, qOverload<>(&viewFormBal::LoadData));
    listBase->addWidget(m_list, 1);

    // Connected also when it shows nothing: its hidden filters may still ask for values.
    m_filter = new avFilterBal(host, m_form);
    connect(m_filter, &areaFilter::FilterChanged, this, &viewFormBal::applyFilter);
    connect(m_filter, &areaFilter::RequestData, this, &viewFormBal::RequestData);
    if (!m_filter->isEmpty())
        listBase->addWidget(m_filter, 0);
    else
        m_filter->hide();

    m_card = new avCardBal(host, m_form, m_object);
    connect(m_card, &avCardBal::ExportToOffice, this, &viewFormBal::exportToOfficeClicked);
    listBalance->addWidget(m_card, 1);

    // The key contains formId and the splitter's object name, so both must be set by now. The
    // state is restored after the two panes are added, since it describes their sizes.
    if (!m_iniPath.isEmpty()) {
        const QByteArray state = openIniFile(m_iniPath)->value(QStringLiteral("Splitters/") + splitterKey()).toByteArray();
        if (!state.isEmpty())
            m_splitter->restoreState(state);
    }
    m_templates = new formTemplates(host, m_form, this);
    connect(m_templates, &formTemplates::RequestData, this, &viewFormBal::RequestData);
    connect(m_templates, &formTemplates::TemplateReady, this, &viewFormBal::templateReady);
    m_document = std::make_unique<BalanceDocument>(host.structure, m_object);
    m_documentProgressTimer = new QTimer(this);
    connect(m_documentProgressTimer, &QTimer::timeout, this, &viewFormBal::documentProgressTimeout);
    prepareBalanceSpec();
}

// The splitter is a child widget and is deleted only by the base destructor, so its state can
// still be read here.
viewFormBal::~viewFormBal()
{
    if (!m_iniPath.isEmpty())
        openIniFile(m_iniPath)->setValue(QStringLiteral("Splitters/") + splitterKey(), m_splitter->saveState());
}

// Form 12 gives viewFormBal_12_splitterHor, so each form keeps its own pane sizes.
QString viewFormBal::splitterKey() const
{
    return QStringLiteral("viewFormBal_%1_").arg(formId) + m_splitter->objectName();
}

void viewFormBal::connectWorkArea(WorkArea *area, RequestHub *hub)
{
    viewForm::connectWorkArea(area, hub);
    // The connection ends with this view, but the lambda holds the work area as a plain pointer,
    // which must stay valid as long as OpenSdi can be emitted.
    connect(this, &viewFormBal::OpenSdi, this, [area](int id, int recordId) { area->openSdi(id, recordId); });
}

int viewFormBal::selectedRecordId() const
{
    return m_list->selectedId();
}

// Builds one entry per source from ids and column paths, joined by Req::Pair. A source on object 5
// through link field 9 starts with 5, 9 and 5 SubValue 0, followed by the date path, the money
// path if there is one, and the extra columns that exist.
void viewFormBal::prepareBalanceSpec()
{
    balanceSpec.clear();
    if (!m_form)
        return;
    // The sources in ascending object id; one whose object, link or date field is gone is left out.
    for (const omFormBalObj *source : qAsConst(m_form->sources)) {
        avCardBal::SourceColumns columns;
        if (!avCardBal::sourceColumns(m_host, m_form, source, &columns))
            continue;
        const omObject *object = columns.object;
        QStringList items{QString::number(source->objectId), QString::number(source->linkFieldId),
                          QString::number(source->objectId) + Req::SubValue + QLatin1Char('0'),
                          nestedPath(m_host.structure->fieldColumnPath(object, columns.date, QString()))};
        if (columns.money)
            items << nestedPath(m_host.structure->fieldColumnPath(object, columns.money, QString()));
        for (const omField *extra : qAsConst(columns.extras)) {
            if (extra)
                items << nestedPath(m_host.structure->fieldColumnPath(object, extra, QString()));
        }
        balanceSpec << items.join(Req::Pair);
    }
}

// The filter part depends on m_currentRecord, so LoadData sets that before it builds the request.
QString viewFormBal::listRequest()
{
    return m_list->listRequest(DB::TableName(m_object), m_filter->filterPart(m_currentRecord));
}

QString viewFormBal::buildCardRequest() const
{
    // With no record set, as after a page change, the card follows the record the list has
    // selected.
    const QString record = m_currentRecord != -1 ? QString::number(m_currentRecord) : m_list->getSelectedId();
    return QStringList{QString::number(objectId), QStringLiteral("C"), record, balanceSpec.join(Req::Item)}.join(Req::Part);
}

void viewFormBal::LoadData()
{
    LoadData(-1, false);
}

void viewFormBal::LoadData(int recordId)
{
    LoadData(recordId, false);
}

// Starts the chain: stage 1 waits for the filter lookups, stage 2 for the list. Without a form or
// object nothing is requested, and a list without columns ends the load at once and hides the
// progress again.
void viewFormBal::LoadData(int recordId, bool warn)
{
    if (!m_form || objectId == 0 || !m_object)
        return;
    // A local project can tell at once whether a template is usable; otherwise LoadNext asks for
    // the list of templates.
    if (m_host.project->isLocal())
        m_card->setDocumentsButtonVisible(m_templates->hasUsableTemplate());
    m_host.messages->showProgress(false, false);
    m_warn = warn;
    m_loadStage = 1;
    if (askFilterDataFirst(m_filter))
        return;
    m_loadStage = 2;
    m_currentRecord = recordId;
    if (m_list->listColumnIds.isEmpty()) {
        m_host.messages->hideProgress();
        return;
    }
    emit RequestData(RC_ReadList, listRequest().toUtf8());
}

// Moves to the next step after an answer. From stage 2 it asks for the templates and waits at 3,
// but only once and only for a project that is not local; otherwise it goes straight to 4. At 4 it
// requests the card. The card's answer raises the stage to 5, which hides the progress and starts
// an export that was waiting for the data.
void viewFormBal::LoadNext()
{
    const int stage = m_loadStage++;
    if (stage == 2) {
        if (!m_host.project->isLocal() && !m_templatesAsked) {
            m_templatesAsked = true;
            emit RequestData(RC_TemplatesList, QByteArray::number(m_form->id));
            return;
        }
        // Skips the wait for templates: the stage is 3 here and becomes 4, so the card step below
        // runs in the same call.
        ++m_loadStage;
    }
    if (m_loadStage == 4) {
        if (!m_list->isEmpty()) {
            emit RequestData(RC_ReadList, buildCardRequest().toUtf8());
            return;
        }
        // An empty list has no record to ask about, so the card is emptied and the chain finishes
        // without another request.
        m_card->clearCard();
        ++m_loadStage;
    }
    m_host.messages->hideProgress();
    if (!pendingTemplateName.isEmpty())
        exportToOffice();
}

void viewFormBal::HandleAnswer(int code, QByteArray payload)
{
    if (isHidden())
        return;
    const QString text = Req::payloadText(payload);
    switch (code) {
    case RC_ReadList:
        // One answer may carry several blocks, each starting with its kind: L for the list, C for
        // the card. LoadNext is called once after all of them, so the stage advances per answer
        // and not per block.
        for (const QString &block : Req::splitDrop(text, Req::Batch)) {
            const QString kind = Req::splitKeep(block, Req::Part).first();
            if (kind == QLatin1String("L"))
                m_list->FillData(block, m_currentRecord, m_warn);
            else if (kind == QLatin1String("C"))
                m_card->FillData(block);
        }
        LoadNext();
        break;
    case RC_FilterData:
        // No LoadNext here: setting the filter values is what starts the load again, by way of
        // applyFilter.
        takeFilterData(m_filter, text);
        break;
    case RC_TemplatesList:
        m_card->ProcessTemplatesList(payload);
        LoadNext();
        break;
    case RC_GetTemplate:
        m_templates->received(payload);
        break;
    case RC_ExportOfficeFilters:
        exportOfficeFiltersResponse(payload);
        break;
    case RC_Notify:
        qDebug() << "viewFormBal::RC_Notify, LoadData";
        LoadData(m_currentRecord, false);
        break;
    case RC_FilterTags:
        m_filter->setFilterTags(text);
        break;
    default:
        qDebug() << "viewFormBal::HandleAnswer unknown code" << code;
        break;
    }
}

// Stage 0 takes the view out of the load chain, and lookups that got no answer are asked for again
// by the next load.
void viewFormBal::requestFailed(int code)
{
    qDebug() << "viewFormBal: request failed" << code << "at stage" << m_loadStage;
    forgetUnansweredFilterData();
    m_loadStage = 0;
    // An export waiting for the values of its filter records leaves no document behind.
    if (exporting())
        abortExport();
}

void viewFormBal::Clear()
{
    m_list->clearList();
    m_card->clearCard();
}

// With load false the record is only remembered for later requests.
void viewFormBal::listRecordChanged(int recordId, bool load)
{
    m_currentRecord = recordId;
    if (!load)
        return;
    // LoadNext raises 3 to 4, so only the card is requested; the list and the templates are left
    // as they are.
    m_loadStage = 3;
    if (!m_host.project->isLocal())
        m_host.messages->showProgress(false, false);
    LoadNext();
}

void viewFormBal::applyFilter()
{
    // Paging is reset before the list request is built, because the page reached under the old
    // filter need not exist under the new one.
    m_list->resetPaging();
    LoadData(m_currentRecord, false);
}
