/*
 * Edits a link form in a dialog: the chosen object decides which fields and tab titles are offered
 * and, for a new form, resets the defaults, while the popups and lists write their results
 * straight into the working form m_form. The name rules, the field lists and the property pane are
 * helpers that work on the dialog's widgets or hold pointers into m_form. A stored form is loaded
 * by SetForm after construction; it lets the object change run first and then writes the button
 * and tab texts, which that change clears. save checks the input, copies the remaining widgets
 * into m_form and emits its address before the dialog closes.
 */
#include "modalLinkForm.h"
#include "ui_modalLinkForm.h"

#include "OM/field/omField.h"
#include "OM/form/omFormLinkChild.h"
#include "OM/formLinkField/omFormLinkFLinkField.h"
#include "OM/formLinkField/omFormLinkField.h"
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
#include "view/propFormLink.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>

using namespace Enums;

// The order of the steps matters: formObjChanged uses the name rules, the lists and the pane, so
// they are built before its signal is connected, and it is called by hand at the end.
modalLinkForm::modalLinkForm(sdiObjects *designer, const QStringList &takenNames, bool isEdit)
    : sizeSavingDialog(designer),
      ui(new Ui_modalLinkForm),
      m_designer(designer),
      m_host(designer->host()),
      m_structure(designer->structure()),
      m_edit(isEdit)
{
    ui->setupUi(this);
    restoreSize(ProjectContext::appIniPath(), false, false);

    m_names = new formNameRules(ui->editName, ui->editPrefix, takenNames);
    ui->editName->setFocus();
    // Filled while currentIndexChanged is still unconnected; otherwise the first entry would start
    // formObjChanged before m_lists and m_pane exist.
    formFieldLists::fillObjectBox(ui->boxObj, m_structure->objects(), true);
    // Comes before fitTabTitles, so that the tab titles are already the translated ones when they
    // are fitted.
    TranslateUi();
    formFieldLists::fitTabTitles({ui->tabWidget_Toolbox, ui->tabWidget_UsedFields},
                                 QFont(m_host.project->settings.fontFamily, int(m_host.project->settings.fontSize)));
    // The object of a stored form is fixed: in edit mode formObjChanged keeps the fields, and
    // their ids belong to the object they were made for.
    ui->boxObj->setEnabled(!m_edit);
    m_buttonKeys = {FB_Create, FB_Edit, FB_Delete};
    for (int key : qAsConst(m_buttonKeys))
        m_buttonTexts.insert(key, accessActionName(key));

    // The lists work on m_form.fields by address. SetForm assigns into m_form in place, so the
    // pointer stays valid after a form is loaded.
    formFieldLists::Form form = formFieldLists::formOf(
        &m_form.fields, [this](int position, int id, const QString &text) { return insertFormField(position, id, text); });
    // A form on the system object keeps at least one field.
    form.mayRemove = [this] { return chosenObjectId() != 0 || ui->listUsedFields->count() != 1; };
    m_lists = new formFieldLists(ui->listFields, ui->listUsedFields, form,
                                 QStringLiteral("(view/modalLinkForm, modalLinkForm::eventFilter)"), this);
    m_menu = formFieldLists::deleteMenu(this, this, [this] { deleteField(); });

    m_pane = new propFormLink(this, m_host, &m_form);
    m_pane->ShowEmptyPage();
    ui->layoutProp->addWidget(m_pane);
    ui->ctrl_Save->setShortcut(QKeySequence::Save);

    connect(ui->boxObj, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &modalLinkForm::formObjChanged);
    // textEdited reports typing alone, while textChanged follows setText too. The prefix is
    // therefore fitted after each change, but the name rules hear just what the user typed.
    connect(ui->editName, &QLineEdit::textEdited, this, &modalLinkForm::formNameEdited);
    connect(ui->editPrefix, &QLineEdit::textChanged, this, &modalLinkForm::formPrefixChanged);
    connect(ui->editPrefix, &QLineEdit::textEdited, this, &modalLinkForm::formPrefixEdited);
    connect(ui->obj_Combi_Btns, &QPushButton::clicked, this, &modalLinkForm::btnBtnsClicked);
    connect(ui->obj_Combi_Tabs, &QPushButton::clicked, this, &modalLinkForm::btnShownTabsClicked);
    connect(ui->obj_Combi_EditTabs, &QPushButton::clicked, this, &modalLinkForm::btnEditTabsClicked);
    // Qt delivers mouse and drag events of a list to its viewport and key events to the list
    // itself, hence the filters on both for the used fields. They go in after m_lists is built,
    // since eventFilter dereferences it.
    ui->listFields->viewport()->installEventFilter(this);
    ui->listUsedFields->viewport()->installEventFilter(this);
    ui->listUsedFields->installEventFilter(this);
    connect(ui->listFields, &QListWidget::itemSelectionChanged, this, &modalLinkForm::selectedToolFieldChanged);
    connect(ui->listFields, &QListWidget::itemDoubleClicked, this, &modalLinkForm::appendField);
    connect(ui->listUsedFields, &QListWidget::itemSelectionChanged, this, &modalLinkForm::selectedFieldChanged);
    connect(ui->listUsedFields, &QWidget::customContextMenuRequested, this, &modalLinkForm::fieldContextMenu);
    connect(ui->ctrl_Save, &QPushButton::clicked, this, &modalLinkForm::save);
    connect(ui->ctrl_Cancel, &QPushButton::clicked, this, &modalLinkForm::reject);
    // Brings the dialog in line with the row the box took while it was being filled, when no slot
    // was listening yet.
    formObjChanged(ui->boxObj->currentIndex());
}

