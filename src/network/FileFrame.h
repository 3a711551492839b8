#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The frames of the server's file port as the client reads them: a 64-bit big-endian size, then
// the bytes as the toolkit's data stream writes a byte array (its 32-bit length, which must be
// the size, then the bytes); and what the frames of an existence check and an upload answer.
struct FileFrame
{
    static constexpr int headerSize = 12;
    // The largest frame taken; beyond it the link cannot be trusted any more.
    static constexpr qint64 maxSize = qint64(1) << 30;

    // The size the header gives, or -1 for a frame that cannot be taken (a negative size, one
    // beyond maxSize, an array length that is not the size).
    static qint64 size(const QByteArray &header);
    // The names an existence check answers that the server holds: joined by ":".
    static QStringList existingNames(const QByteArray &payload);
    // Why an upload failed: a status of three bytes or fewer ("-1" no such file, "-2" no
    // thumbnail made, "-3" access denied, else the text as it came, "No status" for none); empty
    // for an upload taken.
    static QString uploadFailure(const QByteArray &payload);
};
