/*
 * Converts the values a zip archive keeps per entry: time stamps to and from the 16-bit DOS pair,
 * Qt permissions to and from Unix mode bits, and file errors to status numbers. Both permission
 * conversions walk one shared table, so a change to a row affects writing and reading alike. The
 * write loop at the end works on its own and keeps no state.
 */
#include "zipFormat.h"

#include <QIODevice>

namespace MyZip {

void toDosTime(const QDateTime &moment, quint16 *time, quint16 *date)
{
    *time = 0;
    *date = 0;
    // Seven bits hold the year counted from 1980, so 2107 is the last one that fits; outside the
    // range both halves stay 0.
    if (!moment.isValid() || moment.date().year() < 1980 || moment.date().year() > 2107)
        return;
    const QTime t = moment.time();
    const QDate d = moment.date();
    *time = quint16(t.hour() * 2048 + t.minute() * 32 + t.second() / 2);
    *date = quint16((d.year() - 1980) * 512 + d.month() * 32 + d.day());
}

QDateTime fromDosTime(quint16 time, quint16 date)
{
    // A date of 0 gives month 0 and day 0, which makes the result an invalid QDateTime.
    const QDate d(1980 + (date >> 9), (date >> 5) & 0x0f, date & 0x1f);
    const QTime t(time >> 11, (time >> 5) & 0x3f, (time & 0x1f) * 2);
    return QDateTime(d, t);
}

namespace {

// Each mode bit, the permissions that set it when writing, and those it gives when reading.
struct PermissionBit
{
    quint32 mode;
    QFile::Permissions permissions;
};

const PermissionBit kPermissionBits[] = {
    {0400, QFile::ReadOwner | QFile::ReadUser},
    {0200, QFile::WriteOwner | QFile::WriteUser},
    {0100, QFile::ExeOwner | QFile::ExeUser},
    {040, QFile::ReadGroup},
    {020, QFile::WriteGroup},
    {010, QFile::ExeGroup},
    {04, QFile::ReadOther},
    {02, QFile::WriteOther},
    {01, QFile::ExeOther},
};

} // namespace

quint32 permissionsToMode(QFile::Permissions permissions)
{
    quint32 mode = 0;
    for (const PermissionBit &bit : kPermissionBits) {
        // One flag of a pair is enough: ReadOwner alone sets 0400, which reads back as both
        // ReadOwner and ReadUser.
        if (permissions & bit.permissions)
            mode |= bit.mode;
    }
    return mode;
}

QFile::Permissions modeToPermissions(quint32 mode)
{
    QFile::Permissions permissions;
    for (const PermissionBit &bit : kPermissionBits) {
        if (mode & bit.mode)
            permissions |= bit.permissions;
    }
    return permissions;
}

int statusFromFileError(QFileDevice::FileError error)
{
    switch (error) {
    case QFileDevice::NoError:
        return 0;
    case QFileDevice::ReadError:
    case QFileDevice::WriteError:
        return 1;
    case QFileDevice::OpenError:
        return 2;
    case QFileDevice::PermissionsError:
        return 3;
    default:
        return 4;
    }
}

bool writeAll(QIODevice *device, const char *data, qint64 size)
{
    while (size > 0) {
        const qint64 written = device->write(data, size);
        // A write may take only part of the data, so the loop goes on from there. Zero bytes
        // counts as failure, or a device that accepts nothing would keep it running forever.
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

} // namespace MyZip
