/*
 * Edits one child entry of a link form and passes it on by signal. A new entry gets its object
 * from a box filled in the constructor, whereas SetChild replaces the blank entry by a copy and
 * adds the one object the locked box shows. In both cases a change of the object box refills the
 * list of targets and may suggest a name. save validates the widgets, writes them into m_entry,
 * gives up its pointer and emits the entry.
 */
#include "modalLinkFormChild.h"
#include "ui_modalLinkFormChild.h"

#include "OM/form/omForm.h"
#include "OM/form/omFormLinkChild.h"
#include "OM/omObject.h"
#include "classes/Enums.h"
#include "classes/Str.h"
#include "classes/Translator.h"
#include "host/ProjectContext.h"
#include "host/WindowHost.h"
#include "sdi/sdiObjects.h"
#include "structure/StructureOwner.h"
#include "view/formFieldLists.h"
#include "widgets/messageBoxes.h"

using namespace Enums;

modalLinkFormChild::modalLinkFormChild(sdiObjects *designer, int mainObjectId, bool isEdit,
                                       const QStringList &takenNames, const QList<int> &usedObjects)
    : sizeSavingDialog(designer),
      ui(new Ui_modalLinkFormChild),
      m_structure(designer->structure()),
      m_mainObjectId(mainObjectId),
      m_edit(isEdit),
      m_taken(takenNames),
      m_entry(new omFormLinkChild)
{
    ui->setupUi(this);
    restoreSize(ProjectContext::appIniPath(), false, false);
    setWindowTitle(trc(windowTitle()));
    for (QLabel *label : {ui->labelName, ui->labelObject, ui->labelRelation, ui->labelControl, ui->labelGoto})
        label->setText(trc(label->text()));
    for (QAbstractButton *button :
         QList<QAbstractButton *>{ui->radio_RelationChild, ui->radio_RelationEqual, ui->radio_ControlAllowed,
                                  ui->radio_ControlForbidden, ui->ctrl_Save, ui->ctrl_Cancel})
        button->setText(trc(button->text()));
    for (QWidget *widget : {ui->widgetRelation, ui->widgetControl})
        widget->setToolTip(trc(widget->toolTip()));
    // The object and the relation of an existing entry cannot be changed. The box stays empty here
    // because SetChild adds its single row.
    if (m_edit) {
        ui->boxObject->setEnabled(false);
        ui->radio_RelationChild->setEnabled(false);
        ui->radio_RelationEqual->setEnabled(false);
    } else {
        fillObjectBox(usedObjects);
    }
    ui->ctrl_Save->setShortcut(QKeySequence::Save);
    connect(ui->editName, &QLineEdit::textEdited, this, &modalLinkFormChild::nameEdited);
    // Connected after the box is filled, so the blank first row of a new entry does not start
    // objectChanged; the row SetChild adds later does.
    connect(ui->boxObject, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &modalLinkFormChild::objectChanged);
    connect(ui->ctrl_Save, &QPushButton::clicked, this, &modalLinkFormChild::save);
    connect(ui->ctrl_Cancel, &QPushButton::clicked, this, &modalLinkFormChild::reject);
}

// After a successful save m_entry is null and the delete does nothing; after a cancel it frees the
// entry that was not handed over.
modalLinkFormChild::~modalLinkFormChild()
{
    delete m_entry;
    delete ui;
}

void modalLinkFormChild::fillObjectBox(const QList<int> &usedObjects)
{
    // The first row added to an empty combo box becomes current, so a new entry starts on this
    // blank one. Its -1 is what save refuses.
    ui->boxObject->addItem(QString(), -1);
    QList<const omObject *> offered;
    for (const omObject *object : m_structure->objects()) {
        // Left out are the form's own object, equal-link objects and objects that already have an
        // entry. The system object is skipped here because it gets its own row at the end.
        if (object->id != 0 && object->id != m_mainObjectId && object->type != OT_EqualLink
            && !usedObjects.contains(object->id))
            offered << object;
    }
    formFieldLists::addObjectEntries(ui->boxObject, offered);
    // Entries are found by their child object: the system object serves one entry only.
    const omObject *system = m_structure->getObject(0);
    if (system && !usedObjects.contains(0))
        ui->boxObject->addItem(system->name, 0);
}

