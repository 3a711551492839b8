/*
 * Keeps a field list widget and an editor's working form in step: an insert, move or removal goes
 * through the Form callbacks first and then changes the rows. toolSelectionChanged stores the id
 * and text that a later insert hands to the form, so it has to run when the tool selection
 * changes, before a row is added. Drops arrive in filter, pass to drop and end in insert, append,
 * move or moveToEnd. Row numbers and form positions can differ, and positionOfRow translates
 * between them through the id each row holds under Qt::UserRole. The static helpers fill boxes,
 * build rows and menus, place the popup and convert keys to names and back.
 */
#include "formFieldLists.h"

#include "OM/field/omField.h"
#include "OM/omObject.h"
#include "classes/Enums.h"
#include "classes/Str.h"
#include "classes/Translator.h"
#include "control/ctrlPopupCombiEx.h"
#include "host/StructureAccess.h"
#include "host/WindowHost.h"

#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QDebug>
#include <QDropEvent>
#include <QHash>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMultiMap>
#include <QPair>

using namespace Enums;

formFieldLists::formFieldLists(QListWidget *toolList, QListWidget *fieldList, const Form &form,
                               const QString &where, QObject *parent)
    : QObject(parent), m_tool(toolList), m_fields(fieldList), m_form(form), m_where(where)
{
}

void formFieldLists::toolSelectionChanged()
{
    // An empty selection resets the id to -1 and the text to empty, so an earlier choice is not
    // handed to the form later.
    const QList<QListWidgetItem *> selected = m_tool->selectedItems();
    m_toolId = selected.isEmpty() ? -1 : selected.first()->data(Qt::UserRole).toInt();
    m_toolText = selected.isEmpty() ? QString() : selected.first()->text();
}

int formFieldLists::selectedRow() const
{
    // The selection is asked for, not the current item, because a list can have a current item
    // while nothing is selected.
    const QList<QListWidgetItem *> selected = m_fields->selectedItems();
    return selected.isEmpty() ? -1 : m_fields->row(selected.first());
}

int formFieldLists::positionOfRow(int row) const
{
    // The end means the end of the form, behind entries without a row as well. With ids 7, 8, 9 in
    // the form and no row for 8, row 1 gives position 2 and row 2 gives position 3. An id the form
    // does not know gives -1, which callers must check.
    if (row >= m_fields->count())
        return m_form.count();
    return m_form.positionOf(m_fields->item(row)->data(Qt::UserRole).toInt());
}

void formFieldLists::select(QListWidgetItem *item)
{
    // What setCurrentItem selects depends on the list's selection mode, so the selection is
    // cleared before and set explicitly after.
    m_fields->clearSelection();
    m_fields->setCurrentItem(item);
    item->setSelected(true);
}

void formFieldLists::append()
{
    insert(m_fields->count());
}

void formFieldLists::insert(int row)
{
    // The row count itself is a legal value and means the end; -1 becomes 0.
    row = qBound(0, row, m_fields->count());
    const int position = positionOfRow(row);
    if (position < 0)
        return;
    // The form creates the entry and its row together. On null neither list nor form position is
    // used further, and on success the list widget takes ownership of the row.
    QListWidgetItem *item = m_form.insert(position, m_toolId, m_toolText);
    if (!item)
        return;
    // A field clears the mark a save refused for want of fields.
    m_fields->setStyleSheet(QString());
    m_fields->insertItem(row, item);
    select(item);
}

void formFieldLists::move(int row)
{
    // The target row is counted while the moved row is still in place. With rows A, B, C, D and A
    // selected, move(3) takes A out and puts it at 2, giving B, C, A, D.
    const int from = selectedRow();
    row = qBound(0, row, m_fields->count());
    // Before its own row or the next one: the row stays where it is.
    if (from < 0 || row == from || row == from + 1)
        return;
    // Both positions are read before anything moves, because they are looked up through the rows
    // as they stand now.
    const int fromPosition = positionOfRow(from);
    int toPosition = positionOfRow(row);
    if (fromPosition < 0 || toPosition < 0)
        return;
    // The position the entry takes once it has left its own.
    if (toPosition > fromPosition)
        --toPosition;
    m_form.move(fromPosition, toPosition);
    // takeItem shifts the later rows up by one, hence row - 1 when moving down. This is decided on
    // rows, separately from the positions, since entries without a row make the two differ.
    QListWidgetItem *item = m_fields->takeItem(from);
    m_fields->insertItem(from < row ? row - 1 : row, item);
    select(item);
}

void formFieldLists::moveToEnd()
{
    const int from = selectedRow();
    if (from < 0)
        return;
    const int fromPosition = positionOfRow(from);
    if (fromPosition < 0)
        return;
    // The last valid index is count - 1, as the entry is already in the form; it ends up behind
    // entries without a row too.
    m_form.move(fromPosition, m_form.count() - 1);
    QListWidgetItem *item = m_fields->takeItem(from);
    m_fields->addItem(item);
    select(item);
}

