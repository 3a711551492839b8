#include "zipFormat.h"

#include <QIODevice>

namespace MyZip {

void toDosTime(const QDateTime &moment, quint16 *time, quint16 *date)
{
    *time = 0;
    *date = 0;
    if (!moment.isValid() || moment.date().year() < 1980 || moment.date().year() > 2107)
        return;
    const QTime t = moment.time();
    const QDate d = moment.date();
    *time = quint16(t.hour() * 2048 + t.minute() * 32 + t.second() / 2);
    *date = quint16((d.year() - 1980) * 512 + d.month() * 32 + d.day());
}

QDateTime fromDosTime(quint16 time, quint16 date)
{
    const QDate d(1980 + (date >> 9), (date >> 5) & 0x0f, date & 0x1f);
    const QTime t(time >> 11, (time >> 5) & 0x3f, (time & 0x1f) * 2);
    return QDateTime(d, t);
}

quint32 permissionsToMode(QFile::Permissions permissions)
{
    quint32 mode = 0;
    if (permissions & (QFile::ReadOwner | QFile::ReadUser))
        mode |= 0400;
    if (permissions & (QFile::WriteOwner | QFile::WriteUser))
        mode |= 0200;
    if (permissions & (QFile::ExeOwner | QFile::ExeUser))
        mode |= 0100;
    if (permissions & QFile::ReadGroup)
        mode |= 040;
    if (permissions & QFile::WriteGroup)
        mode |= 020;
    if (permissions & QFile::ExeGroup)
        mode |= 010;
    if (permissions & QFile::ReadOther)
        mode |= 04;
    if (permissions & QFile::WriteOther)
        mode |= 02;
    if (permissions & QFile::ExeOther)
        mode |= 01;
    return mode;
}

QFile::Permissions modeToPermissions(quint32 mode)
{
    QFile::Permissions permissions;
    if (mode & 0400)
        permissions |= QFile::ReadOwner | QFile::ReadUser;
    if (mode & 0200)
        permissions |= QFile::WriteOwner | QFile::WriteUser;
    if (mode & 0100)
        permissions |= QFile::ExeOwner | QFile::ExeUser;
    if (mode & 040)
        permissions |= QFile::ReadGroup;
    if (mode & 020)
        permissions |= QFile::WriteGroup;
    if (mode & 010)
        permissions |= QFile::ExeGroup;
    if (mode & 04)
        permissions |= QFile::ReadOther;
    if (mode & 02)
        permissions |= QFile::WriteOther;
    if (mode & 01)
        permissions |= QFile::ExeOther;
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
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

} // namespace MyZip
