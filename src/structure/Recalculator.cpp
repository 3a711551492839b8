/*
 * Recomputes the Calculation and Period fields of one object and writes the results back to its
 * table. prepare reads the records, builds the link tree and settles the evaluation order; start
 * then arms the run, and repeated calls of step carry it out. Each field is one pass: beginPass
 * sets up a reader and an UPDATE, computeRecord turns stored values into operands, evaluates and
 * writes, and endPass commits. Calculation passes come before Period passes and in dependency
 * order, because a later pass reads from the table what an earlier one stored. A failed pass marks
 * the run as failed but does not stop the fields after it.
 */
#include "Recalculator.h"

#include "OM/field/omCalcField.h"
#include "OM/field/omField.h"
#include "OM/field/omPeriodField.h"
#include "OM/omObject.h"
#include "OM/omStructureLookup.h"
#include "classes/Enums.h"
#include "classes/Translator.h"
#include "classes/usefulFunctions.h"
#include "data/ScopedTransaction.h"
#include "data/dbHelper.h"
#include "data/requestText.h"
#include "structure/RecordValueReader.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

#include <algorithm>
#include <optional>

using namespace Enums;

namespace {

const QString Today = QStringLiteral("~today");

QString dateFormat()
{
    return usefulFunctions::instance ? usefulFunctions::instance->dateFormat() : QStringLiteral("dd.MM.yyyy");
}

} // namespace

// One field's pass over all records, in one transaction.
struct Recalculator::Pass
{
    // The transaction is opened here, before the first read of the pass; beginPass checks
    // afterwards whether it really became active.
    Pass(const QSqlDatabase &base, bool ownTransaction) : update(base)
    {
        if (ownTransaction)
            transaction.emplace(base);
    }

    int fieldId = -1;
    const omField *field = nullptr;
    // Null for a Calculation field; computeRecord tells the two kinds apart by this pointer.
    const omPeriodField *period = nullptr;
    // None when the run is part of the caller's transaction.
    std::optional<ScopedTransaction> transaction;
    // Made anew for each pass: a reader keeps the link values it has read, and those could predate
    // the writes of the pass before.
    std::unique_ptr<RecordValueReader> reader;
    QSqlQuery update;
    QList<int> recordIds;
    // Index of the next record to compute. It outlives a step, so the next step resumes where the
    // budget ran out.
    int position = 0;
    QString dateFormat;
    // The recalculation date as an operand, and the object's part of the text naming a record.
    QString today;
    // Open-ended on purpose: computeRecord appends the record's key text and ")", giving for
    // example " (Object Orders, record: A-17)".
    QString placeStart;
};

// The structure is borrowed, not owned, and is asked again at the start of each pass, so it has to
// outlive the run.
Recalculator::Recalculator(const omStructureLookup *structure)
    : tree(structure), m_structure(structure)
{
}

// Defined here because Pass is only declared in the header, and the unique_ptr needs the complete
// type to delete it.
Recalculator::~Recalculator() = default;

// Looks only at the field definitions, so it can be asked without a preparation.
bool Recalculator::hasTodayFields(const omObject *object)
{
    if (!object)
        return false;
    for (const omField *field : object->fieldsOfType(FFT_Period)) {
        const auto period = static_cast<const omPeriodField *>(field);
        if (period->date1 == Today || period->date2 == Today)
            return true;
    }
    for (const omField *field : object->fieldsOfType(FFT_Calculation)) {
        if (static_cast<const omCalcField *>(field)->formula.contains(Today))
            return true;
    }
    return false;
}

