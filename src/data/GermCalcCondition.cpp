/*
 * Turns the conditions of a calculation source into SQL texts for the source object's table. build
 * first refreshes the link tree, then resolves each name to an object, field and kind, writes the
 * comparison and lets term wrap it in subselects where the field belongs to a linked object. The
 * value condition is finished before the date condition is started, and an early return leaves the
 * date text empty. The tree is kept between calls for the source id it was built from, so build
 * changes the instance while resolve and term only read it.
 */
#include "GermCalcCondition.h"

#include "OM/field/omField.h"
#include "OM/field/omObjField.h"
#include "OM/form/omFormRes.h"
#include "OM/form/omFormResResField.h"
#include "OM/form/omFormResResFieldCalc.h"
#include "OM/omObject.h"
#include "OM/omStructureLookup.h"
#include "classes/Enums.h"
#include "classes/textUtils.h"
#include "classes/usefulFunctions.h"
#include "requestText.h"

#include <QDate>
#include <QDebug>

using namespace Enums;

namespace {

QString column(int fieldId)
{
    return QLatin1Char('f') + QString::number(fieldId);
}

QString table(int objectId)
{
    return QLatin1Char('t') + QString::number(objectId);
}

// "f<fid> <op> '<value>'"
QString comparison(int fieldId, const QString &op, const QString &value)
{
    return column(fieldId) + QLatin1Char(' ') + op + QLatin1Char(' ') + Req::sqlLiteral(value);
}

// A date typed in the configured format as its day number; empty for a text that is no date in
// that format, which would only be compared with day numbers as a text.
QString dayNumber(const QString &value)
{
    // Without a usefulFunctions instance the format falls back to day, month and year separated by
    // dots.
    const QString format =
        usefulFunctions::instance ? usefulFunctions::instance->dateFormat() : QStringLiteral("dd.MM.yyyy");
    const QDate date = QDate::fromString(value.trimmed(), format);
    // With the fallback format "01.01.2000" gives "2451545", while "2000-01-01" gives an empty
    // text that build turns into WrongConditions.
    return date.isValid() ? QString::number(date.toJulianDay()) : QString();
}

// The dot is part of the compared prefix, so a field "Client" matches "Client.City" but not
// "Client2.City". The first match in field order wins; null means that no Object field of the
// object starts the name.
const omObjField *firstLinkByName(const omObject &object, const QString &name)
{
    for (const omField *field : object.fieldsOfType(FFT_Object)) {
        if (name.startsWith(field->fullName() + QLatin1Char('.')))
            return static_cast<const omObjField *>(field);
    }
    return nullptr;
}

} // namespace

GermCalcCondition::GermCalcCondition(const omStructureLookup *structure)
    : m_structure(structure)
    , m_tree(structure)
{
}

void GermCalcCondition::buildTree(const omObject &source)
{
    // Only the id is compared, so repeated calls for one source reuse the tree, and changes to
    // that object's fields under the same id are not picked up.
    if (m_treeObject == source.id)
        return;
    m_tree.clear();
    for (omField *field : source.fields) {
        if (field->kind == FFT_Date || field->kind == FFT_Switch || field->kind == FFT_Object)
            m_tree.build(source.id, field, QString(), QString(), -1, true);
    }
    m_treeObject = source.id;
}

// On failure the target keeps its defaults. A known path without a field object still succeeds,
// but with kind -1, so build does not treat its value as a date.
bool GermCalcCondition::resolve(const QString &name, Target *target) const
{
    const int index = m_tree.indexOfPath(name);
    if (index < 0) {
        qDebug() << "calculation condition: unknown name" << name;
        return false;
    }
    const QPair<int, int> ids = m_tree.fieldIds.value(index);
    const omField *field = m_tree.fields.value(index);
    target->objectId = ids.first;
    target->fieldId = ids.second;
    target->kind = field ? field->kind : -1;
    return true;
}

