#pragma once

#include "ctrlTime.h"

class QComboBox;

// A time picked as an hour and then a minute from two lists built from the bounds and the
// interval between offered minutes.
class ctrlTimeInterval : public ctrlTime
{
    Q_OBJECT
public:
    // An interval below 1 minute is read as 5, the interval of a new Time field.
    ctrlTimeInterval(QWidget *parent, int fieldId, const QTime &lower, const QTime &upper, int interval,
                     const QFont &font);

    void SetTime(const QString &stored) override;
    QString GetTimeStr(bool compact) const override;

    static constexpr int defaultInterval = 5;

private slots:
    void timeHoursChanged(int index);
    void timeMinutesChanged(int index);

private:
    QComboBox *m_hours;
    QComboBox *m_minutes;
    QTime m_lower;
    QTime m_upper;
    int m_interval;
};
