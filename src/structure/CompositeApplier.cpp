/*
 * Recomputes one Composite field for a list of records and writes the results into its column. A
 * prepare call copies the object, builds the link tree, picks the paths the formula names and
 * collects the record ids. The records are then worked through either by start and repeated step
 * calls in a transaction of their own, or by applyWithin in one go, leaving the transaction to the
 * caller. Both ways go through applyRecord, and the first failure ends the run through fail.
 */
#include "CompositeApplier.h"

#include "OM/CompositeEvaluator.h"
#include "OM/field/omCompositeField.h"
#include "OM/field/omStringField.h"
#include "OM/fieldDisplay.h"
#include "OM/formulaScanners.h"
#include "classes/Enums.h"
#include "classes/usefulFunctions.h"
#include "data/ScopedTransaction.h"
#include "data/dbHelper.h"
#include "structure/RecordValueReader.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

using namespace Enums;

namespace {

const char *const Where = "(structure/CompositeApplier, CompositeApplier::applyRecord)";

// The fields whose values a composite formula may name: every field with a value but Composite
// fields themselves and the Text and Password strings.
bool namable(const omField *field)
{
    if (field->kind == FFT_Composite)
        return false;
    const auto string = dynamic_cast<const omStringField *>(field);
    return !string || (string->subtype != SS_Text && string->subtype != SS_Password);
}

} // namespace

// What lives only as long as one run. The statement is declared after the transaction and so is
// destroyed before it; without a transaction of its own, a run neither commits nor rolls back.
struct CompositeApplier::Pass
{
    Pass(const QSqlDatabase &base, bool ownTransaction)
        : transaction(ownTransaction ? std::make_unique<ScopedTransaction>(base) : nullptr)
        , update(base)
    {
    }

    std::unique_ptr<ScopedTransaction> transaction;
    QSqlQuery update;
};

// For its own id the tree sees m_object, the copy taken by prepareFormula, rather than what lookup
// would give; the copy must therefore be set before the tree is built.
CompositeApplier::CompositeApplier(omLinkTree::ObjectLookup lookup)
    : m_tree([this, lookup](int id) { return id == m_object.id ? &m_object : lookup(id); })
{
}

CompositeApplier::~CompositeApplier() = default;

bool CompositeApplier::prepareFormula(QSqlDatabase *base, const omObject &object, int fieldId)
{
    m_object = object;
    const auto field = dynamic_cast<const omCompositeField *>(m_object.fieldById(fieldId));
    if (!base || !field)
        return false;
    m_base = *base;
    m_fieldId = fieldId;
    m_recordIds.clear();
    m_position = 0;

    m_tree.clear();
    for (omField *each : qAsConst(m_object.fields)) {
        if (namable(each))
            m_tree.build(m_object.id, each, QString(), QString(), -1, true);
    }
    const QStringList named = compositeFormulaRefs(field);
    m_namedKeyPaths.clear();
    // The index in the tree ties a field's display path, used in formulas, to its key path, used
    // for reading; paths the formula does not name are not requested.
    for (int index = 0; index < m_tree.displayPaths.size(); ++index) {
        if (named.contains(m_tree.displayPaths.value(index)))
            m_namedKeyPaths.insert(index, m_tree.keyPaths.value(index));
    }
    return true;
}

void CompositeApplier::prepareEvaluation()
{
    // Each request is the tree index, the mark ||, and the key path; applyRecord finds the field
    // of a returned value by that same index.
    QStringList requests;
    for (auto it = m_namedKeyPaths.cbegin(); it != m_namedKeyPaths.cend(); ++it)
        requests << QString::number(it.key()) + QLatin1String("||,") + it.value();
    m_reader = std::make_unique<RecordValueReader>(m_base, m_object.id, requests);
    const auto field = static_cast<const omCompositeField *>(m_object.fieldById(m_fieldId));
    const usefulFunctions *useful = usefulFunctions::instance;
    m_evaluator = std::make_unique<CompositeEvaluator>(field->formula, &m_tree,
                                                       useful ? useful->dateFormat() : QStringLiteral("dd.MM.yyyy"),
                                                       useful ? useful->dateSeparator() : QStringLiteral("."));
}

