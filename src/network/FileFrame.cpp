/*
 * Decodes the header and the answers of the file port without keeping any state.
 */
#include "FileFrame.h"

#include <QtEndian>

qint64 FileFrame::size(const QByteArray &header)
{
    if (header.size() < headerSize)
        return -1;
    const qint64 size = qFromBigEndian<qint64>(header.constData());
    const quint32 length = qFromBigEndian<quint32>(header.constData() + 8);
    // The bound is tested before the cast, so the narrowing to 32 bits loses nothing: maxSize is
    // 2^30.
    return size < 0 || size > maxSize || quint32(size) != length ? -1 : size;
}

QStringList FileFrame::existingNames(const QByteArray &payload)
{
    return QString::fromUtf8(payload).split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

QString FileFrame::uploadFailure(const QByteArray &payload)
{
    if (payload.size() > 3)
        return QString();
    // toInt() gives 0 for text that is no number, so such a status goes to the default branch.
    switch (payload.toInt()) {
    case -1:
        return QStringLiteral("File not found");
    case -2:
        return QStringLiteral("Create thumb failed");
    case -3:
        return QStringLiteral("Access denied");
    default:
        // Whatever came, an upload not taken has a reason to log.
        return payload.isEmpty() ? QStringLiteral("No status") : QString::fromUtf8(payload.constData(), payload.size());
    }
}
