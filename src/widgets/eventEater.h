#pragma once

#include <QObject>

class MainWindow;

// Swallows key presses and mouse presses, double clicks and moves while the main window's
// progress overlay is shown. The list panes install the main window's one eater on their
// tables and the tables' viewports, so nothing typed or clicked under the overlay reaches them.
// Mouse button releases always pass.
class eventEater : public QObject
{
    Q_OBJECT
public:
    explicit eventEater(MainWindow *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MainWindow *m_window;
};