bool Recalculator::prepare(QSqlDatabase *base, int id, QString *message, QString *linkError)
{
    const auto pump = [this] {
        if (processEvents)
            processEvents();
    };
    pump();
    // Everything from an earlier object goes first, so that an early return below cannot leave a
    // mix of two objects. Without records or fields start has nothing to run.
    objectId = id;
    records.clear();
    order.clear();
    formulas.clear();
    operands.clear();
    periods.clear();
    periodExpressions.clear();
    periodOperandPaths.clear();
    tree.clear();
    errors.clear();

    const omObject *object = m_structure ? m_structure->getObject(id) : nullptr;
    if (!object || object->keyFieldId() < 0 || !base)
        return false;
    m_objectName = object->fullName();
    // Only an object with a table of its own has records to recalculate.
    const QString table = QLatin1Char('t') + QString::number(id);
    if (DB::TableName(object) != table)
        return true;
    records = DB::ReadColumn(base, table, object->keyFieldId());
    if (records.isEmpty()) {
        // No records, or a table that cannot be read: the second is an error, not an empty object.
        QSqlQuery probe(*base);
        if (!probe.exec(QLatin1String("SELECT f0, f") + QString::number(object->keyFieldId()) + QLatin1String(" FROM ")
                        + table + QLatin1String(" LIMIT 1"))) {
            qWarning().noquote() << "recalculation cannot read" << table << DB::ErrorText(probe.lastError());
            *message = trc(QStringLiteral("Database operation failed"));
            return false;
        }
        return true;
    }

    pump();
    // Only fields of these kinds, and what the tree reaches through them, can later be found as
    // operands.
    const QList<int> operandKinds{FFT_Number, FFT_Date, FFT_Time, FFT_Object, FFT_Calculation};
    for (omField *field : object->fieldsOfTypes(operandKinds))
        tree.build(id, field, QString(), QString(), -1, true);
    if (!tree.error.isEmpty()) {
        *linkError = tree.error;
        return false;
    }

    // Period fields: "[first]-[second]", each bound "~today" or a date field of the record, as the
    // record dialog computes them.
    for (omField *field : object->fieldsOfType(FFT_Period)) {
        pump();
        auto period = static_cast<omPeriodField *>(field);
        QString first;
        QString second;
        if (period->date1 == Today)
            first = Today;
        else if (period->date2 == Today)
            second = Today;
        QStringList operandPaths;
        // fieldIds pairs an object id with a field id. A bound is stored as the decimal text of a
        // field id, hence the comparison as strings; a bound already filled, by "~today" or an
        // earlier match, is not replaced.
        for (auto it = tree.fieldIds.cbegin(); it != tree.fieldIds.cend(); ++it) {
            if (it.value().first != id)
                continue;
            const QString path = tree.displayPaths.value(it.key());
            if (first.isEmpty() && QString::number(it.value().second) == period->date1) {
                first = path;
                operandPaths << path;
            } else if (second.isEmpty() && QString::number(it.value().second) == period->date2) {
                second = path;
                operandPaths << path;
            }
        }
        // A period whose bounds name no dates of the record has nothing to compute; its stored
        // values stay.
        if (first.isEmpty() || second.isEmpty()) {
            qDebug().noquote() << "period field without expression, left out:" << period->fullName();
            continue;
        }
        periods << period;
        // With date1 "~today" and date2 naming a field whose display path is Due, the expression
        // is "[~today]-[Due]" and only Due is listed as an operand to read.
        periodExpressions.insert(period->id, QStringLiteral("[%1]-[%2]").arg(first, second));
        periodOperandPaths.insert(period->id, operandPaths);
    }

    // Calculation fields: every operand must be reached; a field comes after the Calculation
    // fields of its own object that it uses. Fields of other objects are read as stored.
    const QList<omField *> calculations = object->fieldsOfType(FFT_Calculation);
    // Calculation field id -> the Calculation fields of this object it uses. A field naming itself
    // lands in its own set and can therefore never become ready below.
    QHash<int, QSet<int>> dependsOn;
    for (omField *field : calculations) {
        pump();
        const auto calc = static_cast<const omCalcField *>(field);
        formulas.insert(calc->id, calc->formula);
        operands.insert(calc->id, calc->formulaOperands());
        for (const QString &operand : calc->formulaOperands()) {
            if (operand == Today)
                continue;
            const int index = tree.indexOfPath(operand);
            if (index < 0) {
                *message = trc(QStringLiteral("Recalculation failed: formula in field %1 contains unknown argument %2"))
                               .arg(calc->fullName(), operand);
                return false;
            }
            // Only a Calculation of this object delays the field; other operands are not rewritten
            // by the Calculation passes.
            const omField *used = tree.fields.value(index);
            if (used && used->kind == FFT_Calculation && tree.fieldIds.value(index).first == id)
                dependsOn[calc->id].insert(used->id);
        }
    }
    QList<int> remaining;
    for (const omField *field : calculations) {
        if (dependsOn.value(field->id).isEmpty())
            order << field->id;
        else
            remaining << field->id;
    }
    // Each round moves one field whose used fields are all in order, so the loop ends. Say 5 uses
    // 7, 7 uses 9 and 9 uses none: order starts as 9 with 5 and 7 remaining; 5 must wait, 7 is
    // taken, then 5, giving 9, 7, 5. A round that finds no ready field means the rest wait for
    // each other.
    while (!remaining.isEmpty()) {
        const auto ready = std::find_if(remaining.begin(), remaining.end(), [&](int fieldId) {
            const QSet<int> used = dependsOn.value(fieldId);
            return std::all_of(used.cbegin(), used.cend(), [&](int usedId) { return order.contains(usedId); });
        });
        if (ready == remaining.end()) {
            *message = trc(QStringLiteral("Recalculation failed: formula contains circular reference"));
            return false;
        }
        // Append before erasing, since erase invalidates the iterator.
        order << *ready;
        remaining.erase(ready);
    }
    return true;
}

