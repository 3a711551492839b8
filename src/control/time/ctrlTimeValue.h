#pragma once

#include "ctrlTime.h"

class QTimeEdit;

// A time editor between two bounds, with a button that puts in the current time. It always
// holds a time: a new one shows "now".
class ctrlTimeValue : public ctrlTime
{
    Q_OBJECT
public:
    ctrlTimeValue(QWidget *parent, int fieldId, const QTime &lower, const QTime &upper, int width);

    void SetTime(const QString &stored) override;
    QString GetTimeStr(bool compact) const override;

public slots:
    void setCurrentTime() override;

private slots:
    void timeChanged(const QTime &time);

private:
    QTimeEdit *m_edit;
};
