// What the link-form view does with records: record dialogs for the list, the card and the child
// lists, equal links, the summed fields a save or deletion changes, and deletions.
#include "viewFormLink.h"

#include "OM/field/omNumberField.h"
#include "OM/field/omObjField.h"
#include "OM/form/omFormLink.h"
#include "OM/form/omFormLinkChild.h"
#include "OM/formLinkField/omFormLinkNumberField.h"
#include "OM/omObject.h"
#include "aDetail/avDetail.h"
#include "aFilter/avFilterLink.h"
#include "aList/avListLink.h"
#include "aList/avSublist.h"
#include "classes/Translator.h"
#include "data/requestText.h"
#include "form/formSelect.h"
#include "form/selectObjForm.h"
#include "host/RequestHub.h"
#include "host/StructureAccess.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "host/WorkArea.h"

#include <QDebug>
#include <QMessageBox>
#include <QTabWidget>

using namespace Enums;

namespace {

const QList<int> childTabs{1, 2, 3, 4, 5, 6, 7};
const QList<int> allTabs{1, 2, 3, 4, 5, 6, 7, 8};

} // namespace

// The parameters formId and objectId hide the members of the same names, so the dialog opens for
// what the caller passes. The tabs still come from this view's form.
void viewFormLink::openModal(int formId, int objectId, int recordId, int tab, bool copy, int mainObjectId)
{
    // A copy needs a record to copy.
    if (copy && recordId == -1)
        return;
    emit OpenModal(formId, objectId, recordId, m_form->editTabs, tab, copy, mainObjectId, -1, false);
}

void viewFormLink::listRecordDblClicked(int recordId)
{
    // The check for empty editTabs also protects first() below, which needs at least one tab.
    if (m_form->editTabs.isEmpty() || recordId == -1)
        return;
    emit OpenModal(formId, objectId, recordId, m_form->editTabs, m_form->editTabs.first(), false, -1, -1, false);
}

void viewFormLink::openModalSub(int childObjectId, int recordId)
{
    // A child record is opened under the current main record, so without one nothing happens. A
    // recordId of -1 is passed on as it is; subListRecordDblClicked filters it out for double
    // clicks.
    if (currentRecordId == -1)
        return;
    emit OpenModalSub(-1, childObjectId, recordId, childTabs, 1, false, objectId, currentRecordId);
}

void viewFormLink::subListRecordDblClicked(int childObjectId, int recordId)
{
    if (recordId != -1)
        openModalSub(childObjectId, recordId);
}

void viewFormLink::openModalEqual(int obj, int rec)
{
    qDebug() << "openModalEqual:" << obj << rec;
    omObject *object = m_host.structure->getObject(obj);
    if (!object || currentRecordId == -1)
        return;
    if (obj == 0) {
        auto chooser = new selectObjForm(m_host, 0);
        connect(chooser, &selectObjForm::Select, this, &viewFormLink::equalLinkSelect);
        chooser->exec();
        chooser->deleteLater();
        return;
    }
    // No record is given, so the user picks one. Select leads to equalLinkSelect, which requests
    // the new link. The connections come before LoadData and exec, because exec returns only when
    // the dialog has closed.
    if (rec == -1) {
        auto picker = new formSelect(m_host, obj, object, -1, filterParams());
        picker->setObjectName(QStringLiteral("formSelect_%1").arg(obj));
        m_host.workArea->registerDialog(picker);
        m_host.hub->connectRequests(picker);
        connect(picker, &formSelect::Select, this, &viewFormLink::equalLinkSelect);
        picker->LoadData();
        picker->exec();
        picker->deleteLater();
        return;
    }
    // The link exists already, so cancelling the dialog must not delete it; hence false.
    equalLinkEditExtraFields(obj, rec, false);
}

// Requests a row in the link table for the current record and the picked one. With main object 9
// and picked object 4 the table is t4_9, the main record goes into column 2 and the picked one
// into column 1. The answer's id reaches linkRowAdded.
void viewFormLink::equalLinkSelect(int obj, int rec, const QString &text)
{
    qDebug() << "equalLinkSelect" << obj << rec << "\"" + text + "\"";
    const int main = objectId;
    const int a = qMin(main, obj);
    const int b = qMax(main, obj);
    const QString mainColumn = main < obj ? QStringLiteral("1") : QStringLiteral("2");
    const QString pickedColumn = main < obj ? QStringLiteral("2") : QStringLiteral("1");
    const omObject *link = m_host.structure->findLinkObject(a, b);
    // Nothing is sent unless a link object joins the two objects and both records are known; -1
    // stands for no record.
    if (!link || currentRecordId == -1 || rec == -1)
        return;
    const QString values = mainColumn + Req::Pair + QString::number(currentRecordId) + Req::Item + pickedColumn
                           + Req::Pair + QString::number(rec);
    const QString request = QStringList{QString::number(link->id), QStringLiteral("t%1_%2").arg(a).arg(b), values,
                                        QString(), Req::cleanTyped(text)}
                                .join(Req::Part);
    emit RequestData(RC_Add_Copy, request.toUtf8());
}

