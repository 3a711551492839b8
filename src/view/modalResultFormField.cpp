/*
 * Edits one result field and gives the finished object away. The constructor fills the date or
 * period box according to the result kind, SetData swaps the blank field for a copy of a stored
 * one, and save writes the widgets back and emits it. Names go through m_names, which takes each
 * edit and decides in saveCheck whether saving may go on. The dialog deletes itself when closed,
 * so it must live on the heap.
 */
#include "modalResultFormField.h"
#include "ui_modalResultFormField.h"

#include "OM/form/omFormResResField.h"
#include "classes/Translator.h"
#include "classes/textUtils.h"
#include "view/formNameRules.h"
#include "view/partTotals.h"

modalResultFormField::modalResultFormField(QWidget *parent, const QStringList &taken, int resultKind, bool isEdit)
    : QDialog(parent), ui(new Ui_modalResultFormField), m_field(new omFormResResField), m_edit(isEdit)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(trc(windowTitle()));
    for (QLabel *label : {ui->labelName, ui->labelDecimals, ui->labelComment, ui->labelTotal, ui->labelCalculate,
                          ui->labelDate, ui->labelPeriod})
        label->setText(trc(label->text()));
    for (QAbstractButton *button : QList<QAbstractButton *>{ui->radio_TotalNo, ui->radio_TotalAtBottom,
                                                            ui->radio_TotalAddRow, ui->ctrl_Save, ui->ctrl_Cancel})
        button->setText(trc(button->text()));
    ui->editPrefix->setToolTip(trc(ui->editPrefix->toolTip()));
    ui->editName->setFocus();

    m_names = new formNameRules(ui->editName, ui->editPrefix, taken, formNameRules::PartName);
    // Kind 2 offers date conditions with codes 1 to 5, kind 3 period modes with codes 1 to 3; the
    // code is the item data. For kind 3, code 2 takes modes.at(1), "until the end of period".
    // Other kinds add nothing.
    if (resultKind == 2) {
        for (int code = 1; code <= 5; ++code)
            ui->boxDate->addItem(dateConditionName(code), code);
    } else if (resultKind == 3) {
        const QStringList modes{"before the beginning of period", "until the end of period", "for period"};
        for (int code = 1; code <= modes.size(); ++code)
            ui->boxPeriod->addItem(trc(modes.at(code - 1)), code);
    }
    ui->labelCalculate->setEnabled(resultKind == 2 || resultKind == 3);
    ui->labelDate->setEnabled(resultKind == 2);
    ui->boxDate->setEnabled(resultKind == 2);
    ui->labelPeriod->setEnabled(resultKind == 3);
    ui->boxPeriod->setEnabled(resultKind == 3);

    ui->ctrl_Save->setShortcut(QKeySequence::Save);
    connect(ui->editName, &QLineEdit::textEdited, this, &modalResultFormField::nameEdited);
    connect(ui->editPrefix, &QLineEdit::textEdited, this, &modalResultFormField::prefixEdited);
    connect(ui->ctrl_Save, &QPushButton::clicked, this, &modalResultFormField::save);
    connect(ui->ctrl_Cancel, &QPushButton::clicked, this, &modalResultFormField::reject);
}

modalResultFormField::~modalResultFormField()
{
    // A field not handed over goes with the dialog.
    delete m_field;
    delete m_names;
    delete ui;
}

void modalResultFormField::SetData(const omFormResResField *field)
{
    // The old field is freed before the copy is made, so field must not be the dialog's own
    // m_field.
    delete m_field;
    m_field = new omFormResResField(*field);
    m_names->setLoaded(field->name, field->prefix);
    ui->spinDecimals->setValue(field->decimals);
    partTotals::show({ui->radio_TotalNo, ui->radio_TotalAtBottom, ui->radio_TotalAddRow}, field->totalMode);
    // A code that is not in the box leaves the first entry current. With kind 2, a stored 0 is not
    // found among 1 to 5, so save would write 1.
    const int date = ui->boxDate->findData(field->dateCondition);
    if (date >= 0)
        ui->boxDate->setCurrentIndex(date);
    const int period = ui->boxPeriod->findData(field->periodMode);
    if (period >= 0)
        ui->boxPeriod->setCurrentIndex(period);
}

void modalResultFormField::nameEdited(const QString &name)
{
    m_names->nameEdited(name);
}

void modalResultFormField::prefixEdited(const QString &prefix)
{
    m_names->prefixEdited(prefix);
}

void modalResultFormField::save()
{
    // Two operands of one full name would make "[Name]" in conditions and formulas ambiguous.
    if (!m_names->saveCheck())
        return;
    m_field->name = m_names->name();
    m_field->prefix = m_names->prefix();
    m_field->decimals = ui->spinDecimals->value();
    m_field->totalMode = partTotals::chosen({ui->radio_TotalNo, ui->radio_TotalAtBottom, ui->radio_TotalAddRow});
    // Only the box of the current result kind is enabled. The other value stays as loaded: a field
    // with dateCondition 4 edited under kind 3 keeps the 4.
    if (ui->boxDate->isEnabled())
        m_field->dateCondition = ui->boxDate->currentData().toInt();
    if (ui->boxPeriod->isEnabled())
        m_field->periodMode = ui->boxPeriod->currentData().toInt();
    // The member is cleared before the signal, so the destructor's delete meets null and cannot
    // free a field the receiver now owns. Nothing may use m_field after this.
    omFormResResField *field = m_field;
    m_field = nullptr;
    emit SaveResultField(field, m_edit);
    accept();
}
