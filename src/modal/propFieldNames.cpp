// The field-properties pane: the names and prefixes of fields, the default names of new fields,
// the choice boxes built from the object's fields, and the sources of Object, Link to field,
// Period and Number fields.
#include "propField.h"

#include "OM/field/omFLinkField.h"
#include "OM/field/omNumberField.h"
#include "OM/field/omObjField.h"
#include "OM/form/omFormLink.h"
#include "OM/form/omFormRes.h"
#include "OM/omObject.h"
#include "classes/Enums.h"
#include "classes/Str.h"
#include "classes/Translator.h"
#include "structure/StructureOwner.h"
#include "ui_propField.h"

using namespace Enums;

namespace {

// Sets a flag for the life of the scope and puts back what it found.
class FlagScope
{
public:
    explicit FlagScope(bool *flag) : m_flag(flag), m_saved(*flag) { *flag = true; }
    // Putting back the old value instead of writing false lets scopes nest: refillNumberDepends(),
    // called from fillNumberPage(), leaves m_filling set for the rest of that page.
    ~FlagScope() { *m_flag = m_saved; }

private:
    bool *m_flag;
    bool m_saved;
    Q_DISABLE_COPY(FlagScope)
};

} // namespace

// Tries base itself, then numbered variants: with "Object" and "Object 1" present, base "Object"
// gives "Object 2". Names are compared without their prefixes, and object must not be null.
QString propField::uniqueFieldName(const omObject *object, const QString &base)
{
    const auto taken = [object](const QString &name) {
        for (const omField *field : object->fields) {
            if (field->name == name)
                return true;
        }
        return false;
    };
    QString name = base;
    for (int number = 1; taken(name); ++number)
        name = base + QLatin1Char(' ') + QString::number(number);
    return name;
}

QStringList propField::fullFieldNames() const
{
    QStringList names;
    for (const omField *field : m_object->fields)
        names << field->fullName();
    return names;
}

// Checks what the boxes hold now against the known full names. A refused name stays in its box
// while the field keeps the old one, so the two can differ. An empty result with a null *box means
// that nothing is refused; otherwise *box is the name box concerned. box itself must not be null.
QString propField::refusedFullName(QLineEdit **box) const
{
    *box = nullptr;
    if (!m_field)
        return QString();
    const CommonRows rows = m_rows.value(m_field->kind);
    if (!rows.name)
        return QString();
    // A kind without a prefix box falls back on the prefix stored in the field. Both parts are
    // trimmed, as fieldNameEdited() and prefixEdited() do before they store them.
    const QString typed = (rows.prefix ? rows.prefix->text().trimmed() : m_field->prefix) + rows.name->text().trimmed();
    if (typed == m_field->fullName() || !m_fullNames.contains(typed))
        return QString();
    *box = rows.name;
    return typed;
}

QString propField::takenFieldNameText(const QString &fullName)
{
    return trc(QStringLiteral("Another field of the object is named %1 already.")).arg(fullName);
}

// Takes a typed name into the field unless the full name is in use. A duplicate marks the box and
// leaves the field, m_fullNames and the listeners of NameEdited alone. An emptied name is marked
// too, but it is stored.
void propField::fieldNameEdited(const QString &text)
{
    // sender() is the box that emitted the signal, so one slot can serve several name boxes. In a
    // plain call outside a signal it is null and nothing happens.
    auto nameBox = qobject_cast<QLineEdit *>(sender());
    if (m_filling || !m_field || !nameBox)
        return;
    const QString name = text.trimmed();
    const QString oldFull = m_field->fullName();
    const QString newFull = m_field->prefix + name;
    if (newFull == oldFull)
        return;
    if (m_fullNames.contains(newFull)) {
        nameBox->setStyleSheet(Str::styleInvalid());
        nameBox->setToolTip(takenFieldNameText(newFull));
        return;
    }
    nameBox->setStyleSheet(name.isEmpty() ? Str::styleInvalid() : QString());
    nameBox->setToolTip(QString());
    // The list follows also an emptied name, so that typing the former name back is no duplicate.
    const int index = m_fullNames.indexOf(oldFull);
    if (index >= 0)
        m_fullNames[index] = newFull;
    // The signal goes out before the field changes, so a directly connected slot that reads the
    // field still finds the old name.
    emit NameEdited(m_field->id, oldFull, newFull);
    m_field->name = name;
}