// m_names gets no parent and ui is a plain holder of widget pointers, so both are deleted by hand.
// The widgets themselves are children of the dialog and go with it.
modalLinkForm::~modalLinkForm()
{
    delete m_names;
    delete ui;
}

// The texts set in the form design serve as the translation keys and are overwritten by the
// result. A second call would look up texts that are already translated.
void modalLinkForm::TranslateUi()
{
    setWindowTitle(trc(windowTitle()));
    for (QLabel *label : {ui->labelName, ui->labelGroup, ui->labelObj, ui->labelControl, ui->labelTabs,
                          ui->labelVisible, ui->labelEditable, ui->labelRecordsCount, ui->labelTemplateFolder})
        label->setText(trc(label->text()));
    for (QAbstractButton *button : QList<QAbstractButton *>{ui->radio_RecordCountShow, ui->radio_RecordCountHide,
                                                            ui->ctrl_Save, ui->ctrl_Cancel})
        button->setText(trc(button->text()));
    for (QTabWidget *tabs : {ui->tabWidget_FormProp, ui->tabWidget_Toolbox, ui->tabWidget_UsedFields,
                             ui->tabWidget_FieldProp})
        tabs->setTabText(0, trc(tabs->tabText(0)));
    ui->editPrefix->setToolTip(trc(ui->editPrefix->toolTip()));
    ui->editFolder->setToolTip(trc(QStringLiteral("[Field] or [Object.Field]")));
    ui->editFolder->setPlaceholderText(ui->editFolder->toolTip());
}

// The result -1 means that no row is current, while 0 is the id of the system object. Callers must
// therefore compare with -1 and not treat 0 as "none".
int modalLinkForm::chosenObjectId() const
{
    return ui->boxObj->currentIndex() < 0 ? -1 : ui->boxObj->currentData().toInt();
}

// ----- names

void modalLinkForm::formNameEdited(const QString &name)
{
    m_names->nameEdited(name);
}

void modalLinkForm::formPrefixChanged(const QString &)
{
    formNameRules::fitPrefix(ui->editPrefix);
}

void modalLinkForm::formPrefixEdited(const QString &prefix)
{
    m_names->prefixEdited(prefix);
}

// ----- the object

