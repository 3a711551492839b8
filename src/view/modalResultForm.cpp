/*
 * Edits a result form in a dialog, with its result kind and a condition formula beside the fields,
 * buttons and editable tabs. Choosing an object sets up the tab titles and the tool list and, for
 * a new form, the defaults; the lists, popups and pane then work on the shared m_form. Loading has
 * two stages: SetForm copies the form and fills the simple widgets, and delayedInit does what
 * depends on the object once the event loop runs. save validates, gathers the remaining widgets
 * into m_form and emits its address.
 */
#include "modalResultForm.h"
#include "ui_modalResultForm.h"

#include "OM/field/omField.h"
#include "OM/formResField/omFormResFLinkField.h"
#include "OM/formResField/omFormResField.h"
#include "OM/omObject.h"
#include "classes/Enums.h"
#include "classes/Str.h"
#include "classes/Translator.h"
#include "classes/textUtils.h"
#include "control/ctrlPopupCombiEx.h"
#include "host/ProjectContext.h"
#include "host/WindowHost.h"
#include "sdi/sdiObjects.h"
#include "structure/StructureOwner.h"
#include "view/formFieldLists.h"
#include "view/formNameRules.h"
#include "view/formulaInput.h"
#include "view/propFormResult.h"

#include <QDebug>
#include <QMenu>
#include <QTimer>

using namespace Enums;

// Connections come after the helpers are built, as the slots use them, and formObjChanged is
// called last to take over the row the box already shows.
modalResultForm::modalResultForm(sdiObjects *designer, const QStringList &takenNames, bool isEdit)
    : sizeSavingDialog(designer),
      ui(new Ui_modalResultForm),
      m_designer(designer),
      m_host(designer->host()),
      m_structure(designer->structure()),
      m_edit(isEdit)
{
    ui->setupUi(this);
    restoreSize(ProjectContext::appIniPath(), false, false);

    m_names = new formNameRules(ui->editName, ui->editPrefix, takenNames);
    ui->editName->setFocus();
    formFieldLists::fillObjectBox(ui->boxObj, m_structure->objects(), false);
    TranslateTexts();
    BuildFormulaMenu();
    formFieldLists::fitTabTitles({ui->tabWidget_Toolbox, ui->tabWidget_UsedFields},
                                 QFont(m_host.project->settings.fontFamily, int(m_host.project->settings.fontSize)));
    // In edit mode the fields are kept through formObjChanged, so another object would leave
    // entries whose ids are not its own.
    ui->boxObj->setEnabled(!m_edit);
    m_buttonKeys = {FB_Create, FB_Edit, FB_Delete};
    for (int key : qAsConst(m_buttonKeys))
        m_buttonTexts.insert(key, accessActionName(key));

    // The lists hold the address of m_form.fields and call back into insertFormField for a new
    // entry. The text they pass is dropped, since the row is built from the field itself.
    const formFieldLists::Form form = formFieldLists::formOf(
        &m_form.fields, [this](int position, int id, const QString &) { return insertFormField(position, id); });
    m_lists = new formFieldLists(ui->listFields, ui->listUsedFields, form,
                                 QStringLiteral("(view/modalResultForm, modalResultForm::eventFilter)"), this);
    m_fieldMenu = formFieldLists::deleteMenu(this, this, [this] { deleteField(); });

    m_pane = new propFormResult(this, designer, &m_form);
    m_pane->ShowEmptyPage();
    ui->layoutProp->addWidget(m_pane);
    MakeConnections();
    formObjChanged(ui->boxObj->currentIndex());
}

// The name rules have no parent and are deleted here; the widgets behind ui are children of the
// dialog and are destroyed with it.
modalResultForm::~modalResultForm()
{
    delete m_names;
    delete ui;
}

