#pragma once

#include "OM/omLinkTree.h"
#include "OM/omObject.h"

#include <QHash>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>

class CompositeEvaluator;
class RecordValueReader;

// Rewrites the stored text of one Composite field in every record of its object after its
// formula changed: per record the values the formula names are read (directly or through object
// links, with statements prepared once for the whole pass), the text is computed and written
// with a bound UPDATE. All records change in one transaction, or none does: a values answer that
// is malformed or carries messages, a failed UPDATE and a failed commit roll everything back.
//
// Like the recalculation of computed fields it runs in the thread that owns the base
// connection, in steps of a given duration, so that its caller keeps the progress overlay
// painted between them.
class CompositeApplier
{
public:
    // Looks up the objects that Object fields link to; the object being applied is the
    // applier's own copy whatever the lookup answers for its id.
    explicit CompositeApplier(omLinkTree::ObjectLookup lookup);
    virtual ~CompositeApplier();

    // Takes a copy of the object and prepares the pass for its Composite field: the records, the
    // formula and the values it names. False when the object has no Composite field of that id.
    bool prepare(QSqlDatabase *base, const omObject &object, int fieldId);
    // The same for the records whose text reads a value through one of the given records of
    // another object (or of the same), along the object links its formula names; without such a
    // way the pass has no records. False also when the records cannot be read.
    bool prepareReadersOf(QSqlDatabase *base, const omObject &object, int fieldId, int readObjectId,
                          const QList<int> &readRecordIds);

    // Leaves out of the pass the records of ids up to lastId (those a write did not add).
    void keepRecordsAfter(int lastId);

    int recordTotal() const { return m_recordIds.size(); }
    // The 1-based number of the record in work; the last number once the pass ended.
    int recordNumber() const { return qMin(m_position + 1, qMax(1, recordTotal())); }

    // Begins the transaction of the pass; a step then works for about budgetMs milliseconds and
    // returns true while records remain.
    void start();
    bool step(int budgetMs);
    // Rewrites every record of the pass at once inside a transaction the caller holds; false when
    // a record failed, and the caller rolls back.
    bool applyWithin();
    bool isRunning() const { return m_running; }
    // After the pass: every record got its new text.
    bool succeeded() const { return m_done && !m_failed; }
    // The messages of a values answer that stopped the pass; empty when none did.
    const QString &messages() const { return m_messages; }

protected:
    // The values of one record as answer text: messages, "||m;", then items "entry||,value"
    // joined by "||:".
    virtual QString valuesAnswer(int recordId);

private:
    // The link tree and the key paths of the values the formula names; false without the field.
    bool prepareFormula(QSqlDatabase *base, const omObject &object, int fieldId);
    void prepareEvaluation();
    bool prepareUpdate();
    // False when the pass failed on this record.
    bool applyRecord(int recordId);
    void fail(const QString &reason);
    void finish();

    omObject m_object;
    omLinkTree m_tree;
    QSqlDatabase m_base;
    int m_fieldId = -1;
    QList<int> m_recordIds;
    // Value index -> key path, for the values the formula names.
    QMap<int, QString> m_namedKeyPaths;
    int m_position = 0;
    std::unique_ptr<RecordValueReader> m_reader;
    std::unique_ptr<CompositeEvaluator> m_evaluator;
    struct Pass;
    std::unique_ptr<Pass> m_pass;
    bool m_running = false;
    bool m_done = false;
    bool m_failed = false;
    QString m_messages;
};