void formFieldLists::removeSelected()
{
    const int row = selectedRow();
    // mayRemove is tested before it is called, because calling an empty std::function throws. It
    // is asked only when a row is selected.
    if (row < 0 || (m_form.mayRemove && !m_form.mayRemove()))
        return;
    const int position = positionOfRow(row);
    // A row whose id the form does not hold is still taken from the list below; only the form's
    // removal is skipped.
    if (position >= 0)
        m_form.remove(position);
    // takeItem gives ownership of the row to the caller, so it has to be deleted here.
    delete m_fields->takeItem(row);
}

void formFieldLists::contextMenu(QMenu *menu, const QPoint &pos)
{
    // itemAt works in viewport coordinates, popup needs global ones. popup returns at once and
    // does not wait for a choice.
    if (m_fields->itemAt(pos))
        menu->popup(m_fields->viewport()->mapToGlobal(pos));
}

const QObject *formFieldLists::dragSource(const QDropEvent *event)
{
    return event->source();
}

int formFieldLists::dropRow(const QListWidget *list, const QPoint &pos)
{
    QListWidgetItem *under = list->itemAt(pos);
    if (!under)
        return -1;
    const QRect rect = list->visualItemRect(under);
    const int row = list->row(under);
    // QRect::bottom is top + height - 1, so the + 1 restores the height. For row 2 with top 40 and
    // height 20 the middle is 50: y = 50 gives 2, y = 51 gives 3.
    return pos.y() > rect.top() + (rect.bottom() - rect.top() + 1) / 2 ? row + 1 : row;
}

