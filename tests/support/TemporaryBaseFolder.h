#pragma once

#include <QByteArray>
#include <QTemporaryDir>

// A temporary folder that is the program's base folder (VEXA_BASE_DIR) while it lives, its
// application ini set to the English interface. When it goes, the base folder named before is the
// base again: a main window made later writes its settings there, not into a folder that is gone
// (it would make that folder anew and leave it behind).
class TemporaryBaseFolder
{
public:
    TemporaryBaseFolder();
    ~TemporaryBaseFolder();
    TemporaryBaseFolder(const TemporaryBaseFolder &) = delete;
    TemporaryBaseFolder &operator=(const TemporaryBaseFolder &) = delete;

    QString path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    bool m_hadPrevious = false;
    QByteArray m_previous;
};
