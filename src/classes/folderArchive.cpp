#include "folderArchive.h"

#include "zip/ZipReader.h"
#include "zip/ZipWriter.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTextCodec>

#include <unistd.h>

namespace {

// Entry names travel as UTF-8 while an archive is packed or unpacked.
class Utf8LocaleCodec
{
public:
    Utf8LocaleCodec()
        : m_previous(QTextCodec::codecForLocale())
    {
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    }
    ~Utf8LocaleCodec() { QTextCodec::setCodecForLocale(m_previous); }

private:
    QTextCodec *m_previous;
    Q_DISABLE_COPY(Utf8LocaleCodec)
};

// The target of a symbolic link as it is written in the link, not resolved.
QString rawLinkTarget(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    QByteArray target(4096, '\0');
    const ssize_t size = ::readlink(encoded.constData(), target.data(), size_t(target.size()));
    return size < 0 ? QString() : QFile::decodeName(target.left(int(size)));
}

class FolderPacker
{
public:
    FolderPacker(MyZip::ZipWriter &writer, const QString &base)
        : m_writer(writer)
        , m_base(base)
    {
    }

    bool addEntry(const QFileInfo &info, bool below);

private:
    bool addTree(const QString &folder);
    QString entryName(const QFileInfo &info) const
    {
        return info.absoluteFilePath().mid(m_base.size()).replace(QLatin1Char('/'), QLatin1Char('\\'));
    }
    bool writerOk(const QFileInfo &info) const
    {
        if (m_writer.status() == 0)
            return true;
        qWarning() << "zipDir: could not add" << info.absoluteFilePath();
        return false;
    }

    MyZip::ZipWriter &m_writer;
    QString m_base;
};

bool FolderPacker::addEntry(const QFileInfo &info, bool below)
{
    if (info.isSymLink()) {
        m_writer.setCreationPermissions(info.permissions());
        m_writer.addSymLink(entryName(info), rawLinkTarget(info.absoluteFilePath()));
        return writerOk(info);
    }
    if (info.isDir()) {
        m_writer.setCreationPermissions(info.permissions());
        m_writer.addDirectory(entryName(info));
        return writerOk(info) && addTree(info.absoluteFilePath());
    }
    if (!info.isFile())
        return true;
    if (below && (info.fileName().startsWith(QLatin1String("~$")) || info.suffix() == QLatin1String("tmp")))
        return true;
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "zipDir: cannot read" << file.fileName() << file.errorString();
        return false;
    }
    m_writer.setCreationPermissions(info.permissions());
    m_writer.addFile(entryName(info), &file);
    return writerOk(info);
}

bool FolderPacker::addTree(const QString &folder)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &info : entries) {
        if (!addEntry(info, true))
            return false;
    }
    return true;
}

} // namespace

bool zipDir(const QString &folder, const QString &archive, bool withFolderName, const QStringList &skipNames)
{
    const QFileInfo folderInfo(QDir::cleanPath(folder));
    if (!folderInfo.isDir()) {
        qWarning() << "zipDir: no such folder" << folder;
        return false;
    }
    const Utf8LocaleCodec utf8;
    bool ok = true;
    {
        MyZip::ZipWriter writer(archive);
        if (writer.status() != 0)
            return false;
        writer.setCompressionPolicy(MyZip::ZipWriter::AutoCompress);

        const QString folderPath = folderInfo.absoluteFilePath();
        QString base = folderPath + QLatin1Char('/');
        if (withFolderName) {
            writer.setCreationPermissions(folderInfo.permissions());
            writer.addDirectory(folderInfo.fileName());
            base = folderInfo.absolutePath();
            if (!base.endsWith(QLatin1Char('/')))
                base += QLatin1Char('/');
            ok = writer.status() == 0;
        }

        FolderPacker packer(writer, base);
        const QFileInfoList entries = QDir(folderPath).entryInfoList(
            QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &info : entries) {
            if (!ok)
                break;
            if (!skipNames.contains(info.fileName()))
                ok = packer.addEntry(info, false);
        }
        writer.close();
        ok = ok && writer.status() == 0;
    }
    if (!ok)
        QFile::remove(archive);
    return ok;
}

bool unzipToDir(const QString &archive, const QString &folder)
{
    const Utf8LocaleCodec utf8;
    MyZip::ZipReader reader(archive);
    if (!reader.exists() || reader.status() != 0)
        return false;
    if (!reader.isIndexComplete()) {
        qWarning() << "unzipToDir: not a zip archive, or a damaged one:" << archive;
        return false;
    }
    return reader.extractAll(folder);
}
