#pragma once

#include <QString>

class omField;
class omObject;
class omStructureLookup;

// How stored field values, captions of linked fields and column descriptors are shown and sent.
// Linked objects are looked up through the loaded structure; every function gives up on a
// missing step (as its comment says) and on a chain of links that loops.
namespace fieldDisplay {

// The display text of a value as stored in the base and carried in answers: a Number in the
// default locale with the field's decimals (empty for 0 with blankZero, without group
// separators with noGroupSeparator), a Date from its day number in the configured date format,
// a Time "HHmm" as "HH:mm", an Object or a Link to field in the form of the field it shows, a
// Combination as its items joined by ", "; every other kind unchanged.
QString formatValue(const omStructureLookup *structure, const QString &raw, const omObject *object,
                    const omField *field, bool blankZero, bool noGroupSeparator);

// The field whose form the values of a field take: the field itself, or for an Object or a Link
// to field the field it finally shows; null when a step is missing.
const omField *shownField(const omStructureLookup *structure, const omObject *object, const omField *field);

// The display text of a non-empty stored value of a field that shows itself (a shownField).
QString shownValueText(const QString &raw, const omField *field, bool blankZero, bool noGroupSeparator);

// A date stored as its day number in the configured date format; "0" and an empty text give an
// empty text, a text that is no number comes back unchanged.
QString dateText(const QString &raw);

// The Qt alignment of the field's list column; 129 (left, vertically centred) when a link
// cannot be followed.
int columnAlignment(const omStructureLookup *structure, const omObject *object, const omField *field);

// "prefix" + the dotted names from an Object field to the key field of the object it links to;
// empty when a step is missing.
QString linkFieldCaption(const omStructureLookup *structure, const omField *objectField, const QString &prefix);
// "prefix" + the dotted names from a Link to field to the field it finally shows; empty when a
// step is missing.
QString linkedFieldCaption(const omStructureLookup *structure, const omObject *object, const omField *linkField,
                           const QString &prefix);

// The column descriptor that list, card and detail requests carry for a field: steps of a table
// tag, "||." and a field id, joined by "||,". The tag is the object's id, or "<a>_<b>" (smaller id
// first) for an equal-link object; such an object without exactly two in-link fields gives the
// prefix unchanged.
QString columnPath(const omStructureLookup *structure, const omObject *object, const omField *field,
                   const QString &prefix);

} // namespace fieldDisplay
