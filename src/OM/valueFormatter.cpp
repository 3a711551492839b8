/*
 * Turns the stored values of one field into display text. The constructor settles what stays the
 * same from value to value; text() then chooses between the raw value, a fixed text for an empty
 * one and the shared formatting.
 */
#include "valueFormatter.h"

#include "OM/fieldDisplay.h"
#include "OM/field/omField.h"
#include "OM/omLinkTree.h"
#include "OM/omStructureLookup.h"
#include "classes/Enums.h"

using namespace Enums;

valueFormatter::valueFormatter(const omStructureLookup *structure, const omObject *object, const omField *field,
                               bool blankZero, bool noGroupSeparator)
    : m_shown(fieldDisplay::shownField(structure, object, field))
    , m_blankZero(blankZero)
    , m_noGroupSeparator(noGroupSeparator)
{
    if (!object || !field) {
        m_kept = true;
        return;
    }
    // With blankZero an empty link stays blank; without it, it reads 0 if it leads to a number or
    // a calculation.
    if (field->kind == FFT_LinkToField && !blankZero) {
        const omField *shown = omLinkTree::resolveLinkedField(
            [structure](int id) { return structure ? structure->getObject(id) : nullptr; }, object, field);
        m_emptyIsZero = shown && (shown->kind == FFT_Number || shown->kind == FFT_Calculation);
    }
}

QString valueFormatter::text(const QString &raw) const
{
    if (m_kept)
        return raw;
    if (raw.isEmpty())
        return m_emptyIsZero ? QStringLiteral("0") : QString();
    return m_shown ? fieldDisplay::shownValueText(raw, m_shown, m_blankZero, m_noGroupSeparator) : raw;
}
