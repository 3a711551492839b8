// The Constructor panel's commands that change the structure: new and edited objects and
// forms from their editors, deleting them after the usage check, and the initial records,
// child objects, result fields, calculation sources, final calculations and balance sources.
// Every command changes copies and has the structure owner store them, so a failed save
// leaves memory, the list, the base and the file as they were.
#include "sdiObjects.h"
#include "ui_sdiObjects.h"

#include "OM/field/omField.h"
#include "OM/field/omObjField.h"
#include "OM/form/omForm.h"
#include "OM/form/omFormBal.h"
#include "OM/form/omFormBalObj.h"
#include "OM/form/omFormLink.h"
#include "OM/form/omFormLinkChild.h"
#include "OM/form/omFormRes.h"
#include "OM/form/omFormResPostCalc.h"
#include "OM/form/omFormResResField.h"
#include "OM/form/omFormResResFieldCalc.h"
#include "OM/formLinkField/omFormLinkNumberField.h"
#include "OM/omObject.h"
#include "classes/Enums.h"
#include "classes/Str.h"
#include "classes/Translator.h"
#include "host/ProjectContext.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "structure/StructureOwner.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include <memory>

using namespace Enums;

namespace {

// A name that can be a folder of the project folder: one path component.
bool isFolderName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// The format carries its own markup around %1, so the name is escaped first: a name such as a<b
// appears as typed instead of being read as a tag.
QString bold(const QString &format, const QString &name)
{
    return format.arg(name.toHtmlEscaped());
}

// Gives the position in the list, not the id, and -1 when no part has that id. The position is
// needed because commands find a part in the stored form and then change the same part in a copy.
template <class Part> int indexOfId(const QList<Part *> &parts, int id)
{
    for (int i = 0; i < parts.size(); ++i) {
        if (parts.at(i)->id == id)
            return i;
    }
    return -1;
}

// A copy of the part appended (row -1) or put in place of the part at the row; the row it takes.
template <class Part>
int storeAt(QList<Part *> &parts, int row, const Part &part)
{
    // Only -1 has a special meaning here, so the caller checks the range beforehand. With three
    // parts, -1 appends and returns 3, while 1 deletes the second part and puts the copy there.
    // The list owns its parts; the part passed in stays with the caller.
    if (row == -1) {
        parts << new Part(part);
        return parts.size() - 1;
    }
    delete parts.at(row);
    parts.replace(row, new Part(part));
    return row;
}

// Child entries are told apart by the object they refer to, so this looks for the child object's
// id.
int indexOfChild(const QList<omFormLinkChild *> &children, int objectId)
{
    for (int i = 0; i < children.size(); ++i) {
        if (children.at(i)->childObjectId == objectId)
            return i;
    }
    return -1;
}

} // namespace

// ----- helpers

omObject *sdiObjects::selectedObject() const
{
    // Objects and forms are both looked up by m_selectedId, so null can simply mean that a form is
    // selected.
    return m_structure->getObject(m_selectedId);
}

// The form type is checked before the cast, because static_cast itself checks nothing. Callers
// take null as nothing to do.
omFormLink *sdiObjects::selectedLinkForm() const
{
    omForm *form = m_structure->getForm(m_selectedId);
    return form && form->formType == FT_Link ? static_cast<omFormLink *>(form) : nullptr;
}

omFormRes *sdiObjects::selectedResultForm() const
{
    omForm *form = m_structure->getForm(m_selectedId);
    return form && form->formType == FT_Result ? static_cast<omFormRes *>(form) : nullptr;
}

omFormBal *sdiObjects::selectedBalanceForm() const
{
    omForm *form = m_structure->getForm(m_selectedId);
    return form && form->formType == FT_Balance ? static_cast<omFormBal *>(form) : nullptr;
}

// The row doubles as the index into the list that the table shows, which is why callers use it
// directly for removing and moving. It is -1 when nothing is selected.
int sdiObjects::selectedRow(const QTableWidget *table)
{
    const QList<QTableWidgetItem *> selected = table->selectedItems();
    return selected.isEmpty() ? -1 : selected.first()->row();
}

// The copies are handed over with this call, and callers don't free them whatever the result. On
// false the user has already been told, so callers just stop. On true they fetch the selected
// object or form again, because pointers taken before the call may refer to replaced data.
bool sdiObjects::store(const QList<omObject *> &objects, const QList<omForm *> &forms)
{
    if (m_structure->storeChanges(objects, forms))
        return true;
    reportSaveFailure();
    return false;
}

