#include "makeWritable.h"

#include <QFile>

#include <sys/stat.h>

bool makeWritable(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    if (::lstat(name.constData(), &status) != 0)
        return false;
    // A link is replaced or removed as a link; its target is never touched.
    if (S_ISLNK(status.st_mode) || (status.st_mode & S_IWUSR))
        return true;
    return ::chmod(name.constData(), (status.st_mode & 07777) | S_IWUSR) == 0;
}