bool CompositeApplier::prepare(QSqlDatabase *base, const omObject &object, int fieldId)
{
    if (!prepareFormula(base, object, fieldId))
        return false;
    m_recordIds = DB::ReadColumn(base, QLatin1Char('t') + QString::number(m_object.id), m_object.keyFieldId()).keys();
    // Ascending, as prepareReadersOf selects them, so a run that got to some id has dealt with all
    // smaller ones, which suits the cut made by keepRecordsAfter.
    std::sort(m_recordIds.begin(), m_recordIds.end());
    prepareEvaluation();
    return true;
}

bool CompositeApplier::prepareReadersOf(QSqlDatabase *base, const omObject &object, int fieldId, int readObjectId,
                                        const QList<int> &readRecordIds)
{
    if (!prepareFormula(base, object, fieldId))
        return false;
    QStringList ids;
    for (int id : readRecordIds)
        ids << QString::number(id);
    // Each step of a key path past the first reads a record of its object through the link the
    // step before follows; the records that reach a read record by the steps before it are
    // found by nested selections, innermost first.
    QStringList conditions;
    // A key path is read as object||+field steps joined by ||. marks. Take 5||+12||.7||+3||.8||+2
    // with records 4 and 9 of object 8 as the read ones: reached is 2, the condition starts as f3
    // IN (4,9), and the inner loop wraps it into f12 IN (SELECT f0 FROM t7 WHERE f3 IN (4,9)). An
    // object met at several later steps gives a condition for each.
    for (const QString &keyPath : qAsConst(m_namedKeyPaths)) {
        const QStringList steps = keyPath.split(QLatin1String("||."));
        QVector<QPair<int, int>> chain;
        for (const QString &step : steps) {
            const QStringList pair = step.split(QLatin1String("||+"));
            chain.append(qMakePair(pair.value(0).toInt(), pair.value(1).toInt()));
        }
        for (int reached = 1; reached < chain.size(); ++reached) {
            if (chain.at(reached).first != readObjectId)
                continue;
            QString condition = QStringLiteral("f%1 IN (%2)").arg(chain.at(reached - 1).second).arg(ids.join(QLatin1Char(',')));
            for (int step = reached - 2; step >= 0; --step)
                condition = QStringLiteral("f%1 IN (SELECT f0 FROM t%2 WHERE %3)")
                                .arg(chain.at(step).second)
                                .arg(chain.at(step + 1).first)
                                .arg(condition);
            if (!conditions.contains(condition))
                conditions << condition;
        }
    }
    // Nothing to recompute is a success with an empty id list. Past this point the SQL has at
    // least one condition and one id.
    if (conditions.isEmpty() || ids.isEmpty())
        return true;
    QSqlQuery query(m_base);
    if (!query.exec(QStringLiteral("SELECT f0 FROM t%1 WHERE %2 ORDER BY f0")
                        .arg(m_object.id)
                        .arg(conditions.join(QLatin1String(" OR "))))) {
        qWarning().noquote() << "the records reading through object" << readObjectId << "cannot be found:"
                             << DB::ErrorText(query.lastError());
        return false;
    }
    while (query.next())
        m_recordIds << query.value(0).toInt();
    prepareEvaluation();
    return true;
}

void CompositeApplier::keepRecordsAfter(int lastId)
{
    m_recordIds.erase(std::remove_if(m_recordIds.begin(), m_recordIds.end(), [lastId](int id) { return id <= lastId; }),
                      m_recordIds.end());
}

bool CompositeApplier::prepareUpdate()
{
    if (m_pass->update.prepare(QLatin1String("UPDATE t") + QString::number(m_object.id) + QLatin1String(" SET f")
                               + QString::number(m_fieldId) + QLatin1String("=? WHERE f0=?")))
        return true;
    fail(QStringLiteral("prepare"));
    return false;
}

