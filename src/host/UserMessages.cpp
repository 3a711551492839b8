/*
 * Supplies the fixed program title and an event pump that leaves user input queued.
 */
#include "UserMessages.h"

#include <QCoreApplication>

QString UserMessages::programTitle()
{
    return QStringLiteral("Vexa 4.5.23");
}

void UserMessages::processUiEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
