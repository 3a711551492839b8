/*
 * Collects the values a balance document is filled with from two places: the cells of the current
 * table row and the field texts of records chosen in object filters. Placeholder lookups try the
 * row first and the filter values second. The filter path runs in a fixed order:
 * filterPlaceholders sorts the filters and returns those that still need a record, filtersRequest
 * numbers their fields in the inherited link tree, and readFiltersAnswer resolves the answer
 * through those same numbers. Since filterPlaceholders also forgets the rows and filter values, it
 * has to come before setTable and readFiltersAnswer.
 */
#include "BalanceDocument.h"

#include "OM/field/omCalcField.h"
#include "OM/field/omObjField.h"
#include "OM/omLinkTree.h"
#include "OM/omObject.h"
#include "OM/omStructureLookup.h"
#include "classes/Enums.h"
#include "data/requestText.h"

#include <QDebug>

#include <algorithm>

using namespace Enums;

namespace {

// Builds the key form under which values are stored and looked up: "Client" becomes "[Client]".
QString bracketed(const QString &path)
{
    return QLatin1Char('[') + path + QLatin1Char(']');
}

} // namespace

// The base class holds these two pointers privately, so they are kept here again. Neither is
// deleted by this class, so both must outlive it.
BalanceDocument::BalanceDocument(const omStructureLookup *structure, const omObject *object)
    : CardDocument(structure, object)
    , m_structure(structure)
    , m_object(object)
{
}

// Rows and filter values are emptied along with the tree, because they belong to the fields and
// table of the previous run.
int BalanceDocument::prepareListColumns()
{
    m_filterObjectValues.clear();
    m_headers.clear();
    m_rows.clear();
    m_row.clear();
    return buildFieldTree();
}

// A table of four entries gives one title line and three rows. An empty table gives no titles and
// no rows, since value(0) and mid(1) accept a missing entry. No row is current until setRow is
// called.
void BalanceDocument::setTable(const QList<QStringList> &table)
{
    m_headers = table.value(0);
    m_rows = table.mid(1);
    m_row.clear();
}

void BalanceDocument::setRow(int row)
{
    // Clearing before the range check makes -1, or a row past the end, leave no current row, so
    // lookups then fall through to the filter values.
    m_row.clear();
    if (row < 0 || row >= m_rows.size())
        return;
    const QStringList &cells = m_rows.at(row);
    // Of two columns with one title the first speaks; cells beyond the titles go under "[]".
    for (int i = 0; i < cells.size(); ++i) {
        // Titles A, B, A with cells 1, 2, 3 give "[A]" = 1 and "[B]" = 2; the third cell is
        // ignored.
        const QString key = bracketed(m_headers.value(i));
        if (!m_row.contains(key))
            m_row.insert(key, cells.at(i));
    }
}

// Adds to the tree without clearing it, which is left to the caller: filterPlaceholders wants one
// filter's paths at a time, while filtersRequest lets them accumulate. The link's full name is
// handed to build where buildFieldTree hands an empty text.
void BalanceDocument::buildLinkedObject(const omObject *linked, const omField *link)
{
    for (omField *field : linked->fields)
        tree().build(linked->id, field, link->fullName(), QString(), -1, true);
}

QList<int> BalanceDocument::filterPlaceholders(const QHash<int, QString> &filters, QHash<QString, QString> *texts,
                                               QSet<QString> *textFields)
{
    texts->clear();
    if (textFields)
        textFields->clear();
    prepareListColumns();
    omLinkTree &links = tree();
    QList<int> ids = filters.keys();
    // Hash keys come in no fixed order; sorting gives the returned list its order by field id.
    std::sort(ids.begin(), ids.end());
    QList<int> objectFilters;
    for (const int id : qAsConst(ids)) {
        const omField *field = m_object ? m_object->fieldById(id) : nullptr;
        if (!field)
            continue;
        if (field->kind == FFT_Object) {
            objectFilters << id;
            continue;
        }
        // The tree may list one field under several indexes. The lowest is taken whatever order
        // the entries come in: 12 and 3 give 3.
        int index = -1;
        for (const QPair<int, int> &entry : links.objectFields.values(m_object->id)) {
            if (entry.first == id && (index == -1 || entry.second < index))
                index = entry.second;
        }
        if (index == -1 || !links.displayPaths.contains(index)) {
            qDebug() << "sn == -1 !!!" << id << '"' + field->name + '"';
            continue;
        }
        texts->insert(bracketed(links.displayPaths.value(index)), filters.value(id));
        if (textFields && templateVocabulary::fieldKindOf(m_structure, m_object, field) == TextField)
            textFields->insert(bracketed(links.displayPaths.value(index)));
    }
    // The base object's paths have served their purpose and must not mix with those of the linked
    // objects below.
    links.clear();
    QList<int> pending;
    for (const int id : qAsConst(objectFilters)) {
        // m_object cannot be null here, because objectFilters only receives ids that were found in
        // it.
        const auto link = dynamic_cast<const omObjField *>(m_object->fieldById(id));
        const omObject *linked = link && m_structure ? m_structure->getObject(link->linkedObjectId) : nullptr;
        if (!filters.value(id).isEmpty() || !linked) {
            pending << id;
            continue;
        }
        // Starting from an empty tree limits the loop below to the paths of this filter, so
        // placeholders of other filters keep their texts.
        links.clear();
        buildLinkedObject(linked, link);
        for (const QString &path : qAsConst(links.displayPaths))
            texts->insert(bracketed(path), QString());
    }
    links.clear();
    return pending;
}