bool formFieldLists::filter(QObject *watched, QEvent *event)
{
    // The key acts on release, and false lets the list widget handle the event as well.
    if (watched == m_fields && event->type() == QEvent::KeyRelease
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        removeSelected();
        return false;
    }
    if (watched != m_fields->viewport())
        return false;
    if (event->type() == QEvent::DragEnter) {
        // Without a selected tool row the drag can still be a move inside the field list, so it is
        // stopped only when no field row is selected either.
        const QList<QListWidgetItem *> tools = m_tool->selectedItems();
        if (tools.isEmpty())
            return m_fields->selectedItems().isEmpty();
        // A null value would read as id 0 through toInt and look like a real id, so the drag is
        // stopped before the list can accept it.
        if (tools.first()->data(Qt::UserRole).isNull()) {
            qDebug().noquote() << m_tool->objectName() + QStringLiteral(": user data is null") << m_where;
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::Drop)
        return false;
    // The lists never take a dropped row themselves: every change goes through the form.
    auto dropEvent = static_cast<QDropEvent *>(event);
    // After an accepted move the source view may remove its dragged row by itself; ignoring the
    // event prevents that, and drop moves the row instead.
    dropEvent->ignore();
    drop(dragSource(dropEvent), dropEvent->pos());
    return true;
}

void formFieldLists::drop(const QObject *source, const QPoint &pos)
{
    const bool fromTool = source == m_tool;
    if (!fromTool && source != m_fields)
        return;
    const int row = dropRow(m_fields, pos);
    // No row under the point means the free area of the list, which counts as its end.
    if (row < 0) {
        if (fromTool)
            append();
        else
            moveToEnd();
        return;
    }
    if (fromTool) {
        insert(row);
        return;
    }
    const int selected = selectedRow();
    if (selected < 0)
        return;
    // The row under the point is compared, not the computed target: in the lower half of selected
    // row 2 the target is 3, yet the drop is still on itself.
    if (m_fields->row(m_fields->itemAt(pos)) == selected)
        qDebug().noquote() << "moving SELF to SELF, skip" << m_where;
    else
        move(row);
}

void formFieldLists::fillObjectBox(QComboBox *box, const QList<omObject *> &objects, bool withSystemObject)
{
    // chosenObject reads this -1 as no choice.
    box->addItem(QString(), -1);
    QList<const omObject *> offered;
    const omObject *system = nullptr;
    for (const omObject *object : objects) {
        // Id 0 marks the system object. It is held back for the end, and of several the first one
        // is kept; equal links are not offered at all.
        if (object->id == 0) {
            if (!system)
                system = object;
        } else if (object->type != OT_EqualLink) {
            offered << object;
        }
    }
    addObjectEntries(box, offered);
    if (withSystemObject && system)
        box->addItem(system->name, 0);
}

void formFieldLists::addObjectEntries(QComboBox *box, const QList<const omObject *> &objects)
{
    // The lower-case key only sorts, while the pair keeps the spelling to show: "beta", "Alpha",
    // "Gamma" come out as Alpha, beta, Gamma.
    QMultiMap<QString, QPair<QString, int>> sorted;
    for (const omObject *object : objects)
        sorted.insert(object->fullName().toLower(), qMakePair(object->fullName(), object->id));
    for (const QPair<QString, int> &entry : qAsConst(sorted))
        box->addItem(entry.first, entry.second);
}

void formFieldLists::fillToolList(const omObject *object)
{
    // Only rows are dropped here; the form's entries stay untouched.
    m_fields->clear();
    m_tool->clear();
    for (const omField *field : object->fields) {
        if (omField::isDisplayable(field->kind))
            m_tool->addItem(fieldRow(field));
    }
}

void formFieldLists::showStoredFields(const omObject *object, const QList<int> &ids, const QString &selectText)
{
    for (int id : ids) {
        const omField *field = omObject::fieldById(object, id);
        if (!field)
            continue;
        QListWidgetItem *row = fieldRow(field);
        // The row must be in the list before select can make it current. If several rows have the
        // text, the last one stays selected.
        m_fields->addItem(row);
        if (row->text() == selectText)
            select(row);
    }
}

int formFieldLists::chosenObject(QComboBox *box)
{
    // A box without a current entry and the empty entry both give -1. Id 0 is a valid choice, and
    // a mark set earlier is not removed here.
    const int id = box->currentIndex() < 0 ? -1 : box->currentData().toInt();
    if (id == -1) {
        box->setStyleSheet(Str::styleInvalid());
        box->setFocus(Qt::OtherFocusReason);
    }
    return id;
}

QListWidgetItem *formFieldLists::fieldRow(const omField *field)
{
    // The item is created without a list, so the caller owns it until it is added to one.
    auto item = new QListWidgetItem(kindIcon(field->kind), field->fullName());
    item->setData(Qt::UserRole, field->id);
    return item;
}

QIcon formFieldLists::kindIcon(int kind)
{
    static QHash<int, QIcon> icons;
    auto found = icons.find(kind);
    if (found == icons.end())
        found = icons.insert(kind, QIcon(Str::fieldTypeIcon(kind)));
    return found.value();
}

QMenu *formFieldLists::deleteMenu(QWidget *parent, const QObject *receiver, std::function<void()> action)
{
    auto menu = new QMenu(parent);
    menu->addAction(QIcon(QStringLiteral(":/img/img/delete.png")), trc(QStringLiteral("Delete")), receiver,
                    std::move(action));
    return menu;
}

const omField *formFieldLists::linkTarget(const WindowHost &window, const omObject *object, const omField *field)
{
    const omField *target = window.structure->resolveLinkedField(object, field);
    if (!target || target->kind == FFT_LinkToField || !omField::isDisplayable(target->kind))
        return nullptr;
    return target;
}

ctrlPopupCombiEx *formFieldLists::openCombination(QDialog *dialog, QPushButton *button, const QList<int> &keys,
                                                  const QMap<int, QString> &texts, const QList<int> &chosen)
{
    auto popup = new ctrlPopupCombiEx(dialog, keys, texts, QHash<int, QString>(), chosen);
    const QRect geometry = button->geometry();
    // The button's geometry is relative to its parent, so mapping starts there. The popup's width
    // is subtracted to align right edges: a right edge at 300 and a width of 120 give x = 180.
    QPoint place = button->parentWidget()->mapTo(dialog, QPoint(geometry.right() - popup->width(), geometry.bottom()));
    place = dialog->mapToGlobal(place);
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    // With y = 900, a popup 300 high, a dialog 500 high and 1080 available, 1200 exceeds 1080 and
    // y becomes 100.
    if (place.y() + popup->height() > desktop.height())
        place.ry() -= popup->height() + dialog->height();
    popup->move(place);
    popup->show();
    return popup;
}

QString formFieldLists::textsOf(const QList<int> &keys, const QMap<int, QString> &names, const QString &separator)
{
    QStringList texts;
    for (int key : keys)
        texts << names.value(key);
    // A key without a name adds an empty text but keeps its separator: A, nothing, C joined by "-"
    // gives "A--C".
    return texts.join(separator);
}

QList<int> formFieldLists::keysOf(const QStringList &texts, const QList<int> &keys, const QMap<int, QString> &names)
{
    QList<int> chosen;
    for (const QString &text : texts) {
        int found = 0;
        for (int key : keys) {
            if (names.value(key) == text) {
                found = key;
                break;
            }
        }
        // Each text adds exactly one key, so the result matches texts index by index.
        chosen << found;
    }
    return chosen;
}

void formFieldLists::fitTabTitles(const QList<QTabWidget *> &tabs, const QFont &font)
{
    const QFontMetrics metrics(font);
    for (QTabWidget *widget : tabs) {
        const int frame = 2 * widget->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        // Only the first tab's title is measured. A title of 90 asks for 110; a tab bar hint of
        // 120 with a frame of 2 on both sides asks for 124 and wins.
        widget->setMinimumWidth(
            qMax(metrics.horizontalAdvance(widget->tabText(0)) + 20, widget->tabBar()->sizeHint().width() + frame));
    }
}
