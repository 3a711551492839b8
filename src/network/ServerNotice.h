#pragma once

#include <QByteArray>
#include <QString>

// What the server of a remote project sends unasked, as the client reads it, and the text its
// box shows: a message (code 3), "<sub-code>||;<text>", the sub-code 10 ending the connection;
// and a change notice (code 23), "<request code>||;<record>||;<user>", telling that another user
// added (4), edited (5) or deleted (6) a record.
struct ServerNotice
{
    // The kinds of the main window's boxes of the server.
    enum Kind { Disconnection = 1, Message = 2, Change = 3 };

    Kind kind = Message;
    // The box's text, translated where it is the program's; empty for a change of another code.
    QString text;

    // False when the payload has not its parts.
    bool readMessage(const QByteArray &payload);
    bool readChange(const QByteArray &payload);
};
