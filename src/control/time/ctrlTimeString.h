#pragma once

#include "ctrlTime.h"

class QLineEdit;

// A time typed as text ("9:05", "9 5", "09:05"), with a button that puts in the current time
// within the bounds. Empty until something is typed or set. A text that is no time ("25:00") is
// marked while it stands.
class ctrlTimeString : public ctrlTime
{
    Q_OBJECT
public:
    ctrlTimeString(QWidget *parent, int fieldId, const QTime &lower, const QTime &upper, int width);

    // A stored time outside the bounds empties the text.
    void SetTime(const QString &stored) override;
    // The typed time as it stands, also outside the bounds; null when the text is no time.
    QString GetTimeStr(bool compact) const override;
    bool isRefused() const override;

public slots:
    void setCurrentTime() override;

private slots:
    void timeChanged(const QString &text);

private:
    QLineEdit *m_edit;
    bool m_refused = false;
    QTime m_lower;
    QTime m_upper;
};
