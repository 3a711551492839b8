#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class omXmlElement;

// A calculation source of a result field: the sum of a field of a source object over the records
// that link to the main object's record, added or subtracted, under value and date conditions.
class omFormResResFieldCalc : public QObject
{
public:
    explicit omFormResResFieldCalc(QObject *parent = nullptr);
    omFormResResFieldCalc(const omFormResResFieldCalc &other);

    int objectId = -1;
    // The source object's Object field that points at the main object's record.
    int linkFieldId = -1;
    // The summed Number or Calculation field; -1 none.
    int sumFieldId = -1;
    // The sum is added; clear: subtracted.
    bool plus = false;
    // Terms "[display path]operator value" separated by ","; a value may be a bracketed path.
    QString condition;
    // One display path in brackets naming the date field.
    QString dateCondition;

    void Load(const omXmlElement &element);
    QString serialize() const;

    QStringList condTerms() const;
    // The path inside the first brackets of the date condition; empty when none.
    QString dateFieldName() const;
};
