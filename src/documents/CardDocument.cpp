/*
 * Turns stored field values into the document texts that templates look up by bracketed field
 * path. buildFieldTree numbers the reachable fields in the link tree, cardRequest sends those
 * numbers with their key paths, and readAnswer uses the returned numbers to find each field's
 * path, owner and format. The tree must therefore stay unchanged between a request and the reading
 * of its answer. List answers are decoded through the same tree but handed to the caller instead
 * of being stored.
 */
#include "CardDocument.h"

#include "OM/field/omCalcField.h"
#include "OM/field/omField.h"
#include "OM/omLinkTree.h"
#include "OM/omObject.h"
#include "OM/omStructureLookup.h"
#include "classes/Enums.h"
#include "data/requestText.h"

#include <QDebug>

#include <algorithm>

using namespace Enums;

// The tree starts empty, so no field can be named before buildFieldTree. It is owned here, while
// structure and object are not deleted by this class and must outlive it.
CardDocument::CardDocument(const omStructureLookup *structure, const omObject *object)
    : m_structure(structure)
    , m_object(object)
    , m_tree(new omLinkTree(structure))
{
}

// Defined here because the header only declares omLinkTree, and unique_ptr needs the complete type
// to delete it.
CardDocument::~CardDocument() = default;

// Without an object the tree stays empty and the result is 0. Constants and the image finder
// survive a rebuild.
int CardDocument::buildFieldTree()
{
    m_tree->clear();
    m_values.clear();
    if (!m_object)
        return 0;
    for (omField *field : m_object->fields)
        m_tree->build(m_object->id, field, QString(), QString(), -1, true);
    // A Link to field is named by its own caption and reads the field it points to.
    for (const omField *link : m_object->fieldsOfType(FFT_LinkToField)) {
        const omField *target = omLinkTree::resolveLinkedField(
            [this](int id) { return m_structure ? m_structure->getObject(id) : nullptr; }, m_object, link);
        if (!target)
            continue;
        // The same field can be reached by several paths. The lowest index wins, so the choice
        // does not depend on the order of iteration: 9 and 4 give 4.
        int found = -1;
        for (auto it = m_tree->fields.constBegin(); it != m_tree->fields.constEnd(); ++it) {
            if (it.value() == target && (found == -1 || it.key() < found))
                found = it.key();
        }
        // A target that the walk did not reach has no key path to borrow, so the link cannot be
        // named in a template.
        if (found == -1)
            continue;
        // The entry repeats the target's key path under the link's name, so the value can be found
        // by either name.
        m_tree->addEntry(m_tree->fieldIds.value(found).first, m_tree->fields.value(found), link->fullName(),
                         m_tree->keyPaths.value(found));
    }
    return m_tree->displayPaths.size();
}

// Entries are sorted by index to keep the request text stable. Object 5, record 17 and echo
// "a.doc" with fields 3 and 4 give "5||;17||;a.doc||;3||,...||:4||,...". Without an object the
// first part is -1.
QString CardDocument::cardRequest(int recordId, const QString &echo) const
{
    QList<int> indexes = m_tree->keyPaths.keys();
    std::sort(indexes.begin(), indexes.end());
    QStringList entries;
    entries.reserve(indexes.size());
    for (int index : qAsConst(indexes))
        entries.append(QString::number(index) + Req::Pair + m_tree->keyPaths.value(index));
    return QStringList{QString::number(m_object ? m_object->id : -1), QString::number(recordId), echo,
                       entries.join(Req::Item)}
        .join(Req::Part);
}

// Values already held are kept, and one with the same key is replaced; buildFieldTree is what
// empties them.
bool CardDocument::readAnswer(const QString &answer, QString *echo)
{
    // Only the first separator cuts, so "a.doc||;3||,10" gives the echo "a.doc" and the raw value
    // "10" for index 3. A position of 0 means an empty echo and fails like a missing separator.
    const int cut = answer.indexOf(Req::Part);
    if (cut <= 0) {
        qWarning() << "CardDocument::readAnswer: list.count() < 2" << answer.left(200);
        return false;
    }
    *echo = answer.left(cut);
    for (const QString &entry : Req::splitKeep(answer.mid(cut + Req::Part.size()), Req::Item)) {
        const QStringList pair = Req::splitKeep(entry, Req::Pair);
        int index = 0;
        if (pair.size() != 2 || !Req::readInt(pair.at(0), &index)) {
            // An answer with nothing after the echo splits into one empty entry, which is no
            // reason for a warning.
            if (!entry.isEmpty())
                qWarning() << "CardDocument::readAnswer: pair.count() != 2" << entry;
            continue;
        }
        const omField *field = m_tree->fields.value(index);
        if (!field)
            continue;
        const omObject *owner = m_structure ? m_structure->getObject(m_tree->fieldIds.value(index).first) : nullptr;
        m_values.insert(QLatin1Char('[') + m_tree->displayPaths.value(index) + QLatin1Char(']'),
                        templateVocabulary::valueText(m_structure, pair.at(1), owner, field));
    }
    return true;
}

