/*
 * Wraps a QTimeEdit that has no empty state, so there is a value to read from the start. The range
 * is set before the first time goes in, and the change signal is connected last, so construction
 * emits no TimeChanged.
 */
#include "ctrlTimeValue.h"

#include <QTimeEdit>

ctrlTimeValue::ctrlTimeValue(QWidget *parent, int fieldId, const QTime &lower, const QTime &upper, int width)
    : ctrlTime(parent, fieldId)
    , m_edit(new QTimeEdit(this))
{
    m_edit->setObjectName(QStringLiteral("timeEdit"));
    layOut({m_edit}, true);

    m_edit->setDisplayFormat(QStringLiteral("H:mm"));
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_edit->setFixedWidth(width);
    const QTime last = upperBound(upper);
    // Every second of the last minute lies inside the range.
    m_edit->setTimeRange(lowerBound(lower), QTime(last.hour(), last.minute(), 59));
    setCurrentTime();
    connect(m_edit, &QTimeEdit::timeChanged, this, &ctrlTimeValue::timeChanged);
}

void ctrlTimeValue::SetTime(const QString &stored)
{
    const QTime time = storedTime(stored);
    // With no empty state to show, an invalid stored value leaves the current time standing.
    if (time.isValid())
        m_edit->setTime(time);
}

QString ctrlTimeValue::GetTimeStr(bool compact) const
{
    return timeText(m_edit->time(), compact);
}

void ctrlTimeValue::setCurrentTime()
{
    // The edit itself pulls a time outside its range to the nearest bound.
    m_edit->setTime(now());
}

void ctrlTimeValue::timeChanged(const QTime &)
{
    emit TimeChanged(fieldId());
}
