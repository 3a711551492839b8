/*
 * Moves the folder aside, mounts a tmpfs in its place and copies the content in; the destructor
 * undoes the steps that were reached. m_moved and m_mounted remember how far the constructor came.
 */
#include "MemoryDisk.h"

#include "externalTool.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

MemoryDisk::MemoryDisk(const QString &folder, const QString &size)
    : m_folder(QDir(folder).absolutePath())
    , m_kept(m_folder + QStringLiteral(".kept"))
{
    // A ".kept" folder that already exists stops the setup, so the content of an earlier run is
    // not overwritten.
    if (!QDir().mkpath(m_folder) || QFileInfo::exists(m_kept) || !QDir().rename(m_folder, m_kept))
        return;
    m_moved = true;
    if (!QDir().mkpath(m_folder))
        return;
    const QStringList mount{QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                            QStringLiteral("size=") + size, QStringLiteral("tmpfs"), m_folder};
    m_mounted = QProcess::execute(QStringLiteral("mount"), mount) == 0;
    m_ready = m_mounted
              && runTool(QStringLiteral("cp"), {QStringLiteral("-a"), m_kept + QStringLiteral("/."), m_folder}).exitCode
                     == 0;
}

MemoryDisk::~MemoryDisk()
{
    // A lazy unmount detaches the folder even while a file on it is still open.
    if (m_mounted)
        QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_folder});
    // rmdir removes only an empty folder, so the kept one never replaces remaining files.
    if (m_moved && (!QFileInfo::exists(m_folder) || QDir().rmdir(m_folder)))
        QDir().rename(m_kept, m_folder);
}

bool MemoryDisk::fill()
{
    QFile filler(fillerPath());
    if (!m_ready || !filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(4096, 'x');
    // Flushing each block makes a full disk show at once instead of staying hidden in the buffer.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    return true;
}

bool MemoryDisk::makeRoom()
{
    return QFile::remove(fillerPath());
}

QString MemoryDisk::fillerPath() const
{
    return m_folder + QStringLiteral("/filler");
}
