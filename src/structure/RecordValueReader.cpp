/*
 * Reads the values that request texts name, one record at a time, from tables t<object id> with
 * columns f<field id> and the record id in f0. The constructor parses the requests into entries;
 * read then fetches the fields of the record itself with a single SELECT and follows links step by
 * step, each value found being the record id for the next step. Statements are prepared at first
 * use and kept, as are values read through links, so a reader pays off over many records. One
 * malformed path makes the whole reader unusable. answer wraps the same values, or a message, as
 * text.
 */
#include "RecordValueReader.h"

#include "classes/Translator.h"
#include "data/dbHelper.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// A non-negative decimal id; -1 when the text is none.
int idOf(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= 0 ? value : -1;
}

QString tableOf(int objectId)
{
    return QLatin1Char('t') + QString::number(objectId);
}

QString columnOf(int fieldId)
{
    return QLatin1Char('f') + QString::number(fieldId);
}

} // namespace

// A request is "value id||,path", a path is steps joined by "||.", and a step is "object||+field".
// "3||,5||+12||.7||+4" gives value 3: take f12 of the record in t5, then f4 of the t7 record it
// names. In a reader for object 5 the first step comes from the shared SELECT.
RecordValueReader::RecordValueReader(const QSqlDatabase &base, int objectId, const QStringList &requests)
    : m_base(base), m_objectId(objectId)
{
    for (const QString &request : requests) {
        const QStringList parts = request.split(QStringLiteral("||,"), Qt::SkipEmptyParts);
        // A request without both parts, such as "3||,", is passed over and yields no value; it
        // does not spoil the others, unlike a bad step.
        if (parts.size() != 2)
            continue;
        Entry entry;
        entry.valueId = parts.at(0).toInt();
        const QStringList steps = parts.at(1).split(QStringLiteral("||."), Qt::SkipEmptyParts);
        if (steps.isEmpty())
            m_wellFormed = false;
        for (const QString &text : steps) {
            const QStringList ids = text.split(QStringLiteral("||+"), Qt::SkipEmptyParts);
            const int objectPart = ids.size() == 2 ? idOf(ids.at(0)) : -1;
            const int fieldPart = ids.size() == 2 ? idOf(ids.at(1)) : -1;
            if (objectPart < 0 || fieldPart < 0) {
                m_wellFormed = false;
                break;
            }
            entry.steps.push_back({objectPart, fieldPart});
        }
        if (!m_wellFormed)
            break;
        // A single step is a field of the record itself, read from the table of the object
        // the reader serves whatever object id the step names; so is the first step of a link
        // that starts at that object.
        if (entry.steps.size() == 1)
            entry.direct = directIndex(entry.steps.front().fieldId);
        else if (entry.steps.front().objectId == m_objectId)
            entry.firstStep = directIndex(entry.steps.front().fieldId);
        m_entries.push_back(std::move(entry));
    }
    // No half-parsed set is kept; from here on read refuses every record.
    if (!m_wellFormed)
        m_entries.clear();
}

// Returns the column's position in the shared SELECT, adding the field once: fields 12, 4, 12 get
// 0, 1, 0. Positions must not change later, since the entries store them.
int RecordValueReader::directIndex(int fieldId)
{
    int index = m_directFields.indexOf(fieldId);
    if (index < 0) {
        index = m_directFields.size();
        m_directFields << fieldId;
    }
    return index;
}

// stepQuery releases its queries into the hash as plain pointers, so they are deleted here.
RecordValueReader::~RecordValueReader()
{
    qDeleteAll(m_stepQueries);
}

QList<int> RecordValueReader::valueIds() const
{
    QList<int> ids;
    for (const Entry &entry : m_entries)
        ids << entry.valueId;
    return ids;
}

// One statement per object and field, whatever entries share it. A failed prepare is not
// remembered and is tried again at the next call.
QSqlQuery *RecordValueReader::stepQuery(const Step &step, QString *error)
{
    const QString key = QString::number(step.objectId) + QLatin1Char(':') + QString::number(step.fieldId);
    if (QSqlQuery *known = m_stepQueries.value(key))
        return known;
    auto query = std::make_unique<QSqlQuery>(m_base);
    query->setForwardOnly(true);
    if (!query->prepare(QLatin1String("SELECT ") + columnOf(step.fieldId) + QLatin1String(" FROM ")
                        + tableOf(step.objectId) + QLatin1String(" WHERE f0=?"))) {
        *error = DB::ErrorText(query->lastError());
        return nullptr;
    }
    QSqlQuery *prepared = query.release();
    m_stepQueries.insert(key, prepared);
    return prepared;
}

