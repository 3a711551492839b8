#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QSqlQuery;

// Reads the stored values of one record's fields, directly or through object links, for
// the formulas that are evaluated over stored records (the recalculation of computed fields,
// the application of a changed composite formula). Values read through links are remembered
// for the reader's life: a pass changes only the records of the object it serves.
//
// A request list names the wanted values, one entry each: a value id, "||," and a key path of
// steps "objectId||+fieldId" joined by "||.". The first step reads a field of the record
// itself, every further step the record that the previous step's Object field points to. The
// statements are prepared once, when the reader is made, and bound for every record, so a
// reader serves all records of one pass.
class RecordValueReader
{
public:
    RecordValueReader(const QSqlDatabase &base, int objectId, const QStringList &requests);
    ~RecordValueReader();

    // False when a key path has no step or a step that is not two integer ids; nothing can be
    // read then.
    bool isWellFormed() const { return m_wellFormed; }
    // The value ids of the accepted entries, in entry order.
    QList<int> valueIds() const;

    // The values of the record, one per accepted entry in entry order: the value id and the
    // value as stored ("" for a missing row or a null). A broken link gives an empty value.
    // False, with the base's error text, when a statement fails.
    bool read(int recordId, QList<QPair<int, QString>> *values, QString *error);
    // The values of the record as answer text, as getRecordValues gives it.
    QString answer(int recordId);

private:
    struct Step
    {
        int objectId;
        int fieldId;
    };
    struct Entry
    {
        int valueId;
        // Index into m_directFields, or -1 for a link entry.
        int direct = -1;
        // For a link entry whose first step reads the record itself: that step's index into
        // m_directFields, so that the direct statement serves it.
        int firstStep = -1;
        std::vector<Step> steps;
    };

    // The column's position in the direct statement, added when new.
    int directIndex(int fieldId);
    QSqlQuery *stepQuery(const Step &step, QString *error);

    QSqlDatabase m_base;
    int m_objectId;
    bool m_wellFormed = true;
    std::vector<Entry> m_entries;
    QList<int> m_directFields;
    std::unique_ptr<QSqlQuery> m_directQuery;
    bool m_directPrepared = false;
    // "objectId:fieldId" -> the prepared statement of that step
    QHash<QString, QSqlQuery *> m_stepQueries;
    // "objectId:fieldId:recordId" -> the value a link step read. Records of other objects do not
    // change while a reader serves one pass over its object's records.
    QHash<QString, QString> m_linkValues;

    Q_DISABLE_COPY(RecordValueReader)
};

// The values of one record as answer text: the messages joined by "||:", "||m;", then one item
// per accepted entry, the value id, "||," and the value, joined by "||:". A malformed key path
// answers the translated "Wrong request format" and no data; a failed statement the translated
// "Database operation failed" and no data.
QString getRecordValues(QSqlDatabase &base, int objectId, int recordId, const QStringList &requests);
