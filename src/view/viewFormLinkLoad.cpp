// How the link-form view fills itself: the requests of the loading chain, the step counter that
// ends it, and every answer that reaches the view.
#include "viewFormLink.h"

#include "OM/field/omObjField.h"
#include "OM/form/omFormLink.h"
#include "OM/form/omFormLinkChild.h"
#include "OM/omObject.h"
#include "aDetail/avDetail.h"
#include "aFilter/avFilterLink.h"
#include "aList/avListLink.h"
#include "aList/avSublist.h"
#include "data/requestText.h"
#include "host/ProjectContext.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"

#include <QDebug>
#include <QTabWidget>

using namespace Enums;

// Builds the card's part of a batch: object id, tag D, record id and columns. A recordId of -1
// leaves the record part empty but keeps its place, so the columns stay the fourth part.
QString viewFormLink::cardRequest(int recordId) const
{
    if (!cardPane)
        return QString();
    return QStringList{QString::number(cardPane->objectId()), QStringLiteral("D"),
                       recordId == -1 ? QString() : QString::number(recordId), cardPane->columnPart()}
        .join(Req::Part);
}

QStringList viewFormLink::filterItems() const
{
    QStringList filters;
    if (filterPane) {
        for (auto it = filterPane->filters.constBegin(); it != filterPane->filters.constEnd(); ++it)
            filters << QString::number(it.key()) + Req::Pair + it.value();
    }
    return filters;
}

// Builds the main request, one L piece for the list and, with a card, a D piece behind it, so that
// one answer can fill both. For object 12 the table is t12 and the first column item is 12 and 0
// around the element separator.
QString viewFormLink::listBatch() const
{
    QStringList columns{QString::number(objectId) + Req::Element + QLatin1Char('0')};
    columns << listPane->columnPaths << listPane->operandPaths << listPane->gotoPaths;
    // The template folder is read with the list only when there is no card.
    if (!cardPane && listPane->templateFolderFieldId != -1)
        columns << listPane->templateFolderPath;
    QStringList filters = filterItems();
    // The current record travels as one more filter item under key 100: record 7 adds 100, then 7
    // and -1. With no current record the item is left out.
    if (currentRecordId != -1)
        filters << QStringLiteral("100") + Req::Pair + QString::number(currentRecordId) + Req::Element
                       + QStringLiteral("-1");
    QString batch = QStringList{QString::number(objectId), QStringLiteral("L"), QStringLiteral("t%1").arg(objectId),
                                columns.join(Req::Item), filters.join(Req::Item), listPane->pageRequestPart(),
                                listPane->sortRequestPart(), listPane->totalsRequestPart()}
                        .join(Req::Part);
    // The record part is empty here, because the list's answer may still change which record is
    // current.
    if (cardPane)
        batch += Req::Batch + cardRequest(-1);
    return batch;
}

// The table of a link object carries the two linked object ids, the smaller first, whatever the
// order of its fields: links to 9 and 4 give t4_9. Without exactly two link fields the name is
// empty, and callers take that as no table.
QString viewFormLink::linkTable(const omObject *linkObject) const
{
    const QList<omField *> links = omObject::inLinkFields(linkObject);
    if (links.size() != 2)
        return QString();
    const int a = static_cast<const omObjField *>(links.at(0))->linkedObjectId;
    const int b = static_cast<const omObjField *>(links.at(1))->linkedObjectId;
    return QStringLiteral("t%1_%2").arg(qMin(a, b)).arg(qMax(a, b));
}

// Ties the children to the current main record. A subordinate child is filtered by its own link
// field to the main object, an equal one by a column of the link table. An empty result means that
// no such tie exists.
QString viewFormLink::childListFilter(const avSublist *pane) const
{
    const omFormLinkChild *child = pane->child();
    if (child->relation == CR_Subordinate) {
        const omField *link = omObject::inLinkFieldTo(pane->shownObject(), objectId);
        if (!link)
            return QString();
        return QStringLiteral("10") + Req::Pair + QString::number(link->id) + Req::Element
               + QString::number(currentRecordId);
    }
    if (linkTable(pane->shownObject()).isEmpty())
        return QString();
    // The columns follow the order of the ids in the table name. Main object 4 with child 9 uses
    // column 1 of t4_9; main object 9 with child 4 uses column 2. equalLinkSelect writes by the
    // same rule.
    const int column = objectId < child->childObjectId ? 1 : 2;
    return QStringLiteral("10") + Req::Pair + QString::number(column) + Req::Element + QString::number(currentRecordId);
}

