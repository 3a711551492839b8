#pragma once

#include <QObject>

class UserMessages;

// Swallows key presses and mouse presses, double clicks and moves while the program's progress
// overlay is shown. The list panes install the program's one eater on their tables and the
// tables' viewports, so nothing typed or clicked under the overlay reaches them. Mouse button
// releases always pass.
class eventEater : public QObject
{
    Q_OBJECT
public:
    eventEater(const UserMessages *messages, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const UserMessages *m_messages;
};
