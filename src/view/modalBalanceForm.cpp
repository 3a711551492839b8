/*
 * Edits a working copy of a balance form, m_form, and emits it when the user saves. Two
 * formFieldLists helpers join a tool list to a target list, one for extra columns and one for
 * filter fields, and call insertExtra or insertFilter to create the matching entry in m_form.
 * Column titles and filter entries reach m_form while the user works, but names, basic titles and
 * radio choices are read from the widgets in save. For a stored form, SetForm must run after the
 * constructor, which builds the helpers and connections it relies on.
 */
#include "modalBalanceForm.h"
#include "ui_modalBalanceForm.h"

#include "OM/field/omField.h"
#include "OM/form/omFormBalExtraField.h"
#include "OM/formBalField/omFormBalField.h"
#include "OM/omObject.h"
#include "classes/Enums.h"
#include "classes/Str.h"
#include "classes/Translator.h"
#include "host/ProjectContext.h"
#include "host/WindowHost.h"
#include "sdi/sdiObjects.h"
#include "structure/StructureOwner.h"
#include "view/formFieldLists.h"
#include "view/formNameRules.h"
#include "view/propFormBal.h"

#include <QMenu>

using namespace Enums;

namespace {

// What the palette offers an extra column, in this order.
const QList<QPair<int, const char *>> Palette{
    {FFT_String, "String"}, {FFT_Number, "Number"}, {FFT_Date, "Date"}, {FFT_Switch, "Switch"}, {FFT_Object, "Object"}};

} // namespace