// Puts the operand values into the formula text and has the result evaluated: "[A]*2+[B]" with A =
// 3 and B = 4 becomes "3*2+4". It relies on values holding just this field's operands, as
// computeRecord fills it; an unrelated empty date there would empty the result.
QString Recalculator::calcFieldValue(int fieldId, bool *error, const QString &place)
{
    QString formula = formulas.value(fieldId);
    if (formula.isEmpty())
        return QString();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // "~today" has no entry in kinds and gets -1, so it is never taken for an empty date
        // operand.
        const int kind = kinds.value(it.key(), -1);
        if (it.value().isEmpty() && (kind == FFT_Date || kind == FFT_Time))
            return QString();
        formula.replace(QLatin1Char('[') + it.key() + QLatin1Char(']'), it.value());
    }
    return usefulFunctions::instance->calculate(formula, error, &errors, place);
}

QString Recalculator::periodFieldValue(const omPeriodField *field, bool *error, const QString &place)
{
    QString expression = periodExpressions.value(field->id);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // The brackets belong to the search text: a path Due must not match inside "[Due date]".
        const QString operand = QLatin1Char('[') + it.key() + QLatin1Char(']');
        if (!expression.contains(operand))
            continue;
        if (it.value().isEmpty())
            return QString();
        expression.replace(operand, it.value());
    }
    // Replaced here because computeRecord puts "~today" into values for Calculation fields only.
    expression.replace(QStringLiteral("[~today]"), recalcDate.toString(dateFormat()));
    const QString language = Translator::instance ? Translator::instance->currentLanguage() : QString();
    return usefulFunctions::instance->calculatePeriod(language, expression, field->format, field->negativeText,
                                                      error, &errors, place);
}

// Needs a pass in work, whose date format it uses. Dates are stored as Julian day numbers: 2451545
// becomes 2000-01-01 in that format, while empty and 0 both mean no date. Text that is not a
// number is passed on as it is.
QString Recalculator::operandValue(const omField *field, const QString &stored, bool calculation) const
{
    if (omField::isDateValued(field)) {
        bool ok = false;
        const qint64 day = stored.toLongLong(&ok);
        if (stored.isEmpty() || (ok && day == 0))
            return QString(QLatin1String(""));
        return ok ? QDate::fromJulianDay(day).toString(m_pass->dateFormat) : stored;
    }
    if (!calculation)
        return stored;
    // An unreadable time becomes empty, which makes calcFieldValue return an empty result instead
    // of evaluating a broken formula.
    if (field->kind == FFT_Time) {
        const QTime time = usefulFunctions::storedTime(stored);
        return time.isValid() ? time.toString(QStringLiteral("HH:mm")) : QString(QLatin1String(""));
    }
    // An empty number counts as zero, so the formula keeps an operand in that place.
    if (field->kind == FFT_Number && stored.isEmpty())
        return QStringLiteral("0");
    return stored;
}