// Decides what follows a new link. If the link object has fields beyond its two links, their
// dialog opens and cancelling it removes the link again; otherwise the sums are recalculated at
// once.
void viewFormLink::linkRowAdded(int newId)
{
    const avSublist *pane = sublists.value(m_tabs->currentIndex());
    const omObject *shown = pane ? pane->shownObject() : nullptr;
    if (!shown)
        return;
    int own = 0;
    // Labels hold no value to fill in, so they do not count. Two links and a label give 2 and open
    // no dialog; two links and a number give 3 and open one.
    for (const omField *field : shown->fields)
        own += field->kind == FFT_Label ? 0 : 1;
    if (shown->fields.size() > 2 && own > 2)
        equalLinkEditExtraFields(shown->id, newId, true);
    else
        recalcSums(shown->id, false);
}

// Opens the dialog for a link's own fields. For a link just made, its object and record are kept,
// so that cancelModal can tell it from other cancelled dialogs.
void viewFormLink::equalLinkEditExtraFields(int obj, int rec, bool deleteOnCancel)
{
    m_deleteLinkOnCancel = deleteOnCancel;
    if (deleteOnCancel) {
        m_newLinkObjectId = obj;
        m_newLinkRecordId = rec;
    }
    emit OpenModal(-1, obj, rec, {1}, 1, false, objectId, currentRecordId, false);
}

// Undoes a link just added when its dialog is cancelled. Flag, object and record must all match,
// so cancelling another dialog deletes nothing.
void viewFormLink::cancelModal(int obj, int rec)
{
    if (!m_deleteLinkOnCancel || obj != m_newLinkObjectId || rec != m_newLinkRecordId)
        return;
    // The marks are reset before the deletion, so the same cancel cannot delete twice. The user is
    // not asked, as the link was never confirmed.
    m_deleteLinkOnCancel = false;
    m_newLinkObjectId = -1;
    m_newLinkRecordId = -1;
    deleteSublistRecordReally(obj, rec);
}

// Looks through all link forms of this main object, not just the one shown, for subordinate
// children that define initial records. An object used by several forms is returned once.
QList<int> viewFormLink::childObjectsWithInitialRecords() const
{
    QList<int> ids;
    for (const omForm *form : m_host.structure->getForms()) {
        const auto link = dynamic_cast<const omFormLink *>(form);
        if (!link || form->formType != FT_Link || form->objectId != objectId)
            continue;
        for (const omFormLinkChild *child : link->children) {
            const omObject *object = m_host.structure->getObject(child->childObjectId);
            if (child->relation == CR_Subordinate && object && !object->initialRecords.isEmpty()
                && !ids.contains(object->id))
                ids << object->id;
        }
    }
    return ids;
}

// Runs after a save: it remembers what to select, offers the initial child records of a new main
// record, and otherwise goes on to the sums, which end in a reload.
void viewFormLink::AfterAddEdit(bool isNewOrCopy, int savedObjectId, int recordId, int subRecordId)
{
    // handleBatch passes this id to the child list, so the saved child can be selected when the
    // list is filled again. With -1 the earlier value stays.
    if (subRecordId != -1)
        sublistSelectId = subRecordId;
    if (recordId != -1)
        currentRecordId = recordId;
    // A saved link is to be kept, so a later cancel must not find it marked for deletion.
    m_deleteLinkOnCancel = false;
    m_newLinkObjectId = -1;
    m_newLinkRecordId = -1;
    // The silent store of the main record comes back here once; any other save begins anew.
    if (m_silentStoreRunning)
        m_silentStoreRunning = false;
    else
        m_silentStoreDone = false;
    m_host.messages->showProgress(false, false);
    m_host.messages->setProgressText(trc(QStringLiteral("Saving record")));
    if (isNewOrCopy) {
        const QList<int> children = childObjectsWithInitialRecords();
        if (!children.isEmpty()) {
            // The dialogs for the child records open first, and the sums are not recalculated in
            // this call.
            emit OpenModalSubBatch(children, objectId, currentRecordId);
            return;
        }
    }
    recalcSums(savedObjectId, false);
}

