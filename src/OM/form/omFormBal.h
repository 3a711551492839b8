#pragma once

#include "omForm.h"

#include <QList>
#include <QMap>

class omFormBalExtraField;
class omFormBalField;
class omFormBalObj;

// A balance form (type 3): its object's records and, for the selected one, a balance card of
// income, expense and balance built from source objects. Copies are deep.
class omFormBal : public omForm
{
public:
    omFormBal();
    omFormBal(int id, const QString &name, int objectId);
    omFormBal(const omFormBal &other);
    omFormBal &operator=(const omFormBal &other);
    ~omFormBal() override;

    // Column titles of the balance card; new forms take them in the current language.
    QString operationTitle;
    QString dateTitle;
    QString incomeTitle;
    QString expenseTitle;
    QString balanceTitle;
    bool showOperation = true;
    // Dates ascending: the oldest at the top.
    bool dateAscending = true;
    // The income, expense and balance columns are shown.
    bool showMoney = true;
    int nextExtraId = 1;
    // Owned, in order.
    QList<omFormBalExtraField *> extraFields;
    // Owned, by source object id.
    QMap<int, omFormBalObj *> sources;
    // Owned, in order.
    QList<omFormBalField *> filterFields;

    void Load(const omXmlElement &element) override;
    QString Serialize() override;
    omForm *clone() const override;

    omFormBalExtraField *extraFieldById(int id) const;
    omFormBalField *filterFieldById(int id) const;
    omFormBalObj *balanceObject(int sourceObjectId) const;

private:
    void setDefaultTitles();
    void clearParts();
};
