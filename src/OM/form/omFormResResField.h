#pragma once

#include <QList>
#include <QObject>
#include <QString>

class omXmlElement;
class omFormResResFieldCalc;

// A result field of a result form: a computed column made of calculation sources. Copies are deep.
class omFormResResField : public QObject
{
public:
    omFormResResField();
    omFormResResField(const omFormResResField &other);
    ~omFormResResField() override;

    // Unique within the form.
    int id = -1;
    QString name;
    QString prefix;
    int decimals = 0;
    // 0 none, 1 a total at the bottom, 2 an additional row.
    int totalMode = 0;
    // For a form computed for a date: 1 all records, 2 date field "<" the date, 3 "<=", 4 ">",
    // 5 ">=".
    int dateCondition = 1;
    // For a form computed for a period: 1 before its start, 2 up to its end, 3 within it.
    int periodMode = 1;
    // In order; owned.
    QList<omFormResResFieldCalc *> sources;

    void Load(const omXmlElement &element);
    QString serialize() const;
    // How conditions and post-calculations refer to the field.
    QString fullName() const;
};
