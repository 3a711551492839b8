#include "processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace {

QByteArray readProcFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The kernel keeps 15 bytes of the name in "comm"; a longer name is checked against the
// first word of the command line as well.
constexpr int commLength = 15;

bool processHasName(const QString &procDir, const QString &name)
{
    const QString comm = QString::fromLocal8Bit(readProcFile(procDir + QStringLiteral("/comm"))).trimmed();
    const QByteArray wanted = name.toLocal8Bit();
    if (wanted.size() <= commLength)
        return comm == name;
    if (comm.toLocal8Bit() != wanted.left(commLength))
        return false;
    const QByteArray cmdline = readProcFile(procDir + QStringLiteral("/cmdline"));
    const QByteArray first = cmdline.left(cmdline.indexOf('\0'));
    return QFileInfo(QString::fromLocal8Bit(first)).fileName() == name;
}

} // namespace

quint32 findProcessId(const QString &name)
{
    if (name.isEmpty())
        return 0;
    const QDir proc(QStringLiteral("/proc"));
    std::vector<quint32> ids;
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const quint32 id = entry.toUInt(&isNumber);
        if (isNumber && id != 0)
            ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    for (const quint32 id : ids) {
        if (processHasName(proc.filePath(QString::number(id)), name))
            return id;
    }
    return 0;
}
