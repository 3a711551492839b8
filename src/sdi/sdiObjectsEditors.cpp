// The Constructor panel's openings of the dialogs that edit the structure: the object editor,
// the form editors, the part dialogs of the form pages, the record dialog of an initial record,
// the templates manager and the date of a recalculation. Each dialog hands its result to a save
// slot (sdiObjectsCommands.cpp) while it is still open.
#include "sdiObjects.h"
#include "ui_sdiObjects.h"

#include "OM/form/omForm.h"
#include "OM/form/omFormBal.h"
#include "OM/form/omFormLink.h"
#include "OM/form/omFormLinkChild.h"
#include "OM/form/omFormRes.h"
#include "OM/form/omFormResResField.h"
#include "OM/omObject.h"
#include "classes/Enums.h"
#include "host/ProjectContext.h"
#include "host/WindowHost.h"
#include "structure/StructureOwner.h"

#include <QDialog>

using namespace Enums;

// Runs a dialog modally and disposes of it afterwards. A null dialog is ignored, so the openings
// below can pass a maker's result straight in without checking it. The save callbacks must have
// been handed over before this call, since the dialog works with them while it is open.
void sdiObjects::runDialog(QDialog *dialog)
{
    if (!dialog)
        return;
    // The object editor and the templates manager delete themselves when they close.
    const QPointer<QDialog> guard(dialog);
    dialog->exec();
    // A QPointer turns null once its object is destroyed. A dialog that deleted itself is
    // therefore left alone here, where the raw pointer would still point at freed memory. A
    // surviving dialog is deleted later, from the event loop.
    if (guard)
        guard->deleteLater();
}

// Wraps the save slot for a child entry, so that adding and editing hand the dialog the same
// callback. The lambda captures this panel by pointer and must not be called after the panel is
// gone.
sdiObjects::DialogMakers::ChildSaved sdiObjects::childSaved()
{
    return [this](omFormLinkChild *child, bool edit) { saveFormLinkChild(child, edit); };
}

sdiObjects::DialogMakers::ResultFieldSaved sdiObjects::resultFieldSaved()
{
    return [this](omFormResResField *field, bool edit) { saveFormResultField(field, edit); };
}

// A source is saved by the id of its result field and its row in that field. The openings below
// pass the dialog the same pair, with row -1 when there is no source yet.
sdiObjects::DialogMakers::ResultCalcSaved sdiObjects::resultCalcSaved()
{
    return [this](int fieldId, omFormResResFieldCalc *source, int row) { saveFormResultCalc(fieldId, source, row); };
}

sdiObjects::DialogMakers::PostCalcSaved sdiObjects::postCalcSaved()
{
    return [this](omFormResPostCalc *postCalc, int row) { saveFormResultPostCalc(postCalc, row); };
}

sdiObjects::DialogMakers::BalanceSourceSaved sdiObjects::balanceSourceSaved()
{
    return [this](omFormBalObj *source, bool edit) { saveFormBalObject(source, edit); };
}

// ----- objects and forms

void sdiObjects::createObjList()
{
    if (!m_makers.objectEditor)
        return;
    // A null object together with an empty field name opens the editor for a new object; editOF
    // passes both filled. The callback returns what saveObj returns, so the editor receives the
    // outcome while it is still open.
    runDialog(m_makers.objectEditor(this, OT_List, takenNames(), nullptr, QString(),
                                    [this](omObject object, QString fieldName) { return saveObj(object, fieldName); }));
}

void sdiObjects::createForm(int type)
{
    // A form type without a registered editor yields an empty maker, and the call then does
    // nothing.
    const auto maker = m_makers.formEditors.value(type);
    if (!maker)
        return;
    runDialog(maker(this, takenNames(), nullptr, QString(),
                    [this](omForm *form, QString fieldName) { saveForm(form, fieldName); }));
}

void sdiObjects::createLinkForm()
{
    createForm(FT_Link);
}

void sdiObjects::createResultForm()
{
    createForm(FT_Result);
}

void sdiObjects::createBalanceForm()
{
    createForm(FT_Balance);
}