// Each widget's present text is the key of its translation, so this must run once, on the texts as
// designed.
void modalResultForm::TranslateTexts()
{
    setWindowTitle(trc(windowTitle()));
    for (QLabel *label : {ui->labelName, ui->labelGroup, ui->labelObj, ui->labelRecordsCount, ui->labelControl,
                          ui->labelTabs, ui->labelEditable, ui->labelResult, ui->labelCondition})
        label->setText(trc(label->text()));
    for (QAbstractButton *button : QList<QAbstractButton *>{ui->radio_RecordCountShow, ui->radio_RecordCountHide,
                                                            ui->radio_ResultTotal, ui->radio_ResultDate,
                                                            ui->radio_ResultPeriod, ui->ctrl_Save, ui->ctrl_Cancel})
        button->setText(trc(button->text()));
    for (QTabWidget *tabs : {ui->tabWidget_FormProp, ui->tabWidget_Toolbox, ui->tabWidget_UsedFields,
                             ui->tabWidget_FieldProp})
        tabs->setTabText(0, trc(tabs->tabText(0)));
    ui->editPrefix->setToolTip(trc(ui->editPrefix->toolTip()));
    for (QWidget *widget : QList<QWidget *>{ui->radio_ResultTotal, ui->radio_ResultDate, ui->radio_ResultPeriod,
                                            ui->editCondition})
        widget->setToolTip(trc(widget->toolTip()));
    ui->editCondition->setPlaceholderText(trc(ui->editCondition->placeholderText()));
}

// The handlers follow the order context menu, copy, paste, select all, brackets. They lead back
// through the dialog's slots to m_condition, which works because they run later, when the pointer
// has been assigned.
void modalResultForm::BuildFormulaMenu()
{
    m_condition = new formulaInput(this, ui->editCondition,
                                   {[this](const QPoint &pos) { formulaContextMenu(pos); }, [this] { copyToClipboard(); },
                                    [this] { pasteFromClipboard(); }, [this] { selectAll(); },
                                    [this] { insertSquareBrackets(); }});
}

void modalResultForm::MakeConnections()
{
    ui->ctrl_Save->setShortcut(QKeySequence::Save);
    connect(ui->editName, &QLineEdit::textEdited, this, &modalResultForm::formNameEdited);
    // textChanged also follows setText, so a prefix set by code is fitted as well; the textEdited
    // connections respond to the user's typing alone.
    connect(ui->editPrefix, &QLineEdit::textChanged, this, &modalResultForm::formPrefixChanged);
    connect(ui->editPrefix, &QLineEdit::textEdited, this, &modalResultForm::formPrefixEdited);
    connect(ui->boxObj, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &modalResultForm::formObjChanged);
    connect(ui->obj_Combi_Btns, &QPushButton::clicked, this, &modalResultForm::btnBtnsClicked);
    connect(ui->obj_Combi_EditTabs, &QPushButton::clicked, this, &modalResultForm::btnEditTabsClicked);
    connect(ui->listFields, &QListWidget::itemSelectionChanged, this, &modalResultForm::selectedToolFieldChanged);
    connect(ui->listFields, &QListWidget::itemDoubleClicked, this, &modalResultForm::appendField);
    connect(ui->listUsedFields, &QListWidget::itemSelectionChanged, this, &modalResultForm::selectedFieldChanged);
    connect(ui->listUsedFields, &QWidget::customContextMenuRequested, this, &modalResultForm::fieldContextMenu);
    connect(ui->ctrl_Save, &QPushButton::clicked, this, &modalResultForm::save);
    connect(ui->ctrl_Cancel, &QPushButton::clicked, this, &modalResultForm::reject);
    // Mouse and drag events reach the viewports and key events the list itself, so the used fields
    // need a filter on both.
    ui->listFields->viewport()->installEventFilter(this);
    ui->listUsedFields->viewport()->installEventFilter(this);
    ui->listUsedFields->installEventFilter(this);
}