void sdiObjects::reportSaveFailure()
{
    const QString cause = m_structure->saveFailure();
    m_host.messages->showMessage(cause.isEmpty() ? Str::msgErrorSaveStructure()
                                                 : Str::msgErrorSaveStructure() + QLatin1Char('\n') + cause,
                                 0);
}

// The title arrives as a key and is translated here, while the text must come already translated
// and filled in. Any answer other than Yes counts as a refusal.
bool sdiObjects::confirm(const QString &titleKey, const QString &text)
{
    return m_host.messages->askQuestion(trc(titleKey), text, trc(QStringLiteral("Yes")), trc(QStringLiteral("No")), false, this)
           == QMessageBox::Yes;
}

// The list is first refilled under the current prefix filter. If the entry is still not there and
// a filter is set, the filter goes back to its first choice. This matters, for example, when an
// edit gives an object a prefix that the filter doesn't show.
void sdiObjects::revealInList(int id)
{
    fillObjFormList(id);
    if (findObjFormItem(id) || ui->boxFilterPrefix->currentIndex() <= 0)
        return;
    // Resetting the filter refills the list and keeps the selected id.
    m_selectedId = id;
    ui->boxFilterPrefix->setCurrentIndex(0);
}

// Selects the entry whose text matches exactly, or the first entry if there is none, so a list
// that isn't empty ends up with a selection. An empty list returns early and leaves
// m_selectedFieldName as it was.
void sdiObjects::reselectField(QListWidget *list, const QString &text)
{
    list->clearSelection();
    if (list->count() == 0)
        return;
    // The name is set before the current item changes, so that anything reacting to the selection
    // already finds it.
    m_selectedFieldName = text;
    const QList<QListWidgetItem *> named = list->findItems(text, Qt::MatchExactly);
    QListWidgetItem *item = named.isEmpty() ? list->item(0) : named.first();
    list->setCurrentItem(item);
    item->setSelected(true);
}

// ----- template folders

bool sdiObjects::renameTemplateFolder(const QString &from, const QString &to, const QString &failureText, bool *renamed)
{
    *renamed = false;
    const QDir folder = m_host.project->projectSubDir(m_host.project->projectName, false);
    // No project name, an unchanged name, an unusable old name or no such folder all mean that
    // there is nothing to rename. That counts as success, and the edit goes on. The old name is
    // checked before it is joined to the path, so that the path stays directly inside the project
    // folder.
    if (from == to || m_host.project->projectName.isEmpty() || !isFolderName(from)
        || !QFileInfo(folder.filePath(from)).isDir())
        return true;
    // Stored names come from imports too: a folder is renamed only within the project folder.
    if (!isFolderName(to)) {
        qWarning().noquote() << "the template folder" << from << "keeps its name: no folder can be named" << to;
        return true;
    }
    // This is the only outcome that returns false and stops the edit. It comes before the
    // structure is stored, so a folder that can't be renamed leaves nothing to undo.
    if (!QDir(folder).rename(from, to)) {
        m_host.messages->showMessage(failureText, 0);
        return false;
    }
    *renamed = true;
    return true;
}

// Takes the names in the same order as the forward rename and swaps them itself. The flag keeps it
// from touching a folder that the forward call left alone. A failure here is only logged, as the
// caller goes on to report the failed save.
void sdiObjects::renameTemplateFolderBack(const QString &from, const QString &to, bool renamed)
{
    QDir folder = m_host.project->projectSubDir(m_host.project->projectName, false);
    if (renamed && !folder.rename(to, from))
        qWarning().noquote() << "the template folder" << to << "could not get its name" << from << "back";
}

// ----- objects and forms

bool sdiObjects::saveObj(omObject obj, QString lastFieldName)
{
    m_selectedFieldName = lastFieldName;
    if (!m_structure->storeNewObject(obj)) {
        reportSaveFailure();
        return false;
    }
    revealInList(obj.id);
    return true;
}

