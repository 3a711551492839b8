// The object editor: its form, loading an object, the checks while typing and before saving,
// selection and renaming of fields, saving, cancelling and closing.
#include "modalObjList.h"

#include "OM/FormulaResultType.h"
#include "OM/field/omCalcField.h"
#include "OM/field/omField.h"
#include "OM/omObjectChecks.h"
#include "classes/Enums.h"
#include "classes/ProjectNameRule.h"
#include "classes/Str.h"
#include "classes/Translator.h"
#include "classes/textUtils.h"
#include "classes/usefulFunctions.h"
#include "control/panelProgress.h"
#include "host/ProjectContext.h"
#include "host/StructureAccess.h"
#include "host/WindowHost.h"
#include "modal/propField.h"
#include "structure/CompositeApplier.h"
#include "structure/StructureOwner.h"
#include "widgets/messageBoxes.h"
#include "ui_modalObjList.h"

#include <QCloseEvent>
#include <QMenu>
#include <QRegularExpressionValidator>

using namespace Enums;

// The working object is created empty here, and SetObject replaces it when an existing one is
// edited. The link tree looks objects up through the lambda: for the edited object's own id it
// gets the working copy, so unsaved fields count, and for other ids the structure's object.
modalObjList::modalObjList(QWidget *parent, const WindowHost &window, int objectType, const QStringList &takenNames,
                           bool newObject)
    : sizeSavingDialog(parent),
      ui(new Ui_modalObjList),
      m_host(window),
      m_structure(window.structure->structure()),
      m_taken(takenNames),
      m_linkTree([this](int id) { return id == m_object.id ? &m_object : m_structure->getObject(id); })
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    restoreSize(ProjectContext::appIniPath(), false, false);

    m_object.type = objectType;
    // Only a provisional id: the first save that passes its checks replaces it with takeNextId(),
    // and SetObject overwrites it with the existing object's id.
    m_object.id = m_structure->nextId();

    fillToolbox();
    translateUi();
    if (newObject)
        ui->editTabs->setText(trc(ui->editTabs->text()));

    // The class lists the characters a name may not hold, so "a/b" cannot be typed, while "a-b"
    // can; the prefix below refuses "-" but lets "/" through.
    ui->editName->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("([^|<>()=\"&:*?\\\\/\\[\\]]+$)")), this));
    ui->editPrefix->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("([^|<>()=\"&.+-]+$)")), this));

    m_fieldMenu = new QMenu(this);
    m_fieldMenu->addAction(QIcon(QStringLiteral(":/img/img/delete.png")), trc(QStringLiteral("Delete")), this,
                           &modalObjList::deleteField);

    m_pane = new propField(this, window, &m_object);
    m_pane->showEmpty();
    ui->layoutProp->addWidget(m_pane);
    connect(m_pane, &propField::NameEdited, this, &modalObjList::fieldNameEdited);
    connect(m_pane, &propField::ApplyCompositeFormula, this, &modalObjList::applyCompositeFormula);

    // Index 0 of both boxes is the blank entry for no sorting, with -1 as its data; the tests for
    // an index above 0 in SetObject and sortField1Changed depend on it staying first.
    ui->boxSortField1->addItem(QString(), -1);
    ui->boxSortField2->addItem(QString(), -1);
    ui->editName->setFocus();
    ui->editType->setText(linkKindName(objectType));
    ui->editType->setCursorPosition(0);

    m_progress = new panelProgress(this);
    m_progress->hide();
    m_stepTimer.setSingleShot(true);
    // An interval of 0 fires as soon as the event loop has handled what is pending, so the
    // composite steps alternate with painting and other events.
    m_stepTimer.setInterval(0);
    connect(&m_stepTimer, &QTimer::timeout, this, &modalObjList::compositeStep);
    m_progressTimer.setInterval(1000);
    connect(&m_progressTimer, &QTimer::timeout, this, &modalObjList::progressTimeout);
    ui->ctrl_Save->setShortcut(QKeySequence::Save);
    // The list gets its mouse and drop events through the viewport and its key events directly, so
    // the filter must sit on both to see both kinds.
    ui->listFields->viewport()->installEventFilter(this);
    ui->listFields->installEventFilter(this);

    connect(ui->editName, &QLineEdit::textEdited, this, &modalObjList::objectNameEdited);
    // textChanged also comes from setText, so the width follows a loaded prefix; textEdited comes
    // only from the user, so loading marks nothing.
    connect(ui->editPrefix, &QLineEdit::textChanged, this, &modalObjList::objectPrefixChanged);
    connect(ui->editPrefix, &QLineEdit::textEdited, this, &modalObjList::objectPrefixEdited);
    connect(ui->editTabs, &QLineEdit::textEdited, this, &modalObjList::objectTabsEdited);
    connect(ui->listToolbox, &QListWidget::itemSelectionChanged, this, &modalObjList::selectedToolFieldChanged);
    connect(ui->listToolbox, &QListWidget::itemDoubleClicked, this, &modalObjList::appendField);
    connect(ui->listFields, &QListWidget::itemSelectionChanged, this, &modalObjList::selectedFieldChanged);
    connect(ui->listFields, &QWidget::customContextMenuRequested, this, &modalObjList::fieldContextMenu);
    connect(ui->boxSortField1, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &modalObjList::sortField1Changed);
    connect(ui->ctrl_Save, &QAbstractButton::clicked, this, &modalObjList::saveAndClose);
    connect(ui->ctrl_Cancel, &QAbstractButton::clicked, this, &modalObjList::reject);
}