// Returns -1 without a current row; other values come from the row's data, where 0 can be a real
// id.
int modalResultForm::chosenObjectId() const
{
    return ui->boxObj->currentIndex() < 0 ? -1 : ui->boxObj->currentData().toInt();
}

// ----- names

void modalResultForm::formNameEdited(const QString &name)
{
    m_names->nameEdited(name);
}

void modalResultForm::formPrefixChanged(const QString &)
{
    formNameRules::fitPrefix(ui->editPrefix);
}

void modalResultForm::formPrefixEdited(const QString &prefix)
{
    m_names->prefixEdited(prefix);
}

// ----- the object

void modalResultForm::formObjChanged(int index)
{
    // Without a row m_form keeps its former object.
    if (index < 0)
        return;
    m_form.objectId = ui->boxObj->itemData(index).toInt();
    if (m_form.objectId == -1)
        return;
    // A new form gets all buttons again at each change of object, whatever was chosen before.
    if (!m_edit) {
        m_form.buttons = m_buttonKeys;
        ui->editControlBtns->setText(formFieldLists::textsOf(m_form.buttons, m_buttonTexts, QStringLiteral(", ")));
    }
    const omObject *object = m_structure->getObject(m_form.objectId);
    if (!object)
        return;
    // Switched off after the last early return, so every path from here reaches the call that
    // switches updates on again.
    setUpdatesEnabled(false);
    // Name and prefix are suggested together, and just while the name is empty.
    if (ui->editName->text().isEmpty()) {
        ui->editName->setText(object->name);
        ui->editPrefix->setText(QStringLiteral("_"));
    }
    ui->boxObj->setStyleSheet(QString());
    const QStringList titles = object->tabNames();
    m_tabKeys.clear();
    m_tabTitles.clear();
    // Eight tabs are offered whatever the object names: with three titles, key 3 takes
    // titles.at(2) and keys 4 to 8 show their own numbers.
    for (int key = 1; key <= 8; ++key) {
        m_tabKeys << key;
        m_tabTitles.insert(key, key - 1 < titles.size() ? titles.at(key - 1) : QString::number(key));
    }
    if (!m_edit) {
        m_form.editTabs = m_tabKeys;
        ui->editEditableTabs->setText(formFieldLists::textsOf(m_tabKeys, m_tabTitles, QStringLiteral(",")));
        // Deletes the entries before dropping their pointers; they belong to the object chosen
        // earlier and would match no field of the new one, or a wrong one.
        qDeleteAll(m_form.fields);
        m_form.fields.clear();
    }
    ui->listFields->setUpdatesEnabled(false);
    m_lists->fillToolList(object);
    ui->listFields->setUpdatesEnabled(true);
    setUpdatesEnabled(true);
}

// ----- buttons and tabs

void modalResultForm::openPopup(QPushButton *button, const QList<int> &keys, const QMap<int, QString> &texts,
                                const QList<int> &chosen, void (modalResultForm::*slot)(const QStringList &))
{
    // Covers two cases at once: -1 when no row is chosen, and object 0, whose buttons and tabs are
    // not offered for choice.
    if (chosenObjectId() <= 0)
        return;
    // Each opening makes a new popup, connected to the slot that stores this kind of choice.
    connect(formFieldLists::openCombination(this, button, keys, texts, chosen), &ctrlPopupCombiEx::Combination, this,
            slot);
}

void modalResultForm::btnBtnsClicked()
{
    openPopup(ui->obj_Combi_Btns, m_buttonKeys, m_buttonTexts, m_form.buttons, &modalResultForm::setBtnCombination);
}

void modalResultForm::btnEditTabsClicked()
{
    openPopup(ui->obj_Combi_EditTabs, m_tabKeys, m_tabTitles, m_form.editTabs,
              &modalResultForm::setEditTabCombination);
}

