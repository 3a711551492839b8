/*
 * Puts the reason for leaving out an entry into an English phrase that reads on from the entry's
 * name in a log line.
 */
#include "ArchiveSkip.h"

namespace MyZip {

QString ArchiveSkip::reasonText() const
{
    switch (reason) {
    case UnsafeName:
        return QStringLiteral("its name leads outside the folder or cannot be stored");
    case LinkOutside:
        return QStringLiteral("it is a link that leads outside the folder or in a circle");
    case NotAFile:
        return QStringLiteral("it is neither a file, a folder nor a link");
    case Unreadable:
        return QStringLiteral("it cannot be read");
    case PlaceTaken:
        return QStringLiteral("a link stands in its place");
    }
    // Reached only by a value outside the enumeration.
    return QString();
}

} // namespace MyZip
