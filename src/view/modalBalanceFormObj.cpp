/*
 * Lets the user map the fields of one source object to the columns of a balance form. Choosing an
 * object makes objChanged rebuild the picker rows, so m_date, m_income, m_expense and m_extras are
 * valid only until the next change of object. SetObj selects the object first, which creates the
 * pickers, and then sets them from a stored source. The save slot checks the choices, writes them
 * to m_source and emits it.
 */
#include "modalBalanceFormObj.h"
#include "ui_modalBalanceFormObj.h"

#include "OM/field/omField.h"
#include "OM/form/omFormBal.h"
#include "OM/form/omFormBalExtraField.h"
#include "OM/omObject.h"
#include "classes/Enums.h"
#include "classes/Str.h"
#include "classes/Translator.h"
#include "host/StructureAccess.h"
#include "host/WindowHost.h"
#include "sdi/sdiObjects.h"
#include "structure/StructureOwner.h"
#include "view/formFieldLists.h"

using namespace Enums;

modalBalanceFormObj::modalBalanceFormObj(sdiObjects *designer, const QString &iniPath, const omFormBal *form,
                                         bool isEdit)
    : sizeSavingDialog(designer),
      ui(new Ui_modalBalanceFormObj),
      m_host(designer->host()),
      m_structure(designer->structure()),
      m_form(form),
      m_edit(isEdit),
      m_source(new omFormBalObj)
{
    ui->setupUi(this);
    restoreSize(iniPath, false, false);
    // The blank first row has null data, which objChanged and save read as no object chosen.
    ui->boxObject->addItem(QString(), QVariant());
    for (const omObject *object : m_structure->objects()) {
        // Only objects with a link field to the form's main object qualify. A new source also
        // skips objects the form already uses; in edit mode they stay, so that SetObj can find the
        // one being edited.
        if (object->linkFieldsTo(form->objectId).isEmpty() || (!m_edit && form->balanceObject(object->id)))
            continue;
        ui->boxObject->addItem(object->fullName(), object->id);
    }
    ui->boxObject->setEnabled(!m_edit);
    setWindowTitle(trc(windowTitle()));
    for (QLabel *label : {ui->labelObject, ui->labelField})
        label->setText(trc(label->text()));
    for (QPushButton *button : {ui->ctrl_Save, ui->ctrl_Cancel})
        button->setText(trc(button->text()));
    ui->ctrl_Save->setShortcut(QKeySequence::Save);
    connect(ui->boxObject, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &modalBalanceFormObj::objChanged);
    connect(ui->ctrl_Save, &QPushButton::clicked, this, &modalBalanceFormObj::save);
    connect(ui->ctrl_Cancel, &QPushButton::clicked, this, &modalBalanceFormObj::reject);
}

modalBalanceFormObj::~modalBalanceFormObj()
{
    delete ui;
}

QComboBox *modalBalanceFormObj::addPicker(const omObject *object, const QString &name, const QString &title, int kind,
                                          int row)
{
    auto label = new QLabel(title, this);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto box = new QComboBox(this);
    box->setObjectName(name);
    // Row 0 is blank with null data and means no field; real fields start at index 1, which the
    // tests for index > 0 rely on.
    box->addItem(QString());
    // A number picker thus offers numbers, calculations and links, a string picker strings,
    // composites and links, a date picker only dates and links.
    QList<int> kinds{kind, FFT_LinkToField};
    if (kind == FFT_String)
        kinds << FFT_Composite;
    if (kind == FFT_Number)
        kinds << FFT_Calculation;
    for (const omField *field : object->fieldsOfTypes(kinds)) {
        if (field->kind == FFT_LinkToField) {
            // Offered only when it finally shows a field of the picker's own kind.
            const omField *target = m_host.structure->resolveLinkedField(object, field);
            // The comparison is with the picker's kind alone, so a link that ends at a calculation
            // is left out of a number picker, although the object's own calculations are offered.
            if (!target || target->kind != kind)
                continue;
        }
        box->addItem(formFieldLists::kindIcon(field->kind), field->fullName(), field->id);
    }
    ui->gridLayout->addWidget(label, row, 0);
    ui->gridLayout->addWidget(box, row, 1);
    return box;
}

void modalBalanceFormObj::objChanged(int index)
{
    ui->boxObject->setStyleSheet(QString());
    // Taking an item from the layout does not delete its widget, so both are deleted. The spacer's
    // item has no widget, and deleting null does nothing.
    while (QLayoutItem *item = ui->gridLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // These pointed at the widgets just deleted; null tells SetObj and save that no pickers exist.
    m_date = m_income = m_expense = nullptr;
    m_extras.clear();
    ui->boxField->clear();
    const omObject *object =
        index < 0 || ui->boxObject->itemData(index).isNull() ? nullptr
                                                             : m_structure->getObject(ui->boxObject->itemData(index).toInt());
    if (!object)
        return;
    for (const omField *field : object->linkFieldsTo(m_form->objectId))
        ui->boxField->addItem(field->fullName(), field->id);
    m_date = addPicker(object, QStringLiteral("boxDate"), m_form->dateTitle, FFT_Date, 1);
    connect(m_date, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &modalBalanceFormObj::dateIndexChanged);
    // The last row in use. Extra columns start at row 2 without money and at row 4 with it, so two
    // of them with money take rows 4 and 5 and the spacer row 6.
    int row = 1;
    if (m_form->showMoney) {
        m_income = addPicker(object, QStringLiteral("boxIncome"), m_form->incomeTitle, FFT_Number, 2);
        m_expense = addPicker(object, QStringLiteral("boxExpense"), m_form->expenseTitle, FFT_Number, 3);
        // Connected only after both boxes exist, since each handler also changes the other box.
        connect(m_income, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &modalBalanceFormObj::incomeIndexChanged);
        connect(m_expense, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &modalBalanceFormObj::expenseIndexChanged);
        row = 3;
    }
    for (const omFormBalExtraField *column : m_form->extraFields)
        m_extras.insert(column->id, addPicker(object, QStringLiteral("box_%1").arg(column->id), column->title,
                                              column->kind, ++row));
    // The expanding spacer takes the spare height and keeps the rows together at the top.
    ui->gridLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), row + 1, 0, 1, 2);
}