void modalLinkFormChild::SetChild(const omFormLinkChild *child, const omObject *childObject)
{
    // The entry is replaced before any widget is touched, since adding the object row below runs
    // fillGotoBox, which reads m_entry->gotoId.
    delete m_entry;
    m_entry = new omFormLinkChild(*child);
    ui->editName->setText(m_entry->name);
    // The entry's own name is among the taken ones; left there, saving under an unchanged name
    // would be refused.
    m_taken.removeOne(m_entry->name);
    if (childObject)
        ui->boxObject->addItem(childObject->fullName(), childObject->id);
    (m_entry->relation == CR_Equal ? ui->radio_RelationEqual : ui->radio_RelationChild)->setChecked(true);
    (m_entry->manageRecords ? ui->radio_ControlAllowed : ui->radio_ControlForbidden)->setChecked(true);
}

void modalLinkFormChild::objectChanged()
{
    ui->boxObject->setStyleSheet(QString());
    fillGotoBox();
    const omObject *object = m_structure->getObject(ui->boxObject->currentData().toInt());
    // The name is suggested while the field is empty, so a typed or loaded one is kept. The blank
    // row suggests nothing.
    if (object && !ui->boxObject->currentText().isEmpty() && ui->editName->text().isEmpty())
        ui->editName->setText(object->name);
}

void modalLinkFormChild::fillGotoBox()
{
    ui->boxGoto->clear();
    const int id = ui->boxObject->currentIndex() < 0 ? -1 : ui->boxObject->currentData().toInt();
    const omObject *object = id == -1 ? nullptr : m_structure->getObject(id);
    if (!object)
        return;
    // One id holds the target, be it a form or the object itself, and -1 on the blank row stands
    // for none.
    ui->boxGoto->addItem(QString(), -1);
    for (const omForm *form : m_structure->getObjectForms(object->id))
        ui->boxGoto->addItem(QIcon(QStringLiteral(":/om/img/om/form.png")), form->fullName(), form->id);
    const QString icon = object->type == OT_List       ? QStringLiteral(":/om/img/om/obj_list.png")
                         : object->type == OT_EqualLink ? QStringLiteral(":/om/img/om/obj_link.png")
                                                        : QString();
    ui->boxGoto->addItem(QIcon(icon), object->fullName(), object->id);
    // findData gives -1 when the stored target is not in the box, for instance after another
    // object was picked; qMax turns that into row 0, the blank one.
    ui->boxGoto->setCurrentIndex(qMax(0, ui->boxGoto->findData(m_entry->gotoId)));
}

void modalLinkFormChild::nameEdited(const QString &name)
{
    // Marks the name while typing by the same test that save applies: spaces at the ends do not
    // count, so " Items " clashes with a taken "Items".
    const QString trimmed = name.trimmed();
    ui->editName->setStyleSheet(trimmed.isEmpty() || m_taken.contains(trimmed) ? Str::styleInvalid() : QString());
}

void modalLinkFormChild::save()
{
    // Once the entry has been handed over, a further call has nothing left to save.
    if (!m_entry)
        return;
    const QString name = ui->editName->text().trimmed();
    if (name.isEmpty() || m_taken.contains(name)) {
        ui->editName->setStyleSheet(Str::styleInvalid());
        return;
    }
    const int objectId = ui->boxObject->currentIndex() < 0 ? -1 : ui->boxObject->currentData().toInt();
    if (objectId == -1) {
        ui->boxObject->setStyleSheet(Str::styleInvalid());
        return;
    }
    // The system object may stand on either side, but in an equal link only. With main object 0
    // and child 5, the subordinate relation brings the message and the dialog stays open.
    if (ui->radio_RelationChild->isChecked() && (m_mainObjectId == 0 || objectId == 0)) {
        messageBox(trc(QStringLiteral("Error")), trc(QStringLiteral("System object can only be used in equal link.")),
                   0, this);
        return;
    }
    m_entry->name = name;
    // An edited entry keeps its stored child object, whatever the locked box holds.
    if (!m_edit)
        m_entry->childObjectId = objectId;
    m_entry->relation = ui->radio_RelationChild->isChecked() ? CR_Subordinate : CR_Equal;
    m_entry->manageRecords = ui->radio_ControlAllowed->isChecked();
    m_entry->gotoId = ui->boxGoto->currentIndex() < 0 ? -1 : ui->boxGoto->currentData().toInt();
    // The receiver owns the entry from here on.
    omFormLinkChild *entry = m_entry;
    // Cleared before the signal, so that the destructor cannot delete an entry that now belongs to
    // the receiver.
    m_entry = nullptr;
    emit SaveFormChild(entry, m_edit);
    accept();
}