// The folder is renamed first and the object stored second; if storing fails, the folder gets its
// old name back. Folder and structure thus keep matching names. An id that is not in the structure
// is refused before anything is touched.
bool sdiObjects::saveEditedObj(omObject obj, QString lastFieldName)
{
    const omObject *previous = m_structure->getObject(obj.id);
    if (!previous)
        return false;
    // The old name is copied now, because storing may replace the object that previous points to,
    // and the undo still needs the name.
    const QString oldName = previous->fullName();
    bool renamed = false;
    if (!renameTemplateFolder(oldName, obj.fullName(),
                              trc(QStringLiteral("Cannot rename object. Maybe some of its templates are opened.")),
                              &renamed))
        return false;
    if (!m_structure->storeEditedObject(obj)) {
        renameTemplateFolderBack(oldName, obj.fullName(), renamed);
        reportSaveFailure();
        return false;
    }
    revealInList(obj.id);
    // The remembered field name is set again after the list has been refilled, since selecting the
    // entry can change it. For an object without fields there is nothing to select, and only the
    // name is kept.
    ui->listFields->clearSelection();
    m_selectedFieldName = lastFieldName;
    if (!obj.fields.isEmpty())
        reselectField(ui->listFields, lastFieldName);
    return true;
}

// The form is passed on by reference and not freed here, so it stays with the caller. A null form
// is ignored.
void sdiObjects::saveForm(omForm *form, QString lastFieldName)
{
    if (!form)
        return;
    m_selectedFieldName = lastFieldName;
    if (!m_structure->storeNewForm(*form)) {
        reportSaveFailure();
        return;
    }
    revealInList(form->id);
}

// Follows the same order as saveEditedObj: rename the folder, store, and rename back if storing
// fails. The form is not freed here.
void sdiObjects::saveEditedForm(omForm *form, QString lastFieldName)
{
    const omForm *previous = form ? m_structure->getForm(form->id) : nullptr;
    if (!previous)
        return;
    const QString oldName = previous->fullName();
    bool renamed = false;
    if (!renameTemplateFolder(oldName, form->fullName(),
                              trc(QStringLiteral("Cannot rename form. Maybe some of its templates are opened.")),
                              &renamed))
        return;
    if (!m_structure->storeEditedForm(*form)) {
        renameTemplateFolderBack(oldName, form->fullName(), renamed);
        reportSaveFailure();
        return;
    }
    revealInList(form->id);
    // The form is fetched again after storing, as previous may no longer be valid. Its type
    // decides which list gets the selection: link and result forms have field lists, balance forms
    // a filter list. If the matching list has no entries, only the name is remembered.
    const omForm *stored = m_structure->getForm(form->id);
    if (stored->formType == FT_Link && !static_cast<const omFormLink *>(stored)->fields.isEmpty())
        reselectField(ui->listFormLink_FieldsList, lastFieldName);
    else if (stored->formType == FT_Result && !static_cast<const omFormRes *>(stored)->fields.isEmpty())
        reselectField(ui->listFormResult_FieldsList, lastFieldName);
    else if (stored->formType == FT_Balance && !static_cast<const omFormBal *>(stored)->filterFields.isEmpty())
        reselectField(ui->listFormBal_FiltersList, lastFieldName);
    else
        m_selectedFieldName = lastFieldName;
}

// The selected id is tried as an object first and then as a form. An object needs both the user's
// consent and a passed usage check; a form needs only the consent. The object with id 0 can't be
// deleted, and the command ends for it without a question.
void sdiObjects::deleteOF()
{
    const int id = m_selectedId;
    bool removed = false;
    if (const omObject *object = m_structure->getObject(id)) {
        if (id == 0
            || m_host.messages->askYesNo(trc(QStringLiteral("Object deletion")),
                                 bold(trc(QStringLiteral("Delete object <b>%1</b>?")), object->name), true)
                   != QMessageBox::Yes
            || !validateObjDeletion(object))
            return;
        removed = m_structure->removeObject(id);
    } else if (const omForm *form = m_structure->getForm(id)) {
        if (!confirm(QStringLiteral("Form deletion"), bold(trc(QStringLiteral("Delete form <b>%1</b>?")), form->name)))
            return;
        removed = m_structure->removeForm(id);
    } else {
        return;
    }
    if (!removed) {
        // Nothing was removed, so the list is refilled with the same entry selected.
        reportSaveFailure();
        fillObjFormList(id);
        return;
    }
    // The last entry of the list is selected next.
    int last = -1;
    // The list still holds the deleted entry at this point, so its id is skipped. With entries 4,
    // 7 and 9, deleting 9 selects 7, and deleting 4 selects 9. If the deleted entry was the only
    // one, last stays -1.
    for (int row = ui->listObjForm->count() - 1; row >= 0 && last == -1; --row) {
        const int entry = ui->listObjForm->item(row)->data(Qt::UserRole).toInt();
        if (entry != id)
            last = entry;
    }
    // The removed id is dropped before the refill, so that nothing looks it up while the list
    // changes.
    m_selectedId = -1;
    fillObjFormList(last);
    if (ui->listObjForm->count() == 0)
        clearObjectPage();
}

