/*
 * Records each path given to fileOpener and answers with result; destruction restores the previous
 * opener.
 */
#include "FileOpenerRecorder.h"

FileOpenerRecorder::FileOpenerRecorder()
{
    m_previous = fileOpener::setOpener([this](const QString &path) {
        opened << path;
        return result;
    });
}

FileOpenerRecorder::~FileOpenerRecorder()
{
    fileOpener::setOpener(m_previous);
}
