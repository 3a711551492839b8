/*
 * Turns stored values, field names and field positions into the texts that lists and requests use.
 * The common task is following links: an Object field leads to the key field of its linked object,
 * and a Link to field leads through an Object field of its own object to a chosen field there. The
 * public caption and path functions start recursive helpers at depth 0, which hand on the text
 * built so far as the prefix. The depth limit ends chains that loop.
 */
#include "fieldDisplay.h"

#include "OM/field/omCalcField.h"
#include "OM/field/omFLinkField.h"
#include "OM/field/omNumberField.h"
#include "OM/field/omObjField.h"
#include "OM/omLinkTree.h"
#include "OM/omObject.h"
#include "OM/omStructureLookup.h"
#include "OM/valueFormatter.h"
#include "classes/DecimalRound.h"
#include "classes/Enums.h"
#include "classes/usefulFunctions.h"

#include <QDate>
#include <QLocale>
#include <QTime>

using namespace Enums;

namespace fieldDisplay {

namespace {

// Deeper chains than this can only be loops of links between objects.
const int maxLinkDepth = 32;
// This is Qt::AlignLeft (1) plus Qt::AlignVCenter (128).
const int leftAligned = 129;

// A null structure gives null like an unknown object, so callers need to test one pointer only.
omObject *objectById(const omStructureLookup *structure, int id)
{
    return structure ? structure->getObject(id) : nullptr;
}

// Gives null for a null field and for other kinds, which lets callers use the result both as a
// test of the kind and as the typed field.
const omObjField *asObjectField(const omField *field)
{
    return field && field->kind == FFT_Object ? dynamic_cast<const omObjField *>(field) : nullptr;
}

const omFLinkField *asLinkField(const omField *field)
{
    return field && field->kind == FFT_LinkToField ? dynamic_cast<const omFLinkField *>(field) : nullptr;
}

// The object a Link to field goes through: the object its Object field links to; null when a
// step is missing.
omObject *linkFieldTarget(const omStructureLookup *structure, const omObject *object, const omFLinkField *link)
{
    const omObjField *through = object ? asObjectField(object->fieldById(link->linkFieldId)) : nullptr;
    return through ? objectById(structure, through->linkedObjectId) : nullptr;
}

// The stored text is first offered to localizedPlain, and only if that declines is it converted to
// a double and rounded. A text that cannot be read as a number counts as 0, so it is blank with
// blankZero.
QString numberText(const QString &raw, int decimals, bool blankZero, bool noGroupSeparator)
{
    const QLocale locale;
    // Most stored numbers are written plainly: their digits are rounded as they stand.
    QString plain;
    bool zero = false;
    if (DecimalRound::localizedPlain(locale, raw, decimals, noGroupSeparator, &plain, &zero))
        return zero && blankZero ? QString() : plain;
    bool ok = false;
    double value = raw.toDouble(&ok);
    if (!ok)
        value = locale.toDouble(raw, &ok);
    if (!ok)
        value = 0;
    if (value == 0 && blankZero)
        return QString();
    return DecimalRound::localized(locale, value, decimals, noGroupSeparator);
}


QString linkFieldCaptionAt(const omStructureLookup *structure, const omField *field, const QString &prefix,
                           int depth);

// Builds the caption from the Object field that the link goes through and the field it picks in
// the linked object. If Client leads to an object where the picked field is Phone, the result is
// "Client.Phone" after the prefix.
QString linkedFieldCaptionAt(const omStructureLookup *structure, const omObject *object, const omField *field,
                             const QString &prefix, int depth)
{
    const omFLinkField *link = asLinkField(field);
    if (!object || !link || depth > maxLinkDepth || link->linkFieldId == -1 || link->linkedFieldId == -1)
        return QString();
    const omObjField *through = asObjectField(object->fieldById(link->linkFieldId));
    const omObject *linked = through ? objectById(structure, through->linkedObjectId) : nullptr;
    const omField *target = linked ? linked->fieldById(link->linkedFieldId) : nullptr;
    if (!target)
        return QString();
    const QString base = prefix + through->fullName() + QLatin1Char('.');
    // A picked field that is itself an Object field adds the key field of its own linked object,
    // as in "Client.City.Name".
    if (const omObjField *targetLink = asObjectField(target)) {
        const omField *key = omObject::keyField(objectById(structure, targetLink->linkedObjectId));
        if (!key)
            return QString();
        return base + target->fullName() + QLatin1Char('.') + key->fullName();
    }
    // The picked field belongs to the linked object, so that object is the one its own link must
    // be resolved against.
    if (target->kind == FFT_LinkToField)
        return linkedFieldCaptionAt(structure, linked, target, base, depth + 1);
    return base + target->fullName();
}

// Handles up to two links in one call: the key field of the linked object and, if that key is an
// Object field, the key behind it. With Client leading to the key Person, and Person to the key
// Name, the result is "Client.Person.Name".
QString linkFieldCaptionAt(const omStructureLookup *structure, const omField *field, const QString &prefix,
                           int depth)
{
    const omObjField *link = asObjectField(field);
    if (!link || depth > maxLinkDepth || link->linkedObjectId == -1)
        return QString();
    const omObject *linked = objectById(structure, link->linkedObjectId);
    const omField *key = omObject::keyField(linked);
    if (!key)
        return QString();
    QString base = prefix + link->fullName() + QLatin1Char('.');
    if (key->kind == FFT_LinkToField)
        return linkedFieldCaptionAt(structure, linked, key, base, depth + 1);
    if (const omObjField *keyLink = asObjectField(key)) {
        const omField *next = omObject::keyField(objectById(structure, keyLink->linkedObjectId));
        if (!next)
            return QString();
        base += key->fullName() + QLatin1Char('.');
        // The name of the next field is not added here, because the recursive call puts it after
        // the base itself.
        if (next->kind == FFT_Object)
            return linkFieldCaptionAt(structure, next, base, depth + 1);
        return base + next->fullName();
    }
    return base + key->fullName();
}

// Table tag "12" and field 3 give "12||.3".
QString pathItem(const QString &tag, int fieldId)
{
    return tag + QLatin1String("||.") + QString::number(fieldId);
}

// Adds the step of this field to the prefix and goes on while the field it leads to is a link too.
// The prefix is taken by value because it grows on the way.
QString columnPathAt(const omStructureLookup *structure, const omObject *object, const omField *field,
                     QString prefix, int depth)
{
    if (!object || !field || depth > maxLinkDepth)
        return QString();
    QString tag = QString::number(object->id);
    if (object->type == OT_EqualLink) {
        const QList<omField *> joins = object->inLinkFields();
        const omObjField *first = joins.size() == 2 ? asObjectField(joins.at(0)) : nullptr;
        const omObjField *second = joins.size() == 2 ? asObjectField(joins.at(1)) : nullptr;
        if (!first || !second)
            return prefix;
        // Sorting the ids makes the tag independent of the order of the two fields: links to 9 and
        // 4 give "4_9" either way.
        tag = QStringLiteral("%1_%2")
                  .arg(qMin(first->linkedObjectId, second->linkedObjectId))
                  .arg(qMax(first->linkedObjectId, second->linkedObjectId));
    }
    // The first step has no separator before it.
    const QString separator = prefix.isEmpty() ? QString() : QStringLiteral("||,");
    if (const omObjField *link = asObjectField(field)) {
        const omObject *linked = objectById(structure, link->linkedObjectId);
        if (!linked)
            return QString();
        prefix += separator;
        // An object with id 0 gets no step of its own, so the path ends at the Object field.
        if (linked->id == 0)
            return prefix + pathItem(tag, field->id);
        const omField *key = linked->keyField();
        if (!key)
            return prefix;
        // A plain key field closes the path: field 3 of object 12, linked to object 7 with key
        // field 1, gives "12||.3||,7||.1".
        if (key->kind != FFT_Object && key->kind != FFT_LinkToField)
            return prefix + pathItem(tag, field->id) + QLatin1String("||,") + pathItem(QString::number(linked->id), key->id);
        // The separator before the next step comes from the deeper call, which sees a prefix that
        // is no longer empty.
        return columnPathAt(structure, linked, key, prefix + pathItem(tag, field->id), depth + 1);
    }
    if (const omFLinkField *link = asLinkField(field)) {
        const omObjField *through = asObjectField(object->fieldById(link->linkFieldId));
        const omObject *linked = through ? objectById(structure, through->linkedObjectId) : nullptr;
        if (!linked)
            return QString();
        // The step names the Object field that the link goes through, not the Link to field
        // itself.
        prefix += separator + pathItem(tag, through->id);
        const omField *target = linked->fieldById(link->linkedFieldId);
        if (!target)
            return prefix;
        if (target->kind != FFT_Object && target->kind != FFT_LinkToField)
            return prefix + QLatin1String("||,") + pathItem(QString::number(linked->id), link->linkedFieldId);
        return columnPathAt(structure, linked, target, prefix, depth + 1);
    }
    return prefix + separator + pathItem(tag, field->id);
}

} // namespace

// The number is a Julian day: 2451545 is shown as "01.01.2000" in the fallback format, which
// serves while there is no usefulFunctions instance.
QString dateText(const QString &raw)
{
    if (raw == QLatin1String("0"))
        return QString();
    bool ok = false;
    const qint64 day = raw.toLongLong(&ok);
    if (!ok)
        return raw;
    const QString format = usefulFunctions::instance ? usefulFunctions::instance->dateFormat()
                                                     : QStringLiteral("dd.MM.yyyy");
    return QLocale().toString(QDate::fromJulianDay(day), format);
}

// Walks the links in a loop, moving object and field together, since a Link to field can be
// resolved only against the object that holds it. A chain that is still on a link after 33 passes
// gives null.
const omField *shownField(const omStructureLookup *structure, const omObject *object, const omField *field)
{
    for (int depth = 0; object && field && depth <= maxLinkDepth; ++depth) {
        if (field->kind == FFT_Object) {
            const omObjField *link = asObjectField(field);
            object = link ? objectById(structure, link->linkedObjectId) : nullptr;
            field = omObject::keyField(object);
        } else if (field->kind == FFT_LinkToField) {
            const omFLinkField *link = asLinkField(field);
            object = link ? linkFieldTarget(structure, object, link) : nullptr;
            // A non-null object here implies a non-null link, so the link can be used without
            // another test.
            field = object ? object->fieldById(link->linkedFieldId) : nullptr;
        } else {
            return field;
        }
    }
    return nullptr;
}

// The field must not be null. Object and Link to field are not followed here and their raw text
// comes back, so callers resolve them with shownField first.
QString shownValueText(const QString &raw, const omField *field, bool blankZero, bool noGroupSeparator)
{
    switch (field->kind) {
    case FFT_Number: {
        const auto number = dynamic_cast<const omNumberField *>(field);
        return numberText(raw, number ? number->decimals : 0, blankZero, noGroupSeparator);
    }
    case FFT_Calculation: {
        const auto calculation = dynamic_cast<const omCalcField *>(field);
        // A calculation with result kind 2 holds a day number and is shown as a date; other
        // results are shown as numbers.
        if (calculation && calculation->resultKind == 2)
            return dateText(raw);
        return numberText(raw, calculation ? calculation->decimals : 0, blankZero, noGroupSeparator);
    }
    case FFT_Date:
        return dateText(raw);
    case FFT_Time: {
        const QTime time = usefulFunctions::storedTime(raw);
        // A text that gives no valid time is shown as it is stored.
        return time.isValid() ? time.toString(QStringLiteral("HH:mm")) : raw;
    }
    case FFT_Combination:
        // The double marks must be replaced before single ones are removed: "#a##b#" becomes "#a,
        // b#" and then "a, b". The other order would run the items together.
        return QString(raw).replace(QLatin1String("##"), QLatin1String(", ")).remove(QLatin1Char('#'));
    default:
        return raw;
    }
}

QString formatValue(const omStructureLookup *structure, const QString &raw, const omObject *object,
                    const omField *field, bool blankZero, bool noGroupSeparator)
{
    return valueFormatter(structure, object, field, blankZero, noGroupSeparator).text(raw);
}

int columnAlignment(const omStructureLookup *structure, const omObject *object, const omField *field)
{
    if (const omObjField *link = asObjectField(field)) {
        const omObject *linked = objectById(structure, link->linkedObjectId);
        return linked ? omField::columnAlignment(field, linked) : leftAligned;
    }
    // Only one link is followed here; a picked field that is a link itself is passed on as it
    // stands, without an object.
    if (const omFLinkField *link = asLinkField(field)) {
        const omObject *linked = linkFieldTarget(structure, object, link);
        if (!linked)
            return leftAligned;
        return omField::columnAlignment(linked->fieldById(link->linkedFieldId), nullptr);
    }
    return omField::columnAlignment(field, nullptr);
}

QString linkFieldCaption(const omStructureLookup *structure, const omField *objectField, const QString &prefix)
{
    return linkFieldCaptionAt(structure, objectField, prefix, 0);
}

QString linkedFieldCaption(const omStructureLookup *structure, const omObject *object, const omField *linkField,
                           const QString &prefix)
{
    return linkedFieldCaptionAt(structure, object, linkField, prefix, 0);
}

QString columnPath(const omStructureLookup *structure, const omObject *object, const omField *field,
                   const QString &prefix)
{
    return columnPathAt(structure, object, field, prefix, 0);
}

} // namespace fieldDisplay