modalBalanceForm::modalBalanceForm(sdiObjects *designer, const QStringList &takenNames, bool isEdit)
    : sizeSavingDialog(designer),
      ui(new Ui_modalBalanceForm),
      m_host(designer->host()),
      m_structure(designer->structure()),
      m_edit(isEdit)
{
    ui->setupUi(this);
    restoreSize(ProjectContext::appIniPath(), false, false);
    m_names = new formNameRules(ui->editName, ui->editPrefix, takenNames);
    ui->editName->setFocus();
    // Filled before currentIndexChanged is connected below, so filling the box does not run
    // formObjChanged while m_filters is still unset.
    formFieldLists::fillObjectBox(ui->boxObj, m_structure->objects(), false);
    for (const auto &entry : Palette) {
        auto item = new QListWidgetItem(formFieldLists::kindIcon(entry.first), trc(QLatin1String(entry.second)),
                                        ui->listToolbox);
        // The row carries its kind as data, because its visible text is translated and cannot
        // identify the kind.
        item->setData(Qt::UserRole, entry.first);
    }
    // Runs before the pane is created, so the pane's own buttons are outside the search, and
    // before the title edits receive their texts.
    TranslateUi();
    ui->editDate->adjustSize();
    // The sort buttons become squares as high as the date edit: a height of 24 gives 24 by 24.
    const int side = ui->editDate->sizeHint().height();
    ui->radio_DateSortAsc->setFixedSize(side, side);
    ui->radio_DateSortDesc->setFixedSize(side, side);
    // Measured after translation and in the project's font, so the first tab's text fits: a text
    // 60 pixels wide gives a minimum of 80.
    const QFontMetrics metrics(QFont(m_host.project->settings.fontFamily, int(m_host.project->settings.fontSize)));
    ui->tabWidget_Toolbox->setMinimumWidth(metrics.horizontalAdvance(ui->tabWidget_Toolbox->tabText(0)) + 20);
    // An edited form keeps its main object, since its filter fields belong to that object and
    // formObjChanged leaves them in place in edit mode.
    ui->boxObj->setEnabled(!m_edit);

    // The helpers get the addresses of the lists inside m_form. SetForm therefore assigns into
    // m_form, which leaves those addresses valid.
    m_extra = new formFieldLists(ui->listToolbox, ui->listExtraFields,
                                 formFieldLists::formOf(&m_form.extraFields,
                                        [this](int position, int kind, const QString &title) {
                                            return insertExtra(position, kind, title);
                                        }),
                                 QStringLiteral("(view/modalBalanceForm, modalBalanceForm::eventFilter)"), this);
    // The lambda ignores position and title: a filter is identified by its field id alone and goes
    // to the end of the list.
    m_filters = new formFieldLists(ui->listFieldsInList, ui->listFilterFields,
                                   formFieldLists::formOf(&m_form.filterFields,
                                          [this](int, int id, const QString &) { return insertFilter(id); }),
                                   QString(), this);
    m_extraMenu = formFieldLists::deleteMenu(this, this, [this] { deleteExtraField(); });
    m_filterMenu = formFieldLists::deleteMenu(this, this, [this] { deleteFieldToFilter(); });
    m_pane = new propFormBal(this);
    m_pane->ShowEmptyPage();
    ui->layoutProp->addWidget(m_pane);

    connect(ui->boxObj, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &modalBalanceForm::formObjChanged);
    connect(ui->editName, &QLineEdit::textEdited, this, &modalBalanceForm::formNameEdited);
    connect(ui->editPrefix, &QLineEdit::textChanged, this, &modalBalanceForm::formPrefixChanged);
    connect(ui->editPrefix, &QLineEdit::textEdited, this, &modalBalanceForm::formPrefixEdited);
    connect(ui->listToolbox, &QListWidget::itemSelectionChanged, this, &modalBalanceForm::selectedToolFieldChanged);
    connect(ui->listToolbox, &QListWidget::itemDoubleClicked, this, &modalBalanceForm::appendExtraField);
    connect(ui->listExtraFields, &QListWidget::itemChanged, this, &modalBalanceForm::listItemChanged);
    connect(ui->listExtraFields, &QWidget::customContextMenuRequested, this, &modalBalanceForm::extraFieldContextMenu);
    connect(ui->listFieldsInList, &QListWidget::itemSelectionChanged, m_filters, &formFieldLists::toolSelectionChanged);
    connect(ui->listFieldsInList, &QListWidget::itemDoubleClicked, this, &modalBalanceForm::appendFieldToFilter);
    connect(ui->listFilterFields, &QListWidget::itemSelectionChanged, this,
            &modalBalanceForm::selectedFilterFieldChanged);
    connect(ui->listFilterFields, &QWidget::customContextMenuRequested, this,
            &modalBalanceForm::filterFieldContextMenu);
    connect(ui->ctrl_Save, &QPushButton::clicked, this, &modalBalanceForm::save);
    connect(ui->ctrl_Cancel, &QPushButton::clicked, this, &modalBalanceForm::reject);
    // Installed only now, because eventFilter uses m_extra without a null check. Mouse and drop
    // events reach a list's viewport, key events the list itself, hence both for the extra
    // columns.
    ui->listToolbox->viewport()->installEventFilter(this);
    ui->listExtraFields->viewport()->installEventFilter(this);
    ui->listExtraFields->installEventFilter(this);
    ui->ctrl_Save->setShortcut(QKeySequence::Save);
    // The titles a new form starts with are those of the working form, in the current language.
    ui->editOperation->setText(m_form.operationTitle);
    ui->editDate->setText(m_form.dateTitle);
    ui->editIncome->setText(m_form.incomeTitle);
    ui->editExpense->setText(m_form.expenseTitle);
    ui->editBalance->setText(m_form.balanceTitle);
}

modalBalanceForm::~modalBalanceForm()
{
    // m_names was created without a parent and must be deleted here; the helpers and the pane were
    // given this dialog as parent. Deleting ui frees only the struct of pointers, as the widgets
    // are children of the dialog.
    delete m_names;
    delete ui;
}

void modalBalanceForm::TranslateUi()
{
    // The current text of each widget serves as the translation key, so this is meant to run once,
    // on the texts from the form file. A second run would look up texts that are already
    // translated.
    setWindowTitle(trc(windowTitle()));
    for (QLabel *label : ui->modalTop->findChildren<QLabel *>() + ui->modalCenter->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            label->setText(trc(label->text()));
    }
    for (QAbstractButton *button : findChildren<QAbstractButton *>()) {
        if (!button->text().isEmpty())
            button->setText(trc(button->text()));
    }
    for (QTabWidget *tabs : {ui->tabWidget_FormProp, ui->tabWidget_Toolbox, ui->tabWidget_Filters}) {
        for (int i = 0; i < tabs->count(); ++i)
            tabs->setTabText(i, trc(tabs->tabText(i)));
    }
    ui->editPrefix->setToolTip(trc(ui->editPrefix->toolTip()));
}

// ----- names and object

void modalBalanceForm::formNameEdited(const QString &name)
{
    m_names->nameEdited(name);
}

