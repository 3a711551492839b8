/*
 * Recomputes one Composite field for the records of an object and writes the results to that
 * object's table inside a single transaction. prepare() takes a snapshot of the record ids, builds
 * the tree of namable fields and sets up the reader and the evaluator. start() then opens the
 * transaction, and repeated step() calls work through the ids in time slices. For each record the
 * reader's text answer is parsed into values by display path, the formula is evaluated and the
 * result is bound to one prepared UPDATE. A failure at any record rolls back the whole pass, and
 * the commit happens only after the last id.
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
#include "sdi/RecordValueReader.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

using namespace Enums;

namespace {

const char *const Where = "(sdi/CompositeApplier, CompositeApplier::applyRecord)";

// The fields whose values a composite formula may name: every field with a value but Composite
// fields themselves and the Text and Password strings.
bool namable(const omField *field)
{
    if (field->kind == FFT_Composite)
        return false;
    // The cast gives null for a field that is not a string field, and such a field is namable.
    const auto string = dynamic_cast<const omStringField *>(field);
    return !string || (string->subtype != SS_Text && string->subtype != SS_Password);
}

} // namespace

// The query is declared after the transaction, so it is destroyed first and is gone before the
// transaction ends.
struct CompositeApplier::Pass
{
    explicit Pass(const QSqlDatabase &base) : transaction(base), update(base) {}

    ScopedTransaction transaction;
    QSqlQuery update;
};

// The lookup answers the object's own id with m_object, so the tree sees the copy taken in
// prepare(). The lambda captures this, which ties the tree to this instance's address.
CompositeApplier::CompositeApplier(omLinkTree::ObjectLookup lookup)
    : m_tree([this, lookup](int id) { return id == m_object.id ? &m_object : lookup(id); })
{
}

CompositeApplier::~CompositeApplier() = default;

bool CompositeApplier::prepare(QSqlDatabase *base, const omObject &object, int fieldId)
{
    m_object = object;
    const auto field = dynamic_cast<const omCompositeField *>(m_object.fieldById(fieldId));
    if (!base || !field)
        return false;
    m_base = *base;
    m_fieldId = fieldId;
    const QString table = QLatin1Char('t') + QString::number(m_object.id);
    // Ids are read once here, so records added later are not visited by the pass. Sorting fixes an
    // ascending order.
    m_recordIds = DB::ReadColumn(base, table, m_object.keyFieldId()).keys();
    std::sort(m_recordIds.begin(), m_recordIds.end());
    m_position = 0;

    m_tree.clear();
    for (omField *each : qAsConst(m_object.fields)) {
        if (namable(each))
            m_tree.build(m_object.id, each, QString(), QString(), -1, true);
    }
    // Only paths the formula names are requested. Each request begins with the path's index in the
    // tree, as in "3||,<key path>", and applyRecord() uses that index to find the field again, so
    // the tree must not be rebuilt during a pass.
    const QStringList named = compositeFormulaRefs(field);
    QStringList requests;
    for (int index = 0; index < m_tree.displayPaths.size(); ++index) {
        if (named.contains(m_tree.displayPaths.value(index)))
            requests << QString::number(index) + QLatin1String("||,") + m_tree.keyPaths.value(index);
    }
    m_reader = std::make_unique<RecordValueReader>(m_base, m_object.id, requests);
    const usefulFunctions *useful = usefulFunctions::instance;
    m_evaluator = std::make_unique<CompositeEvaluator>(field->formula, &m_tree,
                                                       useful ? useful->dateFormat() : QStringLiteral("dd.MM.yyyy"),
                                                       useful ? useful->dateSeparator() : QStringLiteral("."));
    return true;
}

// Needs a successful prepare(), which sets the connection, the field id and the starting position.
void CompositeApplier::start()
{
    m_done = false;
    m_failed = false;
    m_messages.clear();
    m_running = true;
    m_pass = std::make_unique<Pass>(m_base);
    if (!m_pass->transaction.isActive()) {
        fail(QStringLiteral("begin: ") + DB::ErrorText(m_pass->transaction.lastError()));
        return;
    }
    if (!m_pass->update.prepare(QLatin1String("UPDATE t") + QString::number(m_object.id) + QLatin1String(" SET f")
                                + QString::number(m_fieldId) + QLatin1String("=? WHERE f0=?")))
        fail(QStringLiteral("prepare"));
}

// Returns true while records remain and false once the pass has ended, by commit or by failure.
// The budget is checked after a record, so each call on a running pass handles at least one: with
// three records and a budget of 0, two calls return true and the third commits and returns false.
// An empty id list goes straight to the commit.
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
    // Messages come before "||m;" and values after it. "||m;0||,5||:2||,abc" has no messages and
    // gives 5 for index 0 and abc for index 2.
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
        // An item that does not split into exactly an index and a value, or whose index is unknown
        // to the tree, is skipped, and its path is then absent from the values.
        const int index = pair.size() == 2 ? pair.at(0).toInt(&ok) : -1;
        const omField *field = ok ? m_tree.fields.value(index) : nullptr;
        if (!field)
            continue;
        const QString &stored = pair.at(1);
        values.insert(m_tree.displayPaths.value(index),
                      omField::isDateValued(field) ? fieldDisplay::dateText(stored) : stored);
    }

    // Bind order follows the statement: first the new value, then the record id for f0.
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
    if (m_pass) {
        // The errors are logged before the rollback, which can replace the connection's last
        // error.
        qWarning().noquote() << "query.error:" << m_pass->update.lastError().text();
        qWarning().noquote() << "db.error:" << m_base.lastError().text();
        m_pass->transaction.rollback();
    }
    m_pass.reset();
    m_failed = true;
    m_done = true;
    m_running = false;
}

void CompositeApplier::finish()
{
    // A failed commit goes through fail(), so it ends in the same state as a failed record.
    if (!m_pass->transaction.commit()) {
        fail(QStringLiteral("commit: ") + DB::ErrorText(m_pass->transaction.lastError()));
        return;
    }
    m_pass.reset();
    m_done = true;
    m_running = false;
}
