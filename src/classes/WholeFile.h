#pragma once

#include <QFileDevice>
#include <QSaveFile>
#include <QString>

class QByteArray;

// A file that takes its name only once it is written whole: until then the older file of that
// name stays as it was. The toolkit's save file alone is not enough for that: a write it keeps in
// its buffer and cannot write out later (a full disk) does not fail its commit, which then puts
// an empty or cut file in place of the older one. Here every write goes to the disk at once and
// is checked, and the commit is refused after any write that fell short.
class WholeFile
{
public:
    explicit WholeFile(const QString &path);

    bool open();
    // False when the disk took less than all of it; every write after one that failed does
    // nothing and fails too.
    bool write(const QByteArray &bytes);
    bool write(const char *bytes, qint64 size);
    // Gives the file its name when every write went whole; else removes what was written.
    bool commit();

    // Bytes written so far.
    qint64 size() const { return m_written; }
    QString fileName() const { return m_file.fileName(); }
    // The first failure, as the system or the toolkit named it.
    QFileDevice::FileError error() const { return m_error; }
    QString errorString() const { return m_errorString; }
    // The failure for the user: a full disk is named as such.
    QString failureText() const;

private:
    void fail();

    QSaveFile m_file;
    qint64 m_written = 0;
    bool m_failed = false;
    QFileDevice::FileError m_error = QFileDevice::NoError;
    QString m_errorString;
};
