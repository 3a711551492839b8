#pragma once

#include "omField.h"

#include <QStringList>
#include <QTime>

// A Time field (kind 5); values are stored as "HHmm".
class omTimeField : public omField
{
public:
    omTimeField(int id, const QString &name);
    omTimeField(const omTimeField &other) = default;

    // 0 a time edit (a new record starts now), 1 typed text, 2 hour and minute lists, 3 a list.
    int view = 0;
    // An invalid time is unset.
    QTime minTime = QTime(0, 0);
    QTime maxTime = QTime(23, 59);
    // Minutes between the offered minutes of view 2.
    int interval = 5;
    // The offered times of view 3, meant as "HH:mm", kept as entered.
    QStringList timeList;

    void Load(const omXmlElement &element) override;
    void LoadMavo(const omXmlElement &element) override;
    QString serialize() override;

private:
    omField *copy() const override;
};