QString BalanceDocument::filtersRequest(const QList<int> &filterIds, const QHash<int, QString> &filters)
{
    omLinkTree &links = tree();
    links.clear();
    QStringList requests;
    for (const int id : filterIds) {
        const auto link = m_object ? dynamic_cast<const omObjField *>(m_object->fieldById(id)) : nullptr;
        const omObject *linked = link && m_structure ? m_structure->getObject(link->linkedObjectId) : nullptr;
        // A filter skipped here has no sub-request, so its placeholders get no value from the
        // answer.
        if (!linked)
            continue;
        // The indexes go on over all sub-requests: the answer's indexes stay distinct. Each
        // filter's walk starts afresh: the objects of an earlier walk are no circle.
        links.keyPaths.clear();
        links.objectChain.clear();
        buildLinkedObject(linked, link);
        // Only keyPaths was emptied for this filter, so these are its own entries, while
        // displayPaths still holds those of earlier filters for reading the answer.
        QList<int> indexes = links.keyPaths.keys();
        std::sort(indexes.begin(), indexes.end());
        QStringList entries;
        for (const int index : qAsConst(indexes))
            entries << QString::number(index) + Req::Pair + links.keyPaths.value(index);
        // An object filter's text is its record id; a text that is no number becomes 0. Object 12
        // and record 40 with indexes 3 and 4 give "12||;40||;3||,...||:4||,...".
        requests << QStringList{QString::number(linked->id), QString::number(filters.value(id).toInt()),
                                entries.join(Req::Item)}
                        .join(Req::Part);
    }
    return requests.join(Req::Batch);
}

void BalanceDocument::readFiltersAnswer(const QString &answer, bool wordTemplate)
{
    const omLinkTree &links = tree();
    for (const QString &block : Req::splitDrop(answer, Req::Batch)) {
        for (const QString &item : Req::splitKeep(block, Req::Item)) {
            const QStringList pair = Req::splitKeep(item, Req::Pair);
            // Separators are not escaped, so a value containing "||," yields more than two pieces
            // and is passed over too.
            if (pair.size() != 2) {
                qDebug() << "pair.count() != 2" << item.left(200);
                continue;
            }
            int index = 0;
            if (!Req::readInt(pair.at(0), &index) || !links.displayPaths.contains(index))
                continue;
            QString value = pair.at(1);
            // The replacement works on the raw value, before it is turned into document text.
            if (wordTemplate)
                value.replace(QLatin1Char('\n'), QLatin1String("^p"));
            const omObject *owner = m_structure ? m_structure->getObject(links.fieldIds.value(index).first) : nullptr;
            m_filterObjectValues.insert(bracketed(links.displayPaths.value(index)),
                                        filterValueText(m_structure, value, owner, links.fields.value(index)));
        }
    }
}

bool BalanceDocument::deletionApplies(const templateVocabulary::Deletion &deletion) const
{
    if (!deletion.conditional)
        return true;
    // The comparison is exact and uses the document text, not the stored value. A path without a
    // value does not apply, even when the deletion names an empty one.
    const auto found = m_filterObjectValues.constFind(bracketed(deletion.path));
    return found != m_filterObjectValues.constEnd() && found.value() == deletion.value;
}

QString BalanceDocument::filterValueText(const omStructureLookup *structure, const QString &raw,
                                         const omObject *owner, const omField *field)
{
    if (!field)
        return raw;
    switch (field->kind) {
    case FFT_Calculation:
        // Result kind 1 is the numeric one and shares the handling of Number, including an empty
        // value read as "0".
        if (static_cast<const omCalcField *>(field)->resultKind != 1)
            return raw;
        Q_FALLTHROUGH();
    case FFT_Number:
        return templateVocabulary::valueText(structure, raw.isEmpty() ? QStringLiteral("0") : raw, owner, field);
    case FFT_Date:
    case FFT_Time:
    case FFT_Combination:
        return raw.isEmpty() ? QString() : templateVocabulary::valueText(structure, raw, owner, field);
    default:
        return raw;
    }
}

// The base class's own values are not consulted. *value stays untouched when the key is unknown.
bool BalanceDocument::fieldValue(const QString &key, QString *value) const
{
    auto found = m_row.constFind(key);
    if (found == m_row.constEnd()) {
        found = m_filterObjectValues.constFind(key);
        if (found == m_filterObjectValues.constEnd())
            return false;
    }
    *value = found.value();
    return true;
}

templateVocabulary::Source::FieldKind BalanceDocument::fieldKind(const QString &path) const
{
    // The list's columns are texts as the card shows them.
    if (m_row.contains(bracketed(path)))
        return OtherField;
    // The tree answers for whatever it was last built for: the base object after
    // prepareListColumns, the filters' linked objects after filtersRequest.
    const int index = tree().indexOfPath(path);
    const omField *field = index < 0 ? nullptr : tree().fields.value(index);
    if (!field)
        return UnknownField;
    if (field->kind == FFT_Date)
        return DateField;
    const omObject *owner = m_structure ? m_structure->getObject(tree().fieldIds.value(index).first) : nullptr;
    return templateVocabulary::fieldKindOf(m_structure, owner, field) == TextField ? TextField : OtherField;
}
