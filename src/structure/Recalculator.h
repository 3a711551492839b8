#pragma once

#include "OM/omLinkTree.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class omObject;
class omPeriodField;
class omStructureLookup;

// Recomputes the stored values of one object's Calculation and Period fields: the preparation
// decides which fields are computed and in which order (a field after every Calculation field
// of its object that it uses), the run rewrites every record, one transaction per field.
//
// Everything runs in the thread that owns the base connection (the project base is held in
// exclusive locking mode and a connection serves only its own thread); the run is cut into
// steps of a given duration, so that its caller can keep the interface painted and answer a
// Cancel between them. "~today" stands for recalcDate.
class Recalculator
{
public:
    explicit Recalculator(const omStructureLookup *structure);
    ~Recalculator();

    // The day "~today" stands for.
    QDate recalcDate = QDate::currentDate();
    // Run during the preparation, so the overlay stays painted; may be empty.
    std::function<void()> processEvents;
    // The run is part of a write of the caller's (an import), inside the caller's transaction:
    // no pass begins or ends one, a failed pass fails the run for the caller to roll back, and
    // a record whose formula cannot be evaluated gets an empty value, as a record saved in the
    // record dialog does.
    bool withinCallerTransaction = false;

    // Whether the object has a Period field with a bound exactly "~today", or a Calculation
    // field whose formula contains "~today".
    static bool hasTodayFields(const omObject *object);

    // Fills the tables below for the object. False when the run must not start: no such
    // object, no key field, links that form a circle (the tree's text in *linkError), a
    // formula naming an operand the object does not reach or Calculation fields that use each
    // other (the translated message to show in *message). An object without records is
    // prepared (true) with nothing to do.
    bool prepare(QSqlDatabase *base, int objectId, QString *message, QString *linkError);

    // The tables of the preparation.
    int objectId = -1;
    // record id -> the text of the record's key field
    QHash<int, QString> records;
    // Calculation field ids in evaluation order.
    QList<int> order;
    // calculation field id -> its formula, its operands
    QHash<int, QString> formulas;
    QHash<int, QStringList> operands;
    // The Period fields that get an expression, in field order.
    QList<omPeriodField *> periods;
    // period field id -> "[first]-[second]", and the display paths of its bounds that are fields
    QHash<int, QString> periodExpressions;
    QHash<int, QStringList> periodOperandPaths;
    omLinkTree tree;
    // Texts of the errors of the current object's run.
    QStringList errors;

    // The operand values of the record being computed: display path -> value text (dates in
    // the configured date format, times "HH:mm"), and display path -> field kind.
    QHash<QString, QString> values;
    QHash<QString, int> kinds;

    // The value of a Calculation field for the current values; empty, without an error, when
    // the field has no formula or a Date or Time operand is empty.
    QString calcFieldValue(int fieldId, bool *error, const QString &place);
    // The value of a Period field for the current values; empty when an operand it uses is
    // empty.
    QString periodFieldValue(const omPeriodField *field, bool *error, const QString &place);

    // The run over the prepared object. A step works for about budgetMs milliseconds and ends
    // at the latest with a field; step returns true while work remains.
    void start(QSqlDatabase *base);
    bool step(int budgetMs);
    // Rolls the field in work back and ends the run; the fields done keep their new values.
    void cancel();
    bool isRunning() const;
    // After the run: every field was written.
    bool succeeded() const { return !m_failed && !m_cancelled; }
    bool wasCancelled() const { return m_cancelled; }
    // The number of fields the run writes, and the 1-based number of the one in work.
    int fieldTotal() const { return order.size() + periods.size(); }
    int fieldNumber() const { return m_fieldIndex + 1; }

private:
    struct Pass;

    // The record values of a pass: what a stored value becomes as an operand.
    QString operandValue(const omField *field, const QString &stored, bool calculation) const;
    // The stored form of a Calculation field's value.
    static QString storedCalcValue(const omField *field, const QString &value, const QString &dateFormat);
    bool beginPass();
    // False when the pass failed on this record.
    bool computeRecord(int recordId);
    void endPass(bool ok);
    void stopRunning();
    void failPass(const QString &reason);

    const omStructureLookup *m_structure;
    QSqlDatabase m_base;
    std::unique_ptr<Pass> m_pass;
    int m_fieldIndex = 0;
    bool m_running = false;
    bool m_failed = false;
    bool m_cancelled = false;
    QString m_objectName;
};
