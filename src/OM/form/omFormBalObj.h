#pragma once

#include <QMap>
#include <QObject>
#include <QString>

class omXmlElement;

// A source object of a balance form: its records linked to the main record give the operations
// of the balance card.
class omFormBalObj : public QObject
{
public:
    omFormBalObj();
    omFormBalObj(const omFormBalObj &other);

    int objectId = -1;
    // Its Object field linking to the main object.
    int linkFieldId = -1;
    // Its Date field giving the operation date.
    int dateFieldId = -1;
    // Its Number or Calculation fields giving income and expense; -1 none.
    int incomeFieldId = -1;
    int expenseFieldId = -1;
    // Extra-column id -> the field of the source object that fills the column.
    QMap<int, int> extraMap;

    void Load(const omXmlElement &element);
    QString serialize() const;
};
