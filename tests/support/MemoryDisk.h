#pragma once

#include <QString>

// A small memory disk of its own mounted over a folder (the suite runs as root, as CI does): a
// real full disk for the tests of what the program does on one. The disk starts with what the
// folder held; when it goes, it is unmounted and the folder holds again what it held before.
class MemoryDisk
{
public:
    // size as mount takes it ("64k", "1m").
    MemoryDisk(const QString &folder, const QString &size);
    ~MemoryDisk();

    // Whether the disk is mounted and holds what the folder held.
    bool isReady() const { return m_ready; }
    // Fills the disk to its last block with a file of its own; makeRoom removes that file.
    bool fill();
    bool makeRoom();

private:
    QString fillerPath() const;

    QString m_folder;
    QString m_kept;
    bool m_moved = false;
    bool m_mounted = false;
    bool m_ready = false;
};