// Edits whatever the selected id stands for. An object is tried first and ends the method, so the
// form branch is reached only when no object is selected. The selected field name goes along with
// either.
void sdiObjects::editOF()
{
    if (const omObject *object = selectedObject()) {
        if (!m_makers.objectEditor)
            return;
        runDialog(m_makers.objectEditor(
            this, object->type, takenNames(), object, m_selectedFieldName,
            [this](omObject edited, QString fieldName) { return saveEditedObj(edited, fieldName); }));
        return;
    }
    const omForm *form = m_structure->getForm(m_selectedId);
    // An id that is no form and a form type without an editor both end up as an empty maker, so
    // the one check below covers both.
    const auto maker = form ? m_makers.formEditors.value(form->formType) : nullptr;
    if (!maker)
        return;
    runDialog(maker(this, takenNames(), form, m_selectedFieldName,
                    [this](omForm *edited, QString fieldName) { saveEditedForm(edited, fieldName); }));
}

// Exactly one of the two pointers handed to the manager is set: the object if one is selected,
// otherwise the form. When the id matches neither, nothing opens.
void sdiObjects::openTemplates()
{
    if (!m_makers.templates)
        return;
    if (const omObject *object = selectedObject())
        runDialog(m_makers.templates(this, object, nullptr));
    else if (const omForm *form = m_structure->getForm(m_selectedId))
        runDialog(m_makers.templates(this, nullptr, form));
}

// ----- initial records

void sdiObjects::addObjInitialRecord()
{
    // An empty set of values and row -1 ask for a new record. Editing sends the stored values with
    // a row of 0 or more instead.
    if (selectedObject())
        emit OpenModal(m_selectedId, QHash<int, QString>(), -1);
}

void sdiObjects::editObjInitialRecord()
{
    const int row = selectedRow(ui->tbl_ObjInitialRecords);
    const omObject *object = selectedObject();
    // The row comes from the table while the record is read from the object, so it is checked
    // against the object's own list before at() is used, which needs a valid index.
    if (row < 0 || !object || row >= object->initialRecords.size())
        return;
    emit OpenModal(m_selectedId, object->initialRecords.at(row), row);
}

// ----- child objects

void sdiObjects::addFormLinkChild()
{
    const omFormLink *form = selectedLinkForm();
    if (!form || !m_makers.linkChild)
        return;
    // The dialog gets the names and object ids already used by the children. The null child and
    // null object tell it that a new entry is being made.
    QStringList names;
    QList<int> objects;
    for (const omFormLinkChild *child : form->children) {
        names << child->name;
        objects << child->childObjectId;
    }
    runDialog(m_makers.linkChild(this, form->objectId, names, objects, nullptr, nullptr, childSaved()));
}

void sdiObjects::editFormLinkChild()
{
    // value(0) gives null when nothing is selected, where first() on an empty list would be
    // invalid.
    const QTableWidgetItem *selected = ui->tbl_FormLinkChildren->selectedItems().value(0);
    const omFormLink *form = selectedLinkForm();
    if (!selected || !form || !m_makers.linkChild)
        return;
    const int objectId = selected->data(Qt::UserRole).toInt();
    // The entry of all objects and forms has no object of its own to edit it with.
    const omObject *object = m_structure->getObject(objectId);
    const omFormLinkChild *child = form->childByObjectId(objectId);
    if (!object || objectId == 0 || !child)
        return;
    QStringList names;
    for (const omFormLinkChild *entry : form->children)
        names << entry->name;
    // The list of used objects stays empty here because the child keeps its entry; the names still
    // include the edited child's own name.
    runDialog(m_makers.linkChild(this, form->objectId, names, QList<int>(), child, object, childSaved()));
}

// ----- result fields, sources and final calculations

void sdiObjects::addFormResultField()
{
    const omFormRes *form = selectedResultForm();
    const omObject *object = form ? m_structure->getObject(form->objectId) : nullptr;
    if (!object || !m_makers.resultField)
        return;
    // Operand names are worked out from the form's object, which is why a form whose object can't
    // be found opens no dialog. The null field means a new one.
    runDialog(m_makers.resultField(this, form->operandNames(object), form->resultKind, nullptr, resultFieldSaved()));
}

void sdiObjects::editFormResultField()
{
    omFormRes *form = selectedResultForm();
    const omObject *object = form ? m_structure->getObject(form->objectId) : nullptr;
    const omFormResResField *field = selectedResultField(form);
    if (!object || !field || !m_makers.resultField)
        return;
    runDialog(m_makers.resultField(this, form->operandNames(object), form->resultKind, field, resultFieldSaved()));
}

