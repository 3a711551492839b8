/*
 * Turns the payload of an unasked notice into a kind and a text to show. Each reader demands the
 * exact number of parts, and on false it leaves kind and text as they were.
 */
#include "ServerNotice.h"

#include "classes/Enums.h"
#include "classes/Translator.h"
#include "data/requestText.h"

#include <QStringList>

bool ServerNotice::readMessage(const QByteArray &payload)
{
    const QStringList parts = QString::fromUtf8(payload).split(Req::Part);
    if (parts.size() != 2)
        return false;
    bool isNumber = false;
    const int subCode = parts.at(0).toInt(&isNumber);
    // A sub-code that is no number makes a plain message, as any number but the disconnecting one
    // does.
    if (!isNumber || subCode != Enums::RC_ServerMessage_Disconnect) {
        kind = Message;
        text = parts.at(1);
        return true;
    }
    kind = Disconnection;
    text = trc(QStringLiteral("You are disconnected from the server"));
    if (!parts.at(1).trimmed().isEmpty())
        text += QLatin1Char('\n') + parts.at(1);
    return true;
}

bool ServerNotice::readChange(const QByteArray &payload)
{
    const QStringList parts = Req::payloadText(payload).split(Req::Part);
    if (parts.size() != 3)
        return false;
    kind = Change;
    switch (parts.at(0).toInt()) {
    case Enums::RC_Add_Copy:
        text = trc(QStringLiteral("Record \"%1\" created by user %2."));
        break;
    case Enums::RC_Edit:
        text = trc(QStringLiteral("Record \"%1\" edited by user %2."));
        break;
    case Enums::RC_Del:
        text = trc(QStringLiteral("Record \"%1\" deleted by user %2."));
        break;
    default:
        // Without this the text of an earlier notice would stay.
        text.clear();
        return true;
    }
    // Both values go in by one call, so a "%2" inside the record's name is not replaced by the
    // user.
    text = text.arg(parts.at(1), parts.at(2));
    return true;
}