// The counterpart of fieldNameEdited() for the prefix, which can cause a duplicate as well: with
// the name "Date", going from "a" to "b" turns "aDate" into "bDate". The mark goes on nameBox, not
// on the prefix box.
void propField::prefixEdited(QLineEdit *nameBox, const QString &text)
{
    if (m_filling || !m_field)
        return;
    const QString prefix = text.trimmed();
    const QString oldFull = m_field->fullName();
    const QString newFull = prefix + m_field->name;
    if (newFull == oldFull)
        return;
    if (m_fullNames.contains(newFull)) {
        nameBox->setStyleSheet(Str::styleInvalid());
        nameBox->setToolTip(takenFieldNameText(newFull));
        return;
    }
    // The field keeps the name it has: a refused name in the box never reaches it this way.
    nameBox->setStyleSheet(newFull.isEmpty() ? Str::styleInvalid() : QString());
    nameBox->setToolTip(QString());
    const int index = m_fullNames.indexOf(oldFull);
    if (index >= 0)
        m_fullNames[index] = newFull;
    emit NameEdited(m_field->id, oldFull, newFull);
    m_field->prefix = prefix;
}

// Names the shown field after its chosen source, asking uniqueFieldName() for a variant if the
// full name is in use. Callers must have checked that a field is shown, as m_field is not tested
// here.
void propField::renameToSource(QLineEdit *nameBox, const QString &sourceName)
{
    QString name = sourceName.trimmed();
    // A cleared choice box reports index -1, whose text is empty. This test then keeps the name
    // the field has.
    if (name.isEmpty())
        return;
    if (m_fullNames.contains(m_field->prefix + name))
        name = uniqueFieldName(m_object, name);
    else
        nameBox->setStyleSheet(QString());
    nameBox->setText(name);
    const QString oldFull = m_field->fullName();
    const QString newFull = m_field->prefix + name;
    const int index = m_fullNames.indexOf(oldFull);
    if (index >= 0)
        m_fullNames[index] = newFull;
    emit NameEdited(m_field->id, oldFull, newFull);
    m_field->name = name;
}

// ----- Object fields

void propField::linkObjSourceChanged(int index)
{
    // The backlink box is refilled even during a fill, since it has to match the source box. The
    // m_filling test comes after it and protects the field and its name.
    const int objectId = entryValue(ui->boxObjSource, index);
    refillObjBacklinks(objectId);
    const auto field = shown<omObjField>();
    if (m_filling || !field)
        return;
    field->linkedObjectId = objectId;
    // The name follows the source while it is still the translated default: with "Object" in the
    // box, choosing "Client" renames the field to "Client", but a name typed by the user stays.
    const QString defaultName = trc(QStringLiteral("Object"));
    const QString chosen = ui->boxObjSource->itemText(index);
    if (objectId != -1 && ui->editObjLinkName->text() == defaultName && chosen != defaultName)
        renameToSource(ui->editObjLinkName, chosen);
}

void propField::refillObjBacklinks(int objectId)
{
    // The guard keeps clear() and addItem() from changing the field through
    // linkObjBacklinkChanged(). If getObject() finds nothing, just the blank entry remains.
    FlagScope filling(&m_filling);
    const int position = ui->boxObjBacklink->currentIndex();
    ui->boxObjBacklink->clear();
    ui->boxObjBacklink->addItem(QString());
    if (const omObject *linked = m_structure->getObject(objectId)) {
        for (const omField *each : linked->fieldsOfType(FFT_Object)) {
            if (static_cast<const omObjField *>(each)->linkedObjectId == m_object->id)
                ui->boxObjBacklink->addItem(each->fullName(), each->id);
        }
    }
    if (position < ui->boxObjBacklink->count())
        ui->boxObjBacklink->setCurrentIndex(position);
}

