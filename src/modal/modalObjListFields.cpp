// The object editor: the toolbox of field kinds, new fields, moving fields by drag and drop, and
// deleting a field that nothing uses.
#include "modalObjList.h"

#include "OM/field/omField.h"
#include "OM/omObjectChecks.h"
#include "classes/Enums.h"
#include "classes/Str.h"
#include "classes/Translator.h"
#include "classes/textUtils.h"
#include "host/ProjectContext.h"
#include "host/WindowHost.h"
#include "modal/propField.h"
#include "structure/StructureOwner.h"
#include "widgets/messageBoxes.h"
#include "ui_modalObjList.h"

#include <QDebug>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMessageBox>

using namespace Enums;

namespace {

// Tail appended to the debug lines of eventFilter, so the log shows where they came from.
const char *const Where = "(modal/modalObjList, modalObjList::eventFilter)";

} // namespace

// Each entry keeps its field kind under Qt::UserRole, and that number, not the text, is what
// selectedToolFieldChanged and eventFilter read back. The list is not cleared here, so a second
// call would double the entries.
void modalObjList::fillToolbox()
{
    const QList<int> kinds{FFT_String, FFT_Number,      FFT_Date,        FFT_Time,       FFT_Period,
                           FFT_Switch, FFT_Combination, FFT_Object,      FFT_Label,      FFT_Composite,
                           FFT_File,   FFT_Paint,       FFT_Calculation, FFT_LinkToField};
    const QFontMetrics metrics(QFont(m_host.project->settings.fontFamily, int(m_host.project->settings.fontSize)));
    int widest = 0;
    for (int kind : kinds) {
        // An equal-link object keeps its pairs in a link table: no attached files.
        if (kind == FFT_File && m_object.type != OT_List)
            continue;
        auto entry = new QListWidgetItem(QIcon(Str::fieldTypeIcon(kind)), fieldTypeName(kind), ui->listToolbox);
        entry->setData(Qt::UserRole, kind);
        widest = qMax(widest, metrics.horizontalAdvance(entry->text()));
    }
    // The widest name decides the width: names of at most 90 pixels give a minimum of 90 + 46 =
    // 136.
    ui->listToolbox->setMinimumWidth(widest + 46);
    ui->boxSortField1->adjustSize();
    const int side = ui->boxSortField1->sizeHint().height();
    for (QWidget *button :
         QList<QWidget *>{ui->radio_Ascending1, ui->radio_Descending1, ui->radio_Ascending2, ui->radio_Descending2})
        button->setFixedSize(side, side);
}

// Keeps the chosen kind in m_toolKind, where addField picks it up later; -1 stands for no
// selection.
void modalObjList::selectedToolFieldChanged()
{
    const QList<QListWidgetItem *> selected = ui->listToolbox->selectedItems();
    m_toolKind = selected.isEmpty() ? -1 : selected.first()->data(Qt::UserRole).toInt();
}

void modalObjList::appendField()
{
    addField(-1);
}

void modalObjList::insertField(int row)
{
    addField(row);
}

// A row of -1, or one past the last field, appends; other rows insert before the field that is
// there. With 3 fields, a drop on the lower half of the last one asks for row 3 and so appends.
// The list widget and m_object.fields must change together, because the move methods use a list
// row as an index into the fields.
void modalObjList::addField(int row)
{
    const QString name = propField::uniqueFieldName(&m_object, fieldTypeName(m_toolKind));
    // The counter moves on before the field is made, so an id is used up even when createField
    // returns null.
    const int id = m_object.nextFieldId++;
    omField *field = omField::createField(m_toolKind, id, name);
    if (!field)
        return;
    // Tested before the field joins the object, so an empty list means that this is the first
    // field; it is shown in the list as well as on the tab.
    field->display = m_object.fields.isEmpty() ? DM_ListAndTab : DM_Tab;
    QListWidgetItem *entry = fieldEntry(field);
    if (row < 0 || row >= m_object.fields.size()) {
        m_object.fields << field;
        ui->listFields->addItem(entry);
    } else {
        m_object.fields.insert(row, field);
        ui->listFields->insertItem(row, entry);
    }
    ui->listFields->setCurrentItem(entry);
    // A new field is named first: typing goes into its name.
    m_pane->focusName();
    // The refills wait until the field is in m_object.fields, so that lists built from the object
    // can include it.
    if (field->kind == FFT_Object || field->kind == FFT_LinkToField)
        m_pane->refillFieldLinkObjLinks();
    if (field->kind == FFT_Date)
        m_pane->refillPeriodDates();
    m_pane->refillNumberDepends();
    addSortEntries(field);
}