namespace {

// Whether a source of the result field may have a date condition.
bool dateConditionAllowed(const omFormRes *form, const omFormResResField *field)
{
    // Kind 1 never allows a date condition and kind 3 always does. Kind 2 leaves it to the field:
    // with dateCondition 1 the answer is no, with 3 it is yes.
    if (form->resultKind == 2)
        return field->dateCondition != 1;
    return form->resultKind != 1;
}

} // namespace

void sdiObjects::addFormResultCalc()
{
    omFormRes *form = selectedResultForm();
    const omFormResResField *field = selectedResultField(form);
    if (!field || !m_makers.resultCalc)
        return;
    // The form is used without a check of its own, relying on a found field to imply a form. Null
    // and -1 stand for a source that has no row yet.
    runDialog(m_makers.resultCalc(this, form->objectId, field->id, dateConditionAllowed(form, field), nullptr, -1,
                                  resultCalcSaved()));
}

void sdiObjects::editFormResultCalc()
{
    omFormRes *form = selectedResultForm();
    const omFormResResField *field = selectedResultField(form);
    const int row = selectedRow(ui->tbl_FormResultFieldsCalc);
    // The row must lie within the field's sources, as both the source and its row are passed on.
    // With two sources, rows 0 and 1 pass, while -1 and 2 open nothing.
    if (!field || row < 0 || row >= field->sources.size() || !m_makers.resultCalc)
        return;
    runDialog(m_makers.resultCalc(this, form->objectId, field->id, dateConditionAllowed(form, field),
                                  field->sources.at(row), row, resultCalcSaved()));
}

void sdiObjects::addFormResultPostCalc()
{
    const omFormRes *form = selectedResultForm();
    const omObject *object = form ? m_structure->getObject(form->objectId) : nullptr;
    if (!object || !m_makers.resultPostCalc)
        return;
    runDialog(m_makers.resultPostCalc(this, form->operandNames(object), nullptr, -1, postCalcSaved()));
}

void sdiObjects::editFormResultPostCalc()
{
    const omFormRes *form = selectedResultForm();
    const omObject *object = form ? m_structure->getObject(form->objectId) : nullptr;
    const int row = selectedRow(ui->tbl_FormResultPostCalcs);
    // Checking the object first also covers the form, because the object is looked up only when
    // there is a form; reading form->postCalcs after it is then valid.
    if (!object || row < 0 || row >= form->postCalcs.size() || !m_makers.resultPostCalc)
        return;
    runDialog(m_makers.resultPostCalc(this, form->operandNames(object), form->postCalcs.at(row), row,
                                      postCalcSaved()));
}

// ----- balance sources

void sdiObjects::addFormBalanceObj()
{
    const omFormBal *form = selectedBalanceForm();
    if (!form || !m_makers.balanceSource)
        return;
    runDialog(m_makers.balanceSource(this, ProjectContext::appIniPath(), form, nullptr, balanceSourceSaved()));
}

void sdiObjects::editFormBalanceObj()
{
    const QListWidgetItem *selected = ui->listFormBal_ObjList->selectedItems().value(0);
    const omFormBal *form = selectedBalanceForm();
    // The null check comes before toInt(), which would turn missing data into 0 and so look up an
    // object id that the entry never carried.
    if (!selected || selected->data(Qt::UserRole).isNull() || !form || !m_makers.balanceSource)
        return;
    const omFormBalObj *source = form->balanceObject(selected->data(Qt::UserRole).toInt());
    if (!source)
        return;
    runDialog(m_makers.balanceSource(this, ProjectContext::appIniPath(), form, source, balanceSourceSaved()));
}

// ----- recalculation

void sdiObjects::recalcObj_Full()
{
    if (selectedObject())
        m_structure->recalcObjFull(m_selectedId);
}

void sdiObjects::recalcObj_Today()
{
    if (!selectedObject() || !m_makers.recalcDate)
        return;
    // The recalculation starts from the dialog's callback with the day it passes, which need not
    // be the current date.
    runDialog(m_makers.recalcDate(this, [this](QDate day) { doRecalcForToday(day); }));
}

void sdiObjects::doRecalcForToday(QDate day)
{
    // The selection is tested again because this runs later than the check made before the dialog
    // was opened.
    if (selectedObject())
        m_structure->doRecalcForToday(m_selectedId, day);
}
