#pragma once

#include "omField.h"

#include <QStringList>

// A Calculation field (kind 24): a number or a date computed from a formula.
class omCalcField : public omField
{
public:
    omCalcField(int id, const QString &name);
    omCalcField(const omCalcField &other) = default;

    int decimals = 0;
    QString suffix;
    QString formula;
    // The record dialog shows the evaluated calculation.
    bool showCalculation = false;
    // Enums2::CalcResultType: 1 number, 2 date.
    int resultKind = 1;

    void Load(const omXmlElement &element) override;
    void LoadMavo(const omXmlElement &element) override;
    QString serialize() override;

    // The bracketed operands of the formula in order, each once, function calls left out.
    QStringList formulaOperands() const;

private:
    omField *copy() const override;
};
