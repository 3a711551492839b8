/*
 * Gives the editors of a Time field their common parts: a replaceable clock, conversion between
 * QTime and the stored "HHmm" text, default bounds, and a row layout with an optional button. The
 * base versions of the three virtual calls do no more than log a warning, and the read returns a
 * null string. The clock is shared by the whole process, so replacing it affects all editors at
 * once.
 */
#include "ctrlTime.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>

namespace {

// Starts as an empty function, which now() takes as the machine's clock.
ctrlTime::Clock &installedClock()
{
    static ctrlTime::Clock clock;
    return clock;
}

} // namespace

ctrlTime::ctrlTime(QWidget *parent, int fieldId)
    : QWidget(parent)
    , m_fieldId(fieldId)
{
}

void ctrlTime::SetTime(const QString &stored)
{
    qDebug() << "WARNING! virtual ctrlTime::SetTime" << stored;
}

QString ctrlTime::GetTimeStr(bool) const
{
    qDebug() << "WARNING! virtual ctrlTime::GetTimeStr";
    return QString();
}

void ctrlTime::setCurrentTime()
{
    qDebug() << "WARNING! virtual ctrlTime::setCurrentTime";
}

QTime ctrlTime::now()
{
    return installedClock() ? installedClock()() : QTime::currentTime();
}

ctrlTime::Clock ctrlTime::setClock(Clock clock)
{
    // The old clock is moved out before the new one goes in, so the caller can hand it back later
    // to restore it.
    Clock previous = std::move(installedClock());
    installedClock() = std::move(clock);
    return previous;
}

QTime ctrlTime::storedTime(const QString &stored)
{
    return QTime::fromString(stored, QStringLiteral("HHmm"));
}

QString ctrlTime::timeText(const QTime &time, bool compact)
{
    return time.toString(compact ? QStringLiteral("HHmm") : QStringLiteral("HH:mm"));
}

QTime ctrlTime::lowerBound(const QTime &bound)
{
    return bound.isValid() ? bound : QTime(0, 0);
}

QTime ctrlTime::upperBound(const QTime &bound)
{
    // The seconds are zero, so 23:59:30 lies after this bound; an editor that keeps seconds has to
    // widen it.
    return bound.isValid() ? bound : QTime(23, 59);
}

QHBoxLayout *ctrlTime::layOut(const QList<QWidget *> &widgets, bool nowButton)
{
    // With this as its parent the row becomes the editor's own layout, and a widget takes only
    // one, so an editor calls layOut once.
    auto *row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget *widget : widgets)
        row->addWidget(widget);
    if (nowButton) {
        auto *button = new QPushButton(this);
        button->setObjectName(QStringLiteral("obj_Time"));
        row->addWidget(button);
        // The slot is virtual, so a click runs the concrete editor's override although the
        // connection is made here.
        connect(button, &QPushButton::clicked, this, &ctrlTime::setCurrentTime);
    }
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return row;
}

void ctrlTime::setUpTimeBox(QComboBox *box, int characters, const QFont &font)
{
    // Without icons this is the plain minimum contents length.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(characters);
    box->setFont(font);
    box->view()->setTextElideMode(Qt::ElideNone);
}