QString viewFormLink::childListRequest() const
{
    // Only the child list on the open tab is asked for. The tab index is also the index in
    // sublists, so both must keep the same order; an index out of range gives null and an empty
    // request.
    const avSublist *pane = sublists.value(m_tabs->currentIndex());
    if (!pane)
        return QString();
    const omFormLinkChild *child = pane->child();
    const QString table = child->relation == CR_Subordinate ? QStringLiteral("t%1").arg(child->childObjectId)
                                                            : linkTable(pane->shownObject());
    const QString filter = childListFilter(pane);
    // Without its filter the request would list every record of the child object as children.
    if (table.isEmpty() || filter.isEmpty())
        return QString();
    // The tag SL with the pane's object id lets handleBatch find the pane again when the answer
    // comes.
    return QStringList{QString::number(pane->objectId), QStringLiteral("SL.%1").arg(pane->objectId), table,
                       pane->columnList(), filter, pane->pageRequestPart(), pane->sortRequestPart()}
        .join(Req::Part);
}

avSublist *viewFormLink::findSublist(int id) const
{
    for (avSublist *pane : sublists) {
        if (pane->objectId == id)
            return pane;
    }
    return nullptr;
}

void viewFormLink::LoadData()
{
    LoadData(-1, false);
}

void viewFormLink::LoadData(int recordId)
{
    LoadData(recordId, false);
}

// Starts the loading chain. Step 1 is the filter data, step 2 the list with the card, then come
// the templates and at step 4 the child list; LoadNext moves from one to the next as answers
// arrive.
void viewFormLink::LoadData(int recordId, bool warnIfMissing)
{
    if (objectId == 0)
        return;
    if (m_host.project->isLocalBase(false))
        checkLocalTemplates();
    m_host.messages->showProgress(false, false);
    m_warnIfMissing = warnIfMissing;
    loadStep = 1;
    if (askFilterDataFirst(filterPane))
        return;
    // LoadNext reads this 2 as "the list has just been answered", so it must be set before the
    // request goes out.
    loadStep = 2;
    currentRecordId = recordId;
    // With no columns there is nothing to ask and no answer would come to end the chain, so the
    // overlay is taken down here.
    if (listPane->columnFieldIds.isEmpty()) {
        m_host.messages->hideProgress();
        return;
    }
    m_cardAsked = cardPane != nullptr;
    emit RequestData(RC_ReadList, listBatch().toUtf8());
}

void viewFormLink::applyFilter()
{
    // Paging is reset before LoadData, since listBatch puts the page into the request. The current
    // record is kept.
    listPane->resetPaging();
    if (cardPane)
        cardPane->clear(false);
    LoadData(currentRecordId, false);
}

// Follows the list's selection. The card and the child buttons are always updated, while data is
// requested only when requestData is set and there is a card or a child list to fill.
void viewFormLink::listRecordChanged(int recordId, bool requestData)
{
    currentRecordId = recordId;
    if (cardPane)
        cardPane->setRecordId(recordId);
    for (avSublist *pane : qAsConst(sublists))
        pane->setButtonsEnabled(recordId != -1);
    if (objectId == 0) {
        loadStep = 3;
        LoadNext();
        return;
    }
    if (!requestData || (!cardPane && sublists.isEmpty()))
        return;
    // Step 3 skips the list and the templates: the card's answer, or the direct call below when
    // there is no card, takes LoadNext to step 4 and so to the child list.
    loadStep = 3;
    if (!m_host.project->isLocalBase(false))
        m_host.messages->showProgress(false, false);
    if (cardPane) {
        m_cardAsked = true;
        emit RequestData(RC_ReadList, cardRequest(currentRecordId).toUtf8());
    } else {
        LoadNext();
    }
}

// Moves the chain one step on. After the list the counter goes from 2 to 3 and the templates are
// requested; their answer calls this again and makes it 4, the child list; that answer makes it 5,
// which ends the chain.
void viewFormLink::LoadNext()
{
    const int old = loadStep;
    loadStep = old + 1;
    if (old == 2) {
        if (m_host.project->isLocalBase(false) || m_templatesAsked) {
            // Without a templates request no answer would raise the counter, so it is raised here
            // and the child list follows in this same call.
            ++loadStep;
        } else {
            // The flag is set on the first request, so later reloads go straight from the list to
            // the child list.
            m_templatesAsked = true;
            emit RequestData(RC_TemplatesList, QByteArray::number(formId));
            return;
        }
    }
    if (loadStep == 4) {
        // An empty list has no main record, so all child lists are emptied and nothing is
        // requested for them.
        if (listPane->isEmpty()) {
            clearSublists();
        } else if (!sublists.isEmpty()) {
            const QString request = childListRequest();
            if (!request.isEmpty()) {
                emit RequestData(RC_ReadList, request.toUtf8());
                return;
            }
            // No way to name the children of the main record: the pane shows none.
            if (avSublist *pane = sublists.value(m_tabs->currentIndex()))
                pane->clear();
        }
    }
    m_host.messages->hideProgress();
    // An export that waited for the filter starts once the data is there. Clearing the name
    // afterwards keeps the next chain from starting it again.
    if (!pendingTemplateName.isEmpty()) {
        exportToOffice();
        pendingTemplateName.clear();
        pendingTemplateFolder.clear();
    }
}

void viewFormLink::tabSublistChanged(int)
{
    if (listPane->isEmpty())
        return;
    const QString request = childListRequest();
    if (request.isEmpty()) {
        if (avSublist *pane = sublists.value(m_tabs->currentIndex()))
            pane->clear();
        return;
    }
    emit RequestData(RC_ReadList, request.toUtf8());
}

