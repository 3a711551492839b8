#pragma once

#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QStringList>
#include <QTimer>

#include <functional>

class QWidget;

// Answers the modal dialogs and message boxes a test makes appear, so that no exec()
// ever waits for a user. Answers are queued and used in order; a modal window that
// comes without a queued answer is rejected (as with Esc) and counted as unexpected.
class DialogAnswerer : public QObject
{
    Q_OBJECT
public:
    explicit DialogAnswerer(QObject *parent = nullptr);
    ~DialogAnswerer() override;

    // Clicks the button whose object name or visible text (without "&") equals the given one.
    void clickButton(const QString &nameOrText);
    // Ends a dialog with this result code (QDialog::done).
    void finishWith(int resultCode);
    // Any other answer: the action gets the modal window and must close it.
    void answerWith(std::function<void(QWidget *)> action);
    // A modal window the test drives itself (one that stays open while the answers are for the
    // boxes it brings up): never answered.
    void leaveAlone(QWidget *window);

    // What was seen, in order: the title of each modal window and, for a message box, its text.
    const QStringList &seenTitles() const { return m_titles; }
    const QStringList &seenTexts() const { return m_texts; }
    int answered() const { return m_answered; }
    int unexpected() const { return m_unexpected; }
    int pending() const { return m_actions.size(); }

private:
    void poll();

    QQueue<std::function<void(QWidget *)>> m_actions;
    QTimer m_timer;
    QPointer<QWidget> m_lastHandled;
    QList<QPointer<QWidget>> m_leftAlone;
    QStringList m_titles;
    QStringList m_texts;
    int m_answered = 0;
    int m_unexpected = 0;
};