// newRow is an insertion position counted while the field is still in its old place, so it may
// equal the number of fields. The clone goes in first and the old entry is deleted afterwards,
// which shifts the indexes differently for each direction.
void modalObjList::moveField(int newRow)
{
    QListWidgetItem *selected = ui->listFields->currentItem();
    if (!selected || !selected->isSelected())
        return;
    const int current = ui->listFields->row(selected);
    if (newRow == current)
        return;
    QListWidgetItem *moved = selected->clone();
    ui->listFields->insertItem(newRow, moved);
    // Moving down, the old entry still stands above the target, so the final index is one less. In
    // A B C D, moving B (1) to 3 gives A B C B D, and taking out row 1 leaves A C B D, the same as
    // move(1, 2).
    if (current < newRow) {
        m_object.fields.move(current, newRow - 1);
        delete ui->listFields->takeItem(current);
    } else {
        // Moving up, the clone pushes the old entry down by one. In A B C D, moving D (3) to 1
        // gives A D B C D, and the old entry is now at row 4.
        m_object.fields.move(current, newRow);
        delete ui->listFields->takeItem(current + 1);
    }
    ui->listFields->setCurrentItem(moved);
    ui->listFields->scrollToItem(moved);
}

// Here the old entry is taken out before the clone is added, so its row needs no correction.
void modalObjList::moveFieldToEnd()
{
    QListWidgetItem *selected = ui->listFields->currentItem();
    if (!selected || !selected->isSelected())
        return;
    const int current = ui->listFields->row(selected);
    m_object.fields.move(current, m_object.fields.size() - 1);
    QListWidgetItem *moved = selected->clone();
    delete ui->listFields->takeItem(current);
    ui->listFields->addItem(moved);
    ui->listFields->setCurrentItem(moved);
}

// Refusal and confirmation come first, while nothing has changed yet. After that each reference to
// the field is dropped, and the field itself is freed near the end because its id and kind are
// read until then.
void modalObjList::deleteField()
{
    const QList<QListWidgetItem *> selected = ui->listFields->selectedItems();
    if (selected.isEmpty())
        return;
    QListWidgetItem *entry = selected.first();
    omField *field = m_object.fieldById(entry->data(Qt::UserRole).toInt());
    if (!field)
        return;
    const QString refusal =
        omObjectChecks::deletionRefusal(m_structure->objects(), m_structure->forms(), m_object, field);
    if (!refusal.isEmpty()) {
        messageBox(trc(QStringLiteral("Error")), refusal, 0, this);
        return;
    }
    if (!valuesMayGo(field))
        return;

    // The pane lets go of the field before it is freed.
    m_pane->showEmpty();
    delete ui->listFields->takeItem(ui->listFields->row(entry));
    // A sort setting must not keep the id of a field that is gone; -1 means no sort field.
    if (field->id == m_object.sortField1)
        m_object.sortField1 = -1;
    if (field->id == m_object.sortField2)
        m_object.sortField2 = -1;
    m_object.fields.removeAll(field);
    for (QComboBox *box : {ui->boxSortField1, ui->boxSortField2}) {
        const int index = box->findData(field->id);
        if (index < 0)
            continue;
        // Moving to the first entry before the removal keeps the box from sliding onto a
        // neighbouring field.
        if (box->currentIndex() == index)
            box->setCurrentIndex(0);
        box->removeItem(index);
    }
    // The field has already left m_object.fields, so the pane's lists are rebuilt without it.
    if (field->kind == FFT_Object)
        m_pane->refillFieldLinkObjLinks();
    if (field->kind == FFT_Date)
        m_pane->refillPeriodDates();
    m_pane->refillNumberDepends();
    delete field;
    selectedFieldChanged();
}