// Builds the nesting from the inside out. For object 3 and link field f7, the comparison f5 == 'x'
// becomes f7 IN (SELECT f0 FROM t3 WHERE f5 == 'x'). The result is written only on success.
bool GermCalcCondition::term(const omObject &source, const QString &name, const Target &target,
                             const QString &comparisonText, QString *result) const
{
    if (target.objectId == source.id) {
        *result = comparisonText;
        return true;
    }
    QString inner = QLatin1String("SELECT f0 FROM ") + table(target.objectId) + QLatin1String(" WHERE ") + comparisonText;
    const omObjField *link = firstLinkByName(source, name);
    if (!link) {
        qDebug() << "calculation condition: no link field for" << name;
        return false;
    }
    if (link->linkedObjectId != target.objectId) {
        // Two links: the second is the linked object's Object field that the name goes on through
        // and that reaches the named field's object.
        const omObject *linked = m_structure->getObject(link->linkedObjectId);
        // The extra 1 skips the dot, so "Client.City.Name" continues as "City.Name" in the linked
        // object.
        const QString rest = name.mid(link->fullName().size() + 1);
        const omObjField *second = linked ? firstLinkByName(*linked, rest) : nullptr;
        if (!second || second->linkedObjectId != target.objectId) {
            qDebug() << "calculation condition: more than two links or no second link field for" << name;
            return false;
        }
        // The subselect made so far moves into a second one on the middle object; the source's own
        // link column is put around both afterwards.
        inner = QLatin1String("SELECT f0 FROM ") + table(linked->id) + QLatin1String(" WHERE ") + column(second->id)
                + QLatin1String(" IN (") + inner + QLatin1Char(')');
    }
    *result = column(link->id) + QLatin1String(" IN (") + inner + QLatin1Char(')');
    return true;
}

GermCalcCondition::Conditions GermCalcCondition::build(const omObject &source, const omFormResResFieldCalc &calc,
                                                       const omFormResResField &field, int resultKind,
                                                       const QString &date, const QString &period)
{
    Conditions result;
    buildTree(source);

    QStringList terms;
    for (const QString &text : calc.condTerms()) {
        const QStringList parts = omFormRes::splitCondition(text);
        // The terms come from the scanner with one of the six operators each.
        const QString op = parts.at(1) == QLatin1String("=") ? QStringLiteral("==") : parts.at(1);
        Target target;
        QString written;
        if (!resolve(parts.at(0), &target)) {
            result.error = WrongConditions;
            return result;
        }
        // Date values are compared as day numbers, so the typed text has to be converted before
        // comparison quotes it.
        const QString value = target.kind == FFT_Date ? dayNumber(parts.at(2)) : parts.at(2);
        // An empty value is an error for a Date field only; for the other kinds it is compared as
        // an empty literal.
        if (value.isEmpty() && target.kind == FFT_Date) {
            qDebug() << "calculation condition: no date in the configured format" << parts.at(2);
            result.error = WrongConditions;
            return result;
        }
        if (!term(source, parts.at(0), target, comparison(target.fieldId, op, value), &written)) {
            result.error = WrongConditions;
            return result;
        }
        terms.append(written);
    }
    result.value = terms.join(QLatin1String(" AND "));

    const QString dateName = calc.dateFieldName();
    if (dateName.isEmpty())
        return result;
    Target target;
    QString comparisonText;
    // The request's date is already a day number and goes into the comparison without dayNumber.
    if (resultKind == RK_ForDate) {
        // Only the four comparisons give a condition; 1, and any value the editor does not offer,
        // count all records.
        if (field.dateCondition < DC_Less || field.dateCondition > DC_GreaterEqual)
            return result;
        if (!resolve(dateName, &target)) {
            result.error = WrongConditions;
            return result;
        }
        comparisonText = comparison(target.fieldId, compareOpName(field.dateCondition), date);
    } else if (resultKind == RK_ForPeriod) {
        // Empty bounds are dropped before counting, so "2451545:" has one part and is refused
        // instead of being compared with an empty end.
        const QStringList bounds = period.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (bounds.size() != 2) {
            result.error = MalformedPeriod;
            return result;
        }
        if (!resolve(dateName, &target)) {
            result.error = WrongConditions;
            return result;
        }
        switch (field.periodMode) {
        case PM_BeforeStart:
            comparisonText = comparison(target.fieldId, QStringLiteral("<"), bounds.at(0));
            break;
        case PM_UpToEnd:
            comparisonText = comparison(target.fieldId, QStringLiteral("<="), bounds.at(1));
            break;
        case PM_WithinPeriod:
            // Both bounds are joined before term wraps them, so for a linked date field one and
            // the same linked record has to satisfy both.
            comparisonText = comparison(target.fieldId, QStringLiteral(">="), bounds.at(0)) + QLatin1String(" AND ")
                             + comparison(target.fieldId, QStringLiteral("<="), bounds.at(1));
            break;
        default:
            return result;
        }
    } else {
        return result;
    }
    // A failure here leaves the value text already filled, so a caller has to look at error before
    // using either text.
    if (!term(source, dateName, target, comparisonText, &result.date))
        result.error = WrongConditions;
    return result;
}