// Values come in the order of the entries. On false the list may be partly filled and must not be
// used; for a malformed reader error is left untouched.
bool RecordValueReader::read(int recordId, QList<QPair<int, QString>> *values, QString *error)
{
    values->clear();
    if (!m_wellFormed)
        return false;

    QStringList direct;
    if (!m_directFields.isEmpty()) {
        if (!m_directPrepared) {
            QStringList columns;
            for (int fieldId : qAsConst(m_directFields))
                columns << columnOf(fieldId);
            m_directQuery = std::make_unique<QSqlQuery>(m_base);
            m_directQuery->setForwardOnly(true);
            if (!m_directQuery->prepare(QLatin1String("SELECT ") + columns.join(QLatin1String(", "))
                                        + QLatin1String(" FROM ") + tableOf(m_objectId)
                                        + QLatin1String(" WHERE f0=?"))) {
                *error = DB::ErrorText(m_directQuery->lastError());
                m_directQuery.reset();
                return false;
            }
            m_directPrepared = true;
        }
        m_directQuery->addBindValue(recordId);
        if (!m_directQuery->exec()) {
            *error = DB::ErrorText(m_directQuery->lastError());
            return false;
        }
        // A record that does not exist is no error: its fields read as empty text.
        const bool found = m_directQuery->next();
        for (int k = 0; k < m_directFields.size(); ++k)
            direct << (found ? DB::ValueText(m_directQuery->value(k)) : QString(QLatin1String("")));
        // Releases the result but keeps the statement prepared for the next record.
        m_directQuery->finish();
    }

    for (const Entry &entry : m_entries) {
        if (entry.direct >= 0) {
            values->append(qMakePair(entry.valueId, direct.at(entry.direct)));
            continue;
        }
        int current = recordId;
        QString value;
        std::size_t k = 0;
        // The first link is already in direct, so the walk starts at the second step with that
        // record id.
        if (entry.firstStep >= 0) {
            value = direct.at(entry.firstStep);
            current = value.toInt();
            k = 1;
        }
        for (; k < entry.steps.size(); ++k) {
            const Step &step = entry.steps[k];
            // Object, field and record, for example "7:4:31". Records linking to the same target
            // share one read, but a later change of that target is not seen by this reader.
            const QString known = QString::number(step.objectId) + QLatin1Char(':') + QString::number(step.fieldId)
                                  + QLatin1Char(':') + QString::number(current);
            const auto cached = m_linkValues.constFind(known);
            if (cached != m_linkValues.cend()) {
                value = cached.value();
            } else {
                QSqlQuery *query = stepQuery(step, error);
                if (!query)
                    return false;
                query->addBindValue(current);
                if (!query->exec()) {
                    *error = DB::ErrorText(query->lastError());
                    return false;
                }
                value = query->next() ? DB::ValueText(query->value(0)) : QString(QLatin1String(""));
                query->finish();
                // Bounds the memory by dropping the whole cache; value is a copy, so nothing here
                // still points into it.
                if (m_linkValues.size() >= 100000)
                    m_linkValues.clear();
                m_linkValues.insert(known, value);
            }
            // A link that points nowhere reads record 0, which no table holds.
            current = value.toInt();
        }
        values->append(qMakePair(entry.valueId, value));
    }
    return true;
}

// Text before "||m;" is a message, and nothing before it means success. Values 3 = Blue and 4 =
// empty give "||m;3||,Blue||:4||,".
QString RecordValueReader::answer(int recordId)
{
    const QString separator = QStringLiteral("||m;");
    if (!m_wellFormed)
        return trc(QStringLiteral("Wrong request format")) + separator;
    QList<QPair<int, QString>> values;
    QString error;
    if (!read(recordId, &values, &error)) {
        qWarning().noquote() << "getRecordValues: object" << m_objectId << "record" << recordId << error;
        return trc(QStringLiteral("Database operation failed")) + separator;
    }
    QStringList items;
    for (const auto &value : qAsConst(values))
        items << QString::number(value.first) + QLatin1String("||,") + value.second;
    return separator + items.join(QLatin1String("||:"));
}

// For a single record: the reader and its prepared statements last for this call only, so a loop
// over records should hold a RecordValueReader instead.
QString getRecordValues(QSqlDatabase &base, int objectId, int recordId, const QStringList &requests)
{
    return RecordValueReader(base, objectId, requests).answer(recordId);
}
