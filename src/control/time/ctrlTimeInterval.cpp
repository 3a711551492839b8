/*
 * Offers a time as two dependent lists. The hour list is filled once from the bounds; choosing an
 * hour rebuilds the minute list, so that only minutes within the bounds are offered. Entry 0 of
 * both lists is empty and stands for no choice, and the value counts as a time only when both have
 * one. A change of the minute list's position is what emits TimeChanged.
 */
#include "ctrlTimeInterval.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

ctrlTimeInterval::ctrlTimeInterval(QWidget *parent, int fieldId, const QTime &lower, const QTime &upper,
                                   int interval, const QFont &font)
    : ctrlTime(parent, fieldId)
    , m_hours(new QComboBox(this))
    , m_minutes(new QComboBox(this))
    , m_lower(lowerBound(lower))
    , m_upper(upperBound(upper))
    , m_interval(interval < 1 ? defaultInterval : interval)
{
    auto *colon = new QLabel(QStringLiteral(":"), this);
    m_hours->setObjectName(QStringLiteral("boxHours"));
    colon->setObjectName(QStringLiteral("label"));
    m_minutes->setObjectName(QStringLiteral("boxMinutes"));
    QHBoxLayout *row = layOut({m_hours, colon, m_minutes}, false);
    row->setStretchFactor(m_hours, 1);
    row->setStretchFactor(m_minutes, 1);

    for (QComboBox *box : {m_hours, m_minutes}) {
        box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setUpTimeBox(box, 5, font);
    }
    // The signals are connected after this filling, so building the hour list triggers neither
    // slot.
    m_hours->addItem(QString());
    // The number is kept as item data for SetTime to find, while the text is padded to three
    // characters and therefore trimmed wherever it is read.
    for (int hour = m_lower.hour(); hour <= m_upper.hour(); ++hour)
        m_hours->addItem(QStringLiteral("%1").arg(hour, 3), hour);
    m_hours->setMaxVisibleItems(m_hours->count());
    m_minutes->setEnabled(false);
    m_minutes->setMaxVisibleItems(13);
    connect(m_hours, qOverload<int>(&QComboBox::currentIndexChanged), this, &ctrlTimeInterval::timeHoursChanged);
    connect(m_minutes, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ctrlTimeInterval::timeMinutesChanged);
}

void ctrlTimeInterval::timeHoursChanged(int index)
{
    m_minutes->setEnabled(index > 0);
    if (index <= 0)
        return;
    const int hour = m_hours->currentText().trimmed().toInt();
    // The position is kept, not the minute: another hour may offer other minutes there.
    int retained = m_minutes->currentIndex();
    // Before the first hour is chosen the minute list is empty and its index is -1; position 1
    // then picks the first offered minute.
    if (retained < 0)
        retained = 1;
    m_minutes->clear();
    m_minutes->addItem(QString());
    // Minutes count from the full hour, not from the lower bound. With bounds 08:20 to 17:00 and
    // interval 15, hour 8 offers 30 and 45, and hour 17 offers 00 alone.
    for (int minute = 0; minute <= 59; minute += m_interval) {
        const QTime time(hour, minute);
        if (time > m_upper)
            break;
        if (time >= m_lower)
            m_minutes->addItem(QStringLiteral(" %1").arg(minute, 2, 10, QLatin1Char('0')), minute);
    }
    // A position the new list lacks leaves the empty entry current: going from 9:30 (position 3)
    // to that hour 8, which has three entries, ends with no minute.
    if (retained < m_minutes->count())
        m_minutes->setCurrentIndex(retained);
}

void ctrlTimeInterval::timeMinutesChanged(int)
{
    emit TimeChanged(fieldId());
}

void ctrlTimeInterval::SetTime(const QString &stored)
{
    const QTime time = storedTime(stored);
    if (!time.isValid()) {
        m_hours->setCurrentIndex(0);
        return;
    }
    // The hour goes first, because its change refills the minute list at once and the minute has
    // to be looked up in the new entries.
    const int hour = m_hours->findData(time.hour());
    if (hour >= 0)
        m_hours->setCurrentIndex(hour);
    const int minute = m_minutes->findData(time.minute());
    if (minute >= 0)
        m_minutes->setCurrentIndex(minute);
}

QString ctrlTimeInterval::GetTimeStr(bool compact) const
{
    if (m_hours->currentText().isEmpty() || m_minutes->currentText().isEmpty())
        return QString();
    const QTime time(m_hours->currentText().trimmed().toInt(), m_minutes->currentText().trimmed().toInt());
    return timeText(time, compact);
}
