#pragma once

#include "omFormResField.h"

// A Calculation field of a result form.
class omFormResCalcField : public omFormResField
{
    Q_OBJECT
public:
    omFormResCalcField();
    explicit omFormResCalcField(int id);
    omFormResCalcField(const omFormResCalcField &other) = default;

    // 0 none, 1 a total at the bottom, 2 an additional row.
    int totalMode = 0;
    // The two initial filter conditions: operator code (-1 none) and integer operand.
    int op1 = -1;
    int value1 = 0;
    int op2 = -1;
    int value2 = 0;

    void Load(QDomNode *node) override;
    QString serialize() override;
    QString pieces() const override;
    omFormResField *clone() const override;
};