// The texts are shown as they come, while the form stores the keys they stand for in
// m_buttonTexts.
void modalResultForm::setBtnCombination(const QStringList &texts)
{
    m_form.buttons = formFieldLists::keysOf(texts, m_buttonKeys, m_buttonTexts);
    ui->editControlBtns->setText(texts.join(QStringLiteral(", ")));
}

// Uses the titles of the current object. formObjChanged rebuilds them, so they must match the
// object the popup was opened for.
void modalResultForm::setEditTabCombination(const QStringList &texts)
{
    m_form.editTabs = formFieldLists::keysOf(texts, m_tabKeys, m_tabTitles);
    ui->editEditableTabs->setText(texts.join(QStringLiteral(", ")));
}

// ----- fields

QListWidgetItem *modalResultForm::insertFormField(int position, int fieldId)
{
    const omObject *object = m_structure->getObject(m_form.objectId);
    const omField *field = omObject::fieldById(object, fieldId);
    // An id that the object does not know is logged and refused; null tells the lists that there
    // is no row to add.
    if (!field) {
        qDebug().noquote() << "(view/modalResultForm, void modalResultForm::appendField()) ! f";
        return nullptr;
    }
    // One entry for each field id, because selectedFieldChanged finds the entry of a row by its
    // id.
    if (m_form.fieldById(fieldId))
        return nullptr;
    omFormResField *formField = omFormResField::createField(field->kind, fieldId);
    if (!formField)
        return nullptr;
    // For a link field the entry holds an inner one that has the target's kind but the link's id:
    // link 4 pointing to field 9 gets an inner entry with id 4. If the target is not found, the
    // link entry stands alone.
    const omField *target = field->kind == FFT_LinkToField ? formFieldLists::linkTarget(m_host, object, field) : nullptr;
    if (target) {
        // The cast holds as long as createField makes an omFormResFLinkField for FFT_LinkToField,
        // the one kind for which a target is looked up.
        if (omFormResField *wrapped = omFormResField::createField(target->kind, fieldId))
            static_cast<omFormResFLinkField *>(formField)->setField(wrapped);
    }
    // Put in at the row's position, so that the order of the entries, which is what gets saved,
    // equals the order on screen.
    m_form.fields.insert(position, formField);
    return formFieldLists::fieldRow(field);
}

void modalResultForm::selectedToolFieldChanged()
{
    m_lists->toolSelectionChanged();
}

void modalResultForm::appendField()
{
    m_lists->append();
}

void modalResultForm::deleteField()
{
    m_lists->removeSelected();
}

void modalResultForm::fieldContextMenu(const QPoint &pos)
{
    m_lists->contextMenu(m_fieldMenu, pos);
}

// Lets the pane edit the entry of the first selected row in place, so its changes are in m_form
// without a further step. No selection hides the pane.
void modalResultForm::selectedFieldChanged()
{
    const QList<QListWidgetItem *> selected = ui->listUsedFields->selectedItems();
    m_pane->setVisible(!selected.isEmpty());
    if (selected.isEmpty())
        return;
    if (omFormResField *field = m_form.fieldById(selected.first()->data(Qt::UserRole).toInt()))
        m_pane->SetField(field);
    else
        m_pane->ShowEmptyPage();
}

bool modalResultForm::eventFilter(QObject *watched, QEvent *event)
{
    // An event the lists consume does not reach the base class.
    return m_lists->filter(watched, event) || sizeSavingDialog::eventFilter(watched, event);
}

// ----- the condition

void modalResultForm::formulaContextMenu(const QPoint &pos)
{
    m_condition->popup(pos);
}

void modalResultForm::copyToClipboard()
{
    m_condition->copy();
}

void modalResultForm::pasteFromClipboard()
{
    m_condition->paste();
}

void modalResultForm::selectAll()
{
    m_condition->selectAll();
}

void modalResultForm::insertSquareBrackets()
{
    m_condition->insertSquareBrackets();
}

// ----- loading and saving

