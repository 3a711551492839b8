/*
 * Installs a process-wide Qt message handler that appends to the innermost living catcher.
 * Catchers nest like a stack, so they must be destroyed in the reverse order of their creation.
 */
#include "MessageCatcher.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

// Lines come from every thread of the process.
QMutex lines;

} // namespace

MessageCatcher *MessageCatcher::s_current = nullptr;

MessageCatcher::MessageCatcher()
    : m_previous(qInstallMessageHandler(&MessageCatcher::handler))
    , m_outer(s_current)
{
    s_current = this;
}

MessageCatcher::~MessageCatcher()
{
    // The outer catcher receives lines again before the handler that was installed earlier comes
    // back.
    s_current = m_outer;
    qInstallMessageHandler(m_previous);
}

bool MessageCatcher::contains(const QString &part) const
{
    const QMutexLocker locker(&lines);
    for (const QString &m : m_messages) {
        if (m.contains(part))
            return true;
    }
    return false;
}

void MessageCatcher::handler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    const QMutexLocker locker(&lines);
    if (s_current)
        s_current->m_messages.append(message);
}