// ----- Link to field fields

bool propField::shownInForms(const omField *field) const
{
    // Link forms and result forms hold their own lists of fields, matched here by id. Forms of
    // other objects do not count.
    for (const omForm *form : m_structure->forms()) {
        if (form->objectId != m_object->id)
            continue;
        if (const auto link = dynamic_cast<const omFormLink *>(form)) {
            for (const omFormLinkField *each : link->fieldsOfType(FFT_LinkToField)) {
                if (each->id == field->id)
                    return true;
            }
        }
        if (const auto result = dynamic_cast<const omFormRes *>(form)) {
            for (const omFormResField *each : result->fieldsOfType(FFT_LinkToField)) {
                if (each->id == field->id)
                    return true;
            }
        }
    }
    return false;
}

void propField::fillFieldLinkPage()
{
    fillCommonRows(FFT_LinkToField);
    const auto field = shown<omFLinkField>();
    m_filling = true;
    // The link decides what the target box lists, so it is selected first. setCurrentIndex() emits
    // nothing when the index stays the same, as when two fields in a row use the same link, and
    // the handler must then be called by hand.
    const int before = ui->boxFieldLinkObjLink->currentIndex();
    selectValue(ui->boxFieldLinkObjLink, field->linkFieldId, true);
    // The target box always lists the fields of the object this field's link points to.
    if (ui->boxFieldLinkObjLink->currentIndex() == before)
        linkFieldObjLinkChanged(before);
    selectValue(ui->boxFieldLinkField, field->linkedFieldId, true);
    const bool locked = shownInForms(field);
    ui->boxFieldLinkObjLink->setEnabled(!locked);
    ui->boxFieldLinkField->setEnabled(!locked);
    ui->editFieldLinkParamOut->setText(field->paramOut);
    m_filling = false;
}

// Stores the link and rebuilds the target box from the object it points to. There is no m_filling
// test because fillFieldLinkPage() and refillFieldLinkObjLinks() count on this slot to rebuild
// that box while they hold the flag.
void propField::linkFieldObjLinkChanged(int index)
{
    const auto field = shown<omFLinkField>();
    if (!field)
        return;
    field->linkFieldId = entryValue(ui->boxFieldLinkObjLink, index);
    // Outside a fill, clearing a box that had a choice also runs linkFieldFieldChanged(), which
    // sets linkedFieldId to -1. A target in the former object does not outlive the change of link.
    ui->boxFieldLinkField->clear();
    const auto through = dynamic_cast<const omObjField *>(m_object->fieldById(field->linkFieldId));
    const omObject *linked = through ? m_structure->getObject(through->linkedObjectId) : nullptr;
    if (!linked)
        return;
    ui->boxFieldLinkField->addItem(QString());
    for (const omField *each : linked->fields) {
        if (omField::isLinkTarget(each))
            ui->boxFieldLinkField->addItem(each->fullName(), each->id);
    }
}

void propField::linkFieldFieldChanged(int index)
{
    const auto field = shown<omFLinkField>();
    if (m_filling || !field)
        return;
    field->linkedFieldId = entryValue(ui->boxFieldLinkField, index);
    if (ui->editFieldLinkName->text() == trc(QStringLiteral("Link to field")))
        renameToSource(ui->editFieldLinkName, ui->boxFieldLinkField->itemText(index));
}

void propField::refillFieldLinkObjLinks()
{
    // Kept by value under the guard: an Object field added or deleted above the chosen one must
    // not move the choice of the Link to field field shown to another field.
    FlagScope filling(&m_filling);
    // Both values are read before clear(), which can empty the target box too through
    // linkFieldObjLinkChanged(). Selecting the link again rebuilds that box, and the target can be
    // found in it after that.
    const QVariant link = ui->boxFieldLinkObjLink->currentData();
    const QVariant target = ui->boxFieldLinkField->currentData();
    ui->boxFieldLinkObjLink->clear();
    ui->boxFieldLinkObjLink->addItem(QString());
    for (const omField *each : m_object->fieldsOfType(FFT_Object))
        ui->boxFieldLinkObjLink->addItem(each->fullName(), each->id);
    selectValue(ui->boxFieldLinkObjLink, link, true);
    selectValue(ui->boxFieldLinkField, target, true);
}