// An object that is not being edited counts as holding no values and needs no question. A negative
// count means the number is not known, so the question is asked without it.
bool modalObjList::valuesMayGo(const omField *field)
{
    // The values stored in the field go with it when the object is saved: the user says so
    // first, knowing how many there are.
    const int holding = m_edit ? m_structure->recordsWithValue(m_object.id, field->id) : 0;
    if (holding == 0)
        return true;
    // The question is rich text, so markup characters in a field name must be escaped to appear as
    // typed.
    const QString name = field->fullName().toHtmlEscaped();
    const QString text =
        holding < 0 ? trc(QStringLiteral("The values of the field <b>%1</b> in the records are lost when the object "
                                         "is saved. Delete the field?"))
                          .arg(name)
                    : trc(QStringLiteral("The field <b>%1</b> holds a value in %2 of the records. The values are lost "
                                         "when the object is saved. Delete the field?"))
                          .arg(name)
                          .arg(holding);
    // Any answer other than Yes, including closing the box, keeps the field.
    return questionBox(trc(QStringLiteral("Field deletion")), text, trc(QStringLiteral("Yes")), trc(QStringLiteral("No")),
                       false, this)
           == QMessageBox::Yes;
}

// Gives the widget the drag began in, or null when it came from another application.
QObject *modalObjList::dropSource(const QDropEvent *event) const
{
    return event->source();
}

// Returning true stops the event here, false lets the watched widget have it too. The list itself
// gets the key events, but drags and drops arrive at its viewport, so the two are tested
// separately.
bool modalObjList::eventFilter(QObject *watched, QEvent *event)
{
    if (isApplying() && blocksInput(watched, event))
        return true;
    QListWidget *list = ui->listFields;
    if (watched == list && event->type() == QEvent::KeyRelease
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        deleteField();
        return false;
    }
    if (watched != list->viewport())
        return sizeSavingDialog::eventFilter(watched, event);

    const bool toolSelected = !ui->listToolbox->selectedItems().isEmpty();
    if (event->type() == QEvent::DragEnter) {
        // With no tool selected the drag can only be a move within the list, so it is stopped when
        // no field is selected either.
        if (!toolSelected)
            return list->selectedItems().isEmpty();
        if (!ui->listToolbox->selectedItems().first()->data(Qt::UserRole).isValid()) {
            qDebug().noquote() << "listToolbox: user data is null" << Where;
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::Drop)
        return false;

    // The drop is taken here and never accepted, so neither list changes by the drag itself.
    auto drop = static_cast<QDropEvent *>(event);
    drop->ignore();
    QObject *source = dropSource(drop);
    const bool fromToolbox = source == ui->listToolbox;
    if (!fromToolbox && source != list)
        return true;
    // No item lies under the empty space below the last row, so a drop there means the end of the
    // list.
    QListWidgetItem *under = list->itemAt(drop->pos());
    if (!under) {
        if (fromToolbox)
            appendField();
        else
            moveFieldToEnd();
        return true;
    }
    const int row = list->row(under);
    const QRect rect = list->visualItemRect(under);
    // The half of the row decides between before and after. For a row from 20 to 39 the middle is
    // 20 + 20 / 2 = 30: a drop at 30 goes before it, one at 31 after it.
    const int middle = rect.top() + (rect.bottom() - rect.top() + 1) / 2;
    const int target = middle < drop->pos().y() ? row + 1 : row;
    if (fromToolbox) {
        insertField(target);
        return true;
    }
    QListWidgetItem *selected = list->currentItem();
    if (!selected || !selected->isSelected())
        return true;
    // A field dropped on its own row stays put, whichever half was hit.
    if (list->row(selected) == row)
        qDebug().noquote() << "moving SELF to SELF, skip" << Where;
    else
        moveField(target);
    return true;
}