void modalBalanceForm::formPrefixChanged(const QString &)
{
    // Connected to textChanged, which also fires for setText, so a preset or loaded prefix is
    // fitted too. formPrefixEdited hangs on textEdited and hears only the user's typing.
    formNameRules::fitPrefix(ui->editPrefix);
}

void modalBalanceForm::formPrefixEdited(const QString &prefix)
{
    m_names->prefixEdited(prefix);
}

void modalBalanceForm::formObjChanged(int index)
{
    // An index of -1 means the box has no current row; the working form then keeps its object.
    if (index < 0)
        return;
    m_form.objectId = ui->boxObj->itemData(index).toInt();
    const omObject *object = m_form.objectId == -1 ? nullptr : m_structure->getObject(m_form.objectId);
    if (!object)
        return;
    // A form without a name takes the object's name and the prefix "_". setText does not emit
    // textEdited, so formNameEdited and formPrefixEdited do not run for these presets.
    if (ui->editName->text().isEmpty()) {
        ui->editName->setText(object->name);
        ui->editPrefix->setText(QStringLiteral("_"));
    }
    ui->boxObj->setStyleSheet(QString());
    // Filter fields refer to fields of the former object and lose their meaning with a new one.
    // The list holds plain pointers, so the entries are deleted before it is cleared.
    if (!m_edit) {
        qDeleteAll(m_form.filterFields);
        m_form.filterFields.clear();
    }
    m_filters->fillToolList(object);
}

// ----- extra columns

QListWidgetItem *modalBalanceForm::extraRow(const omFormBalExtraField *column) const
{
    auto item = new QListWidgetItem(formFieldLists::kindIcon(column->kind), column->title);
    // The id links the row to its column. The row is in no list yet, so setting its data and flags
    // does not fire itemChanged.
    item->setData(Qt::UserRole, column->id);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}

QListWidgetItem *modalBalanceForm::insertExtra(int position, int kind, const QString &title)
{
    // A kind of -1 stands for no kind: nothing is added and the null result tells the helper there
    // is no row to show.
    if (kind == -1)
        return nullptr;
    // The column takes the current number and the counter moves on: with nextExtraId at 3 the
    // column gets 3 and the next one 4. Sources map their fields by this id, so it must stay
    // unique within the form.
    auto column = new omFormBalExtraField(kind, m_form.nextExtraId++, title);
    m_form.extraFields.insert(position, column);
    return extraRow(column);
}

void modalBalanceForm::selectedToolFieldChanged()
{
    m_extra->toolSelectionChanged();
}

void modalBalanceForm::appendExtraField()
{
    m_extra->append();
}

void modalBalanceForm::listItemChanged(QListWidgetItem *item)
{
    // Titles are edited in the row itself and written straight to the working form. The column is
    // found by id, not by row, so the order of the list does not matter.
    if (omFormBalExtraField *column = m_form.extraFieldById(item->data(Qt::UserRole).toInt()))
        column->title = item->text();
}

void modalBalanceForm::deleteExtraField()
{
    m_extra->removeSelected();
}

void modalBalanceForm::extraFieldContextMenu(const QPoint &pos)
{
    m_extra->contextMenu(m_extraMenu, pos);
}

bool modalBalanceForm::eventFilter(QObject *watched, QEvent *event)
{
    // The helper sees the event first; only what it does not consume goes on to the base class,
    // which must still get its share.
    return m_extra->filter(watched, event) || sizeSavingDialog::eventFilter(watched, event);
}

// ----- filter fields

QListWidgetItem *modalBalanceForm::insertFilter(int fieldId)
{
    const omField *field = omObject::fieldById(m_structure->getObject(m_form.objectId), fieldId);
    // Refuses a field the object does not have and one that is already a filter, so adding field 7
    // twice leaves one entry.
    if (!field || m_form.filterFieldById(fieldId))
        return nullptr;
    omFormBalField *filter = omFormBalField::createField(field->kind, fieldId);
    // Some field kinds may have no filter; a null from createField then leaves both the form and
    // the list unchanged.
    if (!filter)
        return nullptr;
    m_form.filterFields << filter;
    return formFieldLists::fieldRow(field);
}

void modalBalanceForm::appendFieldToFilter()
{
    m_filters->append();
}

void modalBalanceForm::deleteFieldToFilter()
{
    m_filters->removeSelected();
}

void modalBalanceForm::filterFieldContextMenu(const QPoint &pos)
{
    m_filters->contextMenu(m_filterMenu, pos);
}