void modalLinkForm::formObjChanged(int index)
{
    // Cleared ahead of the early returns, so that a box without an object shows no buttons or
    // tabs. In edit mode the texts stay empty until SetForm writes them after this call.
    ui->editControlBtns->clear();
    ui->editTabs->clear();
    ui->editEditableTabs->clear();
    m_form.objectId = index < 0 ? -1 : ui->boxObj->itemData(index).toInt();
    if (m_form.objectId == -1)
        return;
    // A new form starts with every button allowed. Picking another object brings this default back
    // and drops an earlier choice; a stored form keeps its own.
    if (!m_edit) {
        m_form.buttons = m_buttonKeys;
        ui->editControlBtns->setText(formFieldLists::textsOf(m_form.buttons, m_buttonTexts, QStringLiteral(", ")));
    }
    const omObject *object = m_structure->getObject(m_form.objectId);
    if (!object)
        return;

    // The objects a Number field may sum: the child objects, and the equal-link objects that
    // join the form's object to its equal children.
    propFormLink::CalcObjects offered;
    for (const omFormLinkChild *child : m_form.children) {
        if (const omObject *childObject = m_structure->getObject(child->childObjectId))
            offered.insert(child->name, childObject);
        // The equal link is looked up with the smaller object id first, whichever side the form is
        // on: object 12 with child 5 asks for the pair (5, 12). Such a child can offer two
        // entries, the child object and the link.
        if (child->relation == CR_Equal) {
            const omObject *link = m_structure->getEqualLinkObject(qMin(m_form.objectId, child->childObjectId),
                                                                   qMax(m_form.objectId, child->childObjectId));
            if (link)
                offered.insert(link->fullName(), link);
        }
    }
    m_pane->SetCalcObjects(offered);

    // The object's name is a suggestion for an empty name. A name that is already there stays, and
    // the prefix with it.
    if (ui->editName->text().isEmpty()) {
        ui->editName->setText(object->name);
        ui->editPrefix->setText(QStringLiteral("_"));
    }
    ui->boxObj->setStyleSheet(QString());
    const QStringList titles = object->tabNames();
    m_tabKeys.clear();
    m_tabTitles.clear();
    // Tab keys count from 1 and titles from 0, so key 3 takes titles.at(2). Keys beyond the titles
    // show their number: with two titles, keys 3 to 8 read "3" to "8".
    for (int key = 1; key <= 8; ++key) {
        m_tabKeys << key;
        m_tabTitles.insert(key, key - 1 < titles.size() ? titles.at(key - 1) : QString::number(key));
    }
    if (!m_edit) {
        m_form.tabs = m_tabKeys;
        m_form.editTabs = m_tabKeys;
        ui->editTabs->setText(formFieldLists::textsOf(m_tabKeys, m_tabTitles, QStringLiteral(",")));
        ui->editEditableTabs->setText(ui->editTabs->text());
        // The entries are held as raw pointers, so they are deleted before the list is cleared.
        // They must go because their ids name fields of the object chosen before.
        qDeleteAll(m_form.fields);
        m_form.fields.clear();
    }
    m_lists->fillToolList(object);
    // A new form on the system object begins with the first offered field. The row is selected
    // first because appendField takes no argument and acts on the lists' state.
    if (object->id == 0 && !m_edit && ui->listFields->count() > 0) {
        ui->listFields->setCurrentRow(0);
        appendField();
    }
}

// ----- buttons and tabs

void modalLinkForm::openPopup(QPushButton *button, const QList<int> &keys, const QMap<int, QString> &texts,
                              const QList<int> &chosen, void (modalLinkForm::*slot)(const QStringList &))
{
    // No choice before an object is chosen, nor for the system object.
    if (chosenObjectId() <= 0)
        return;
    // The popup is created anew for each opening, so each gets its own connection, and the slot
    // passed in decides which part of m_form receives the choice.
    connect(formFieldLists::openCombination(this, button, keys, texts, chosen), &ctrlPopupCombiEx::Combination, this,
            slot);
}

void modalLinkForm::btnBtnsClicked()
{
    openPopup(ui->obj_Combi_Btns, m_buttonKeys, m_buttonTexts, m_form.buttons, &modalLinkForm::setBtnCombination);
}