void modalBalanceFormObj::dateIndexChanged(int)
{
    m_date->setStyleSheet(QString());
}

void modalBalanceFormObj::incomeIndexChanged(int index)
{
    m_income->setStyleSheet(QString());
    // Income and expense exclude each other. Setting expense to 0 runs expenseIndexChanged(0),
    // which only enables income again, so the calls end there; the next line then locks expense
    // until income is blank.
    if (index > 0)
        m_expense->setCurrentIndex(0);
    m_expense->setEnabled(index <= 0);
}

void modalBalanceFormObj::expenseIndexChanged(int index)
{
    m_expense->setStyleSheet(QString());
    if (index > 0)
        m_income->setCurrentIndex(0);
    m_income->setEnabled(index <= 0);
}

void modalBalanceFormObj::choose(QComboBox *box, int fieldId)
{
    const int index = box ? box->findData(fieldId) : -1;
    // Skips a field that is no longer offered (-1) and the blank row (0). A null box is accepted
    // too, as for income when the form shows no money or for an extra column that no longer
    // exists.
    if (index > 0)
        box->setCurrentIndex(index);
}

void modalBalanceFormObj::SetObj(const omFormBalObj *source)
{
    // The dialog works on its own copy, so the caller's source stays unchanged if the user
    // cancels.
    m_source.reset(new omFormBalObj(*source));
    const int index = ui->boxObject->findData(source->objectId);
    if (index < 0)
        return;
    // An unchanged index emits no signal, so the pickers are then built by a direct call; they
    // must exist before the choices below.
    if (ui->boxObject->currentIndex() == index)
        objChanged(index);
    else
        ui->boxObject->setCurrentIndex(index);
    // If the stored link field is gone, the first one is chosen; each object in the box has at
    // least one.
    ui->boxField->setCurrentIndex(qMax(0, ui->boxField->findData(source->linkFieldId)));
    // If the stored date field is not offered, the other pickers stay blank as well.
    if (!m_date || m_date->findData(source->dateFieldId) <= 0)
        return;
    choose(m_date, source->dateFieldId);
    if (source->incomeFieldId != -1)
        choose(m_income, source->incomeFieldId);
    // Set after income, so if a source names both, the exclusion blanks income and expense
    // remains.
    if (source->expenseFieldId != -1)
        choose(m_expense, source->expenseFieldId);
    for (auto it = source->extraMap.cbegin(); it != source->extraMap.cend(); ++it)
        choose(m_extras.value(it.key()), it.value());
}

void modalBalanceFormObj::save()
{
    if (ui->boxObject->currentData().isNull()) {
        ui->boxObject->setStyleSheet(Str::styleInvalid());
        return;
    }
    // The date is required; without pickers there is nothing to mark, and the save just ends.
    if (!m_date || m_date->currentData().isNull()) {
        if (m_date)
            m_date->setStyleSheet(Str::styleInvalid());
        return;
    }
    // showMoney is tested first, because both boxes are null without it. One of the two is enough,
    // and the exclusion prevents both.
    if (m_form->showMoney && m_income->currentData().isNull() && m_expense->currentData().isNull()) {
        m_income->setStyleSheet(Str::styleInvalid());
        m_expense->setStyleSheet(Str::styleInvalid());
        return;
    }
    m_source->objectId = ui->boxObject->currentData().toInt();
    m_source->linkFieldId = ui->boxField->currentIndex() < 0 ? -1 : ui->boxField->currentData().toInt();
    m_source->dateFieldId = m_date->currentData().toInt();
    // A value of -1 means no field, the same mark SetObj tests for.
    m_source->incomeFieldId = m_form->showMoney && m_income->currentIndex() >= 1 ? m_income->currentData().toInt() : -1;
    m_source->expenseFieldId =
        m_form->showMoney && m_expense->currentIndex() >= 1 ? m_expense->currentData().toInt() : -1;
    // Rebuilt from the pickers, so blank ones leave no entry: with columns 1 and 2 and only column
    // 2 set to field 7, the map holds just 2 to 7.
    m_source->extraMap.clear();
    for (auto it = m_extras.cbegin(); it != m_extras.cend(); ++it) {
        if (!it.value()->currentData().isNull())
            m_source->extraMap.insert(it.key(), it.value()->currentData().toInt());
    }
    // The dialog still owns the source, so the pointer is good only while the dialog lives.
    emit SaveBalObj(m_source.get(), m_edit);
    accept();
}