void modalBalanceForm::selectedFilterFieldChanged()
{
    const QList<QListWidgetItem *> selected = ui->listFilterFields->selectedItems();
    // The pane is visible only while a filter row is selected.
    m_pane->setVisible(!selected.isEmpty());
    if (selected.isEmpty())
        return;
    // The pane receives the entry of m_form itself, not a copy, so the entry must outlive its
    // display there.
    if (omFormBalField *field = m_form.filterFieldById(selected.first()->data(Qt::UserRole).toInt()))
        m_pane->SetField(field);
    else
        m_pane->ShowEmptyPage();
}

// ----- loading and saving

void modalBalanceForm::SetForm(const omFormBal *form, const QString &selectedFilterText)
{
    m_form = *form;
    // The names go in before the object is selected, because formObjChanged presets name and
    // prefix when the name edit is empty.
    m_names->setLoaded(form->name, form->prefix);
    ui->editGroup->setText(form->group);
    (form->hideRecordCount ? ui->radio_RecordCountHide : ui->radio_RecordCountShow)->setChecked(true);
    const int index = ui->boxObj->findData(form->objectId);
    if (index < 0)
        return;
    // setCurrentIndex emits nothing when the index stays the same, so the object's fields are then
    // loaded by a direct call. Otherwise the signal does it, once.
    if (ui->boxObj->currentIndex() == index)
        formObjChanged(index);
    else
        ui->boxObj->setCurrentIndex(index);
    ui->editOperation->setText(m_form.operationTitle);
    ui->editDate->setText(m_form.dateTitle);
    ui->editIncome->setText(m_form.incomeTitle);
    ui->editExpense->setText(m_form.expenseTitle);
    ui->editBalance->setText(m_form.balanceTitle);
    (m_form.showOperation ? ui->radio_OperationVisibleYes : ui->radio_OperationVisibleNo)->setChecked(true);
    (m_form.dateAscending ? ui->radio_DateSortAsc : ui->radio_DateSortDesc)->setChecked(true);
    (m_form.showMoney ? ui->radio_BalanceVisibleYes : ui->radio_BalanceVisibleNo)->setChecked(true);
    // The columns already exist in m_form, so only their rows are built; insertExtra would add
    // them a second time with new ids.
    for (const omFormBalExtraField *column : qAsConst(m_form.extraFields))
        ui->listExtraFields->addItem(extraRow(column));
    // The ids are collected in stored order, and the rows are built from the object's fields,
    // which hold the texts.
    QList<int> ids;
    for (const omFormBalField *filter : qAsConst(m_form.filterFields))
        ids << filter->id;
    m_filters->showStoredFields(m_structure->getObject(m_form.objectId), ids, selectedFilterText);
}

void modalBalanceForm::save()
{
    if (!m_names->saveCheck())
        return;
    const int objectId = formFieldLists::chosenObject(ui->boxObj);
    if (objectId == -1)
        return;
    // A new id is taken only after both checks, so a refused save uses none up; an edited form
    // keeps its id.
    if (!m_edit)
        m_form.id = m_structure->takeNextId();
    m_form.name = m_names->name();
    m_form.objectId = objectId;
    m_form.prefix = m_names->prefix();
    m_form.group = ui->editGroup->text().trimmed();
    m_form.hideRecordCount = ui->radio_RecordCountHide->isChecked();
    m_form.operationTitle = ui->editOperation->text().trimmed();
    m_form.showOperation = ui->radio_OperationVisibleYes->isChecked();
    m_form.dateTitle = ui->editDate->text().trimmed();
    m_form.dateAscending = ui->radio_DateSortAsc->isChecked();
    m_form.incomeTitle = ui->editIncome->text().trimmed();
    m_form.expenseTitle = ui->editExpense->text().trimmed();
    m_form.balanceTitle = ui->editBalance->text().trimmed();
    m_form.showMoney = ui->radio_BalanceVisibleYes->isChecked();
    const QList<QListWidgetItem *> selected = ui->listFilterFields->selectedItems();
    // The receiver gets a pointer to a member of this dialog, valid only while the dialog lives,
    // so it must copy what it keeps. The text of the selected filter goes along, empty without a
    // selection, and fits the second argument of SetForm.
    emit SaveForm(&m_form, selected.isEmpty() ? QString() : selected.first()->text());
    accept();
}
