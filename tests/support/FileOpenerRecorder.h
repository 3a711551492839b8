#pragma once

#include "classes/fileOpener.h"

#include <QStringList>

// Stands in for the desktop while it lives: records every file handed to fileOpener and
// answers with `result`.
class FileOpenerRecorder
{
public:
    FileOpenerRecorder();
    ~FileOpenerRecorder();

    QStringList opened;
    bool result = true;

private:
    fileOpener::Opener m_previous;

    Q_DISABLE_COPY(FileOpenerRecorder)
};
