/*
 * Writes go unbuffered into a QSaveFile, and the first failure sticks in m_failed. From then on
 * writes are refused and commit can only discard, so a caller may check commit alone. Call open
 * first: commit returns false on a file that is not open.
 */
#include "WholeFile.h"

#include "usefulFunctions.h"

#include <QByteArray>
#include <QFileInfo>

WholeFile::WholeFile(const QString &path)
    : m_file(path)
{
}

bool WholeFile::open()
{
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return true;
    fail();
    return false;
}

bool WholeFile::write(const QByteArray &bytes)
{
    return write(bytes.constData(), bytes.size());
}

bool WholeFile::write(const char *bytes, qint64 size)
{
    if (m_failed)
        return false;
    // A write the disk took in part is tried again for the rest, which then names the cause.
    for (qint64 done = 0; done < size;) {
        // A short write only moves done forward: if 6 of 10 bytes go, the next pass offers the
        // last 4.
        const qint64 written = m_file.write(bytes + done, size - done);
        if (written <= 0) {
            fail();
            return false;
        }
        done += written;
        m_written += written;
    }
    return true;
}

bool WholeFile::commit()
{
    if (!m_file.isOpen())
        return false;
    if (m_failed) {
        // After cancelWriting, the save file's commit drops the temporary file and leaves the
        // older one in place.
        m_file.cancelWriting();
        m_file.commit();
        return false;
    }
    if (m_file.commit())
        return true;
    fail();
    return false;
}

QString WholeFile::failureText() const
{
    const QString folder = QFileInfo(fileName()).absolutePath();
    if (m_error == QFileDevice::ResourceError || usefulFunctions::diskFull(folder))
        return usefulFunctions::diskFullText(folder);
    return m_errorString;
}

void WholeFile::fail()
{
    if (m_failed)
        return;
    m_failed = true;
    // A write that returns 0 may set no error code, and NoError here would read as success.
    m_error = m_file.error() == QFileDevice::NoError ? QFileDevice::WriteError : m_file.error();
    m_errorString = m_file.errorString();
}
