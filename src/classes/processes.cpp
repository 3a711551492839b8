/*
 * Finds running processes by name and tells where their programs lie, by reading the /proc file
 * system. findProcessIds tests every numeric folder there with processHasName, and findProcessId
 * takes the lowest id from its result. Nothing is cached, so an answer describes the moment of
 * reading and a process may end right after it.
 */
#include "processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace {

QByteArray readProcFile(const QString &path)
{
    // A process can vanish between listing and reading; its files then give empty data, which
    // matches no name.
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
    // For a wanted name of 20 bytes, "comm" can hold just the first 15, so this is a cheap first
    // test. Names sharing that beginning are told apart by the command line below.
    if (comm.toLocal8Bit() != wanted.left(commLength))
        return false;
    const QByteArray cmdline = readProcFile(procDir + QStringLiteral("/cmdline"));
    const QByteArray first = cmdline.left(cmdline.indexOf('\0'));
    return QFileInfo(QString::fromLocal8Bit(first)).fileName() == name;
}

} // namespace

std::vector<quint32> findProcessIds(const QString &name)
{
    std::vector<quint32> found;
    if (name.isEmpty())
        return found;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const quint32 id = entry.toUInt(&isNumber);
        if (isNumber && id != 0 && processHasName(proc.filePath(entry), name))
            found.push_back(id);
    }
    // The folder listing is ordered as text, with "10" before "9", so the ids are sorted as
    // numbers.
    std::sort(found.begin(), found.end());
    return found;
}

quint32 findProcessId(const QString &name)
{
    const std::vector<quint32> ids = findProcessIds(name);
    return ids.empty() ? 0 : ids.front();
}

QString processProgramFolder(quint32 id)
{
    const QString procDir = QStringLiteral("/proc/%1").arg(id);
    const QByteArray cmdline = readProcFile(procDir + QStringLiteral("/cmdline"));
    const QString program = QString::fromLocal8Bit(cmdline.left(cmdline.indexOf('\0')));
    if (program.isEmpty())
        return QString();
    QFileInfo info(program);
    // A relative program path is resolved against the process's working folder, not that of the
    // caller.
    if (info.isRelative())
        info = QFileInfo(QDir(QFile::symLinkTarget(procDir + QStringLiteral("/cwd"))), program);
    return QDir(info.absolutePath()).canonicalPath();
}
