/*
 * Polls the overlay from a timer and clicks Cancel once, at the first matching text.
 */
#include "OverlayCanceller.h"

#include "control/panelProgress.h"

#include <QPushButton>
#include <QTest>

OverlayCanceller::OverlayCanceller(panelProgress *overlay, const QString &textBegins)
    : m_overlay(overlay)
    , m_textBegins(textBegins)
{
    // With interval 0 the timer fires each time the running work lets the event loop turn.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &OverlayCanceller::look);
    m_timer.start();
}

void OverlayCanceller::look()
{
    // The text a finished export left on the hidden overlay is not read.
    if (m_overlay->isHidden() || !m_overlay->labelText().startsWith(m_textBegins))
        return;
    // Stopped before the click, whose handlers may serve events and would otherwise enter look()
    // again.
    m_timer.stop();
    m_told = m_overlay->labelText();
    m_cancelShown = m_overlay->isCancelShown();
    QTest::mouseClick(m_overlay->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
}
