#pragma once

#include "ctrlTime.h"

#include <QStringList>

class QComboBox;

// A time picked from the field's list of times, kept in the order given.
class ctrlTimeList : public ctrlTime
{
    Q_OBJECT
public:
    ctrlTimeList(QWidget *parent, int fieldId, const QStringList &times, const QFont &font);

    // Chooses the listed time equal to the stored one; the empty entry when none is.
    void SetTime(const QString &stored) override;
    QString GetTimeStr(bool compact) const override;

private slots:
    void timeIndexChanged(int index);

private:
    QComboBox *m_box;
};
