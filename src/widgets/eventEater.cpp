/*
 * Asks the shared messages object about the progress overlay at each event, so the filter needs no
 * switching on and off; the object is not owned and must outlive the eater. Whatever is not
 * swallowed goes to the base filter.
 */
#include "eventEater.h"

#include "host/UserMessages.h"

#include <QEvent>
#include <QKeyEvent>

eventEater::eventEater(const UserMessages *messages, QObject *parent)
    : QObject(parent)
    , m_messages(messages)
{
}

bool eventEater::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (m_messages->isProgressShown()) {
            qDebug("Ate key press %d", static_cast<QKeyEvent *>(event)->key());
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        if (m_messages->isProgressShown())
            return true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