// Finds the summed fields of the main object that depend on the saved object and sends one request
// for them all. If there are none, finishRecalc does the reload; continueChain matters on that
// path only.
void viewFormLink::recalcSums(int savedObjectId, bool continueChain)
{
    const omObject *saved = m_host.structure->getObject(savedObjectId);
    const omField *toMain = omObject::inLinkFieldTo(saved, objectId);
    // Without a link from the saved object to the main object, or without a current record, no sum
    // can depend on this save. A save of the main record itself usually ends here.
    if (!saved || !toMain || !omField::isInLink(toMain) || currentRecordId == -1) {
        finishRecalc(continueChain);
        return;
    }
    const QString record = QString::number(currentRecordId);
    QString table = QStringLiteral("t%1").arg(savedObjectId);
    int a = -1;
    int b = -1;
    QList<omField *> links;
    // A type 2 object joins two others, so its table is named after both ids, as in linkTable.
    // Without two links that name cannot be built.
    if (saved->type == 2) {
        links = saved->inLinkFields();
        if (links.size() != 2) {
            finishRecalc(continueChain);
            return;
        }
        a = static_cast<const omObjField *>(links.at(0))->linkedObjectId;
        b = static_cast<const omObjField *>(links.at(1))->linkedObjectId;
        table = QStringLiteral("t%1_%2").arg(qMin(a, b)).arg(qMax(a, b));
    }
    QStringList requests;
    // Sums may be defined on any link form of this main object, so all of them are searched and
    // not just the open one.
    for (const omForm *form : m_host.structure->getForms()) {
        const auto link = dynamic_cast<const omFormLink *>(form);
        if (!link || form->formType != FT_Link || form->objectId != objectId)
            continue;
        // For a link object, w is the child object on the far side, v the id of the link field
        // leading to it and u that of the other link field. If field 31 links to main object 4 and
        // field 32 to child 9, then w is 9, v is 32 and u is 31.
        int w = -1;
        QString v = QStringLiteral("-1");
        QString u = QStringLiteral("-1");
        if (saved->type == 2) {
            for (const omFormLinkChild *child : link->children) {
                if (child->relation == CR_Equal && (child->childObjectId == a || child->childObjectId == b)) {
                    w = child->childObjectId;
                    break;
                }
            }
            if (w == a) {
                v = QString::number(links.at(0)->id);
                u = QString::number(links.at(1)->id);
            } else if (w == b) {
                v = QString::number(links.at(1)->id);
                u = QString::number(links.at(0)->id);
            }
        }
        for (const omFormLinkField *field : link->fieldsOfType(FFT_Number)) {
            const auto number = static_cast<const omFormLinkNumberField *>(field);
            const omField *own = m_object ? m_object->fieldById(field->id) : nullptr;
            // A field that sums nothing, or that the main object does not have, gets no request.
            if (number->sumFieldId == -1 || !own)
                continue;
            const int decimals = own->kind == FFT_Number ? static_cast<const omNumberField *>(own)->decimals : 0;
            QStringList parts;
            // Kind 1 sums a field of the saved object itself, whose rows point to the main record
            // through toMain.
            if (number->sumObjectId == savedObjectId) {
                parts << QStringLiteral("1") << table << QString::number(number->sumFieldId) << QString::number(toMain->id)
                      << QString::number(objectId) << QString::number(field->id) << record << QString::number(decimals);
            } else if (w != -1 && w == number->sumObjectId) {
                // Kind 2 sums a field of the child on the far side, so it names both the child's
                // table and the link table, with v and u to join them. The order of the parts
                // differs from kind 1.
                parts << QStringLiteral("2") << QStringLiteral("t%1").arg(w) << QString::number(number->sumFieldId)
                      << table << v << u << QString::number(objectId) << QString::number(field->id) << record
                      << QString::number(decimals);
            } else {
                continue;
            }
            const QString request = parts.join(Req::Part);
            // Two forms can define the same sum and give identical text; it is sent once.
            if (!requests.contains(request))
                requests << request;
        }
    }
    if (requests.isEmpty()) {
        finishRecalc(continueChain);
        return;
    }
    // The answer goes to sumsRecalculated, which knows nothing of continueChain and reloads the
    // whole view.
    emit RequestData(RC_RecalcSums, requests.join(Req::Batch).toUtf8());
}

void viewFormLink::sumsRecalculated()
{
    if (m_object && m_object->hasFieldOfType(FFT_Calculation) && !m_silentStoreDone && currentRecordId != -1) {
        // The main record is stored again so that its Calculation fields follow the new sums.
        m_silentStoreDone = true;
        // Both flags are set before the signal, because directly connected slots run before emit
        // returns. AfterAddEdit then clears the running flag but leaves the done flag, and this
        // keeps the store from repeating itself without end.
        m_silentStoreRunning = true;
        emit OpenModal(formId, objectId, currentRecordId, allTabs, 1, false, -1, -1, true);
        return;
    }
    m_host.messages->hideProgress();
    LoadData(currentRecordId, false);
}

