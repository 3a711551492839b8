/*
 * Accepts a typed time and judges the text on each change. The validator limits which characters
 * can be typed, normalizeTime decides whether they make a time, and the result is kept in
 * m_refused for isRefused. The bounds apply to stored values and to the button, not to typed text.
 */
#include "ctrlTimeString.h"

#include "classes/Str.h"
#include "classes/usefulFunctions.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

ctrlTimeString::ctrlTimeString(QWidget *parent, int fieldId, const QTime &lower, const QTime &upper, int width)
    : ctrlTime(parent, fieldId)
    , m_edit(new QLineEdit(this))
    , m_lower(lowerBound(lower))
    , m_upper(upperBound(upper))
{
    m_edit->setObjectName(QStringLiteral("editTime"));
    layOut({m_edit}, true);

    m_edit->setFixedWidth(width);
    // The pattern checks the shape alone: "25:00" passes it, which is why timeChanged still has to
    // test the text.
    m_edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-2]{0,1}[0-9]{1}[: ]{1}[0-5]{0,1}[0-9]{1}")), m_edit));
    connect(m_edit, &QLineEdit::textChanged, this, &ctrlTimeString::timeChanged);
}

void ctrlTimeString::SetTime(const QString &stored)
{
    const QTime time = storedTime(stored);
    if (time.isValid() && m_lower <= time && time <= m_upper)
        m_edit->setText(timeText(time, false));
    else
        m_edit->clear();
}

QString ctrlTimeString::GetTimeStr(bool compact) const
{
    const QString time = usefulFunctions::instance->normalizeTime(m_edit->text().trimmed(), compact);
    return time == QLatin1String("?") ? QString() : time;
}

void ctrlTimeString::setCurrentTime()
{
    QTime time = now();
    // With bounds 08:00 to 17:00, the button pressed at 18:20 puts in 17:00.
    if (time < m_lower)
        time = m_lower;
    else if (time > m_upper)
        time = m_upper;
    m_edit->setText(timeText(time, false));
}

bool ctrlTimeString::isRefused() const
{
    return m_refused;
}

void ctrlTimeString::timeChanged(const QString &text)
{
    const QString typed = text.trimmed();
    const bool refused = !typed.isEmpty() && usefulFunctions::instance->normalizeTime(typed, true) == QLatin1String("?");
    // The style is set only when the state flips, not at every keystroke.
    if (refused != m_refused) {
        m_refused = refused;
        m_edit->setStyleSheet(refused ? Str::styleInvalid() : QString());
    }
    // Emitted for refused texts too, after m_refused is updated, so a listener can ask isRefused
    // at once.
    emit TimeChanged(fieldId());
}
