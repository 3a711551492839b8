#pragma once

#include "omFormLinkField.h"

// A Calculation field of a link form.
class omFormLinkCalcField : public omFormLinkField
{
    Q_OBJECT
public:
    omFormLinkCalcField();
    explicit omFormLinkCalcField(int id);
    omFormLinkCalcField(const omFormLinkCalcField &other) = default;

    bool total = false;
    int op1 = -1;
    int value1 = 0;
    int op2 = -1;
    int value2 = 0;

    void Load(QDomNode *node) override;
    QString serialize() override;
    QString pieces() const override;
    omFormLinkField *clone() const override;
};