// An unknown index gives a null field and number false. The cast to omCalcField relies on the kind
// test before it.
CardDocument::Column CardDocument::column(int index) const
{
    Column column;
    column.field = m_tree->fields.value(index);
    column.number = column.field
                    && (column.field->kind == FFT_Number
                        || (column.field->kind == FFT_Calculation
                            && static_cast<const omCalcField *>(column.field)->resultKind == 1));
    column.owner = m_structure ? m_structure->getObject(m_tree->fieldIds.value(index).first) : nullptr;
    return column;
}

QString CardDocument::documentText(int index, const QString &raw, bool blankZero) const
{
    return documentText(column(index), raw, blankZero);
}

QString CardDocument::documentText(const Column &column, const QString &raw, bool blankZero) const
{
    // A list leaves a zero out; an empty number reads as zero.
    if (column.number && blankZero && raw == QLatin1String("0"))
        return QString();
    // The blank test above sees the raw text, so an empty number still becomes "0" here even with
    // blankZero, and "0.00" is not blanked.
    return templateVocabulary::valueText(m_structure, column.number && raw.isEmpty() ? QStringLiteral("0") : raw,
                                         column.owner, column.field);
}

int CardDocument::readListAnswer(const QString &answer, QHash<QString, QStringList> *values) const
{
    values->clear();
    // Stays -1 until an item names a known field, which sets "no field" apart from a list of
    // records.
    int rows = -1;
    for (const QString &item : Req::splitKeep(answer, Req::Item)) {
        const QStringList pair = Req::splitKeep(item, Req::Pair);
        int index = 0;
        if (pair.size() != 2 || !Req::readInt(pair.at(0), &index)) {
            qDebug() << "pair.count() != 2" << pair;
            continue;
        }
        // value() gives a null string for an unknown index; a path that is merely empty would
        // still count.
        const QString name = m_tree->displayPaths.value(index);
        if (name.isNull())
            continue;
        // Empty pieces are kept because a value's position is its record: "10||.||.7" is three
        // records, the second without a value.
        QStringList list = Req::splitKeep(pair.at(1), Req::Element);
        const Column fieldColumn = column(index);
        for (QString &value : list)
            value = documentText(fieldColumn, value, true);
        if (rows >= 0 && list.size() != rows)
            qWarning() << "CardDocument: unequal value counts in a list answer" << name << list.size() << rows;
        // Shorter lists are not padded: after lists of 3 and 2 values the result is 3, and the
        // caller must allow for the missing third value.
        rows = qMax(rows, list.size());
        values->insert(QLatin1Char('[') + name + QLatin1Char(']'), list);
    }
    return rows;
}

bool CardDocument::fieldValue(const QString &key, QString *value) const
{
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd())
        return false;
    *value = found.value();
    return true;
}

// An unknown path reaches fieldKindOf with a null field and a null owner, and the answer is left
// to that function.
templateVocabulary::Source::FieldKind CardDocument::fieldKind(const QString &path) const
{
    const int index = m_tree->indexOfPath(path);
    const omField *field = index < 0 ? nullptr : m_tree->fields.value(index);
    const omObject *owner = m_structure && field ? m_structure->getObject(m_tree->fieldIds.value(index).first) : nullptr;
    return templateVocabulary::fieldKindOf(m_structure, owner, field);
}

bool CardDocument::constant(const QString &name, QString *value) const
{
    const auto found = m_constants.constFind(name);
    if (found == m_constants.constEnd())
        return false;
    *value = found.value();
    return true;
}

// Calling an empty std::function throws, so without a finder each image counts as not found.
QString CardDocument::imagePath(const QString &name) const
{
    return m_findImage ? m_findImage(name) : QString();
}