void propField::renameObjLinkField(int fieldId, const QString &text)
{
    // The text is changed in place, so the ids and the selection stay as they are.
    const int index = ui->boxFieldLinkObjLink->findData(fieldId);
    if (index >= 0)
        ui->boxFieldLinkObjLink->setItemText(index, text);
}

// ----- Period fields

void propField::refillPeriodDates()
{
    // clear() and the first addItem() move the current index. Without the guard, the slots of the
    // two boxes would store those passing values in the field.
    FlagScope filling(&m_filling);
    for (QComboBox *box : {ui->boxPeriodDate1, ui->boxPeriodDate2}) {
        // "~today" is kept as well as a Date field.
        const QVariant chosen = box->currentData();
        box->clear();
        box->addItem(QString(), -1);
        for (const omField *each : m_object->fieldsOfType(FFT_Date))
            box->addItem(each->fullName(), each->id);
        box->addItem(QStringLiteral("~today"), QStringLiteral("~today"));
        // A chosen Date field that is gone matches nothing, and the box stays on the blank entry.
        if (chosen.isValid())
            selectValue(box, chosen, false);
    }
}

void propField::renameDateField(int fieldId, const QString &text)
{
    for (QComboBox *box : {ui->boxPeriodDate1, ui->boxPeriodDate2}) {
        const int index = box->findData(fieldId);
        if (index >= 0)
            box->setItemText(index, text);
    }
}

// ----- Number fields

void propField::refillNumberDepends()
{
    FlagScope filling(&m_filling);
    ui->boxNumberDepends->clear();
    ui->boxNumberDepends->addItem(QString(), -1);
    for (const omField *each : m_object->fieldsOfType(FFT_Object)) {
        if (!m_field || each->id != m_field->id)
            ui->boxNumberDepends->addItem(QIcon(Str::fieldTypeIcon(each->kind)), each->fullName(), each->id);
    }
}

void propField::fillNumberPage()
{
    fillCommonRows(FFT_Number);
    const auto field = shown<omNumberField>();
    m_filling = true;
    const QList<QAbstractButton *> modes{ui->radio_NumberInitialValue, ui->radio_NumberInitialMaxPlusOne,
                                         ui->radio_NumberInitialLast};
    if (field->initialMode >= 0 && field->initialMode < modes.size())
        modes.at(field->initialMode)->setChecked(true);
    ui->spinNumberDecimals->setValue(field->decimals);
    // The decimals go first because the spin box rounds a value to those it has: with 0 decimals
    // left from another field, 2.75 would be shown as 3.
    ui->dspinNumberInitial->setDecimals(field->decimals);
    ui->dspinNumberInitial->setValue(field->initialValue);
    ui->editNumberSuffix->setText(field->suffix);
    ui->editNumberCopy->setText(field->copySource);
    refillNumberDepends();
    ui->labelNumberDepends->setEnabled(field->initialMode == NIM_MaxPlusOne);
    ui->boxNumberDepends->setEnabled(field->initialMode == NIM_MaxPlusOne);
    selectValue(ui->boxNumberDepends, field->dependsField, true);
    m_filling = false;
}

// ----- an existing object

void propField::setObject(omObject *object)
{
    // removeItem() can move the source box to another entry. The guard keeps
    // linkObjSourceChanged() from storing that entry in a field.
    FlagScope filling(&m_filling);
    // Set first, because the refills below read m_object, and so does refillObjBacklinks() when
    // the source box moves.
    m_object = object;
    const int own = ui->boxObjSource->findData(object->id);
    if (own >= 0)
        ui->boxObjSource->removeItem(own);
    refillFieldLinkObjLinks();
    refillPeriodDates();
    refillNumberDepends();
}
