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
#include "mainWindow/MainWindow.h"
#include "structure/StructureOwner.h"

#include <QDialog>

using namespace Enums;

void sdiObjects::runDialog(QDialog *dialog, const char *signal, const char *slot)
{
    if (!dialog)
        return;
    if (signal)
        connect(dialog, signal, this, slot);
    // The object editor and the templates manager delete themselves when they close.
    const QPointer<QDialog> guard(dialog);
    dialog->exec();
    if (guard)
        guard->deleteLater();
}

// ----- objects and forms

void sdiObjects::createObjList()
{
    if (!m_makers.objectEditor)
        return;
    QDialog *dialog = m_makers.objectEditor(this, OT_List, takenNames(), nullptr, QString());
    runDialog(dialog, SIGNAL(SaveObject(omObject, QString)), SLOT(saveObj(omObject, QString)));
}

void sdiObjects::createForm(int type)
{
    const auto maker = m_makers.formEditors.value(type);
    if (!maker)
        return;
    QDialog *dialog = maker(this, takenNames(), nullptr, QString());
    runDialog(dialog, SIGNAL(SaveForm(omForm *, QString)), SLOT(saveForm(omForm *, QString)));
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

void sdiObjects::editOF()
{
    if (const omObject *object = selectedObject()) {
        if (!m_makers.objectEditor)
            return;
        QDialog *dialog = m_makers.objectEditor(this, object->type, takenNames(), object, m_selectedFieldName);
        runDialog(dialog, SIGNAL(SaveObject(omObject, QString)), SLOT(saveEditedObj(omObject, QString)));
        return;
    }
    const omForm *form = m_structure->getForm(m_selectedId);
    const auto maker = form ? m_makers.formEditors.value(form->formType) : nullptr;
    if (!maker)
        return;
    QDialog *dialog = maker(this, takenNames(), form, m_selectedFieldName);
    runDialog(dialog, SIGNAL(SaveForm(omForm *, QString)), SLOT(saveEditedForm(omForm *, QString)));
}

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
    if (selectedObject())
        emit OpenModal(m_selectedId, QHash<int, QString>(), -1);
}

void sdiObjects::editObjInitialRecord()
{
    const int row = selectedRow(ui->tbl_ObjInitialRecords);
    const omObject *object = selectedObject();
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
    QStringList names;
    QList<int> objects;
    for (const omFormLinkChild *child : form->children) {
        names << child->name;
        objects << child->childObjectId;
    }
    QDialog *dialog = m_makers.linkChild(this, form->objectId, names, objects, nullptr, nullptr);
    runDialog(dialog, SIGNAL(SaveFormChild(omFormLinkChild *, bool)), SLOT(saveFormLinkChild(omFormLinkChild *, bool)));
}

void sdiObjects::editFormLinkChild()
{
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
    QDialog *dialog = m_makers.linkChild(this, form->objectId, names, QList<int>(), child, object);
    runDialog(dialog, SIGNAL(SaveFormChild(omFormLinkChild *, bool)), SLOT(saveFormLinkChild(omFormLinkChild *, bool)));
}

// ----- result fields, sources and final calculations

void sdiObjects::addFormResultField()
{
    const omFormRes *form = selectedResultForm();
    const omObject *object = form ? m_structure->getObject(form->objectId) : nullptr;
    if (!object || !m_makers.resultField)
        return;
    QDialog *dialog = m_makers.resultField(this, form->operandNames(object), form->resultKind, nullptr);
    runDialog(dialog, SIGNAL(SaveResultField(omFormResResField *, bool)),
              SLOT(saveFormResultField(omFormResResField *, bool)));
}

void sdiObjects::editFormResultField()
{
    omFormRes *form = selectedResultForm();
    const omObject *object = form ? m_structure->getObject(form->objectId) : nullptr;
    const omFormResResField *field = selectedResultField(form);
    if (!object || !field || !m_makers.resultField)
        return;
    QDialog *dialog = m_makers.resultField(this, form->operandNames(object), form->resultKind, field);
    runDialog(dialog, SIGNAL(SaveResultField(omFormResResField *, bool)),
              SLOT(saveFormResultField(omFormResResField *, bool)));
}