modalObjList::~modalObjList()
{
    // The widgets belong to the dialog as their parent; only the form structure is freed here. The
    // destructor must also stay in a file that includes CompositeApplier.h, since the unique_ptr
    // member needs the complete type.
    delete ui;
}

void modalObjList::translateUi()
{
    setWindowTitle(trc(windowTitle()));
    // Runs before the pane exists: only the editor's own form is translated here.
    for (QWidget *widget : findChildren<QWidget *>()) {
        if (!widget->toolTip().isEmpty())
            widget->setToolTip(trc(widget->toolTip()));
        if (auto label = qobject_cast<QLabel *>(widget))
            label->setText(trc(label->text()));
        else if (auto button = qobject_cast<QAbstractButton *>(widget))
            button->setText(trc(button->text()));
    }
    for (QTabWidget *tabs : {ui->tabWidget_ObjProp, ui->tabWidget_Toolbox, ui->tabWidget_Fields})
        tabs->setTabText(0, trc(tabs->tabText(0)));
    ui->labelSort2->setText(trc(QStringLiteral("Sort")) + QLatin1String(" 2"));
}

QListWidgetItem *modalObjList::fieldEntry(const omField *field) const
{
    auto entry = new QListWidgetItem(QIcon(Str::fieldTypeIcon(field->kind)), field->fullName());
    // The id in UserRole is what ties an entry to its field; the text changes on renaming and
    // cannot serve as a key.
    entry->setData(Qt::UserRole, field->id);
    if (omField::isInLink(field))
        entry->setForeground(QColor(QStringLiteral("#aaa")));
    return entry;
}

void modalObjList::addSortEntries(const omField *field)
{
    if (!omField::isSortable(field->kind))
        return;
    for (QComboBox *box : {ui->boxSortField1, ui->boxSortField2})
        box->addItem(QIcon(Str::fieldTypeIcon(field->kind)), field->fullName(), field->id);
}

void modalObjList::SetObject(const omObject *object, const QString &lastFieldName)
{
    m_edit = true;
    m_object = *object;
    // Takes out the object's own full name, which would otherwise be refused when the user changes
    // the name and then types it back.
    m_taken.removeOne(object->fullName());
    m_pane->setObject(&m_object);

    m_previousName = object->name;
    m_previousPrefix = object->prefix;
    ui->editName->setText(object->name);
    ui->editName->selectAll();
    ui->editType->setText(linkKindName(object->type));
    ui->editType->setCursorPosition(0);

    QListWidgetItem *selected = nullptr;
    for (const omField *field : qAsConst(m_object.fields)) {
        QListWidgetItem *entry = fieldEntry(field);
        ui->listFields->addItem(entry);
        if (entry->text() == lastFieldName)
            selected = entry;
        addSortEntries(field);
    }
    if (selected) {
        // Making the entry current fires selectedFieldChanged, which loads the field into the
        // pane, so m_object has to be filled and handed to the pane before this.
        ui->listFields->setCurrentItem(selected);
        ui->listFields->scrollToItem(selected);
    }

    if (object->sortField1 != -1) {
        // findData gives -1 for a field that is not offered for sorting; the box then keeps its
        // blank entry at 0. With sortField2 == -1 the second search finds that blank entry, and
        // Ascending is checked whatever the stored flag says.
        const int first = ui->boxSortField1->findData(object->sortField1);
        if (first > 0)
            ui->boxSortField1->setCurrentIndex(first);
        (object->sortAscending1 ? ui->radio_Ascending1 : ui->radio_Descending1)->setChecked(true);
        const int second = ui->boxSortField2->findData(object->sortField2);
        if (second > 0)
            ui->boxSortField2->setCurrentIndex(second);
        (object->sortAscending2 || object->sortField2 == -1 ? ui->radio_Ascending2 : ui->radio_Descending2)
            ->setChecked(true);
    }
    (object->inMenu ? ui->radio_InMenuShow : ui->radio_InMenuHide)->setChecked(true);
    ui->editTabs->setText(object->tabTitles);
    ui->editPrefix->setText(object->prefix);
    ui->editGroup->setText(object->group);
    // The pane took it for the selected field's name; the dialog opens on the object's name.
    ui->editName->setFocus();
}