// The way back from operandValue: format must be the one the operands were written in, or a date
// result is not recognised and is stored as text.
QString Recalculator::storedCalcValue(const omField *field, const QString &value, const QString &format)
{
    // A date result is stored as its day number, a number with the field's decimals, as the
    // record dialog stores them.
    if (omField::isDateValued(field)) {
        const QDate date = QDate::fromString(value, format);
        if (date.isValid())
            return QString::number(date.toJulianDay());
        return value;
    }
    // Text that is no number, the empty result included, is stored unchanged.
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    if (isNumber && field->kind == FFT_Calculation)
        return Req::fixedNumber(number, static_cast<const omCalcField *>(field)->decimals);
    return value;
}

void Recalculator::start(QSqlDatabase *base)
{
    m_base = base ? *base : QSqlDatabase();
    m_pass.reset();
    m_fieldIndex = 0;
    m_failed = false;
    m_cancelled = false;
    // With nothing to do the run is over at once: step returns false and succeeded() is true.
    m_running = base && fieldTotal() > 0 && !records.isEmpty();
    if (!m_running)
        stopRunning();
}

bool Recalculator::isRunning() const
{
    return m_running;
}

bool Recalculator::beginPass()
{
    const omObject *object = m_structure->getObject(objectId);
    // m_fieldIndex counts through order first and periods after it. With three Calculations and
    // two Periods, index 4 is periods.at(1).
    const bool isCalc = m_fieldIndex < order.size();
    const omField *field = nullptr;
    if (isCalc)
        field = object ? object->fieldById(order.at(m_fieldIndex)) : nullptr;
    else
        field = periods.at(m_fieldIndex - order.size());
    if (!field) {
        m_failed = true;
        return false;
    }

    m_pass = std::make_unique<Pass>(m_base, !withinCallerTransaction);
    m_pass->field = field;
    m_pass->fieldId = field->id;
    m_pass->period = isCalc ? nullptr : static_cast<const omPeriodField *>(field);
    m_pass->dateFormat = dateFormat();
    m_pass->today = recalcDate.toString(m_pass->dateFormat);
    m_pass->placeStart = QStringLiteral(" (%1 %2, %3: ")
                             .arg(trc(QStringLiteral("Object")), m_objectName, trc(QStringLiteral("record")));
    // The keys of a hash come in no fixed order; sorting makes the pass go through the records by
    // ascending id.
    m_pass->recordIds = records.keys();
    std::sort(m_pass->recordIds.begin(), m_pass->recordIds.end());

    // The values the field needs: a Calculation its operands, a Period the field its bound names.
    const QStringList used = isCalc ? operands.value(field->id) : periodOperandPaths.value(field->id);
    QStringList requests;
    for (int index = 0; index < tree.displayPaths.size(); ++index) {
        const QString path = tree.displayPaths.value(index);
        const bool wanted = used.contains(path);
        // The tree index serves as the value id, so computeRecord can find field and display path
        // again from what the reader returns.
        if (wanted)
            requests << QString::number(index) + QLatin1String("||,") + tree.keyPaths.value(index);
    }
    m_pass->reader = std::make_unique<RecordValueReader>(m_base, objectId, requests);

    if (m_pass->transaction && !m_pass->transaction->isActive()) {
        failPass(QStringLiteral("begin: ") + DB::ErrorText(m_pass->transaction->lastError()));
        return false;
    }
    if (!m_pass->update.prepare(QLatin1String("UPDATE t") + QString::number(objectId) + QLatin1String(" SET f")
                                + QString::number(field->id) + QLatin1String("=? WHERE f0=?"))) {
        failPass(QStringLiteral("prepare: ") + DB::ErrorText(m_pass->update.lastError()));
        return false;
    }
    return true;
}