void viewFormLink::requestFailed(int code)
{
    qDebug() << "viewFormLink::requestFailed" << code;
    // No answer will continue the broken chain, so its state is reset. With m_cardAsked left set,
    // the next batch without a D piece would clear the card.
    loadStep = 0;
    m_cardAsked = false;
    forgetUnansweredFilterData();
    if (m_exportRunning)
        abortExport(QStringLiteral("request failed with %1").arg(code));
    m_host.messages->hideProgress();
}

// Hands each piece of an answer to its pane by the tag in the first part: L to the list, SL with
// an id to a child list, D to the card. Pieces with other tags are passed over.
void viewFormLink::handleBatch(const QString &text)
{
    bool cardSeen = false;
    for (const QString &piece : Req::splitDrop(text, Req::Batch)) {
        const QStringList parts = Req::splitKeep(piece, Req::Part);
        const QString &tag = parts.first();
        if (tag == QLatin1String("L")) {
            listPane->FillData(piece, currentRecordId, m_warnIfMissing);
        } else if (tag.startsWith(QLatin1String("SL"))) {
            // The tag SL.15 gives id 15 and so the child list showing object 15. A tag without a
            // readable id, or an id no pane has, is skipped without touching the other pieces.
            const QStringList tagParts = tag.split(QLatin1Char('.'), Qt::SkipEmptyParts);
            int id = 0;
            if (tagParts.size() != 2 || !Req::readInt(tagParts.at(1), &id))
                continue;
            if (avSublist *pane = findSublist(id))
                pane->FillData(piece, sublistSelectId);
        } else if (tag == QLatin1String("D") && cardPane) {
            // A card answer without its values part is no answer; the card is cleared below.
            if (parts.size() < 2)
                continue;
            cardSeen = true;
            cardPane->FillData(parts.at(1));
        }
    }
    // A batch that asked for a card and brought none: no record is selected.
    if (m_cardAsked && !cardSeen && cardPane) {
        cardPane->setRecordId(-1);
        cardPane->clear(false);
    }
    // Child list answers pass through here too and bring no card piece; with the flag still set
    // they would clear the card.
    m_cardAsked = false;
}

void viewFormLink::HandleAnswer(int code, QByteArray payload)
{
    // A hidden view takes no answers, whatever their code.
    if (isHidden())
        return;
    const QString text = Req::payloadText(payload);
    switch (code) {
    case RC_ReadList:
        // A page of the records a list document holds is the export's, not the list's.
        if (m_exportRunning && text.startsWith(documentListTag() + Req::Part)) {
            listPageAnswered(text);
            break;
        }
        handleBatch(text);
        LoadNext();
        break;
    case RC_FilterData:
        takeFilterData(filterPane, text);
        break;
    case RC_Add_Copy: {
        int id = 0;
        if (Req::readInt(text, &id))
            linkRowAdded(id);
        break;
    }
    case RC_Del:
        // An empty answer means the record was deleted: the card is emptied and the list loaded
        // without a current record. Any text leaves the view as it is.
        if (text.isEmpty()) {
            if (cardPane) {
                cardPane->setRecordId(-1);
                cardPane->clear(false);
            }
            LoadData(-1, false);
        }
        break;
    case RC_ExportOfficeCard:
        exportOfficeResponse(payload);
        break;
    case RC_ExportOfficeList:
        exportOfficeListResponse(payload);
        break;
    case RC_ExportOfficeChildList:
        exportOfficeChildListResponse(payload);
        break;
    case RC_ExportOfficeFilters:
        exportOfficeFiltersResponse(payload);
        break;
    case RC_GetTemplate:
        templateReceived(payload);
        break;
    case RC_TemplatesList:
        if (cardPane)
            cardPane->ProcessTemplatesList(payload);
        else
            listPane->ProcessTemplatesList(payload);
        // This answer continues the chain that LoadNext left at step 3.
        LoadNext();
        break;
    case RC_Notify:
        qDebug() << "viewFormLink::RC_Notify, LoadData";
        LoadData(currentRecordId, false);
        break;
    case RC_DelSublistRecord: {
        int id = 0;
        // The answer carries an object id, whose sums are brought up to date. Passing true means
        // that with no sums to change just the child list is loaded again, not the main list.
        if (Req::readInt(text, &id) && id >= 0)
            recalcSums(id, true);
        break;
    }
    case RC_RecalcSums:
        sumsRecalculated();
        break;
    case RC_FilterTags:
        if (filterPane)
            filterPane->setTagValues(text);
        break;
    default:
        qDebug() << "viewFormLink::HandleAnswer unknown code" << code;
        break;
    }
}

void viewFormLink::clearSublists()
{
    for (avSublist *pane : qAsConst(sublists))
        pane->clear();
}

void viewFormLink::Clear()
{
    listPane->clear();
    if (cardPane)
        cardPane->clear(false);
    clearSublists();
}