// ----- checks while typing

void modalObjList::objectNameEdited(const QString &name)
{
    // Objects are compared by full name, the prefix directly followed by the name: prefix "Old"
    // and name "Order" are tested as "OldOrder". Editing the prefix therefore marks the name box
    // too.
    const bool refused = omObjectChecks::fullNameRefused(ui->editPrefix->text().trimmed() + name.trimmed(), m_taken);
    ui->editName->setStyleSheet(refused ? Str::styleInvalid() : QString());
}

void modalObjList::objectPrefixEdited(const QString &prefix)
{
    const bool refused = omObjectChecks::fullNameRefused(prefix + ui->editName->text().trimmed(), m_taken);
    ui->editName->setStyleSheet(refused ? Str::styleInvalid() : QString());
}

void modalObjList::objectPrefixChanged(const QString &prefix)
{
    const QFontMetrics metrics(ui->editPrefix->font());
    // An empty prefix still gets the width of one letter, so that the box stays visible; 12 pixels
    // are added beyond the text in either case.
    ui->editPrefix->setFixedWidth(metrics.horizontalAdvance(prefix.isEmpty() ? QStringLiteral("z") : prefix) + 12);
}

void modalObjList::objectTabsEdited(const QString &tabs)
{
    ui->editTabs->setStyleSheet(omObjectChecks::tabTitlesRepeat(tabs) ? Str::styleInvalid() : QString());
}

void modalObjList::sortField1Changed(int index)
{
    for (QWidget *widget :
         QList<QWidget *>{ui->labelSort2, ui->boxSortField2, ui->radio_Ascending2, ui->radio_Descending2})
        widget->setEnabled(index > 0);
}

// ----- the field list

void modalObjList::selectedFieldChanged()
{
    const QList<QListWidgetItem *> selected = ui->listFields->selectedItems();
    m_pane->setVisible(!selected.isEmpty());
    if (selected.isEmpty())
        return;
    omField *field = m_object.fieldById(selected.first()->data(Qt::UserRole).toInt());
    if (field)
        m_pane->setField(field);
    else
        m_pane->showEmpty();
}

void modalObjList::fieldNameEdited(int fieldId, const QString &oldName, const QString &newName)
{
    Q_UNUSED(oldName)
    for (int row = 0; row < ui->listFields->count(); ++row) {
        QListWidgetItem *entry = ui->listFields->item(row);
        if (entry->data(Qt::UserRole).toInt() == fieldId) {
            entry->setText(newName);
            break;
        }
    }
    for (QComboBox *box : {ui->boxSortField1, ui->boxSortField2}) {
        const int index = box->findData(fieldId);
        if (index >= 0)
            box->setItemText(index, newName);
    }
    const omField *field = m_object.fieldById(fieldId);
    if (field && field->kind == FFT_Object)
        m_pane->renameObjLinkField(fieldId, newName);
    if (field && field->kind == FFT_Date)
        m_pane->renameDateField(fieldId, newName);
}

void modalObjList::fieldContextMenu(const QPoint &pos)
{
    // A scroll area reports this position in viewport coordinates, which is why the viewport maps
    // it to the screen. A click beside the entries opens no menu.
    if (ui->listFields->itemAt(pos))
        m_fieldMenu->popup(ui->listFields->viewport()->mapToGlobal(pos));
}

// ----- saving and closing

void modalObjList::markInvalid(QWidget *control, const QString &reason)
{
    control->setStyleSheet(Str::styleInvalid());
    // The Save held back says why.
    messageBox(trc(QStringLiteral("Error")), reason, 0, this);
    control->setFocus();
}

