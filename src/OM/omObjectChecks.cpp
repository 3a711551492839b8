/*
 * Finds reasons against deleting a field or saving an object by scanning the model and building
 * one translated message; nothing in the model is changed. The longest path is deletionRefusal: it
 * puts the edited object into the list of saved ones, then asks in turn about link fields, the
 * object's own fields and the forms, and stops at the first answer that is not empty. Objects
 * number their fields independently, so a field id found elsewhere counts only together with the
 * matching object id. An empty text or Refusal means no objection.
 */
#include "omObjectChecks.h"

#include "OM/field/omFLinkField.h"
#include "OM/field/omField.h"
#include "OM/field/omNumberField.h"
#include "OM/field/omObjField.h"
#include "OM/field/omPeriodField.h"
#include "OM/field/omRadioField.h"
#include "OM/form/omFormBal.h"
#include "OM/form/omFormBalObj.h"
#include "OM/form/omFormLink.h"
#include "OM/form/omFormRes.h"
#include "OM/form/omFormResResField.h"
#include "OM/form/omFormResResFieldCalc.h"
#include "OM/formLinkField/omFormLinkNumberField.h"
#include "OM/omObject.h"
#include "classes/Enums.h"
#include "classes/Translator.h"

#include <QDebug>

using namespace Enums;

