// How the record window fills itself: the requests of a load, the step counter that ends it,
// and every answer that reaches the window.
#include "formSdi.h"

#include "aDetail/areaDetail.h"
#include "aFilter/areaFilter.h"
#include "aList/areaList.h"
#include "data/requestText.h"
#include "documents/export/RecordDocumentExport.h"
#include "host/ProjectContext.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"

#include <QDebug>

using namespace Enums;

QString formSdi::buildFilterPart(int recordId) const
{
    return m_filter->filterPart(recordId);
}

// A recordId of -1 leaves the third part empty but keeps its place. For object 7, record 42 gives
// "7", "D", "42" and the columns, while -1 gives "7", "D", "" and the columns.
QString formSdi::buildDetailRequest(int recordId) const
{
    return QStringList{QString::number(m_objectId), QStringLiteral("D"),
                       recordId == -1 ? QString() : QString::number(recordId), m_detail->columnPart()}
        .join(Req::Part);
}

void formSdi::LoadData()
{
    LoadData(-1, false);
}

// The first call may send only the lookup request of the filter pane and return with the list
// unread. m_filterDataRequested is set before the emit, so the next call, even one made from
// inside it, goes on to the list.
void formSdi::LoadData(int recordId, bool warnIfOutOfFilter)
{
    m_recordId = recordId;
    m_loadStep = 1;
    m_warnIfOutOfFilter = warnIfOutOfFilter;
    if (!m_filterDataRequested) {
        m_filterDataRequested = true;
        const QString lookups = m_filter->filterDataRequest();
        if (!lookups.isEmpty()) {
            emit RequestData(RC_FilterData, lookups.toUtf8());
            return;
        }
    }
    m_loadStep = 2;
    if (m_list->listColumnIds.isEmpty())
        return;
    // Until the first list request goes out, applyFilter keeps the wanted record. If LoadData(42)
    // stopped for the lookups, a following applyFilter still loads 42; after this line it passes
    // -1.
    m_keepRecordOnFilter = false;
    const QString batch = m_list->listRequest(m_tableName, buildFilterPart(m_recordId)) + Req::Batch
                          + buildDetailRequest(-1);
    m_detailRequested = true;
    emit RequestData(RC_ReadList, batch.toUtf8());
}

// Runs after each RC_ReadList answer. A list load leaves the step at 2, so its answer makes it 3
// and may ask once for the templates; the overlay then stays until their answer hides it. Later
// detail answers push the step past 3 and just hide the overlay.
void formSdi::LoadNext()
{
    ++m_loadStep;
    if (m_loadStep == 3 && !m_host.project->isLocalBase(false) && !m_templatesRequested) {
        m_templatesRequested = true;
        emit RequestData(RC_TemplatesList, QByteArray::number(m_objectId));
        return;
    }
    m_host.messages->hideProgress();
}

void formSdi::AfterAddEdit(bool afterAdd, int objId, int recordId)
{
    Q_UNUSED(afterAdd)
    Q_UNUSED(objId)
    LoadData(recordId, false);
}

// isHidden looks at this widget's own state, so answers are still handled when only a parent is
// hidden. Most answers are read as text, but the export, card and template branches pass on the
// raw payload.
void formSdi::HandleAnswer(int code, QByteArray payload)
{
    if (isHidden())
        return;
    const QString text = Req::payloadText(payload);
    switch (code) {
    case RC_ReadList: {
        bool detailSeen = false;
        for (const QString &piece : Req::splitDrop(text, Req::Batch)) {
            const QStringList parts = Req::splitKeep(piece, Req::Part);
            if (parts.first() == QLatin1String("L")) {
                m_list->FillData(piece, m_recordId, m_warnIfOutOfFilter);
            } else if (parts.first() == QLatin1String("D") && parts.size() > 1) {
                detailSeen = true;
                m_detail->FillData(parts.at(1));
            }
        }
        // No detail (or one without values) for a request that asked for one: no record is
        // selected.
        if (m_detailRequested && !detailSeen) {
            m_detail->setRecordId(-1);
            m_detail->clear(false);
        }
        m_detailRequested = false;
        LoadNext();
        break;
    }
    case RC_FilterData:
        m_filter->setFilterValues(text);
        break;
    case RC_Del:
        // An empty text is taken as a completed deletion and reloads the list with no record
        // wanted; any other text leaves the panes as they are.
        if (text.isEmpty()) {
            m_detail->setRecordId(-1);
            m_detail->clear(false);
            LoadData(-1, false);
        }
        break;
    case RC_ImportCSV:
        // The reload is requested before the result is told, so it does not wait for the message
        // box.
        LoadData(-1, false);
        importAnswered(text);
        break;
    case RC_ExportCSV:
        processExportCSVResponse(payload);
        break;
    case RC_ExportOfficeCard:
        m_documents->cardAnswered(payload);
        break;
    case RC_GetTemplate:
        m_documents->templateReceived(payload);
        break;
    case RC_TemplatesList:
        m_detail->ProcessTemplatesList(payload);
        m_host.messages->hideProgress();
        break;
    case RC_Notify:
        LoadData(m_recordId, false);
        break;
    case RC_FilterTags:
        m_filter->setTagValues(text);
        break;
    default:
        qDebug() << "formSdi::HandleAnswer unknown code" << code;
        break;
    }
}

// Without requestData only the record id moves on. Otherwise a detail request goes out under
// RC_ReadList, and its answer passes through the same branch as a list load, but without an "L"
// piece the list is not refilled.
void formSdi::listRecordChanged(int recordId, bool requestData)
{
    m_recordId = recordId;
    m_detail->setRecordId(recordId);
    if (!requestData)
        return;
    if (!m_host.project->isLocalBase(false))
        m_host.messages->showProgress(false, false);
    m_detailRequested = true;
    emit RequestData(RC_ReadList, buildDetailRequest(recordId).toUtf8());
}

void formSdi::applyFilter()
{
    qDebug() << "formSdi::applyFilter " << m_filter->filters;
    // Paging is reset before LoadData, which builds the list request at once.
    m_list->resetPaging();
    m_detail->clear(false);
    LoadData(m_keepRecordOnFilter ? m_recordId : -1, false);
}