// Looks for users in other objects and in forms, and stops at the first one found, naming it in a
// message. False means that the object must stay.
bool sdiObjects::validateObjDeletion(const omObject *object)
{
    const QString name = object->name;
    const QList<omField *> inLinks = object->inLinkFields();
    // An object that links two others as equals needs its own check, because a form using the link
    // names the two linked objects and not this one. If it links 3 and 5, it is in use by a form
    // on 3 with the equal child 5, and also by a form on 5 with the equal child 3.
    if (object->type == OT_EqualLink && inLinks.size() == 2) {
        const int a = static_cast<const omObjField *>(inLinks.at(0))->linkedObjectId;
        const int b = static_cast<const omObjField *>(inLinks.at(1))->linkedObjectId;
        for (const omForm *form : m_structure->forms()) {
            if (form->formType != FT_Link || (form->objectId != a && form->objectId != b))
                continue;
            for (const omFormLinkChild *child : static_cast<const omFormLink *>(form)->children) {
                if (child->relation == CR_Equal
                    && ((form->objectId == a && child->childObjectId == b)
                        || (form->objectId == b && child->childObjectId == a))) {
                    m_host.messages->showMessageBox(trc(QStringLiteral("Object deletion")),
                                            trc(QStringLiteral("Object is used in forms (%1)")).arg(form->fullName()),
                                            0, this);
                    return false;
                }
            }
        }
    }
    for (const omObject *other : m_structure->objects()) {
        // An object field that points back to its own object doesn't block the deletion.
        if (other == object)
            continue;
        for (const omField *field : other->fieldsOfType(FFT_Object)) {
            if (static_cast<const omObjField *>(field)->linkedObjectId == object->id) {
                m_host.messages->showMessage(
                    trc(QStringLiteral("Cannot be removed: the object <b>%1</b> is used in other objects (%2)."))
                        .arg(name.toHtmlEscaped(), other->fullName().toHtmlEscaped()),
                    0);
                return false;
            }
        }
    }
    for (const omForm *form : m_structure->forms()) {
        // The uses add up over the form: its main object first, then whatever its type can refer
        // to. The child, sum and source loops keep an earlier true through the or.
        bool uses = form->objectId == object->id;
        if (form->formType == FT_Link) {
            const auto *link = static_cast<const omFormLink *>(form);
            for (const omFormLinkChild *child : link->children) {
                uses = uses || child->childObjectId == object->id;
                // An equal child with id 0 names no single object. It is logged and doesn't count
                // as a use of the object being deleted.
                if (child->childObjectId == 0 && child->relation == CR_Equal)
                    qDebug() << "~All objects in forms";
            }
            // A sum over the object's records reads its table.
            for (const omFormLinkField *field : link->fieldsOfType(FFT_Number))
                uses = uses || static_cast<const omFormLinkNumberField *>(field)->sumObjectId == object->id;
        } else if (form->formType == FT_Result) {
            // A result field refers to objects only through its calculation sources, so each
            // source is checked.
            for (const omFormResResField *field : static_cast<const omFormRes *>(form)->resultFields) {
                for (const omFormResResFieldCalc *source : field->sources)
                    uses = uses || source->objectId == object->id;
            }
        } else if (form->formType == FT_Balance) {
            uses = uses || static_cast<const omFormBal *>(form)->balanceObject(object->id);
        }
        if (uses) {
            m_host.messages->showMessage(trc(QStringLiteral("Cannot be removed: the object <b>%1</b> is used in forms (%2)."))
                                     .arg(name.toHtmlEscaped(), form->fullName().toHtmlEscaped()),
                                 0);
            return false;
        }
    }
    return true;
}

// ----- initial records

