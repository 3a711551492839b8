#include "MessageCatcher.h"

MessageCatcher *MessageCatcher::s_current = nullptr;

MessageCatcher::MessageCatcher()
    : m_previous(qInstallMessageHandler(&MessageCatcher::handler))
    , m_outer(s_current)
{
    s_current = this;
}

MessageCatcher::~MessageCatcher()
{
    s_current = m_outer;
    qInstallMessageHandler(m_previous);
}

bool MessageCatcher::contains(const QString &part) const
{
    for (const QString &m : m_messages) {
        if (m.contains(part))
            return true;
    }
    return false;
}

void MessageCatcher::handler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (s_current)
        s_current->m_messages.append(message);
}
