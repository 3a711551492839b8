/*
 * Edits one calculation source and sends it out by signal. The constructor fills the box of source
 * objects, and a change there refills the link and sum boxes through calcObjectChanged, so both
 * depend on the object box. SetData loads a stored source in that same order. save checks the
 * boxes, writes them into m_calc and emits it with the result field's id and the list position,
 * which stays -1 when SetData was not called. Commands of the two formula inputs come back as
 * callbacks and are forwarded to m_condition or m_date.
 */
#include "modalResultFormCalc.h"
#include "ui_modalResultFormCalc.h"

#include "OM/field/omField.h"
#include "OM/form/omFormResResFieldCalc.h"
#include "OM/omObject.h"
#include "classes/Enums.h"
#include "classes/Str.h"
#include "classes/Translator.h"
#include "host/ProjectContext.h"
#include "host/WindowHost.h"
#include "sdi/sdiObjects.h"
#include "structure/StructureOwner.h"
#include "view/formulaInput.h"

using namespace Enums;

modalResultFormCalc::modalResultFormCalc(sdiObjects *designer, int objectId, int resultFieldId, bool dateCondition)
    : sizeSavingDialog(designer),
      ui(new Ui_modalResultFormCalc),
      m_designer(designer),
      m_objectId(objectId),
      m_resultFieldId(resultFieldId)
{
    ui->setupUi(this);
    restoreSize(ProjectContext::appIniPath(), false, false);
    setWindowTitle(trc(windowTitle()));
    for (QLabel *label : {ui->labelSource, ui->labelSummation, ui->labelOperation, ui->labelCondition, ui->labelDate})
        label->setText(trc(label->text()));
    for (QAbstractButton *button : QList<QAbstractButton *>{ui->radio_OperationPlus, ui->radio_OperationMinus,
                                                            ui->ctrl_Save, ui->ctrl_Cancel})
        button->setText(trc(button->text()));
    ui->editDate->setToolTip(trc(ui->editDate->toolTip()));
    // Copies the tooltip, so it must follow the line that translates it.
    ui->editDate->setPlaceholderText(ui->editDate->toolTip());

    m_condition = new formulaInput(this, ui->editConditionByValue,
                                   {[this](const QPoint &pos) { formulaContextMenu(pos); }, [this] { copyToClipboard(); },
                                    [this] { pasteFromClipboard(); }, [this] { selectAll(); },
                                    [this] { insertSquareBrackets(); }});
    m_date = new formulaInput(this, ui->editDate,
                              {[this](const QPoint &pos) { formulaContextMenu_Date(pos); },
                               [this] { copyToClipboard_Date(); }, [this] { pasteFromClipboard_Date(); }, nullptr,
                               [this] { insertSquareBrackets_Date(); }});
    // A child of the dialog, so it is freed with it; save fills this object when SetData loaded
    // none.
    m_calc = new omFormResResFieldCalc(this);

    // The objects with an Object field that points at the form's object.
    ui->boxObject->addItem(QString(), -1);
    for (const omObject *object : designer->structure()->objects()) {
        if (!object->linkFieldsTo(objectId).isEmpty())
            ui->boxObject->addItem(object->fullName(), object->id);
    }
    // Disabling only blocks typing: SetData still fills the date editor and save still reads it,
    // so a stored date condition is not dropped here.
    ui->labelDate->setEnabled(dateCondition);
    ui->editDate->setEnabled(dateCondition);

    // Connected after the box is filled, because the first entry added to an empty box becomes
    // current and would run calcObjectChanged during construction.
    connect(ui->boxObject, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &modalResultFormCalc::calcObjectChanged);
    connect(ui->boxSumField, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &modalResultFormCalc::calcFieldChanged);
    connect(ui->ctrl_Save, &QPushButton::clicked, this, &modalResultFormCalc::save);
    connect(ui->ctrl_Cancel, &QPushButton::clicked, this, &modalResultFormCalc::reject);
    ui->ctrl_Save->setShortcut(QKeySequence::Save);
}

modalResultFormCalc::~modalResultFormCalc()
{
    // Frees only the holder of widget pointers; the widgets are children of the dialog and go with
    // it.
    delete ui;
}