void modalLinkForm::btnShownTabsClicked()
{
    openPopup(ui->obj_Combi_Tabs, m_tabKeys, m_tabTitles, m_form.tabs, &modalLinkForm::setTabCombination);
}

// Shown and editable tabs are chosen from the same keys and titles but stored apart; a change to
// one leaves the other as it is.
void modalLinkForm::btnEditTabsClicked()
{
    openPopup(ui->obj_Combi_EditTabs, m_tabKeys, m_tabTitles, m_form.editTabs, &modalLinkForm::setEditTabCombination);
}

// The popup reports texts while the form stores keys. They are turned back with the same key list
// and text map that filled the popup.
void modalLinkForm::setBtnCombination(const QStringList &texts)
{
    m_form.buttons = formFieldLists::keysOf(texts, m_buttonKeys, m_buttonTexts);
    ui->editControlBtns->setText(texts.join(QStringLiteral(", ")));
}

void modalLinkForm::setTabCombination(const QStringList &texts)
{
    m_form.tabs = formFieldLists::keysOf(texts, m_tabKeys, m_tabTitles);
    ui->editTabs->setText(texts.join(QStringLiteral(", ")));
}

void modalLinkForm::setEditTabCombination(const QStringList &texts)
{
    m_form.editTabs = formFieldLists::keysOf(texts, m_tabKeys, m_tabTitles);
    ui->editEditableTabs->setText(texts.join(QStringLiteral(", ")));
}

// ----- fields

QListWidgetItem *modalLinkForm::insertFormField(int position, int fieldId, const QString &text)
{
    const omObject *object = m_structure->getObject(m_form.objectId);
    const omField *field = omObject::fieldById(object, fieldId);
    // A field id may occur once in a form, because rows and entries find each other by that id.
    if (!field || m_form.fieldById(fieldId))
        return nullptr;
    omFormLinkField *formField = omFormLinkField::createField(field->kind, fieldId);
    if (!formField)
        return nullptr;
    // The entry of a link field wraps a second one of the target's kind, but with the link's own
    // id: link field 7 pointing to field 3 gets an inner entry with id 7. Without a target the
    // link entry goes in unwrapped.
    const omField *target = field->kind == FFT_LinkToField ? formFieldLists::linkTarget(m_host, object, field) : nullptr;
    if (target) {
        // The cast relies on createField answering FFT_LinkToField with an omFormLinkFLinkField; a
        // target exists for that kind alone.
        if (omFormLinkField *wrapped = omFormLinkField::createField(target->kind, fieldId))
            static_cast<omFormLinkFLinkField *>(formField)->setField(wrapped);
    }
    // The entry takes the same position as the row, which keeps the order of m_form.fields equal
    // to the order shown. The row is returned without a list; putting it there is left to the
    // caller.
    m_form.fields.insert(position, formField);
    auto row = new QListWidgetItem(formFieldLists::kindIcon(field->kind), text);
    row->setData(Qt::UserRole, fieldId);
    return row;
}

void modalLinkForm::selectedToolFieldChanged()
{
    m_lists->toolSelectionChanged();
}

void modalLinkForm::appendField()
{
    m_lists->append();
}

void modalLinkForm::deleteField()
{
    m_lists->removeSelected();
}

void modalLinkForm::fieldContextMenu(const QPoint &pos)
{
    m_lists->contextMenu(m_menu, pos);
}

// The field id kept in the row leads to its entry in m_form, which the pane then edits directly.
// With no selection the pane is hidden, and a row without an entry gives the empty page.
void modalLinkForm::selectedFieldChanged()
{
    const QList<QListWidgetItem *> selected = ui->listUsedFields->selectedItems();
    m_pane->setVisible(!selected.isEmpty());
    if (selected.isEmpty())
        return;
    if (omFormLinkField *field = m_form.fieldById(selected.first()->data(Qt::UserRole).toInt()))
        m_pane->SetField(field);
    else
        m_pane->ShowEmptyPage();
}