void sdiObjects::objInitialRecord_ModalResult(int idx, QStringList fieldsList)
{
    const omObject *object = selectedObject();
    if (!object)
        return;
    QHash<int, QString> record;
    for (const QString &text : fieldsList) {
        // Each text holds a field id and a value: "12||,Main" stores "Main" under field 12. A text
        // that doesn't split into exactly two parts, or whose first part is no number, is left
        // out. If an id comes twice, the later value wins.
        const QStringList parts = text.split(QStringLiteral("||,"), Qt::KeepEmptyParts, Qt::CaseSensitive);
        bool isId = false;
        const int fieldId = parts.size() == 2 ? parts.first().toInt(&isId) : 0;
        if (isId)
            record.insert(fieldId, parts.at(1));
    }
    // Index -1 adds a record, and 0 up to the last index replaces one. Anything else is dropped
    // before a copy is made.
    if (idx < -1 || idx >= object->initialRecords.size())
        return;
    auto copy = new omObject(*object);
    if (idx == -1)
        copy->initialRecords.append(record);
    else
        copy->initialRecords.replace(idx, record);
    store({copy}, {});
    // The page is shown again even after a failed save; the object then still has its earlier
    // records.
    showObjectPage(selectedObject(), false);
}

void sdiObjects::deleteObjInitialRecord()
{
    const int row = selectedRow(ui->tbl_ObjInitialRecords);
    const omObject *object = selectedObject();
    if (row < 0 || !object || !confirm(QStringLiteral("Confirmation"), trc(QStringLiteral("Delete record?"))))
        return;
    auto copy = new omObject(*object);
    if (row < copy->initialRecords.size())
        copy->initialRecords.removeAt(row);
    if (store({copy}, {}))
        showObjectPage(selectedObject(), false);
}

// The swap callback changes and saves the data first, and the table follows only if it returns
// true, so the two keep the same order. Moving row 0 up gives -1 and moving the last row down
// gives count; both end here without a change.
void sdiObjects::moveTableRow(QTableWidget *table, int delta, int count, const std::function<bool(int, int)> &swap)
{
    const int row = selectedRow(table);
    const int other = row + delta;
    if (row < 0 || other < 0 || other >= count || !swap(row, other))
        return;
    // Both rows are taken out before either is put back, because setting an item in an occupied
    // cell would delete the one already there.
    const QList<QTableWidgetItem *> moved = takeTableRow(table, row);
    const QList<QTableWidgetItem *> neighbour = takeTableRow(table, other);
    table->clearSelection();
    setTableRow(table, row, neighbour, false);
    setTableRow(table, other, moved, true);
}

void sdiObjects::moveObjInitialRecord(int delta)
{
    const omObject *object = selectedObject();
    if (!object)
        return;
    // The two rows are neighbours, so moving one record by a single place is the same as swapping
    // them. The callback runs before moveTableRow returns, so capturing by reference is sound.
    moveTableRow(ui->tbl_ObjInitialRecords, delta, object->initialRecords.size(), [&](int from, int to) {
        auto copy = new omObject(*object);
        copy->initialRecords.move(from, to);
        return store({copy}, {});
    });
}

void sdiObjects::moveObjInitialRecordUp()
{
    moveObjInitialRecord(-1);
}

void sdiObjects::moveObjInitialRecordDown()
{
    moveObjInitialRecord(1);
}

// The pointer to member selects which list of the form is reordered, so one body serves child
// objects, result fields and final calculations. The selected form may be null, which callers pass
// on without checking.
template <class Form, class Part>
void sdiObjects::moveFormPart(QTableWidget *table, int delta, const Form *form, QList<Part *> Form::*parts)
{
    if (!form)
        return;
    moveTableRow(table, delta, (form->*parts).size(), [&](int from, int to) {
        // The order changes in a clone, so the stored form keeps its own until the save succeeds.
        auto copy = static_cast<Form *>(form->clone());
        (copy->*parts).move(from, to);
        return store({}, {copy});
    });
}

// ----- child objects of a link form

