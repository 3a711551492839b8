/*
 * Works through a list of textual steps from a timer inside the program being driven. Each tick
 * tries the first step: perform() looks for the widget and either reports that it is not ready
 * yet, which leaves the step for the next tick, or does the work. Actions that may open a dialog
 * or end the program are handed back as a function and run from a later event, so the timer keeps
 * ticking inside a dialog's own event loop. A step that takes over a minute, or an unknown one,
 * ends in giveUp(), which reports what is on the screen and closes the program.
 */
#include "UiDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <cstdio>

UiDriver::UiDriver(const QStringList &steps)
    : m_steps(steps)
{
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, &UiDriver::tick);
    m_timer.start();
    m_sinceStep.start();
}

void UiDriver::say(const QString &line)
{
    std::fprintf(stderr, "driver: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Finds the window whether or not it is visible, so giveUp() can also close a hidden one.
QWidget *UiDriver::mainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("MainWindow"))
            return widget;
    }
    return nullptr;
}

// Searches the active modal dialog first, so a name used both there and in the main window means
// the dialog's widget. A window may itself be the match. Hidden windows and widgets are passed
// over, and null means "not yet" to the steps.
QWidget *UiDriver::findShown(const QString &name)
{
    QList<QWidget *> windows;
    if (QWidget *modal = QApplication::activeModalWidget())
        windows << modal;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!windows.contains(widget))
            windows << widget;
    }
    for (QWidget *window : qAsConst(windows)) {
        if (!window->isVisible())
            continue;
        if (window->objectName() == name)
            return window;
        for (QWidget *widget : window->findChildren<QWidget *>(name)) {
            if (widget->isVisible())
                return widget;
        }
    }
    return nullptr;
}

// Tries the first step once. A step leaves the list before its action runs, so ticks during that
// action already see the next one.
void UiDriver::tick()
{
    // No step starts while one is tried (a close may let events run).
    if (m_busy || m_steps.isEmpty())
        return;
    // For "type:edName:a:b" this gives four parts; the type step joins the last two again.
    const QStringList step = m_steps.first().split(QLatin1Char(':'));
    std::function<void()> then;
    m_busy = true;
    const bool done = perform(step, &then);
    m_busy = false;
    if (!done) {
        if (m_sinceStep.elapsed() > 60000)
            giveUp();
        return;
    }
    m_steps.removeFirst();
    // The minute is counted for each step from the end of the one before, not for the whole run.
    m_sinceStep.start();
    // A press may run a dialog, and a close ends the project: the next steps go on meanwhile,
    // from this timer, which does not fire again while its own tick has not returned.
    if (then)
        QTimer::singleShot(0, this, then);
}

