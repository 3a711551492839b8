#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class omXmlElement;

// A post-calculation of a result form: a column computed by a formula over one result row.
class omFormResPostCalc : public QObject
{
public:
    explicit omFormResPostCalc(QObject *parent = nullptr);
    omFormResPostCalc(const omFormResPostCalc &other);

    // -1 for those the editor makes, which are addressed by position and full name.
    int id = -1;
    QString name;
    QString prefix;
    int decimals = 0;
    // 0 none, 1 a total at the bottom, 2 an additional row.
    int totalMode = 0;
    // Its bracketed operands are full names of main-object fields, result fields and
    // post-calculations.
    QString formula;

    void Load(const omXmlElement &element);
    QString serialize() const;
    QString fullName() const;
    QStringList formulaOperands() const;
};