bool modalLinkForm::eventFilter(QObject *watched, QEvent *event)
{
    // While a form loads, the lists do not lay out at every step.
    if (event->type() == QEvent::Resize && !updatesEnabled()
        && (watched == ui->listFields->viewport() || watched == ui->listUsedFields->viewport()
            || watched == ui->listUsedFields))
        return true;
    // The lists come first; the base class sees an event only when they did not consume it.
    return m_lists->filter(watched, event) || sizeSavingDialog::eventFilter(watched, event);
}

// ----- loading and saving

void modalLinkForm::SetForm(const omFormLink *form, const QString &fieldText)
{
    // Stops painting and, through eventFilter, the handling of list resizes until the timer at the
    // end switches updates on again.
    setUpdatesEnabled(false);
    // Copied before the object is set, because formObjChanged reads the children from m_form. The
    // dialog must have been made with isEdit true, or that call would replace the copied buttons,
    // tabs and fields by the defaults.
    m_form = *form;
    m_names->setLoaded(form->name, form->prefix);
    ui->editGroup->setText(form->group);
    ui->editFolder->setText(form->templateFolder);
    // An object that the box does not offer gives -1. The name, group and folder are then loaded,
    // but no object, tabs or field rows.
    const int index = ui->boxObj->findData(form->objectId);
    if (index >= 0) {
        // setCurrentIndex emits nothing when the index stays the same, for example when the form's
        // object is already in the current row 0, so formObjChanged is called directly in that
        // case.
        if (ui->boxObj->currentIndex() == index)
            formObjChanged(index);
        else
            ui->boxObj->setCurrentIndex(index);
        // Keys other than the three buttons show as "?".
        QStringList buttons;
        for (int key : qAsConst(m_form.buttons))
            buttons << accessActionName(key);
        ui->editControlBtns->setText(buttons.join(QStringLiteral(", ")));
        ui->editTabs->setText(formFieldLists::textsOf(m_form.tabs, m_tabTitles, QStringLiteral(", ")));
        ui->editEditableTabs->setText(formFieldLists::textsOf(m_form.editTabs, m_tabTitles, QStringLiteral(", ")));
        (m_form.hideRecordCount ? ui->radio_RecordCountHide : ui->radio_RecordCountShow)->setChecked(true);
        // The entries came with the copy of the form; their ids are listed in stored order so that
        // the rows follow it.
        QList<int> ids;
        for (const omFormLinkField *field : qAsConst(m_form.fields))
            ids << field->id;
        m_lists->showStoredFields(m_structure->getObject(m_form.objectId), ids, fieldText);
    }
    // Stands outside the branch above, so that updates return even when the object was not found.
    // With the dialog as receiver, the call is dropped if the dialog is gone by then.
    QTimer::singleShot(50, this, &modalLinkForm::setUpdatesEnabledTrue);
}

// Gives the timer a slot without arguments.
void modalLinkForm::setUpdatesEnabledTrue()
{
    setUpdatesEnabled(true);
}

// A failed check returns with the dialog open and m_form not yet filled from the widgets.
void modalLinkForm::save()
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
    // The id is taken after all checks, so a refused save uses none up. An edited form keeps the
    // id that came with the copy.
    if (!m_edit)
        m_form.id = m_structure->takeNextId();
    m_form.name = m_names->name();
    m_form.objectId = objectId;
    m_form.prefix = m_names->prefix();
    m_form.group = ui->editGroup->text().trimmed();
    m_form.templateFolder = ui->editFolder->text().trimmed();
    m_form.hideRecordCount = ui->radio_RecordCountHide->isChecked();
    // The system object has fixed tabs: just tab 1 is shown and none is editable. This replaces
    // the eight default tabs, which the popups cannot change for object 0.
    if (objectId == 0) {
        m_form.tabs = {1};
        m_form.editTabs.clear();
    }
    const QList<QListWidgetItem *> selected = ui->listUsedFields->selectedItems();
    // The address is that of a member, so it is valid only while the dialog exists; a receiver
    // that keeps the form needs its own copy. Without a selected row the text is empty.
    emit SaveForm(&m_form, selected.isEmpty() ? QString() : selected.first()->text());
    accept();
}