bool UiDriver::perform(const QStringList &step, std::function<void()> *then)
{
    const QString verb = step.first();
    if (verb == QLatin1String("click")) {
        auto button = qobject_cast<QAbstractButton *>(findShown(step.value(1)));
        // While the button's window shows its progress panel the click waits, even if the button
        // itself is enabled.
        QWidget *progress = button ? button->window()->findChild<QWidget *>(QStringLiteral("panelProgress")) : nullptr;
        if (!button || !button->isEnabled() || (progress && progress->isVisible()))
            return false;
        *then = [button] { button->click(); };
        return true;
    }
    if (verb == QLatin1String("choose")) {
        auto list = qobject_cast<QListWidget *>(findShown(step.value(1)));
        const QList<QListWidgetItem *> items = list ? list->findItems(step.value(2), Qt::MatchExactly) : QList<QListWidgetItem *>();
        if (items.isEmpty())
            return false;
        // If several items have the same text, the first is taken.
        list->setCurrentItem(items.first());
        return true;
    }
    if (verb == QLatin1String("wait")) {
        QWidget *widget = findShown(step.value(1));
        if (widget)
            say(QStringLiteral("shown %1 %2").arg(step.value(1), widget->window()->windowTitle()));
        // The pointer becomes the result, so the step stays on the list until the widget shows,
        // and the line above is said once.
        return widget;
    }
    if (verb == QLatin1String("type")) {
        // The typing runs in a later event and the field may be deleted by then; the QPointer
        // turns null in that case and nothing is typed.
        QPointer<QLineEdit> line = qobject_cast<QLineEdit *>(findShown(step.value(1)));
        if (!line || !line->isEnabled() || line->isReadOnly())
            return false;
        const QString name = step.value(1);
        // Puts back the colons that splitting the step took out, so the text may contain them.
        const QString text = step.mid(2).join(QLatin1Char(':'));
        *then = [line, name, text] {
            if (!line)
                return;
            line->setFocus();
            // The key code is 0 because the line edit inserts the event's text. The events go
            // straight to the field, so typing works without the window being active. What the
            // field already holds is not cleared first.
            for (const QChar c : text) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(line, &press);
                QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(line, &release);
            }
            say(QStringLiteral("typed ") + name);
        };
        return true;
    }
    if (verb == QLatin1String("told")) {
        // Only a message box that is the active modal window counts; one lying under another
        // dialog waits.
        auto box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return false;
        say(QStringLiteral("told ") + box->text());
        // A box that names no escape button gets its first button whose role is not Yes: No in a
        // Yes/No box. If there is none, as with Yes alone, the box is rejected.
        QAbstractButton *button = box->escapeButton();
        for (QAbstractButton *candidate : box->buttons()) {
            if (!button && box->buttonRole(candidate) != QMessageBox::YesRole)
                button = candidate;
        }
        *then = [box, button] {
            if (button)
                button->click();
            else
                box->reject();
        };
        return true;
    }
    if (verb == QLatin1String("worker")) {
        // A module is mapped in several segments and perhaps by several processes; the set leaves
        // one line for each path, in no fixed order.
        QSet<QString> seen;
        for (const QString &process : QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs)) {
            QFile maps(QStringLiteral("/proc/%1/maps").arg(process));
            // Processes of other users, or ones that ended since the listing, cannot be read and
            // are skipped.
            if (!maps.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &line : maps.readAll().split('\n')) {
                // In a maps line the path comes last and holds the first slash, so everything from
                // there on is the path.
                const int path = line.indexOf('/');
                if (path >= 0 && line.contains("vexaofficeworker"))
                    seen.insert(QString::fromLocal8Bit(line.mid(path)));
            }
        }
        for (const QString &path : qAsConst(seen))
            say(QStringLiteral("worker ") + path);
        // Done at the first try even if nothing was found, so a step that waits for the worker's
        // effect has to come before it.
        return true;
    }
    if (verb == QLatin1String("close")) {
        QWidget *window = mainWindow();
        // Waits until no modal dialog is open, as that would block the main window.
        if (!window || QApplication::activeModalWidget())
            return false;
        *then = [window] { window->close(); };
        return true;
    }
    say(QStringLiteral("unknown step ") + step.join(QLatin1Char(':')));
    // Waiting cannot help a step nobody knows, so this does not take the minute.
    giveUp();
    return false;
}

// Needs a step on the list, since its report names the first one.
void UiDriver::giveUp()
{
    QStringList shown;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) {
            auto box = qobject_cast<QMessageBox *>(widget);
            shown << widget->objectName() + QLatin1String(" \"") + widget->windowTitle() + QLatin1Char('"')
                    + (box ? QLatin1String(": ") + box->text() : QString());
        }
    }
    say(QStringLiteral("stuck at %1; shown: %2").arg(m_steps.first(), shown.join(QLatin1String(" | "))));
    // Emptied before anything is closed: the dialogs and the main window may let events run, and
    // no tick may then start another step.
    m_steps.clear();
    // Rejecting a dialog can uncover or open another, so this goes on until none is active. Ten
    // rounds are the limit, in case one refuses to go.
    for (int n = 0; n < 10; ++n) {
        auto dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            break;
        dialog->reject();
    }
    if (QWidget *window = mainWindow())
        window->close();
}