omObject *sdiObjects::makeEqualLinkObject(int a, int b)
{
    // Id 0 stands for no single object and gets the general name, as does an id that can't be
    // found.
    const auto nameOf = [this](int id) {
        const omObject *object = m_structure->getObject(id);
        return id == 0 || !object ? Str::msgObjectsAndForms() : object->name;
    };
    // The name joins both names in the order given: Goods and Units become "Goods-Units". An id is
    // used up here even if the later save fails.
    auto object = new omObject(m_structure->takeNextId(), QStringLiteral("%1-%2").arg(nameOf(a), nameOf(b)), 1);
    object->type = OT_EqualLink;
    object->prefix = QStringLiteral("~");
    object->inMenu = false;
    for (int linked : {a, b}) {
        auto field = static_cast<omObjField *>(omField::createField(FFT_Object, object->nextFieldId++, nameOf(linked)));
        field->linkedObjectId = linked;
        field->inLink = true;
        field->display = 1;
        object->fields << field;
    }
    return object;
}

void sdiObjects::saveFormLinkChild(omFormLinkChild *child, bool edit)
{
    // The entry is handed over; one that is not stored goes with this scope.
    std::unique_ptr<omFormLinkChild> entry(child);
    const omFormLink *form = selectedLinkForm();
    if (!form || !child)
        return;
    // The id is kept apart from the entry, because after a successful store the entry belongs to
    // the structure and is no longer read here.
    const int childObjectId = child->childObjectId;
    std::unique_ptr<omFormLink> copy(static_cast<omFormLink *>(form->clone()));
    QList<omObject *> objects;
    if (edit) {
        // An edited entry is found by its child object, so an edit can change its settings but not
        // the object it refers to. If the form has no such child, nothing is stored.
        const int position = indexOfChild(copy->children, childObjectId);
        if (position < 0)
            return;
        delete copy->children.at(position);
        copy->children.replace(position, entry.release());
    } else {
        // Everything the entry needs is looked up before anything changes.
        const omObject *main = m_structure->getObject(form->objectId);
        const omObject *childObject = m_structure->getObject(childObjectId);
        if (child->relation == CR_Subordinate) {
            if (!main || !childObject)
                return;
            // A subordinate child needs a link field to the form's main object. If it already has
            // one, that is used; otherwise one is added to a copy of the child object, which is
            // stored with the form.
            if (!childObject->inLinkFieldTo(main->id)) {
                auto changed = new omObject(*childObject);
                auto field =
                    static_cast<omObjField *>(omField::createField(FFT_Object, changed->nextFieldId++, main->name));
                field->prefix = QStringLiteral("~");
                field->display = 3;
                field->linkedObjectId = main->id;
                field->inLink = true;
                changed->fields << field;
                objects << changed;
            }
        } else if (child->relation == CR_Equal) {
            // Child id 0 is accepted without an object behind it; any other id must be found.
            if (!main || (childObjectId != 0 && !childObject))
                return;
            // The ids are put in ascending order, so 5 with 3 looks up the same pair as 3 with 5,
            // and a pair doesn't get a second link object.
            const int a = qMin(main->id, childObjectId);
            const int b = qMax(main->id, childObjectId);
            if (!m_structure->getEqualLinkObject(a, b))
                objects << makeEqualLinkObject(a, b);
        }
        copy->children << entry.release();
    }
    // This has to be asked before the store, since afterwards the id would be found in either
    // case. It is true for a newly made link object and false for a changed child object, which
    // already has its place in the list.
    const bool newObject = !objects.isEmpty() && !m_structure->getObject(objects.first()->id);
    const int newObjectId = objects.isEmpty() ? -1 : objects.first()->id;
    // The objects and the form go into one call, so that the form isn't saved without the link it
    // depends on.
    if (!store(objects, {copy.release()}))
        return;
    // The new prefix may have refilled the list already.
    const QString filter = ui->boxFilterPrefix->currentText();
    const omObject *added = newObject ? m_structure->getObject(newObjectId) : nullptr;
    // The new link object gets a list entry only if it has none yet and the current filter admits
    // its prefix.
    if (added && !findObjFormItem(newObjectId) && (filter.isEmpty() || filter == added->prefix))
        addObjectItem(added, false);
    fillFormLinkChildren(selectedLinkForm(), childObjectId);
}