void modalResultFormCalc::calcObjectChanged(int index)
{
    ui->boxObject->setStyleSheet(QString());
    ui->boxField->clear();
    ui->boxSumField->clear();
    if (index < 0)
        return;
    // The blank entry carries -1. When the lookup finds no object, both dependent boxes stay
    // empty, which save refuses.
    const omObject *object = m_designer->structure()->getObject(ui->boxObject->itemData(index).toInt());
    if (!object)
        return;
    for (const omField *field : object->linkFieldsTo(m_objectId))
        ui->boxField->addItem(field->fullName(), field->id);
    // The blank entry comes first and so becomes current. Its index is 0, not -1, so save accepts
    // it and stores sumFieldId -1.
    ui->boxSumField->addItem(QString(), -1);
    for (const omField *field : object->fieldsOfTypes({FFT_Number, FFT_Calculation}))
        ui->boxSumField->addItem(field->fullName(), field->id);
}

void modalResultFormCalc::calcFieldChanged(int)
{
    // Also runs when calcObjectChanged adds the blank entry to an empty box, since the index goes
    // from -1 to 0; a mark left by save thus disappears once a source object is chosen.
    ui->boxSumField->setStyleSheet(QString());
}

void modalResultFormCalc::SetData(const omFormResResFieldCalc *calc, int index)
{
    // The old copy goes before the new one is made, so calc must not be the dialog's own m_calc.
    delete m_calc;
    m_calc = new omFormResResFieldCalc(*calc);
    m_calc->setParent(this);
    m_index = index;
    // The object must be set first: changing the index runs calcObjectChanged at once, and only
    // then do the other two boxes hold entries for findData to find. An id that is not found
    // leaves the current choice.
    const int object = ui->boxObject->findData(calc->objectId);
    if (object >= 0)
        ui->boxObject->setCurrentIndex(object);
    const int link = ui->boxField->findData(calc->linkFieldId);
    if (link >= 0)
        ui->boxField->setCurrentIndex(link);
    const int sum = ui->boxSumField->findData(calc->sumFieldId);
    if (sum >= 0)
        ui->boxSumField->setCurrentIndex(sum);
    (calc->plus ? ui->radio_OperationPlus : ui->radio_OperationMinus)->setChecked(true);
    ui->editConditionByValue->setPlainText(calc->condition);
    ui->editDate->setText(calc->dateCondition);
}

void modalResultFormCalc::save()
{
    // The blank entry is index 0 and passes this test; it is stopped by the next one, on the empty
    // sum box.
    if (ui->boxObject->currentIndex() < 0) {
        ui->boxObject->setStyleSheet(Str::styleInvalid());
        return;
    }
    // Without a source object the box of summed fields is empty.
    if (ui->boxSumField->currentIndex() < 0) {
        ui->boxSumField->setStyleSheet(Str::styleInvalid());
        return;
    }
    m_calc->objectId = ui->boxObject->currentData().toInt();
    m_calc->linkFieldId = ui->boxField->currentIndex() < 0 ? -1 : ui->boxField->currentData().toInt();
    m_calc->sumFieldId = ui->boxSumField->currentData().toInt();
    m_calc->plus = ui->radio_OperationPlus->isChecked();
    m_calc->condition = m_condition->text();
    m_calc->dateCondition = m_date->text();
    // The dialog keeps ownership of m_calc, so the receiver has to copy it during the signal and
    // not keep the pointer.
    emit SaveResultCalc(m_resultFieldId, m_calc, m_index);
    accept();
}

// ----- the two formula inputs

void modalResultFormCalc::formulaContextMenu(const QPoint &pos)
{
    m_condition->popup(pos);
}

void modalResultFormCalc::copyToClipboard()
{
    m_condition->copy();
}

void modalResultFormCalc::pasteFromClipboard()
{
    m_condition->paste();
}

void modalResultFormCalc::selectAll()
{
    m_condition->selectAll();
}

void modalResultFormCalc::insertSquareBrackets()
{
    m_condition->insertSquareBrackets();
}

// The date input is forwarded like the condition, except for select all, where the constructor
// passes nullptr.
void modalResultFormCalc::formulaContextMenu_Date(const QPoint &pos)
{
    m_date->popup(pos);
}

void modalResultFormCalc::copyToClipboard_Date()
{
    m_date->copy();
}

void modalResultFormCalc::pasteFromClipboard_Date()
{
    m_date->paste();
}

void modalResultFormCalc::insertSquareBrackets_Date()
{
    m_date->insertSquareBrackets();
}