namespace {

// The structure's objects with the edited one in place of its saved form (or added, when new).
QList<const omObject *> scannedObjects(const QList<omObject *> &objects, const omObject &working)
{
    // The list only borrows its pointers, so it may be used no longer than objects and working
    // live. Replacing by id keeps the order: saved ids 1, 2, 3 with an edited 2 give 1, working,
    // 3, while an edited 4 gives 1, 2, 3, working.
    QList<const omObject *> scanned;
    bool found = false;
    for (const omObject *object : objects) {
        found = found || object->id == working.id;
        scanned << (object->id == working.id ? &working : object);
    }
    if (!found)
        scanned << &working;
    return scanned;
}

const omObject *objectById(const QList<const omObject *> &objects, int id)
{
    for (const omObject *object : objects) {
        if (object->id == id)
            return object;
    }
    return nullptr;
}

// A Link to field field of object that shows the deleted field or goes through it.
bool linkToFieldUses(const omFLinkField *link, const omObject *object, const QList<const omObject *> &objects,
                     const omObject &working, int fieldId)
{
    // First way: the link goes through the field. linkFieldId names a field of the object that
    // holds the link, so it can only match when that object is the edited one.
    if (object->id == working.id && link->linkFieldId == fieldId)
        return true;
    // Second way: the link shows the field at its far end. With edited object 5 and field 3, a
    // link in object 8 with linkFieldId 2 and linkedFieldId 3 counts when field 2 of object 8
    // links to object 5. The cast gives null for a null pointer as well as for another class of
    // field.
    const auto through = dynamic_cast<const omObjField *>(object->fieldById(link->linkFieldId));
    const omObject *target = through ? objectById(objects, through->linkedObjectId) : nullptr;
    // A broken link counts for nothing; the object's other Link to field fields are still looked at.
    return target && target->id == working.id && link->linkedFieldId == fieldId;
}

// Goes through all objects without stopping early, so the note of a later object replaces that of
// an earlier one and the message names the last object found.
QString objectUsesRefusal(const QList<const omObject *> &objects, const omObject &working, const omField *field)
{
    QString linkNote;
    QString backLinkNote;
    for (const omObject *object : objects) {
        for (const omField *each : object->fieldsOfType(FFT_LinkToField)) {
            if (linkToFieldUses(static_cast<const omFLinkField *>(each), object, objects, working, field->id)) {
                linkNote = trc(QStringLiteral("Object <b>%1</b> contains link to field (<b>%2</b>)"))
                               .arg(object->fullName(), each->fullName());
                // Leaves only the inner loop: the first matching link speaks for this object, and
                // the back links below are still looked at.
                break;
            }
        }
        for (const omField *each : object->fieldsOfType(FFT_Object)) {
            const auto link = static_cast<const omObjField *>(each);
            if (link->linkedObjectId == working.id && link->backLinkFieldId == field->id)
                backLinkNote = trc(QStringLiteral("Object <b>%1</b> uses this field as back link (<b>%2</b>)"))
                                   .arg(object->fullName(), each->fullName());
        }
    }
    // A Link to field use takes precedence; the back link is reported only when there is no such
    // use.
    return linkNote.isEmpty() ? backLinkNote : linkNote;
}

QString ownFieldsRefusal(const omObject &working, const omField *field)
{
    // The period keeps its date sources as text, so the id is compared in decimal form: field 7
    // matches "7".
    const QString id = QString::number(field->id);
    for (const omField *each : working.fieldsOfType(FFT_Period)) {
        const auto period = static_cast<const omPeriodField *>(each);
        if (period->date1 == id || period->date2 == id)
            return trc(QStringLiteral("Field <b>%1</b> takes its dates from this field")).arg(each->fullName());
    }
    for (const omField *each : working.fieldsOfType(FFT_Number)) {
        const auto number = static_cast<const omNumberField *>(each);
        // dependsField counts only in the mode NIM_MaxPlusOne; in another mode a leftover id there
        // does not hold the field back.
        if (number->initialMode == NIM_MaxPlusOne && number->dependsField == field->id)
            return trc(QStringLiteral("Field <b>%1</b> counts its values by this field")).arg(each->fullName());
    }
    return QString();
}

// Three uses count: the form stands on the edited object and has the field, the field is the
// in-link that ties the edited object to the form's object as a child, or a number field of the
// form sums it.
bool linkFormUses(const omFormLink *form, const omObject &working, const omField *field)
{
    if (form->objectId == working.id && form->fieldById(field->id))
        return true;
    const auto link = dynamic_cast<const omObjField *>(field);
    // link is null when the field is no Object field. The test of isInLink must therefore stay in
    // front of the access to linkedObjectId.
    if (omField::isInLink(field) && link->linkedObjectId == form->objectId && form->childByObjectId(working.id))
        return true;
    for (const omFormLinkField *each : form->fieldsOfType(FFT_Number)) {
        const auto number = dynamic_cast<const omFormLinkNumberField *>(each);
        if (number && number->sumObjectId == working.id && number->sumFieldId == field->id)
            return true;
    }
    return false;
}

// Besides the form's own fields, the calculation sources are searched, where the field can serve
// as link or as summand. The object id is tested first because field 3 of another object is a
// different field.
bool resultFormUses(const omFormRes *form, const omObject &working, const omField *field)
{
    if (form->objectId == working.id && form->fieldById(field->id))
        return true;
    for (const omFormResResField *result : form->resultFields) {
        for (const omFormResResFieldCalc *source : result->sources) {
            if (source->objectId == working.id && (source->linkFieldId == field->id || source->sumFieldId == field->id))
                return true;
        }
    }
    return false;
}

bool balanceFormUses(const omFormBal *form, const omObject &working, const omField *field)
{
    for (const omFormBalObj *source : form->sources) {
        if (source->objectId != working.id)
            continue;
        // A source of the edited object can name the field in four fixed roles or in extraMap,
        // where the values, not the keys, are the field ids.
        const int id = field->id;
        if (source->linkFieldId == id || source->dateFieldId == id || source->incomeFieldId == id
            || source->expenseFieldId == id || source->extraMap.values().contains(id))
            return true;
    }
    return form->objectId == working.id && form->filterFieldById(field->id);
}

// The static casts rely on formType agreeing with the form's real class. A form type without a
// case is logged and counts as not using the field.
QString formsRefusal(const QList<omForm *> &forms, const omObject &working, const omField *field)
{
    QString noted;
    bool used = false;
    for (const omForm *form : forms) {
        bool uses = false;
        switch (form->formType) {
        case FT_Link: uses = linkFormUses(static_cast<const omFormLink *>(form), working, field); break;
        case FT_Result: uses = resultFormUses(static_cast<const omFormRes *>(form), working, field); break;
        case FT_Balance: uses = balanceFormUses(static_cast<const omFormBal *>(form), working, field); break;
        default:
            qDebug().noquote() << "unhandled form type in validation" << form->formType
                               << "(OM/omObjectChecks, omObjectChecks::deletionRefusal)";
            break;
        }
        // The last form found gives the name. The separate flag keeps the refusal even if that
        // form's full name is empty.
        if (uses) {
            used = true;
            noted = form->fullName();
        }
    }
    return used ? trc(QStringLiteral("Field is used in forms (%1)")).arg(noted) : QString();
}

} // namespace