// Handles one record from reading to UPDATE. On false failPass has already run, but the pass
// itself still exists until step calls endPass.
bool Recalculator::computeRecord(int recordId)
{
    const QString place = m_pass->placeStart + records.value(recordId) + QLatin1Char(')');
    QList<QPair<int, QString>> read;
    QString failure;
    if (!m_pass->reader->read(recordId, &read, &failure)) {
        errors << trc(QStringLiteral("Database operation failed")) + place;
        failPass(QStringLiteral("read: ") + failure);
        return false;
    }

    const bool isCalc = !m_pass->period;
    values.clear();
    kinds.clear();
    if (isCalc)
        values.insert(Today, m_pass->today);
    for (const auto &item : qAsConst(read)) {
        const omField *field = tree.fields.value(item.first);
        if (!field)
            continue;
        const QString path = tree.displayPaths.value(item.first);
        values.insert(path, operandValue(field, item.second, isCalc));
        // A field of another kind that holds dates is entered as FFT_Date, so that its empty value
        // is treated like an empty date and not put into the formula.
        if (isCalc)
            kinds.insert(path, omField::isDateValued(field) ? int(FFT_Date) : field->kind);
    }

    bool error = false;
    QString value = isCalc ? calcFieldValue(m_pass->fieldId, &error, place)
                           : periodFieldValue(m_pass->period, &error, place);
    if (error && withinCallerTransaction) {
        // As the record dialog saves a record whose formula cannot be evaluated.
        qWarning().noquote() << "errInFormula, the value stays empty:" << m_pass->fieldId << errors;
        value.clear();
    } else if (error) {
        qWarning().noquote() << "errInFormula" << value << m_pass->fieldId << errors;
        failPass(QStringLiteral("formula"));
        return false;
    }
    if (isCalc)
        value = storedCalcValue(m_pass->field, value, m_pass->dateFormat);

    // calcFieldValue and clear() leave a null QString, which can reach the database as NULL; an
    // empty text is bound instead. The order of the two binds follows the placeholders, value
    // first and then f0.
    m_pass->update.addBindValue(value.isNull() ? QString(QLatin1String("")) : value);
    m_pass->update.addBindValue(recordId);
    if (!m_pass->update.exec()) {
        failPass(QStringLiteral("update: ") + DB::ErrorText(m_pass->update.lastError()));
        return false;
    }
    return true;
}

// Only marks and rolls back; it keeps the pass because its callers may still use it. In a caller's
// transaction there is nothing to roll back here, and only m_failed tells the caller to do so.
void Recalculator::failPass(const QString &reason)
{
    qWarning().noquote() << "recalculation of field" << (m_pass ? m_pass->fieldId : -1) << "of object" << objectId
                         << "rolled back:" << reason;
    if (m_pass && m_pass->transaction)
        m_pass->transaction->rollback();
    m_failed = true;
}

// Also called when beginPass found no field and m_pass is null; testing ok first keeps that case
// from touching it.
void Recalculator::endPass(bool ok)
{
    if (ok && m_pass->transaction && !m_pass->transaction->commit())
        failPass(QStringLiteral("commit: ") + DB::ErrorText(m_pass->transaction->lastError()));
    m_pass.reset();
    ++m_fieldIndex;
    if (m_fieldIndex >= fieldTotal()) {
        // Stays on the last field, so fieldNumber() does not exceed fieldTotal() after the run.
        m_fieldIndex = fieldTotal() - 1;
        stopRunning();
    }
}

bool Recalculator::step(int budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    // The loop repeats only when a pass could not begin; that field is skipped and the next one
    // tried in the same step.
    while (m_running) {
        if (!m_pass && !beginPass()) {
            endPass(false);
            continue;
        }
        bool ok = true;
        while (m_pass->position < m_pass->recordIds.size()) {
            ok = computeRecord(m_pass->recordIds.at(m_pass->position++));
            if (!ok)
                break;
            // Checked after a record is written, so even a budget of 0 advances by one record. If
            // the budget ends on the last record, the next step finds none left and just closes
            // the pass.
            if (clock.elapsed() >= budgetMs)
                return true;
        }
        // Every field ends a step, so that the caller can show which field is in work.
        endPass(ok);
        return m_running;
    }
    return false;
}

void Recalculator::cancel()
{
    if (!m_running)
        return;
    if (m_pass && m_pass->transaction)
        m_pass->transaction->rollback();
    // The pass goes before stopRunning gives up the connection, because its queries use it.
    m_pass.reset();
    stopRunning();
    m_cancelled = true;
}

void Recalculator::stopRunning()
{
    m_running = false;
    // The connection is the window's: a copy kept after the run would outlive its closing.
    m_base = QSqlDatabase();
}
