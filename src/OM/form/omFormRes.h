#pragma once

#include "OM/form/omFormFieldList.h"
#include "OM/formResField/omFormResFLinkField.h"
#include "omForm.h"

#include <QList>

class omFormResPostCalc;
class omFormResResField;
class omObject;

// A result form (type 2): grouped and summed rows of its object's records with result fields,
// post-calculations and a post-condition. Copies are deep.
class omFormRes : public omForm, public omFormFieldList<omFormResField, omFormResFLinkField>
{
public:
    omFormRes();
    omFormRes(int id, const QString &name, int objectId);
    omFormRes(const omFormRes &other);
    omFormRes &operator=(const omFormRes &other);
    ~omFormRes() override;

    // 1 totals, 2 computed for a date, 3 computed for a period; any other value counts as 1.
    int resultKind = 1;
    // Terms "[name]operator value" over result fields and post-calculations, separated by ",".
    QString postCondition;
    int nextResultFieldId = 1;
    // Each list in form order; owned.
    QList<omFormResResField *> resultFields;
    QList<omFormResPostCalc *> postCalcs;

    void Load(const omXmlElement &element) override;
    QString Serialize() override;
    omForm *clone() const override;

    omFormResResField *resultFieldById(int id) const;
    omFormResResField *resultFieldByName(const QString &fullName) const;
    omFormResPostCalc *postCalcByName(const QString &fullName) const;
    // The full names of the main object's fields, then of the result fields, then of the
    // post-calculations.
    QStringList operandNames(const omObject *mainObject) const;
    QStringList postCondTerms() const;
    // Name, operator and value of a term, from its first bracket pair.
    static QStringList splitCondition(const QString &term);
    static const QStringList &operators();

private:
    void clearParts();
};
