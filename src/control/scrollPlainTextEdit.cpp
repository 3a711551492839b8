/*
 * Handles wheel, Ctrl+F and Escape in an event filter before the editor sees them. The search bar
 * is an optional child whose signals lead to find and HideSearchPopup; without it the popup
 * methods do nothing. The position in a search is kept between calls as the last text and a match
 * index.
 */
#include "scrollPlainTextEdit.h"

#include "ctrlSearch.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QThread>
#include <QWheelEvent>

scrollPlainTextEdit::scrollPlainTextEdit(QWidget *parent, bool withSearch)
    : QPlainTextEdit(parent)
{
    if (withSearch) {
        m_search = new ctrlSearch(this);
        // A child not hidden explicitly would appear together with the editor.
        HideSearchPopup();
        connect(m_search, &ctrlSearch::Find, this, &scrollPlainTextEdit::find);
        connect(m_search, &ctrlSearch::HideMe, this, &scrollPlainTextEdit::HideSearchPopup);
        installEventFilter(this);
    }
    viewport()->installEventFilter(this);
}

void scrollPlainTextEdit::showSearchPopup()
{
    if (!m_search)
        return;
    const QScrollBar *bar = verticalScrollBar();
    const int barWidth = bar->isVisible() ? bar->width() : 0;
    m_search->move(width() - m_search->width() - barWidth - 1, 0);
    m_search->focusSearchField();
    m_search->show();
}

void scrollPlainTextEdit::HideSearchPopup()
{
    if (!m_search)
        return;
    m_search->hide();
    // Only the marks go; the last text and match index stay, so the same search after reopening
    // moves on to the next occurrence.
    setExtraSelections({});
    setFocus(Qt::OtherFocusReason);
}

void scrollPlainTextEdit::find(const QString &text)
{
    // Repeating a text with three occurrences runs through 0, 1 and 2; a different text starts at
    // 0 again.
    m_matchIndex = text == m_lastSearch ? m_matchIndex + 1 : 0;
    m_lastSearch = text;
    if (text.isEmpty())
        return;

    QList<QTextEdit::ExtraSelection> marks;
    QTextCursor target(document());
    QTextCursor found = document()->find(text, 0);
    while (!found.isNull()) {
        // marks.size() is the index of the occurrence in hand, as its mark is not yet appended.
        if (marks.size() == m_matchIndex)
            target.setPosition(found.selectionEnd());
        QTextEdit::ExtraSelection mark;
        mark.cursor = found;
        mark.format.setBackground(Qt::yellow);
        marks << mark;
        found = document()->find(text, found);
    }
    // Past the last occurrence the cursor goes back to the start once, and the next search
    // begins again at the first occurrence.
    if (m_matchIndex >= marks.size())
        m_matchIndex = -1;
    setExtraSelections(marks);
    // Also scrolls the chosen occurrence into view.
    setTextCursor(target);
}

void scrollPlainTextEdit::scrollByWheel(bool towardEnd)
{
    QScrollBar *bar = verticalScrollBar();
    // Already at the end, the step returns before the pauses, which would otherwise block the GUI
    // thread for 3 * 5 ms.
    if (bar->value() == (towardEnd ? bar->maximum() : bar->minimum()))
        return;
    for (int i = 0; i < wheelLines; ++i) {
        bar->setSliderPosition(bar->value() + (towardEnd ? 1 : -1));
        QThread::msleep(wheelPauseMs);
        // No event loop runs between the steps, so update() would show just the final position;
        // repaint() draws each line's move at once.
        viewport()->repaint();
    }
}

bool scrollPlainTextEdit::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Wheel:
        scrollByWheel(static_cast<QWheelEvent *>(event)->angleDelta().y() <= 0);
        // Consuming the event keeps the editor from adding its own scrolling.
        return true;
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F && key->modifiers().testFlag(Qt::ControlModifier)) {
            showSearchPopup();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            HideSearchPopup();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QPlainTextEdit::eventFilter(watched, event);
}