void sdiObjects::deleteFormLinkChild()
{
    const QTableWidgetItem *selected = ui->tbl_FormLinkChildren->selectedItems().value(0);
    const omFormLink *form = selectedLinkForm();
    if (!selected || !form)
        return;
    // The cell holds the id of the child object, and the entry is looked up by it in the stored
    // form.
    const omFormLinkChild *child = form->childByObjectId(selected->data(Qt::UserRole).toInt());
    if (!child
        || !confirm(QStringLiteral("Child object deletion"),
                    bold(trc(QStringLiteral("Delete child object <b>%1</b>?")), child->name)))
        return;
    auto copy = static_cast<omFormLink *>(form->clone());
    // The child found above belongs to the stored form, so its counterpart in the copy is found by
    // object id and deleted there.
    delete copy->children.takeAt(indexOfChild(copy->children, child->childObjectId));
    if (store({}, {copy}))
        fillFormLinkChildren(selectedLinkForm(), -1);
}

void sdiObjects::moveFormLinkChildUp()
{
    moveFormPart(ui->tbl_FormLinkChildren, -1, selectedLinkForm(), &omFormLink::children);
}

void sdiObjects::moveFormLinkChildDown()
{
    moveFormPart(ui->tbl_FormLinkChildren, 1, selectedLinkForm(), &omFormLink::children);
}

// ----- result fields, their sources and the final calculations

omFormResResField *sdiObjects::selectedResultField(omFormRes *form) const
{
    const QTableWidgetItem *selected = ui->tbl_FormResultFieldsRes->selectedItems().value(0);
    bool ok = false;
    const int id = selected ? selected->data(Qt::UserRole).toInt(&ok) : -1;
    return form && ok ? form->resultFieldById(id) : nullptr;
}

void sdiObjects::saveFormResultField(omFormResResField *field, bool edit)
{
    // The field is taken over at once, so every early return below frees it.
    std::unique_ptr<omFormResResField> entry(field);
    const omFormRes *form = selectedResultForm();
    if (!form || !field)
        return;
    std::unique_ptr<omFormRes> copy(static_cast<omFormRes *>(form->clone()));
    if (edit) {
        const int position = indexOfId(copy->resultFields, field->id);
        if (position < 0)
            return;
        delete copy->resultFields.at(position);
        copy->resultFields.replace(position, entry.release());
    } else {
        // The new id comes from the copy's counter, so the raised counter is saved together with
        // the field. If the save fails, the stored form's counter is unchanged and the id is not
        // used up.
        field->id = copy->nextResultFieldId++;
        copy->resultFields << entry.release();
    }
    // The name is read while the copy still owns the field; after the store the pointer must not
    // be used.
    const QString name = field->fullName();
    if (store({}, {copy.release()}))
        fillFormResultFieldsRes(selectedResultForm(), name);
}

void sdiObjects::deleteFormResultField()
{
    omFormRes *form = selectedResultForm();
    const omFormResResField *field = selectedResultField(form);
    if (!field
        || !confirm(QStringLiteral("Field deletion"),
                    bold(trc(QStringLiteral("Delete field <b>%1</b>?")), field->fullName())))
        return;
    auto copy = static_cast<omFormRes *>(form->clone());
    // The position is looked up in the copy by id, because the field pointer belongs to the stored
    // form and is not in the copy's list.
    delete copy->resultFields.takeAt(indexOfId(copy->resultFields, field->id));
    if (store({}, {copy}))
        fillFormResultFieldsRes(selectedResultForm(), QString());
}

void sdiObjects::moveFormResultFieldUp()
{
    moveFormPart(ui->tbl_FormResultFieldsRes, -1, selectedResultForm(), &omFormRes::resultFields);
}

void sdiObjects::moveFormResultFieldDown()
{
    moveFormPart(ui->tbl_FormResultFieldsRes, 1, selectedResultForm(), &omFormRes::resultFields);
}

// The calculation is copied into the field, so the one passed in stays with the caller, unlike the
// field given to saveFormResultField. Index -1 appends and a valid index replaces.
void sdiObjects::saveFormResultCalc(int resFieldId, omFormResResFieldCalc *calc, int editIdx)
{
    const omFormRes *form = selectedResultForm();
    if (!form || !calc)
        return;
    std::unique_ptr<omFormRes> copy(static_cast<omFormRes *>(form->clone()));
    omFormResResField *field = copy->resultFieldById(resFieldId);
    if (!field || editIdx < -1 || editIdx >= field->sources.size())
        return;
    const int row = storeAt(field->sources, editIdx, *calc);
    if (store({}, {copy.release()})) {
        // Form and field are fetched again, since the ones used above are the old form and the
        // copy that was handed over. The returned row keeps the added or edited source selected.
        const omFormRes *stored = selectedResultForm();
        fillFormResultFieldsCalc(stored->resultKind, stored->resultFieldById(resFieldId), row);
    }
}