namespace {

// Whether a source of the result field may have a date condition.
bool dateConditionAllowed(const omFormRes *form, const omFormResResField *field)
{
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
    QDialog *dialog =
        m_makers.resultCalc(this, form->objectId, field->id, dateConditionAllowed(form, field), nullptr, -1);
    runDialog(dialog, SIGNAL(SaveResultCalc(int, omFormResResFieldCalc *, int)),
              SLOT(saveFormResultCalc(int, omFormResResFieldCalc *, int)));
}

void sdiObjects::editFormResultCalc()
{
    omFormRes *form = selectedResultForm();
    const omFormResResField *field = selectedResultField(form);
    const int row = selectedRow(ui->tbl_FormResultFieldsCalc);
    if (!field || row < 0 || row >= field->sources.size() || !m_makers.resultCalc)
        return;
    QDialog *dialog = m_makers.resultCalc(this, form->objectId, field->id, dateConditionAllowed(form, field),
                                          field->sources.at(row), row);
    runDialog(dialog, SIGNAL(SaveResultCalc(int, omFormResResFieldCalc *, int)),
              SLOT(saveFormResultCalc(int, omFormResResFieldCalc *, int)));
}

void sdiObjects::addFormResultPostCalc()
{
    const omFormRes *form = selectedResultForm();
    const omObject *object = form ? m_structure->getObject(form->objectId) : nullptr;
    if (!object || !m_makers.resultPostCalc)
        return;
    QDialog *dialog = m_makers.resultPostCalc(this, form->operandNames(object), nullptr, -1);
    runDialog(dialog, SIGNAL(SaveResultPostCalc(omFormResPostCalc *, int)),
              SLOT(saveFormResultPostCalc(omFormResPostCalc *, int)));
}

void sdiObjects::editFormResultPostCalc()
{
    const omFormRes *form = selectedResultForm();
    const omObject *object = form ? m_structure->getObject(form->objectId) : nullptr;
    const int row = selectedRow(ui->tbl_FormResultPostCalcs);
    if (!object || row < 0 || row >= form->postCalcs.size() || !m_makers.resultPostCalc)
        return;
    QDialog *dialog = m_makers.resultPostCalc(this, form->operandNames(object), form->postCalcs.at(row), row);
    runDialog(dialog, SIGNAL(SaveResultPostCalc(omFormResPostCalc *, int)),
              SLOT(saveFormResultPostCalc(omFormResPostCalc *, int)));
}

// ----- balance sources

void sdiObjects::addFormBalanceObj()
{
    const omFormBal *form = selectedBalanceForm();
    if (!form || !m_makers.balanceSource)
        return;
    QDialog *dialog = m_makers.balanceSource(this, MainWindow::appIniPath(), form, nullptr);
    runDialog(dialog, SIGNAL(SaveBalObj(omFormBalObj *, bool)), SLOT(saveFormBalObject(omFormBalObj *, bool)));
}

void sdiObjects::editFormBalanceObj()
{
    const QListWidgetItem *selected = ui->listFormBal_ObjList->selectedItems().value(0);
    const omFormBal *form = selectedBalanceForm();
    if (!selected || selected->data(Qt::UserRole).isNull() || !form || !m_makers.balanceSource)
        return;
    const omFormBalObj *source = form->balanceObject(selected->data(Qt::UserRole).toInt());
    if (!source)
        return;
    QDialog *dialog = m_makers.balanceSource(this, MainWindow::appIniPath(), form, source);
    runDialog(dialog, SIGNAL(SaveBalObj(omFormBalObj *, bool)), SLOT(saveFormBalObject(omFormBalObj *, bool)));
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
    QDialog *dialog = m_makers.recalcDate(this);
    runDialog(dialog, SIGNAL(SetToday(QDate)), SLOT(doRecalcForToday(QDate)));
}

void sdiObjects::doRecalcForToday(QDate day)
{
    if (selectedObject())
        m_structure->doRecalcForToday(m_selectedId, day);
}