// The order of the checks decides which reason is shown when several apply. A null field gets the
// same empty answer as a field that nothing uses.
QString omObjectChecks::deletionRefusal(const QList<omObject *> &objects, const QList<omForm *> &forms,
                                        const omObject &working, const omField *field)
{
    if (!field)
        return QString();
    QString refusal = objectUsesRefusal(scannedObjects(objects, working), working, field);
    if (refusal.isEmpty())
        refusal = ownFieldsRefusal(working, field);
    if (refusal.isEmpty())
        refusal = formsRefusal(forms, working, field);
    // Needs the edited object's current type, not its saved one: in an equal-link object the
    // in-link fields are the key and stay even when nothing else refers to them.
    if (refusal.isEmpty() && working.type == OT_EqualLink && omField::isInLink(field))
        refusal = trc(QStringLiteral("Cannot delete key field of equal link object"));
    return refusal;
}

// Goes in field order and returns at the first objection, so the user gets one message at a time.
// The tests by class look only at the settings that class has.
omObjectChecks::Refusal omObjectChecks::fieldRefusal(const omObject &working)
{
    const QString error = trc(QStringLiteral("Error"));
    for (const omField *field : working.fields) {
        if (field->name.isEmpty())
            return {trc(QStringLiteral("Empty fields")),
                    trc(QStringLiteral("The object contains an empty field names."))};
        bool sourceMissing = false;
        if (const auto link = dynamic_cast<const omObjField *>(field))
            sourceMissing = link->linkedObjectId == -1;
        // Both halves are needed, the field to go through and the field to show; -1 marks either
        // as not chosen.
        if (const auto link = dynamic_cast<const omFLinkField *>(field))
            sourceMissing = link->linkFieldId == -1 || link->linkedFieldId == -1;
        if (sourceMissing)
            return {error, trc(QStringLiteral("Field <b>%1</b>: source not specified")).arg(field->fullName())};
        if (const auto radio = dynamic_cast<const omRadioField *>(field)) {
            // Empty values are dropped when the structure is read again: they do not count.
            int values = 0;
            for (const QString &variant : radio->variants)
                values += variant.trimmed().isEmpty() ? 0 : 1;
            // Variants "a", " " and "b" count as two and pass; "a" and " " count as one and are
            // refused.
            if (values < 2)
                return {error, trc(QStringLiteral("Field <b>%1</b>: specify at least two values separated by comma."))
                                   .arg(field->fullName())};
        }
        if (const auto period = dynamic_cast<const omPeriodField *>(field)) {
            // A date source that was not chosen may be an empty text or "-1"; both count as
            // missing. Two equal sources are refused as well, since a period needs two different
            // ones.
            const auto unset = [](const QString &date) { return date.isEmpty() || date == QLatin1String("-1"); };
            if (unset(period->date1) || unset(period->date2) || period->date1 == period->date2)
                return {error, trc(QStringLiteral("Field <b>%1</b>: specify dates")).arg(field->fullName())};
        }
    }
    return Refusal();
}

// Trimming comes before the comparison, so "Main, Files, Main" has a repeat: removeDuplicates
// takes out one part and returns 1. Case matters, so "Main" and "main" are two titles.
bool omObjectChecks::tabTitlesRepeat(const QString &titles)
{
    QStringList parts = titles.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString &part : parts)
        part = part.trimmed();
    return parts.removeDuplicates() > 0;
}

// The caller must leave the object's own saved name out of taken, or an unchanged name would be
// refused.
bool omObjectChecks::fullNameRefused(const QString &fullName, const QStringList &taken)
{
    return fullName.isEmpty() || fullName == QLatin1String(".") || fullName == QLatin1String("..")
           || taken.contains(fullName);
}