// Counts on a fresh prepare: m_position is not reset here but in prepareFormula.
void CompositeApplier::start()
{
    m_done = false;
    m_failed = false;
    m_messages.clear();
    m_running = true;
    m_pass = std::make_unique<Pass>(m_base, true);
    if (!m_pass->transaction->isActive()) {
        fail(QStringLiteral("begin: ") + DB::ErrorText(m_pass->transaction->lastError()));
        return;
    }
    prepareUpdate();
}

// Applies all records in the caller's transaction. On false the records already updated stay
// changed in it until the caller rolls back.
bool CompositeApplier::applyWithin()
{
    m_done = false;
    m_failed = false;
    m_messages.clear();
    m_pass = std::make_unique<Pass>(m_base, false);
    if (!prepareUpdate())
        return false;
    for (m_position = 0; m_position < m_recordIds.size(); ++m_position) {
        if (!applyRecord(m_recordIds.at(m_position)))
            return false;
    }
    m_pass.reset();
    m_done = true;
    return true;
}

// True means records are left and step must be called again; false means the run has ended, well
// or badly. A running pass handles at least one record per call: with three records and a budget
// of 0 the calls give true, true, false, the last one also committing.
bool CompositeApplier::step(int budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    while (m_running && m_position < m_recordIds.size()) {
        if (!applyRecord(m_recordIds.at(m_position)))
            return false;
        ++m_position;
        if (clock.elapsed() >= budgetMs && m_position < m_recordIds.size())
            return true;
    }
    if (m_running)
        finish();
    return false;
}

QString CompositeApplier::valuesAnswer(int recordId)
{
    return m_reader->answer(recordId);
}

bool CompositeApplier::applyRecord(int recordId)
{
    // The answer is messages, the mark ||m; and then index||,value items joined by ||: marks. Any
    // message stops the whole run and is kept in m_messages.
    const QStringList parts = valuesAnswer(recordId).split(QLatin1String("||m;"));
    if (parts.size() != 2) {
        qDebug().noquote() << "wrong format, must be data+messages" << Where;
        fail(QStringLiteral("record %1: malformed values").arg(recordId));
        return false;
    }
    if (!parts.at(0).isEmpty()) {
        m_messages = parts.at(0);
        fail(QStringLiteral("record %1: values with messages").arg(recordId));
        return false;
    }

    QHash<QString, QString> values;
    const QStringList items = parts.at(1).split(QLatin1String("||:"), Qt::SkipEmptyParts);
    for (const QString &item : items) {
        const QStringList pair = item.split(QLatin1String("||,"));
        bool ok = false;
        const int index = pair.size() == 2 ? pair.at(0).toInt(&ok) : -1;
        const omField *field = ok ? m_tree.fields.value(index) : nullptr;
        if (!field)
            continue;
        // Values are filed under the display path, the name the formula uses, with dates in their
        // display form.
        const QString &stored = pair.at(1);
        values.insert(m_tree.displayPaths.value(index),
                      omField::isDateValued(field) ? fieldDisplay::dateText(stored) : stored);
    }

    // Positional binding: the value fills SET and the id fills WHERE, so this order must match the
    // statement in prepareUpdate.
    m_pass->update.addBindValue(m_evaluator->evaluate(values));
    m_pass->update.addBindValue(recordId);
    if (!m_pass->update.exec()) {
        fail(QStringLiteral("update of record %1").arg(recordId));
        return false;
    }
    return true;
}

void CompositeApplier::fail(const QString &reason)
{
    qWarning().noquote() << "composite application of field" << m_fieldId << "of object" << m_object.id
                         << "rolled back:" << reason;
    // The errors are logged before the rollback, which could replace them, and before m_pass and
    // its statement go.
    if (m_pass) {
        qWarning().noquote() << "query.error:" << m_pass->update.lastError().text();
        qWarning().noquote() << "db.error:" << m_base.lastError().text();
        if (m_pass->transaction)
            m_pass->transaction->rollback();
    }
    m_pass.reset();
    m_failed = true;
    m_done = true;
    m_running = false;
}

void CompositeApplier::finish()
{
    if (!m_pass->transaction->commit()) {
        fail(QStringLiteral("commit: ") + DB::ErrorText(m_pass->transaction->lastError()));
        return;
    }
    m_pass.reset();
    m_done = true;
    m_running = false;
}