bool modalObjList::checkCalcFields()
{
    // Fields may have been added, renamed or removed since the last check, so the tree is rebuilt
    // from the working object each time before a type is inferred.
    m_linkTree.clear();
    for (omField *field : qAsConst(m_object.fields)) {
        if (omField::isCalcOperand(field))
            m_linkTree.build(m_object.id, field, QString(), QString(), -1, true);
    }
    const FormulaResultType inference(&m_linkTree, usefulFunctions::instance ? usefulFunctions::instance->dateFormat()
                                                                             : QStringLiteral("dd.MM.yyyy"));
    for (omField *each : m_object.fieldsOfType(FFT_Calculation)) {
        auto field = static_cast<omCalcField *>(each);
        if (field->formula.isEmpty())
            continue;
        // The kind is written into the working object and so goes to the store with it. A result
        // of 0 means no type could be found and stops the save at the first such field; empty
        // formulas are passed over and keep their kind.
        field->resultKind = inference.formulaResultType(field->formula);
        if (field->resultKind == 0) {
            messageBox(trc(QStringLiteral("Error")),
                       trc(QStringLiteral("Cannot define result type for calc field <b>%1</b>")).arg(field->fullName()),
                       0, this);
            return false;
        }
    }
    return true;
}

// Runs the checks from the object's name to its tab titles, stopping at the first refusal with a
// message, and copies the dialog's values into m_object only after all have passed. The result
// kinds of calculated fields are the exception: checkCalcFields() sets them during the checks.
bool modalObjList::checkAndSaveObject()
{
    const QString name = ui->editName->text().trimmed();
    const QString prefix = ui->editPrefix->text().trimmed();
    if (name.isEmpty()) {
        markInvalid(ui->editName, ProjectNameRule::explanation(ProjectNameRule::Empty));
        return false;
    }
    // A new prefix can make a taken full name as well as a new name.
    const bool renamed = name != m_previousName || prefix != m_previousPrefix;
    // An unchanged name is not tested again, so an existing object can be saved under a name the
    // test would now refuse. For a new object the previous name is empty and the name is not, so
    // the test always runs.
    if (renamed && omObjectChecks::fullNameRefused(prefix + name, m_taken)) {
        markInvalid(ui->editName, m_taken.contains(prefix + name)
                                      ? trc(QStringLiteral("An object or a form of the project is named %1 already."))
                                            .arg(prefix + name)
                                      : ProjectNameRule::explanation(ProjectNameRule::Reserved));
        return false;
    }
    // A field name refused as taken is still in its box: it would be lost unsaid.
    QLineEdit *nameBox = nullptr;
    const QString refusedField = m_pane->refusedFullName(&nameBox);
    if (nameBox) {
        markInvalid(nameBox, propField::takenFieldNameText(refusedField));
        return false;
    }
    const omObjectChecks::Refusal refusal = omObjectChecks::fieldRefusal(m_object);
    if (!refusal.isEmpty()) {
        messageBox(refusal.title, refusal.text, 0, this);
        return false;
    }
    if (!checkCalcFields())
        return false;
    if (omObjectChecks::tabTitlesRepeat(ui->editTabs->text())) {
        markInvalid(ui->editTabs, trc(QStringLiteral("The tab titles name one tab twice.")));
        return false;
    }

    // The flag is set before the store has answered, so a retry after a failed save keeps the same
    // id instead of using up another.
    if (!m_edit && !m_idTaken) {
        m_object.id = m_structure->takeNextId();
        m_idTaken = true;
    }
    m_object.name = name;
    // With no current entry currentData() is invalid and toInt() would give 0, which could pass
    // for a field id; -1 stands for no sort field. The blank entry yields -1 by itself.
    m_object.sortField1 = ui->boxSortField1->currentData().isValid() ? ui->boxSortField1->currentData().toInt() : -1;
    m_object.sortField2 = ui->boxSortField2->currentData().isValid() ? ui->boxSortField2->currentData().toInt() : -1;
    m_object.sortAscending1 = ui->radio_Ascending1->isChecked();
    m_object.sortAscending2 = ui->radio_Ascending2->isChecked();
    m_object.inMenu = ui->radio_InMenuShow->isChecked();
    m_object.tabTitles = ui->editTabs->text();
    m_object.prefix = prefix;
    m_object.group = ui->editGroup->text().trimmed();
    const QList<QListWidgetItem *> selected = ui->listFields->selectedItems();
    return m_store && m_store(m_object, selected.isEmpty() ? QString() : selected.first()->text());
}

void modalObjList::saveAndClose()
{
    if (!isApplying() && checkAndSaveObject())
        accept();
}

void modalObjList::reject()
{
    // The records are being rewritten under the overlay: Cancel and Escape wait for the end.
    if (!isApplying())
        sizeSavingDialog::reject();
}

void modalObjList::closeEvent(QCloseEvent *event)
{
    // Closing would delete the dialog, and with it the applier in the middle of its work.
    if (isApplying())
        event->ignore();
    else
        sizeSavingDialog::closeEvent(event);
}
