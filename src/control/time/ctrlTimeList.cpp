/*
 * Lets the user pick from texts that are shown as entered but compared and returned as normalized
 * times. Entry 0 is empty and means no time. Both directions go through listedTime, so an entry
 * "9:00" matches the stored "0900" and is read back as "09:00".
 */
#include "ctrlTimeList.h"

#include "classes/usefulFunctions.h"

#include <QComboBox>

namespace {

// A listed time as "HHmm"; "?" when the entry is no time. Entries are meant as "HH:mm" but kept
// as the user entered them, so "9:00" counts as well.
QString listedTime(const QString &entry)
{
    return usefulFunctions::instance->normalizeTime(entry.trimmed(), true);
}

} // namespace

ctrlTimeList::ctrlTimeList(QWidget *parent, int fieldId, const QStringList &times, const QFont &font)
    : ctrlTime(parent, fieldId)
    , m_box(new QComboBox(this))
{
    m_box->setObjectName(QStringLiteral("boxTime"));
    layOut({m_box}, false);

    setUpTimeBox(m_box, 6, font);
    m_box->addItem(QString());
    m_box->addItems(times);
    m_box->setMaxVisibleItems(m_box->count());
    // Connected after the filling, so the entries added above cause no TimeChanged.
    connect(m_box, qOverload<int>(&QComboBox::currentIndexChanged), this, &ctrlTimeList::timeIndexChanged);
}

void ctrlTimeList::SetTime(const QString &stored)
{
    const QTime time = storedTime(stored);
    int index = -1;
    if (time.isValid()) {
        // An entry spelled exactly "HH:mm" wins over an earlier one that merely means the same
        // time; the loop then takes the first equal entry, starting at 1 to pass over the empty
        // one.
        index = m_box->findText(timeText(time, false), Qt::MatchExactly | Qt::MatchCaseSensitive);
        for (int i = 1; index < 0 && i < m_box->count(); ++i) {
            if (listedTime(m_box->itemText(i)) == timeText(time, true))
                index = i;
        }
    }
    m_box->setCurrentIndex(qMax(index, 0));
}

QString ctrlTimeList::GetTimeStr(bool compact) const
{
    if (m_box->currentText().isEmpty())
        return QString();
    const QString time = listedTime(m_box->currentText());
    // An entry that is no time can be chosen but reads as no value.
    return time == QLatin1String("?") ? QString() : timeText(storedTime(time), compact);
}

void ctrlTimeList::timeIndexChanged(int)
{
    emit TimeChanged(fieldId());
}