void sdiObjects::deleteFormResultCalc()
{
    omFormRes *form = selectedResultForm();
    const omFormResResField *field = selectedResultField(form);
    const int row = selectedRow(ui->tbl_FormResultFieldsCalc);
    if (!field || row < 0 || !confirm(QStringLiteral("Confirmation"), trc(QStringLiteral("Delete calculation field?"))))
        return;
    auto copy = static_cast<omFormRes *>(form->clone());
    omFormResResField *changed = copy->resultFieldById(field->id);
    if (row < changed->sources.size())
        delete changed->sources.takeAt(row);
    // The id is taken before storing, because field belongs to the form that the store may
    // replace.
    const int fieldId = field->id;
    if (store({}, {copy})) {
        const omFormRes *stored = selectedResultForm();
        fillFormResultFieldsCalc(stored->resultKind, stored->resultFieldById(fieldId), 0);
    }
}

void sdiObjects::saveFormResultPostCalc(omFormResPostCalc *calc, int editIdx)
{
    const omFormRes *form = selectedResultForm();
    // All checks come before the clone is made, so no early return can leave it unfreed.
    if (!form || !calc || editIdx < -1 || editIdx >= form->postCalcs.size())
        return;
    auto copy = static_cast<omFormRes *>(form->clone());
    const int row = storeAt(copy->postCalcs, editIdx, *calc);
    if (store({}, {copy}))
        fillFormResultPostCalcs(selectedResultForm(), row);
}

void sdiObjects::deleteFormResultPostCalc()
{
    const omFormRes *form = selectedResultForm();
    const int row = selectedRow(ui->tbl_FormResultPostCalcs);
    if (!form || row < 0 || !confirm(QStringLiteral("Confirmation"), trc(QStringLiteral("Delete calculation field?"))))
        return;
    auto copy = static_cast<omFormRes *>(form->clone());
    if (row < copy->postCalcs.size())
        delete copy->postCalcs.takeAt(row);
    if (store({}, {copy}))
        fillFormResultPostCalcs(selectedResultForm(), 0);
}

void sdiObjects::moveFormResultPostCalcUp()
{
    moveFormPart(ui->tbl_FormResultPostCalcs, -1, selectedResultForm(), &omFormRes::postCalcs);
}

void sdiObjects::moveFormResultPostCalcDown()
{
    moveFormPart(ui->tbl_FormResultPostCalcs, 1, selectedResultForm(), &omFormRes::postCalcs);
}

// ----- balance sources

void sdiObjects::saveFormBalObject(omFormBalObj *bobj, bool)
{
    const omFormBal *form = selectedBalanceForm();
    if (!form || !bobj)
        return;
    auto copy = static_cast<omFormBal *>(form->clone());
    // For an object without a source, take gives a null pointer, and deleting that does nothing.
    // The source passed in is copied and stays with the caller.
    delete copy->sources.take(bobj->objectId);
    copy->sources.insert(bobj->objectId, new omFormBalObj(*bobj));
    if (store({}, {copy}))
        fillFormBalanceLists(selectedBalanceForm(), false);
}

void sdiObjects::deleteFormBalanceObj()
{
    const QListWidgetItem *selected = ui->listFormBal_ObjList->selectedItems().value(0);
    const omFormBal *form = selectedBalanceForm();
    // An entry without data is refused here, because converting it to a number would give 0, which
    // could pass for an object id.
    if (!selected || !form || selected->data(Qt::UserRole).isNull())
        return;
    const int objectId = selected->data(Qt::UserRole).toInt();
    if (!form->balanceObject(objectId))
        return;
    // A source whose object is gone can be removed too.
    const omObject *object = m_structure->getObject(objectId);
    const QString name = object ? object->fullName() : trc(QStringLiteral("(unknown)"));
    if (!confirm(QStringLiteral("Object deletion"), bold(trc(QStringLiteral("Delete object <b>%1</b>?")), name)))
        return;
    // Only the source inside the copy is deleted, so the stored form keeps its own if the save
    // fails.
    auto copy = static_cast<omFormBal *>(form->clone());
    delete copy->sources.take(objectId);
    if (store({}, {copy}))
        fillFormBalanceLists(selectedBalanceForm(), false);
}
