#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

class QWidget;

// Takes a running program through steps as a user would, by the object names of its widgets, and
// says on the error output what it saw ("driver: ..." lines). Each step is tried every 50 ms, also
// while a dialog runs, until it is done; one that is not done within a minute ends the program,
// its dialogs rejected and its main window closed.
//   click:NAME        presses the visible, enabled button of that name (a dialog's first)
//   choose:LIST:TEXT  makes the item of that text current in the visible list of that name
//   wait:NAME         waits for a visible widget of that name: "driver: shown NAME TITLE"
//   type:NAME:TEXT    types the text, key by key, into the visible line edit of that name:
//                     "driver: typed NAME"
//   told              takes the message box shown: "driver: told TEXT", and closes it (not with Yes)
//   worker            "driver: worker PATH" for each office worker module a process has loaded
//   close             closes the main window, which ends the program
class UiDriver : public QObject
{
    Q_OBJECT
public:
    explicit UiDriver(const QStringList &steps);

private:
    void tick();
    // True when the step is done; then runs once it is taken off the list.
    bool perform(const QStringList &step, std::function<void()> *then);
    void giveUp();
    static QWidget *findShown(const QString &name);
    static QWidget *mainWindow();
    static void say(const QString &line);

    QStringList m_steps;
    QTimer m_timer;
    QElapsedTimer m_sinceStep;
    bool m_busy = false;
};