void modalResultForm::SetForm(const omFormRes *form, const QString &fieldText)
{
    // From here on the dialog changes its own copy. It must have been opened with isEdit true,
    // since formObjChanged would otherwise put defaults over the loaded buttons, tabs and fields.
    m_form = *form;
    m_names->setLoaded(form->name, form->prefix);
    // Kept as a copy, because the caller's string may be gone when delayedInit uses it.
    m_selectText = fieldText;
    ui->editGroup->setText(form->group);
    (form->hideRecordCount ? ui->radio_RecordCountHide : ui->radio_RecordCountShow)->setChecked(true);
    // The rest follows at the next turn of the event loop, once the dialog runs; the call goes
    // with the dialog.
    QTimer::singleShot(0, this, &modalResultForm::delayedInit);
}

void modalResultForm::delayedInit()
{
    // A form whose object is gone, or is not offered, keeps the box empty: it cannot be saved.
    const int index = ui->boxObj->findData(m_form.objectId);
    if (index < 0)
        return;
    // Setting the index that is already current emits no signal, so formObjChanged is called
    // directly then. Either way the tab titles are ready for the texts below.
    if (ui->boxObj->currentIndex() == index)
        formObjChanged(index);
    else
        ui->boxObj->setCurrentIndex(index);
    // Keys other than the three buttons show as "?".
    QStringList buttons;
    for (int key : qAsConst(m_form.buttons))
        buttons << accessActionName(key);
    ui->editControlBtns->setText(buttons.join(QStringLiteral(", ")));
    // The titles come from m_tabTitles, which formObjChanged has just built for this object.
    ui->editEditableTabs->setText(formFieldLists::textsOf(m_form.editTabs, m_tabTitles, QStringLiteral(", ")));
    // Kinds 2 and 3 select date and period; any other value falls back to total. A stored 0 thus
    // shows as total and is written as 1 on saving.
    const int kind = m_form.resultKind;
    (kind == 2 ? ui->radio_ResultDate : kind == 3 ? ui->radio_ResultPeriod : ui->radio_ResultTotal)->setChecked(true);
    ui->editCondition->setText(m_form.postCondition);
    // The entries are already in m_form; their ids give the rows their stored order, and the
    // remembered text tells which row to select.
    QList<int> ids;
    for (const omFormResField *field : qAsConst(m_form.fields))
        ids << field->id;
    m_lists->showStoredFields(m_structure->getObject(m_form.objectId), ids, m_selectText);
}

// The checks run from the name through the object to the fields, and the first failure leaves the
// dialog open.
void modalResultForm::save()
{
    if (!m_names->saveCheck())
        return;
    const int objectId = formFieldLists::chosenObject(ui->boxObj);
    if (objectId == -1)
        return;
    if (m_form.fields.isEmpty()) {
        ui->listUsedFields->setStyleSheet(Str::styleInvalid());
        return;
    }
    // A new id is taken once nothing can refuse the form any more, so failed attempts use up none;
    // an edited form keeps its own.
    if (!m_edit)
        m_form.id = m_structure->takeNextId();
    m_form.name = m_names->name();
    m_form.objectId = objectId;
    m_form.prefix = m_names->prefix();
    m_form.group = ui->editGroup->text().trimmed();
    m_form.hideRecordCount = ui->radio_RecordCountHide->isChecked();
    // The reverse of the choice in delayedInit: date is 2, period is 3, and 1 stands for total or
    // no button checked.
    m_form.resultKind = ui->radio_ResultDate->isChecked() ? 2 : ui->radio_ResultPeriod->isChecked() ? 3 : 1;
    m_form.postCondition = m_condition->text();
    const QList<QListWidgetItem *> selected = ui->listUsedFields->selectedItems();
    // The receiver gets a pointer to a member of the dialog and has to copy what it needs beyond
    // the dialog's life. The text names the selected row and is empty without one.
    emit SaveForm(&m_form, selected.isEmpty() ? QString() : selected.first()->text());
    accept();
}
