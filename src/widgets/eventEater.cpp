#include "eventEater.h"

#include "mainWindow/MainWindow.h"

#include <QEvent>
#include <QKeyEvent>

eventEater::eventEater(MainWindow *parent)
    : QObject(parent)
    , m_window(parent)
{
}

bool eventEater::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (m_window->isProgressShown()) {
            qDebug("Ate key press %d", static_cast<QKeyEvent *>(event)->key());
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        if (m_window->isProgressShown())
            return true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
