/*
 * Watches for modal windows with a repeating timer, which also fires inside the event loop of
 * exec(), and answers them from a queue of actions. The public methods add an action or an
 * exception, while poll finds the active modal window, records its title and text and runs the
 * next action on it. An answer has to be queued before its window is seen.
 */
#include "DialogAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QWidget>

DialogAnswerer::DialogAnswerer(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &DialogAnswerer::poll);
    m_timer.start();
}

DialogAnswerer::~DialogAnswerer() = default;

void DialogAnswerer::clickButton(const QString &nameOrText)
{
    // The name is copied into the action, which runs after this call has returned.
    m_actions.enqueue([nameOrText](QWidget *w) {
        const auto buttons = w->findChildren<QAbstractButton *>();
        for (QAbstractButton *b : buttons) {
            QString text = b->text();
            text.remove(QLatin1Char('&'));
            if (b->objectName() == nameOrText || text == nameOrText) {
                b->click();
                return;
            }
        }
        // Closing the window anyway lets exec() return, so a wrong name shows as a warning and not
        // as a hang.
        qWarning("DialogAnswerer: no button '%s' in the modal window; rejecting it",
                 qPrintable(nameOrText));
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
        else
            w->close();
    });
}

void DialogAnswerer::finishWith(int resultCode)
{
    m_actions.enqueue([resultCode](QWidget *w) {
        if (auto *d = qobject_cast<QDialog *>(w))
            d->done(resultCode);
        else
            w->close();
    });
}

void DialogAnswerer::answerWith(std::function<void(QWidget *)> action)
{
    m_actions.enqueue(std::move(action));
}

void DialogAnswerer::leaveAlone(QWidget *window)
{
    m_leftAlone.append(window);
}

void DialogAnswerer::poll()
{
    if (m_lastHandled && !m_lastHandled->isVisible())
        m_lastHandled = nullptr;
    QWidget *w = QApplication::activeModalWidget();
    // A window that its action leaves open is still m_lastHandled at the next tick and gets no
    // second answer.
    if (!w || !w->isVisible() || w == m_lastHandled || m_leftAlone.contains(w))
        return;
    m_lastHandled = w;
    if (auto *d = qobject_cast<QDialog *>(w)) {
        // A dialog run a second time is a new question, even when it is the same object.
        connect(d, &QDialog::finished, this, [this, d] {
            if (m_lastHandled == d)
                m_lastHandled = nullptr;
        });
    }
    m_titles.append(w->windowTitle());
    // Both lists grow by one for each window, with an empty text for other kinds, so one index
    // fits both.
    if (auto *box = qobject_cast<QMessageBox *>(w))
        m_texts.append(box->text());
    else
        m_texts.append(QString());

    if (m_actions.isEmpty()) {
        ++m_unexpected;
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
        else
            w->close();
        return;
    }
    ++m_answered;
    m_actions.dequeue()(w);
}