// Ends a save or deletion that changed no sums. A save reloads the list and all that follows it; a
// child deletion needs just the child list.
void viewFormLink::finishRecalc(bool continueChain)
{
    m_host.messages->hideProgress();
    if (!continueChain) {
        reloadAfterSave(objectId);
        return;
    }
    // LoadNext raises 3 to 4, the step of the child list, so neither the list nor the templates
    // are asked for.
    loadStep = 3;
    LoadNext();
}

void viewFormLink::reloadAfterSave(int id)
{
    if (id == objectId) {
        LoadData(currentRecordId, false);
        return;
    }
    // Starting from 2, LoadNext goes on as if the list had just been answered: templates if they
    // were not asked for yet, then the child list.
    loadStep = 2;
    LoadNext();
}

// Asks the user, then sends the deletion together with the places where child objects refer to the
// record. The view changes only when the RC_Del answer comes back empty.
void viewFormLink::deleteRecord(int obj, int rec)
{
    // Without a record there is nothing to delete and nothing to ask.
    if (rec == -1)
        return;
    if (!m_host.messages->confirmRecordDeletion())
        return;
    QStringList children;
    for (const omFormLinkChild *child : qAsConst(m_form->children)) {
        if (child->relation == CR_Subordinate) {
            const omField *link = omObject::inLinkFieldTo(m_host.structure->getObject(child->childObjectId), objectId);
            // Each entry is a table, its link field and the record: child object 15 with link
            // field 40 and record 7 gives t15, 40 and 7.
            if (link)
                children << QStringLiteral("t%1").arg(child->childObjectId) + Req::Pair + QString::number(link->id)
                                + Req::Pair + QString::number(rec);
        } else if (child->relation == CR_Equal) {
            const int a = qMin(child->childObjectId, objectId);
            const int b = qMax(child->childObjectId, objectId);
            const omObject *linkObject = m_host.structure->findLinkObject(a, b);
            const QList<omField *> links = omObject::inLinkFields(linkObject);
            if (links.size() != 2)
                continue;
            // Of the two link fields, the one pointing to the main object is named, since rec is a
            // record of that object. The break keeps it to one entry even if both fields point
            // there.
            for (const omField *link : links) {
                if (static_cast<const omObjField *>(link)->linkedObjectId == objectId) {
                    children << QStringLiteral("t%1_%2").arg(a).arg(b) + Req::Pair + QString::number(link->id)
                                    + Req::Pair + QString::number(rec);
                    break;
                }
            }
        }
    }
    const QString request = QStringList{QString::number(obj), QStringLiteral("t%1").arg(obj), QString::number(rec),
                                        backLinksReset(m_object), listPane->currentRecordText(),
                                        children.join(Req::Item)}
                                .join(Req::Part);
    emit RequestData(RC_Del, request.toUtf8());
}

void viewFormLink::deleteSublistRecord(int obj, int rec)
{
    if (rec == -1 || currentRecordId == -1)
        return;
    // Any reply but Yes, including a closed question, leaves the record alone.
    if (m_host.messages->askYesNo(trc(QStringLiteral("Record deletion")), trc(QStringLiteral("Delete record?")), true)
        != QMessageBox::Yes)
        return;
    deleteSublistRecordReally(obj, rec);
}

// Sends the deletion without asking; deleteSublistRecord has asked already and cancelModal does
// not need to. The open tab's pane supplies the current record text, so without a pane nothing is
// sent.
void viewFormLink::deleteSublistRecordReally(int obj, int rec)
{
    const avSublist *pane = sublists.value(m_tabs->currentIndex());
    const omObject *object = m_host.structure->getObject(obj);
    if (!pane || !object || rec == -1)
        return;
    // Rows of a type 2 object lie in the table named after both linked objects, others in the
    // object's own table. An empty name means the links are incomplete, and no request is made.
    const QString table = object->type == 2 ? linkTable(object) : QStringLiteral("t%1").arg(obj);
    if (table.isEmpty())
        return;
    const QString request =
        QStringList{QString::number(obj), table, QString::number(rec), pane->currentRecordText()}.join(Req::Part);
    // The answer brings back an object id, and HandleAnswer passes it to recalcSums before the
    // child list is shown anew.
    emit RequestData(RC_DelSublistRecord, request.toUtf8());
}
