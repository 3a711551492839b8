#pragma once

#include <QString>
#include <QStringList>

class omCompositeField;

// Scanners that take formulas and conditions of the structure apart. Brackets do not nest: an
// item is the text between a "[" and the next "]".
namespace omScan {

// The items of a text in order, each from a "[" to the next "]" (not trimmed, repeats kept); the
// search stops at a "[" without a "]".
QStringList bracketItems(const QString &text);

// The fields a composite formula needs, each once.
QStringList compositeFormulaRefs(const QString &formula);
// The function-call items of a composite formula other than the picture and barcode functions.
QStringList compositeFunctionCalls(const QString &formula);
// The operands of a calculation formula: the bracket items without function calls, each once.
QStringList calcFormulaOperands(const QString &formula);

// The six condition operators, two-character ones before their one-character beginnings.
const QStringList &conditionOperators();
// The first operator the text begins with; empty when none.
QString leadingOperator(const QString &text);

// Terms of a Paint condition: "[path]op value" separated by ","; empty when not well formed.
QStringList paintConditionTerms(const QString &condition);
// Name, operator and value of a Paint term, from its last bracket pair.
QStringList splitPaintCondition(const QString &term);

// Terms of a result-form condition, whose values may themselves be bracketed paths.
QStringList resultConditionTerms(const QString &condition);
// Name, operator and value of a result-form term, from its first bracket pair.
QStringList splitResultCondition(const QString &term);
// The text inside the first bracket pair; empty when none.
QString firstBracketItem(const QString &text);

} // namespace omScan

// The display paths a composite field's formula names, each once.
QStringList compositeFormulaRefs(const omCompositeField *field);
// The function calls of a composite field's formula that its evaluation handles.
QStringList compositeFunctionCalls(const omCompositeField *field);
// Other names of compositeFunctionCalls.
QStringList compositeFunctionRefs(const omCompositeField *field);
QStringList compositeImageRefs(const omCompositeField *field);
