#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects the diagnostic lines written while it lives, so a test can check what was
// written and, just as much, that nothing was.
class MessageCatcher
{
public:
    MessageCatcher();
    ~MessageCatcher();

    const QStringList &messages() const { return m_messages; }
    bool contains(const QString &part) const;
    void clear() { m_messages.clear(); }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QStringList m_messages;
    QtMessageHandler m_previous;
    MessageCatcher *m_outer;
    static MessageCatcher *s_current;

    Q_DISABLE_COPY(MessageCatcher)
};
